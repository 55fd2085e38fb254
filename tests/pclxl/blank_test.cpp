// Blank-page tests of rows, palettes and JPEG sources, the white-pattern list, and the
// monochrome reductions.
#include "writer_fixture.h"

namespace pclxl_test {
namespace {

using BlankTest = WriterTest;

TEST_F(BlankTest, RowsOfEachDepth)
{
    struct Case {
        const char* what;
        Bytes row;
        int bitsPerPixel;
        bool content;
    };
    const Case cases[] = {
        {"8-bit 254 and 255", {254, 255, 255}, 8, false},
        {"8-bit 253", {255, 253}, 8, true},
        {"1-bit row tested by bytes", {0xFF, 0xFE}, 1, false},
        {"16-bit 0x7FFF", {0xFF, 0x7F, 0xFF, 0x7F}, 16, false},
        {"16-bit 0xFFFF", {0xFF, 0xFF}, 16, true},
        {"24-bit near whites",
         {255, 255, 255, 254, 254, 254, 255, 254, 255, 254, 254, 255, 255, 255, 254, 254, 255, 254},
         24,
         false},
        {"24-bit (255, 254, 254)", {255, 254, 254}, 24, true},
        {"24-bit (254, 255, 255)", {254, 255, 255}, 24, true},
        {"32-bit ignores the fourth byte", {255, 255, 255, 0}, 32, false},
        {"32-bit grey", {128, 128, 128, 255}, 32, true},
        {"unknown depth", {255, 255, 255, 255, 255, 255}, 48, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Xl_RowHasContent(xl, c.row.data(), c.row.size(), c.bitsPerPixel, c.row.size() * 8), c.content)
            << c.what;
    // Pixels past the row's bits are not looked at, nor past its bytes.
    const Bytes tail = {255, 255, 255, 0, 0, 0};
    EXPECT_FALSE(Xl_RowHasContent(xl, tail.data(), tail.size(), 24, 24));
    EXPECT_FALSE(Xl_RowHasContent(xl, tail.data(), 3, 24, 48));
}

// Rows are tested several bytes at a time: one pixel that is not white, at every position of a
// long row (inside a word, across word edges, in the tail), is found at each depth; a white row
// with near-white pixels among pure white ones (and junk after its last pixel, for the depths
// whose pixels are counted) is not content.
TEST_F(BlankTest, OnePixelIsFoundAtEveryPlaceOfALongRow)
{
    struct Depth {
        int bitsPerPixel;
        Bytes white;  // one white pixel
        Bytes near;   // another white pixel, not pure white
        Bytes mark;   // a pixel that is content
    };
    const Depth depths[] = {
        {8, {255}, {254}, {253}},
        {16, {0xFF, 0x7F}, {0xFF, 0x7F}, {0xFE, 0x7F}},
        {24, {255, 255, 255}, {254, 255, 254}, {255, 254, 254}},
        {32, {255, 255, 255, 0}, {254, 254, 255, 7}, {255, 255, 250, 255}},
    };
    for (const Depth& d : depths) {
        const size_t pixels = 37;
        for (const Bytes* fill : {&d.white, &d.near}) {
            Bytes row;
            for (size_t i = 0; i < pixels; ++i)
                row.insert(row.end(), (i % 3 ? d.white : *fill).begin(), (i % 3 ? d.white : *fill).end());
            const size_t bits = row.size() * 8;
            if (d.bitsPerPixel >= 16) row.insert(row.end(), 9, 0);  // bytes beyond the row's pixels
            EXPECT_FALSE(Xl_RowHasContent(xl, row.data(), row.size(), d.bitsPerPixel, bits))
                << d.bitsPerPixel << " bpp";
            for (size_t at = 0; at < pixels; ++at) {
                Bytes marked = row;
                std::copy(d.mark.begin(), d.mark.end(), marked.begin() + at * d.mark.size());
                EXPECT_TRUE(Xl_RowHasContent(xl, marked.data(), marked.size(), d.bitsPerPixel, bits))
                    << d.bitsPerPixel << " bpp, pixel " << at;
            }
        }
    }
}

TEST_F(BlankTest, IndexedRowsAskThePaletteFirst)
{
    const Bytes whitePalette = {255, 254}, inkPalette = {0, 10}, mixedPalette = {255, 0};
    const Bytes pixels = {0x00};  // eight pixels of index 0
    EXPECT_FALSE(Xl_IndexedRowHasContent(xl, pixels.data(), 1, 1, whitePalette.data(), 2, 1, 8));
    EXPECT_TRUE(Xl_IndexedRowHasContent(xl, nullptr, 0, 1, inkPalette.data(), 2, 1, 8));
    EXPECT_FALSE(Xl_IndexedRowHasContent(xl, pixels.data(), 1, 1, mixedPalette.data(), 2, 1, 8));
    const Bytes onePixelSet = {0x01};
    EXPECT_TRUE(Xl_IndexedRowHasContent(xl, onePixelSet.data(), 1, 1, mixedPalette.data(), 2, 1, 8));
    EXPECT_FALSE(Xl_IndexedRowHasContent(xl, onePixelSet.data(), 1, 1, mixedPalette.data(), 2, 1, 7));
    const Bytes nibbles = {0x01};  // 4-bit: index 0 then index 1
    EXPECT_TRUE(Xl_IndexedRowHasContent(xl, nibbles.data(), 1, 1, mixedPalette.data(), 2, 2, 8));
    EXPECT_FALSE(Xl_IndexedRowHasContent(xl, nibbles.data(), 1, 1, mixedPalette.data(), 2, 2, 4));
    const Bytes rgbPalette = {255, 255, 255, 255, 254, 254};  // white, then (255, 254, 254)
    const Bytes second = {1};
    EXPECT_TRUE(Xl_IndexedRowHasContent(xl, second.data(), 1, 2, rgbPalette.data(), 6, 3, 8));
    xl.dwPageContent = XlContent::Image;
    EXPECT_TRUE(Xl_IndexedRowHasContent(xl, pixels.data(), 1, 1, whitePalette.data(), 2, 1, 8));
}

TEST_F(BlankTest, JpegSourceRowsArePitchApart)
{
    Bytes bits(2 * 8, 255);  // two rows of two 32-bit pixels
    const XlPixelBlock block{bits.data(), 2, 2, -8};
    EXPECT_FALSE(Xl_JpegSourceHasContent(xl, block, 32));
    bits[8 + 4] = 0;
    EXPECT_TRUE(Xl_JpegSourceHasContent(xl, block, 32));
    EXPECT_TRUE(Xl_JpegSourceHasContent(xl, block, 8));
}

TEST_F(BlankTest, WhitePatternList)
{
    EXPECT_FALSE(Xl_UpdateWhitePatternList(xl, 0, true));
    EXPECT_TRUE(Xl_UpdateWhitePatternList(xl, 5, false));  // absent from an empty list
    EXPECT_TRUE(Xl_UpdateWhitePatternList(xl, 5, true));
    EXPECT_TRUE(Xl_UpdateWhitePatternList(xl, 7, true));
    EXPECT_TRUE(Xl_UpdateWhitePatternList(xl, 5, true));
    ASSERT_EQ(xl.whitePatterns.count, 2);
    EXPECT_EQ(xl.whitePatterns.ids[0], 5);
    EXPECT_EQ(xl.whitePatterns.ids[1], 7);
    EXPECT_TRUE(Xl_UpdateWhitePatternList(xl, 5, false));
    ASSERT_EQ(xl.whitePatterns.count, 1);
    EXPECT_EQ(xl.whitePatterns.ids[0], 7);
    EXPECT_TRUE(Xl_UpdateWhitePatternList(xl, 7, false));
    EXPECT_EQ(xl.whitePatterns.count, 0);
    EXPECT_EQ(xl.whitePatterns.ids, nullptr);
}

class ScriptedTranslate : public XlColorTranslate {
public:
    DWORD Translate(DWORD pixel) override
    {
        seen.push_back(pixel);
        return result;
    }
    std::vector<DWORD> seen;
    DWORD result = 0xFFFFFF;
};

TEST(MonochromeTest, GreyLevelsAndPrintWithBlack)
{
    // One row of 24-bit pixels, stored blue, green, red: white, near white, red.
    Bytes source = {255, 255, 255, 254, 255, 255, 0, 0, 255};
    Bytes grey(3, 0x11), black(3, 0x11);
    XlSurface in{source.data(), 3, 1, 9, 24};
    XlSurface greyOut{grey.data(), 3, 1, 3, 8}, blackOut{black.data(), 3, 1, 3, 8};
    ASSERT_TRUE(Xl_ConvertBitmapToGray(in, {3, 1}, {0, 0}, nullptr, greyOut));
    EXPECT_EQ(grey, (Bytes{255, (30 * 255 + 59 * 255 + 11 * 254) / 100, 30 * 255 / 100}));
    ASSERT_TRUE(Xl_ConvertBitmapPrintWithBlack(in, {3, 1}, {0, 0}, nullptr, blackOut));
    EXPECT_EQ(black, (Bytes{255, 0, 0}));
    EXPECT_EQ(Xl_GrayLevel(0x0000FF), 76);
}

TEST(MonochromeTest, TranslationAndClipping)
{
    Bytes source = {0, 0, 0, 0, 0, 0};  // two 24-bit pixels
    Bytes out(2, 0x11);
    XlSurface in{source.data(), 2, 1, 6, 24}, dest{out.data(), 2, 1, 2, 8};
    ScriptedTranslate translate;
    ASSERT_TRUE(Xl_ConvertBitmapPrintWithBlack(in, {2, 1}, {-1, 0}, &translate, dest));
    EXPECT_EQ(translate.seen.size(), 1u);  // the negative start shortened the width to one pixel
    EXPECT_EQ(out, (Bytes{255, 0x11}));
    ASSERT_TRUE(Xl_ConvertBitmapToGray(in, {2, 1}, {0, 0}, &translate, dest));
    EXPECT_EQ(translate.seen.size(), 1u);  // the grey reduction of 24 bits does not translate
    EXPECT_FALSE(Xl_ConvertBitmapToGray(in, {1, 1}, {2, 0}, nullptr, dest));
    XlSurface eightBit{source.data(), 2, 1, 6, 8};
    EXPECT_FALSE(Xl_ConvertBitmapToGray(eightBit, {2, 1}, {0, 0}, nullptr, dest));

    // 16 bits without translation: five bits per colour times eight never reach white.
    Bytes pixel16 = {0xFF, 0x7F};
    XlSurface in16{pixel16.data(), 1, 1, 2, 16};
    ASSERT_TRUE(Xl_ConvertBitmapPrintWithBlack(in16, {1, 1}, {0, 0}, nullptr, dest));
    EXPECT_EQ(out[0], 0);
    ASSERT_TRUE(Xl_ConvertBitmapToGray(in16, {1, 1}, {0, 0}, nullptr, dest));
    EXPECT_EQ(out[0], 248);
}

}  // namespace
}  // namespace pclxl_test
