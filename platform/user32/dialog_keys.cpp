// The dialog manager's keyboard: IsDialogMessageW, which a modal loop hands every queued message
// first, moves the focus along the tab stops (Tab, Shift+Tab) and within a group (the arrows,
// checking an automatic radio button reached), presses the default push button on Enter and
// Cancel on Escape, and gives an access key (Alt+letter, or a letter where the focused control
// takes no characters) to the control whose text marks it with '&'. A control keeps the keys it
// wants through WM_GETDLGCODE. A child that holds controls of its own (WS_EX_CONTROLPARENT: a
// property page, a panel) puts them into its dialog's tab order in its own place.
#include <algorithm>
#include <vector>

#include "user32/dialog.h"
#include "user32/win.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

constexpr int kNestingLimit = 16;  // windows holding controls inside one another

UINT DialogCode(HWND control, const MSG* message = nullptr)
{
    return static_cast<UINT>(
        SendMessageW(control, WM_GETDLGCODE, message ? message->wParam : 0, reinterpret_cast<LPARAM>(message)));
}

bool HoldsControls(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0; }

// Shown and not greyed by its own style, as the tab order reads it (a dialog not shown yet has its
// first tab stop all the same).
bool Reachable(HWND control)
{
    const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// A push button of the Button class, whose look shows whether Enter presses it.
bool IsPlainPushButton(HWND control)
{
    const DWORD kind = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & BS_TYPEMASK;
    return (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) && IsWindowOfClass(control, u"Button");
}

void CollectControls(HWND parent, std::vector<HWND>& out, int depth)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!HoldsControls(child)) out.push_back(child);
        else if (depth < kNestingLimit && Reachable(child)) CollectControls(child, out, depth + 1);
    }
}

// The dialog's controls in tab order.
std::vector<HWND> ControlsOf(HWND dialog)
{
    std::vector<HWND> controls;
    CollectControls(dialog, controls, 0);
    return controls;
}

// Where `window` stands among `controls`: itself, or the control it is part of (the edit of a
// combo box); controls.size() when neither.
size_t PlaceOf(const std::vector<HWND>& controls, HWND window)
{
    for (HWND w = window; w; w = (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr) {
        const auto it = std::find(controls.begin(), controls.end(), w);
        if (it != controls.end()) return static_cast<size_t>(it - controls.begin());
    }
    return controls.size();
}

// The default push button looks the part: the focused push button while one has the focus, else
// the dialog's default one.
void ShowDefaultButton(HWND dialog, HWND focus)
{
    const auto answer = static_cast<DWORD>(SendMessageW(dialog, DM_GETDEFID, 0, 0));
    HWND wanted = nullptr;
    if (IsPlainPushButton(focus)) wanted = focus;
    else if (HIWORD(answer) == DC_HASDEFID) wanted = GetDlgItem(dialog, LOWORD(answer));
    for (HWND control : ControlsOf(dialog)) {
        if (!IsPlainPushButton(control)) continue;
        const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
        const bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        if (isDefault == (control == wanted)) continue;
        const DWORD kind = control == wanted ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        SendMessageW(control, BM_SETSTYLE, (style & 0xFFFF & ~BS_TYPEMASK) | kind, TRUE);
    }
}

// The radio button of `radio`'s group that is checked; `radio` when none is.
HWND CheckedOfGroup(HWND dialog, HWND radio)
{
    for (HWND at = radio;;) {
        if (SendMessageW(at, BM_GETCHECK, 0, 0) == BST_CHECKED) return at;
        at = GetNextDlgGroupItem(dialog, at, FALSE);
        if (!at || at == radio) return radio;
    }
}

// Where the focus goes at tab stop `stop`: the checked button of a radio group, which the group's
// tab stop stands for (the template may have left it on another button of the group).
HWND AtTabStop(HWND dialog, HWND stop)
{
    return stop && (DialogCode(stop) & DLGC_RADIOBUTTON) ? CheckedOfGroup(dialog, stop) : stop;
}

// Tab and Shift+Tab: the next (previous) tab stop from `from`, passing the tab stops that lead back
// into the group the focus is in; null when the dialog has none.
HWND NextTabTarget(HWND dialog, HWND from, bool previous)
{
    const HWND first = GetNextDlgTabItem(dialog, from, previous ? TRUE : FALSE);
    for (HWND stop = first; stop;) {
        const HWND target = AtTabStop(dialog, stop);
        if (target != from) return target;
        stop = GetNextDlgTabItem(dialog, stop, previous ? TRUE : FALSE);
        if (stop == first) return target;
    }
    return nullptr;
}

// The control a label (or a group box) names with its access key: the next one after it that is
// not a label itself, or its group's checked button for a radio button; null when that one is
// greyed.
HWND LabelledControl(HWND dialog, const std::vector<HWND>& controls, size_t label)
{
    for (size_t i = label + 1; i < controls.size(); ++i) {
        const HWND control = controls[i];
        if (!(GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE)) continue;
        const UINT code = DialogCode(control);
        if (code & DLGC_STATIC) continue;
        if (!Reachable(control)) return nullptr;
        return (code & DLGC_RADIOBUTTON) ? CheckedOfGroup(dialog, control) : control;
    }
    return nullptr;
}

char16_t Folded(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// The access key a control's text marks, if the control has one: the letter after a '&' of a
// label or button ("&&" is a plain '&'); 0 for none.
char16_t AccessKeyOf(HWND control)
{
    const UINT code = DialogCode(control);
    if (!(code & (DLGC_STATIC | DLGC_BUTTON))) return 0;
    if (IsWindowOfClass(control, u"Static") && (GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX)) return 0;
    WCHAR text[256] = {};
    GetWindowTextW(control, text, 256);
    return Folded(MnemonicOf(wstr::View(text)));
}

// An access key used: a label gives the focus to the control it names, a button takes the focus
// and is clicked. Repeated, the key goes on to the next control that has it.
bool UseAccessKey(HWND dialog, char16_t key)
{
    const std::vector<HWND> controls = ControlsOf(dialog);
    const size_t count = controls.size();
    const size_t focus = PlaceOf(controls, GetFocus());
    for (size_t step = 1; step <= count; ++step) {
        const size_t at = focus == count ? step - 1 : (focus + step) % count;
        const HWND control = controls[at];
        if (!Reachable(control) || AccessKeyOf(control) != Folded(key)) continue;
        if (DialogCode(control) & DLGC_STATIC) {
            SetDialogFocus(dialog, LabelledControl(dialog, controls, at));
        } else {
            SetDialogFocus(dialog, control);
            SendMessageW(control, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

// Enter: the focused push button, else the dialog's default button (DM_GETDEFID), else IDOK; a
// greyed default button is not pressed.
void PressDefault(HWND dialog)
{
    const HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus) && (DialogCode(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        SendMessageW(focus, BM_CLICK, 0, 0);
        return;
    }
    const auto answer = static_cast<DWORD>(SendMessageW(dialog, DM_GETDEFID, 0, 0));
    const int id = HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : IDOK;
    if (const HWND button = GetDlgItem(dialog, id); button && !IsWindowEnabled(button)) return;
    SendButtonCommand(dialog, id);
}

// An arrow: the focus to the next (or previous) control of the group, which is clicked when it is
// an automatic radio button.
void MoveInGroup(HWND dialog, HWND from, bool previous)
{
    const std::vector<HWND> controls = ControlsOf(dialog);
    const size_t at = PlaceOf(controls, from);
    if (at == controls.size()) return;
    const HWND next = GetNextDlgGroupItem(dialog, controls[at], previous ? TRUE : FALSE);
    if (!next || next == controls[at]) return;
    SetDialogFocus(dialog, next);
    if ((DialogCode(next) & DLGC_RADIOBUTTON) &&
        (static_cast<DWORD>(GetWindowLongW(next, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessageW(next, BM_CLICK, 0, 0);
}

bool DialogKeyDown(HWND dialog, const MSG& message)
{
    const UINT code = DialogCode(message.hwnd, &message);
    if (code & DLGC_WANTMESSAGE) return false;
    switch (message.wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) return false;
        SendMessageW(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (code & DLGC_WANTARROWS) return false;
        MoveInGroup(dialog, message.hwnd, message.wParam == VK_LEFT || message.wParam == VK_UP);
        return true;
    case VK_RETURN: PressDefault(dialog); return true;
    case VK_ESCAPE: SendButtonCommand(dialog, IDCANCEL); return true;
    default: return false;
    }
}

// A character: an access key with Alt always, without it only where the focused control takes no
// characters.
bool DialogCharacter(HWND dialog, const MSG& message, bool withAlt)
{
    if (!withAlt && (DialogCode(message.hwnd, &message) & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))) return false;
    const auto key = static_cast<char16_t>(message.wParam);
    return key > u' ' && UseAccessKey(dialog, key);
}

}  // namespace

char16_t MnemonicOf(std::u16string_view text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] != u'&') return text[i + 1];
        ++i;
    }
    return 0;
}

void SetDialogFocus(HWND dialog, HWND control)
{
    if (!control || !IsWindow(control)) return;
    ShowDefaultButton(dialog, control);
    SetFocus(control);
    // A field reached from the keyboard has its whole text selected, to be typed over.
    if (GetFocus() == control && (DialogCode(control) & DLGC_HASSETSEL)) SendMessageW(control, EM_SETSEL, 0, -1);
}

void NextDialogControl(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    const HWND target = LOWORD(static_cast<DWORD_PTR>(lParam)) ? reinterpret_cast<HWND>(wParam)
                                                               : NextTabTarget(dialog, GetFocus(), wParam != 0);
    SetDialogFocus(dialog, target);
}

HWND FirstDialogFocus(HWND dialog) { return AtTabStop(dialog, GetNextDlgTabItem(dialog, nullptr, FALSE)); }

void TakeDialogFocus(HWND dialog)
{
    const HWND focus = GetFocus();
    if (!IsWindow(dialog) || (focus && (focus == dialog || IsChild(dialog, focus)))) return;
    const HWND first = FirstDialogFocus(dialog);
    SetDialogFocus(dialog, first ? first : dialog);
}

LRESULT DefaultButtonMessage(HWND dialog, UINT message, WPARAM wParam)
{
    Window* w = PeekWindowRecord(dialog);
    if (!w) return 0;
    if (message == DM_SETDEFID) {
        w->defaultId = static_cast<int>(LOWORD(static_cast<DWORD>(wParam)));
        ShowDefaultButton(dialog, GetFocus());
        return TRUE;
    }
    // The template's default push button, remembered before the focus moves the look around.
    if (w->defaultId < 0) {
        w->defaultId = 0;
        for (HWND child : std::vector<HWND>(w->children))
            if (IsWindowOfClass(child, u"Button") &&
                (static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                w->defaultId = GetDlgCtrlID(child);
                break;
            }
    }
    return w->defaultId > 0 ? static_cast<LRESULT>(MAKELONG(static_cast<WORD>(w->defaultId), DC_HASDEFID)) : 0;
}

}  // namespace platform::ui

using platform::ui::PeekWindowRecord;

WINBASEAPI BOOL IsDialogMessageW(HWND dialog, MSG* message)
{
    if (!message || !IsWindow(dialog)) return FALSE;
    if (message->hwnd != dialog && !IsChild(dialog, message->hwnd)) return FALSE;
    switch (message->message) {
    case WM_KEYDOWN: return platform::ui::DialogKeyDown(dialog, *message) ? TRUE : FALSE;
    case WM_CHAR: return platform::ui::DialogCharacter(dialog, *message, false) ? TRUE : FALSE;
    case WM_SYSCHAR: return platform::ui::DialogCharacter(dialog, *message, true) ? TRUE : FALSE;
    default: return FALSE;
    }
}

WINBASEAPI HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    if (!PeekWindowRecord(dialog)) return nullptr;
    const std::vector<HWND> controls = platform::ui::ControlsOf(dialog);
    const size_t count = controls.size();
    const size_t start = platform::ui::PlaceOf(controls, control);
    for (size_t step = 1; step <= count; ++step) {
        size_t i;
        if (start == count) i = previous ? count - step : step - 1;
        else i = previous ? (start + count - step) % count : (start + step) % count;
        if ((GetWindowLongW(controls[i], GWL_STYLE) & WS_TABSTOP) && platform::ui::Reachable(controls[i]))
            return controls[i];
    }
    return nullptr;
}

// The group runs among the control's siblings from one with WS_GROUP up to the next such one; a
// window holding controls of its own is no member.
WINBASEAPI HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    if (!PeekWindowRecord(dialog) || !PeekWindowRecord(control)) return nullptr;
    std::vector<HWND> siblings;
    for (HWND s = GetWindow(control, GW_HWNDFIRST); s; s = GetWindow(s, GW_HWNDNEXT)) siblings.push_back(s);
    const auto it = std::find(siblings.begin(), siblings.end(), control);
    if (it == siblings.end()) return nullptr;
    const size_t at = static_cast<size_t>(it - siblings.begin());
    const auto opensGroup = [](HWND s) { return (GetWindowLongW(s, GWL_STYLE) & WS_GROUP) != 0; };
    size_t begin = at;
    while (begin > 0 && !opensGroup(siblings[begin])) --begin;
    size_t end = at + 1;
    while (end < siblings.size() && !opensGroup(siblings[end])) ++end;
    const size_t count = end - begin;
    for (size_t step = 1; step < count; ++step) {
        const size_t i = begin + (previous ? (at - begin + count - step) % count : (at - begin + step) % count);
        if (platform::ui::Reachable(siblings[i]) && !platform::ui::HoldsControls(siblings[i])) return siblings[i];
    }
    return control;
}
