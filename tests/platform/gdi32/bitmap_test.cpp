// Bitmaps: the pixel formats of DIB sections (where a colour lands in the rows, and that it reads
// back), DIB rows taken out of a bitmap, and a surface written as PNG and read back with libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "gdi32/surface_dc.h"
#include "win/gdi32.h"

namespace {

// Lays a colour table right behind the header, as BITMAPINFO does, so a pointer to it can be cast
// to BITMAPINFO*. 256 entries are enough for the deepest indexed format, 8 bits.
struct DibInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

TEST(BitmapTest, DibSectionFormatsStoreColoursWhereTheRowsSayAndReadThemBack)
{
    // A 2 x 2 bottom-up DIB: the top row is the second in memory. Pixel (1, 0) is set.
    struct Case {
        WORD bits;
        COLORREF colour;
        size_t offset;  // of the first byte written, from the start of the rows
        std::vector<BYTE> expected;
    };
    // Rows are padded to 4 bytes, so the top row starts at byte 4 up to 16 bits, and at 8 for 24
    // (6 rounded up) and 32 bits. At 1 bit, x = 1 is 0x80 >> 1 = 0x40; at 4 bits it is the low
    // half of the byte. 16 bits hold 5-5-5, so red is 31 << 10 = 0x7C00, low byte first. 24 and 32
    // bits store blue, green, red; the fourth byte of a 32-bit pixel is not compared.
    const Case cases[] = {
        {1, RGB(255, 255, 255), 4, {0x40}},
        {4, RGB(255, 0, 0), 4, {0x01}},
        {8, RGB(0, 0, 255), 5, {0x05}},
        {16, RGB(255, 0, 0), 4 + 2, {0x00, 0x7C}},
        {24, RGB(0, 0, 255), 8 + 3, {0xFF, 0x00, 0x00}},
        {32, RGB(0, 255, 0), 8 + 4, {0x00, 0xFF, 0x00}},
    };
    for (const Case& c : cases) {
        DibInfo info{};
        info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, c.bits, BI_RGB, 0, 0, 0, 0, 0};
        if (c.bits <= 8) {
            // Only the indexed formats have a colour table: 2, 16 or 256 entries. RGBQUAD starts
            // with blue, so {0, 0, 255, 0} is red.
            info.header.biClrUsed = 1u << c.bits;
            info.colours[1] = c.bits == 1 ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{0, 0, 255, 0};  // red
            info.colours[5] = RGBQUAD{255, 0, 0, 0};                                            // blue
        }
        void* rows = nullptr;
        HBITMAP dib =
            CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &rows, nullptr, 0);
        ASSERT_NE(dib, nullptr) << c.bits;
        ASSERT_NE(rows, nullptr) << c.bits;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, dib);
        SetPixel(dc, 1, 0, c.colour);
        const auto* bytes = static_cast<const BYTE*>(rows);
        EXPECT_EQ(std::vector<BYTE>(bytes + c.offset, bytes + c.offset + c.expected.size()), c.expected)
            << c.bits << " bits";
        EXPECT_EQ(GetPixel(dc, 1, 0), c.colour) << c.bits << " bits";
        // The pixel below must not have changed too; this catches a write that reaches both rows.
        EXPECT_EQ(GetPixel(dc, 1, 1) == c.colour, false) << c.bits << " bits";
        // The DIB has to leave the context before DeleteObject, which refuses a bitmap that is
        // still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(dib);
    }
}

TEST(BitmapTest, GetDIBitsGivesBottomUpRowsInTheAskedFormat)
{
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 2);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    SetPixel(dc, 1, 1, RGB(0, 0, 255));
    // GetDIBits requires that the bitmap is not selected into a context, so it is taken out first.
    SelectObject(dc, old);
    DibInfo info{};
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Two rows of 2 * 3 = 6 bytes, each padded to 8. The 0xEE filler shows whether the padding is
    // written as zeros or left alone.
    std::vector<BYTE> rows(16, 0xEE);
    ASSERT_EQ(GetDIBits(dc, bitmap, 0, 2, rows.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 2);
    // First the bottom row (x = 1 blue), then the top row (x = 0 red); rows padded to 8 bytes.
    const std::vector<BYTE> expected = {0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0};
    EXPECT_EQ(rows, expected);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteDC(screen);
}

TEST(BitmapTest, RefusesDibHeadersItCannotRead)
{
    struct Case {
        const char* name;
        LONG width, height;
        WORD planes, bits;
        DWORD compression;
    };
    // Each row breaks one rule. The last asks for 70000 * 70000 * 4 bytes, about 19.6 billion,
    // which does not fit in 32 bits.
    const Case cases[] = {
        {"zero width", 0, 4, 1, 8, BI_RGB}, {"two planes", 4, 4, 2, 8, BI_RGB},         {"2 bits", 4, 4, 1, 2, BI_RGB},
        {"run-length", 4, 4, 1, 8, 1},      {"too large", 70000, 70000, 1, 32, BI_RGB},
    };
    for (const Case& c : cases) {
        DibInfo info{};
        info.header = BITMAPINFOHEADER{
            sizeof(BITMAPINFOHEADER), c.width, c.height, c.planes, c.bits, c.compression, 0, 0, 0, 0, 0};
        // Starts as a non-null value, so the check for null below proves that the failing call
        // cleared it.
        void* rows = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &rows, nullptr, 0),
                  nullptr)
            << c.name;
        EXPECT_EQ(rows, nullptr) << c.name;
    }
}

TEST(BitmapTest, PaletteKeepsItsEntriesAndReportsTheirCount)
{
    // LOGPALETTE ends in an array of one entry; the two in `more` follow it in memory and make up
    // the three that palNumEntries announces.
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } record{};
    record.head.palVersion = 0x300;
    record.head.palNumEntries = 3;
    record.head.palPalEntry[0] = {10, 20, 30, 0};
    record.more[0] = {40, 50, 60, 0};
    record.more[1] = {70, 80, 90, 0};
    HPALETTE palette = CreatePalette(&record.head);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetObjectType(palette), OBJ_PAL);
    WORD count = 0;
    // For a palette, GetObjectW gives just the entry count as a WORD and returns the bytes
    // written.
    EXPECT_EQ(GetObjectW(palette, sizeof count, &count), static_cast<int>(sizeof count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
    PALETTEENTRY read[4]{};
    // From the second entry on: only the two that are there.
    EXPECT_EQ(GetPaletteEntries(palette, 1, 4, read), 2u);
    EXPECT_EQ(read[0].peRed, 40);
    EXPECT_EQ(read[1].peBlue, 90);
    // Index 3 is one past the last entry, so nothing is copied.
    EXPECT_EQ(GetPaletteEntries(palette, 3, 1, read), 0u);
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_EQ(GetPaletteEntries(palette, 0, 1, read), 0u);

    record.head.palVersion = 0x200;
    EXPECT_EQ(CreatePalette(&record.head), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST(BitmapTest, SurfaceWrittenAsPngReadsBack)
{
    auto surface = platform::gdi::MakePixelSurface(5, 3, RGB(10, 20, 30));
    HDC dc = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 5, 3});
    SetPixel(dc, 4, 2, RGB(200, 100, 50));
    // The surface outlives its context: the drawn pixel must still be there when the PNG is
    // written.
    DeleteDC(dc);
    const std::string path = (std::filesystem::temp_directory_path() / "gdi_surface_test.png").string();
    ASSERT_TRUE(platform::gdi::WriteSurfacePng(*surface, path));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE depends on the format, so that is set first: 5 * 3 pixels of 3 bytes make 45.
    // The row stride of 0 below means rows without gaps.
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(image.width, 5u);
    EXPECT_EQ(image.height, 3u);
    // The first three bytes are pixel (0, 0) with the fill colour, the last three pixel (4, 2), so
    // a flipped or mirrored file would fail.
    EXPECT_EQ(std::vector<png_byte>(pixels.begin(), pixels.begin() + 3), (std::vector<png_byte>{10, 20, 30}));
    EXPECT_EQ(std::vector<png_byte>(pixels.end() - 3, pixels.end()), (std::vector<png_byte>{200, 100, 50}));
    std::filesystem::remove(path);

    // A part that lies wholly outside the 5 x 3 surface leaves nothing to write, and the call
    // reports failure.
    RECT nothing{10, 10, 20, 20};
    EXPECT_FALSE(platform::gdi::WriteSurfacePng(*surface, path, &nothing));
}

}  // namespace
