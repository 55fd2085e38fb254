// Path, image and raster-pattern writers, their embedded-data headers, and the page-content
// marks of the blank-page feature.
#include "writer_fixture.h"

namespace pclxl_test {
namespace {

using PathTest = WriterTest;

// Point i is (i, -i), so Points(3) gives (0, 0), (1, -1), (2, -2). The largest list asked for here
// has 128 points, whose coordinates from -127 to 127 still fit one signed byte, as the byte-sized
// relative paths need.
std::vector<XlPoint16> Points(size_t count)
{
    std::vector<XlPoint16> points;
    for (size_t i = 0; i < count; ++i) points.push_back({static_cast<SHORT>(i), static_cast<SHORT>(-SHORT(i))});
    return points;
}

TEST_F(PathTest, LinePathBytes)
{
    // Two points go out as a count (C1 02 00), a point type (C0 03), the operator 9B and embedded
    // data. The data length is 2 points x 4 bytes = 8, and coordinates are sent low byte first:
    // 300 is 0x012C, so 2C 01.
    const XlPoint16 two[] = {{100, 200}, {300, 400}};
    Xl_WriteLinePath(xl, 2, two);
    EXPECT_EQ(TakeHex(), "C1 02 00 F8 4D C0 03 F8 50 9B FB 08 64 00 C8 00 2C 01 90 01");
    // A single point takes another form: it is sent as one sint16 pair in an attribute (D3), with
    // no count, type or embedded data. -5 is 0xFFFB, hence FB FF.
    const XlPoint16 one[] = {{-5, 7}};
    Xl_WriteLinePath(xl, 1, one);
    EXPECT_EQ(TakeHex(), "D3 FB FF 07 00 F8 45 9B");
}

// The embedded-data header of point lists: one length byte below 256 data bytes.
TEST_F(PathTest, PointListsChooseTheirDataHeader)
{
    // The std::function lets writers with different parameter lists share one table; the lambdas
    // fix the extra type argument of the relative ones.
    struct Case {
        const char* what;
        std::function<void(XlWriter&, WORD, const XlPoint16*)> write;
        WORD count;
        const char* header;
    };
    // The pairs stand on both sides of the 256-byte limit. With 4-byte points, 63 give 252 bytes
    // (FB FC) and 64 give 256 (FA 00 01 00 00); with 2-byte points, 127 give 254 (FB FE) and 128
    // give 256.
    const Case cases[] = {
        {"LinePath 63", [](XlWriter& w, WORD n, const XlPoint16* p) { Xl_WriteLinePath(w, n, p); }, 63, "FB FC"},
        {"LinePath 64", [](XlWriter& w, WORD n, const XlPoint16* p) { Xl_WriteLinePath(w, n, p); }, 64,
         "FA 00 01 00 00"},
        {"LineRelPath bytes 127", [](XlWriter& w, WORD n, const XlPoint16* p) { Xl_WriteLineRelPath(w, n, p, 1); }, 127,
         "FB FE"},
        {"LineRelPath bytes 128", [](XlWriter& w, WORD n, const XlPoint16* p) { Xl_WriteLineRelPath(w, n, p, 1); }, 128,
         "FA 00 01 00 00"},
        {"BezierPath 3", [](XlWriter& w, WORD n, const XlPoint16* p) { Xl_WriteBezierPath(w, n, p); }, 3, "FB 0C"},
        {"BezierRelPath sint16 3", [](XlWriter& w, WORD n, const XlPoint16* p) { Xl_WriteBezierRelPath(w, n, p, 3); },
         3, "FB 0C"},
    };
    for (const Case& c : cases) {
        const auto points = Points(c.count);
        c.write(xl, c.count, points.data());
        const Bytes bytes = Take();
        const std::string hex = ToHex(bytes);
        const std::string header = c.header;
        // ToHex spends three characters on a byte, so 3 * 10 skips ten bytes: five for the count
        // attribute, four for the point type and one for the operator. A change to what precedes
        // the data moves this offset.
        EXPECT_EQ(hex.substr(3 * 10, header.size()), header) << c.what << ": " << hex.substr(0, 60);
        // The header alone does not show that the data behind it has the right length, so the
        // fragment is also read back and its structure checked.
        const pclxl::Stream stream = pclxl::DecodeFragment(bytes);
        EXPECT_TRUE(pclxl::CheckPageFragment(stream).empty()) << c.what;
    }
}

TEST_F(PathTest, RelativeBytePointsTakeTheLowBytes)
{
    // These values use the ends of the signed byte range: -1 becomes FF, 127 becomes 7F and -128
    // becomes 80. Two points of two bytes give the data length 04.
    const XlPoint16 points[] = {{-1, 2}, {127, -128}};
    Xl_WriteLineRelPath(xl, 2, points, 1);
    EXPECT_EQ(TakeHex(), "C1 02 00 F8 4D C0 01 F8 50 9D FB 04 FF 02 7F 80");
    Xl_WriteLineRelPath(xl, 2, points, 2);  // not a point type this writer sends
    EXPECT_TRUE(Take().empty());
}

TEST_F(PathTest, RectanglesAndPathEnds)
{
    const XlBox16 box{1, 2, 300, 400};
    // These coordinates lie in the unsigned box type, which is sent with tag E1 instead of E3:
    // 4800 is 0x12C0, so C0 12, and 6600 is 0x19C8, so C8 19.
    const XlBoxU16 ubox{0, 0, 4800, 6600};
    Xl_WriteRectanglePath(xl, &box);
    Xl_WriteRectangle(xl, &box);
    Xl_WriteRectanglePathU16(xl, &ubox);
    Xl_WriteCloseSubPath(xl);
    Xl_WritePaintPath(xl);
    EXPECT_EQ(TakeHex(), "E3 01 00 02 00 2C 01 90 01 F8 42 A1 E3 01 00 02 00 2C 01 90 01 F8 42 A0 "
                         "E1 00 00 00 00 C0 12 C8 19 F8 42 A1 84 86");
}

TEST_F(PathTest, MissingPointsWriteNothingButStillMark)
{
    host.settings.bStopBlankPaper = 1;
    const BYTE black[3] = {0, 0, 0};
    // Marks need a visible pen or brush, so a black pen comes first. The Take() after it throws
    // away the pen's own bytes; otherwise the emptiness check below would fail on them.
    Xl_WriteSetPenSource(xl, black, false);
    Take();
    Xl_WriteLinePath(xl, 3, nullptr);
    Xl_WriteRectangle(xl, nullptr);
    EXPECT_TRUE(Take().empty());
    // The marks are bits that add up: the rectangle's mark joins the line path's and does not
    // replace it.
    EXPECT_EQ(xl.dwPageContent, XlContent::LinePath | XlContent::Rectangle);
}

TEST_F(PathTest, BlankPageMarksFollowWhatPutsInkOnPaper)
{
    host.settings.bStopBlankPaper = 1;
    const BYTE white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
    const XlBox16 box{0, 0, 10, 10};
    // A white brush and a pen without a colour leave nothing to see, so the rectangle must not
    // mark the page.
    Xl_WriteSetBrushSource(xl, white, 0, 0, 0, 0, false);
    Xl_WriteSetPenSource(xl, nullptr, true);
    Xl_WriteRectangle(xl, &box);
    EXPECT_EQ(xl.dwPageContent, 0u);

    Xl_WriteSetPenSource(xl, black, false);
    // The pen is now black, so only the watermark flag can hold the mark back. Clearing it and
    // drawing the same rectangle again shows that the flag made the difference.
    xl.fWatermarkDraw = 1;
    Xl_WriteRectangle(xl, &box);
    EXPECT_EQ(xl.dwPageContent, 0u);
    xl.fWatermarkDraw = 0;
    Xl_WriteRectangle(xl, &box);
    EXPECT_EQ(xl.dwPageContent, XlContent::Rectangle);

    host.settings.bStopBlankPaper = 0;
    // The rectangle's mark from above would stay in the field, so it is cleared before the check
    // with the feature switched off. The pen is still black.
    xl.dwPageContent = 0;
    Xl_WritePaintPath(xl);
    EXPECT_EQ(xl.dwPageContent, 0u);
}

TEST_F(PathTest, DrawingVisibility)
{
    struct Case {
        BYTE brushKind, brushWhite, penKind, penWhite;
        bool whitePattern;
        bool visible;
    };
    // One visible source is enough, brush or pen. The two Pattern rows differ only in whether the
    // pattern is listed as white; in the last row the coloured pen makes the drawing visible
    // although the pattern is white.
    const Case cases[] = {
        {XlKind::Unknown, 0, XlKind::Unknown, 0, false, false},  {XlKind::Unknown, 0, XlKind::Null, 0, false, false},
        {XlKind::Unknown, 0, XlKind::Rgb, 0, false, true},       {XlKind::Null, 0, XlKind::Unknown, 0, false, false},
        {XlKind::Rgb, 1, XlKind::Rgb, 1, false, false},          {XlKind::Rgb, 0, XlKind::Null, 0, false, true},
        {XlKind::Pattern, 0, XlKind::Null, 0, true, false},      {XlKind::Pattern, 0, XlKind::Null, 0, false, true},
        {XlKind::PatternDefined, 0, XlKind::Rgb, 0, true, true},
    };
    for (const Case& c : cases) {
        xl.gs.bBrushKind = c.brushKind;
        xl.gs.fBrushWhite = c.brushWhite;
        xl.gs.bPenKind = c.penKind;
        xl.gs.fPenWhite = c.penWhite;
        // The list lives in xl and outlasts a row of the table, and the pattern id stays the same,
        // so the entry is updated for false as well as for true.
        Xl_UpdateWhitePatternList(xl, static_cast<SHORT>(xl.gs.wPatternId), c.whitePattern);
        EXPECT_EQ(Xl_IsDrawingVisible(xl), c.visible) << int(c.brushKind) << "/" << int(c.penKind);
    }
}

using ImageTest = WriterTest;

TEST_F(ImageTest, ImageOperators)
{
    // The destination size comes from the rectangle's extent, not its corners: 210 - 10 = 200 (C8
    // 00) and 60 - 20 = 40 (28 00).
    Xl_WriteBeginImage(xl, 100, 2, 3, 0, RECTL{10, 20, 210, 60});
    const Bytes begin = Take();
    EXPECT_EQ(begin.size(), 26u);
    EXPECT_EQ(ToHex(begin), "C0 00 F8 64 C0 02 F8 62 C1 64 00 F8 6C C1 02 00 F8 6B D1 C8 00 28 00 F8 67 B0");
    const Bytes rows(300, 0x55);
    Xl_WriteReadImage(xl, rows.data(), 0, 3, 300, 0);
    // The first 20 bytes end with the data header; the - 1 drops the space after the last of them.
    // The 300 data bytes are 0x12C, so the length takes the four-byte form FA 2C 01 00 00.
    EXPECT_EQ(ToHex(Take()).substr(0, 3 * 20 - 1), "C1 00 00 F8 6D C1 03 00 F8 63 C0 00 F8 65 B1 FA 2C 01 00 00");
    // Extents that do not fit an unsigned 16-bit value are clamped: 70000 becomes 65535 (FF FF)
    // and -5 becomes 0.
    Xl_WriteBeginImage(xl, 1, 1, 1, 1, RECTL{0, 0, 70000, -5});
    EXPECT_NE(TakeHex().find("D1 FF FF 00 00 F8 67"), std::string::npos);
}

TEST_F(ImageTest, RasterPatternOperators)
{
    Xl_WriteBeginRastPattern(xl, 7, 16, 16, 64, 64, 2, 1);
    const Bytes begin = Take();
    EXPECT_EQ(begin.size(), 35u);
    EXPECT_EQ(xl.gs.bBrushKind, XlKind::PatternDefined);
    const BYTE data[4] = {1, 2, 3, 4};
    Xl_WriteReadRastPattern(xl, data, 0, 1, 4, kXlPatternDeltaRow);
    EXPECT_EQ(TakeHex(), "C1 00 00 F8 6D C1 01 00 F8 63 C0 03 F8 65 B4 FB 04 01 02 03 04");
    // Ending the pattern also selects it as the brush, with the id read from the graphics state.
    // The begin call got its id as an argument, so the test sets the field itself.
    xl.gs.wPatternId = 7;
    Xl_WriteEndRastPattern(xl);
    EXPECT_EQ(TakeHex(), "B5 C3 07 00 F8 08 63");

    host.settings.nColorPattern = 1;
    // The scale here is 4, so 16 x 8 becomes 64 x 32. The pattern id is the 7 still held in
    // gs.wPatternId.
    Xl_BeginScaledRastPattern(xl, 16, 8, 3, 0);
    EXPECT_NE(pclxl::Describe(TakeOperations())[0].find("DestinationSize=uint16_xy:64,32 PatternDefineID=sint16:7"),
              std::string::npos);
}

TEST_F(ImageTest, BitPatternsPadTheirRowsToFourBytes)
{
    Xl_DefineBitPattern(xl, 2, Xl_HatchPattern(6), 8, 8, 8);
    const Bytes hatch = Take();
    const std::string hex = ToHex(hatch);
    EXPECT_NE(hex.find("D1 08 00 08 00"), std::string::npos);
    // Eight one-byte rows grow to four bytes apiece, so the data length is 8 x 4 = 32 (0x20) and
    // three zeros follow 7E and 3C.
    EXPECT_NE(hex.find("B4 FB 20 7E 00 00 00 3C 00 00 00"), std::string::npos);
    EXPECT_TRUE(pclxl::CheckPageFragment(pclxl::DecodeFragment(hatch)).empty());

    host.settings.nColorPattern = 1;
    const Bytes wide(32, 0xF0);  // rows of 4 bytes need no padding
    Xl_DefineBitPattern(xl, 2, wide.data(), 32, 32, 8);
    const Bytes out = Take();
    EXPECT_NE(ToHex(out).find("D1 20 00 20 00"), std::string::npos);
    EXPECT_NE(ToHex(out).find("B4 FB 20 F0"), std::string::npos);
    EXPECT_TRUE(pclxl::CheckPageFragment(pclxl::DecodeFragment(out)).empty());

    const Bytes tall(8 * 40, 0x0F);  // 320 data bytes take the four-byte length
    Xl_DefineBitPattern(xl, 2, tall.data(), 320, 64, 40);
    const Bytes big = Take();
    // 320 is 0x140, sent low byte first as 40 01 00 00.
    EXPECT_NE(ToHex(big).find("B4 FA 40 01 00 00"), std::string::npos);
    EXPECT_TRUE(pclxl::CheckPageFragment(pclxl::DecodeFragment(big)).empty());
}

TEST(HatchTest, SixStyles)
{
    // Valid styles run from 1 to 6; the numbers just outside give a null pointer, which must not
    // be indexed.
    EXPECT_EQ(Xl_HatchPattern(0), nullptr);
    EXPECT_EQ(Xl_HatchPattern(7), nullptr);
    EXPECT_EQ(Xl_HatchPattern(1)[2], 0xFF);
    EXPECT_EQ(Xl_HatchPattern(6)[7], 0x7E);
}

}  // namespace
}  // namespace pclxl_test
