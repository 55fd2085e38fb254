// Easy Set presets and the result-code texts, through the exports of the user-interface library
// as the configuration library binds them: a driver folder whose description data lists two
// presets (and one for another model), and the shipped data, which lists none.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "compiler.h"
#include "oemdev_checksum.h"
#include "settings_file/easy_set_store.h"
#include "settings_file/oemdev_section.h"
#include "settings_file/settings_text.h"
#include "spool_fixture.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

using PresetProc = BOOL (*)(LPCWSTR);
using ErrorMsgProc = const char* (*)(int);

// The first preset's comment holds each escape of a preset comment: a line break, a carriage
// return that goes, a backslash before another character (only the backslash goes) and a doubled one.
constexpr char kPresetEntries[] = R"(
entry "EasySet" text {
  default "PresetB"
  item "PresetA" "preset_a.xsf"
  item "PresetB" "preset_b.xsf"
  item "PresetC" "preset_c.xsf"
}
entry "EasySetName_PresetA" text {
  item "name" "Brochure"
  item "comment" 'Two-sided\nstapled\r \[A4\], \\ folded'
}
entry "EasySetName_PresetB" text {
  item "name" "Unused name"
}
)";

// A preset's current watermark written in another language: the key of a built-in watermark
// (in other letter case) with its own title, text and face.
constexpr char kForeignWatermark[] =
    "WmkInfo.szKey=\"wm_002\"\r\nWmkInfo.szWmkTitle=\"Brouillon\"\r\nWmkInfo.szWmkStr=\"BROUILLON\"\r\n"
    "WmkInfo.szFontName=\"Courier New\"\r\n";

// The current watermark a set's body holds.
WatermarkInfo BodyWatermark(const EasySetRecord* record)
{
    auto settings = std::make_unique<OEMDEV>();
    SettingsText* body = Es_ParseSettingsText(record->body, record->header.bodyLength / 2);
    const BYTE all[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_NE(body, nullptr);
    if (body) Es_SerializeOEMDev(0, body, 0, settings.get(), all, nullptr);
    Es_FreeSettingsText(body);
    return settings->WmkInfo;
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << "\xEF\xBB\xBF" << text;
}

class EasySetPresetTest : public spool_test::SpoolerTest {
protected:
    // A copy of the driver folder with the presets, installed as the driver of a second printer.
    void InstallPresetPrinter()
    {
        namespace fs = std::filesystem;
        const fs::path copy = fs::path(sandbox_) / "preset-driver";
        fs::copy(testing_support::DriverDirectory(), copy, fs::copy_options::recursive);
        const fs::path dataDir = fs::path(QELMAR_TEST_DATA_DIR) / ".." / ".." / "data" / "xpd";
        std::ifstream in(dataDir / "QELMAR_D.xpds", std::ios::binary);
        const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const xpdc::CompiledFile compiled =
            xpdc::CompileText((dataDir / "preset_fixture.xpds").string(), source + kPresetEntries);
        std::ofstream(copy / "QELMAR_D.XPD", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(compiled.bytes.data()),
                   static_cast<std::streamsize>(compiled.bytes.size()));
        const std::string driver = "Test PCL XL Driver";
        WriteText(copy / "preset_a.xsf",
                  "[DriverInfo]\r\nmodel=\"" + driver +
                      "\"\r\nversionnum=1\r\n\r\n[EasySetName]\r\nname=\"\"\r\n\r\n[OEMDEV]\r\nnCopies=4\r\n" +
                      kForeignWatermark);
        WriteText(copy / "preset_b.xsf",
                  "[DriverInfo]\r\nmodel=\"" + driver +
                      "\"\r\nversionnum=1\r\nlanguage=\"en-us\"\r\n\r\n[EasySetName]\r\nname=\"Office Default\"\r\n"
                      "comment=\"Daily work\"\r\n\r\n[OEMDEV]\r\nnCopies=2\r\nbPassthruOff=1\r\n" +
                      kForeignWatermark);
        WriteText(copy / "preset_c.xsf",
                  "[DriverInfo]\r\nmodel=\"Other Driver\"\r\nversionnum=1\r\n\r\n[EasySetName]\r\n"
                  "name=\"Other\"\r\n");
        platform::PrinterInstall install;
        install.name = u"Preset Printer";
        install.port = u"IP_192.0.2.13";
        install.driverName = spool_test::kDriver;
        install.driverHostDirectory = copy.string();
        install.driverFile = u"QELMAR_G.DLL";
        install.dataFile = u"QELMAR_D.XPD";
        install.configFile = u"QELMAR_C.DLL";
        install.dependentFiles = {u"QELMAR_X.DLL", u"QELMAR_U.DLL"};
        DWORD error = 0;
        ASSERT_TRUE(platform::InstallPrinter(install, &error)) << error;
    }
    template <typename Proc>
    Proc Bind(const char* name)
    {
        if (!library_)
            library_ = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_U.DLL").c_str());
        EXPECT_NE(library_, nullptr);
        return library_ ? reinterpret_cast<Proc>(GetProcAddress(library_, name)) : nullptr;
    }
    DWORD Dword(HANDLE printer, const char16_t* name)
    {
        std::u16string n = name;
        DWORD value = 0xFFFFFFFF, type = 0, needed = 0;
        GetPrinterDataW(printer, n.data(), &type, reinterpret_cast<BYTE*>(&value), 4, &needed);
        return value;
    }
    std::vector<std::u16string> SharedNames(HANDLE printer)
    {
        EasySetList list{};
        Es_LoadSharedSets(&list, printer);
        std::vector<std::u16string> names;
        for (const EasySetRecord* r = list.first; r; r = r->next) names.emplace_back(wstr::View(r->header.name));
        Es_FreeSets(&list);
        return names;
    }
    void StoreShared(HANDLE printer, std::vector<std::u16string> names)
    {
        EasySetList list{};
        for (const std::u16string& name : names) {
            EasySetHeader header{};
            std::memcpy(header.magic, "ZQES", 4);
            header.versionnum = 1;
            std::memcpy(header.name, name.c_str(), name.size() * 2);
            const std::u16string body = u"[EasySetName]\r\nname=\"" + name + u"\"\r\n";
            ASSERT_TRUE(
                Es_AppendSet(&list, Es_MakeRecord(header, body.data(), static_cast<DWORD>(body.size() * 2)), 0));
        }
        ASSERT_TRUE(Es_SaveSharedSets(&list, printer));
        Es_FreeSets(&list);
    }
    HMODULE library_ = nullptr;
};

TEST_F(EasySetPresetTest, PresetsBecomeSharedSetsAndTheDefaultOneTheFirstSettings)
{
    InstallPresetPrinter();
    auto preset = Bind<PresetProc>("SetEasySetPreset");
    ASSERT_NE(preset, nullptr);
    ASSERT_TRUE(preset(u"Preset Printer"));
    HANDLE printer = Open(PRINTER_ALL_ACCESS, u"Preset Printer");
    EXPECT_EQ(Dword(printer, u"SetEasySetPreset"), 1u);

    EasySetList list{};
    Es_LoadSharedSets(&list, printer);
    ASSERT_NE(list.first, nullptr);
    ASSERT_NE(list.first->next, nullptr);
    EXPECT_EQ(list.first->next->next, nullptr);  // the preset of another model is left out
    const EasySetRecord* brochure = list.first;
    const EasySetRecord* office = list.first->next;
    EXPECT_EQ(std::u16string(wstr::View(brochure->header.name)), u"Brochure");
    EXPECT_EQ(std::u16string(wstr::View(brochure->header.comment)), u"Two-sided\r\nstapled [A4], \\ folded");
    EXPECT_EQ(std::u16string(wstr::View(office->header.name)), u"Office Default");  // the file's own name holds
    EXPECT_EQ(std::u16string(wstr::View(office->header.comment)), u"Daily work");
    for (const EasySetRecord* r : {brochure, office}) {
        EXPECT_EQ(r->header.defaultSet, 1);
        EXPECT_EQ(std::vector<BYTE>(r->header.restoreFlags, r->header.restoreFlags + 8), std::vector<BYTE>(8, 0));
    }
    // Named from the name table, the preset shows the shipped watermark of its key ("WM_002" of
    // the description data); a preset with a name of its own keeps its own texts.
    const struct {
        const EasySetRecord* set;
        const char16_t *title, *text, *face;
    } watermarks[] = {{brochure, u"Draft", u"DRAFT", u"Arial"}, {office, u"Brouillon", u"BROUILLON", u"Courier New"}};
    for (const auto& w : watermarks) {
        SCOPED_TRACE(wstr::ToUtf8(wstr::View(w.set->header.name)));
        const WatermarkInfo shown = BodyWatermark(w.set);
        EXPECT_EQ(std::u16string(wstr::View(shown.szWmkTitle)), w.title);
        EXPECT_EQ(std::u16string(wstr::View(shown.szWmkStr)), w.text);
        EXPECT_EQ(std::u16string(wstr::View(shown.szFontName)), w.face);
    }
    const std::u16string body(brochure->body, brochure->header.bodyLength / 2);
    EXPECT_NE(body.find(u"nCopies=4"), std::u16string::npos);
    Es_FreeSets(&list);

    OEMDEV first{};
    std::u16string name = u"EasySetFirstOEMDev";
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer, name.data(), &type, reinterpret_cast<BYTE*>(&first), sizeof first, &needed), 0u);
    EXPECT_EQ(needed, 8984u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    // The preset's settings over the defaults, with the preset's restore flags (all clear): the
    // copies are not among what it restores.
    EXPECT_EQ(first.bPassthruOff, 1u);
    EXPECT_NE(first.nCopies, 2);
    EXPECT_EQ(first.byEasySetKind, 1);
    EXPECT_EQ(std::u16string(wstr::View(first.szEasySetName)), u"Office Default");
    EXPECT_EQ(first.dwChecksum, Es_OEMDevChecksum(first));
}

TEST_F(EasySetPresetTest, PresetsJoinExistingSetsOnceAndNeverDropOne)
{
    InstallPresetPrinter();
    HANDLE printer = Open(PRINTER_ALL_ACCESS, u"Preset Printer");
    StoreShared(printer, {u"Mine", u"Brochure"});
    auto preset = Bind<PresetProc>("SetEasySetPreset");
    ASSERT_NE(preset, nullptr);
    ASSERT_TRUE(preset(u"Preset Printer"));
    EXPECT_EQ(SharedNames(printer), (std::vector<std::u16string>{u"Mine", u"Brochure", u"Office Default"}));
    // The stored "Brochure" is the user's own set, not the preset.
    EasySetList list{};
    Es_LoadSharedSets(&list, printer);
    EXPECT_EQ(list.first->next->header.defaultSet, 0);
    Es_FreeSets(&list);

    // Once done, a later call changes nothing, even when the sets were removed since.
    StoreShared(printer, {});
    EXPECT_TRUE(preset(u"Preset Printer"));
    EXPECT_TRUE(SharedNames(printer).empty());
}

TEST_F(EasySetPresetTest, ShippedDataHasNoPresetsAndStillMarksThePrinter)
{
    auto preset = Bind<PresetProc>("SetEasySetPreset");
    ASSERT_NE(preset, nullptr);
    ASSERT_TRUE(preset(spool_test::kPrinter));
    HANDLE printer = Open();
    EXPECT_EQ(Dword(printer, u"SetEasySetPreset"), 1u);
    EXPECT_EQ(Dword(printer, u"EasySetDataCnt"), 0u);
    EXPECT_FALSE(preset(u"No Such Printer"));
}

TEST_F(EasySetPresetTest, ResultCodesHaveTheirTexts)
{
    auto message = Bind<ErrorMsgProc>("SPRINST_GetErrorMsg");
    ASSERT_NE(message, nullptr);
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "The operation completed successfully."},
        {7, "The settings file cannot be read."},
        {14, "A value of the personal information file is not valid."},
        {15, "The fixed settings cannot be stored."},
        {16, "An unknown error occurred."},
        {-1, "An unknown error occurred."},
        {99, "An unknown error occurred."},
    };
    for (const auto& c : cases) EXPECT_STREQ(message(c.code), c.text) << c.code;
}

}  // namespace
