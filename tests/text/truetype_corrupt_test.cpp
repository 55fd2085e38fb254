// Damaged fonts are refused, each for the check it breaks, without reading outside the image
// (the sanitizer build runs these too). Every case patches the committed Latin subset, whose
// glyph 7 ("Aacute") is a composite of glyphs 3 and 9 and glyph 8 ("eacute") of 5 and 6.
#include "font_fixture.h"
#include "truetype_font.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace text_test;
using Image = std::vector<uint8_t>;

// Byte position in the image where a glyph's outline data begins. Short 'loca' entries hold half
// the offset from the start of 'glyf', hence the doubling: a stored 50 means 100 bytes into the
// table.
uint32_t GlyphStart(const Image& image, int glyph)  // short 'loca' in the subset
{
    return TableOffsetOf(image, "glyf") + 2u * GetU16(image, TableOffsetOf(image, "loca") + 2 * glyph);
}

// Position of the subtable named by the first encoding record. The 4-byte 'cmap' header and the
// record's two 16-bit ids put its offset field at byte 8, and that offset counts from the start of
// 'cmap', not of the image.
uint32_t Format4(const Image& image)
{
    const uint32_t cmap = TableOffsetOf(image, "cmap");
    return cmap + GetU32(image, cmap + 8);
}

struct CorruptCase {
    const char* name;
    std::function<void(Image&)> damage;
    const char* problem;  // part of the reader's reason
};

class TrueTypeCorruptTest : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(TrueTypeCorruptTest, IsRefused)
{
    Image image = ReadFontFile(FixturePath("latin_subset.ttf"));
    // The untouched font must open first, so that the refusal below can only come from the damage.
    ASSERT_TRUE(TrueTypeFont::Open(image, 0));
    GetParam().damage(image);
    const char* problem = nullptr;
    EXPECT_FALSE(TrueTypeFont::Open(image, 0, &problem));
    // Has to stop the test here, since building a std::string from a null pointer is undefined.
    ASSERT_NE(problem, nullptr);
    // Matching the reason shows that the intended check fired and not an earlier one.
    EXPECT_NE(std::string(problem).find(GetParam().problem), std::string::npos) << problem;
}

const CorruptCase kCorruptCases[] = {
    {"NotTrueTypeOutlines", [](Image& i) { PutU32(i, 0, 0x4F54544F); }, "not a TrueType"},
    {"HugeTableCount", [](Image& i) { PutU16(i, 4, 0xFFFF); }, "table count"},
    {"TableOffsetPastEnd", [](Image& i) { PutU32(i, *DirectoryEntryOf(i, "glyf") + 8, 0xFFFFFF00); }, "outside"},
    {"TableLengthWrapsAround",
     [](Image& i) {
         // Offset 16 plus length 0xFFFFFFF8 is 0x100000008, which becomes 8 in 32 bits, so a
         // bounds check that simply adds the two would accept the table.
         PutU32(i, *DirectoryEntryOf(i, "glyf") + 8, 16);
         PutU32(i, *DirectoryEntryOf(i, "glyf") + 12, 0xFFFFFFF8);
     },
     "outside"},
    {"NoGlyfTable", [](Image& i) { i[*DirectoryEntryOf(i, "glyf") + 3] = 'x'; }, "'glyf' missing"},
    {"BadLocaFormat", [](Image& i) { PutU16(i, TableOffsetOf(i, "head") + 50, 7); }, "loca format"},
    {"HugeGlyphCount", [](Image& i) { PutU16(i, TableOffsetOf(i, "maxp") + 4, 0xFFFF); }, "'loca' short"},
    {"HugeHorizontalMetricsCount", [](Image& i) { PutU16(i, TableOffsetOf(i, "hhea") + 34, 0xFFFF); }, "'hmtx'"},
    {"LocaPastGlyf", [](Image& i) { PutU16(i, TableOffsetOf(i, "loca") + 2 * 10, 0xFFFF); }, "past 'glyf'"},
    {"LocaDescending", [](Image& i) { PutU16(i, TableOffsetOf(i, "loca") + 2 * 5, 0); }, "descending"},
    {"GlyphShorterThanHeader",
     [](Image& i) {
         const uint32_t loca = TableOffsetOf(i, "loca");
         // Entries count in two-byte units, so adding 2 to the start makes 4 bytes, less than the
         // 10-byte glyph header.
         PutU16(i, loca + 2 * 2, uint16_t(GetU16(i, loca + 2 * 1) + 2));  // glyph 1: 4 bytes
     },
     "shorter than its header"},
    {"ComponentPastGlyph",
     [](Image& i) { PutU16(i, GlyphStart(i, 7) + 10, 0x0001 | 0x0080 | 0x0020); },  // words, 2x2, more
     "outside its glyph"},
    {"CompositeNamesItself", [](Image& i) { PutU16(i, GlyphStart(i, 7) + 12, 7); }, "loop"},
    {"CompositesNameEachOther",
     [](Image& i) {
         // The first component's flags follow the 10-byte header and its glyph index sits at 12.
         // Neither glyph names itself, so the loop 7, 8, 7 shows only when the chain is followed.
         PutU16(i, GlyphStart(i, 7) + 12, 8);
         PutU16(i, GlyphStart(i, 8) + 12, 7);
     },
     "loop"},
    {"HugeCmapRecordCount", [](Image& i) { PutU16(i, TableOffsetOf(i, "cmap") + 2, 0xFFFF); }, "encoding records"},
    {"CmapSubtablePastEnd", [](Image& i) { PutU32(i, TableOffsetOf(i, "cmap") + 8, 0x00FFFFFF); }, "subtable outside"},
    {"HugeSegmentCount", [](Image& i) { PutU16(i, Format4(i) + 6, 0xFFFE); }, "segments outside"},
    {"OddSegmentCount", [](Image& i) { PutU16(i, Format4(i) + 6, 11); }, "segments outside"},
    {"SubtableLengthPastCmap", [](Image& i) { PutU16(i, Format4(i) + 2, 0xFFFF); }, "segments outside"},
    {"RangeOffsetPastSubtable",
     [](Image& i) {
         const uint32_t subtable = Format4(i);
         // The field at 6 is already twice the segment count, so it is the byte size of each
         // parallel array. Three arrays and 16 fixed bytes lie before the range offsets.
         PutU16(i, subtable + 16 + 3 * GetU16(i, subtable + 6), 0xFFF0);  // segment 0
     },
     "glyph id array slot"},
    {"SegmentRunsDownwards",
     [](Image& i) {
         const uint32_t subtable = Format4(i);
         PutU16(i, subtable + 16 + GetU16(i, subtable + 6) + 2 * 2, 0xFF);  // segment 2 start above its end
     },
     "downwards"},
};

INSTANTIATE_TEST_SUITE_P(Damage, TrueTypeCorruptTest, ::testing::ValuesIn(kCorruptCases),
                         [](const ::testing::TestParamInfo<CorruptCase>& info) {
                             // Becomes part of the test's name, so each case needs a unique name
                             // made of letters and digits.
                             return std::string(info.param.name);
                         });

// Every shorter image: refused whenever a table no longer fits, and never read past its end.
TEST(TrueTypeTruncationTest, EveryPrefixIsReadInsideItself)
{
    const Image image = ReadFontFile(FixturePath("latin_subset.ttf"));
    uint32_t tablesEnd = 0;
    // Takes the furthest end over all directory entries, as tables need not lie in directory
    // order.
    for (uint16_t i = 0; i < GetU16(image, 4); ++i)
        tablesEnd = std::max(tablesEnd, GetU32(image, 12 + i * 16 + 8) + GetU32(image, 12 + i * 16 + 12));
    for (size_t length = 0; length < image.size(); ++length) {
        const Image prefix(image.begin(), image.begin() + length);  // its own allocation: ASan sees overreads
        const bool opened = TrueTypeFont::Open(prefix, 0).has_value();
        // Prefixes that cut only bytes after the last table may open or not; for them the run
        // checks just the reads.
        if (length < tablesEnd) {
            EXPECT_FALSE(opened) << length;
        }
    }
}

TEST(TrueTypeCollectionDamageTest, CountsAndOffsetsAreChecked)
{
    Image image = ReadFontFile(FixturePath("pair.ttc"));
    PutU32(image, 8, 0xFFFFFFFF);  // font count far past the image
    EXPECT_FALSE(Tt_CollectionFontCount(image));
    // With the count refused, the search falls back to offset 0.
    EXPECT_EQ(Tt_FindCollectionFont(image, u"IPAGothic", 0), 0u);

    image = ReadFontFile(FixturePath("pair.ttc"));
    // Offsets start at byte 12, four bytes each, so 16 is the second. Only four bytes remain
    // there, too few for a 12-byte table directory header.
    PutU32(image, 16, uint32_t(image.size()) - 4);  // second font's directory at the very end
    EXPECT_FALSE(TrueTypeFont::Open(image, *Tt_CollectionFontOffset(image, 1)));
    // The damaged font cannot be matched by name, so the first one is returned.
    EXPECT_EQ(Tt_FindCollectionFont(image, u"IPAGothic", 0), *Tt_CollectionFontOffset(image, 0));

    // Ten bytes cut the font count, at bytes 8 to 11, in half.
    const Image header(image.begin(), image.begin() + 10);  // shorter than the collection header
    EXPECT_FALSE(Tt_CollectionFontCount(header));
}

}  // namespace
