// The 'GT' segment: its six-entry directory and the tables it carries, checked against the
// table directory that fontTools reads from the same font.
#include "font_fixture.h"
#include "truetype_font.h"
#include "truetype_segment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace text_test;

const char* const kSegmentTags[] = {"cvt ", "fpgm", "gdir", "head", "maxp", "prep"};

uint32_t Padded(uint32_t length) { return (length + 3) & ~3u; }

// Checks a segment built from `image` (font at `directory`) against the fontTools facts.
void ExpectSegmentMatches(const std::vector<uint8_t>& image, uint32_t directory, const FontFacts& facts)
{
    const auto font = TrueTypeFont::Open(image, directory);
    ASSERT_TRUE(font);
    uint32_t expectedTables = 0;
    for (const char* tag : kSegmentTags)
        if (facts.tables.count(tag)) expectedTables += Padded(facts.tables.at(tag).second);
    EXPECT_EQ(Tt_SegmentTablesSize(*font), expectedTables);

    std::vector<uint8_t> segment = {0xAA};  // appended after what is there
    const uint32_t size = Tt_AppendTrueTypeSegment(*font, segment);
    ASSERT_EQ(size, 6 + 12 + 96 + expectedTables);
    ASSERT_EQ(segment.size(), 1 + size);
    segment.erase(segment.begin());
    EXPECT_EQ(segment[0], 'G');
    EXPECT_EQ(segment[1], 'T');
    EXPECT_EQ(GetU32(segment, 2), 108 + expectedTables);
    const size_t file = 6;  // the segment's own font file
    EXPECT_EQ(GetU32(segment, file), GetU32(image, directory));
    EXPECT_EQ(GetU16(segment, file + 4), 6);
    EXPECT_EQ(GetU16(segment, file + 6), 96);
    EXPECT_EQ(GetU16(segment, file + 8), GetU16(image, directory + 8));
    EXPECT_EQ(GetU16(segment, file + 10), 0);
    uint32_t nextOffset = 108;
    for (int i = 0; i < 6; ++i) {
        const size_t entry = file + 12 + 16 * i;
        const char* tag = kSegmentTags[i];
        EXPECT_EQ(std::memcmp(&segment[entry], tag, 4), 0) << i;
        EXPECT_EQ(GetU32(segment, entry + 4), 0u) << tag;
        if (!facts.tables.count(tag)) {
            EXPECT_EQ(GetU32(segment, entry + 8), 0u) << tag;
            EXPECT_EQ(GetU32(segment, entry + 12), 0u) << tag;
            continue;
        }
        const auto [offset, length] = facts.tables.at(tag);
        EXPECT_EQ(GetU32(segment, entry + 8), nextOffset) << tag;
        EXPECT_EQ(GetU32(segment, entry + 12), length) << tag;
        ASSERT_LE(file + nextOffset + Padded(length), segment.size()) << tag;
        EXPECT_EQ(std::memcmp(&segment[file + nextOffset], &image[offset], length), 0) << tag;
        for (uint32_t pad = length; pad < Padded(length); ++pad) EXPECT_EQ(segment[file + nextOffset + pad], 0) << tag;
        nextOffset += Padded(length);
    }
}

TEST(TrueTypeSegmentTest, CarriesTheSixTablesOfSingleFonts)
{
    for (const std::string& path : {FixturePath("latin_subset.ttf"), FixturePath("japanese_subset.ttf"),
                                    std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")}) {
        SCOPED_TRACE(path);
        ExpectSegmentMatches(ReadFontFile(path), 0, ReadFontFacts(path));
    }
}

TEST(TrueTypeSegmentTest, CarriesTheChosenFontOfACollection)
{
    const std::string path = FixturePath("pair.ttc");
    const std::vector<uint8_t> image = ReadFontFile(path);
    ExpectSegmentMatches(image, *Tt_CollectionFontOffset(image, 1), ReadFontFacts(path, 1));
}

// A table the font lacks gets offset and length 0, and the tables after it move up.
TEST(TrueTypeSegmentTest, MissingTableHasAnEmptyEntry)
{
    const std::string path = FixturePath("latin_subset.ttf");
    std::vector<uint8_t> image = ReadFontFile(path);
    image[*DirectoryEntryOf(image, "fpgm")] = 'x';  // "xpgm": no longer a segment table
    FontFacts facts = ReadFontFacts(path);
    facts.tables.erase("fpgm");
    ExpectSegmentMatches(image, 0, facts);
}

}  // namespace
