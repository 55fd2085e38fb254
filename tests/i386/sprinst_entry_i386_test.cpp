// The settings import and export entry QELMAR_W as a 32-bit program calls it: the entry asks the
// spooler for the printer's x86 driver, loads the QELMAR_U of that driver's folder for the one
// call, hands it the caller's two strings and hands back its answer; 99 wherever that library or
// its function cannot be had. The stand-in QELMAR_U records each call in the sandbox's registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sandbox_fixture.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winspool.h"

namespace {

namespace fs = std::filesystem;
using SprinstProc = int (*)(LPCSTR, LPCSTR);
using ErrorMsgProc = const char* (*)(int);

constexpr const char* kForwarded[] = {"SPRINST_DefaultSetting", "SPRINST_FixSetting", "SPRINST_PersonalInfoImport",
                                      "SPRINST_SettingExport", "SPRINST_SettingImport"};
constexpr char16_t kStandInKey[] = u"Software\\Sprinst Stand-in";
constexpr char16_t kX86DriversKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers\\Version-3";
constexpr char16_t kDriverName[] = u"Test PCL XL Driver";

class SprinstEntryI386Test : public testing_support::SandboxTest {
protected:
    void TearDown() override
    {
        if (entry_) FreeLibrary(entry_);
        SandboxTest::TearDown();
    }

    // A folder of the sandbox holding the given files, each under the name it is to have there;
    // a source without a folder is a file of this build's driver directory.
    static std::string Folder(const char16_t* name, const std::vector<std::pair<std::string, std::string>>& files)
    {
        std::string folder;
        EXPECT_TRUE(platform::MapWindowsPath(u"C:\\" + std::u16string(name), folder));
        fs::create_directories(folder);
        for (const auto& [from, to] : files) {
            const fs::path source = from.find('/') == std::string::npos
                                        ? fs::path(testing_support::DriverDirectory()) / from
                                        : fs::path(from);
            fs::copy_file(source, fs::path(folder) / to, fs::copy_options::overwrite_existing);
        }
        return folder;
    }
    static std::string StandIn() { return std::string(QELMAR_STANDIN_DIR) + "/QELMAR_U.DLL"; }

    // A printer whose x86 driver lies in `folder`, and QELMAR_W loaded from the x86 driver folder.
    void Install(const std::u16string& printer, const std::string& folder)
    {
        platform::PrinterInstall install;
        install.name = printer;
        install.port = u"IP_192.0.2.10";
        install.driverName = kDriverName;
        install.driverHostDirectory = folder;
        install.driverFile = u"QELMAR_G.DLL";
        install.dataFile = u"QELMAR_D.XPD";
        install.configFile = u"QELMAR_C.DLL";
        install.replaceExisting = true;
        DWORD error = 0;
        ASSERT_TRUE(platform::InstallPrinter(install, &error)) << error;
        if (!entry_)
            entry_ = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_W.DLL").c_str());
        ASSERT_NE(entry_, nullptr);
    }
    SprinstProc Bind(const char* name)
    {
        auto proc = reinterpret_cast<SprinstProc>(GetProcAddress(entry_, name));
        EXPECT_NE(proc, nullptr) << name;
        return proc;
    }
    ErrorMsgProc ErrorMsg(HMODULE entry)
    {
        auto proc = reinterpret_cast<ErrorMsgProc>(GetProcAddress(entry, "SPRINST_GetErrorMsg"));
        EXPECT_NE(proc, nullptr);
        return proc;
    }

    // The stand-in's record: a counter (0 when never written) or a string it was handed.
    static DWORD Count(const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kStandInKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
        DWORD value = 0, type = 0, size = sizeof(value);
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
            value = 0;
        RegCloseKey(key);
        return value;
    }
    static std::string Recorded(const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kStandInKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "(none)";
        std::string text(4096, '\0');
        DWORD type = 0, size = static_cast<DWORD>(text.size());
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
            size = 0, text = "(none)";
        else text.resize(size);
        RegCloseKey(key);
        return text;
    }
    // The code the stand-in's function of that name answers.
    static void Script(const char* function, int code)
    {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, kStandInKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        const DWORD value = static_cast<DWORD>(code);
        ASSERT_EQ(RegSetValueExA(key, function, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static bool UiLibraryLoaded()
    {
        for (const platform::LoadedModule& module : platform::LoadedModules())
            if (module.path.size() >= 12 && module.path.compare(module.path.size() - 12, 12, u"QELMAR_U.DLL") == 0)
                return true;
        return false;
    }

    HMODULE entry_ = nullptr;
};

TEST_F(SprinstEntryI386Test, ThePrinterAnswersWithItsX86DriverInTheX86Folder)
{
    Install(u"Office Printer", Folder(u"x86", {{"QELMAR_W.DLL", "QELMAR_W.DLL"}, {StandIn(), "QELMAR_U.DLL"}}));
    HANDLE printer = nullptr;
    char name[] = "Office Printer";
    ASSERT_TRUE(OpenPrinterA(name, &printer, nullptr));
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverA(printer, nullptr, 2, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterDriverA(printer, nullptr, 2, buffer.data(), needed, &needed));
    const auto* info = reinterpret_cast<const DRIVER_INFO_2A*>(buffer.data());
    EXPECT_STREQ(info->pEnvironment, "Windows NT x86");
    EXPECT_STREQ(info->pDriverPath, "C:\\Windows\\System32\\spool\\drivers\\W32X86\\3\\QELMAR_G.DLL");
    // Another environment's driver is not this process's to load.
    char x64[] = "Windows x64";
    EXPECT_FALSE(GetPrinterDriverA(printer, x64, 2, buffer.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
    ClosePrinter(printer);
}

TEST_F(SprinstEntryI386Test, EachCallReachesTheStandInOnceWithTheCallersStrings)
{
    Install(u"Office Printer", Folder(u"x86", {{"QELMAR_W.DLL", "QELMAR_W.DLL"}, {StandIn(), "QELMAR_U.DLL"}}));
    // A code of its own per function, so that a call routed to another function shows; the
    // path's bytes (code page 1252 letters among them) arrive unchanged.
    const struct {
        const char* function;
        int code;
        const char* path;
    } cases[] = {
        {"SPRINST_DefaultSetting", 0, "C:\\deploy\\default.xsf"},
        {"SPRINST_FixSetting", 15, "C:\\deploy\\fixed settings.ini"},
        {"SPRINST_PersonalInfoImport", 14, "C:\\deploy\\personal.ini"},
        {"SPRINST_SettingExport", 4, "C:\\D\xE9p\xF4t\\export.xsf"},
        {"SPRINST_SettingImport", 10, "C:\\deploy\\other model.xsf"},
    };
    DWORD calls = 0;
    for (const auto& c : cases) Script(c.function, c.code);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(Bind(c.function)("Office Printer", c.path), c.code);
        ++calls;
        EXPECT_EQ(Recorded("Function"), c.function);
        EXPECT_EQ(Recorded("Printer"), "Office Printer");
        EXPECT_EQ(Recorded("Path"), c.path);
        EXPECT_EQ(Count("Calls"), calls);
        // Loaded for the call and freed after it: one attach and one detach per call.
        EXPECT_EQ(Count("Attached"), calls);
        EXPECT_EQ(Count("Detached"), calls);
        EXPECT_FALSE(UiLibraryLoaded());
    }
}

TEST_F(SprinstEntryI386Test, EveryForwardedCallAnswers99WithoutAUsableLibrary)
{
    const struct {
        const char* what;
        const char16_t* folder;
        std::vector<std::pair<std::string, std::string>> files;
        bool removeX86Driver;
        const char* printer;
    } cases[] = {
        {"no QELMAR_U in the x86 folder", u"bare", {}, false, "Office Printer"},
        {"a QELMAR_U without the functions", u"other", {{"QELMAR_R.DLL", "QELMAR_U.DLL"}}, false, "Office Printer"},
        {"the x86-64 QELMAR_U in the x86 folder",
         u"wrong",
         {{std::string(QELMAR_HOST_BUILD_DIR) + "/driver/QELMAR_U.DLL", "QELMAR_U.DLL"}},
         false,
         "Office Printer"},
        {"the printer without its x86 driver", u"unlisted", {{StandIn(), "QELMAR_U.DLL"}}, true, "Office Printer"},
        {"no printer of that name", u"nameless", {{StandIn(), "QELMAR_U.DLL"}}, false, "No Such Printer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each folder holds the entry and its description data as installed, and what the case names.
        auto files = c.files;
        files.insert(files.begin(), {{"QELMAR_W.DLL", "QELMAR_W.DLL"}, {"QELMAR_D.XPD", "QELMAR_D.XPD"}});
        Install(u"Office Printer", Folder(c.folder, files));
        if (c.folder == std::u16string_view(u"wrong")) {
            // The loader refuses a library of the other ELF class as a bad image.
            const std::u16string path = u"C:\\" + std::u16string(c.folder) + u"\\QELMAR_U.DLL";
            EXPECT_EQ(LoadLibraryW(path.c_str()), nullptr);
            EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
        }
        if (c.removeX86Driver) {
            const std::u16string key = std::u16string(kX86DriversKey) + u"\\" + kDriverName;
            ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str()), ERROR_SUCCESS);
            HANDLE printer = nullptr;
            char name[] = "Office Printer";
            ASSERT_TRUE(OpenPrinterA(name, &printer, nullptr));
            DWORD needed = 0;
            EXPECT_FALSE(GetPrinterDriverA(printer, nullptr, 2, nullptr, 0, &needed));
            EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
            ClosePrinter(printer);
        }
        for (const char* function : kForwarded) {
            Script(function, 0);
            EXPECT_EQ(Bind(function)(c.printer, "C:\\settings.xsf"), 99) << function;
        }
        // Nothing of a QELMAR_U ran: no attach, no call, and nothing left loaded.
        EXPECT_EQ(Count("Attached"), 0u);
        EXPECT_EQ(Count("Calls"), 0u);
        EXPECT_FALSE(UiLibraryLoaded());
        // The entry's own texts still answer.
        EXPECT_STREQ(ErrorMsg(entry_)(7), "The settings file cannot be read.");
    }
}

TEST_F(SprinstEntryI386Test, LongPrinterNamesAreHandedOnWholeOrAnswered99)
{
    Install(u"Office Printer", Folder(u"x86", {{"QELMAR_W.DLL", "QELMAR_W.DLL"}, {StandIn(), "QELMAR_U.DLL"}}));
    // 220 characters is the longest name the spooler keeps; 259 is the most the entry copies,
    // and 300 more than that. Neither of the longer ones names a printer.
    const struct {
        size_t length;
        int result;
    } cases[] = {{220, 3}, {259, 99}, {300, 99}};
    Script("SPRINST_SettingExport", 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string name(c.length, 'P');
        for (size_t i = 0; i < name.size(); i += 10) name[i] = static_cast<char>('0' + i / 10 % 10);
        if (c.length <= 220) Install(std::u16string(name.begin(), name.end()), Folder(u"x86", {}));
        const DWORD before = Count("Calls");
        EXPECT_EQ(Bind("SPRINST_SettingExport")(name.c_str(), "C:\\long.xsf"), c.result);
        if (c.result == 99) {
            EXPECT_EQ(Count("Calls"), before);
        } else {
            EXPECT_EQ(Count("Calls"), before + 1);
            EXPECT_EQ(Recorded("Printer"), name);
        }
        EXPECT_FALSE(UiLibraryLoaded());
    }
}

TEST_F(SprinstEntryI386Test, ErrorTextsComeFromTheDescriptionDataBesideTheEntry)
{
    Install(u"Office Printer",
            Folder(u"x86",
                   {{"QELMAR_W.DLL", "QELMAR_W.DLL"}, {"QELMAR_D.XPD", "QELMAR_D.XPD"}, {StandIn(), "QELMAR_U.DLL"}}));
    ErrorMsgProc message = ErrorMsg(entry_);
    ASSERT_NE(message, nullptr);
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "The operation completed successfully."},
        {7, "The settings file cannot be read."},
        {10, "The settings file was made for another printer model."},
        {15, "The fixed settings cannot be stored."},
        {16, "An unknown error occurred."},
        {99, "An unknown error occurred."},
        {-1, "An unknown error occurred."},
    };
    for (const auto& c : cases) EXPECT_STREQ(message(c.code), c.text) << c.code;

    // A copy of the entry without QELMAR_D.XPD beside it has no texts at all.
    Folder(u"alone", {{"QELMAR_W.DLL", "QELMAR_W.DLL"}});
    HMODULE alone = LoadLibraryW(u"C:\\alone\\QELMAR_W.DLL");
    ASSERT_NE(alone, nullptr);
    ErrorMsgProc bare = ErrorMsg(alone);
    ASSERT_NE(bare, nullptr);
    for (const auto& c : cases) EXPECT_STREQ(bare(c.code), "") << c.code;
    FreeLibrary(alone);
}

// The entry's texts and the stand-in's records are allocated blocks of a few hundred bytes: in a
// 32-bit process blocks of any size up to what the address space holds are handed out, and a
// request beyond it fails cleanly.
TEST(MemoryI386Test, BlocksOfEverySizeAre32BitSound)
{
    const struct {
        SIZE_T bytes;
        bool given;
    } cases[] = {{1, true},         {290, true},           {4096, true}, {SIZE_T(1) << 20, true},
                 {SIZE_MAX, false}, {SIZE_MAX - 16, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        SetLastError(0);
        HLOCAL block = LocalAlloc(LPTR, c.bytes);
        EXPECT_EQ(block != nullptr, c.given);
        if (block) {
            EXPECT_EQ(LocalSize(block), c.bytes);
            EXPECT_EQ(static_cast<const BYTE*>(block)[c.bytes - 1], 0);
            LocalFree(block);
        } else {
            EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
        }
    }
}

}  // namespace
