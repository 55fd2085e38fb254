// The registry: value types and the size protocol of the queries, case-insensitive names, keys
// that persist in the sandbox, a state database that was damaged or changed by another process,
// state kept in memory, and changes grouped in a kernel transaction.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sandbox_fixture.h"
#include "win/advapi32.h"
#include "win/ktmw32.h"
#include "win/platform_control.h"

namespace {

class RegistryTest : public testing_support::SandboxTest {
protected:
    HKEY Create(HKEY root, const char16_t* path, REGSAM access = KEY_ALL_ACCESS)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS);
        return key;
    }
    void SetDword(HKEY key, const char16_t* name, DWORD value)
    {
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
    }
    // The DWORD value at root\path, or the error of reaching it.
    LONG ReadDword(HKEY root, const char16_t* path, const char16_t* name, DWORD& value)
    {
        HKEY key;
        if (LONG error = RegOpenKeyExW(root, path, 0, KEY_READ, &key)) return error;
        DWORD size = sizeof(value);
        LONG error = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return error;
    }
    void Reload() { platform::SetSandboxRoot(sandbox_); }
    // A second connection to the sandbox's state database, as another process has; null when it
    // cannot be opened.
    sqlite3* OpenAsAnotherProcess()
    {
        sqlite3* other = nullptr;
        if (sqlite3_open_v2((sandbox_ + "/state/state.db").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(other);
            return nullptr;
        }
        sqlite3_busy_timeout(other, 10000);
        return other;
    }
};

std::vector<BYTE> Bytes(const void* data, size_t size)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    return std::vector<BYTE>(p, p + size);
}

TEST_F(RegistryTest, EveryValueTypeComesBackAsStored)
{
    const char16_t text[] = u"C:\\Temp";
    const char16_t list[] = u"one\0two\0";
    const BYTE binary[] = {0, 1, 2, 0xFF, 0};
    DWORD dword = 0xDEADBEEF;
    QWORD qword = 0x0123456789ABCDEFull;
    struct Case {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    } cases[] = {
        {u"Sz", REG_SZ, Bytes(text, sizeof(text))},
        {u"ExpandSz", REG_EXPAND_SZ, Bytes(u"%TEMP%\\x", 18)},
        {u"MultiSz", REG_MULTI_SZ, Bytes(list, sizeof(list))},
        {u"Binary", REG_BINARY, Bytes(binary, sizeof(binary))},
        {u"Dword", REG_DWORD, Bytes(&dword, 4)},
        {u"Qword", REG_QWORD, Bytes(&qword, 8)},
        {u"Empty", REG_BINARY, {}},
    };
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Types");
    for (const Case& c : cases)
        ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        BYTE buffer[64];
        DWORD type = 0, size = sizeof(buffer);
        ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, buffer, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(std::vector<BYTE>(buffer, buffer + size), c.data);
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, QueryReportsTheSizeItNeeds)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Sizes");
    const BYTE data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, data, sizeof(data)), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(type, REG_BINARY);

    BYTE small[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    size = sizeof(small);
    EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 10u);

    EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, nullptr, small, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCase)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vendor\\Driver");
    SetDword(key, u"ExcelJobCtrl", 1);
    SetDword(key, u"EXCELJOBCTRL", 2);  // the same value
    RegCloseKey(key);
    DWORD value = 0;
    ASSERT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"software\\VENDOR\\driver", u"exceljobctrl", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);
    DWORD disposition = 0;
    HKEY again;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\vendor", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    DWORD subkeys = 0, values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(again, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 1u);
    EXPECT_EQ(values, 0u);
    RegCloseKey(again);
}

TEST_F(RegistryTest, BadRequestsGiveWindowsErrors)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\\\Twice", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(0x1234), u"", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);

    HKEY open = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Present");
    BYTE buffer[4];
    DWORD size = sizeof(buffer);
    EXPECT_EQ(RegQueryValueExW(open, u"Absent", nullptr, nullptr, buffer, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(open, u"Absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSetValueExW(open, u"NoData", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    RegCloseKey(open);

    // Keys directly below HKEY_USERS are the users' hives: none can be made there.
    EXPECT_EQ(RegCreateKeyExW(HKEY_USERS, u"S-1-5-21-1-2-3-999\\Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, u"not-a-sid", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ReadOnlyHandleRefusesChanges)
{
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ReadOnly"));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ReadOnly", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 1;
    EXPECT_EQ(RegSetValueExW(key, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_ACCESS_DENIED);
    HKEY child;
    EXPECT_EQ(RegCreateKeyExW(key, u"Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST_F(RegistryTest, EnumeratesAndDeletesKeys)
{
    HKEY parent = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Enum");
    RegCloseKey(Create(parent, u"beta"));
    RegCloseKey(Create(parent, u"Alpha\\Inner"));
    SetDword(parent, u"second", 2);
    SetDword(parent, u"first", 1);

    WCHAR name[16];
    DWORD length = 16;
    ASSERT_EQ(RegEnumKeyExW(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, length), u"Alpha");
    length = 16;
    ASSERT_EQ(RegEnumKeyExW(parent, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, length), u"beta");
    length = 16;
    EXPECT_EQ(RegEnumKeyExW(parent, 2, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    length = 3;
    EXPECT_EQ(RegEnumKeyExW(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    length = 16;
    DWORD type = 0, value = 0, size = 4;
    ASSERT_EQ(RegEnumValueW(parent, 0, name, &length, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, length), u"second");  // values keep the order they were set in
    EXPECT_EQ(value, 2u);

    EXPECT_EQ(RegDeleteKeyW(parent, u"Alpha"), ERROR_ACCESS_DENIED);  // it has a subkey
    HKEY inner;
    ASSERT_EQ(RegOpenKeyExW(parent, u"Alpha\\Inner", 0, KEY_ALL_ACCESS, &inner), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(parent, u"ALPHA\\inner"), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(inner, u"late", 0, REG_BINARY, nullptr, 0), ERROR_KEY_DELETED);
    RegCloseKey(inner);
    EXPECT_EQ(RegDeleteKeyW(parent, u"Alpha"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(parent, u"Alpha"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(parent);
}

TEST_F(RegistryTest, GetValueChecksTypeAndTerminatesTexts)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\App Paths\\Tool.exe", KEY_ALL_ACCESS);
    // Stored without its terminator, as some writers do.
    ASSERT_EQ(RegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"C:\\Tool"), 14), ERROR_SUCCESS);
    RegCloseKey(key);

    WCHAR path[32];
    DWORD size = sizeof(path), type = 0;
    ASSERT_EQ(
        RegGetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\App Paths\\Tool.exe", u"Path", RRF_RT_REG_SZ, &type, path, &size),
        ERROR_SUCCESS);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(std::u16string(path), u"C:\\Tool");
    size = sizeof(path);
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\App Paths\\Tool.exe", u"Path", RRF_RT_REG_DWORD, &type, path,
                           &size),
              ERROR_UNSUPPORTED_TYPE);
    size = 4;
    EXPECT_EQ(
        RegGetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\App Paths\\Tool.exe", u"Path", RRF_RT_ANY, &type, path, &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(size, 16u);
}

// The 32-bit view of the machine's software key is its "Wow6432Node" subkey: a key made in that view
// is found there and not in the 64-bit view; a path that names the view's key already is taken
// as it stands; other hives and the 64-bit view are not moved.
TEST_F(RegistryTest, The32BitViewOfTheMachinesSoftwareKeyIsItsWow6432Node)
{
    const struct {
        HKEY root;
        const char16_t* made;
        REGSAM view;
        const char16_t* foundAt;
        const char16_t* absentAt;  // null: nothing to check
    } cases[] = {
        {HKEY_LOCAL_MACHINE, u"Software\\Maker\\A", KEY_WOW64_32KEY, u"SOFTWARE\\Wow6432Node\\Maker\\A",
         u"Software\\Maker\\A"},
        {HKEY_LOCAL_MACHINE, u"software\\wow6432node\\Maker\\B", KEY_WOW64_32KEY, u"Software\\Wow6432Node\\Maker\\B",
         u"Software\\Wow6432Node\\Wow6432Node\\Maker\\B"},
        {HKEY_LOCAL_MACHINE, u"Software\\Maker\\C", KEY_WOW64_64KEY, u"Software\\Maker\\C",
         u"Software\\Wow6432Node\\Maker\\C"},
        {HKEY_LOCAL_MACHINE, u"System\\Maker\\D", KEY_WOW64_32KEY, u"System\\Maker\\D", nullptr},
        {HKEY_CURRENT_USER, u"Software\\Maker\\E", KEY_WOW64_32KEY, u"Software\\Maker\\E",
         u"Software\\Wow6432Node\\Maker\\E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.made, c.made + std::char_traits<char16_t>::length(c.made)));
        HKEY key = Create(c.root, c.made, KEY_ALL_ACCESS | c.view);
        SetDword(key, u"Mark", 7);
        RegCloseKey(key);
        DWORD value = 0;
        EXPECT_EQ(ReadDword(c.root, c.foundAt, u"Mark", value), ERROR_SUCCESS);
        EXPECT_EQ(value, 7u);
        if (c.absentAt) {
            EXPECT_EQ(ReadDword(c.root, c.absentAt, u"Mark", value), ERROR_FILE_NOT_FOUND);
        }
        // The same view finds it again by the path it was made with.
        HKEY again = nullptr;
        EXPECT_EQ(RegOpenKeyExW(c.root, c.made, 0, KEY_READ | c.view, &again), ERROR_SUCCESS);
        if (again) RegCloseKey(again);
    }
}

TEST_F(RegistryTest, AnsiFormsConvertTexts)
{
    HKEY key;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ansi", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 4), ERROR_SUCCESS);
    WCHAR wide[8];
    DWORD size = sizeof(wide);
    ASSERT_EQ(RegQueryValueExW(key, u"Name", nullptr, nullptr, reinterpret_cast<BYTE*>(wide), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::u16string(wide), u"abc");
    char narrow[8];
    size = sizeof(narrow);
    ASSERT_EQ(RegQueryValueExA(key, "NAME", nullptr, nullptr, reinterpret_cast<BYTE*>(narrow), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(narrow, "abc");
    EXPECT_EQ(RegDeleteValueA(key, "name"), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, KeysSurviveASandboxReload)
{
    HKEY machine = Create(HKEY_LOCAL_MACHINE, u"SYSTEM\\Kept");
    SetDword(machine, u"Count", 7);
    RegCloseKey(machine);
    HKEY user = Create(HKEY_CURRENT_USER, u"Software\\Kept");
    SetDword(user, u"Count", 8);
    HKEY volatileKey;
    ASSERT_EQ(RegCreateKeyExW(user, u"Session", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &volatileKey,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(volatileKey);

    Reload();

    // A handle from before the reload belongs to the replaced registry.
    EXPECT_EQ(RegSetValueExW(user, u"Late", 0, REG_BINARY, nullptr, 0), ERROR_KEY_DELETED);
    RegCloseKey(user);
    DWORD value = 0;
    ASSERT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SYSTEM\\Kept", u"Count", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    ASSERT_EQ(ReadDword(HKEY_CURRENT_USER, u"Software\\Kept", u"Count", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 8u);
    HKEY gone;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kept\\Session", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
}

// Damage the state database in several ways while no process has it open: each is set aside as
// "state.db.damaged" and the registry starts empty and keeps working.
TEST_F(RegistryTest, DamagedDatabaseIsSetAsideAndStartedAnew)
{
    struct Damage {
        const char* what;
        void (*apply)(std::string& bytes);
    } damages[] = {
        {"truncated to its first page", [](std::string& b) { b.resize(4096 + 100); }},
        {"header overwritten", [](std::string& b) { std::memset(b.data(), 'X', 100); }},
        {"not a database", [](std::string& b) { b.assign(8192, '\x5A'); }},
        {"pages scrambled",
         [](std::string& b) {
             for (size_t i = 4096; i < b.size(); i += 7) b[i] = static_cast<char>(b[i] ^ 0xA5);
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Fragile");
        SetDword(key, u"V", 1);
        RegCloseKey(key);
        const std::string file = sandbox_ + "/state/state.db";
        Reload();  // closes this process's connection, which folds the log into the file
        std::filesystem::remove(file + ".damaged");
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        ASSERT_GT(bytes.size(), 4096u);
        damage.apply(bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

        HKEY gone;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Fragile", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
        EXPECT_TRUE(std::filesystem::exists(file + ".damaged"));
        HKEY after = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\After");
        EXPECT_NE(after, nullptr);
        RegCloseKey(after);
        Reload();
    }
}

// Each damaged database set aside keeps a name of its own, which the report names: a second or
// third one replaces no copy set aside before it.
TEST_F(RegistryTest, EachDamagedDatabaseSetAsideKeepsANameOfItsOwn)
{
    const std::string file = sandbox_ + "/state/state.db";
    std::vector<std::string> damaged;  // the bytes of each damaged database, in order
    for (DWORD round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Fragile");
        SetDword(key, u"Round", round);
        RegCloseKey(key);
        Reload();
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::memset(bytes.data(), 'X', 100);
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        damaged.push_back(bytes);
        platform::TakeStateReports();

        HKEY gone;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Fragile", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
        const std::string aside = file + ".damaged" + (round > 1 ? "-" + std::to_string(round) : "");
        const std::vector<std::string> reports = platform::TakeStateReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("it was set aside as " + aside + " and a new one begun"), std::string::npos)
            << reports[0];
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
        std::ifstream in(file + ".damaged" + (i > 0 ? "-" + std::to_string(i + 1) : ""), std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == damaged[i])
            << "copy " << i + 1;
    }
}

// Another process closes the database while this one opens it: its last close removes the
// write-ahead log's index and then the log, with this process between reading the index and
// looking for the log. The log is gone because it was folded into the file, not lost: the
// database is kept with what the other process wrote, and nothing is set aside.
TEST_F(RegistryTest, ALogRemovedByACleanCloseDuringTheOpenIsNotTakenForALostOne)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Closing");
    SetDword(key, u"V", 1);
    RegCloseKey(key);
    Reload();  // this process's connection closes: the file alone holds the state
    const std::string file = sandbox_ + "/state/state.db";
    std::filesystem::remove(file + ".damaged");
    platform::TakeStateReports();  // reports of earlier tests run in this process

    // The other process: its change stays in the log while it keeps the database open.
    sqlite3* other = OpenAsAnotherProcess();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(sqlite3_exec(other, "UPDATE reg_values SET data = x'07000000'", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(std::filesystem::exists(file + "-wal"));
    struct Closing {
        sqlite3* db;
        bool closed = false;
    } closing{other};
    platform::SetStateIndexHook(
        [](void* context) {
            auto* c = static_cast<Closing*>(context);
            if (c->closed) return;
            c->closed = sqlite3_close(c->db) == SQLITE_OK;
        },
        &closing);

    DWORD value = 0;
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Closing", u"V", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(closing.closed);
    EXPECT_FALSE(std::filesystem::exists(file + ".damaged"));
    EXPECT_EQ(platform::TakeStateReports(), std::vector<std::string>{});
    platform::SetStateIndexHook(nullptr, nullptr);
    if (!closing.closed) sqlite3_close(other);
}

// Another process changes the database between two reads of this one (here a second connection
// to the same file, as another process has): the second read shows the change, however often the
// rows were read before.
TEST_F(RegistryTest, ChangesByAnotherProcessAreSeenAtTheNextRead)
{
    struct Change {
        const char* what;
        const char* sql;  // ?1: the name of the value or key it changes, as the database keeps it
        const char16_t* name;
        LONG error;   // of the read after the change
        DWORD value;  // read after the change, when it succeeds
    } changes[] = {
        {"value changed", "UPDATE reg_values SET data = x'2A000000' WHERE name = ?1", u"Shared", ERROR_SUCCESS, 42},
        {"value deleted", "DELETE FROM reg_values WHERE name = ?1", u"Shared", ERROR_FILE_NOT_FOUND, 0},
        {"key deleted", "DELETE FROM reg_keys WHERE name = ?1", u"Watched", ERROR_FILE_NOT_FOUND, 0},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Watched");
        SetDword(key, u"Shared", 1);
        RegCloseKey(key);
        DWORD value = 0;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Watched", u"Shared", value), ERROR_SUCCESS);
            EXPECT_EQ(value, 1u);
        }

        sqlite3* other = OpenAsAnotherProcess();
        ASSERT_NE(other, nullptr);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(other, change.sql, -1, &statement, nullptr), SQLITE_OK);
        const std::u16string name = change.name;
        sqlite3_bind_blob(statement, 1, name.data(), static_cast<int>(name.size() * 2), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        EXPECT_EQ(sqlite3_changes(other), 1);
        sqlite3_finalize(statement);
        sqlite3_close(other);

        value = 0;
        EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Watched", u"Shared", value), change.error);
        if (change.error == ERROR_SUCCESS) {
            EXPECT_EQ(value, change.value);
        }
        HKEY software;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_ALL_ACCESS, &software), ERROR_SUCCESS);
        RegDeleteKeyW(software, u"Watched");
        RegCloseKey(software);
    }
}

// Opening a key for writing that is already there changes nothing, so the rows read before it
// stay in use; a change after it, by another process or by this one, is still seen at the next
// read.
TEST_F(RegistryTest, AWriteThatChangedNothingLeavesNoReadStale)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kept");
    SetDword(key, u"Shared", 1);
    RegCloseKey(key);
    DWORD value = 0;
    ASSERT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kept", u"Shared", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kept", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    ASSERT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kept", u"Shared", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);

    sqlite3* other = OpenAsAnotherProcess();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(sqlite3_exec(other, "UPDATE reg_values SET data = x'2A000000'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kept", u"Shared", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 42u) << "another process's change";

    SetDword(key, u"Shared", 7);
    RegCloseKey(key);
    ASSERT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kept", u"Shared", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 7u) << "this process's own change";
}

// A value set to what it already holds is no change: another process sees nothing written (the
// database's data version stays), while the same bytes under another type, or other bytes, are
// written as ever.
TEST_F(RegistryTest, SettingAValueToWhatItHoldsWritesNothing)
{
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Same");
    const BYTE one[4] = {1, 0, 0, 0}, two[4] = {2, 0, 0, 0};
    ASSERT_EQ(RegSetValueExW(key, u"Flag", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
    sqlite3* other = OpenAsAnotherProcess();
    ASSERT_NE(other, nullptr);
    const auto version = [other] {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(other, "PRAGMA data_version", -1, &statement, nullptr);
        const int64_t read = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return read;
    };
    struct Case {
        const char* what;
        DWORD type;
        const BYTE* data;
        bool written;
    } cases[] = {
        {"the value it holds", REG_DWORD, one, false},
        {"its bytes as another type", REG_BINARY, one, true},
        {"other bytes", REG_BINARY, two, true},
        {"those bytes again", REG_BINARY, two, false},
    };
    for (const Case& c : cases) {
        const int64_t before = version();
        ASSERT_EQ(RegSetValueExW(key, u"Flag", 0, c.type, c.data, 4), ERROR_SUCCESS) << c.what;
        EXPECT_EQ(version() != before, c.written) << c.what;
        DWORD type = 0, size = 4;
        BYTE read[4] = {};
        ASSERT_EQ(RegQueryValueExW(key, u"Flag", nullptr, &type, read, &size), ERROR_SUCCESS) << c.what;
        EXPECT_EQ(type, c.type) << c.what;
        EXPECT_EQ(std::memcmp(read, c.data, 4), 0) << c.what;
    }
    sqlite3_close(other);
    RegCloseKey(key);
}

// A file layer over SQLite's default one that stands for other processes winning the race for
// the write-ahead log's index: while `refusals` is above 0, each shared lock asked of the index's
// reader slots is refused as busy (one refusal used up), and SQLite's pauses between its own
// tries return at once, so it gives up the way it does after losing that race for seconds.
namespace racing_index {

sqlite3_vfs* g_real = nullptr;
int g_refusals = 0;
int g_refused = 0;

struct File {
    sqlite3_file base;
    sqlite3_file* real;  // the default layer's file, right behind this one
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

int ShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    constexpr int kFirstReaderSlot = 3;
    if (g_refusals > 0 && flags == (SQLITE_SHM_LOCK | SQLITE_SHM_SHARED) && offset >= kFirstReaderSlot) {
        --g_refusals;
        ++g_refused;
        return SQLITE_BUSY;
    }
    return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}

const sqlite3_io_methods kMethods = {
    3,
    [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); },
    [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xWrite(Real(f), b, n, o); },
    [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); },
    [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
    [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    },
    ShmLock,
    [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); },
    [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), o, n, out); },
    [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); },
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File* own = reinterpret_cast<File*>(file);
    own->real = reinterpret_cast<sqlite3_file*>(own + 1);
    int code = g_real->xOpen(g_real, name, own->real, flags, outFlags);
    own->base.pMethods = own->real->pMethods ? &kMethods : nullptr;
    return code;
}

// Made the default layer for as long as it lives; connections opened meanwhile go through it.
class Layer {
public:
    Layer()
    {
        g_real = sqlite3_vfs_find(nullptr);
        vfs_ = *g_real;
        vfs_.zName = "racing-index";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
        vfs_.xOpen = Open;
        vfs_.xSleep = [](sqlite3_vfs*, int) { return 0; };
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~Layer()
    {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(g_real, 1);
    }

private:
    sqlite3_vfs vfs_;
};

}  // namespace racing_index

// Other processes keep winning the race for the log's index just as this one writes, longer than
// SQLite tries before it answers at once instead of waiting: the write is tried again and kept,
// whether it meets the race at the start of its transaction or at the first use of the database.
TEST_F(RegistryTest, AWriteThatLosesTheRaceForTheLogIndexIsTriedAgain)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Raced");
    SetDword(key, u"V", 0);
    RegCloseKey(key);
    struct Case {
        const char* what;
        bool reopen;  // the race meets the first use of the database after the sandbox is opened
        DWORD value;
    } cases[] = {
        {"a change on an open connection", false, 1},
        {"the first use after the sandbox is opened", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DWORD value = 0;
        {
            racing_index::Layer layer;
            Reload();  // this process's connection is opened again through the layer
            ASSERT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Raced", u"V", value), ERROR_SUCCESS);
            if (c.reopen) Reload();
            racing_index::g_refused = 0;
            // Far more refusals than SQLite's own tries for one transaction.
            racing_index::g_refusals = 2000;
            HKEY raced = nullptr;
            EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Raced", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                      &raced, nullptr),
                      ERROR_SUCCESS);
            EXPECT_EQ(RegSetValueExW(raced, u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.value), 4),
                      ERROR_SUCCESS);
            RegCloseKey(raced);
            EXPECT_EQ(racing_index::g_refusals, 0);
            EXPECT_GT(racing_index::g_refused, 100);
            racing_index::g_refusals = 0;
            Reload();  // the connection through the layer is closed before the layer goes
        }
        ASSERT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Raced", u"V", value), ERROR_SUCCESS);
        EXPECT_EQ(value, c.value);
    }
}

// State kept in memory: the registry works as usual but nothing reaches the sandbox's database,
// a new sandbox starts empty, and the file's state is back when the process returns to it.
TEST_F(RegistryTest, StateInMemoryLeavesTheDatabaseFileAlone)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\OnFile");
    SetDword(key, u"V", 1);
    RegCloseKey(key);
    struct BackToFile {
        ~BackToFile() { platform::SetStateInMemory(false); }
    } backToFile;
    platform::SetStateInMemory(true);

    DWORD value = 0;
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\OnFile", u"V", value), ERROR_FILE_NOT_FOUND);
    key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\InMemory");
    SetDword(key, u"V", 2);
    SetDword(key, u"V", 3);
    RegCloseKey(key);
    ASSERT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\InMemory", u"V", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 3u);

    Reload();
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\InMemory", u"V", value), ERROR_FILE_NOT_FOUND);

    platform::SetStateInMemory(false);
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\InMemory", u"V", value), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\OnFile", u"V", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
}

// Changes made through keys opened in a kernel transaction reach other processes all at once at
// its commit, or never when it is rolled back or its handle closed first; meanwhile another process
// reads the state as it was and cannot begin a change of its own. A key opened in a transaction
// works no longer than it.
TEST_F(RegistryTest, TransactedChangesAreSeenAllAtOnceOrNever)
{
    enum class End { Commit, Rollback, Close };
    const struct {
        const char* what;
        End end;
        bool kept;
    } cases[] = {
        {"committed", End::Commit, true}, {"rolled back", End::Rollback, false}, {"closed", End::Close, false}};
    // The values another process finds in the state database (names as the database keeps them).
    auto valuesSeenElsewhere = [&] {
        sqlite3* other = OpenAsAnotherProcess();
        EXPECT_NE(other, nullptr);
        sqlite3_stmt* query = nullptr;
        EXPECT_EQ(
            sqlite3_prepare_v2(other, "SELECT COUNT(*) FROM reg_values WHERE name IN (?1, ?2)", -1, &query, nullptr),
            SQLITE_OK);
        const std::u16string first = u"First", second = u"Second";
        sqlite3_bind_blob(query, 1, first.data(), static_cast<int>(first.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_blob(query, 2, second.data(), static_cast<int>(second.size() * 2), SQLITE_TRANSIENT);
        const int seen = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int(query, 0) : -1;
        sqlite3_finalize(query);
        // A change of its own would have to wait for the transaction.
        sqlite3_busy_timeout(other, 0);
        const int begun = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (begun == SQLITE_OK) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        return std::make_pair(seen, begun);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Grouped"));
        HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
        ASSERT_NE(transaction, INVALID_HANDLE_VALUE);
        EXPECT_EQ(CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr), INVALID_HANDLE_VALUE);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyTransactedW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Grouped", 0, KEY_ALL_ACCESS, &key, transaction,
                                        nullptr),
                  ERROR_SUCCESS);
        SetDword(key, u"First", 1);
        SetDword(key, u"Second", 2);
        DWORD value = 0;
        ASSERT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Grouped", u"Second", value), ERROR_SUCCESS);
        EXPECT_EQ(value, 2u);
        EXPECT_EQ(valuesSeenElsewhere(), std::make_pair(0, SQLITE_BUSY));

        if (c.end == End::Commit) {
            EXPECT_TRUE(CommitTransaction(transaction));
        }
        if (c.end == End::Rollback) {
            EXPECT_TRUE(RollbackTransaction(transaction));
        }
        EXPECT_TRUE(CloseHandle(transaction));
        EXPECT_EQ(valuesSeenElsewhere(), std::make_pair(c.kept ? 2 : 0, SQLITE_OK));
        for (const char16_t* name : {u"First", u"Second"})
            EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Grouped", name, value),
                      c.kept ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        DWORD size = sizeof value;
        EXPECT_EQ(RegQueryValueExW(key, u"First", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
                  static_cast<LONG>(ERROR_TRANSACTION_NOT_ACTIVE));
        RegCloseKey(key);
        HKEY software = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE");
        RegDeleteKeyW(software, u"Grouped");
        RegCloseKey(software);
    }
}

}  // namespace
