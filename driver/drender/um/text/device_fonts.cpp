// The device-font table: entries built from QELMAR_F's records (metrics, widths, PCL XL name,
// style emulation, symbol set, glyph set), and the glyph and extent queries of the engine.
#include "device_fonts.h"

#include "device_font_record.h"
#include "device_glyph_set.h"
#include "pclxl/xl_stream.h"
#include "win/kernel32.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

// Turns the font module's records into a heap table of entries and answers the engine's queries
// from it. Loading copies each checked record into its entry; a font that fails keeps its place as
// an empty entry, so position i still means font i + 1. Queries reject entries without metrics,
// then scale metric units through the font's transform. Freeing needs the pointer that the table
// loader returned, because the entry count lies just in front of it.
constexpr int kGlyphSetResourceId = 1;

template <typename T>
T* CopyOf(const T* source, size_t bytes)
{
    // The blocks come from calloc, so Xl_FreeDeviceFonts must release them with std::free, unlike
    // the glyph sets, which go to LocalFree.
    void* copy = std::calloc(1, bytes);
    if (copy != nullptr) std::memcpy(copy, source, bytes);
    return static_cast<T*>(copy);
}

// The stored glyph set of the Japanese fonts as an FD_GLYPHSET in one block: header, runs, then
// the handle arrays the runs point to; the handles are the characters' codes.
FD_GLYPHSET* JapaneseGlyphSet(HANDLE fontModule)
{
    ULONG size = 0;
    const void* resource = EngFindResource(fontModule, kGlyphSetResourceId, kDeviceGlyphSetResourceType, &size);
    if (resource == nullptr) return nullptr;
    const auto parsed = Xl_ParseDeviceGlyphSet(std::span(static_cast<const uint8_t*>(resource), size));
    if (!parsed) return nullptr;
    const size_t runs = parsed->runs.size();
    // One WCRUN more than the runs need is reserved, and the handles begin after that spare one.
    // The cjThis set below covers this part only, not the handles.
    const size_t header = offsetof(FD_GLYPHSET, awcrun) + sizeof(WCRUN) * (runs + 1);
    auto* set = static_cast<FD_GLYPHSET*>(LocalAlloc(LMEM_ZEROINIT, header + sizeof(HGLYPH) * parsed->handles.size()));
    if (set == nullptr) return nullptr;
    set->cjThis = ULONG(header);
    set->flAccel = GS_UNICODE_HANDLES;
    set->cGlyphsSupported = ULONG(parsed->handles.size());
    set->cRuns = ULONG(runs);
    auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(set) + header);
    for (size_t i = 0; i < parsed->handles.size(); ++i) handles[i] = parsed->handles[i];
    for (size_t r = 0; r < runs; ++r) {
        set->awcrun[r].wcLow = parsed->runs[r].firstCharacter;
        set->awcrun[r].cGlyphs = parsed->runs[r].count;
        // The run points into the same allocation, so a single LocalFree releases header, runs and
        // handles together.
        set->awcrun[r].phg = handles + parsed->runs[r].firstHandle;
    }
    return set;
}

const WCHAR* FamilyName(const IFIMETRICS* ifi)
{
    // dpwszFamilyName is a byte offset from the start of the IFIMETRICS, hence the step through
    // BYTE pointers.
    return reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
}

// Case-sensitive. The loop stops at the first difference or at the end of `a`, so the last
// comparison is true only when both names end there.
bool SameName(const WCHAR* a, const WCHAR* b)
{
    for (; *a != 0 && *a == *b; ++a, ++b) {}
    return *a == *b;
}

// The low four bits hold the pitch, where 1 is FIXED_PITCH; the family sits in the high bits.
bool IsFixedPitch(const IFIMETRICS& ifi) { return (ifi.jWinPitchAndFamily & 0x0F) == 1; }

// Length of a transformed vector (rounded up to a whole number), in the units of the mode.
LONG TransformedLength(XFORMOBJ* xo, ULONG mode, LONG x, LONG y, POINTL* out = nullptr)
{
    POINTL in{x, y}, result{0, 0};
    XFORMOBJ_bApplyXform(xo, mode, 1, &in, &result);
    if (out != nullptr) *out = result;
    return LONG(Xl_IntHypot(result.x, result.y));
}

// Rounds a 28.4 fixed-point value to whole pixels, halves upwards: 23 becomes 16, 24 becomes 32
// and -8 becomes 0.
FIX RoundToPixel(LONG value) { return (value + 8) & ~15; }

void FillGlyphData(const DeviceFontEntry& entry, XFORMOBJ* xo, HGLYPH glyph, GLYPHDATA& data)
{
    const IFIMETRICS& ifi = *entry.metrics;
    const LONGLONG width = Xl_DeviceGlyphAdvance(entry, glyph);
    // The transformed length carries no sign, so the sign of the font box edge is put back
    // afterwards; a box bottom of -200 gives a negative fxInkBottom.
    LONG bottom = TransformedLength(xo, XF_LTOFX, 0, ifi.rclFontBox.bottom);
    if (ifi.rclFontBox.bottom < 0) bottom = -bottom;
    LONG top = TransformedLength(xo, XF_LTOFX, 0, ifi.rclFontBox.top);
    if (ifi.rclFontBox.top < 0) top = -top;
    data.fxInkBottom = RoundToPixel(bottom);
    data.fxInkTop = RoundToPixel(top);
    POINTL base{};
    // Transforming 4096 units rather than one keeps 12 more bits of precision, which the shifts by
    // 12 take off again. At half a pixel per unit the length is 32768, and a width of 600 gives
    // 32768 * 600 >> 12 = 4800, or 300 pixels. The product is formed in 64 bits so that it cannot
    // overflow a LONG.
    const LONGLONG length = TransformedLength(xo, XF_LTOFX, 4096, 0, &base);
    data.fxD = data.fxAB = RoundToPixel(LONG((length * width) >> 12));
    data.fxA = 0;
    // The 28.4 advance goes into the upper 32 bits of the 64-bit field; the lower half stays zero.
    data.ptqD.x = LONGLONG(RoundToPixel(LONG((base.x * width) >> 12))) << 32;
    data.ptqD.y = LONGLONG(RoundToPixel(LONG((base.y * width) >> 12))) << 32;
    data.hg = glyph;
}

void FillDeviceMetrics(const DeviceFontEntry& entry, XFORMOBJ* xo, LONG resolutionV, FD_DEVICEMETRICS& out)
{
    const IFIMETRICS& ifi = *entry.metrics;
    const LONG em = ifi.fwdUnitsPerEm;
    const bool fixedPitch = IsFixedPitch(ifi);
    const bool shiftJis = ifi.jWinCharSet == SHIFTJIS_CHARSET;
    const bool dbcsFixed = (ifi.flInfo & FM_INFO_DBCS_FIXED_PITCH) != 0;
    out.flRealizedType = 0;
    POINTL base{}, side{};
    const LONG baseLength = TransformedLength(xo, XF_LTOFX, em, 0, &base);
    const LONG sideLength = TransformedLength(xo, XF_LTOFX, 0, -em, &side);
    // Dividing by the length makes a unit vector. A degenerate transform with length 0 leaves the
    // field as the caller's buffer had it, instead of dividing by zero.
    if (baseLength != 0) out.pteBase = {FLOATL(base.x) / FLOATL(baseLength), FLOATL(base.y) / FLOATL(baseLength)};
    if (sideLength != 0) out.pteSide = {FLOATL(side.x) / FLOATL(sideLength), FLOATL(side.y) / FLOATL(sideLength)};
    // The em height in whole pixels, from which the point size follows: 100 pixels at 600 dpi are
    // 12 points.
    const LONG height = std::abs(sideLength >> 4);
    const LONG points = resolutionV > 0 ? 72 * height / resolutionV : 0;

    LONG gap;
    // The gap is in points. These are bit tests, not comparisons of the family, so FF_MODERN
    // (0x30) takes this branch along with FF_ROMAN (0x10).
    if (ifi.jWinPitchAndFamily & 0x10) gap = 2;
    else if (ifi.jWinPitchAndFamily & 0x20) gap = points <= 12 ? 2 : points == 13 ? 3 : 4;
    else gap = points * 196 / 1000;
    // The gap in pixels less the part of the font box beyond 1000 units, both times 16 for 28.4.
    // With 100 pixels of height at 600 dpi, a gap of 2 points and a box 1150 units high, this is
    // 16 * 16 - 16 * 15 = 16, one pixel.
    LONG external = 16 * (resolutionV > 0 ? gap * resolutionV / 72 : 0) -
                    16 * ((ifi.rclFontBox.top - ifi.rclFontBox.bottom - 1000) * height / 1000);
    if (external < 0 || fixedPitch || dbcsFixed) external = 0;
    out.lNonLinearExtLeading = external;
    if (fixedPitch || (shiftJis && dbcsFixed)) out.lNonLinearIntLeading = 0;

    out.cxMax = ULONG(TransformedLength(xo, XF_LTOL, ifi.fwdMaxCharInc, 0));
    const bool constantWidth = (ifi.flInfo & FM_INFO_CONSTANT_WIDTH) != 0;
    // A nonzero lD reports one advance for all glyphs. Japanese fonts decide this by the
    // constant-width flag, the others by their pitch bits.
    out.lD = (shiftJis ? constantWidth : fixedPitch) ? LONG(out.cxMax) : 0;
    out.fxMaxAscender = RoundToPixel(TransformedLength(xo, XF_LTOFX, 0, ifi.rclFontBox.top));
    LONG descent = std::abs(ifi.rclFontBox.bottom);
    if (fixedPitch && !(shiftJis && dbcsFixed)) {
        // With a bottom at or below zero the first two terms cancel and 1000 - top remains, so
        // ascent and descent together make 1000 units: a top of 800 gives 200. A top above 1000
        // would turn negative and is held at 0.
        descent = std::abs(ifi.rclFontBox.bottom) + ifi.rclFontBox.bottom - ifi.rclFontBox.top + 1000;
        if (descent < 0) descent = 0;
    }
    out.fxMaxDescender = RoundToPixel(TransformedLength(xo, XF_LTOFX, 0, descent));
    POINTL in[4] = {
        {0, -ifi.fwdUnderscorePosition}, {0, -ifi.fwdStrikeoutPosition}, {0, ifi.fwdUnderscoreSize}, {0, 0}};
    POINTL mapped[4] = {};
    XFORMOBJ_bApplyXform(xo, XF_LTOL, 3, in, mapped);
    out.ptlUnderline1 = mapped[0];
    out.ptlStrikeOut = mapped[1];
    out.ptlULThickness = mapped[2];
    out.ptlSOThickness = mapped[2];
}

}  // namespace

namespace {

// Fills `entry` from font `index`'s record. The Japanese fonts all answer with the module's one
// stored glyph set, and the Western and symbol fonts with the one of the active code page: with
// `shared`, the block made for the first font of each kind is kept there and handed to the
// others, so that a table builds each once.
struct SharedGlyphSets {
    FD_GLYPHSET* codePage = nullptr;
    FD_GLYPHSET* japanese = nullptr;
};

// The block kept in `*slot`, made and kept there by `make` the first time; `slot` null: a block
// of its own.
template <typename Make>
FD_GLYPHSET* KeptOrMade(FD_GLYPHSET** slot, Make make)
{
    if (slot == nullptr) return make();
    // When `make` fails the slot stays null, so the next font of that kind tries again.
    if (*slot == nullptr) *slot = make();
    return *slot;
}

// Pointers already in `entry` are overwritten without being freed, so the entry must come in
// zeroed or already released.
int LoadDeviceFont(HANDLE fontModule, DeviceFontEntry& entry, unsigned index, SharedGlyphSets* shared)
{
    if (fontModule == nullptr) return 0;
    ULONG size = 0;
    const void* resource = EngFindResource(fontModule, int(index + 1), int(kDeviceFontResourceType), &size);
    if (resource == nullptr) return 0;
    const auto record = Xl_ReadDeviceFontRecord(std::span(static_cast<const uint8_t*>(resource), size), index);
    if (!record) return 1;  // a record that does not hold together leaves the entry empty
    // The record and its vectors end with this function, so the entry needs its own copies.
    entry.metrics = CopyOf(reinterpret_cast<const IFIMETRICS*>(record->metrics.data()), record->metrics.size());
    if (entry.metrics == nullptr) return 1;
    const BYTE charSet = entry.metrics->jWinCharSet;
    if (charSet == ANSI_CHARSET || charSet == SYMBOL_CHARSET)
        entry.glyphSet = KeptOrMade(shared ? &shared->codePage : nullptr, [] { return EngComputeGlyphSet(0, 0, 256); });
    else if (charSet == SHIFTJIS_CHARSET)
        entry.glyphSet = KeptOrMade(shared ? &shared->japanese : nullptr, [&] { return JapaneseGlyphSet(fontModule); });
    if (!record->widths.empty()) {
        entry.widths = CopyOf(record->widths.data(), record->widths.size() * sizeof(WORD));
        // If the copy fails, size and pointer both stay unset and the advance falls back to the
        // font's fixed widths.
        if (entry.widths != nullptr) entry.widthTableSize = WORD(record->widths.size() * sizeof(WORD));
    }
    // All 20 bytes are copied because a string copy would stop at the zero and lose the name bytes
    // behind it.
    std::memcpy(entry.xlName, record->xlName, sizeof entry.xlName);
    entry.boldEmulation = record->boldEmulation ? 1 : 0;
    entry.italicEmulation = record->italicEmulation ? 1 : 0;
    entry.symbolSet = record->symbolSet;
    return 1;
}

// The table keeps its own entry count in front of the entries, so that freeing and lookups never
// depend on a count read again from settings that may have changed since.
struct DeviceFontTable {
    size_t count;
    DeviceFontEntry entries[1];
};

// Valid only for a non-null pointer to the first entry of a table made by Xl_LoadDeviceFonts.
DeviceFontTable* TableOf(DeviceFontEntry* entries)
{
    return reinterpret_cast<DeviceFontTable*>(reinterpret_cast<BYTE*>(entries) - offsetof(DeviceFontTable, entries));
}

}  // namespace

int Xl_LoadDeviceFont(HANDLE fontModule, DeviceFontEntry& entry, unsigned index)
{
    return LoadDeviceFont(fontModule, entry, index, nullptr);
}

DeviceFontEntry* Xl_LoadDeviceFonts(HANDLE fontModule, unsigned count)
{
    if (count == 0) return nullptr;
    auto* table = static_cast<DeviceFontTable*>(
        std::calloc(1, offsetof(DeviceFontTable, entries) + size_t(count) * sizeof(DeviceFontEntry)));
    if (table == nullptr) return nullptr;
    table->count = count;
    SharedGlyphSets shared;
    for (unsigned i = 0; i < count; ++i) LoadDeviceFont(fontModule, table->entries[i], i, &shared);
    return table->entries;
}

unsigned Xl_DeviceFontTableCount(const DeviceFontEntry* table)
{
    return table == nullptr ? 0 : unsigned(TableOf(const_cast<DeviceFontEntry*>(table))->count);
}

void Xl_FreeDeviceFonts(DeviceFontEntry* table)
{
    if (table == nullptr) return;
    DeviceFontTable* whole = TableOf(table);
    for (size_t i = 0; i < whole->count; ++i) {
        std::free(table[i].widths);
        // A glyph set the table's entries share is freed with the first entry that holds it.
        FD_GLYPHSET* glyphSet = table[i].glyphSet;
        bool shared = false;
        // Earlier entries keep their pointers after the release, so a block held by entries 0 and
        // 2 is found again at 2 and skipped.
        for (size_t earlier = 0; earlier < i && !shared; ++earlier) shared = table[earlier].glyphSet == glyphSet;
        if (glyphSet != nullptr && !shared) LocalFree(glyphSet);
        std::free(table[i].metrics);
    }
    // The allocation starts at the count, so that address is freed, not the entries pointer.
    std::free(whole);
}

LONG Xl_DeviceGlyphAdvance(const DeviceFontEntry& entry, HGLYPH glyph)
{
    if (entry.metrics == nullptr) return 0;
    const IFIMETRICS& ifi = *entry.metrics;
    if (glyph <= 255 && entry.widths != nullptr) {
        const unsigned count = entry.widthTableSize / sizeof(WORD);
        // A glyph outside the table takes the default character's width. If that character lies
        // below chFirstChar, the subtraction wraps to a huge index and the bound test below
        // answers 0.
        unsigned at = glyph >= ifi.chFirstChar && glyph <= ifi.chLastChar
                          ? glyph - ifi.chFirstChar
                          : unsigned(ifi.chDefaultChar - ifi.chFirstChar);
        return at < count ? entry.widths[at] : 0;
    }
    return (ifi.flInfo & FM_INFO_DBCS_FIXED_PITCH) ? ifi.fwdMaxCharInc : ifi.fwdAveCharWidth;
}

LONG Xl_QueryDeviceFontData(DeviceFontEntry* table, unsigned count, LONG resolutionV, FONTOBJ* fo, ULONG mode,
                            HGLYPH glyph, GLYPHDATA* glyphData, PVOID buffer, ULONG size)
{
    count = std::min(count, Xl_DeviceFontTableCount(table));
    if (table == nullptr || fo == nullptr || fo->iFace < 1 || fo->iFace > count) return FD_ERROR;
    XFORMOBJ* xo = FONTOBJ_pxoGetXform(fo);
    const IFIMETRICS* ifi = FONTOBJ_pifi(fo);
    DeviceFontEntry& entry = table[fo->iFace - 1];
    if (xo == nullptr || ifi == nullptr || entry.metrics == nullptr) return FD_ERROR;
    bool known = false;
    // The family name must match some entry of the table, since a face number in range does not by
    // itself show that the font is one of these.
    for (unsigned i = 0; i < count && !known; ++i)
        known = table[i].metrics != nullptr && SameName(FamilyName(ifi), FamilyName(table[i].metrics));
    if (!known) return FD_ERROR;
    XFORMOBJ_iGetXform(xo, &entry.transform);

    if (mode == QFD_GLYPHANDBITMAP) {
        if (glyphData != nullptr) FillGlyphData(entry, xo, glyph, *glyphData);
        return 0;
    }
    if (mode == QFD_MAXEXTENTS) {
        if (buffer != nullptr && size >= sizeof(FD_DEVICEMETRICS))
            FillDeviceMetrics(entry, xo, resolutionV, *static_cast<FD_DEVICEMETRICS*>(buffer));
        // The size is returned even when the buffer is null or too small and nothing was written.
        return LONG(sizeof(FD_DEVICEMETRICS));
    }
    return FD_ERROR;
}
