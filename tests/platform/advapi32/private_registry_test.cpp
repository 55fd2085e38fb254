// A registry of the process's own: its changes stay in the process while other processes (here a
// second connection to the state database, as another process has) see the sandbox's registry as
// it was and can change it meanwhile; an ended view takes its changes with it, and a published one
// makes the chosen ones in the sandbox's registry, all at once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "sandbox_fixture.h"
#include "win/advapi32.h"
#include "win/ktmw32.h"
#include "win/platform_control.h"
#include "win/winspool.h"

namespace {

class PrivateRegistryTest : public testing_support::SandboxTest {
protected:
    void TearDown() override
    {
        platform::EndPrivateRegistry();
        SandboxTest::TearDown();
    }
    static void Write(const char16_t* path, const char16_t* name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // A key of the current user's opened in the kernel transaction `transaction`.
    static HKEY OpenIn(HANDLE transaction, const char16_t* path)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyTransactedW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key, transaction, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    static void SetDword(HKEY key, const char16_t* name, DWORD value)
    {
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    // The value as this process reads it: -1 when there is none.
    static long long Read(const char16_t* path, const char16_t* name)
    {
        DWORD value = 0, size = sizeof value;
        return RegGetValueW(HKEY_CURRENT_USER, path, name, RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS
                   ? static_cast<long long>(value)
                   : -1;
    }
    // The value `name` as another process finds it in the state database (any key): -1 when there
    // is none. `locked` tells whether that process could not begin a change of its own.
    long long ReadElsewhere(const char16_t* name, bool* locked = nullptr) const
    {
        sqlite3* other = nullptr;
        if (sqlite3_open_v2((sandbox_ + "/state/state.db").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(other);
            return -2;
        }
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(other, "SELECT data FROM reg_values WHERE name = ?", -1, &query, nullptr);
        const std::u16string text = name;
        sqlite3_bind_blob(query, 1, text.data(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
        long long value = -1;
        if (sqlite3_step(query) == SQLITE_ROW && sqlite3_column_bytes(query, 0) == 4)
            value = *static_cast<const uint32_t*>(sqlite3_column_blob(query, 0));
        sqlite3_finalize(query);
        if (locked) {
            *locked = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK;
            if (!*locked) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_close(other);
        return value;
    }
    // Runs `sql` as another process would on the state database; false when it failed.
    bool ChangeElsewhere(const char* sql) const
    {
        sqlite3* other = nullptr;
        const bool opened = sqlite3_open_v2((sandbox_ + "/state/state.db").c_str(), &other, SQLITE_OPEN_READWRITE,
                                            nullptr) == SQLITE_OK;
        const bool ran = opened && sqlite3_exec(other, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(other);
        return ran;
    }
};

// What a value named "Method" holds (x'07000000' is 7), "Other" names, and the row of "Other".
constexpr char kMethodNamed[] = "name = x'4d006500740068006f006400'";
constexpr char kOtherNamed[] = "name = x'4f007400680065007200'";

// Changes in a view are read back by the process, reach no other process and hold no lock of the
// sandbox's store; the view's end takes them back, and a key opened in it no longer works.
TEST_F(PrivateRegistryTest, ChangesInAViewStayInTheProcessAndGoWithIt)
{
    Write(u"Software\\Kept", u"Method", 0);
    Write(u"Software\\Kept", u"Box", 5);
    ASSERT_EQ(Read(u"Software\\Kept", u"Method"), 0);  // read once, so that a kept read would be stale
    ASSERT_TRUE(platform::BeginPrivateRegistry());
    EXPECT_TRUE(platform::PrivateRegistryActive());
    Write(u"Software\\Kept", u"Method", 13);
    Write(u"Software\\Made\\Below", u"Fresh", 1);
    HKEY kept = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kept", 0, KEY_ALL_ACCESS, &kept), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueW(kept, u"Box"), ERROR_SUCCESS);
    // Changes made in a kernel transaction of the view that is rolled back are not the view's either.
    HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
    ASSERT_NE(transaction, INVALID_HANDLE_VALUE);
    HKEY joined = OpenIn(transaction, u"Software\\Kept");
    SetDword(joined, u"Dropped", 9);
    RegCloseKey(joined);
    EXPECT_TRUE(RollbackTransaction(transaction));
    CloseHandle(transaction);

    EXPECT_EQ(Read(u"Software\\Kept", u"Method"), 13);
    EXPECT_EQ(Read(u"Software\\Made\\Below", u"Fresh"), 1);
    EXPECT_EQ(Read(u"Software\\Kept", u"Box"), -1);
    EXPECT_EQ(Read(u"Software\\Kept", u"Dropped"), -1);
    EXPECT_EQ(platform::PrivateRegistryChanges(), 5u);  // two keys made, two values set, one removed
    bool locked = true;
    EXPECT_EQ(ReadElsewhere(u"Method", &locked), 0);
    EXPECT_FALSE(locked);
    EXPECT_EQ(ReadElsewhere(u"Fresh"), -1);
    EXPECT_EQ(ReadElsewhere(u"Box"), 5);

    EXPECT_EQ(platform::EndPrivateRegistry(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(platform::PrivateRegistryActive());
    EXPECT_EQ(Read(u"Software\\Kept", u"Method"), 0);
    EXPECT_EQ(Read(u"Software\\Made\\Below", u"Fresh"), -1);
    EXPECT_EQ(Read(u"Software\\Kept", u"Box"), 5);
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(kept, u"Method", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_KEY_DELETED);
    RegCloseKey(kept);
}

// In a view what was read is kept across the view's own changes: each read gives what the last
// change left, a change undone with its kernel transaction is gone from what is read too, and a
// change published after keys were removed and made lands in the key it was made in.
TEST_F(PrivateRegistryTest, ReadsInAViewFollowItsOwnChangesAndUndoings)
{
    Write(u"Software\\Kept", u"Method", 0);
    ASSERT_TRUE(platform::BeginPrivateRegistry());
    ASSERT_EQ(Read(u"Software\\Kept", u"Method"), 0);  // read, so that a kept read would be stale
    ASSERT_EQ(Read(u"Software\\Kept", u"Box"), -1);
    Write(u"Software\\Kept", u"Method", 13);
    Write(u"Software\\Kept", u"Box", 5);
    EXPECT_EQ(Read(u"Software\\Kept", u"Method"), 13);
    EXPECT_EQ(Read(u"Software\\Kept", u"Box"), 5);

    HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
    ASSERT_NE(transaction, INVALID_HANDLE_VALUE);
    HKEY made = nullptr;
    ASSERT_EQ(RegCreateKeyTransactedW(HKEY_CURRENT_USER, u"Software\\Kept\\Undone", 0, nullptr, 0, KEY_ALL_ACCESS,
                                      nullptr, &made, nullptr, transaction, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(made);
    HKEY joined = OpenIn(transaction, u"Software\\Kept");
    SetDword(joined, u"Method", 99);
    RegDeleteValueW(joined, u"Box");
    RegCloseKey(joined);
    EXPECT_EQ(Read(u"Software\\Kept", u"Method"), 99);
    EXPECT_EQ(Read(u"Software\\Kept", u"Box"), -1);
    EXPECT_TRUE(RollbackTransaction(transaction));
    CloseHandle(transaction);
    EXPECT_EQ(Read(u"Software\\Kept", u"Method"), 13);
    EXPECT_EQ(Read(u"Software\\Kept", u"Box"), 5);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kept\\Undone", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);

    // A key removed and another made: the change made in the new one is published there.
    const size_t before = platform::PrivateRegistryChanges();
    Write(u"Software\\Brief", u"Soon", 1);
    ASSERT_EQ(Read(u"Software\\Brief", u"Soon"), 1);
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Brief"), ERROR_SUCCESS);
    Write(u"Software\\Kept\\Later", u"Placed", 7);
    EXPECT_EQ(Read(u"Software\\Brief", u"Soon"), -1);
    EXPECT_EQ(Read(u"Software\\Kept\\Later", u"Placed"), 7);
    EXPECT_EQ(platform::EndPrivateRegistry(before), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Read(u"Software\\Kept\\Later", u"Placed"), 7);
    EXPECT_EQ(Read(u"Software\\Brief", u"Soon"), -1);
    EXPECT_EQ(Read(u"Software\\Kept", u"Method"), 0);
}

// A view that will not be published keeps no record of its changes: it counts none and publishes
// none, while the process reads them back as in any view.
TEST_F(PrivateRegistryTest, AViewNeverPublishedCountsAndPublishesNothing)
{
    ASSERT_TRUE(platform::BeginPrivateRegistry(false));
    Write(u"Software\\Unpublished\\Below", u"Method", 13);
    EXPECT_EQ(Read(u"Software\\Unpublished\\Below", u"Method"), 13);
    EXPECT_EQ(platform::PrivateRegistryChanges(), 0u);
    EXPECT_EQ(platform::EndPrivateRegistry(0), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Read(u"Software\\Unpublished\\Below", u"Method"), -1);
    EXPECT_EQ(ReadElsewhere(u"Method"), -1);
}

// A published view makes the changes after the chosen ones in the sandbox's registry, in their
// order; what another process changed meanwhile elsewhere stays.
TEST_F(PrivateRegistryTest, APublishedViewMakesTheChosenChangesInTheSandbox)
{
    Write(u"Software\\Shared", u"Method", 0);
    Write(u"Software\\Shared", u"Other", 1);
    ASSERT_TRUE(platform::BeginPrivateRegistry());
    Write(u"Software\\Shared", u"Method", 13);  // not published
    const size_t before = platform::PrivateRegistryChanges();
    Write(u"Software\\Shared\\Groups", u"Tab", 4);
    HKEY shared = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, KEY_ALL_ACCESS, &shared), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueW(shared, u"Other"), ERROR_SUCCESS);
    RegCloseKey(shared);
    Write(u"Software\\Gone", u"Soon", 1);
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Gone"), ERROR_SUCCESS);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2((sandbox_ + "/state/state.db").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "UPDATE reg_values SET data = x'07000000' WHERE name = x'4d006500740068006f006400'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);

    EXPECT_EQ(platform::EndPrivateRegistry(before), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Read(u"Software\\Shared\\Groups", u"Tab"), 4);
    EXPECT_EQ(Read(u"Software\\Shared", u"Other"), -1);
    EXPECT_EQ(Read(u"Software\\Shared", u"Method"), 7);  // as the other process left it
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Gone", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadElsewhere(u"Tab"), 4);
}

// Printer data is kept in the registry: in a view the spooler reads back what the process set,
// past what it read before, and the printer keeps its data once the view ends.
TEST_F(PrivateRegistryTest, PrinterDataSetInAViewIsTheViewsAlone)
{
    platform::PrinterInstall install;
    install.name = u"Private";
    install.port = u"FILE:";
    install.driverName = u"Test Driver";
    install.driverFile = u"DRIVER.DLL";
    install.printerData = {{u"", u"Level", REG_DWORD, {1, 0, 0, 0}}};
    ASSERT_TRUE(platform::InstallPrinter(install));
    std::u16string name = install.name;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &all));
    std::u16string value = u"Level";
    auto level = [&] {
        DWORD data = 0, type = 0, needed = 0;
        return GetPrinterDataW(printer, value.data(), &type, reinterpret_cast<BYTE*>(&data), sizeof data, &needed) ==
                       ERROR_SUCCESS
                   ? static_cast<long long>(data)
                   : -1;
    };
    ASSERT_EQ(level(), 1);
    ASSERT_TRUE(platform::BeginPrivateRegistry());
    DWORD two = 2;
    ASSERT_EQ(SetPrinterDataW(printer, value.data(), REG_DWORD, reinterpret_cast<BYTE*>(&two), sizeof two),
              ERROR_SUCCESS);
    EXPECT_EQ(level(), 2);
    EXPECT_EQ(ReadElsewhere(u"Level"), 1);
    platform::EndPrivateRegistry();
    EXPECT_EQ(level(), 1);
    ClosePrinter(printer);
}

// A view holds only what the process changed: everything else it reads as the sandbox's store is
// at that read, values another process changed or removed after the view began included, and the
// process's own changes over them, also when it lists a key's values.
TEST_F(PrivateRegistryTest, AViewReadsTheSandboxAsItIsNowBeneathItsOwnChanges)
{
    Write(u"Software\\Shared", u"Method", 0);
    Write(u"Software\\Shared", u"Other", 1);
    Write(u"Software\\Shared", u"Gone", 2);
    ASSERT_TRUE(platform::BeginPrivateRegistry());
    ASSERT_EQ(Read(u"Software\\Shared", u"Method"), 0);  // read, so that a kept read would be stale
    Write(u"Software\\Shared", u"Own", 4);
    Write(u"Software\\Shared", u"Other", 5);
    ASSERT_TRUE(ChangeElsewhere((std::string("UPDATE reg_values SET data = x'07000000' WHERE ") + kMethodNamed + ";" +
                                 "UPDATE reg_values SET data = x'09000000' WHERE " + kOtherNamed + ";" +
                                 "DELETE FROM reg_values WHERE name = x'47006f006e006500'")
                                    .c_str()));

    struct Expected {
        const char16_t* name;
        long long value;
    } const expected[] = {{u"Method", 7}, {u"Other", 5}, {u"Gone", -1}, {u"Own", 4}};
    for (const Expected& value : expected) EXPECT_EQ(Read(u"Software\\Shared", value.name), value.value) << value.value;
    HKEY shared = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, KEY_READ, &shared), ERROR_SUCCESS);
    std::u16string listed;
    WCHAR name[32];
    for (DWORD index = 0;; ++index) {
        DWORD length = 32;
        if (RegEnumValueW(shared, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        listed += std::u16string(name) + u";";
    }
    RegCloseKey(shared);
    EXPECT_TRUE(listed == u"Method;Other;Own;") << std::string(listed.begin(), listed.end());

    // The view's end without publishing leaves the store as the other process left it.
    EXPECT_EQ(platform::EndPrivateRegistry(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Read(u"Software\\Shared", u"Other"), 9);
    EXPECT_EQ(Read(u"Software\\Shared", u"Own"), -1);
}

// The values a merge holds are not published as the view left them: the merge reads the store as
// another process left it and writes them, in the publishing transaction, after the view's other
// changes; a merge that fails keeps every change out.
TEST_F(PrivateRegistryTest, APublishLeavesTheValuesAMergeHoldsToTheMerge)
{
    for (const bool mergeSucceeds : {true, false}) {
        SCOPED_TRACE(mergeSucceeds);
        Write(u"Software\\Lists", u"Method", 0);
        Write(u"Software\\Lists", u"Other", 1);
        ASSERT_TRUE(platform::BeginPrivateRegistry());
        Write(u"Software\\Lists", u"Method", 3);  // the view's list
        Write(u"Software\\Lists", u"Plain", 5);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Lists", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        ASSERT_TRUE(
            ChangeElsewhere((std::string("UPDATE reg_values SET data = x'07000000' WHERE ") + kMethodNamed).c_str()));
        long long seen = -3;
        platform::PrivateRegistryMerge merge{key, [](std::u16string_view name) { return name == u"Method"; },
                                             [&] {
                                                 seen = Read(u"Software\\Lists", u"Method");
                                                 Write(u"Software\\Lists", u"Method", static_cast<DWORD>(seen + 10));
                                                 return mergeSucceeds;
                                             }};
        const DWORD published = platform::EndPrivateRegistry(0, {merge});
        RegCloseKey(key);
        EXPECT_EQ(seen, 7);
        EXPECT_EQ(published == ERROR_SUCCESS, mergeSucceeds);
        EXPECT_EQ(Read(u"Software\\Lists", u"Method"), mergeSucceeds ? 17 : 7);
        EXPECT_EQ(Read(u"Software\\Lists", u"Plain"), mergeSucceeds ? 5 : -1);
        EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Lists"), ERROR_SUCCESS);
    }
}

}  // namespace
