// The settings import/export entry for programs of another platform, as such a program calls it:
// each call reaches the QELMAR_U installed for the printer and leaves it unloaded again, its
// result comes back unchanged, and the entry answers 99 where that library or function is
// missing. The result-code texts come from the description data beside the entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "devmode_block.h"
#include "win/advapi32.h"
#include "settings_file_lines.h"
#include "spool_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winspool.h"

namespace {

namespace fs = std::filesystem;
using SprinstProc = int (*)(LPCSTR, LPCSTR);
using ErrorMsgProc = const char* (*)(int);
using ChildInfoProc = int (*)();

constexpr const char* kForwarded[] = {"SPRINST_DefaultSetting", "SPRINST_FixSetting", "SPRINST_PersonalInfoImport",
                                      "SPRINST_SettingExport", "SPRINST_SettingImport"};

class SprinstEntryTest : public spool_test::SpoolerTest {
protected:
    void SetUp() override
    {
        SpoolerTest::SetUp();
        entry_ = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_W.DLL").c_str());
        ASSERT_NE(entry_, nullptr);
    }
    void TearDown() override
    {
        if (entry_) FreeLibrary(entry_);
        SpoolerTest::TearDown();
    }
    SprinstProc Bind(const char* name, HMODULE library = nullptr)
    {
        auto proc = reinterpret_cast<SprinstProc>(GetProcAddress(library ? library : entry_, name));
        EXPECT_NE(proc, nullptr) << name;
        return proc;
    }
    static std::string HostPath(const std::u16string& windowsPath)
    {
        std::string host;
        EXPECT_TRUE(platform::MapWindowsPath(windowsPath, host));
        return host;
    }
    static std::string ReadHost(const std::u16string& windowsPath)
    {
        std::ifstream in(HostPath(windowsPath), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A folder C:\<name> holding copies of the given files of the driver directory, each under
    // the name it is to have there.
    static std::string Folder(const char16_t* name, std::initializer_list<std::pair<const char*, const char*>> files)
    {
        const std::string folder = HostPath(u"C:\\" + std::u16string(name));
        fs::create_directories(folder);
        for (const auto& [from, to] : files)
            fs::copy_file(fs::path(testing_support::DriverDirectory()) / from, fs::path(folder) / to);
        return folder;
    }
    static bool UiLibraryLoaded()
    {
        for (const platform::LoadedModule& module : platform::LoadedModules())
            if (module.path.size() >= 12 && module.path.compare(module.path.size() - 12, 12, u"QELMAR_U.DLL") == 0)
                return true;
        return false;
    }
    // Stores an empty printer-wide record, the device options an export reads.
    void StoreDeviceOptions()
    {
        DevDMode options{};
        for (const DevDModeChunk& chunk : kDevDModeChunks) {
            std::u16string name = chunk.name;
            ASSERT_EQ(SetPrinterDataW(Open(), name.data(), REG_BINARY, reinterpret_cast<BYTE*>(&options) + chunk.offset,
                                      chunk.size),
                      0u);
        }
    }
    HMODULE entry_ = nullptr;
};

TEST_F(SprinstEntryTest, CallsReachTheInstalledLibraryAndLeaveItUnloaded)
{
    ASSERT_FALSE(UiLibraryLoaded());
    // The printer holds no device options yet: the library answers 4, and the entry hands it on.
    EXPECT_EQ(Bind("SPRINST_SettingExport")("Office Printer", "C:\\exported.xsf"), 4);
    EXPECT_FALSE(UiLibraryLoaded());
    StoreDeviceOptions();
    ASSERT_EQ(Bind("SPRINST_SettingExport")("Office Printer", "C:\\exported.xsf"), 0);
    EXPECT_FALSE(UiLibraryLoaded());
    const std::string file = ReadHost(u"C:\\exported.xsf");
    ASSERT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(file.find("[DriverInfo]\r\nmodel=\"Test PCL XL Driver\""), std::string::npos);

    // The library's own results come back unchanged: the file written above is taken, a file of
    // another model is refused with 10, a missing file with 7.
    std::string other = file;
    other.replace(other.find("Test PCL XL Driver"), 18, "Test PCL XL Driver Mono");
    std::ofstream(HostPath(u"C:\\other.xsf"), std::ios::binary) << other;
    const struct {
        const char* function;
        const char* printer;
        const char* path;
        int result;
    } cases[] = {
        {"SPRINST_SettingImport", "Office Printer", "C:\\exported.xsf", 0},
        {"SPRINST_SettingImport", "Office Printer", "C:\\other.xsf", 10},
        {"SPRINST_DefaultSetting", "Office Printer", "C:\\missing.xsf", 7},
        // No printer of that name: nothing to load, so the entry's own 99.
        {"SPRINST_SettingImport", "No Such Printer", "C:\\exported.xsf", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.path);
        EXPECT_EQ(Bind(c.function)(c.printer, c.path), c.result);
        EXPECT_FALSE(UiLibraryLoaded());
    }
    EXPECT_EQ(reinterpret_cast<ChildInfoProc>(GetProcAddress(entry_, "SetChildInfo"))(), 0);
}

TEST_F(SprinstEntryTest, EveryForwardedCallAnswers99WithoutTheLibraryOrItsFunction)
{
    const struct {
        const char* what;
        const char16_t* folder;
        std::initializer_list<std::pair<const char*, const char*>> files;
    } cases[] = {
        {"no QELMAR_U in the driver folder", u"bare", {{"QELMAR_D.XPD", "QELMAR_D.XPD"}}},
        {"a QELMAR_U without the functions",
         u"other",
         {{"QELMAR_D.XPD", "QELMAR_D.XPD"}, {"QELMAR_R.DLL", "QELMAR_U.DLL"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::PrinterInstall install;
        install.name = u"Bare Printer";
        install.port = u"IP_192.0.2.20";
        install.driverName = u"Bare Driver";
        install.driverHostDirectory = Folder(c.folder, c.files);
        install.driverFile = u"QELMAR_G.DLL";
        install.dataFile = u"QELMAR_D.XPD";
        install.configFile = u"QELMAR_C.DLL";
        install.replaceExisting = true;
        ASSERT_TRUE(platform::InstallPrinter(install));
        for (const char* function : kForwarded)
            EXPECT_EQ(Bind(function)("Bare Printer", "C:\\bare.xsf"), 99) << function;
        EXPECT_FALSE(fs::exists(HostPath(u"C:\\bare.xsf")));
        // The entry's own texts still answer.
        EXPECT_STREQ(reinterpret_cast<ErrorMsgProc>(GetProcAddress(entry_, "SPRINST_GetErrorMsg"))(7),
                     "The settings file cannot be read.");
    }
}

TEST_F(SprinstEntryTest, ErrorTextsComeFromTheDescriptionDataBesideTheEntry)
{
    auto message = reinterpret_cast<ErrorMsgProc>(GetProcAddress(entry_, "SPRINST_GetErrorMsg"));
    ASSERT_NE(message, nullptr);
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "The operation completed successfully."}, {10, "The settings file was made for another printer model."},
        {15, "The fixed settings cannot be stored."}, {16, "An unknown error occurred."},
        {99, "An unknown error occurred."},           {-1, "An unknown error occurred."},
    };
    for (const auto& c : cases) EXPECT_STREQ(message(c.code), c.text) << c.code;

    // A copy of the entry without QELMAR_D.XPD beside it has no texts at all.
    Folder(u"alone", {{"QELMAR_W.DLL", "QELMAR_W.DLL"}});
    HMODULE alone = LoadLibraryW(u"C:\\alone\\QELMAR_W.DLL");
    ASSERT_NE(alone, nullptr);
    auto bare = reinterpret_cast<ErrorMsgProc>(GetProcAddress(alone, "SPRINST_GetErrorMsg"));
    ASSERT_NE(bare, nullptr);
    for (const auto& c : cases) EXPECT_STREQ(bare(c.code), "") << c.code;
    FreeLibrary(alone);
}

// A settings file holding a value the printer does not take is refused through the entry as by the
// library itself, and the entry's text of the result names the line and the setting.
TEST_F(SprinstEntryTest, TheEntryNamesTheValueARefusedImportHolds)
{
    StoreDeviceOptions();
    ASSERT_EQ(Bind("SPRINST_SettingExport")("Office Printer", "C:\\exported.xsf"), 0);
    const testing_support::ChangedSetting changed =
        testing_support::WithSetting(ReadHost(u"C:\\exported.xsf"), "nResoH", "601");
    ASSERT_FALSE(changed.text.empty());
    std::ofstream(HostPath(u"C:\\resolution.xsf"), std::ios::binary) << changed.text;
    const int line = changed.line;
    EXPECT_EQ(Bind("SPRINST_SettingImport")("Office Printer", "C:\\resolution.xsf"), 7);
    auto message = reinterpret_cast<ErrorMsgProc>(GetProcAddress(entry_, "SPRINST_GetErrorMsg"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(message(7)), "The settings file cannot be read. Line " + std::to_string(line) +
                                           " holds nResoH=601, a value this printer does not take.");
    EXPECT_FALSE(UiLibraryLoaded());
}

}  // namespace
