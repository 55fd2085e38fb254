// Image lists: images cut from a strip keep their order, ImageList_Draw puts an image at its
// size, and ImageList_DrawEx cuts it to the size asked from its top left.
#include "gdi32/surface_dc.h"
#include "sandbox_fixture.h"
#include "win/commctrl.h"
#include "win/user32_paint.h"

namespace {

// Draws images from a two-image list onto white pixel surfaces and compares every pixel with the
// rectangle expected. RedBlueStrip paints the 16 x 8 source, ImageList_Add cuts it into images 0
// and 1, and each case draws one of them on a fresh surface, so no case sees another's pixels.
class ImageListTest : public testing_support::SandboxTest {};

// A strip of two 8 x 8 images: red, then blue.
HBITMAP RedBlueStrip()
{
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP strip = CreateCompatibleBitmap(screen, 16, 8);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, strip);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT left{0, 0, 8, 8}, right{8, 0, 16, 8};
    FillRect(dc, &left, red);
    FillRect(dc, &right, blue);
    // The strip is taken out of the DC before it is handed over, since a bitmap selected into a DC
    // cannot be selected into another. The caller deletes it.
    SelectObject(dc, old);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteDC(dc);
    DeleteDC(screen);
    return strip;
}

TEST_F(ImageListTest, DrawingPutsTheImageAtItsSizeOrCutToTheSizeAsked)
{
    HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32, 2, 0);
    HBITMAP strip = RedBlueStrip();
    // ImageList_Add returns the index of the first image it added; the 16-pixel strip holds 16 / 8
    // = 2.
    ASSERT_EQ(ImageList_Add(list, strip, nullptr), 0);
    ASSERT_EQ(ImageList_GetImageCount(list), 2);
    const struct {
        const char* name;
        int index, cx, cy;
        // Surface pixels read as 0xRRGGBB, the reverse of RGB(), so red is 0xFF0000 here.
        uint32_t colour;
        int right, bottom;  // the image's extent drawn at (4, 4)
    } cases[] = {
        {"whole", 1, -1, -1, 0x0000FF, 12, 12},
        {"own size", 0, 0, 0, 0xFF0000, 12, 12},
        {"cut", 0, 3, 5, 0xFF0000, 7, 9},
        {"larger than the image", 1, 20, 20, 0x0000FF, 12, 12},
    };
    for (const auto& c : cases) {
        auto surface = platform::gdi::MakePixelSurface(20, 20, RGB(255, 255, 255));
        HDC dc = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 20, 20});
        // A negative cx selects ImageList_Draw. For ImageList_DrawEx, 0 asks for the image's own
        // size; 3 x 5 from (4, 4) ends at 7 and 9, and 20 x 20 still ends at 12.
        const BOOL drawn =
            c.cx < 0 ? ImageList_Draw(list, c.index, dc, 4, 4, ILD_NORMAL)
                     : ImageList_DrawEx(list, c.index, dc, 4, 4, c.cx, c.cy, CLR_NONE, CLR_DEFAULT, ILD_NORMAL);
        EXPECT_TRUE(drawn) << c.name;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inside = x >= 4 && y >= 4 && x < c.right && y < c.bottom;
                ASSERT_EQ(platform::gdi::SurfacePixel(*surface, x, y) & 0xFFFFFF, inside ? c.colour : 0xFFFFFFu)
                    << c.name << " at " << x << "," << y;
            }
        platform::gdi::ReleaseSurfaceDC(dc);
    }
    auto surface = platform::gdi::MakePixelSurface(4, 4, RGB(255, 255, 255));
    HDC dc = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 4, 4});
    // With two images, index 2 is the first one out of range.
    EXPECT_FALSE(ImageList_DrawEx(list, 2, dc, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL)) << "no such image";
    EXPECT_FALSE(ImageList_DrawEx(nullptr, 0, dc, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL)) << "no list";
    platform::gdi::ReleaseSurfaceDC(dc);
    DeleteObject(strip);
    ImageList_Destroy(list);
}

}  // namespace
