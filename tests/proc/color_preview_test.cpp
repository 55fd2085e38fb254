// The colour-matching sample pictures computed off-screen on small pictures of known colours:
// nothing changes at 0, contrast +9 splits at the median lightness, -9 flattens to it, brightness
// +9 adds 100, chroma -9 turns colours grey with the shell's functions and with the driver's own
// arithmetic; and the picture of QELMAR_R painted through its mask into a button's rectangle.
#include <algorithm>
#include <cstring>
#include <vector>

#include "page_fixture.h"
#include "detail/color_preview.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

namespace {

struct Rgb {
    int r, g, b;
};

// A 4 x 2 picture: 8 bits per pixel over the colours given, two pixels of each.
std::vector<BYTE> EightBit(const std::vector<Rgb>& colours)
{
    const int width = 4, height = 2;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biClrUsed = static_cast<DWORD>(colours.size());
    std::vector<BYTE> dib(sizeof header + colours.size() * 4 + 4 * height);
    std::memcpy(dib.data(), &header, sizeof header);
    for (size_t i = 0; i < colours.size(); ++i) {
        BYTE* q = dib.data() + sizeof header + 4 * i;
        q[0] = static_cast<BYTE>(colours[i].b);
        q[1] = static_cast<BYTE>(colours[i].g);
        q[2] = static_cast<BYTE>(colours[i].r);
    }
    BYTE* pixels = dib.data() + sizeof header + colours.size() * 4;
    for (int i = 0; i < width * height; ++i) pixels[i] = static_cast<BYTE>((i / 2) % colours.size());
    return dib;
}

Rgb Entry(const std::vector<BYTE>& dib, size_t i)
{
    const BYTE* q = dib.data() + sizeof(BITMAPINFOHEADER) + 4 * i;
    return {q[2], q[1], q[0]};
}

// Lightness bins (min + max) / 2: 20, 125, 255 and 0, two pixels each; the running sum passes
// half of the 8 pixels at 125, the median.
const std::vector<Rgb> kColours = {{10, 20, 30}, {200, 100, 50}, {255, 255, 255}, {0, 0, 0}};

TEST(ColorPreviewTest, MulDivRoundsHalvesAwayFromZero)
{
    const struct {
        int x, n, d, result;
    } cases[] = {{1, 100, 9, 11}, {9, 100, 9, 100}, {-9, 100, 9, -100}, {-1, 100, 9, -11},
                 {5, 1, 2, 3},    {-5, 1, 2, -3},   {7, 3, 0, -1},      {255, 130, 130, 255}};
    for (const auto& c : cases) EXPECT_EQ(Dlg_MulDiv(c.x, c.n, c.d), c.result) << c.x << "*" << c.n << "/" << c.d;
}

TEST(ColorPreviewTest, TheLookupTableFollowsContrastAndBrightness)
{
    const struct {
        const char* what;
        int brightness, contrast;
        std::vector<Rgb> expected;
    } cases[] = {
        {"all zero", 0, 0, kColours},
        {"brightness +9 adds 100", 9, 0, {{110, 120, 130}, {255, 200, 150}, {255, 255, 255}, {100, 100, 100}}},
        {"brightness -9 takes 100", -9, 0, {{0, 0, 0}, {100, 0, 0}, {155, 155, 155}, {0, 0, 0}}},
        // lo = hi = 125: below the median black, from it on white.
        {"contrast +9", 0, 9, {{0, 0, 0}, {255, 0, 0}, {255, 255, 255}, {0, 0, 0}}},
        {"contrast -9 is flat at the median",
         0,
         -9,
         {{125, 125, 125}, {125, 125, 125}, {125, 125, 125}, {125, 125, 125}}},
        {"contrast -9 then brightness +1 (11)",
         1,
         -9,
         {{136, 136, 136}, {136, 136, 136}, {136, 136, 136}, {136, 136, 136}}},
        // +1 is 11 %: lo = MulDiv(125, 11, 100) = 14, hi = 255 - MulDiv(130, 11, 100) = 241;
        // entry i = MulDiv(255, i - 14, 227), clamped.
        {"contrast +1", 0, 1, {{0, 7, 18}, {209, 97, 40}, {255, 255, 255}, {0, 0, 0}}},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> dib = EightBit(kColours);
        const std::vector<BYTE> pixelsBefore(dib.end() - 8, dib.end());
        ASSERT_TRUE(Dlg_AdjustPreviewDib(dib, c.brightness, c.contrast, 0)) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const Rgb got = Entry(dib, i);
            EXPECT_EQ(got.r, c.expected[i].r) << c.what << " entry " << i;
            EXPECT_EQ(got.g, c.expected[i].g) << c.what << " entry " << i;
            EXPECT_EQ(got.b, c.expected[i].b) << c.what << " entry " << i;
        }
        EXPECT_TRUE(std::equal(pixelsBefore.begin(), pixelsBefore.end(), dib.end() - 8)) << "the indexes stay";
    }
}

TEST(ColorPreviewTest, ChromaMinusNineTurnsEveryColourGreyOnBothPaths)
{
    for (bool shell : {true, false}) {
        std::vector<BYTE> dib = EightBit(kColours);
        ASSERT_TRUE(Dlg_AdjustPreviewDib(dib, 0, 0, -9, shell));
        for (size_t i = 0; i < kColours.size(); ++i) {
            const Rgb got = Entry(dib, i);
            const int high = std::max({got.r, got.g, got.b}), low = std::min({got.r, got.g, got.b});
            const Rgb& was = kColours[i];
            const int wasHigh = std::max({was.r, was.g, was.b}), wasLow = std::min({was.r, was.g, was.b});
            if (shell) {
                // Saturation 1 of 240 keeps the luminance and leaves at most a trace of colour.
                EXPECT_LE(high - low, 2) << i;
                EXPECT_NEAR((high + low) / 2.0, (wasHigh + wasLow) / 2.0, 1.0) << i;
            } else {
                // Saturation 0 keeps the value: every channel becomes the largest.
                EXPECT_EQ(got.r, wasHigh) << i;
                EXPECT_EQ(got.g, wasHigh) << i;
                EXPECT_EQ(got.b, wasHigh) << i;
            }
        }
    }
}

TEST(ColorPreviewTest, ChromaPlusNineWithoutTheShellSaturatesFully)
{
    std::vector<BYTE> dib = EightBit(kColours);
    ASSERT_TRUE(Dlg_AdjustPreviewDib(dib, 0, 0, 9, false));
    // (200, 100, 50): value 200, hue 60 * 50 / 150 = 20 degrees; saturation 255 leaves minimum 0,
    // so green = 200 * 20 / 60 = 66 (cut).
    const Rgb got = Entry(dib, 1);
    EXPECT_EQ(got.r, 200);
    EXPECT_EQ(got.g, 66);
    EXPECT_EQ(got.b, 0);
}

TEST(ColorPreviewTest, TwentyFourBitPicturesTakeTheTableOnEveryPixel)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 2;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::vector<BYTE> dib(sizeof header + 8);
    std::memcpy(dib.data(), &header, sizeof header);
    const BYTE pixels[] = {30, 20, 10, 250, 200, 160, 0, 0};
    std::memcpy(dib.data() + sizeof header, pixels, sizeof pixels);
    ASSERT_TRUE(Dlg_AdjustPreviewDib(dib, 9, 0, -9));
    const BYTE expected[] = {130, 120, 110, 255, 255, 255, 0, 0};  // chroma leaves 24-bit pictures alone
    EXPECT_EQ(std::memcmp(dib.data() + sizeof header, expected, sizeof expected), 0);
}

TEST(ColorPreviewTest, AnUnsoundPictureIsRefused)
{
    std::vector<BYTE> dib = EightBit(kColours);
    dib.resize(dib.size() - 3);  // its bits cut short
    EXPECT_FALSE(Dlg_AdjustPreviewDib(dib, 9, 0, 0));
    std::vector<BYTE> tiny(10, 0);
    EXPECT_FALSE(Dlg_AdjustPreviewDib(tiny, 9, 0, 0));
}

class ColorPreviewPaintTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
    }
};

// The picture lands centred in the rectangle with its own colours at 0, and brighter with
// brightness +9; outside its 48 x 48 pixels the background stays.
TEST_F(ColorPreviewPaintTest, ThePictureIsCentredAndAdjusted)
{
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 100;
    info.bmiHeader.biHeight = -80;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(target, nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    DRAWITEMSTRUCT item{};
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 100, 80};
    const COLORREF background = RGB(12, 34, 56);
    auto paint = [&](int brightness) {
        HBRUSH brush = CreateSolidBrush(background);
        FillRect(dc, &item.rcItem, brush);
        DeleteObject(brush);
        Dlg_DrawColorPreview(nullptr, &item, 485, 486, brightness, 0, 0);
    };
    paint(0);
    EXPECT_EQ(GetPixel(dc, 2, 2), background) << "outside the picture";
    EXPECT_EQ(GetPixel(dc, 50 - 24 - 1, 40), background);
    EXPECT_EQ(GetPixel(dc, 50 - 24, 40 - 24), background) << "the mask leaves the picture's corner out";
    EXPECT_NE(GetPixel(dc, 50 - 24 + 4, 40 - 24 + 4), background) << "inside the corner";
    const COLORREF plain = GetPixel(dc, 50, 40);
    EXPECT_NE(plain, background);
    paint(9);
    const COLORREF bright = GetPixel(dc, 50, 40);
    EXPECT_EQ(GetRValue(bright), std::min(255, GetRValue(plain) + 100));
    EXPECT_EQ(GetGValue(bright), std::min(255, GetGValue(plain) + 100));
    EXPECT_EQ(GetBValue(bright), std::min(255, GetBValue(plain) + 100));
    // A missing picture draws nothing.
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &item.rcItem, brush);
    DeleteObject(brush);
    Dlg_DrawColorPreview(nullptr, &item, 65000, 486, 0, 0, 0);
    EXPECT_EQ(GetPixel(dc, 50, 40), background);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

}  // namespace
