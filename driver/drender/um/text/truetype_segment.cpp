// The 'GT' segment: segment header {'G', 'T', u32 size}, then a font file of its own made of an
// offset table, a directory of six entries and the tables, everything big-endian. Directory
// offsets count from the offset table; checksums are left 0, as the printer does not test them.
#include "truetype_segment.h"

#include "font_bytes.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 6> kSegmentTables = {TrueTypeTag("cvt "), TrueTypeTag("fpgm"), TrueTypeTag("gdir"),
                                                    TrueTypeTag("head"), TrueTypeTag("maxp"), TrueTypeTag("prep")};
constexpr uint32_t kOffsetTableLength = 12;
constexpr uint32_t kDirectoryLength = 16 * kSegmentTables.size();
constexpr uint16_t kSearchRange = 96;  // 16 x 6: the directory as one search range

uint32_t Padded(uint32_t length) { return (length + 3) & ~3u; }

void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    PutU16(out, uint16_t(value >> 16));
    PutU16(out, uint16_t(value));
}

}  // namespace

uint32_t Tt_SegmentTablesSize(const TrueTypeFont& font)
{
    uint32_t total = 0;
    for (uint32_t tag : kSegmentTables)
        if (const auto table = font.FindTable(tag)) total += Padded(table->length);
    return total;
}

uint32_t Tt_AppendTrueTypeSegment(const TrueTypeFont& font, std::vector<uint8_t>& out)
{
    const uint32_t tablesSize = Tt_SegmentTablesSize(font);
    if (tablesSize == 0) return 0;
    const FontImage image = font.Image();
    const uint32_t directory = font.DirectoryOffset();  // checked at open: 12 bytes in the image
    const size_t start = out.size();

    out.push_back('G');
    out.push_back('T');
    PutU32(out, kOffsetTableLength + kDirectoryLength + tablesSize);
    out.insert(out.end(), image.begin() + directory, image.begin() + directory + 4);  // sfnt version
    PutU16(out, uint16_t(kSegmentTables.size()));
    PutU16(out, kSearchRange);
    PutU16(out, Font_U16(image, directory + 8));  // the font's own entrySelector
    PutU16(out, 0);                               // rangeShift

    uint32_t offset = kOffsetTableLength + kDirectoryLength;
    for (uint32_t tag : kSegmentTables) {
        const auto table = font.FindTable(tag);
        PutU32(out, tag);
        PutU32(out, 0);
        PutU32(out, table ? offset : 0);
        PutU32(out, table ? table->length : 0);
        if (table) offset += Padded(table->length);
    }
    for (uint32_t tag : kSegmentTables) {
        const FontImage bytes = font.TableBytes(tag);
        out.insert(out.end(), bytes.begin(), bytes.end());
        out.insert(out.end(), Padded(uint32_t(bytes.size())) - bytes.size(), uint8_t(0));
    }
    return uint32_t(out.size() - start);
}
