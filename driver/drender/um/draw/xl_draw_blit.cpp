// The bodies of the bit-block transfers: brush and raster operation, pattern-only fills as
// rectangles, monochrome reduction of colour sources to 8-bit grey, reduction of shrunk sources
// before compression; and the choice of a colour source's row conversion (xl_draw_rgb.cpp holds
// the conversions).
#include <algorithm>
#include <utility>

#include "xl_draw.h"

namespace {

bool IsPatternOnlyRop(BYTE rop3)
{
    // Codes whose result does not depend on the source: both source halves of the truth table agree.
    return ((rop3 >> 2) & 0x33) == (rop3 & 0x33);
}

XlSurface ViewOf(SURFOBJ* surface, int bits)
{
    return {static_cast<BYTE*>(surface->pvScan0), surface->sizlBitmap.cx, surface->sizlBitmap.cy, surface->lDelta,
            bits};
}

int BitsOf(ULONG format)
{
    switch (format) {
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
    }
}

// An engine bitmap locked for the transfer, unlocked and deleted with it.
class TemporaryBitmap {
public:
    TemporaryBitmap(SIZEL size, ULONG format)
    {
        handle_ = EngCreateBitmap(size, 0, format, BMF_TOPDOWN, nullptr);
        if (handle_ != nullptr) surface_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
    }
    ~TemporaryBitmap()
    {
        if (surface_ != nullptr) EngUnlockSurface(surface_);
        if (handle_ != nullptr) EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
    }
    TemporaryBitmap(const TemporaryBitmap&) = delete;
    TemporaryBitmap& operator=(const TemporaryBitmap&) = delete;
    SURFOBJ* get() const { return surface_; }

private:
    HBITMAP handle_ = nullptr;
    SURFOBJ* surface_ = nullptr;
};

// Monochrome jobs reduce colour sources to 8-bit grey first; others send the source itself.
// 0 when the grey bitmap cannot be made.
int WriteSource(XlDraw& draw, CLIPOBJ* clip, SURFOBJ* source, SIZEL size, POINTL point, const RECTL& destination,
                XLATEOBJ* xlate, bool noJpeg, bool gradient, bool printWithBlack)
{
    const int bits = BitsOf(source->iBitmapFormat);
    if (draw.host.DrawSettings().nColorMode != 1 || bits == 0) {
        Xl_WriteImage(draw, clip, source, size, point, destination, xlate, noJpeg, gradient);
        return 1;
    }
    TemporaryBitmap grey(source->sizlBitmap, BMF_8BPP);
    if (grey.get() == nullptr) return 0;
    XlSurface from = ViewOf(source, bits);
    XlSurface to = ViewOf(grey.get(), 8);
    XlEngineTranslate translate(gradient ? nullptr : xlate);
    const bool converted = printWithBlack ? Xl_ConvertBitmapPrintWithBlack(from, size, point, &translate, to)
                                          : Xl_ConvertBitmapToGray(from, size, point, &translate, to);
    // The grey bitmap's palette is the identity: its levels go out as they are.
    if (converted) Xl_WriteImage(draw, clip, grey.get(), size, point, destination, nullptr, noJpeg, false);
    return 1;
}

}  // namespace

BYTE Xl_GetSourceConversion(XLATEOBJ* xlate, int sourceBits, bool gradient)
{
    if (sourceBits < 16) return 0;
    if (sourceBits == 32 && gradient) return 10;
    // Without a translation 32-bit pixels still lose their fourth byte and 16-bit ones are
    // widened from 5-5-5: a plain copy would send rows of the wrong length.
    if (xlate == nullptr) return sourceBits == 24 ? 0 : sourceBits == 32 ? 8 : 2;
    if (sourceBits == 16) return 2;
    const ULONG red = XLATEOBJ_iXlate(xlate, 0xFF), green = XLATEOBJ_iXlate(xlate, 0xFF00);
    const ULONG blue = XLATEOBJ_iXlate(xlate, 0xFF0000), fourth = XLATEOBJ_iXlate(xlate, 0xFF000000);
    if (red == 0xFF && green == 0xFF00 && blue == 0xFF0000 && fourth == 0) return sourceBits == 24 ? 0 : 8;
    if (red == 0xFF0000 && green == 0xFF00 && blue == 0xFF && fourth == 0) return 6;
    return 2;
}

void Xl_ShiftRowBits(const BYTE* source, BYTE* target, size_t rowBits, int shift)
{
    const size_t bytes = (rowBits + 7) / 8;
    for (size_t k = 0; k < bytes; ++k) {
        BYTE value = BYTE(source[k] << shift);
        // The last byte takes only what the shift leaves of its own source byte, unless the row's
        // bits reach into the byte after it.
        if (k + 1 < bytes || (rowBits + shift + 7) / 8 > bytes) value |= BYTE(source[k + 1] >> (8 - shift));
        target[k] = value;
    }
}

int Xl_BitBltImage(XlDraw& draw, SURFOBJ*, SURFOBJ* source, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ* xlate,
                   RECTL* destination, POINTL* sourcePoint, POINTL*, BRUSHOBJ* brush, POINTL*, ROP4 rop4)
{
    XlWriter& xl = draw.xl;
    const XlDrawSettings& s = draw.host.DrawSettings();
    const bool printWithBlack = s.bPrintBlack && s.nPrintBlack == 1 && !xl.fWatermarkDraw;
    Xl_SelectClip(draw, clip);
    if (brush != nullptr && brush->pvRbrush == nullptr && brush->iSolidColor == 0xFFFFFFFF) BRUSHOBJ_pvGetRbrush(brush);
    const BYTE rop3 = BYTE(rop4);
    const bool patternOnly = IsPatternOnlyRop(rop3);
    Xl_SelectBrush(draw, brush, patternOnly && destination != nullptr && printWithBlack ? 1 : 0);
    Xl_SelectRop(xl, rop3);
    Xl_WriteSetFillMode(xl, XlByte(XlFillMode::eNonZeroWinding));
    if (patternOnly) {
        if (destination != nullptr) {
            Xl_SelectPen(draw, nullptr, nullptr, nullptr, 0);
            // Clamped, not wrapped: the rectangle keeps the part of it inside the device range.
            const XlBox16 box{Xl_ClampToSInt16(destination->left), Xl_ClampToSInt16(destination->top),
                              Xl_ClampToSInt16(destination->right), Xl_ClampToSInt16(destination->bottom)};
            Xl_WriteRectangle(xl, &box);
        }
        return 1;
    }
    if (source == nullptr || destination == nullptr) return 1;
    const SIZEL size{destination->right - destination->left, destination->bottom - destination->top};
    const POINTL point = sourcePoint != nullptr ? *sourcePoint : POINTL{0, 0};
    return WriteSource(draw, clip, source, size, point, *destination, xlate, true, false, printWithBlack);
}

int Xl_StretchBltImage(XlDraw& draw, CLIPOBJ* clip, SURFOBJ* source, SIZEL sourceSize, POINTL* sourcePoint,
                       RECTL* destination, XLATEOBJ* xlate, COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin,
                       BRUSHOBJ* brush, ROP4 rop4, bool skipClip, bool gradient)
{
    XlWriter& xl = draw.xl;
    const XlDrawSettings& s = draw.host.DrawSettings();
    bool printWithBlack = s.bPrintBlack && s.nPrintBlack == 1 && !xl.fWatermarkDraw;
    if (gradient) {
        const BYTE kind = draw.host.ImageJob().overlayDialogKind;
        const bool overlay = (kind == 1 && (s.bCreateForm || s.bOverlay)) ||
                             (kind == 2 && (s.nOverlay_Switch_op == 1 || s.nOverlay_Switch_op == 2));
        printWithBlack = s.bPrintBlack && !xl.fWatermarkDraw && !overlay;
    }
    if (!skipClip) Xl_SelectClip(draw, clip);
    Xl_SelectBrush(draw, brush, 0);
    Xl_SelectRop(xl, BYTE(rop4));
    Xl_SelectPen(draw, nullptr, nullptr, nullptr, 0);
    Xl_WriteSetFillMode(xl, XlByte(XlFillMode::eNonZeroWinding));
    if (source == nullptr || destination == nullptr) return 1;

    RECTL target = *destination;
    bool flipped = false;
    if (target.right < target.left) std::swap(target.left, target.right), flipped = true;
    SURFOBJ flippedSource;
    if (target.bottom < target.top) {
        std::swap(target.top, target.bottom);
        flipped = true;
        // Read the source upside down: its rows from the other end with the opposite step.
        flippedSource = *source;
        const LONG pitch = source->lDelta < 0 ? -source->lDelta : source->lDelta;
        if (source->lDelta < 0) {
            flippedSource.pvScan0 = source->pvBits;
            flippedSource.lDelta = pitch;
        } else {
            flippedSource.pvScan0 = static_cast<BYTE*>(source->pvScan0) + ptrdiff_t(source->sizlBitmap.cy - 1) * pitch;
            flippedSource.lDelta = -pitch;
        }
        source = &flippedSource;
    }
    const ULONGLONG destinationArea = ULONGLONG(ULONG(target.right - target.left)) * ULONG(target.bottom - target.top);
    const ULONGLONG sourceArea = ULONGLONG(ULONG(sourceSize.cx)) * ULONG(sourceSize.cy);
    POINTL point = sourcePoint != nullptr ? *sourcePoint : POINTL{0, 0};
    SIZEL size = sourceSize;
    if (destinationArea < sourceArea && !flipped) {
        // Shrink in the driver: fewer rows and bytes to compress and send.
        const SIZEL reducedSize{target.right - target.left, target.bottom - target.top};
        TemporaryBitmap reduced(reducedSize, source->iBitmapFormat);
        if (reduced.get() == nullptr) return 0;
        RECTL to{0, 0, reducedSize.cx, reducedSize.cy};
        RECTL from{point.x, point.y, point.x + sourceSize.cx, point.y + sourceSize.cy};
        if (!EngStretchBlt(reduced.get(), source, nullptr, nullptr, nullptr, colorAdjustment, halftoneOrigin, &to,
                           &from, nullptr, COLORONCOLOR))
            return 0;
        return WriteSource(draw, clip, reduced.get(), reducedSize, {0, 0}, target, xlate, false, gradient,
                           printWithBlack);
    }
    return WriteSource(draw, clip, source, size, point, target, xlate, false, gradient, printWithBlack);
}
