// Paths and pens: a PATHOBJ becomes SetCursor and relative line and curve operators (absolute
// ones while the watermark is drawn), and line attributes become the pen: colour, width, dashes,
// with round caps and joins.
#include <algorithm>
#include <vector>

#include "xl_draw.h"

namespace {

constexpr BYTE kRound = 1;  // LineCapStyle eRoundCap, LineJoinStyle eRoundJoin

// A 28.4 fixed-point coordinate in device units (rounded toward minus infinity). While the
// watermark is drawn its large coordinates are clamped to the sint16 range; other paths reach
// here only inside that range (Xl_WriteOutOfRangePath cuts the others).
SHORT DeviceCoordinate(const XlWriter& xl, FIX value)
{
    if (xl.fWatermarkDraw) {
        if (value < -0x7FFF0) return -32767;
        if (value > 0x7FFFF) return 32767;
    }
    return Xl_ClampToSInt16(value >> 4);
}

// True when every offset of the relative form fits a sint16: two points inside the range can
// lie up to 65,535 units apart.
bool OffsetsFitSInt16(const std::vector<XlPoint16>& points, XlPoint16 start, size_t perSegment)
{
    XlPoint16 segmentStart = start;
    for (size_t i = 0; i < points.size(); ++i) {
        const LONG dx = LONG(points[i].x) - segmentStart.x, dy = LONG(points[i].y) - segmentStart.y;
        if (dx < -32768 || dx > 32767 || dy < -32768 || dy > 32767) return false;
        if (i % perSegment == perSegment - 1) segmentStart = points[i];
    }
    return true;
}

bool FitsSignedByte(LONG value) { return value >= -128 && value <= 127; }

// Writes the points of one record: relative to `last` (absolute while the watermark is drawn).
// `last` becomes the record's last point.
void WritePoints(XlDraw& draw, std::vector<XlPoint16>& points, bool bezier, XlPoint16& last)
{
    if (points.empty()) return;
    const XlPoint16 end = points.back();
    const WORD count = static_cast<WORD>(std::min<size_t>(points.size(), 0xFFFF));
    if (draw.xl.fWatermarkDraw || !OffsetsFitSInt16(points, last, bezier ? 3 : 1)) {
        if (bezier) Xl_WriteBezierPath(draw.xl, count, points.data());
        else Xl_WriteLinePath(draw.xl, count, points.data());
    } else if (bezier) {
        const BYTE type = Xl_ToRelativeBezierPoints(points.data(), last, count);
        Xl_WriteBezierRelPath(draw.xl, count, points.data(), type);
    } else {
        const BYTE type = Xl_ToRelativeLinePoints(points.data(), last, count);
        Xl_WriteLineRelPath(draw.xl, count, points.data(), type);
    }
    last = end;
}

// The clip-path test: true when every record of the path equals the cached clip path. The cache
// takes the path's records either way.
bool SameAsCachedClipPath(XlWriter& xl, PATHOBJ* path)
{
    PATHDATA data{};
    DWORD records = 0;
    PATHOBJ_vEnumStart(path);
    for (BOOL more = TRUE; more;) {
        more = PATHOBJ_bEnum(path, &data);
        if (data.count > 0 || more) ++records;
    }
    XlClipPathCache& cache = xl.clipPathCache;
    if (records != cache.count || cache.copies == nullptr) {
        Xl_FreeClipPathCache(xl);
        cache.copies = new (std::nothrow) BYTE*[records]();
        cache.lengths = new (std::nothrow) DWORD[records]();
        if (cache.copies == nullptr || cache.lengths == nullptr) {
            Xl_FreeClipPathCache(xl);
            return false;
        }
        cache.count = records;
    }
    bool same = true;
    PATHOBJ_vEnumStart(path);
    for (DWORD index = 0; index < records; ++index) {
        PATHOBJ_bEnum(path, &data);
        const DWORD length = data.count * sizeof(POINTFIX);
        const BYTE* bytes = reinterpret_cast<const BYTE*>(data.pptfx);
        BYTE*& cached = cache.copies[index];
        if (cached == nullptr || cache.lengths[index] != length || !std::equal(bytes, bytes + length, cached)) {
            same = false;
            delete[] cached;
            cached = new (std::nothrow) BYTE[length ? length : 1];
            cache.lengths[index] = cached != nullptr ? length : 0;
            if (cached != nullptr) std::copy(bytes, bytes + length, cached);
        }
    }
    return same;
}

// Makes each point relative to the end of the segment before it (`perSegment` points a segment:
// 1 for lines, 3 for curves, whose control points count from the curve's start); 1 when every
// offset fits a signed byte, else 3 (the point type of the data).
BYTE ToRelativePoints(XlPoint16* points, XlPoint16 start, size_t count, size_t perSegment)
{
    bool bytes = true;
    XlPoint16 segmentStart = start;
    for (size_t i = 0; i < count; ++i) {
        const XlPoint16 point = points[i];
        const LONG dx = LONG(point.x) - segmentStart.x, dy = LONG(point.y) - segmentStart.y;
        bytes = bytes && FitsSignedByte(dx) && FitsSignedByte(dy);
        points[i] = {static_cast<SHORT>(dx), static_cast<SHORT>(dy)};
        if (i % perSegment == perSegment - 1) segmentStart = point;
    }
    return bytes ? 1 : 3;
}

}  // namespace

BYTE Xl_ToRelativeLinePoints(XlPoint16* points, XlPoint16 start, size_t count)
{
    return ToRelativePoints(points, start, count, 1);
}

BYTE Xl_ToRelativeBezierPoints(XlPoint16* points, XlPoint16 start, size_t count)
{
    return ToRelativePoints(points, start, count, 3);
}

int Xl_WritePathObj(XlDraw& draw, PATHOBJ* path, int mode)
{
    XlWriter& xl = draw.xl;
    if (path == nullptr) return 1;
    if (mode == 1) {
        if (SameAsCachedClipPath(xl, path)) return 1;
        Xl_ResetClipToPage(xl);
        Xl_WriteSetClipMode(xl, XlByte(XlFillMode::eEvenOdd));
        Xl_WriteOperator(xl, XlOperator::NewPath);
    }
    if (!xl.fWatermarkDraw && !Xl_PathWithinDeviceRange(path)) {
        Xl_WriteOutOfRangePath(draw, path, mode == 1);
        if (mode == 1) Xl_WriteSetClipReplace(xl);
        return 1;
    }
    XlPoint16 last{0, 0};
    PATHDATA data{};
    std::vector<XlPoint16> points;
    PATHOBJ_vEnumStart(path);
    for (BOOL more = TRUE; more;) {
        more = PATHOBJ_bEnum(path, &data);
        if (data.count == 0 && !more) break;
        points.resize(data.count);
        for (ULONG i = 0; i < data.count; ++i)
            points[i] = {DeviceCoordinate(xl, data.pptfx[i].x), DeviceCoordinate(xl, data.pptfx[i].y)};
        const FLONG flags = data.flags;
        const bool bezier = (flags & PD_BEZIERS) != 0;
        bool written = false;
        if (flags & PD_BEGINSUBPATH) {
            if (points.empty()) continue;
            Xl_WriteSetCursor(xl, points[0].x, points[0].y);
            last = points[0];
            if (points.size() >= 2) {
                std::vector<XlPoint16> rest(points.begin() + 1, points.end());
                WritePoints(draw, rest, bezier, last);
                written = true;
            }
        } else if (flags == 0 || flags == PD_BEZIERS) {
            WritePoints(draw, points, bezier, last);
            continue;
        }
        if (flags & PD_ENDSUBPATH) {
            if (!written) WritePoints(draw, points, bezier, last);
            if (flags & PD_CLOSEFIGURE) Xl_WriteCloseSubPath(xl);
        }
    }
    if (mode == 1) Xl_WriteSetClipReplace(xl);
    return 1;
}

int Xl_GetPenAttributes(XlDraw& draw, const LINEATTRS* lineAttributes, XFORMOBJ* transform, PenAttributes& pen)
{
    if (lineAttributes == nullptr) return 0;
    pen = {};
    const bool geometric = (lineAttributes->fl & LA_GEOMETRIC) != 0;
    pen.style = 1;
    if (lineAttributes->cstyle > 0 && lineAttributes->pstyle != nullptr) {
        // Cosmetic styles count in style units of 12 device units; geometric ones in device units.
        const LONG count = static_cast<LONG>(std::min<ULONG>(lineAttributes->cstyle, 20));
        bool any = false;
        for (LONG i = 0; i < count; ++i) {
            const FLOAT_LONG value = lineAttributes->pstyle[i];
            pen.dashes[i] = geometric ? static_cast<LONG>(value.e) : value.l * 12;
            any = any || pen.dashes[i] != 0;
        }
        if (any) {
            pen.style = 7;
            pen.dashCount = count;
        } else {
            std::fill(std::begin(pen.dashes), std::end(pen.dashes), 0);
        }
    }
    if (geometric) {
        pen.width = static_cast<LONG>(lineAttributes->elWidth.e);
        XFORML matrix{};
        if (transform != nullptr && XFORMOBJ_iGetXform(transform, &matrix) == 2)
            pen.width = static_cast<LONG>(pen.width * 256 * matrix.eM11) >> 8;
    } else {
        pen.width = lineAttributes->elWidth.l;
    }
    if (pen.width < 0) pen.width = draw.xl.xResolution == 300 ? 4 : 8;
    return 1;
}

bool Xl_PrintWithBlackRequested(XlDraw& draw, DWORD request)
{
    const XlDrawSettings& s = draw.host.DrawSettings();
    if (!s.bPrintBlack || !(request & 1) || s.nColorMode != 1 || draw.xl.fWatermarkDraw) return false;
    return s.nPrintBlack != 2 || (request & 2) != 0;
}

BYTE Xl_PrintWithBlackLevel(BYTE grey) { return grey == 255 ? 255 : 0; }

int Xl_SelectPen(XlDraw& draw, LINEATTRS* lineAttributes, BRUSHOBJ* brush, XFORMOBJ* transform, DWORD request)
{
    XlWriter& xl = draw.xl;
    const bool black = Xl_PrintWithBlackRequested(draw, request);
    if (lineAttributes == nullptr) {
        Xl_WriteSetPenSource(xl, nullptr, true);
        return 0;
    }
    const bool grey = draw.host.DrawSettings().nColorMode == 1;
    Xl_WriteSetColorSpace(xl, XlByte(grey ? XlColorSpace::eGray : XlColorSpace::eRGB), nullptr, 0);
    PenAttributes pen{};
    Xl_GetPenAttributes(draw, lineAttributes, transform, pen);

    DWORD color = 0;
    if (brush != nullptr) {
        color = brush->iSolidColor;
        if (color == 0xFFFFFFFF) {
            const auto* realized = static_cast<const RealizedBrush*>(
                brush->pvRbrush != nullptr ? brush->pvRbrush : BRUSHOBJ_pvGetRbrush(brush));
            color = realized != nullptr ? realized->foreColor : 0;
        }
    }
    BYTE value[3] = {BYTE(color), BYTE(color >> 8), BYTE(color >> 16)};
    if (grey) {
        value[0] = Xl_GrayLevel(color);
        if (black) value[0] = Xl_PrintWithBlackLevel(value[0]);
    }
    Xl_WriteSetPenSource(xl, value, false);
    Xl_WriteSetPenWidth(xl, static_cast<WORD>(pen.width));

    // Caps and joins are always round, whatever the line attributes ask: sent once per state.
    if (xl.gs.bLineCap != kRound) {
        Xl_Emit(xl, XlRun().UByte(kRound).Attr(XlAttribute::LineCapStyle).Op(XlOperator::SetLineCap));
        xl.gs.bLineCap = kRound;
    }
    if (xl.gs.bLineJoin != kRound) {
        Xl_Emit(xl, XlRun().UByte(kRound).Attr(XlAttribute::LineJoinStyle).Op(XlOperator::SetLineJoin));
        xl.gs.bLineJoin = kRound;
    }
    if (pen.dashCount > 0) {
        SHORT dashes[20];
        for (LONG i = 0; i < pen.dashCount; ++i) dashes[i] = static_cast<SHORT>(pen.dashes[i]);
        Xl_SelectLineDash(xl, 0, dashes, static_cast<WORD>(pen.dashCount));
    } else {
        Xl_SelectLineDash(xl, 0, nullptr, 0);
    }
    return 1;
}
