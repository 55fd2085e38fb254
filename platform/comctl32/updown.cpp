// Up-down controls: a position in a range, stepped by clicks on the upper or lower half (or the
// arrow keys, in the control or, with UDS_ARROWKEYS, in its buddy edit). Each step asks the parent first
// with UDN_DELTAPOS, which a nonzero answer refuses; an accepted step moves the position, writes it
// into the buddy with UDS_SETBUDDYINT and tells the parent with WM_VSCROLL (WM_HSCROLL for
// UDS_HORZ). A buddy that already shows the position is left as it is, so that setting the
// position while a person types in the buddy keeps their text and caret.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "user32/controls.h"
#include "user32/win.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

struct UpDownState : ControlState {
    int lower = 100;  // UDM_SETRANGE; the default range runs downwards, 100 to 0
    int upper = 0;
    int position = 0;
    int base = 10;  // UDM_SETBASE: 10 or 16
    HWND buddy = nullptr;
    bool placed = false;  // the buddy gave up its side to the control (UDS_ALIGNRIGHT, UDS_ALIGNLEFT)
    int firstStep = 1;    // UDM_SETACCEL: the increment of the first acceleration step
    std::vector<UDACCEL> accel;
};

bool InRange(const UpDownState& s, int v) { return v >= std::min(s.lower, s.upper) && v <= std::max(s.lower, s.upper); }

// The number a buddy's text reads as: decimal with an optional sign and thousands separators, or
// "0x" and hexadecimal digits in base 16. False for any other text.
bool BuddyNumber(HWND buddy, int base, int& value)
{
    WCHAR buffer[64];
    GetWindowTextW(buddy, buffer, 64);
    std::u16string text;
    for (char16_t c : wstr::View(buffer))
        if (c != u',') text.push_back(c);
    const bool negative = !text.empty() && text[0] == u'-';
    size_t i = negative ? 1 : 0;
    const bool hex = base == 16;
    if (hex && text.size() > i + 1 && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) i += 2;
    if (i == text.size()) return false;
    long long number = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        if (digit < 0) return false;
        number = number * (hex ? 16 : 10) + digit;
        if (number > 0xFFFFFFFFLL) return false;
    }
    if (hex) number = static_cast<long long>(static_cast<int>(static_cast<unsigned>(number)));
    else if (number > 0x7FFFFFFF) return false;
    value = static_cast<int>(negative ? -number : number);
    return true;
}

void UpDown_WriteBuddy(HWND window, const UpDownState& s)
{
    Window* w = PeekWindowRecord(window);
    if (!w || !(w->style & UDS_SETBUDDYINT) || !IsWindow(s.buddy)) return;
    // A buddy that reads as the position already keeps its text, and the caret in it.
    if (int shown = 0; BuddyNumber(s.buddy, s.base, shown) && shown == s.position) return;
    std::string digits;
    if (s.base == 16) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(s.position));
        digits = buffer;
    } else {
        digits = std::to_string(s.position);
        if (!(w->style & UDS_NOTHOUSANDS) && std::abs(s.position) >= 1000) {
            std::string grouped;
            int count = 0;
            for (size_t i = digits.size(); i-- > 0;) {
                grouped.insert(grouped.begin(), digits[i]);
                if (digits[i] != '-' && ++count % 3 == 0 && i > 0 && digits[i - 1] != '-')
                    grouped.insert(grouped.begin(), ',');
            }
            digits = grouped;
        }
    }
    std::u16string text = wstr::FromAscii(digits);
    SetWindowTextW(s.buddy, text.c_str());
}

// Reads the buddy's number into the position; false when the text is not a number in range.
bool UpDown_ReadBuddy(HWND window, UpDownState& s)
{
    Window* w = PeekWindowRecord(window);
    if (!w || !(w->style & UDS_SETBUDDYINT) || !IsWindow(s.buddy)) return true;
    int v = 0;
    if (!BuddyNumber(s.buddy, s.base, v) || !InRange(s, v)) return false;
    s.position = v;
    return true;
}

void UpDown_Step(HWND window, UpDownState& s, int delta)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return;
    UpDown_ReadBuddy(window, s);
    delta *= s.firstStep;
    // The range may run downwards: "up" then lowers the number.
    if (s.lower > s.upper) delta = -delta;
    NMUPDOWN notice{};
    notice.hdr.code = UDN_DELTAPOS;
    notice.iPos = s.position;
    notice.iDelta = delta;
    if (NotifyParent(window, notice.hdr)) return;  // refused
    if (!(w = PeekWindowRecord(window))) return;
    int low = std::min(s.lower, s.upper), high = std::max(s.lower, s.upper);
    long long next = static_cast<long long>(s.position) + notice.iDelta;
    if (next < low || next > high) {
        if (!(w->style & UDS_WRAP)) next = std::clamp<long long>(next, low, high);
        else next = next < low ? high : low;
    }
    if (next == s.position) return;
    s.position = static_cast<int>(next);
    UpDown_WriteBuddy(window, s);
    UINT scroll = (w->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    SendTo(w->parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s.position)),
           reinterpret_cast<LPARAM>(window));
}

void UpDown_SetBuddy(HWND window, UpDownState& s, HWND buddy)
{
    Window* w = PeekWindowRecord(window);
    if (buddy != s.buddy) s.placed = false;
    s.buddy = buddy;
    if (!w || !IsWindow(buddy)) return;
    // Placed against the buddy's side, the buddy giving up that width once: joining the same buddy
    // again leaves both where they are.
    if ((w->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) && !s.placed) {
        Window* b = PeekWindowRecord(buddy);
        LONG width = w->rect.right - w->rect.left;
        RECT r = b->rect;
        if (w->style & UDS_ALIGNRIGHT) {
            SetWindowPos(buddy, nullptr, r.left, r.top, (r.right - r.left) - width + 2, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOMOVE);
            SetWindowPos(window, nullptr, r.right - width, r.top, width, r.bottom - r.top, SWP_NOZORDER);
        } else {
            SetWindowPos(buddy, nullptr, r.left + width - 2, r.top, (r.right - r.left) - width + 2, r.bottom - r.top,
                         SWP_NOZORDER);
            SetWindowPos(window, nullptr, r.left, r.top, width, r.bottom - r.top, SWP_NOZORDER);
        }
        s.placed = true;
    }
    UpDown_WriteBuddy(window, s);
}

// Two arrow buttons, one above the other (side by side with UDS_HORZ).
void UpDown_Paint(const Window& w, HDC dc, const RECT& client)
{
    const bool horizontal = (w.style & UDS_HORZ) != 0;
    const UINT inactive = (w.style & WS_DISABLED) ? DFCS_INACTIVE : 0;
    RECT first = client, second = client;
    if (horizontal) first.right = second.left = (client.left + client.right) / 2;
    else first.bottom = second.top = (client.top + client.bottom) / 2;
    DrawFrameControl(dc, &first, DFC_SCROLL, (horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | inactive);
    DrawFrameControl(dc, &second, DFC_SCROLL, (horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | inactive);
}

}  // namespace

LRESULT UpDownWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) w->state = std::make_unique<UpDownState>();
    auto* s = dynamic_cast<UpDownState*>(w->state.get());
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControl(window, message, wParam, 0, [&](HDC dc, const RECT& client, HBRUSH) {
            if (Window* live = PeekWindowRecord(window)) UpDown_Paint(*live, dc, client);
        });
    case WM_CREATE:
        // The automatic buddy is the control made just before this one.
        if (w->style & UDS_AUTOBUDDY) UpDown_SetBuddy(window, *s, GetWindow(window, GW_HWNDPREV));
        return 0;
    case UDM_SETRANGE:
        s->upper = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        s->lower = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        if (!InRange(*s, s->position))
            s->position = std::clamp(s->position, std::min(s->lower, s->upper), std::max(s->lower, s->upper));
        return 0;
    case UDM_GETRANGE: return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(s->upper), static_cast<WORD>(s->lower)));
    case UDM_SETRANGE32:
        s->lower = static_cast<int>(wParam);
        s->upper = static_cast<int>(lParam);
        if (!InRange(*s, s->position))
            s->position = std::clamp(s->position, std::min(s->lower, s->upper), std::max(s->lower, s->upper));
        return 0;
    case UDM_GETRANGE32:
        if (wParam) *reinterpret_cast<int*>(wParam) = s->lower;
        if (lParam) *reinterpret_cast<int*>(lParam) = s->upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = s->position;
        int wanted = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)))
                                           : static_cast<int>(lParam);
        s->position = std::clamp(wanted, std::min(s->lower, s->upper), std::max(s->lower, s->upper));
        UpDown_WriteBuddy(window, *s);
        return old;
    }
    case UDM_GETPOS: {
        bool ok = UpDown_ReadBuddy(window, *s);
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(s->position), ok ? 0 : 1));
    }
    case UDM_GETPOS32: {
        bool ok = UpDown_ReadBuddy(window, *s);
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
        return s->position;
    }
    case UDM_SETBUDDY: {
        HWND old = s->buddy;
        UpDown_SetBuddy(window, *s, reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16) return 0;
        int old = s->base;
        s->base = static_cast<int>(wParam);
        return old;
    }
    case UDM_GETBASE: return s->base;
    case UDM_SETACCEL: {
        const auto* steps = reinterpret_cast<const UDACCEL*>(lParam);
        if (!steps || wParam == 0) return FALSE;
        s->accel.assign(steps, steps + wParam);
        s->firstStep = std::max(1, static_cast<int>(std::min<UINT>(steps[0].nInc, 0x7FFF)));
        return TRUE;
    }
    case UDM_GETACCEL: {
        auto* out = reinterpret_cast<UDACCEL*>(lParam);
        for (size_t i = 0; out && i < s->accel.size() && i < wParam; ++i) out[i] = s->accel[i];
        return static_cast<LRESULT>(s->accel.size());
    }
    case WM_LBUTTONDOWN: {
        if (!IsWindowEnabled(window)) return 0;
        RECT client = ClientRect(*w);
        bool first =
            (w->style & UDS_HORZ) ? GET_X_LPARAM(lParam) >= client.right / 2 : GET_Y_LPARAM(lParam) < client.bottom / 2;
        UpDown_Step(window, *s, first ? 1 : -1);
        return 0;
    }
    case WM_LBUTTONUP:
        if (Window* p = PeekWindowRecord(GetParent(window)))
            SendTo(p->handle, (w->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                   MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s->position)), reinterpret_cast<LPARAM>(window));
        return 0;
    case WM_GETDLGCODE: return (w->style & UDS_ARROWKEYS) ? DLGC_WANTARROWS : 0;
    case WM_KEYDOWN:
        if (!(w->style & UDS_ARROWKEYS)) return DefWindowProcW(window, message, wParam, lParam);
        if (wParam == VK_UP || wParam == VK_RIGHT) UpDown_Step(window, *s, 1);
        else if (wParam == VK_DOWN || wParam == VK_LEFT) UpDown_Step(window, *s, -1);
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui
