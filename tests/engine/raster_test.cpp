// The engine's transfers and gradients into bitmaps: stretching by nearest pixel with mirrors,
// raster operations with brushes and masks, copies, and gradient fills of rectangles and
// triangles.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine_objects.h"
#include "win/winddi.h"

namespace {

using platform::engine::ReadPixel;

// Owns an engine bitmap and keeps it locked for its whole life, so that the tests can pass its
// SURFOBJ straight to the drawing calls.
class Bitmap {
public:
    Bitmap(LONG width, LONG height, ULONG format)
    {
        handle_ = EngCreateBitmap({width, height}, 0, format, BMF_TOPDOWN, nullptr);
        surface_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
    }
    // The lock is released before the surface it belongs to is deleted.
    ~Bitmap()
    {
        EngUnlockSurface(surface_);
        EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
    }
    SURFOBJ* get() const { return surface_; }
    // Takes pixels row by row from the top left: in a bitmap 4 wide, value 5 goes to x 1, y 1.
    // There must be no more values than pixels; with fewer, the rest keep their contents.
    void Set(std::vector<ULONG> values)
    {
        for (LONG i = 0; i < LONG(values.size()); ++i)
            platform::engine::WritePixel(*surface_, i % surface_->sizlBitmap.cx, i / surface_->sizlBitmap.cx,
                                         values[i]);
    }
    // Reads in the same order as Set writes, so the result compares directly with a list of
    // expected values.
    std::vector<ULONG> Pixels() const
    {
        std::vector<ULONG> values;
        for (LONG y = 0; y < surface_->sizlBitmap.cy; ++y)
            for (LONG x = 0; x < surface_->sizlBitmap.cx; ++x) values.push_back(ReadPixel(*surface_, x, y));
        return values;
    }

private:
    HBITMAP handle_ = nullptr;
    SURFOBJ* surface_ = nullptr;
};

TEST(EngineRaster, StretchMirrorsReversedRectanglesAndShrinksByNearestPixel)
{
    struct Case {
        const char* what;
        RECTL target;
        LONG targetWidth;
        std::vector<ULONG> expected;
    };
    // The mirrored case has its left edge at 4 and its right edge at 0. Halving samples at pixel
    // centres: target pixel 0 has its centre at 0.5, which is 1.0 in the source, so it takes
    // source pixel 1 with value 2; target pixel 1 lands on 3.0 and takes value 4.
    const Case cases[] = {
        {"copy", {0, 0, 4, 1}, 4, {1, 2, 3, 4}},
        {"mirror", {4, 0, 0, 1}, 4, {4, 3, 2, 1}},
        {"half", {0, 0, 2, 1}, 2, {2, 4}},
        {"double", {0, 0, 8, 1}, 8, {1, 1, 2, 2, 3, 3, 4, 4}},
    };
    for (const Case& c : cases) {
        Bitmap source(4, 1, BMF_8BPP), target(c.targetWidth, 1, BMF_8BPP);
        source.Set({1, 2, 3, 4});
        // Copied out of the const case because the engine call takes pointers to non-const
        // rectangles.
        RECTL targetRect = c.target, sourceRect{0, 0, 4, 1};
        ASSERT_TRUE(EngStretchBlt(target.get(), source.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &targetRect,
                                  &sourceRect, nullptr, COLORONCOLOR))
            << c.what;
        EXPECT_EQ(target.Pixels(), c.expected) << c.what;
    }
}

TEST(EngineRaster, RopsWithBrushSourceAndMask)
{
    Bitmap source(4, 1, BMF_8BPP), mask(4, 1, BMF_1BPP);
    source.Set({0x10, 0x20, 0x30, 0x40});
    mask.Set({1, 0, 1, 0});
    auto brush = platform::engine::MakeSolidBrush(0x0F, {15, 15, 15});
    struct Case {
        const char* what;
        ROP4 rop4;
        bool withMask;
        std::vector<ULONG> expected;  // over a target of 0x01 everywhere
    };
    // The low byte of a ROP4 applies where the mask is 1, the high byte where it is 0. In 0xAACC,
    // CC copies the source and AA leaves the target alone, so pixels 1 and 3 stay 0x01. In the
    // other cases both bytes are equal and no mask is needed. SRCINVERT is an exclusive or: 0x10
    // with 0x01 gives 0x11.
    const Case cases[] = {
        {"SRCCOPY", 0xCCCC, false, {0x10, 0x20, 0x30, 0x40}},
        {"PATCOPY", 0xF0F0, false, {0x0F, 0x0F, 0x0F, 0x0F}},
        {"SRCINVERT", 0x6666, false, {0x11, 0x21, 0x31, 0x41}},
        {"BLACKNESS", 0x0000, false, {0, 0, 0, 0}},
        {"source through mask", 0xAACC, true, {0x10, 0x01, 0x30, 0x01}},
    };
    for (const Case& c : cases) {
        Bitmap target(4, 1, BMF_8BPP);
        // Redrawn for each case, and not 0, so that an untouched pixel can't be mistaken for
        // BLACKNESS.
        target.Set({1, 1, 1, 1});
        RECTL rect{0, 0, 4, 1};
        POINTL origin{0, 0};
        ASSERT_TRUE(EngBitBlt(target.get(), source.get(), c.withMask ? mask.get() : nullptr, nullptr, nullptr, &rect,
                              &origin, &origin, &brush->bo, &origin, c.rop4))
            << c.what;
        EXPECT_EQ(target.Pixels(), c.expected) << c.what;
    }
}

TEST(EngineRaster, CopyKeepsToTheClipAndTranslates)
{
    Bitmap source(4, 2, BMF_8BPP), target(4, 2, BMF_32BPP);
    source.Set({0, 1, 0, 1, 1, 0, 1, 0});
    platform::engine::PaletteFormat indexed;
    indexed.mode = PAL_INDEXED;
    indexed.entries = {0x000000, 0x0000FF};
    platform::engine::PaletteFormat rgb;
    rgb.mode = PAL_RGB;
    auto xlate = platform::engine::MakeXlate(&indexed, rgb);
    // Only the left two columns may change. The source also has index 1 at the top right, which
    // would show up as 0xFF if the clip were ignored.
    auto clip = platform::engine::MakeClip({{0, 0, 2, 2}}, RECTL{0, 0, 4, 2}, true, 3);
    RECTL rect{0, 0, 4, 2};
    POINTL origin{0, 0};
    ASSERT_TRUE(EngCopyBits(target.get(), source.get(), &clip->co, &xlate->xo, &rect, &origin));
    // Within the clip, index 1 has become palette entry 0xFF. The columns outside keep the 0 that
    // the new bitmap started with.
    EXPECT_EQ(target.Pixels(), (std::vector<ULONG>{0, 0xFF, 0, 0, 0xFF, 0, 0, 0}));
}

TEST(EngineRaster, GradientRectanglesAndTriangles)
{
    Bitmap target(4, 4, BMF_32BPP);
    RECTL all{0, 0, 4, 4};
    EngEraseSurface(target.get(), &all, 0xFFFFFF);
    // Each vertex is x, y, red, green, blue and alpha, with 16-bit channels, so 0xFF00 is full red
    // in 8-bit terms.
    TRIVERTEX vertices[2] = {{0, 0, 0, 0, 0, 0}, {4, 4, 0xFF00, 0, 0, 0}};
    GRADIENT_RECT rect{0, 1};
    ASSERT_TRUE(
        EngGradientFill(target.get(), nullptr, nullptr, vertices, 2, &rect, 1, &all, nullptr, GRADIENT_FILL_RECT_H));
    const auto pixels = target.Pixels();
    // Only the rise from left to right is checked, not exact values, so the rounding of the steps
    // is left open.
    EXPECT_LT(pixels[0] & 0xFF, pixels[1] & 0xFF);
    EXPECT_LT(pixels[2] & 0xFF, pixels[3] & 0xFF);
    EXPECT_EQ(pixels[0], pixels[12]) << "a horizontal gradient is the same down a column";

    EngEraseSurface(target.get(), &all, 0xFFFFFF);
    // The long edge runs along x + y = 4. Pixel 0 lies on the near side; pixel 15, at 3,3, lies
    // beyond it. All corners are black, so any covered pixel is 0.
    TRIVERTEX corners[3] = {{0, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0}, {0, 4, 0, 0, 0, 0}};
    GRADIENT_TRIANGLE triangle{0, 1, 2};
    ASSERT_TRUE(EngGradientFill(target.get(), nullptr, nullptr, corners, 3, &triangle, 1, &all, nullptr,
                                GRADIENT_FILL_TRIANGLE));
    const auto filled = target.Pixels();
    EXPECT_EQ(filled[0], 0u) << "inside the triangle";
    EXPECT_EQ(filled[15], 0xFFFFFFu) << "beyond its long edge the bitmap stays white";
}

TEST(EngineRaster, DeviceSurfacesHoldNoPixels)
{
    HSURF device = EngCreateDeviceSurface(nullptr, {4, 4}, BMF_24BPP);
    SURFOBJ* so = EngLockSurface(device);
    Bitmap target(4, 4, BMF_24BPP);
    RECTL rect{0, 0, 4, 4};
    POINTL origin{0, 0};
    // A device surface has no bits in memory to read, so the copy must report failure.
    EXPECT_FALSE(EngCopyBits(target.get(), so, nullptr, nullptr, &rect, &origin));
    EngUnlockSurface(so);
    EngDeleteSurface(device);
}

}  // namespace

// A document's pixel rows reach the driver's bitmaps with red and blue exchanged, every width
// alike: the byte-shuffle steps of four pixels and the pixel-at-a-time rest must agree with the
// plain rule at every row length around the steps' edges, and must not touch a byte beyond either
// row (the rows here are exactly as long as their pixels).
TEST(SwapRedAndBlueTest, EveryRowLengthGivesThePixelsOfThePlainRule)
{
    for (int bytesPerPixel : {3, 4}) {
        // Starts at 0 to cover an empty row, and goes far enough to meet each remainder after
        // steps of four pixels several times.
        for (int columns = 0; columns <= 40; ++columns) {
            SCOPED_TRACE(testing::Message() << bytesPerPixel << " bytes a pixel, " << columns << " pixels");
            const size_t bytes = size_t(columns) * size_t(bytesPerPixel);
            // The target starts as 0xEE so that a byte left unwritten is likely to differ from the
            // expected one.
            std::vector<uint8_t> from(bytes), to(bytes, 0xEE), expected(bytes);
            // Rows have at most 160 bytes, and multiplying by 7 repeats only after 256, so all
            // source bytes differ and a misplaced one shows.
            for (size_t i = 0; i < bytes; ++i) from[i] = uint8_t(i * 7 + 1);
            for (size_t p = 0; p < bytes; p += size_t(bytesPerPixel)) {
                expected[p] = from[p + 2], expected[p + 1] = from[p + 1], expected[p + 2] = from[p];
                // The fourth byte is written as 0, not carried over from the source.
                if (bytesPerPixel == 4) expected[p + 3] = 0;
            }
            platform::engine::SwapRedAndBlue(from.data(), to.data(), columns, bytesPerPixel);
            EXPECT_EQ(to, expected);
        }
    }
}
