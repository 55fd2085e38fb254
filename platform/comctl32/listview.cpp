// List views in report view: columns, rows with a text per column, item data and a state
// (selected, focused). A selection change, by a click, a key or LVM_SETITEMSTATE, asks the parent
// with LVN_ITEMCHANGING (a nonzero answer keeps the state) and tells it LVN_ITEMCHANGED.
#include <algorithm>

#include "user32/controls.h"
#include "user32/win.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

constexpr LONG kRowHeight = 17;
constexpr LONG kHeaderHeight = 20;

struct Column {
    int format = 0;
    int width = 60;
    std::u16string text;
};

struct Row {
    std::vector<std::u16string> texts;  // one per column; the first is the item's own text
    LPARAM param = 0;
    UINT state = 0;                     // LVIS_SELECTED, LVIS_FOCUSED
    int image = -1;
};

struct ListViewState : ControlState {
    std::vector<Column> columns;
    std::vector<Row> rows;
    DWORD extendedStyle = 0;
    HANDLE images = nullptr;  // LVM_SETIMAGELIST
    int top = 0;
};

// Sets the masked bits of a row's state, asking and telling the parent; false when refused.
bool SetState(HWND window, ListViewState& s, int index, UINT state, UINT mask)
{
    Row& row = s.rows[static_cast<size_t>(index)];
    UINT next = (row.state & ~mask) | (state & mask);
    if (next == row.state) return true;
    NMLISTVIEW notice{};
    notice.hdr.code = LVN_ITEMCHANGING;
    notice.iItem = index;
    notice.uNewState = next;
    notice.uOldState = row.state;
    notice.uChanged = LVIF_STATE;
    notice.lParam = row.param;
    if (NotifyParent(window, notice.hdr)) return false;
    ListViewState* live = StateOf<ListViewState>(window);
    if (!live || index >= static_cast<int>(live->rows.size())) return false;
    UINT old = live->rows[static_cast<size_t>(index)].state;
    live->rows[static_cast<size_t>(index)].state = next;
    InvalidateRect(window, nullptr, FALSE);
    notice.hdr.code = LVN_ITEMCHANGED;
    notice.uOldState = old;
    NotifyParent(window, notice.hdr);
    return true;
}

// The user picks row `index`: in a single-selection view the others lose their selection.
void Pick(HWND window, ListViewState& s, int index)
{
    Window* w = PeekWindowRecord(window);
    if (!w || index < 0 || index >= static_cast<int>(s.rows.size())) return;
    for (int i = 0; i < static_cast<int>(s.rows.size()); ++i) {
        if (i == index) continue;
        UINT clear = LVIS_FOCUSED | ((w->style & LVS_SINGLESEL) || !(GetKeyState(VK_CONTROL) < 0) ? LVIS_SELECTED : 0);
        if (ListViewState* live = StateOf<ListViewState>(window); live && i < static_cast<int>(live->rows.size()))
            SetState(window, *live, i, 0, clear);
    }
    if (ListViewState* live = StateOf<ListViewState>(window); live && index < static_cast<int>(live->rows.size()))
        SetState(window, *live, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CopyItemIn(Row& row, const LVITEMW& item, size_t columns)
{
    if (row.texts.size() < std::max<size_t>(1, columns)) row.texts.resize(std::max<size_t>(1, columns));
    size_t sub = static_cast<size_t>(std::max(0, item.iSubItem));
    if ((item.mask & LVIF_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACKW) {
        if (sub >= row.texts.size()) row.texts.resize(sub + 1);
        row.texts[sub] = wstr::View(item.pszText);
    }
    if (sub == 0) {
        if (item.mask & LVIF_PARAM) row.param = item.lParam;
        if (item.mask & LVIF_IMAGE) row.image = item.iImage;
        if (item.mask & LVIF_STATE) row.state = (row.state & ~item.stateMask) | (item.state & item.stateMask);
    }
}

// The report view: the header's column buttons, then the rows from the top one, each text in
// its column; selected rows on the highlight (the first column only, unless full-row select).
void ListView_Paint(HWND window, const Window& w, const ListViewState& s, HDC dc, const RECT& client)
{
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    const bool enabled = !(w.style & WS_DISABLED);
    const bool focused = GetFocus() == window;
    LONG x = 0;
    for (const Column& column : s.columns) {
        RECT head{x, 0, x + column.width, kHeaderHeight};
        DrawFrameControl(dc, &head, DFC_BUTTON, DFCS_BUTTONPUSH);
        RECT label = head;
        InflateRect(&label, -4, 0);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(dc, column.text.c_str(), -1, &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        x += column.width;
    }
    LONG y = kHeaderHeight;
    for (int i = std::max(0, s.top); i < static_cast<int>(s.rows.size()) && y < client.bottom; ++i, y += kRowHeight) {
        const Row& row = s.rows[static_cast<size_t>(i)];
        const bool selected = (row.state & LVIS_SELECTED) && (focused || (w.style & LVS_SHOWSELALWAYS));
        LONG left = 0;
        for (size_t c = 0; c < s.columns.size(); ++c) {
            const LONG width = s.columns[c].width;
            RECT cell{left, y, left + width, y + kRowHeight};
            const bool marked = selected && (c == 0 || (s.extendedStyle & LVS_EX_FULLROWSELECT));
            if (marked) FillRect(dc, &cell, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_3DFACE));
            SetTextColor(dc, GetSysColor(marked && focused ? COLOR_HIGHLIGHTTEXT : enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            RECT label = cell;
            InflateRect(&label, -4, 0);
            if (c < row.texts.size())
                DrawTextW(dc, row.texts[c].c_str(), -1, &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            if (s.extendedStyle & LVS_EX_GRIDLINES) FrameRect(dc, &cell, GetSysColorBrush(COLOR_3DFACE));
            left += width;
        }
        if (focused && (row.state & LVIS_FOCUSED)) {
            RECT focus{0, y, std::max<LONG>(left, 1), y + kRowHeight};
            DrawFocusRect(dc, &focus);
        }
    }
}

}  // namespace

LRESULT ListViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) w->state = std::make_unique<ListViewState>();
    auto* s = dynamic_cast<ListViewState*>(w->state.get());
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    bool validRow = index >= 0 && index < static_cast<int>(s->rows.size());
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControl(window, message, wParam, 0, [&](HDC dc, const RECT& client, HBRUSH) {
            Window* live = PeekWindowRecord(window);
            auto* state = StateOf<ListViewState>(window);
            if (live && state) ListView_Paint(window, *live, *state, dc, client);
        });
    case LVM_INSERTCOLUMNW: {
        const auto* c = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (!c || index < 0) return -1;
        index = std::min(index, static_cast<int>(s->columns.size()));
        Column column;
        if (c->mask & LVCF_FMT) column.format = c->fmt;
        if (c->mask & LVCF_WIDTH) column.width = c->cx;
        if ((c->mask & LVCF_TEXT) && c->pszText) column.text = wstr::View(c->pszText);
        s->columns.insert(s->columns.begin() + index, column);
        for (Row& row : s->rows)
            if (static_cast<size_t>(index) <= row.texts.size() && index > 0) row.texts.insert(row.texts.begin() + index, u"");
        return index;
    }
    case LVM_DELETECOLUMN:
        if (index < 0 || index >= static_cast<int>(s->columns.size())) return FALSE;
        s->columns.erase(s->columns.begin() + index);
        for (Row& row : s->rows)
            if (static_cast<size_t>(index) < row.texts.size() && index > 0) row.texts.erase(row.texts.begin() + index);
        return TRUE;
    case LVM_SETCOLUMNWIDTH:
        if (index < 0 || index >= static_cast<int>(s->columns.size())) return FALSE;
        s->columns[static_cast<size_t>(index)].width = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        return TRUE;
    case LVM_GETCOLUMNWIDTH:
        return index >= 0 && index < static_cast<int>(s->columns.size()) ? s->columns[static_cast<size_t>(index)].width : 0;
    case LVM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item || item->iSubItem != 0) return -1;
        int at = std::clamp(item->iItem, 0, static_cast<int>(s->rows.size()));
        Row row;
        CopyItemIn(row, *item, s->columns.size());
        s->rows.insert(s->rows.begin() + at, row);
        InvalidateRect(window, nullptr, TRUE);
        return at;
    }
    case LVM_SETITEMW: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item || item->iItem < 0 || item->iItem >= static_cast<int>(s->rows.size())) return FALSE;
        CopyItemIn(s->rows[static_cast<size_t>(item->iItem)], *item, s->columns.size());
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case LVM_SETITEMTEXTW: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item || !validRow) return FALSE;
        LVITEMW copy = *item;
        copy.mask = LVIF_TEXT;
        CopyItemIn(s->rows[static_cast<size_t>(index)], copy, s->columns.size());
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETITEMW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        if (!item || item->iItem < 0 || item->iItem >= static_cast<int>(s->rows.size())) return FALSE;
        const Row& row = s->rows[static_cast<size_t>(item->iItem)];
        size_t sub = static_cast<size_t>(std::max(0, item->iSubItem));
        if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0)
            wstr::Copy(item->pszText, static_cast<size_t>(item->cchTextMax), sub < row.texts.size() ? row.texts[sub] : u"");
        if (item->mask & LVIF_PARAM) item->lParam = row.param;
        if (item->mask & LVIF_IMAGE) item->iImage = row.image;
        if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
        return TRUE;
    }
    case LVM_GETITEMTEXTW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        if (!item || !validRow || !item->pszText || item->cchTextMax <= 0) return 0;
        const Row& row = s->rows[static_cast<size_t>(index)];
        size_t sub = static_cast<size_t>(std::max(0, item->iSubItem));
        return static_cast<LRESULT>(wstr::Copy(item->pszText, static_cast<size_t>(item->cchTextMax), sub < row.texts.size() ? row.texts[sub] : u""));
    }
    case LVM_DELETEITEM:
        if (!validRow) return FALSE;
        s->rows.erase(s->rows.begin() + index);
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case LVM_DELETEALLITEMS:
        s->rows.clear();
        s->top = 0;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(s->rows.size());
    case LVM_GETNEXTITEM: {
        UINT flags = static_cast<UINT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        for (int i = index + 1; i < static_cast<int>(s->rows.size()); ++i) {
            UINT state = s->rows[static_cast<size_t>(i)].state;
            if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) continue;
            if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)) continue;
            return i;
        }
        return -1;
    }
    case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item) return FALSE;
        if (index == -1) {
            for (int i = 0; i < static_cast<int>(s->rows.size()); ++i)
                if (ListViewState* live = StateOf<ListViewState>(window); live && i < static_cast<int>(live->rows.size()))
                    SetState(window, *live, i, item->state, item->stateMask);
            return TRUE;
        }
        return validRow && SetState(window, *s, index, item->state, item->stateMask);
    }
    case LVM_GETITEMSTATE: return validRow ? static_cast<LRESULT>(s->rows[static_cast<size_t>(index)].state & static_cast<UINT>(lParam)) : 0;
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(s->rows.begin(), s->rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_ENSUREVISIBLE:
        if (!validRow) return FALSE;
        {
            int visible = std::max<int>(1, static_cast<int>((ClientRect(*w).bottom - kHeaderHeight) / kRowHeight));
            if (index < s->top) s->top = index;
            if (index >= s->top + visible) s->top = index - visible + 1;
        }
        return TRUE;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = s->extendedStyle;
        DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
        s->extendedStyle = (s->extendedStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s->extendedStyle;
    case LVM_SETIMAGELIST: {
        HANDLE old = s->images;
        s->images = reinterpret_cast<HANDLE>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_LBUTTONDOWN: {
        if (!IsWindowEnabled(window)) return 0;
        SetFocus(window);
        LONG y = GET_Y_LPARAM(lParam);
        int row = y < kHeaderHeight ? -1 : s->top + static_cast<int>((y - kHeaderHeight) / kRowHeight);
        if (row >= 0 && row < static_cast<int>(s->rows.size())) Pick(window, *s, row);
        if (IsWindow(window)) {
            NMHDR click{};
            click.code = NM_CLICK;
            NotifyParent(window, click);
        }
        return 0;
    }
    case WM_KEYDOWN: {
        int focused = -1;
        for (int i = 0; i < static_cast<int>(s->rows.size()); ++i)
            if (s->rows[static_cast<size_t>(i)].state & LVIS_FOCUSED) focused = i;
        if (wParam == VK_DOWN) Pick(window, *s, std::min(focused + 1, static_cast<int>(s->rows.size()) - 1));
        else if (wParam == VK_UP) Pick(window, *s, std::max(focused - 1, 0));
        else if (wParam == VK_HOME) Pick(window, *s, 0);
        else if (wParam == VK_END) Pick(window, *s, static_cast<int>(s->rows.size()) - 1);
        else return DefWindowProcW(window, message, wParam, lParam);
        return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui
