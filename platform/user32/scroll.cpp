// Scroll bar controls: a range, a page and a position (SetScrollInfo and GetScrollInfo with SB_CTL
// reach them as the control's own scroll information); a click before or after the middle asks
// the parent to scroll a line (WM_VSCROLL or WM_HSCROLL with the control), then ends the scroll.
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
    const long long last =
        std::max<long long>(b.minimum, b.maximum - std::max<long long>(static_cast<long long>(b.page) - 1, 0));
    b.position = static_cast<int>(std::clamp<long long>(b.position, b.minimum, last));
    if (redraw) InvalidateRect(window, nullptr, FALSE);
    return b.position;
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
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b.position;
    return TRUE;
}
