// The tables QELMAR_D's attach builds from the description data beside it, read from small
// data files: the colour lists with the ids their keys map to, the lists an entry leaves alone or
// empties, rows cut to their fields and lists to their capacity, the control texts and the column
// titles of the tray media list; and the weight texts of the media dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler.h"
#include "device_dialogs.h"
#include "device_shell.h"
#include "device_tables.h"
#include "devmode/doc_defaults.h"
#include "model/device_options.h"
#include "oemdev_checksum.h"
#include "model/media_lists.h"
#include "sandbox_fixture.h"
#include "sibling.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

namespace fs = std::filesystem;

struct Row {
    std::string key;
    LONG id;
    std::u16string name;
    bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(const OptionListItem* list)
{
    std::vector<Row> rows;
    for (; list && list->key[0]; ++list) {
        EXPECT_EQ(list->size, 144);
        EXPECT_EQ(list->icon, 32515);
        rows.push_back({list->key, list->id, list->name});
    }
    return rows;
}

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.key << "=" << row.id << " (" << std::string(row.name.begin(), row.name.end()) << ")";
}

class DeviceTablesTest : public testing_support::SandboxTest {
protected:
    // Builds the tables from a QELMAR_D.XPD compiled from `source` (none when empty) beside a copy
    // of QELMAR_D, the way the attach does.
    void Load(const std::string& source)
    {
        const fs::path folder = fs::path(sandbox_) / "drv";
        fs::create_directories(folder);
        fs::copy_file(fs::path(testing_support::DriverDirectory()) / "QELMAR_D.DLL", folder / "QELMAR_D.DLL");
        if (!source.empty()) {
            const std::vector<uint8_t> data = xpdc::CompileText("case.xpds", "layout description\n" + source).bytes;
            ASSERT_FALSE(data.empty());
            std::ofstream(folder / "QELMAR_D.XPD", std::ios::binary)
                .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        }
        platform::MountDirectory(u"C:\\drv", folder.string());
        module_ = LoadLibraryW(u"C:\\drv\\QELMAR_D.DLL");
        ASSERT_NE(module_, nullptr);
        Ddd_LoadDialogTables(module_);
    }
    void TearDown() override
    {
        Ddd_FreeDialogTables();
        Ddd_ResetDialogTables();
        if (module_) FreeLibrary(module_);
        SandboxTest::TearDown();
    }
    HMODULE module_ = nullptr;
};

TEST_F(DeviceTablesTest, ListedValuesKeepTheDataOrderAndTakeTheIdsOfTheirKeys)
{
    Load(R"(entry "Img_RGBColorMatch" text { item "Img_Match" "Match" item "Img_Vivid" "Vivid" }
entry "Text_Halftone" text { item "Text_Grainy" "Grainy" item "Text_Smooth" "Smooth" }
entry "Text_RGBProf" text {
  item "Text_DeviceRGB" "Device" item "Text_sRGB" "s" item "Text_AdobeRGB1998" "Adobe" item "Text_PAL" "PAL"
  item "text_blueadjust" "Blue"
}
entry "Graph_RGBColorMatch" text { item "Img_Proof" "Wrong column" }
entry "SimulationProf" text { item "Simu_DIC" "DIC" item "Simu_None" "None" }
)");
    const struct {
        const char* entry;
        bool full;
        std::vector<Row> rows;
    } cases[] = {
        {"Img_RGBColorMatch", false, {{"Img_Match", 3, u"Match"}, {"Img_Vivid", 0, u"Vivid"}}},
        // A key the map does not know gets id 0, like the first map row.
        {"Text_Halftone", false, {{"Text_Grainy", 0, u"Grainy"}, {"Text_Smooth", 2, u"Smooth"}}},
        {"Text_RGBProf", false, {{"Text_DeviceRGB", 0, u"Device"}, {"Text_sRGB", 1, u"s"}}},
        {"Text_RGBProf",
         true,
         {{"Text_DeviceRGB", 0, u"Device"},
          {"Text_sRGB", 1, u"s"},
          {"Text_AdobeRGB1998", 128, u"Adobe"},
          {"Text_PAL", 133, u"PAL"},
          {"text_blueadjust", 141, u"Blue"}}},
        // A list looks only at its own object's keys.
        {"Graph_RGBColorMatch", false, {{"Img_Proof", 0, u"Wrong column"}}},
        // Lists without a map number their values in the data's order.
        {"SimulationProf", false, {{"Simu_DIC", 0, u"DIC"}, {"Simu_None", 1, u"None"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.full ? " full" : " short"));
        EXPECT_EQ(Rows(Ddd_ColorList(c.entry, c.full)), c.rows);
    }
}

TEST_F(DeviceTablesTest, MissingEntriesKeepTheBuiltInValuesButMissingGraphicsSourcesEmptyTheirLists)
{
    Load(R"(entry "Text_RGBGray" text { item "Text_BlackOnly" "Black" }
)");
    const struct {
        const char* entry;
        bool full;
        std::vector<Row> rows;
    } cases[] = {
        {"Img_RGBProf", false, {{"Img_DeviceRGB", 0, u""}, {"Img_sRGB", 1, u""}}},
        {"Graph_RGBProf", false, {}},
        {"Graph_RGBProf", true, {}},
        {"Graph_Halftone",
         false,
         {{"Graph_HalftoneText", 3, u"Same as Text Setting"},
          {"Graph_HalftoneImage", 4, u"Same as Image Setting"},
          {"Graph_UltraDetail", 0, u"UltraDetail"},
          {"Graph_Detail", 1, u"Detail"},
          {"Graph_Smooth", 2, u"Smooth"}}},
        {"Text_RGBGray", false, {{"Text_BlackOnly", 2, u"Black"}}},
        {"DestinationProf", false, {{"Dest_Auto", 0, u""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.full ? " full" : " short"));
        EXPECT_EQ(Rows(Ddd_ColorList(c.entry, c.full)), c.rows);
    }
    // The image RGB-source list of this driver's own sheets is the short one.
    EXPECT_EQ(Ddd_GetImageRgbSourceList(nullptr), Ddd_ColorList("Img_RGBProf"));
}

TEST_F(DeviceTablesTest, OverlongKeysNamesAndEntriesAreCutToTheirFieldsAndCapacity)
{
    const std::string longKey(40, 'K'), longName(60, 'n');
    std::string items, texts;
    for (int i = 0; i < 40; ++i) items += "  item \"" + longKey + std::to_string(i) + "\" \"" + longName + "\"\n";
    Load("entry \"SimulationProf\" text {\n" + items + "}\nentry \"Text_RGBProf\" text {\n" + items +
         "}\nentry \"Dlg_ColorSetting\" text { item \"Text\" \"" + longName + "\" }\n");
    const std::string cutKey(31, 'K');
    const std::u16string cutName(47, u'n');
    for (const auto& [entry, full, capacity] :
         {std::tuple{"SimulationProf", false, 6}, std::tuple{"Text_RGBProf", false, 2},
          std::tuple{"Text_RGBProf", true, 16}}) {
        SCOPED_TRACE(entry);
        const OptionListItem* list = Ddd_ColorList(entry, full);
        const std::vector<Row> rows = Rows(list);
        ASSERT_EQ(rows.size(), static_cast<size_t>(capacity));
        for (const Row& row : rows) {
            EXPECT_EQ(row.key, cutKey);
            EXPECT_EQ(row.name, cutName);
        }
        EXPECT_EQ(list[capacity].key[0], 0);  // the end row is still there
    }
    const DlgDispStringRow* table = Ddd_ColorTextTable();
    while (table->key[0] && std::strcmp(table->key, "Text") != 0) ++table;
    ASSERT_EQ(table->ids[0], 1506);
    EXPECT_EQ(std::u16string(table->text), cutName);
}

TEST_F(DeviceTablesTest, TextsFillTheirControlRowsTheColumnTitlesAndTheEntryPaperChoice)
{
    Load(R"(entry "Dlg_PaperSourceTraySetting" text {
  item "MediaTypeList_Size" "Paper Size"
  item "MediaType_Hole" "Punched"
  item "MediaTypeList_Hole" ""
}
entry "SelectEntryPaperName" text { item "entrynamenoset" "Not Set" }
entry "Property_0" text { item "OK" "Accept" }
)");
    const MediaColumnTitle* titles = Ddd_MediaColumnTitles();
    const std::u16string expected[] = {u"Tray", u"Paper Size", u"Orientation", u"EntryPaperName",
                                       u"Type", u"Weight",     u"Color",       u"Hole"};
    for (int i = 0; i < kMediaColumnCount; ++i) EXPECT_EQ(std::u16string(titles[i].title), expected[i]) << i;
    const DlgDispStringRow* media = Ddd_MediaTypeTextTable();
    while (media->key[0] && std::strcmp(media->key, "MediaType_Hole") != 0) ++media;
    EXPECT_EQ(media->ids[0], 1097);
    EXPECT_EQ(std::u16string(media->text), u"Punched");
    EXPECT_EQ(Rows(Ddd_EntryPaperSelectList()), (std::vector<Row>{{"EntryNameNoSet", 0, u"Not Set"}}));
    EXPECT_EQ(std::u16string(Ddd_CommonTextTable()[7].text), u"Accept");
}

TEST_F(DeviceTablesTest, WithoutDescriptionDataTheBuiltInKeysStayWithEmptyNamesAndThereIsNoModel)
{
    Load("");
    EXPECT_EQ(g_modelRecord, nullptr);
    EXPECT_EQ(
        Rows(Ddd_ColorList("Text_RGBColorMatch")),
        (std::vector<Row>{
            {"Text_Vivid", 0, u""}, {"Text_Photographic", 1, u""}, {"Text_Proof", 2, u""}, {"Text_Match", 3, u""}}));
    EXPECT_EQ(Rows(Ddd_ColorList("Text_RGBProf", true)).size(), 16u);
    OptionListItem weight{};
    std::strcpy(weight.key, "Weight50_61");
    std::memcpy(weight.name, u"own", 8);
    EXPECT_EQ(std::u16string(Ddd_GetMediaWeightTextByKey(&weight, 5)), u"own");
}

// The shipped data: weights in the eleven units of "MediaWeight_by_Unit".
TEST_F(DeviceTablesTest, AWeightTextIsTheUnitsTextOfItsKeyOrOfTheFirstWeight)
{
    const fs::path folder = fs::path(sandbox_) / "drv";
    fs::create_directories(folder);
    for (const char* name : {"QELMAR_D.DLL", "QELMAR_D.XPD"})
        fs::copy_file(fs::path(testing_support::DriverDirectory()) / name, folder / name);
    platform::MountDirectory(u"C:\\drv", folder.string());
    module_ = LoadLibraryW(u"C:\\drv\\QELMAR_D.DLL");
    ASSERT_NE(module_, nullptr);
    Ddd_LoadDialogTables(module_);
    ASSERT_NE(g_modelRecord, nullptr);
    const struct {
        const char* key;
        BYTE unit;
        const char16_t* text;
    } cases[] = {
        {"Weight50_61", 5, u"13-16 lb Bond"},
        {"Weight50_61", 0, u"50-61 g/m\u00B2"},
        {"Weight50_61", 11, u"50-61 g/m\u00B2"},  // no such unit: the general name
        {"NoSuchWeight", 0, u"Printer Default"},  // the first weight's text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " unit " + std::to_string(c.unit));
        OptionListItem weight{};
        std::strcpy(weight.key, c.key);
        std::memcpy(weight.name, u"own", 8);
        EXPECT_EQ(std::u16string(Ddd_GetMediaWeightTextByKey(&weight, c.unit)), c.text);
    }
    g_modelRecord->MediaType_WeightUnit = 0;
    OptionListItem weight{};
    std::strcpy(weight.key, "Weight50_61");
    std::memcpy(weight.name, u"own", 8);
    EXPECT_EQ(std::u16string(Ddd_GetMediaWeightTextByKey(&weight, 5)), u"own");
}

// QELMAR_U is looked for beside QELMAR_D, whatever QELMAR_D's own file is called.
TEST_F(DeviceTablesTest, QelmarUIsLookedForBesideThisLibraryWhateverItsOwnName)
{
    const fs::path folder = fs::path(sandbox_) / "drv";
    fs::create_directories(folder);
    for (const char* name : {"D.DLL", "QELMAR_D_OLD.DLL"}) {
        SCOPED_TRACE(name);
        fs::copy_file(fs::path(testing_support::DriverDirectory()) / "QELMAR_D.DLL", folder / name);
        platform::MountDirectory(u"C:\\drv", folder.string());
        const std::string path = std::string("C:\\drv\\") + name;
        HMODULE module = LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
        ASSERT_NE(module, nullptr);
        Drv_SetModuleInstance(module);
        WCHAR out[260] = {};
        EXPECT_TRUE(Ddd_BuildUiLibraryPath(out));
        EXPECT_EQ(std::u16string(out), u"C:\\drv\\QELMAR_U.DLL");
        Drv_SetModuleInstance(nullptr);
        FreeLibrary(module);
    }
}

// The QELMAR_U entries the device dialogs bind by name are all in the built QELMAR_U.
TEST_F(DeviceTablesTest, QelmarUHasEveryEntryTheDeviceDialogsBind)
{
    HMODULE ui = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_U.DLL").c_str());
    ASSERT_NE(ui, nullptr);
    for (const char* name : {"ReplaceDlgDispStringCmnItem", "ReplaceDlgDispString", "CreateToolWnd",
                             "StoreStopIconRectExp", "DispHintControl", "ReqDrawStopInfoIconExp", "DoConstraints",
                             "IsInstalledDLManager", "MyDialogBox", "GetImgResInst"})
        EXPECT_NE(GetProcAddress(ui, name), nullptr) << name;
    FreeLibrary(ui);
}

}  // namespace

namespace {

// The attach also builds this library's own default private settings and device options from the
// data file's defaults: each row a data file and the defaults it gives.
TEST_F(DeviceTablesTest, TheAttachBuildsTheDefaultsTheDataFileSets)
{
    const struct {
        const char* acquisition;
        const char* rectangles;
        SHORT autoAcquisition;
        BYTE rectOutMode;
    } cases[] = {
        {"AutoAcquisitionON", "RectOutModeOFF", 1, 0},
        {"AutoAcquisitionOFF", "RectOutModeON", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.acquisition) + " " + c.rectangles);
        Load(std::string("entry \"AutoAcquisition\" option { default \"") + c.acquisition +
             "\" item \"AutoAcquisitionOFF\" { name \"Off\" id 0 } item \"AutoAcquisitionON\" { name \"On\" id 1 } }\n"
             "entry \"RectOutMode\" option { default \"" +
             c.rectangles +
             "\" item \"RectOutModeOFF\" { name \"Off\" id 0 } item \"RectOutModeON\" { name \"On\" id 1 } }\n");
        EXPECT_EQ(Mdl_DefaultDevOption()->AutoAcquisition, c.autoAcquisition);
        const OEMDEV& defaults = Mdl_DefaultOEMDev();
        EXPECT_EQ(defaults.bRectOutMode, c.rectOutMode);
        EXPECT_EQ(defaults.nFontDownLoad, 1) << "built with the download flag";
        EXPECT_TRUE(Oem_IsValidRecord(defaults));
        Ddd_FreeDialogTables();
        Ddd_ResetDialogTables();
        FreeLibrary(module_);
        module_ = nullptr;
        std::filesystem::remove_all(std::filesystem::path(sandbox_) / "drv");
    }
}

}  // namespace
