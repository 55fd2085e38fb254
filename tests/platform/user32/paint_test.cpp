// The painting primitives controls draw with: edges in the system colours, fills by system colour
// index, formatted text (measure, centre, break, prefix, ellipsis), focus rectangles and frame
// controls, each on a small surface.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "gdi32/surface_dc.h"
#include "win/user32_paint.h"

namespace {

using platform::gdi::SurfacePixel;

uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

struct Canvas {
    Canvas(int width, int height)
        : surface(platform::gdi::MakePixelSurface(width, height)),
          dc(platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, width, height}))
    {
        font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
        SelectObject(dc, font);
    }
    ~Canvas()
    {
        DeleteDC(dc);
        DeleteObject(font);
    }
    uint32_t At(int x, int y) const { return SurfacePixel(*surface, x, y); }
    std::shared_ptr<platform::gdi::PixelSurface> surface;
    HDC dc;
    HFONT font;
};

TEST(PaintTest, EdgesTakeTheirColoursFromLightAtTheTopLeft)
{
    struct Case {
        const char* name;
        UINT edge;
        int outerTop, innerTop, innerBottom, outerBottom;
    };
    const Case cases[] = {
        {"raised", EDGE_RAISED, COLOR_3DLIGHT, COLOR_3DHILIGHT, COLOR_3DSHADOW, COLOR_3DDKSHADOW},
        {"sunken", EDGE_SUNKEN, COLOR_3DSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT, COLOR_3DHILIGHT},
        {"etched", EDGE_ETCHED, COLOR_3DSHADOW, COLOR_3DHILIGHT, COLOR_3DSHADOW, COLOR_3DHILIGHT},
    };
    for (const Case& c : cases) {
        Canvas canvas(12, 12);
        RECT r{0, 0, 10, 10};
        ASSERT_TRUE(DrawEdge(canvas.dc, &r, c.edge, BF_RECT | BF_ADJUST | BF_MIDDLE)) << c.name;
        EXPECT_EQ(canvas.At(5, 0), Rgb(GetSysColor(c.outerTop))) << c.name;
        EXPECT_EQ(canvas.At(0, 5), Rgb(GetSysColor(c.outerTop))) << c.name;
        EXPECT_EQ(canvas.At(5, 1), Rgb(GetSysColor(c.innerTop))) << c.name;
        EXPECT_EQ(canvas.At(5, 8), Rgb(GetSysColor(c.innerBottom))) << c.name;
        EXPECT_EQ(canvas.At(9, 5), Rgb(GetSysColor(c.outerBottom))) << c.name;
        EXPECT_EQ(canvas.At(5, 5), Rgb(GetSysColor(COLOR_3DFACE))) << c.name;
        EXPECT_EQ(canvas.At(10, 5), 0xFFFFFFu) << c.name;
        EXPECT_TRUE(EqualRect(&r, std::array<RECT, 1>{RECT{2, 2, 8, 8}}.data())) << c.name;
    }
}

TEST(PaintTest, FillRectTakesASystemColourIndexPlusOneAsItsBrush)
{
    Canvas canvas(8, 8);
    RECT r{2, 2, 6, 6};
    ASSERT_TRUE(FillRect(canvas.dc, &r, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_HIGHLIGHT + 1))));
    EXPECT_EQ(canvas.At(2, 2), Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(canvas.At(5, 5), Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(canvas.At(6, 6), 0xFFFFFFu);
    // System brushes belong to the system.
    DeleteObject(GetSysColorBrush(COLOR_HIGHLIGHT));
    EXPECT_EQ(GetObjectType(GetSysColorBrush(COLOR_HIGHLIGHT)), OBJ_BRUSH);
}

TEST(PaintTest, DrawTextMeasuresBreaksAndTakesPrefixes)
{
    Canvas canvas(200, 100);
    TEXTMETRICW metrics{};
    GetTextMetricsW(canvas.dc, &metrics);
    auto extent = [&](const std::u16string& text) {
        SIZE size{};
        GetTextExtentPoint32W(canvas.dc, text.data(), static_cast<int>(text.size()), &size);
        return size.cx;
    };
    struct Case {
        const char* name;
        std::u16string text;
        UINT format;
        LONG width;  // of the rectangle given
        LONG expectedRight, expectedBottom;
    };
    const Case cases[] = {
        {"single line", u"Paper Size", DT_SINGLELINE, 200, extent(u"Paper Size"), metrics.tmHeight},
        {"prefix removed", u"&Print", DT_SINGLELINE, 200, extent(u"Print"), metrics.tmHeight},
        {"double ampersand", u"A&&B", DT_SINGLELINE, 200, extent(u"A&B"), metrics.tmHeight},
        {"no prefix", u"A&B", DT_SINGLELINE | DT_NOPREFIX, 200, extent(u"A&B"), metrics.tmHeight},
        {"line end", u"One\r\nTwo", 0, 200, extent(u"One"), 2 * metrics.tmHeight},
        {"word break", u"Staple and punch", DT_WORDBREAK, extent(u"Staple and") + 2, extent(u"Staple and"),
         2 * metrics.tmHeight},
    };
    for (const Case& c : cases) {
        RECT r{0, 0, c.width, 0};
        const int height = DrawTextW(canvas.dc, c.text.data(), -1, &r, c.format | DT_CALCRECT);
        EXPECT_EQ(height, c.expectedBottom) << c.name;
        EXPECT_EQ(r.right, c.expectedRight) << c.name;
        EXPECT_EQ(r.bottom, c.expectedBottom) << c.name;
    }
}

TEST(PaintTest, DrawTextCentresAndUnderlinesTheAccessKey)
{
    Canvas canvas(100, 40);
    SetBkMode(canvas.dc, TRANSPARENT);
    RECT r{0, 0, 100, 40};
    ASSERT_GT(DrawTextW(canvas.dc, u"&OK", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 0);
    RECT ink{100, 40, 0, 0};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (canvas.At(x, y) != 0xFFFFFF) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.top = std::min<LONG>(ink.top, y);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
    ASSERT_LT(ink.left, ink.right);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 50, 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 20, 4);
    // The underline under "O": a full row of ink below the letters' baseline.
    TEXTMETRICW metrics{};
    GetTextMetricsW(canvas.dc, &metrics);
    const int top = (40 - metrics.tmHeight) / 2;
    int inked = 0;
    for (int x = ink.left; x < ink.right; ++x) inked += canvas.At(x, top + metrics.tmAscent + 1) != 0xFFFFFF;
    EXPECT_GE(inked, 5);
}

TEST(PaintTest, FocusRectangleDrawnTwiceLeavesNoTrace)
{
    Canvas canvas(20, 20);
    RECT area{0, 0, 20, 20};
    FillRect(canvas.dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    const std::vector<uint32_t> before = platform::gdi::SurfacePixels(*canvas.surface);
    RECT focus{3, 3, 15, 12};
    ASSERT_TRUE(DrawFocusRect(canvas.dc, &focus));
    EXPECT_NE(platform::gdi::SurfacePixels(*canvas.surface), before);
    EXPECT_NE(canvas.At(3, 3), canvas.At(4, 3)) << "dotted";
    EXPECT_EQ(canvas.At(8, 8), Rgb(GetSysColor(COLOR_BTNFACE))) << "inside untouched";
    ASSERT_TRUE(DrawFocusRect(canvas.dc, &focus));
    EXPECT_EQ(platform::gdi::SurfacePixels(*canvas.surface), before);
}

TEST(PaintTest, FrameControlsShowTheirState)
{
    auto inkOf = [](UINT type, UINT state) {
        Canvas canvas(16, 16);
        RECT r{0, 0, 13, 13};
        EXPECT_TRUE(DrawFrameControl(canvas.dc, &r, type, state));
        return platform::gdi::SurfacePixels(*canvas.surface);
    };
    EXPECT_NE(inkOf(DFC_BUTTON, DFCS_BUTTONCHECK), inkOf(DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
    EXPECT_NE(inkOf(DFC_BUTTON, DFCS_BUTTONRADIO), inkOf(DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED));
    EXPECT_NE(inkOf(DFC_BUTTON, DFCS_BUTTONPUSH), inkOf(DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED));
    EXPECT_NE(inkOf(DFC_SCROLL, DFCS_SCROLLUP), inkOf(DFC_SCROLL, DFCS_SCROLLDOWN));
    Canvas canvas(4, 4);
    RECT r{0, 0, 4, 4};
    EXPECT_FALSE(DrawFrameControl(canvas.dc, &r, 99, 0));
}

TEST(PaintTest, IconsDrawTheirPictureThroughTheirMask)
{
    // A 2 x 1 icon: the left pixel is the picture (red), the right one shows the background.
    const BYTE maskBits[2] = {0x40, 0x00};  // 0 then 1
    HBITMAP mask = CreateBitmap(2, 1, 1, 1, maskBits);
    const DWORD colorBits[2] = {0x00FF0000, 0x00000000};
    HBITMAP color = CreateBitmap(2, 1, 1, 32, colorBits);
    ICONINFO info{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    DeleteObject(mask);
    DeleteObject(color);

    Canvas canvas(8, 4);
    RECT area{0, 0, 8, 4};
    FillRect(canvas.dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    // The context's text colours do not colour the mask.
    SetTextColor(canvas.dc, RGB(0, 0, 160));
    SetBkColor(canvas.dc, RGB(0, 255, 0));
    ASSERT_TRUE(DrawIconEx(canvas.dc, 2, 1, icon, 4, 2, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(canvas.At(2, 1), 0xFF0000u);
    EXPECT_EQ(canvas.At(3, 2), 0xFF0000u);
    EXPECT_EQ(canvas.At(4, 1), Rgb(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(canvas.At(5, 2), Rgb(GetSysColor(COLOR_BTNFACE)));

    ICONINFO back{};
    ASSERT_TRUE(GetIconInfo(icon, &back));
    BITMAP described{};
    GetObjectW(back.hbmMask, sizeof described, &described);
    EXPECT_EQ(described.bmWidth, 2);
    DeleteObject(back.hbmMask);
    DeleteObject(back.hbmColor);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
}

TEST(PaintTest, SystemIconsAreDrawnAndStay)
{
    HICON hand = LoadIconW(nullptr, IDI_HAND);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(LoadIconW(nullptr, IDI_HAND), hand);
    Canvas canvas(40, 40);
    ASSERT_TRUE(DrawIcon(canvas.dc, 4, 4, hand));
    EXPECT_EQ(canvas.At(20, 8), 0xDC2828u);  // the red disc
    EXPECT_EQ(canvas.At(1, 1), 0xFFFFFFu);   // outside the disc
    EXPECT_TRUE(DestroyIcon(hand));
    EXPECT_TRUE(DrawIcon(canvas.dc, 4, 4, hand));
}

}  // namespace
