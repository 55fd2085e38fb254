// Scroll bar controls: a range and a position; a click before or after the middle asks the
// parent to scroll a line (WM_VSCROLL or WM_HSCROLL with the control), then ends the scroll.
#include <algorithm>

#include "user32/controls.h"
#include "user32/win.h"

namespace platform::ui {
namespace {

struct ScrollBarState : ControlState {
    int minimum = 0;   // SBM_SETRANGE
    int maximum = 100;
    int position = 0;  // SBM_SETPOS, kept inside the range
};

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
        s->position = std::clamp(static_cast<int>(wParam), s->minimum, std::max(s->minimum, s->maximum));
        if (lParam) InvalidateRect(window, nullptr, FALSE);
        return old;
    }
    case SBM_GETPOS: return s->position;
    case SBM_SETRANGE:
        s->minimum = static_cast<int>(wParam);
        s->maximum = static_cast<int>(lParam);
        s->position = std::clamp(s->position, s->minimum, std::max(s->minimum, s->maximum));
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
