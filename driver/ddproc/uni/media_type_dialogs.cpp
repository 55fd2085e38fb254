// The Media Type Setting dialogs of the Configure page: one procedure shape for the three
// templates, which differ in the media fields a tray offers. Every edit goes at once into the
// tray media records of the sheet's working DevOption, is checked by QELMAR_U's constraint engine
// and taken back when refused; Cancel puts back what the dialog found when it opened.
#include <cstring>

#include "device_dialogs.h"
#include "device_rules.h"
#include "device_shell.h"
#include "device_tables.h"
#include "dialog_helpers.h"
#include "model/media_lists.h"
#include "sheet_context.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

namespace {

// Control ids of the dialog templates. The three templates share them, so one table and one
// procedure can serve all; a template without a given field simply never has that id used, apart
// from what Offers lets through.
constexpr int kTrayList = 1844;
constexpr int kSizeList = 1860, kDirectionList = 1862, kTypeList = 1003, kWeightList = 1086, kColorList = 1091,
              kPunchList = 1094, kUnitList = 3190, kUnitText = 3191;
constexpr int kHintNumber = 155;
constexpr int kChangeHintNumber = 156;
// The tray with this id gets no row in the list and takes no media record, so rows and records
// stay numbered without a gap.
constexpr LONG kAutomaticTray = 7;
constexpr int kItemHeight = 16;
// The two icons are loaded in this order and become images 0 and 1 of the image list;
// Ddd_DrawTrayRow relies on those indexes.
constexpr int kDirectionIconFirst = 473, kDirectionIconOther = 474;

// The order is fixed: a Field's number is also its index in kFields, so a value added or moved
// here must be added or moved there too.
enum class Field { Size, Direction, Type, Weight, Color, Punch };

struct FieldControl {
    Field field;
    int label;
    int list;
};
// One row per Field, in the order of the enum, because code looks a row up by casting the field to
// an index. Field::Weight is 3, and kFields[3] holds label 1084 and list 1086.
constexpr FieldControl kFields[] = {
    {Field::Size, 1859, kSizeList},     {Field::Direction, 1861, kDirectionList}, {Field::Type, 1005, kTypeList},
    {Field::Weight, 1084, kWeightList}, {Field::Color, 1089, kColorList},         {Field::Punch, 1097, kPunchList},
};

// What a template offers beyond size, direction and media type.
struct Family {
    // Compared in InitDialog where a step is meant for one template only.
    int templateId;
    bool weight;
    bool color;
    bool punch;
    // Whether the template has the weight-unit list. The unit belongs to the whole DevOption, not
    // to a tray, so it is a flag here and not a Field.
    bool unit;
};
constexpr Family kFamily155{155, true, true, true, true};
constexpr Family kFamily165{165, false, true, true, false};
constexpr Family kFamily166{166, false, false, false, false};

// Size, direction and type fall to the default and are offered by all three templates; the other
// fields depend on the family's flags.
bool Offers(const Family& family, Field field)
{
    switch (field) {
    case Field::Weight: return family.weight;
    case Field::Color: return family.color;
    case Field::Punch: return family.punch;
    default: return true;
    }
}

// The part of a tray record that the dialog can edit, kept for Cancel. TakeSnapshot fills it by
// position, so the member order must match the order of its initialiser.
struct TrayFields {
    SHORT size, direction, type, weight, color;
    BYTE punch;
};

// The one open dialog's module-wide state.
struct MediaDialog {
    // Points at one of the constexpr families, so it stays valid after the dialog closes. Set by
    // InitDialog before anything that selects a row, because SelectTrayValues dereferences it
    // without a check.
    const Family* family = nullptr;
    // The list's own window procedure, to which FullRowPaintProc passes each message and which
    // WM_DESTROY puts back.
    WNDPROC previousListProc = nullptr;
    HIMAGELIST images = nullptr;
    TrayFields snapshot[kTrayMediaSlots]{};
    // The abNoEntryName flag of each tray at opening, restored along with the size it describes.
    SHORT sizeChosen[kTrayMediaSlots]{};
    BYTE unit = 0;
    // The number of columns Ddd_FillTrayList gave the last row it wrote; the owner-draw code
    // paints exactly that many.
    int drawnColumns = 0;
} g_dialog;

const ModelRecord* Model() { return g_modelRecord; }
// False without a model record as well as for a zero field, so a true answer also proves that
// Model() is not null. FillUnits and ShowUnitText depend on this when they use Model() unchecked.
bool ModelSwitch(LONG ModelRecord::*field) { return Model() && Model()->*field != 0; }
// 1, 2 or 3 selects template 155, 165 or 166 in Ddd_OpenMediaTypeDialog; with 0, as when there is
// no model record, no dialog opens.
LONG MediaKind() { return Model() ? Model()->Dlg_MediaType : 0; }
bool UnitsOn() { return ModelSwitch(&ModelRecord::MediaType_WeightUnit); }

// Null until InitDialog has stored the context. Messages can reach the procedure before that,
// which is why WM_ACTIVATE tests it.
PageContext* ContextOf(HWND dialog) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }
DevOption* DevOptionOf(HWND dialog) { return Dev_GetDevOption(ContextOf(dialog)); }

LONG FieldValue(const TrayMediaSetting& tray, Field field)
{
    switch (field) {
    case Field::Size: return tray.paperId;
    case Field::Direction: return tray.paperDirection;
    case Field::Type: return tray.mediaTypeId;
    case Field::Weight: return tray.weightId;
    case Field::Color: return tray.colorId;
    case Field::Punch: return tray.prePunchedId;
    }
    return 0;
}

// Narrows the list's LONG id to the width of the record's member. The pre-punched id keeps its low
// byte only, so an id of 258 would be stored as 2.
void SetFieldValue(TrayMediaSetting& tray, Field field, LONG value)
{
    switch (field) {
    case Field::Size: tray.paperId = static_cast<SHORT>(value); break;
    case Field::Direction: tray.paperDirection = static_cast<SHORT>(value); break;
    case Field::Type: tray.mediaTypeId = static_cast<SHORT>(value); break;
    case Field::Weight: tray.weightId = static_cast<SHORT>(value); break;
    case Field::Color: tray.colorId = static_cast<SHORT>(value); break;
    case Field::Punch: tray.prePunchedId = static_cast<BYTE>(value & 0xFF); break;
    }
}

// The list of values for a field, taken from the shared media columns; null when those are absent.
// FindById and FillField both accept null and treat it as an empty list.
const OptionListItem* ColumnOf(Field field)
{
    const MediaListColumns* columns = Dev_MediaListColumns();
    if (!columns) return nullptr;
    switch (field) {
    case Field::Size: return columns->sizes;
    case Field::Direction: return columns->orientations;
    case Field::Type: return columns->mediaTypes;
    case Field::Weight: return columns->weights;
    case Field::Color: return columns->colors;
    case Field::Punch: return columns->prePunched;
    }
    return nullptr;
}

bool IsUnknownWeight(const OptionListItem* item) { return std::strcmp(item->key, "MediaTypeList_Weight_Unknown") == 0; }

// The text a weight shows in the device weight unit of the sheet.
const WCHAR* WeightText(const OptionListItem* item, const DevOption* devOption)
{
    // The unknown weight has no figure to convert, so its own name is shown whatever the unit is.
    if (IsUnknownWeight(item)) return item->name;
    return Ddd_GetMediaWeightTextByKey(item, devOption ? devOption->WeightUnitDev : 0);
}

// The first row with the id wins. The list ends at the first empty key, and a null list or an
// unlisted id gives null, which the tray list shows as an empty cell.
const OptionListItem* FindById(const OptionListItem* list, LONG id)
{
    for (const OptionListItem* item = list; item && item->key[0]; ++item)
        if (item->id == id) return item;
    return nullptr;
}

// ---- The tray list ----
int SelectedRow(HWND dialog)
{
    // Searching from -1 starts before the first row; the answer is -1 when no row is selected.
    return static_cast<int>(
        SendDlgItemMessageW(dialog, kTrayList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

}  // namespace

// Returns the number that Ddd_FillTrayList attached to the row, which is the index of its record
// in TrayMedia. A row that cannot be read gives -1, which SelectedTray rejects with its range
// test.
LPARAM Ddd_GetTrayRowParam(HWND dialog, int item)
{
    LVITEMW row{};
    row.mask = LVIF_PARAM;
    row.iItem = item;
    if (!SendDlgItemMessageW(dialog, kTrayList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row))) return -1;
    return row.lParam;
}

namespace {

// The tray record of the selected row; null when no row is selected.
TrayMediaSetting* SelectedTray(HWND dialog)
{
    DevOption* devOption = DevOptionOf(dialog);
    const int row = SelectedRow(dialog);
    if (!devOption || row < 0) return nullptr;
    const LPARAM tray = Ddd_GetTrayRowParam(dialog, row);
    return tray >= 0 && tray < kTrayMediaSlots ? &devOption->TrayMedia[tray] : nullptr;
}

// Selecting a row makes the list send LVN_ITEMCHANGED, and the dialog answers it with
// SelectTrayValues. So this call also brings the field lists into line with the row, provided they
// are already filled.
void SelectRow(HWND dialog, int row)
{
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessageW(dialog, kTrayList, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&state));
    SendDlgItemMessageW(dialog, kTrayList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// The columns of the list for the model: which of the eight titles are shown.
bool ColumnShown(const char* key)
{
    const LONG kind = MediaKind();
    if (std::strcmp(key, "MediaTypeList_EPN") == 0) return false;
    if (std::strcmp(key, "MediaTypeList_Weight") == 0) return kind == 1 && ModelSwitch(&ModelRecord::MediaWeight);
    if (std::strcmp(key, "MediaTypeList_Color") == 0) return kind != 3 && ModelSwitch(&ModelRecord::MediaColor);
    if (std::strcmp(key, "MediaTypeList_Hole") == 0) return kind != 3 && ModelSwitch(&ModelRecord::MediaPrePunched);
    return true;
}

// The list's full-width repaint: the dirty rows are redrawn across the whole width.
LRESULT CALLBACK FullRowPaintProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The update region is widened before the list's own procedure handles the paint, since that
    // procedure limits its drawing to the region.
    if (message == WM_PAINT) Ui_WidenUpdateToFullRows(list);
    return CallWindowProcW(g_dialog.previousListProc, list, message, wParam, lParam);
}

}  // namespace

// Rebuilds the columns from nothing, so it may be called again on the same list. It also removes
// the rows, so Ddd_FillTrayList has to run afterwards.
void Ddd_InitTrayListColumns(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kTrayList);
    if (!list) return;
    // Redrawing is held back until the columns are complete, so the intermediate states do not
    // flicker.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    // Without HDS_BUTTONS the column titles do not behave as push buttons.
    if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)))
        SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) & ~static_cast<LONG>(HDS_BUTTONS));
    // Deleting column 0 moves the next one into its place; the loop ends when the message fails
    // because none is left.
    while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {}
    const MediaColumnTitle* titles = Ddd_MediaColumnTitles();
    // The column that takes up the spare width: the type for kind 3, which shows no weight, colour
    // or hole column, otherwise the hole column.
    const char* lastKey = MediaKind() == 3 ? "MediaTypeList_Type" : "MediaTypeList_Hole";
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int margin = header ? static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0)) : 0;
    RECT client{};
    GetClientRect(list, &client);
    int used = 0, position = 0;
    // i walks all the titles while position counts the shown ones only, so hidden columns leave no
    // gap in the subitem numbers.
    for (int i = 0; i < kMediaColumnCount; ++i) {
        if (!ColumnShown(titles[i].key)) continue;
        WCHAR text[48];
        std::memcpy(text, titles[i].title, sizeof text);
        text[47] = 0;
        // Title width plus the header's margin on both sides plus 20. A title of 40 pixels with a
        // margin of 6 gives 72. As the last column in a list 400 wide with 300 used it grows to
        // 100; with 350 used only 50 remain, and it stays at 72.
        int width = static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text))) +
                    2 * margin + 20;
        // The last column fills the rest of the list, but never gets narrower than its title.
        if (std::strcmp(titles[i].key, lastKey) == 0 && client.right - client.left - used > width)
            width = client.right - client.left - used;
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = width;
        column.pszText = text;
        column.iSubItem = position;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&column));
        used += width;
        ++position;
    }
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

// Writes one row per tray of the model and binds each to the next free TrayMedia record, which
// receives the tray's key and id. The cells are read from the records, so a call after an edit
// shows the new values. The old rows go first and the selection with them; callers that need it
// must save the row beforehand and select it again.
void Ddd_FillTrayList(HWND dialog, PageContext* context)
{
    HWND list = GetDlgItem(dialog, kTrayList);
    DevOption* devOption = Dev_GetDevOption(context);
    if (!list) return;
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    if (!devOption || !Model() || !Model()->InTrayTable) return;
    const LONG kind = MediaKind();
    int bound = 0;
    // Stops at the empty key or when the media records run out, whichever comes first. bound
    // advances only for trays that get a row: if the second of three trays has id 7, the first
    // takes record 0 and the third takes record 1.
    for (const InTrayItem* tray = Model()->InTrayTable; tray->key[0] && bound < kTrayMediaSlots; ++tray) {
        if (tray->id == kAutomaticTray) continue;
        TrayMediaSetting& record = devOption->TrayMedia[bound];
        std::memcpy(record.trayKey, tray->key, sizeof record.trayKey);
        record.trayId = tray->id;
        WCHAR name[kShortNameChars];
        std::memcpy(name, tray->name, sizeof name);
        name[kShortNameChars - 1] = 0;
        LVITEMW row{};
        row.mask = LVIF_TEXT | LVIF_PARAM;
        row.iItem = bound;
        row.pszText = name;
        // The record index travels with the row, and SelectedTray and Ddd_DrawTrayRow use it to
        // get back to the record.
        row.lParam = bound;
        const int at = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
        // Subitem 0 is the tray name already inserted. Each setText call takes the next number, so
        // the calls below must follow the order of the columns, and a null text must still be
        // written to keep its place.
        int column = 1;
        auto setText = [&](const WCHAR* text) {
            WCHAR copy[kOptionNameChars] = {};
            if (text) std::memcpy(copy, text, sizeof copy);
            copy[kOptionNameChars - 1] = 0;
            LVITEMW cell{};
            cell.iSubItem = column++;
            cell.pszText = copy;
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&cell));
        };
        auto nameOf = [&](Field field) -> const WCHAR* {
            const OptionListItem* item = FindById(ColumnOf(field), FieldValue(record, field));
            return item ? item->name : nullptr;
        };
        setText(nameOf(Field::Size));
        setText(nameOf(Field::Direction));
        setText(nameOf(Field::Type));
        // The same test as in ColumnShown. Weight has its own branch because its text depends on
        // the chosen unit and is not simply the item's name.
        if (kind == 1 && ModelSwitch(&ModelRecord::MediaWeight)) {
            const OptionListItem* item = FindById(ColumnOf(Field::Weight), record.weightId);
            setText(item ? WeightText(item, devOption) : nullptr);
        }
        if (kind != 3 && ModelSwitch(&ModelRecord::MediaColor)) setText(nameOf(Field::Color));
        if (kind != 3 && ModelSwitch(&ModelRecord::MediaPrePunched)) setText(nameOf(Field::Punch));
        g_dialog.drawnColumns = column;
        ++bound;
    }
}

// Paints a whole row itself: background first, then each cell's text read back from the list. The
// caller chooses the brush; the text colour is derived here from the same item states, so the two
// must be kept in step.
void Ddd_DrawTrayRow(HWND dialog, DRAWITEMSTRUCT* item, HBRUSH background)
{
    HWND list = GetDlgItem(dialog, kTrayList);
    RECT client{};
    GetClientRect(list, &client);
    RECT row = item->rcItem;
    row.left += 1;
    // Reaches to the right edge of the client area, so the row's colour also covers the space
    // beyond the last column.
    row.right = client.right - 1;
    FillRect(item->hDC, &row, background);
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    SetTextColor(item->hDC, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int oldMode = SetBkMode(item->hDC, TRANSPARENT);
    // A quarter of the average character width, which is one horizontal dialog unit: a base width
    // of 8 gives an indent of 2 pixels.
    const int indent = LOWORD(GetDialogBaseUnits()) / 4;
    const DevOption* devOption = DevOptionOf(dialog);
    const LPARAM trayIndex = static_cast<LPARAM>(item->itemData);
    int left = item->rcItem.left;
    for (int column = 0; column < g_dialog.drawnColumns; ++column) {
        const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
        RECT cell{left, item->rcItem.top, left + width, item->rcItem.bottom};
        left += width;
        FillRect(item->hDC, &cell, background);
        WCHAR text[261] = {};
        LVITEMW get{};
        get.iSubItem = column;
        get.pszText = text;
        get.cchTextMax = 260;
        SendMessageW(list, LVM_GETITEMTEXTW, item->itemID, reinterpret_cast<LPARAM>(&get));
        RECT textRect = cell;
        textRect.left += indent;
        // Column 2 is the direction, after the name and the size. It carries a 16-pixel icon
        // chosen from the record and not from the text: image 0 for direction 1, image 1 for any
        // other direction or a missing record.
        if (column == 2) {
            const bool first = devOption && trayIndex >= 0 && trayIndex < kTrayMediaSlots &&
                               devOption->TrayMedia[trayIndex].paperDirection == 1;
            // The icon is centred in the height of the row: in a row 20 high it starts 2 pixels
            // down. The text is moved right by the icon's width even when there is no image list,
            // so the column stays aligned.
            if (g_dialog.images)
                ImageList_Draw(g_dialog.images, first ? 0 : 1, item->hDC, cell.left,
                               cell.top + (cell.bottom - cell.top - 16) / 2, ILD_TRANSPARENT);
            textRect.left = cell.left + 16 + indent;
        }
        // DT_NOPREFIX shows an ampersand in a name as it is, and text too long for the cell ends
        // in an ellipsis.
        DrawTextW(item->hDC, text, -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    SetBkMode(item->hDC, oldMode);
}

void Ddd_DrawTrayListItem(HWND dialog, DRAWITEMSTRUCT* item)
{
    // An item id of -1 means an empty list that has the focus. There is no row data to read, so
    // only the focus rectangle is drawn.
    if (static_cast<int>(item->itemID) == -1) {
        DrawFocusRect(item->hDC, &item->rcItem);
        return;
    }
    HBRUSH background;
    // Disabled is tested before selected, so a selected row in a disabled list is shown as
    // disabled.
    if (item->itemState & ODS_DISABLED) background = GetSysColorBrush(COLOR_BTNFACE);
    else if (item->itemState & ODS_SELECTED) {
        background = GetSysColorBrush(COLOR_HIGHLIGHT);
        SetBkColor(item->hDC, GetSysColor(COLOR_HIGHLIGHT));
    } else background = GetSysColorBrush(COLOR_WINDOW);
    Ddd_DrawTrayRow(dialog, item, background);
    // Drawn last, because filling the background would erase it.
    if ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem) DrawFocusRect(item->hDC, &item->rcItem);
}

// Only ever disables, and does so when the settings may not be changed. It must therefore run
// after any step that enables controls, such as Show in InitDialog.
void Ddd_RestrictMediaControls(HWND dialog, PageContext* context)
{
    if (Dev_CanChangeSettings(context)) return;
    EnableWindow(GetDlgItem(dialog, kTrayList), FALSE);
    for (const FieldControl& control : kFields)
        if (g_dialog.family && Offers(*g_dialog.family, control.field))
            EnableWindow(GetDlgItem(dialog, control.list), FALSE);
    if (g_dialog.family && g_dialog.family->unit) EnableWindow(GetDlgItem(dialog, kUnitList), FALSE);
}

namespace {

// ---- The field lists ----
void FillField(HWND dialog, Field field, const DevOption* devOption)
{
    HWND list = GetDlgItem(dialog, kFields[static_cast<int>(field)].list);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const OptionListItem* item = ColumnOf(field); item && item->key[0]; ++item) {
        WCHAR text[kOptionNameChars];
        std::memcpy(text, field == Field::Weight ? WeightText(item, devOption) : item->name, sizeof text);
        text[kOptionNameChars - 1] = 0;
        const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // A negative index means that the string was not added, so there is no item to attach the
        // row to.
        if (at >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(item));
    }
}

// Selects the item whose row has the id. An id that is not in the list clears the selection, so
// the box does not go on showing the value of another tray.
void SelectById(HWND list, LONG id)
{
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto* item =
            reinterpret_cast<const OptionListItem*>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        // A failed CB_GETITEMDATA returns CB_ERR, which as a pointer is not null and must be ruled
        // out before it is dereferenced.
        if (item && item != reinterpret_cast<const OptionListItem*>(CB_ERR) && item->id == id) {
            SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void FillUnits(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kUnitList);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    // The box stays empty when the model has no weight units.
    if (!UnitsOn() || !Model()->WeightUnitDevTable) return;
    for (const OptionListItem* item = Model()->WeightUnitDevTable; item->key[0]; ++item) {
        WCHAR text[kOptionNameChars];
        std::memcpy(text, item->name, sizeof text);
        text[kOptionNameChars - 1] = 0;
        const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (at >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(item));
    }
}

void ShowUnitText(HWND dialog, const DevOption* devOption)
{
    if (!UnitsOn() || !devOption) return;
    const WCHAR* text = Mdl_FindWeightUnitText(Model()->WeightUnitDevTable, devOption->WeightUnitDev);
    SetDlgItemTextW(dialog, kUnitText, text ? text : u"");
}

// Selects the values of the selected tray in every field list of the template.
void SelectTrayValues(HWND dialog)
{
    const TrayMediaSetting* tray = SelectedTray(dialog);
    for (const FieldControl& control : kFields) {
        if (!Offers(*g_dialog.family, control.field)) continue;
        HWND list = GetDlgItem(dialog, control.list);
        if (tray) SelectById(list, FieldValue(*tray, control.field));
        else SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
    if (g_dialog.family->unit && UnitsOn())
        if (const DevOption* devOption = DevOptionOf(dialog))
            SelectById(GetDlgItem(dialog, kUnitList), devOption->WeightUnitDev);
}

// The value row behind the current selection of a combo box, or null when nothing is selected. The
// pointer is the one stored by FillField or FillUnits.
const OptionListItem* ChosenItem(HWND dialog, int listId)
{
    const LRESULT at = SendDlgItemMessageW(dialog, listId, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR) return nullptr;
    const LRESULT data = SendDlgItemMessageW(dialog, listId, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    return data == CB_ERR ? nullptr : reinterpret_cast<const OptionListItem*>(data);
}

// Stores the chosen value into the selected tray; FALSE (nothing changed) without a choice or a
// selected tray. A chosen paper size marks the tray's size as the user's.
BOOL StoreField(HWND dialog, Field field)
{
    const OptionListItem* item = ChosenItem(dialog, kFields[static_cast<int>(field)].list);
    TrayMediaSetting* tray = SelectedTray(dialog);
    DevOption* devOption = DevOptionOf(dialog);
    if (!item || !tray || !devOption) return FALSE;
    SetFieldValue(*tray, field, item->id);
    // The tray points into TrayMedia, so the subtraction gives its index: for &TrayMedia[2] the
    // flag set is number 2.
    if (field == Field::Size) devOption->abNoEntryName[tray - devOption->TrayMedia] = 1;
    return TRUE;
}

// Refilling deletes the rows, so the caller reads the row number first. Selecting it again raises
// LVN_ITEMCHANGED, which also refreshes the field lists from the record.
void RefillKeepingRow(HWND dialog, PageContext* context, int row)
{
    Ddd_RestrictMediaControls(dialog, context);
    Ddd_FillTrayList(dialog, context);
    SelectRow(dialog, row);
}

// Stores first and asks afterwards, because the check works on the settings as they would be. The
// old value is read before the store so that a refusal can be undone. Both outcomes then run the
// same refresh, so the hint and the tray list match what the record finally holds.
BOOL ChangeField(HWND dialog, Field field)
{
    PageContext* context = ContextOf(dialog);
    const int row = SelectedRow(dialog);
    TrayMediaSetting* tray = SelectedTray(dialog);
    if (row < 0 || !tray) return TRUE;
    DevOption* devOption = DevOptionOf(dialog);
    const LONG previous = FieldValue(*tray, field);
    // Saved for every field, though only a size changes it; putting it back after another field is
    // refused has no effect.
    const SHORT previousChosen = devOption->abNoEntryName[tray - devOption->TrayMedia];
    if (!StoreField(dialog, field)) return TRUE;
    const int listId = kFields[static_cast<int>(field)].list;
    if (Ddd_ChangeRefused(dialog, listId)) {
        // The refused value goes back, and with a size the flag that marked it as the user's:
        // the Configure page must not show the old size as one the user chose.
        SetFieldValue(*tray, field, previous);
        devOption->abNoEntryName[tray - devOption->TrayMedia] = previousChosen;
        SelectById(GetDlgItem(dialog, listId), previous);
    }
    Ddd_RefreshHint(dialog, context, kChangeHintNumber);
    RefillKeepingRow(dialog, context, row);
    return TRUE;
}

BOOL ChangeUnit(HWND dialog)
{
    PageContext* context = ContextOf(dialog);
    DevOption* devOption = DevOptionOf(dialog);
    const OptionListItem* item = ChosenItem(dialog, kUnitList);
    // A unit can be changed with no row selected, unlike a field, since it is not stored in a
    // tray. The refill at the end then selects row 0.
    const int row = SelectedRow(dialog);
    if (!devOption || !item) return TRUE;
    const BYTE previous = devOption->WeightUnitDev;
    devOption->WeightUnitDev = static_cast<BYTE>(item->id & 0xFF);
    if (Ddd_ChangeRefused(dialog, kUnitList)) {
        devOption->WeightUnitDev = previous;
        SelectById(GetDlgItem(dialog, kUnitList), previous);
    }
    Ddd_RefreshHint(dialog, context, kChangeHintNumber);
    ShowUnitText(dialog, devOption);
    // The weight list's texts follow the unit.
    const LRESULT chosen = SendDlgItemMessageW(dialog, kWeightList, CB_GETCURSEL, 0, 0);
    FillField(dialog, Field::Weight, devOption);
    SendDlgItemMessageW(dialog, kWeightList, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    RefillKeepingRow(dialog, context, row < 0 ? 0 : row);
    return TRUE;
}

// Must run before the user can edit anything. All fields are saved whatever the template offers;
// RestoreSnapshot decides which of them go back.
void TakeSnapshot(const DevOption* devOption)
{
    for (int i = 0; i < kTrayMediaSlots; ++i) {
        const TrayMediaSetting& tray = devOption->TrayMedia[i];
        g_dialog.snapshot[i] = {tray.paperId,  tray.paperDirection, tray.mediaTypeId,
                                tray.weightId, tray.colorId,        tray.prePunchedId};
        g_dialog.sizeChosen[i] = devOption->abNoEntryName[i];
    }
    g_dialog.unit = devOption->WeightUnitDev;
}

// Writes back only the fields that this template can change. For template 166 that is size,
// direction and type with the size flag; weight, colour and punch are left as they are in the
// record.
void RestoreSnapshot(DevOption* devOption)
{
    const Family& family = *g_dialog.family;
    for (int i = 0; i < kTrayMediaSlots; ++i) {
        TrayMediaSetting& tray = devOption->TrayMedia[i];
        const TrayFields& saved = g_dialog.snapshot[i];
        tray.paperId = saved.size;
        tray.paperDirection = saved.direction;
        tray.mediaTypeId = saved.type;
        if (family.weight) tray.weightId = saved.weight;
        if (family.color) tray.colorId = saved.color;
        if (family.punch) tray.prePunchedId = saved.punch;
        devOption->abNoEntryName[i] = g_dialog.sizeChosen[i];
    }
    if (family.unit && UnitsOn()) devOption->WeightUnitDev = g_dialog.unit;
}

// Hides and disables together, because a hidden control that is still enabled can be reached
// through its label's mnemonic key. Showing also enables, so any step that disables a control must
// come later.
void Show(HWND dialog, int id, bool shown)
{
    HWND control = GetDlgItem(dialog, id);
    ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(control, shown);
}

// The order matters: state and context come first because the notifications raised below use them,
// then the snapshot, the columns, the rows, the field lists and their selection. Visibility comes
// after that, and the steps that only disable controls come last.
BOOL InitDialog(HWND dialog, PageContext* context, const Family& family)
{
    // Clears what an earlier dialog left behind, including its window procedure and image list
    // handles.
    g_dialog = MediaDialog{};
    g_dialog.family = &family;
    if (family.templateId == 155) {
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            WCHAR className[16] = {};
            GetClassNameW(child, className, 16);
            // The two low style bits hold the kind of combo box: CBS_DROPDOWNLIST is 3,
            // CBS_DROPDOWN 2 and CBS_SIMPLE 1. Only the two that drop down get the extended
            // keyboard interface, in which the down arrow opens the list.
            const DWORD style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)) & 3;
            if (lstrcmpiW(className, u"COMBOBOX") == 0 && (style == CBS_DROPDOWN || style == CBS_DROPDOWNLIST))
                SendMessageW(child, CB_SETEXTENDEDUI, TRUE, 0);
        }
    }
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    HWND list = GetDlgItem(dialog, kTrayList);
    if (WNDPROC previous = Ui_SubclassWindow(list, FullRowPaintProc)) g_dialog.previousListProc = previous;
    Ddd_BindUiLibrary(dialog, context, kHintNumber, Ddd_MediaTypeTextTable());
    if (auto resources = reinterpret_cast<HINSTANCE (*)()>(Ddd_UiEntry("GetImgResInst"))) {
        if (HINSTANCE module = resources()) {
            g_dialog.images = ImageList_Create(16, 16, ILC_MASK, 2, 0);
            // ImageList_AddIcon copies the picture, and icons loaded with LR_SHARED belong to the
            // system, so nothing is destroyed here.
            for (int icon : {kDirectionIconFirst, kDirectionIconOther})
                if (HICON image =
                        static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(icon), IMAGE_ICON, 16, 16, LR_SHARED)))
                    ImageList_AddIcon(g_dialog.images, image);
            SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(g_dialog.images));
            SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        }
    }
    DevOption* devOption = Dev_GetDevOption(context);
    if (devOption) TakeSnapshot(devOption);
    Ddd_InitTrayListColumns(dialog);
    Ddd_FillTrayList(dialog, context);
    // The notification from this selection finds the field lists still empty, so SelectTrayValues
    // is called again once they are filled.
    SelectRow(dialog, 0);
    for (const FieldControl& control : kFields)
        if (Offers(family, control.field)) FillField(dialog, control.field, devOption);
    if (family.unit) FillUnits(dialog);
    SelectTrayValues(dialog);
    if (family.unit) ShowUnitText(dialog, devOption);
    // Template 166 has none of these controls. In the others, a field the template offers is still
    // hidden with its label when the model does not support it.
    if (family.templateId != 166) {
        if (family.weight) {
            Show(dialog, 1084, ModelSwitch(&ModelRecord::MediaWeight));
            Show(dialog, kWeightList, ModelSwitch(&ModelRecord::MediaWeight));
        }
        Show(dialog, 1089, ModelSwitch(&ModelRecord::MediaColor));
        Show(dialog, kColorList, ModelSwitch(&ModelRecord::MediaColor));
        Show(dialog, 1097, ModelSwitch(&ModelRecord::MediaPrePunched));
        Show(dialog, kPunchList, ModelSwitch(&ModelRecord::MediaPrePunched));
        if (family.unit)
            for (int id : {3188, 3189, kUnitList, kUnitText}) Show(dialog, id, UnitsOn());
    }
    // With the media acquired from the device, template 155 lets only the list and the unit be used.
    if (family.templateId == 155 && devOption && devOption->AutoAcquisition && Dev_DeviceInfoAcquired(context)) {
        for (const FieldControl& control : kFields) {
            EnableWindow(GetDlgItem(dialog, control.label), FALSE);
            EnableWindow(GetDlgItem(dialog, control.list), FALSE);
        }
    }
    Ddd_RestrictMediaControls(dialog, context);
    return FALSE;
}

// clang-format off
constexpr DWORD kHelpIds[] = {
    1845, 7310, 1844, 7320, 1859, 7330, 1860, 7330, 1861, 7340, 1862, 7340, 1005, 7350, 1003, 7350, 1084, 7360,
    1086, 7360, 1089, 7370, 1091, 7370, 1097, 7380, 1094, 7380, 3189, 7390, 3190, 7390, 3191, 7390, 0, 0,
};
// clang-format on

INT_PTR MediaTypeProc(const Family& family, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return InitDialog(dialog, reinterpret_cast<PageContext*>(lParam), family);
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // Uses no dialog state, because fixed-height owner-draw controls ask for their height
        // before WM_INITDIALOG.
        measure->itemHeight = kItemHeight;
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        const int id = static_cast<int>(wParam);
        if (id == kTrayList) {
            Ddd_DrawTrayListItem(dialog, item);
            return TRUE;
        }
        // The item data of a combo box is the pointer to the value's row. It is not read for item
        // -1, which stands for an empty box or one without a selection.
        const auto* value =
            static_cast<int>(item->itemID) == -1 ? nullptr : reinterpret_cast<const OptionListItem*>(item->itemData);
        if (id == kUnitList) {
            // The unit list shows names only, never a row's icon.
            if (static_cast<int>(item->itemID) != -1 && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
                Ui_FillItemBackground(item);
                if (value) Mdl_DrawIconTextItem(item, 0, value->name);
            }
            if (static_cast<int>(item->itemID) == -1 || (item->itemAction & ODA_FOCUS) ||
                ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
                Ui_DrawItemFocus(item);
            return TRUE;
        }
        for (const FieldControl& control : kFields) {
            if (control.list != id) continue;
            // Worked out at each drawing, so a weight appears in the unit set at that moment; the
            // other fields pass null and leave the text to the item itself.
            const WCHAR* text =
                value && control.field == Field::Weight ? WeightText(value, DevOptionOf(dialog)) : nullptr;
            Ovl_DrawComboItem(item, value, text);
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == kTrayList && header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // Only a row that becomes selected counts. The notice for the row losing the selection
            // is ignored, otherwise the field lists would be cleared and filled again on each
            // move.
            if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED)) SelectTrayValues(dialog);
            return TRUE;
        }
        return FALSE;
    }
    case WM_ACTIVATE:
        // A low word of 0 means that the dialog is being deactivated. The context is null when
        // activation comes before WM_INITDIALOG, and the steps below need it.
        if (LOWORD(wParam) == 0 || !ContextOf(dialog)) return FALSE;
        Ddd_EvaluateDialog(dialog);
        Ddd_RefreshHint(dialog, ContextOf(dialog), kHintNumber);
        SelectTrayValues(dialog);
        Ddd_RestrictMediaControls(dialog, ContextOf(dialog));
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // Sent when the user accepts a choice, not while the pointer moves over the open list, so
        // the constraint check runs once per choice.
        if (HIWORD(wParam) == CBN_SELENDOK) {
            if (id == kUnitList && family.unit) return ChangeUnit(dialog);
            for (const FieldControl& control : kFields)
                if (control.list == id && Offers(family, control.field)) return ChangeField(dialog, control.field);
            return FALSE;
        }
        if (id == IDOK) {
            // Nothing needs to be copied, since the edits are already in the DevOption; the result
            // tells Ddd_OpenMediaTypeDialog to mark the page as changed.
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            // The settings go back before the dialog ends, so the page finds the earlier values
            // when the call returns.
            if (DevOption* devOption = DevOptionOf(dialog)) RestoreSnapshot(devOption);
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        if (id == 9) {
            Mdl_ShowHelp(dialog, HELP_CONTEXT, 7300);
            return TRUE;
        }
        return FALSE;
    }
    case WM_HELP:
        // For WM_HELP the handle is that of the control asked about; the table pairs control ids
        // with help topics and ends with two zeros.
        Mdl_ShowHelp(static_cast<HWND>(reinterpret_cast<const HELPINFO*>(lParam)->hItemHandle), HELP_WM_HELP,
                     reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    // The child controls still exist at this point, so the list can be cleaned up before it is
    // destroyed itself.
    case WM_DESTROY: {
        HWND list = GetDlgItem(dialog, kTrayList);
        if (g_dialog.images) {
            // The image list is detached before it is destroyed, because a list view destroys an
            // image list still attached to it unless its style says that the list is shared.
            SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
            ImageList_Destroy(g_dialog.images);
            g_dialog.images = nullptr;
        }
        // Removes FullRowPaintProc while its saved procedure is still known; the list's remaining
        // messages then go straight to the original one. The handle is cleared only after that.
        if (g_dialog.previousListProc)
            SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_dialog.previousListProc));
        g_dialog.previousListProc = nullptr;
        Ddd_ReleaseUiLibrary();
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

// A dialog procedure has no parameter for the family, so each template has its own thin procedure
// that names it.
INT_PTR CALLBACK Ddd_MediaType155Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return MediaTypeProc(kFamily155, dialog, message, wParam, lParam);
}
INT_PTR CALLBACK Ddd_MediaType165Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return MediaTypeProc(kFamily165, dialog, message, wParam, lParam);
}
INT_PTR CALLBACK Ddd_MediaType166Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return MediaTypeProc(kFamily166, dialog, message, wParam, lParam);
}

// Chooses template and procedure by the model's media kind and runs the dialog through the UI
// library's MyDialogBox. The return value is 0 in every case; the outcome shows only in the
// settings and in the page's changed mark.
LRESULT Ddd_OpenMediaTypeDialog(HWND page, PageContext* context, int*)
{
    HMODULE ui = Ddd_LoadUiLibrary();
    if (!ui) return 0;
    using MyDialogBoxFn = INT_PTR (*)(HINSTANCE, HWND, int, DLGPROC, LPARAM);
    auto myDialogBox = reinterpret_cast<MyDialogBoxFn>(GetProcAddress(ui, "MyDialogBox"));
    int templateId = 0;
    DLGPROC procedure = nullptr;
    switch (MediaKind()) {
    case 1: templateId = 155, procedure = Ddd_MediaType155Proc; break;
    case 2: templateId = 165, procedure = Ddd_MediaType165Proc; break;
    case 3: templateId = 166, procedure = Ddd_MediaType166Proc; break;
    default: break;
    }
    // A kind outside 1 to 3, or a library without the entry, opens nothing; the library reference
    // is still given back.
    if (!myDialogBox || !procedure) {
        FreeLibrary(ui);
        return 0;
    }
    const INT_PTR result =
        myDialogBox(Dev_TemplateLibrary(), page, templateId, procedure, reinterpret_cast<LPARAM>(context));
    // Released only after the dialog has closed, since MyDialogBox itself runs in that library.
    FreeLibrary(ui);
    // The property sheet is the page's parent, and the message makes its Apply button available.
    // After Cancel the settings are back as they were, so it is not sent.
    if (result == IDOK) SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    return 0;
}
