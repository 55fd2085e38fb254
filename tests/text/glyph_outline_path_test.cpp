// Glyph outlines written as PCL XL paths: crafted native outline records (one contour each) read
// back operator by operator, and real glyphs of the platform's GDI drawn at a turned pen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../pclxl/writer_fixture.h"
#include "glyph_outline_path.h"

namespace {

using pclxl_test::WriterTest;

// One contour of native outline data: its start, then records of (type, points).
struct Record {
    WORD type;
    std::vector<POINT> points;
};

std::vector<BYTE> Contour(POINT start, const std::vector<Record>& records)
{
    std::vector<BYTE> bytes(sizeof(TTPOLYGONHEADER));
    auto fx = [](LONG value) { return FIXED{0x8000, static_cast<SHORT>(value)}; };  // a fraction that is dropped
    for (const Record& r : records) {
        const WORD head[2] = {r.type, static_cast<WORD>(r.points.size())};
        bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(head), reinterpret_cast<const BYTE*>(head) + 4);
        for (const POINT& p : r.points) {
            const POINTFX point{fx(p.x), fx(p.y)};
            bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&point),
                         reinterpret_cast<const BYTE*>(&point) + sizeof point);
        }
    }
    const TTPOLYGONHEADER header{static_cast<DWORD>(bytes.size()), TT_POLYGON_TYPE, POINTFX{fx(start.x), fx(start.y)}};
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

class GlyphPathTest : public WriterTest {};

TEST_F(GlyphPathTest, QuadraticRecordsBecomeCubicCurves)
{
    struct Case {
        const char* name;
        std::vector<Record> records;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // P = (0, 0), Q1 = (30, 60), Q2 = (90, 0): C1 = 2Q1/3 + P/3 = (20, 40), C2 = 2Q1/3 + Q2/3 = (50, 40).
        {"two points: one curve",
         {{TT_PRIM_QSPLINE, {{30, 60}, {90, 0}}}},
         {"NewPath", "SetCursor Point=sint16_xy:100,500",
          "BezierRelPath NumberOfPoints=uint16:3 PointType=ubyte:1 data:6", "CloseSubPath", "PaintPath"}},
        // Three points: two curves meeting at the midpoint of Q1 and Q2.
        {"three points: two curves",
         {{TT_PRIM_QSPLINE, {{30, 60}, {90, 60}, {120, 0}}}},
         {"NewPath", "SetCursor Point=sint16_xy:100,500",
          "BezierRelPath NumberOfPoints=uint16:6 PointType=ubyte:1 data:12", "CloseSubPath", "PaintPath"}},
        // A line whose offset does not fit a byte goes as sint16 points; the contour still closes.
        {"long line",
         {{TT_PRIM_LINE, {{300, 0}, {300, 10}}}},
         {"NewPath", "SetCursor Point=sint16_xy:100,500",
          "LineRelPath NumberOfPoints=uint16:2 PointType=ubyte:3 data:8", "CloseSubPath", "PaintPath"}},
    };
    for (const Case& c : cases) {
        const std::vector<BYTE> outline = Contour({0, 0}, c.records);
        EXPECT_EQ(Xl_WriteGlyphPath(xl, outline.data(), static_cast<DWORD>(outline.size()), 0, 100, 500), 1) << c.name;
        EXPECT_TRUE(pclxl::SameOperations(c.expected, TakeOperations())) << c.name;
    }
}

TEST_F(GlyphPathTest, CurvePointsAreOffsetsFromTheCurveStartInDeviceSpace)
{
    const std::vector<BYTE> outline = Contour({0, 0}, {{TT_PRIM_QSPLINE, {{30, 60}, {90, 60}, {120, 0}}}});
    ASSERT_EQ(Xl_WriteGlyphPath(xl, outline.data(), static_cast<DWORD>(outline.size()), 10, 0, 0), 1);
    const std::vector<pclxl::Operation> ops = TakeOperations();
    ASSERT_EQ(ops.size(), 5u);
    // The glyph's y grows upward: the cursor is at the baseline (10) less y, offsets are negated.
    EXPECT_EQ(ops[1].Number("Point", 1), 10);
    // First curve from (0, 0): C1 = (20, 40), C2 = 2Q1/3 + (Q1 + Q2)/6 = (20 + 20, 40 + 20), M = (60, 60).
    // Second curve from M: C1 = 2Q2/3 + M/3 = (80, 60), C2 = 2Q2/3 + Q3/3 = (100, 40), end Q3 = (120, 0).
    const std::vector<int8_t> expected = {20, -40, 40, -60, 60, -60, 20, 0, 40, 20, 60, 60};
    ASSERT_EQ(ops[2].data.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(static_cast<int8_t>(ops[2].data[i]), expected[i]) << i;
}

TEST_F(GlyphPathTest, MalformedRecordsWriteNoPaint)
{
    std::vector<BYTE> outline = Contour({0, 0}, {{TT_PRIM_LINE, {{10, 0}, {10, 10}}}});
    const DWORD size = static_cast<DWORD>(outline.size());
    // The contour claims more bytes than there are.
    DWORD longer = size + 8;
    std::memcpy(outline.data(), &longer, 4);
    EXPECT_EQ(Xl_WriteGlyphPath(xl, outline.data(), size, 0, 0, 0), 0);
    // A record whose point count runs past the contour.
    std::memcpy(outline.data(), &size, 4);
    const WORD many = 40;
    std::memcpy(outline.data() + sizeof(TTPOLYGONHEADER) + 2, &many, 2);
    EXPECT_EQ(Xl_WriteGlyphPath(xl, outline.data(), size, 0, 0, 0), 0);
    for (const pclxl::Operation& op : TakeOperations()) EXPECT_NE(op.Name(), "PaintPath");
}

TEST_F(GlyphPathTest, TextAdvancesOverBlanksAndDrawsEachGlyph)
{
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HFONT font = CreateFontW(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(dc, font);
    EXPECT_EQ(Xl_WriteGlyphOutlineText(xl, dc, u"l l", 3, 0, 0, 1000, 1000), 1);
    const std::vector<pclxl::Operation> ops = TakeOperations();
    std::vector<LONG> cursors;
    for (const pclxl::Operation& op : ops)
        if (op.Name() == "SetCursor") cursors.push_back(static_cast<LONG>(op.Number("Point")));
    // Two glyphs of one contour each; the second one two advances on (the blank draws nothing).
    ASSERT_EQ(cursors.size(), 2u);
    ABC l{}, blank{};
    GetCharABCWidthsW(dc, u'l', u'l', &l);
    GetCharABCWidthsW(dc, u' ', u' ', &blank);
    EXPECT_EQ(cursors[1] - cursors[0],
              l.abcA + static_cast<LONG>(l.abcB) + l.abcC + blank.abcA + static_cast<LONG>(blank.abcB) + blank.abcC);
    EXPECT_EQ(Xl_WriteGlyphOutlineText(xl, dc, nullptr, 3, 0, 0, 0, 0), 0);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

TEST(GlyphTextRotation, QuarterTurns)
{
    LONG x = 0, y = 0;
    Xl_RotatePoint(100, 100, 90, 150, 100, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    Xl_RotatePoint(100, 100, 0, 150, 120, &x, &y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 120);
}

}  // namespace
