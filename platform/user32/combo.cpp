// Combo boxes: a selection field (an edit for CBS_DROPDOWN and CBS_SIMPLE) and a list, dropped
// below the combo (above it when the screen has no room below) as a "ComboLBox" popup for the
// drop-down kinds. The dropped list holds the mouse: the item under it is highlighted, a click
// on an item chooses it, a click anywhere else cancels. Notification order, as the parent sees it:
//   drop (click on the field or arrow, F4,       CBN_DROPDOWN
//   Alt+Down, Down with the extended UI)
//   a move in the dropped list by keys           CBN_SELCHANGE
//   a choice closing the list (click, Enter,     CBN_SELCHANGE if the selection differs from the
//   F4, Alt+Up)                                  last one reported, CBN_SELENDOK, CBN_CLOSEUP
//   a cancelled list (Escape, click outside,     CBN_SELENDCANCEL, CBN_CLOSEUP; the selection
//   losing the focus)                            goes back to the last one reported (the mouse
//                                                only pointed at the others)
//   a move by keys or wheel in the closed combo  CBN_SELENDOK, CBN_SELCHANGE
// Selections made by messages (CB_SETCURSEL) report nothing.
#include <algorithm>

#include "user32/controls.h"
#include "user32/win.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

constexpr UINT kListId = 1000;
constexpr UINT kEditId = 1001;

struct ComboState : ControlState {
    HWND list = nullptr;  // the list (a popup for the drop-down kinds)
    HWND edit = nullptr;  // the edit of CBS_DROPDOWN and CBS_SIMPLE
    bool dropped = false;
    bool extendedUi = false;   // CB_SETEXTENDEDUI: Down drops the list, F4 too
    int reported = -1;         // the selection the parent last heard of with CBN_SELCHANGE
    RECT droppedRect{};        // the combo with its list, in the parent's client coordinates
    UINT fieldHeight = 16;     // height of the selection field's item
    UINT droppedWidth = 0;     // CB_SETDROPPEDWIDTH; 0 for the combo's width
    bool settingEdit = false;  // the combo itself is writing the edit's text
};

DWORD Kind(const Window& w) { return w.style & 3; }

int Selection(const ComboState& s) { return static_cast<int>(SendTo(s.list, LB_GETCURSEL, 0, 0)); }

void UpdateField(HWND combo, ComboState& s)
{
    int sel = Selection(s);
    std::u16string text;
    if (sel >= 0) {
        auto length = SendTo(s.list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
        if (length >= 0) {
            text.resize(static_cast<size_t>(length) + 1 + sizeof(ULONG_PTR));
            SendTo(s.list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<size_t>(length));
        }
    }
    if (s.edit) {
        s.settingEdit = true;
        SetWindowTextW(s.edit, text.c_str());
        s.settingEdit = false;
    }
    InvalidateRect(combo, nullptr, FALSE);
}

void ReportSelection(HWND combo, ComboState& s)
{
    int sel = Selection(s);
    if (sel == s.reported) return;
    s.reported = sel;
    NotifyParent(combo, CBN_SELCHANGE);
}

// The height of the list's items with its border: a list is never dropped taller than that.
LONG ItemsHeight(const ComboState& s)
{
    const int count = static_cast<int>(SendTo(s.list, LB_GETCOUNT, 0, 0));
    LONG sum = 2;
    for (int i = 0; i < count && sum < 0x7FFF; ++i)
        sum += static_cast<LONG>(std::max<LRESULT>(0, SendTo(s.list, LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0)));
    return count > 0 ? sum : 0;
}

// A list of items of one height shows whole items only: `height` (with the list's border of 2
// pixels) cut down to the last whole item, one item at least. Left as it is for items of their own
// heights and for CBS_NOINTEGRALHEIGHT.
LONG WholeItems(DWORD style, const ComboState& s, LONG height)
{
    if (style & (CBS_NOINTEGRALHEIGHT | CBS_OWNERDRAWVARIABLE)) return height;
    const LONG item = static_cast<LONG>(SendTo(s.list, LB_GETITEMHEIGHT, 0, 0));
    if (item <= 0) return height;
    return std::max<LONG>(1, (height - 2) / item) * item + 2;
}

// Where the list drops: below the combo, as tall as the combo was made with its list open or as
// its items, whichever is less; above it when its bounds (PopupBounds: the screen's work area, or
// the window it shows in) have no room below and more above, shortened to the room there is; then
// cut to whole items. As wide as the combo or its dropped width, moved left as far as the bounds
// need.
RECT DropPlace(HWND combo, const ComboState& s)
{
    RECT screen;
    GetWindowRect(combo, &screen);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(combo, GWL_STYLE));
    const LONG least = static_cast<LONG>(s.fieldHeight) + 2;
    LONG height = std::max<LONG>(least, (s.droppedRect.bottom - s.droppedRect.top) - (screen.bottom - screen.top));
    if (const LONG items = ItemsHeight(s); items > 0) height = std::max(least, std::min(height, items));
    const LONG width = s.droppedWidth ? static_cast<LONG>(s.droppedWidth) : screen.right - screen.left;
    const RECT area = PopupBounds(combo, SIZE{width, height});
    const LONG below = area.bottom - screen.bottom, above = screen.top - area.top;
    // A list wider than the room right of the combo's left edge moves left, to end at the bounds'
    // right edge (never past their left one).
    const LONG left = std::max(area.left, std::min(screen.left, area.right - width));
    if (height <= below || below >= above) {
        height = WholeItems(style, s, std::max(least, std::min(height, below)));
        return RECT{left, screen.bottom, left + width, screen.bottom + height};
    }
    height = WholeItems(style, s, std::max(least, std::min(height, above)));
    return RECT{left, screen.top - height, left + width, screen.top};
}

void Combo_Drop(HWND combo, ComboState& s)
{
    Window* w = PeekWindowRecord(combo);
    if (!w || s.dropped || Kind(*w) == CBS_SIMPLE) return;
    NotifyParent(combo, CBN_DROPDOWN);
    if (!(w = PeekWindowRecord(combo)) || !IsWindow(s.list)) return;
    const RECT place = DropPlace(combo, s);
    SetWindowPos(s.list, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    s.dropped = true;
    s.reported = Selection(s);
    // From its first item, scrolled as little as shows the selected one: where the closed list
    // stood says nothing, as it had no room while it was hidden.
    SendTo(s.list, LB_SETTOPINDEX, 0, 0);
    if (s.reported >= 0) SendTo(s.list, LB_SETCURSEL, static_cast<WPARAM>(s.reported), 0);
    ShowWindow(s.list, SW_SHOWNA);
    SetCapture(s.list);
    InvalidateRect(combo, nullptr, FALSE);
}

void Combo_Close(HWND combo, ComboState& s, bool ok)
{
    if (!s.dropped) return;
    if (GetCapture() == s.list) ReleaseCapture();
    if (ok) {
        UpdateField(combo, s);
        ReportSelection(combo, s);
    } else if (Selection(s) != s.reported) {
        SendTo(s.list, LB_SETCURSEL, static_cast<WPARAM>(s.reported), 0);
    }
    if (!IsWindow(combo)) return;
    NotifyParent(combo, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    s.dropped = false;
    if (IsWindow(s.list)) ShowWindow(s.list, SW_HIDE);
    if (!IsWindow(combo)) return;
    NotifyParent(combo, CBN_CLOSEUP);
    if (!IsWindow(combo)) return;
    UpdateField(combo, s);
}

// A key in the closed combo moves the selection at once.
void Combo_MoveClosed(HWND combo, ComboState& s, int to)
{
    int count = static_cast<int>(SendTo(s.list, LB_GETCOUNT, 0, 0));
    if (count <= 0) return;
    to = std::clamp(to, 0, count - 1);
    if (to == Selection(s)) return;
    SendTo(s.list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
    UpdateField(combo, s);
    NotifyParent(combo, CBN_SELENDOK);
    if (IsWindow(combo)) ReportSelection(combo, s);
}

void Combo_MoveDropped(HWND combo, ComboState& s, int to)
{
    int count = static_cast<int>(SendTo(s.list, LB_GETCOUNT, 0, 0));
    if (count <= 0) return;
    to = std::clamp(to, 0, count - 1);
    if (to == Selection(s)) return;
    SendTo(s.list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
    UpdateField(combo, s);
    ReportSelection(combo, s);
}

bool Combo_KeyDown(HWND combo, Window& w, ComboState& s, int key)
{
    int sel = Selection(s);
    int count = static_cast<int>(SendTo(s.list, LB_GETCOUNT, 0, 0));
    int page = 8;
    int to;
    switch (key) {
    case VK_F4:
        if (s.dropped) Combo_Close(combo, s, true);
        else Combo_Drop(combo, s);
        return true;
    case VK_RETURN:
        if (!s.dropped) return false;
        Combo_Close(combo, s, true);
        return true;
    case VK_ESCAPE:
        if (!s.dropped) return false;
        Combo_Close(combo, s, false);
        return true;
    case VK_DOWN:
        if (!s.dropped && s.extendedUi && Kind(w) != CBS_SIMPLE) {
            Combo_Drop(combo, s);
            return true;
        }
        to = sel + 1;
        break;
    case VK_UP: to = sel < 0 ? 0 : sel - 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_PRIOR: to = sel - page; break;
    case VK_NEXT: to = sel + page; break;
    default: return false;
    }
    if (s.dropped) Combo_MoveDropped(combo, s, to);
    else Combo_MoveClosed(combo, s, to);
    return true;
}

LRESULT Combo_SetSelection(HWND combo, ComboState& s, WPARAM index)
{
    LRESULT result = SendTo(s.list, LB_SETCURSEL, index, 0);
    s.reported = Selection(s);
    UpdateField(combo, s);
    return result == LB_ERR ? CB_ERR : result;
}

void Combo_Create(HWND combo, Window& w, ComboState& s)
{
    DWORD kind = Kind(w);
    DWORD listStyle = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_COMBOBOX;
    if (w.style & CBS_SORT) listStyle |= LBS_SORT;
    if (w.style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
    if (w.style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
    if (w.style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
    s.droppedRect = w.rect;
    // The owner measures the selection field of an owner-drawn combo (item -1) and its items.
    if (w.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        MEASUREITEMSTRUCT measure{ODT_COMBOBOX, static_cast<UINT>(w.id), static_cast<UINT>(-1), 0, s.fieldHeight, 0};
        SendTo(w.parent, WM_MEASUREITEM, w.id, reinterpret_cast<LPARAM>(&measure));
        if (measure.itemHeight) s.fieldHeight = measure.itemHeight;
    }
    LONG fieldWindowHeight = static_cast<LONG>(s.fieldHeight) + 6;
    Window* live = PeekWindowRecord(combo);
    if (!live) return;
    DWORD style = w.style;
    if (kind == CBS_SIMPLE) {
        s.list = CreateWindowExW(0, u"ComboLBox", nullptr, WS_CHILD | WS_VISIBLE | listStyle, 0, fieldWindowHeight,
                                 live->rect.right - live->rect.left,
                                 std::max<LONG>(0, live->rect.bottom - live->rect.top - fieldWindowHeight), combo,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(kListId)), live->instance, nullptr);
    } else {
        live->rect.bottom = live->rect.top + fieldWindowHeight;
        s.list = CreateWindowExW(0, u"ComboLBox", nullptr, WS_POPUP | listStyle, 0, 0, 0, 0, combo,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(kListId)), live->instance, nullptr);
    }
    if (s.list && !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)))
        SendTo(s.list, LB_SETITEMHEIGHT, 0, s.fieldHeight);
    if (kind != CBS_DROPDOWNLIST && (live = PeekWindowRecord(combo))) {
        s.edit = CreateWindowExW(0, u"Edit", nullptr, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0,
                                 live->rect.right - live->rect.left, fieldWindowHeight, combo,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(kEditId)), live->instance, nullptr);
    }
}

// The closed combo: a sunken box with the selection field (the chosen item, or the owner's
// drawing of it) and the drop arrow; the edit of the kinds that have one paints itself.
void Combo_Paint(HWND window, const ComboState& s, HDC dc, const RECT& client, HBRUSH background)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return;
    const bool enabled = !(w->style & WS_DISABLED);
    RECT box = client;
    if (Kind(*w) == CBS_SIMPLE) {
        box.bottom = std::min<LONG>(box.bottom, static_cast<LONG>(s.fieldHeight) + 6);
        FillRect(dc, &box, background);
        return;
    }
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    const int arrowWidth = GetSystemMetrics(SM_CXVSCROLL);
    RECT arrow{std::max(box.left, box.right - arrowWidth), box.top, box.right, box.bottom};
    RECT field{box.left, box.top, arrow.left, box.bottom};
    FillRect(dc, &field, background);
    DrawFrameControl(dc, &arrow, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (enabled ? 0 : DFCS_INACTIVE) | (s.dropped ? DFCS_PUSHED : 0));
    if (Kind(*w) != CBS_DROPDOWNLIST) return;
    InflateRect(&field, -1, -1);
    const int selection = static_cast<int>(Selection(s));
    const bool focused = GetFocus() == window && !s.dropped;
    if (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        UINT state = ODS_COMBOBOXEDIT;
        if (focused) state |= ODS_SELECTED | ODS_FOCUS;
        if (!enabled) state |= ODS_DISABLED;
        const auto data = static_cast<ULONG_PTR>(
            selection >= 0 ? SendTo(s.list, LB_GETITEMDATA, static_cast<WPARAM>(selection), 0) : 0);
        DRAWITEMSTRUCT item{ODT_COMBOBOX,
                            static_cast<UINT>(w->id),
                            static_cast<UINT>(selection),
                            ODA_DRAWENTIRE,
                            state,
                            window,
                            dc,
                            field,
                            data};
        SendTo(w->parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&item));
        return;
    }
    std::u16string text;
    if (selection >= 0) {
        const LRESULT length = SendTo(s.list, LB_GETTEXTLEN, static_cast<WPARAM>(selection), 0);
        text.assign(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
        SendTo(s.list, LB_GETTEXT, static_cast<WPARAM>(selection), reinterpret_cast<LPARAM>(text.data()));
        text.resize(wstr::Length(text.data()));
    }
    if (focused && selection >= 0) {
        FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (!enabled) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    RECT label = field;
    label.left += 2;
    DrawTextW(dc, text.c_str(), -1, &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (focused) DrawFocusRect(dc, &field);
}

// ---- Message handlers ----

// A combo that drops its list keeps the height of its selection field when it is moved or
// sized: a new height is the height of the combo with its list open, as a real combo box takes
// it, and a move takes the open list's place along.
LRESULT Combo_PositionChanged(HWND window, ComboState& s)
{
    Window* w = PeekWindowRecord(window);
    if (!w || Kind(*w) == CBS_SIMPLE) return 0;
    const LONG field = static_cast<LONG>(s.fieldHeight) + 6;
    const LONG height = w->rect.bottom - w->rect.top;
    const LONG dropped = height != field ? height : s.droppedRect.bottom - s.droppedRect.top;
    s.droppedRect = {w->rect.left, w->rect.top, w->rect.right, w->rect.top + dropped};
    w->rect.bottom = w->rect.top + field;
    return 0;
}

LRESULT Combo_SetFont(HWND window, const ComboState& s, WPARAM wParam, LPARAM lParam)
{
    // The field's edit and the list write in the combo's font.
    if (s.edit) SendTo(s.edit, WM_SETFONT, wParam, lParam);
    if (s.list) SendTo(s.list, WM_SETFONT, wParam, lParam);
    return DefWindowProcW(window, WM_SETFONT, wParam, lParam);
}

LRESULT Combo_PaintMessage(HWND window, const Window& w, UINT message, WPARAM wParam)
{
    // A drop-down list shows its field in a list's colours, unless it is disabled.
    const UINT colors = (w.style & WS_DISABLED) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    return PaintControl(window, message, wParam, colors, [&](HDC dc, const RECT& client, HBRUSH background) {
        if (auto* live = StateOf<ComboState>(window)) Combo_Paint(window, *live, dc, client, background);
    });
}

// Items: the list keeps them; the selection the combo last reported follows.
LRESULT Combo_AddItem(ComboState& s, UINT listMessage, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = SendTo(s.list, listMessage, wParam, lParam);
    s.reported = Selection(s);
    return r;
}

LRESULT Combo_DeleteString(HWND window, ComboState& s, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = SendTo(s.list, LB_DELETESTRING, wParam, lParam);
    s.reported = Selection(s);
    UpdateField(window, s);
    return r;
}

LRESULT Combo_ResetContent(HWND window, ComboState& s)
{
    SendTo(s.list, LB_RESETCONTENT, 0, 0);
    s.reported = -1;
    UpdateField(window, s);
    return CB_OKAY;
}

LRESULT Combo_SelectString(HWND window, ComboState& s, WPARAM wParam, LPARAM lParam)
{
    LRESULT found = SendTo(s.list, LB_FINDSTRING, wParam, lParam);
    return found == LB_ERR ? CB_ERR : Combo_SetSelection(window, s, static_cast<WPARAM>(found));
}

LRESULT Combo_SetItemHeight(ComboState& s, WPARAM wParam, LPARAM lParam)
{
    if (static_cast<INT_PTR>(wParam) == -1) {
        s.fieldHeight = static_cast<UINT>(lParam);
        return 0;
    }
    return SendTo(s.list, LB_SETITEMHEIGHT, wParam, lParam);
}

LRESULT Combo_GetItemHeight(const ComboState& s, WPARAM wParam)
{
    return static_cast<INT_PTR>(wParam) == -1 ? static_cast<LRESULT>(s.fieldHeight)
                                              : SendTo(s.list, LB_GETITEMHEIGHT, wParam, 0);
}

LRESULT Combo_ShowDropDown(HWND window, ComboState& s, WPARAM wParam)
{
    if (wParam) Combo_Drop(window, s);
    else Combo_Close(window, s, false);
    return TRUE;
}

LRESULT Combo_GetDroppedControlRect(const Window& w, const ComboState& s, LPARAM lParam)
{
    if (!lParam) return FALSE;
    RECT r = s.droppedRect;
    if (Window* parent = PeekWindowRecord(w.parent)) {
        POINT o = ClientOrigin(*parent);
        r.left += o.x;
        r.right += o.x;
        r.top += o.y;
        r.bottom += o.y;
    }
    *reinterpret_cast<RECT*>(lParam) = r;
    return TRUE;
}

LRESULT Combo_GetDroppedWidth(const Window& w, const ComboState& s)
{
    return s.droppedWidth ? static_cast<LRESULT>(s.droppedWidth) : static_cast<LRESULT>(w.rect.right - w.rect.left);
}

LRESULT Combo_GetInfo(HWND window, const Window& w, const ComboState& s, LPARAM lParam)
{
    auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
    if (!info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
    RECT client = ClientRect(w);
    info->rcItem = RECT{2, 2, client.right - 20, client.bottom - 2};
    info->rcButton = RECT{client.right - 19, 1, client.right - 1, client.bottom - 1};
    info->stateButton = 0;
    info->hwndCombo = window;
    info->hwndItem = s.edit ? s.edit : window;
    info->hwndList = s.list;
    return TRUE;
}

LRESULT Combo_SetEditSelection(const ComboState& s, LPARAM lParam)
{
    return s.edit ? (SendTo(s.edit, EM_SETSEL,
                            static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)))),
                            static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))),
                     TRUE)
                  : CB_ERR;
}

// The selection field's text: the edit's, or the list's item of that text.
LRESULT Combo_SetText(HWND window, ComboState& s, WPARAM wParam, LPARAM lParam)
{
    if (s.edit) return SendTo(s.edit, WM_SETTEXT, wParam, lParam);
    LRESULT found = SendTo(s.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
    if (found == LB_ERR) return CB_ERR;
    Combo_SetSelection(window, s, static_cast<WPARAM>(found));
    return TRUE;
}

LRESULT Combo_GetText(const ComboState& s, WPARAM wParam, LPARAM lParam)
{
    if (s.edit) return SendTo(s.edit, WM_GETTEXT, wParam, lParam);
    if (wParam == 0 || !lParam) return 0;
    int sel = Selection(s);
    reinterpret_cast<LPWSTR>(lParam)[0] = 0;
    if (sel < 0) return 0;
    LRESULT length = SendTo(s.list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
    if (length < 0) return 0;
    std::u16string text(static_cast<size_t>(length) + 1 + sizeof(ULONG_PTR), u'\0');
    SendTo(s.list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return static_cast<LRESULT>(wstr::Copy(reinterpret_cast<LPWSTR>(lParam), wParam, text));
}

LRESULT Combo_GetTextLength(const ComboState& s)
{
    if (s.edit) return SendTo(s.edit, WM_GETTEXTLENGTH, 0, 0);
    int sel = Selection(s);
    return sel < 0 ? 0 : SendTo(s.list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
}

// What the edit tells its combo: the user's typing, passed on as the combo's own notices.
LRESULT Combo_Command(HWND window, const ComboState& s, WPARAM wParam, LPARAM lParam)
{
    if (reinterpret_cast<HWND>(lParam) == s.edit && !s.settingEdit) {
        if (HIWORD(static_cast<DWORD>(wParam)) == EN_UPDATE) NotifyParent(window, CBN_EDITUPDATE);
        if (HIWORD(static_cast<DWORD>(wParam)) == EN_CHANGE) NotifyParent(window, CBN_EDITCHANGE);
    }
    return 0;
}

// Alt+Down or Alt+Up drops the list, or takes the highlighted item and closes it.
LRESULT Combo_SysKeyDown(HWND window, const Window& w, ComboState& s, WPARAM wParam, LPARAM lParam)
{
    if ((wParam != VK_DOWN && wParam != VK_UP) || Kind(w) == CBS_SIMPLE)
        return DefWindowProcW(window, WM_SYSKEYDOWN, wParam, lParam);
    if (s.dropped) Combo_Close(window, s, true);
    else Combo_Drop(window, s);
    return 0;
}

// The wheel scrolls the dropped list (three items a notch, as the system's default) and moves
// the selection of the closed combo one item a notch, as the arrow keys do.
LRESULT Combo_Wheel(HWND window, ComboState& s, WPARAM wParam, LPARAM lParam)
{
    if (s.dropped) return SendTo(s.list, WM_MOUSEWHEEL, wParam, lParam);
    const int notches = static_cast<SHORT>(HIWORD(static_cast<DWORD>(wParam))) / WHEEL_DELTA;
    if (notches != 0 && !s.edit) Combo_MoveClosed(window, s, std::max(0, Selection(s)) - notches);
    return 0;
}

LRESULT Combo_ButtonDown(HWND window, ComboState& s)
{
    if (!IsWindowEnabled(window)) return 0;
    SetFocus(s.edit ? s.edit : window);
    if (s.dropped) Combo_Close(window, s, false);
    else Combo_Drop(window, s);
    return 0;
}

// A character picks the next item that starts with it (a list without an edit only).
LRESULT Combo_Char(HWND window, ComboState& s, WPARAM wParam)
{
    if (s.edit || wParam < 0x20) return 0;
    char16_t prefix[2] = {static_cast<char16_t>(wParam), 0};
    LRESULT found = SendTo(s.list, LB_FINDSTRING, static_cast<WPARAM>(Selection(s)), reinterpret_cast<LPARAM>(prefix));
    if (found == LB_ERR) return 0;
    if (s.dropped) Combo_MoveDropped(window, s, static_cast<int>(found));
    else Combo_MoveClosed(window, s, static_cast<int>(found));
    return 0;
}

LRESULT Combo_SetFocus(HWND window)
{
    InvalidateRect(window, nullptr, FALSE);
    NotifyParent(window, CBN_SETFOCUS);
    return 0;
}

LRESULT Combo_KillFocus(HWND window, ComboState& s, WPARAM wParam)
{
    HWND to = reinterpret_cast<HWND>(wParam);
    if (to == s.edit || to == s.list) return 0;
    InvalidateRect(window, nullptr, FALSE);  // the field's focus look goes
    if (s.dropped) Combo_Close(window, s, false);
    if (IsWindow(window)) NotifyParent(window, CBN_KILLFOCUS);
    return 0;
}

// The colours its edit and its list ask for are its parent's to give, as for the combo itself;
// a parent that gives none leaves them the default ones.
LRESULT Combo_ChildColors(HWND window, const Window& w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (w.parent)
        if (LRESULT brush = SendTo(w.parent, message, wParam, lParam)) return brush;
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Combo_Enable(HWND window, ComboState& s, WPARAM wParam)
{
    if (s.edit) EnableWindow(s.edit, static_cast<BOOL>(wParam));
    if (!wParam && s.dropped) Combo_Close(window, s, false);
    return 0;
}

}  // namespace

void Combo_ListReleased(HWND combo, bool inside)
{
    auto* s = StateOf<ComboState>(combo);
    if (s) Combo_Close(combo, *s, inside);
}

LRESULT ComboBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) {
        w->state = std::make_unique<ComboState>();
        // The bar styles are for the list; the combo itself shows no scroll bar.
        w->style &= ~(WS_HSCROLL | WS_VSCROLL);
    }
    auto* s = dynamic_cast<ComboState*>(w->state.get());
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: Combo_Create(window, *w, *s); return s->list ? 0 : -1;
    case WM_SETFONT: return Combo_SetFont(window, *s, wParam, lParam);
    case WM_WINDOWPOSCHANGED: return Combo_PositionChanged(window, *s);
    case WM_PAINT:
    case WM_PRINTCLIENT: return Combo_PaintMessage(window, *w, message, wParam);
    case CB_ADDSTRING: return Combo_AddItem(*s, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return Combo_AddItem(*s, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return Combo_DeleteString(window, *s, wParam, lParam);
    case CB_RESETCONTENT: return Combo_ResetContent(window, *s);
    case CB_GETCOUNT: return SendTo(s->list, LB_GETCOUNT, 0, 0);
    case CB_GETLBTEXT: return SendTo(s->list, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return SendTo(s->list, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return SendTo(s->list, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return SendTo(s->list, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETITEMDATA: return SendTo(s->list, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return SendTo(s->list, LB_SETITEMDATA, wParam, lParam);
    case CB_GETCURSEL: return Selection(*s);
    case CB_SETCURSEL: return Combo_SetSelection(window, *s, wParam);
    case CB_SELECTSTRING: return Combo_SelectString(window, *s, wParam, lParam);
    case CB_SETITEMHEIGHT: return Combo_SetItemHeight(*s, wParam, lParam);
    case CB_GETITEMHEIGHT: return Combo_GetItemHeight(*s, wParam);
    case CB_SHOWDROPDOWN: return Combo_ShowDropDown(window, *s, wParam);
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case CB_GETTOPINDEX: return SendTo(s->list, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX: return SendTo(s->list, LB_SETTOPINDEX, wParam, 0);
    case CB_SETEXTENDEDUI: s->extendedUi = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return s->extendedUi ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: return Combo_GetDroppedControlRect(*w, *s, lParam);
    case CB_SETDROPPEDWIDTH: s->droppedWidth = static_cast<UINT>(wParam); return static_cast<LRESULT>(wParam);
    case CB_GETDROPPEDWIDTH: return Combo_GetDroppedWidth(*w, *s);
    case CB_GETCOMBOBOXINFO: return Combo_GetInfo(window, *w, *s, lParam);
    case CB_LIMITTEXT: return s->edit ? SendTo(s->edit, EM_LIMITTEXT, wParam, 0) : CB_ERR;
    case CB_GETEDITSEL: return s->edit ? SendTo(s->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL: return Combo_SetEditSelection(*s, lParam);
    case WM_SETTEXT: return Combo_SetText(window, *s, wParam, lParam);
    case WM_GETTEXT: return Combo_GetText(*s, wParam, lParam);
    case WM_GETTEXTLENGTH: return Combo_GetTextLength(*s);
    case WM_COMMAND: return Combo_Command(window, *s, wParam, lParam);
    case WM_LBUTTONDOWN: return Combo_ButtonDown(window, *s);
    case WM_KEYDOWN:
        if (Combo_KeyDown(window, *w, *s, static_cast<int>(wParam))) return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SYSKEYDOWN: return Combo_SysKeyDown(window, *w, *s, wParam, lParam);
    case WM_MOUSEWHEEL: return Combo_Wheel(window, *s, wParam, lParam);
    case WM_CHAR: return Combo_Char(window, *s, wParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS: return Combo_SetFocus(window);
    case WM_KILLFOCUS: return Combo_KillFocus(window, *s, wParam);
    case WM_ENABLE: return Combo_Enable(window, *s, wParam);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR: return Combo_ChildColors(window, *w, message, wParam, lParam);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui
