// Users, tokens and identifiers: the per-user key a driver builds from the calling thread's token
// lands in the impersonated user's hive; identifiers convert both ways; ADVAPI32.DLL can be
// loaded and bound by name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "sandbox_fixture.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

// Checks the users, tokens, security identifiers and owner-only descriptors of the platform's
// ADVAPI32. Each test starts with alice and bob defined and alice as the process user;
// impersonating bob on a thread then changes whose token, name and registry hive are in force
// there. TokenUserText and CreateUserKey walk from a token to its identifier text to a key under
// HKEY_USERS, and ValueExists reads the outcome back. Impersonation is state of a thread, so a
// test reverts before it looks at the process user's view, and TearDown drops what an early exit
// left.
constexpr char16_t kAlice[] = u"S-1-5-21-1004336348-1177238915-682003330-1001";
constexpr char16_t kBob[] = u"S-1-5-21-1004336348-1177238915-682003330-1002";

class SecurityTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ASSERT_TRUE(platform::DefineUser(u"alice", kAlice));
        ASSERT_TRUE(platform::DefineUser(u"bob", kBob));
        // The users are defined first because SetProcessUser refuses an identifier that no
        // DefineUser call has registered.
        ASSERT_TRUE(platform::SetProcessUser(kAlice));
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test before its own revert, and the next test runs on this same
        // thread, so the impersonation is dropped here.
        platform::RevertImpersonation();
        SandboxTest::TearDown();
    }
};

// The identifier text of a token's user, as the driver's per-user key code reads it.
std::u16string TokenUserText(HANDLE token)
{
    DWORD needed = 0;
    // Asking without a buffer has to fail, but it fills in needed; the second call then passes a
    // buffer of exactly that many bytes.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed));
    // The identifier that User.Sid points to is used while buffer is alive; it must not be kept
    // beyond this function.
    auto* user = reinterpret_cast<TOKEN_USER*>(buffer.data());
    EXPECT_TRUE(IsValidSid(user->User.Sid));
    LPWSTR text = nullptr;
    EXPECT_TRUE(ConvertSidToStringSidW(user->User.Sid, &text));
    // A failed conversion gives an empty string, so the caller's comparison fails instead of a
    // null pointer being read.
    std::u16string result = text ? text : u"";
    LocalFree(text);
    return result;
}

// What the driver does for its per-user key: thread token, else process token, then
// HKEY_USERS\<identifier>\<subkey>.
LONG CreateUserKey(const char16_t* subKey, HKEY* key)
{
    HANDLE token = nullptr;
    // A thread that is not impersonating has no token of its own; ERROR_NO_TOKEN is the one
    // failure for which falling back to the process token is right.
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token)) {
        EXPECT_EQ(GetLastError(), ERROR_NO_TOKEN);
        EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    }
    // While bob is impersonated, the subkey Software\Mine becomes
    // S-1-5-21-1004336348-1177238915-682003330-1002\Software\Mine.
    std::u16string path = TokenUserText(token) + u"\\" + subKey;
    CloseHandle(token);
    // Missing keys along the path are created too, and an existing key is simply opened. On
    // ERROR_SUCCESS the caller owns the key and closes it.
    return RegCreateKeyExW(HKEY_USERS, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key,
                           nullptr);
}

// A missing key and a missing value both give false; the value's type and content are not looked
// at.
bool ValueExists(HKEY root, const std::u16string& path, const char16_t* name)
{
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    // With no data buffer the query reports just the size, so it succeeds for a present value of
    // whatever length.
    bool found = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

TEST_F(SecurityTest, ImpersonatedUsersValuesLandInTheirHive)
{
    ASSERT_TRUE(platform::ImpersonateUser(kBob));
    HKEY key;
    ASSERT_EQ(CreateUserKey(u"Software\\Vendor\\Driver\\Printer\\InterSheetList3", &key), ERROR_SUCCESS);
    DWORD count = 2;
    ASSERT_EQ(RegSetValueExW(key, u"ISPageListNum", 0, REG_DWORD, reinterpret_cast<BYTE*>(&count), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    // Through HKEY_CURRENT_USER too, while impersonating.
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vendor", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Seen", 0, REG_DWORD, reinterpret_cast<BYTE*>(&count), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    // The revert comes before the checks because HKEY_CURRENT_USER follows the thread's user: from
    // here on it means alice, while the HKEY_USERS paths name their user themselves.
    ASSERT_TRUE(RevertToSelf());

    const std::u16string listKey = u"Software\\Vendor\\Driver\\Printer\\InterSheetList3";
    EXPECT_TRUE(ValueExists(HKEY_USERS, std::u16string(kBob) + u"\\" + listKey, u"ISPageListNum"));
    EXPECT_TRUE(ValueExists(HKEY_USERS, std::u16string(kBob) + u"\\Software\\Vendor", u"Seen"));
    // Finding the value under bob is not enough: these two checks rule out that it was also
    // written for the process user.
    EXPECT_FALSE(ValueExists(HKEY_USERS, std::u16string(kAlice) + u"\\" + listKey, u"ISPageListNum"));
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, listKey, u"ISPageListNum"));  // alice again

    // Not impersonating: the process user's hive.
    ASSERT_EQ(CreateUserKey(u"Software\\Mine", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    HKEY mine;
    // Opened through HKEY_CURRENT_USER, to show that the process token's identifier and the
    // current user's hive lead to the same key.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Mine", 0, KEY_READ, &mine), ERROR_SUCCESS);
    RegCloseKey(mine);
}

TEST_F(SecurityTest, ThreadTokenOnlyWhileImpersonating)
{
    HANDLE token = nullptr;
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    EXPECT_EQ(GetLastError(), ERROR_NO_TOKEN);

    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    EXPECT_EQ(TokenUserText(token), kAlice);
    ASSERT_TRUE(platform::ImpersonateUser(kBob));
    HANDLE threadToken = nullptr;
    ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &threadToken));
    EXPECT_EQ(TokenUserText(threadToken), kBob);

    // Impersonation belongs to the thread that asked for it.
    std::u16string elsewhere;
    // The new thread does not inherit bob and sees the process user. It is joined before elsewhere
    // is read; had GetUserNameW failed, elsewhere would stay empty and the comparison would fail.
    std::thread([&] {
        HANDLE other = nullptr;
        EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &other));
        WCHAR name[32];
        DWORD size = 32;
        if (GetUserNameW(name, &size)) elsewhere = name;
    }).join();
    EXPECT_EQ(elsewhere, u"alice");
    WCHAR name[32];
    DWORD size = 32;
    // This thread is still bob after the other one has come and gone.
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(std::u16string(name), u"bob");

    // A token can be handed to ImpersonateLoggedOnUser on another thread.
    RevertToSelf();
    // The token handle keeps standing for bob after the revert, so the new thread can take his
    // identity from it although this thread is alice again.
    std::thread([&] {
        EXPECT_TRUE(ImpersonateLoggedOnUser(threadToken));
        HKEY key;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\FromToken", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }).join();
    HKEY bobs;
    // Looked up by identifier, since this thread's HKEY_CURRENT_USER is alice's.
    EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, (std::u16string(kBob) + u"\\Software\\FromToken").c_str(), 0, KEY_READ, &bobs),
              ERROR_SUCCESS);
    RegCloseKey(bobs);
    CloseHandle(threadToken);
    CloseHandle(token);
    // The closed handle must be noticed before the missing buffer, or the error would be
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(SecurityTest, IdentifierTextsConvertBothWays)
{
    // The last text holds 14 sub-authorities, one of them 4294967295, the largest value 32 bits
    // can hold.
    for (const char16_t* text :
         {u"S-1-5-18", u"S-1-5-32-544", kAlice, u"S-1-5-21-4294967295-0-1-2-3-4-5-6-7-8-9-10-11"}) {
        PSID sid = nullptr;
        ASSERT_TRUE(ConvertStringSidToSidW(text, &sid));
        EXPECT_TRUE(IsValidSid(sid));
        LPWSTR back = nullptr;
        ASSERT_TRUE(ConvertSidToStringSidW(sid, &back));
        EXPECT_EQ(std::u16string(back), text);
        // An identifier is 8 bytes of header plus 4 for each sub-authority, whose count is byte 1:
        // S-1-5-18 has one and takes 12 bytes, alice's has five and takes 28.
        EXPECT_EQ(GetLengthSid(sid), 8 + 4 * static_cast<BYTE*>(sid)[1]);
        EXPECT_TRUE(EqualSid(sid, sid));
        LocalFree(back);
        LocalFree(sid);
    }
    // Among the refused texts are a wrong revision, missing or non-numeric parts, 4294967296,
    // which is one more than 32 bits hold, and 16 sub-authorities where the limit is 15.
    for (const char16_t* bad : {u"", u"S-", u"S-1", u"S-1-5", u"S-2-5-18", u"S-1-5-x", u"S-1-5-18-", u"X-1-5-18",
                                u"S-1-5-4294967296", u"S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15-16"}) {
        PSID sid = nullptr;
        EXPECT_FALSE(ConvertStringSidToSidW(bad, &sid));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_SID);
    }
    PSID a = nullptr, b = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(kAlice, &a));
    ASSERT_TRUE(ConvertStringSidToSidW(kBob, &b));
    // The two differ in their last sub-authority alone, 1001 against 1002, so the comparison has
    // to run to the end.
    EXPECT_FALSE(EqualSid(a, b));
    LocalFree(a);
    LocalFree(b);
    // DefineUser is given a malformed identifier; the next two calls get a well-formed one that
    // belongs to no defined user.
    EXPECT_FALSE(platform::DefineUser(u"nobody", u"S-1-5-bad"));
    EXPECT_FALSE(platform::SetProcessUser(u"S-1-5-21-9-9-9-9"));
    EXPECT_FALSE(platform::ImpersonateUser(u"S-1-5-21-9-9-9-9"));
}

TEST_F(SecurityTest, UsersAndTheProcessUserSurviveAReload)
{
    // Bob replaces the process user set in SetUp, so finding him after the reload shows that the
    // latest choice was kept.
    ASSERT_TRUE(platform::SetProcessUser(kBob));
    ASSERT_TRUE(platform::ImpersonateUser(kAlice));
    // Setting the same root again is what makes the platform reload its state.
    platform::SetSandboxRoot(sandbox_);
    EXPECT_EQ(platform::ProcessUserSid(), kBob);
    HANDLE token;
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));  // impersonation does not
}

TEST_F(SecurityTest, Advapi32ExportsBindByName)
{
    std::u16string path = std::u16string(platform::kSystemDirectory) + u"\\ADVAPI32.DLL";
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    using ConvertFn = BOOL (*)(PSID, LPWSTR*);
    auto convert = GetProcAddressAs<ConvertFn>(module, "ConvertSidToStringSidW");
    ASSERT_NE(convert, nullptr);
    PSID sid = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(kBob, &sid));
    LPWSTR text = nullptr;
    // The identifier comes from the linked function and is read by the one bound by name, so the
    // two must agree on its layout.
    ASSERT_TRUE(convert(sid, &text));
    EXPECT_EQ(std::u16string(text), kBob);
    LocalFree(text);
    LocalFree(sid);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    FreeLibrary(module);
}

// The one access control the platform's files know, the owner's alone: a descriptor text is taken
// only when it grants nothing to anyone else, and a folder made with it is the owner's alone.
TEST_F(SecurityTest, OwnerOnlyDescriptorsMakePrivateFoldersAndOthersAreRefused)
{
    // In these texts OW and CO stand for the owner and creator, WD for everyone and BU for the
    // built-in users. The last text lacks its closing parenthesis.
    const struct {
        const char16_t* text;
        bool taken;
    } cases[] = {
        {u"D:P(A;OICI;FA;;;OW)", true},
        {u"D:(A;;GA;;;CO)(A;OICI;FA;;;OW)", true},
        {u"D:P(A;OICI;FA;;;OW)(A;OICI;FR;;;WD)", false},  // everyone may read
        {u"D:P(A;OICI;FA;;;BU)", false},
        {u"O:BAG:BA", false},  // no access list
        {u"D:P", false},
        {u"D:P(A;OICI;FA;;;OW", false},
    };
    for (const auto& c : cases) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ULONG size = 0;
        EXPECT_EQ(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.text, SDDL_REVISION_1, &descriptor, &size) !=
                      FALSE,
                  c.taken);
        if (!c.taken) {
            // Each refusal gives this same error, whether the text is malformed or grants too
            // much.
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
            continue;
        }
        EXPECT_GT(size, 0u);
        SECURITY_ATTRIBUTES security{sizeof security, descriptor, FALSE};
        ASSERT_TRUE(CreateDirectoryW(u"C:\\private", &security));
        struct stat info {};
        // The host's own stat is asked, because the mode bits on disk are what keeps other users
        // out.
        ASSERT_EQ(stat((sandbox_ + "/drive_c/private").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // The folder is removed in each turn; otherwise the second accepted text would find it
        // there and CreateDirectoryW would fail.
        EXPECT_TRUE(RemoveDirectoryW(u"C:\\private"));
        LocalFree(descriptor);
    }
}

}  // namespace
