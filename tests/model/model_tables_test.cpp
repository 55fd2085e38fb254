// The option tables of the model record, each from a crafted data file: ids by record, position,
// key and tray table, the item fields each table copies, the end item, and names and keys cut to
// their fields.
#include <gtest/gtest.h>

#include "model_fixture.h"

namespace {

using model_test::Narrow;

// Each test builds its own model record from an inline text and reads the tables through the
// record's pointers. A null record or table is caught with ASSERT, because the lines after it
// dereference the pointer, while plain value checks use EXPECT so that one run reports several
// mismatches. The unary plus passes a copy of a field to the macro. gtest binds its operands by
// reference, which a field of a packed record would not allow.
class TableTest : public model_test::ModelTest {};

// A null table and an empty table mean different things. An entry that is absent from the data
// leaves the pointer null, while an entry without items gives a table that holds just its end
// item. Code that walks a table must therefore test the pointer first.
TEST_F(TableTest, MissingEntriesLeaveNullTablesAndEmptyEntriesAnEndItem)
{
    ModelRecord* model = Build(R"(entry "Staple" option { } entry "InTray" tray { })");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(+model->StapleTable, nullptr) << "an entry without items still gives a table";
    // Counting stops at the first item with an empty key, so the lone end item counts as 0. Its
    // size field is filled all the same, as the next check shows.
    EXPECT_EQ(Mdl_CountItems(model->StapleTable), 0);
    EXPECT_EQ(+model->StapleTable[0].size, static_cast<LONG>(sizeof(FinishingOptionItem)));
    EXPECT_EQ(+model->HolePunchTable, nullptr);
    EXPECT_EQ(+model->PaperSizeTable, nullptr);
    EXPECT_EQ(+model->MachineInfoTable, nullptr);
    EXPECT_EQ(+model->MediaTypeList_TrayTable, nullptr) << "needs \"MediaTypeList_Tray\"";
}

// One small entry for each table, with ids that differ from the item positions (FaceDown has id 2
// at position 0), so an id taken from the position would show up as a mismatch.
TEST_F(TableTest, ValueTablesCopyIdNameDeviceValueAndIcon)
{
    ModelRecord* model = Build(R"(
entry "OutputOrder" option { item "FaceDown" { name "Face Down" id 2 device "FACEDOWN" } }
entry "Combination" option { item "Comb2" { name "Two" id 5 device "C2" } }
entry "Folding" option { item "HalfFold" { name "Half Fold" id 3 device "HALF" } }
entry "MediaType" tray { item "Plain" { name "Plain Paper" id 256 present 1 device "PLAIN" } }
entry "OutputTray" option { item "Main" { name "A name of exactly fifty characters, for the cut test" id 1 } }
entry "MediaColor" option { item "AKeyOfMoreThanThirtyOneCharactersLong" { name "A name longer than thirty-one units" id 7 device "WHITE" } }
)");
    ASSERT_NE(model, nullptr);
    const OptionValueItem& order = model->OutputOrderTable[0];
    EXPECT_EQ(+order.size, 240);
    EXPECT_STREQ(order.key, "FaceDown");
    EXPECT_EQ(+order.id, 2);
    EXPECT_EQ(Narrow(order.name), "Face Down");
    EXPECT_STREQ(order.deviceValue, "FACEDOWN");
    EXPECT_EQ(+order.icon, kOptionIcon);
    EXPECT_EQ(+order.flagged, 0);
    EXPECT_EQ(+model->CombinationTable[0].icon, 0) << "combination and folding items carry no icon";
    EXPECT_EQ(+model->FoldingTable[0].icon, 0);
    EXPECT_STREQ(model->FoldingTable[0].deviceValue, "HALF");
    EXPECT_EQ(+model->MediaTypeTable[0].id, 256);
    EXPECT_STREQ(model->MediaTypeTable[0].deviceValue, "PLAIN");
    // Names are cut at their field size - 1, keys at 31 characters.
    EXPECT_EQ(Narrow(model->OutputTrayTable[0].name),
              std::string("A name of exactly fifty characters, for the cut test").substr(0, 47));
    // The 31 characters kept leave room for the terminator in a 32-character key. The name on the
    // next line also stops at 31 units, whereas the output tray's name above keeps 47: the name
    // fields differ in length from table to table, so one cut length does not fit them all.
    EXPECT_STREQ(model->MediaColorTable[0].key, "AKeyOfMoreThanThirtyOneCharacte");
    EXPECT_EQ(Narrow(model->MediaColorTable[0].name), std::string("A name longer than thirty-one units").substr(0, 31));
    EXPECT_STREQ(model->MediaColorTable[0].deviceValue, "WHITE");
}

// An absent tray is not removed from the array. Its key is emptied, which turns its item into the
// end of the list for code that stops at an empty key, while the items behind it stay in memory.
TEST_F(TableTest, AbsentTrayEndsTheInTrayList)
{
    ModelRecord* model = Build(R"(
entry "InTray" tray {
  item "InTray1" { name "Tray 1" id 257 present 1 device "TRAY1" }
  item "InTray2" { name "Tray 2" id 258 present 0 device "TRAY2" }
  item "InTray3" { name "Tray 3" id 259 present 1 device "TRAY3" }
}
entry "MediaTypeList_Tray" text {
  item "MediaTypeList_InTray1" "First Tray"
  item "InTray1" "Not longer than the tray key"
}
)");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Mdl_CountItems(model->InTrayTable), 1) << "the absent tray hides itself and every later tray";
    EXPECT_EQ(+model->InTrayTable[1].key[0], 0);
    EXPECT_STREQ(model->InTrayTable[1].deviceValue, "TRAY2") << "the device value is kept";
    // InTray3 has present 1 and keeps its key, but a walk from the start stops at position 1 and
    // does not reach it.
    EXPECT_STREQ(model->InTrayTable[2].key, "InTray3");
    // The media-list tray names: a key ending with a tray's key renames that tray.
    const TrayListItem* trays = model->MediaTypeList_TrayTable;
    ASSERT_NE(trays, nullptr);
    // Two text items are given and one is kept. "MediaTypeList_InTray1" ends with "InTray1" and is
    // longer than it, so it matches. The bare "InTray1" equals the tray key without any prefix and
    // is dropped.
    ASSERT_EQ(Mdl_CountItems(trays), 1);
    EXPECT_EQ(+trays[0].size, 112);
    EXPECT_STREQ(trays[0].key, "MediaTypeList_InTray1");
    // Text items carry no id, so 257 is taken from the InTray item whose key matched. The key and
    // the name come from the text item.
    EXPECT_EQ(+trays[0].id, 257);
    EXPECT_EQ(Narrow(trays[0].name), "First Tray");
}

// The tables here get their ids in different ways: from the key's ending, from its last digit,
// from the item's position, or from the id in the data. The keys are chosen so that these ways
// give different answers.
TEST_F(TableTest, IdsByKeyPositionAndLastDigit)
{
    ModelRecord* model = Build(R"(
entry "NME_Density" text { item "NME_Density_Light" "L" item "NME_Density_Normal" "N" item "NME_Density_Dark" "D" item "NME_Density_Extra" "E" }
entry "Smoothing_op" text { item "Level10" "a" item "S1x2" "b" item "Smooth" "c" }
entry "Thinning_op" text { item "Thin3" "a" }
entry "ThinningArea" text { item "AreaA" "a" item "AreaB" "b" }
entry "Resolution" resolution {
  item "Reso600" { name "600 dpi" dpi 600 x 600 combined 600 bits 8 }
  item "Reso1200" { name "1200 dpi" dpi 1200 x 1200 combined 1200 bits 1 }
}
entry "BindingEdge_MFP" text { item "topbinding" "Top" item "Elsewhere" "?" }
entry "SelectColor" option { item "FullColor" { name "Colour" id 0 } item "2color" { name "Two" id 2 } }
entry "DoubleSides" option { item "Simplex" { name "1-Sided" id 1 } }
)");
    ASSERT_NE(model, nullptr);
    // Light, Normal and Dark give 1, 2 and 3. The fourth key, NME_Density_Extra, is none of these
    // and gets 2, the same id as Normal, rather than a 4 from its position.
    const LONG densities[] = {1, 2, 3, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(+model->NME_DensityTable[i].id, densities[i]) << model->NME_DensityTable[i].key;
    EXPECT_EQ(+model->Smoothing_opTable[0].id, 0) << "Level10 ends with 0";
    // "S1x2" holds two digits and the last one counts, so the id is 2 and not 1. "Smooth" has no
    // digit and gets 0, the same id as "Level10".
    EXPECT_EQ(+model->Smoothing_opTable[1].id, 2);
    EXPECT_EQ(+model->Smoothing_opTable[2].id, 0);
    EXPECT_EQ(+model->Thinning_opTable[0].id, 3);
    // The thinning areas have no digits in their keys, so AreaB gets 1 from its position in the
    // entry.
    EXPECT_EQ(+model->ThinningAreaTable[1].id, 1);
    EXPECT_EQ(+model->ResolutionTable[0].bitsPerPixel, 24) << "8 bits per pixel become 24";
    EXPECT_EQ(+model->ResolutionTable[1].bitsPerPixel, 1);
    // The resolution items give no id in the data either. Reso1200 is the second item and gets 1.
    EXPECT_EQ(+model->ResolutionTable[1].id, 1);
    EXPECT_EQ(+model->ResolutionTable[1].horizontalDpi, 1200);
    EXPECT_EQ(+model->BindingEdge_MFPTable[0].id, 0) << "only QELMAR_U's build knows the binding ids";
    EXPECT_EQ(+model->TwoColorSelectable, 1) << "\"2Color\" without regard to case";
    // Simplex is at position 0 but has id 1, so this id is the one from the data.
    EXPECT_EQ(+model->DoubleSidesTable[0].id, 1);
}

// The counterpart of the "2color" item in the test before: SelectColor is present and has items,
// but neither key is 2Color, so the field stays 0.
TEST_F(TableTest, TwoColorIsNotSelectableWithoutThatItem)
{
    ModelRecord* model = Build(R"(entry "SelectColor" option { item "FullColor" { id 0 } item "Grayscale" { id 1 } })");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(+model->TwoColorSelectable, 0);
}

// Two related tables. The unit table gets its ids from known unit keys, and each weight item gets
// a set of unit slots whose keys are built from the item's own key.
TEST_F(TableTest, WeightUnitsAndWeightSlots)
{
    ModelRecord* model = Build(R"(
entry "MediaType_WeightUnitDev" option {
  item "weightunit_g_m2" { name "g/m2, other case" id 9 }
  item "WeightUnit_kg_Ax1000" { name "kg [A]" id 9 }
  item "WeightUnit_Lb_Tagx500" { name "lb tag" id 9 }
}
entry "MediaWeight" option { item "Weight64To105" { name "64-105 g/m2" id 258 device "W1" } item "W" { name "x" id 1 } }
)");
    ASSERT_NE(model, nullptr);
    const OptionListItem* units = model->WeightUnitDevTable;
    // The key differs from the known unit key in letter case alone. It is not recognised, so the
    // id stays 0 and the name is left empty, although the data gives both.
    EXPECT_EQ(+units[0].id, 0) << "unit keys are compared exactly";
    EXPECT_EQ(+units[0].name[0], 0);
    // The data says id 9 for all three units, yet the results are 0, 2 and 10: the key decides and
    // the given id is ignored.
    EXPECT_EQ(+units[1].id, 2);
    EXPECT_EQ(Narrow(units[1].name), "kg [A]");
    EXPECT_EQ(+units[2].id, 10);
    const MediaWeightItem& weight = model->MediaWeightTable[0];
    EXPECT_EQ(+weight.id, 258);
    EXPECT_STREQ(weight.deviceValue, "W1");
    // A slot's key is the weight's key followed by the unit's ending: "Weight64To105" and "_g_m2"
    // in slot 0. The ending depends on the slot alone, so the short key "W" gives "W_Lb_Tagx500"
    // in slot 10, and 10 is also the id of that unit in the table above.
    EXPECT_STREQ(weight.units[0].key, "Weight64To105_g_m2");
    EXPECT_STREQ(weight.units[4].key, "Weight64To105_kg_kikux1000");
    EXPECT_STREQ(weight.units[9].key, "Weight64To105_Lb_Indexx500");
    EXPECT_STREQ(model->MediaWeightTable[1].units[10].key, "W_Lb_Tagx500");
}

// The three papers differ in which optional blocks they give. A4 has them all except max, Letter
// leaves out margins and the booklet name, and UserPaper also feeds fields of the record itself.
TEST_F(TableTest, PaperItemsSplitNamesAndCopyPresentBlocks)
{
    ModelRecord* model = Build(R"(
entry "PaperSize" paper {
  item "A4" {
    name "A4" alt "A4 [210 x 297 mm]" id 9 size 2100 x 2970 margins 42 43 44 45 pdl "A4,A4FB" reversebinding 1 value3 7
    bookletbase "A5" bookletid 11 bookletpage 1480 x 2100 bookletpdl "A5,WIDEA5"
    switch Resolution { case 600 { margins 99 98 97 96 } }
  }
  item "Letter" { name "Letter" id 1 size 2159 x 2794 pdl "LETTER" bookletbase "A5" bookletid 11 bookletpage 1480 x 2100 }
  item "UserPaper" { name "Custom" id 256 size 950 x 1390 max 3300 x 4870 margins 40 40 40 40 pdl "CUSTOM" }
}
entry "OutPaperSize" outpaper { item "SameAsPaper" { name "Same" alt "Same as Paper" id 356 values 4 5 } }
)");
    ASSERT_NE(model, nullptr);
    const PaperSizeItem& a4 = model->PaperSizeTable[0];
    EXPECT_EQ(+a4.size, 1240);
    // The pdl text is split at its comma: "A4,A4FB" gives "A4" as the normal name and "A4FB" as
    // the full-bleed name. The booklet names below are split in the same way.
    EXPECT_STREQ(a4.pdlName, "A4");
    EXPECT_STREQ(a4.pdlNameFullBleed, "A4FB");
    EXPECT_EQ(Narrow(a4.nameCopy), "A4");
    EXPECT_EQ(Narrow(a4.altNameCopy), "A4 [210 x 297 mm]");
    EXPECT_EQ(+a4.width, 2100);
    EXPECT_EQ(+a4.length, 2970);
    EXPECT_EQ(+a4.marginsPresent, 1);
    EXPECT_EQ(+a4.margins[3], 45);
    // Margins inside a resolution switch are kept apart from the plain ones. Case 600 gives a
    // block that holds the resolution and its own four values, so margins[3] above is still 45.
    EXPECT_EQ(+a4.resolutionMarginsPresent, 1);
    EXPECT_EQ(+a4.resolutionMargins[0].resolution, 600);
    EXPECT_EQ(+a4.resolutionMargins[0].margins[1], 98);
    EXPECT_EQ(+a4.bindingSideReversed, 1);
    EXPECT_EQ(+a4.value3, 7);
    EXPECT_EQ(+a4.hasBookletSheet, 1);
    EXPECT_STREQ(a4.bookletBaseKey, "A5");
    EXPECT_EQ(+a4.bookletPaperId, 11);
    EXPECT_STREQ(a4.bookletPdlNameNormal, "A5");
    EXPECT_STREQ(a4.bookletPdlNameFullBleed, "WIDEA5");
    const PaperSizeItem& letter = model->PaperSizeTable[1];
    EXPECT_STREQ(letter.pdlName, "LETTER");
    EXPECT_STREQ(letter.pdlNameFullBleed, "LETTER") << "without a comma both names are the whole text";
    // Letter gives a booklet base, id and page size, but no bookletpdl. Without that name the item
    // does not count as having a booklet sheet.
    EXPECT_EQ(+letter.hasBookletSheet, 0) << "the booklet name is empty";
    EXPECT_EQ(+letter.marginsPresent, 0);
    // The item's size becomes the smallest custom size and its max the largest, in fields directly
    // on the record.
    EXPECT_EQ(+model->UserPaperMinWidth, 950);
    EXPECT_EQ(+model->UserPaperMinLength, 1390);
    EXPECT_EQ(+model->UserPaperMaxWidth, 3300);
    EXPECT_EQ(+model->UserPaperMaxLength, 4870);
    EXPECT_EQ(+model->UserPaperMargins[2], 40);
    EXPECT_EQ(+model->UserPaperResolutionMargins[0].resolution, 0) << "absent blocks are not copied";
    const OutPaperSizeItem& output = model->OutPaperSizeTable[0];
    EXPECT_EQ(+output.id, 356);
    EXPECT_EQ(Narrow(output.altNameCopy), "Same as Paper");
    EXPECT_EQ(+output.value1, 4);
    EXPECT_EQ(+output.value2, 5);
}

// Cover, page-list and insert trays are plain text items without ids. A key such as "FCover_Tray3"
// or "PPSTray3" is traced to a row of the shared tray table, and that row supplies the id.
TEST_F(TableTest, PurposeListsTakeTheirIdsFromTheTrayTable)
{
    ModelRecord* model = Build(R"(
entry "ALL_InTray" tray { item "InTray3" { id 300 device "T3" } item "NoSuchTray" { id 5 } }
entry "FCoverTray" text { item "FCover_Tray3" "Tray 3" item "fcover_manual" "Bypass" item "FCover_Unknown" "?" }
entry "PerPageListPaperSrc" text { item "PPSTray3" "Tray 3" item "PPSPITray1" "PI 1" }
entry "PIFrontCover" text { item "PIFTray2" "PI 2" }
entry "OHPIntTray" text { item "OHPInt_LCT" "LCT" }
)");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(+model->FCoverTrayTable[0].id, 300) << "\"ALL_InTray\" changed the row of InTray3";
    // "fcover_manual" is found although it is written in lower case, and its 4 comes from the tray
    // table, since the data gives no id for it. The unknown key after it gets 0.
    EXPECT_EQ(+model->FCoverTrayTable[1].id, 4);
    EXPECT_EQ(+model->FCoverTrayTable[2].id, 0);
    EXPECT_EQ(+model->FCoverTrayTable[0].flagged, 0);
    EXPECT_EQ(+model->PerPageListPaperSrcTable[0].id, 300);
    EXPECT_EQ(+model->PerPageListPaperSrcTable[1].id, 1001);
    EXPECT_EQ(+model->PIFrontCoverTable[0].id, 1002);
    EXPECT_EQ(+model->OHPIntTrayTable[0].id, 1000);
    EXPECT_EQ(+model->BCoverTrayTable, nullptr);
    // The accessor takes no model: building a record with an "ALL_InTray" entry writes into a
    // table that lies outside that record. Row 4 now holds both the id and the device value of the
    // data.
    const AllInTrayRow* rows = Mdl_AllInTrayTable();
    EXPECT_STREQ(rows[4].key, "InTray3");
    EXPECT_STREQ(rows[4].deviceValue, "T3");
}

// The id and the value are separate fields, given here as 1 and 3 so that a mix-up would show.
TEST_F(TableTest, CollateItemsHaveTwoTextsAndNoName)
{
    ModelRecord* model =
        Build(R"(entry "Collate" tray { item "CollateOn" { name "On" id 1 value 3 text1 "COLLATE" text2 "ON" } })");
    ASSERT_NE(model, nullptr);
    const CollateItem& collate = model->CollateTable[0];
    EXPECT_EQ(+collate.size, 180);
    EXPECT_EQ(+collate.id, 1);
    EXPECT_EQ(+collate.value, 3);
    EXPECT_STREQ(collate.text1, "COLLATE");
    EXPECT_STREQ(collate.text2, "ON");
}

// Building the record does not place staples or holes. Mdl_ApplyFinishPositions does so
// afterwards, choosing the positions by the item's key.
TEST_F(TableTest, FinishingPositionsFillStapleAndPunchItemsUnlessFourEdgeBinding)
{
    const char* tables = R"(
entry "Staple" option { item "TwoStaplesLeft" { id 3 } item "Custom" { id 9 } }
entry "HolePunch" option { item "threeholestop" { id 4 } }
)";
    ModelRecord* model = Build(tables);
    ASSERT_NE(model, nullptr);
    Mdl_ApplyFinishPositions(model);
    // Twelve values belong to one item, and places without a position stay 0: the first four for
    // TwoStaplesLeft, the last four for threeholestop.
    const LONG twoLeft[12] = {0, 0, 0, 0, 1, 112, 6, 112, 1, 112, 7, 113};
    const LONG threeTop[12] = {1, 114, 7, 119, 1, 114, 8, 122, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(+model->StapleTable[0].positions[i], twoLeft[i]) << i;
        // "Custom" is not a key with known positions, so its values stay 0. The punch key is found
        // although it is written in lower case.
        EXPECT_EQ(+model->StapleTable[1].positions[i], 0) << i;
        EXPECT_EQ(+model->HolePunchTable[0].positions[i], threeTop[i]) << i;
    }
    // The same two entries are built again with one setting added, so any difference in the
    // positions comes from "4Bind".
    ModelRecord* fourEdge =
        Build(std::string(tables) + "entry \"FeatureSetting\" pairs { \"BindingEdge\" = \"4Bind\" }\n");
    ASSERT_NE(fourEdge, nullptr);
    Mdl_ApplyFinishPositions(fourEdge);
    // Index 4 is the first place where TwoStaplesLeft has a value other than 0 in the first model.
    // Index 0 would be 0 in both models and prove nothing.
    EXPECT_EQ(+fourEdge->StapleTable[0].positions[4], 0);
}

}  // namespace
