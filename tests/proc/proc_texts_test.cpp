// The user-interface texts QELMAR_U reads at load: control-text tables, message tables, rebuilt
// lists, watermarks and the settings that travel with the texts; and the exports that apply a
// table to a dialog and fetch a single text, called through the loaded library.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "devmode/user_registry.h"
#include "model.h"
#include "proc_fixture.h"
#include "proc/proc_texts.h"
#include "template_builder.h"
#include "win/wstr.h"

namespace {

using proc_test::DriverFolder;
using proc_test::ProcTest;

std::u16string Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

std::u16string Message(MessageTable table, int number)
{
    WCHAR text[kMessageChars];
    Ui_GetMessageText(table, number, text, kMessageChars);
    return text;
}

std::u16string RowText(const char* entry, const char* key)
{
    for (const DlgDispStringRow* row = Ui_DlgTextTable(entry); row && row->key[0]; ++row)
        if (std::strcmp(row->key, key) == 0) return row->text;
    return u"<no row>";
}

// Keys and ids of a list, in order, up to its end.
std::vector<std::pair<std::string, LONG>> Records(void* list)
{
    std::vector<std::pair<std::string, LONG>> out;
    for (int i = 0; void* record = Mdl_ListRecordAt(list, i); ++i)
        out.emplace_back(Mdl_ListRecordKey(record), Mdl_ListRecordId(record));
    return out;
}

std::string Items(const std::vector<std::string>& keys)
{
    std::string out;
    for (const std::string& key : keys) out += "  item \"" + key + "\" \"" + key + " text\"\n";
    return out;
}

const std::string kLayout = "layout description\n";

TEST_F(ProcTest, DataTextsFillTablesListsAndSettingsWithinTheirLimits)
{
    std::string source = kLayout;
    source += "entry \"Property_0\" text {\n  item \"OK\" \"" + std::string(60, 'x') +
              "\"\n"
              "  item \"EasySetDefaults\" \"Factory Set\"\n  item \"Cancel\" \"\"\n  item \"help\" \"Guide\"\n"
              "  item \"DEFAULT\" \"Standard\"\n  item \"NoSuchRow\" \"nowhere\"\n}\n";
    source += "entry \"MessageStr\" text {\n  item \"MSG0012\" \"twelve\"\n  item \"NoDigits\" \"zero\"\n"
              "  item \"MSG1000\" \"too high\"\n  item \"MSG4294967308\" \"wraps to twelve\"\n  item \"MSG0998\" "
              "\"last\"\n}\n";
    source += "entry \"HintStr\" text { item \"H20\" \"hint twenty\" }\n";
    source += "entry \"Overlay_Switch\" text {\n" + Items({"Ovl_Host_Print", "Foo", "Ovl_Nosetting"}) + "}\n";
    source += "entry \"BindingEdge_PRN_Portrait\" text {\n" +
              Items({"LongEdgeLeft", "ShortEdgeBottom", "LongEdgeTop", "LongEdgeRight", "ShortEdgeTop"}) + "}\n";
    source += "entry \"ColorSetting\" text {\n" +
              Items({"Color_Web", "Color_Custom", "Color_Mine", "Color_Auto", "Color_Doc", "Color_Photo",
                     "Color_Presen", "Color_DTP", "Color_CAD", "Color_ICM"}) +
              "}\n";
    source += "entry \"SimulationProf\" text {\n" + Items({"Simu_SWOP", "Simu_Mine", "Simu_None"}) + "}\n";
    source +=
        "entry \"CPE_CP_Pattern\" text {\n" + Items({"CPE_CP_Pattern3", "CPE_CP_Pattern1", "CPE_CP_Pattern7"}) + "}\n";
    source += "entry \"Watermark\" watermark {\n";
    for (int i = 1; i <= 25; ++i) {
        const std::string key = i == 4 ? "WM_None" : "WM_" + std::to_string(i);
        source += "  item \"" + key + "\" { title \"Title " + std::to_string(i) +
                  "\" text \"T\" face \"Arial\" style 3 size 40 "
                  "angle 30 position 5 6 frame 2 flags 1 0 1 }\n";
    }
    source += "}\n";
    source += "entry \"WM_Font\" text {\n  default \"F2\"\n  item \"F1\" \"Face One\"\n  item \"F2\" \"Face Two\"\n}\n";
    source += "entry \"RegistryKeySetting\" keyvalue { \"VendorName\" = \"First\" \"vendorname\" = \"NORDSTRAND\" }\n";
    source += "entry \"DLManagerSetting\" keyvalue { \"DLFileName\" = \"GETIT.EXE\" }\n";
    source += "entry \"ConsumSetting\" keyvalue { \"URL\" = \"https://shop.example/\" }\n";
    source += "entry \"Torlume\" shop { item \"Torlume\" { text \"Order\" value \"x\" shop 1 } }\n";
    source += "entry \"ImgShiftMFP_FrontH\" range { min -20 max 20 default 0 }\n";
    source += "entry \"DivideFinish\" range { min 1 max 99 default 1 }\n";
    DriverFolder folder;
    folder.dataSource = source;
    Install(folder);
    ASSERT_NE(g_modelRecord, nullptr);

    // A text longer than its field keeps its first 47 characters; an empty one keeps the built-in.
    EXPECT_EQ(RowText("Property_0", "OK"), std::u16string(47, u'x'));
    EXPECT_EQ(RowText("Property_0", "Cancel"), u"");
    // An item finds its row whatever the letter case of its key; an item without a row is left.
    EXPECT_EQ(RowText("Property_0", "Help"), u"Guide");
    EXPECT_EQ(RowText("Property_0", "Default"), u"Standard");
    EXPECT_EQ(Text(Ui_TextSettings().easySetDefaultName), u"Factory Set");
    EXPECT_EQ(Text(Ui_TextSettings().easySetUntitledName), u"Untitled");

    // Message numbers: the first run of digits; above 998 (also when it would wrap) ignored.
    EXPECT_EQ(Message(MessageTable::Message, 12), u"twelve");
    EXPECT_EQ(Message(MessageTable::Message, 0), u"zero");
    EXPECT_EQ(Message(MessageTable::Message, 998), u"last");
    EXPECT_EQ(Message(MessageTable::Message, 999), u"");
    EXPECT_EQ(Message(MessageTable::Hint, 20), u"hint twenty");
    EXPECT_EQ(Message(MessageTable::ToolTip, 20), u"");

    // Rebuilt lists: the entry's order, unknown keys skipped, at most what the list holds.
    using Rows = std::vector<std::pair<std::string, LONG>>;
    EXPECT_EQ(Records(Mdl_FindFeatureList("Overlay_Switch")), (Rows{{"Ovl_Host_Print", 2}, {"Ovl_Nosetting", 0}}));
    EXPECT_EQ(Records(Ui_PrinterBindingEdgeList(false)),
              (Rows{{"LongEdgeLeft", 0}, {"ShortEdgeBottom", 7}, {"LongEdgeRight", 1}, {"ShortEdgeTop", 6}}));
    EXPECT_EQ(Records(Ui_PrinterBindingEdgeList(true)), Rows{});  // its entry is missing: left empty
    // Profile lists: item i becomes record i with id i, whatever its key.
    EXPECT_EQ(Records(Mdl_FindFeatureList("SimulationProf")),
              (Rows{{"Simu_SWOP", 0}, {"Simu_Mine", 1}, {"Simu_None", 2}}));
    // Every key of the colour settings is taken (an unknown one with id 0), nine at most.
    EXPECT_EQ(Records(Mdl_FindFeatureList("ColorSetting")), (Rows{{"Color_Web", 5},
                                                                  {"Color_Custom", 8},
                                                                  {"Color_Mine", 0},
                                                                  {"Color_Auto", 0},
                                                                  {"Color_Doc", 1},
                                                                  {"Color_Photo", 2},
                                                                  {"Color_Presen", 3},
                                                                  {"Color_DTP", 4},
                                                                  {"Color_CAD", 6}}));
    EXPECT_EQ(Records(Mdl_FindOutsideList("CPE_CP_Pattern")),
              (Rows{{"CPE_CP_Pattern3", 3}, {"CPE_CP_Pattern1", 1}, {"CPE_CP_Pattern7", 7}}));
    WCHAR name[kOptionNameChars];
    Mdl_GetListRecordName(Mdl_ListRecordAt(Mdl_FindOutsideList("CPE_CP_Pattern"), 0), name);
    EXPECT_EQ(Text(name), u"CPE_CP_Pattern3 text");

    // Watermarks: 20 items read, "WM_None" names the empty choice and takes no record.
    const WatermarkInfo* w = Ui_DefaultWatermarks();
    int used = 0;
    while (used < kDefaultWatermarkCount && w[used].szKey[0]) ++used;
    EXPECT_EQ(used, 19);
    EXPECT_STREQ(w[3].szKey, "WM_5");
    EXPECT_EQ(w[18].szKey, std::string("WM_20"));
    EXPECT_EQ(Text(Ui_TextSettings().noWatermarkText), u"Title 4");
    EXPECT_EQ(+w[0].wSize, 40);
    EXPECT_EQ(+w[0].nAngle, 30);
    EXPECT_EQ(+w[0].ptWmkPos.y, 6);
    EXPECT_EQ(+w[0].bMultiStamp, 1);
    EXPECT_EQ(+w[0].crColor, +Ui_NewWatermarkTemplate().crColor);
    WCHAR face[32];
    std::memcpy(face, Ui_NewWatermarkTemplate().szFontName, sizeof face);
    EXPECT_EQ(Text(face), u"Face Two");

    // Settings: the last matching record wins; the vendor word is the data's.
    EXPECT_EQ(Text(Ui_TextSettings().vendorWord), u"NORDSTRAND");
    EXPECT_STREQ(Ui_TextSettings().downloadManager, "GETIT.EXE");
    EXPECT_STREQ(Ui_TextSettings().webShopAddress, "https://shop.example/");
    EXPECT_EQ(Ui_TextSettings().webShopSwitch, 1);

    // Ranges: millimetres of the image shift become tenths.
    EXPECT_EQ(std::vector<LONG>(Ui_RangeLimits("ImgShiftMFP_FrontH"), Ui_RangeLimits("ImgShiftMFP_FrontH") + 2),
              (std::vector<LONG>{-200, 200}));
    EXPECT_EQ(std::vector<LONG>(Ui_RangeLimits("DivideFinish"), Ui_RangeLimits("DivideFinish") + 2),
              (std::vector<LONG>{1, 99}));
}

std::u16string RecordName(const void* record)
{
    WCHAR name[kOptionNameChars];
    Mdl_GetListRecordName(record, name);
    return name;
}

std::u16string ColumnTitle(ColumnTable table, const char* key)
{
    for (const ColumnTitleRow* row = Ui_ColumnTitles(table); row->key[0]; ++row)
        if (std::strcmp(row->key, key) == 0) return row->title;
    return u"<no column>";
}

TEST_F(ProcTest, DialogRowsWithoutControlsTitleTheListColumnsAndOrderSublistsTakeTheirNames)
{
    std::string source = kLayout;
    source +=
        "entry \"Dlg_SetNupStyle\" text {\n  item \"Nup\" \"from style\"\n  item \"NupStyle\" \"style order\"\n}\n";
    source += "entry \"Property_2\" text { item \"NupStyle\" \"layout order\" }\n";
    source += "entry \"Nup\" text { item \"4up\" \"Four\" }\n";
    source +=
        "entry \"NupStyle\" text {\n  item \"TopToBottom\" \"Downwards\"\n  item \"UpperRight_Colum\" \"Corner\"\n}\n";
    source += "entry \"Dlg_PerPageSetting\" text {\n  item \"PerPageListStaple\" \"Staple column\"\n"
              "  item \"PPList_PrintTypeStart\" \"Begin\"\n  item \"Dlg_PerPageSetting\" \"Caption only\"\n}\n";
    source += "entry \"Dlg_TabPaperSettings\" text {\n  item \"TabPaperViewGap\" \"Between\"\n"
              "  item \"PPView_TabPositionNUM\" \"Tabs\"\n}\n";
    source += "entry \"Dlg_ManageOvlForm\" text { item \"ovlform_locationlist\" \"Where\" }\n";
    source += "entry \"Dlg_ManageProfile\" text {\n  item \"Prof_Simulation\" \"Sim\"\n  item \"Prof_ProfNameList\" "
              "\"Named\"\n}\n";
    source += "entry \"Dlg_PaperSourceTraySetting\" text { item \"MediaTypeList_Hole\" \"Holes\" }\n";
    DriverFolder folder;
    folder.dataSource = source;
    Install(folder);
    ASSERT_NE(g_modelRecord, nullptr);

    // The N-up style table: "Property_2" is read after "Dlg_SetNupStyle" and wins for a shared key.
    EXPECT_EQ(RowText("Dlg_SetNupStyle", "Nup"), u"from style");
    EXPECT_EQ(RowText("Dlg_SetNupStyle", "NupStyle"), u"layout order");
    EXPECT_EQ(RecordName(Mdl_FindListRecordByKey(Mdl_FindFeatureList("Nup_op"), "4up")), u"Four");
    // The order sublists of each page-order kind carry the names of their keys.
    using Rows = std::vector<std::pair<std::string, LONG>>;
    EXPECT_EQ(Records(Ui_NupOrderList(0)), (Rows{{"LeftToRight", 0}, {"RightToLeft", 1}}));
    EXPECT_EQ(Records(Ui_NupOrderList(1)), (Rows{{"TopToBottom", 2}, {"BottomToTop", 3}}));
    EXPECT_EQ(Records(Ui_NupOrderList(-1)), Records(Ui_NupOrderList(0)));
    EXPECT_EQ(RecordName(Ui_NupOrderList(1)), u"Downwards");
    EXPECT_EQ(RecordName(Ui_NupOrderList(2) + 3), u"Corner");
    EXPECT_EQ(RecordName(Ui_NupOrderList(0)), u"");

    // Per-page list: the title and the value column of a key; the caption row titles nothing.
    const PerPageColumnTitle* titles = Ui_PerPageColumnTitles();
    int staple = 0;
    while (titles[staple].key[0] && std::strcmp(titles[staple].key, "PerPageListStaple") != 0) ++staple;
    EXPECT_EQ(Text(titles[staple].title), u"Staple column");
    EXPECT_EQ(titles[staple].kind, 3);
    EXPECT_EQ(Text(titles[0].title), u"No.");
    std::vector<std::pair<LONG, const void*>> values;
    for (const PerPageColumn* column = Ui_PerPageColumns(); column->item.key[0]; ++column) {
        values.emplace_back(column->item.id, column->values);
        if (column->item.id == 3) {
            EXPECT_EQ(Text(column->item.name), u"Staple column");
        }
    }
    EXPECT_EQ(values.size(), 9u);
    // The model record is packed: its table pointers are read by value.
    const void* printTypes = g_modelRecord->PerPageListPrintTypeTable;
    const void* paperSources = g_modelRecord->PerPageListPaperSrcTable;
    const void* staples = g_modelRecord->PerPageListStapleTable;
    EXPECT_EQ(values[0], (std::pair<LONG, const void*>{1, printTypes}));
    EXPECT_EQ(values[2], (std::pair<LONG, const void*>{2, paperSources}));
    EXPECT_EQ(values[4], (std::pair<LONG, const void*>{3, staples}));
    EXPECT_EQ(values[1], (std::pair<LONG, const void*>{6, Mdl_FindFeatureList("PerPageListTabPaper")}));
    EXPECT_EQ(Text(Ui_TextSettings().perPageStartRow), u"Begin");
    EXPECT_EQ(Text(Ui_TextSettings().perPageEndRow), u"");

    // Column titles of the other list views: the data's where it has one (keys without regard to
    // case), the built-in title elsewhere.
    EXPECT_EQ(ColumnTitle(ColumnTable::TabPaperView, "TabPaperViewGap"), u"Between");
    EXPECT_EQ(ColumnTitle(ColumnTable::TabPaperView, "TabPaperViewTextPos"), u"TextPostion");
    EXPECT_EQ(Text(Ui_TextSettings().tabCountPrefix), u"Tabs");
    EXPECT_EQ(ColumnTitle(ColumnTable::OverlayForms, "OvlForm_LocationList"), u"Where");
    EXPECT_EQ(ColumnTitle(ColumnTable::OverlayForms, "OvlForm_FileNameList"), u"File Name");
    EXPECT_EQ(ColumnTitle(ColumnTable::ProfileKinds, "Prof_Simulation"), u"Sim");
    EXPECT_EQ(ColumnTitle(ColumnTable::ProfileFiles, "Prof_ProfNameList"), u"Named");
    EXPECT_EQ(ColumnTitle(ColumnTable::MediaList, "MediaTypeList_Hole"), u"Holes");
    EXPECT_EQ(ColumnTitle(ColumnTable::MediaList, "MediaTypeList_Tray"), u"Tray");
}

TEST_F(ProcTest, OptionNamesReachEveryListTheirEntryNames)
{
    // Front covers made by the driver: the index keeps the driver's list besides the printer's.
    std::string source = kLayout + "entry \"FeatureSetting\" pairs { \"FCoverPrint\" = \"Driver\" }\n";
    source += "entry \"FrontCover\" text {\n  item \"Blank_FCover\" \"Blank by driver\"\n"
              "  item \"Blank_FCover_PJL\" \"Blank by printer\"\n}\n";
    source += "entry \"DevOvlSurfaceSelName\" text { item \"DevOvlDevSetting02\" \"Second form\" }\n";
    source += "entry \"CPE_SS_Color\" text { item \"CPE_SS_Magenta\" \"Magenta\" }\n";
    DriverFolder folder;
    folder.dataSource = source;
    Install(folder);
    ASSERT_NE(g_modelRecord, nullptr);
    const struct {
        void* list;
        const char* key;
        std::u16string name;
    } cases[] = {
        {Mdl_FindOutsideList("FrontCover"), "Blank_FCover_PJL", u"Blank by printer"},
        {Mdl_FindFeatureList("FrontCover_op"), "Blank_FCover", u"Blank by driver"},
        {Mdl_FindFeatureList("DevOvlSurfaceSelName"), "DevOvlDevSetting02", u"Second form"},
        {Mdl_FindFeatureList("DevOvlBackSelName"), "DevOvlDevSetting02", u"Second form"},
        {Mdl_FindOutsideList("CPE_SS_Color"), "CPE_SS_Magenta", u"Magenta"},
        {Mdl_FindFeatureList("CPE_SS_Color"), "CPE_SS_Magenta", u"Magenta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_NE(c.list, nullptr);
        const void* record = Mdl_FindListRecordByKey(c.list, c.key);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(RecordName(record), c.name);
    }
}

TEST_F(ProcTest, ObjectColourListsTakeTheirIdsFromTheKeyMapOfTheirObject)
{
    std::string source = kLayout;
    source += "entry \"Text_RGBProf\" text {\n" +
              Items({"Text_AdobeRGB1998", "Text_sRGB", "Text_Mine", "Text_DeviceRGB", "Text_BlueAdjust"}) + "}\n";
    source += "entry \"Img_RGBColorMatch\" text {\n" + Items({"Img_Match", "Img_Vivid"}) + "}\n";
    // A graphics-only key of the halftone map names nothing in the text list.
    source += "entry \"Text_Halftone\" text {\n" + Items({"Text_Smooth", "Text_HalftoneText", "Graph_Detail"}) + "}\n";
    source += "entry \"Graph_Halftone\" text {\n" + Items({"Graph_HalftoneImage", "Graph_Smooth"}) + "}\n";
    source += "entry \"Graph_RGBGray\" text {\n" +
              Items({"Graph_4Color", "Graph_BandG", "Graph_BlackOnly", "Graph_More"}) + "}\n";
    DriverFolder folder;
    folder.dataSource = source;
    Install(folder);
    ASSERT_NE(g_modelRecord, nullptr);

    using Rows = std::vector<std::pair<std::string, LONG>>;
    // The short RGB list takes the first two items, the full list all of them.
    EXPECT_EQ(Records(Mdl_FindFeatureList("Text_RGBProf")), (Rows{{"Text_AdobeRGB1998", 128}, {"Text_sRGB", 1}}));
    EXPECT_EQ(Records(Ui_FullRgbSourceList(ColorObject::Text)), (Rows{{"Text_AdobeRGB1998", 128},
                                                                      {"Text_sRGB", 1},
                                                                      {"Text_Mine", 0},
                                                                      {"Text_DeviceRGB", 0},
                                                                      {"Text_BlueAdjust", 141}}));
    EXPECT_EQ(RecordName(Ui_FullRgbSourceList(ColorObject::Text) + 4), u"Text_BlueAdjust text");
    // Without its entry the image lists keep their built-in records; the graphics ones are emptied.
    EXPECT_EQ(Records(Mdl_FindFeatureList("Img_RGBProf")), (Rows{{"Img_DeviceRGB", 0}, {"Img_sRGB", 1}}));
    EXPECT_EQ(Records(Ui_FullRgbSourceList(ColorObject::Image)).size(), 16u);
    EXPECT_EQ(Records(Mdl_FindFeatureList("Graph_RGBProf")), Rows{});
    EXPECT_EQ(Records(Ui_FullRgbSourceList(ColorObject::Graphics)), Rows{});
    EXPECT_EQ(Records(Mdl_FindFeatureList("Img_RGBColorMatch")), (Rows{{"Img_Match", 3}, {"Img_Vivid", 0}}));
    EXPECT_EQ(Records(Mdl_FindFeatureList("Text_Halftone")),
              (Rows{{"Text_Smooth", 2}, {"Text_HalftoneText", 0}, {"Graph_Detail", 0}}));
    EXPECT_EQ(Records(Mdl_FindFeatureList("Graph_Halftone")), (Rows{{"Graph_HalftoneImage", 4}, {"Graph_Smooth", 2}}));
    // Items beyond a list's capacity are dropped.
    EXPECT_EQ(Records(Mdl_FindFeatureList("Graph_RGBGray")),
              (Rows{{"Graph_4Color", 0}, {"Graph_BandG", 1}, {"Graph_BlackOnly", 2}}));
}

TEST_F(ProcTest, ColourAdjustmentTextsFillTheTablesOfTheModelsDialogType)
{
    struct Case {
        const char* setting;  // the model's "Dlg_ColorAdjust", nullptr for none
        bool typeOneTable;
        bool pageTables;
    } cases[] = {{"TYPE1", true, false}, {"TYPE2", false, true}, {"Disable", false, false}, {nullptr, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "none");
        std::string source = kLayout;
        if (c.setting)
            source += "entry \"FeatureSetting\" pairs { \"Dlg_ColorAdjust\" = \"" + std::string(c.setting) + "\" }\n";
        source += "entry \"Dlg_ColorAdjust\" text { item \"Dlg_ColorAdjust\" \"Adjust\" }\n";
        source += "entry \"Dlg_ColorAdjust_T1\" text { item \"Dlg_ColorAdjust_T1\" \"Adjust one\" }\n";
        DriverFolder folder;
        folder.dataSource = source;
        Install(folder);
        ASSERT_NE(g_modelRecord, nullptr);
        const bool offered = c.typeOneTable || c.pageTables;
        EXPECT_EQ(Text(Ui_DlgTextTable("Dlg_ColorAdjust", 0)->text), c.typeOneTable ? u"Adjust" : u"");
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(Text(Ui_DlgTextTable("Dlg_ColorAdjust", n)->text), c.pageTables ? u"Adjust" : u"");
        EXPECT_EQ(Text(Ui_DlgTextTable("Dlg_ColorAdjust_T1")->text), offered ? u"Adjust one" : u"");
        Detach();
    }
}

// Every per-user key of the library begins with the vendor word of the data: a per-page list is
// kept where the renderer, which takes the same word from the same data, looks for it. A data
// file without the word puts the lists back under the built-in word.
TEST_F(ProcTest, PerUserKeysBeginWithTheVendorWordOfTheData)
{
    constexpr char16_t kUser[] = u"S-1-5-21-1000-2000-3000-1201";
    constexpr char16_t kDriver[] = u"Vendor Word Driver";
    ASSERT_TRUE(platform::DefineUser(u"Vera", kUser));
    const struct {
        const char* name;
        std::string source;
        std::u16string word;
    } cases[] = {
        {"the data's word", kLayout + "entry \"RegistryKeySetting\" keyvalue { \"VendorName\" = \"NORDSTRAND\" }\n",
         u"NORDSTRAND"},
        {"no word in the data", kLayout + "entry \"Country\" country { language 1033 }\n", u"VARDEN TESSORA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DriverFolder folder;
        folder.dataSource = c.source;
        Install(folder);
        EXPECT_EQ(Text(Mdl_VendorWord()), c.word);
        ASSERT_TRUE(platform::ImpersonateUser(kUser));
        auto* list = static_cast<InterSheetList*>(GlobalAlloc(GPTR, sizeof(InterSheetList)));
        ASSERT_NE(list, nullptr);
        list->name[0] = u'A';
        EXPECT_TRUE(Mdl_SaveInterSheetList(nullptr, nullptr, u"ignored", spool_test::kPrinter, kDriver, 2, list));
        Mdl_FreeInterSheetList(list);
        platform::RevertImpersonation();
        const std::u16string path = std::u16string(kUser) + u"\\Software\\" + c.word + u"\\" + kDriver + u"\\" +
                                    spool_test::kPrinter + u"\\InterSheetList2";
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
        if (key) RegCloseKey(key);
        Detach();
    }
}

TEST_F(ProcTest, WithoutDataEveryTextKeepsItsBuiltInContent)
{
    Install({{"QELMAR_D.XPD"}});
    EXPECT_EQ(Text(Ui_TextSettings().vendorWord), u"VARDEN TESSORA");
    EXPECT_STREQ(Ui_TextSettings().downloadManager, "KESTAVIN.EXE");
    EXPECT_EQ(Text(Ui_TextSettings().noOverlayText), u"<None>");
    EXPECT_EQ(RowText("Property_0", "ViewPrinter"), u"");
    EXPECT_EQ(Message(MessageTable::Message, 1), u"");
    EXPECT_STREQ(Ui_DefaultWatermarks()[0].szKey, "WM_001");
}

TEST_F(ProcTest, ShippedDataGivesEveryMessageTableAndTheSettingsTheirTexts)
{
    Install({});
    EXPECT_EQ(Message(MessageTable::Message, 1), u"Printer Driver");
    EXPECT_EQ(Message(MessageTable::Change, 0), u"Printer Driver - Confirm Change");
    EXPECT_EQ(Message(MessageTable::Constraint, 0), u"Printer Driver - Setting Not Available");
    EXPECT_EQ(Message(MessageTable::ToolTip, 50).empty(), false);
    EXPECT_EQ(Message(MessageTable::ViewTip, 151), u"Watermark: %s");
    EXPECT_EQ(Message(MessageTable::Hint, 20).empty(), false);
    EXPECT_EQ(Text(Ui_TextSettings().vendorWord), u"VARDEN TESSORA");
    EXPECT_EQ(RowText("Property_0", "ViewPrinter"), u"Printer View");
    EXPECT_EQ(Text(Ui_TextSettings().versionLabel), u"Version");
    EXPECT_FALSE(Text(Ui_TextSettings().noticeLines[0]).empty());
    // The dialogs' rows without controls: column titles; the model's colour adjustment type 2.
    EXPECT_EQ(ColumnTitle(ColumnTable::MediaList, "MediaTypeList_EPN"), u"Paper Name");
    EXPECT_EQ(Text(Ui_PerPageColumnTitles()[0].title), u"Page");
    EXPECT_EQ(Text(Ui_DlgTextTable("Dlg_ColorAdjust", 3)->text), u"Color Adjust");
    EXPECT_EQ(RecordName(Ui_NupOrderList(2)), u"Left then Down");
}

// A shipped message that sends the user to a page ("set on the Watermarks/Forms page") names a
// page the sheets have, as their tabs title it.
TEST_F(ProcTest, ShippedMessagesNameOnlyPagesTheSheetsHave)
{
    Install({});
    std::vector<std::u16string> pages;
    for (const char* key :
         {"Prop_MyTab1", "Prop_Basic", "Prop_Layout", "Prop_Finisher", "Prop_CoverPage", "Prop_WatermarksForms",
          "Prop_Quality", "Prop_Other", "Prop_Configure", "Prop_Settings", "Prop_Initialize"}) {
        pages.push_back(Ui_SettingLabel(key));
        ASSERT_FALSE(pages.back().empty()) << key;
    }
    int named = 0;
    for (MessageTable table : {MessageTable::Message, MessageTable::Change, MessageTable::Constraint,
                               MessageTable::ToolTip, MessageTable::ViewTip, MessageTable::Hint})
        for (int number = 0; number < kMessageSlots; ++number) {
            const std::u16string text = Message(table, number);
            for (const std::u16string start : {u"on the ", u"of the "})
                for (size_t at = text.find(start); at != std::u16string::npos; at = text.find(start, at + 1)) {
                    const size_t from = at + start.size(), end = text.find(u" page", from);
                    if (end == std::u16string::npos || end - from > 30) continue;
                    const std::u16string page = text.substr(from, end - from);
                    EXPECT_NE(std::find(pages.begin(), pages.end(), page), pages.end())
                        << "message " << number << " of table " << static_cast<int>(table) << " names the page \""
                        << wstr::ToUtf8(page) << "\"";
                    ++named;
                }
        }
    EXPECT_GE(named, 3) << "the tips of the Excel and presentation settings and of the registered papers";
}

// A setting is named as the sheet shows it: the text of its row without the access-key mark, a
// trailing colon or a range format.
TEST_F(ProcTest, SettingsAreNamedAsTheSheetShowsThem)
{
    Install({});
    const struct {
        const char* key;
        const char16_t* label;
    } cases[] = {
        {"DoubleSides", u"Print Type"}, {"Zoom", u"Zoom"},  {"FrontCover", u"Front Cover"},
        {"TabTextFontSize", u"Size"},   {"NoSuchRow", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(Ui_SettingLabel(c.key), c.label) << c.key;
}

// The rows of the caption detail dialog carry the texts of the description data by their keys, each
// for its control.
TEST_F(ProcTest, CaptionDetailRowsTakeTheirTextsByTheirKeys)
{
    Install({});
    const struct {
        const char* key;
        int control;
    } rows[] = {
        {"TabText", 1662},          {"TabTextOrientation", 1663}, {"TabTextPositionV", 1666},
        {"TabTextPositionH", 1641}, {"TabTextFontSetting", 1667}, {"TabTextFontName", 1668},
        {"TabTextFontStyle", 1670}, {"TabTextFontSize", 1644},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        const DlgDispStringRow* found = nullptr;
        for (const DlgDispStringRow* row = Ui_DlgTextTable("Dlg_TabTextDetails"); row && row->key[0]; ++row)
            if (std::strcmp(row->key, r.key) == 0) found = row;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->ids[0], r.control);
        EXPECT_FALSE(Text(found->text).empty()) << "the data's text";
    }
}

// A dialog with a caption and the view-switch button, OK and Cancel.
HWND MakeDialog()
{
    using ui_test::TemplateBuilder;
    TemplateBuilder builder(false, WS_POPUP | WS_CAPTION, 0, 0, 200, 100, u"Template Caption");
    builder.Add({WS_CHILD | WS_VISIBLE, 5, 5, 60, 14, 1130, 0x80, u"", u"view"})
        .Add({WS_CHILD | WS_VISIBLE, 5, 25, 60, 14, IDOK, 0x80, u"", u"ok"})
        .Add({WS_CHILD | WS_VISIBLE, 5, 45, 60, 14, IDCANCEL, 0x80, u"", u"cancel"});
    static std::vector<BYTE> bytes;
    bytes = builder.Bytes();
    return CreateDialogIndirectParamW(
        nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
}

std::u16string WindowText(HWND window)
{
    WCHAR text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

TEST_F(ProcTest, ReplaceExportsSetControlTextsFromATable)
{
    Install({});
    using Replace = int (*)(HWND, const DlgDispStringRow*);
    auto replace = GetProcAddressAs<Replace>(library_, "ReplaceDlgDispString");
    auto replaceCommon = GetProcAddressAs<Replace>(library_, "ReplaceDlgDispStringCmnItem");
    ASSERT_NE(replace, nullptr);
    ASSERT_NE(replaceCommon, nullptr);

    // The loaded library's own common table: control 1130 gets "ViewPrinter", never "ViewPaper".
    HWND dialog = MakeDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(replaceCommon(dialog, Ui_DlgTextTable("Property_0")), 1);
    EXPECT_EQ(WindowText(GetDlgItem(dialog, 1130)), u"Printer View");
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDOK)), u"OK");
    EXPECT_EQ(WindowText(dialog), u"Template Caption");

    // A caller's table: row 0 is the caption row; an empty text leaves the caption and controls.
    DlgDispStringRow table[4] = {};
    table[0].ids[0] = 300;
    std::strcpy(table[0].key, "Dlg_Own");
    table[1].ids[0] = IDOK;
    table[1].ids[1] = IDCANCEL;
    std::memcpy(table[1].text, u"Both", sizeof(u"Both"));
    std::strcpy(table[1].key, "Both");
    table[2].ids[0] = kTextOnlyRow;
    std::memcpy(table[2].text, u"Elsewhere", sizeof(u"Elsewhere"));
    std::strcpy(table[2].key, "Elsewhere");
    EXPECT_EQ(replace(dialog, table), 1);
    EXPECT_EQ(WindowText(dialog), u"Template Caption");
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDOK)), u"Both");
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDCANCEL)), u"Both");
    std::memcpy(table[0].text, u"Own Caption", sizeof(u"Own Caption"));
    replace(dialog, table);
    EXPECT_EQ(WindowText(dialog), u"Own Caption");
    DestroyWindow(dialog);
}

TEST_F(ProcTest, SetDispStringSingleReadsOneTextBesideTheCallersModule)
{
    Install({}, false);
    using Single = int (*)(HINSTANCE, LPCSTR, LPCSTR, LPWSTR);
    auto single = GetProcAddressAs<Single>(library_, "SetDispStringSingle");
    ASSERT_NE(single, nullptr);
    struct Case {
        const char* entry;
        const char* key;
        int result;
        std::u16string text;
    } cases[] = {
        {"Property_1", "prop_basic", 1, u"Basics"},
        {"Property_1", "Prop_Nothing", 0, u"unchanged"},
        {"No_Entry", "Prop_Basic", 0, u"unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        WCHAR out[kXpdStringChars] = u"unchanged";
        EXPECT_EQ(single(library_, c.entry, c.key, out), c.result);
        EXPECT_EQ(Text(out), c.text);
    }
}

}  // namespace
