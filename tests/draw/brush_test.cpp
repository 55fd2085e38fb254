// Brushes: realization kinds, hatch patterns defined once per change, raster patterns, print
// with black requests, and the page-content marks of hatch fills.
#include <algorithm>

#include "draw_fixture.h"

namespace draw_test {
namespace {

using Names = std::vector<std::string>;
using BrushTest = DrawTest;

TEST_F(BrushTest, SolidKindFollowsLuminance)
{
    struct Case {
        DWORD color;
        SHORT kind;
    };
    XlDraw draw = Draw();
    for (const Case c : {Case{0x000000, 1}, Case{0x080808, 11}, Case{0x070707, 1}, Case{0xFFFFFF, 11}}) {
        RealizedBrush brush{};
        const BrushDesc desc{0, 0, c.color, 0, 0};
        Xl_InitRealizedBrush(draw, desc, &brush);
        EXPECT_EQ(brush.kind, c.kind) << std::hex << c.color;
    }
    EXPECT_EQ(Xl_InitRealizedBrush(draw, BrushDesc{}, nullptr), 56u);
}

// A brush whose realization is a hatch of given colours.
struct HatchBrush {
    BRUSHOBJ bo{0xFFFFFFFF, nullptr, 0};
    RealizedBrush record{};
};

TEST_F(BrushTest, HatchIsDefinedOnceAndRedefinedWhenItsColourChanges)
{
    XlDraw draw = Draw();
    HatchBrush hatch;
    hatch.bo.pvRbrush = &hatch.record;
    const BrushDesc desc{5, 2, 0x0000FF, 2, 0xFFFFFF};
    Xl_InitRealizedBrush(draw, desc, &hatch.record);
    EXPECT_EQ(hatch.record.hatchStyle, 4) << "HS_FDIAGONAL";
    Xl_SelectBrush(draw, &hatch.bo, 0);
    Names first = TakeNames();
    EXPECT_EQ(first,
              (Names{"SetColorSpace", "BeginRastPattern", "ReadRastPattern", "EndRastPattern", "SetBrushSource"}));

    Xl_InitRealizedBrush(draw, desc, &hatch.record);  // the same hatch realized again
    Xl_SelectBrush(draw, &hatch.bo, 0);
    EXPECT_EQ(TakeNames(), (Names{"SetBrushSource"})) << "the defined pattern is only selected";

    const BrushDesc green{5, 2, 0x00FF00, 2, 0xFFFFFF};
    Xl_InitRealizedBrush(draw, green, &hatch.record);
    Xl_SelectBrush(draw, &hatch.bo, 0);
    Names third = TakeNames();
    EXPECT_EQ(third.size(), first.size()) << "a new colour defines the pattern again";
}

// "SaveBlankPaper": a fill with a hatch that has ink is content of the page.
TEST_F(BrushTest, HatchFillWithInkMarksThePage)
{
    host.settings.bStopBlankPaper = 1;
    drawHost.settings.bStopBlankPaper = 1;
    XlDraw draw = Draw();
    HatchBrush hatch;
    hatch.bo.pvRbrush = &hatch.record;
    Xl_InitRealizedBrush(draw, BrushDesc{5, 2, 0x000000, 0, 0xFFFFFF}, &hatch.record);
    Xl_SelectBrush(draw, &hatch.bo, 0);
    Xl_WriteSetPenSource(xl, nullptr, true);
    const XlBox16 box{0, 0, 100, 100};
    Xl_WriteRectangle(xl, &box);
    EXPECT_NE(xl.dwPageContent, 0u);

    // An all-white hatch is not.
    xl.dwPageContent = 0;
    Xl_InitRealizedBrush(draw, BrushDesc{6, 2, 0xFFFFFF, 0, 0xFFFFFF}, &hatch.record);
    Xl_SelectBrush(draw, &hatch.bo, 0);
    Xl_WriteRectangle(xl, &box);
    EXPECT_EQ(xl.dwPageContent, 0u);
}

TEST_F(BrushTest, PrintWithBlackRequests)
{
    struct Case {
        BYTE colorMode;
        BYTE nPrintBlack;
        DWORD request;
        bool applies;
    };
    const Case cases[] = {
        {1, 1, 1, true}, {1, 1, 0, false}, {1, 2, 1, false}, {1, 2, 3, true}, {2, 1, 1, false},
    };
    for (const Case& c : cases) {
        drawHost.settings.bPrintBlack = 1;
        drawHost.settings.nColorMode = c.colorMode;
        drawHost.settings.nPrintBlack = c.nPrintBlack;
        XlDraw draw = Draw();
        EXPECT_EQ(Xl_PrintWithBlackRequested(draw, c.request), c.applies)
            << "mode " << int(c.colorMode) << " nPrintBlack " << int(c.nPrintBlack) << " request " << c.request;
    }
}

TEST_F(BrushTest, SolidColoursAndTheNullBrush)
{
    XlDraw draw = Draw();
    BRUSHOBJ red{0x0000FF, nullptr, 0};
    Xl_SelectBrush(draw, &red, 0);
    const auto ops = TakeOperations();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].Describe(), "SetBrushSource RGBColor=ubyte_array:[255,0,0]");

    BRUSHOBJ beyond{0x01000000, nullptr, 0};
    Xl_SelectBrush(draw, &beyond, 0);
    EXPECT_EQ(TakeNames(), (Names{"SetBrushSource"}));
    EXPECT_EQ(xl.gs.bBrushKind, XlKind::Null);
    EXPECT_EQ(Xl_SelectBrush(draw, nullptr, 0), 0);
}

// A raster-pattern brush of 24 bits, 4 x 2 pixels, as DrvRealizeBrush stores it.
struct PatternBrush {
    BRUSHOBJ bo{0xFFFFFFFF, nullptr, 0};
    alignas(RealizedBrush) BYTE bytes[56 + 2 * 12]{};
    RealizedBrush& record() { return *reinterpret_cast<RealizedBrush*>(bytes); }
};

TEST_F(BrushTest, RasterPatternIsDeltaRowRowsAndOf24BitsHasNoColourSpace)
{
    XlDraw draw = Draw();
    PatternBrush pattern;
    pattern.bo.pvRbrush = pattern.bytes;
    Xl_InitRealizedBrush(draw, BrushDesc{9, 3, 0, 0, 0}, &pattern.record());
    pattern.record().width = 4;
    pattern.record().height = 2;
    pattern.record().format = 5;
    pattern.record().flags = kBrushTopDown;
    for (int i = 0; i < 12; ++i) pattern.bytes[56 + i] = BYTE(i * 20);
    for (int i = 0; i < 12; ++i) pattern.bytes[56 + 12 + i] = BYTE(255 - i);
    ASSERT_EQ(Xl_SelectBrush(draw, &pattern.bo, 0), 1);
    const auto ops = TakeOperations();
    Names names;
    for (const auto& op : ops) names.push_back(op.Name());
    EXPECT_EQ(names, (Names{"BeginRastPattern", "ReadRastPattern", "EndRastPattern", "SetBrushSource"}));
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[1].Number("CompressMode"), 3);
    std::string error;
    auto rows = pclxl::DecodeDeltaRowBlock(ops[1].data, 12, 2, Bytes(12, 0), error);
    ASSERT_TRUE(rows) << error;
    EXPECT_EQ((*rows)[0], Bytes(pattern.bytes + 56, pattern.bytes + 68));
    EXPECT_EQ((*rows)[1], Bytes(pattern.bytes + 68, pattern.bytes + 80));
}

// With "SaveBlankPaper" on, a raster pattern whose rows are all white makes fills with its id
// blank. The id belongs to whatever was defined under it last: an inked hatch defined later
// under the same id, on the same page or after a page boundary, puts its fill on the page.
TEST_F(BrushTest, HatchWithInkUnderTheIdOfAWhitePatternMarksThePage)
{
    host.settings.bStopBlankPaper = 1;
    drawHost.settings.bStopBlankPaper = 1;
    const XlBox16 box{0, 0, 100, 100};
    for (const bool nextPage : {false, true}) {
        SCOPED_TRACE(nextPage ? "after a page boundary" : "on the same page");
        Xl_ResetGraphicsState(xl, false);
        XlDraw draw = Draw();
        PatternBrush white;
        white.bo.pvRbrush = white.bytes;
        Xl_InitRealizedBrush(draw, BrushDesc{7, 3, 0, 0, 0}, &white.record());
        white.record().width = 4;
        white.record().height = 2;
        white.record().format = 5;
        white.record().flags = kBrushTopDown;
        std::fill(white.bytes + 56, white.bytes + 80, BYTE{0xFF});
        ASSERT_EQ(Xl_SelectBrush(draw, &white.bo, 0), 1);
        Xl_WriteSetPenSource(xl, nullptr, true);
        xl.dwPageContent = 0;
        Xl_WriteRectangle(xl, &box);
        ASSERT_EQ(xl.dwPageContent, 0u) << "the white pattern's fill is blank";

        if (nextPage) Xl_ResetGraphicsState(xl, false);
        HatchBrush hatch;
        hatch.bo.pvRbrush = &hatch.record;
        Xl_InitRealizedBrush(draw, BrushDesc{7, 2, 0x000000, 0, 0xFFFFFF}, &hatch.record);
        Xl_SelectBrush(draw, &hatch.bo, 0);
        Xl_WriteSetPenSource(xl, nullptr, true);
        xl.dwPageContent = 0;
        Xl_WriteRectangle(xl, &box);
        EXPECT_EQ(xl.dwPageContent, DWORD(XlContent::Rectangle)) << "the black hatch prints";
    }
}

}  // namespace
}  // namespace draw_test
