// Downloaded fonts read back from the stream: the header blocks joined and split into segments,
// the characters' class 0 and class 1 records.
#include "text_output_fixture.h"

#include <sstream>

namespace text_test {
namespace {

// Rebuilds what a decoded job downloaded, and tracks the character attributes it sets.
// ReadDownloadedFonts walks the operations once in stream order: header blocks are collected until
// the header ends, then split into segments, and each character record is added to the font its
// BeginChar named. CharacterState is independent of that; a test feeds it one operation at a time
// and asks for the state when it meets a Text.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b.at(at) << 8 | b.at(at + 1)); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return uint32_t(U16(b, at)) << 16 | U16(b, at + 2); }

// The tables of a "GT" segment: a font file whose directory offsets count from its start.
void ReadTrueTypeSegment(const std::vector<uint8_t>& segment, DownloadedFontView& font)
{
    const uint16_t tables = U16(segment, 4);
    for (uint16_t i = 0; i < tables; ++i) {
        const size_t entry = 12 + 16 * size_t(i);
        const std::string tag(segment.begin() + entry, segment.begin() + entry + 4);
        const uint32_t offset = U32(segment, entry + 8), length = U32(segment, entry + 12);
        // An empty table leaves no key in the map, so a lookup finds only tables that brought
        // bytes.
        if (length != 0) font.trueTypeTables[tag].assign(segment.begin() + offset, segment.begin() + offset + length);
    }
}

void ReadHeader(const std::vector<uint8_t>& header, DownloadedFontView& font)
{
    font.scaling = header.at(4);
    // Segments start after the 8 descriptor bytes, each with a 2-byte id and a 4-byte size that
    // leaves these six out. A segment at 8 with 4 data bytes is followed by one at 18. Ids other
    // than the two below are stepped over.
    for (size_t at = 8; at + 6 <= header.size();) {
        const uint16_t id = U16(header, at);
        const uint32_t size = U32(header, at + 2);
        const std::vector<uint8_t> data(header.begin() + at + 6, header.begin() + at + 6 + size);
        if (id == ('B' << 8 | 'R')) font.resolution = {U16(data, 0), U16(data, 2)};
        if (id == ('G' << 8 | 'T')) ReadTrueTypeSegment(data, font);
        at += 6 + size;
    }
}

DownloadedCharacter ReadCharacter(const pclxl::Operation& op)
{
    DownloadedCharacter character;
    character.code = int(op.Number("CharCode"));
    const std::vector<uint8_t>& data = op.data;
    character.charClass = data.at(1);
    if (character.charClass == 1) {
        const uint16_t size = U16(data, 2);
        character.leftSideBearing = int16_t(U16(data, 4));
        character.advance = U16(data, 6);
        character.glyphId = U16(data, 8);
        // The size counts from its own position at byte 2 and includes the four 16-bit fields. A
        // size of 108 ends the record at 110 and leaves 100 glyph bytes; a size of 8 means an
        // empty glyph.
        character.glyph.assign(data.begin() + 10, data.begin() + 2 + size);
    } else {
        character.bitmapWidth = U16(data, 6);
        character.bitmapHeight = U16(data, 8);
        // The read at byte 8 has already thrown for a record shorter than 10 bytes, so this cannot
        // wrap below zero.
        character.bitmapBytes = data.size() - 10;
    }
    return character;
}

}  // namespace

std::vector<DownloadedFontView> ReadDownloadedFonts(const pclxl::Stream& stream)
{
    std::vector<DownloadedFontView> fonts;
    std::vector<uint8_t> header;
    // Points into `fonts`, whose elements can move when a font is added, so BeginChar looks it up
    // afresh.
    DownloadedFontView* current = nullptr;
    for (const pclxl::Operation& op : stream.operations) {
        const std::string name = op.Name();
        if (name == "BeginFontHeader") {
            fonts.push_back({});
            fonts.back().name = op.Find("FontName")->value.Text();
            header.clear();
        } else if (name == "ReadFontHeader") {
            header.insert(header.end(), op.data.begin(), op.data.end());
        } else if (name == "EndFontHeader") {
            // Parsed only once all blocks are joined, since a segment may run across a block
            // boundary.
            ReadHeader(header, fonts.back());
        } else if (name == "BeginChar") {
            const std::string font = op.Find("FontName")->value.Text();
            // Cleared first, so characters for a name not defined so far are dropped instead of
            // going to the previous font.
            current = nullptr;
            // The search runs to the end and the last match wins: when a name is removed and
            // defined again, characters go to the newest definition.
            for (auto& f : fonts)
                if (f.name == font) current = &f;
        } else if (name == "ReadChar" && current != nullptr) {
            current->characters.push_back(ReadCharacter(op));
        }
    }
    return fonts;
}

void CharacterState::Apply(const pclxl::Operation& op)
{
    const std::string name = op.Name();
    if (name == "SetCharScale") scale = op.Find("CharScale")->value.elements;
    if (name == "SetCharShear") shear = op.Find("CharShear")->value.elements;
    if (name == "SetCharBoldValue") bold = op.Number("CharBoldValue");
    if (name == "SetCharAngle") angle = op.Number("CharAngle");
}

bool CharacterState::Neutral() const
{
    // The comparison is exact. Scale starts at (0, 0), so the state is not neutral until the
    // stream itself has set a scale of (1, 1).
    return scale == std::vector<double>{1, 1} && shear == std::vector<double>{0, 0} && bold == 0 && angle == 0;
}

std::string CharacterState::Describe() const
{
    std::ostringstream text;
    text << "scale " << scale[0] << "," << scale[1] << " shear " << shear[0] << "," << shear[1] << " bold " << bold
         << " angle " << angle;
    return text.str();
}

}  // namespace text_test
