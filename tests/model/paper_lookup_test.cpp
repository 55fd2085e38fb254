// Paper lookups: model papers by id, booklet sheets, the paper printed on for an output choice,
// its size, and the page geometry of a booklet sheet.
#include <gtest/gtest.h>

#include <cstring>

#include "model_fixture.h"

namespace {

// A3 is the booklet sheet of A4; A5 names Letter as its base but lacks a booklet name, so it is
// no booklet sheet; "UserPaper" is the custom size with its margins.
constexpr char kPapers[] = R"(
entry "PaperSize" paper {
  item "A3" { id 8 size 2970 x 4200 margins 42 42 42 42 bookletbase "A4" bookletid 9 bookletpage 2100 x 2970 bookletpdl "A4" }
  item "A4" { id 9 size 2100 x 2970 margins 40 40 40 40 }
  item "Letter" { id 1 size 2159 x 2794 }
  item "A5" { id 11 size 1480 x 2100 bookletbase "Letter" bookletid 1 bookletpage 1397 x 2159 }
  item "UserPaper" { id 256 size 950 x 1390 max 3300 x 4870 margins 30 31 32 33 extra 1 2 3 4
    switch Resolution { case 600 { margins 70 71 72 73 } } }
}
)";

// Some lookups take a model, others take a null first argument and a device record and use the
// library's current model. The fixture therefore installs the model built from kPapers as that
// current model, and clears the record, before each test.
class PaperLookupTest : public model_test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        model_ = UseAsLibraryModel(Build(kPapers));
        // A fatal failure in SetUp keeps the test body from running with a null model.
        ASSERT_NE(model_, nullptr);
        // Fields that a test does not set read as 0, so a test names just the ones that matter to
        // it.
        std::memset(&record_, 0, sizeof(record_));
    }
    ModelRecord* model_ = nullptr;
    OEMDEV record_;
};

TEST_F(PaperLookupTest, FindsPapersAndBookletSheets)
{
    ASSERT_NE(Mdl_FindPaperSizeItem(model_, 9), nullptr);
    EXPECT_STREQ(Mdl_FindPaperSizeItem(model_, 9)->key, "A4");
    EXPECT_EQ(Mdl_FindPaperSizeItem(model_, 999), nullptr);
    EXPECT_EQ(Mdl_FindPaperSizeItem(nullptr, 9), nullptr);
    const struct {
        LONG paper;
        SHORT sheet;
    } cases[] = {{9, 8}, {1, 0}, {8, 0}, {999, 0}, {256, 256}, {520, 520}, {0x1005, 0x1005}};
    // A4 (9) gives 8 because A3 names 9 as its booklet id. Letter (1) gives 0: A5 names it as base
    // but has no booklet name. No paper names A3 as base, and 999 is not in the model. The custom
    // ids 256 and 520 and the id 0x1005 come back unchanged.
    for (const auto& c : cases) EXPECT_EQ(Mdl_FindBookletSheetId(model_, c.paper), c.sheet) << c.paper;
}

TEST_F(PaperLookupTest, ResolvesTheOutputPaper)
{
    const struct {
        SHORT paper, output, printed;
    } cases[] = {{9, 356, 9}, {9, 357, 9}, {9, 358, 8}, {1, 358, 1}, {9, 8, 8}, {256, 358, 256}};
    // With output 358, paper 9 goes to its booklet sheet 8, while paper 1 has no such sheet and
    // stays 1. Outputs 356 and 357 keep the paper, and a paper id such as 8 is used as given.
    for (const auto& c : cases)
        EXPECT_EQ(Mdl_ResolveOutputPaperId(model_, c.paper, c.output), c.printed) << c.paper << "/" << c.output;
}

TEST_F(PaperLookupTest, OutputPaperSize)
{
    struct Case {
        const char* what;
        SHORT paper, output;
        BOOL result;
        LONG width, length;
    };
    // For the custom paper of 2100 x 2970 with output 358, the sheet holds two pages side by side:
    // the width becomes the page length, 2970, and the length twice the page width, 4200.
    const Case cases[] = {
        {"custom, two pages side by side", 256, 358, TRUE, 2970, 4200},
        {"custom as output", 9, 256, TRUE, 1000, 1500},
        {"model paper without booklet sheet: not doubled", 1, 358, TRUE, 2159, 2794},
        {"model paper, its booklet sheet", 9, 358, TRUE, 2970, 4200},
        {"server form chosen as output", 0x1003, 0x1005, TRUE, 2000, 3000},
        {"server form of the document", 0x1003, 356, TRUE, 1800, 2500},
        {"paper the model lacks", 999, 356, FALSE, 0, 0},
    };
    // The four sizes all differ, so a wrong result shows which field was read.
    record_.sizInUserDefPaperMM = {2100, 2970};
    record_.sizOutUserDefPaperMM = {1000, 1500};
    record_.sizOutPaper = {2000, 3000};
    record_.sizServerPaper = {1800, 2500};
    for (const Case& c : cases) {
        record_.nPaperSize = c.paper;
        record_.nOutPaperSize = c.output;
        // Cleared for each case, so the failing case can expect 0 x 0 and no size is carried over
        // from the case before.
        LONG size[2] = {};
        EXPECT_EQ(Mdl_GetOutputPaperSize(nullptr, &record_, size), c.result) << c.what;
        EXPECT_EQ(size[0], c.width) << c.what;
        EXPECT_EQ(size[1], c.length) << c.what;
    }
}

TEST_F(PaperLookupTest, BookletGeometryOfModelAndCustomSheets)
{
    BookletPageGeometry geometry{};
    // For a sheet from the model, the page size is the item's bookletpage and the margins are
    // those of the sheet item, A3.
    ASSERT_TRUE(Mdl_FillBookletPageGeometry(model_, 8, FALSE, &record_, nullptr, nullptr, &geometry));
    EXPECT_EQ(+geometry.pageWidth, 2100);
    EXPECT_EQ(+geometry.pageLength, 2970);
    EXPECT_EQ(+geometry.margins[0], 42);
    EXPECT_EQ(+geometry.marginsPresent, 1);
    // A custom sheet holds two pages across its length (signed division).
    record_.sizPaper = {2970, 4201};
    record_.sizOutPaper = {3000, 4000};
    // With FALSE the sheet is sizPaper, 2970 x 4201. The page width is half the length, 4201 / 2 =
    // 2100 with the remainder dropped, and the page length is the sheet's width, 2970.
    ASSERT_TRUE(Mdl_FillBookletPageGeometry(model_, 256, FALSE, &record_, nullptr, nullptr, &geometry));
    EXPECT_EQ(+geometry.pageWidth, 2100);
    EXPECT_EQ(+geometry.pageLength, 2970);
    EXPECT_EQ(+geometry.margins[3], 33) << "margins of the custom-size item";
    EXPECT_EQ(+geometry.resolutionMargins[0].margins[0], 70);
    EXPECT_EQ(+geometry.extraValues[2], 3);
    // With TRUE the sheet is sizOutPaper, 3000 x 4000, which gives a page width of 4000 / 2 =
    // 2000.
    ASSERT_TRUE(Mdl_FillBookletPageGeometry(model_, 520, TRUE, &record_, nullptr, nullptr, &geometry));
    EXPECT_EQ(+geometry.pageWidth, 2000);
    EXPECT_TRUE(Mdl_FillBookletPageGeometry(model_, 8, FALSE, &record_, nullptr, nullptr, nullptr)) << "checks only";
    // A paper without booklet sheet: FALSE, and the output is cleared.
    std::memset(&geometry, 0xAB, sizeof(geometry));
    // A5 has a booklet base but no booklet name, so the call fails. The bytes set to 0xAB
    // beforehand make it visible that the output is cleared on failure, too.
    EXPECT_FALSE(Mdl_FillBookletPageGeometry(model_, 11, FALSE, &record_, nullptr, nullptr, &geometry));
    EXPECT_EQ(+geometry.pageWidth, 0);
    EXPECT_EQ(+geometry.extraValuesPresent, 0);
}

TEST_F(PaperLookupTest, CustomBookletNeedsTheCustomSizeItem)
{
    ModelRecord* model = Build(R"(entry "PaperSize" paper { item "A4" { id 9 size 2100 x 2970 } })");
    BookletPageGeometry geometry{};
    // The margins of a custom sheet come from the model's item with id 256. This model has just
    // A4, so the call fails.
    EXPECT_FALSE(Mdl_FillBookletPageGeometry(model, 256, FALSE, &record_, nullptr, nullptr, &geometry));
}

// The steps build on each other: each changes one field and keeps the earlier ones, so their order
// matters.
TEST_F(PaperLookupTest, BookletGeometryOnlyForBookletRecords)
{
    BookletPageGeometry geometry{};
    record_.nPaperSize = 9;
    record_.nOutPaperSize = 358;
    EXPECT_FALSE(Mdl_GetBookletPageGeometry(nullptr, &record_, nullptr, nullptr, &geometry)) << "no booklet at all";
    record_.nDuplex = 3;
    ASSERT_TRUE(Mdl_GetBookletPageGeometry(nullptr, &record_, nullptr, nullptr, &geometry)) << "printer-made booklet";
    EXPECT_EQ(+geometry.pageWidth, 2100);
    // This changes the installed model itself. SetUp builds a new one for the next test.
    model_->BookletPrint = 1;
    EXPECT_FALSE(Mdl_GetBookletPageGeometry(nullptr, &record_, nullptr, nullptr, &geometry)) << "driver-made booklet";
    record_.bMusenToji = 1;
    EXPECT_TRUE(Mdl_GetBookletPageGeometry(nullptr, &record_, nullptr, nullptr, &geometry)) << "adhesive binding";
    // With 356 the sheet is A4 itself and not A3. The call fails although the binding field set
    // above still asks for a booklet.
    record_.nOutPaperSize = 356;
    EXPECT_FALSE(Mdl_GetBookletPageGeometry(nullptr, &record_, nullptr, nullptr, &geometry))
        << "A4 itself has no booklet sheet";
}

}  // namespace
