// Printers: install and open with access checks, GetPrinter/SetPrinter levels and their buffer
// protocol, the printer's DEVMODE with its private part, and the driver's files.
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "spool_fixture.h"
#include "win/advapi32.h"

namespace {

using spool_test::Fetch;
using spool_test::kPrinter;
using spool_test::MakeDevMode;

// Installs printers and reads and changes them through handles, from access rights and struct
// levels to the driver's files. Fetch returns the buffer of a call, and the structs read from it
// point back into it, so a buffer has to live as long as its struct is used. Persistence is
// checked by Reload followed by a new handle. The last test changes the state through a second
// database connection instead, and keeps its handle open all the while.
class PrinterTest : public spool_test::SpoolerTest {};

// Copies the public part and the private bytes behind it, dmSize + dmDriverExtra in all, so the
// result can outlive the buffer it came from. A null pointer gives an empty vector, which differs
// from any real DEVMODE.
std::vector<BYTE> DevModeOf(const DEVMODEW* devMode)
{
    if (!devMode) return {};
    auto bytes = reinterpret_cast<const BYTE*>(devMode);
    return std::vector<BYTE>(bytes, bytes + devMode->dmSize + devMode->dmDriverExtra);
}

TEST_F(PrinterTest, UnknownPrintersAndBadHandlesAreRefused)
{
    // Not null at the start, so that the null checked below must have been stored by the failed
    // open.
    HANDLE handle = reinterpret_cast<HANDLE>(0x1);
    std::u16string unknown = u"No Such Printer";
    EXPECT_FALSE(OpenPrinterW(unknown.data(), &handle, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(handle, nullptr);
    std::u16string name = kPrinter;
    EXPECT_FALSE(OpenPrinterW(name.data(), nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    std::u16string emf = u"NT EMF 1.008";
    // The default datatype is checked when the printer is opened, before there is any document.
    PRINTER_DEFAULTSW defaults{emf.data(), nullptr, PRINTER_ACCESS_USE};
    EXPECT_FALSE(OpenPrinterW(name.data(), &handle, &defaults));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATATYPE);

    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(reinterpret_cast<HANDLE>(0x1234), 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ClosePrinter(reinterpret_cast<HANDLE>(0x1234)));

    HANDLE open = Open();
    // Level 3 is not offered, and a valid handle makes sure that the level is what is refused.
    EXPECT_FALSE(GetPrinterW(open, 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    EXPECT_FALSE(GetPrinterW(open, 2, nullptr, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // ANSI name, case ignored.
    HANDLE ansi = nullptr;
    char ansiName[] = "OFFICE PRINTER";
    ASSERT_TRUE(OpenPrinterA(ansiName, &ansi, nullptr));
    // Opened directly and not through the fixture, so the test closes it itself.
    EXPECT_TRUE(ClosePrinter(ansi));
}

TEST_F(PrinterTest, AccessIsCheckedAtOpenAndAtChanges)
{
    platform::PrinterInstall limited;
    limited.name = u"Shared Printer";
    limited.port = u"FILE:";
    limited.driverName = spool_test::kDriver;
    // The most that an open of this printer can be granted; asking for more fails at the open.
    limited.allowedAccess = PRINTER_ACCESS_USE;
    ASSERT_TRUE(platform::InstallPrinter(limited));
    DWORD error = 0;
    // The name is taken after the first install. The reason comes back through the parameter and
    // not through GetLastError.
    EXPECT_FALSE(platform::InstallPrinter(limited, &error));
    EXPECT_EQ(error, ERROR_PRINTER_ALREADY_EXISTS);

    std::u16string name = limited.name;
    HANDLE handle = nullptr;
    // Each of these asks for more than the use right that the printer allows.
    for (DWORD refused : {PRINTER_ALL_ACCESS, PRINTER_ACCESS_ADMINISTER, GENERIC_ALL}) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, refused};
        EXPECT_FALSE(OpenPrinterW(name.data(), &handle, &defaults)) << refused;
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    HANDLE user = Open(PRINTER_ACCESS_USE, limited.name.c_str());
    ASSERT_NE(user, nullptr);
    DWORD value = 1;
    // The printer's name only serves as a value name here; the handle's missing right refuses the
    // write.
    EXPECT_EQ(SetPrinterDataW(user, name.data(), REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_ACCESS_DENIED);
    std::vector<BYTE> devMode = MakeDevMode(8, 3);
    PRINTER_INFO_8W global{reinterpret_cast<DEVMODEW*>(devMode.data())};
    // Level 8 is the default for all users of the printer, so changing it needs more than the
    // right to print.
    EXPECT_FALSE(SetPrinterW(user, 8, reinterpret_cast<BYTE*>(&global), 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A user may always keep an own default.
    PRINTER_INFO_9W own{reinterpret_cast<DEVMODEW*>(devMode.data())};
    EXPECT_TRUE(SetPrinterW(user, 9, reinterpret_cast<BYTE*>(&own), 0)) << GetLastError();
}

TEST_F(PrinterTest, Level2FollowsTheBufferProtocol)
{
    HANDLE printer = Open();
    DWORD needed = 0;
    ASSERT_FALSE(GetPrinterW(printer, 2, nullptr, 0, &needed));
    ASSERT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The strings and the DEVMODE with its 40 private bytes are packed behind the struct, so the
    // size must exceed the sum of the fixed parts.
    ASSERT_GT(needed, sizeof(PRINTER_INFO_2W) + sizeof(DEVMODEW) + 40);

    // Filled with a marker and 16 bytes longer than needed, so that a write past the end shows.
    std::vector<BYTE> buffer(needed + 16, 0xEE);
    DWORD again = 0;
    // One byte short is already too small, and the size reported must be the same as before.
    EXPECT_FALSE(GetPrinterW(printer, 2, buffer.data(), needed - 1, &again));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(again, needed);
    EXPECT_EQ(buffer[0], 0xEE);  // nothing written into a buffer that is too small

    // Exactly the reported size has to be enough.
    ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &again));
    EXPECT_EQ(buffer[needed], 0xEE);  // nothing written past what was asked for
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    EXPECT_EQ(info->pServerName, nullptr);
    EXPECT_EQ(std::u16string(info->pPrinterName), kPrinter);
    EXPECT_EQ(std::u16string(info->pPortName), u"IP_192.0.2.10");
    EXPECT_EQ(std::u16string(info->pDriverName), spool_test::kDriver);
    EXPECT_EQ(std::u16string(info->pDatatype), u"RAW");
    EXPECT_EQ(info->Attributes, PRINTER_ATTRIBUTE_LOCAL);
    EXPECT_EQ(DevModeOf(info->pDevMode), MakeDevMode(40, 1));
    // The strings must lie inside the caller's buffer, because the caller frees nothing else.
    for (LPWSTR text : {info->pPrinterName, info->pPortName, info->pDriverName, info->pComment})
        EXPECT_TRUE(reinterpret_cast<BYTE*>(text) >= buffer.data() &&
                    reinterpret_cast<BYTE*>(text) < buffer.data() + needed);
}

TEST_F(PrinterTest, OtherLevelsReportTheirFields)
{
    HANDLE printer = Open();
    // Gives the raw buffer for a level. Each result is kept in a variable of its own, as the
    // struct's pointers lead into it.
    auto get = [&](DWORD level) {
        return Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(printer, level, b, s, n); });
    };
    auto level1 = get(1);
    EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_1W*>(level1.data())->pName), kPrinter);
    auto level4 = get(4);
    EXPECT_EQ(reinterpret_cast<PRINTER_INFO_4W*>(level4.data())->pServerName, nullptr);
    auto level5 = get(5);
    EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_5W*>(level5.data())->pPortName), u"IP_192.0.2.10");
    auto level8 = get(8);
    EXPECT_EQ(DevModeOf(reinterpret_cast<PRINTER_INFO_8W*>(level8.data())->pDevMode), MakeDevMode(40, 1));
    auto level9 = get(9);
    EXPECT_EQ(reinterpret_cast<PRINTER_INFO_9W*>(level9.data())->pDevMode, nullptr);  // no own default yet

    PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
    // Level 7 is set first, so that the read has an action to give back.
    ASSERT_TRUE(SetPrinterW(printer, 7, reinterpret_cast<BYTE*>(&publish), 0));
    auto level7 = get(7);
    EXPECT_EQ(reinterpret_cast<PRINTER_INFO_7W*>(level7.data())->dwAction, DSPRINT_UPDATE);
}

TEST_F(PrinterTest, DevModesPerPrinterAndPerUserKeepTheirPrivatePart)
{
    constexpr char16_t kOther[] = u"S-1-5-21-1-2-3-1005";
    ASSERT_TRUE(platform::DefineUser(u"other", kOther));
    HANDLE printer = Open();
    // The two defaults differ in private length, 300 against 12 bytes, as well as in content, so
    // one taken for the other cannot go unseen.
    std::vector<BYTE> global = MakeDevMode(300, 2);
    PRINTER_INFO_8W level8{reinterpret_cast<DEVMODEW*>(global.data())};
    ASSERT_TRUE(SetPrinterW(printer, 8, reinterpret_cast<BYTE*>(&level8), 0));
    std::vector<BYTE> own = MakeDevMode(12, 5);
    PRINTER_INFO_9W level9{reinterpret_cast<DEVMODEW*>(own.data())};
    ASSERT_TRUE(SetPrinterW(printer, 9, reinterpret_cast<BYTE*>(&level9), 0));

    // Takes the handle by reference, so the same lambda works with the new handle after the
    // reload.
    auto level2 = [&] {
        auto buffer = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(printer, 2, b, s, n); });
        return DevModeOf(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pDevMode);
    };
    EXPECT_EQ(level2(), own);  // the user's own default comes first
    ASSERT_TRUE(platform::ImpersonateUser(kOther));
    // The other user has no default of their own and so gets the printer's.
    EXPECT_EQ(level2(), global);
    // The checks that follow are about the first user again, so the impersonation has to end here.
    platform::RevertImpersonation();

    Reload();
    printer = Open();
    EXPECT_EQ(level2(), own);
    // A null DEVMODE at level 9 removes the user's own default, and the printer's shows through
    // again.
    PRINTER_INFO_9W clear{nullptr};
    ASSERT_TRUE(SetPrinterW(printer, 9, reinterpret_cast<BYTE*>(&clear), 0));
    EXPECT_EQ(level2(), global);

    // A DEVMODE whose header is not sound is refused.
    std::vector<BYTE> broken = MakeDevMode(0, 1);
    // Ten bytes cannot hold the fixed part of a DEVMODE.
    reinterpret_cast<DEVMODEW*>(broken.data())->dmSize = 10;
    PRINTER_INFO_8W bad{reinterpret_cast<DEVMODEW*>(broken.data())};
    EXPECT_FALSE(SetPrinterW(printer, 8, reinterpret_cast<BYTE*>(&bad), 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(PrinterTest, Level2ChangesPersist)
{
    HANDLE printer = Open();
    auto buffer = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(printer, 2, b, s, n); });
    PRINTER_INFO_2W info;
    // Level 2 replaces the whole record, so the fields not changed here are sent back as they were
    // read. Their pointers still lead into buffer, which must stay unchanged until the last
    // SetPrinterW with this struct.
    std::memcpy(&info, buffer.data(), sizeof(info));
    std::u16string port = u"FILE:";
    std::u16string comment = u"Second floor";
    info.pPortName = port.data();
    info.pComment = comment.data();
    info.Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
    ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<BYTE*>(&info), 0)) << GetLastError();
    std::u16string unknownDriver = u"Unknown Driver";
    info.pDriverName = unknownDriver.data();
    // Refused because of the driver name. The check after the reload shows that the old driver is
    // still stored.
    EXPECT_FALSE(SetPrinterW(printer, 2, reinterpret_cast<BYTE*>(&info), 0));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);

    Reload();
    printer = Open();
    buffer = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(printer, 2, b, s, n); });
    auto* stored = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(stored->pPortName), port);
    EXPECT_EQ(std::u16string(stored->pComment), comment);
    EXPECT_EQ(std::u16string(stored->pDriverName), spool_test::kDriver);
    EXPECT_TRUE(stored->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI);

    // Level 0 carries a command and no struct.
    EXPECT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));
    buffer = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(printer, 2, b, s, n); });
    EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->Status, PRINTER_STATUS_PAUSED);
}

TEST_F(PrinterTest, DriverFilesAreInTheDriverDirectory)
{
    HANDLE printer = Open(PRINTER_ACCESS_USE);
    const std::u16string directory = platform::kPrinterDriverDirectory;
    auto level3 = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterDriverW(printer, nullptr, 3, b, s, n); });
    auto* info = reinterpret_cast<DRIVER_INFO_3W*>(level3.data());
    EXPECT_EQ(info->cVersion, 3u);
    EXPECT_EQ(std::u16string(info->pName), spool_test::kDriver);
    EXPECT_EQ(std::u16string(info->pEnvironment), u"Windows x64");
    EXPECT_EQ(std::u16string(info->pDriverPath), directory + u"\\QELMAR_G.DLL");
    EXPECT_EQ(std::u16string(info->pDataFile), directory + u"\\QELMAR_D.XPD");
    EXPECT_EQ(std::u16string(info->pConfigFile), directory + u"\\QELMAR_C.DLL");
    EXPECT_EQ(std::u16string(info->pHelpFile), directory + u"\\QELMAR__.CHM");
    // A list of names, each closed by a zero: 12 characters and a zero make 13, and two names 26.
    // One more zero at index 26 ends the list, so it is compared by length and not as a plain
    // string.
    EXPECT_EQ(std::u16string(info->pDependentFiles, 26), std::u16string(u"QELMAR_X.DLL\0QELMAR_U.DLL\0", 26));
    EXPECT_EQ(info->pDependentFiles[26], u'\0');

    auto level2 = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterDriverA(printer, nullptr, 2, b, s, n); });
    auto* ansi = reinterpret_cast<DRIVER_INFO_2A*>(level2.data());
    EXPECT_STREQ(ansi->pDataFile, "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QELMAR_D.XPD");

    DWORD needed = 0;
    std::u16string x86 = u"Windows NT x86";
    // The driver is installed for x64, which is what a null environment gave above; asking for x86
    // finds none.
    EXPECT_FALSE(GetPrinterDriverW(printer, x86.data(), 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
    EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, 4, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);

    auto dir =
        Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, b, s, n); });
    // At level 1 the buffer holds the path itself and not a struct with a pointer.
    EXPECT_EQ(std::u16string(reinterpret_cast<WCHAR*>(dir.data())), directory);

    // The folder recorded at install time is never mounted from the sandbox's data: after a
    // reload the driver directory shows what the host process mounts, nothing else.
    Reload();
    // Opened before the path is mapped, so that a mount made by opening the printer would be seen
    // below.
    Open();
    std::string host;
    ASSERT_TRUE(platform::MapWindowsPath(directory, host));
    EXPECT_NE(std::filesystem::path(host),
              std::filesystem::path(testing_support::DriverDirectory()).lexically_normal());
    // Finding the sandbox's path at position 0 means that the host path starts with it.
    EXPECT_EQ(host.rfind(sandbox_, 0), 0u) << host;
}

// Printer names are registry key names, never file names: a name made of path pieces leaves
// nothing outside the sandbox.
TEST_F(PrinterTest, NamesWithPathCharactersStayInTheSandbox)
{
    namespace fs = std::filesystem;
    // The sandbox for this test sits alone in a folder of its own, so that anything written
    // beside it shows in that folder's listing (the shared parent changes under parallel tests).
    fs::path outside = fs::path(sandbox_) / "outer";
    fs::create_directories(outside);
    // The new root starts empty, so the driver folder is mounted and the test printer installed
    // once more.
    ASSERT_TRUE(platform::SetSandboxRoot((outside / "sandbox").string()));
    platform::MountDirectory(platform::kPrinterDriverDirectory, testing_support::DriverDirectory());
    InstallTestPrinter();
    // Sorted, because a directory is listed in no fixed order and two lists are to be compared.
    auto entries = [](const fs::path& dir) {
        std::vector<fs::path> list;
        for (const auto& e : fs::directory_iterator(dir)) list.push_back(e.path());
        std::sort(list.begin(), list.end());
        return list;
    };
    // Taken after the install, when the sandbox folder itself is already there.
    auto before = entries(outside);
    for (const char16_t* name : {u"..\\..\\escape", u"../../escape", u"C:\\Windows\\evil", u"a/b\\c:d*?"}) {
        platform::PrinterInstall install;
        install.name = name;
        install.port = u"FILE:";
        install.driverName = spool_test::kDriver;
        ASSERT_TRUE(platform::InstallPrinter(install));
        HANDLE printer = Open(PRINTER_ALL_ACCESS, name);
        ASSERT_NE(printer, nullptr);
        DWORD value = 7;
        // The value name and the document name are made of path pieces as well, so three kinds of
        // names are tried in each round.
        std::u16string valueName = u"..\\..\\value";
        EXPECT_EQ(SetPrinterDataW(printer, valueName.data(), REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
                  ERROR_SUCCESS);
        std::u16string document = u"..\\..\\doc";
        // No file and no datatype are named; the job starts all the same.
        DOC_INFO_1W doc{document.data(), nullptr, nullptr};
        DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&doc));
        ASSERT_NE(job, 0u);
        DWORD written = 0;
        EXPECT_TRUE(WritePrinter(printer, const_cast<char*>("x"), 1, &written));
        EXPECT_TRUE(EndDocPrinter(printer));
        // Both paths are made canonical first. Otherwise a link or a ".." could make a file
        // outside seem to start with the sandbox's path.
        std::string file = fs::weakly_canonical(platform::JobOutputFile(job)).string();
        EXPECT_EQ(file.rfind(fs::weakly_canonical(sandbox_).string(), 0), 0u) << file;
    }
    EXPECT_EQ(entries(outside), before);

    platform::PrinterInstall bad;
    bad.port = u"FILE:";
    bad.driverName = spool_test::kDriver;
    for (const char16_t* name : {u"", u"comma,name", u"tab\tname"}) {
        // Only the name changes between the attempts; port and driver are the ones that worked
        // above.
        bad.name = name;
        DWORD error = 0;
        EXPECT_FALSE(platform::InstallPrinter(bad, &error));
        EXPECT_EQ(error, ERROR_INVALID_PRINTER_NAME);
    }
    // 221 characters are too many for a printer name.
    bad.name = std::u16string(221, u'p');
    EXPECT_FALSE(platform::InstallPrinter(bad));
}

// The spooler keeps the records it read while the state is unchanged. Another process changes a
// row between two reads of this one (here a second connection to the sandbox's database, as
// another process has): the next read of each record shows the change, however often it was
// read before.
TEST_F(PrinterTest, RecordsChangedByAnotherProcessAreSeenAtTheNextRead)
{
    HANDLE printer = Open();
    std::u16string formName = u"Kept Form";
    FORM_INFO_1W form{0, formName.data(), {100000, 120000}, {0, 0, 100000, 120000}};
    ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form))) << GetLastError();
    DWORD probe = 1;
    std::u16string probeName = u"Probe";
    ASSERT_EQ(SetPrinterDataW(printer, probeName.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&probe), sizeof probe),
              ERROR_SUCCESS);

    // The bytes of a registry string as stored: UTF-16 with its closing zero, so "OTHER.CHM" takes
    // (9 + 1) * 2 = 20 bytes.
    auto textBytes = [](std::u16string_view text) {
        std::vector<BYTE> bytes((text.size() + 1) * 2, 0);
        std::memcpy(bytes.data(), text.data(), text.size() * 2);
        return bytes;
    };
    // The four readers all return a string, so that one table can hold printers, drivers, values
    // and forms alike.
    auto port = [&] {
        auto info = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(printer, 2, b, s, n); });
        return std::u16string(reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pPortName);
    };
    auto helpFile = [&] {
        auto info =
            Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterDriverW(printer, nullptr, 3, b, s, n); });
        std::u16string path = reinterpret_cast<const DRIVER_INFO_3W*>(info.data())->pHelpFile;
        // Only the file name is compared, as the stored value has no folder while the call returns
        // the full path.
        return path.substr(path.rfind(u'\\') + 1);
    };
    auto probeValue = [&] {
        DWORD value = 0, type = 0, needed = 0;
        EXPECT_EQ(
            GetPrinterDataW(printer, probeName.data(), &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed),
            ERROR_SUCCESS);
        // Turns the number into one digit, 1 into "1"; this holds for values up to 9.
        return std::u16string(1, static_cast<char16_t>(u'0' + value));
    };
    auto formWidth = [&] {
        DWORD returned = 0;
        auto all = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return EnumFormsW(printer, 1, b, s, n, &returned); });
        auto forms = reinterpret_cast<const FORM_INFO_1W*>(all.data());
        // The form is searched for by name. Its width is then cut to a digit: 100000 / 50000 gives
        // "2" and 150000 / 50000 gives "3". A form that is not listed gives "none".
        for (DWORD i = 0; i < returned; ++i)
            if (formName == forms[i].pName)
                return std::u16string(1, static_cast<char16_t>(u'0' + forms[i].Size.cx / 50000));
        return std::u16string(u"none");
    };
    // A form's stored numbers in order: width and height, then left, top, right and bottom of the
    // printable area. The width and the right edge grow together, so the form stays sound.
    LONG numbers[6] = {150000, 120000, 0, 0, 150000, 120000};
    std::vector<BYTE> widerForm(sizeof numbers);
    std::memcpy(widerForm.data(), numbers, sizeof numbers);
    const DWORD two = 2;
    std::vector<BYTE> probeTwo(sizeof two);
    std::memcpy(probeTwo.data(), &two, sizeof two);

    // One record as another process changes it: how to read it, which value to overwrite with
    // which bytes, and the text expected on each side of the change.
    struct Change {
        const char* what;
        std::function<std::u16string()> read;
        const char16_t* value;  // the name of the registry value another process changes
        std::vector<BYTE> data;
        std::u16string before, after;
    } changes[] = {
        {"printer's port (GetPrinterW)", port, u"Port", textBytes(u"IP_192.0.2.99"), u"IP_192.0.2.10",
         u"IP_192.0.2.99"},
        {"driver's help file (GetPrinterDriverW)", helpFile, u"Help File", textBytes(u"OTHER.CHM"), u"QELMAR__.CHM",
         u"OTHER.CHM"},
        {"printer data (GetPrinterDataW)", probeValue, u"Probe", probeTwo, u"1", u"2"},
        {"user form (EnumFormsW)", formWidth, u"Kept Form", widerForm, u"2", u"3"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Read three times, so that a kept copy is in use before the change comes.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(change.read(), change.before);

        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2((sandbox_ + "/state/state.db").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        // Waits up to ten seconds if the spooler's own connection holds the database locked.
        sqlite3_busy_timeout(other, 10000);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(other, "UPDATE reg_values SET data = ?2 WHERE name = ?1", -1, &statement, nullptr),
                  SQLITE_OK);
        const std::u16string name = change.value;
        // Names are stored as UTF-16 bytes without a closing zero, so "Port" is matched as a blob
        // of 8 bytes. Bound as text it would not be equal to the stored blob.
        sqlite3_bind_blob(statement, 1, name.data(), static_cast<int>(name.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_blob(statement, 2, change.data.data(), static_cast<int>(change.data.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        // The update looks at the name alone, so this makes sure that it met exactly one row and
        // no other key's value of the same name.
        EXPECT_EQ(sqlite3_changes(other), 1);
        sqlite3_finalize(statement);
        // Closed before the next read, so that this connection holds no lock on the database then.
        sqlite3_close(other);

        // Read through the handle opened at the start, with no reload, so the change itself must
        // make the kept record stale.
        EXPECT_EQ(change.read(), change.after);
    }
}

}  // namespace
