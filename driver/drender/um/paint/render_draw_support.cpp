// The drawing host over a PDEV, the brush realization (DrvRealizeBrush) with its check, and the
// mirrored copies of source bitmaps that DrvStretchBlt draws for reversed target rectangles.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "model/model_record.h"
#include "oemdev_values.h"
#include "paint/render_drawing.h"
#include "core/render_page.h"
#include "sibling.h"
#include "win/kernel32.h"

RenderDrawHost::RenderDrawHost(RenderPdev* pdev) : pdev_(pdev)
{
    const OEMDEV& oem = pdev->currentBlock->oem;
    settings_.nColorMode = oem.nColorMode;
    settings_.bPrintBlack = oem.bPrintBlack;
    settings_.nPrintBlack = oem.nPrintBlack;
    settings_.bStopBlankPaper = oem.bStopBlankPaper;
    settings_.bScaleAuto = oem.bScaleAuto;
    settings_.bOverlay = oem.bOverlay;
    settings_.bCreateForm = oem.bCreateForm;
    settings_.nOverlay_Switch_op = oem.nOverlay_Switch_op;
    settings_.wmkBackground = oem.WmkInfo.bBkGrnd;
    settings_.wmkColor = oem.WmkInfo.crColor;
}

XlImageJob RenderDrawHost::ImageJob()
{
    const ModelRecord* model = Rnd_Model();
    XlImageJob job{pdev_->compressionMode, pdev_->jpegSampling, pdev_->jpegRatio, 2, 1, 1};
    if (model != nullptr) {
        job.protocolClass = static_cast<BYTE>(model->PdlClass);
        job.protocolRevision = static_cast<BYTE>(model->PdlRevision);
        job.overlayDialogKind = static_cast<BYTE>(model->Overlay_DlgType);
    }
    return job;
}

int RenderDrawHost::WatermarkDrawType() { return Rnd_Model() != nullptr ? Rnd_Model()->Watermark_DrawType : 0; }

bool RenderDrawHost::PosterLayout()
{
    const OEMDEV& oem = pdev_->currentBlock->oem;
    return IsPosterLayout(oem);
}

XlJpegEncodeProc RenderDrawHost::LoadJpegEncoder()
{
    if (pdev_->jpegModule == nullptr) pdev_->jpegModule = Drv_LoadSibling(Rnd_ModuleInstance(), u"QELMAR_J.DLL");
    if (pdev_->jpegModule == nullptr) return nullptr;
    return reinterpret_cast<XlJpegEncodeProc>(GetProcAddress(pdev_->jpegModule, "Jpeg_EncodeStart"));
}

void RenderDrawHost::FreeJpegEncoder()
{
    if (pdev_->jpegModule != nullptr) FreeLibrary(pdev_->jpegModule);
    pdev_->jpegModule = nullptr;
}

RenderPdev* Rnd_DrawingPdev(SURFOBJ* surface)
{
    if (surface == nullptr) return nullptr;
    auto* pdev = reinterpret_cast<RenderPdev*>(surface->dhpdev);
    return Rnd_IsValidPdev(pdev) ? pdev : nullptr;
}

DrawingEntry::DrawingEntry(SURFOBJ* surface, DWORD requiredSwitches) : pdev_(Rnd_DrawingPdev(surface))
{
    if (pdev_ == nullptr) refusal_ = FALSE;
    else if (Rnd_DrawingCancelled(pdev_)) refusal_ = TRUE;
    else if ((pdev_->settings.drawingSwitches & requiredSwitches) != requiredSwitches) refusal_ = FALSE;
    if (refusal_) return;
    host_.emplace(pdev_);
    draw_.emplace(XlDraw{pdev_->xl, *host_});
}

bool Rnd_DrawingCancelled(RenderPdev* pdev)
{
    pdev->drawnOnPage = 1;
    return pdev->outputCancelled != 0;
}

void Rnd_WriteNewPath(RenderPdev* pdev)
{
    static constexpr char kNewPath = static_cast<char>(XlByte(XlOperator::NewPath));
    Rnd_WriteOutput(pdev, &kNewPath, 1);
}

int Rnd_EnsureBrushRealized(RenderPdev*, BRUSHOBJ* brush)
{
    if (brush == nullptr) return 0;
    const void* realization = brush->pvRbrush;
    if (realization == nullptr) {
        if (brush->iSolidColor != 0xFFFFFFFF) return 1;
        realization = BRUSHOBJ_pvGetRbrush(brush);
        if (realization == nullptr) return 1;
    }
    const auto* header = static_cast<const RealizedBrush*>(realization);
    if (header->valid == 0) return 0;
    const SHORT kind = header->kind;
    return kind == XlBrushKind::SolidDark || kind == XlBrushKind::Solid || kind == XlBrushKind::Hatch ||
                   kind == XlBrushKind::Pattern
               ? 1
               : 0;
}

namespace {

int BitsOfFormat(ULONG format)
{
    static constexpr int kBits[] = {0, 1, 4, 8, 16, 24, 32};
    return format >= 1 && format <= 6 ? kBits[format] : 0;
}

// One row's pixels from its end backwards.
void MirrorRow(const BYTE* from, BYTE* to, LONG width, int bits)
{
    if (bits >= 8) {
        const size_t step = size_t(bits) / 8;
        for (LONG x = 0; x < width; ++x) std::memcpy(to + size_t(width - 1 - x) * step, from + size_t(x) * step, step);
        return;
    }
    // Pixel by pixel, so that the padding bits stay at the row's end and the pixels keep their
    // columns (reversing whole bytes would move the padding to the front and the pixels with it).
    const int perByte = 8 / bits;
    const BYTE mask = BYTE((1 << bits) - 1);
    for (LONG x = 0; x < width; ++x) {
        const LONG to_x = width - 1 - x;
        const int fromShift = 8 - bits * (x % perByte + 1), toShift = 8 - bits * (to_x % perByte + 1);
        const BYTE pixel = BYTE((from[x / perByte] >> fromShift) & mask);
        to[to_x / perByte] = BYTE((to[to_x / perByte] & ~(mask << toShift)) | (pixel << toShift));
    }
}

}  // namespace

BYTE* Rnd_MirrorBits(const BYTE* bits, LONG width, LONG height, ULONG format, LONG rowBytes, DWORD mirror,
                     LONG* padding)
{
    const int pixelBits = BitsOfFormat(format);
    if (pixelBits == 0 || bits == nullptr || width <= 0 || height <= 0) return nullptr;
    if ((mirror & (kMirrorHorizontal | kMirrorVertical)) == 0) return nullptr;
    const size_t length = size_t(rowBytes < 0 ? -rowBytes : rowBytes);
    auto* copy = static_cast<BYTE*>(Rnd_AllocZeroed(length * size_t(height)));
    if (copy == nullptr) return nullptr;
    for (LONG y = 0; y < height; ++y) {
        const LONG fromRow = (mirror & kMirrorVertical) ? height - 1 - y : y;
        const BYTE* from = bits + size_t(fromRow) * length;
        BYTE* to = copy + size_t(y) * length;
        if (mirror & kMirrorHorizontal) MirrorRow(from, to, width, pixelBits);
        else std::memcpy(to, from, length);
    }
    if ((mirror & kMirrorHorizontal) && padding != nullptr) *padding = LONG(length * 8 - size_t(width) * pixelBits);
    return copy;
}

namespace {

struct PaletteView {
    const ULONG* entries = nullptr;
    ULONG count = 0;
    ULONG Entry(ULONG i, ULONG fallback) const { return i < count ? entries[i] : fallback; }
};

PaletteView PaletteOf(XLATEOBJ* xlate)
{
    if (xlate == nullptr || !(xlate->flXlate & XO_TABLE) || xlate->pulXlate == nullptr) return {};
    return {xlate->pulXlate, xlate->cEntries};
}

SHORT PatternIdOf(SURFOBJ* pattern)
{
    const ULONG uniq = pattern != nullptr ? pattern->iUniq : 0;
    return uniq == 0 ? SHORT(-2) : static_cast<SHORT>(uniq & 0xFFFF);
}

RealizedBrush* Allocate(BRUSHOBJ* brush, size_t bytes)
{
    auto* record = static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(brush, static_cast<ULONG>(bytes)));
    if (record == nullptr) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return record;
}

// Room for the palette: its entries, at least as many as the count word names with its
// presence bit in it, so that a reader bounded by that word stays inside the record.
ULONG PaletteRoom(ULONG count) { return count == 0 ? 0 : (count | kBrushHasPalette); }

void StorePalette(RealizedBrush* record, DWORD offset, const ULONG* entries, ULONG count)
{
    record->paletteOffset = offset;
    if (count == 0) return;
    record->paletteCount = count | kBrushHasPalette;
    std::memcpy(reinterpret_cast<BYTE*>(record) + offset, entries, size_t(count) * 4);
}

}  // namespace

bool Rnd_RealizeBrush(XlDraw& draw, RenderPdev* pdev, BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch)
{
    const PaletteView palette = PaletteOf(xlate);
    if (hatch < HS_DDI_MAX) {
        RealizedBrush* record = Allocate(brush, kRealizedBrushHeader + size_t(PaletteRoom(palette.count)) * 4);
        if (record == nullptr) return false;
        const BrushDesc desc{PatternIdOf(pattern), 2, palette.Entry(1, 0), LONG(hatch), palette.Entry(0, 0)};
        Xl_InitRealizedBrush(draw, desc, record);
        StorePalette(record, kRealizedBrushHeader, palette.entries, palette.count);
        return true;
    }
    if (pattern == nullptr) {
        RealizedBrush* record = Allocate(brush, kRealizedBrushHeader);
        if (record == nullptr) return false;
        const BrushDesc desc{0, 0, xlate ? palette.Entry(0, 0) : 0, 0, xlate ? palette.Entry(1, 0xFFFFFF) : 0xFFFFFF};
        Xl_InitRealizedBrush(draw, desc, record);
        return true;
    }

    // Monochrome jobs take colour patterns as 8-bit grey with an identity grey palette.
    const int sourceBits = pattern->iBitmapFormat == BMF_16BPP   ? 16
                           : pattern->iBitmapFormat == BMF_24BPP ? 24
                           : pattern->iBitmapFormat == BMF_32BPP ? 32
                                                                 : 0;
    const OEMDEV& oem = pdev->currentBlock->oem;
    std::unique_ptr<BYTE[]> grey;
    ULONG greyRamp[256];
    SURFOBJ view = *pattern;
    PaletteView used = palette;
    XLATEOBJ* translate = xlate;
    const LONG width = pattern->sizlBitmap.cx, height = pattern->sizlBitmap.cy;
    if (IsGrayscale(oem.nColorMode) && sourceBits != 0) {
        const LONG pitch = (width + 3) & ~3;
        grey.reset(new (std::nothrow) BYTE[size_t(pitch) * height]());
        if (!grey) return false;
        XlSurface from{static_cast<BYTE*>(pattern->pvScan0), width, height, pattern->lDelta, sourceBits};
        XlSurface to{grey.get(), width, height, pitch, 8};
        XlEngineTranslate engineTranslate(xlate);
        const bool black = oem.bPrintBlack && oem.nPrintBlack == 1 && !pdev->xl.fWatermarkDraw;
        const bool converted = black
                                   ? Xl_ConvertBitmapPrintWithBlack(from, {width, height}, {0, 0}, &engineTranslate, to)
                                   : Xl_ConvertBitmapToGray(from, {width, height}, {0, 0}, &engineTranslate, to);
        if (!converted) return false;
        view.pvScan0 = view.pvBits = grey.get();
        view.lDelta = pitch;
        view.iBitmapFormat = BMF_8BPP;
        for (ULONG i = 0; i < 256; ++i) greyRamp[i] = i * 0x010101;
        used = {greyRamp, 256};
        translate = nullptr;
    }

    const ULONG format = view.iBitmapFormat;
    const bool direct = format >= BMF_16BPP;
    const int bits = format == BMF_4BPP ? 4 : format == BMF_8BPP ? 8 : direct ? 24 : 1;
    const size_t rowLength = (size_t(width) * bits + 31) / 32 * 4;
    const size_t bitLength = rowLength * size_t(height);
    const ULONG paletteCount = direct ? 0 : used.count;
    RealizedBrush* record = Allocate(brush, kRealizedBrushHeader + bitLength + size_t(PaletteRoom(paletteCount)) * 4);
    if (record == nullptr) return false;
    const BrushDesc desc{PatternIdOf(pattern), 3, palette.Entry(0, 0), LONG(hatch), palette.Entry(1, 0)};
    Xl_InitRealizedBrush(draw, desc, record);
    StorePalette(record, DWORD(kRealizedBrushHeader + bitLength), used.entries, paletteCount);
    record->width = width;
    record->height = height;
    BYTE* rows = reinterpret_cast<BYTE*>(record) + kRealizedBrushHeader;
    if (direct) {
        // Colour pixels through the translation, three bytes each: red, green, blue.
        const int step = format == BMF_16BPP ? 2 : format == BMF_24BPP ? 3 : 4;
        for (LONG y = 0; y < height; ++y) {
            const BYTE* from = static_cast<const BYTE*>(view.pvScan0) + ptrdiff_t(y) * view.lDelta;
            BYTE* to = rows + size_t(y) * rowLength;
            for (LONG x = 0; x < width; ++x) {
                ULONG pixel = 0;
                for (int i = 0; i < step; ++i) pixel |= ULONG(from[x * step + i]) << (8 * i);
                const ULONG color = translate != nullptr ? XLATEOBJ_iXlate(translate, pixel) : pixel;
                to[x * 3] = BYTE(color), to[x * 3 + 1] = BYTE(color >> 8), to[x * 3 + 2] = BYTE(color >> 16);
            }
        }
        record->format = 5;
        record->flags = kBrushTopDown;
    } else {
        // Indexed rows as they lie, in the source's own order.
        const LONG pitch = view.lDelta < 0 ? -view.lDelta : view.lDelta;
        const BYTE* first = view.lDelta < 0 ? static_cast<const BYTE*>(view.pvScan0) - ptrdiff_t(height - 1) * pitch
                                            : static_cast<const BYTE*>(view.pvScan0);
        for (LONG y = 0; y < height; ++y)
            std::memcpy(rows + size_t(y) * rowLength, first + size_t(y) * pitch,
                        std::min<size_t>(rowLength, size_t(pitch)));
        record->format = bits == 1 ? 1 : bits == 4 ? 2 : 3;
        record->flags = view.lDelta > 0 ? kBrushTopDown : 0;
    }
    return true;
}

BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo, ULONG iHatch)
{
    RenderPdev* pdev = Rnd_DrawingPdev(psoTarget);
    if (pdev == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    return Rnd_RealizeBrush(draw, pdev, pbo, psoPattern, pxlo, iHatch) ? TRUE : FALSE;
}
