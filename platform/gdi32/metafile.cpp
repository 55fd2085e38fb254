// Recorded drawing: a recording context keeps each drawing call with copies of the objects and
// settings it draws with, in the context's device pixels; playing maps the recording's frame
// onto a rectangle of any context and repeats the calls there, scaled, through GDI's own calls.
#include <cmath>
#include <map>

#include "gdi32/gdi_objects.h"
#include "win/errors.h"
#include "win/kernel32.h"

namespace platform::gdi {

// The settings a call drew with, copied when it was made.
struct RecordedState {
    Pen pen;
    Brush brush;
    // Empty when the context's font handle leads to no Font; PlayCall then selects none and the
    // target's own font draws the text.
    std::optional<LOGFONTW> font;
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    int bkMode = OPAQUE;
    UINT textAlign = 0;
    int rop2 = R2_COPYPEN;
    int fillMode = ALTERNATE;
};

// One drawing call in flat form: `kind` decides which of the fields below are filled, and the
// others keep their defaults.
struct RecordedCall {
    enum class Kind { Figure, PatBlt, Pixels, Text, Pixel } kind = Kind::Figure;
    RecordedState state;
    FigureKind figure = FigureKind::Line;
    std::vector<POINT> points;  // figures; text and pixels: the one point
    RECT box{};                 // fills, transfers, the text's rectangle
    // Set by RecordText alone; fills and transfers use `box` without looking at it.
    bool hasBox = false;
    DWORD rop = 0;
    // Shared with whoever recorded it, not copied here; PlayCall draws from a copy.
    std::shared_ptr<Bitmap> pixels;
    UINT options = 0;
    std::u16string text;
    // Character advances in device pixels; when empty, PlayCall passes null and the font's own
    // advances count.
    std::vector<int> dx;
    COLORREF color = 0;
};

// Held by the context while it records, then moved by CloseEnhMetaFile into the table of closed
// recordings.
struct Recording {
    std::vector<RecordedCall> calls;
    // From the caller of CreateEnhMetaFileW, or else filled from `bounds` at closing, so a closed
    // recording has one.
    std::optional<RECT> frame;  // device pixels of the recording context
    RECT bounds{0, 0, 0, 0};
    bool hasBounds = false;

    // Widens the bounds to take in `r`, whose corners may come in either order. The first box
    // replaces the initial zeros, which would otherwise pull (0, 0) into the bounds. For example
    // {10, 20, 5, 30} gives {5, 20, 10, 30}, and {0, 25, 8, 40} after it gives {0, 20, 10, 40}.
    void Grow(const RECT& r)
    {
        const RECT n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                     std::max(r.top, r.bottom)};
        if (!hasBounds) {
            bounds = n;
            hasBounds = true;
            return;
        }
        bounds = RECT{std::min(bounds.left, n.left), std::min(bounds.top, n.top), std::max(bounds.right, n.right),
                      std::max(bounds.bottom, n.bottom)};
    }
};

namespace {

// Copies the pen, brush and font by value, so the program may delete or change its own objects
// before the recording is played. A brush's pattern bitmap is shared and kept alive by the copy.
RecordedState StateOf(const Dc& dc)
{
    RecordedState s;
    Pen dcPen;
    if (const Pen* pen = SelectedPen(dc, dcPen)) s.pen = *pen;
    const BrushPaint paint = SelectedBrush(dc);
    if (paint.brush) s.brush = *paint.brush;
    else s.brush.style = BS_NULL;
    if (const Font* font = FindAs<Font>(reinterpret_cast<HGDIOBJ>(dc.state.font))) {
        // The height and width as device pixels, so that playing scales them with the rest.
        LOGFONTW logical = font->logical;
        // Only the scale's size is used, so the sign of lfHeight survives: negative asks for a
        // character height, positive for a cell height. With a scale of -2, a height of -12
        // becomes -24.
        logical.lfHeight = static_cast<LONG>(std::lround(logical.lfHeight * std::fabs(ScaleY(dc.state))));
        logical.lfWidth = static_cast<LONG>(std::lround(logical.lfWidth * std::fabs(ScaleX(dc.state))));
        s.font = logical;
    }
    s.textColor = dc.state.textColor;
    s.bkColor = dc.state.bkColor;
    s.bkMode = dc.state.bkMode;
    // The call's position is recorded with it. With TA_UPDATECP set, ExtTextOutW would ignore that
    // position and use the target's current one.
    s.textAlign = dc.state.textAlign & ~TA_UPDATECP;
    s.rop2 = dc.state.rop2;
    s.fillMode = dc.state.fillMode;
    return s;
}

// Needs a context that records. The reference points into the vector of calls and holds only until
// the next Add, so callers fill in the call at once.
RecordedCall& Add(Dc& dc, RecordedCall::Kind kind)
{
    RecordedCall call;
    call.kind = kind;
    call.state = StateOf(dc);
    dc.recording->calls.push_back(std::move(call));
    return dc.recording->calls.back();
}

// The recordings closed and not yet deleted, by handle.
struct Metafiles {
    std::map<HENHMETAFILE, std::shared_ptr<Recording>> closed;
    // Grows by 4 with each closed recording and does not go back on deletion, so a deleted
    // recording's handle is not given to the next one.
    uintptr_t next = 0x7E00;
};
// Made at first use and never freed, so it is still there while static objects are destroyed at
// exit. The callers hold the GDI lock.
Metafiles& Closed()
{
    static Metafiles* metafiles = new Metafiles;
    return *metafiles;
}

// The recording's frame onto the target rectangle.
struct Mapping {
    RECT from;
    RECT to;
    // The scale is negative when the target's right lies left of its left, which mirrors the
    // picture. A frame of no width counts as one pixel, so there is no division by zero.
    double sx() const { return static_cast<double>(to.right - to.left) / std::max<LONG>(1, from.right - from.left); }
    double sy() const { return static_cast<double>(to.bottom - to.top) / std::max<LONG>(1, from.bottom - from.top); }
    // With a frame from 0 to 100 and a target from 50 to 250 the scale is 2, and x = 30 lands on
    // 50 + 60 = 110.
    int X(int x) const { return to.left + static_cast<int>(std::lround((x - from.left) * sx())); }
    int Y(int y) const { return to.top + static_cast<int>(std::lround((y - from.top) * sy())); }
    POINT Map(POINT p) const { return POINT{X(p.x), Y(p.y)}; }
    // Each edge is mapped by itself, so boxes that share an edge still share it after rounding.
    // The result may have right < left when the target mirrors.
    RECT Map(const RECT& r) const { return RECT{X(r.left), Y(r.top), X(r.right), Y(r.bottom)}; }
};

// A bitmap object over a copy of recorded pixels, for a brush pattern or a transfer's source.
HBITMAP BitmapObject(const std::shared_ptr<Bitmap>& pixels)
{
    Object object;
    object.type = OBJ_BITMAP;
    object.value = std::make_shared<Bitmap>(*pixels);
    return reinterpret_cast<HBITMAP>(AddObject(std::move(object)));
}

// The caller deletes the brush. A pattern is first made into a bitmap object, which can go as soon
// as the brush exists.
HBRUSH MakeBrush(const Brush& brush)
{
    if (brush.style == BS_PATTERN && brush.pattern) {
        HBITMAP pattern = BitmapObject(brush.pattern);
        HBRUSH made = CreatePatternBrush(pattern);
        DeleteObject(pattern);
        return made;
    }
    LOGBRUSH logical{brush.style, brush.color, static_cast<ULONG_PTR>(brush.hatch)};
    return CreateBrushIndirect(&logical);
}

// Repeats one call: makes objects from the recorded settings, selects them into the target, draws
// with mapped coordinates, then puts the target back as it was and deletes the objects.
void PlayCall(HDC target, const RecordedCall& call, const Mapping& m)
{
    const RecordedState& s = call.state;
    // A pen has one width for both directions, so it takes the mean scale: with 2 across and 4
    // down, a width of 2 becomes 6. Any width but 0 stays at least 1, and 0, the thinnest pen at
    // any scale, is kept.
    const double scale = (std::fabs(m.sx()) + std::fabs(m.sy())) / 2;
    HPEN pen =
        CreatePen(static_cast<int>(s.pen.style),
                  s.pen.width ? std::max(1, static_cast<int>(std::lround(s.pen.width * scale))) : 0, s.pen.color);
    HBRUSH brush = MakeBrush(s.brush);
    HFONT font = nullptr;
    if (s.font) {
        LOGFONTW logical = *s.font;
        logical.lfHeight = static_cast<LONG>(std::lround(logical.lfHeight * std::fabs(m.sy())));
        logical.lfWidth = static_cast<LONG>(std::lround(logical.lfWidth * std::fabs(m.sx())));
        font = CreateFontIndirectW(&logical);
    }
    // Covers the colours, modes and current position changed below, which RestoreDC brings back.
    const int saved = SaveDC(target);
    HGDIOBJ oldPen = pen ? SelectObject(target, pen) : nullptr;
    HGDIOBJ oldBrush = brush ? SelectObject(target, brush) : nullptr;
    HGDIOBJ oldFont = font ? SelectObject(target, font) : nullptr;
    SetTextColor(target, s.textColor);
    SetBkColor(target, s.bkColor);
    SetBkMode(target, s.bkMode);
    SetTextAlign(target, s.textAlign);
    SetROP2(target, s.rop2);
    SetPolyFillMode(target, s.fillMode);

    std::vector<POINT> points;
    for (const POINT& p : call.points) points.push_back(m.Map(p));
    switch (call.kind) {
    case RecordedCall::Kind::Figure:
        switch (call.figure) {
        case FigureKind::Line:
            MoveToEx(target, points[0].x, points[0].y, nullptr);
            LineTo(target, points[1].x, points[1].y);
            break;
        case FigureKind::Polyline: Polyline(target, points.data(), static_cast<int>(points.size())); break;
        case FigureKind::Polygon: Polygon(target, points.data(), static_cast<int>(points.size())); break;
        case FigureKind::Rectangle: Rectangle(target, points[0].x, points[0].y, points[1].x, points[1].y); break;
        case FigureKind::Ellipse: Ellipse(target, points[0].x, points[0].y, points[1].x, points[1].y); break;
        }
        break;
    case RecordedCall::Kind::PatBlt: {
        const RECT r = m.Map(call.box);
        PatBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, call.rop);
        break;
    }
    case RecordedCall::Kind::Pixels: {
        const RECT r = m.Map(call.box);
        HDC source = CreateCompatibleDC(nullptr);
        HBITMAP picture = BitmapObject(call.pixels);
        HGDIOBJ oldBitmap = SelectObject(source, picture);
        // The whole bitmap is stretched onto the mapped box, so a stretch in the recorded transfer
        // and the scale of playing are done in one step. A negative width or height mirrors the
        // picture.
        StretchBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, source, 0, 0, call.pixels->width,
                   call.pixels->height, call.rop);
        // The bitmap has to leave the context before it can be deleted.
        SelectObject(source, oldBitmap);
        DeleteDC(source);
        DeleteObject(picture);
        break;
    }
    case RecordedCall::Kind::Text: {
        const RECT r = call.hasBox ? m.Map(call.box) : RECT{};
        std::vector<INT> dx;
        // Each advance is rounded by itself: 7 at a scale of 1.5 becomes 11.
        for (int d : call.dx) dx.push_back(static_cast<INT>(std::lround(d * std::fabs(m.sx()))));
        ExtTextOutW(target, points[0].x, points[0].y, call.options, call.hasBox ? &r : nullptr, call.text.c_str(),
                    static_cast<UINT>(call.text.size()), dx.empty() ? nullptr : dx.data());
        break;
    }
    case RecordedCall::Kind::Pixel: SetPixel(target, points[0].x, points[0].y, call.color); break;
    }

    // The objects made above are taken out of the target first, as a selected object must not be
    // deleted.
    if (oldFont) SelectObject(target, oldFont);
    if (oldBrush) SelectObject(target, oldBrush);
    if (oldPen) SelectObject(target, oldPen);
    RestoreDC(target, saved);
    if (font) DeleteObject(font);
    if (brush) DeleteObject(brush);
    if (pen) DeleteObject(pen);
}

}  // namespace

// Keeps a figure; false tells the caller to draw it itself. Lines, rectangles and ellipses need
// two points, which PlayCall reads without checking. Each point counts as one pixel in the bounds
// and the pen's width is left out: (2, 3) and (10, 8) give {2, 3, 11, 9}.
bool RecordFigure(Dc& dc, FigureKind kind, std::vector<POINT> devicePoints)
{
    if (!dc.recording) return false;
    RecordedCall& call = Add(dc, RecordedCall::Kind::Figure);
    call.figure = kind;
    for (const POINT& p : devicePoints) dc.recording->Grow(RECT{p.x, p.y, p.x + 1, p.y + 1});
    call.points = std::move(devicePoints);
    return true;
}

bool RecordPatBlt(Dc& dc, const RECT& deviceBox, DWORD rop)
{
    if (!dc.recording) return false;
    RecordedCall& call = Add(dc, RecordedCall::Kind::PatBlt);
    call.box = deviceBox;
    call.rop = rop;
    dc.recording->Grow(deviceBox);
    return true;
}

// The bitmap is kept as passed, so the caller must not change its pixels afterwards.
bool RecordPixels(Dc& dc, const RECT& deviceBox, std::shared_ptr<Bitmap> pixels, DWORD rop)
{
    if (!dc.recording) return false;
    RecordedCall& call = Add(dc, RecordedCall::Kind::Pixels);
    call.box = deviceBox;
    call.rop = rop;
    call.pixels = std::move(pixels);
    dc.recording->Grow(deviceBox);
    return true;
}

// The bounds take in the rectangle, if there is one, and the pixel at the text's position; the
// text itself is not measured.
bool RecordText(Dc& dc, POINT deviceAt, UINT options, const RECT* deviceRect, std::u16string text,
                std::vector<int> deviceDx)
{
    if (!dc.recording) return false;
    RecordedCall& call = Add(dc, RecordedCall::Kind::Text);
    call.points = {deviceAt};
    call.options = options;
    if (deviceRect) {
        call.box = *deviceRect;
        call.hasBox = true;
        dc.recording->Grow(*deviceRect);
    }
    call.text = std::move(text);
    call.dx = std::move(deviceDx);
    dc.recording->Grow(RECT{deviceAt.x, deviceAt.y, deviceAt.x + 1, deviceAt.y + 1});
    return true;
}

bool RecordPixel(Dc& dc, POINT deviceAt, COLORREF color)
{
    if (!dc.recording) return false;
    RecordedCall& call = Add(dc, RecordedCall::Kind::Pixel);
    call.points = {deviceAt};
    call.color = color;
    dc.recording->Grow(RECT{deviceAt.x, deviceAt.y, deviceAt.x + 1, deviceAt.y + 1});
    return true;
}

}  // namespace platform::gdi

using namespace platform::gdi;

// Opens a memory context whose `recording` makes the Record functions keep its calls. The file
// name and description are ignored, and without a reference the screen's resolution is used.
WINBASEAPI HDC CreateEnhMetaFileW(HDC reference, LPCWSTR, const RECT* frame, LPCWSTR)
{
    GdiGuard guard(GdiLock());
    if (reference && !FindDc(reference)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const int dpiX = reference ? GetDeviceCaps(reference, LOGPIXELSX) : kScreenDpi;
    const int dpiY = reference ? GetDeviceCaps(reference, LOGPIXELSY) : kScreenDpi;
    HDC dc = CreateCompatibleDC(nullptr);
    Dc* recorder = FindDc(dc);
    if (!recorder) return nullptr;
    recorder->recording = std::make_shared<Recording>();
    // Compatible bitmaps and contexts made from it are those of the colour reference device, not
    // of a fresh memory context's monochrome bitmap.
    recorder->surface = std::make_shared<Bitmap>(1, 1, 32, true);
    if (frame) {
        // 0.01 mm of the reference as its device pixels.
        auto px = [](LONG hundredths, int dpi) { return static_cast<LONG>(std::lround(hundredths * dpi / 2540.0)); };
        // An inch is 2540 units, so at 96 dpi a frame edge at 1000 falls on pixel 38 (37.8
        // rounded).
        recorder->recording->frame =
            RECT{px(frame->left, dpiX), px(frame->top, dpiY), px(frame->right, dpiX), px(frame->bottom, dpiY)};
    }
    return dc;
}

WINBASEAPI HENHMETAFILE CloseEnhMetaFile(HDC dc)
{
    GdiGuard guard(GdiLock());
    Dc* recorder = FindDc(dc);
    if (!recorder || !recorder->recording) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Taken out before DeleteDC, which ends the context; `recorder` must not be used after that.
    std::shared_ptr<Recording> recording = std::move(recorder->recording);
    DeleteDC(dc);
    // A recording with neither frame nor drawing gets a frame of one pixel, so PlayEnhMetaFile can
    // read the frame without a test.
    if (!recording->frame) recording->frame = recording->hasBounds ? recording->bounds : RECT{0, 0, 1, 1};
    Metafiles& metafiles = Closed();
    auto handle = reinterpret_cast<HENHMETAFILE>(metafiles.next);
    metafiles.next += 4;
    metafiles.closed[handle] = std::move(recording);
    return handle;
}

// Plays the calls in the order they were made, with `rect` in the target's logical units. The lock
// is recursive, so the GDI calls made while playing can take it again.
WINBASEAPI BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect)
{
    GdiGuard guard(GdiLock());
    auto found = Closed().closed.find(metafile);
    if (found == Closed().closed.end() || !FindDc(dc) || !rect) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Held while playing: a call played cannot delete it.
    const std::shared_ptr<Recording> recording = found->second;
    const Mapping mapping{*recording->frame, *rect};
    for (const RecordedCall& call : recording->calls) PlayCall(dc, call, mapping);
    return TRUE;
}

// Drops the table's hold on the recording; one being played lives on until PlayEnhMetaFile
// returns.
WINBASEAPI BOOL DeleteEnhMetaFile(HENHMETAFILE metafile)
{
    GdiGuard guard(GdiLock());
    if (Closed().closed.erase(metafile) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
