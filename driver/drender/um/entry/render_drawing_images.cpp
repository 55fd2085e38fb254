// The drawing entries for stretched transfers, copies and gradients: reversed target rectangles
// become mirrored copies of the source, masks and gradients are drawn by the engine into a
// bitmap of the target's size that is then sent as an image, and reading back from the device
// surface gives white (it holds no pixels).
#include <algorithm>

#include "paint/render_drawing.h"
#include "job/render_job.h"

namespace {

// A source drawn through a reversed target rectangle: the rectangle made ordinary and, where the
// copy can be made, the source mirrored to match (else it is drawn unmirrored).
class MirroredSource {
public:
    // Both rectangles are the caller's own variables and change in place. The target is put in
    // order in every case, but the source rectangle is remapped only once the mirrored surface is
    // locked. Every early return therefore leaves the original source paired with its original
    // rectangle.
    MirroredSource(SURFOBJ* source, RECTL& target, RECTL& sourceRect)
    {
        DWORD mirror = 0;
        // The comma keeps the swap and the flag under the same condition. A target from 300 to 100
        // becomes 100 to 300 with the horizontal flag set; equal edges set no flag.
        if (target.right < target.left) std::swap(target.left, target.right), mirror |= kMirrorHorizontal;
        if (target.bottom < target.top) std::swap(target.top, target.bottom), mirror |= kMirrorVertical;
        source_ = source;
        if (mirror == 0 || source == nullptr || source->pvBits == nullptr) return;
        // A bottom-up surface has a negative lDelta, while the mirroring and the new bitmap take
        // the row length as a positive number of bytes.
        const LONG pitch = source->lDelta < 0 ? -source->lDelta : source->lDelta;
        LONG padding = 0;
        BYTE* bits = Rnd_MirrorBits(static_cast<const BYTE*>(source->pvBits), source->sizlBitmap.cx,
                                    source->sizlBitmap.cy, source->iBitmapFormat, pitch, mirror, &padding);
        if (bits == nullptr) return;
        // The copy keeps the row order of the original: a positive lDelta gives a top-down bitmap,
        // a negative one a bottom-up bitmap. The bitmap works directly on the mirrored bits and
        // doesn't own them.
        bitmap_ = EngCreateBitmap(source->sizlBitmap, pitch, source->iBitmapFormat,
                                  source->lDelta > 0 ? BMF_TOPDOWN : 0, bits);
        // Recorded before the lock is tried, so that the destructor frees the bits even when the
        // bitmap or the lock fails.
        copy_ = bits;
        SURFOBJ* mirrored = bitmap_ != nullptr ? EngLockSurface(reinterpret_cast<HSURF>(bitmap_)) : nullptr;
        if (mirrored == nullptr) return;
        source_ = locked_ = mirrored;
        const LONG width = source->sizlBitmap.cx, height = source->sizlBitmap.cy;
        // Mirroring sends row y to height - 1 - y, so the half-open range top..bottom becomes
        // height - bottom..height - top. With a height of 100, rows 10..30 become 70..90. The old
        // top is saved first because it is overwritten before it is needed.
        if (mirror & kMirrorVertical) {
            const LONG top = sourceRect.top;
            sourceRect.top = height - sourceRect.bottom;
            sourceRect.bottom = height - top;
        }
        if (mirror & kMirrorHorizontal) {
            const LONG left = sourceRect.left;
            sourceRect.left = width - sourceRect.right;
            sourceRect.right = width - left;
        }
    }
    // The order matters: the surface is unlocked before its bitmap is deleted, and the bits go
    // last because the bitmap uses them until then.
    ~MirroredSource()
    {
        if (locked_ != nullptr) EngUnlockSurface(locked_);
        if (bitmap_ != nullptr) EngDeleteSurface(reinterpret_cast<HSURF>(bitmap_));
        Rnd_Free(copy_);
    }
    // A copy would release the same lock, bitmap and bits a second time.
    MirroredSource(const MirroredSource&) = delete;
    MirroredSource& operator=(const MirroredSource&) = delete;
    // Gives the mirrored surface or the caller's own source, which may be null. A mirrored surface
    // is valid only as long as this object lives.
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
    // Must run before the size and the start point are taken below, since it may reorder the
    // target and move the source rectangle. It stays alive until the transfer has read the pixels.
    MirroredSource mirrored(source, target, sourceRect);
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    const SIZEL size{sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top};
    POINTL point{sourceRect.left, sourceRect.top};
    Xl_StretchBltImage(draw, clip, mirrored.get(), size, &point, &target, xlate, adjustment, halftoneOrigin, brush,
                       rop4, false, false);
    return TRUE;
}

// An engine bitmap of the device, locked, unlocked and deleted with this object.
class DeviceBitmap {
public:
    // Creation and locking can each fail, and get() then returns null, so callers test it before
    // drawing. The destructor releases whatever was obtained.
    DeviceBitmap(RenderPdev* pdev, SIZEL size, ULONG format)
    {
        // A row length of 0 and null bits leave the stride and the pixel memory to the engine.
        handle_ = EngCreateBitmap(size, 0, format, BMF_TOPDOWN, nullptr);
        if (handle_ == nullptr) return;
        // Ties the bitmap to the device that DrvCompletePDEV recorded. With no hook flags, drawing
        // into it is done by the engine and doesn't come back to this driver's entries.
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

// The caller's clip object moved into a bitmap's coordinates while the engine draws there, and
// back: the engine knows its own clip objects, so the object itself is moved, not a copy.
class ClipShift {
public:
    // Only the bounds rectangle moves, and a null clip is accepted. The caller's object stays
    // changed until Restore or the destructor runs.
    ClipShift(CLIPOBJ* clip, LONG dx, LONG dy) : clip_(clip), dx_(dx), dy_(dy)
    {
        if (clip_ != nullptr) Offset(clip_->rclBounds, dx_, dy_);
    }
    ~ClipShift() { Restore(); }
    ClipShift(const ClipShift&) = delete;
    ClipShift& operator=(const ClipShift&) = delete;
    // Clearing the pointer makes a second call harmless, so the destructor doesn't move the bounds
    // back twice after an explicit Restore.
    void Restore()
    {
        if (clip_ != nullptr) Offset(clip_->rclBounds, -dx_, -dy_);
        clip_ = nullptr;
    }

private:
    CLIPOBJ* clip_;
    LONG dx_, dy_;
};

}  // namespace

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG iMode)
{
    RenderPdev* pdev = Rnd_DrawingPdev(psoDest);
    if (pdev == nullptr)
        return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
    // A cancelled job draws nothing but reports success to the engine.
    if (Rnd_DrawingCancelled(pdev)) return TRUE;
    if (prclDest == nullptr || prclSrc == nullptr) return TRUE;
    // 0xCCCC is a plain source copy for both halves of the ROP4, so no brush is needed.
    return DrawStretched(pdev, psoSrc, pco, pxlo, pca, pptlHTOrg, *prclDest, *prclSrc, nullptr, 0xCCCC);
}

BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                      ULONG iMode, BRUSHOBJ* pbo, DWORD rop4)
{
    RenderPdev* pdev = Rnd_DrawingPdev(psoDest);
    if (pdev == nullptr)
        return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode,
                                pbo, rop4);
    if (Rnd_DrawingCancelled(pdev)) return TRUE;
    if (prclDest == nullptr || prclSrc == nullptr) return TRUE;
    // With a mask the work takes two steps, engine into picture and picture to page. Without one,
    // or when no picture can be made, control falls through to DrawStretched at the end.
    if (psoMask != nullptr) {
        // The engine applies the mask into a 24-bit picture of the target, which is then sent.
        RECTL target = *prclDest;
        // The bitmap needs a positive size and the final transfer an ordered target, but the
        // engine still gets the reversed edges to mirror by. A target from 300 to 100 gives a
        // width of 200 and, after the move by -100, edges 200 and 0.
        if (target.right < target.left) std::swap(target.left, target.right);
        if (target.bottom < target.top) std::swap(target.top, target.bottom);
        const SIZEL size{target.right - target.left, target.bottom - target.top};
        DeviceBitmap picture(pdev, size, BMF_24BPP);
        if (picture.get() != nullptr) {
            const LONG dx = -target.left, dy = -target.top;
            RECTL moved = *prclDest;
            Offset(moved, dx, dy);
            ClipShift shift(pco, dx, dy);
            POINTL halftone{};
            POINTL* halftoneOrigin = pptlHTOrg;
            // An origin with both coordinates non-negative is made relative to the band: x 500
            // with a band origin of 480 becomes 20. With a negative coordinate the caller's
            // pointer is passed on as it is.
            if (pptlHTOrg != nullptr && pptlHTOrg->x >= 0 && pptlHTOrg->y >= 0) {
                halftone = {pptlHTOrg->x - pdev->bandOriginX, pptlHTOrg->y - pdev->bandOriginY};
                halftoneOrigin = &halftone;
            }
            EngEraseSurface(picture.get(), &moved, 0xFFFFFF);
            // HALFTONE takes the place of the caller's stretch mode here. The brush, the raster
            // operation and the colour translation are all applied in this step.
            const BOOL drawn = EngStretchBltROP(picture.get(), psoSrc, psoMask, pco, pxlo, pca, halftoneOrigin, &moved,
                                                prclSrc, pptlMask, HALFTONE, pbo, rop4);
            // The transfer below uses the same clip object in page coordinates, so it must be
            // moved back first.
            shift.Restore();
            if (drawn) {
                RenderDrawHost host(pdev);
                XlDraw draw{pdev->xl, host};
                POINTL origin{0, 0};
                // The picture already holds the finished colours, so it goes out as a plain copy
                // without translation or brush, one picture pixel to one target unit.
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
    // This test comes before the destination is looked at. White is passed through the
    // translation, when there is one, to get the destination's own value for it.
    if (psoSrc != nullptr && psoSrc->iType != STYPE_BITMAP) {
        // The engine reads back from the device surface, which holds no pixels: the page is white.
        const ULONG white = pxlo != nullptr ? XLATEOBJ_iXlate(pxlo, 0xFFFFFF) : 0xFFFFFF;
        return EngEraseSurface(psoDest, prclDest, white);
    }
    if (psoDest == nullptr || psoDest->iType != STYPE_DEVICE) return FALSE;
    RenderPdev* pdev = Rnd_DrawingPdev(psoDest);
    if (pdev == nullptr) return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
    if (Rnd_DrawingCancelled(pdev)) return TRUE;
    if (prclDest == nullptr || pptlSrc == nullptr || psoSrc == nullptr) return TRUE;
    const LONG width = prclDest->right - prclDest->left, height = prclDest->bottom - prclDest->top;
    // Only the pixel counts are compared, in 64 bits because a product such as 60000 by 40000
    // exceeds a LONG. When they match, the bitmap's own size is the source size; otherwise the
    // target's size is used.
    const bool sameArea = LONGLONG(width) * height == LONGLONG(psoSrc->sizlBitmap.cx) * psoSrc->sizlBitmap.cy;
    const SIZEL size = sameArea ? psoSrc->sizlBitmap : SIZEL{width, height};
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    POINTL point = *pptlSrc;
    Xl_StretchBltImage(draw, pco, psoSrc, size, &point, prclDest, pxlo, nullptr, nullptr, nullptr, 0xCCCC, false,
                       false);
    return TRUE;
}

namespace {

// The gradient's own mesh as the clip: triangles as closed three-point figures, rectangles as
// rectangle paths; intersected with the call's clip rectangle (the bounds of a region), since
// the picture is white outside that clip and would otherwise paint white over the page there.
void ClipToMesh(RenderPdev* pdev, const TRIVERTEX* vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode,
                const CLIPOBJ* clip)
{
    XlWriter& xl = pdev->xl;
    // The order builds the clip: back to the page, choose the fill rule, start a path, add the
    // figures, then make the path the clip.
    Xl_ResetClipToPage(xl);
    Xl_WriteSetClipMode(xl, XlByte(XlFillMode::eEvenOdd));
    Rnd_WriteNewPath(pdev);
    auto point = [&](ULONG index) {
        // An index beyond the vertex array falls back to vertex 0, so the caller must pass at
        // least one vertex. With 4 vertices, index 7 reads vertex 0.
        const TRIVERTEX& v = vertices[index < vertexCount ? index : 0];
        return XlPoint16{Xl_ClampToSInt16(v.x), Xl_ClampToSInt16(v.y)};
    };
    for (ULONG i = 0; i < meshCount; ++i) {
        // The mode decides how the untyped mesh is read; any mode other than triangles is taken as
        // rectangles.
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
    // Done once after the loop, so that all figures form one clip together; inside the loop each
    // figure would replace the one before.
    Xl_WriteSetClipReplace(xl);
    if (clip != nullptr && (clip->iDComplexity == DC_RECT || clip->iDComplexity == DC_COMPLEX)) {
        const RECTL& r = clip->rclBounds;
        Xl_WriteSetClipRectangle(xl, Xl_ClampToSInt16(r.left), Xl_ClampToSInt16(r.top), Xl_ClampToSInt16(r.right),
                                 Xl_ClampToSInt16(r.bottom));
    }
}

}  // namespace

BOOL DrvGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh,
                     ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode)
{
    RenderPdev* pdev = Rnd_DrawingPdev(psoDest);
    if (pdev == nullptr)
        return EngGradientFill(psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg, ulMode);
    if (Rnd_DrawingCancelled(pdev)) return TRUE;
    // The code below reads both pointers, so a call lacking either goes to the engine with its
    // arguments unchanged.
    if (pptlDitherOrg == nullptr || prclExtents == nullptr)
        return EngGradientFill(psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg, ulMode);
    POINTL dither = *pptlDitherOrg;
    if (dither.x >= 0 && dither.y >= 0) dither = {dither.x - pdev->bandOriginX, dither.y - pdev->bandOriginY};

    const RECTL extents = *prclExtents;
    const SIZEL size{extents.right - extents.left, extents.bottom - extents.top};
    // Empty or reversed extents leave nothing to paint, which counts as success.
    if (size.cx <= 0 || size.cy <= 0) return TRUE;
    DeviceBitmap picture(pdev, size, BMF_32BPP);
    if (picture.get() == nullptr) return FALSE;
    RECTL whole{0, 0, size.cx, size.cy};
    // The engine paints only inside the mesh and the clip, so the rest of the picture must start
    // out white.
    EngEraseSurface(picture.get(), &whole, 0xFFFFFFFF);

    // Draw the gradient at the picture's origin, then put the geometry back.
    const LONG dx = -extents.left, dy = -extents.top;
    RECTL moved = extents;
    Offset(moved, dx, dy);
    ClipShift shift(pco, dx, dy);
    // The caller's own vertex array is moved, not a copy. With extents starting at 100, a vertex
    // at 150 is drawn at 50 and then returned to 150. The move back runs whether or not the engine
    // succeeded, and ClipToMesh needs it done.
    for (ULONG i = 0; pVertex != nullptr && i < nVertex; ++i) pVertex[i].x += dx, pVertex[i].y += dy;
    const BOOL drawn =
        EngGradientFill(picture.get(), pco, pxlo, pVertex, nVertex, pMesh, nMesh, &moved, &dither, ulMode);
    for (ULONG i = 0; pVertex != nullptr && i < nVertex; ++i) pVertex[i].x -= dx, pVertex[i].y -= dy;
    // ClipToMesh and the transfer read the clip bounds in page coordinates, so this must come
    // before both.
    shift.Restore();

    if (drawn) {
        const bool sameArea =
            LONGLONG(size.cx) * size.cy == LONGLONG(picture.get()->sizlBitmap.cx) * picture.get()->sizlBitmap.cy;
        const SIZEL imageSize = sameArea ? picture.get()->sizlBitmap : size;
        RenderDrawHost host(pdev);
        XlDraw draw{pdev->xl, host};
        POINTL origin{0, 0};
        RECTL target = extents;
        // The mesh clip already includes the caller's clip bounds, so the transfer gets a null
        // clip. Without vertices there is no mesh to clip to and the caller's clip is passed
        // instead.
        if (pVertex != nullptr && nVertex > 0) {
            ClipToMesh(pdev, pVertex, nVertex, pMesh, nMesh, ulMode, pco);
            Xl_StretchBltImage(draw, nullptr, picture.get(), imageSize, &origin, &target, pxlo, nullptr, nullptr,
                               nullptr, 0xCCCC, true, true);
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
