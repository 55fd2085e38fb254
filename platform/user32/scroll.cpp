// Scroll bars: the scroll bar control (SB_CTL: a range, a page and a position that SetScrollInfo
// and GetScrollInfo reach as the control's own; a click before or after the middle asks the parent
// to scroll a line, then ends the scroll) and the bars of any window with WS_HSCROLL or WS_VSCROLL,
// drawn in its frame beside the client area: arrows, a track and a thumb as long as the page is
// of the range. A press on an arrow or a page area sends the window WM_HSCROLL or WM_VSCROLL with
// the line or page code, a drag of the thumb SB_THUMBTRACK at each new position and
// SB_THUMBPOSITION at the release, and every release SB_ENDSCROLL; the wheel scrolls three lines a
// notch. The window itself moves its position (SetScrollInfo), as it decides how far a line goes.
#include <algorithm>

#include "user32/controls.h"
#include "user32/win.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

namespace platform::ui {
namespace {

struct ScrollBarState : ControlState {
    int minimum = 0;  // SBM_SETRANGE
    int maximum = 100;
    UINT page = 0;     // the part of the range one view shows (0: none given)
    int position = 0;  // SBM_SETPOS, kept inside the range less the page
};

// The last position the range allows with the page shown.
int LastPosition(const ScrollBarState& s)
{
    const long long last =
        static_cast<long long>(s.maximum) - std::max<long long>(static_cast<long long>(s.page) - 1, 0);
    return static_cast<int>(std::max<long long>(s.minimum, last));
}

int ClampPosition(const ScrollBarState& s, long long position)
{
    return static_cast<int>(std::clamp<long long>(position, s.minimum, LastPosition(s)));
}

// Arrows at both ends, the track between them and the thumb where the position lies in the range.
void ScrollBar_Paint(const Window& w, const ScrollBarState& s, HDC dc, const RECT& client, HBRUSH background)
{
    const bool vertical = (w.style & SBS_VERT) != 0;
    const UINT inactive = (w.style & WS_DISABLED) ? DFCS_INACTIVE : 0;
    const LONG length = vertical ? client.bottom : client.right;
    const LONG thickness = vertical ? client.right : client.bottom;
    const LONG arrow = std::min(thickness, length / 2);
    RECT first = vertical ? RECT{0, 0, client.right, arrow} : RECT{0, 0, arrow, client.bottom};
    RECT second = vertical ? RECT{0, client.bottom - arrow, client.right, client.bottom}
                           : RECT{client.right - arrow, 0, client.right, client.bottom};
    DrawFrameControl(dc, &first, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
    DrawFrameControl(dc, &second, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
    RECT track = vertical ? RECT{0, arrow, client.right, client.bottom - arrow}
                          : RECT{arrow, 0, client.right - arrow, client.bottom};
    FillRect(dc, &track, background);
    const LONG room = (vertical ? track.bottom - track.top : track.right - track.left) - thickness;
    if (room <= 0 || inactive) return;
    const int span = std::max(1, LastPosition(s) - s.minimum);
    const LONG at = static_cast<LONG>(static_cast<long long>(room) * (s.position - s.minimum) / span);
    RECT thumb = vertical ? RECT{0, track.top + at, client.right, track.top + at + thickness}
                          : RECT{track.left + at, 0, track.left + at + thickness, client.bottom};
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

}  // namespace

LRESULT ScrollBarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) w->state = std::make_unique<ScrollBarState>();
    auto* s = dynamic_cast<ScrollBarState*>(w->state.get());
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    bool vertical = (w->style & SBS_VERT) != 0;
    switch (message) {
    case SBM_SETPOS: {
        int old = s->position;
        s->position = ClampPosition(*s, static_cast<int>(wParam));
        if (lParam) InvalidateRect(window, nullptr, FALSE);
        return old;
    }
    case SBM_SETSCROLLINFO: {
        const auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!info || info->cbSize != sizeof(SCROLLINFO)) return 0;
        if (info->fMask & SIF_RANGE) {
            s->minimum = info->nMin;
            s->maximum = std::max(info->nMin, info->nMax);
        }
        if (info->fMask & SIF_PAGE) {
            const long long span = static_cast<long long>(s->maximum) - s->minimum + 1;
            s->page = static_cast<UINT>(std::min<long long>(info->nPage, span));
        }
        s->position = ClampPosition(*s, (info->fMask & SIF_POS) ? info->nPos : s->position);
        if (wParam) InvalidateRect(window, nullptr, FALSE);
        return s->position;
    }
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!info || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
        if (info->fMask & SIF_RANGE) {
            info->nMin = s->minimum;
            info->nMax = s->maximum;
        }
        if (info->fMask & SIF_PAGE) info->nPage = s->page;
        if (info->fMask & SIF_POS) info->nPos = s->position;
        if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->position;
        return TRUE;
    }
    case SBM_GETPOS: return s->position;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControl(window, message, wParam, WM_CTLCOLORSCROLLBAR,
                            [&](HDC dc, const RECT& client, HBRUSH background) {
                                Window* live = PeekWindowRecord(window);
                                auto* state = StateOf<ScrollBarState>(window);
                                if (live && state) ScrollBar_Paint(*live, *state, dc, client, background);
                            });
    case SBM_SETRANGE:
        s->minimum = static_cast<int>(wParam);
        s->maximum = static_cast<int>(lParam);
        s->position = ClampPosition(*s, s->position);
        return s->position;
    case SBM_GETRANGE:
        if (wParam) *reinterpret_cast<int*>(wParam) = s->minimum;
        if (lParam) *reinterpret_cast<int*>(lParam) = s->maximum;
        return 0;
    case WM_LBUTTONDOWN: {
        if (!IsWindowEnabled(window)) return 0;
        RECT client = ClientRect(*w);
        bool before = vertical ? GET_Y_LPARAM(lParam) < client.bottom / 2 : GET_X_LPARAM(lParam) < client.right / 2;
        UINT scroll = vertical ? WM_VSCROLL : WM_HSCROLL;
        SendTo(w->parent, scroll, before ? SB_LINEUP : SB_LINEDOWN, reinterpret_cast<LPARAM>(window));
        if (IsWindow(window)) SendTo(GetParent(window), scroll, SB_ENDSCROLL, reinterpret_cast<LPARAM>(window));
        return 0;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// ---- The bars of a window ----

namespace {

constexpr int kWheelLinesPerNotch = 3;  // the system's wheel setting: lines a notch scrolls
constexpr LONG kMinimumThumb = 8;       // a thumb never shrinks below this many pixels

int LastPosition(const Window::ScrollBar& b)
{
    const long long last =
        static_cast<long long>(b.maximum) - std::max<long long>(static_cast<long long>(b.page) - 1, 0);
    return static_cast<int>(std::max<long long>(b.minimum, last));
}

bool Scrollable(const Window::ScrollBar& b) { return LastPosition(b) > b.minimum; }

DWORD StyleOf(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

bool Shown(const Window& w, int bar) { return (w.style & StyleOf(bar)) != 0; }

// One drag of a bar with the mouse held, from the press to the release.
struct Tracking {
    HWND window = nullptr;
    int bar = SB_VERT;
    enum class Part { None, LineBack, PageBack, Thumb, PageForward, LineForward } part = Part::None;
    LONG grab = 0;  // where the thumb was taken, from its start
};
Tracking g_tracking;

// Where a bar lies in its window (window coordinates) and how its parts divide it.
struct BarLayout {
    RECT rect{};
    bool vertical = true;
    LONG length = 0;                       // along the bar
    LONG arrow = 0;                        // each arrow's length
    LONG thumbStart = 0, thumbLength = 0;  // from the bar's start; no thumb when the length is 0
    LONG Track() const { return length - 2 * arrow; }
};

bool Active(const Window& w, const Window::ScrollBar& b)
{
    return !(w.style & WS_DISABLED) && Scrollable(b) && (b.disabledArrows & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH;
}

BarLayout LayoutOf(const Window& w, int bar)
{
    BarLayout l;
    const LONG width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    const LONG across = GetSystemMetrics(bar == SB_VERT ? SM_CXVSCROLL : SM_CYHSCROLL);
    // The frame is what the client edge leaves besides the bars it counts.
    const LONG right = w.clientInset.right - ((w.barsInInset & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    const LONG bottom = w.clientInset.bottom - ((w.barsInInset & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    const bool both = (w.barsInInset & (WS_HSCROLL | WS_VSCROLL)) == (WS_HSCROLL | WS_VSCROLL);
    l.vertical = bar == SB_VERT;
    if (l.vertical)
        l.rect = RECT{width - right - across, w.clientInset.top, width - right,
                      height - bottom - (both ? GetSystemMetrics(SM_CYHSCROLL) : 0)};
    else
        l.rect = RECT{w.clientInset.left, height - bottom - across,
                      width - right - (both ? GetSystemMetrics(SM_CXVSCROLL) : 0), height - bottom};
    l.length = std::max<LONG>(0, l.vertical ? l.rect.bottom - l.rect.top : l.rect.right - l.rect.left);
    l.arrow = std::min(across, l.length / 2);
    const Window::ScrollBar& b = w.scrollBars[bar];
    const LONG track = l.Track();
    if (!Active(w, b) || track <= 0) return l;
    const long long range = static_cast<long long>(b.maximum) - b.minimum + 1;
    LONG thumb =
        b.page ? static_cast<LONG>(std::max<long long>(kMinimumThumb, track * static_cast<long long>(b.page) / range))
               : std::min(across, track);
    if (thumb >= track) return l;
    const bool dragging =
        g_tracking.window == w.handle && g_tracking.bar == bar && g_tracking.part == Tracking::Part::Thumb;
    const int position = dragging ? b.trackPosition : b.position;
    const long long span = std::max(1, LastPosition(b) - b.minimum);
    l.thumbLength = thumb;
    l.thumbStart = l.arrow + static_cast<LONG>((track - thumb) * static_cast<long long>(position - b.minimum) / span);
    return l;
}

Tracking::Part PartAt(const BarLayout& l, LONG along)
{
    if (along < l.arrow) return Tracking::Part::LineBack;
    if (along >= l.length - l.arrow) return Tracking::Part::LineForward;
    if (l.thumbLength == 0) return Tracking::Part::None;
    if (along < l.thumbStart) return Tracking::Part::PageBack;
    if (along >= l.thumbStart + l.thumbLength) return Tracking::Part::PageForward;
    return Tracking::Part::Thumb;
}

// A screen point in a window's own coordinates (its frame's top-left is (0, 0)).
POINT InWindow(HWND window, POINT screen)
{
    RECT box{};
    GetWindowRect(window, &box);
    return POINT{screen.x - box.left, screen.y - box.top};
}

LONG Along(const BarLayout& l, POINT at) { return l.vertical ? at.y - l.rect.top : at.x - l.rect.left; }

void PaintBar(const Window& w, int bar, HDC dc)
{
    const BarLayout l = LayoutOf(w, bar);
    const Window::ScrollBar& b = w.scrollBars[bar];
    const bool active = Active(w, b);
    const bool tracked = g_tracking.window == w.handle && g_tracking.bar == bar;
    const auto arrowState = [&](UINT disabledBit, Tracking::Part part) {
        UINT state = (!active || (b.disabledArrows & disabledBit)) ? DFCS_INACTIVE : 0;
        if (tracked && g_tracking.part == part) state |= DFCS_PUSHED;
        return state;
    };
    const RECT& r = l.rect;
    RECT back =
        l.vertical ? RECT{r.left, r.top, r.right, r.top + l.arrow} : RECT{r.left, r.top, r.left + l.arrow, r.bottom};
    RECT forward = l.vertical ? RECT{r.left, r.bottom - l.arrow, r.right, r.bottom}
                              : RECT{r.right - l.arrow, r.top, r.right, r.bottom};
    DrawFrameControl(dc, &back, DFC_SCROLL,
                     (l.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) |
                         arrowState(ESB_DISABLE_LTUP, Tracking::Part::LineBack));
    DrawFrameControl(dc, &forward, DFC_SCROLL,
                     (l.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) |
                         arrowState(ESB_DISABLE_RTDN, Tracking::Part::LineForward));
    RECT track =
        l.vertical ? RECT{r.left, back.bottom, r.right, forward.top} : RECT{back.right, r.top, forward.left, r.bottom};
    if (track.right > track.left && track.bottom > track.top) FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
    if (l.thumbLength == 0) return;
    RECT thumb = l.vertical ? RECT{r.left, r.top + l.thumbStart, r.right, r.top + l.thumbStart + l.thumbLength}
                            : RECT{r.left + l.thumbStart, r.top, r.left + l.thumbStart + l.thumbLength, r.bottom};
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

void RedrawBars(HWND window)
{
    // The queue paints a window whose frame is invalid, the frame first.
    if (Window* w = PeekWindowRecord(window)) w->frameInvalid = true;
}

void SetShown(HWND window, int bar, bool show)
{
    Window* w = PeekWindowRecord(window);
    if (!w || Shown(*w, bar) == show) return;
    if (show) w->style |= StyleOf(bar);
    else w->style &= ~StyleOf(bar);
    UpdateNonClient(window, true);
}

void Send(HWND window, int bar, WORD code, int position = 0)
{
    SendTo(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
           MAKEWPARAM(code, static_cast<WORD>(static_cast<unsigned>(position) & 0xFFFF)), 0);
}

// A press on a bar (screen point): an arrow or a page area scrolls at once, the thumb starts a drag.
void BeginTracking(HWND window, int bar, POINT screen)
{
    Window* w = PeekWindowRecord(window);
    if (!w || !Shown(*w, bar) || g_tracking.window) return;
    const BarLayout l = LayoutOf(*w, bar);
    Window::ScrollBar& b = w->scrollBars[bar];
    if (!Active(*w, b)) return;
    const LONG along = Along(l, InWindow(window, screen));
    const Tracking::Part part = PartAt(l, along);
    if (part == Tracking::Part::None) return;
    if ((part == Tracking::Part::LineBack && (b.disabledArrows & ESB_DISABLE_LTUP)) ||
        (part == Tracking::Part::LineForward && (b.disabledArrows & ESB_DISABLE_RTDN)))
        return;
    g_tracking = Tracking{window, bar, part, along - l.thumbStart};
    b.trackPosition = b.position;
    SetCapture(window);
    RedrawBars(window);
    switch (part) {
    case Tracking::Part::LineBack: Send(window, bar, SB_LINEUP); break;
    case Tracking::Part::LineForward: Send(window, bar, SB_LINEDOWN); break;
    case Tracking::Part::PageBack: Send(window, bar, SB_PAGEUP); break;
    case Tracking::Part::PageForward: Send(window, bar, SB_PAGEDOWN); break;
    default: break;  // the thumb moves with the mouse
    }
}

// The wheel: three lines a notch on the vertical bar (the horizontal one for the tilt, or when the
// window shows only that); false when no shown bar can scroll, so the parent gets the wheel.
bool Wheel(HWND window, Window& w, bool tilt, short delta)
{
    int bar = tilt ? SB_HORZ : SB_VERT;
    if (!tilt && !(Shown(w, SB_VERT) && Active(w, w.scrollBars[SB_VERT]))) bar = SB_HORZ;
    if (!Shown(w, bar) || !Active(w, w.scrollBars[bar])) return false;
    const int notches = delta / WHEEL_DELTA;
    // Away from the person (positive) scrolls up; a tilt to the right (positive) scrolls right.
    const bool forward = tilt ? notches > 0 : notches < 0;
    for (int i = 0; i < std::abs(notches) * kWheelLinesPerNotch && IsWindow(window); ++i)
        Send(window, bar, forward ? SB_LINEDOWN : SB_LINEUP);
    if (notches != 0 && IsWindow(window)) Send(window, bar, SB_ENDSCROLL);
    return true;
}

LRESULT HitTest(const Window& w, POINT screen)
{
    const POINT at = InWindow(w.handle, screen);
    const LONG width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    if (at.x < 0 || at.y < 0 || at.x >= width || at.y >= height) return HTNOWHERE;
    if (InRect(ClientRect(w), POINT{at.x - w.clientInset.left, at.y - w.clientInset.top})) return HTCLIENT;
    for (int bar : {SB_VERT, SB_HORZ})
        if (Shown(w, bar) && InRect(LayoutOf(w, bar).rect, at)) return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
    if (InRect(CaptionCloseBox(w), at)) return HTCLOSE;
    if ((w.style & WS_CAPTION) == WS_CAPTION && at.y < w.clientInset.top && at.y >= w.clientInset.left)
        return HTCAPTION;
    return HTBORDER;
}

}  // namespace

void PaintWindowScrollBars(const Window& w, HDC dc)
{
    for (int bar : {SB_HORZ, SB_VERT})
        if (w.barsInInset & StyleOf(bar)) PaintBar(w, bar, dc);
    if ((w.barsInInset & (WS_HSCROLL | WS_VSCROLL)) == (WS_HSCROLL | WS_VSCROLL)) {
        const RECT vertical = LayoutOf(w, SB_VERT).rect, horizontal = LayoutOf(w, SB_HORZ).rect;
        const RECT corner{vertical.left, horizontal.top, vertical.right, horizontal.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_3DFACE));
    }
}

bool DefaultScrollMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_NCHITTEST: result = HitTest(w, screen); return true;
    case WM_NCLBUTTONDOWN:
        if (wParam == static_cast<WPARAM>(HTVSCROLL) || wParam == static_cast<WPARAM>(HTHSCROLL))
            SendTo(w.handle, WM_SYSCOMMAND,
                   (wParam == static_cast<WPARAM>(HTVSCROLL) ? SC_VSCROLL : SC_HSCROLL) + wParam, lParam);
        return true;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_VSCROLL) BeginTracking(w.handle, SB_VERT, screen);
        else if ((wParam & 0xFFF0) == SC_HSCROLL) BeginTracking(w.handle, SB_HORZ, screen);
        return true;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (Wheel(w.handle, w, message == WM_MOUSEHWHEEL, GET_WHEEL_DELTA_WPARAM(wParam))) return true;
        if (w.style & WS_CHILD) result = SendTo(w.parent, message, wParam, lParam);
        return true;
    default: return false;
    }
}

bool ScrollBarTracking() { return g_tracking.window != nullptr; }

void ScrollBarTrackMove(POINT screen)
{
    Window* w = PeekWindowRecord(g_tracking.window);
    if (!w || g_tracking.part != Tracking::Part::Thumb) return;
    const int bar = g_tracking.bar;
    const BarLayout l = LayoutOf(*w, bar);
    Window::ScrollBar& b = w->scrollBars[bar];
    const LONG room = l.Track() - l.thumbLength;
    if (room <= 0) return;
    const LONG offset = std::clamp<LONG>(Along(l, InWindow(w->handle, screen)) - g_tracking.grab - l.arrow, 0, room);
    const long long span = LastPosition(b) - b.minimum;
    const int position = b.minimum + static_cast<int>((offset * span + room / 2) / room);
    if (position == b.trackPosition) return;
    b.trackPosition = position;
    RedrawBars(w->handle);
    Send(w->handle, bar, SB_THUMBTRACK, position);
}

void ScrollBarTrackRelease(POINT screen)
{
    ScrollBarTrackMove(screen);
    const Tracking done = g_tracking;
    g_tracking = Tracking{};
    if (GetCapture() == done.window) ReleaseCapture();
    Window* w = PeekWindowRecord(done.window);
    if (!w) return;
    RedrawBars(done.window);
    if (done.part == Tracking::Part::Thumb)
        Send(done.window, done.bar, SB_THUMBPOSITION, w->scrollBars[done.bar].trackPosition);
    if (IsWindow(done.window)) Send(done.window, done.bar, SB_ENDSCROLL);
}

int ScrollRequestPosition(WPARAM wParam, int now, int line, int page, int last)
{
    int next = now;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: next -= line; break;
    case SB_LINEDOWN: next += line; break;
    case SB_PAGEUP: next -= page; break;
    case SB_PAGEDOWN: next += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: next = HIWORD(wParam); break;
    case SB_TOP: next = 0; break;
    case SB_BOTTOM: next = last; break;
    default: return now;
    }
    return std::clamp(next, 0, std::max(last, now));
}

}  // namespace platform::ui

using platform::ui::Window;

WINBASEAPI int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw)
{
    Window* w = platform::ui::FindWindowRecord(window);
    if (!w || !info || info->cbSize != sizeof(SCROLLINFO)) return 0;
    // SB_CTL: the scroll-bar control's own range, page and position.
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageW(window, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    if (bar != SB_HORZ && bar != SB_VERT) return 0;
    Window::ScrollBar& b = w->scrollBars[bar];
    if (info->fMask & SIF_RANGE) {
        b.minimum = info->nMin;
        b.maximum = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) b.page = info->nPage;
    const long long span = static_cast<long long>(b.maximum) - b.minimum + 1;
    if (b.page > span) b.page = static_cast<UINT>(span);
    if (info->fMask & SIF_POS) b.position = info->nPos;
    b.position = std::clamp(b.position, b.minimum, platform::ui::LastPosition(b));
    const int position = b.position;
    // A bar shows while its range can scroll and goes when it cannot, unless it is to stay
    // disabled (SIF_DISABLENOSCROLL).
    if (info->fMask & (SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL)) {
        if (platform::ui::Scrollable(b)) {
            b.disabledArrows = ESB_ENABLE_BOTH;
            platform::ui::SetShown(window, bar, true);
        } else if (info->fMask & SIF_DISABLENOSCROLL) {
            b.disabledArrows = ESB_DISABLE_BOTH;
        } else {
            platform::ui::SetShown(window, bar, false);
        }
    }
    if (redraw) platform::ui::RedrawBars(window);
    return position;
}

WINBASEAPI BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info)
{
    Window* w = platform::ui::FindWindowRecord(window);
    if (!w || !info || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
    if (bar == SB_CTL) return SendMessageW(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0;
    if (bar != SB_HORZ && bar != SB_VERT) return FALSE;
    const Window::ScrollBar& b = w->scrollBars[bar];
    if (info->fMask & SIF_RANGE) {
        info->nMin = b.minimum;
        info->nMax = b.maximum;
    }
    if (info->fMask & SIF_PAGE) info->nPage = b.page;
    if (info->fMask & SIF_POS) info->nPos = b.position;
    // While the thumb is dragged the track position is where it is held; else the position.
    const bool dragging = platform::ui::g_tracking.window == window && platform::ui::g_tracking.bar == bar &&
                          platform::ui::g_tracking.part == platform::ui::Tracking::Part::Thumb;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = dragging ? b.trackPosition : b.position;
    return TRUE;
}

WINBASEAPI BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw)
{
    SCROLLINFO info{sizeof info, SIF_RANGE, minimum, maximum, 0, 0, 0};
    if (bar == SB_CTL) {
        SendMessageW(window, SBM_SETRANGE, static_cast<WPARAM>(minimum), maximum);
        return TRUE;
    }
    if (!platform::ui::FindWindowRecord(window)) return FALSE;
    SetScrollInfo(window, bar, &info, redraw);
    return TRUE;
}

WINBASEAPI int SetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    const int old = GetScrollPos(window, bar);
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(window, bar, &info, redraw);
    return old;
}

WINBASEAPI BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum)
{
    SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
    const BOOL ok = GetScrollInfo(window, bar, &info);
    if (minimum) *minimum = ok ? info.nMin : 0;
    if (maximum) *maximum = ok ? info.nMax : 0;
    return ok;
}

WINBASEAPI int GetScrollPos(HWND window, int bar)
{
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

WINBASEAPI BOOL ShowScrollBar(HWND window, int bar, BOOL show)
{
    if (!platform::ui::FindWindowRecord(window)) return FALSE;
    if (bar == SB_CTL) {
        ShowWindow(window, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    if (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH) return FALSE;
    if (bar == SB_HORZ || bar == SB_BOTH) platform::ui::SetShown(window, SB_HORZ, show != FALSE);
    if (bar == SB_VERT || bar == SB_BOTH) platform::ui::SetShown(window, SB_VERT, show != FALSE);
    return TRUE;
}

WINBASEAPI BOOL EnableScrollBar(HWND window, int bar, UINT arrows)
{
    Window* w = platform::ui::FindWindowRecord(window);
    if (!w) return FALSE;
    if (bar == SB_CTL) {
        EnableWindow(window, (arrows & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH);
        return TRUE;
    }
    if (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH) return FALSE;
    for (int one : {SB_HORZ, SB_VERT})
        if (bar == one || bar == SB_BOTH) w->scrollBars[one].disabledArrows = arrows & ESB_DISABLE_BOTH;
    platform::ui::RedrawBars(window);
    return TRUE;
}
