// Brushes: the realization header DrvRealizeBrush fills, and the brush source before a fill: the
// null brush, a solid grey or RGB colour, an 8 x 8 hatch pattern defined once per change, or the
// brush's bitmap as a DeltaRow-compressed raster pattern.
#include <algorithm>
#include <memory>
#include <new>

#include "xl_draw.h"

namespace {

constexpr WORD kBlockBytes = 65532;  // a ReadRastPattern block stays within this

// Hatch style (1 to 6) of a GDI hatch index (HS_HORIZONTAL 0 to HS_DIAGCROSS 5).
SHORT HatchStyleOfIndex(LONG index)
{
    static constexpr SHORT kStyles[6] = {1, 2, 4, 3, 5, 6};
    return index >= 1 && index <= 5 ? kStyles[index] : 1;
}

const RealizedBrush* RealizationOf(BRUSHOBJ* brush)
{
    if (brush->pvRbrush != nullptr) return static_cast<const RealizedBrush*>(brush->pvRbrush);
    if (brush->iSolidColor != 0xFFFFFFFF) return nullptr;
    return static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
}

bool Grey(XlDraw& draw) { return draw.host.DrawSettings().nColorMode == 1; }

BYTE ColorSpaceOf(XlDraw& draw) { return XlByte(Grey(draw) ? XlColorSpace::eGray : XlColorSpace::eRGB); }

void SelectNullBrush(XlWriter& xl) { Xl_WriteSetBrushSource(xl, nullptr, 0, 0, 0, 0, true); }

// A palette entry in the colour space: one grey byte (print with black applied) or three bytes.
size_t PutPaletteEntry(BYTE* out, DWORD color, bool grey, bool black)
{
    if (grey) {
        const BYTE level = Xl_GrayLevel(color);
        out[0] = black ? Xl_PrintWithBlackLevel(level) : level;
        return 1;
    }
    out[0] = BYTE(color);
    out[1] = BYTE(color >> 8);
    out[2] = BYTE(color >> 16);
    return 3;
}

// A solid colour as the brush source (the null brush for a value above 24 bits).
int SelectSolid(XlDraw& draw, DWORD color, bool black)
{
    XlWriter& xl = draw.xl;
    const XlDrawSettings& s = draw.host.DrawSettings();
    if (xl.fWatermarkDraw && s.wmkBackground) return Xl_SelectWatermarkBrush(draw);
    if (color > 0xFFFFFF) {
        SelectNullBrush(xl);
        return 1;
    }
    BYTE value[3] = {};
    PutPaletteEntry(value, color, Grey(draw), black);
    Xl_WriteSetColorSpace(xl, ColorSpaceOf(draw), nullptr, 0);
    Xl_WriteSetBrushSource(xl, value, 0, 0, 0, 0, false);
    return 1;
}

int SelectHatch(XlDraw& draw, const RealizedBrush& brush, bool black)
{
    XlWriter& xl = draw.xl;
    const bool grey = Grey(draw);
    BYTE palette[6];
    size_t length = PutPaletteEntry(palette, brush.foreColor, grey, black);
    length += PutPaletteEntry(palette + length, brush.backColor, grey, black);
    Xl_WriteSetColorSpace(xl, ColorSpaceOf(draw), palette, static_cast<WORD>(length));
    const BYTE* rows = Xl_HatchPattern(brush.hatchStyle);
    if (rows == nullptr) return 1;
    if (!xl.gs.fPatternPending) {
        Xl_SelectPatternBrush(xl, xl.gs.wPatternId);
        xl.gs.fBrushWhite = 0;
        return 1;
    }
    Xl_DefineBitPattern(xl, static_cast<SHORT>(xl.gs.wPatternId), rows, 8, 8, 8);
    Xl_Emit(xl, XlRun()
                    .SInt16(static_cast<SHORT>(xl.gs.wPatternId))
                    .Attr(XlAttribute::PatternSelectID)
                    .Op(XlOperator::SetBrushSource));
    xl.gs.fPatternPending = 0;
    Xl_CacheBrushSource(xl, XlKind::PatternDefined, nullptr, 0);
    // The hatch paints white only when both of its colours are white; a hatch with ink is content.
    xl.gs.fBrushWhite = xl.gs.fPaletteHasInk ? 0 : 1;
    // The id now names this hatch: a white raster pattern defined under it before no longer
    // makes fills with it count as blank.
    if (draw.host.DrawSettings().bStopBlankPaper)
        Xl_UpdateWhitePatternList(xl, static_cast<SHORT>(xl.gs.wPatternId), !xl.gs.fPaletteHasInk);
    return 1;
}

// Pattern ids of the two fills of a hatch over a kept background, defined anew for each fill;
// the ids of the engine's brushes are the low 16 bits of a surface id, or -2.
constexpr SHORT kHatchMaskPatternId = -3;
constexpr SHORT kHatchInkPatternId = -4;

int BitsOfFormat(DWORD format)
{
    switch (format) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 8;
    case 5: return 24;
    default: return 0;
    }
}

// The colour space of a 1-, 4- or 8-bit pattern, with its palette when the realization has one.
void SetPatternColorSpace(XlDraw& draw, const RealizedBrush& brush, int bits, bool black)
{
    const bool grey = Grey(draw);
    if (!(brush.paletteCount & kBrushHasPalette)) {
        Xl_WriteSetColorSpace(draw.xl, ColorSpaceOf(draw), nullptr, 0);
        return;
    }
    const DWORD entries = DWORD(1) << bits;
    // The count carries the presence bit in it; the realization keeps room for that many entries.
    const DWORD given = brush.paletteCount;
    const auto* colors = reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(&brush) + brush.paletteOffset);
    std::unique_ptr<BYTE[]> palette(new (std::nothrow) BYTE[entries * 3]);
    if (!palette) return;
    size_t length = 0;
    for (DWORD i = 0; i < entries; ++i)
        length += PutPaletteEntry(palette.get() + length, i < given ? colors[i] : 0xFFFFFF, grey, black);
    Xl_WriteSetColorSpace(draw.xl, ColorSpaceOf(draw), palette.get(), static_cast<WORD>(length));
}

// Defines the brush's bitmap as the raster pattern of the current pattern id and selects it.
int SelectRasterPattern(XlDraw& draw, const RealizedBrush& brush, bool black)
{
    XlWriter& xl = draw.xl;
    const int bits = BitsOfFormat(brush.format);
    if (bits == 0 || brush.width <= 0 || brush.height <= 0) return 1;
    if (bits < 24) SetPatternColorSpace(draw, brush, bits, black);

    const size_t rowBits = size_t(brush.width) * bits;
    const size_t padded = (rowBits + 31) / 32 * 4;
    const size_t plain = (rowBits + 7) / 8;
    if (padded > kBlockBytes) return 0;
    const size_t rowsPerBlock = kBlockBytes / padded;
    std::unique_ptr<BYTE[]> seed(new (std::nothrow) BYTE[padded]());
    std::unique_ptr<BYTE[]> encoded(new (std::nothrow) BYTE[Xl_DeltaRowBound(plain) + 2]);
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[kBlockBytes]);
    if (!seed || !encoded || !block) return 0;

    const bool indexed = bits < 24;
    Xl_BeginScaledRastPattern(xl, static_cast<WORD>(brush.width), static_cast<WORD>(brush.height),
                              static_cast<BYTE>(brush.format),
                              XlByte(indexed ? XlColorMapping::eIndexedPixel : XlColorMapping::eDirectPixel));
    const bool testBlank = draw.host.DrawSettings().bStopBlankPaper != 0;
    const bool hasPalette = (brush.paletteCount & kBrushHasPalette) != 0;
    bool content = false;
    const BYTE* rows = reinterpret_cast<const BYTE*>(&brush) + kRealizedBrushHeader;
    size_t blockUsed = 0, blockRows = 0, rowsWritten = 0;
    auto flush = [&] {
        if (blockRows == 0) return;
        Xl_WriteReadRastPattern(xl, block.get(), static_cast<WORD>(rowsWritten), static_cast<WORD>(blockRows),
                                static_cast<DWORD>(blockUsed), kXlPatternDeltaRow);
        rowsWritten += blockRows;
        blockRows = blockUsed = 0;
    };
    for (LONG y = 0; y < brush.height; ++y) {
        const LONG stored = (brush.flags & kBrushTopDown) ? y : brush.height - 1 - y;
        const BYTE* row = rows + size_t(stored) * padded;
        if (testBlank && !content) {
            if (indexed && hasPalette)
                content = Xl_IndexedRowHasContent(xl, row, padded, xl.gs.bColorSpace, xl.gs.pPalette, xl.gs.wPaletteLen,
                                                  static_cast<int>(brush.format), rowBits);
            else content = Xl_RowHasContent(xl, row, padded, bits, rowBits);
        }
        const size_t count =
            y == 0 ? Xl_DeltaRowEncodeFirst(row, encoded.get() + 2, Xl_DeltaRowBound(plain), plain)
                   : Xl_DeltaRowEncode(row, seed.get(), encoded.get() + 2, Xl_DeltaRowBound(plain), plain);
        encoded[0] = BYTE(count);
        encoded[1] = BYTE(count >> 8);
        if (blockRows == rowsPerBlock || blockUsed + count + 2 > kBlockBytes) flush();
        std::copy(encoded.get(), encoded.get() + count + 2, block.get() + blockUsed);
        blockUsed += count + 2;
        ++blockRows;
        std::copy(row, row + padded, seed.get());
    }
    if (testBlank) Xl_UpdateWhitePatternList(xl, static_cast<SHORT>(xl.gs.wPatternId), !content);
    flush();
    xl.gs.fPatternPending = 0;
    Xl_WriteEndRastPattern(xl);
    return 1;
}

}  // namespace

const XlDrawSettings& XlDrawHost::DrawSettings()
{
    static const XlDrawSettings kDefaults{};
    return kDefaults;
}

DWORD Xl_InitRealizedBrush(XlDraw& draw, const BrushDesc& desc, RealizedBrush* brush)
{
    if (brush == nullptr) return kRealizedBrushHeader;
    *brush = {};
    brush->valid = 1;
    brush->cellWidth = brush->cellHeight = 16;
    switch (desc.style) {
    case 0: {
        const DWORD c = desc.color;
        const DWORD luminance = (5 * (c & 0xFF) + 9 * ((c >> 8) & 0xFF) + 2 * ((c >> 16) & 0xFF)) / 16;
        brush->kind = luminance > 7 ? XlBrushKind::Solid : XlBrushKind::SolidDark;
        break;
    }
    case 1:
        brush->kind = XlBrushKind::Null;
        brush->hatchStyle = -1;
        break;
    case 2:
        brush->kind = XlBrushKind::Hatch;
        brush->cellWidth = brush->cellHeight = 32;
        brush->patternId = desc.patternId;
        brush->hatchStyle = HatchStyleOfIndex(desc.hatchIndex);
        break;
    case 3:
        brush->kind = XlBrushKind::Pattern;
        brush->patternId = desc.patternId;
        break;
    default: brush->kind = XlBrushKind::SolidDark; break;
    }
    const bool null = desc.style == 1;
    brush->foreColor = null ? 0xFFFFFFFF : desc.color;
    brush->backColor = null ? 0xFFFFFFFF : desc.backColor;

    XlGraphicsState& gs = draw.xl.gs;
    if (static_cast<WORD>(brush->patternId) == gs.wPatternId && desc.color == gs.dwBrushForeColor &&
        desc.backColor == gs.dwBrushBackColor) {
        gs.fPatternPending = 0;
    } else {
        gs.fPatternPending = 1;
        if (brush->patternId != 0) gs.wPatternId = static_cast<WORD>(brush->patternId);
        gs.dwBrushForeColor = desc.color;
        gs.dwBrushBackColor = desc.backColor;
    }
    return 1;
}

int Xl_GetBrushKind(BRUSHOBJ* brush)
{
    if (brush == nullptr) return -1;
    const RealizedBrush* realized = RealizationOf(brush);
    if (realized == nullptr || realized->valid == 0) return -1;
    return realized->kind;
}

int Xl_SelectBrush(XlDraw& draw, BRUSHOBJ* brush, DWORD request)
{
    XlWriter& xl = draw.xl;
    const bool black = Xl_PrintWithBlackRequested(draw, request);
    if (brush == nullptr) {
        SelectNullBrush(xl);
        return 0;
    }
    const RealizedBrush* realized = RealizationOf(brush);
    if (realized == nullptr) return SelectSolid(draw, brush->iSolidColor, black);
    if (realized->valid == 0) return 1;
    switch (realized->kind) {
    case XlBrushKind::Null:
        Xl_WriteSetColorSpace(xl, ColorSpaceOf(draw), nullptr, 0);
        SelectNullBrush(xl);
        return 1;
    case XlBrushKind::SolidDark:
    case XlBrushKind::Solid: return SelectSolid(draw, realized->foreColor, black);
    case XlBrushKind::Hatch: return SelectHatch(draw, *realized, black);
    case XlBrushKind::Pattern: return SelectRasterPattern(draw, *realized, black);
    default: return 1;
    }
}

int Xl_SelectHatchPass(XlDraw& draw, BRUSHOBJ* brush, DWORD request, XlHatchPass pass)
{
    XlWriter& xl = draw.xl;
    const RealizedBrush* realized = brush != nullptr ? RealizationOf(brush) : nullptr;
    if (realized == nullptr || realized->valid == 0 || realized->kind != XlBrushKind::Hatch) return 0;
    const BYTE* rows = Xl_HatchPattern(realized->hatchStyle);
    if (rows == nullptr) return 0;
    const bool grey = Grey(draw);
    const bool mask = pass == XlHatchPass::Mask;
    // Entry 0 draws the lines, entry 1 the gaps.
    BYTE palette[6];
    size_t length = PutPaletteEntry(palette, mask ? 0x000000 : realized->foreColor, grey,
                                    !mask && Xl_PrintWithBlackRequested(draw, request));
    length += PutPaletteEntry(palette + length, mask ? 0xFFFFFF : 0x000000, grey, false);
    Xl_WriteSetColorSpace(xl, ColorSpaceOf(draw), palette, static_cast<WORD>(length));
    const SHORT id = mask ? kHatchMaskPatternId : kHatchInkPatternId;
    Xl_DefineBitPattern(xl, id, rows, 8, 8, 8);
    Xl_Emit(xl, XlRun().SInt16(id).Attr(XlAttribute::PatternSelectID).Op(XlOperator::SetBrushSource));
    Xl_CacheBrushSource(xl, XlKind::PatternDefined, nullptr, 0);
    xl.gs.fBrushWhite = 0;
    // Destination AND pattern blackens the lines, destination OR pattern then colours them; the
    // gaps (white, then black) leave the page as it was. Both in opaque transfer modes.
    Xl_SelectRop(xl, mask ? 0xA0 : 0xFA);
    return 1;
}

int Xl_SelectWatermarkBrush(XlDraw& draw)
{
    XlWriter& xl = draw.xl;
    const DWORD color = draw.host.DrawSettings().wmkColor;
    const bool grey = Grey(draw);
    BYTE palette[6];
    size_t length = PutPaletteEntry(palette, color, grey, false);
    length += PutPaletteEntry(palette + length, 0xFFFFFF, grey, false);
    Xl_WriteSetColorSpace(xl, ColorSpaceOf(draw), palette, static_cast<WORD>(length));
    const int type = draw.host.WatermarkDrawType();
    const bool rescale = type == 3 && !draw.host.PosterLayout();
    if (rescale) {
        Xl_WriteOperator(xl, XlOperator::SetPageDefaultCTM);
        Xl_WriteSetPageScale(xl, 1000000, 1000000);
    }
    Xl_WriteBeginRastPattern(xl, static_cast<SHORT>(xl.gs.wPatternId), 16, 16, 16, 16, 1,
                             XlByte(XlColorMapping::eIndexedPixel));
    if (type == 2) {
        // Every pixel in the watermark colour.
        const BYTE zeros[64] = {};
        Xl_WriteReadRastPattern(xl, zeros, 0, 16, sizeof zeros, XlByte(XlCompressMode::eNoCompression));
    } else {
        // A checker of 4 x 4 squares: each group of four rows is one DeltaRow row and three
        // unchanged rows.
        BYTE rows[44];
        size_t at = 0;
        static constexpr BYTE kGroups[4] = {0xF0, 0x0F, 0xF0, 0x0F};
        for (BYTE pair : kGroups) {
            const BYTE first[5] = {0x03, 0x00, 0x20, pair, pair};
            std::copy(std::begin(first), std::end(first), rows + at);
            at += 5;
            for (int i = 0; i < 6; ++i) rows[at++] = 0;
        }
        Xl_WriteReadRastPattern(xl, rows, 0, 16, sizeof rows, kXlPatternDeltaRow);
    }
    Xl_WriteEndRastPattern(xl);
    if (rescale) {
        Xl_WriteSetPageOrigin(xl);
        const LONG scale = xl.host->WatermarkPageScale();
        Xl_WriteSetPageScale(xl, scale, scale);
    }
    // Transparent, so that the white squares leave the page untouched. The cache does not take
    // these modes: the raster operation the fill or text selects next keeps them, and the page's
    // end forgets the cache before anything else is drawn.
    Xl_WriteSetPatternTxMode(xl, XlByte(XlTxMode::eTransparent));
    Xl_WriteSetSourceTxMode(xl, XlByte(XlTxMode::eTransparent));
    return 1;
}
