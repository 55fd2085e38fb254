// Painting: every top-level window has pixels of its own, and a window's device contexts draw
// into its top-level window's pixels at its place, clipped to it and to its visible children.
// Invalidation marks what needs painting; the queue gives WM_PAINT to the visible windows that
// need it when nothing else is waiting, parents before children, unless nothing will look at the
// pixels (SetPixelsWanted): then what needs painting waits until something will. A window's
// pixels are made when something first draws into them or reads them, not for a context that
// only measures text. The default handling paints
// frames and captions (WM_NCPAINT), backgrounds (WM_ERASEBKGND), the colours of controls
// (WM_CTLCOLOR*) and whole windows into another context (WM_PRINT).
#include <algorithm>

#include "gdi32/surface_dc.h"
#include "sandbox/sandbox.h"
#include "user32/win.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

namespace platform::ui {
namespace {

Window* TopLevel(Window* w)
{
    while (w && (w->style & WS_CHILD)) w = PeekWindowRecord(w->parent);
    return w;
}

// Visible with every ancestor.
bool Showing(const Window* w)
{
    for (; w; w = (w->style & WS_CHILD) ? PeekWindowRecord(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// False while nothing will look at the windows' pixels (SetPixelsWanted).
bool& PixelsWanted()
{
    static bool* wanted = [] {
        auto* made = new bool(true);
        OnSandboxReset([made] { *made = true; });
        return made;
    }();
    return *wanted;
}

std::shared_ptr<gdi::PixelSurface> SurfaceOf(Window& top)
{
    const int width = std::max<LONG>(1, Width(top.rect));
    const int height = std::max<LONG>(1, Height(top.rect));
    if (!top.surface) top.surface = gdi::MakePixelSurface(width, height, GetSysColor(COLOR_3DFACE));
    else if (gdi::SurfaceWidth(*top.surface) != width || gdi::SurfaceHeight(*top.surface) != height)
        gdi::ResizePixelSurface(*top.surface, width, height, GetSysColor(COLOR_3DFACE));
    return top.surface;
}

// Top-left of a window (its frame) in screen coordinates.
POINT WindowOrigin(const Window& w)
{
    POINT p{w.rect.left, w.rect.top};
    if (w.style & WS_CHILD) {
        if (Window* parent = PeekWindowRecord(w.parent)) {
            POINT o = ClientOrigin(*parent);
            p.x += o.x;
            p.y += o.y;
        }
    }
    return p;
}

RECT Intersection(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// A context over `w`'s client area (client) or whole window, in its top-level window's pixels:
// clipped to the window, to its ancestors' client areas, to `part` (window or client
// coordinates, as the context's origin) when given, and leaving out its visible children when it
// clips them (WS_CLIPCHILDREN); otherwise it draws under them, and they paint after it.
HDC AreaDC(Window& w, bool client, const RECT* part)
{
    Window* top = TopLevel(&w);
    if (!top) return nullptr;
    const POINT topOrigin{top->rect.left, top->rect.top};
    POINT origin = client ? ClientOrigin(w) : WindowOrigin(w);
    origin.x -= topOrigin.x;
    origin.y -= topOrigin.y;
    const RECT area = client ? ClientRect(w) : RECT{0, 0, Width(w.rect), Height(w.rect)};
    RECT clip{origin.x + area.left, origin.y + area.top, origin.x + area.right, origin.y + area.bottom};
    if (part)
        clip = Intersection(
            clip, RECT{origin.x + part->left, origin.y + part->top, origin.x + part->right, origin.y + part->bottom});
    for (Window* a = (w.style & WS_CHILD) ? PeekWindowRecord(w.parent) : nullptr; a;
         a = (a->style & WS_CHILD) ? PeekWindowRecord(a->parent) : nullptr) {
        POINT o = ClientOrigin(*a);
        RECT c = ClientRect(*a);
        clip = Intersection(clip, RECT{o.x - topOrigin.x, o.y - topOrigin.y, o.x - topOrigin.x + c.right,
                                       o.y - topOrigin.y + c.bottom});
    }
    const HWND topHandle = top->handle;
    HDC dc = gdi::CreateSurfaceDC(
        [topHandle]() -> std::shared_ptr<gdi::PixelSurface> {
            Window* live = PeekWindowRecord(topHandle);
            return live ? SurfaceOf(*live) : nullptr;
        },
        origin, clip);
    if (!dc) return nullptr;
    if (!(w.style & WS_CLIPCHILDREN)) return dc;
    const LONG dx = client ? 0 : w.clientInset.left, dy = client ? 0 : w.clientInset.top;
    for (HWND child : w.children) {
        Window* c = PeekWindowRecord(child);
        if (c && (c->style & WS_VISIBLE) && (c->style & WS_CHILD))
            ExcludeClipRect(dc, c->rect.left + dx, c->rect.top + dy, c->rect.right + dx, c->rect.bottom + dy);
    }
    return dc;
}

// The frame of a window at (0, 0) of `dc`: the dialog frame and caption of a top-level window,
// the border or edges of a control.
void PaintFrame(const Window& w, HDC dc)
{
    RECT r{0, 0, Width(w.rect), Height(w.rect)};
    const bool dialogFrame = (w.style & (WS_DLGFRAME | WS_THICKFRAME)) || (w.exStyle & WS_EX_DLGMODALFRAME);
    if (dialogFrame) {
        // The face under the whole frame, around the client area, before its edges go on.
        const RECT& in = w.clientInset;
        HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
        const RECT strips[] = {{0, 0, r.right, in.top},
                               {0, r.bottom - in.bottom, r.right, r.bottom},
                               {0, in.top, in.left, r.bottom - in.bottom},
                               {r.right - in.right, in.top, r.right, r.bottom - in.bottom}};
        for (const RECT& strip : strips) FillRect(dc, &strip, face);
    }
    if (!(w.style & WS_CHILD) && dialogFrame) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        if (w.style & WS_THICKFRAME) InflateRect(&r, -1, -1);
    } else if (w.style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush((w.style & WS_CHILD) ? COLOR_3DSHADOW : COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (w.exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (w.exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    PaintWindowScrollBars(w, dc);
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
        const int edge = w.clientInset.left;
        RECT caption{edge, edge, Width(w.rect) - edge, w.clientInset.top};
        FillRect(dc, &caption, GetSysColorBrush(COLOR_ACTIVECAPTION));
        const int saved = SaveDC(dc);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        LOGFONTW font{};
        font.lfHeight = -12;
        font.lfWeight = FW_BOLD;
        const char16_t face[] = u"MS Shell Dlg";
        std::copy(std::begin(face), std::end(face), font.lfFaceName);
        HFONT bold = CreateFontIndirectW(&font);
        SelectObject(dc, bold);
        RECT text = caption;
        text.left += 5;
        if (w.style & WS_SYSMENU) text.right -= Height(caption);
        DrawTextW(dc, w.text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        RestoreDC(dc, saved);
        DeleteObject(bold);
        if (w.style & WS_SYSMENU) {
            RECT close = CaptionCloseBox(w);
            DrawFrameControl(dc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        }
    }
}

bool HasFrame(const Window& w)
{
    return w.clientInset.left || w.clientInset.top || w.clientInset.right || w.clientInset.bottom;
}

HWND FindInvalid(Window& w, bool visibleSoFar)
{
    if (!visibleSoFar || !(w.style & WS_VISIBLE)) return nullptr;
    if (w.invalid || (w.frameInvalid && HasFrame(w))) return w.handle;
    const std::vector<HWND> children = w.children;
    for (HWND child : children)
        if (Window* c = PeekWindowRecord(child); c && (c->style & WS_CHILD))
            if (HWND found = FindInvalid(*c, true)) return found;
    return nullptr;
}

void SetInvalid(Window& w, const RECT* rect, bool erase)
{
    const RECT client = ClientRect(w);
    RECT r = rect ? Intersection(*rect, client) : client;
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (!w.invalid) {
        w.invalidRect = r;
    } else {
        w.invalidRect.left = std::min(w.invalidRect.left, r.left);
        w.invalidRect.top = std::min(w.invalidRect.top, r.top);
        w.invalidRect.right = std::max(w.invalidRect.right, r.right);
        w.invalidRect.bottom = std::max(w.invalidRect.bottom, r.bottom);
    }
    w.invalid = true;
    if (erase) w.eraseBackground = true;
    // A window that does not clip its children paints under them: the children it covers paint
    // again after it.
    if (w.style & WS_CLIPCHILDREN) return;
    for (HWND child : w.children) {
        Window* c = PeekWindowRecord(child);
        if (!c || !(c->style & WS_CHILD) || !(c->style & WS_VISIBLE)) continue;
        const RECT covered = Intersection(r, c->rect);
        if (covered.right <= covered.left || covered.bottom <= covered.top) continue;
        RECT inChild{covered.left - c->rect.left - c->clientInset.left, covered.top - c->rect.top - c->clientInset.top,
                     covered.right - c->rect.left - c->clientInset.left,
                     covered.bottom - c->rect.top - c->clientInset.top};
        c->frameInvalid = true;
        SetInvalid(*c, &inChild, true);
    }
}

// The clients of a window and its descendants, all to be painted again; their frames too with
// `frames`.
void SetInvalidTree(Window& w, bool erase, bool frames = false)
{
    if (frames) w.frameInvalid = true;
    SetInvalid(w, nullptr, erase);
    for (HWND child : w.children)
        if (Window* c = PeekWindowRecord(child); c && (c->style & WS_CHILD)) SetInvalidTree(*c, erase, frames);
}

void Validate(Window& w, const RECT* rect)
{
    if (!w.invalid) return;
    if (rect) {
        const RECT& v = w.invalidRect;
        // Only a rectangle that covers what is invalid validates it; the rest stays invalid.
        if (!(rect->left <= v.left && rect->top <= v.top && rect->right >= v.right && rect->bottom >= v.bottom)) return;
    }
    w.invalid = false;
    w.eraseBackground = false;
}

// Sends WM_PAINT to a window and its descendants that need painting, parents first.
void PaintNow(HWND window, bool children)
{
    Window* w = PeekWindowRecord(window);
    if (!w || !Showing(w) || !PixelsWanted()) return;
    if (w->invalid || (w->frameInvalid && HasFrame(*w))) {
        Deliver(*w, WM_PAINT, 0, 0, Delivery::Sent);
        FinishPaintMessage(window);
    }
    if (!children || !(w = PeekWindowRecord(window))) return;
    const std::vector<HWND> list = w->children;
    for (HWND child : list)
        if (Window* c = PeekWindowRecord(child); c && (c->style & WS_CHILD)) PaintNow(child, true);
}

HBRUSH DefaultControlBrush(UINT colorMessage)
{
    switch (colorMessage) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: return GetSysColorBrush(COLOR_WINDOW);
    case WM_CTLCOLORSCROLLBAR: return GetSysColorBrush(COLOR_SCROLLBAR);
    default: return GetSysColorBrush(COLOR_3DFACE);
    }
}

// WM_PRINT: the frame, background, client and children of a window into `dc`, whose (0, 0)
// is the window's top-left.
void PrintWindow(Window& w, HDC dc, LPARAM flags)
{
    const HWND handle = w.handle;
    if ((flags & PRF_CHECKVISIBLE) && !(w.style & WS_VISIBLE)) return;
    const int saved = SaveDC(dc);
    if (flags & PRF_NONCLIENT) PaintFrame(w, dc);
    OffsetViewportOrgEx(dc, w.clientInset.left, w.clientInset.top, nullptr);
    const RECT client = ClientRect(w);
    IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    if (flags & PRF_ERASEBKGND) SendTo(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (flags & PRF_CLIENT) SendTo(handle, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
    Window* live = PeekWindowRecord(handle);
    if ((flags & PRF_CHILDREN) && live) {
        const std::vector<HWND> children = live->children;
        for (HWND child : children) {
            Window* c = PeekWindowRecord(child);
            if (!c || !(c->style & WS_CHILD) || !(c->style & WS_VISIBLE)) continue;
            const int inner = SaveDC(dc);
            OffsetViewportOrgEx(dc, c->rect.left, c->rect.top, nullptr);
            IntersectClipRect(dc, 0, 0, Width(c->rect), Height(c->rect));
            SendTo(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags | PRF_CHECKVISIBLE);
            RestoreDC(dc, inner);
        }
    }
    RestoreDC(dc, saved);
}

// The brush and text colours a parent gives a control through `colorMessage`, or the default ones.
// A popup control asks its owner, as GetParent names it: a combo's dropped list asks its combo,
// which passes the question on to its own parent.
HBRUSH ControlColors(HWND control, HDC dc, UINT colorMessage)
{
    Window* w = PeekWindowRecord(control);
    HBRUSH brush = nullptr;
    if (w && w->parent && colorMessage)
        brush = reinterpret_cast<HBRUSH>(
            SendTo(w->parent, colorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    if (!brush) {
        LRESULT ignored = 0;
        if (w)
            DefaultPaintMessage(*w, colorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control),
                                ignored);
        brush = DefaultControlBrush(colorMessage);
    }
    return brush;
}

}  // namespace

RECT CaptionCloseBox(const Window& w)
{
    if ((w.style & WS_CAPTION) != WS_CAPTION || !(w.style & WS_SYSMENU)) return RECT{};
    const int edge = w.clientInset.left;
    const RECT caption{edge, edge, Width(w.rect) - edge, w.clientInset.top};
    return RECT{caption.right - Height(caption) + 2, caption.top + 2, caption.right - 2, caption.bottom - 2};
}

HWND NextWindowToPaint(HWND filter)
{
    if (!PixelsWanted()) return nullptr;
    if (filter) {
        Window* w = PeekWindowRecord(filter);
        return w && Showing(w) ? FindInvalid(*w, true) : nullptr;
    }
    for (HWND top : TopLevelWindows())
        if (Window* w = PeekWindowRecord(top))
            if (HWND found = FindInvalid(*w, true)) return found;
    return nullptr;
}

void FinishPaintMessage(HWND window)
{
    // A procedure that answered WM_PAINT without BeginPaint would be given it again for ever.
    if (Window* w = PeekWindowRecord(window)) {
        w->invalid = false;
        w->eraseBackground = false;
        w->frameInvalid = false;
    }
}

LRESULT PaintControl(HWND window, UINT message, WPARAM wParam, UINT colorMessage,
                     const std::function<void(HDC dc, const RECT& client, HBRUSH background)>& draw)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    PAINTSTRUCT paint{};
    HDC dc = nullptr;
    int saved = 0;
    if (message == WM_PAINT) {
        dc = BeginPaint(window, &paint);
    } else {
        dc = reinterpret_cast<HDC>(wParam);
        saved = SaveDC(dc);
    }
    if (!dc) return 0;
    if ((w = PeekWindowRecord(window)) && w->font) SelectObject(dc, w->font);
    SetBkMode(dc, TRANSPARENT);
    HBRUSH background = ControlColors(window, dc, colorMessage);
    if ((w = PeekWindowRecord(window))) {
        const RECT client = ClientRect(*w);
        draw(dc, client, background);
    }
    if (message == WM_PAINT) EndPaint(window, &paint);
    else RestoreDC(dc, saved);
    return 0;
}

bool DefaultPaintMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    HDC dc = reinterpret_cast<HDC>(wParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        BeginPaint(w.handle, &paint);
        EndPaint(w.handle, &paint);
        return true;
    }
    case WM_NCPAINT: {
        if (!HasFrame(w)) return true;
        HDC frame = GetWindowDC(w.handle);
        if (!frame) return true;
        PaintFrame(w, frame);
        ReleaseDC(w.handle, frame);
        return true;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = w.windowClass ? w.windowClass->background : nullptr;
        if (!brush || !dc) return true;
        RECT client = ClientRect(w);
        FillRect(dc, &client, brush);
        result = 1;
        return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        if (dc) {
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
            SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
        }
        result = reinterpret_cast<LRESULT>(DefaultControlBrush(message));
        return true;
    case WM_PRINT:
        if (dc) PrintWindow(w, dc, lParam);
        return true;
    default: return false;
    }
}

bool FontBaseUnits(HFONT font, int& x, int& y)
{
    if (!font) return false;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    SIZE size{};
    static const char16_t letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const bool ok =
        GetTextMetricsW(dc, &metrics) && GetTextExtentPoint32W(dc, letters, 52, &size) && metrics.tmHeight > 0;
    if (ok) {
        x = (size.cx / 26 + 1) / 2;
        y = metrics.tmHeight;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return ok && x > 0;
}

}  // namespace platform::ui

namespace platform {

void SetPixelsWanted(bool wanted)
{
    bool& now = ui::PixelsWanted();
    if (now == wanted) return;
    now = wanted;
    // What procedures drew outside WM_PAINT meanwhile went into surfaces nobody kept up: every
    // window paints itself whole again.
    if (wanted)
        for (HWND top : ui::TopLevelWindows())
            if (ui::Window* w = ui::PeekWindowRecord(top)) ui::SetInvalidTree(*w, true, true);
}

}  // namespace platform

using platform::ui::FindWindowRecord;
using platform::ui::PeekWindowRecord;
using platform::ui::Window;

WINBASEAPI BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    if (!window) {
        // The whole screen: every top-level window.
        for (HWND top : platform::ui::TopLevelWindows())
            if (Window* w = PeekWindowRecord(top)) platform::ui::SetInvalid(*w, nullptr, erase != FALSE);
        return TRUE;
    }
    Window* w = FindWindowRecord(window);
    if (!w) return FALSE;
    platform::ui::SetInvalid(*w, rect, erase != FALSE);
    return TRUE;
}

WINBASEAPI BOOL ValidateRect(HWND window, const RECT* rect)
{
    Window* w = FindWindowRecord(window);
    if (!w) return FALSE;
    platform::ui::Validate(*w, rect);
    return TRUE;
}

WINBASEAPI BOOL GetUpdateRect(HWND window, RECT* rect, BOOL)
{
    Window* w = FindWindowRecord(window);
    if (!w) return FALSE;
    if (rect) *rect = w->invalid ? w->invalidRect : RECT{0, 0, 0, 0};
    return w->invalid ? TRUE : FALSE;
}

WINBASEAPI BOOL UpdateWindow(HWND window)
{
    if (!FindWindowRecord(window)) return FALSE;
    platform::ui::PaintNow(window, true);
    return TRUE;
}

WINBASEAPI BOOL RedrawWindow(HWND window, const RECT* rect, void*, UINT flags)
{
    Window* w = FindWindowRecord(window);
    if (!w) return FALSE;
    const bool children = (flags & RDW_ALLCHILDREN) != 0;
    if (flags & RDW_FRAME) w->frameInvalid = true;
    if (flags & RDW_INVALIDATE) {
        const bool erase = (flags & RDW_ERASE) != 0;
        if (children && !rect) platform::ui::SetInvalidTree(*w, erase);
        else platform::ui::SetInvalid(*w, rect, erase);
    } else if (flags & RDW_VALIDATE) {
        platform::ui::Validate(*w, rect);
        if (flags & RDW_NOFRAME) w->frameInvalid = false;
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) platform::ui::PaintNow(window, !(flags & RDW_NOCHILDREN));
    return TRUE;
}

WINBASEAPI HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    Window* w = FindWindowRecord(window);
    if (!w || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    if (w->frameInvalid) {
        w->frameInvalid = false;
        platform::ui::Deliver(*w, WM_NCPAINT, 1, 0, platform::Delivery::Sent);
        if (!(w = PeekWindowRecord(window))) return nullptr;
    }
    const bool erase = w->eraseBackground;
    paint->rcPaint = w->invalid ? w->invalidRect : RECT{0, 0, 0, 0};
    w->invalid = false;
    w->eraseBackground = false;
    HDC dc = platform::ui::AreaDC(*w, true, &paint->rcPaint);
    paint->hdc = dc;
    if (dc && erase)
        paint->fErase = platform::ui::SendTo(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

WINBASEAPI BOOL EndPaint(HWND, const PAINTSTRUCT* paint)
{
    if (paint && paint->hdc) platform::gdi::ReleaseSurfaceDC(paint->hdc);
    return TRUE;
}

WINBASEAPI HDC GetDC(HWND window)
{
    Window* w = FindWindowRecord(window);
    return w ? platform::ui::AreaDC(*w, true, nullptr) : nullptr;
}

WINBASEAPI HDC GetWindowDC(HWND window)
{
    Window* w = FindWindowRecord(window);
    return w ? platform::ui::AreaDC(*w, false, nullptr) : nullptr;
}

WINBASEAPI int ReleaseDC(HWND, HDC dc) { return dc && platform::gdi::ReleaseSurfaceDC(dc) ? 1 : 0; }
