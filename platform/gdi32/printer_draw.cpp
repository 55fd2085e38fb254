// What drawing on a printer context becomes: each figure or text run one item of the engine's
// page, drawn at once through the graphics driver (fills and strokes as DrvFillPath,
// DrvStrokePath or DrvStrokeAndFillPath, text as DrvTextOut with the TrueType face of the
// selected font); between BeginPath and EndPath the figures and the glyph outlines of text are
// collected instead and painted by StrokeAndFillPath, FillPath or StrokePath.
#include <cmath>

#include "gdi32/printer_dc.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace platform::gdi {
namespace {

using engine::DocPoint;
using engine::FigureStep;
using engine::PathStep;

// Device pixels of the printable area as the engine document's points from the paper's corner.
DocPoint ToPoints(const PrinterJob& job, double x, double y)
{
    const GDIINFO& gdi = job.session.GdiInfo();
    return DocPoint{(x + gdi.ptlPhysOffset.x) * 72.0 / gdi.ulLogPixelsX,
                    (y + gdi.ptlPhysOffset.y) * 72.0 / gdi.ulLogPixelsY};
}

engine::DocColor ColorOf(COLORREF color) { return {GetRValue(color), GetGValue(color), GetBValue(color)}; }

// Draws one item on the current page (or, while the document event of a page start runs, ahead
// of it); FALSE outside a page or when the driver fails.
BOOL DrawItem(PrinterJob& job, engine::PageItem item)
{
    if (!job.pageStarted && !job.pageStarting) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const GDIINFO& gdi = job.session.GdiInfo();
    engine::DocPage page;
    page.width = gdi.szlPhysSize.cx * 72.0 / gdi.ulLogPixelsX;
    page.height = gdi.szlPhysSize.cy * 72.0 / gdi.ulLogPixelsY;
    page.items.push_back(std::move(item));
    return job.session.DrawPage(page, job.pagesStarted) ? TRUE : FALSE;
}

// The selected pen and brush as the item's stroke and fill (none for a null pen or brush).
void Paint(const Dc& dc, const PrinterJob& job, engine::PathItem& item, bool fill, bool stroke)
{
    if (fill) {
        const BrushPaint paint = SelectedBrush(dc);
        if (paint.brush && paint.brush->style != BS_NULL) item.fill = ColorOf(paint.brush->color);
    }
    if (stroke) {
        Pen dcPen;
        const Pen* pen = SelectedPen(dc, dcPen);
        if (pen && (pen->style & PS_STYLE_MASK) != PS_NULL) {
            engine::DocPen docPen;
            docPen.color = ColorOf(pen->color);
            const double pixels = pen->width * std::fabs(ScaleX(dc.state));
            docPen.width = pixels * 72.0 / job.session.GdiInfo().ulLogPixelsX;
            item.stroke = docPen;
        }
    }
    item.rule = dc.state.fillMode == WINDING ? engine::FillRule::Winding : engine::FillRule::Alternate;
}

// A quadratic curve from `from` as the engine's cubic Bezier step.
PathStep Quadratic(DocPoint from, DocPoint control, DocPoint to)
{
    return PathStep{FigureStep::Bezier,
                    {{from.x + 2.0 / 3 * (control.x - from.x), from.y + 2.0 / 3 * (control.y - from.y)},
                     {to.x + 2.0 / 3 * (control.x - to.x), to.y + 2.0 / 3 * (control.y - to.y)},
                     to}};
}

// A glyph contour (pixels, y up, relative to the glyph origin) as closed path steps at `origin`
// turned by `degrees` counter-clockwise, in device pixels (y down). Between two control points
// lies the implied point on the curve halfway between them, as TrueType defines.
void AddContour(std::vector<PathStep>& steps, const OutlineContour& contour, DocPoint origin, double degrees)
{
    const double radians = degrees * M_PI / 180.0, c = std::cos(radians), s = std::sin(radians);
    // Turned counter-clockwise with y growing upward, then placed with y growing downward.
    auto place = [&](const OutlinePoint& p) {
        return DocPoint{origin.x + p.x * c - p.y * s, origin.y - p.x * s - p.y * c};
    };
    struct Point {
        DocPoint at;
        bool on;
    };
    std::vector<Point> points;
    const size_t n = contour.size();
    for (size_t i = 0; i < n; ++i) {
        const OutlinePoint& next = contour[(i + 1) % n];
        points.push_back({place(contour[i]), contour[i].onCurve || n == 1});
        if (!contour[i].onCurve && !next.onCurve && n > 1) {
            const DocPoint a = place(contour[i]), b = place(next);
            points.push_back({DocPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}, true});
        }
    }
    size_t first = 0;
    while (!points[first].on) ++first;
    const size_t m = points.size();
    DocPoint current = points[first].at;
    steps.push_back(PathStep{FigureStep::Move, {current}});
    for (size_t k = 1; k <= m;) {
        const Point& p = points[(first + k) % m];
        if (p.on) {
            if (k < m) steps.push_back(PathStep{FigureStep::Line, {p.at}});
            current = p.at;
            k += 1;
        } else {
            const DocPoint to = points[(first + k + 1) % m].at;
            steps.push_back(Quadratic(current, p.at, to));
            current = to;
            k += 2;
        }
    }
    steps.push_back(PathStep{FigureStep::Close, {}});
}

}  // namespace

BOOL PrinterDrawFigure(Dc& dc, const std::vector<POINT>& points, bool closed, bool fill, bool stroke)
{
    PrinterJob& job = *dc.printer;
    if (points.empty()) return TRUE;
    std::vector<PathStep> steps;
    steps.push_back(PathStep{FigureStep::Move, {DocPoint{double(points[0].x), double(points[0].y)}}});
    PathStep line{FigureStep::Line, {}};
    for (size_t i = 1; i < points.size(); ++i)
        line.points.push_back(DocPoint{double(points[i].x), double(points[i].y)});
    if (!line.points.empty()) steps.push_back(line);
    if (closed) steps.push_back(PathStep{FigureStep::Close, {}});
    if (job.pathOpen) {
        job.path.insert(job.path.end(), steps.begin(), steps.end());
        return TRUE;
    }
    engine::PathItem item;
    for (PathStep& step : steps)
        for (DocPoint& p : step.points) p = ToPoints(job, p.x, p.y);
    item.steps = std::move(steps);
    Paint(dc, job, item, fill, stroke);
    if (!item.fill && !item.stroke) return TRUE;
    return DrawItem(job, engine::PageItem{0, {}, std::move(item)});
}

BOOL PrinterTextOut(Dc& dc, const RealizedFont& font, POINT at, LPCWSTR text, UINT count, const INT* dx)
{
    PrinterJob& job = *dc.printer;
    if (count == 0) return TRUE;
    std::vector<int> advances;
    int width = 0;
    for (UINT i = 0; i < count; ++i) {
        advances.push_back(dx ? dx[i] : CharAdvance(font, text[i]));
        width += advances.back();
    }
    // The baseline origin of the run from the reference point and the alignment.
    const UINT align = dc.state.textAlign;
    double along = 0, down = 0;
    if ((align & TA_CENTER) == TA_CENTER) along = -width / 2.0;
    else if (align & TA_RIGHT) along = -width;
    if ((align & TA_BASELINE) == TA_BASELINE) down = 0;
    else if (align & TA_BOTTOM) down = -font.descent;
    else down = font.ascent;
    const double radians = font.escapement * M_PI / 180.0, c = std::cos(radians), s = std::sin(radians);
    const DocPoint origin{at.x + along * c + down * s, at.y - along * s + down * c};
    if (job.pathOpen) {
        double pen = 0;
        for (UINT i = 0; i < count; ++i) {
            if (const std::vector<OutlineContour>* contours = GlyphOutline(font, text[i]))
                for (const OutlineContour& contour : *contours)
                    if (!contour.empty())
                        AddContour(job.path, contour, DocPoint{origin.x + pen * c, origin.y - pen * s},
                                   font.escapement);
            pen += advances[i];
        }
        return TRUE;
    }
    // Characters the face lacks come from its fallback face, as on the screen: the run goes to
    // the driver in pieces, each drawn with the face that has its characters, where the whole
    // run's layout puts it.
    const std::u16string fallbackName = FallbackFaceName(font);
    double pen = 0;
    for (UINT start = 0; start < count;) {
        const bool fallback = DrawnByFallback(font, text[start]);
        UINT end = start + 1;
        while (end < count && DrawnByFallback(font, text[end]) == fallback) ++end;
        engine::TextItem item;
        item.origin = ToPoints(job, origin.x + pen * c, origin.y - pen * s);
        item.font = wstr::ToUtf8(fallback ? fallbackName : font.faceName);
        item.size = font.em * 72.0 / job.session.GdiInfo().ulLogPixelsY;
        item.text.assign(text + start, end - start);
        item.color = ColorOf(dc.state.textColor);
        item.angle = font.escapement;
        // The face file itself, so that the weight and slant GDI chose (a bold or italic file) print.
        if (!fallback && font.charSet != SHIFTJIS_CHARSET) item.fontImage = FaceImage(font);
        if (!DrawItem(job, engine::PageItem{0, {}, std::move(item)})) return FALSE;
        for (; start < end; ++start) pen += advances[start];
    }
    return TRUE;
}

BOOL PrinterPaintPath(Dc& dc, bool fill, bool stroke)
{
    PrinterJob& job = *dc.printer;
    if (!job.pathClosed) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    job.pathClosed = false;
    engine::PathItem item;
    item.steps = std::move(job.path);
    job.path.clear();
    if (item.steps.empty()) return TRUE;
    for (PathStep& step : item.steps)
        for (DocPoint& p : step.points) p = ToPoints(job, p.x, p.y);
    Paint(dc, job, item, fill, stroke);
    if (!item.fill && !item.stroke) return TRUE;
    return DrawItem(job, engine::PageItem{0, {}, std::move(item)});
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

// Runs `function` on the job of a printer context; other contexts have no paths here.
template <typename Function>
BOOL WithPrinter(HDC handle, const char* name, Function function)
{
    GdiGuard guard(GdiLock());
    Dc* dc = FindDc(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (dc->kind != DcKind::Printer) {
        LogNotImplemented(name);
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    return function(*dc, *dc->printer);
}

}  // namespace

WINBASEAPI BOOL BeginPath(HDC dc)
{
    return WithPrinter(dc, "BeginPath on a screen or memory context", [](Dc&, PrinterJob& job) {
        job.pathOpen = true;
        job.pathClosed = false;
        job.path.clear();
        return TRUE;
    });
}

WINBASEAPI BOOL EndPath(HDC dc)
{
    return WithPrinter(dc, "EndPath on a screen or memory context", [](Dc&, PrinterJob& job) {
        if (!job.pathOpen) return FALSE;
        job.pathOpen = false;
        job.pathClosed = true;
        return TRUE;
    });
}

WINBASEAPI BOOL AbortPath(HDC dc)
{
    return WithPrinter(dc, "AbortPath on a screen or memory context", [](Dc&, PrinterJob& job) {
        job.pathOpen = job.pathClosed = false;
        job.path.clear();
        return TRUE;
    });
}

WINBASEAPI BOOL StrokeAndFillPath(HDC dc)
{
    return WithPrinter(dc, "StrokeAndFillPath on a screen or memory context",
                       [](Dc& d, PrinterJob&) { return PrinterPaintPath(d, true, true); });
}

WINBASEAPI BOOL FillPath(HDC dc)
{
    return WithPrinter(dc, "FillPath on a screen or memory context",
                       [](Dc& d, PrinterJob&) { return PrinterPaintPath(d, true, false); });
}

WINBASEAPI BOOL StrokePath(HDC dc)
{
    return WithPrinter(dc, "StrokePath on a screen or memory context",
                       [](Dc& d, PrinterJob&) { return PrinterPaintPath(d, false, true); });
}

WINBASEAPI HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles)
{
    if (!brush || styleCount != 0 || styles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool geometric = (style & PS_GEOMETRIC) != 0;
    LOGPEN pen{style & PS_STYLE_MASK, POINT{geometric ? static_cast<LONG>(width) : 0, 0},
               brush->lbStyle == BS_NULL ? 0 : brush->lbColor};
    if (brush->lbStyle == BS_NULL) pen.lopnStyle = PS_NULL;
    return CreatePenIndirect(&pen);
}
