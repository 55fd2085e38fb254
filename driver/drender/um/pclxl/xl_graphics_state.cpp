// Graphics-state writers with their cache entries: colour space, brush and pen sources, ROP and
// transfer modes, pen width, line dash, fill and clip modes, and the cursor. The operator is
// written before its cache entry is recorded, so a failed copy never loses output.
#include "xl_graphics_state.h"

#include "xl_image.h"
#include "xl_stream.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace {

// Writes graphics-state operators and remembers what was sent, so that a setting the printer
// already holds is mostly not sent again. Brush, pen, colour space and dash entries pair a kind
// with a heap copy of the value, and all four go through the same replace and compare helpers.
// Simple settings, such as pen width and fill mode, are compared directly with their field in the
// graphics state. The plain transfer-mode and ROP writers do not touch the cache; Xl_SelectRop
// keeps it for them. White flags for brush, pen and palette are kept alongside for other code to
// read.
constexpr BYTE kWhite = 255;

// Replaces a heap copy; on allocation failure the old copy is gone and false is returned.
template <typename Element>
bool ReplaceCopy(Element*& copy, WORD& length, const Element* value, WORD count)
{
    Element* fresh = nullptr;
    // A null value or a zero count leaves `fresh` null, which stores an empty entry.
    if (count != 0 && value != nullptr) {
        fresh = new (std::nothrow) Element[count];
        if (fresh == nullptr) {
            // The old copy goes too, because the operator has already been written and the old
            // value no longer describes the printer.
            delete[] copy;
            copy = nullptr;
            length = 0;
            return false;
        }
        std::copy(value, value + count, fresh);
    }
    // Freed only after the new copy is made, so `value` may point into the old one.
    delete[] copy;
    copy = fresh;
    // A null value is recorded with length 0 even if the caller passed a count.
    length = fresh == nullptr ? 0 : count;
    return true;
}

template <typename Element>
bool SameEntry(BYTE cachedKind, const Element* cached, WORD cachedLength, BYTE kind, const Element* value, WORD length)
{
    // Kind 0 matches nothing, not even itself, so an entry of that kind is always written.
    if (kind == 0 || kind != cachedKind) return false;
    // The null kind has no value, so the kinds alone decide.
    if (kind == XlKind::Null) return true;
    if (length != cachedLength) return false;
    // The elements are compared one by one, so a different pointer to equal values is still a
    // match.
    return length == 0 || (cached != nullptr && value != nullptr && std::equal(value, value + length, cached));
}

// Only 255 is white here; in RGB all three components must have it.
bool IsWhiteColor(const BYTE* color, bool grey)
{
    return grey ? color[0] == kWhite : color[0] == kWhite && color[1] == kWhite && color[2] == kWhite;
}

// The brush or pen colour as the document prints: a grey level or an RGB array.
void AppendColor(XlRun& run, const BYTE* color, bool grey)
{
    if (grey) run.UByte(color[0]).Attr(XlAttribute::GrayLevel);
    else run.UByteArray(color, 3).Attr(XlAttribute::RGBColor);
}

// The colour mode decides how many bytes of a colour are read: one as a grey level, or three as
// RGB.
bool PrintsInGrey(XlWriter& xl) { return xl.host->DocumentSettings().nColorMode == 1; }

// Dash and gap lengths of the GDI pen styles at 600 dpi.
struct DashStyle {
    // The GDI pen style number that Xl_SelectLineDash looks up.
    int style;
    // How many of the six lengths are in use.
    WORD count;
    // Dashes and gaps in turn, starting with a dash.
    SHORT lengths[6];
};
constexpr DashStyle kDashStyles[] = {
    {1, 2, {60, 30}},                  // dash
    {2, 2, {15, 30}},                  // dot
    {3, 4, {15, 30, 60, 30}},          // dash-dot
    {4, 6, {60, 30, 15, 30, 15, 30}},  // dash-dot-dot
};

}  // namespace

// Records the brush after its operator was sent. If the copy fails, the kind becomes Unknown,
// which costs a repeated operator later but does not let the old brush pass for the current one.
bool Xl_CacheBrushSource(XlWriter& xl, BYTE kind, const BYTE* value, WORD length)
{
    XlGraphicsState& gs = xl.gs;
    const bool copied = ReplaceCopy(gs.pBrushValue, gs.wBrushValueLen, value, length);
    gs.bBrushKind = copied ? kind : XlKind::Unknown;
    return copied;
}

bool Xl_IsBrushSourceCached(const XlWriter& xl, BYTE kind, const BYTE* value, WORD length)
{
    return SameEntry(xl.gs.bBrushKind, xl.gs.pBrushValue, xl.gs.wBrushValueLen, kind, value, length);
}

// Keeps the pen in an entry of its own, by the same rules as the brush, so that changing one does
// not disturb the other.
bool Xl_CachePenSource(XlWriter& xl, BYTE kind, const BYTE* value, WORD length)
{
    XlGraphicsState& gs = xl.gs;
    const bool copied = ReplaceCopy(gs.pPenValue, gs.wPenValueLen, value, length);
    gs.bPenKind = copied ? kind : XlKind::Unknown;
    return copied;
}

bool Xl_IsPenSourceCached(const XlWriter& xl, BYTE kind, const BYTE* value, WORD length)
{
    return SameEntry(xl.gs.bPenKind, xl.gs.pPenValue, xl.gs.wPenValueLen, kind, value, length);
}

// The colour space is recorded beside the palette, and a failed copy resets both, so half an entry
// cannot match.
bool Xl_CacheColorSpace(XlWriter& xl, BYTE kind, BYTE colorSpace, const BYTE* palette, WORD length)
{
    XlGraphicsState& gs = xl.gs;
    const bool copied = ReplaceCopy(gs.pPalette, gs.wPaletteLen, palette, length);
    gs.bColorSpaceKind = copied ? kind : XlKind::Unknown;
    gs.bColorSpace = copied ? colorSpace : 0xFF;
    return copied;
}

// The palette alone is not enough: the same bytes under another colour space mean other colours.
bool Xl_IsColorSpaceCached(const XlWriter& xl, BYTE kind, BYTE colorSpace, const BYTE* palette, WORD length)
{
    return colorSpace == xl.gs.bColorSpace &&
           SameEntry(xl.gs.bColorSpaceKind, xl.gs.pPalette, xl.gs.wPaletteLen, kind, palette, length);
}

// Forgets the colour space, so that the next Xl_WriteSetColorSpace sends it even if it is the
// same. The palette copy is owned by the state and is freed here.
void Xl_ResetColorSpaceCache(XlWriter& xl)
{
    XlGraphicsState& gs = xl.gs;
    delete[] gs.pPalette;
    gs.pPalette = nullptr;
    gs.wPaletteLen = 0;
    gs.bColorSpaceKind = XlKind::Unknown;
    gs.bColorSpace = 0xFF;
    gs.fPaletteHasInk = 0;
}

// Copies the lengths, so the caller's array may be a local one, as it is in Xl_SelectLineDash.
bool Xl_CacheLineDash(XlWriter& xl, BYTE kind, const SHORT* dashes, WORD count)
{
    XlGraphicsState& gs = xl.gs;
    const bool copied = ReplaceCopy(gs.pDashValue, gs.wDashValueLen, dashes, count);
    gs.bDashKind = copied ? kind : XlKind::Unknown;
    return copied;
}

bool Xl_IsLineDashCached(const XlWriter& xl, BYTE kind, const SHORT* dashes, WORD count)
{
    return SameEntry(xl.gs.bDashKind, xl.gs.pDashValue, xl.gs.wDashValueLen, kind, dashes, count);
}

// True when at least one palette entry is not pure white. Any colour space other than eRGB is read
// as one byte per entry.
bool Xl_PaletteHasInk(BYTE colorSpace, const BYTE* palette, WORD length)
{
    if (palette == nullptr) return false;
    const bool grey = colorSpace != XlByte(XlColorSpace::eRGB);
    const size_t entry = grey ? 1 : 3;
    // An incomplete last entry is ignored: 7 bytes of RGB palette are read as two entries.
    for (size_t at = 0; at + entry <= length; at += entry)
        if (!IsWhiteColor(palette + at, grey)) return true;
    return false;
}

void Xl_WriteSetColorSpace(XlWriter& xl, BYTE colorSpace, const BYTE* palette, WORD paletteLength)
{
    // A palette without bytes is the same as none, so both are cached under the null kind.
    if (palette == nullptr || paletteLength == 0) {
        if (Xl_IsColorSpaceCached(xl, XlKind::Null, colorSpace, nullptr, 0)) return;
        Xl_Emit(xl, XlRun().UByte(colorSpace).Attr(XlAttribute::ColorSpace).Op(XlOperator::SetColorSpace));
        Xl_CacheColorSpace(xl, XlKind::Null, colorSpace, nullptr, 0);
        xl.gs.fPaletteHasInk = 0;
        return;
    }
    // Here the kind only says that a palette is present; XlKind::Gray does not mean that the
    // palette is grey.
    constexpr BYTE kWithPalette = XlKind::Gray;
    if (Xl_IsColorSpaceCached(xl, kWithPalette, colorSpace, palette, paletteLength)) return;
    Xl_Emit(xl, XlRun()
                    .UByte(colorSpace)
                    .Attr(XlAttribute::ColorSpace)
                    .UByte(XlByte(XlColorDepth::e8Bit))
                    .Attr(XlAttribute::PaletteDepth)
                    .ArrayHeader(XlTag::ubyte_array, paletteLength));
    // The palette bytes must follow their array header directly, and the attribute that names them
    // comes after, so the operator is emitted in two parts.
    Xl_WriteBytes(xl, palette, paletteLength);
    Xl_Emit(xl, XlRun().Attr(XlAttribute::PaletteData).Op(XlOperator::SetColorSpace));
    Xl_CacheColorSpace(xl, kWithPalette, colorSpace, palette, paletteLength);
    // Computed when the palette is sent; a cached palette keeps the flag from its first sending.
    xl.gs.fPaletteHasInk = Xl_PaletteHasInk(colorSpace, palette, paletteLength) ? 1 : 0;
}

// Selects a pattern that the printer already has. The id is cached as two bytes, low byte first,
// so 0x0102 is kept as {2, 1}.
void Xl_SelectPatternBrush(XlWriter& xl, WORD patternId)
{
    const BYTE id[2] = {static_cast<BYTE>(patternId), static_cast<BYTE>(patternId >> 8)};
    if (Xl_IsBrushSourceCached(xl, XlKind::Pattern, id, 2)) return;
    Xl_Emit(xl, XlRun()
                    .SInt16(static_cast<SHORT>(patternId))
                    .Attr(XlAttribute::PatternSelectID)
                    .Op(XlOperator::SetBrushSource));
    Xl_CacheBrushSource(xl, XlKind::Pattern, id, 2);
}

// Handles four cases in this order: no brush, a solid colour, a pattern still to be defined, and a
// pattern already defined. `color` holds the colour in the second case and the pattern's bits in
// the third.
void Xl_WriteSetBrushSource(XlWriter& xl, const BYTE* color, WORD patternWidth, WORD patternHeight, WORD patternBytes,
                            WORD patternId, bool nullBrush)
{
    XlGraphicsState& gs = xl.gs;
    if (nullBrush) {
        // Only the kind matters for a null brush, so it is compared without a value.
        if (gs.bBrushKind == XlKind::Null) return;
        Xl_Emit(xl, XlRun().UByte(0).Attr(XlAttribute::NullBrush).Op(XlOperator::SetBrushSource));
        Xl_CacheBrushSource(xl, XlKind::Null, nullptr, 0);
        gs.fBrushWhite = 0;
        return;
    }
    // With no pattern bytes, `color` is a real colour, even while a pattern is pending.
    if (patternBytes == 0 && color != nullptr) {
        const bool grey = PrintsInGrey(xl);
        const BYTE kind = grey ? XlKind::Gray : XlKind::Rgb;
        const WORD length = grey ? 1 : 3;
        if (!Xl_IsBrushSourceCached(xl, kind, color, length)) {
            XlRun run;
            AppendColor(run, color, grey);
            Xl_Emit(xl, run.Op(XlOperator::SetBrushSource));
            Xl_CacheBrushSource(xl, kind, color, length);
        }
        // Set outside the cache test, so the flag is right also when the operator was skipped.
        // Xl_WriteText reads it to tell whether text leaves a mark.
        gs.fBrushWhite = IsWhiteColor(color, grey) ? 1 : 0;
        return;
    }
    if (gs.fPatternPending == 1) {
        // A pattern needs its bits to be defined; without them nothing is sent or recorded.
        if (color == nullptr || patternBytes == 0 || patternHeight == 0) return;
        // The pattern must be defined before SetBrushSource can refer to its id.
        Xl_DefineBitPattern(xl, static_cast<SHORT>(patternId), color, patternBytes, patternWidth, patternHeight);
        Xl_Emit(xl, XlRun()
                        .SInt16(static_cast<SHORT>(patternId))
                        .Attr(XlAttribute::PatternSelectID)
                        .Op(XlOperator::SetBrushSource));
        // Cleared so that later calls select the pattern instead of sending its bits again.
        gs.fPatternPending = 0;
        // Recorded under its own kind and without the id, so a following Xl_SelectPatternBrush
        // does not find a match and sends the selection once more.
        Xl_CacheBrushSource(xl, XlKind::PatternDefined, nullptr, 0);
        // Patterns are taken as visible; an all-white one is caught by the white-pattern list.
        gs.fBrushWhite = 0;
        return;
    }
    // Uses the id kept in the graphics state, not the `patternId` argument.
    Xl_SelectPatternBrush(xl, gs.wPatternId);
    gs.fBrushWhite = 0;
}

// Sends a null or solid pen unless it is the current one. Pens have no patterns, and a null colour
// without `nullPen` changes nothing.
void Xl_WriteSetPenSource(XlWriter& xl, const BYTE* color, bool nullPen)
{
    if (nullPen) {
        if (Xl_IsPenSourceCached(xl, XlKind::Null, nullptr, 0)) return;
        Xl_Emit(xl, XlRun().UByte(0).Attr(XlAttribute::NullPen).Op(XlOperator::SetPenSource));
        Xl_CachePenSource(xl, XlKind::Null, nullptr, 0);
        xl.gs.fPenWhite = 0;
        return;
    }
    if (color == nullptr) return;
    const bool grey = PrintsInGrey(xl);
    const BYTE kind = grey ? XlKind::Gray : XlKind::Rgb;
    const WORD length = grey ? 1 : 3;
    // Returning here leaves fPenWhite as it was set when this same colour was sent.
    if (Xl_IsPenSourceCached(xl, kind, color, length)) return;
    XlRun run;
    AppendColor(run, color, grey);
    Xl_Emit(xl, run.Op(XlOperator::SetPenSource));
    Xl_CachePenSource(xl, kind, color, length);
    xl.gs.fPenWhite = IsWhiteColor(color, grey) ? 1 : 0;
}

// Sends the mode each time and leaves the cached one alone; a caller that uses this directly must
// keep gs.bPatternTxMode in step, as Xl_SelectRop does.
void Xl_WriteSetPatternTxMode(XlWriter& xl, BYTE mode)
{
    Xl_Emit(xl, XlRun().UByte(mode).Attr(XlAttribute::TxMode).Op(XlOperator::SetPatternTxMode));
}

void Xl_WriteSetSourceTxMode(XlWriter& xl, BYTE mode)
{
    Xl_Emit(xl, XlRun().UByte(mode).Attr(XlAttribute::TxMode).Op(XlOperator::SetSourceTxMode));
}

void Xl_WriteSetROP(XlWriter& xl, BYTE rop3)
{
    Xl_Emit(xl, XlRun().UByte(rop3).Attr(XlAttribute::ROP3).Op(XlOperator::SetROP));
}

// Brings both transfer modes back to opaque before setting the ROP. Each of the three is checked
// by itself, so a call that changes nothing writes nothing.
void Xl_SelectRop(XlWriter& xl, BYTE rop3)
{
    constexpr BYTE kOpaque = XlByte(XlTxMode::eOpaque);
    XlGraphicsState& gs = xl.gs;
    if (gs.bPatternTxMode != kOpaque) {
        Xl_WriteSetPatternTxMode(xl, kOpaque);
        gs.bPatternTxMode = kOpaque;
    }
    if (gs.bSourceTxMode != kOpaque) {
        Xl_WriteSetSourceTxMode(xl, kOpaque);
        gs.bSourceTxMode = kOpaque;
    }
    if (gs.nRop3Cache != rop3) {
        Xl_WriteSetROP(xl, rop3);
        gs.nRop3Cache = rop3;
    }
}

LONG Xl_Rop2ToRop3(int mix)
{
    // The ternary raster operation of each binary mix, the pen standing for the pattern.
    static constexpr LONG kCodes[16] = {
        0x00000042, 0x000500A9, 0x000A0329, 0x000F0001, 0x00500325, 0x00550009, 0x005A0049, 0x005F00E9,
        0x00A000C9, 0x00A50065, 0x00AA0029, 0x00AF0229, 0x00F00021, 0x00F50225, 0x00FA0089, 0x00FF0062,
    };
    // Mixes count from 1, so mix 13 (R2_COPYPEN) takes kCodes[12], 0x00F00021, which is PATCOPY;
    // its ROP3 byte, 0xF0, is in bits 16 to 23. A mix outside 1 to 16 gives -1, which is not a
    // code in the table.
    return mix >= 1 && mix <= 16 ? kCodes[mix - 1] : -1;
}

void Xl_WriteSetPenWidth(XlWriter& xl, WORD width)
{
    if (width == xl.gs.wPenWidth) return;
    Xl_Emit(xl, XlRun().UInt16(width).Attr(XlAttribute::PenWidth).Op(XlOperator::SetPenWidth));
    xl.gs.wPenWidth = width;
}

// A count of kXlSolidLine asks for a solid line and `dashes` is then ignored. Otherwise the array
// is sent with a dash offset of 0, unless it is null or already current.
void Xl_WriteSetLineDash(XlWriter& xl, const SHORT* dashes, WORD count)
{
    if (count == kXlSolidLine) {
        if (xl.gs.bDashKind == XlKind::Null) return;
        Xl_Emit(xl, XlRun().UByte(0).Attr(XlAttribute::SolidLine).Op(XlOperator::SetLineDash));
        Xl_CacheLineDash(xl, XlKind::Null, nullptr, 0);
        return;
    }
    // Marks an entry that holds dash lengths; as with the palette, the name has nothing to do with
    // colour.
    constexpr BYTE kDashArray = XlKind::Gray;
    if (dashes == nullptr || Xl_IsLineDashCached(xl, kDashArray, dashes, count)) return;
    Xl_Emit(xl, XlRun().ArrayHeader(XlTag::uint16_array, count));
    Xl_WriteSInt16Elements(xl, dashes, count);
    Xl_Emit(
        xl,
        XlRun().Attr(XlAttribute::LineDashStyle).UInt16(0).Attr(XlAttribute::DashOffset).Op(XlOperator::SetLineDash));
    Xl_CacheLineDash(xl, kDashArray, dashes, count);
}

void Xl_SelectLineDash(XlWriter& xl, int penStyle, const SHORT* dashes, WORD count)
{
    // Lengths given by the caller take precedence over the pen style.
    if (dashes != nullptr || count != 0) {
        Xl_WriteSetLineDash(xl, dashes, count);
        return;
    }
    const auto style = std::find_if(std::begin(kDashStyles), std::end(kDashStyles),
                                    [&](const DashStyle& row) { return row.style == penStyle; });
    // Styles without a row in the table, the solid pen among them, are drawn solid.
    if (style == std::end(kDashStyles)) {
        Xl_WriteSetLineDash(xl, nullptr, kXlSolidLine);
        return;
    }
    // Lengths are given at 600 dpi; scaled in whole hundredths as the printer's pens are.
    const LONGLONG scale = static_cast<LONGLONG>(xl.xResolution) * 100 / 600;
    SHORT scaled[6] = {};
    // Both divisions round down. At 1200 dpi the scale is 200 and a dash of 60 becomes 120; at 400
    // dpi it is 66, so 60 becomes 39, not 40.
    for (WORD i = 0; i < style->count; ++i) scaled[i] = Xl_ClampToSInt16(scale * style->lengths[i] / 100);
    Xl_WriteSetLineDash(xl, scaled, style->count);
}

void Xl_WriteSetFillMode(XlWriter& xl, BYTE mode)
{
    if (mode == xl.gs.bFillMode) return;
    Xl_Emit(xl, XlRun().UByte(mode).Attr(XlAttribute::FillMode).Op(XlOperator::SetFillMode));
    xl.gs.bFillMode = mode;
}

void Xl_WriteSetClipMode(XlWriter& xl, BYTE mode)
{
    if (mode == xl.gs.bClipMode) return;
    Xl_Emit(xl, XlRun().UByte(mode).Attr(XlAttribute::ClipMode).Op(XlOperator::SetClipMode));
    xl.gs.bClipMode = mode;
}

// Positions the cursor at coordinates that may exceed the 16-bit range of the operator. The cursor
// is not cached, so each call writes.
void Xl_WriteSetCursor(XlWriter& xl, LONG x, LONG y)
{
    constexpr LONG kLow = -32768;
    constexpr LONG kHigh = 32767;
    if (x >= kLow && x <= kHigh && y >= kLow && y <= kHigh) {
        Xl_Emit(xl, XlRun()
                        .SInt16XY(static_cast<SHORT>(x), static_cast<SHORT>(y))
                        .Attr(XlAttribute::Point)
                        .Op(XlOperator::SetCursor));
        return;
    }
    // First to the edge of the range on each axis that is beyond it, then the rest relatively.
    auto edge = [&](LONG v) { return v < kLow ? kLow : v > kHigh ? kHigh : 0; };
    // An axis within range gets 0 here and is covered wholly by the relative move. For (40000,
    // 100) the cursor goes to (32767, 0) and then moves by (7233, 100).
    const LONG cx = edge(x), cy = edge(y);
    Xl_Emit(xl, XlRun()
                    .SInt16XY(static_cast<SHORT>(cx), static_cast<SHORT>(cy))
                    .Attr(XlAttribute::Point)
                    .Op(XlOperator::SetCursor)
                    .SInt16XY(Xl_ClampToSInt16(static_cast<LONGLONG>(x) - cx),
                              Xl_ClampToSInt16(static_cast<LONGLONG>(y) - cy))
                    .Attr(XlAttribute::Point)
                    .Op(XlOperator::SetCursorRel));
}
