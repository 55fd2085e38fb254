// Test support for the font readers: font files, big-endian patching, and the independent
// reading of a font with fontTools (ttf_dump.py) parsed into facts.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace text_test {

std::vector<uint8_t> ReadFontFile(const std::string& path);
std::string FixturePath(const std::string& name);  // tests/data/fonts/<name>
// Output of a script in tests/text run with the system Python (the one with fontTools).
std::string RunPythonScript(const std::string& script, const std::string& arguments);

void PutU16(std::vector<uint8_t>& image, size_t offset, uint16_t value);
void PutU32(std::vector<uint8_t>& image, size_t offset, uint32_t value);
uint16_t GetU16(const std::vector<uint8_t>& image, size_t offset);
uint32_t GetU32(const std::vector<uint8_t>& image, size_t offset);
// Position of a table's directory entry in a single font's image, or nothing.
std::optional<size_t> DirectoryEntryOf(const std::vector<uint8_t>& image, const char* tag);
uint32_t TableOffsetOf(const std::vector<uint8_t>& image, const char* tag);
// Lets 'loca' give glyph `glyphId` the data of the glyphs after it up to more than 64 KiB (they
// become empty): a glyph too long for a class 1 character. False when the font is too small.
bool MakeGlyphLongerThan64K(std::vector<uint8_t>& image, uint16_t glyphId);
// Turns every format-4 'cmap' subtable into an unknown format; false when there was none.
bool HideCmapFormat4(std::vector<uint8_t>& image);

struct GlyphFacts {
    uint32_t offset = 0;  // inside 'glyf'
    uint32_t length = 0;
    uint16_t advance = 0;
    int16_t leftSideBearing = 0;
};

struct SegmentFacts {
    uint16_t start, end;
    int16_t delta;
    uint16_t rangeOffset;
};

struct FontFacts {
    uint16_t numGlyphs = 0, unitsPerEm = 0, indexToLocFormat = 0, numberOfHMetrics = 0;
    std::map<std::string, std::pair<uint32_t, uint32_t>> tables;  // tag -> offset, length
    std::vector<GlyphFacts> glyphs;
    std::map<uint16_t, std::vector<uint16_t>> components;
    bool hasCmap4 = false;
    uint16_t cmapEncodingId = 0;
    std::vector<SegmentFacts> segments;
    std::map<uint16_t, uint16_t> codes;
};

FontFacts ReadFontFacts(const std::string& path, int fontNumber = 0);

}  // namespace text_test
