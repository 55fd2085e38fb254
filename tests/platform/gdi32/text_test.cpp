// Text through the packaged fonts: face names mapped, metrics consistent with what is drawn,
// text turned by its escapement, Japanese text drawn, and the faces enumerated.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gdi32/surface_dc.h"
#include "win/gdi32.h"
#include "win/wstr.h"

namespace {

using platform::gdi::CreateSurfaceDC;
using platform::gdi::MakePixelSurface;
using platform::gdi::SurfacePixel;

// The box of the pixels that are not white; empty when there are none.
RECT InkBox(const platform::gdi::PixelSurface& surface)
{
    // The box starts inside out: left and top at 1 << 20, beyond the canvases used here, and right
    // and bottom at -1. The first inked pixel therefore sets all four sides through min and max,
    // with no special case for it.
    RECT box{1 << 20, 1 << 20, -1, -1};
    for (int y = 0; y < platform::gdi::SurfaceHeight(surface); ++y)
        for (int x = 0; x < platform::gdi::SurfaceWidth(surface); ++x)
            if (SurfacePixel(surface, x, y) != 0xFFFFFF) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // Right and bottom are exclusive. A single inked pixel at x = 5 gives left 5 and
                // right 6, so right - left is the width in pixels.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    // Any ink makes right at least 1, so a negative right means that no pixel differed from white.
    // Returning zeros keeps the inverted starting values from reaching the callers' width
    // arithmetic.
    return box.right < 0 ? RECT{0, 0, 0, 0} : box;
}

// A negative height asks for the em height in pixels, without the internal leading, while a
// positive one would ask for the whole cell. The escapement is in tenths of a degree. The caller
// owns the font, and has to select it out of the context before deleting it.
HFONT Font(const char16_t* face, LONG height, LONG escapement = 0, BYTE charSet = DEFAULT_CHARSET)
{
    LOGFONTW logical{};
    logical.lfHeight = height;
    logical.lfEscapement = escapement;
    // In GDI's default graphics mode the glyphs turn together with the baseline, so both angles
    // are given the same value.
    logical.lfOrientation = escapement;
    logical.lfWeight = FW_NORMAL;
    logical.lfCharSet = charSet;
    wstr::Copy(logical.lfFaceName, LF_FACESIZE, face);
    return CreateFontIndirectW(&logical);
}

// A drawing surface with a context on it, for the length of one scope. InkBox counts every pixel
// that is not white, so the tests rely on the surface starting out white and use a new canvas for
// each drawing they measure.
struct Canvas {
    Canvas(int width, int height)
        : surface(MakePixelSurface(width, height)), dc(CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, width, height}))
    {}
    ~Canvas() { DeleteDC(dc); }
    // Members are initialised in the order of declaration, and the initialiser of dc reads
    // surface, so surface has to stay first. The destructor body deletes dc while this reference
    // still holds the surface.
    std::shared_ptr<platform::gdi::PixelSurface> surface;
    HDC dc;
};

TEST(TextTest, FacesMapToPackagedFontsWithConsistentMetrics)
{
    struct Case {
        const char16_t* face;
        BYTE charSet;
        bool fixedPitch;
        const char16_t* sample;
    };
    const Case cases[] = {
        {u"MS Shell Dlg", ANSI_CHARSET, false, u"Paper Size"},
        {u"Arial", ANSI_CHARSET, false, u"Watermark"},
        {u"Times New Roman", ANSI_CHARSET, false, u"Confidential"},
        {u"Courier New", ANSI_CHARSET, true, u"iiiWWW"},
        {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", SHIFTJIS_CHARSET, false, u"\u7528\u7D19"},
        {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", SHIFTJIS_CHARSET, true, u"\u7528\u7D19"},
    };
    for (const Case& c : cases) {
        // The UTF-8 name labels the assertions, so a failure in this loop shows which face it
        // belongs to.
        const std::string name = wstr::ToUtf8(c.face);
        Canvas canvas(300, 60);
        // No character set is passed, so the font asks for DEFAULT_CHARSET and the tmCharSet
        // expected below has to come from the face itself.
        HFONT font = Font(c.face, -16);
        HGDIOBJ old = SelectObject(canvas.dc, font);

        TEXTMETRICW metrics{};
        ASSERT_TRUE(GetTextMetricsW(canvas.dc, &metrics)) << name;
        EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent) << name;
        // The em is 16 pixels and the cell adds any internal leading to it, so the cell may be
        // taller than 16 but not shorter.
        EXPECT_GE(metrics.tmHeight, 16) << name;
        EXPECT_EQ(metrics.tmCharSet, c.charSet) << name;
        // The pitch bit is set for variable pitch.
        EXPECT_EQ((metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, c.fixedPitch) << name;
        WCHAR faceName[LF_FACESIZE] = {};
        GetTextFaceW(canvas.dc, LF_FACESIZE, faceName);
        // The context reports the name that was asked for, even for a dialog alias such as MS
        // Shell Dlg, and not the name of the font it is mapped to.
        EXPECT_EQ(std::u16string(faceName), std::u16string(c.face)) << name;

        SIZE extent{};
        const int length = static_cast<int>(wstr::Length(c.sample));
        ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, c.sample, length, &extent)) << name;
        EXPECT_EQ(extent.cy, metrics.tmHeight) << name;
        ASSERT_TRUE(TextOutW(canvas.dc, 10, 10, c.sample, length)) << name;
        // The ink lies inside the measured cell (a pixel of anti-aliasing aside).
        const RECT ink = InkBox(*canvas.surface);
        // InkBox gives 0, 0, 0, 0 for an untouched canvas, which makes right equal to left. The
        // background is opaque white by default, so the filled cell does not count as ink.
        EXPECT_FALSE(ink.right <= ink.left) << name << ": nothing drawn";
        EXPECT_GE(ink.left, 9) << name;
        // The text starts at x = 10, so an extent of 70 puts the cell at 10 to 80, and ink from 9
        // to 81 is accepted. Vertically there is no such allowance.
        EXPECT_LE(ink.right, 10 + extent.cx + 1) << name;
        EXPECT_GE(ink.top, 10) << name;
        EXPECT_LE(ink.bottom, 10 + metrics.tmHeight) << name;
        // The bounds above would also hold if only one letter were drawn; asking for more than
        // half of the measured width rules that out.
        EXPECT_GT(ink.right - ink.left, extent.cx / 2) << name;

        // A font cannot be deleted properly while it is selected into a context, so the old one
        // goes back first.
        SelectObject(canvas.dc, old);
        DeleteObject(font);
    }
}

// Fonts are realised call by call: fonts that differ in one field only, selected in turn (and
// the first again), each give their own metrics and measure.
TEST(TextTest, EachFontSelectedInTurnIsMeasuredAsItself)
{
    // Nothing is drawn in this test, so the size of the canvas does not matter.
    Canvas canvas(10, 10);
    HFONT small = Font(u"Arial", -16);
    HFONT large = Font(u"Arial", -32);
    // Filled in by hand because Font always asks for FW_NORMAL. The height, face and character set
    // match those of small, so the weight is the only difference between the two.
    LOGFONTW boldLogical{};
    boldLogical.lfHeight = -16;
    boldLogical.lfWeight = FW_BOLD;
    boldLogical.lfCharSet = DEFAULT_CHARSET;
    wstr::Copy(boldLogical.lfFaceName, LF_FACESIZE, u"Arial");
    HFONT bold = CreateFontIndirectW(&boldLogical);
    HFONT mono = Font(u"Courier New", -16);
    struct Measure {
        LONG height;
        LONG weight;
        LONG width;
    };
    // Puts the earlier font back after measuring, so each call starts from the same selection and
    // the results depend only on the font passed in. The returned values are plain copies and stay
    // valid after the fonts are deleted.
    auto measure = [&](HFONT font) {
        HGDIOBJ old = SelectObject(canvas.dc, font);
        TEXTMETRICW metrics{};
        SIZE extent{};
        EXPECT_TRUE(GetTextMetricsW(canvas.dc, &metrics));
        EXPECT_TRUE(GetTextExtentPoint32W(canvas.dc, u"iiii", 4, &extent));
        SelectObject(canvas.dc, old);
        return Measure{metrics.tmHeight, metrics.tmWeight, extent.cx};
    };
    const Measure first = measure(small);
    const Measure twice = measure(large);
    const Measure heavy = measure(bold);
    const Measure fixed = measure(mono);
    // Measured again after three other fonts: a size, weight or width left over from one of them
    // would show in the comparisons with first.
    const Measure again = measure(small);
    // Rounding to whole pixels can cost one when the size doubles: if the small cell is 18 high,
    // the large one may be 35 instead of 36.
    EXPECT_GE(twice.height, 2 * first.height - 1);
    EXPECT_GT(twice.width, first.width);
    EXPECT_EQ(first.weight, FW_NORMAL);
    EXPECT_EQ(heavy.weight, FW_BOLD);
    EXPECT_EQ(heavy.height, first.height);
    EXPECT_GT(fixed.width, first.width);  // "i" is as wide as any letter in a fixed-pitch face
    EXPECT_EQ(again.height, first.height);
    EXPECT_EQ(again.weight, first.weight);
    EXPECT_EQ(again.width, first.width);
    for (HFONT font : {small, large, bold, mono}) DeleteObject(font);
}

TEST(TextTest, EscapementTurnsTheTextCounterClockwise)
{
    const char16_t text[] = u"Draft copy";
    struct Case {
        LONG escapement;
        const char* name;
    };
    // The angles are in tenths of a degree, so 900 is a quarter turn counter-clockwise and 2700
    // three quarters, which runs downwards.
    for (const Case& c : {Case{0, "0"}, Case{900, "900"}, Case{2700, "2700"}}) {
        Canvas canvas(200, 200);
        SetBkMode(canvas.dc, TRANSPARENT);
        HFONT font = Font(u"Arial", -20, c.escapement);
        HGDIOBJ old = SelectObject(canvas.dc, font);
        SIZE extent{};
        // The extent is measured along the baseline even for a turned font. That is why cx is
        // compared with the height of the ink in the two vertical cases.
        GetTextExtentPoint32W(canvas.dc, text, 10, &extent);
        TEXTMETRICW metrics{};
        GetTextMetricsW(canvas.dc, &metrics);
        // The reference point is the middle of the 200 by 200 canvas, which leaves 100 pixels in
        // each direction, so one position serves all three angles.
        ASSERT_TRUE(TextOutW(canvas.dc, 100, 100, text, 10));
        const RECT ink = InkBox(*canvas.surface);
        const int width = ink.right - ink.left, height = ink.bottom - ink.top;
        const int slack = 3;
        if (c.escapement == 0) {
            // Left to right below the reference point (its top).
            EXPECT_GT(width, height) << c.name;
            EXPECT_GE(ink.left, 100 - slack);
            EXPECT_GE(ink.top, 100);
        } else if (c.escapement == 900) {
            // Bottom to top, the cell's top on the left: the ink goes up from the reference
            // point and stays right of it.
            EXPECT_GT(height, width) << c.name;
            EXPECT_LE(ink.bottom, 100 + slack);
            // With an extent of 90, the ink has to lie between y = 7 and y = 103.
            EXPECT_GE(ink.top, 100 - extent.cx - slack);
            EXPECT_GE(ink.left, 100);
            EXPECT_LE(ink.right, 100 + metrics.tmHeight + slack);
        } else {
            // Top to bottom, the cell's top on the right: down from the point and left of it.
            EXPECT_GT(height, width) << c.name;
            EXPECT_GE(ink.top, 100 - slack);
            EXPECT_LE(ink.bottom, 100 + extent.cx + slack);
            // The cell's top edge is the line x = 100 and right is exclusive, so the last inked
            // column may be 99.
            EXPECT_LE(ink.right, 100);
            EXPECT_GE(ink.left, 100 - metrics.tmHeight - slack);
        }
        // The turned run is as long as the measured extent.
        EXPECT_NEAR(std::max(width, height), extent.cx, 4) << c.name;
        SelectObject(canvas.dc, old);
        DeleteObject(font);
    }
}

TEST(TextTest, OpaqueBackgroundFillsTheCellAndAlignmentMovesTheText)
{
    Canvas canvas(200, 60);
    HFONT font = Font(u"MS Shell Dlg", -11);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    // Yellow tells the filled cell from both the white canvas and the black text. RGB packs red
    // into the lowest byte, while SurfacePixel gives red in the highest, so this colour reads back
    // as 0xFFFF00.
    SetBkColor(canvas.dc, RGB(255, 255, 0));
    SIZE extent{};
    GetTextExtentPoint32W(canvas.dc, u"OK", 2, &extent);
    SetTextAlign(canvas.dc, TA_RIGHT | TA_TOP);
    // With TA_RIGHT, x = 150 is the exclusive right edge. An extent of 16 by 13 would fill columns
    // 134 to 149 and rows 20 to 32. The pixels checked below are corners of that cell and their
    // neighbours just outside it.
    ASSERT_TRUE(TextOutW(canvas.dc, 150, 20, u"OK", 2));
    // The background cell ends at the reference point and is the extent wide and high.
    EXPECT_EQ(SurfacePixel(*canvas.surface, 149, 20), 0xFFFF00u);
    EXPECT_EQ(SurfacePixel(*canvas.surface, 150, 20), 0xFFFFFFu);
    EXPECT_EQ(SurfacePixel(*canvas.surface, 150 - extent.cx, 20 + extent.cy - 1), 0xFFFF00u);
    EXPECT_EQ(SurfacePixel(*canvas.surface, 150 - extent.cx - 1, 20), 0xFFFFFFu);
    EXPECT_EQ(SurfacePixel(*canvas.surface, 149, 20 + extent.cy), 0xFFFFFFu);
    SelectObject(canvas.dc, old);
    DeleteObject(font);
}

TEST(TextTest, JapaneseTextInALatinFaceIsStillDrawn)
{
    Canvas canvas(120, 40);
    HFONT font = Font(u"MS Shell Dlg", -12);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    ASSERT_TRUE(TextOutW(canvas.dc, 4, 4, u"\u7528\u7D19", 2));
    const RECT ink = InkBox(*canvas.surface);
    // One full-width character takes an em of 12 pixels, so ink wider than 12 needs both
    // characters to be drawn.
    EXPECT_GT(ink.right - ink.left, 12);
    SelectObject(canvas.dc, old);
    DeleteObject(font);
}

// The two lists grow together, so the same index in both describes one enumerated face.
struct Enumerated {
    std::vector<std::u16string> faces;
    std::vector<DWORD> types;
};

// The caller passes the address of an Enumerated in data. The name is copied into the list, so
// nothing refers to the enumeration's own structures afterwards. Returning 1 continues the
// enumeration; 0 would end it at this face.
int CALLBACK Collect(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM data)
{
    auto* seen = reinterpret_cast<Enumerated*>(data);
    seen->faces.emplace_back(font->lfFaceName);
    seen->types.push_back(type);
    return 1;
}

TEST(TextTest, AbcWidthsBoundTheDrawnGlyphAndAddUpToTheAdvance)
{
    const struct {
        const char16_t* face;
        char16_t character;
    } cases[] = {
        {u"Arial", u'W'},
        {u"Arial", u'i'},
        {u"Arial", u'.'},
        {u"Times New Roman", u'j'},
        {u"Times New Roman", u'f'},
        {u"Courier New", u'A'},
        {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", u'\u7528'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wstr::ToUtf8(c.face) + " " + wstr::ToUtf8(std::u16string(1, c.character)));
        Canvas canvas(200, 100);
        HFONT font = Font(c.face, -48);
        HGDIOBJ old = SelectObject(canvas.dc, font);
        ABC abc{};
        // The first and last character are the same, so exactly one record is written and a single
        // ABC is enough.
        ASSERT_TRUE(GetCharABCWidthsW(canvas.dc, c.character, c.character, &abc));
        INT advance = 0;
        ASSERT_TRUE(GetCharWidth32W(canvas.dc, c.character, c.character, &advance));
        // A and C are signed and turn negative when a glyph overhangs its cell, while B is
        // unsigned. The cast keeps the sum signed: A = -2, B = 15 and C = 1 give an advance of 14.
        EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, advance);
        EXPECT_GT(abc.abcB, 0u);
        // The ink lies inside the black box and reaches (to a pixel) both of its edges.
        SetBkMode(canvas.dc, TRANSPARENT);
        // Starting at x = 60 leaves room for a glyph with a negative A to reach left of the
        // reference point.
        ASSERT_TRUE(TextOutW(canvas.dc, 60, 10, &c.character, 1));
        const RECT ink = InkBox(*canvas.surface);
        // With A = 3 and B = 20 the black box covers 63 up to, but not including, 83. The ink must
        // then start at 63 or 64 and end at 82 or 83.
        const int left = 60 + abc.abcA, right = left + static_cast<int>(abc.abcB);
        EXPECT_GE(ink.left, left);
        EXPECT_LE(ink.left, left + 1);
        EXPECT_LE(ink.right, right);
        EXPECT_GE(ink.right, right - 1);
        SelectObject(canvas.dc, old);
        DeleteObject(font);
    }
    // A run of characters, one record each, as the single calls give them.
    Canvas canvas(10, 10);
    HFONT font = Font(u"Arial", -20);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    ABC run[3]{}, single{};
    ASSERT_TRUE(GetCharABCWidthsW(canvas.dc, u'a', u'c', run));
    ASSERT_TRUE(GetCharABCWidthsW(canvas.dc, u'b', u'b', &single));
    EXPECT_EQ(run[1].abcA, single.abcA);
    EXPECT_EQ(run[1].abcB, single.abcB);
    EXPECT_EQ(run[1].abcC, single.abcC);
    // A range that runs backwards, a null array and a null context are each refused.
    EXPECT_FALSE(GetCharABCWidthsW(canvas.dc, u'c', u'a', run));
    EXPECT_FALSE(GetCharABCWidthsW(canvas.dc, u'a', u'a', nullptr));
    EXPECT_FALSE(GetCharABCWidthsW(nullptr, u'a', u'a', run));
    SelectObject(canvas.dc, old);
    DeleteObject(font);
}

TEST(TextTest, EnumerationListsTheOfferedFacesButNotTheDialogAlias)
{
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    Enumerated all;
    // The enumeration returns what the callback returned last, so 1 shows that Collect ran and was
    // not cut short. A null family name lists every face.
    EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, &Collect, reinterpret_cast<LPARAM>(&all)), 1);
    auto has = [&](const std::u16string& face) {
        return std::find(all.faces.begin(), all.faces.end(), face) != all.faces.end();
    };
    EXPECT_TRUE(has(u"Arial"));
    EXPECT_TRUE(has(u"Times New Roman"));
    EXPECT_TRUE(has(u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"));
    EXPECT_FALSE(has(u"MS Shell Dlg"));
    for (DWORD type : all.types) EXPECT_EQ(type, TRUETYPE_FONTTYPE);

    Enumerated one;
    // The name is matched without regard to case, but the face is reported once and in its own
    // spelling.
    EnumFontFamiliesW(dc, u"arial", &Collect, reinterpret_cast<LPARAM>(&one));
    EXPECT_EQ(one.faces, std::vector<std::u16string>{u"Arial"});

    LOGFONTW japanese{};
    // No face name is set, so the character set alone selects the faces, and Arial has to be left
    // out.
    japanese.lfCharSet = SHIFTJIS_CHARSET;
    Enumerated shiftJis;
    EnumFontFamiliesExW(dc, &japanese, &Collect, reinterpret_cast<LPARAM>(&shiftJis), 0);
    EXPECT_FALSE(shiftJis.faces.empty());
    for (const std::u16string& face : shiftJis.faces) EXPECT_NE(face, u"Arial");
    DeleteDC(dc);
}

TEST(TextTest, EachJapaneseFaceIsAlsoOfferedInItsVerticalForm)
{
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    Enumerated all;
    EnumFontFamiliesW(dc, nullptr, &Collect, reinterpret_cast<LPARAM>(&all));
    const std::u16string gothic = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
    const auto at = std::find(all.faces.begin(), all.faces.end(), gothic);
    ASSERT_NE(at, all.faces.end());
    // An assertion, because the next line dereferences at + 1, which must not be the end of the
    // list.
    ASSERT_NE(at + 1, all.faces.end());
    EXPECT_EQ(*(at + 1), u"@" + gothic) << "the vertical form follows its face";
    EXPECT_EQ(std::count(all.faces.begin(), all.faces.end(), u"@Arial"), 0) << "a Latin face has none";
    for (DWORD type : all.types) EXPECT_EQ(type, TRUETYPE_FONTTYPE) << "the display's faces are all TrueType";

    // Asked for by name, with the character set it writes.
    struct Found {
        // The callback has to convert to a plain function pointer, so the lambda cannot capture
        // anything and reaches this object through the LPARAM.
        std::vector<std::u16string> faces;
        BYTE charSet = 0;
    } vertical;
    LOGFONTW filter{};
    filter.lfCharSet = DEFAULT_CHARSET;
    const std::u16string name = u"@" + gothic;
    // std::u16string::copy writes no terminator. The structure was zeroed and the name is 8 units
    // long, well below LF_FACESIZE, so the unit after it is still zero.
    name.copy(filter.lfFaceName, name.size());
    EnumFontFamiliesExW(
        dc, &filter,
        [](const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD, LPARAM data) -> int {
            auto* found = reinterpret_cast<Found*>(data);
            found->faces.emplace_back(font->lfFaceName);
            found->charSet = metrics->tmCharSet;
            return 1;
        },
        reinterpret_cast<LPARAM>(&vertical), 0);
    // Exactly one result: asking for the vertical form does not bring in the upright face as well.
    EXPECT_EQ(vertical.faces, std::vector<std::u16string>{name});
    EXPECT_EQ(vertical.charSet, SHIFTJIS_CHARSET);
    DeleteDC(dc);
}

}  // namespace
