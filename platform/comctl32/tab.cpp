// Tab controls: tabs as wide as their captions in the control's font (else its parent's) plus
// padding, laid out in rows that wrap when a row is full, one tab selected. A click or an arrow
// key asks the parent with TCN_SELCHANGING (a nonzero answer keeps the tab), selects and tells it
// TCN_SELCHANGE; TCM_SETCURSEL selects without asking.
#include <algorithm>

#include "user32/controls.h"
#include "user32/win.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

constexpr LONG kTabHeight = 20;
constexpr LONG kTabPadding = 6;  // on either side of a caption

struct TabItem {
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
};

struct TabState : ControlState {
    std::vector<TabItem> items;
    int selection = -1;
    int focus = -1;
    HWND tooltip = nullptr;       // TCM_SETTOOLTIPS: the mouse's moves and presses are relayed to it
    HIMAGELIST images = nullptr;  // TCM_SETIMAGELIST: the owner's list; an item's image is drawn before its text
};

// The width of an item's image and the gap after it (0 without an image).
LONG ImageRoom(const TabState& s, const TabItem& item)
{
    int cx = 0, cy = 0;
    if (!s.images || item.image < 0 || !ImageList_GetIconSize(s.images, &cx, &cy)) return 0;
    return cx + 3;
}

// The font the captions are drawn in: the control's own, else its parent's (null: the default).
HFONT TabFont(const Window& w)
{
    if (w.font) return w.font;
    return (w.style & WS_CHILD) ? reinterpret_cast<HFONT>(SendMessageW(w.parent, WM_GETFONT, 0, 0)) : nullptr;
}

// The tabs' rectangles: each as wide as its image and caption plus padding, left to right, a new
// row below when the next tab would pass the control's right edge.
std::vector<RECT> TabLayout(const Window& w, const TabState& s)
{
    std::vector<RECT> rects;
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = TabFont(w);
    HGDIOBJ old = dc && font ? SelectObject(dc, font) : nullptr;
    const LONG right = ClientRect(w).right - 2;
    LONG x = 2, y = 2;
    for (const TabItem& item : s.items) {
        SIZE size{static_cast<LONG>(item.text.size()) * 6, 0};
        if (dc) GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
        const LONG width = size.cx + 2 * kTabPadding + ImageRoom(s, item);
        if (x > 2 && x + width > right) {
            x = 2;
            y += kTabHeight;
        }
        rects.push_back(RECT{x, y, x + width, y + kTabHeight});
        x += width;
    }
    if (dc) {
        if (old) SelectObject(dc, old);
        DeleteDC(dc);
    }
    return rects;
}

// The number of rows the tabs take (one when there are none).
LONG TabRows(const std::vector<RECT>& rects) { return rects.empty() ? 1 : (rects.back().top - 2) / kTabHeight + 1; }

RECT TabRect(const Window& w, const TabState& s, int index)
{
    const std::vector<RECT> rects = TabLayout(w, s);
    return index >= 0 && index < static_cast<int>(rects.size()) ? rects[static_cast<size_t>(index)] : RECT{};
}

void Tab_UserSelect(HWND window, TabState& s, int index)
{
    if (index < 0 || index >= static_cast<int>(s.items.size()) || index == s.selection) return;
    NMHDR asking{};
    asking.code = TCN_SELCHANGING;
    if (NotifyParent(window, asking)) return;
    if (!IsWindow(window)) return;
    s.selection = s.focus = index;
    InvalidateRect(window, nullptr, TRUE);
    NMHDR told{};
    told.code = TCN_SELCHANGE;
    NotifyParent(window, told);
}

bool Tab_CopyOut(const TabItem& item, TCITEMW* out)
{
    if (!out) return false;
    if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0)
        wstr::Copy(out->pszText, static_cast<size_t>(out->cchTextMax), item.text);
    if (out->mask & TCIF_IMAGE) out->iImage = item.image;
    if (out->mask & TCIF_PARAM) out->lParam = item.param;
    return true;
}

void Tab_CopyIn(TabItem& item, const TCITEMW* in)
{
    if ((in->mask & TCIF_TEXT) && in->pszText) item.text = wstr::View(in->pszText);
    if (in->mask & TCIF_IMAGE) item.image = in->iImage;
    if (in->mask & TCIF_PARAM) item.param = in->lParam;
}

bool ValidTab(const TabState& s, int index) { return index >= 0 && index < static_cast<int>(s.items.size()); }

// One tab over the body's top edge; the selected one stands out, wider and taller.
void Tab_PaintItem(const Window& w, const TabState& s, int index, RECT tab, HDC dc)
{
    const bool selected = index == s.selection;
    if (selected) {
        InflateRect(&tab, 2, 0);
        tab.top -= 2;
        tab.bottom += 1;
    }
    FillRect(dc, &tab, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &tab, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
    SetTextColor(dc, GetSysColor((w.style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    RECT label = tab;
    const TabItem& item = s.items[static_cast<size_t>(index)];
    if (const LONG room = ImageRoom(s, item)) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.images, &cx, &cy);
        ImageList_Draw(s.images, item.image, dc, tab.left + 6, (tab.top + tab.bottom - cy) / 2, ILD_NORMAL);
        label.left += room;
    }
    DrawTextW(dc, item.text.c_str(), -1, &label, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if (selected && GetFocus() == w.handle) {
        RECT focus = tab;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

// The tabs in their rows over the body's raised frame. The selected tab is drawn last, so that it
// stands in front of the tabs beside it whichever of them it is.
void Tab_Paint(const Window& w, const TabState& s, HDC dc, const RECT& client)
{
    const std::vector<RECT> rects = TabLayout(w, s);
    RECT body{client.left, client.top + TabRows(rects) * kTabHeight + 2, client.right, client.bottom};
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
    if (!w.font)
        if (HFONT font = TabFont(w)) SelectObject(dc, font);
    for (int i = 0; i < static_cast<int>(rects.size()); ++i)
        if (i != s.selection) Tab_PaintItem(w, s, i, rects[static_cast<size_t>(i)], dc);
    if (ValidTab(s, s.selection)) Tab_PaintItem(w, s, s.selection, rects[static_cast<size_t>(s.selection)], dc);
}

// The focus shows on the selected tab: the row of tabs is painted again when it comes or goes.
LRESULT Tab_Focus(HWND window, const Window& w, const TabState& s)
{
    const RECT rows{0, 0, ClientRect(w).right, TabRows(TabLayout(w, s)) * kTabHeight + 2};
    InvalidateRect(window, &rows, FALSE);
    return 0;
}

// ---- Message handlers ----

LRESULT Tab_PaintMessage(HWND window, UINT message, WPARAM wParam)
{
    return PaintControl(window, message, wParam, 0, [&](HDC dc, const RECT& client, HBRUSH) {
        Window* live = PeekWindowRecord(window);
        auto* state = StateOf<TabState>(window);
        if (live && state) Tab_Paint(*live, *state, dc, client);
    });
}

// A tab inserted before the selected one moves the selection with it; the first tab is selected.
LRESULT Tab_Insert(HWND window, TabState& s, int index, LPARAM lParam)
{
    const auto* in = reinterpret_cast<const TCITEMW*>(lParam);
    if (!in || index < 0) return -1;
    index = std::min(index, static_cast<int>(s.items.size()));
    TabItem item;
    Tab_CopyIn(item, in);
    s.items.insert(s.items.begin() + index, item);
    if (s.selection >= index) s.selection++;
    if (s.selection < 0) s.selection = 0;
    InvalidateRect(window, nullptr, TRUE);
    return index;
}

LRESULT Tab_Delete(HWND window, TabState& s, int index)
{
    if (!ValidTab(s, index)) return FALSE;
    s.items.erase(s.items.begin() + index);
    if (s.selection == index) s.selection = -1;
    else if (s.selection > index) s.selection--;
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

LRESULT Tab_DeleteAll(TabState& s)
{
    s.items.clear();
    s.selection = s.focus = -1;
    return TRUE;
}

LRESULT Tab_SetImageList(HWND window, TabState& s, LPARAM lParam)
{
    HIMAGELIST old = s.images;
    s.images = reinterpret_cast<HIMAGELIST>(lParam);
    InvalidateRect(window, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT Tab_SetSelection(HWND window, TabState& s, int index)
{
    int old = s.selection;
    if (!ValidTab(s, index)) return -1;
    s.selection = s.focus = index;
    InvalidateRect(window, nullptr, TRUE);
    return old;
}

LRESULT Tab_SetItem(HWND window, TabState& s, int index, LPARAM lParam)
{
    if (!ValidTab(s, index) || !lParam) return FALSE;
    Tab_CopyIn(s.items[static_cast<size_t>(index)], reinterpret_cast<const TCITEMW*>(lParam));
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

LRESULT Tab_GetItemRect(const Window& w, const TabState& s, int index, LPARAM lParam)
{
    if (!ValidTab(s, index) || !lParam) return FALSE;
    *reinterpret_cast<RECT*>(lParam) = TabRect(w, s, index);
    return TRUE;
}

// TRUE: from a display area to the control's rectangle; FALSE: the other way.
LRESULT Tab_AdjustRect(const Window& w, const TabState& s, WPARAM wParam, LPARAM lParam)
{
    auto* r = reinterpret_cast<RECT*>(lParam);
    if (!r) return 0;
    LONG top = TabRows(TabLayout(w, s)) * kTabHeight + 2 + 2, side = 4;
    if (wParam) {
        r->left -= side;
        r->top -= top;
        r->right += side;
        r->bottom += side;
    } else {
        r->left += side;
        r->top += top;
        r->right -= side;
        r->bottom -= side;
    }
    return 0;
}

LRESULT Tab_ButtonDown(HWND window, const Window& w, TabState& s, LPARAM lParam)
{
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i)
        if (InRect(TabRect(w, s, i), at)) {
            Tab_UserSelect(window, s, i);
            break;
        }
    return 0;
}

LRESULT Tab_KeyDown(HWND window, TabState& s, WPARAM wParam, LPARAM lParam)
{
    if (wParam == VK_LEFT) Tab_UserSelect(window, s, s.selection - 1);
    else if (wParam == VK_RIGHT) Tab_UserSelect(window, s, s.selection + 1);
    else return DefWindowProcW(window, WM_KEYDOWN, wParam, lParam);
    return 0;
}

}  // namespace

LRESULT TabWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) w->state = std::make_unique<TabState>();
    auto* s = dynamic_cast<TabState*>(w->state.get());
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    // The tooltip of the tabs sees the mouse over them, so that a tab's tip shows and hides.
    if (s->tooltip && (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)) {
        MSG relayed{window, message, wParam, lParam, 0, {}};
        SendTo(s->tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
        if (!(w = PeekWindowRecord(window)) || !(s = dynamic_cast<TabState*>(w->state.get()))) return 0;
    }
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT: return Tab_PaintMessage(window, message, wParam);
    case TCM_INSERTITEMW: return Tab_Insert(window, *s, index, lParam);
    case TCM_DELETEITEM: return Tab_Delete(window, *s, index);
    case TCM_DELETEALLITEMS: return Tab_DeleteAll(*s);
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(s->items.size());
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case TCM_SETIMAGELIST: return Tab_SetImageList(window, *s, lParam);
    case TCM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(s->tooltip);
    case TCM_SETTOOLTIPS: s->tooltip = reinterpret_cast<HWND>(wParam); return 0;
    case TCM_GETCURSEL: return s->selection;
    case TCM_SETCURSEL: return Tab_SetSelection(window, *s, index);
    case TCM_GETCURFOCUS: return s->focus;
    case TCM_SETCURFOCUS:
        if (ValidTab(*s, index)) Tab_UserSelect(window, *s, index);
        return 0;
    case TCM_GETITEMW:
        return ValidTab(*s, index) &&
               Tab_CopyOut(s->items[static_cast<size_t>(index)], reinterpret_cast<TCITEMW*>(lParam));
    case TCM_SETITEMW: return Tab_SetItem(window, *s, index, lParam);
    case TCM_GETITEMRECT: return Tab_GetItemRect(*w, *s, index, lParam);
    case TCM_GETROWCOUNT: return TabRows(TabLayout(*w, *s));
    case TCM_ADJUSTRECT: return Tab_AdjustRect(*w, *s, wParam, lParam);
    case WM_LBUTTONDOWN: return Tab_ButtonDown(window, *w, *s, lParam);
    case WM_KEYDOWN: return Tab_KeyDown(window, *s, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return Tab_Focus(window, *w, *s);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui
