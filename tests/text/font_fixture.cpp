// Font files, patching helpers and the parsed fontTools reading for the text tests.
#include "font_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace text_test {

// Supplies the text tests with font bytes, ways to patch them and an independent reading of their
// contents. A font image is a plain byte vector read from disk and changed in place; the two
// patchers at the end find tables through the directory lookups and reach big-endian fields
// through the Get and Put helpers. ReadFontFacts works from a path instead of an image, so it
// describes the file on disk and not a patched copy; it runs a Python script and parses the lines
// it prints.
std::vector<uint8_t> ReadFontFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path + " (installed by scripts/setup.sh)");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string FixturePath(const std::string& name) { return std::string(QELMAR_TEST_DATA_DIR) + "/fonts/" + name; }

std::string RunPythonScript(const std::string& script, const std::string& arguments)
{
    const std::string command =
        std::string(QELMAR_SYSTEM_PYTHON) + " " + QELMAR_TEXT_TEST_DIR + "/" + script + " " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    // The shell starts even when the interpreter or script is missing, so popen succeeds and such
    // a failure shows up only here, as a non-zero exit status. The output has been read to its end
    // by then, so the script is not cut off while writing.
    if (pclose(pipe) != 0) throw std::runtime_error(command + " failed (fontTools from python3-fonttools?)");
    return output;
}

void PutU16(std::vector<uint8_t>& image, size_t offset, uint16_t value)
{
    // at() throws std::out_of_range for an offset past the image, so a wrong offset ends the test
    // instead of writing elsewhere. 0x1234 is stored as 0x12, 0x34.
    image.at(offset) = uint8_t(value >> 8);
    image.at(offset + 1) = uint8_t(value);
}

void PutU32(std::vector<uint8_t>& image, size_t offset, uint32_t value)
{
    PutU16(image, offset, uint16_t(value >> 16));
    PutU16(image, offset + 2, uint16_t(value));
}

uint16_t GetU16(const std::vector<uint8_t>& image, size_t offset)
{
    return uint16_t((image.at(offset) << 8) | image.at(offset + 1));
}

uint32_t GetU32(const std::vector<uint8_t>& image, size_t offset)
{
    // The high half is widened before the shift; a uint16_t would be promoted to int and could be
    // shifted into its sign bit.
    return (uint32_t(GetU16(image, offset)) << 16) | GetU16(image, offset + 2);
}

std::optional<size_t> DirectoryEntryOf(const std::vector<uint8_t>& image, const char* tag)
{
    const uint16_t count = GetU16(image, 4);
    for (size_t i = 0; i < count; ++i) {
        // The directory follows a 12-byte header with 16 bytes for each table, so the third entry
        // (i = 2) starts at 44.
        const size_t entry = 12 + i * 16;
        if (std::memcmp(&image.at(entry), tag, 4) == 0) return entry;
    }
    return std::nullopt;
}

uint32_t TableOffsetOf(const std::vector<uint8_t>& image, const char* tag)
{
    const std::optional<size_t> entry = DirectoryEntryOf(image, tag);
    if (!entry) throw std::runtime_error(std::string("no table ") + tag);
    // The table's offset is the third 32-bit field of the entry, after tag and checksum. It counts
    // from the start of the file, so it indexes the image directly.
    return GetU32(image, *entry + 8);
}

FontFacts ReadFontFacts(const std::string& path, int fontNumber)
{
    std::istringstream lines(RunPythonScript("ttf_dump.py", path + " " + std::to_string(fontNumber)));
    FontFacts facts;
    std::string kind;
    while (lines >> kind) {
        if (kind == "font") {
            lines >> facts.numGlyphs >> facts.unitsPerEm >> facts.indexToLocFormat >> facts.numberOfHMetrics;
        } else if (kind == "table") {
            std::string tag;
            uint32_t offset, length;
            lines >> tag >> offset >> length;
            // Fields are split at blanks, so a tag padded with a space arrives with an underscore:
            // "cvt_" becomes the key "cvt ".
            for (char& c : tag)
                if (c == '_') c = ' ';
            facts.tables[tag] = {offset, length};
        } else if (kind == "glyph") {
            GlyphFacts glyph;
            unsigned id;
            lines >> id >> glyph.offset >> glyph.length >> glyph.advance >> glyph.leftSideBearing;
            // The id is read but not stored: a glyph's index in the vector is its position in the
            // dump, so looking up by glyph id relies on the lines coming in id order from 0.
            facts.glyphs.push_back(glyph);
        } else if (kind == "component") {
            std::string rest;
            unsigned id, component;
            lines >> id;
            // The number of components varies, so the rest of this line is parsed on its own;
            // reading ids straight from the dump would run into the next line's keyword.
            std::getline(lines, rest);
            std::istringstream ids(rest);
            while (ids >> component) facts.components[uint16_t(id)].push_back(uint16_t(component));
        } else if (kind == "cmap4") {
            unsigned segCount;
            facts.hasCmap4 = true;
            lines >> facts.cmapEncodingId >> segCount;
        } else if (kind == "segment") {
            unsigned start, end, rangeOffset;
            int delta;
            lines >> start >> end >> delta >> rangeOffset;
            facts.segments.push_back({uint16_t(start), uint16_t(end), int16_t(delta), uint16_t(rangeOffset)});
        } else if (kind == "map") {
            unsigned code, glyph;
            lines >> code >> glyph;
            facts.codes[uint16_t(code)] = uint16_t(glyph);
        } else {
            // A keyword not handled above stops the parse, so a change to the script's output
            // cannot go unnoticed.
            throw std::runtime_error("ttf_dump.py: unknown line " + kind);
        }
    }
    return facts;
}

bool MakeGlyphLongerThan64K(std::vector<uint8_t>& image, uint16_t glyphId)
{
    const size_t loca = TableOffsetOf(image, "loca");
    const size_t glyphCount = GetU16(image, TableOffsetOf(image, "maxp") + 4);
    const bool longFormat = GetU16(image, TableOffsetOf(image, "head") + 50) == 1;
    // The short 'loca' format stores half the offset: a stored 0x1234 means byte 0x2468. Both
    // lambdas work in byte offsets, so the code below need not know the format.
    auto entry = [&](size_t i) { return longFormat ? GetU32(image, loca + 4 * i) : 2u * GetU16(image, loca + 2 * i); };
    auto put = [&](size_t i, uint32_t v) {
        if (longFormat) PutU32(image, loca + 4 * i, v);
        else PutU16(image, loca + 2 * i, uint16_t(v / 2));
    };
    // Looks for the first later glyph that starts more than 0x10000 bytes after this one. A
    // distance of exactly 0x10000 is not enough.
    size_t end = size_t(glyphId) + 1;
    while (end < glyphCount && entry(end) - entry(glyphId) <= 0x10000) ++end;
    if (end >= glyphCount) return false;
    // Entry `end` itself stays unchanged, so glyphs from there on keep their data, while those in
    // between start and end at the same offset.
    for (size_t i = size_t(glyphId) + 1; i < end; ++i) put(i, entry(end));
    return true;
}

bool HideCmapFormat4(std::vector<uint8_t>& image)
{
    const size_t cmap = TableOffsetOf(image, "cmap");
    const uint16_t records = GetU16(image, cmap + 2);
    bool hidden = false;
    for (uint16_t i = 0; i < records; ++i) {
        // Encoding records are 8 bytes each after a 4-byte table header, with the subtable offset
        // in their last four, counted from the start of 'cmap'.
        const size_t subtable = cmap + GetU32(image, cmap + 4 + 8 * size_t(i) + 4);
        // Records may share a subtable; the second visit finds 99 and passes over it, with
        // `hidden` already set.
        if (GetU16(image, subtable) != 4) continue;
        PutU16(image, subtable, 99);
        hidden = true;
    }
    return hidden;
}

}  // namespace text_test
