// The 'cmap' of a TrueType font: the first format-4 subtable (segments of 16-bit codes), checked
// segment by segment when the font is opened, and the lookup of codes and characters in it (the codes
// below 256 looked up once at opening).
#include "truetype_font.h"

#include "font_bytes.h"
#include "win/kernel32.h"

#include <algorithm>

namespace {

constexpr uint32_t kTagCmap = TrueTypeTag("cmap");
constexpr size_t kFormat4HeaderLength = 14;  // format .. rangeShift
constexpr uint16_t kEncodingShiftJis = 2;
constexpr uint16_t kEncodingWansung = 5;
constexpr UINT kCodePageShiftJis = 932;

// Positions of the four parallel arrays of a format-4 subtable.
size_t EndCodeAt(uint16_t i) { return kFormat4HeaderLength + size_t(i) * 2; }
size_t StartCodeAt(uint16_t segCountX2, uint16_t i) { return 16 + size_t(segCountX2) + size_t(i) * 2; }
size_t IdDeltaAt(uint16_t segCountX2, uint16_t i) { return 16 + size_t(segCountX2) * 2 + size_t(i) * 2; }
size_t IdRangeOffsetAt(uint16_t segCountX2, uint16_t i) { return 16 + size_t(segCountX2) * 3 + size_t(i) * 2; }

// A character above U+007E as the multi-byte code of a code page: lead byte x 256 + trail byte,
// or the single byte; 0 when the code page cannot hold it.
uint16_t MultiByteCode(char16_t character, UINT codePage)
{
    char bytes[2] = {};
    BOOL usedDefault = FALSE;
    const int length =
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &character, 1, bytes, 2, nullptr, &usedDefault);
    if (length <= 0 || usedDefault) return 0;
    if (length == 1) return uint8_t(bytes[0]);
    return uint16_t((uint8_t(bytes[0]) << 8) | uint8_t(bytes[1]));
}

}  // namespace

// Encoding records {platform, encoding, offset}; the first whose subtable has format 4 is taken.
// A font without one is accepted and maps no code.
bool TrueTypeFont::ReadCmap(const char*& problem)
{
    const std::optional<TrueTypeTable> cmap = FindTable(kTagCmap);
    if (!cmap) return true;
    const FontImage table = image_.subspan(cmap->offset, cmap->length);
    if (table.size() < 4 || !Font_InRange(table, 4, uint64_t(Font_U16(table, 2)) * 8)) {
        problem = "'cmap' encoding records outside the table";
        return false;
    }
    const uint16_t recordCount = Font_U16(table, 2);
    for (uint16_t i = 0; i < recordCount; ++i) {
        const size_t record = 4 + size_t(i) * 8;
        const uint32_t subtable = Font_U32(table, record + 4);
        if (!Font_InRange(table, subtable, 2)) {
            problem = "'cmap' subtable outside the table";
            return false;
        }
        if (Font_U16(table, subtable) == 4)
            return ReadCmapFormat4(cmap->offset + subtable, Font_U16(table, record + 2), problem);
    }
    return true;
}

// The subtable must lie inside 'cmap' with its four arrays; every segment runs upwards and, when
// it maps through the glyph id array, every slot it can reach lies inside the subtable.
bool TrueTypeFont::ReadCmapFormat4(uint32_t subtableOffset, uint16_t encodingId, const char*& problem)
{
    const std::optional<TrueTypeTable> cmap = FindTable(kTagCmap);
    const FontImage table = image_.subspan(cmap->offset, cmap->length);
    const size_t offsetInTable = subtableOffset - cmap->offset;
    if (!Font_InRange(table, offsetInTable, kFormat4HeaderLength)) {
        problem = "format-4 header outside 'cmap'";
        return false;
    }
    const uint16_t length = Font_U16(table, offsetInTable + 2);
    const uint16_t segCountX2 = Font_U16(table, offsetInTable + 6);
    if (segCountX2 == 0 || segCountX2 % 2 != 0 || !Font_InRange(table, offsetInTable, length) ||
        length < 16 + size_t(segCountX2) * 4) {
        problem = "format-4 segments outside the subtable";
        return false;
    }
    const FontImage subtable = table.subspan(offsetInTable, length);
    const uint16_t segCount = segCountX2 / 2;
    segmentsSorted_ = true;
    for (uint16_t i = 0; i < segCount; ++i) {
        const uint16_t endCode = Font_U16(subtable, EndCodeAt(i));
        const uint16_t startCode = Font_U16(subtable, StartCodeAt(segCountX2, i));
        const uint16_t rangeOffset = Font_U16(subtable, IdRangeOffsetAt(segCountX2, i));
        if (startCode > endCode) {
            problem = "format-4 segment runs downwards";
            return false;
        }
        if (i > 0 && endCode <= Font_U16(subtable, EndCodeAt(i - 1))) segmentsSorted_ = false;
        const uint64_t lastSlot =
            IdRangeOffsetAt(segCountX2, i) + uint64_t(rangeOffset) + 2 * uint64_t(endCode - startCode);
        if (rangeOffset != 0 && !Font_InRange(subtable, lastSlot, 2)) {
            problem = "format-4 glyph id array slot outside the subtable";
            return false;
        }
    }
    cmapSubtable_ = subtable;
    cmapEncodingId_ = encodingId;
    segCount_ = segCount;
    for (size_t code = 0; code < lowCodeGlyphs_.size(); ++code)
        lowCodeGlyphs_[code] = SearchCmapFormat4(uint16_t(code));
    return true;
}

TrueTypeFont::CmapSegment TrueTypeFont::CmapSegmentAt(uint16_t index) const
{
    const uint16_t segCountX2 = uint16_t(segCount_ * 2);
    if (index >= segCount_) return {};
    return {Font_U16(cmapSubtable_, EndCodeAt(index)), Font_U16(cmapSubtable_, StartCodeAt(segCountX2, index)),
            int16_t(Font_U16(cmapSubtable_, IdDeltaAt(segCountX2, index))),
            Font_U16(cmapSubtable_, IdRangeOffsetAt(segCountX2, index))};
}

// Glyph of a code inside segment `index` (the caller found start <= code <= end).
uint16_t TrueTypeFont::LookupSegment(uint16_t index, uint16_t code) const
{
    const CmapSegment segment = CmapSegmentAt(index);
    if (segment.idRangeOffset == 0) return uint16_t(code + segment.idDelta);
    const size_t slot =
        IdRangeOffsetAt(uint16_t(segCount_ * 2), index) + segment.idRangeOffset + 2 * size_t(code - segment.startCode);
    const uint16_t glyphId = Font_U16(cmapSubtable_, slot);  // inside: checked at open
    return glyphId == 0 ? 0 : uint16_t(glyphId + segment.idDelta);
}

uint16_t TrueTypeFont::LookupCmapFormat4(uint16_t code) const
{
    return code < lowCodeGlyphs_.size() ? lowCodeGlyphs_[code] : SearchCmapFormat4(code);
}

// The first segment with startCode <= code <= endCode. Segments sorted by their end codes (as
// fonts store them) are searched by halves; others one by one.
uint16_t TrueTypeFont::SearchCmapFormat4(uint16_t code) const
{
    if (segmentsSorted_) {
        uint16_t low = 0, high = segCount_;
        // Only the end codes are read while halving.
        while (low < high) {
            const uint16_t middle = uint16_t((low + high) / 2);
            if (Font_U16(cmapSubtable_, EndCodeAt(middle)) < code) low = uint16_t(middle + 1);
            else high = middle;
        }
        if (low < segCount_ && Font_U16(cmapSubtable_, StartCodeAt(uint16_t(segCount_ * 2), low)) <= code)
            return LookupSegment(low, code);
        return 0;
    }
    for (uint16_t i = 0; i < segCount_; ++i) {
        const CmapSegment segment = CmapSegmentAt(i);
        if (segment.startCode <= code && code <= segment.endCode) return LookupSegment(i, code);
    }
    return 0;
}

uint16_t TrueTypeFont::GlyphIdForCharacter(char16_t character) const
{
    if (!HasCmapFormat4()) return 0;
    uint16_t code = character;
    if (character > 0x7E && cmapEncodingId_ == kEncodingShiftJis) {
        // Half-width katakana keep their single byte (0xA1-0xDF).
        code = (character >= 0xFF61 && character <= 0xFF9F) ? uint16_t(character - 0xFF61 + 0xA1)
                                                            : MultiByteCode(character, kCodePageShiftJis);
        if (code == 0) return 0;
    } else if (character > 0x7E && cmapEncodingId_ == kEncodingWansung) {
        code = MultiByteCode(character, GetACP());
        if (code == 0) return 0;
    }
    return LookupCmapFormat4(code);
}
