// List boxes, also as the dropped list of a combo box ("ComboLBox"): items with texts or with
// item data only (owner-drawn without LBS_HASSTRINGS), sorted or in insertion order, single or
// multiple selection, fixed or variable item heights measured by the owner.
#include <algorithm>

#include "user32/controls.h"
#include "user32/win.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/user32_listbox.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

struct ListItem {
    std::u16string text;
    ULONG_PTR data = 0;
    bool selected = false;  // multiple selection only
    UINT height = 0;        // variable-height owner-drawn lists only
};

struct ListBoxState : ControlState {
    std::vector<ListItem> items;
    int selection = -1;         // single selection: the selected item; multiple: the caret item
    int top = 0;                // first visible item
    UINT itemHeight = 16;       // fixed item height in pixels
    bool hasStrings = true;     // items carry texts (else only their data)
    bool inCombo = false;       // the list of a combo box
    bool tracking = false;      // a mouse button is held over the list
    HWND owner = nullptr;       // the parent the list was made in: it keeps receiving the list's
                                // notifications and drawing requests when the list moves to another
                                // parent
    std::vector<int> tabStops;  // LB_SETTABSTOPS: in dialog units; empty: every 32
    bool verticalBar = false;   // made with WS_VSCROLL: the bar shows while the items overflow
    bool settingBar = false;    // the bar is being set (showing it resizes the list)
};

// WM_COMMAND with `code` to the window the list reports to.
void ListBox_Notify(HWND window, const Window& w, const ListBoxState& s, WORD code)
{
    SendTo(s.owner ? s.owner : w.parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w.id), code),
           reinterpret_cast<LPARAM>(window));
}

bool IsMultiple(const Window& w) { return (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

int ItemAt(const ListBoxState& s, int y)
{
    if (y < 0) return -1;
    int index = s.top;
    int offset = 0;
    for (; index < static_cast<int>(s.items.size()); ++index) {
        UINT h = s.items[static_cast<size_t>(index)].height ? s.items[static_cast<size_t>(index)].height : s.itemHeight;
        if (y < offset + static_cast<int>(h)) return index;
        offset += static_cast<int>(h);
    }
    return -1;
}

RECT ItemRect(const Window& w, const ListBoxState& s, int index)
{
    int offset = 0;
    for (int i = s.top; i < index && i < static_cast<int>(s.items.size()); ++i)
        offset += static_cast<int>(s.items[static_cast<size_t>(i)].height ? s.items[static_cast<size_t>(i)].height
                                                                          : s.itemHeight);
    if (index < s.top)
        for (int i = index; i < s.top; ++i) offset -= static_cast<int>(s.itemHeight);
    UINT h = s.items[static_cast<size_t>(index)].height ? s.items[static_cast<size_t>(index)].height : s.itemHeight;
    RECT client = ClientRect(w);
    return RECT{0, offset, client.right, offset + static_cast<LONG>(h)};
}

void Measure(HWND window, ListBoxState& s, int index)
{
    OwnerDrawTarget target = ListBox_OwnerDrawTarget(window);
    // A fixed-height list measures once, as its item 0.
    MEASUREITEMSTRUCT measure{target.type, target.id,    static_cast<UINT>(index < 0 ? 0 : index),
                              0,           s.itemHeight, index >= 0 ? s.items[static_cast<size_t>(index)].data : 0};
    SendTo(target.parent, WM_MEASUREITEM, target.id, reinterpret_cast<LPARAM>(&measure));
    if (index >= 0 && static_cast<size_t>(index) < s.items.size())
        s.items[static_cast<size_t>(index)].height = measure.itemHeight;
    else s.itemHeight = measure.itemHeight ? measure.itemHeight : s.itemHeight;
}

void DeleteItemNotice(HWND window, const ListItem& item, int index)
{
    Window* w = PeekWindowRecord(window);
    if (!w || !(w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) return;
    OwnerDrawTarget target = ListBox_OwnerDrawTarget(window);
    struct DELETEITEMSTRUCT {
        UINT CtlType, CtlID, itemID;
        HWND hwndItem;
        ULONG_PTR itemData;
    } notice{target.type, target.id, static_cast<UINT>(index), target.control, item.data};
    SendTo(target.parent, WM_DELETEITEM, target.id, reinterpret_cast<LPARAM>(&notice));
}

LRESULT ListBox_Insert(HWND window, Window& w, ListBoxState& s, int index, LPARAM value, bool sorted)
{
    ListItem item;
    if (s.hasStrings) {
        if (!value) return LB_ERR;
        item.text = wstr::View(reinterpret_cast<LPCWSTR>(value));
    } else {
        item.data = static_cast<ULONG_PTR>(value);
    }
    int count = static_cast<int>(s.items.size());
    if (sorted && s.hasStrings) {
        index = 0;
        while (index < count && wstr::CompareI(s.items[static_cast<size_t>(index)].text, item.text) <= 0) ++index;
    } else if (index < 0 || index > count) {
        if (index != -1) return LB_ERR;
        index = count;
    }
    s.items.insert(s.items.begin() + index, item);
    if (s.selection >= index) s.selection++;
    if (w.style & LBS_OWNERDRAWVARIABLE) Measure(window, s, index);
    InvalidateRect(window, nullptr, TRUE);
    return index;
}

LRESULT ListBox_Delete(HWND window, ListBoxState& s, int index)
{
    if (index < 0 || index >= static_cast<int>(s.items.size())) return LB_ERR;
    ListItem item = s.items[static_cast<size_t>(index)];
    s.items.erase(s.items.begin() + index);
    if (s.selection == index) s.selection = -1;
    else if (s.selection > index) s.selection--;
    if (s.top > 0 && s.top >= static_cast<int>(s.items.size())) s.top = static_cast<int>(s.items.size()) - 1;
    DeleteItemNotice(window, item, index);
    InvalidateRect(window, nullptr, TRUE);
    return static_cast<LRESULT>(s.items.size());
}

void ListBox_Reset(HWND window, ListBoxState& s)
{
    std::vector<ListItem> items;
    items.swap(s.items);
    s.selection = -1;
    s.top = 0;
    for (size_t i = 0; i < items.size(); ++i) DeleteItemNotice(window, items[i], static_cast<int>(i));
    InvalidateRect(window, nullptr, TRUE);
}

LRESULT ListBox_Find(const ListBoxState& s, int after, LPCWSTR text, bool exact)
{
    if (!s.hasStrings || !text) {
        for (size_t n = 0; n < s.items.size(); ++n) {
            size_t i = (static_cast<size_t>(after + 1) + n) % s.items.size();
            if (s.items[i].data == reinterpret_cast<ULONG_PTR>(text)) return static_cast<LRESULT>(i);
        }
        return LB_ERR;
    }
    std::u16string_view wanted = wstr::View(text);
    size_t count = s.items.size();
    for (size_t n = 0; n < count; ++n) {
        size_t i = (static_cast<size_t>(after < 0 ? 0 : after + 1) + n) % count;
        std::u16string_view candidate = s.items[i].text;
        if (exact ? wstr::EqualI(candidate, wanted)
                  : candidate.size() >= wanted.size() && wstr::EqualI(candidate.substr(0, wanted.size()), wanted))
            return static_cast<LRESULT>(i);
    }
    return LB_ERR;
}

void EnsureVisible(Window& w, ListBoxState& s, int index)
{
    if (index < 0) return;
    if (index < s.top) {
        s.top = index;
        return;
    }
    int visible =
        std::max<int>(1, static_cast<int>(ClientRect(w).bottom / static_cast<LONG>(std::max<UINT>(1, s.itemHeight))));
    if (index >= s.top + visible) s.top = index - visible + 1;
}

LRESULT ListBox_SetSelection(HWND window, Window& w, ListBoxState& s, int index)
{
    if (IsMultiple(w)) return LB_ERR;
    if (index < -1 || index >= static_cast<int>(s.items.size())) index = -1;
    if (s.selection != index) {
        s.selection = index;
        InvalidateRect(window, nullptr, TRUE);
    }
    EnsureVisible(w, s, index);
    return index < 0 ? LB_ERR : index;
}

// A selection the user made: moves it and, for a list box of its own with LBS_NOTIFY, tells
// the parent.
void ListBox_UserSelect(HWND window, Window& w, ListBoxState& s, int index)
{
    if (s.items.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(s.items.size()) - 1);
    if (IsMultiple(w)) {
        s.selection = index;
        s.items[static_cast<size_t>(index)].selected = !s.items[static_cast<size_t>(index)].selected;
    } else {
        if (s.selection == index) {
            // Already chosen: the key still brings it into view.
            const int top = s.top;
            EnsureVisible(w, s, index);
            if (s.top != top) InvalidateRect(window, nullptr, TRUE);
            return;
        }
        ListBox_SetSelection(window, w, s, index);
    }
    if (!s.inCombo && (w.style & LBS_NOTIFY)) ListBox_Notify(window, w, s, LBN_SELCHANGE);
}

// A line whose tabs move the text after them to the list's tab stops (dialog units, a quarter of
// the font's average character width each); tabs past the last stop go on at its spacing. A
// piece cut at the line's right end ends with an ellipsis.
void DrawTabbedLine(HDC dc, const std::u16string& text, const RECT& line, const std::vector<int>& stops)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const LONG unit = std::max<LONG>(1, metrics.tmAveCharWidth);
    auto stopAt = [&](size_t n) {
        const LONG last = stops.back();
        const LONG spacing = std::max<LONG>(1, stops.size() > 1 ? last - stops[stops.size() - 2] : last);
        const LONG units = n < stops.size() ? stops[n] : last + static_cast<LONG>(n - stops.size() + 1) * spacing;
        return line.left + units * unit / 4;
    };
    LONG x = line.left;
    size_t tabs = 0, start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(u'\t', start), text.size());
        RECT piece = line;
        piece.left = x;
        const std::u16string part = text.substr(start, end - start);
        DrawTextW(dc, part.c_str(), static_cast<int>(part.size()), &piece,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (end >= text.size()) break;
        SIZE size{};
        GetTextExtentPoint32W(dc, part.c_str(), static_cast<int>(part.size()), &size);
        LONG next = stopAt(tabs++);
        while (next < x + size.cx) next = stopAt(tabs++);
        x = next;
        start = end + 1;
    }
}

// The visible items from the top one: selected ones on the highlight, the caret item with a
// focus rectangle while the list has the focus; owner-drawn items by WM_DRAWITEM to the owner. A
// text cut at the item's right end ends with an ellipsis, so that a person sees it goes on.
void ListBox_Paint(HWND window, const ListBoxState& s, HDC dc, const RECT& client, HBRUSH background)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return;
    FillRect(dc, &client, background);
    const bool ownerDrawn = (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
    const bool multiple = IsMultiple(*w);
    const bool enabled = !(w->style & WS_DISABLED);
    // A combo's dropped list shows its highlighted item with the focus: the keys the combo takes
    // move it.
    const bool focused = GetFocus() == window || (s.inCombo && IsWindowVisible(window));
    const OwnerDrawTarget target = ListBox_OwnerDrawTarget(window);
    const COLORREF text = GetTextColor(dc);
    for (int i = std::max(0, s.top); i < static_cast<int>(s.items.size()); ++i) {
        const RECT item = ItemRect(*w, s, i);
        if (item.top >= client.bottom) break;
        const ListItem& entry = s.items[static_cast<size_t>(i)];
        const bool selected = multiple ? entry.selected : i == s.selection;
        if (ownerDrawn) {
            UINT state = 0;
            if (selected) state |= ODS_SELECTED;
            if (!enabled) state |= ODS_DISABLED;
            if (focused && i == s.selection) state |= ODS_FOCUS;
            DRAWITEMSTRUCT draw{target.type, target.id, static_cast<UINT>(i), ODA_DRAWENTIRE, state, target.control, dc,
                                item,        entry.data};
            SendTo(target.parent, WM_DRAWITEM, target.id, reinterpret_cast<LPARAM>(&draw));
            if (!PeekWindowRecord(window)) return;
            continue;
        }
        if (selected) FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : enabled ? text : GetSysColor(COLOR_GRAYTEXT));
        RECT line = item;
        line.left += 2;
        if ((w->style & LBS_USETABSTOPS) && !s.tabStops.empty()) DrawTabbedLine(dc, entry.text, line, s.tabStops);
        else
            DrawTextW(dc, entry.text.c_str(), -1, &line,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS | DT_END_ELLIPSIS);
        if (focused && i == s.selection) {
            RECT focus = item;
            DrawFocusRect(dc, &focus);
        }
    }
}

// ---- Scrolling ----

// Items that fit whole below the top one (at least one).
int VisibleCount(const Window& w, const ListBoxState& s)
{
    const LONG height = ClientRect(w).bottom;
    if (!(w.style & LBS_OWNERDRAWVARIABLE))
        return std::max<int>(1, static_cast<int>(height / static_cast<LONG>(std::max<UINT>(1, s.itemHeight))));
    int count = 0;
    LONG used = 0;
    for (size_t i = static_cast<size_t>(std::max(0, s.top)); i < s.items.size(); ++i, ++count) {
        used += static_cast<LONG>(s.items[i].height ? s.items[i].height : s.itemHeight);
        if (used > height) break;
    }
    return std::max(1, count);
}

// The bar of a list made with WS_VSCROLL: one step an item, a page the items that fit; it goes
// while every item fits (stays, disabled, with LBS_DISABLENOSCROLL).
void ListBox_UpdateScroll(HWND window)
{
    Window* w = PeekWindowRecord(window);
    auto* s = StateOf<ListBoxState>(window);
    if (!w || !s || !s->verticalBar || s->settingBar) return;
    s->settingBar = true;
    const int count = static_cast<int>(s->items.size());
    SCROLLINFO info{sizeof info,
                    SIF_RANGE | SIF_PAGE | SIF_POS | ((w->style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0u),
                    0,
                    std::max(0, count - 1),
                    static_cast<UINT>(VisibleCount(*w, *s)),
                    s->top,
                    0};
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    if ((s = StateOf<ListBoxState>(window))) s->settingBar = false;
}

// WM_VSCROLL from the list's own bar (or the wheel): moves the top item.
LRESULT ListBox_VScroll(HWND window, const Window& w, ListBoxState& s, WPARAM wParam)
{
    const int page = VisibleCount(w, s);
    const int last = std::max(0, static_cast<int>(s.items.size()) - page);
    const int top = ScrollRequestPosition(wParam, s.top, 1, page, last);
    if (top != s.top) {
        s.top = top;
        InvalidateRect(window, nullptr, TRUE);
    }
    return 0;
}

// Messages after which the items, their heights, the top item or the list's size may differ.
bool ChangesScrolling(UINT message)
{
    switch (message) {
    case WM_CREATE:
    case WM_SIZE:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETCURSEL:
    case LB_SELECTSTRING:
    case LB_SETTOPINDEX:
    case LB_SETITEMHEIGHT: return true;
    default: return false;
    }
}

// ---- Message handlers ----

bool InRange(const ListBoxState& s, int index) { return index >= 0 && index < static_cast<int>(s.items.size()); }

// Grown, the list shows as many items as fit: the top item moves back when room opens below the
// last one (a combo's list made tiny and sized when it drops).
LRESULT ListBox_Size(HWND window, const Window& w, ListBoxState& s, WPARAM wParam, LPARAM lParam)
{
    const int visible =
        std::max<int>(1, static_cast<int>(ClientRect(w).bottom / static_cast<LONG>(std::max<UINT>(1, s.itemHeight))));
    if (!(w.style & LBS_OWNERDRAWVARIABLE))
        s.top = std::clamp(s.top, 0, std::max(0, static_cast<int>(s.items.size()) - visible));
    return DefWindowProcW(window, WM_SIZE, wParam, lParam);
}

LRESULT ListBox_PaintMessage(HWND window, UINT message, WPARAM wParam)
{
    return PaintControl(window, message, wParam, WM_CTLCOLORLISTBOX,
                        [&](HDC dc, const RECT& client, HBRUSH background) {
                            if (auto* live = StateOf<ListBoxState>(window))
                                ListBox_Paint(window, *live, dc, client, background);
                        });
}

// An item's text, or its data for a list without strings.
LRESULT ListBox_GetText(const ListBoxState& s, int index, LPARAM lParam)
{
    if (!InRange(s, index) || !lParam) return LB_ERR;
    const ListItem& item = s.items[static_cast<size_t>(index)];
    if (!s.hasStrings) {
        *reinterpret_cast<ULONG_PTR*>(lParam) = item.data;
        return sizeof(ULONG_PTR);
    }
    std::copy(item.text.begin(), item.text.end(), reinterpret_cast<LPWSTR>(lParam));
    reinterpret_cast<LPWSTR>(lParam)[item.text.size()] = 0;
    return static_cast<LRESULT>(item.text.size());
}

LRESULT ListBox_GetTextLength(const ListBoxState& s, int index)
{
    if (!InRange(s, index)) return LB_ERR;
    return s.hasStrings ? static_cast<LRESULT>(s.items[static_cast<size_t>(index)].text.size()) : sizeof(ULONG_PTR);
}

LRESULT ListBox_SelectString(HWND window, Window& w, ListBoxState& s, int index, LPARAM lParam)
{
    LRESULT found = ListBox_Find(s, index, reinterpret_cast<LPCWSTR>(lParam), false);
    if (found == LB_ERR) return LB_ERR;
    return ListBox_SetSelection(window, w, s, static_cast<int>(found));
}

LRESULT ListBox_SetItemData(ListBoxState& s, int index, LPARAM lParam)
{
    if (!InRange(s, index)) return LB_ERR;
    s.items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
    return TRUE;
}

LRESULT ListBox_SetItemHeight(const Window& w, ListBoxState& s, int index, LPARAM lParam)
{
    if (LOWORD(static_cast<DWORD_PTR>(lParam)) == 0 || LOWORD(static_cast<DWORD_PTR>(lParam)) > 255) return LB_ERR;
    if ((w.style & LBS_OWNERDRAWVARIABLE) && InRange(s, index))
        s.items[static_cast<size_t>(index)].height = LOWORD(static_cast<DWORD_PTR>(lParam));
    else s.itemHeight = LOWORD(static_cast<DWORD_PTR>(lParam));
    return 0;
}

LRESULT ListBox_GetItemHeight(const Window& w, const ListBoxState& s, int index)
{
    if ((w.style & LBS_OWNERDRAWVARIABLE) && InRange(s, index)) return s.items[static_cast<size_t>(index)].height;
    return s.itemHeight;
}

LRESULT ListBox_SetTopIndex(HWND window, ListBoxState& s, int index)
{
    if (!InRange(s, index)) return LB_ERR;
    s.top = index;
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}

LRESULT ListBox_GetItemRect(const Window& w, const ListBoxState& s, int index, LPARAM lParam)
{
    if (!InRange(s, index) || !lParam) return LB_ERR;
    *reinterpret_cast<RECT*>(lParam) = ItemRect(w, s, index);
    return 1;
}

LRESULT ListBox_ItemFromPoint(const Window& w, const ListBoxState& s, LPARAM lParam)
{
    int y = GET_Y_LPARAM(lParam);
    int at = ItemAt(s, y);
    bool outside = at < 0 || !InRect(ClientRect(w), POINT{GET_X_LPARAM(lParam), y});
    if (at < 0) at = s.items.empty() ? 0 : static_cast<int>(s.items.size()) - 1;
    return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(at), outside ? 1 : 0));
}

LRESULT ListBox_SetSel(const Window& w, ListBoxState& s, WPARAM wParam, LPARAM lParam)
{
    if (!IsMultiple(w)) return LB_ERR;
    auto target = static_cast<int>(lParam);
    for (size_t i = 0; i < s.items.size(); ++i)
        if (target == -1 || static_cast<int>(i) == target) s.items[i].selected = wParam != 0;
    return 0;
}

LRESULT ListBox_GetSel(const Window& w, const ListBoxState& s, int index)
{
    if (!InRange(s, index)) return LB_ERR;
    return IsMultiple(w) ? (s.items[static_cast<size_t>(index)].selected ? 1 : 0) : (s.selection == index ? 1 : 0);
}

LRESULT ListBox_GetSelCount(const Window& w, const ListBoxState& s)
{
    if (!IsMultiple(w)) return LB_ERR;
    return std::count_if(s.items.begin(), s.items.end(), [](const ListItem& i) { return i.selected; });
}

LRESULT ListBox_ButtonDown(HWND window, Window& w, ListBoxState& s, LPARAM lParam)
{
    if (!IsWindowEnabled(window)) return 0;
    // A combo's dropped list holds the mouse: a press outside it cancels the choice.
    if (s.inCombo && !InRect(ClientRect(w), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
        Combo_ListReleased(w.parent, false);
        return 0;
    }
    if (!s.inCombo) SetFocus(window);
    int at = ItemAt(s, GET_Y_LPARAM(lParam));
    s.tracking = true;
    SetCapture(window);
    if (at >= 0) {
        if (s.inCombo) ListBox_SetSelection(window, w, s, at);
        else ListBox_UserSelect(window, w, s, at);
    }
    return 0;
}

LRESULT ListBox_ButtonUp(HWND window, const Window& w, ListBoxState& s, LPARAM lParam)
{
    if (!s.tracking) return 0;
    s.tracking = false;
    if (GetCapture() == window) ReleaseCapture();
    if (s.inCombo) {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        Combo_ListReleased(w.parent, InRect(ClientRect(w), at) && ItemAt(s, at.y) >= 0);
    }
    return 0;
}

// The dropped list of a combo highlights the item under the mouse, telling nobody: only a click
// makes it the choice.
LRESULT ListBox_MouseMove(HWND window, Window& w, ListBoxState& s, LPARAM lParam)
{
    if (!s.inCombo || !IsWindowVisible(window)) return 0;
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const int item = InRect(ClientRect(w), at) ? ItemAt(s, at.y) : -1;
    if (item >= 0 && item != s.selection) ListBox_SetSelection(window, w, s, item);
    return 0;
}

// The wheel scrolls three items a notch (the system's default), the selection staying.
LRESULT ListBox_Wheel(HWND window, const Window& w, ListBoxState& s, WPARAM wParam)
{
    const int notches = static_cast<SHORT>(HIWORD(static_cast<DWORD>(wParam))) / WHEEL_DELTA;
    const int visible =
        std::max<int>(1, static_cast<int>(ClientRect(w).bottom / static_cast<LONG>(std::max<UINT>(1, s.itemHeight))));
    const int top = std::clamp(s.top - 3 * notches, 0, std::max(0, static_cast<int>(s.items.size()) - visible));
    if (top != s.top) {
        s.top = top;
        InvalidateRect(window, nullptr, TRUE);
    }
    return 0;
}

LRESULT ListBox_KeyDown(HWND window, Window& w, ListBoxState& s, WPARAM wParam, LPARAM lParam)
{
    int page =
        std::max<int>(1, static_cast<int>(ClientRect(w).bottom / static_cast<LONG>(std::max<UINT>(1, s.itemHeight))));
    int current = s.selection;
    int last = static_cast<int>(s.items.size()) - 1;
    switch (wParam) {
    case VK_UP: ListBox_UserSelect(window, w, s, current < 0 ? 0 : current - 1); break;
    case VK_DOWN: ListBox_UserSelect(window, w, s, current + 1); break;
    case VK_HOME: ListBox_UserSelect(window, w, s, 0); break;
    case VK_END: ListBox_UserSelect(window, w, s, last); break;
    case VK_PRIOR: ListBox_UserSelect(window, w, s, current - page); break;
    case VK_NEXT: ListBox_UserSelect(window, w, s, current + page); break;
    default: return DefWindowProcW(window, WM_KEYDOWN, wParam, lParam);
    }
    return 0;
}

// Focus changes and double clicks reach the parent of a list with LBS_NOTIFY (not a combo's).
LRESULT ListBox_Tell(HWND window, const Window& w, const ListBoxState& s, WORD code)
{
    if (!s.inCombo && (w.style & LBS_NOTIFY)) ListBox_Notify(window, w, s, code);
    return 0;
}

}  // namespace

OwnerDrawTarget ListBox_OwnerDrawTarget(HWND list)
{
    Window* w = PeekWindowRecord(list);
    OwnerDrawTarget target;
    if (!w) return target;
    if (w->style & LBS_COMBOBOX) {
        Window* combo = PeekWindowRecord(w->parent);
        if (combo) {
            target.parent = combo->parent;
            target.control = combo->handle;
            target.id = static_cast<UINT>(combo->id);
            target.type = ODT_COMBOBOX;
            return target;
        }
    }
    const auto* s = dynamic_cast<const ListBoxState*>(w->state.get());
    target.parent = s && s->owner ? s->owner : w->parent;
    target.control = list;
    target.id = static_cast<UINT>(w->id);
    target.type = ODT_LISTBOX;
    return target;
}

namespace {

LRESULT ListBox_Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace

LRESULT ListBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = ListBox_Dispatch(window, message, wParam, lParam);
    if (ChangesScrolling(message)) ListBox_UpdateScroll(window);
    return result;
}

namespace {

LRESULT ListBox_Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) {
        auto made = std::make_unique<ListBoxState>();
        made->verticalBar = (w->style & WS_VSCROLL) != 0;
        made->hasStrings = !(w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (w->style & LBS_HASSTRINGS);
        made->inCombo = (w->style & LBS_COMBOBOX) != 0;
        made->owner = w->parent;
        w->state = std::move(made);
    }
    auto* s = dynamic_cast<ListBoxState*>(w->state.get());
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case WM_CREATE:
        if (w->style & LBS_OWNERDRAWFIXED) Measure(window, *s, -1);
        return 0;
    case WM_SIZE: return ListBox_Size(window, *w, *s, wParam, lParam);
    case WM_PAINT:
    case WM_PRINTCLIENT: return ListBox_PaintMessage(window, message, wParam);
    case LB_ADDSTRING: return ListBox_Insert(window, *w, *s, -1, lParam, (w->style & LBS_SORT) != 0);
    case LB_INSERTSTRING: return ListBox_Insert(window, *w, *s, index, lParam, false);
    case LB_DELETESTRING: return ListBox_Delete(window, *s, index);
    case LB_RESETCONTENT: ListBox_Reset(window, *s); return 0;
    case LB_GETCOUNT: return static_cast<LRESULT>(s->items.size());
    case LB_GETCURSEL: return IsMultiple(*w) ? s->selection : (s->selection < 0 ? LB_ERR : s->selection);
    case LB_SETCURSEL: return ListBox_SetSelection(window, *w, *s, index);
    case LB_GETTEXT: return ListBox_GetText(*s, index, lParam);
    case LB_GETTEXTLEN: return ListBox_GetTextLength(*s, index);
    case LB_FINDSTRING: return ListBox_Find(*s, index, reinterpret_cast<LPCWSTR>(lParam), false);
    case LB_FINDSTRINGEXACT: return ListBox_Find(*s, index, reinterpret_cast<LPCWSTR>(lParam), true);
    case LB_SELECTSTRING: return ListBox_SelectString(window, *w, *s, index, lParam);
    case LB_GETITEMDATA:
        return InRange(*s, index) ? static_cast<LRESULT>(s->items[static_cast<size_t>(index)].data) : LB_ERR;
    case LB_SETITEMDATA: return ListBox_SetItemData(*s, index, lParam);
    case LB_SETITEMHEIGHT: return ListBox_SetItemHeight(*w, *s, index, lParam);
    case LB_GETITEMHEIGHT: return ListBox_GetItemHeight(*w, *s, index);
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX: return ListBox_SetTopIndex(window, *s, index);
    case LB_GETITEMRECT: return ListBox_GetItemRect(*w, *s, index, lParam);
    case LB_ITEMFROMPOINT: return ListBox_ItemFromPoint(*w, *s, lParam);
    case LB_SETSEL: return ListBox_SetSel(*w, *s, wParam, lParam);
    case LB_GETSEL: return ListBox_GetSel(*w, *s, index);
    case LB_GETSELCOUNT: return ListBox_GetSelCount(*w, *s);
    case LB_SETTABSTOPS: {
        // Only a list made with LBS_USETABSTOPS takes tab stops; none given: every 32 units,
        // one: every that many units.
        if (!(w->style & LBS_USETABSTOPS)) return FALSE;
        const auto* stops = reinterpret_cast<const int*>(lParam);
        s->tabStops.clear();
        if (wParam == 0 || !stops) {
            s->tabStops.push_back(32);
        } else {
            for (WPARAM i = 0; i < wParam && i < 1024; ++i) s->tabStops.push_back(std::max(1, stops[i]));
        }
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: return ListBox_ButtonDown(window, *w, *s, lParam);
    case WM_LBUTTONUP: return ListBox_ButtonUp(window, *w, *s, lParam);
    case WM_LBUTTONDBLCLK: return ListBox_Tell(window, *w, *s, LBN_DBLCLK);
    case WM_MOUSEMOVE: return ListBox_MouseMove(window, *w, *s, lParam);
    case WM_MOUSEWHEEL: return ListBox_Wheel(window, *w, *s, wParam);
    case WM_KEYDOWN: return ListBox_KeyDown(window, *w, *s, wParam, lParam);
    case WM_SETFOCUS: return ListBox_Tell(window, *w, *s, LBN_SETFOCUS);
    case WM_KILLFOCUS: return ListBox_Tell(window, *w, *s, LBN_KILLFOCUS);
    case WM_VSCROLL: return ListBox_VScroll(window, *w, *s, wParam);
    case WM_NCDESTROY: ListBox_Reset(window, *s); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

}  // namespace platform::ui
