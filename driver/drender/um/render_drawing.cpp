// The drawing entries of the DDI table: paths, lines, area fills, bit-block transfers, stretched
// transfers, copies, gradients and brush realization. Each checks its PDEV, drops drawing that
// must not reach the page, normalises what the PCL XL writer cannot take as it comes (mirrored
// rectangles, masks, gradients) and hands the rest to the drawing layer (draw/). The font, text
// and escape entries at the end of the file still answer as before drawing existed: text and the
// font queries "no device fonts", DrvEscape "not handled" (0).
#include "render_drawing.h"

#include <algorithm>
#include <cwctype>
#include <iterator>

#include "model/model_record.h"
#include "render_job.h"

namespace {

constexpr DWORD kSwitchBitBlt = 0x10000;
constexpr DWORD kSwitchLineTo = 0x20000;
constexpr DWORD kSwitchPaths = 0x40000;
constexpr BYTE kNewPath = XlByte(XlOperator::NewPath);

BOOL NotImplemented(SURFOBJ* surface)
{
    if (Rnd_PdevOfSurface(surface) != nullptr) SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

RenderPdev* PdevOf(SURFOBJ* surface)
{
    if (surface == nullptr) return nullptr;
    auto* pdev = reinterpret_cast<RenderPdev*>(surface->dhpdev);
    return Rnd_IsValidPdev(pdev) ? pdev : nullptr;
}

// Steps 2 and 3 of every drawing call: the page has been drawn on; cancelled output draws nothing.
bool Cancelled(RenderPdev* pdev)
{
    pdev->drawnOnPage = 1;
    return pdev->outputCancelled != 0;
}

bool Switch(RenderPdev* pdev, DWORD bit) { return (pdev->settings.drawingSwitches & bit) != 0; }

BYTE ForegroundRop3(MIX mix) { return BYTE(Xl_Rop2ToRop3(int(mix & 0xFF)) >> 16); }
BYTE BackgroundRop3(MIX mix) { return BYTE(Xl_Rop2ToRop3(int((mix >> 8) & 0xFF)) >> 16); }

// A hatch drawn over a transparent background leaves the page under its gaps.
bool HatchTransparent(MIX mix, BRUSHOBJ* first, BRUSHOBJ* second = nullptr)
{
    const BYTE fore = ForegroundRop3(mix), back = BackgroundRop3(mix);
    if (fore == back || back != 0xAA) return false;
    return Xl_GetBrushKind(first) == XlBrushKind::Hatch || Xl_GetBrushKind(second) == XlBrushKind::Hatch;
}

void NewPath(RenderPdev* pdev) { Rnd_WriteOutput(pdev, reinterpret_cast<const char*>(&kNewPath), 1); }

BYTE FillModeOf(FLONG options)
{
    return XlByte(options == FP_ALTERNATEMODE ? XlFillMode::eEvenOdd : XlFillMode::eNonZeroWinding);
}

// The path, painted. A hatch over a kept background is painted with a transparent pattern, set
// after the raster operation (which makes the transfer modes opaque) and switched off again.
void PaintPath(RenderPdev* pdev, XlDraw& draw, PATHOBJ* path, bool transparent)
{
    XlWriter& xl = pdev->xl;
    if (transparent) Xl_WriteSetPatternTxMode(xl, XlByte(XlTxMode::eTransparent));
    NewPath(pdev);
    Xl_WritePathObj(draw, path, 0);
    Xl_WritePaintPath(xl);
    if (transparent) {
        Xl_WriteSetPatternTxMode(xl, XlByte(XlTxMode::eOpaque));
        xl.gs.bPatternTxMode = XlByte(XlTxMode::eOpaque);
    }
}

// The white page background old presentation programs paint first: dropped when the settings
// ask for it.
bool IsOldPresentationBackground(RenderPdev* pdev, BRUSHOBJ* brush, ROP4 rop4)
{
    const OEMDEV& oem = pdev->currentBlock->oem;
    if (!oem.bPPTRmvWhiteBkg || oem.dwHostAppVersion >= 12 || brush == nullptr || brush->iSolidColor == 0xFFFFFFFF)
        return false;
    static constexpr char16_t kProgram[] = u"POWERPNT.EXE";
    for (size_t i = 0; i < 15; ++i) {
        const char16_t a = i < 16 ? oem.szHostApp[i] : 0;
        const char16_t b = i < std::size(kProgram) ? kProgram[i] : 0;
        if (std::towupper(a) != std::towupper(b)) return false;
        if (a == 0) break;
    }
    const BYTE rop3 = BYTE(rop4);
    return (rop3 == 0x0F && brush->iSolidColor == 0) || (rop3 == 0xF0 && brush->iSolidColor == 0xFFFFFF) ||
           rop3 == 0xFF;
}

}  // namespace

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL*,
                   LINEATTRS* plineattrs, MIX mix)
{
    RenderPdev* pdev = PdevOf(pso);
    if (pdev == nullptr) return FALSE;
    if (Cancelled(pdev)) return TRUE;
    if (!Switch(pdev, kSwitchPaths)) return FALSE;
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    if (!Xl_SelectClip(draw, pco)) return FALSE;
    const bool transparent = HatchTransparent(mix, pbo);
    Xl_SelectBrush(draw, nullptr, 0);
    Xl_SelectRop(pdev->xl, ForegroundRop3(mix));
    Xl_SelectPen(draw, plineattrs, pbo, pxo, 1);
    Xl_WriteSetFillMode(pdev->xl, XlByte(XlFillMode::eNonZeroWinding));
    PaintPath(pdev, draw, ppo, transparent);
    return TRUE;
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL*, MIX mix, FLONG flOptions)
{
    RenderPdev* pdev = PdevOf(pso);
    if (pdev == nullptr) return FALSE;
    if (Cancelled(pdev)) return TRUE;
    if (!Switch(pdev, kSwitchPaths)) return FALSE;
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    if (!Xl_SelectClip(draw, pco)) return FALSE;
    const bool transparent = HatchTransparent(mix, pbo);
    Rnd_EnsureBrushRealized(pdev, pbo);
    Xl_SelectBrush(draw, pbo, 1);
    const bool watermarkBehind = g_modelRecord != nullptr && g_modelRecord->Watermark_DrawType == 2 &&
                                 pdev->xl.fWatermarkDraw && host.DrawSettings().wmkBackground;
    Xl_SelectRop(pdev->xl, watermarkBehind ? BYTE(0xA8) : ForegroundRop3(mix));
    Xl_SelectPen(draw, nullptr, nullptr, nullptr, 0);
    Xl_WriteSetFillMode(pdev->xl, FillModeOf(flOptions));
    PaintPath(pdev, draw, ppo, transparent);
    return TRUE;
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions)
{
    RenderPdev* pdev = PdevOf(pso);
    if (pdev == nullptr || (!Cancelled(pdev) && !Switch(pdev, kSwitchPaths)))
        return EngStrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill, flOptions);
    if (pdev->outputCancelled) return TRUE;
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    if (!Xl_SelectClip(draw, pco)) return FALSE;
    const bool transparent = HatchTransparent(mixFill, pboFill, pboStroke);
    Rnd_EnsureBrushRealized(pdev, pboStroke);
    Xl_SelectPen(draw, plineattrs, pboStroke, pxo, 1);
    Rnd_EnsureBrushRealized(pdev, pboFill);
    Xl_SelectBrush(draw, pboFill, 1);
    Xl_SelectRop(pdev->xl, ForegroundRop3(mixFill));
    Rnd_EnsureBrushRealized(pdev, pboStroke);
    Xl_SelectPen(draw, plineattrs, pboStroke, pxo, 3);
    Xl_WriteSetFillMode(pdev->xl, FillModeOf(flOptions));
    PaintPath(pdev, draw, ppo, transparent);
    return TRUE;
}

BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL*, MIX mix)
{
    RenderPdev* pdev = PdevOf(pso);
    if (pdev == nullptr) return FALSE;
    if (Cancelled(pdev)) return TRUE;
    if (!Switch(pdev, kSwitchLineTo)) return FALSE;
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    if (!Xl_SelectClip(draw, pco)) return FALSE;
    Xl_SelectBrush(draw, nullptr, 0);
    Xl_SelectRop(pdev->xl, ForegroundRop3(mix));
    LINEATTRS line{};
    line.fl = LA_ALTERNATE;
    line.iJoin = JOIN_BEVEL;
    line.iEndCap = ENDCAP_BUTT;
    line.elWidth.l = 1;
    Xl_SelectPen(draw, &line, pbo, nullptr, 1);
    Xl_WriteSetFillMode(pdev->xl, XlByte(XlFillMode::eNonZeroWinding));
    NewPath(pdev);
    Xl_WriteSetCursor(pdev->xl, SHORT(x1), SHORT(y1));
    const XlPoint16 end{SHORT(x2), SHORT(y2)};
    Xl_WriteLinePath(pdev->xl, 1, &end);
    Xl_WritePaintPath(pdev->xl);
    return TRUE;
}

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL*, MIX mix)
{
    RenderPdev* pdev = PdevOf(pso);
    if (pdev == nullptr) return FALSE;
    if (Cancelled(pdev)) return TRUE;
    if (!Switch(pdev, kSwitchPaths)) return FALSE;
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    Xl_SelectClip(draw, pco);
    Rnd_EnsureBrushRealized(pdev, pbo);
    Xl_SelectBrush(draw, pbo, 1);
    Xl_SelectRop(pdev->xl, ForegroundRop3(mix));
    Xl_SelectPen(draw, nullptr, nullptr, nullptr, 0);
    Xl_WriteSetFillMode(pdev->xl, XlByte(XlFillMode::eNonZeroWinding));
    if (pco == nullptr) return TRUE;
    if (pco->iDComplexity == DC_TRIVIAL || pco->iDComplexity == DC_RECT || pco->iDComplexity == DC_COMPLEX) {
        const RECTL& r = pco->rclBounds;
        const XlBox16 box{SHORT(r.left), SHORT(r.top), SHORT(r.right), SHORT(r.bottom)};
        Xl_WriteRectangle(pdev->xl, &box);
    }
    return TRUE;
}

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4)
{
    RenderPdev* pdev = PdevOf(psoTrg);
    if (pdev == nullptr)
        return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    if (!pdev->drawnOnPage) {
        pdev->drawnOnPage = 1;
        if (IsOldPresentationBackground(pdev, pbo, rop4)) return TRUE;
    }
    if (Cancelled(pdev)) return TRUE;
    if (!Switch(pdev, kSwitchBitBlt)) return FALSE;
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    Xl_BitBltImage(draw, psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    return TRUE;
}

namespace {

// A source drawn through a reversed target rectangle: the rectangle made ordinary and, where the
// copy can be made, the source mirrored to match (else it is drawn unmirrored).
class MirroredSource {
public:
    MirroredSource(SURFOBJ* source, RECTL& target, RECTL& sourceRect)
    {
        DWORD mirror = 0;
        if (target.right < target.left) std::swap(target.left, target.right), mirror |= kMirrorHorizontal;
        if (target.bottom < target.top) std::swap(target.top, target.bottom), mirror |= kMirrorVertical;
        source_ = source;
        if (mirror == 0 || source == nullptr || source->pvBits == nullptr) return;
        const LONG pitch = source->lDelta < 0 ? -source->lDelta : source->lDelta;
        LONG padding = 0;
        BYTE* bits = Rnd_MirrorBits(static_cast<const BYTE*>(source->pvBits), source->sizlBitmap.cx,
                                    source->sizlBitmap.cy, source->iBitmapFormat, pitch, mirror, &padding);
        if (bits == nullptr) return;
        bitmap_ = EngCreateBitmap(source->sizlBitmap, pitch, source->iBitmapFormat,
                                  source->lDelta > 0 ? BMF_TOPDOWN : 0, bits);
        copy_ = bits;
        SURFOBJ* mirrored = bitmap_ != nullptr ? EngLockSurface(reinterpret_cast<HSURF>(bitmap_)) : nullptr;
        if (mirrored == nullptr) return;
        source_ = locked_ = mirrored;
        const LONG width = source->sizlBitmap.cx, height = source->sizlBitmap.cy;
        if (mirror & kMirrorVertical) {
            const LONG top = sourceRect.top;
            sourceRect.top = height - sourceRect.bottom;
            sourceRect.bottom = height - top;
        }
        if (mirror & kMirrorHorizontal) {
            // Padding bits of the row's end now lead the mirrored row.
            static constexpr int kBits[] = {0, 1, 4, 8, 16, 24, 32};
            const LONG shift = padding / kBits[source->iBitmapFormat];
            const LONG left = sourceRect.left;
            sourceRect.left = width - sourceRect.right + shift;
            sourceRect.right = width - left + shift;
        }
    }
    ~MirroredSource()
    {
        if (locked_ != nullptr) EngUnlockSurface(locked_);
        if (bitmap_ != nullptr) EngDeleteSurface(reinterpret_cast<HSURF>(bitmap_));
        Rnd_Free(copy_);
    }
    MirroredSource(const MirroredSource&) = delete;
    MirroredSource& operator=(const MirroredSource&) = delete;
    SURFOBJ* get() const { return source_; }

private:
    SURFOBJ* source_ = nullptr;
    SURFOBJ* locked_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    BYTE* copy_ = nullptr;
};

// Draws a source rectangle stretched into the target rectangle (mirrored when reversed).
BOOL DrawStretched(RenderPdev* pdev, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT* adjustment,
                   POINTL* halftoneOrigin, const RECTL& targetIn, const RECTL& sourceIn, BRUSHOBJ* brush, ROP4 rop4)
{
    RECTL target = targetIn, sourceRect = sourceIn;
    MirroredSource mirrored(source, target, sourceRect);
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    const SIZEL size{sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top};
    POINTL point{sourceRect.left, sourceRect.top};
    Xl_StretchBltImage(draw, clip, mirrored.get(), size, &point, &target, xlate, adjustment, halftoneOrigin, brush, rop4,
                       false, false);
    return TRUE;
}

// An engine bitmap of the device, locked, unlocked and deleted with this object.
class DeviceBitmap {
public:
    DeviceBitmap(RenderPdev* pdev, SIZEL size, ULONG format)
    {
        handle_ = EngCreateBitmap(size, 0, format, BMF_TOPDOWN, nullptr);
        if (handle_ == nullptr) return;
        EngAssociateSurface(reinterpret_cast<HSURF>(handle_), pdev->engineDevice, 0);
        surface_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
    }
    ~DeviceBitmap()
    {
        if (surface_ != nullptr) EngUnlockSurface(surface_);
        if (handle_ != nullptr) EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
    }
    DeviceBitmap(const DeviceBitmap&) = delete;
    DeviceBitmap& operator=(const DeviceBitmap&) = delete;
    SURFOBJ* get() const { return surface_; }

private:
    HBITMAP handle_ = nullptr;
    SURFOBJ* surface_ = nullptr;
};

void Offset(RECTL& r, LONG dx, LONG dy) { r.left += dx, r.right += dx, r.top += dy, r.bottom += dy; }

}  // namespace

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG iMode)
{
    RenderPdev* pdev = PdevOf(psoDest);
    if (pdev == nullptr)
        return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
    if (Cancelled(pdev)) return TRUE;
    if (prclDest == nullptr || prclSrc == nullptr) return TRUE;
    return DrawStretched(pdev, psoSrc, pco, pxlo, pca, pptlHTOrg, *prclDest, *prclSrc, nullptr, 0xCCCC);
}

BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                      ULONG iMode, BRUSHOBJ* pbo, DWORD rop4)
{
    RenderPdev* pdev = PdevOf(psoDest);
    if (pdev == nullptr)
        return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode,
                                pbo, rop4);
    if (Cancelled(pdev)) return TRUE;
    if (prclDest == nullptr || prclSrc == nullptr) return TRUE;
    if (psoMask != nullptr) {
        // The engine applies the mask into a 24-bit picture of the target, which is then sent.
        RECTL target = *prclDest;
        if (target.right < target.left) std::swap(target.left, target.right);
        if (target.bottom < target.top) std::swap(target.top, target.bottom);
        const SIZEL size{target.right - target.left, target.bottom - target.top};
        DeviceBitmap picture(pdev, size, BMF_24BPP);
        if (picture.get() != nullptr) {
            const LONG dx = -target.left, dy = -target.top;
            RECTL moved = *prclDest;
            Offset(moved, dx, dy);
            CLIPOBJ* clip = pco;
            CLIPOBJ movedClip{};
            if (pco != nullptr) {
                movedClip = *pco;
                Offset(movedClip.rclBounds, dx, dy);
                clip = &movedClip;
            }
            POINTL halftone{};
            POINTL* halftoneOrigin = pptlHTOrg;
            if (pptlHTOrg != nullptr && pptlHTOrg->x >= 0 && pptlHTOrg->y >= 0) {
                halftone = {pptlHTOrg->x - pdev->bandOriginX, pptlHTOrg->y - pdev->bandOriginY};
                halftoneOrigin = &halftone;
            }
            EngEraseSurface(picture.get(), &moved, 0xFFFFFF);
            const BOOL drawn = EngStretchBltROP(picture.get(), psoSrc, psoMask, clip, pxlo, pca, halftoneOrigin, &moved,
                                                prclSrc, pptlMask, HALFTONE, pbo, rop4);
            if (drawn) {
                RenderDrawHost host(pdev);
                XlDraw draw{pdev->xl, host};
                POINTL origin{0, 0};
                Xl_StretchBltImage(draw, pco, picture.get(), size, &origin, &target, nullptr, pca, pptlHTOrg, nullptr,
                                   0xCCCC, false, false);
            }
            return drawn;
        }
    }
    return DrawStretched(pdev, psoSrc, pco, pxlo, pca, pptlHTOrg, *prclDest, *prclSrc, pbo, rop4);
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc)
{
    if (psoSrc != nullptr && psoSrc->iType != STYPE_BITMAP) {
        // The engine reads back from the device surface, which holds no pixels: the page is white.
        const ULONG white = pxlo != nullptr ? XLATEOBJ_iXlate(pxlo, 0xFFFFFF) : 0xFFFFFF;
        return EngEraseSurface(psoDest, prclDest, white);
    }
    if (psoDest == nullptr || psoDest->iType != STYPE_DEVICE) return FALSE;
    RenderPdev* pdev = PdevOf(psoDest);
    if (pdev == nullptr) return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
    if (Cancelled(pdev)) return TRUE;
    if (prclDest == nullptr || pptlSrc == nullptr || psoSrc == nullptr) return TRUE;
    const LONG width = prclDest->right - prclDest->left, height = prclDest->bottom - prclDest->top;
    const bool sameArea = LONGLONG(width) * height == LONGLONG(psoSrc->sizlBitmap.cx) * psoSrc->sizlBitmap.cy;
    const SIZEL size = sameArea ? psoSrc->sizlBitmap : SIZEL{width, height};
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    POINTL point = *pptlSrc;
    Xl_StretchBltImage(draw, pco, psoSrc, size, &point, prclDest, pxlo, nullptr, nullptr, nullptr, 0xCCCC, false, false);
    return TRUE;
}

namespace {

// The gradient's own mesh as the clip: triangles as closed three-point figures, rectangles as
// rectangle paths.
void ClipToMesh(RenderPdev* pdev, const TRIVERTEX* vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount,
                ULONG mode)
{
    XlWriter& xl = pdev->xl;
    Xl_ResetClipToPage(xl);
    Xl_WriteSetClipMode(xl, XlByte(XlFillMode::eEvenOdd));
    NewPath(pdev);
    auto point = [&](ULONG index) {
        const TRIVERTEX& v = vertices[index < vertexCount ? index : 0];
        return XlPoint16{SHORT(v.x), SHORT(v.y)};
    };
    for (ULONG i = 0; i < meshCount; ++i) {
        if (mode == GRADIENT_FILL_TRIANGLE) {
            const auto& t = static_cast<const GRADIENT_TRIANGLE*>(mesh)[i];
            const XlPoint16 first = point(t.Vertex1);
            const XlPoint16 rest[2] = {point(t.Vertex2), point(t.Vertex3)};
            Xl_WriteSetCursor(xl, first.x, first.y);
            Xl_WriteLinePath(xl, 2, rest);
            Xl_WriteCloseSubPath(xl);
        } else {
            const auto& r = static_cast<const GRADIENT_RECT*>(mesh)[i];
            const XlPoint16 a = point(r.UpperLeft), b = point(r.LowerRight);
            const XlBox16 box{a.x, a.y, b.x, b.y};
            Xl_WriteRectanglePath(xl, &box);
        }
    }
    Xl_WriteSetClipReplace(xl);
}

}  // namespace

BOOL DrvGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh,
                     ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode)
{
    RenderPdev* pdev = PdevOf(psoDest);
    if (pdev == nullptr)
        return EngGradientFill(psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg, ulMode);
    if (Cancelled(pdev)) return TRUE;
    if (pptlDitherOrg == nullptr || prclExtents == nullptr)
        return EngGradientFill(psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg, ulMode);
    POINTL dither = *pptlDitherOrg;
    if (dither.x >= 0 && dither.y >= 0) dither = {dither.x - pdev->bandOriginX, dither.y - pdev->bandOriginY};

    const RECTL extents = *prclExtents;
    const SIZEL size{extents.right - extents.left, extents.bottom - extents.top};
    if (size.cx <= 0 || size.cy <= 0) return TRUE;
    DeviceBitmap picture(pdev, size, BMF_32BPP);
    if (picture.get() == nullptr) return FALSE;
    RECTL whole{0, 0, size.cx, size.cy};
    EngEraseSurface(picture.get(), &whole, 0xFFFFFFFF);

    // Draw the gradient at the picture's origin, then put the geometry back.
    const LONG dx = -extents.left, dy = -extents.top;
    RECTL moved = extents;
    Offset(moved, dx, dy);
    CLIPOBJ movedClip{};
    CLIPOBJ* clip = nullptr;
    if (pco != nullptr) {
        movedClip = *pco;
        Offset(movedClip.rclBounds, dx, dy);
        clip = &movedClip;
    }
    for (ULONG i = 0; pVertex != nullptr && i < nVertex; ++i) pVertex[i].x += dx, pVertex[i].y += dy;
    const BOOL drawn = EngGradientFill(picture.get(), clip, pxlo, pVertex, nVertex, pMesh, nMesh, &moved, &dither, ulMode);
    for (ULONG i = 0; pVertex != nullptr && i < nVertex; ++i) pVertex[i].x -= dx, pVertex[i].y -= dy;

    if (drawn) {
        const bool sameArea = LONGLONG(size.cx) * size.cy == LONGLONG(picture.get()->sizlBitmap.cx) * picture.get()->sizlBitmap.cy;
        const SIZEL imageSize = sameArea ? picture.get()->sizlBitmap : size;
        RenderDrawHost host(pdev);
        XlDraw draw{pdev->xl, host};
        POINTL origin{0, 0};
        RECTL target = extents;
        if (pVertex != nullptr && nVertex > 0) {
            ClipToMesh(pdev, pVertex, nVertex, pMesh, nMesh, ulMode);
            Xl_StretchBltImage(draw, nullptr, picture.get(), imageSize, &origin, &target, pxlo, nullptr, nullptr, nullptr,
                               0xCCCC, true, true);
            // The mesh clip is in force now; the next clip must be sent whatever it is.
            pdev->xl.clipCache = {};
            Xl_FreeClipPathCache(pdev->xl);
        } else {
            Xl_StretchBltImage(draw, pco, picture.get(), imageSize, &origin, &target, pxlo, nullptr, nullptr, nullptr,
                               0xCCCC, false, true);
        }
    }
    return drawn;
}

BOOL DrvTextOut(SURFOBJ* pso, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX)
{
    return NotImplemented(pso);
}


BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo, ULONG iHatch)
{
    RenderPdev* pdev = PdevOf(psoTarget);
    if (pdev == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    return Rnd_RealizeBrush(draw, pdev, pbo, psoPattern, pxlo, iHatch) ? TRUE : FALSE;
}

ULONG DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ*)
{
    Rnd_PdevOfHandle(dhpdev);
    return FO_HGLYPHS;
}

IFIMETRICS* DrvQueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG, ULONG_PTR*)
{
    Rnd_PdevOfHandle(dhpdev);
    return nullptr;
}

PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG, ULONG, ULONG_PTR*)
{
    Rnd_PdevOfHandle(dhpdev);
    return nullptr;
}

LONG DrvQueryFontData(DHPDEV dhpdev, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG)
{
    Rnd_PdevOfHandle(dhpdev);
    return FD_ERROR;
}

void DrvDestroyFont(FONTOBJ*) {}

LONG DrvQueryTrueTypeOutline(DHPDEV dhpdev, FONTOBJ*, HGLYPH, BOOL, GLYPHDATA*, ULONG, TTPOLYGONHEADER*)
{
    Rnd_PdevOfHandle(dhpdev);
    return FD_ERROR;
}

ULONG DrvEscape(SURFOBJ* pso, ULONG, ULONG, PVOID, ULONG, PVOID)
{
    Rnd_PdevOfSurface(pso);
    return 0;
}
