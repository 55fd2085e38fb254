// Paths that reach beyond the sint16 device range of PCL XL points. Such a path is cut to the
// range instead of having its coordinates wrapped: curves are flattened to lines, closed figures
// (and every figure of a clip) are clipped as polygons, so that a fill keeps its area inside the
// range, and open figures are clipped segment by segment, so that a stroke draws no edge of its
// own along the range's border. Every line keeps its direction. Paths inside the range are
// written by xl_draw_path.cpp as they come.
#include <algorithm>
#include <cmath>
#include <vector>

#include "xl_draw.h"

namespace {

constexpr double kLow = -32768.0;
constexpr double kHigh = 32767.0;

struct PointD {
    double x;
    double y;
};

// One figure of the path in device units, curves already flattened.
struct Figure {
    std::vector<PointD> points;
    bool closed = false;
};

PointD DevicePoint(const POINTFIX& p) { return {p.x / 16.0, p.y / 16.0}; }

bool Inside(const POINTFIX& p)
{
    // Whole device units, rounded toward minus infinity as the writer of in-range paths does.
    const LONG x = p.x >> 4, y = p.y >> 4;
    return x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767;
}

// A cubic curve as lines of about 32 device units each (at least 8, at most 4,096 of them);
// the chord of a 32-unit line on a curve of radius 1,000 units strays by a tenth of a unit.
void FlattenBezier(PointD p0, PointD p1, PointD p2, PointD p3, std::vector<PointD>& out)
{
    const double length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                          std::hypot(p3.x - p2.x, p3.y - p2.y);
    const int steps = static_cast<int>(std::clamp(std::ceil(length / 32.0), 8.0, 4096.0));
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps, u = 1.0 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

std::vector<Figure> ReadFigures(PATHOBJ* path)
{
    std::vector<Figure> figures;
    PATHDATA data{};
    PATHOBJ_vEnumStart(path);
    for (BOOL more = TRUE; more;) {
        more = PATHOBJ_bEnum(path, &data);
        if (data.count == 0 && !more) break;
        ULONG i = 0;
        if ((data.flags & PD_BEGINSUBPATH) || figures.empty()) {
            figures.emplace_back();
            if ((data.flags & PD_BEGINSUBPATH) && data.count > 0)
                figures.back().points.push_back(DevicePoint(data.pptfx[i++]));
        }
        std::vector<PointD>& points = figures.back().points;
        if (data.flags & PD_BEZIERS) {
            for (; i + 3 <= data.count; i += 3) {
                const PointD start = points.empty() ? DevicePoint(data.pptfx[i]) : points.back();
                FlattenBezier(start, DevicePoint(data.pptfx[i]), DevicePoint(data.pptfx[i + 1]),
                              DevicePoint(data.pptfx[i + 2]), points);
            }
        }
        for (; i < data.count; ++i) points.push_back(DevicePoint(data.pptfx[i]));
        if ((data.flags & PD_ENDSUBPATH) && (data.flags & PD_CLOSEFIGURE)) figures.back().closed = true;
    }
    return figures;
}

// Sutherland-Hodgman against the four edges of the range: the polygon's area inside the range.
std::vector<PointD> ClipPolygon(std::vector<PointD> polygon)
{
    struct Edge {
        bool vertical;  // an edge of constant x
        double at;
        bool keepAbove;  // inside is at or above `at`
    };
    const Edge edges[] = {{true, kLow, true}, {true, kHigh, false}, {false, kLow, true}, {false, kHigh, false}};
    for (const Edge& edge : edges) {
        if (polygon.empty()) break;
        auto value = [&](const PointD& p) { return edge.vertical ? p.x : p.y; };
        auto inside = [&](const PointD& p) { return edge.keepAbove ? value(p) >= edge.at : value(p) <= edge.at; };
        auto cross = [&](const PointD& a, const PointD& b) {
            const double t = (edge.at - value(a)) / (value(b) - value(a));
            PointD p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            (edge.vertical ? p.x : p.y) = edge.at;
            return p;
        };
        std::vector<PointD> kept;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const PointD& current = polygon[i];
            const PointD& previous = polygon[(i + polygon.size() - 1) % polygon.size()];
            if (inside(current)) {
                if (!inside(previous)) kept.push_back(cross(previous, current));
                kept.push_back(current);
            } else if (inside(previous)) {
                kept.push_back(cross(previous, current));
            }
        }
        polygon = std::move(kept);
    }
    return polygon;
}

XlPoint16 ToPoint16(const PointD& p)
{
    return {Xl_ClampToSInt16(static_cast<LONGLONG>(std::floor(p.x))),
            Xl_ClampToSInt16(static_cast<LONGLONG>(std::floor(p.y)))};
}

// SetCursor to the first point, then absolute lines (absolute, as two points inside the range
// can lie further apart than a sint16 offset reaches).
void WritePolyline(XlWriter& xl, const std::vector<XlPoint16>& points, bool close)
{
    if (points.size() < 2) return;
    Xl_WriteSetCursor(xl, points[0].x, points[0].y);
    constexpr size_t kChunk = 8192;
    for (size_t at = 1; at < points.size(); at += kChunk) {
        const size_t count = std::min(kChunk, points.size() - at);
        Xl_WriteLinePath(xl, static_cast<WORD>(count), points.data() + at);
    }
    if (close) Xl_WriteCloseSubPath(xl);
}

void WriteClippedPolygon(XlWriter& xl, const Figure& figure)
{
    std::vector<XlPoint16> points;
    for (const PointD& p : ClipPolygon(figure.points)) points.push_back(ToPoint16(p));
    WritePolyline(xl, points, true);
}

// The visible pieces of an open figure, each its own sub-path: a segment that re-enters the
// range elsewhere than the last piece ended starts a new piece.
void WriteClippedLines(XlWriter& xl, const Figure& figure)
{
    auto whole = [](const PointD& p) { return POINTL{LONG(std::floor(p.x)), LONG(std::floor(p.y))}; };
    std::vector<XlPoint16> piece;
    for (size_t i = 1; i < figure.points.size(); ++i) {
        XlPoint16 a{}, b{};
        if (!Xl_ClipLineToDeviceRange(whole(figure.points[i - 1]), whole(figure.points[i]), a, b)) continue;
        if (piece.empty() || piece.back().x != a.x || piece.back().y != a.y) {
            WritePolyline(xl, piece, false);
            piece.assign(1, a);
        }
        piece.push_back(b);
    }
    WritePolyline(xl, piece, false);
}

}  // namespace

bool Xl_PathWithinDeviceRange(PATHOBJ* path)
{
    PATHDATA data{};
    PATHOBJ_vEnumStart(path);
    for (BOOL more = TRUE; more;) {
        more = PATHOBJ_bEnum(path, &data);
        for (ULONG i = 0; i < data.count; ++i)
            if (!Inside(data.pptfx[i])) return false;
    }
    return true;
}

void Xl_WriteOutOfRangePath(XlDraw& draw, PATHOBJ* path, bool regions)
{
    for (const Figure& figure : ReadFigures(path)) {
        if (figure.closed || regions) WriteClippedPolygon(draw.xl, figure);
        else WriteClippedLines(draw.xl, figure);
    }
}
