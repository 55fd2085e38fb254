// User and computer names with their two buffer contracts, and the system version records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

// Checks calls that fill a caller's buffer or record according to a size the caller states. A
// successful user name counts its NUL and a computer name does not, but both report the size
// needed, NUL included, when the buffer is too small. Computer name and version are set through
// the platform controls, so their expected values are known.
class SysInfoTest : public testing_support::SandboxTest {};

TEST_F(SysInfoTest, UserNameCountsItsNul)
{
    DWORD size = 0;
    SetLastError(0);
    EXPECT_FALSE(GetUserNameW(nullptr, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_GT(size, 1u);
    std::u16string name(size, u'\0');
    // A copy, because the call writes its answer over the size passed in.
    DWORD exact = size;
    EXPECT_TRUE(GetUserNameW(name.data(), &exact));
    EXPECT_EQ(exact, size);  // with the NUL
    EXPECT_EQ(name.back(), u'\0');

    // One place short: the call must replace this with the full size and leave the buffer as it
    // was.
    DWORD tooSmall = size - 1;
    std::u16string untouched(size, u'x');
    EXPECT_FALSE(GetUserNameW(untouched.data(), &tooSmall));
    EXPECT_EQ(tooSmall, size);
    EXPECT_EQ(untouched, std::u16string(size, u'x'));

    char ansi[64];
    DWORD ansiSize = 64;
    EXPECT_TRUE(GetUserNameA(ansi, &ansiSize));
    EXPECT_EQ(ansiSize, size);
    SetLastError(0);
    EXPECT_FALSE(GetUserNameW(name.data(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(SysInfoTest, ComputerNameCountsWithoutItsNul)
{
    platform::SetComputerName(u"PRINTHOST");
    WCHAR name[16];
    DWORD size = 16;
    EXPECT_TRUE(GetComputerNameW(name, &size));
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(std::u16string(name), u"PRINTHOST");

    WCHAR small[9] = {u'x'};
    // PRINTHOST has nine letters, so nine places lack room for the NUL. The failure answers 10,
    // where the success above answered 9.
    size = 9;
    SetLastError(0);
    EXPECT_FALSE(GetComputerNameW(small, &size));
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(small[0], u'x');

    char ansi[16];
    size = 16;
    EXPECT_TRUE(GetComputerNameA(ansi, &size));
    EXPECT_STREQ(ansi, "PRINTHOST");

    // Setting the sandbox root again, even to the same folder, drops the name set above and brings
    // back the default.
    platform::SetSandboxRoot(sandbox_);
    size = 16;
    EXPECT_TRUE(GetComputerNameW(name, &size));
    EXPECT_EQ(std::u16string(name), u"QELMARHOST");
}

TEST_F(SysInfoTest, VersionRecords)
{
    OSVERSIONINFOEXW ex;
    // The filling shows that the zero fields and the empty service pack text were really written.
    // The size is set after it, since the filling would overwrite it.
    std::memset(&ex, 0xAB, sizeof ex);
    ex.dwOSVersionInfoSize = sizeof ex;
    // The longer record travels under the shorter one's type, and its size field tells the call
    // which of them it has.
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 10u);
    EXPECT_EQ(ex.dwMinorVersion, 0u);
    EXPECT_EQ(ex.dwBuildNumber, 19045u);
    EXPECT_EQ(ex.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(ex.szCSDVersion[0], u'\0');
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

    platform::SystemVersion version;
    version.major = 5;
    version.minor = 1;
    version.build = 2600;
    version.servicePack = u"Service Pack 3";
    version.servicePackMajor = 3;
    platform::SetSystemVersion(version);
    OSVERSIONINFOW plain;
    plain.dwOSVersionInfoSize = sizeof plain;
    ASSERT_TRUE(GetVersionExW(&plain));
    EXPECT_EQ(plain.dwMajorVersion, 5u);
    EXPECT_EQ(plain.dwMinorVersion, 1u);
    EXPECT_EQ(std::u16string(plain.szCSDVersion), u"Service Pack 3");
    OSVERSIONINFOEXA exA;
    exA.dwOSVersionInfoSize = sizeof exA;
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&exA)));
    EXPECT_STREQ(exA.szCSDVersion, "Service Pack 3");
    EXPECT_EQ(exA.wServicePackMajor, 3);

    // A size that names neither record is refused and nothing is written.
    OSVERSIONINFOW wrong;
    wrong.dwOSVersionInfoSize = 100;
    // A marker that must survive the refused call.
    wrong.dwMajorVersion = 77;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExW(&wrong));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wrong.dwMajorVersion, 77u);
}

}  // namespace
