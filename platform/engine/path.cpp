// Path objects: figures of lines and Bezier curves in 28.4 fixed point, built with the PATHOBJ_b*
// calls and enumerated record by record. A record holds points of one kind (lines or curves); the
// first record of a figure starts with the figure's start point and carries PD_BEGINSUBPATH, the
// last carries PD_ENDSUBPATH (and PD_CLOSEFIGURE when the figure was closed).
#include <algorithm>
#include <type_traits>

#include "engine/engine_objects.h"
#include "win/kernel32.h"

namespace platform::engine {
namespace {

constexpr ULONG kPathMagic = 0x48544150;  // "PATH"
static_assert(std::is_standard_layout_v<Path>, "the PATHOBJ must be the first member of Path");

// Adds points of one kind to the open figure, starting it at the pending start point.
BOOL AddSegments(PATHOBJ* ppo, const POINTFIX* points, ULONG count, bool beziers)
{
    Path* path = PathFromObject(ppo);
    if (!path || !points || count == 0 || (beziers && count % 3 != 0) || (!path->figureOpen && !path->haveStart)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FLONG kind = beziers ? PD_BEZIERS : 0;
    if (!path->figureOpen) {
        PathRecord record{PD_BEGINSUBPATH | PD_ENDSUBPATH | kind, {path->start}};
        path->records.push_back(std::move(record));
        path->figureOpen = true;
        path->haveStart = false;
    } else if ((path->records.back().flags & PD_BEZIERS) != kind) {
        path->records.back().flags &= ~PD_ENDSUBPATH;
        path->records.push_back({PD_ENDSUBPATH | kind, {}});
    }
    std::vector<POINTFIX>& target = path->records.back().points;
    target.insert(target.end(), points, points + count);
    path->po.cCurves += beziers ? count / 3 : count;
    if (beziers) path->po.fl |= PO_BEZIERS;
    return TRUE;
}

// The first point of the figure the last record belongs to.
POINTFIX FigureStart(const Path& path)
{
    for (auto it = path.records.rbegin(); it != path.records.rend(); ++it)
        if (it->flags & PD_BEGINSUBPATH) return it->points.front();
    return path.start;
}

}  // namespace

Path* PathFromObject(PATHOBJ* po)
{
    auto* path = reinterpret_cast<Path*>(po);
    return path && path->magic == kPathMagic ? path : nullptr;
}

}  // namespace platform::engine

using namespace platform::engine;

PATHOBJ* EngCreatePath()
{
    auto* path = new Path;
    path->magic = kPathMagic;
    return &path->po;
}

void EngDeletePath(PATHOBJ* ppo)
{
    if (Path* path = PathFromObject(ppo)) {
        path->magic = 0;
        delete path;
    }
}

void PATHOBJ_vEnumStart(PATHOBJ* ppo)
{
    if (Path* path = PathFromObject(ppo)) path->nextRecord = 0;
}

BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd)
{
    Path* path = PathFromObject(ppo);
    if (!ppd) return FALSE;
    *ppd = PATHDATA{};
    if (!path || path->nextRecord >= path->records.size()) return FALSE;
    PathRecord& record = path->records[path->nextRecord++];
    ppd->flags = record.flags;
    ppd->count = static_cast<ULONG>(record.points.size());
    ppd->pptfx = record.points.data();
    return path->nextRecord < path->records.size();
}

BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx)
{
    Path* path = PathFromObject(ppo);
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    path->figureOpen = false;  // the open figure's last record already carries PD_ENDSUBPATH
    path->haveStart = true;
    path->start = ptfx;
    return TRUE;
}

BOOL PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) { return AddSegments(ppo, pptfx, cptfx, false); }

BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) { return AddSegments(ppo, pptfx, cptfx, true); }

BOOL PATHOBJ_bCloseFigure(PATHOBJ* ppo)
{
    Path* path = PathFromObject(ppo);
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!path->figureOpen) return TRUE;
    path->records.back().flags |= PD_ENDSUBPATH | PD_CLOSEFIGURE;
    path->figureOpen = false;
    // As in a drawing context, the current point returns to the figure's start.
    path->haveStart = true;
    path->start = FigureStart(*path);
    return TRUE;
}

void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx)
{
    Path* path = PathFromObject(ppo);
    if (!prectfx) return;
    *prectfx = RECTFX{};
    bool first = true;
    for (const PathRecord& record : path ? path->records : std::vector<PathRecord>{}) {
        for (const POINTFIX& p : record.points) {
            if (first) {
                *prectfx = {p.x, p.y, p.x, p.y};
                first = false;
            }
            prectfx->xLeft = std::min(prectfx->xLeft, p.x);
            prectfx->yTop = std::min(prectfx->yTop, p.y);
            prectfx->xRight = std::max(prectfx->xRight, p.x);
            prectfx->yBottom = std::max(prectfx->yBottom, p.y);
        }
    }
}
