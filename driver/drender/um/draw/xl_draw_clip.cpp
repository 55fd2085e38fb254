// The clip of a drawing call: none (the page), a rectangle, or a region sent as a clip path. A
// clip equal to the one in force (same id and bounds for rectangles, same points for paths) is
// not sent again.
#include "xl_draw.h"

namespace {

// Back to the whole page with the non-zero winding rule, forgetting any clip path.
void ClipToPage(XlWriter& xl)
{
    Xl_ResetClipToPage(xl);
    Xl_WriteSetClipMode(xl, XlByte(XlFillMode::eNonZeroWinding));
    Xl_FreeClipPathCache(xl);
}

bool SameRectangle(const XlClipCache& cache, const CLIPOBJ& clip)
{
    return cache.id == clip.iUniq && clip.iDComplexity == DC_RECT && cache.iDComplexity == DC_RECT &&
           cache.bounds[0] == clip.rclBounds.left && cache.bounds[1] == clip.rclBounds.top &&
           cache.bounds[2] == clip.rclBounds.right && cache.bounds[3] == clip.rclBounds.bottom;
}

}  // namespace

int Xl_SelectClip(XlDraw& draw, CLIPOBJ* clip)
{
    XlWriter& xl = draw.xl;
    if (xl.page.fTabMode) return 1;
    if (clip == nullptr) {
        xl.clipCache.id = 0;
        xl.clipCache.iDComplexity = xl.clipCache.iFComplexity = xl.clipCache.iMode = xl.clipCache.fjOptions = 0;
        ClipToPage(xl);
        return 1;
    }
    if (SameRectangle(xl.clipCache, *clip)) return 1;
    if (clip->iUniq != 0) {
        XlClipCache& cache = xl.clipCache;
        cache.id = clip->iUniq;
        cache.iDComplexity = clip->iDComplexity;
        cache.iFComplexity = clip->iFComplexity;
        cache.iMode = clip->iMode;
        cache.fjOptions = clip->fjOptions;
        if (clip->iDComplexity == DC_RECT) {
            cache.bounds[0] = clip->rclBounds.left;
            cache.bounds[1] = clip->rclBounds.top;
            cache.bounds[2] = clip->rclBounds.right;
            cache.bounds[3] = clip->rclBounds.bottom;
        }
    }
    switch (clip->iDComplexity) {
    case DC_RECT: {
        Xl_ResetClipToPage(xl);
        Xl_WriteSetClipMode(xl, XlByte(XlFillMode::eEvenOdd));
        // A watermark drawn at the page's own scale keeps the whole page.
        if (!(xl.fWatermarkDraw && !draw.host.DrawSettings().bScaleAuto)) {
            const RECTL& r = clip->rclBounds;
            // Clamped to the device range: the rectangle's part inside it, never a wrapped one.
            Xl_WriteSetClipRectangle(xl, Xl_ClampToSInt16(r.left), Xl_ClampToSInt16(r.top), Xl_ClampToSInt16(r.right),
                                     Xl_ClampToSInt16(r.bottom));
            xl.gs.fClipToPage = 0;
            Xl_IntersectPageClip(xl);
        }
        Xl_FreeClipPathCache(xl);
        break;
    }
    case DC_COMPLEX: {
        PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
        if (path == nullptr) break;
        Xl_WritePathObj(draw, path, 1);
        EngDeletePath(path);
        break;
    }
    default: ClipToPage(xl); break;
    }
    return 1;
}
