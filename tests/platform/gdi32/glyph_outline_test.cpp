// Glyph outlines of the packaged faces in the native form: contours of lines and quadratic
// B-splines that fill their byte counts, the size asked for first, blanks without an outline, the
// font's escapement turning the glyph, and the outline metrics that tell a face's own bold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "win/gdi32.h"

namespace {

struct Contour {
    std::vector<WORD> recordTypes;
    int points = 0;
};

// The contours of native outline data, checked record by record as a reader walks them.
std::vector<Contour> Walk(const std::vector<BYTE>& data)
{
    std::vector<Contour> contours;
    size_t at = 0;
    while (at < data.size()) {
        TTPOLYGONHEADER header;
        EXPECT_LE(at + sizeof header, data.size());
        if (at + sizeof header > data.size()) break;
        std::memcpy(&header, data.data() + at, sizeof header);
        EXPECT_EQ(header.dwType, TT_POLYGON_TYPE);
        EXPECT_LE(at + header.cb, data.size());
        Contour contour;
        size_t record = at + sizeof header;
        while (record < at + header.cb) {
            WORD type, count;
            std::memcpy(&type, data.data() + record, 2);
            std::memcpy(&count, data.data() + record + 2, 2);
            EXPECT_TRUE(type == TT_PRIM_LINE || type == TT_PRIM_QSPLINE);
            EXPECT_GE(count, type == TT_PRIM_QSPLINE ? 2 : 1);
            contour.recordTypes.push_back(type);
            contour.points += count;
            record += 4 + count * sizeof(POINTFX);
        }
        EXPECT_EQ(record, at + header.cb) << "records fill the contour";
        contours.push_back(contour);
        at += header.cb;
    }
    return contours;
}

class GlyphOutlineTest : public ::testing::Test {
protected:
    void SetUp() override { dc_ = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr); }
    void TearDown() override
    {
        if (old_) SelectObject(dc_, old_);
        if (font_) DeleteObject(font_);
        DeleteDC(dc_);
    }
    void Select(LONG height, LONG escapement = 0, LONG weight = FW_NORMAL, const char16_t* face = u"Arial")
    {
        if (old_) SelectObject(dc_, old_);
        if (font_) DeleteObject(font_);
        font_ = CreateFontW(height, 0, escapement, escapement, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
        old_ = SelectObject(dc_, font_);
    }
    std::vector<BYTE> Outline(char16_t c, GLYPHMETRICS* metrics = nullptr)
    {
        GLYPHMETRICS own{};
        const DWORD size = GetGlyphOutlineW(dc_, c, GGO_NATIVE, metrics ? metrics : &own, 0, nullptr, &kIdentity);
        EXPECT_NE(size, GDI_ERROR);
        if (size == GDI_ERROR || size == 0) return {};
        std::vector<BYTE> data(size);
        EXPECT_EQ(GetGlyphOutlineW(dc_, c, GGO_NATIVE, metrics ? metrics : &own, size, data.data(), &kIdentity), size);
        return data;
    }
    static constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

TEST_F(GlyphOutlineTest, ContoursOfLinesAndSplines)
{
    Select(-200);
    // "l" is one rectangle of lines; "o" two contours of curves; "b" a stem and a bowl.
    const std::vector<Contour> l = Walk(Outline(u'l'));
    ASSERT_EQ(l.size(), 1u);
    for (WORD type : l[0].recordTypes) EXPECT_EQ(type, TT_PRIM_LINE);
    const std::vector<Contour> o = Walk(Outline(u'o'));
    ASSERT_EQ(o.size(), 2u);
    for (const Contour& c : o)
        EXPECT_NE(std::find(c.recordTypes.begin(), c.recordTypes.end(), TT_PRIM_QSPLINE), c.recordTypes.end());
    EXPECT_EQ(Walk(Outline(u'b')).size(), 2u);
    // A blank has no outline.
    EXPECT_EQ(GetGlyphOutlineW(dc_, u' ', GGO_NATIVE, nullptr, 0, nullptr, &kIdentity), 0u);
}

TEST_F(GlyphOutlineTest, BufferSizeIsAskedFirstAndChecked)
{
    Select(-100);
    GLYPHMETRICS metrics{};
    const DWORD size = GetGlyphOutlineW(dc_, u'A', GGO_NATIVE, &metrics, 0, nullptr, &kIdentity);
    ASSERT_NE(size, GDI_ERROR);
    ASSERT_GT(size, sizeof(TTPOLYGONHEADER));
    std::vector<BYTE> small(size - 1);
    EXPECT_EQ(GetGlyphOutlineW(dc_, u'A', GGO_NATIVE, &metrics, size - 1, small.data(), &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineW(dc_, u'A', GGO_NATIVE, &metrics, size, nullptr, &kIdentity), size);
    EXPECT_EQ(GetGlyphOutlineW(dc_, u'A', GGO_NATIVE, &metrics, 0, nullptr, nullptr), GDI_ERROR);
}

TEST_F(GlyphOutlineTest, EachAnswerIsForTheGlyphSizeAndMatrixAsked)
{
    Select(-200);
    const std::vector<BYTE> l = Outline(u'l');
    const std::vector<BYTE> o = Outline(u'o');
    ASSERT_FALSE(l.empty());
    ASSERT_NE(l, o);
    // Sizes asked for two glyphs before the data of the first.
    GLYPHMETRICS metrics{};
    const DWORD lSize = GetGlyphOutlineW(dc_, u'l', GGO_NATIVE, &metrics, 0, nullptr, &kIdentity);
    const DWORD oSize = GetGlyphOutlineW(dc_, u'o', GGO_NATIVE, &metrics, 0, nullptr, &kIdentity);
    EXPECT_EQ(oSize, o.size());
    std::vector<BYTE> again(lSize);
    ASSERT_EQ(GetGlyphOutlineW(dc_, u'l', GGO_NATIVE, &metrics, lSize, again.data(), &kIdentity), l.size());
    EXPECT_EQ(again, l);
    // Another size or another matrix gives another outline of the same glyph.
    GLYPHMETRICS big{}, small{}, wide{};
    Outline(u'l', &big);
    Select(-100);
    Outline(u'l', &small);
    EXPECT_LT(small.gmBlackBoxY * 3, big.gmBlackBoxY * 2);
    const MAT2 doubleWidth{{0, 2}, {0, 0}, {0, 0}, {0, 1}};
    ASSERT_NE(GetGlyphOutlineW(dc_, u'l', GGO_METRICS, &wide, 0, nullptr, &doubleWidth), GDI_ERROR);
    EXPECT_GE(wide.gmBlackBoxX, small.gmBlackBoxX * 2 - 1);
    EXPECT_EQ(wide.gmBlackBoxY, small.gmBlackBoxY);
}

TEST_F(GlyphOutlineTest, EscapementTurnsTheGlyph)
{
    GLYPHMETRICS upright{}, turned{};
    Select(-200);
    Outline(u'l', &upright);
    Select(-200, 900);
    Outline(u'l', &turned);
    // A tall stem lies on its side when the font runs upward.
    EXPECT_GT(upright.gmBlackBoxY, upright.gmBlackBoxX * 3);
    EXPECT_GT(turned.gmBlackBoxX, turned.gmBlackBoxY * 3);
    EXPECT_EQ(turned.gmCellIncX, 0);
    EXPECT_GT(turned.gmCellIncY, 0);
}

TEST_F(GlyphOutlineTest, OutlineMetricsTellAFaceWithItsOwnBold)
{
    EXPECT_EQ(GetOutlineTextMetricsW(dc_, 0, nullptr), sizeof(OUTLINETEXTMETRICW));
    OUTLINETEXTMETRICW regular{}, bold{};
    Select(-100, 0, FW_NORMAL);
    ASSERT_EQ(GetOutlineTextMetricsW(dc_, sizeof regular, &regular), sizeof regular);
    Select(-100, 0, FW_BOLD);
    ASSERT_EQ(GetOutlineTextMetricsW(dc_, sizeof bold, &bold), sizeof bold);
    EXPECT_GT(regular.otmEMSquare, 0u);
    EXPECT_GT(regular.otmrcFontBox.top, regular.otmrcFontBox.bottom);  // y grows upward
    EXPECT_NE(std::memcmp(&regular.otmrcFontBox, &bold.otmrcFontBox, sizeof(RECT)), 0);
}

}  // namespace
