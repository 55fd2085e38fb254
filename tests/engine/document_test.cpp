// The "qdoc" drawing-format reader: what good statements become, and the file:line message of
// each kind of fault. The shipped sample document must parse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <cstdio>

#include "win/engine_document.h"

namespace {

using platform::engine::Document;
using platform::engine::FigureStep;
using platform::engine::FillRule;
using platform::engine::ImageItem;
using platform::engine::PathItem;
using platform::engine::TextItem;

// A failed parse is recorded with EXPECT_TRUE, because the ASSERT macros return without a value
// and cannot be used in a function that returns one. The caller then gets whatever was read, so
// callers check sizes before they index.
Document Parse(const std::string& text)
{
    Document document;
    std::string error;
    EXPECT_TRUE(platform::engine::ParseDocument(text, "t.qdoc", document, error)) << error;
    return document;
}

TEST(DocumentTest, PathsFillsStrokesAndClipsBecomeItemsWithTheirLines)
{
    Document d = Parse("qdoc 1\n"
                       "# a comment\n"
                       "document \"Report \\\"Q3\\\"\"\n"
                       "page 612 792\n"
                       "  clip rect 10 20 300 400\n"
                       "  move 72 72   # start\n"
                       "  line 144 72 144 144\n"
                       "  bezier 100 100 110 110 120 120\n"
                       "  close\n"
                       "  fill #ff8000 winding\n"
                       "  clip add 400 400 500 500\n"
                       "  move 0 0\n"
                       "  line 10.5 -3\n"
                       "  stroke #000000 0.5 dash 3 1.5\n"
                       "  clip none\n"
                       "  move 1 1\n"
                       "  line 2 2\n"
                       "  fillstroke #ffffff #0000ff 2 dash 1 1\n"
                       "end\n"
                       "page 100 200\n"
                       "end\n");
    EXPECT_EQ(d.name, "Report \"Q3\"");
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_EQ(d.pages[0].line, 4);
    EXPECT_EQ(d.pages[1].width, 100);
    EXPECT_TRUE(d.pages[1].items.empty());
    const auto& items = d.pages[0].items;
    // Clip, move, line, bezier and close create no items. They build up state that the next fill,
    // stroke or fillstroke turns into one item, hence three items from three painting statements.
    ASSERT_EQ(items.size(), 3u);

    EXPECT_EQ(items[0].line, 10);
    EXPECT_TRUE(items[0].clip.clipped);
    ASSERT_EQ(items[0].clip.rects.size(), 1u);
    const auto& fill = std::get<PathItem>(items[0].content);
    // The steps are move, line, bezier and close. A statement with several points stays one step:
    // the line statement gives two points in steps[1].
    ASSERT_EQ(fill.steps.size(), 4u);
    EXPECT_EQ(fill.steps[1].kind, FigureStep::Line);
    EXPECT_EQ(fill.steps[1].points.size(), 2u);
    EXPECT_EQ(fill.steps[2].kind, FigureStep::Bezier);
    EXPECT_EQ(fill.steps[3].kind, FigureStep::Close);
    EXPECT_EQ(fill.fill, (platform::engine::DocColor{0xFF, 0x80, 0x00}));
    EXPECT_EQ(fill.rule, FillRule::Winding);
    EXPECT_FALSE(fill.stroke);

    EXPECT_EQ(items[1].clip.rects.size(), 2u) << "clip add unites with the rectangle before";
    // The clip has changed between the two items, so its id must change as well; with equal ids,
    // code that compares just the ids would take the two regions for one.
    EXPECT_NE(items[1].clip.id, items[0].clip.id);
    const auto& stroke = std::get<PathItem>(items[1].content);
    ASSERT_TRUE(stroke.stroke);
    EXPECT_EQ(stroke.stroke->width, 0.5);
    EXPECT_EQ(stroke.stroke->dash, (std::vector<double>{3, 1.5}));
    // Index 1 is the first line of the second path. The fill has used up the earlier steps, so
    // this path starts again with its own move at index 0.
    EXPECT_EQ(stroke.steps[1].points[0].x, 10.5);
    EXPECT_EQ(stroke.steps[1].points[0].y, -3);

    EXPECT_FALSE(items[2].clip.clipped);
    const auto& both = std::get<PathItem>(items[2].content);
    // Both parts are optional and are dereferenced below, so their presence is asserted first.
    ASSERT_TRUE(both.fill && both.stroke);
    EXPECT_EQ(both.stroke->color, (platform::engine::DocColor{0, 0, 0xFF}));
    EXPECT_EQ(both.stroke->dash.size(), 2u);
    // No rule is named in the fillstroke statement, and Alternate is the default.
    EXPECT_EQ(both.rule, FillRule::Alternate);
}

TEST(DocumentTest, ImagesFromHexWithPaletteAndFromPatterns)
{
    Document d = Parse("qdoc 1\n"
                       "page 612 792\n"
                       "  image 10 10 20 20 4 3x2 hex\n"
                       "    palette #000000 #ff0000 #00ff00\n"
                       "    hex 0120\n"
                       "    hex 1200\n"
                       "  image 0 0 50 50 24 2x1 hex\n"
                       "    hex 112233 445566\n"
                       "  image 0 0 10 10 1 16x16 pattern checker\n"
                       "  image 0 0 10 10 8 4x1 pattern ramp\n"
                       "  text 72 100 \"Sans\" 12 \"Grüße\" #102030\n"
                       "  text 72 100 \"Sans\" 12 \"up\" angle 90\n"
                       "end\n");
    const auto& items = d.pages.at(0).items;
    ASSERT_EQ(items.size(), 6u);
    const auto& indexed = std::get<ImageItem>(items[0].content);
    // Three pixels of 4 bits are 12 bits, rounded up to 2 bytes. Rows are not padded to 4 bytes as
    // in a Windows bitmap. The last half byte of each row, the final 0 in 0120 and 1200, is
    // filler.
    EXPECT_EQ(indexed.RowBytes(), 2u);
    EXPECT_EQ(indexed.pixels, (std::vector<uint8_t>{0x01, 0x20, 0x12, 0x00}));
    EXPECT_EQ(indexed.palette.size(), 3u);
    // An image is placed by corner and size: left 10 plus width 20 gives the right edge 30.
    EXPECT_EQ(indexed.place.right, 30);
    const auto& rgb = std::get<ImageItem>(items[1].content);
    EXPECT_EQ(rgb.pixels, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    EXPECT_TRUE(rgb.palette.empty());
    std::vector<uint8_t> scratch;
    // Equal pointers, not just equal bytes, show that no copy is made: row 1 starts RowBytes() = 2
    // bytes into the pixels and scratch stays unused.
    EXPECT_EQ(platform::engine::ImageRow(indexed, 1, scratch), indexed.pixels.data() + 2)
        << "hex rows are the image's own";
    const auto& checker = std::get<ImageItem>(items[2].content);
    EXPECT_EQ(checker.palette.size(), 2u) << "grey palette of an indexed image without one";
    EXPECT_EQ(platform::engine::ImageRow(checker, 0, scratch)[0], 0x33) << "squares of two pixels: 0011 0011";
    const auto& ramp = std::get<ImageItem>(items[3].content);
    // A pattern image has no stored pixels, so its row is made on demand with the help of scratch.
    // Use the row before the next call with the same scratch. Four columns of ramp give 255 * x /
    // 3, that is 0, 85, 170 and 255.
    const uint8_t* rampRow = platform::engine::ImageRow(ramp, 0, scratch);
    EXPECT_EQ(std::vector<uint8_t>(rampRow, rampRow + 4), (std::vector<uint8_t>{0, 85, 170, 255}));
    const auto& text = std::get<TextItem>(items[4].content);
    EXPECT_EQ(text.font, "Sans");
    EXPECT_EQ(text.size, 12);
    // The document text is UTF-8 and the item holds UTF-16, so the two letters outside ASCII must
    // each become one code unit.
    EXPECT_EQ(text.text, u"Grüße");
    EXPECT_EQ(text.color, (platform::engine::DocColor{0x10, 0x20, 0x30}));
    EXPECT_EQ(text.angle, 0);
    const auto& turned = std::get<TextItem>(items[5].content);
    EXPECT_EQ(turned.angle, 90);
    // Colour and angle may each be left out: the first text has a colour and angle 0, this one an
    // angle and the default colour.
    EXPECT_EQ(turned.color, platform::engine::DocColor{});
}

// Pattern images are made a row at a time when drawn: a document of many of the largest holds
// none of their pixels, and each row is the pattern's at every depth.
TEST(DocumentTest, PatternImagesAreMadeRowByRowWhenDrawn)
{
    std::string text = "qdoc 1\n";
    for (int page = 0; page < 8; ++page) {
        text += "page 612 792\n";
        // One such image would take 8192 * 8192 * 4 bytes, which is 256 MB, so the 64 of them
        // would need 16 GB. The parse can succeed on an ordinary machine just because no pixels
        // are made.
        for (int i = 0; i < 8; ++i)
            text += "  image 0 0 612 792 32 8192x8192 pattern " + std::string(i % 2 ? "ramp" : "checker") + "\n";
        text += "end\n";
    }
    // 64 images of 256 MB each, were their pixels made.
    Document big = Parse(text);
    ASSERT_EQ(big.pages.size(), 8u);
    for (const auto& page : big.pages)
        for (const auto& item : page.items) EXPECT_TRUE(std::get<ImageItem>(item.content).pixels.empty());

    Document d = Parse("qdoc 1\n"
                       "page 612 792\n"
                       "  image 0 0 10 10 1 16x16 pattern checker\n"
                       "  image 0 0 10 10 4 3x1 pattern ramp\n"
                       "  image 0 0 10 10 8 8x8 pattern checker\n"
                       "  image 0 0 10 10 24 2x1 pattern ramp\n"
                       "  image 0 0 10 10 32 16x16 pattern checker\n"
                       "  image 0 0 10 10 32 8192x8192 pattern ramp\n"
                       "end\n");
    struct Case {
        size_t item;
        int row;
        size_t from;
        std::vector<uint8_t> bytes;
    };
    // A ramp value is 255 * x / (columns - 1), rounded down. At x = 4096 of 8192 that is 127, or
    // 0x7F, for red, and green is the rest, 255 - 127 = 0x80, with blue fixed at 0x80. In 4 bits
    // the middle of three pixels is 15 / 2 = 7, and the row 0, 7, 15 is padded to 07 F0. Checker
    // squares are 2 pixels wide at 16 columns and 1 pixel at 8. The third field is a byte offset,
    // so 4 * 8191 is the last pixel of a 32 bit row.
    const Case cases[] = {
        {0, 0, 0, {0x33, 0x33}},                      // squares of 2 pixels, 1 bit each
        {0, 3, 0, {0xCC, 0xCC}},                      // the next row of squares starts light
        {1, 0, 0, {0x07, 0xF0}},                      // 0, 7, 15 of 16 levels, two pixels a byte
        {2, 1, 0, {255, 0, 255, 0, 255, 0, 255, 0}},  // squares of one pixel
        {3, 0, 0, {0x00, 0xFF, 0x80, 0xFF, 0x00, 0x80}},
        {4, 2, 0, {0xFF, 0x00, 0x80, 0xFF}},  // (0, 2): a light square, RRGGBBAA
        {4, 2, 8, {0x00, 0xFF, 0x80, 0xFF}},  // (2, 2): dark
        {5, 8191, 4 * 8191, {0xFF, 0x00, 0x80, 0xFF}},
        {5, 0, 4 * 4096, {0x7F, 0x80, 0x80, 0xFF}},
    };
    // One buffer serves images of very different row sizes in turn, from 2 bytes to 32 KB, so
    // bytes left by an earlier row must not show up in a later one.
    std::vector<uint8_t> scratch;
    const auto& items = d.pages.at(0).items;
    for (const Case& c : cases) {
        const auto& image = std::get<ImageItem>(items.at(c.item).content);
        const uint8_t* row = platform::engine::ImageRow(image, c.row, scratch);
        // This is asserted before the copy below, which would otherwise read past the end of a row
        // that is too short.
        ASSERT_GE(image.RowBytes(), c.from + c.bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(row + c.from, row + c.from + c.bytes.size()), c.bytes)
            << "image " << c.item << " row " << c.row << " from " << c.from;
    }
}

TEST(DocumentTest, HatchPatternAndGradientFills)
{
    Document d = Parse("qdoc 1\npage 612 792\n"
                       "move 0 0\nline 10 0 10 10\nclose\nhatchfill bdiagonal #ff0000 winding\n"
                       "move 0 0\nline 10 0 10 10\nclose\npatternfill #000000 #ffffff\n"
                       "gradient 1 2 3 4 #ff0000 #0000ff vertical\nend\n");
    ASSERT_EQ(d.pages.size(), 1u);
    ASSERT_EQ(d.pages[0].items.size(), 3u);
    const auto& hatch = std::get<platform::engine::PathItem>(d.pages[0].items[0].content);
    EXPECT_EQ(hatch.brush, platform::engine::FillBrush::Hatch);
    // The hatch is stored as its place in the order horizontal, vertical, fdiagonal, bdiagonal,
    // counted from 0, which agrees with the Windows HS_BDIAGONAL value of 3.
    EXPECT_EQ(hatch.hatch, 3);
    EXPECT_EQ(hatch.rule, platform::engine::FillRule::Winding);
    EXPECT_FALSE(hatch.stroke);
    const auto& pattern = std::get<platform::engine::PathItem>(d.pages[0].items[1].content);
    EXPECT_EQ(pattern.brush, platform::engine::FillBrush::Pattern);
    // The second colour of patternfill goes to patternColor, apart from the fill colour that comes
    // first.
    EXPECT_EQ(pattern.patternColor, (platform::engine::DocColor{255, 255, 255}));
    const auto& gradient = std::get<platform::engine::GradientItem>(d.pages[0].items[2].content);
    EXPECT_EQ(gradient.kind, platform::engine::GradientKind::Vertical);
    // A gradient is placed by its edges, unlike an image: 1 2 3 4 are left, top, right and bottom.
    // Were the 4 a height, the bottom would be 6.
    EXPECT_EQ(gradient.place.bottom, 4);
    EXPECT_EQ(gradient.to, (platform::engine::DocColor{0, 0, 255}));
}

TEST(DocumentTest, FaultsAreReportedWithFileLineAndWhatWasExpected)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "t.qdoc:1: expected 'qdoc 1' as the first statement"},
        {"qdoc 2\n", "t.qdoc:1: expected the format version 1"},
        {"qdoc 1\n", "t.qdoc:1: expected at least one page"},
        {"qdoc 1\npage 612\n", "t.qdoc:2: expected a page height"},
        {"qdoc 1\npage 0 792\n", "t.qdoc:2: expected a page width from 1 to 14400, got 0"},
        {"qdoc 1\npage 612 792\n", "t.qdoc:2: expected 'end' to close the page begun on line 2"},
        {"qdoc 1\npage 612 792\n\n  line 1 2\nend\n", "t.qdoc:4: expected 'move' before 'line'"},
        {"qdoc 1\npage 612 792\nmove 1 x\nend\n", "t.qdoc:3: expected a y coordinate, got 'x'"},
        {"qdoc 1\npage 612 792\nmove 1 2 3\nend\n", "t.qdoc:3: expected the end of the 'move' statement, got '3'"},
        {"qdoc 1\npage 612 792\nmove 1 2\nline 3\nend\n", "t.qdoc:4: expected a y coordinate"},
        {"qdoc 1\npage 612 792\nmove 1 2\nbezier 1 2 3 4\nend\n", "t.qdoc:4: expected an x coordinate"},
        {"qdoc 1\npage 612 792\nfill #000000\nend\n",
         "t.qdoc:3: expected a path with 'move' and 'line' or 'bezier' before 'fill'"},
        {"qdoc 1\npage 612 792\nmove 0 0\nline 1 1\nfill red\nend\n",
         "t.qdoc:5: expected a fill colour as #RRGGBB, got 'red'"},
        {"qdoc 1\npage 612 792\nmove 0 0\nline 1 1\nstroke #000000 1 dash 0 0\nend\n",
         "t.qdoc:5: expected a dash length above 0"},
        {"qdoc 1\npage 612 792\nmove 0 0\nline 1 1\nend\n",
         "t.qdoc:3: expected fill, stroke or fillstroke to use the path begun here"},
        {"qdoc 1\npage 612 792\nclip rect 10 10 5 20\nend\n", "t.qdoc:3: expected right >= left and bottom >= top"},
        {"qdoc 1\npage 612 792\nclip circle\nend\n", "t.qdoc:3: expected none, rect or add after clip, got 'circle'"},
        {"qdoc 1\npage 612 792\nmove 0 0\nline 1 1\nhatchfill zigzag #000000\nend\n",
         "t.qdoc:5: expected a hatch (horizontal, vertical, fdiagonal, bdiagonal, cross, diagcross), got 'zigzag'"},
        {"qdoc 1\npage 612 792\ngradient 0 0 10 10 #000000 #ffffff radial\nend\n",
         "t.qdoc:3: expected horizontal, vertical or triangle, got 'radial'"},
        {"qdoc 1\npage 612 792\nimage 0 0 1 1 2 1x1 pattern ramp\nend\n",
         "t.qdoc:3: expected bits per pixel (1, 4, 8, 24 or 32), got '2'"},
        {"qdoc 1\npage 612 792\nimage 0 0 1 1 8 0x1 pattern ramp\nend\n",
         "t.qdoc:3: expected the pixel size as <columns>x<rows>, each from 1 to 8192, got '0x1'"},
        {"qdoc 1\npage 612 792\nimage 0 0 1 1 8 9000x1 pattern ramp\nend\n",
         "t.qdoc:3: expected the pixel size as <columns>x<rows>, each from 1 to 8192, got '9000x1'"},
        {"qdoc 1\npage 612 792\nimage 0 0 1 1 8 1x1 pattern plaid\nend\n",
         "t.qdoc:3: expected pattern checker or ramp, got 'plaid'"},
        {"qdoc 1\npage 612 792\nimage 0 0 1 1 8 2x2 hex\nhex 0102\nend\n",
         "t.qdoc:3: expected 4 bytes of image data for the image on line 3, got 2"},
        {"qdoc 1\npage 612 792\nimage 0 0 1 1 8 1x1 hex\nhex 0102\nend\n",
         "t.qdoc:4: expected 1 bytes of image data for the image on line 3, got more"},
        {"qdoc 1\npage 612 792\nimage 0 0 1 1 8 1x1 hex\nhex 0g\nend\n",
         "t.qdoc:4: expected pairs of hex digits, got '0g'"},
        {"qdoc 1\npage 612 792\nimage 0 0 1 1 1 1x1 hex\npalette #000000 #ffffff #ff0000\nhex 00\nend\n",
         "t.qdoc:4: expected at most 2 palette colours"},
        {"qdoc 1\npage 612 792\nimage 0 0 1 1 24 1x1 hex\npalette #000000\nend\n",
         "t.qdoc:4: expected no palette for a 24 or 32 bpp image"},
        {"qdoc 1\npage 612 792\ntext 0 0 Sans 12 \"x\"\nend\n",
         "t.qdoc:3: expected a font name in double quotes, got 'Sans'"},
        {"qdoc 1\npage 612 792\ntext 0 0 \"Sans\" 12 \"x\nend\n", "t.qdoc:3: expected a closing quote"},
        {"qdoc 1\npage 612 792\ncircle 1 2 3\nend\n",
         "t.qdoc:3: expected a page statement (clip, move, line, bezier, close, fill, stroke, fillstroke, hatchfill, "
         "patternfill, gradient, image, text, end), got "
         "'circle'"},
        {"qdoc 1\npage 612 792\nend\ndocument \"late\"\n", "t.qdoc:4: expected 'document' before the first page"},
        {"qdoc 1\nmove 1 1\n", "t.qdoc:2: expected 'page' or 'document', got 'move'"},
        {"qdoc 1\npage 612 792\nmove 1e999 0\n", "t.qdoc:3: expected an x coordinate, got '1e999'"},
        {"qdoc 1\npage 612 792\nmove nan 0\n", "t.qdoc:3: expected an x coordinate, got 'nan'"},
    };
    // Reading stops at the first fault: the last two cases also lack an 'end', but the number
    // comes first. 1e999 overflows a double and nan is a valid spelling for the C library's number
    // parser, so a coordinate must also be checked for being finite.
    for (const Case& c : cases) {
        Document document;
        std::string error;
        EXPECT_FALSE(platform::engine::ParseDocument(c.text, "t.qdoc", document, error)) << c.text;
        // The whole message is compared, so a change of wording in the reader has to be made in
        // the table as well.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Pages come one at a time from a file: each page as it is read, the name before the first, and
// a fault on a later page only after the pages before it (they may print, the job then fails).
TEST(DocumentTest, TheReaderGivesOnePageAtATimeAndStopsAtTheFirstFault)
{
    const std::string path = ::testing::TempDir() + "/reader.qdoc";
    {
        // Binary mode keeps the line feeds as written on any platform.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("qdoc 1\ndocument \"three\"\n"
                   "page 100 100\nimage 0 0 10 10 24 2x1 hex\nhex 0aFf10 # first\nhex\tC0ffee\nend\n"
                   "page 200 200\nmove 1 1\nline 2 2\nstroke #000000 1\nend\n"
                   "page 300 300\nmove 1 1\nend\n",
                   file);
        std::fclose(file);
    }
    platform::engine::DocumentReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(path, error)) << error;
    // The name is known straight after Open, before a page is asked for, as 'document' may stand
    // only before the first page.
    EXPECT_EQ(reader.Name(), "three");
    platform::engine::DocPage page;
    ASSERT_TRUE(reader.NextPage(page, error)) << error;
    EXPECT_EQ(page.width, 100);
    ASSERT_EQ(page.items.size(), 1u);
    // The two hex lines mix letter case, put a tab after the keyword and end in a comment. Their 3
    // bytes each fill the one row of two 24 bit pixels.
    EXPECT_EQ(std::get<ImageItem>(page.items[0].content).pixels,
              (std::vector<uint8_t>{0x0A, 0xFF, 0x10, 0xC0, 0xFF, 0xEE}));
    ASSERT_TRUE(reader.NextPage(page, error)) << error;
    EXPECT_EQ(page.width, 200);
    // The same page object is passed again, so NextPage has to replace its items. If it appended,
    // there would be two here.
    EXPECT_EQ(page.items.size(), 1u);
    EXPECT_EQ(reader.PagesRead(), 2);
    EXPECT_FALSE(reader.NextPage(page, error));
    EXPECT_EQ(error, "reader.qdoc:14: expected fill, stroke or fillstroke to use the path begun here");
    EXPECT_FALSE(reader.NextPage(page, error));  // and it stays failed
    EXPECT_FALSE(error.empty());

    // A good document ends with false and no error; one without pages is a fault.
    struct Case {
        const char* text;
        int pages;
        const char* error;
    };
    const Case cases[] = {
        {"qdoc 1\npage 10 10\nend\npage 10 10\nend\n", 2, ""},
        {"qdoc 1\ndocument \"none\"\n", 0, "m.qdoc:2: expected at least one page"},
        {"qdoc 1\npage 10 10\nend\ndocument \"late\"\n", 1, "m.qdoc:4: expected 'document' before the first page"},
    };
    for (const Case& c : cases) {
        platform::engine::DocumentReader memory;
        // Start accepts a document without pages; that fault appears with the first call of
        // NextPage, when no page is found.
        ASSERT_TRUE(memory.Start(c.text, "m.qdoc", error)) << c.text << error;
        int pages = 0;
        while (memory.NextPage(page, error)) ++pages;
        EXPECT_EQ(pages, c.pages) << c.text;
        // NextPage returns false both at the end and at a fault, so the error text is what tells
        // them apart. The string still holds the previous reader's message when the first case
        // starts, and the expected "" shows that it is cleared.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Hex data is decoded many digits at a time: every byte value in either letter case comes out
// as written, and a word with any character that is not a hex digit, wherever it stands in the
// word, is refused with the word.
TEST(DocumentTest, HexWordsDecodeEveryByteAndRefuseAnyOtherCharacter)
{
    std::string lower, upper;
    std::vector<uint8_t> all;
    for (int value = 0; value < 256; ++value) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", value);
        lower += pair;
        std::snprintf(pair, sizeof pair, "%02X", value);
        upper += pair;
        all.push_back(static_cast<uint8_t>(value));
    }
    const std::string image = "qdoc 1\npage 612 792\nimage 0 0 10 10 8 256x2 hex\n";
    // One word a row, and the same rows split into words of 1 to 17 bytes.
    std::string split;
    // The step of the loop moves on by the old width before it picks the next, so no digit is
    // skipped or repeated. Widths run 1 to 17 and start over: the first round covers 153 bytes,
    // the second ends after 13 words at 244, and substr cuts the last word to the 12 bytes left.
    for (size_t at = 0, width = 1; at < lower.size(); at += 2 * width, width = width % 17 + 1)
        split += "hex " + lower.substr(at, 2 * width) + "\n";
    // Either text gives 512 bytes, the 256 x 2 pixels of the image. The first has one row in each
    // letter case, the second has the lower case row twice in short words.
    for (const std::string& rows : {"hex " + lower + "\nhex\t" + upper + "\n", split + split}) {
        Document d = Parse(image + rows + "end\n");
        const auto& pixels = std::get<ImageItem>(d.pages.at(0).items.at(0).content).pixels;
        ASSERT_EQ(pixels.size(), 512u);
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 256), all);
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 256, pixels.end()), all);
    }

    // Characters next to the digits and letters in the character set, and bytes whose lower
    // seven bits are a digit or a letter.
    const char strangers[] = {'/',    ':',    '@',    'G',    '`',    'g',    '\x00',
                              '\x80', '\xb0', '\xb9', '\xc1', '\xe6', '\xff', '#'};
    // Forty digits are the 20 bytes that the 20x1 image needs, so the changed character is the one
    // possible cause of a refusal.
    const std::string digits = "0123456789abcdefABCDEF0123456789abcdef0a";  // 40 digits
    for (char stranger : strangers) {
        // The positions are both ends of the word, the two sides of each border after 8 and 16
        // digits, and one place past 32, where a decoder working in blocks would have a remainder.
        for (size_t at : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{15}, size_t{16}, size_t{33}, size_t{39}}) {
            std::string word = digits;
            word[at] = stranger;
            Document document;
            std::string error;
            // The text is built from std::string, so the zero character stays inside the word and
            // does not end it.
            const std::string text = "qdoc 1\npage 612 792\nimage 0 0 10 10 8 20x1 hex\nhex " + word + "\nend\n";
            EXPECT_FALSE(platform::engine::ParseDocument(text, "t.qdoc", document, error))
                << int(stranger) << " at " << at;
            // The word is quoted whole even when it starts with '#': a '#' followed directly by
            // other characters belongs to a word, as in the colour #ff8000, and does not open a
            // comment.
            EXPECT_EQ(error, "t.qdoc:4: expected pairs of hex digits, got '" + word + "'")
                << int(stranger) << " at " << at;
        }
    }
    // An odd count of digits, long or short.
    for (const std::string& word : {digits.substr(0, 39), digits.substr(0, 17), std::string("a")}) {
        Document document;
        std::string error;
        EXPECT_FALSE(platform::engine::ParseDocument(image + "hex " + word + "\nend\n", "t.qdoc", document, error));
        EXPECT_EQ(error, "t.qdoc:4: expected pairs of hex digits, got '" + word + "'");
    }
}

// A hex line with a double quote anywhere is read as any other statement, whatever the words
// before the quote were: its faults name the quoted text or the first bad word, and a quote in
// a comment leaves the digits before the comment.
TEST(DocumentTest, HexLinesWithQuotesReadAsStatements)
{
    // Words are judged from left to right, so a bad word or a byte too many before the quote is
    // reported in place of the quoted text. In the last two cases the quotes stand in a comment,
    // and the digits before it are kept.
    struct Case {
        const char* size;
        const char* line;
        const char* error;  // empty: the image holds bytes 01 02
    } cases[] = {
        {"2x1", "hex 01 \"x\"", "t.qdoc:4: expected hex digits, got a quoted text"},
        {"2x1", "hex \"0102\"", "t.qdoc:4: expected hex digits, got a quoted text"},
        {"2x1", "hex 0g \"x\"", "t.qdoc:4: expected pairs of hex digits, got '0g'"},
        {"2x1", "hex 010 \"x\"", "t.qdoc:4: expected pairs of hex digits, got '010'"},
        {"1x1", "hex 0102 \"x\"", "t.qdoc:4: expected 1 bytes of image data for the image on line 3, got more"},
        {"2x1", "hex 0102 # \"a quoted comment\"", ""},
        {"2x1", "hex 01 02 # \"a quoted comment\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text =
            std::string("qdoc 1\npage 612 792\nimage 0 0 10 10 8 ") + c.size + " hex\n" + c.line + "\nend\n";
        Document document;
        std::string error;
        const bool parsed = platform::engine::ParseDocument(text, "t.qdoc", document, error);
        EXPECT_EQ(error, c.error);
        // Pixels exist just for the cases expected to parse. The test of parsed keeps at(0) from
        // throwing when such a case has failed and already been reported.
        if (*c.error != '\0' || !parsed) continue;
        const auto& pixels = std::get<ImageItem>(document.pages.at(0).items.at(0).content).pixels;
        EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 2}));
    }
}

// A file is read in pieces: lines that cross from one piece to the next, image data running over
// several pieces, the statement after image data at a piece's edge and a last line without a line
// feed read as from the text given whole, and a line over 1048576 characters is refused with its
// number wherever it starts.
TEST(DocumentTest, AFileReadInPiecesReadsAsTheWholeText)
{
    const std::string path = ::testing::TempDir() + "/pieces.qdoc";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a reader opens it.
    auto write = [&](const std::string& text) { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; };
    // The pages read before a fault stay counted, which the cases of overlong lines rely on. When
    // Open fails, both results are empty and error holds the reason.
    auto readAll = [&](int& pages, std::vector<std::vector<uint8_t>>& images, std::string& error) {
        platform::engine::DocumentReader reader;
        pages = 0;
        images.clear();
        if (!reader.Open(path, error)) return;
        platform::engine::DocPage page;
        while (reader.NextPage(page, error)) {
            ++pages;
            // Each page also has a stroked path, which get_if passes over.
            for (const auto& item : page.items)
                if (const auto* image = std::get_if<ImageItem>(&item.content)) images.push_back(image->pixels);
        }
    };
    // A 1000 x 100 grey image whose byte at row y, column x is (x + y) % 256.
    std::vector<uint8_t> pixels;
    std::string hexRows;
    // Each row is the one before it moved by one byte, so a byte or a row lost, doubled or swapped
    // where two pieces meet makes the images differ.
    for (int y = 0; y < 100; ++y) {
        hexRows += "hex ";
        for (int x = 0; x < 1000; ++x) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", (x + y) % 256);
            hexRows += pair;
            pixels.push_back(static_cast<uint8_t>((x + y) % 256));
        }
        hexRows += "\n";
    }
    const std::string page =
        "page 612 792\nimage 0 0 10 10 8 1000x100 hex\n" + hexRows + "move 1 1\nline 2 2\nstroke #000000 1\nend\n";
    // Pages of 200 KB after comment lines of lengths that shift them against the pieces.
    for (size_t shift : {size_t{0}, size_t{1}, size_t{2001}, size_t{100000}, size_t{262143}}) {
        std::string text = "qdoc 1\n# " + std::string(shift, 'x') + "\n";
        for (int i = 0; i < 7; ++i) text += page;
        for (const bool lastFeed : {true, false}) {
            // Without its last line feed the text ends in a bare "end", which must still close the
            // seventh page.
            write(lastFeed ? text : text.substr(0, text.size() - 1));
            int pages = 0;
            std::vector<std::vector<uint8_t>> images;
            std::string error;
            readAll(pages, images, error);
            EXPECT_EQ(error, "") << shift;
            EXPECT_EQ(pages, 7) << shift;
            ASSERT_EQ(images.size(), 7u) << shift;
            // Comparing inside EXPECT_TRUE keeps a failure from printing two lists of 100,000
            // bytes.
            for (const auto& image : images) EXPECT_TRUE(image == pixels) << shift;
        }
    }

    // The longest line allowed is read; one character more is refused on its own line.
    const std::string head = "qdoc 1\npage 612 792\nend\n";
    struct Case {
        size_t before;  // bytes of short lines before the long one
        size_t length;
        const char* error;
    };
    // Each short line has 3 bytes, so 300000 bytes are 100000 lines, and the long line is number 3
    // + 100000 + 1 = 100004. The longest case keeps that number although it is nearly three times
    // the limit.
    const Case cases[] = {
        {0, 1048576, ""},
        {0, 1048577, "pieces.qdoc:4: expected a line of at most 1048576 characters"},
        {300000, 1048576, ""},
        {300000, 1048577, "pieces.qdoc:100004: expected a line of at most 1048576 characters"},
        {300000, 3000000, "pieces.qdoc:100004: expected a line of at most 1048576 characters"},
    };
    for (const Case& c : cases) {
        std::string text = head;
        for (size_t i = 0; i < c.before / 3; ++i) text += "# \n";
        // The length counts the '#' and the blanks but not the line feed, so a line of exactly
        // 1048576 characters is still accepted.
        text += "#" + std::string(c.length - 1, ' ') + "\npage 10 10\nend\n";
        write(text);
        int pages = 0;
        std::vector<std::vector<uint8_t>> images;
        std::string error;
        readAll(pages, images, error);
        EXPECT_EQ(error, c.error) << c.before << " " << c.length;
        // The page after the long line is reached only if that line was accepted, giving 2 pages;
        // otherwise just the page in head is counted.
        EXPECT_EQ(pages, *c.error ? 1 : 2) << c.before << " " << c.length;
    }
    std::remove(path.c_str());
}

TEST(DocumentTest, TheSampleDocumentParses)
{
    Document document;
    std::string error;
    // The folder macro must expand to a string literal, as it is joined to the file name by
    // placing the two side by side.
    ASSERT_TRUE(platform::engine::LoadDocument(QELMAR_DOCUMENTS_DIR "/sample.qdoc", document, error)) << error;
    EXPECT_GE(document.pages.size(), 3u);
    for (const auto& page : document.pages) EXPECT_FALSE(page.items.empty()) << "page on line " << page.line;

    EXPECT_FALSE(platform::engine::LoadDocument("/nonexistent/x.qdoc", document, error));
    // A file that cannot be opened is named by the full path given and has no line number, unlike
    // faults in the text, which use the bare file name and a line.
    EXPECT_EQ(error, "/nonexistent/x.qdoc: cannot read: No such file or directory");
}

// A file that holds nothing (or only blank lines) is a malformed document like any other, named
// with its line; only a file that cannot be read at all is "cannot read".
TEST(DocumentTest, AnEmptyFileIsAMalformedDocument)
{
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qdoc-empty-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        const char* content;
    } cases[] = {{"empty.qdoc", ""}, {"blank.qdoc", "\n\n"}};
    for (const auto& c : cases) {
        std::ofstream((folder / c.name).string(), std::ios::binary) << c.content;
        Document document;
        std::string error;
        EXPECT_FALSE(platform::engine::LoadDocument((folder / c.name).string(), document, error));
        EXPECT_EQ(error, std::string(c.name) + ":1: expected 'qdoc 1' as the first statement");
    }
    Document document;
    std::string error;
    // On Linux a folder can be opened for reading and fails only when it is read, so without a
    // check of its own it could pass for an empty document.
    EXPECT_FALSE(platform::engine::LoadDocument(folder.string(), document, error));
    EXPECT_EQ(error, folder.string() + ": cannot read: it is a folder, not a document");
    std::filesystem::remove_all(folder);
}

}  // namespace
