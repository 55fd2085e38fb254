// Glyph outlines as PCL XL paths: GDI's native outline records walked contour by contour, lines
// as relative line paths, quadratic B-splines as relative cubic Bezier paths.
#include "text/glyph_outline_path.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "pclxl/xl_graphics_state.h"
#include "pclxl/xl_path.h"
#include "rotation.h"

namespace {

struct Point {
    LONG x;
    LONG y;
};

Point ReadPoint(const BYTE* at)
{
    POINTFX p;
    std::memcpy(&p, at, sizeof p);
    return Point{p.x.value, p.y.value};
}

// Offsets that all fit a signed byte go as point type 1, others as type 3 (sint16).
BYTE PointType(const std::vector<XlPoint16>& offsets)
{
    for (const XlPoint16& p : offsets)
        if (p.x < -128 || p.x > 127 || p.y < -128 || p.y > 127) return 3;
    return 1;
}

SHORT Clamp16(long long value) { return static_cast<SHORT>(value < -32768 ? -32768 : value > 32767 ? 32767 : value); }

// An offset in glyph space (y up) as a device offset (y down).
XlPoint16 DeviceOffset(Point from, Point to)
{
    return XlPoint16{Clamp16(to.x - from.x), Clamp16(-(static_cast<long long>(to.y) - from.y))};
}

}  // namespace

int Xl_WriteGlyphPath(XlWriter& xl, const BYTE* outline, DWORD size, LONG baseline, LONG x, LONG y)
{
    DWORD at = 0;
    bool any = false;
    // One list of offsets serves every record of the glyph.
    std::vector<XlPoint16> offsets;
    while (at + sizeof(TTPOLYGONHEADER) <= size) {
        TTPOLYGONHEADER header;
        std::memcpy(&header, outline + at, sizeof header);
        if (header.cb < sizeof header || header.cb > size - at) return 0;
        const DWORD end = at + header.cb;
        Point current = ReadPoint(outline + at + offsetof(TTPOLYGONHEADER, pfxStart));
        // Each glyph is a path of its own: what an earlier PaintPath left is cleared first.
        if (!any) Xl_WriteOperator(xl, XlOperator::NewPath);
        Xl_WriteSetCursor(xl, x + current.x, y + baseline - current.y);
        any = true;
        DWORD record = at + sizeof header;
        while (record + 4 <= end) {
            WORD type, count;
            std::memcpy(&type, outline + record, 2);
            std::memcpy(&count, outline + record + 2, 2);
            const DWORD pointsAt = record + 4;
            if (count == 0 || pointsAt + count * sizeof(POINTFX) > end) return 0;
            const auto point = [&](WORD i) { return ReadPoint(outline + pointsAt + i * sizeof(POINTFX)); };
            offsets.clear();
            if (type == TT_PRIM_LINE) {
                offsets.reserve(count);
                for (WORD i = 0; i < count; ++i) {
                    const Point p = point(i);
                    offsets.push_back(DeviceOffset(current, p));
                    current = p;
                }
                Xl_WriteLineRelPath(xl, static_cast<WORD>(offsets.size()), offsets.data(), PointType(offsets));
            } else if (type == TT_PRIM_QSPLINE && count >= 2) {
                // n points give n - 1 cubic curves: between two control points the curve passes
                // through their midpoint. Each term is an integer quotient cut toward zero.
                offsets.reserve(3 * (count - 1));
                for (WORD i = 0; i + 1 < count; ++i) {
                    const Point c = point(i);
                    const bool last = i + 2 == count;
                    const Point next = point(i + 1);
                    const Point ends = last ? next : Point{(c.x + next.x) / 2, (c.y + next.y) / 2};
                    const Point c1{2 * c.x / 3 + current.x / 3, 2 * c.y / 3 + current.y / 3};
                    const Point c2 = last ? Point{2 * c.x / 3 + next.x / 3, 2 * c.y / 3 + next.y / 3}
                                          : Point{2 * c.x / 3 + (c.x + next.x) / 6, 2 * c.y / 3 + (c.y + next.y) / 6};
                    offsets.push_back(DeviceOffset(current, c1));
                    offsets.push_back(DeviceOffset(current, c2));
                    offsets.push_back(DeviceOffset(current, ends));
                    current = ends;
                }
                Xl_WriteBezierRelPath(xl, static_cast<WORD>(offsets.size()), offsets.data(), PointType(offsets));
            }
            record = pointsAt + count * sizeof(POINTFX);
        }
        Xl_WriteCloseSubPath(xl);
        at = end;
    }
    if (any) Xl_WritePaintPath(xl);
    return 1;
}

int Xl_WriteGlyphOutline(XlWriter& xl, HDC dc, WCHAR character, LONG baseline, LONG x, LONG y)
{
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS metrics{};
    const DWORD size = GetGlyphOutlineW(dc, character, GGO_NATIVE, &metrics, 0, nullptr, &identity);
    if (size == GDI_ERROR) return 0;
    if (size == 0) return 1;
    std::vector<BYTE> outline;
    try {
        outline.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (GetGlyphOutlineW(dc, character, GGO_NATIVE, &metrics, size, outline.data(), &identity) == GDI_ERROR) return 0;
    return Xl_WriteGlyphPath(xl, outline.data(), size, baseline, x, y);
}

int Xl_WriteGlyphOutlineText(XlWriter& xl, HDC dc, const WCHAR* text, int count, LONG baseline, int angle, LONG startX,
                             LONG startY)
{
    if (!text) return 0;
    LONG pen = startX;
    for (int i = 0; i < count && text[i] != 0; ++i) {
        const WCHAR c = text[i];
        if (c > 0x20) {
            LONG x = 0, y = 0;
            Xl_RotatePoint(startX, startY, angle, pen, startY, &x, &y);
            Xl_WriteGlyphOutline(xl, dc, c, baseline, x, y);
        }
        ABC abc{};
        if (!GetCharABCWidthsW(dc, c, c, &abc)) return 0;
        pen += Xl_LogicalToDevice(dc, abc.abcA + static_cast<LONG>(abc.abcB) + abc.abcC);
    }
    return 1;
}

LONG Xl_LogicalToDevice(HDC dc, LONG value)
{
    SIZE window{1, 1}, viewport{1, 1};
    GetWindowExtEx(dc, &window);
    GetViewportExtEx(dc, &viewport);
    if (window.cx == 0) return value;
    const long long product = static_cast<long long>(value) * viewport.cx;
    const long long half = (window.cx < 0 ? -window.cx : window.cx) / 2;
    return static_cast<LONG>((product + ((product < 0) != (window.cx < 0) ? -half : half)) / window.cx);
}

void Xl_RotatePoint(LONG cx, LONG cy, int angle, LONG x, LONG y, LONG* outX, LONG* outY)
{
    const POINT turned = Mdl_RotatePoint(cx, cy, angle, x, y);
    *outX = turned.x;
    *outY = turned.y;
}
