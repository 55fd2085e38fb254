// The TrueType reader against an independent reading of the same font files with fontTools:
// tables, glyph ranges and widths, composite components, format-4 segments and every code's
// glyph id. Fonts: the committed subsets, a collection of them, and the Debian fonts whole.
#include "font_fixture.h"
#include "truetype_font.h"

#include <gtest/gtest.h>

namespace {

using namespace text_test;

struct FontCase {
    const char* name;
    std::string path;
    int fontNumber;  // inside a collection
};

std::string SystemFont(const char* path) { return path; }

class TrueTypeReaderTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(TrueTypeReaderTest, AgreesWithFontTools)
{
    const FontCase& fontCase = GetParam();
    const std::vector<uint8_t> image = ReadFontFile(fontCase.path);
    const FontFacts facts = ReadFontFacts(fontCase.path, fontCase.fontNumber);

    uint32_t directory = 0;
    if (Tt_IsCollection(image)) {
        const auto offset = Tt_CollectionFontOffset(image, uint32_t(fontCase.fontNumber));
        ASSERT_TRUE(offset);
        directory = *offset;
    }
    const char* problem = nullptr;
    const auto font = TrueTypeFont::Open(image, directory, &problem);
    ASSERT_TRUE(font) << problem;

    EXPECT_EQ(font->NumGlyphs(), facts.numGlyphs);
    EXPECT_EQ(font->UnitsPerEm(), facts.unitsPerEm);
    EXPECT_EQ(font->IndexToLocFormat(), facts.indexToLocFormat);
    EXPECT_EQ(font->NumberOfHMetrics(), facts.numberOfHMetrics);
    for (const auto& [tag, table] : facts.tables) {
        char tagText[5] = {};
        tag.copy(tagText, 4);
        const auto found = font->FindTable(TrueTypeTag(tagText));
        ASSERT_TRUE(found) << tag;
        EXPECT_EQ(found->offset, table.first) << tag;
        EXPECT_EQ(found->length, table.second) << tag;
    }

    const uint32_t glyf = facts.tables.at("glyf").first;
    ASSERT_EQ(facts.glyphs.size(), font->NumGlyphs());
    for (uint16_t id = 0; id < font->NumGlyphs(); ++id) {
        const GlyphFacts& expected = facts.glyphs[id];
        const auto range = font->GlyphRange(id);
        ASSERT_TRUE(range);
        EXPECT_EQ(range->offset - glyf, expected.offset) << "glyph " << id;
        EXPECT_EQ(range->length, expected.length) << "glyph " << id;
        uint16_t advance = 0;
        int16_t bearing = 0;
        ASSERT_TRUE(font->HorizontalMetrics(id, advance, bearing));
        EXPECT_EQ(advance, expected.advance) << "glyph " << id;
        EXPECT_EQ(bearing, expected.leftSideBearing) << "glyph " << id;
        if (id < font->NumberOfHMetrics() && range->length != 0) {
            EXPECT_EQ(font->DownloadMetrics(id).advanceWidth, expected.advance) << "glyph " << id;
            EXPECT_EQ(int16_t(font->DownloadMetrics(id).leftSideBearing), expected.leftSideBearing);
        }
        std::vector<uint16_t> components;
        for (const TrueTypeComponent& component : font->Components(id)) components.push_back(component.glyphId);
        const auto composite = facts.components.find(id);
        EXPECT_EQ(components, composite == facts.components.end() ? std::vector<uint16_t>{} : composite->second)
            << "glyph " << id;
    }
    EXPECT_FALSE(font->GlyphRange(font->NumGlyphs()));

    ASSERT_EQ(font->HasCmapFormat4(), facts.hasCmap4);
    EXPECT_EQ(font->CmapEncodingId(), facts.cmapEncodingId);
    ASSERT_EQ(font->CmapSegmentCount(), facts.segments.size());
    for (uint16_t i = 0; i < font->CmapSegmentCount(); ++i) {
        const auto segment = font->CmapSegmentAt(i);
        EXPECT_EQ(segment.startCode, facts.segments[i].start) << "segment " << i;
        EXPECT_EQ(segment.endCode, facts.segments[i].end) << "segment " << i;
        EXPECT_EQ(segment.idDelta, facts.segments[i].delta) << "segment " << i;
        EXPECT_EQ(segment.idRangeOffset, facts.segments[i].rangeOffset) << "segment " << i;
    }
    int mismatches = 0;
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
        const auto mapped = facts.codes.find(uint16_t(code));
        const uint16_t expected = mapped == facts.codes.end() ? 0 : mapped->second;
        if (font->LookupCmapFormat4(uint16_t(code)) != expected && ++mismatches <= 5)
            ADD_FAILURE() << "code " << code << ": " << font->LookupCmapFormat4(uint16_t(code)) << " != " << expected;
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, TrueTypeReaderTest,
    ::testing::Values(FontCase{"LatinSubset", FixturePath("latin_subset.ttf"), 0},
                      FontCase{"JapaneseSubset", FixturePath("japanese_subset.ttf"), 0},
                      FontCase{"CollectionFirst", FixturePath("pair.ttc"), 0},
                      FontCase{"CollectionSecond", FixturePath("pair.ttc"), 1},
                      FontCase{"DejaVuSans", SystemFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 0},
                      FontCase{"IpaGothic", SystemFont("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"), 0}),
    [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

// Glyphs past the long horizontal metrics are sent with their xMin and xMax (the Japanese subset
// keeps one long metric); an empty glyph with zeros.
TEST(TrueTypeDownloadMetricsTest, HighGlyphsTakeTheirBoundingBox)
{
    const std::vector<uint8_t> image = ReadFontFile(FixturePath("japanese_subset.ttf"));
    const auto font = TrueTypeFont::Open(image, 0);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->NumberOfHMetrics(), 1);
    const FontImage glyph = font->GlyphBytes(2);
    ASSERT_GE(glyph.size(), 10u);
    const TrueTypeDownloadMetrics metrics = font->DownloadMetrics(2);
    EXPECT_EQ(metrics.leftSideBearing, uint16_t((glyph[2] << 8) | glyph[3]));
    EXPECT_EQ(metrics.advanceWidth, uint16_t((glyph[6] << 8) | glyph[7]));

    const std::vector<uint8_t> latin = ReadFontFile(FixturePath("latin_subset.ttf"));
    const auto latinFont = TrueTypeFont::Open(latin, 0);
    ASSERT_TRUE(latinFont);
    EXPECT_EQ(latinFont->GlyphRange(1)->length, 0u);  // the space
    EXPECT_EQ(latinFont->DownloadMetrics(1).advanceWidth, 0);
}

// A Shift_JIS subtable (encoding 2) is asked with code page 932 codes: half-width katakana by
// their single byte, other characters above U+007E by lead x 256 + trail.
TEST(TrueTypeCharacterTest, ShiftJisSubtableTakesCodePage932Codes)
{
    std::vector<uint8_t> image = ReadFontFile(FixturePath("latin_subset.ttf"));
    const uint32_t cmap = TableOffsetOf(image, "cmap");
    PutU16(image, cmap + 4 + 2, 2);  // the first record (format 4) says encoding 2
    const uint32_t subtable = cmap + GetU32(image, cmap + 4 + 4);
    const uint16_t segCountX2 = GetU16(image, subtable + 6);
    // Segments 3 and 4 (U+00C1 and U+00E9) become the codes 0xB6 and 0x82A0 for glyphs 7 and 8.
    auto setSegment = [&](int i, uint16_t code, uint16_t glyph) {
        PutU16(image, subtable + 14 + 2 * i, code);
        PutU16(image, subtable + 16 + segCountX2 + 2 * i, code);
        PutU16(image, subtable + 16 + 2 * segCountX2 + 2 * i, uint16_t(glyph - code));
    };
    setSegment(3, 0xB6, 7);
    setSegment(4, 0x82A0, 8);
    const auto font = TrueTypeFont::Open(image, 0);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->CmapEncodingId(), 2);
    EXPECT_EQ(font->GlyphIdForCharacter(u'\uFF76'), 7);  // half-width KA: byte 0xB6
    EXPECT_EQ(font->GlyphIdForCharacter(u'\u3042'), 8);  // HIRAGANA A: 0x82A0
    EXPECT_EQ(font->GlyphIdForCharacter(u'A'), 3);       // below U+007F: the code itself
    EXPECT_EQ(font->GlyphIdForCharacter(u'\u00C1'), 0);  // not in code page 932
}

TEST(TrueTypeCollectionTest, ChoosesTheFontByFamilyName)
{
    const std::vector<uint8_t> image = ReadFontFile(FixturePath("pair.ttc"));
    ASSERT_EQ(Tt_CollectionFontCount(image), 2u);
    const uint32_t first = *Tt_CollectionFontOffset(image, 0);
    const uint32_t second = *Tt_CollectionFontOffset(image, 1);
    // The Japanese font's Windows family names: "IPAGothic" in US English, its Japanese name in
    // Japanese; a Shift_JIS font compares only the Japanese one, a Western font only the English.
    EXPECT_EQ(Tt_FindCollectionFont(image, u"IPA\u30B4\u30B7\u30C3\u30AF", 128), second);
    EXPECT_EQ(Tt_FindCollectionFont(image, u"IPAGothic", 0), second);
    EXPECT_EQ(Tt_FindCollectionFont(image, u"IPAGothic", 128), first);
    EXPECT_EQ(Tt_FindCollectionFont(image, u"DejaVu Sans", 0), first);
    EXPECT_EQ(Tt_FindCollectionFont(image, u"DejaVu", 0), first);        // no match: the first font
    EXPECT_EQ(Tt_FindCollectionFont(image, u"IPAGothicX", 128), first);  // longer name: no match
    EXPECT_FALSE(Tt_CollectionFontOffset(image, 2));
    EXPECT_FALSE(Tt_IsCollection(ReadFontFile(FixturePath("latin_subset.ttf"))));
}

}  // namespace
