// Clip objects: a region of non-overlapping rectangles within the surface, described to the
// driver by its complexity (trivial, one rectangle, or complex) and enumerated as rectangles in
// a chosen direction, or given as a path of those rectangles.
#include <algorithm>
#include <type_traits>

#include "engine/engine_objects.h"
#include "win/kernel32.h"

namespace platform::engine {
namespace {

constexpr ULONG kClipMagic = 0x50494C43;  // "CLIP"
static_assert(std::is_standard_layout_v<Clip>, "the CLIPOBJ must be the first member of Clip");

bool IsEmpty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

RECTL Intersect(const RECTL& a, const RECTL& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The x intervals that cover the band from `top` to `bottom`, merged where they overlap or touch.
std::vector<std::pair<LONG, LONG>> BandIntervals(const std::vector<RECTL>& rects, LONG top, LONG bottom)
{
    std::vector<std::pair<LONG, LONG>> spans;
    for (const RECTL& r : rects)
        if (r.top <= top && r.bottom >= bottom) spans.emplace_back(r.left, r.right);
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<LONG, LONG>> merged;
    for (const auto& span : spans) {
        if (!merged.empty() && span.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, span.second);
        else merged.push_back(span);
    }
    return merged;
}

// Orders the rectangles for an enumeration direction: rows top to bottom for the "down"
// directions, bottom to top for the "up" ones; within a row left to right or right to left.
std::vector<RECTL> Ordered(std::vector<RECTL> rects, ULONG direction)
{
    bool up = direction == CD_RIGHTUP || direction == CD_LEFTUP;
    bool left = direction == CD_LEFTDOWN || direction == CD_LEFTUP;
    std::stable_sort(rects.begin(), rects.end(), [up, left](const RECTL& a, const RECTL& b) {
        if (a.top != b.top) return up ? a.top > b.top : a.top < b.top;
        return left ? a.left > b.left : a.left < b.left;
    });
    return rects;
}

}  // namespace

std::vector<RECTL> NormalizeRegion(const std::vector<RECTL>& input)
{
    std::vector<RECTL> rects;
    std::vector<LONG> edges;
    for (const RECTL& r : input) {
        if (IsEmpty(r)) continue;
        rects.push_back(r);
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<RECTL> out;
    std::vector<std::pair<LONG, LONG>> previous;
    size_t previousStart = 0;  // first rectangle of the previous band in `out`
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        LONG top = edges[i], bottom = edges[i + 1];
        auto spans = BandIntervals(rects, top, bottom);
        // A band with the same spans as the band just above it extends that band downward.
        if (!spans.empty() && spans == previous && out[previousStart].bottom == top) {
            for (size_t k = previousStart; k < out.size(); ++k) out[k].bottom = bottom;
            continue;
        }
        previousStart = out.size();
        for (const auto& span : spans) out.push_back({span.first, top, span.second, bottom});
        previous = std::move(spans);
    }
    return out;
}

std::unique_ptr<Clip> MakeClip(const std::vector<RECTL>& rects, const RECTL& surfaceBounds, bool clipped, ULONG uniq)
{
    auto clip = std::make_unique<Clip>();
    clip->magic = kClipMagic;
    CLIPOBJ& co = clip->co;
    co.iMode = TC_RECTANGLES;
    if (!clipped) {
        co.iDComplexity = DC_TRIVIAL;
        co.iFComplexity = FC_RECT;
        co.rclBounds = surfaceBounds;
        clip->rects = {surfaceBounds};
        clip->regionBounds = co.rclBounds;
        return clip;
    }
    std::vector<RECTL> inside;
    for (const RECTL& r : rects) inside.push_back(Intersect(r, surfaceBounds));
    clip->rects = NormalizeRegion(inside);
    co.iUniq = uniq;
    if (clip->rects.size() <= 1) {
        co.iDComplexity = DC_RECT;
        co.iFComplexity = FC_RECT;
        co.rclBounds = clip->rects.empty() ? RECTL{0, 0, 0, 0} : clip->rects.front();
        clip->regionBounds = co.rclBounds;
        return clip;
    }
    co.iDComplexity = DC_COMPLEX;
    co.iFComplexity = clip->rects.size() <= 4 ? FC_RECT4 : FC_COMPLEX;
    RECTL bounds = clip->rects.front();
    for (const RECTL& r : clip->rects)
        bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                  std::max(bounds.bottom, r.bottom)};
    co.rclBounds = bounds;
    clip->regionBounds = bounds;
    return clip;
}

Clip* ClipFromObject(CLIPOBJ* co)
{
    auto* clip = reinterpret_cast<Clip*>(co);
    return clip && clip->magic == kClipMagic ? clip : nullptr;
}

}  // namespace platform::engine

using namespace platform::engine;

ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit)
{
    Clip* clip = ClipFromObject(pco);
    if (!clip || iType != CT_RECTANGLES || iDirection > CD_ANY) return DDI_ERROR;
    clip->order = Ordered(clip->rects, iDirection);
    clip->nextRect = 0;
    ULONG count = static_cast<ULONG>(clip->order.size());
    return cLimit == 0 || count <= cLimit ? count : DDI_ERROR;
}

BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul)
{
    Clip* clip = ClipFromObject(pco);
    if (!pul || cj < sizeof(ULONG)) return FALSE;
    auto* out = reinterpret_cast<ENUMRECTS*>(pul);
    out->c = 0;
    // A buffer with no room for one rectangle ends the enumeration, so a caller that loops while
    // the answer is TRUE cannot loop for ever.
    size_t room = (cj - sizeof(ULONG)) / sizeof(RECTL);
    if (!clip || room == 0) return FALSE;
    size_t remaining = clip->order.size() - std::min(clip->nextRect, clip->order.size());
    size_t n = std::min(room, remaining);
    auto* rects = reinterpret_cast<RECTL*>(reinterpret_cast<BYTE*>(pul) + offsetof(ENUMRECTS, arcl));
    for (size_t i = 0; i < n; ++i) rects[i] = clip->order[clip->nextRect + i];
    out->c = static_cast<ULONG>(n);
    clip->nextRect += n;
    return clip->nextRect < clip->order.size();
}

PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco)
{
    Clip* clip = ClipFromObject(pco);
    if (!clip) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    PATHOBJ* path = EngCreatePath();
    for (const RECTL& r : clip->rects) {
        // Rectangle edges in 28.4 fixed point: 16 units per pixel.
        FIX left = r.left * 16, top = r.top * 16, right = r.right * 16, bottom = r.bottom * 16;
        POINTFIX corners[3] = {{right, top}, {right, bottom}, {left, bottom}};
        PATHOBJ_bMoveTo(path, {left, top});
        PATHOBJ_bPolyLineTo(path, corners, 3);
        PATHOBJ_bCloseFigure(path);
    }
    return path;
}
