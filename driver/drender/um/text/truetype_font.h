// Bounded reading of TrueType font images that arrive with documents: the table directory (also
// of one font inside a collection), the tables the font download needs (head, hhea, hmtx, maxp,
// cmap format 4, loca, glyf) and the components of composite glyphs. The whole font is checked
// when it is opened: a font that fails any check is refused, and the caller then sends its
// glyphs as bitmaps. What an opened font answers is therefore always inside the image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

using FontImage = std::span<const uint8_t>;

// Four-character table tag as the file stores it, read big-endian.
constexpr uint32_t TrueTypeTag(const char (&name)[5])
{
    return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) | (uint32_t(uint8_t(name[2])) << 8) |
           uint32_t(uint8_t(name[3]));
}

// Limits of what the reader accepts. A table directory holds at most a few dozen tables in real
// fonts; nesting of composite glyphs is a handful of levels (maxp.maxComponentDepth).
constexpr uint16_t kTrueTypeMaxTables = 256;
constexpr int kTrueTypeMaxComponentDepth = 32;

struct TrueTypeTable {
    uint32_t offset = 0;  // from the start of the image (also inside a collection)
    uint32_t length = 0;
};

// One component of a composite glyph, as the walk of its records finds it.
struct TrueTypeComponent {
    uint16_t flags = 0;
    uint16_t glyphId = 0;
};

// Bearing and advance as the download sends them, host order of the font's big-endian words.
struct TrueTypeDownloadMetrics {
    uint16_t leftSideBearing = 0;
    uint16_t advanceWidth = 0;
};

class TrueTypeFont {
public:
    // Opens the font whose table directory starts at `directoryOffset` (0 for a single font, the
    // collection's entry for one of its fonts). Nothing is copied: the image must outlive the
    // font. Returns nothing for a font that fails a check; `problem`, when given, receives a
    // short static text naming the first failed check.
    static std::optional<TrueTypeFont> Open(FontImage image, uint32_t directoryOffset, const char** problem = nullptr);

    FontImage Image() const { return image_; }
    uint32_t DirectoryOffset() const { return directoryOffset_; }
    // The table of that tag; nothing when the font lacks it.
    std::optional<TrueTypeTable> FindTable(uint32_t tag) const;
    // The bytes of a table (empty when the font lacks it).
    FontImage TableBytes(uint32_t tag) const;

    uint16_t NumGlyphs() const { return numGlyphs_; }
    uint16_t UnitsPerEm() const { return unitsPerEm_; }
    uint16_t IndexToLocFormat() const { return indexToLocFormat_; }
    uint16_t NumberOfHMetrics() const { return numberOfHMetrics_; }

    // Glyph data inside 'glyf' (offset from the image start); nothing for a glyph id at or above
    // numGlyphs. An empty glyph has length 0. Defined here, as text asks it several times for
    // every character.
    std::optional<TrueTypeTable> GlyphRange(uint16_t glyphId) const
    {
        if (glyphId >= numGlyphs_) return std::nullopt;
        const uint32_t start = glyphStarts_[glyphId];
        return TrueTypeTable{glyf_.offset + start, glyphStarts_[size_t(glyphId) + 1] - start};
    }
    FontImage GlyphBytes(uint16_t glyphId) const;
    bool IsComposite(uint16_t glyphId) const;
    // The direct components of a composite glyph, in file order (empty for a simple glyph).
    std::vector<TrueTypeComponent> Components(uint16_t glyphId) const;
    // The 'hmtx' pair of a glyph below numberOfHMetrics; for a higher glyph the glyph's xMin and
    // xMax; zeros for an empty glyph or a glyph id at or above numGlyphs.
    TrueTypeDownloadMetrics DownloadMetrics(uint16_t glyphId) const;
    // Advance width and left side bearing from 'hmtx' as its format defines them (glyphs beyond
    // numberOfHMetrics repeat the last advance); false without 'hmtx' or for a bad glyph id.
    bool HorizontalMetrics(uint16_t glyphId, uint16_t& advanceWidth, int16_t& leftSideBearing) const;

    // The first format-4 'cmap' subtable: whether there is one, its encoding id and segments.
    bool HasCmapFormat4() const { return !cmapSubtable_.empty(); }
    uint16_t CmapEncodingId() const { return cmapEncodingId_; }
    FontImage CmapSubtable() const { return cmapSubtable_; }
    uint16_t CmapSegmentCount() const { return segCount_; }
    struct CmapSegment {
        uint16_t endCode, startCode;
        int16_t idDelta;
        uint16_t idRangeOffset;
    };
    CmapSegment CmapSegmentAt(uint16_t index) const;
    // Glyph id of a 16-bit code from the format-4 subtable, as the code stands (no conversion);
    // 0 when no segment holds it or there is no such subtable.
    uint16_t LookupCmapFormat4(uint16_t code) const;
    // Glyph id of a UTF-16 character: a Shift_JIS subtable (encoding 2) is asked with the code
    // page 932 code of a character above U+007E, a Wansung one (encoding 5) with the active ANSI
    // code page's two bytes; 0 when the character has no glyph.
    uint16_t GlyphIdForCharacter(char16_t character) const;

private:
    TrueTypeFont() = default;
    bool ReadDirectory(const char*& problem);
    bool ReadHeaderTables(const char*& problem);
    bool ReadLoca(const char*& problem);
    bool CheckGlyphs(const char*& problem);
    bool CheckComponentNesting(uint16_t glyphId, int depth, std::vector<uint8_t>& state) const;
    bool ReadCmap(const char*& problem);
    bool ReadCmapFormat4(uint32_t subtableOffset, uint16_t encodingId, const char*& problem);
    uint16_t LookupSegment(uint16_t index, uint16_t code) const;
    uint16_t SearchCmapFormat4(uint16_t code) const;

    struct DirectoryEntry {
        uint32_t tag;
        TrueTypeTable table;
    };
    FontImage image_;
    uint32_t directoryOffset_ = 0;
    std::vector<DirectoryEntry> tables_;
    uint16_t numGlyphs_ = 0;
    uint16_t unitsPerEm_ = 0;
    uint16_t indexToLocFormat_ = 0;
    uint16_t numberOfHMetrics_ = 0;
    TrueTypeTable glyf_;
    std::vector<uint32_t> glyphStarts_;  // numGlyphs + 1 offsets into 'glyf', checked ascending
    FontImage cmapSubtable_;
    uint16_t cmapEncodingId_ = 0;
    uint16_t segCount_ = 0;
    bool segmentsSorted_ = false;
    // Glyph ids of the codes below 256, looked up once when the font is opened: most text is
    // made of them, and each character would otherwise search the segments again.
    std::array<uint16_t, 256> lowCodeGlyphs_{};
};

// Collections ("ttcf"): the number of fonts and the offset of one font's table directory;
// nothing when the image is not a collection or the header does not fit the image.
bool Tt_IsCollection(FontImage image);
std::optional<uint32_t> Tt_CollectionFontCount(FontImage image);
std::optional<uint32_t> Tt_CollectionFontOffset(FontImage image, uint32_t index);
// The font of a collection whose first Windows Unicode family name (name id 1, a language that
// the character set accepts) equals `familyName` over the record's length, at most 32 code
// units; the first font when none does (0 for a single font or a bad collection).
uint32_t Tt_FindCollectionFont(FontImage image, const char16_t* familyName, uint8_t charSet);
