// Track bars: a position in a range; clicks and keys move it by a page or a line and report
// WM_HSCROLL (WM_VSCROLL for TBS_VERT) to the parent, ending with TB_ENDTRACK. The parent may
// draw the whole control or its parts itself (custom draw). A dotted frame marks the focus.
#include <algorithm>

#include "user32/controls.h"
#include "user32/win.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

namespace platform::ui {
namespace {

struct TrackBarState : ControlState {
    int minimum = 0;  // TBM_SETRANGE
    int maximum = 100;
    int position = 0;
    int line = 1;          // TBM_SETLINESIZE
    int page = 20;         // TBM_SETPAGESIZE
    int ticFrequency = 1;  // TBM_SETTICFREQ: with TBS_AUTOTICKS a tick at every so many positions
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

constexpr LONG kMargin = 8;  // from each end of the control to the ends of the channel

// The thumb where the position lies in the range: 11 pixels along the control, 18 across.
RECT TrackBar_Thumb(const Window& w, const TrackBarState& s, const RECT& client)
{
    constexpr LONG kThumb = 11;
    const bool vertical = (w.style & TBS_VERT) != 0;
    const LONG length = vertical ? client.bottom : client.right;
    const LONG middle = std::min<LONG>((vertical ? client.right : client.bottom) / 2, 12);
    const LONG room = length - 2 * kMargin;
    const int span = std::max(1, s.maximum - s.minimum);
    const LONG at = kMargin + static_cast<LONG>(static_cast<long long>(room) * (s.position - s.minimum) / span);
    return vertical ? RECT{middle - 9, at - kThumb / 2, middle + 9, at + kThumb / 2 + 1}
                    : RECT{at - kThumb / 2, middle - 9, at + kThumb / 2 + 1, middle + 9};
}

// Asks the parent at one stage of custom draw; the drawing context is the track bar's again after.
LRESULT TrackBar_CustomDraw(HWND window, NMCUSTOMDRAW& draw, DWORD stage, DWORD_PTR part, const RECT& area)
{
    draw.hdr.code = NM_CUSTOMDRAW;
    draw.dwDrawStage = stage;
    draw.dwItemSpec = part;
    draw.rc = area;
    const int saved = SaveDC(draw.hdc);
    const LRESULT answer = NotifyParent(window, draw.hdr);
    RestoreDC(draw.hdc, saved);
    return answer;
}

// The channel along the control, a tick at each end, and the thumb where the position lies in
// the range. The parent is offered custom draw of the whole and, when it asks, of each part
// (channel, tics, thumb, in the order they are painted).
void TrackBar_Paint(HWND window, const Window& w, const TrackBarState& s, HDC dc, const RECT& client, HBRUSH background)
{
    const bool vertical = (w.style & TBS_VERT) != 0;
    const LONG length = vertical ? client.bottom : client.right;
    const LONG middle = std::min<LONG>((vertical ? client.right : client.bottom) / 2, 12);
    const RECT channel = vertical ? RECT{middle - 2, kMargin, middle + 2, length - kMargin}
                                  : RECT{kMargin, middle - 2, length - kMargin, middle + 2};
    const RECT thumb = TrackBar_Thumb(w, s, client);
    const RECT tics = vertical ? RECT{middle + 11, kMargin, middle + 15, length - kMargin}
                               : RECT{kMargin, middle + 11, length - kMargin, middle + 15};
    NMCUSTOMDRAW draw{};
    draw.hdc = dc;
    draw.uItemState = (GetFocus() == window ? CDIS_FOCUS : 0u) | ((w.style & WS_DISABLED) ? CDIS_DISABLED : 0u);
    const LRESULT whole = TrackBar_CustomDraw(window, draw, CDDS_PREPAINT, 0, client);
    if (whole & CDRF_SKIPDEFAULT) return;
    FillRect(dc, &client, background);
    struct Part {
        DWORD_PTR spec;
        RECT area;
    };
    const Part parts[] = {{TBCD_CHANNEL, channel}, {TBCD_TICS, tics}, {TBCD_THUMB, thumb}};
    for (const Part& part : parts) {
        LRESULT item = CDRF_DODEFAULT;
        if (whole & CDRF_NOTIFYITEMDRAW)
            item = TrackBar_CustomDraw(window, draw, CDDS_ITEMPREPAINT, part.spec, part.area);
        if (!(item & CDRF_SKIPDEFAULT)) {
            RECT area = part.area;
            if (part.spec == TBCD_CHANNEL) {
                DrawEdge(dc, &area, EDGE_SUNKEN, BF_RECT);
            } else if (part.spec == TBCD_THUMB) {
                DrawEdge(dc, &area, EDGE_RAISED, BF_RECT | BF_MIDDLE);
            } else {
                HBRUSH ticks = GetSysColorBrush(COLOR_BTNTEXT);
                const auto drawTick = [&](LONG p) {
                    RECT tick =
                        vertical ? RECT{middle + 11, p, middle + 15, p + 1} : RECT{p, middle + 11, p + 1, middle + 15};
                    FillRect(dc, &tick, ticks);
                };
                for (LONG p : {static_cast<LONG>(kMargin), length - kMargin - 1}) drawTick(p);
                // Inner ticks along the range; none when they would crowd closer than 2 pixels.
                const long long span = static_cast<long long>(s.maximum) - s.minimum;
                const LONG track = length - 2 * kMargin - 1;
                if ((w.style & TBS_AUTOTICKS) && s.ticFrequency > 0 && span > 0 && span / s.ticFrequency <= track / 2)
                    for (long long v = s.ticFrequency; v < span; v += s.ticFrequency)
                        drawTick(kMargin + static_cast<LONG>(v * track / span));
            }
        }
        if (item & CDRF_NOTIFYPOSTPAINT) TrackBar_CustomDraw(window, draw, CDDS_ITEMPOSTPAINT, part.spec, part.area);
    }
    // The focus mark: a dotted frame around the control while it has the focus.
    if (draw.uItemState & CDIS_FOCUS) DrawFocusRect(dc, &client);
    if (whole & CDRF_NOTIFYPOSTPAINT) TrackBar_CustomDraw(window, draw, CDDS_POSTPAINT, 0, client);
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
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControl(window, message, wParam, WM_CTLCOLORSTATIC,
                            [&](HDC dc, const RECT& client, HBRUSH background) {
                                Window* live = PeekWindowRecord(window);
                                auto* state = StateOf<TrackBarState>(window);
                                if (live && state) TrackBar_Paint(window, *live, *state, dc, client, background);
                            });
    case TBM_GETPOS: return s->position;
    case TBM_GETTHUMBRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam)) *rect = TrackBar_Thumb(*w, *s, ClientRect(*w));
        return 0;
    case TBM_SETPOS:
        s->position = std::clamp(static_cast<int>(lParam), s->minimum, std::max(s->minimum, s->maximum));
        if (wParam) InvalidateRect(window, nullptr, FALSE);
        return 0;
    case TBM_SETRANGE:
        s->minimum = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        s->maximum = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        s->position = std::clamp(s->position, s->minimum, std::max(s->minimum, s->maximum));
        return 0;
    case TBM_SETRANGEMIN:
        s->minimum = static_cast<int>(lParam);
        s->position = std::max(s->position, s->minimum);
        return 0;
    case TBM_SETRANGEMAX:
        s->maximum = static_cast<int>(lParam);
        s->position = std::min(s->position, s->maximum);
        return 0;
    case TBM_GETRANGEMIN: return s->minimum;
    case TBM_GETRANGEMAX: return s->maximum;
    case TBM_SETLINESIZE: {
        int old = s->line;
        s->line = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE: return s->line;
    case TBM_SETPAGESIZE: {
        int old = s->page;
        s->page = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE: return s->page;
    case TBM_SETTICFREQ: s->ticFrequency = static_cast<int>(wParam); return 0;
    case TBM_GETNUMTICS: {
        // The two ends, and with TBS_AUTOTICKS one inside the range at every step of the frequency.
        const long long span = static_cast<long long>(s->maximum) - s->minimum;
        const long long inner =
            (w->style & TBS_AUTOTICKS) && s->ticFrequency > 0 && span > 0 ? (span - 1) / s->ticFrequency : 0;
        return static_cast<LRESULT>(2 + inner);
    }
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
        if (at < thumb) TrackBar_Move(window, *s, s->position - s->page, TB_PAGEUP);
        else if (at > thumb) TrackBar_Move(window, *s, s->position + s->page, TB_PAGEDOWN);
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT:
        case VK_UP: TrackBar_Move(window, *s, s->position - s->line, TB_LINEUP); return 0;
        case VK_RIGHT:
        case VK_DOWN: TrackBar_Move(window, *s, s->position + s->line, TB_LINEDOWN); return 0;
        case VK_PRIOR: TrackBar_Move(window, *s, s->position - s->page, TB_PAGEUP); return 0;
        case VK_NEXT: TrackBar_Move(window, *s, s->position + s->page, TB_PAGEDOWN); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
        }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(window, nullptr, FALSE); return DefWindowProcW(window, message, wParam, lParam);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui
