// Lines and shapes: the current position, lines with the pen (one pixel wide, or squares of the
// pen's width along the line), rectangles, ellipses and polygons filled with the brush and outlined
// with the pen. A line leaves out its last pixel and a filled shape its right and bottom edges, as
// on Windows.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gdi32/gdi_objects.h"
#include "gdi32/printer_dc.h"
#include "win/errors.h"
#include "win/kernel32.h"

using namespace platform::gdi;

namespace {

// Dash patterns of the styled pens in pixels: on, off, on, off ...
bool StyleOn(UINT style, int step)
{
    switch (style) {
    case PS_DASH: return step % 24 < 18;
    case PS_DOT: return step % 6 < 3;
    case PS_DASHDOT: return step % 18 < 9 || (step % 18 >= 12 && step % 18 < 15);
    case PS_DASHDOTDOT:
        return step % 24 < 9 || (step % 24 >= 12 && step % 24 < 15) || (step % 24 >= 18 && step % 24 < 21);
    default: return true;
    }
}

// Draws from a to b (target pixels) with the selected pen, without the end point.
void DrawLine(Dc& dc, const std::vector<RECT>& clip, POINT a, POINT b)
{
    Pen dcPen;
    const Pen* pen = SelectedPen(dc, dcPen);
    if (!pen || pen->style == PS_NULL) return;
    const uint32_t colour = RgbOf(pen->color);
    const int width = std::max(1, static_cast<int>(std::lround(pen->width * std::fabs(ScaleX(dc.state)))));
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int error = dx + dy;
    for (int step = 0; !(x == b.x && y == b.y); ++step) {
        if (width == 1) {
            if (StyleOn(pen->style, step)) PlotPixel(dc, clip, x, y, colour);
        } else {
            for (int j = -(width / 2); j < width - width / 2; ++j)
                for (int i = -(width / 2); i < width - width / 2; ++i) PlotPixel(dc, clip, x + i, y + j, colour);
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

POINT Target(const Dc& dc, int x, int y)
{
    const POINT p = ToDevice(dc.state, x, y);
    return POINT{p.x + dc.origin.x, p.y + dc.origin.y};
}

// Fills a polygon (target pixels) with the brush by scan lines through pixel centres.
void FillPolygon(Dc& dc, const std::vector<POINT>& points, const std::vector<RECT>& clip)
{
    const BrushPaint paint = SelectedBrush(dc);
    if (!paint.brush || paint.brush->style == BS_NULL || points.size() < 3) return;
    LONG top = points[0].y, bottom = points[0].y;
    for (const POINT& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    std::vector<std::pair<double, int>> crossings;
    for (int y = top; y < bottom; ++y) {
        const double cy = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const POINT& a = points[i];
            const POINT& b = points[(i + 1) % points.size()];
            if ((a.y <= cy) == (b.y <= cy)) continue;
            const double x = a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
            crossings.emplace_back(x, b.y > a.y ? 1 : -1);
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].second;
            const bool inside = dc.state.fillMode == WINDING ? winding != 0 : (i % 2) == 0;
            if (!inside) continue;
            const int from = static_cast<int>(std::ceil(crossings[i].first - 0.5));
            const int to = static_cast<int>(std::ceil(crossings[i + 1].first - 0.5));
            for (int x = from; x < to; ++x) {
                const std::optional<uint32_t> colour = paint.At(x - dc.origin.x, y - dc.origin.y);
                if (colour) PlotPixel(dc, clip, x, y, *colour);
            }
        }
    }
}

template <typename Function>
BOOL WithTarget(HDC handle, Function function)
{
    GdiGuard guard(GdiLock());
    Dc* dc = FindDc(handle);
    if (!dc || (dc->kind != DcKind::Printer && !HasPixels(*dc))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return function(*dc);
}

// Logical points of a context as its device pixels (printer contexts draw through their driver).
std::vector<POINT> DevicePoints(const Dc& d, const POINT* points, int count)
{
    std::vector<POINT> device;
    for (int i = 0; i < count; ++i) device.push_back(ToDevice(d.state, points[i].x, points[i].y));
    return device;
}

}  // namespace

WINBASEAPI BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    return WithTarget(dc, [&](Dc& d) {
        if (previous) *previous = d.state.current;
        d.state.current = POINT{x, y};
        return TRUE;
    });
}

WINBASEAPI BOOL LineTo(HDC dc, int x, int y)
{
    return WithTarget(dc, [&](Dc& d) {
        if (d.recording) {
            const POINT from = ToDevice(d.state, d.state.current.x, d.state.current.y);
            d.state.current = POINT{x, y};
            return RecordFigure(d, FigureKind::Line, {from, ToDevice(d.state, x, y)}) ? TRUE : FALSE;
        }
        if (d.kind == DcKind::Printer) {
            const POINT ends[2] = {d.state.current, POINT{x, y}};
            d.state.current = POINT{x, y};
            return PrinterDrawFigure(d, DevicePoints(d, ends, 2), false, false, true);
        }
        char text[64];
        std::snprintf(text, sizeof text, "LineTo %d %d %d %d", d.state.current.x, d.state.current.y, x, y);
        LogCall(d, text);
        DrawLine(d, ClipRects(d), Target(d, d.state.current.x, d.state.current.y), Target(d, x, y));
        d.state.current = POINT{x, y};
        return TRUE;
    });
}

WINBASEAPI BOOL Polyline(HDC dc, const POINT* points, int count)
{
    if (!points || count < 2) return FALSE;
    return WithTarget(dc, [&](Dc& d) {
        if (d.recording) return RecordFigure(d, FigureKind::Polyline, DevicePoints(d, points, count)) ? TRUE : FALSE;
        if (d.kind == DcKind::Printer) return PrinterDrawFigure(d, DevicePoints(d, points, count), false, false, true);
        char text[48];
        std::snprintf(text, sizeof text, "Polyline %d", count);
        LogCall(d, text);
        const std::vector<RECT> clip = ClipRects(d);
        for (int i = 0; i + 1 < count; ++i)
            DrawLine(d, clip, Target(d, points[i].x, points[i].y), Target(d, points[i + 1].x, points[i + 1].y));
        return TRUE;
    });
}

WINBASEAPI BOOL Polygon(HDC dc, const POINT* points, int count)
{
    if (!points || count < 2) return FALSE;
    return WithTarget(dc, [&](Dc& d) {
        if (d.recording) return RecordFigure(d, FigureKind::Polygon, DevicePoints(d, points, count)) ? TRUE : FALSE;
        if (d.kind == DcKind::Printer) return PrinterDrawFigure(d, DevicePoints(d, points, count), true, true, true);
        char text[48];
        std::snprintf(text, sizeof text, "Polygon %d", count);
        LogCall(d, text);
        const std::vector<RECT> clip = ClipRects(d);
        std::vector<POINT> device;
        for (int i = 0; i < count; ++i) device.push_back(Target(d, points[i].x, points[i].y));
        FillPolygon(d, device, clip);
        for (int i = 0; i < count; ++i) DrawLine(d, clip, device[i], device[(i + 1) % count]);
        return TRUE;
    });
}

// A rectangle in logical units as surface pixels: mapped to the device, then moved by the
// context's origin on its surface.
static RECT SurfaceRect(const Dc& d, int left, int top, int right, int bottom)
{
    const RECT device = ToDeviceRect(d.state, left, top, right, bottom);
    return RECT{device.left + d.origin.x, device.top + d.origin.y, device.right + d.origin.x,
                device.bottom + d.origin.y};
}

// A figure given by its bounding box, kept by a recording context as its two device corners.
static bool RecordBox(Dc& d, FigureKind kind, int left, int top, int right, int bottom)
{
    const RECT r = ToDeviceRect(d.state, left, top, right, bottom);
    return RecordFigure(d, kind, {POINT{r.left, r.top}, POINT{r.right, r.bottom}});
}

WINBASEAPI BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    return WithTarget(dc, [&](Dc& d) {
        if (d.recording) return RecordBox(d, FigureKind::Rectangle, left, top, right, bottom) ? TRUE : FALSE;
        if (d.kind == DcKind::Printer) {
            const POINT corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
            return PrinterDrawFigure(d, DevicePoints(d, corners, 4), true, true, true);
        }
        char text[64];
        std::snprintf(text, sizeof text, "Rectangle %d %d %d %d", left, top, right, bottom);
        LogCall(d, text);
        const RECT r = SurfaceRect(d, left, top, right, bottom);
        if (IsEmpty(r)) return TRUE;
        const std::vector<RECT> clip = ClipRects(d);
        Pen dcPen;
        const Pen* pen = SelectedPen(d, dcPen);
        const bool outlined = pen && pen->style != PS_NULL;
        // The interior inside the outline; without a pen the fill covers the whole rectangle
        // less its right and bottom edges.
        const RECT inside = outlined ? RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}
                                     : RECT{r.left, r.top, r.right - 1, r.bottom - 1};
        FillPolygon(d,
                    {{inside.left, inside.top},
                     {inside.right, inside.top},
                     {inside.right, inside.bottom},
                     {inside.left, inside.bottom}},
                    clip);
        if (outlined) {
            const POINT corners[4] = {
                {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
            for (int i = 0; i < 4; ++i) DrawLine(d, clip, corners[i], corners[(i + 1) % 4]);
        }
        return TRUE;
    });
}

WINBASEAPI BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    return WithTarget(dc, [&](Dc& d) {
        if (d.recording) return RecordBox(d, FigureKind::Ellipse, left, top, right, bottom) ? TRUE : FALSE;
        if (d.kind == DcKind::Printer) {
            LogNotImplemented("Ellipse on a printer context");
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return FALSE;
        }
        char text[64];
        std::snprintf(text, sizeof text, "Ellipse %d %d %d %d", left, top, right, bottom);
        LogCall(d, text);
        const RECT r = SurfaceRect(d, left, top, right, bottom);
        if (IsEmpty(r)) return TRUE;
        // A polygon of the ellipse through the centres of its edge pixels.
        const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
        const double rx = (r.right - r.left - 1) / 2.0, ry = (r.bottom - r.top - 1) / 2.0;
        const int steps = std::clamp(static_cast<int>((rx + ry) * 2), 8, 720);
        std::vector<POINT> outline;
        for (int i = 0; i < steps; ++i) {
            const double angle = 2 * M_PI * i / steps;
            outline.push_back(POINT{static_cast<LONG>(std::lround(cx + rx * std::cos(angle))),
                                    static_cast<LONG>(std::lround(cy + ry * std::sin(angle)))});
        }
        const std::vector<RECT> clip = ClipRects(d);
        FillPolygon(d, outline, clip);
        for (size_t i = 0; i < outline.size(); ++i) DrawLine(d, clip, outline[i], outline[(i + 1) % outline.size()]);
        return TRUE;
    });
}
