// Palettes on the display: it is a true-colour device, so a context keeps the palette selected
// into it and hands back the one before (the default palette at first), realizing maps nothing,
// and colours are drawn as asked whatever palette is selected.
#include <gtest/gtest.h>

#include "gdi32/surface_dc.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

namespace {

HPALETTE TwoColourPalette()
{
    struct {
        WORD version = 0x300;
        WORD count = 2;
        PALETTEENTRY entries[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } logical;
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
}

TEST(Palette, TheTrueColourDisplaySaysItHasNoPalette)
{
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 0);
    EXPECT_GE(GetDeviceCaps(screen, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), -1);
    DeleteDC(screen);
}

TEST(Palette, SelectingHandsBackThePaletteBeforeAndRealizingMapsNothing)
{
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HPALETTE palette = TwoColourPalette();
    ASSERT_NE(palette, nullptr);
    HPALETTE standard = reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(GetPaletteEntries(standard, 0, 0, nullptr), 20u);
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), standard);
    EXPECT_EQ(RealizePalette(dc), 0u);
    EXPECT_EQ(SelectPalette(dc, standard, FALSE), palette);
    EXPECT_TRUE(DeleteObject(palette));
    // Not a palette, not a context.
    EXPECT_EQ(SelectPalette(dc, reinterpret_cast<HPALETTE>(GetStockObject(WHITE_BRUSH)), FALSE), nullptr);
    EXPECT_EQ(SelectPalette(nullptr, standard, FALSE), nullptr);
    EXPECT_EQ(RealizePalette(nullptr), GDI_ERROR);
    DeleteDC(dc);
    DeleteDC(screen);
}

TEST(Palette, ColoursAreDrawnAsAskedWhateverPaletteIsSelected)
{
    auto surface = platform::gdi::MakePixelSurface(8, 8, RGB(255, 255, 255));
    HDC dc = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 8, 8});
    HPALETTE palette = TwoColourPalette();
    HPALETTE before = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
    RECT all{0, 0, 8, 8};
    FillRect(dc, &all, brush);
    EXPECT_EQ(platform::gdi::SurfacePixel(*surface, 3, 3) & 0xFFFFFF, 0x0AC81Eu);
    SelectPalette(dc, before, FALSE);
    DeleteObject(brush);
    DeleteObject(palette);
    platform::gdi::ReleaseSurfaceDC(dc);
}

}  // namespace
