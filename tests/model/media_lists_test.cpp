// The default paper lookup, the media list columns and the weight units with their texts.
#include <gtest/gtest.h>

#include <vector>

#include "model_fixture.h"
#include "win/user32.h"

namespace {

using model_test::Narrow;

class MediaListTest : public model_test::ModelTest {};

// Stops at the item with an empty key, which marks the end of an option list. A null list gives an
// empty vector, so a test using this helper cannot tell a missing list from one without rows.
std::vector<std::string> Keys(const OptionListItem* list)
{
    std::vector<std::string> keys;
    for (int i = 0; list && list[i].key[0]; ++i) keys.push_back(list[i].key);
    return keys;
}

TEST_F(MediaListTest, PaperItemByKeyFallsBackToTheDefault)
{
    XpdFile* file = OpenSource(R"(entry "PaperSize" paper { default "A3" item "A4" { id 9 } item "A3" { id 8 } })");
    ASSERT_NE(file, nullptr);
    // The default "A3" is the second item, so falling back to the first item would give 9 and
    // fail. "a4" finds id 9 although its case differs, while "", null and the unlisted "B5" all
    // end at id 8.
    const struct {
        const char* key;
        LONG id;
    } cases[] = {{"a4", 9}, {"A3", 8}, {"", 8}, {nullptr, 8}, {"B5", 8}};
    for (const auto& c : cases) {
        // Starting at -1, an id that neither item has, shows that the call itself wrote the value.
        LONG id = -1;
        XpdPaperSizeItem item{};
        EXPECT_EQ(Xpd_ReadPaperSizeItem(file, nullptr, c.key, &id, &item), 1);
        EXPECT_EQ(id, c.id) << (c.key ? c.key : "(null)");
        EXPECT_EQ(+item.id, c.id);
    }
    XpdFile* without = OpenSource(R"(entry "Other" text { })");
    LONG id = -1;
    EXPECT_EQ(Xpd_ReadPaperSizeItem(without, nullptr, "A4", &id, nullptr), 0);
    EXPECT_EQ(id, -1) << "nothing written without the entry";
}

TEST_F(MediaListTest, ColumnsCarryModelValuesAndTheirUnknownValues)
{
    const char* source = R"(
entry "PaperSize" paper { item "A4" { name "A4" id 9 } item "Letter" { name "Letter" id 1 } }
entry "MediaType" tray { item "Plain" { name "Plain" id 256 present 1 } }
entry "MediaTypeList_Size" text { item "MediaTypeList_Size_Unknown" "Unknown size" }
entry "MediaTypeList_Orient" text { item "mediatypelist_landscape" "Landscape" }
entry "MediaTypeList_Hole" text { item "MediaTypeList_Hole_Unknown" "Unknown" }
entry "MediaTypeList_Type" text { item "MediaTypeList_Type_Unknown" "" }
)";
    XpdFile* file = OpenSource(source);
    ModelRecord* model = Keep(Xpd_ReadModelRecord(file));
    ASSERT_NE(model, nullptr);
    MediaListColumns* columns = Mdl_CreateMediaListColumns(file, model);
    ASSERT_NE(columns, nullptr);
    // The model's own papers come first and the row for an unknown size is appended after them.
    EXPECT_EQ(Keys(columns->sizes), (std::vector<std::string>{"A4", "Letter", "MediaTypeList_Size_Unknown"}));
    // The unknown value differs by column: -1 for sizes here, 255 for the punched-hole column
    // below.
    EXPECT_EQ(+columns->sizes[2].id, -1);
    EXPECT_EQ(Narrow(columns->sizes[2].name), "Unknown size");
    EXPECT_EQ(+columns->sizes[1].icon, kOptionIcon);
    // The source spells this key in lower case, yet the row carries the mixed-case form. The text
    // is found without regard to case, and the row's key does not come from the data file.
    EXPECT_EQ(Keys(columns->orientations), (std::vector<std::string>{"MediaTypeList_Landscape"}))
        << "only the texts that exist";
    // The id belongs to the orientation, not to the position in the list: landscape is 2 even as
    // the only row, at index 0.
    EXPECT_EQ(+columns->orientations[0].id, 2);
    EXPECT_EQ(Keys(columns->mediaTypes), (std::vector<std::string>{"Plain"})) << "an empty unknown text adds nothing";
    EXPECT_EQ(Keys(columns->prePunched), (std::vector<std::string>{"MediaTypeList_Hole_Unknown"}));
    EXPECT_EQ(+columns->prePunched[0].id, 255);
    // The source has neither a "MediaWeight" entry nor an unknown text for weights, so nothing can
    // fill this column.
    EXPECT_TRUE(Keys(columns->weights).empty());
    // The fixture tracks only files and models, so the columns have to be freed by the test
    // itself.
    Mdl_FreeMediaListColumns(columns);
    EXPECT_EQ(Mdl_CreateMediaListColumns(file, nullptr), nullptr);
    Mdl_FreeMediaListColumns(nullptr);
}

TEST_F(MediaListTest, WeightUnitTextsAndPerUnitWeightNames)
{
    const char* source = R"(
entry "FeatureSetting" pairs { "MediaType_WeightUnit" = "Enable" }
entry "MediaWeight" option { item "W1" { name "Light" id 258 } item "W2" { name "Heavy" id 259 } }
entry "MediaType_WeightUnitDev" option { item "WeightUnit_g_m2" { name "g" id 0 } item "WeightUnit_kg_Bx1000" { name "kg" id 0 } }
entry "MediaType_WeightUnit" text { item "WeightUnitTxt_G_M2" "other case" item "WeightUnitTxt_kg_Bx1000" "kg [B]" }
entry "MediaWeight_by_Unit" text { item "W1_g_m2" "64-80 g/m2" item "W1_kg_Bx1000" "55-69 kg" item "w2_g_m2" "other case" }
)";
    XpdFile* file = OpenSource(source);
    // The text lookups below take no model argument but follow the MediaType_WeightUnit switch, so
    // this record has to be the library's model before they are called.
    ModelRecord* model = UseAsLibraryModel(Keep(Xpd_ReadModelRecord(file)));
    ASSERT_NE(model, nullptr);
    // Fills the shared unit table that Mdl_WeightUnitTable returns; it outlives the model, which
    // is why the fixture resets it after each test.
    EXPECT_EQ(Xpd_ReadWeightUnitTexts(file, "MediaType_WeightUnit"), 1);
    EXPECT_EQ(Xpd_ReadMediaWeightUnitTexts(file, "MediaWeight_by_Unit", model->MediaWeightTable), 1);
    EXPECT_EQ(Mdl_WeightUnitTable()[0].text[0], 0) << "the other-case key matches no row";
    // Unit keys are compared with their exact case, unlike paper keys. "WeightUnitTxt_kg_Bx1000"
    // reaches row 3, while row 1 has no item in the source and stays empty.
    EXPECT_EQ(Narrow(Mdl_WeightUnitTable()[3].text), "kg [B]");
    EXPECT_EQ(Mdl_WeightUnitTable()[1].text[0], 0);
    const MediaWeightItem* light = &model->MediaWeightTable[0];
    const MediaWeightItem* heavy = &model->MediaWeightTable[1];
    EXPECT_EQ(Narrow(Mdl_GetMediaWeightText(light, 0)), "64-80 g/m2");
    EXPECT_EQ(Narrow(Mdl_GetMediaWeightText(light, 3)), "55-69 kg");
    EXPECT_EQ(Narrow(Mdl_GetMediaWeightText(light, 5)), "Light") << "unnamed units show the general name";
    // "w2_g_m2" does not match the item key "W2", so the heavy weight has no text for unit 0
    // either.
    EXPECT_EQ(Narrow(Mdl_GetMediaWeightText(heavy, 0)), "Heavy");
    // Units run from 0 to 10, so 11 is the first number out of range, and it also gives the
    // general name.
    EXPECT_EQ(Narrow(Mdl_GetMediaWeightText(light, 11)), "Light");
    EXPECT_EQ(Narrow(Mdl_FindWeightUnitText(model->WeightUnitDevTable, 3)), "kg [B]");
    EXPECT_EQ(Mdl_FindWeightUnitText(model->WeightUnitDevTable, 4), nullptr);
    // The Default Paper dialog's explanation line (3187) shows the unit's text; a unit without one
    // leaves the line as it was.
    HWND dialog = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument of CreateWindowExW carries the control id.
    HWND line = CreateWindowExW(0, u"STATIC", u"before", WS_CHILD, 0, 0, 280, 8, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(3187)), nullptr, nullptr);
    ASSERT_NE(line, nullptr);
    WCHAR shown[48] = {};
    // Unit 4 has to come first: once unit 3 has written its text, "before" could no longer be
    // seen.
    Mdl_ShowWeightUnitText(dialog, 4, nullptr, model->WeightUnitDevTable);
    GetWindowTextW(line, shown, 48);
    EXPECT_EQ(Narrow(shown), "before");
    Mdl_ShowWeightUnitText(dialog, 3, nullptr, model->WeightUnitDevTable);
    GetWindowTextW(line, shown, 48);
    EXPECT_EQ(Narrow(shown), "kg [B]");
    DestroyWindow(dialog);
    // Turned off last, since every per-unit lookup above depends on the switch.
    model->MediaType_WeightUnit = 0;
    EXPECT_EQ(Narrow(Mdl_GetMediaWeightText(light, 3)), "Light") << "with the switch off, the general name";
    EXPECT_EQ(Mdl_FindWeightUnitText(model->WeightUnitDevTable, 3), nullptr);
}

TEST_F(MediaListTest, MissingWeightEntriesKeepTheTexts)
{
    XpdFile* file = OpenSource(R"(entry "MediaWeight" option { item "W1" { name "Light" id 258 } })");
    ModelRecord* model = Keep(Xpd_ReadModelRecord(file));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Xpd_ReadWeightUnitTexts(file, "MediaType_WeightUnit"), 0);
    // A result of 0 reports the missing entry.
    EXPECT_EQ(Xpd_ReadMediaWeightUnitTexts(file, "MediaWeight_by_Unit", model->MediaWeightTable), 0);
    EXPECT_EQ(+model->MediaWeightTable[0].units[0].name[0], 0) << "slots stay as the table put them";
    // Number and key are two directions of one table with exact case: an unknown key gives -1, and
    // a number past the last unit, 10, gives null.
    EXPECT_EQ(Mdl_WeightUnitNumber("WeightUnit_Lb_Cvrxl500"), 8);
    EXPECT_EQ(Mdl_WeightUnitNumber("weightunit_lb_cvrxl500"), -1);
    EXPECT_STREQ(Mdl_WeightUnitKey(10), "WeightUnit_Lb_Tagx500");
    EXPECT_EQ(Mdl_WeightUnitKey(11), nullptr);
}

}  // namespace
