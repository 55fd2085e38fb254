// The engine's transfers and gradients with real pixels, for drivers that fall back on them and
// for the bitmaps drivers draw into: bit-block transfers with any ROP4 (brush, source, mask),
// stretched transfers by nearest pixel (reversed rectangles mirror), copies, and gradient fills
// of rectangles and triangles. Targets and sources must be bitmaps; device surfaces hold no
// pixels, so a transfer from or to one fails.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/engine_objects.h"
#include "win/kernel32.h"

namespace platform::engine {
namespace {

// ReadPixel and WritePixel check neither the pointer nor the surface type, so every surface is put
// through this test before its pixels are touched.
bool HasPixels(const SURFOBJ* so) { return so != nullptr && so->pvScan0 != nullptr && so->iType == STYPE_BITMAP; }

// Rectangles that do not meet give reversed edges: 0..10 and 20..30 yield left 20 and right 10.
// IsEmpty recognises that result, and loops running from left to right over it do nothing.
RECTL Intersect(const RECTL& a, const RECTL& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

// The rectangles a clip leaves of `bounds`: the clip's region when the engine made the clip
// object (moved along with its bounds when a driver moved them), else its bounding rectangle.
std::vector<RECTL> VisibleRects(CLIPOBJ* clip, const RECTL& bounds)
{
    std::vector<RECTL> out;
    // With no clip or a trivial one, the whole of `bounds` stays visible.
    if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) {
        out.push_back(bounds);
    } else if (Clip* region = ClipFromObject(clip); region != nullptr && clip->iDComplexity == DC_COMPLEX) {
        // The region's rectangles stay where they were when the clip was made, so the difference
        // between the two bounds is how far the driver moved it. If the region began at x = 100
        // and the clip now begins at 20, each rectangle moves by -80.
        const LONG dx = clip->rclBounds.left - region->regionBounds.left;
        const LONG dy = clip->rclBounds.top - region->regionBounds.top;
        for (const RECTL& r : region->rects)
            out.push_back(Intersect(RECTL{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}, bounds));
    } else {
        // This covers rectangular clips as well as complex ones that do not resolve to an engine
        // clip, for which only the bounding rectangle is known.
        out.push_back(Intersect(clip->rclBounds, bounds));
    }
    // Rectangles that fall outside `bounds` came out empty or reversed above and are dropped here,
    // so the result may hold no rectangles at all.
    out.erase(std::remove_if(out.begin(), out.end(), IsEmpty), out.end());
    return out;
}

// Gives the bits a pixel of the format can hold. Run needs it because ApplyRop3 inverts whole
// 32-bit values and so sets bits above the pixel.
ULONG FormatMask(ULONG format)
{
    switch (format) {
    case BMF_1BPP: return 0x1;
    case BMF_4BPP: return 0xF;
    case BMF_8BPP: return 0xFF;
    case BMF_16BPP: return 0xFFFF;
    case BMF_24BPP: return 0xFFFFFF;
    default: return 0xFFFFFFFF;
    }
}

// A ternary raster operation on whole pixel values, bit by bit: bit i of the code is the result
// for pattern, source and destination bits (i >> 2, i >> 1, i) & 1.
ULONG ApplyRop3(BYTE rop3, ULONG pattern, ULONG source, ULONG destination)
{
    // Each set bit of the code adds one combination of the three inputs. For 0xCC bits 2, 3, 6 and
    // 7 are set, exactly the cases with the source bit on, so the result is the source. For 0xAA
    // bits 1, 3, 5 and 7 are set, which leaves the destination.
    ULONG result = 0;
    for (int i = 0; i < 8; ++i)
        if ((rop3 >> i) & 1)
            result |=
                ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) & ((i & 1) ? destination : ~destination);
    return result;
}

// The brush's device colour at a target pixel: a solid colour, or the pattern bitmap tiled from
// the brush origin and translated. Hatches draw their lines in the brush's first translated
// colour over the second.
class BrushPixels {
public:
    // The origin is copied, and a null one means (0, 0). The brush pointer is only borrowed and
    // must outlive this object.
    BrushPixels(BRUSHOBJ* brush, POINTL* origin) : brush_(brush), origin_(origin ? *origin : POINTL{0, 0})
    {
        record_ = brush != nullptr ? BrushFromObject(brush) : nullptr;
    }
    ULONG At(LONG x, LONG y) const
    {
        if (brush_ == nullptr) return 0;
        // 0xFFFFFFFF marks a brush without a solid colour. If no engine record stands behind it,
        // there is no pattern to read and that value itself is returned.
        if (brush_->iSolidColor != 0xFFFFFFFF || record_ == nullptr) return brush_->iSolidColor;
        const SURFOBJ* pattern = record_->pattern;
        // A pattern without pixels also ends up here, because ReadPixel could not be used on it.
        // It is drawn with the first hatch, a horizontal line.
        if (record_->hatch < HS_DDI_MAX || !HasPixels(pattern)) {
            static constexpr BYTE kHatches[6][8] = {
                {0, 0, 0, 0xFF, 0, 0, 0, 0},          {8, 8, 8, 8, 8, 8, 8, 8},
                {0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1}, {1, 2, 4, 8, 0x10, 0x20, 0x40, 0x80},
                {8, 8, 8, 0xFF, 8, 8, 8, 8},          {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
            };
            const BYTE row = kHatches[record_->hatch < HS_DDI_MAX ? record_->hatch : 0][Wrap(y - origin_.y, 8)];
            // The leftmost pixel of a row is its top bit, hence the 7 minus the column. A set bit
            // is then translated as index 1 and a clear one as index 0.
            const bool line = (row >> (7 - Wrap(x - origin_.x, 8))) & 1;
            return Translate(line ? 1 : 0);
        }
        // The pattern repeats in both directions from the brush origin, so neighbouring transfers
        // with the same origin join without a seam.
        const LONG px = Wrap(x - origin_.x, pattern->sizlBitmap.cx), py = Wrap(y - origin_.y, pattern->sizlBitmap.cy);
        return Translate(ReadPixel(*pattern, px, py));
    }

private:
    // The remainder in C++ keeps the sign of the value, so pixels left of or above the origin need
    // the second step: -3 % 8 is -3, and (-3 + 8) % 8 is 5. A size of zero gives 0 instead of a
    // division by zero.
    static LONG Wrap(LONG value, LONG size) { return size > 0 ? ((value % size) + size) % size : 0; }
    ULONG Translate(ULONG value) const
    {
        return record_->xlate != nullptr ? XLATEOBJ_iXlate(record_->xlate, value) : value;
    }
    BRUSHOBJ* brush_;
    POINTL origin_;
    Brush* record_ = nullptr;
};

// Everything one transfer needs, gathered so that plain and stretched transfers share Run. The
// pointers are borrowed for the length of the call.
struct Transfer {
    SURFOBJ* target;
    SURFOBJ* source;  // null for brush-only operations
    SURFOBJ* mask;    // 1 bit per pixel, aligned with the source rectangle
    CLIPOBJ* clip;
    XLATEOBJ* xlate;
    RECTL targetRect;  // reversed edges mirror the source
    RECTL sourceRect;
    POINTL maskPoint;
    BRUSHOBJ* brush;
    POINTL* brushOrigin;
    ROP4 rop4;
};

// A call the engine cannot carry out: ERROR_INVALID_PARAMETER, with the reason for the log.
BOOL Refuse(const char* function, const char* why)
{
    std::fprintf(stderr, "%s: %s\n", function, why);
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// Checks the surfaces, clips the target, then goes over each visible target pixel: it finds the
// source pixel, translates it, lets the mask choose the raster operation and combines the result
// with the brush and the old target pixel.
BOOL Run(const Transfer& t, const char* function)
{
    // The low byte of the ROP4 applies where the mask is set, the next byte where it is clear.
    // 0xAACC thus copies the source under set mask bits and keeps the target under clear ones.
    const BYTE foreground = BYTE(t.rop4), background = BYTE(t.rop4 >> 8);
    // An operation ignores the source when its code bits for source 0 and source 1 agree, and
    // shifting by two lines these pairs up. For 0xCC the sides are 0x33 and 0, so the source
    // matters; for 0xF0 both are 0x30, so a null source is accepted. The background code counts
    // only when there is a mask.
    const bool usesSource = ((foreground >> 2) & 0x33) != (foreground & 0x33) ||
                            (t.mask != nullptr && ((background >> 2) & 0x33) != (background & 0x33));
    if (!HasPixels(t.target)) return Refuse(function, "the target holds no pixels");
    if (usesSource && !HasPixels(t.source)) return Refuse(function, "the source holds no pixels");
    if (t.mask != nullptr && (!HasPixels(t.mask) || t.mask->iBitmapFormat != BMF_1BPP))
        return Refuse(function, "the mask is not a 1-bit bitmap");

    RECTL target = t.targetRect;
    // The direction has to be noted before the edges are swapped, since afterwards the rectangle
    // is in ascending order and the mirroring could no longer be seen.
    const bool mirrorX = target.right < target.left, mirrorY = target.bottom < target.top;
    if (mirrorX) std::swap(target.left, target.right);
    if (mirrorY) std::swap(target.top, target.bottom);
    const LONG targetWidth = target.right - target.left, targetHeight = target.bottom - target.top;
    const LONG sourceWidth = t.sourceRect.right - t.sourceRect.left,
               sourceHeight = t.sourceRect.bottom - t.sourceRect.top;
    // An empty target counts as success with nothing drawn. Returning here also keeps the
    // divisions below from dividing by zero.
    if (targetWidth <= 0 || targetHeight <= 0) return TRUE;
    // Clipping to the surface keeps the pixel accesses on the target inside its bitmap, whatever
    // rectangle the caller passed.
    const RECTL surface{0, 0, t.target->sizlBitmap.cx, t.target->sizlBitmap.cy};
    const BrushPixels brush(t.brush, t.brushOrigin);
    const ULONG keep = FormatMask(t.target->iBitmapFormat);
    for (const RECTL& area : VisibleRects(t.clip, Intersect(target, surface))) {
        for (LONG y = area.top; y < area.bottom; ++y) {
            // Nearest source pixel: the centre of the target pixel mapped into the source.
            const LONG fy = LONG((LONGLONG(y - target.top) * 2 + 1) * sourceHeight / (LONGLONG(targetHeight) * 2));
            const LONG sy = mirrorY ? t.sourceRect.bottom - 1 - fy : t.sourceRect.top + fy;
            for (LONG x = area.left; x < area.right; ++x) {
                // Twice the offset plus one is the pixel centre in half pixels. Stretching 2
                // source columns over 4 gives 0, 0, 1, 1; shrinking 4 columns to 2 gives 1 and 3.
                // The 64-bit product keeps large sizes from overflowing.
                const LONG fx = LONG((LONGLONG(x - target.left) * 2 + 1) * sourceWidth / (LONGLONG(targetWidth) * 2));
                // A mirrored transfer counts back from the last source column, which is right - 1
                // because the right edge is exclusive.
                const LONG sx = mirrorX ? t.sourceRect.right - 1 - fx : t.sourceRect.left + fx;
                ULONG source = 0;
                if (usesSource) {
                    // Where the source rectangle reaches beyond the source bitmap there is nothing
                    // to read, and the target pixel keeps its value.
                    if (sx < 0 || sy < 0 || sx >= t.source->sizlBitmap.cx || sy >= t.source->sizlBitmap.cy) continue;
                    source = ReadPixel(*t.source, sx, sy);
                    // Translation comes before the raster operation, so that source, brush and
                    // destination are combined as colours of the target.
                    if (t.xlate != nullptr) source = XLATEOBJ_iXlate(t.xlate, source);
                }
                BYTE rop = foreground;
                if (t.mask != nullptr) {
                    // The mask position follows the source pixel rather than the target one, so
                    // the mask is stretched and mirrored together with the source.
                    const LONG mx = t.maskPoint.x + (sx - t.sourceRect.left),
                               my = t.maskPoint.y + (sy - t.sourceRect.top);
                    const bool inside = mx >= 0 && my >= 0 && mx < t.mask->sizlBitmap.cx && my < t.mask->sizlBitmap.cy;
                    // Pixels beyond the mask's edges count as clear and get the background
                    // operation.
                    rop = inside && ReadPixel(*t.mask, mx, my) ? foreground : background;
                }
                const ULONG destination = ReadPixel(*t.target, x, y);
                WritePixel(*t.target, x, y, ApplyRop3(rop, brush.At(x, y), source, destination) & keep);
            }
        }
    }
    // The changed value tells anyone holding a cached copy of the surface that its pixels may be
    // different now.
    t.target->iUniq = t.target->iUniq + 1;
    return TRUE;
}

// ---- Gradients ----

struct Color {
    double red, green, blue;
};

// Vertex channels have 16 bits; dividing by 256 brings them to the 8-bit scale while keeping the
// fraction for interpolation. 0x8000 becomes 128.0.
Color ColorOf(const TRIVERTEX& v) { return {v.Red / 256.0, v.Green / 256.0, v.Blue / 256.0}; }

ULONG DeviceColor(XLATEOBJ* xlate, const Color& c)
{
    // The clamp is needed at the top end: a channel of 0xFFFF is 255.996, which rounds to 256 and
    // would spill into the next channel.
    auto channel = [](double value) { return ULONG(std::clamp(std::lround(value), 0L, 255L)); };
    // Red goes into the low byte. Without a translation object this value is written to the target
    // as it is.
    const ULONG rgb = channel(c.red) | (channel(c.green) << 8) | (channel(c.blue) << 16);
    return xlate != nullptr ? XLATEOBJ_iXlate(xlate, rgb) : rgb;
}

void FillRectangle(SURFOBJ* target, const std::vector<RECTL>& visible, XLATEOBJ* xlate, const TRIVERTEX& a,
                   const TRIVERTEX& b, bool vertical)
{
    const RECTL box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    // For a horizontal gradient the two colours change places when the first vertex lies to the
    // right, so that `from` belongs to the left edge of the box.
    const Color from = ColorOf(a.x <= b.x || vertical ? a : b), to = ColorOf(a.x <= b.x || vertical ? b : a);
    const double span = vertical ? box.bottom - box.top : box.right - box.left;
    for (const RECTL& v : visible) {
        const RECTL area = Intersect(v, box);
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x) {
                // The colour is taken at the pixel centre, measured across the whole box and not
                // the visible part, so clipping does not shift the gradient. Over 4 pixels t is
                // 0.125, 0.375, 0.625 and 0.875.
                const double t = span > 0 ? ((vertical ? y - box.top : x - box.left) + 0.5) / span : 0;
                const Color c{from.red + (to.red - from.red) * t, from.green + (to.green - from.green) * t,
                              from.blue + (to.blue - from.blue) * t};
                WritePixel(*target, x, y, DeviceColor(xlate, c));
            }
    }
}

void FillTriangle(SURFOBJ* target, const std::vector<RECTL>& visible, XLATEOBJ* xlate, const TRIVERTEX& a,
                  const TRIVERTEX& b, const TRIVERTEX& c)
{
    // Twice the signed area of the triangle; its sign depends on the order of the vertices. The
    // weights below are divided by it, so the sign cancels and either order is filled.
    const double area = double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y);
    // Vertices on one line enclose nothing, and the weights would divide by zero.
    if (area == 0) return;
    const RECTL box{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                    std::max({a.y, b.y, c.y})};
    const Color ca = ColorOf(a), cb = ColorOf(b), cc = ColorOf(c);
    for (const RECTL& v : visible) {
        const RECTL part = Intersect(v, box);
        for (LONG y = part.top; y < part.bottom; ++y)
            for (LONG x = part.left; x < part.right; ++x) {
                // Barycentric weights of the pixel centre; outside when one is negative.
                const double px = x + 0.5, py = y + 0.5;
                // Each weight is the share of the area lying opposite its vertex. For (0,0),
                // (4,0), (0,4) the area value is 16, and pixel (0,0) with its centre at (0.5, 0.5)
                // gets 12 / 16 = 0.75 for the first vertex and 0.125 for each of the others.
                const double wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
                const double wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
                const double wc = 1 - wa - wb;
                // A weight of exactly zero still counts as inside, so a centre on an edge is
                // painted. Where two triangles share that edge, the later one wins.
                if (wa < 0 || wb < 0 || wc < 0) continue;
                const Color color{wa * ca.red + wb * cb.red + wc * cc.red,
                                  wa * ca.green + wb * cb.green + wc * cc.green,
                                  wa * ca.blue + wb * cb.blue + wc * cc.blue};
                WritePixel(*target, x, y, DeviceColor(xlate, color));
            }
    }
}

}  // namespace
}  // namespace platform::engine

using namespace platform::engine;

BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4)
{
    if (prclTrg == nullptr) return Refuse(__func__, "no target rectangle");
    const POINTL origin = pptlSrc != nullptr ? *pptlSrc : POINTL{0, 0};
    // The source rectangle gets the target's width and height, so Run's scaling maps pixels one to
    // one.
    const RECTL source{origin.x, origin.y, origin.x + (prclTrg->right - prclTrg->left),
                       origin.y + (prclTrg->bottom - prclTrg->top)};
    const POINTL mask = pptlMask != nullptr ? *pptlMask : POINTL{0, 0};
    return Run({psoTrg, psoSrc, psoMask, pco, pxlo, *prclTrg, source, mask, pbo, pptlBrush, rop4}, __func__);
}

// The colour adjustment, the halftone origin and the stretch mode are accepted but have no effect,
// as pixels are picked by nearest position. The brush pattern starts at (0, 0).
BOOL EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      COLORADJUSTMENT*, POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG,
                      BRUSHOBJ* pbo, DWORD rop4)
{
    if (prclDest == nullptr || prclSrc == nullptr) return Refuse(__func__, "no rectangles");
    const POINTL mask = pptlMask != nullptr ? *pptlMask : POINTL{0, 0};
    return Run({psoDest, psoSrc, psoMask, pco, pxlo, *prclDest, *prclSrc, mask, pbo, nullptr, rop4}, __func__);
}

BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG iMode)
{
    // A mask selects the source where its bits are set and leaves the target elsewhere.
    return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode,
                            nullptr, psoMask != nullptr ? 0xAACC : 0xCCCC);
}

BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc)
{
    return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, ROP4_SRCCOPY);
}

// Works out the visible rectangles once, then paints the mesh elements in order, so later elements
// cover earlier ones where they overlap.
BOOL EngGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh,
                     ULONG nMesh, RECTL* prclExtents, POINTL*, ULONG ulMode)
{
    if (!HasPixels(psoDest)) return Refuse(__func__, "the target holds no pixels");
    if (pVertex == nullptr || pMesh == nullptr || ulMode > GRADIENT_FILL_TRIANGLE)
        return Refuse(__func__, "no vertices, no mesh or an unknown mode");
    RECTL bounds{0, 0, psoDest->sizlBitmap.cx, psoDest->sizlBitmap.cy};
    // The extents can only narrow the drawing area; the surface's own size stays the outer limit
    // that keeps WritePixel within the bitmap.
    if (prclExtents != nullptr) bounds = Intersect(bounds, *prclExtents);
    const std::vector<RECTL> visible = VisibleRects(pco, bounds);
    for (ULONG i = 0; i < nMesh; ++i) {
        if (ulMode == GRADIENT_FILL_TRIANGLE) {
            const auto& t = static_cast<const GRADIENT_TRIANGLE*>(pMesh)[i];
            // Indices are checked as each element is reached, before the vertex array is read.
            // Elements ahead of a bad one are already painted when the call fails.
            if (t.Vertex1 >= nVertex || t.Vertex2 >= nVertex || t.Vertex3 >= nVertex)
                return Refuse(__func__, "bad vertex");
            FillTriangle(psoDest, visible, pxlo, pVertex[t.Vertex1], pVertex[t.Vertex2], pVertex[t.Vertex3]);
        } else {
            const auto& r = static_cast<const GRADIENT_RECT*>(pMesh)[i];
            if (r.UpperLeft >= nVertex || r.LowerRight >= nVertex) return Refuse(__func__, "bad vertex");
            FillRectangle(psoDest, visible, pxlo, pVertex[r.UpperLeft], pVertex[r.LowerRight],
                          ulMode == GRADIENT_FILL_RECT_V);
        }
    }
    psoDest->iUniq = psoDest->iUniq + 1;
    return TRUE;
}
