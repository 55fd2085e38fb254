// URL cracking reached as the address look-up reaches it: WININET.DLL loaded by name and
// InternetCrackUrlW bound; the host of a device's location URL, its port and the rest.
#include <string>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/wininet.h"

namespace {

using CrackProc = BOOL (*)(LPCWSTR, DWORD, DWORD, URL_COMPONENTSW*);

class CrackUrlTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        HMODULE module = LoadLibraryW(u"wininet.dll");
        ASSERT_NE(module, nullptr);
        crack_ = GetProcAddressAs<CrackProc>(module, "InternetCrackUrlW");
        ASSERT_NE(crack_, nullptr);
    }
    CrackProc crack_ = nullptr;
};

// Every part copied into buffers of 260 characters.
struct Cracked {
    BOOL ok = FALSE;
    DWORD error = 0;
    INTERNET_SCHEME scheme = 0;
    INTERNET_PORT port = 0;
    std::u16string host, user, password, path, extra;
};

Cracked CrackAll(CrackProc crack, const std::u16string& url, DWORD flags)
{
    WCHAR scheme[260], host[260], user[260], password[260], path[260], extra[260];
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszScheme = scheme;
    parts.dwSchemeLength = 260;
    parts.lpszHostName = host;
    parts.dwHostNameLength = 260;
    parts.lpszUserName = user;
    parts.dwUserNameLength = 260;
    parts.lpszPassword = password;
    parts.dwPasswordLength = 260;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 260;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = 260;
    Cracked out;
    out.ok = crack(url.c_str(), 0, flags, &parts);
    out.error = out.ok ? 0 : GetLastError();
    if (!out.ok) return out;
    out.scheme = parts.nScheme;
    out.port = parts.nPort;
    out.host = std::u16string(host, parts.dwHostNameLength);
    out.user = std::u16string(user, parts.dwUserNameLength);
    out.password = std::u16string(password, parts.dwPasswordLength);
    out.path = std::u16string(path, parts.dwUrlPathLength);
    out.extra = std::u16string(extra, parts.dwExtraInfoLength);
    return out;
}

TEST_F(CrackUrlTest, LocationUrlsSplitIntoTheirParts)
{
    const struct {
        const char* name;
        std::u16string url;
        INTERNET_SCHEME scheme;
        INTERNET_PORT port;
        std::u16string host, user, password, path, extra;
    } cases[] = {
        {"a device's location", u"http://192.0.2.10:5357/a1b2c3d4-0000/", INTERNET_SCHEME_HTTP, 5357, u"192.0.2.10",
         u"", u"", u"/a1b2c3d4-0000/", u""},
        {"the scheme's own port", u"https://printer.example/status?page=2#top", INTERNET_SCHEME_HTTPS, 443,
         u"printer.example", u"", u"", u"/status", u"?page=2#top"},
        {"no path", u"HTTP://printer", INTERNET_SCHEME_HTTP, 80, u"printer", u"", u"", u"", u""},
        {"an IPv6 host", u"http://[fe80::1%254]:80/x", INTERNET_SCHEME_HTTP, 80, u"fe80::1%4", u"", u"", u"/x", u""},
        {"user and password", u"ftp://admin:se%20cret@192.0.2.7/dir", INTERNET_SCHEME_FTP, 21, u"192.0.2.7", u"admin",
         u"se cret", u"/dir", u""},
    };
    for (const auto& c : cases) {
        const Cracked cracked = CrackAll(crack_, c.url, ICU_DECODE);
        ASSERT_TRUE(cracked.ok) << c.name << ": " << cracked.error;
        EXPECT_EQ(cracked.scheme, c.scheme) << c.name;
        EXPECT_EQ(cracked.port, c.port) << c.name;
        EXPECT_EQ(cracked.host, c.host) << c.name;
        EXPECT_EQ(cracked.user, c.user) << c.name;
        EXPECT_EQ(cracked.password, c.password) << c.name;
        EXPECT_EQ(cracked.path, c.path) << c.name;
        EXPECT_EQ(cracked.extra, c.extra) << c.name;
    }
}

TEST_F(CrackUrlTest, WhatCannotBeCrackedFailsWithItsReason)
{
    const struct {
        const char* name;
        std::u16string url;
        DWORD error;
    } cases[] = {
        {"no scheme", u"192.0.2.10", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"unknown scheme", u"uuid:5f0e-77", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"port not a number", u"http://host:80x/", ERROR_INTERNET_INVALID_URL},
        {"port too large", u"http://host:65536/", ERROR_INTERNET_INVALID_URL},
        {"bracket not closed", u"http://[fe80::1/", ERROR_INTERNET_INVALID_URL},
    };
    for (const auto& c : cases) {
        const Cracked cracked = CrackAll(crack_, c.url, 0);
        EXPECT_FALSE(cracked.ok) << c.name;
        EXPECT_EQ(cracked.error, c.error) << c.name;
    }
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts - 1;
    EXPECT_FALSE(crack_(u"http://host/", 0, 0, &parts));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(CrackUrlTest, PartsComeAsPointersIntoTheUrlOrAsCopiesThatMustFit)
{
    const std::u16string url = u"http://192.0.2.10:8080/path?q";
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = 1;  // wanted, no buffer: a pointer
    parts.dwUrlPathLength = 1;
    ASSERT_TRUE(crack_(url.c_str(), 0, 0, &parts));
    EXPECT_EQ(parts.lpszHostName, url.c_str() + 7);
    EXPECT_EQ(parts.dwHostNameLength, 10u);
    EXPECT_EQ(std::u16string(parts.lpszUrlPath, parts.dwUrlPathLength), u"/path");
    EXPECT_EQ(parts.lpszScheme, nullptr) << "a part not asked for is left alone";
    EXPECT_EQ(parts.nPort, 8080);

    // A copy needs room for the terminator; the length then says how much.
    WCHAR host[10];
    URL_COMPONENTSW tight{};
    tight.dwStructSize = sizeof tight;
    tight.lpszHostName = host;
    tight.dwHostNameLength = 10;
    EXPECT_FALSE(crack_(url.c_str(), 0, 0, &tight));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(tight.dwHostNameLength, 11u);

    // Only the length given is read.
    URL_COMPONENTSW cut{};
    cut.dwStructSize = sizeof cut;
    cut.dwHostNameLength = 1;
    cut.dwUrlPathLength = 1;
    ASSERT_TRUE(crack_(url.c_str(), 22, 0, &cut));
    EXPECT_EQ(cut.dwHostNameLength, 10u);
    EXPECT_EQ(cut.dwUrlPathLength, 0u);
}

}  // namespace
