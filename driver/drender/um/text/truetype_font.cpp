// TrueType font images: the table directory, the header tables, 'loca' and 'glyf' with the
// composite-glyph walk. Every check runs when the font is opened (see truetype_font.h); the
// 'cmap' reading lives in truetype_cmap.cpp, collections in truetype_collection.cpp.
#include "truetype_font.h"

#include "font_bytes.h"

#include <algorithm>

namespace {

constexpr uint32_t kTagHead = TrueTypeTag("head");
constexpr uint32_t kTagMaxp = TrueTypeTag("maxp");
constexpr uint32_t kTagHhea = TrueTypeTag("hhea");
constexpr uint32_t kTagHmtx = TrueTypeTag("hmtx");
constexpr uint32_t kTagLoca = TrueTypeTag("loca");
constexpr uint32_t kTagGlyf = TrueTypeTag("glyf");

// Table sizes the reader needs: 'head' up to indexToLocFormat and glyphDataFormat (54 bytes),
// 'maxp' up to numGlyphs, 'hhea' up to numberOfHMetrics.
constexpr uint32_t kHeadMinLength = 54;
constexpr uint32_t kMaxpMinLength = 6;
constexpr uint32_t kHheaMinLength = 36;
constexpr size_t kGlyphHeaderLength = 10;  // numberOfContours and the bounding box

// Composite glyph component flags.
constexpr uint16_t kArgsAreWords = 0x0001;
constexpr uint16_t kHaveScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHaveXYScale = 0x0040;
constexpr uint16_t kHaveTwoByTwo = 0x0080;

// Length of one component record after its flags and glyph index.
size_t ComponentTail(uint16_t flags)
{
    size_t length = (flags & kArgsAreWords) ? 4 : 2;
    if (flags & kHaveScale) length += 2;
    else if (flags & kHaveXYScale) length += 4;
    else if (flags & kHaveTwoByTwo) length += 8;
    return length;
}

// Walks the component records of one composite glyph; false when a record leaves the glyph.
template <typename Visit>
bool WalkComponents(ByteView glyph, Visit visit)
{
    size_t at = kGlyphHeaderLength;
    for (;;) {
        if (!Font_InRange(glyph, at, 4)) return false;
        const uint16_t flags = Font_U16(glyph, at);
        const uint16_t glyphId = Font_U16(glyph, at + 2);
        at += 4;
        const size_t tail = ComponentTail(flags);
        if (!Font_InRange(glyph, at, tail)) return false;
        at += tail;
        visit(TrueTypeComponent{flags, glyphId});
        if (!(flags & kMoreComponents)) return true;
    }
}

}  // namespace

std::optional<TrueTypeFont> TrueTypeFont::Open(FontImage image, uint32_t directoryOffset, const char** problem)
{
    TrueTypeFont font;
    font.image_ = image;
    font.directoryOffset_ = directoryOffset;
    const char* failure = nullptr;
    const bool ok = font.ReadDirectory(failure) && font.ReadHeaderTables(failure) && font.ReadLoca(failure) &&
                    font.CheckGlyphs(failure) && font.ReadCmap(failure);
    if (problem) *problem = failure;
    if (!ok) return std::nullopt;
    return font;
}

// Offset table (sfnt version, numTables, searchRange, entrySelector, rangeShift) and the 16-byte
// entries {tag, checksum, offset, length}; every table must lie inside the image.
bool TrueTypeFont::ReadDirectory(const char*& problem)
{
    if (!Font_InRange(image_, directoryOffset_, 12)) {
        problem = "table directory outside the image";
        return false;
    }
    const uint32_t version = Font_U32(image_, directoryOffset_);
    if (version != 0x00010000 && version != TrueTypeTag("true")) {
        problem = "not a TrueType outline font";
        return false;
    }
    const uint16_t numTables = Font_U16(image_, directoryOffset_ + 4);
    if (numTables == 0 || numTables > kTrueTypeMaxTables ||
        !Font_InRange(image_, uint64_t(directoryOffset_) + 12, uint64_t(numTables) * 16)) {
        problem = "table count does not fit the image";
        return false;
    }
    tables_.reserve(numTables);
    for (uint16_t i = 0; i < numTables; ++i) {
        const size_t entry = size_t(directoryOffset_) + 12 + size_t(i) * 16;
        DirectoryEntry table{Font_U32(image_, entry), {Font_U32(image_, entry + 8), Font_U32(image_, entry + 12)}};
        if (!Font_InRange(image_, table.table.offset, table.table.length)) {
            problem = "table outside the image";
            return false;
        }
        tables_.push_back(table);
    }
    return true;
}

std::optional<TrueTypeTable> TrueTypeFont::FindTable(uint32_t tag) const
{
    for (const DirectoryEntry& entry : tables_)
        if (entry.tag == tag) return entry.table;
    return std::nullopt;
}

FontImage TrueTypeFont::TableBytes(uint32_t tag) const
{
    const std::optional<TrueTypeTable> table = FindTable(tag);
    if (!table) return {};
    return image_.subspan(table->offset, table->length);
}

// 'head' (units per em, loca format), 'maxp' (glyph count) and, when both are present, 'hhea'
// with the 'hmtx' long metrics it announces.
bool TrueTypeFont::ReadHeaderTables(const char*& problem)
{
    const FontImage head = TableBytes(kTagHead);
    const FontImage maxp = TableBytes(kTagMaxp);
    if (head.size() < kHeadMinLength || maxp.size() < kMaxpMinLength) {
        problem = "'head' or 'maxp' missing or short";
        return false;
    }
    unitsPerEm_ = Font_U16(head, 18);
    indexToLocFormat_ = Font_U16(head, 50);
    numGlyphs_ = Font_U16(maxp, 4);
    if (indexToLocFormat_ > 1 || numGlyphs_ == 0) {
        problem = "bad loca format or no glyphs";
        return false;
    }
    const FontImage hhea = TableBytes(kTagHhea);
    const std::optional<TrueTypeTable> hmtx = FindTable(kTagHmtx);
    if (hhea.size() >= kHheaMinLength && hmtx) {
        numberOfHMetrics_ = Font_U16(hhea, 34);
        if (uint64_t(numberOfHMetrics_) * 4 > hmtx->length) {
            problem = "'hmtx' shorter than 'hhea' announces";
            return false;
        }
    }
    return true;
}

// 'loca': numGlyphs + 1 offsets, ascending, none beyond the end of 'glyf'.
bool TrueTypeFont::ReadLoca(const char*& problem)
{
    const FontImage loca = TableBytes(kTagLoca);
    const std::optional<TrueTypeTable> glyf = FindTable(kTagGlyf);
    const size_t entrySize = indexToLocFormat_ ? 4 : 2;
    if (!glyf || loca.size() < (size_t(numGlyphs_) + 1) * entrySize) {
        problem = "'glyf' missing or 'loca' short";
        return false;
    }
    glyf_ = *glyf;
    glyphStarts_.resize(size_t(numGlyphs_) + 1);
    for (size_t i = 0; i <= numGlyphs_; ++i) {
        const uint32_t start = indexToLocFormat_ ? Font_U32(loca, i * 4) : uint32_t(Font_U16(loca, i * 2)) * 2;
        if (start > glyf_.length || (i > 0 && start < glyphStarts_[i - 1])) {
            problem = "'loca' offset past 'glyf' or descending";
            return false;
        }
        glyphStarts_[i] = start;
    }
    return true;
}

// Every glyph holds its header; every composite's records stay inside it and its components do
// not nest in a loop or deeper than kTrueTypeMaxComponentDepth.
bool TrueTypeFont::CheckGlyphs(const char*& problem)
{
    std::vector<uint8_t> state(numGlyphs_, 0);
    for (uint16_t glyphId = 0; glyphId < numGlyphs_; ++glyphId) {
        const FontImage glyph = GlyphBytes(glyphId);
        if (glyph.empty()) continue;
        if (glyph.size() < kGlyphHeaderLength) {
            problem = "glyph shorter than its header";
            return false;
        }
        if (!IsComposite(glyphId)) continue;
        if (!WalkComponents(glyph, [](const TrueTypeComponent&) {})) {
            problem = "composite record outside its glyph";
            return false;
        }
    }
    for (uint16_t glyphId = 0; glyphId < numGlyphs_; ++glyphId) {
        if (IsComposite(glyphId) && !CheckComponentNesting(glyphId, 0, state)) {
            problem = "composite glyphs nest in a loop or too deep";
            return false;
        }
    }
    return true;
}

// Depth-first over the component graph; state 1 marks a glyph on the current path, 2 one whose
// components were already found sound.
bool TrueTypeFont::CheckComponentNesting(uint16_t glyphId, int depth, std::vector<uint8_t>& state) const
{
    if (state[glyphId] == 2) return true;
    if (state[glyphId] == 1 || depth > kTrueTypeMaxComponentDepth) return false;
    state[glyphId] = 1;
    bool sound = true;
    for (const TrueTypeComponent& component : Components(glyphId)) {
        if (component.glyphId >= numGlyphs_ || !IsComposite(component.glyphId)) continue;
        if (!CheckComponentNesting(component.glyphId, depth + 1, state)) {
            sound = false;
            break;
        }
    }
    state[glyphId] = sound ? 2 : 1;
    return sound;
}

FontImage TrueTypeFont::GlyphBytes(uint16_t glyphId) const
{
    const std::optional<TrueTypeTable> range = GlyphRange(glyphId);
    if (!range) return {};
    return image_.subspan(range->offset, range->length);
}

bool TrueTypeFont::IsComposite(uint16_t glyphId) const
{
    const FontImage glyph = GlyphBytes(glyphId);
    return glyph.size() >= kGlyphHeaderLength && int16_t(Font_U16(glyph, 0)) < 0;
}

std::vector<TrueTypeComponent> TrueTypeFont::Components(uint16_t glyphId) const
{
    std::vector<TrueTypeComponent> components;
    if (!IsComposite(glyphId)) return components;
    WalkComponents(GlyphBytes(glyphId), [&](const TrueTypeComponent& c) { components.push_back(c); });
    return components;
}

TrueTypeDownloadMetrics TrueTypeFont::DownloadMetrics(uint16_t glyphId) const
{
    const FontImage glyph = GlyphBytes(glyphId);
    if (glyph.size() < kGlyphHeaderLength) return {};
    if (glyphId < numberOfHMetrics_) {
        const FontImage hmtx = TableBytes(kTagHmtx);
        return {Font_U16(hmtx, size_t(glyphId) * 4 + 2), Font_U16(hmtx, size_t(glyphId) * 4)};
    }
    return {Font_U16(glyph, 2), Font_U16(glyph, 6)};  // xMin, xMax
}

bool TrueTypeFont::HorizontalMetrics(uint16_t glyphId, uint16_t& advanceWidth, int16_t& leftSideBearing) const
{
    if (glyphId >= numGlyphs_ || numberOfHMetrics_ == 0) return false;
    const FontImage hmtx = TableBytes(kTagHmtx);
    const size_t longIndex = std::min<size_t>(glyphId, numberOfHMetrics_ - 1);
    advanceWidth = Font_U16(hmtx, longIndex * 4);
    if (glyphId < numberOfHMetrics_) {
        leftSideBearing = int16_t(Font_U16(hmtx, longIndex * 4 + 2));
        return true;
    }
    // Glyphs past the long metrics keep only a bearing, in the array that follows them.
    const size_t bearing = size_t(numberOfHMetrics_) * 4 + (size_t(glyphId) - numberOfHMetrics_) * 2;
    leftSideBearing = Font_InRange(hmtx, bearing, 2) ? int16_t(Font_U16(hmtx, bearing)) : 0;
    return true;
}
