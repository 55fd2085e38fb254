// Buttons: push buttons, check boxes, radio buttons (automatic ones uncheck the rest of their
// group), three-state boxes, group boxes and owner-drawn buttons. A click is a press and a
// release inside the button, by mouse or the space bar, and reports BN_CLICKED to the parent.
// Push buttons offer their parent custom draw (NM_CUSTOMDRAW) over the painted face.
#include <algorithm>

#include "user32/controls.h"
#include "user32/win.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

namespace platform::ui {
namespace {

// Buttons keep their state in the window record and change it only as messages arrive. A press by
// mouse or space bar sets the pushed flag. Letting go runs through Button_Release to Button_Click,
// which updates the check, then the other radio buttons of the group, and tells the parent last.
// Changes of state only invalidate the window; the drawing is done by Button_Paint when a paint
// message comes. WM_NCCREATE must come first, as it makes the state the other messages work on.
struct ButtonState : ControlState {
    UINT check = BST_UNCHECKED;  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
    bool pushed = false;         // held down by the mouse or the space bar
    bool focused = false;
    HANDLE image = nullptr;  // BM_SETIMAGE
};

// The kind is a number in the low style bits, not a set of flags, so it must be compared whole:
// BS_AUTOCHECKBOX (3) contains the bits of BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2).
DWORD Kind(const Window& w) { return w.style & BS_TYPEMASK; }

bool IsCheckKind(DWORD kind)
{
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON || kind == BS_3STATE ||
           kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON;
}

void Button_SetCheck(HWND window, ButtonState& state, UINT check)
{
    Window* w = PeekWindowRecord(window);
    if (!w || !IsCheckKind(Kind(*w))) return;
    DWORD kind = Kind(*w);
    // Only three-state kinds can hold the indeterminate value; for the others it counts as
    // checked, as does any value above 2.
    if (check == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) check = BST_CHECKED;
    if (check > BST_INDETERMINATE) check = BST_CHECKED;
    if (state.check != check) {
        state.check = check;
        InvalidateRect(window, nullptr, FALSE);
    }
    // A checked radio button is the group's tab stop.
    if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
        // This runs even when the check did not change, so setting the same value again still
        // restores the tab stop.
        if (check) w->style |= WS_TABSTOP;
        else w->style &= ~WS_TABSTOP;
    }
}

// Unchecks the other automatic radio buttons of the group: from the control with WS_GROUP at or
// before this one up to the next such control, hidden and disabled ones too.
void UncheckGroupRadios(HWND window)
{
    Window* p = PeekWindowRecord(GetParent(window));
    if (!p) return;
    // A copy of the list, because the messages sent below can run code that alters the parent's
    // children while the loop is still going.
    std::vector<HWND> siblings = p->children;
    size_t at = 0;
    while (at < siblings.size() && siblings[at] != window) ++at;
    if (at == siblings.size()) return;
    size_t begin = at;
    while (begin > 0 && !(PeekWindowRecord(siblings[begin])->style & WS_GROUP)) --begin;
    // With children A (WS_GROUP), B, C and D (WS_GROUP) and C clicked, at is 2 and begin goes back
    // to 0. A and B are unchecked, C is skipped, and the loop ends at D. Without any WS_GROUP the
    // group reaches from the first child to the last.
    for (size_t i = begin; i < siblings.size(); ++i) {
        Window* o = PeekWindowRecord(siblings[i]);
        if (!o) continue;
        if (i > at && (o->style & WS_GROUP)) break;
        // Sent as a message so that each sibling updates its own state and gives up its tab stop.
        // BM_SETCHECK does not notify the parent, so no BN_CLICKED comes from the siblings.
        if (i != at && Kind(*o) == BS_AUTORADIOBUTTON) SendMessageW(siblings[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void Button_Click(HWND window, ButtonState& state)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return;
    switch (Kind(*w)) {
    case BS_AUTOCHECKBOX: Button_SetCheck(window, state, state.check ? BST_UNCHECKED : BST_CHECKED); break;
    // Goes round unchecked (0), checked (1), indeterminate (2) and back: (2 + 1) % 3 is 0.
    case BS_AUTO3STATE: Button_SetCheck(window, state, (state.check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
        Button_SetCheck(window, state, BST_CHECKED);
        UncheckGroupRadios(window);
        break;
    // Plain check boxes and radio buttons keep their check here; it is left to the parent to set
    // it when it gets BN_CLICKED.
    default: break;
    }
    // Comes after the check has changed, so a parent that asks for BM_GETCHECK in its handler gets
    // the new value.
    NotifyParent(window, BN_CLICKED);
}

void Button_Release(HWND window, ButtonState& state, bool inside)
{
    // A release without a press does nothing, for instance the button-up that follows a press
    // already cancelled by loss of focus. The flag is cleared before anything else is called, so a
    // nested call ends here too.
    if (!state.pushed) return;
    state.pushed = false;
    InvalidateRect(window, nullptr, FALSE);
    if (GetCapture() == window) ReleaseCapture();
    // The click comes last because the parent's handler may do anything, even destroy the window;
    // the state is not touched after it.
    if (inside) Button_Click(window, state);
}

UINT Button_DialogCode(const Window& w)
{
    switch (Kind(w)) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

// The rectangle is taken by value, so the caller's copy is unchanged. An enabled label is drawn in
// whatever text colour the device context already has.
void Button_Label(HDC dc, RECT r, const std::u16string& text, UINT format, bool enabled)
{
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), -1, &r, format);
}

// Paints the button as its kind and state show it; an owner-drawn button asks its parent
// with WM_DRAWITEM.
void Button_Paint(HWND window, const ButtonState& state, HDC dc, const RECT& client, HBRUSH background)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return;
    const DWORD kind = Kind(*w);
    const bool enabled = !(w->style & WS_DISABLED);
    const std::u16string text = w->text;
    UINT align = DT_LEFT;
    // BS_CENTER is the bits of BS_LEFT and BS_RIGHT together, so it must be tested whole and
    // before BS_RIGHT; otherwise centred text would be taken for right-aligned.
    if ((w->style & BS_CENTER) == BS_CENTER) align = DT_CENTER;
    else if (w->style & BS_RIGHT) align = DT_RIGHT;
    // DT_VCENTER works only with DT_SINGLELINE, so multiline labels start at the top of their
    // rectangle.
    const UINT lines = (w->style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
    switch (kind) {
    case BS_OWNERDRAW: {
        DRAWITEMSTRUCT item{ODT_BUTTON, static_cast<UINT>(w->id), 0, ODA_DRAWENTIRE, 0, window, dc, client, 0};
        if (state.pushed) item.itemState |= ODS_SELECTED;
        if (state.focused) item.itemState |= ODS_FOCUS;
        if (!enabled) item.itemState |= ODS_DISABLED;
        SendTo(w->parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&item));
        return;
    }
    case BS_GROUPBOX: {
        // The frame and the caption over it; the inside is left to the controls in the group.
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        // The frame starts half a text line down, so its top edge runs through the middle of the
        // caption.
        RECT frame{client.left, client.top + metrics.tmHeight / 2, client.right, client.bottom};
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        if (!text.empty()) {
            RECT caption{client.left + 8, client.top, client.right - 8, client.top + metrics.tmHeight};
            DrawTextW(dc, text.c_str(), -1, &caption, DT_SINGLELINE | DT_CALCRECT);
            // The background is cleared two pixels wider than the text on each side to break the
            // frame line. In a client area 100 wide, a text of 40 measures 8 to 48 and clears 6 to
            // 50; a longer one is cut at 94.
            caption.right = std::min(caption.right + 2, client.right - 6);
            caption.left -= 2;
            FillRect(dc, &caption, background);
            caption.left += 2;
            Button_Label(dc, caption, text, DT_SINGLELINE, enabled);
        }
        return;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        FillRect(dc, &client, background);
        const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
        const bool leftText = (w->style & BS_LEFTTEXT) != 0;
        const int middle = (client.top + client.bottom) / 2;
        // A 13 by 13 box centred on the height: for a client area from 0 to 20 the middle is 10
        // and the box runs from 4 to 17.
        RECT box{client.left, middle - 6, client.left + 13, middle + 7};
        if (leftText) box = RECT{client.right - 13, middle - 6, client.right, middle + 7};
        UINT look =
            radio ? DFCS_BUTTONRADIO : (state.check == BST_INDETERMINATE ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK);
        if (state.check != BST_UNCHECKED) look |= DFCS_CHECKED;
        if (state.pushed) look |= DFCS_PUSHED;
        if (!enabled) look |= DFCS_INACTIVE;
        DrawFrameControl(dc, &box, DFC_BUTTON, look);
        RECT label = leftText ? RECT{client.left, client.top, box.left - 4, client.bottom}
                              : RECT{box.right + 4, client.top, client.right, client.bottom};
        Button_Label(dc, label, text, lines | align, enabled);
        if (state.focused && !text.empty()) {
            RECT focus = label;
            DrawTextW(dc, text.c_str(), -1, &focus, lines | DT_CALCRECT);
            InflateRect(&focus, 1, 1);
            DrawFocusRect(dc, &focus);
        }
        return;
    }
    default: {
        RECT face = client;
        const bool isDefault = kind == BS_DEFPUSHBUTTON;
        if (isDefault) {
            FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&face, -1, -1);
        }
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (state.pushed ? DFCS_PUSHED : 0));
        // Over the face, the parent may draw the content itself (custom draw).
        NMCUSTOMDRAW draw{};
        draw.hdr = NMHDR{window, static_cast<UINT_PTR>(w->id), NM_CUSTOMDRAW};
        draw.dwDrawStage = CDDS_PREPAINT;
        draw.hdc = dc;
        draw.rc = client;
        draw.uItemState =
            (state.pushed ? CDIS_SELECTED : 0u) | (state.focused ? CDIS_FOCUS : 0u) | (enabled ? 0u : CDIS_DISABLED);
        // The parent's answer steers the rest: CDRF_SKIPDEFAULT leaves out the label, the focus
        // rectangle and the later notice, while CDRF_NOTIFYPOSTPAINT asks for a second call once
        // those are drawn.
        const LRESULT wanted = SendTo(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(&draw));
        if (wanted & CDRF_SKIPDEFAULT) return;
        RECT label = client;
        if (state.pushed) OffsetRect(&label, 1, 1);
        // With neither alignment bit set a push button centres its label, unlike check boxes,
        // which then align left. An explicit BS_LEFT keeps DT_LEFT.
        if ((w->style & BS_CENTER) == 0) align = DT_CENTER;
        Button_Label(dc, label, text, lines | align, enabled);
        if (state.focused) {
            RECT focus = face;
            InflateRect(&focus, -3, -3);
            DrawFocusRect(dc, &focus);
        }
        if (wanted & CDRF_NOTIFYPOSTPAINT) {
            draw.dwDrawStage = CDDS_POSTPAINT;
            SendTo(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(&draw));
        }
        return;
    }
    }
}

}  // namespace

LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) w->state = std::make_unique<ButtonState>();
    auto* state = dynamic_cast<ButtonState*>(w->state.get());
    // Messages that arrive before WM_NCCREATE find no state and get the default handling.
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case BM_GETCHECK: return IsCheckKind(Kind(*w)) ? state->check : BST_UNCHECKED;
    case BM_SETCHECK: Button_SetCheck(window, *state, static_cast<UINT>(wParam)); return 0;
    // The check value takes the low two bits and the flags lie above it: checked (1) with focus
    // (8) gives 9.
    case BM_GETSTATE: return state->check | (state->pushed ? BST_PUSHED : 0) | (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        state->pushed = wParam != 0;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case BM_SETSTYLE:
        // Only the low 16 bits, which belong to the button class, are replaced; general styles
        // such as WS_GROUP, WS_TABSTOP and WS_DISABLED stay.
        w->style = (w->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
        if (LOWORD(static_cast<DWORD_PTR>(lParam))) InvalidateRect(window, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        if (!IsWindowEnabled(window)) return 0;
        // Button_Release ignores a button that is not pushed, so the press is set first. Focus and
        // capture are not taken.
        state->pushed = true;
        Button_Release(window, *state, true);
        return 0;
    case BM_SETIMAGE: {
        HANDLE old = state->image;
        state->image = reinterpret_cast<HANDLE>(lParam);
        InvalidateRect(window, nullptr, TRUE);
        // The previous handle goes back to the caller; the button does not delete it.
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(state->image);
    case WM_GETDLGCODE: return Button_DialogCode(*w);
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        // Push buttons take the colours of buttons; the rest sit on their parent's face.
        const DWORD kind = Kind(*w);
        const UINT colors = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_OWNERDRAW
                                ? WM_CTLCOLORBTN
                                : WM_CTLCOLORSTATIC;
        return PaintControl(window, message, wParam, colors, [&](HDC dc, const RECT& client, HBRUSH background) {
            // The state is looked up again when the drawing runs, so nothing is painted if it has
            // gone by then.
            if (auto* live = StateOf<ButtonState>(window)) Button_Paint(window, *live, dc, client, background);
        });
    }
    case WM_LBUTTONDOWN:
    // The second press of a double click arrives as this message instead of WM_LBUTTONDOWN; taking
    // it as a press makes two quick clicks count as two.
    case WM_LBUTTONDBLCLK:
        if (Kind(*w) == BS_GROUPBOX || !IsWindowEnabled(window)) return 0;
        SetFocus(window);
        // With the capture the button also gets a button-up outside its area, which ends the press
        // without a click.
        SetCapture(window);
        state->pushed = true;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP: {
        if (!(w = PeekWindowRecord(window))) return 0;
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        Button_Release(window, *state, InRect(ClientRect(*w), at));
        return 0;
    }
    case WM_KEYDOWN:
        // Key repeat only sets the flag again; the click waits for WM_KEYUP, so a held space bar
        // clicks once.
        if (wParam == VK_SPACE && Kind(*w) != BS_GROUPBOX) {
            state->pushed = true;
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SPACE) Button_Release(window, *state, true);
        return 0;
    case WM_SETFOCUS:
        state->focused = true;
        InvalidateRect(window, nullptr, FALSE);
        if (w->style & BS_NOTIFY) NotifyParent(window, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        // Losing the focus in mid-press cancels it: the button comes up and no BN_CLICKED is sent.
        if (state->pushed) Button_Release(window, *state, false);
        InvalidateRect(window, nullptr, FALSE);
        if (PeekWindowRecord(window) && (w->style & BS_NOTIFY)) NotifyParent(window, BN_KILLFOCUS);
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui
