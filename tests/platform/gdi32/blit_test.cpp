// Transfers: raster operations on known pattern, source and target colours, masked pictures drawn
// as the previews draw them (mask with SRCAND, picture with SRCINVERT), monochrome and colour
// conversions, stretching and mirroring, and the origin and clip of a surface context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi32/surface_dc.h"
#include "win/gdi32.h"

namespace {

using platform::gdi::CreateSurfaceDC;
using platform::gdi::MakePixelSurface;
using platform::gdi::SurfacePixel;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// 0x00RRGGBB as the surface holds it.
uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// A memory context holding a 32-bit bitmap of `width` x `height` filled with `fill`.
struct MemoryPicture {
    // Fills the bitmap by a PatBlt with a solid brush, which is taken out of the context again
    // before it is deleted.
    MemoryPicture(int width, int height, COLORREF fill)
    {
        screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        dc = CreateCompatibleDC(screen);
        // Made compatible with the screen, not with `dc`: a fresh memory context holds a
        // monochrome bitmap, and one compatible with it would have 1 bit per pixel.
        bitmap = CreateCompatibleBitmap(screen, width, height);
        previous = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(fill);
        RECT all{0, 0, width, height};
        HGDIOBJ old = SelectObject(dc, brush);
        PatBlt(dc, 0, 0, all.right, all.bottom, PATCOPY);
        SelectObject(dc, old);
        DeleteObject(brush);
    }
    ~MemoryPicture()
    {
        // The order matters: a bitmap still selected cannot be deleted, so the context gets its
        // first bitmap back before the other is released.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        DeleteDC(screen);
    }
    HDC screen;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

// A monochrome bitmap from rows of '0' and '1' (rows padded to 2 bytes, as device bitmaps are).
HBITMAP Monochrome(const std::vector<std::string>& rows)
{
    // The first row sets the width, so there must be at least one row and all must be equally
    // long.
    const int width = static_cast<int>(rows[0].size());
    // Rounds up to whole 16-bit words: 4 pixels take 2 bytes, 17 take 4.
    const int stride = ((width + 15) / 16) * 2;
    std::vector<BYTE> bits(static_cast<size_t>(stride) * rows.size(), 0);
    // The leftmost pixel is the highest bit of its byte: "1001" becomes 0x80 | 0x10 = 0x90,
    // followed by a zero padding byte.
    for (size_t y = 0; y < rows.size(); ++y)
        for (int x = 0; x < width; ++x)
            if (rows[y][static_cast<size_t>(x)] == '1') bits[y * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    // The caller owns the bitmap and must delete it.
    return CreateBitmap(width, static_cast<int>(rows.size()), 1, 1, bits.data());
}

TEST(BlitTest, RasterOperationsCombinePatternSourceAndTarget)
{
    // Pattern 0xAA, source 0xCC and target 0xF0 in every channel, so each result is one byte.
    struct Case {
        const char* name;
        DWORD rop;
        BYTE expected;
    };
    // The bits of 0xAA, 0xCC and 0xF0 run through all eight combinations of pattern, source and
    // target, so a byte shows the whole truth table. PATPAINT is pattern | ~source | target: 0xAA
    // | 0x33 | 0xF0 = 0xFB. The generic one reads from left to right as target ^ pattern = 0x5A, &
    // source = 0x48, ^ pattern = 0xE2.
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, 0xCC},         {"SRCAND", SRCAND, 0xC0},
        {"SRCINVERT", SRCINVERT, 0x3C},     {"SRCPAINT", SRCPAINT, 0xFC},
        {"SRCERASE", SRCERASE, 0x0C},       {"NOTSRCCOPY", NOTSRCCOPY, 0x33},
        {"NOTSRCERASE", NOTSRCERASE, 0x03}, {"MERGECOPY", MERGECOPY, 0x88},
        {"MERGEPAINT", MERGEPAINT, 0xF3},   {"PATCOPY", PATCOPY, 0xAA},
        {"PATINVERT", PATINVERT, 0x5A},     {"PATPAINT", PATPAINT, 0xFB},
        {"DSTINVERT", DSTINVERT, 0x0F},     {"BLACKNESS", BLACKNESS, 0x00},
        {"WHITENESS", WHITENESS, 0xFF},     {"PSDPxax (generic)", 0x00B8074A, 0xE2},
    };
    for (const Case& c : cases) {
        // Made anew for each case, because the operation overwrites the target that the next one
        // needs at 0xF0.
        MemoryPicture target(2, 2, RGB(0xF0, 0xF0, 0xF0));
        MemoryPicture source(2, 2, RGB(0xCC, 0xCC, 0xCC));
        HBRUSH pattern = CreateSolidBrush(RGB(0xAA, 0xAA, 0xAA));
        HGDIOBJ old = SelectObject(target.dc, pattern);
        ASSERT_TRUE(BitBlt(target.dc, 0, 0, 2, 2, source.dc, 0, 0, c.rop)) << c.name;
        SelectObject(target.dc, old);
        DeleteObject(pattern);
        EXPECT_EQ(GetPixel(target.dc, 1, 1), RGB(c.expected, c.expected, c.expected)) << c.name;
    }
}

TEST(BlitTest, MaskedPictureShowsThePictureOnlyWhereTheMaskIsBlack)
{
    // The mask is white (1) where the background shows and black (0) where the picture is; the
    // picture is black outside its shape, so XOR leaves the background there.
    HBITMAP mask = Monochrome({"1001", "0000", "1001"});
    MemoryPicture picture(4, 3, kBlack);
    SetPixel(picture.dc, 1, 0, kRed);
    SetPixel(picture.dc, 2, 0, kRed);
    for (int x = 0; x < 4; ++x) SetPixel(picture.dc, x, 1, kBlue);
    SetPixel(picture.dc, 1, 2, kRed);
    SetPixel(picture.dc, 2, 2, kRed);

    // One pixel larger than the picture on every side, so drawing outside the 4 x 3 rectangle
    // would show.
    auto surface = MakePixelSurface(6, 5, kGreen);
    HDC window = CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 6, 5});
    HDC maskDc = CreateCompatibleDC(window);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    // The mask has to go first. AND with white keeps the green and AND with black clears to 0; XOR
    // then puts red or blue on the cleared pixels and leaves green where the picture is black. In
    // the other order the AND would wipe out the picture.
    ASSERT_TRUE(BitBlt(window, 1, 1, 4, 3, maskDc, 0, 0, SRCAND));
    ASSERT_TRUE(BitBlt(window, 1, 1, 4, 3, picture.dc, 0, 0, SRCINVERT));

    const char* expected[] = {"gggggg", "ggrrgg", "gbbbbg", "ggrrgg", "gggggg"};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const char want = expected[y][x];
            const COLORREF colour = want == 'g' ? kGreen : want == 'r' ? kRed : kBlue;
            EXPECT_EQ(SurfacePixel(*surface, x, y), Rgb(colour)) << "pixel " << x << "," << y;
        }
    // The log holds one line per blit: target position and size, source position, and the
    // operation by name, in drawing order.
    const std::vector<std::string> log = platform::gdi::TakeDrawingLog(*surface);
    EXPECT_EQ(log, (std::vector<std::string>{"BitBlt 1 1 4 3 0 0 SRCAND", "BitBlt 1 1 4 3 0 0 SRCINVERT"}));

    SelectObject(maskDc, oldMask);
    DeleteDC(maskDc);
    DeleteObject(mask);
    DeleteDC(window);
}

TEST(BlitTest, MonochromeAndColourConvertThroughTheContextColours)
{
    // Monochrome into colour: 0 bits take the target's text colour, 1 bits its background colour.
    HBITMAP bits = Monochrome({"01"});
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDc, bits);
    MemoryPicture colour(2, 1, kWhite);
    // The colours belong to the target context here. In "01" the first pixel is a 0 bit and turns
    // red, the second a 1 bit and turns blue.
    SetTextColor(colour.dc, kRed);
    SetBkColor(colour.dc, kBlue);
    ASSERT_TRUE(BitBlt(colour.dc, 0, 0, 2, 1, monoDc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(colour.dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(colour.dc, 1, 0), kBlue);

    // Colour into monochrome: the source's background colour becomes white, all else black.
    SetPixel(colour.dc, 0, 0, kGreen);
    // Now the colour context is the source, and its background colour decides. Pixel 0 was just
    // set to green and matches; pixel 1 is still blue from the first copy and becomes black.
    SetBkColor(colour.dc, kGreen);
    ASSERT_TRUE(BitBlt(monoDc, 0, 0, 2, 1, colour.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(monoDc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(monoDc, 1, 0), kBlack);

    SelectObject(monoDc, old);
    DeleteObject(bits);
    DeleteDC(monoDc);
}

TEST(BlitTest, CompatibleBitmapOfAFreshMemoryContextIsMonochrome)
{
    // A new memory context starts with a 1 x 1 monochrome bitmap, and CreateCompatibleBitmap
    // follows that. Asking the display context instead gives 32 bits.
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 8, 8);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 8, 8);
    ASSERT_EQ(GetObjectW(colour, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 32);
    DeleteObject(bitmap);
    DeleteObject(colour);
    DeleteDC(screen);
    DeleteDC(memory);
}

TEST(BlitTest, StretchScalesAndMirrorsByNearestPixel)
{
    struct Case {
        const char* name;
        int x, width;
        std::vector<COLORREF> expected;
    };
    // The source is red, blue. A width of -2 from x = 2 covers pixels 1 and 0 going left, so red
    // lands on 1 and blue on 0; the pixels outside the rectangle stay white.
    const Case cases[] = {
        {"double", 0, 4, {kRed, kRed, kBlue, kBlue}},
        {"mirrored", 2, -2, {kBlue, kRed, kWhite, kWhite}},
        {"same size", 1, 2, {kWhite, kRed, kBlue, kWhite}},
    };
    for (const Case& c : cases) {
        MemoryPicture source(2, 1, kRed);
        SetPixel(source.dc, 1, 0, kBlue);
        MemoryPicture target(4, 1, kWhite);
        ASSERT_TRUE(StretchBlt(target.dc, c.x, 0, c.width, 1, source.dc, 0, 0, 2, 1, SRCCOPY)) << c.name;
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GetPixel(target.dc, x, 0), c.expected[static_cast<size_t>(x)]) << c.name << " x=" << x;
    }
}

TEST(BlitTest, PixelsWhoseSourceLiesOutsideTheSourceBitmapKeepTheTarget)
{
    // Source 2 x 2: red, blue / green, black. Target 3 x 3 white; the copy reaches past the
    // source's edges by the offset given, and only the pixels read from the source change.
    struct Case {
        const char* name;
        int sourceX, sourceY;
        DWORD rop;
        std::vector<COLORREF> expected;  // rows top-down
    };
    // Target (x, y) reads source (x + sourceX, y + sourceY). With -1, -1 the target's (1, 1) reads
    // (0, 0), red; with 1, 1 only target (0, 0) reads inside, the black (1, 1). With -2, 0 only
    // column 2 has a source: white ^ red gives (0, 255, 255) and white ^ green gives (255, 0,
    // 255).
    const Case cases[] = {
        {"left and top", -1, -1, SRCCOPY, {kWhite, kWhite, kWhite, kWhite, kRed, kBlue, kWhite, kGreen, kBlack}},
        {"right and bottom", 1, 1, SRCCOPY, {kBlack, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite}},
        {"inverted, left",
         -2,
         0,
         SRCINVERT,
         {kWhite, kWhite, RGB(0, 255, 255), kWhite, kWhite, RGB(255, 0, 255), kWhite, kWhite, kWhite}},
    };
    for (const Case& c : cases) {
        MemoryPicture source(2, 2, kRed);
        SetPixel(source.dc, 1, 0, kBlue);
        SetPixel(source.dc, 0, 1, kGreen);
        SetPixel(source.dc, 1, 1, kBlack);
        MemoryPicture target(3, 3, kWhite);
        ASSERT_TRUE(BitBlt(target.dc, 0, 0, 3, 3, source.dc, c.sourceX, c.sourceY, c.rop)) << c.name;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(GetPixel(target.dc, x, y), c.expected[static_cast<size_t>(y * 3 + x)])
                    << c.name << " " << x << "," << y;
    }
}

TEST(BlitTest, MaskBltTakesTheForegroundOperationWhereTheMaskIsSet)
{
    MemoryPicture source(3, 1, kRed);
    MemoryPicture target(3, 1, kGreen);
    HBITMAP mask = Monochrome({"101"});
    // MAKEROP4 takes the operation for 1 bits first and the one for 0 bits second. The second code
    // here leaves the target alone, so the middle pixel stays green.
    ASSERT_TRUE(MaskBlt(target.dc, 0, 0, 3, 1, source.dc, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
    EXPECT_EQ(GetPixel(target.dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(target.dc, 1, 0), kGreen);
    EXPECT_EQ(GetPixel(target.dc, 2, 0), kRed);
    DeleteObject(mask);
}

TEST(BlitTest, SurfaceContextDrawsAtItsOriginInsideItsClip)
{
    auto surface = MakePixelSurface(30, 20, kWhite);
    // The clip is given in surface coordinates, the origin included, and its right and bottom
    // edges are exclusive: x runs from 10 to 19 and y from 5 to 14.
    HDC dc = CreateSurfaceDC(surface, POINT{10, 5}, RECT{10, 5, 20, 15});
    HBRUSH red = CreateSolidBrush(kRed);
    RECT everything{-50, -50, 100, 100};
    HGDIOBJ old = SelectObject(dc, red);
    // Reaches far past the surface on all sides, so only the clip limits what is painted.
    PatBlt(dc, everything.left, everything.top, 150, 150, PATCOPY);
    SelectObject(dc, old);
    struct Probe {
        int x, y;
        COLORREF expected;
    };
    // Pairs of pixels on either side of the clip's edges, around its first pixel (10, 5) and its
    // last (19, 14).
    const Probe probes[] = {{9, 5, kWhite}, {10, 4, kWhite},  {10, 5, kRed},
                            {19, 14, kRed}, {20, 14, kWhite}, {19, 15, kWhite}};
    for (const Probe& p : probes) EXPECT_EQ(SurfacePixel(*surface, p.x, p.y), Rgb(p.expected)) << p.x << "," << p.y;
    // Logical (0, 0) is the origin.
    SetPixel(dc, 0, 0, kBlue);
    EXPECT_EQ(SurfacePixel(*surface, 10, 5), Rgb(kBlue));
    // A clip of the context's own cuts further, in its own coordinates.
    IntersectClipRect(dc, 2, 2, 4, 4);
    // Logical (1, 1) is surface (11, 6), outside the new clip, and keeps its red. Logical (3, 3)
    // is surface (13, 8), the last pixel inside, as 4 is exclusive.
    SetPixel(dc, 1, 1, kGreen);
    SetPixel(dc, 3, 3, kGreen);
    EXPECT_EQ(SurfacePixel(*surface, 11, 6), Rgb(kRed));
    EXPECT_EQ(SurfacePixel(*surface, 13, 8), Rgb(kGreen));
    DeleteObject(red);
    DeleteDC(dc);
}

TEST(BlitTest, DisplayContextsShareOneScreenClippedToItsSize)
{
    HDC first = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC second = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    RECT box{};
    EXPECT_EQ(GetClipBox(second, &box), SIMPLEREGION);
    EXPECT_EQ(box.right - box.left, GetDeviceCaps(second, HORZRES));
    EXPECT_EQ(box.bottom - box.top, GetDeviceCaps(second, VERTRES));
    HBRUSH blue = CreateSolidBrush(kBlue);
    HGDIOBJ old = SelectObject(first, blue);
    PatBlt(first, 40, 30, 4, 4, PATCOPY);
    SelectObject(first, old);
    DeleteObject(blue);
    // What one context drew, the other reads and copies from the same screen.
    EXPECT_EQ(GetPixel(second, 41, 31), kBlue);
    MemoryPicture copy(2, 2, kWhite);
    // The block covers x 40 to 43 and y 30 to 33, so the copy starts on its last blue pixel. The
    // copy's (1, 1) comes from (44, 34), just outside; the test did not set that colour, so it is
    // compared with the screen itself.
    BitBlt(copy.dc, 0, 0, 2, 2, second, 43, 33, SRCCOPY);
    EXPECT_EQ(GetPixel(copy.dc, 0, 0), kBlue);
    EXPECT_EQ(GetPixel(copy.dc, 1, 1), GetPixel(second, 44, 34));
    DeleteDC(first);
    DeleteDC(second);
}

TEST(BlitTest, SelectedObjectsAreNotDeletedAndBitmapsGoIntoOneContext)
{
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(first, bitmap);
    ASSERT_NE(old, nullptr);
    // A bitmap can be selected into one context at a time; the second gets null while the first
    // holds it.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap));
    // Once the old bitmap is back in the context, the same DeleteObject call succeeds, and the
    // dead handle has type 0.
    SelectObject(first, old);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    // Deleting a stock object reports success but does nothing: the brush is still there
    // afterwards.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    DeleteDC(first);
    DeleteDC(second);
}

}  // namespace
