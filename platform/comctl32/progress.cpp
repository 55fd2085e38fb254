// Progress bars: a position inside a range, moved by messages only.
#include <algorithm>

#include "user32/controls.h"
#include "user32/win.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

namespace platform::ui {
namespace {

struct ProgressState : ControlState {
    int low = 0;  // PBM_SETRANGE
    int high = 100;
    int position = 0;
    int step = 10;               // PBM_SETSTEP
    COLORREF bar = CLR_DEFAULT;  // PBM_SETBARCOLOR
};

int Clamp(const ProgressState& s, long long v)
{
    return static_cast<int>(std::clamp<long long>(v, s.low, std::max(s.low, s.high)));
}

// The sunken box with the done part filled from the left (from the bottom when vertical).
void Progress_Paint(const Window& w, const ProgressState& s, HDC dc, const RECT& client)
{
    RECT box = client;
    DrawEdge(dc, &box, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    FillRect(dc, &box, GetSysColorBrush(COLOR_3DFACE));
    const int span = s.high - s.low;
    if (span <= 0) return;
    const long long done = std::clamp(s.position - s.low, 0, span);
    RECT bar = box;
    if (w.style & PBS_VERTICAL) bar.top = bar.bottom - static_cast<LONG>((bar.bottom - bar.top) * done / span);
    else bar.right = bar.left + static_cast<LONG>((bar.right - bar.left) * done / span);
    if (s.bar == CLR_DEFAULT) {
        FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
        return;
    }
    HBRUSH brush = CreateSolidBrush(s.bar);
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
}

}  // namespace

LRESULT ProgressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) w->state = std::make_unique<ProgressState>();
    auto* s = dynamic_cast<ProgressState*>(w->state.get());
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    int old = s->position;
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControl(window, message, wParam, 0, [&](HDC dc, const RECT& client, HBRUSH) {
            Window* live = PeekWindowRecord(window);
            auto* state = StateOf<ProgressState>(window);
            if (live && state) Progress_Paint(*live, *state, dc, client);
        });
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        LRESULT previous = MAKELONG(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
        if (message == PBM_SETRANGE) {
            s->low = LOWORD(static_cast<DWORD_PTR>(lParam));
            s->high = HIWORD(static_cast<DWORD_PTR>(lParam));
        } else {
            s->low = static_cast<int>(wParam);
            s->high = static_cast<int>(lParam);
        }
        s->position = Clamp(*s, s->position);
        InvalidateRect(window, nullptr, TRUE);
        return previous;
    }
    case PBM_GETRANGE:
        if (lParam) {
            auto* range = reinterpret_cast<int*>(lParam);
            range[0] = s->low;
            range[1] = s->high;
        }
        return wParam ? s->low : s->high;
    case PBM_SETPOS: s->position = Clamp(*s, static_cast<int>(wParam)); break;
    case PBM_DELTAPOS: s->position = Clamp(*s, static_cast<long long>(s->position) + static_cast<int>(wParam)); break;
    case PBM_SETSTEP: {
        int previous = s->step;
        s->step = static_cast<int>(wParam);
        return previous;
    }
    case PBM_STEPIT: {
        long long next = static_cast<long long>(s->position) + s->step;
        // Stepping past the end starts again from the beginning.
        s->position = next > s->high ? s->low + static_cast<int>((next - s->high) % std::max(1, s->high - s->low))
                                     : Clamp(*s, next);
        break;
    }
    case PBM_GETPOS: return s->position;
    case PBM_SETBARCOLOR: {
        const COLORREF previous = s->bar;
        s->bar = static_cast<COLORREF>(lParam);
        InvalidateRect(window, nullptr, TRUE);
        return previous;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
    if (old != s->position) InvalidateRect(window, nullptr, TRUE);
    return old;
}

}  // namespace platform::ui
