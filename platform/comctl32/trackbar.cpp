// Track bars: a position in a range; clicks and keys move it by a page or a line and report
// WM_HSCROLL (WM_VSCROLL for TBS_VERT) to the parent, ending with TB_ENDTRACK.
#include <algorithm>

#include "user32/controls.h"
#include "user32/win.h"
#include "win/commctrl.h"

namespace platform::ui {
namespace {

struct TrackBarState : ControlState {
    int minimum = 0;   // TBM_SETRANGE
    int maximum = 100;
    int position = 0;
    int line = 1;      // TBM_SETLINESIZE
    int page = 20;     // TBM_SETPAGESIZE
};

void TrackBar_Move(HWND window, TrackBarState& s, int to, WORD code)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return;
    to = std::clamp(to, s.minimum, std::max(s.minimum, s.maximum));
    UINT scroll = (w->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    HWND parent = w->parent;
    if (to != s.position) {
        s.position = to;
        InvalidateRect(window, nullptr, FALSE);
        SendTo(parent, scroll, MAKEWPARAM(code, static_cast<WORD>(s.position)), reinterpret_cast<LPARAM>(window));
    }
    if (IsWindow(window)) SendTo(parent, scroll, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(window));
}

}  // namespace

LRESULT TrackBarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) w->state = std::make_unique<TrackBarState>();
    auto* s = dynamic_cast<TrackBarState*>(w->state.get());
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case TBM_GETPOS: return s->position;
    case TBM_SETPOS:
        s->position = std::clamp(static_cast<int>(lParam), s->minimum, std::max(s->minimum, s->maximum));
        if (wParam) InvalidateRect(window, nullptr, FALSE);
        return 0;
    case TBM_SETRANGE:
        s->minimum = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        s->maximum = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        s->position = std::clamp(s->position, s->minimum, std::max(s->minimum, s->maximum));
        return 0;
    case TBM_SETRANGEMIN: s->minimum = static_cast<int>(lParam); s->position = std::max(s->position, s->minimum); return 0;
    case TBM_SETRANGEMAX: s->maximum = static_cast<int>(lParam); s->position = std::min(s->position, s->maximum); return 0;
    case TBM_GETRANGEMIN: return s->minimum;
    case TBM_GETRANGEMAX: return s->maximum;
    case TBM_SETLINESIZE: { int old = s->line; s->line = static_cast<int>(lParam); return old; }
    case TBM_GETLINESIZE: return s->line;
    case TBM_SETPAGESIZE: { int old = s->page; s->page = static_cast<int>(lParam); return old; }
    case TBM_GETPAGESIZE: return s->page;
    case WM_LBUTTONDOWN: {
        if (!IsWindowEnabled(window)) return 0;
        SetFocus(window);
        // Before or after the thumb, as the position divides the control.
        RECT client = ClientRect(*w);
        bool vertical = (w->style & TBS_VERT) != 0;
        LONG length = std::max<LONG>(1, vertical ? client.bottom : client.right);
        LONG at = vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        long long span = std::max(1, s->maximum - s->minimum);
        LONG thumb = static_cast<LONG>((s->position - s->minimum) * length / span);
        if (at < thumb)
            TrackBar_Move(window, *s, s->position - s->page, TB_PAGEUP);
        else if (at > thumb)
            TrackBar_Move(window, *s, s->position + s->page, TB_PAGEDOWN);
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT: case VK_UP: TrackBar_Move(window, *s, s->position - s->line, TB_LINEUP); return 0;
        case VK_RIGHT: case VK_DOWN: TrackBar_Move(window, *s, s->position + s->line, TB_LINEDOWN); return 0;
        case VK_PRIOR: TrackBar_Move(window, *s, s->position - s->page, TB_PAGEUP); return 0;
        case VK_NEXT: TrackBar_Move(window, *s, s->position + s->page, TB_PAGEDOWN); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
        }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui
