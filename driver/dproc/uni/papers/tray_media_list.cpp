// The tray media list and the per-tray media combos.
#include "papers/tray_media_list.h"

#include <cstring>
#include <string>

#include "model/device_options.h"
#include "model/media_lists.h"
#include "model/sheet_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

// Sets up, fills and draws the list of trays and their media, and moves ids between a tray's
// settings record and the media combos. Dlg_InitMediaTypeListColumns inserts the columns
// ColumnShown allows, and Dlg_FillMediaTypeList then writes the cells in that same order, so both
// must agree on what is shown. The fill also leaves its display rows in g_rows, which the
// cell-by-cell drawing reads for the warning picture, so it has to run before drawing. The combos
// keep record pointers as item data; selecting and storing both work through the id at the head of
// such a record.
constexpr int kAutoTray = 7;
constexpr int kTrayList = 1848;
constexpr int kMediaTypeCombo = 1003, kColorCombo = 1091;
constexpr int kPortraitIcon = 473, kLandscapeIcon = 474;
constexpr int kWarningIcon = 32515;

// The order here is the left-to-right order of the columns, and it indexes both tables below. A
// new column needs an entry in the same place in each.
enum Column { kTray, kSize, kOrient, kEntryName, kType, kWeight, kColor, kHole, kColumnCount };
const char* const kColumnKeys[kColumnCount] = {"MediaTypeList_Tray",  "MediaTypeList_Size", "MediaTypeList_Orient",
                                               "MediaTypeList_EPN",   "MediaTypeList_Type", "MediaTypeList_Weight",
                                               "MediaTypeList_Color", "MediaTypeList_Hole"};
const char16_t* const kBuiltInTitles[kColumnCount] = {u"Tray", u"Size",   u"Orientation", u"EntryPaperName",
                                                      u"Type", u"Weight", u"Color",       u"Hole"};

// The rows of the list filled last: a copy of each shown tray's display item.
TrayListItem g_rows[kTrayMediaSlots];
// Number of valid entries in g_rows. Entries past it may be left over from an earlier, longer
// fill, so readers stop here.
int g_rowCount = 0;

// Without a model the type falls back to 1, the one for which Dlg_IsMediaColumnEditable adds no
// limits of its own.
LONG MediaDialogType()
{
    const ModelRecord* model = Ui_Model();
    return model ? model->Dlg_MediaType : 1;
}

// Whether the list shows a column (the weight, colour and punching columns depend on the model).
bool ColumnShown(int column)
{
    // Type 2 hides the weight, type 3 hides weight, colour and punching. Otherwise these three
    // follow the model's own switches, and without a model they are hidden.
    const ModelRecord* model = Ui_Model();
    const LONG type = MediaDialogType();
    switch (column) {
    case kEntryName: return false;
    case kWeight: return !(type == 2 || type == 3 || !model || !model->MediaWeight);
    case kColor: return !(type == 3 || !model || !model->MediaColor);
    case kHole: return !(type == 3 || !model || !model->MediaPrePunched);
    default: return true;
    }
}

std::u16string ColumnTitle(int column)
{
    const ColumnTitleRow* rows = Ui_ColumnTitles(ColumnTable::MediaList);
    // The table ends at a row with an empty key. A row whose title is empty does not count as a
    // match, so the built-in title is used instead.
    for (int i = 0; rows && rows[i].key[0]; ++i)
        if (std::strcmp(rows[i].key, kColumnKeys[column]) == 0 && rows[i].title[0])
            return std::u16string(wstr::View(rows[i].title));
    return kBuiltInTitles[column];
}

// Walks to the entry with an empty key, which ends the list. A null list yields nullptr, and the
// first of duplicate ids wins.
const OptionListItem* ItemWithId(const OptionListItem* list, LONG id)
{
    for (int i = 0; list && list[i].key[0]; ++i)
        if (list[i].id == id) return &list[i];
    return nullptr;
}

// An unknown id gives an empty cell text rather than an error, so callers may pass a null list or
// an unset id.
std::u16string NameOf(const OptionListItem* list, LONG id)
{
    const OptionListItem* item = ItemWithId(list, id);
    return item ? std::u16string(wstr::View(item->name)) : std::u16string();
}

std::u16string WeightText(const OptionListItem* weights, LONG id, int unit)
{
    const OptionListItem* item = ItemWithId(weights, id);
    if (!item) return {};
    const ModelRecord* model = Ui_Model();
    // The text in the wanted unit is taken only when the model has weight units and the key is not
    // the "unknown" one. If the weight table lacks the key or has no text for the unit, the plain
    // item name below serves.
    if (std::strcmp(item->key, "MediaTypeList_Weight_Unknown") != 0 && model && model->MediaType_WeightUnit) {
        if (const MediaWeightItem* weight = Mdl_FindItemByKey(model->MediaWeightTable, item->key))
            if (const WCHAR* text = Mdl_GetMediaWeightText(weight, unit)) return std::u16string(wstr::View(text));
    }
    return std::u16string(wstr::View(item->name));
}

// The device custom paper held in tray number `trayNumber` (1-based), or none.
const DeviceCustomPaperEntry* CustomPaperInTray(int trayNumber)
{
    const DeviceCustomPaperData* block = Mdl_DeviceCustomPaperData();
    if (!block) return nullptr;
    // Entries without a name count as empty and are skipped. One paper may be held in several
    // trays; if two papers name the same tray, the first in the block wins.
    for (int e = 0; e < kDeviceCustomPapers; ++e) {
        const DeviceCustomPaperEntry& entry = block->entry[e];
        if (!entry.name[0]) continue;
        for (LONG tray : entry.trays)
            if (tray == trayNumber) return &entry;
    }
    return nullptr;
}

std::u16string CustomPaperName(const DeviceCustomPaperEntry& entry)
{
    // One byte more than is copied and zero-filled, so the name is terminated even when the
    // entry's field is full.
    char name[49] = {};
    std::memcpy(name, entry.name, std::min<size_t>(48, sizeof entry.name));
    WCHAR wide[49] = {};
    MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 49);
    std::u16string text(wstr::View(wide));
    // The cell shows at most 23 UTF-16 units of the name; a 30-unit name loses its last 7.
    return text.substr(0, 23);
}

void SetCell(HWND list, int row, int cell, const std::u16string& text)
{
    // The message structure wants a writable buffer, so the text is copied. The copy only has to
    // live until SendMessageW returns.
    std::u16string copy = text;
    LVITEMW item{};
    item.iSubItem = cell;
    item.pszText = copy.data();
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The PTInfo the combos act on: row k of list 1848 stands for PTInfoEach[k]; nullptr when no row
// is selected.
PTInfo* SelectedTrayInfo(HWND dialog, PageContext* context)
{
    OEMDEV* oem = Mdl_GetOEMDev(context);
    HWND list = GetDlgItem(dialog, kTrayList);
    if (!oem || !list) return nullptr;
    const LRESULT row = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    // The row number is used directly as the index into PTInfoEach, so list rows and records must
    // stay in the same order. LVM_GETNEXTITEM gives -1 for no selection, which the range check
    // turns into nullptr.
    return row >= 0 && row < 10 ? &oem->PTInfoEach[row] : nullptr;
}

// Selects the item whose record id equals `id`; when none does, no item, or (`keepWhenMissing`)
// the selection as it was.
void SelectById(HWND dialog, int combo, LONG id, bool keepWhenMissing = false)
{
    const LRESULT count = SendDlgItemMessageW(dialog, combo, CB_GETCOUNT, 0, 0);
    LRESULT chosen = -1;
    for (LRESULT i = 0; i < count && chosen < 0; ++i) {
        const LRESULT data = SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        // Item data of 0 or CB_ERR is no record. It is excluded before the id is compared, since
        // Dlg_ComboItemHead would report id 0 for it and so match a wanted id of 0.
        if (data != 0 && data != CB_ERR && Dlg_ComboItemHead(data).id == id) chosen = i;
    }
    // With nothing found, chosen is still -1, and CB_SETCURSEL with -1 clears the selection. With
    // keepWhenMissing the message is not sent at all.
    if (chosen >= 0 || !keepWhenMissing)
        SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

COLORREF ListBackground(HWND) { return GetSysColor(COLOR_WINDOW); }

// A cell's text in its rectangle, vertically centred; a text wider than the cell ends in "..."
// where it is cut, so that a person sees that it goes on.
void DrawCellText(HDC dc, const std::u16string& text, RECT cell)
{
    if (cell.right <= cell.left) return;
    // DT_NOPREFIX keeps an ampersand in a paper or tray name from being drawn as an underline.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &cell,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

}  // namespace

std::u16string Dlg_ListCellText(HWND list, int row, int cell, int capacity)
{
    // One unit beyond the capacity leaves room for the terminator, which cchTextMax counts. The
    // buffer starts zero-filled, so a failed read gives an empty string; longer text is cut to the
    // capacity.
    std::u16string text(static_cast<size_t>(capacity) + 1, u'\0');
    LVITEMW item{};
    item.iSubItem = cell;
    item.pszText = text.data();
    item.cchTextMax = capacity + 1;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    text.resize(wstr::Length(text.c_str()));
    return text;
}

// Size and orientation are never editable here. The model's switches are checked first, then the
// dialog type: type 2 locks the weight, type 3 locks weight, colour and punching, and a type
// outside 1 to 3 locks everything. ColumnShown has no such last rule, so a column can be visible
// yet not editable.
BOOL Dlg_IsMediaColumnEditable(const char* columnKey)
{
    if (!columnKey) return FALSE;
    const ModelRecord* model = Ui_Model();
    const std::string key(columnKey);
    if (key == "MediaTypeList_Size" || key == "MediaTypeList_Orient") return FALSE;
    if (key == "MediaTypeList_Weight" && (!model || !model->MediaWeight)) return FALSE;
    if (key == "MediaTypeList_Color" && (!model || !model->MediaColor)) return FALSE;
    if (key == "MediaTypeList_Hole" && (!model || !model->MediaPrePunched)) return FALSE;
    switch (MediaDialogType()) {
    case 1: return TRUE;
    case 2: return key != "MediaTypeList_Weight";
    case 3: return key != "MediaTypeList_Weight" && key != "MediaTypeList_Color" && key != "MediaTypeList_Hole";
    default: return FALSE;
    }
}

void Dlg_InitMediaTypeListColumns(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kTrayMediaList);
    if (!list) return;
    // Redrawing is off while columns and images change and is switched on again at the end; a
    // return added in between would leave the list frozen.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // Without HDS_BUTTONS the header items no longer act as push buttons.
    if (header) SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) & ~static_cast<LONG>(HDS_BUTTONS));
    const int margin = header ? static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0)) : 0;
    int inserted = 0;
    for (int c = 0; c < kColumnCount; ++c) {
        if (!ColumnShown(c)) continue;
        std::u16string title = ColumnTitle(c);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        // Title width plus the header's margin on both sides plus 36 pixels: a title 40 wide with
        // a margin of 6 gives 40 + 12 + 36 = 88. The fill may widen the column later to suit its
        // entries.
        column.cx =
            static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title.c_str()))) +
            2 * margin + 36;
        column.pszText = title.data();
        // Counts the columns really inserted, not the enum value, so hidden columns leave no gap:
        // the type column is 4 in the enum but 3 in the list.
        column.iSubItem = inserted;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(inserted), reinterpret_cast<LPARAM>(&column));
        ++inserted;
    }
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // The order of adding fixes the picture numbers the drawing code uses: 0 portrait, 1
    // landscape, 2 warning.
    if (HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK, 3, 0)) {
        HINSTANCE pictures = GetImgResInst();
        ImageList_AddIcon(images, LoadIconW(pictures, MAKEINTRESOURCEW(kPortraitIcon)));
        ImageList_AddIcon(images, LoadIconW(pictures, MAKEINTRESOURCEW(kLandscapeIcon)));
        // A null instance loads the system's own icon, whereas the two orientation icons come from
        // the image resource module.
        ImageList_AddIcon(images, LoadIconW(nullptr, MAKEINTRESOURCEW(kWarningIcon)));
        SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

// Rebuilds the rows in two passes: the first pairs the model's trays with the TrayMedia slots, the
// second writes the cells from those slots. It changes the device options too, as it writes each
// used slot's tray key and id. Returns the number of cells per row, or 0 when there are no rows or
// the list, options or model is missing.
int Dlg_FillMediaTypeList(HWND dialog, PageContext* context, int listId, int weightUnit)
{
    HWND list = GetDlgItem(dialog, listId);
    DevOption* devOption = Mdl_GetDevOption(context);
    const ModelRecord* model = Ui_Model();
    const MediaListColumns* values = Ui_MediaListColumns();
    if (!list || !devOption || !model) return 0;
    // The scroll position has to be read before the rows are deleted, since an emptied list no
    // longer knows it.
    const LRESULT top = SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
    const LRESULT perPage = SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0);
    const LRESULT lastVisible = top + perPage - 1;
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);

    g_rowCount = 0;
    for (const InTrayItem* tray = model->InTrayTable; tray && tray->key[0] && g_rowCount < kTrayMediaSlots; ++tray) {
        // The automatic tray takes no row and no slot, so the following trays move up: tray ids 1,
        // 7, 2 become rows 0 and 1 with ids 1 and 2.
        if (tray->id == kAutoTray) continue;
        TrayListItem& row = g_rows[g_rowCount];
        // Cleared first, so a tray without a display item gets a blank name instead of one from an
        // earlier fill. If several display items carry the id, the last one is kept.
        row = TrayListItem{};
        for (const TrayListItem* shown = model->MediaTypeList_TrayTable; shown && shown->key[0]; ++shown)
            if (shown->id == tray->id) row = *shown;
        TrayMediaSetting& slot = devOption->TrayMedia[g_rowCount];
        // Only the key and id are rewritten; the slot's paper and media settings stay. They
        // therefore belong to the position in the list, and changing the tray order would hand
        // them to another tray.
        std::memset(slot.trayKey, 0, sizeof slot.trayKey);
        wstr::CopyAscii(slot.trayKey, sizeof slot.trayKey, tray->key);
        slot.trayId = tray->id;
        ++g_rowCount;
    }
    // Tray, size, orientation and type are always there; weight, colour and punching add up to
    // three more. The maximum of 7 is also the length of the padding table further down.
    int cells = 4;
    for (int column : {kWeight, kColor, kHole})
        if (ColumnShown(column)) ++cells;
    for (int k = 0; k < g_rowCount; ++k) {
        const TrayMediaSetting& slot = devOption->TrayMedia[k];
        std::u16string name(wstr::View(g_rows[k].name));
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = k;
        item.pszText = name.data();
        // The slot number travels as item data, from which the drawing code finds the orientation.
        item.lParam = k;
        const LRESULT at = SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        if (at < 0) continue;
        const int row = static_cast<int>(at);
        // The custom paper's name replaces the size only while the slot's abNoEntryName flag is 0.
        // Tray numbers start at 1, so row 0 asks for tray 1.
        const DeviceCustomPaperEntry* custom = devOption->abNoEntryName[k] == 0 ? CustomPaperInTray(k + 1) : nullptr;
        SetCell(list, row, 1,
                custom ? CustomPaperName(*custom) : NameOf(values ? values->sizes : nullptr, slot.paperId));
        SetCell(list, row, 2, NameOf(values ? values->orientations : nullptr, slot.paperDirection));
        SetCell(list, row, 3, NameOf(values ? values->mediaTypes : nullptr, slot.mediaTypeId));
        // Cell numbers run on only over shown columns. With the weight hidden, colour goes into
        // cell 4 and punching into cell 5, as the columns were inserted.
        int cell = 4;
        if (ColumnShown(kWeight))
            SetCell(list, row, cell++, WeightText(values ? values->weights : nullptr, slot.weightId, weightUnit));
        if (ColumnShown(kColor)) SetCell(list, row, cell++, NameOf(values ? values->colors : nullptr, slot.colorId));
        if (ColumnShown(kHole))
            SetCell(list, row, cell++, NameOf(values ? values->prePunched : nullptr, slot.prePunchedId));
    }
    // The cells' pictures (tray warning, orientation) and the indent before the text, and a gap
    // after it that keeps an entry apart from the next column's.
    constexpr int kGap = 4;
    // A quarter of the dialog base width plus the gap: a base width of 8 gives 2 + 4 = 6, and
    // cells with a picture get 16 + 6 = 22. Drawing uses the same indent without the gap, so the 4
    // pixels remain free after the text.
    const int indent = LOWORD(GetDialogBaseUnits()) / 4 + kGap;
    const int around[] = {16 + indent, indent, 16 + indent, indent, indent, indent, indent};
    Dlg_WidenColumnsToEntries(list, around, cells);
    if (lastVisible >= 0 && g_rowCount > 0) {
        // Brings back the row that was last in view: top 2 with 5 rows per page gives 6, or 5 when
        // there is a vertical scroll bar. The result is held to the last row, so with 4 rows it
        // becomes 3.
        LRESULT keep = lastVisible;
        if ((GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) && keep > 0) --keep;
        if (keep >= g_rowCount) keep = g_rowCount - 1;
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(keep), FALSE);
    }
    return g_rowCount > 0 ? cells : 0;
}

// Draws one owner-drawn row by reading the cell texts back from the list. cellCount must not
// exceed the columns inserted; the value returned by Dlg_FillMediaTypeList fits. Selection does
// not change the colours here, only the disabled state does.
BOOL Dlg_DrawMediaTypeListItem(HWND dialog, const DRAWITEMSTRUCT* item, int cellCount, int listId)
{
    if (!item) return FALSE;
    // An item number of -1 means an owner-drawn control has no item to draw, so only the focus
    // rectangle is shown.
    if (item->itemID == static_cast<UINT>(-1)) {
        DrawFocusRect(item->hDC, &item->rcItem);
        return TRUE;
    }
    HWND list = GetDlgItem(dialog, listId);
    HDC dc = item->hDC;
    // The text colour and background mode set below are undone by RestoreDC at the end, so a new
    // early return must restore the DC and delete the brush as well.
    const int saved = SaveDC(dc);
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    const COLORREF background = disabled ? GetSysColor(COLOR_BTNFACE) : ListBackground(list);
    RECT client{};
    GetClientRect(list, &client);
    RECT row = item->rcItem;
    row.left += 1;
    row.right = client.right - 1;
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &row, brush);
    const HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    const int indent = LOWORD(GetDialogBaseUnits()) / 4;
    // Starts at the item's own left edge, which moves when the list is scrolled sideways, so the
    // cells follow the header.
    int left = item->rcItem.left;
    const int rowIndex = static_cast<int>(item->itemID);
    for (int cell = 0; cell < cellCount; ++cell) {
        const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(cell), 0));
        RECT span{left, item->rcItem.top, left + width, item->rcItem.bottom};
        left += width;
        FillRect(dc, &span, brush);
        const std::u16string text = Dlg_ListCellText(list, rowIndex, cell, 260);
        int textLeft = span.left;
        if (cell == 0 || cell == 2) {
            int picture = -1;
            if (cell == 0) {
                // The tray is found by its displayed name, ignoring case, not by row number. Trays
                // that share a name therefore share the warning picture.
                for (int r = 0; r < g_rowCount; ++r)
                    if (wstr::EqualI(wstr::View(g_rows[r].name), text) && g_rows[r].flagged) picture = 2;
            } else {
                const DevOption* devOption = Mdl_GetDevOption(Mdl_GetPageContext(dialog));
                const LPARAM slot = static_cast<LPARAM>(item->itemData);
                const SHORT orientation =
                    devOption && slot >= 0 && slot < kTrayMediaSlots ? devOption->TrayMedia[slot].paperDirection : 0;
                // Direction 1 takes the portrait picture and any other value the landscape one,
                // including the 0 used when the options or the slot cannot be had.
                picture = orientation == 1 ? 0 : 1;
            }
            if (picture >= 0 && images) ImageList_Draw(images, picture, dc, span.left, span.top, ILD_TRANSPARENT);
            // The text moves right by the picture's width even when no picture is drawn, which
            // keeps the names in the column aligned.
            textLeft += 16;
        }
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        SetBkMode(dc, TRANSPARENT);
        DrawCellText(dc, text, RECT{textLeft + indent, span.top, span.right, span.bottom});
    }
    DeleteObject(brush);
    RestoreDC(dc, saved);
    return TRUE;
}

// Stretches the pending update area to the full client width while keeping its top and bottom, so
// rows touched in part are repainted from edge to edge. With no update pending nothing is
// invalidated.
void Dlg_InvalidateWholeRows(HWND list)
{
    RECT dirty{}, client{};
    if (GetUpdateRect(list, &dirty, FALSE)) {
        GetClientRect(list, &client);
        dirty.left = client.left;
        dirty.right = client.right;
        InvalidateRect(list, &dirty, FALSE);
    }
}

// Draws a row of a list with any number of columns, selection colours included. It takes the
// tray's flag from the model's InTrayTable, not from g_rows, and so does not depend on the fill
// above.
BOOL Dlg_DrawTrayMediaRow(void*, const DRAWITEMSTRUCT* item)
{
    if (!item) return FALSE;
    if (item->itemID == static_cast<UINT>(-1)) {
        DrawFocusRect(item->hDC, &item->rcItem);
        return TRUE;
    }
    HWND list = item->hwndItem;
    HDC dc = item->hDC;
    const int saved = SaveDC(dc);
    COLORREF background = ListBackground(list), text = GetSysColor(COLOR_WINDOWTEXT);
    if (item->itemState & ODS_DISABLED) {
        background = GetSysColor(COLOR_BTNFACE);
        text = GetSysColor(COLOR_GRAYTEXT);
    } else if (item->itemState & ODS_SELECTED) {
        background = GetSysColor(COLOR_HIGHLIGHT);
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    RECT client{};
    GetClientRect(list, &client);
    RECT row = item->rcItem;
    row.left += 1;
    row.right = client.right - 1;
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &row, brush);
    const int rowIndex = static_cast<int>(item->itemID);
    const std::u16string label = Dlg_ListCellText(list, rowIndex, 0, 255);
    // LVM_GETITEMRECT reads the wanted part from the left member, so it has to be set before the
    // call; the reply then overwrites it.
    RECT icon{LVIR_ICON, 0, 0, 0}, labelRect{LVIR_LABEL, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(rowIndex), reinterpret_cast<LPARAM>(&icon));
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(rowIndex), reinterpret_cast<LPARAM>(&labelRect));
    const ModelRecord* model = Ui_Model();
    for (const InTrayItem* tray = model ? model->InTrayTable : nullptr; tray && tray->key[0]; ++tray) {
        // Both the name and the flag must match for the picture to be drawn; the search ends at
        // the first such tray.
        if (!wstr::EqualI(wstr::View(tray->name), label) || !tray->flagged) continue;
        if (HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0)))
            ImageList_Draw(images, 0, dc, icon.left + 3, icon.top, ILD_TRANSPARENT);
        break;
    }
    SetTextColor(dc, text);
    SetBkMode(dc, TRANSPARENT);
    DrawCellText(dc, label, RECT{labelRect.left + 16 + 4, labelRect.top, labelRect.right, labelRect.bottom});
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
    // The first column was drawn with icon and label above, so the remaining cells begin after its
    // width.
    int left = item->rcItem.left + static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    for (int c = 1; c < columns; ++c) {
        const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
        RECT span{left, item->rcItem.top, left + width, item->rcItem.bottom};
        left += width;
        FillRect(dc, &span, brush);
        const std::u16string cellText = Dlg_ListCellText(list, rowIndex, c, 255);
        DrawCellText(dc, cellText, RECT{span.left + 3, span.top, span.right, span.bottom});
    }
    // Drawn last, since the fills of the cells would cover it, and only while the list itself has
    // the keyboard focus.
    if ((item->itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(dc, &item->rcItem);
    DeleteObject(brush);
    RestoreDC(dc, saved);
    return TRUE;
}

// Copies the head out of the record the item data points to, so that record must still exist when
// this is called. Data of 0 or CB_ERR gives a zeroed head, whose id 0 cannot be told from a real
// 0; check the data first where that matters.
OptionRecordHead Dlg_ComboItemHead(LRESULT data)
{
    OptionRecordHead head{};
    if (data != 0 && data != CB_ERR) std::memcpy(&head, reinterpret_cast<const void*>(data), sizeof head);
    return head;
}

// On FALSE *id is left as it was. That happens with no selection, a null id pointer or an item
// without a record.
BOOL Dlg_GetSelectedComboId(HWND dialog, int combo, LONG* id)
{
    const LRESULT selected = SendDlgItemMessageW(dialog, combo, CB_GETCURSEL, 0, 0);
    if (selected < 0 || !id) return FALSE;
    const LRESULT data = SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
    if (data == 0 || data == CB_ERR) return FALSE;
    *id = Dlg_ComboItemHead(data).id;
    return TRUE;
}

// This and the three selectors after it show the selected tray's stored id. With no row selected
// the combo is left alone; an id the combo does not offer clears its selection.
void Dlg_SelectTrayMediaTypeCombo(HWND dialog, PageContext* context)
{
    if (const PTInfo* info = SelectedTrayInfo(dialog, context)) SelectById(dialog, kMediaTypeCombo, info->nPaperType2);
}
void Dlg_SelectTrayWeightCombo(HWND dialog, PageContext* context)
{
    if (const PTInfo* info = SelectedTrayInfo(dialog, context)) SelectById(dialog, kWeightCombo, info->nPaperWeight);
}
void Dlg_SelectTrayColorCombo(HWND dialog, PageContext* context)
{
    if (const PTInfo* info = SelectedTrayInfo(dialog, context)) SelectById(dialog, kColorCombo, info->nPaperColor);
}
void Dlg_SelectTrayPunchCombo(HWND dialog, PageContext* context)
{
    if (const PTInfo* info = SelectedTrayInfo(dialog, context)) SelectById(dialog, kPunchCombo, info->nPaperPrePunched);
}

void Dlg_StoreTrayMediaType(HWND dialog, PageContext* context)
{
    PTInfo* info = SelectedTrayInfo(dialog, context);
    LONG id = 0;
    if (!info || !Dlg_GetSelectedComboId(dialog, kMediaTypeCombo, &id)) return;
    // Stored in 16 bits, so ids must fit a SHORT. The same id also goes into the document-wide
    // nMediaType, which the other three store functions have no counterpart for.
    info->nPaperType2 = static_cast<SHORT>(id);
    if (OEMDEV* oem = Mdl_GetOEMDev(context)) oem->nMediaType = static_cast<SHORT>(id);
}
void Dlg_StoreTrayWeight(HWND dialog, PageContext* context)
{
    PTInfo* info = SelectedTrayInfo(dialog, context);
    LONG id = 0;
    if (info && Dlg_GetSelectedComboId(dialog, kWeightCombo, &id)) info->nPaperWeight = static_cast<SHORT>(id);
}
void Dlg_StoreTrayColor(HWND dialog, PageContext* context)
{
    PTInfo* info = SelectedTrayInfo(dialog, context);
    LONG id = 0;
    if (info && Dlg_GetSelectedComboId(dialog, kColorCombo, &id)) info->nPaperColor = static_cast<SHORT>(id);
}
// The punching id is kept in a single byte, so only ids from 0 to 255 survive: 256 would be stored
// as 0.
void Dlg_StoreTrayPunch(HWND dialog, PageContext* context)
{
    PTInfo* info = SelectedTrayInfo(dialog, context);
    LONG id = 0;
    if (info && Dlg_GetSelectedComboId(dialog, kPunchCombo, &id)) info->nPaperPrePunched = static_cast<BYTE>(id);
}

// Reads the record for automatic tray choice, so no list row needs to be selected. An id the combo
// does not offer leaves the current selection standing.
void Dlg_SelectAutoMediaTypeCombo(HWND dialog, PageContext* context)
{
    if (const OEMDEV* oem = Mdl_GetOEMDev(context))
        SelectById(dialog, kMediaTypeCombo, oem->PTInfoAuto.nPaperType2, true);
}
void Dlg_SelectAutoWeightCombo(HWND dialog, PageContext* context)
{
    if (const OEMDEV* oem = Mdl_GetOEMDev(context)) SelectById(dialog, kWeightCombo, oem->PTInfoAuto.nPaperWeight);
}
void Dlg_SelectAutoColorCombo(HWND dialog, PageContext* context)
{
    if (const OEMDEV* oem = Mdl_GetOEMDev(context)) SelectById(dialog, kColorCombo, oem->PTInfoAuto.nPaperColor, true);
}
void Dlg_SelectAutoPunchCombo(HWND dialog, PageContext* context)
{
    if (const OEMDEV* oem = Mdl_GetOEMDev(context)) SelectById(dialog, kPunchCombo, oem->PTInfoAuto.nPaperPrePunched);
}

// Empties the combo before the model is checked, so without a model it ends up empty. No item is
// selected here; that is left to the weight selectors, which find their item through the data
// stored here.
void Dlg_FillWeightCombo(HWND dialog, PageContext* context)
{
    SendDlgItemMessageW(dialog, kWeightCombo, CB_RESETCONTENT, 0, 0);
    const ModelRecord* model = Ui_Model();
    const OEMDEV* oem = Mdl_GetOEMDev(context);
    if (!model) return;
    for (MediaWeightItem* weight = model->MediaWeightTable; weight && weight->key[0]; ++weight) {
        // The unit comes from the document's settings, or is 0 when they cannot be had. Changing
        // the unit calls for a new fill, as the texts are fixed when added.
        const WCHAR* text = Mdl_GetMediaWeightText(weight, oem ? oem->byWeightUnitDoc : 0);
        const LRESULT at =
            SendDlgItemMessageW(dialog, kWeightCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : u""));
        // The index CB_ADDSTRING returns is used rather than a running count, because a sorted
        // combo may insert elsewhere; negative values mean the string was not added. The item data
        // points straight into the model's weight table, which must outlive the combo's contents.
        if (at >= 0)
            SendDlgItemMessageW(dialog, kWeightCombo, CB_SETITEMDATA, static_cast<WPARAM>(at),
                                reinterpret_cast<LPARAM>(weight));
    }
}
