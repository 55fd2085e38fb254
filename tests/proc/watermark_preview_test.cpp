// The watermark preview: the paper fitted into the control, the angle tables, the text origin of
// a turned copy, the tiling grid, the preview grey, and the watermark drawn on a page bitmap where
// its position puts it.
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "proc_fixture.h"
#include "ui/ui_watermarks.h"
#include "win/gdi32.h"

namespace {

WatermarkInfo Mark(std::u16string_view text, WORD size)
{
    WatermarkInfo mark{};
    std::memcpy(mark.szWmkStr, text.data(), std::min<size_t>(text.size(), 128) * sizeof(WCHAR));
    std::memcpy(mark.szFontName, u"Arial", 5 * sizeof(WCHAR));
    mark.nStyle = 3;
    mark.wSize = size;
    mark.wFrame = 1;
    return mark;
}

TEST(WatermarkPreviewTest, ThePaperFillsEightTenthsOfTheControlByItsLongerSideAndIsCentred)
{
    struct Case {
        RECT client;
        LONG w, h;
        RECT expected;
    };
    const Case cases[] = {
        {{0, 0, 100, 250}, 1000, 2000, {0, 25, 100, 225}},   // portrait: by the length, 200 of 250
        {{0, 0, 250, 100}, 2000, 1000, {25, 0, 225, 100}},   // landscape: by the width
        {{0, 0, 300, 300}, 500, 500, {30, 30, 270, 270}},    // square: by the width
        {{0, 0, 100, 300}, 2000, 1000, {10, 130, 90, 170}},  // landscape in a tall control
    };
    for (const Case& c : cases) {
        const RECT r = Wm_FitPreviewPaper(c.client, c.w, c.h);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(WatermarkPreviewTest, AnglesComeFromTruncatedTables)
{
    struct Case {
        LONG angle, cosine, sine;
    };
    const Case cases[] = {{0, 10000, 0},
                          {90, 0, 10000},
                          {-90, 0, -10000},
                          {45, 7071, 7071},
                          {-45, 7071, -7071},
                          {180, -10000, 0},
                          {-180, -10000, 0},
                          {30, 8660, 5000},
                          {150, -8660, 5000},  // sin 30 is 0.5 exactly
                          // the extremes of a stored angle: 127 and -128 degrees
                          {std::numeric_limits<LONG>::max(), -6018, 7986},
                          {std::numeric_limits<LONG>::min(), -6156, -7880}};
    for (const Case& c : cases) {
        LONG cosine = 1, sine = 1;
        Wm_AngleCosSin(c.angle, &cosine, &sine);
        EXPECT_EQ(cosine, c.cosine) << c.angle;
        EXPECT_EQ(sine, c.sine) << c.angle;
    }
    // A text 100 wide and 20 high turned by 45 degrees starts left of and below its centre: it rises.
    const POINT origin = Wm_CopyOrigin(0, 0, 100, 20, 45);
    EXPECT_EQ(origin.x, -42);
    EXPECT_EQ(origin.y, 28);
    const POINT flat = Wm_CopyOrigin(200, 150, 100, 20, 0);
    EXPECT_EQ(flat.x, 150);
    EXPECT_EQ(flat.y, 140);
    const POINT half = Wm_CopyOrigin(0, 0, 100, 20, -180);
    const POINT other = Wm_CopyOrigin(0, 0, 100, 20, 180);
    EXPECT_EQ(half.x, other.x);
    EXPECT_EQ(half.y, other.y);
}

TEST(WatermarkPreviewTest, TransparentTextIsLighterAndEveryColourShowsGrey)
{
    struct Case {
        COLORREF colour;
        BOOL transparent;
        COLORREF expected;
    };
    const Case cases[] = {
        {0x000000, TRUE, 125 * 0x010101u},  {0xFFFFFF, TRUE, 252 * 0x010101u}, {0x000000, FALSE, 0},
        {0x0000FF, FALSE, 76 * 0x010101u},  // pure red: 30 x 255 / 100
        {0x808080, FALSE, 128 * 0x010101u},
    };
    for (const Case& c : cases) EXPECT_EQ(Wm_PreviewTextColour(c.colour, c.transparent), c.expected) << c.colour;
}

TEST(WatermarkPreviewTest, RepeatedCopiesFormAGridThroughTheSingleCopyCoveringThePage)
{
    WatermarkInfo mark = Mark(u"X", 40);
    // A text 100 x 20 without a frame: rows 20 + 20 apart, columns 100 + 20 apart.
    WatermarkTile tiles[100];
    const int count = Wm_TileCentres(mark, 100, 20, 400, 300, tiles, 100);
    ASSERT_EQ(count, 45);  // rows -10 .. 310, columns -40 .. 440
    EXPECT_EQ(tiles[0].x, -40);
    EXPECT_EQ(tiles[0].y, -10);
    EXPECT_EQ(tiles[1].x, 80);
    EXPECT_EQ(tiles[5].y, 30);
    bool throughCentre = false;
    for (int i = 0; i < count; ++i) throughCentre |= tiles[i].x == 200 && tiles[i].y == 150;
    EXPECT_TRUE(throughCentre);
    EXPECT_EQ(tiles[count - 1].x, 440);
    EXPECT_EQ(tiles[count - 1].y, 310);

    // Moved right by 50% of a column and framed: the grid follows, pitches grow by the frame.
    mark.ptWmkPos.x = 50;
    mark.wFrame = 3;
    const int framed = Wm_TileCentres(mark, 100, 20, 400, 300, tiles, 100);
    // m = trunc(40 x 0.65) = 26, l = trunc(120 x 0.65) = 78: rows 72 apart, columns 176 apart.
    ASSERT_GT(framed, 2);
    EXPECT_EQ(tiles[1].x - tiles[0].x, 176);
    EXPECT_EQ((200 + 88 - tiles[0].x) % 176, 0);
}

class WatermarkPageTest : public proc_test::ProcTest {
protected:
    // The box of the pixels a watermark leaves on a white page of 400 x 300, and whether a pixel
    // of exactly `grey` is among them.
    struct Ink {
        LONG left = 400, top = 300, right = -1, bottom = -1;
        bool greyFound = false;
    };
    Ink Draw(const WatermarkInfo& mark, BYTE grey)
    {
        HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        HDC dc = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 400;
        info.bmiHeader.biHeight = -300;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        SelectObject(dc, bitmap);
        std::memset(bits, 0xFF, 400 * 300 * 4);
        WatermarkPreview preview{};
        Wm_SetPreviewFromRecord(&preview, &mark);
        EXPECT_TRUE(Wm_DrawWatermarkOnPage(dc, &preview, mark, 400, 300));
        Ink ink;
        const auto* pixels = static_cast<const BYTE*>(bits);
        for (LONG y = 0; y < 300; ++y)
            for (LONG x = 0; x < 400; ++x) {
                const BYTE* p = pixels + (y * 400 + x) * 4;
                if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) continue;
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::max(ink.bottom, y);
                ink.greyFound |= p[0] == grey && p[1] == grey && p[2] == grey;
            }
        DeleteDC(dc);
        DeleteObject(bitmap);
        DeleteDC(screen);
        return ink;
    }
};

TEST_F(WatermarkPageTest, ThePositionPutsTheTextCentreWhereItSays)
{
    struct Case {
        LONG x, y;
        LONG centreX, centreY;  // page points
    };
    const Case cases[] = {{0, 0, 200, 150}, {100, 100, 400, 0}, {-100, -100, 0, 300}, {50, 0, 300, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        WatermarkInfo mark = Mark(u"HH", 40);
        mark.ptWmkPos.x = c.x;
        mark.ptWmkPos.y = c.y;
        const Ink ink = Draw(mark, 0);
        ASSERT_GE(ink.right, 0);
        // The ink lies around the centre (a corner centre leaves only the quarter on the page);
        // the glyphs' side bearings may keep it a few points off the edge.
        EXPECT_LE(ink.left, c.centreX + 3);
        EXPECT_GE(ink.right + 4, std::min<LONG>(c.centreX, 399));
        EXPECT_LE(ink.top, std::max<LONG>(c.centreY, 0) + 3);
        EXPECT_GE(ink.bottom + 4, std::min<LONG>(c.centreY, 299));
        EXPECT_LT(std::labs((ink.left + ink.right) / 2 - c.centreX), c.x == 0 ? 4 : 60);
    }
}

TEST_F(WatermarkPageTest, TransparentBlackDrawsGrey125AndWhiteGrey252)
{
    for (const auto& [colour, grey] : {std::pair<COLORREF, BYTE>{0x000000, 125}, {0xFFFFFF, 252}}) {
        WatermarkInfo mark = Mark(u"HHH", 60);
        mark.crColor = colour;
        mark.bBkGrnd = 1;
        EXPECT_TRUE(Draw(mark, grey).greyFound) << colour;
    }
}

TEST_F(WatermarkPageTest, ALongTextIsCentredByItsFirst63Characters)
{
    WatermarkPreview preview{};
    const std::u16string text(100, u'W');
    WatermarkInfo mark = Mark(text, 10);
    Wm_SetPreviewFromRecord(&preview, &mark);
    EXPECT_EQ(std::u16string(preview.text).size(), 63u);
    // The font follows the record: bold by style 3, the size in points, the angle in tenths.
    mark.nAngle = -45;
    mark.nStyle = 2;
    Wm_SetPreviewFromRecord(&preview, &mark);
    EXPECT_EQ(preview.font.lfWeight, 400);
    EXPECT_EQ(preview.font.lfItalic, 1);
    EXPECT_EQ(preview.font.lfHeight, 10);
    EXPECT_EQ(preview.font.lfEscapement, -450);
    EXPECT_EQ(std::u16string(preview.font.lfFaceName), u"Arial");
    Wm_SetPreviewStyle(&preview, 3);
    EXPECT_EQ(preview.font.lfWeight, 700);
    EXPECT_EQ(preview.font.lfItalic, 0);
}

}  // namespace
