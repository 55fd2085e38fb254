// List views in report view and the header control that carries their column titles.
// Rows have a text per column, item data, a state (selected, focused, a state image such as a
// check box), an image and an indent. A selection change, by a click, a key or LVM_SETITEMSTATE,
// asks the parent with LVN_ITEMCHANGING (a nonzero answer keeps the state) and tells it
// LVN_ITEMCHANGED; selecting a row of a single-selection view by message takes the selection from
// the row that had it. Rows are painted by the list, with custom draw offered to the parent, or by
// the parent itself (LVS_OWNERDRAWFIXED: WM_MEASUREITEM once for the row height, WM_DRAWITEM
// per row). The columns live in the header: LVM_*COLUMN* messages are header items, and a click
// on a title of a header with button style reaches the list's parent as LVN_COLUMNCLICK.
#include <algorithm>
#include <functional>
#include <numeric>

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
constexpr int kBitmapMargin = 6;       // a header's space on either side of a title's image
constexpr LONG kLabelInset = 4;        // a cell's text from the cell's edges
constexpr LONG kStateImageWidth = 16;  // the check box (or state image) before a row's label
constexpr LONG kIndentUnit = 16;       // one level of indent when the list has no small images

// ---- Header ----

struct HeaderItem {
    int width = 60;
    int format = HDF_LEFT | HDF_STRING;
    std::u16string text;
    LPARAM param = 0;
    int image = 0;
};

struct HeaderState : ControlState {
    std::vector<HeaderItem> items;
    HIMAGELIST images = nullptr;
    int bitmapMargin = kBitmapMargin;
    int pressed = -1;  // the title under a button press still held
};

void Header_Store(HeaderItem& item, const HDITEMW& in)
{
    if (in.mask & HDI_WIDTH) item.width = std::max(0, in.cxy);
    if (in.mask & HDI_FORMAT) item.format = in.fmt;
    if ((in.mask & HDI_TEXT) && in.pszText && in.pszText != LPSTR_TEXTCALLBACKW) item.text = wstr::View(in.pszText);
    if (in.mask & HDI_LPARAM) item.param = in.lParam;
    if (in.mask & HDI_IMAGE) item.image = in.iImage;
}

void Header_Fetch(const HeaderItem& item, int index, HDITEMW& out)
{
    if (out.mask & HDI_WIDTH) out.cxy = item.width;
    if (out.mask & HDI_FORMAT) out.fmt = item.format;
    if ((out.mask & HDI_TEXT) && out.pszText && out.cchTextMax > 0)
        wstr::Copy(out.pszText, static_cast<size_t>(out.cchTextMax), item.text);
    if (out.mask & HDI_LPARAM) out.lParam = item.param;
    if (out.mask & HDI_IMAGE) out.iImage = item.image;
    if (out.mask & HDI_ORDER) out.iOrder = index;
}

RECT Header_ItemRect(const HeaderState& s, const RECT& client, int index)
{
    LONG left = 0;
    for (int i = 0; i < index; ++i) left += s.items[static_cast<size_t>(i)].width;
    return RECT{left, 0, left + s.items[static_cast<size_t>(index)].width, client.bottom};
}

int Header_ItemAt(const HeaderState& s, LONG x)
{
    LONG left = 0;
    for (size_t i = 0; i < s.items.size(); ++i) {
        if (x >= left && x < left + s.items[i].width) return static_cast<int>(i);
        left += s.items[i].width;
    }
    return -1;
}

// Each title as a button face: the image (HDF_IMAGE) left of the text, or right of it with
// HDF_BITMAP_ON_RIGHT, a bitmap margin on either side of it; the text aligned as the format says.
void Header_Paint(const HeaderState& s, HDC dc, const RECT& client)
{
    LONG x = 0;
    int cx = 0, cy = 0;
    const bool hasImages = s.images && ImageList_GetIconSize(s.images, &cx, &cy);
    for (const HeaderItem& item : s.items) {
        RECT face{x, 0, x + item.width, client.bottom};
        x += item.width;
        if (item.width <= 0) continue;
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH);
        RECT label{face.left + s.bitmapMargin, face.top, face.right - s.bitmapMargin, face.bottom};
        const bool image =
            hasImages && (item.format & HDF_IMAGE) && item.image >= 0 && item.image < ImageList_GetImageCount(s.images);
        UINT align = (item.format & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                     : (item.format & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                                     : DT_LEFT;
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        const LONG imageTop = face.top + (face.bottom - face.top - cy) / 2;
        if (image && !(item.format & HDF_BITMAP_ON_RIGHT)) {
            ImageList_Draw(s.images, item.image, dc, label.left, imageTop, ILD_TRANSPARENT);
            label.left += cx + s.bitmapMargin;
        }
        if (image && (item.format & HDF_BITMAP_ON_RIGHT)) {
            // The image follows the text, as far right as the title leaves room for it.
            SIZE extent{};
            GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &extent);
            const LONG room = std::max<LONG>(0, label.right - label.left - cx - s.bitmapMargin);
            const LONG textWidth = std::min<LONG>(extent.cx, room);
            RECT text{label.left, label.top, label.left + room, label.bottom};
            DrawTextW(dc, item.text.c_str(), -1, &text,
                      align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            const LONG textLeft = align == DT_RIGHT    ? text.right - textWidth
                                  : align == DT_CENTER ? text.left + (room - textWidth) / 2
                                                       : text.left;
            ImageList_Draw(s.images, item.image, dc, textLeft + textWidth + s.bitmapMargin, imageTop, ILD_TRANSPARENT);
            continue;
        }
        DrawTextW(dc, item.text.c_str(), -1, &label,
                  align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (x < client.right) {
        RECT rest{x, 0, client.right, client.bottom};
        DrawFrameControl(dc, &rest, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
}

LRESULT Header_Insert(HWND window, HeaderState& s, WPARAM wParam, LPARAM lParam)
{
    const auto* in = reinterpret_cast<const HDITEMW*>(lParam);
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    if (!in || index < 0) return -1;
    const int at = std::min(index, static_cast<int>(s.items.size()));
    HeaderItem item;
    Header_Store(item, *in);
    s.items.insert(s.items.begin() + at, item);
    InvalidateRect(window, nullptr, TRUE);
    return at;
}

LRESULT Header_Delete(HWND window, HeaderState& s, WPARAM wParam)
{
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    if (index < 0 || index >= static_cast<int>(s.items.size())) return FALSE;
    s.items.erase(s.items.begin() + index);
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

LRESULT Header_GetItem(const HeaderState& s, WPARAM wParam, LPARAM lParam)
{
    auto* out = reinterpret_cast<HDITEMW*>(lParam);
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    if (!out || index < 0 || index >= static_cast<int>(s.items.size())) return FALSE;
    Header_Fetch(s.items[static_cast<size_t>(index)], index, *out);
    return TRUE;
}

LRESULT Header_SetItem(HWND window, HeaderState& s, WPARAM wParam, LPARAM lParam)
{
    const auto* in = reinterpret_cast<const HDITEMW*>(lParam);
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    if (!in || index < 0 || index >= static_cast<int>(s.items.size())) return FALSE;
    Header_Store(s.items[static_cast<size_t>(index)], *in);
    InvalidateRect(window, nullptr, TRUE);
    if (Window* w = PeekWindowRecord(window)) InvalidateRect(w->parent, nullptr, FALSE);  // the columns below follow
    return TRUE;
}

LRESULT Header_GetItemRect(HWND window, const HeaderState& s, WPARAM wParam, LPARAM lParam)
{
    auto* out = reinterpret_cast<RECT*>(lParam);
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    Window* w = PeekWindowRecord(window);
    if (!out || !w || index < 0 || index >= static_cast<int>(s.items.size())) return FALSE;
    *out = Header_ItemRect(s, ClientRect(*w), index);
    return TRUE;
}

// A press and release on the same title of a header with button style is a click on it, told
// to the header's parent with HDN_ITEMCLICKW.
LRESULT Header_ButtonUp(HWND window, HeaderState& s, LPARAM lParam)
{
    const int pressed = s.pressed;
    s.pressed = -1;
    Window* w = PeekWindowRecord(window);
    if (!w || !(w->style & HDS_BUTTONS) || pressed < 0 || Header_ItemAt(s, GET_X_LPARAM(lParam)) != pressed) return 0;
    NMHEADERW click{};
    click.hdr.code = HDN_ITEMCLICKW;
    click.iItem = pressed;
    click.iButton = 0;
    NotifyParent(window, click.hdr);
    return 0;
}

// ---- List view ----

struct Row {
    std::vector<std::u16string> texts;  // one per column; the first is the item's own text
    LPARAM param = 0;
    UINT state = 0;  // LVIS_SELECTED, LVIS_FOCUSED, the state image index
    int image = -1;
    int indent = 0;  // in widths of a small image
};

struct ListViewState : ControlState {
    HWND header = nullptr;
    std::vector<Row> rows;
    DWORD extendedStyle = 0;
    HANDLE images[3] = {};  // LVM_SETIMAGELIST: normal, small, state
    int top = 0;
    LONG rowHeight = kRowHeight;
    LONG scrollX = 0;          // how far the columns are scrolled to the left, pixels
    bool settingBars = false;  // the bars are being set (showing one resizes the list)
};

HeaderState* HeaderOf(const ListViewState& s) { return StateOf<HeaderState>(s.header); }

std::vector<HeaderItem> ColumnsOf(const ListViewState& s)
{
    const HeaderState* header = HeaderOf(s);
    return header ? header->items : std::vector<HeaderItem>{};
}

HIMAGELIST SmallImages(const ListViewState& s) { return static_cast<HIMAGELIST>(s.images[LVSIL_SMALL]); }
HIMAGELIST StateImages(const ListViewState& s) { return static_cast<HIMAGELIST>(s.images[LVSIL_STATE]); }

LONG HeaderHeight(const Window& w) { return (w.style & LVS_NOCOLUMNHEADER) ? 0 : kHeaderHeight; }

// The row the keys move from and the focus mark stands on while the list has the focus: the
// focused item, else the first selected one, else (`firstWhenNone`) the first; -1 otherwise.
int FocusRow(const std::vector<Row>& rows, bool firstWhenNone)
{
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].state & (pass == 0 ? LVIS_FOCUSED : LVIS_SELECTED)) return static_cast<int>(i);
    return firstWhenNone && !rows.empty() ? 0 : -1;
}

// The state image column shows when the list has check boxes or state images.
bool HasStateColumn(const ListViewState& s) { return (s.extendedStyle & LVS_EX_CHECKBOXES) || StateImages(s); }

LONG IndentUnit(const ListViewState& s)
{
    int cx = 0, cy = 0;
    return SmallImages(s) && ImageList_GetIconSize(SmallImages(s), &cx, &cy) ? cx : kIndentUnit;
}

// The parts of column 0 before its label: state image, indent, small image.
struct LeadParts {
    LONG stateLeft, stateRight, imageLeft, imageRight;  // relative to the row's left edge
};
LeadParts LeadOf(const ListViewState& s, const Row& row)
{
    LeadParts lead{};
    lead.stateRight = HasStateColumn(s) ? kStateImageWidth : 0;
    lead.imageLeft = lead.stateRight + std::max(0, row.indent) * IndentUnit(s);
    int cx = 0, cy = 0;
    lead.imageRight = lead.imageLeft + (SmallImages(s) && ImageList_GetIconSize(SmallImages(s), &cx, &cy) ? cx : 0);
    return lead;
}

LONG RowTop(const Window& w, const ListViewState& s, int index)
{
    return HeaderHeight(w) + (index - s.top) * s.rowHeight;
}

int RowAt(const Window& w, const ListViewState& s, LONG y)
{
    if (y < HeaderHeight(w)) return -1;
    const int row = s.top + static_cast<int>((y - HeaderHeight(w)) / std::max<LONG>(1, s.rowHeight));
    return row < static_cast<int>(s.rows.size()) ? row : -1;
}

UINT StateImageIndex(UINT state) { return (state & LVIS_STATEIMAGEMASK) >> 12; }

// Sets the masked bits of a row's state, asking and telling the parent; false when refused.
// `beforeChange` runs once the parent let the change be, before it is made.
bool SetState(HWND window, ListViewState& s, int index, UINT state, UINT mask,
              const std::function<void()>& beforeChange = {})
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
    if (beforeChange) beforeChange();
    ListViewState* live = StateOf<ListViewState>(window);
    if (!live || index >= static_cast<int>(live->rows.size())) return false;
    UINT old = live->rows[static_cast<size_t>(index)].state;
    live->rows[static_cast<size_t>(index)].state = (old & ~mask) | (state & mask);
    InvalidateRect(window, nullptr, FALSE);
    notice.hdr.code = LVN_ITEMCHANGED;
    notice.uNewState = live->rows[static_cast<size_t>(index)].state;
    notice.uOldState = old;
    NotifyParent(window, notice.hdr);
    return true;
}

// Takes the selection from every row but `index`, each row asked and told on its own.
void DeselectOthers(HWND window, int index)
{
    for (int i = 0;; ++i) {
        ListViewState* live = StateOf<ListViewState>(window);
        if (!live || i >= static_cast<int>(live->rows.size())) return;
        if (i != index && (live->rows[static_cast<size_t>(i)].state & LVIS_SELECTED))
            SetState(window, *live, i, 0, LVIS_SELECTED);
    }
}

// Sets state bits on one row, or on every row for index -1 (each asked on its own). A row of a
// single-selection view that the parent lets be selected takes the selection from the row that
// had it: that row is told between the new row's asking and its telling.
bool SetStateOf(HWND window, int index, UINT state, UINT mask)
{
    ListViewState* live = StateOf<ListViewState>(window);
    if (!live) return false;
    if (index != -1) {
        if (index < 0 || index >= static_cast<int>(live->rows.size())) return false;
        const Window* w = PeekWindowRecord(window);
        if (!w || !(w->style & LVS_SINGLESEL) || !(state & mask & LVIS_SELECTED))
            return SetState(window, *live, index, state, mask);
        return SetState(window, *live, index, state, mask, [&] { DeselectOthers(window, index); });
    }
    for (int i = 0; i < static_cast<int>(live->rows.size()); ++i)
        if ((live = StateOf<ListViewState>(window)) && i < static_cast<int>(live->rows.size()))
            SetState(window, *live, i, state, mask);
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

// A check box flips between its two state images: 1 clear, 2 checked.
void ToggleCheck(HWND window, ListViewState& s, int index)
{
    if (index < 0 || index >= static_cast<int>(s.rows.size())) return;
    const UINT image = StateImageIndex(s.rows[static_cast<size_t>(index)].state);
    SetState(window, s, index, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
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
        if (item.mask & LVIF_INDENT) row.indent = std::max(0, item.iIndent);
        if (item.mask & LVIF_STATE) row.state = (row.state & ~item.stateMask) | (item.state & item.stateMask);
    }
}

// A DC for measuring text in the list's font.
struct TextDC {
    explicit TextDC(HWND window) : window(window), dc(GetDC(window))
    {
        if (Window* w = PeekWindowRecord(window); w && w->font && dc) SelectObject(dc, w->font);
    }
    ~TextDC()
    {
        if (dc) ReleaseDC(window, dc);
    }
    LONG Width(std::u16string_view text) const
    {
        SIZE extent{};
        if (!dc || text.empty() || !GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent))
            return 0;
        return extent.cx;
    }
    HWND window;
    HDC dc;
};

// ---- Painting ----

struct RowColours {
    COLORREF text;
    COLORREF background;  // CLR_NONE: the list's own background shows
};

// Custom draw: a notice to the parent, answered with CDRF_* flags; the colours it may change.
LRESULT CustomDraw(HWND window, NMLVCUSTOMDRAW& draw, DWORD stage)
{
    draw.nmcd.dwDrawStage = stage;
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    const int saved = SaveDC(draw.nmcd.hdc);
    const LRESULT answer = NotifyParent(window, draw.nmcd.hdr);
    RestoreDC(draw.nmcd.hdc, saved);
    return answer;
}

// One cell of a row, its label on its background colour. Column 0 starts with the row's state
// image (a check box unless the list has state images), the indent and its small image.
void PaintCell(const ListViewState& s, const Row& row, size_t column, HDC dc, const RECT& cell,
               const RowColours& colours)
{
    RECT label = cell;
    if (column == 0) {
        const LeadParts lead = LeadOf(s, row);
        const UINT stateImage = StateImageIndex(row.state);
        if (lead.stateRight > 0 && stateImage > 0) {
            if (StateImages(s)) {
                int cx = 0, cy = 0;
                ImageList_GetIconSize(StateImages(s), &cx, &cy);
                ImageList_Draw(StateImages(s), static_cast<int>(stateImage) - 1, dc, cell.left + lead.stateLeft,
                               cell.top + (cell.bottom - cell.top - cy) / 2, ILD_TRANSPARENT);
            } else {
                const LONG box = 13;
                const LONG top = cell.top + (cell.bottom - cell.top - box) / 2;
                RECT check{cell.left + 2, top, cell.left + 2 + box, top + box};
                DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | (stateImage == 2 ? DFCS_CHECKED : 0));
            }
        }
        if (lead.imageRight > lead.imageLeft && row.image >= 0) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(SmallImages(s), &cx, &cy);
            ImageList_Draw(SmallImages(s), row.image, dc, cell.left + lead.imageLeft,
                           cell.top + (cell.bottom - cell.top - cy) / 2, ILD_TRANSPARENT);
        }
        label.left = std::min(cell.right, cell.left + lead.imageRight);
    }
    if (colours.background != CLR_NONE && colours.background != CLR_DEFAULT) {
        HBRUSH fill = CreateSolidBrush(colours.background);
        FillRect(dc, &label, fill);
        DeleteObject(fill);
    }
    SetTextColor(dc, colours.text);
    InflateRect(&label, -kLabelInset, 0);
    if (column < row.texts.size())
        DrawTextW(dc, row.texts[column].c_str(), -1, &label,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (s.extendedStyle & LVS_EX_GRIDLINES) FrameRect(dc, &cell, GetSysColorBrush(COLOR_3DFACE));
}

// An owner-drawn row: the parent draws the whole row (all columns) with WM_DRAWITEM; `marked`
// when the row carries the focus mark.
void PaintOwnerDrawnRow(HWND window, const Window& w, const Row& row, int index, HDC dc, const RECT& bounds,
                        bool marked)
{
    UINT state = 0;
    if (row.state & LVIS_SELECTED) state |= ODS_SELECTED;
    if (marked) state |= ODS_FOCUS;
    if (w.style & WS_DISABLED) state |= ODS_DISABLED;
    DRAWITEMSTRUCT draw{
        ODT_LISTVIEW, static_cast<UINT>(w.id),          static_cast<UINT>(index), ODA_DRAWENTIRE, state, window, dc,
        bounds,       static_cast<ULONG_PTR>(row.param)};
    const int saved = SaveDC(dc);
    SendTo(w.parent, WM_DRAWITEM, w.id, reinterpret_cast<LPARAM>(&draw));
    RestoreDC(dc, saved);
}

// The rows from the top one, each text in its column. The parent hears of the painting by custom
// draw first (not for owner-drawn lists, whose rows it draws itself).
void ListView_Paint(HWND window, HDC dc, const RECT& client)
{
    Window* w = PeekWindowRecord(window);
    auto* live = StateOf<ListViewState>(window);
    if (!w || !live) return;
    // The parent may change the list while it is told of the painting: paint what was there.
    const ListViewState& s = *live;
    const std::vector<HeaderItem> columns = ColumnsOf(s);
    const std::vector<Row> rows = s.rows;
    const DWORD style = w->style;
    const UINT id = static_cast<UINT>(w->id);
    const HWND parent = w->parent;
    ListViewState view;
    view.extendedStyle = s.extendedStyle;
    std::copy(std::begin(s.images), std::end(s.images), std::begin(view.images));
    const int top = std::max(0, s.top);
    const LONG shift = s.scrollX;
    const LONG rowHeight = s.rowHeight;
    const LONG headerHeight = (style & LVS_NOCOLUMNHEADER) ? 0 : kHeaderHeight;
    const bool enabled = !(style & WS_DISABLED);
    const bool focused = GetFocus() == window;
    // The focus mark: a dotted frame around one row while the list has the focus (around the
    // first row's place in an empty list).
    const int markRow = focused ? FocusRow(rows, true) : -1;
    LONG rowWidth = 0;
    for (const HeaderItem& column : columns) rowWidth += column.width;
    if (focused && rows.empty()) {
        RECT focus{client.left, headerHeight, client.right, headerHeight + rowHeight};
        DrawFocusRect(dc, &focus);
        return;
    }

    if (style & LVS_OWNERDRAWFIXED) {
        Window owner{};
        owner.id = id;
        owner.parent = parent;
        owner.style = style;
        LONG y = headerHeight;
        for (int i = top; i < static_cast<int>(rows.size()) && y < client.bottom && IsWindow(window);
             ++i, y += rowHeight)
            PaintOwnerDrawnRow(window, owner, rows[static_cast<size_t>(i)], i, dc,
                               RECT{-shift, y, rowWidth - shift, y + rowHeight}, i == markRow);
        return;
    }

    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdc = dc;
    draw.nmcd.rc = client;
    const LRESULT whole = CustomDraw(window, draw, CDDS_PREPAINT);
    if (whole & CDRF_SKIPDEFAULT) return;
    LONG y = headerHeight;
    for (int i = top; i < static_cast<int>(rows.size()) && y < client.bottom && IsWindow(window); ++i, y += rowHeight) {
        const Row& row = rows[static_cast<size_t>(i)];
        const bool selected = (row.state & LVIS_SELECTED) && (focused || (style & LVS_SHOWSELALWAYS));
        // Selected cells show the highlight (a grey one while the list has no focus); the parent
        // may give the row, or one cell, colours of its own.
        const RowColours marked{GetSysColor(focused   ? COLOR_HIGHLIGHTTEXT
                                            : enabled ? COLOR_WINDOWTEXT
                                                      : COLOR_GRAYTEXT),
                                GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_3DFACE)};
        const RowColours plain{GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT), GetSysColor(COLOR_WINDOW)};
        const RowColours offered = selected ? marked : plain;
        RowColours chosen = offered;
        LRESULT item = CDRF_DODEFAULT;
        if (whole & CDRF_NOTIFYITEMDRAW) {
            draw.nmcd.rc = RECT{-shift, y, rowWidth - shift, y + rowHeight};
            draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
            draw.nmcd.uItemState =
                (selected ? CDIS_SELECTED : 0u) | (i == markRow ? CDIS_FOCUS : 0u) | (enabled ? 0u : CDIS_DISABLED);
            draw.nmcd.lItemlParam = row.param;
            draw.clrText = offered.text;
            draw.clrTextBk = offered.background;
            draw.iSubItem = 0;
            item = CustomDraw(window, draw, CDDS_ITEMPREPAINT);
            if (item & CDRF_SKIPDEFAULT) continue;
            chosen = RowColours{draw.clrText, draw.clrTextBk};
        }
        LONG left = -shift;
        for (size_t c = 0; c < columns.size(); ++c) {
            const LONG width = columns[c].width;
            RECT cell{left, y, left + width, y + rowHeight};
            left += width;
            RowColours cellChosen = chosen;
            if (item & CDRF_NOTIFYSUBITEMDRAW) {
                draw.nmcd.rc = cell;
                draw.iSubItem = static_cast<int>(c);
                draw.clrText = chosen.text;
                draw.clrTextBk = chosen.background;
                const LRESULT sub = CustomDraw(window, draw, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
                if (sub & CDRF_SKIPDEFAULT) continue;
                cellChosen = RowColours{draw.clrText, draw.clrTextBk};
            }
            const bool isMarked = selected && (c == 0 || (view.extendedStyle & LVS_EX_FULLROWSELECT));
            const RowColours& base = isMarked ? marked : plain;
            const RowColours colours{cellChosen.text != offered.text ? cellChosen.text : base.text,
                                     cellChosen.background != offered.background ? cellChosen.background
                                                                                 : base.background};
            PaintCell(view, row, c, dc, cell, colours);
        }
        if (i == markRow) {
            RECT focus{-shift, y, std::max<LONG>(left, 1 - shift), y + rowHeight};
            DrawFocusRect(dc, &focus);
        }
        if (item & CDRF_NOTIFYPOSTPAINT) {
            draw.nmcd.rc = RECT{-shift, y, rowWidth - shift, y + rowHeight};
            draw.iSubItem = 0;
            CustomDraw(window, draw, CDDS_ITEMPOSTPAINT);
        }
    }
    if (whole & CDRF_NOTIFYPOSTPAINT) {
        draw.nmcd.rc = client;
        draw.nmcd.dwItemSpec = 0;
        draw.nmcd.uItemState = 0;
        draw.nmcd.lItemlParam = 0;
        CustomDraw(window, draw, CDDS_POSTPAINT);
    }
}

// ---- Messages ----

// The background is the window colour, laid by WM_ERASEBKGND before the rows are painted over
// it, so that a procedure put in front of the list can lay a background of its own.
LRESULT ListView_Erase(const Window& w, HDC dc)
{
    if (!dc) return 0;
    const RECT client = ClientRect(w);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    return 1;
}

// Owner-drawn rows are as high as the parent says when asked with WM_MEASUREITEM.
void MeasureRows(HWND window)
{
    Window* w = PeekWindowRecord(window);
    auto* s = StateOf<ListViewState>(window);
    if (!w || !s || !(w->style & LVS_OWNERDRAWFIXED)) return;
    MEASUREITEMSTRUCT measure{ODT_LISTVIEW, static_cast<UINT>(w->id), 0, 0, static_cast<UINT>(s->rowHeight), 0};
    SendTo(w->parent, WM_MEASUREITEM, w->id, reinterpret_cast<LPARAM>(&measure));
    if ((s = StateOf<ListViewState>(window)) && measure.itemHeight > 0 && measure.itemHeight < 0x8000)
        s->rowHeight = static_cast<LONG>(measure.itemHeight);
}

LRESULT ListView_Create(HWND window, const Window& w)
{
    const RECT client = ClientRect(w);
    const DWORD style = WS_CHILD | HDS_HORZ | ((w.style & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS) |
                        ((w.style & LVS_NOCOLUMNHEADER) ? HDS_HIDDEN : WS_VISIBLE);
    HWND header = CreateWindowExW(0, WC_HEADERW, u"", style, 0, 0, client.right, kHeaderHeight, window, nullptr,
                                  nullptr, nullptr);
    if (!header) return -1;
    if (auto* s = StateOf<ListViewState>(window)) s->header = header;
    MeasureRows(window);
    return 0;
}

// The header spans the client area and moves left with the columns.
LRESULT ListView_Size(HWND window, const ListViewState& s)
{
    Window* w = PeekWindowRecord(window);
    if (w && s.header) MoveWindow(s.header, -s.scrollX, 0, ClientRect(*w).right + s.scrollX, kHeaderHeight, TRUE);
    return 0;
}

LONG ColumnsWidth(const ListViewState& s)
{
    LONG width = 0;
    for (const HeaderItem& column : ColumnsOf(s)) width += column.width;
    return width;
}

// Whole rows that fit below the header (at least one).
int RowsPerPage(const Window& w, const ListViewState& s)
{
    return std::max<int>(1,
                         static_cast<int>((ClientRect(w).bottom - HeaderHeight(w)) / std::max<LONG>(1, s.rowHeight)));
}

// The vertical bar steps a row and pages the rows that fit; the horizontal one shows while the
// columns are wider than the list. Showing one bar narrows the room for the other, so both are
// set again until the client area stays as it is.
void ListView_UpdateScroll(HWND window)
{
    Window* w = PeekWindowRecord(window);
    auto* s = StateOf<ListViewState>(window);
    if (!w || !s || (w->style & LVS_NOSCROLL) || s->settingBars) return;
    s->settingBars = true;
    for (int round = 0; round < 3; ++round) {
        if (!(w = PeekWindowRecord(window)) || !(s = StateOf<ListViewState>(window))) return;
        const RECT before = ClientRect(*w);
        const int rows = static_cast<int>(s->rows.size());
        SCROLLINFO vertical{sizeof vertical,
                            SIF_RANGE | SIF_PAGE | SIF_POS,
                            0,
                            std::max(0, rows - 1),
                            static_cast<UINT>(RowsPerPage(*w, *s)),
                            s->top,
                            0};
        SetScrollInfo(window, SB_VERT, &vertical, TRUE);
        if (!(w = PeekWindowRecord(window)) || !(s = StateOf<ListViewState>(window))) return;
        const LONG width = ColumnsWidth(*s), room = ClientRect(*w).right;
        const LONG shift = std::clamp<LONG>(s->scrollX, 0, std::max<LONG>(0, width - room));
        if (shift != s->scrollX) {
            s->scrollX = shift;
            InvalidateRect(window, nullptr, TRUE);
        }
        SCROLLINFO horizontal{sizeof horizontal,
                              SIF_RANGE | SIF_PAGE | SIF_POS,
                              0,
                              std::max<LONG>(0, width - 1),
                              static_cast<UINT>(std::max<LONG>(0, room)),
                              shift,
                              0};
        SetScrollInfo(window, SB_HORZ, &horizontal, TRUE);
        if (!(w = PeekWindowRecord(window)) || !(s = StateOf<ListViewState>(window))) return;
        ListView_Size(window, *s);
        const RECT after = ClientRect(*w);
        if (after.right == before.right && after.bottom == before.bottom) break;
    }
    if ((s = StateOf<ListViewState>(window))) s->settingBars = false;
}

constexpr LONG kColumnStep = 16;  // pixels one step of the horizontal bar moves the columns

// WM_VSCROLL and WM_HSCROLL from the list's own bars (or the wheel): moves the top row or the columns.
LRESULT ListView_Scroll(HWND window, const Window& w, ListViewState& s, bool vertical, WPARAM wParam)
{
    const int page = vertical ? RowsPerPage(w, s) : static_cast<int>(ClientRect(w).right);
    const int last = vertical ? std::max(0, static_cast<int>(s.rows.size()) - page)
                              : static_cast<int>(std::max<LONG>(0, ColumnsWidth(s) - ClientRect(w).right));
    const int now = vertical ? s.top : static_cast<int>(s.scrollX);
    const int step = vertical ? 1 : static_cast<int>(kColumnStep);
    const int next = ScrollRequestPosition(wParam, now, step, page, last);
    if (next == now) return 0;
    if (vertical) s.top = next;
    else s.scrollX = next;
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}

// Messages after which the rows, the columns, the top row or the list's size may differ.
bool ChangesScrolling(UINT message)
{
    switch (message) {
    case WM_CREATE:
    case WM_SIZE:
    case WM_SETFONT:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_KEYDOWN:
    case LVM_INSERTCOLUMNW:
    case LVM_DELETECOLUMN:
    case LVM_SETCOLUMNW:
    case LVM_SETCOLUMNWIDTH:
    case LVM_INSERTITEMW:
    case LVM_DELETEITEM:
    case LVM_DELETEALLITEMS:
    case LVM_ENSUREVISIBLE: return true;
    default: return false;
    }
}

LRESULT ListView_InsertColumn(HWND window, ListViewState& s, int index, LPARAM lParam)
{
    const auto* c = reinterpret_cast<const LVCOLUMNW*>(lParam);
    HeaderState* header = HeaderOf(s);
    if (!c || index < 0 || !header) return -1;
    index = std::min(index, static_cast<int>(header->items.size()));
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_WIDTH;
    item.fmt = HDF_STRING |
               ((c->mask & LVCF_FMT) ? (c->fmt & (LVCFMT_JUSTIFYMASK | LVCFMT_IMAGE | LVCFMT_BITMAP_ON_RIGHT)) : 0);
    item.cxy = (c->mask & LVCF_WIDTH) ? c->cx : 60;
    if ((c->mask & LVCF_TEXT) && c->pszText) {
        item.mask |= HDI_TEXT;
        item.pszText = c->pszText;
    }
    if (c->mask & LVCF_IMAGE) {
        item.mask |= HDI_IMAGE;
        item.iImage = c->iImage;
    }
    index = static_cast<int>(
        SendMessageW(s.header, HDM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    if (index < 0) return -1;
    for (Row& row : s.rows)
        if (static_cast<size_t>(index) <= row.texts.size() && index > 0)
            row.texts.insert(row.texts.begin() + index, u"");
    InvalidateRect(window, nullptr, TRUE);
    return index;
}

LRESULT ListView_DeleteColumn(HWND window, ListViewState& s, int index)
{
    if (!SendMessageW(s.header, HDM_DELETEITEM, static_cast<WPARAM>(index), 0)) return FALSE;
    auto* live = StateOf<ListViewState>(window);
    if (!live) return FALSE;
    for (Row& row : live->rows)
        if (static_cast<size_t>(index) < row.texts.size() && index > 0) row.texts.erase(row.texts.begin() + index);
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

LRESULT ListView_GetColumn(const ListViewState& s, int index, LPARAM lParam)
{
    auto* c = reinterpret_cast<LVCOLUMNW*>(lParam);
    const HeaderState* header = HeaderOf(s);
    if (!c || !header || index < 0 || index >= static_cast<int>(header->items.size())) return FALSE;
    const HeaderItem& item = header->items[static_cast<size_t>(index)];
    if (c->mask & LVCF_FMT) c->fmt = item.format & (LVCFMT_JUSTIFYMASK | LVCFMT_IMAGE | LVCFMT_BITMAP_ON_RIGHT);
    if (c->mask & LVCF_WIDTH) c->cx = item.width;
    if ((c->mask & LVCF_TEXT) && c->pszText && c->cchTextMax > 0)
        wstr::Copy(c->pszText, static_cast<size_t>(c->cchTextMax), item.text);
    if (c->mask & LVCF_SUBITEM) c->iSubItem = index;
    if (c->mask & LVCF_IMAGE) c->iImage = item.image;
    if (c->mask & LVCF_ORDER) c->iOrder = index;
    return TRUE;
}

LRESULT ListView_SetColumn(HWND window, const ListViewState& s, int index, LPARAM lParam)
{
    const auto* c = reinterpret_cast<const LVCOLUMNW*>(lParam);
    if (!c) return FALSE;
    HDITEMW item{};
    if (c->mask & LVCF_FMT) {
        item.mask |= HDI_FORMAT;
        item.fmt = HDF_STRING | (c->fmt & (LVCFMT_JUSTIFYMASK | LVCFMT_IMAGE | LVCFMT_BITMAP_ON_RIGHT));
    }
    if (c->mask & LVCF_WIDTH) {
        item.mask |= HDI_WIDTH;
        item.cxy = c->cx;
    }
    if ((c->mask & LVCF_TEXT) && c->pszText) {
        item.mask |= HDI_TEXT;
        item.pszText = c->pszText;
    }
    if (c->mask & LVCF_IMAGE) {
        item.mask |= HDI_IMAGE;
        item.iImage = c->iImage;
    }
    const LRESULT done =
        SendMessageW(s.header, HDM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    InvalidateRect(window, nullptr, TRUE);
    return done;
}

// The width LVSCW_AUTOSIZE gives a column: its widest text with a label's margins (column 0 also
// its state image, indent and small image); LVSCW_AUTOSIZE_USEHEADER takes the title too, and
// makes the last column reach the list's right edge.
int AutosizeWidth(HWND window, const ListViewState& s, size_t column, bool useHeader)
{
    const std::vector<HeaderItem> columns = ColumnsOf(s);
    const HeaderState* header = HeaderOf(s);
    TextDC text(window);
    LONG widest = 0;
    for (const Row& row : s.rows) {
        LONG width = (column < row.texts.size() ? text.Width(row.texts[column]) : 0) + 2 * kLabelInset;
        if (column == 0) width += LeadOf(s, row).imageRight;
        widest = std::max(widest, width);
    }
    if (!useHeader) return static_cast<int>(widest);
    const int margin = header ? header->bitmapMargin : kBitmapMargin;
    LONG title = text.Width(columns[column].text) + 2 * margin;
    int cx = 0, cy = 0;
    if (header && (columns[column].format & HDF_IMAGE) && header->images &&
        ImageList_GetIconSize(header->images, &cx, &cy))
        title += cx + margin;
    widest = std::max(widest, title);
    if (column + 1 == columns.size()) {
        Window* w = PeekWindowRecord(window);
        LONG others = 0;
        for (size_t c = 0; c + 1 < columns.size(); ++c) others += columns[c].width;
        if (w) widest = std::max(widest, ClientRect(*w).right - others);
    }
    return static_cast<int>(widest);
}

LRESULT ListView_SetColumnWidth(HWND window, const ListViewState& s, int index, LPARAM lParam)
{
    const HeaderState* header = HeaderOf(s);
    if (!header || index < 0 || index >= static_cast<int>(header->items.size())) return FALSE;
    int width = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = AutosizeWidth(window, s, static_cast<size_t>(index), width == LVSCW_AUTOSIZE_USEHEADER);
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    SendMessageW(s.header, HDM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

LRESULT ListView_GetColumnWidth(const ListViewState& s, int index)
{
    const HeaderState* header = HeaderOf(s);
    return header && index >= 0 && index < static_cast<int>(header->items.size())
               ? header->items[static_cast<size_t>(index)].width
               : 0;
}

LRESULT ListView_InsertItem(HWND window, ListViewState& s, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
    if (!item || item->iSubItem != 0) return -1;
    int at = std::clamp(item->iItem, 0, static_cast<int>(s.rows.size()));
    Row row;
    CopyItemIn(row, *item, ColumnsOf(s).size());
    // A list with check boxes starts each row clear unless the row brings its own state image.
    if ((s.extendedStyle & LVS_EX_CHECKBOXES) && StateImageIndex(row.state) == 0) row.state |= INDEXTOSTATEIMAGEMASK(1);
    s.rows.insert(s.rows.begin() + at, row);
    InvalidateRect(window, nullptr, TRUE);
    return at;
}

LRESULT ListView_SetItem(HWND window, ListViewState& s, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
    if (!item || item->iItem < 0 || item->iItem >= static_cast<int>(s.rows.size())) return FALSE;
    LVITEMW rest = *item;
    rest.mask &= ~LVIF_STATE;
    CopyItemIn(s.rows[static_cast<size_t>(item->iItem)], rest, ColumnsOf(s).size());
    InvalidateRect(window, nullptr, TRUE);
    // A state change is asked and told as LVM_SETITEMSTATE's is.
    if ((item->mask & LVIF_STATE) && item->iSubItem == 0)
        return SetStateOf(window, item->iItem, item->state, item->stateMask);
    return TRUE;
}

LRESULT ListView_SetItemText(HWND window, ListViewState& s, int index, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
    if (!item || index < 0 || index >= static_cast<int>(s.rows.size())) return FALSE;
    LVITEMW copy = *item;
    copy.mask = LVIF_TEXT;
    CopyItemIn(s.rows[static_cast<size_t>(index)], copy, ColumnsOf(s).size());
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

LRESULT ListView_GetItem(const ListViewState& s, LPARAM lParam)
{
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    if (!item || item->iItem < 0 || item->iItem >= static_cast<int>(s.rows.size())) return FALSE;
    const Row& row = s.rows[static_cast<size_t>(item->iItem)];
    size_t sub = static_cast<size_t>(std::max(0, item->iSubItem));
    if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0)
        wstr::Copy(item->pszText, static_cast<size_t>(item->cchTextMax), sub < row.texts.size() ? row.texts[sub] : u"");
    if (item->mask & LVIF_PARAM) item->lParam = row.param;
    if (item->mask & LVIF_IMAGE) item->iImage = row.image;
    if (item->mask & LVIF_INDENT) item->iIndent = row.indent;
    if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
    return TRUE;
}

LRESULT ListView_GetItemText(const ListViewState& s, int index, LPARAM lParam)
{
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    if (!item || index < 0 || index >= static_cast<int>(s.rows.size()) || !item->pszText || item->cchTextMax <= 0)
        return 0;
    const Row& row = s.rows[static_cast<size_t>(index)];
    size_t sub = static_cast<size_t>(std::max(0, item->iSubItem));
    return static_cast<LRESULT>(wstr::Copy(item->pszText, static_cast<size_t>(item->cchTextMax),
                                           sub < row.texts.size() ? row.texts[sub] : u""));
}

// LVN_DELETEITEM for a row about to go; false when the list went meanwhile.
bool TellDeleted(HWND window, int index, LPARAM param)
{
    NMLISTVIEW notice{};
    notice.hdr.code = LVN_DELETEITEM;
    notice.iItem = index;
    notice.lParam = param;
    NotifyParent(window, notice.hdr);
    return StateOf<ListViewState>(window) != nullptr;
}

LRESULT ListView_DeleteItem(HWND window, ListViewState& s, int index)
{
    if (index < 0 || index >= static_cast<int>(s.rows.size())) return FALSE;
    const size_t count = s.rows.size();
    if (!TellDeleted(window, index, s.rows[static_cast<size_t>(index)].param)) return FALSE;
    auto* live = StateOf<ListViewState>(window);
    if (!live || live->rows.size() != count) return FALSE;
    live->rows.erase(live->rows.begin() + index);
    live->top = std::max(0, std::min(live->top, static_cast<int>(live->rows.size()) - 1));
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

// Every row goes: the parent hears LVN_DELETEALLITEMS and, unless it answers nonzero, an
// LVN_DELETEITEM for each row (so it can free what the rows' data point at).
LRESULT ListView_DeleteAllItems(HWND window, ListViewState& s)
{
    if (!s.rows.empty()) {
        const std::vector<Row> rows = s.rows;
        NMLISTVIEW notice{};
        notice.hdr.code = LVN_DELETEALLITEMS;
        notice.iItem = -1;
        const bool spared = NotifyParent(window, notice.hdr) != 0;
        for (size_t i = 0; !spared && i < rows.size(); ++i)
            if (!TellDeleted(window, static_cast<int>(i), rows[i].param)) return FALSE;
    }
    auto* live = StateOf<ListViewState>(window);
    if (!live) return FALSE;
    live->rows.clear();
    live->top = 0;
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

LRESULT ListView_GetNextItem(const ListViewState& s, int index, LPARAM lParam)
{
    UINT flags = static_cast<UINT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
    for (int i = std::max(-1, index) + 1; i < static_cast<int>(s.rows.size()); ++i) {
        UINT state = s.rows[static_cast<size_t>(i)].state;
        if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) continue;
        if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)) continue;
        return i;
    }
    return -1;
}

LRESULT ListView_SetItemState(HWND window, int index, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
    if (!item) return FALSE;
    return SetStateOf(window, index, item->state, item->stateMask) ? TRUE : FALSE;
}

LRESULT ListView_EnsureVisible(const Window& w, ListViewState& s, int index)
{
    if (index < 0 || index >= static_cast<int>(s.rows.size())) return FALSE;
    int visible =
        std::max<int>(1, static_cast<int>((ClientRect(w).bottom - HeaderHeight(w)) / std::max<LONG>(1, s.rowHeight)));
    const int top = s.top;
    if (index < s.top) s.top = index;
    if (index >= s.top + visible) s.top = index - visible + 1;
    if (s.top != top) InvalidateRect(w.handle, nullptr, TRUE);
    return TRUE;
}

LRESULT ListView_GetItemRect(const Window& w, const ListViewState& s, int index, LPARAM lParam)
{
    auto* rect = reinterpret_cast<RECT*>(lParam);
    if (!rect || index < 0 || index >= static_cast<int>(s.rows.size())) return FALSE;
    const int part = rect->left;
    const LONG top = RowTop(w, s, index);
    LONG width = 0;
    const std::vector<HeaderItem> columns = ColumnsOf(s);
    for (const HeaderItem& column : columns) width += column.width;
    const LeadParts lead = LeadOf(s, s.rows[static_cast<size_t>(index)]);
    const LONG first = columns.empty() ? 0 : columns[0].width;
    switch (part) {
    case LVIR_BOUNDS: *rect = RECT{0, top, width, top + s.rowHeight}; break;
    case LVIR_ICON: *rect = RECT{lead.imageLeft, top, lead.imageRight, top + s.rowHeight}; break;
    case LVIR_LABEL: *rect = RECT{std::min(first, lead.imageRight), top, first, top + s.rowHeight}; break;
    default: return FALSE;
    }
    OffsetRect(rect, -s.scrollX, 0);  // where the columns are scrolled to
    return TRUE;
}

LRESULT ListView_SetExtendedStyle(HWND window, ListViewState& s, WPARAM wParam, LPARAM lParam)
{
    DWORD old = s.extendedStyle;
    DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
    s.extendedStyle = (s.extendedStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
    // Check boxes appear clear on rows that have no state image yet.
    if ((s.extendedStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
        for (Row& row : s.rows)
            if (StateImageIndex(row.state) == 0) row.state |= INDEXTOSTATEIMAGEMASK(1);
    InvalidateRect(window, nullptr, TRUE);
    return old;
}

LRESULT ListView_SetImageList(HWND window, ListViewState& s, WPARAM wParam, LPARAM lParam)
{
    const auto kind = static_cast<int>(wParam);
    if (kind < LVSIL_NORMAL || kind > LVSIL_STATE) return 0;
    HANDLE old = s.images[kind];
    s.images[kind] = reinterpret_cast<HANDLE>(lParam);
    InvalidateRect(window, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT ListView_GetImageList(const ListViewState& s, WPARAM wParam)
{
    const auto kind = static_cast<int>(wParam);
    return kind >= LVSIL_NORMAL && kind <= LVSIL_STATE ? reinterpret_cast<LRESULT>(s.images[kind]) : 0;
}

LRESULT ListView_GetStringWidth(HWND window, LPARAM lParam)
{
    const auto* text = reinterpret_cast<LPCWSTR>(lParam);
    return text ? TextDC(window).Width(wstr::View(text)) : 0;
}

// The parent's comparison orders the rows by their item data. The rows keep their places while
// it runs, so a comparison that reads the list by index reads it as it was.
LRESULT ListView_SortItems(HWND window, ListViewState& s, WPARAM wParam, LPARAM lParam)
{
    auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
    if (!compare) return FALSE;
    const size_t count = s.rows.size();
    std::vector<LPARAM> params;
    for (const Row& row : s.rows) params.push_back(row.param);
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return compare(params[a], params[b], static_cast<LPARAM>(wParam)) < 0;
    });
    auto* live = StateOf<ListViewState>(window);
    if (!live || live->rows.size() != count) return FALSE;
    std::vector<Row> sorted;
    sorted.reserve(count);
    for (size_t from : order) sorted.push_back(std::move(live->rows[from]));
    live->rows = std::move(sorted);
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

// A click on a row picks it; a click on a row's check box flips the box instead.
LRESULT ListView_ButtonDown(HWND window, const Window& w, ListViewState& s, LPARAM lParam)
{
    if (!IsWindowEnabled(window)) return 0;
    SetFocus(window);
    auto* live = StateOf<ListViewState>(window);
    if (!live) return 0;
    const int row = RowAt(w, *live, GET_Y_LPARAM(lParam));
    const LONG x = GET_X_LPARAM(lParam) + live->scrollX;
    if (row >= 0 && (live->extendedStyle & LVS_EX_CHECKBOXES) && x >= 0 && x < kStateImageWidth)
        ToggleCheck(window, *live, row);
    else if (row >= 0) Pick(window, *live, row);
    (void)s;
    if (IsWindow(window)) {
        NMHDR click{};
        click.code = NM_CLICK;
        NotifyParent(window, click);
    }
    return 0;
}

// The parent hears of each key first (LVN_KEYDOWN); the arrows, Page Up and Down, Home and End
// then move the selection and scroll the row it reaches into view, the space bar flips the
// focused row's check box.
LRESULT ListView_KeyDown(HWND window, WPARAM wParam, LPARAM lParam)
{
    NMLVKEYDOWN key{};
    key.hdr.code = LVN_KEYDOWN;
    key.wVKey = static_cast<WORD>(wParam);
    key.flags = 0;
    NotifyParent(window, key.hdr);
    auto* s = StateOf<ListViewState>(window);
    if (!s) return 0;
    const int focused = FocusRow(s->rows, false);
    const int last = static_cast<int>(s->rows.size()) - 1;
    Window* w = PeekWindowRecord(window);
    const int page = w ? RowsPerPage(*w, *s) : 1;
    int next = -1;
    switch (wParam) {
    case VK_DOWN: next = std::min(focused + 1, last); break;
    case VK_UP: next = std::max(focused - 1, 0); break;
    case VK_NEXT: next = std::min(focused + page, last); break;
    case VK_PRIOR: next = std::max(focused - page, 0); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = last; break;
    case VK_SPACE:
        if (!(s->extendedStyle & LVS_EX_CHECKBOXES)) return DefWindowProcW(window, WM_KEYDOWN, wParam, lParam);
        ToggleCheck(window, *s, focused);
        return 0;
    default: return DefWindowProcW(window, WM_KEYDOWN, wParam, lParam);
    }
    Pick(window, *s, next);
    if ((w = PeekWindowRecord(window)) && (s = StateOf<ListViewState>(window))) ListView_EnsureVisible(*w, *s, next);
    return 0;
}

// A click on a column title reaches the parent as LVN_COLUMNCLICK.
LRESULT ListView_Notify(HWND window, const ListViewState& s, WPARAM wParam, LPARAM lParam)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || header->hwndFrom != s.header || header->code != HDN_ITEMCLICKW)
        return DefWindowProcW(window, WM_NOTIFY, wParam, lParam);
    NMLISTVIEW notice{};
    notice.hdr.code = LVN_COLUMNCLICK;
    notice.iItem = -1;
    notice.iSubItem = reinterpret_cast<const NMHEADERW*>(lParam)->iItem;
    NotifyParent(window, notice.hdr);
    return 0;
}

LRESULT ListView_SetFont(HWND window, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = DefWindowProcW(window, WM_SETFONT, wParam, lParam);
    if (auto* s = StateOf<ListViewState>(window); s && s->header) SendMessageW(s->header, WM_SETFONT, wParam, lParam);
    MeasureRows(window);
    return result;
}

LRESULT ListView_Destroy(HWND window, ListViewState& s, WPARAM wParam, LPARAM lParam)
{
    ListView_DeleteAllItems(window, s);
    return DefWindowProcW(window, WM_DESTROY, wParam, lParam);
}

}  // namespace

LRESULT HeaderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) w->state = std::make_unique<HeaderState>();
    auto* s = dynamic_cast<HeaderState*>(w->state.get());
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControl(window, message, wParam, 0, [&](HDC dc, const RECT& client, HBRUSH) {
            if (auto* state = StateOf<HeaderState>(window)) Header_Paint(*state, dc, client);
        });
    case HDM_GETITEMCOUNT: return static_cast<LRESULT>(s->items.size());
    case HDM_INSERTITEMW: return Header_Insert(window, *s, wParam, lParam);
    case HDM_DELETEITEM: return Header_Delete(window, *s, wParam);
    case HDM_GETITEMW: return Header_GetItem(*s, wParam, lParam);
    case HDM_SETITEMW: return Header_SetItem(window, *s, wParam, lParam);
    case HDM_GETITEMRECT: return Header_GetItemRect(window, *s, wParam, lParam);
    case HDM_SETIMAGELIST: {
        HIMAGELIST old = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case HDM_SETBITMAPMARGIN: {
        int old = s->bitmapMargin;
        s->bitmapMargin = std::max(0, static_cast<int>(wParam));
        return old;
    }
    case HDM_GETBITMAPMARGIN: return s->bitmapMargin;
    case WM_LBUTTONDOWN: s->pressed = (w->style & HDS_BUTTONS) ? Header_ItemAt(*s, GET_X_LPARAM(lParam)) : -1; return 0;
    case WM_LBUTTONUP: return Header_ButtonUp(window, *s, lParam);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

namespace {

LRESULT ListView_Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace

LRESULT ListViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = ListView_Dispatch(window, message, wParam, lParam);
    if (ChangesScrolling(message)) ListView_UpdateScroll(window);
    return result;
}

namespace {

LRESULT ListView_Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) w->state = std::make_unique<ListViewState>();
    auto* s = dynamic_cast<ListViewState*>(w->state.get());
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case WM_CREATE: return ListView_Create(window, *w);
    case WM_SIZE: ListView_Size(window, *s); return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETFONT: return ListView_SetFont(window, wParam, lParam);
    case WM_DESTROY: return ListView_Destroy(window, *s, wParam, lParam);
    case WM_ERASEBKGND: return ListView_Erase(*w, reinterpret_cast<HDC>(wParam));
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControl(window, message, wParam, 0,
                            [&](HDC dc, const RECT& client, HBRUSH) { ListView_Paint(window, dc, client); });
    case WM_NOTIFY: return ListView_Notify(window, *s, wParam, lParam);
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(s->header);
    case LVM_INSERTCOLUMNW: return ListView_InsertColumn(window, *s, index, lParam);
    case LVM_DELETECOLUMN: return ListView_DeleteColumn(window, *s, index);
    case LVM_GETCOLUMNW: return ListView_GetColumn(*s, index, lParam);
    case LVM_SETCOLUMNW: return ListView_SetColumn(window, *s, index, lParam);
    case LVM_SETCOLUMNWIDTH: return ListView_SetColumnWidth(window, *s, index, lParam);
    case LVM_GETCOLUMNWIDTH: return ListView_GetColumnWidth(*s, index);
    case LVM_INSERTITEMW: return ListView_InsertItem(window, *s, lParam);
    case LVM_SETITEMW: return ListView_SetItem(window, *s, lParam);
    case LVM_SETITEMTEXTW: return ListView_SetItemText(window, *s, index, lParam);
    case LVM_GETITEMW: return ListView_GetItem(*s, lParam);
    case LVM_GETITEMTEXTW: return ListView_GetItemText(*s, index, lParam);
    case LVM_DELETEITEM: return ListView_DeleteItem(window, *s, index);
    case LVM_DELETEALLITEMS: return ListView_DeleteAllItems(window, *s);
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(s->rows.size());
    case LVM_GETNEXTITEM: return ListView_GetNextItem(*s, index, lParam);
    case LVM_SETITEMSTATE: return ListView_SetItemState(window, index, lParam);
    case LVM_GETITEMSTATE:
        return index >= 0 && index < static_cast<int>(s->rows.size())
                   ? static_cast<LRESULT>(s->rows[static_cast<size_t>(index)].state & static_cast<UINT>(lParam))
                   : 0;
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(s->rows.begin(), s->rows.end(),
                             [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_ENSUREVISIBLE: return ListView_EnsureVisible(*w, *s, index);
    case LVM_GETTOPINDEX: return s->top;
    case LVM_GETCOUNTPERPAGE:
        return std::max<LONG>(0, (ClientRect(*w).bottom - HeaderHeight(*w)) / std::max<LONG>(1, s->rowHeight));
    case LVM_GETITEMRECT: return ListView_GetItemRect(*w, *s, index, lParam);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: return ListView_SetExtendedStyle(window, *s, wParam, lParam);
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s->extendedStyle;
    case LVM_SETIMAGELIST: return ListView_SetImageList(window, *s, wParam, lParam);
    case LVM_GETIMAGELIST: return ListView_GetImageList(*s, wParam);
    case LVM_GETSTRINGWIDTHW: return ListView_GetStringWidth(window, lParam);
    case LVM_SORTITEMS: return ListView_SortItems(window, *s, wParam, lParam);
    case WM_LBUTTONDOWN: return ListView_ButtonDown(window, *w, *s, lParam);
    case WM_KEYDOWN: return ListView_KeyDown(window, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus mark and the selection's colours follow the focus.
        InvalidateRect(window, nullptr, FALSE);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_VSCROLL:
    case WM_HSCROLL: return ListView_Scroll(window, *w, *s, message == WM_VSCROLL, wParam);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

}  // namespace platform::ui
