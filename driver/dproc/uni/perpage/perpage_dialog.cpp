// The "Per Page Setting" dialog (template 2297): chooses the document's per-page list and edits the
// entries of the lists on working copies (pagekit/perpage_lists.h). The list view shows a start row,
// one row per entry and an end row; the edit area shows the current entry. Page texts are checked
// with the page-range parser, every change runs the constraint rules, OK hands the copies to the
// sheet and Cancel puts everything back as it was when the dialog opened.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_perpage.h"
#include "controls/paper_ids.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model/model_record.h"
#include "model/option_lists.h"
#include "model/page_ranges.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "perpage/perpage_dialog.h"
#include "pagekit/perpage_lists.h"
#include "perpage/perpage_tabdraw.h"
#include "perpage/perpage_tabs.h"
#include "papers/tray_media_list.h"
#include "preview/preview.h"
#include "model/model_items.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_perpage_work.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_edit_rules.h"
#include "ui/ui_fit_check.h"
#include "ui/ui_modal.h"
#include "win/commctrl.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"
#include "win/user32_listbox.h"

using namespace perpage_dialog;

namespace {

constexpr int kDialogNumber = 2297;
// These limits serve three places that have to agree: the range given to the up-down control in
// Init, the check of a typed number in InsertPageTyped, and the test in ShowInsertPage of whether
// a stored number can be shown.
constexpr LONG kInsertPageMin = 1, kInsertPageMax = 20;
// Setting kind 10, the entry paper. Its combo items carry EntryPaperRecord pointers instead of
// value-list records, so FillLines, FillValues, StoreChosenValue and DrawItem each branch on it
// before touching the item data.
constexpr LONG kNoEntryPaperKind = 10;
constexpr LONG kDocumentTray = 0x7FFF;                   // an entry fed from the document's own tray
// These are kind ids, not positions. Kinds 7, 8 and 9 (caption, tab position, insert page) can be
// list columns too but have no line here, because separate controls edit them.
constexpr int kSettingKinds[] = {1, 6, 2, 10, 3, 4, 5};  // the order of the setting lines
constexpr LONG kPrintTypeKind = 1;
constexpr int kDeleteEntryQuestion = 331;  // "Per-page setting for page %s", under "Confirm Deletion"

// clang-format off
const DWORD kHelpIds[] = {
    1139, 3210, 1539, 3210, 1087, 3220, 1092, 3220, 1095, 3230, 1612, 3240, 1105, 3250, 1102, 3255, 1098, 3260,
    1109, 3270, 1107, 3280, 1100, 3290, 1284, 3300, 1609, 3300, 1613, 3310, 1614, 3310, 2234, 3310, 1616, 3320,
    1610, 3320, 2299, 3360, 2300, 3360, 2301, 3360, 2302, 3360, 1674, 3330, 1676, 3330, 1618, 3340, 1146, 3340,
    1620, 3350, 1015, kNoHelp, 1016, kNoHelp, 1199, kNoHelp, 1235, kNoHelp, 1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on

struct DialogState {
    // Also the gate of the dialog procedure: apart from WM_INITDIALOG, a message for another
    // window than this one is turned away.
    HWND dialog = nullptr;
    PageContext* context = nullptr;
    // Created in Init, handed to every run of the constraint rules through Rules, and destroyed on
    // WM_DESTROY.
    HWND tooltip = nullptr;
    int row = 0;  // 0 the start row, 1..n entries, n + 1 the end row
    // Set while the code itself writes an edit control. Setting the text raises EN_CHANGE before
    // the call returns, and the change handlers use this flag to tell such a write from the user's
    // typing.
    bool suppress = false;
    // Set for the length of AddEntry; a row change arriving meanwhile loads the row but does not
    // run the rules on it.
    bool adding = false;
    // Set while RowChanged runs the rules, so a row change that arises from inside them does not
    // start them again.
    bool selecting = false;
    bool keyboard = false;
    bool refuseNext = false;
    bool placing = false;         // the dialog itself moves the selection
    bool insertSpinning = false;  // the up-down control wrote the insert page
    // The position in this vector is the sub-item number in the list view. SetRowTexts and DrawRow
    // rely on that, so columns may be inserted only together with a push here, as BuildColumns
    // does.
    std::vector<LONG> columns;    // the kinds of the shown columns
    // Made on the first call of RowImages and kept until WM_DESTROY.
    HIMAGELIST images = nullptr;  // the rows' images
};
// The single instance, so only one such dialog can run at a time. Init resets it before use and
// WM_DESTROY resets it again, which also clears the window handle that the dialog procedure
// compares against.
DialogState g;

// May be null; the helpers below answer for that case with defaults, so code that reads the model
// directly has to test it first.
const ModelRecord* Model() { return Ui_Model(); }
PerPageEditState& Edit() { return Ui_PerPageEditState(); }
// The clamp keeps the index inside the array whatever listShown holds. The list pointer itself can
// still be null, which callers test either here or through Count.
InterSheetList* List() { return Edit().lists[std::clamp<LONG>(Edit().listShown, 0, kInterSheetLists - 1)]; }
int Count()
{
    const InterSheetList* list = List();
    // A missing list and a list without an entry array both count as empty, and a stored count is
    // limited to the array maximum. Loops from 1 to Count() therefore need no null test of their
    // own.
    return list && list->pages ? static_cast<int>(std::clamp<LONG>(LONG{list->pageCount}, 0, kMaxInterSheetPages)) : 0;
}
bool IsEntryRow(int row) { return row >= 1 && row <= Count(); }
// Null for the start row, the end row and everything outside, which is how the handlers recognise
// rows without an entry. Row 3 is pages[2]. The pointer goes into the list's own array, so it must
// not be kept across AddEntry, which replaces that array, or across a delete or a list change.
ISPerPage* EntryAt(int row) { return IsEntryRow(row) ? &List()->pages[row - 1] : nullptr; }
// The model's line count, but at least 20 and at most the array maximum. A model value of 8 gives
// 20, and without a model the result is 20 as well.
int MaxEntries()
{
    const LONG lines = Model() ? Model()->PPS_LVEditLines : 20;
    return static_cast<int>(std::clamp<LONG>(lines, 20, kMaxInterSheetPages));
}
// Only the values 1 and 2 turn tab paper on; they also choose between two templates of the index
// paper dialog. Without a model the answer is 0, which means no tab paper.
LONG TabRule() { return Model() ? Model()->PPS_TabPaperSetting : 0; }
// Takes a pointer to member so that one test covers each feature flag; without a model every
// feature counts as absent.
bool Has(LONG ModelRecord::*flag) { return Model() && Model()->*flag != 0; }
OEMDEV* Document() { return Mdl_GetOEMDev(g.context); }
// `control` names the control whose change started the run, and 0 is passed when no single control
// did. The result matters to callers: some test it with Cst_IsRefused and undo the change, others
// compare it with the kConstraintEntry answers.
int Rules(WORD control) { return DoConstraints(0, g.dialog, g.tooltip, control, -1); }

// Stops at the terminator or at `limit`, whichever comes first, so a fixed-size field that is
// filled to its last character is not read past its end.
std::u16string Text(const WCHAR* text, size_t limit)
{
    size_t n = 0;
    while (n < limit && text[n]) ++n;
    return std::u16string(text, n);
}
template <size_t N>
void Put(WCHAR (&field)[N], const std::u16string& text)
{
    // The whole field is cleared first and at most N - 1 characters are copied, so the result is
    // always terminated. Writing "12" over "1,5-9" leaves "12" followed by zeros, with nothing of
    // the old text behind it.
    std::fill(std::begin(field), std::end(field), 0);
    std::copy(text.begin(), text.begin() + static_cast<long>(std::min(text.size(), N - 1)), field);
}
std::u16string ItemText(HWND dialog, int id)
{
    // The buffer starts zeroed, so a control that does not exist gives an empty string. Text
    // longer than the buffer is cut.
    WCHAR text[kPageRangeTextChars] = {};
    GetDlgItemTextW(dialog, id, text, kPageRangeTextChars);
    return text;
}

// ---- Values of the setting kinds ----

bool KindShown(LONG kind)
{
    // Decides both which list columns exist (BuildColumns) and which setting lines are offered
    // (FillLines), so the two always agree. Kind -1 is the page-number column; it and the print
    // type do not depend on the model. An unknown kind is hidden, which makes BuildColumns skip a
    // title it does not know.
    switch (kind) {
    case -1:
    case 1: return true;
    case 6: return TabRule() == 1 || TabRule() == 2;
    case 2: return Has(&ModelRecord::PPS_PaperSrc);
    case 10: return Has(&ModelRecord::PPS_EntryPaperName);
    case 3: return Has(&ModelRecord::PPS_Staple);
    case 4: return Has(&ModelRecord::PPS_FinishStapling);
    case 5: return Has(&ModelRecord::PPS_HolePunch);
    case 7: return Has(&ModelRecord::PPS_TabPaper);
    case 8: return Has(&ModelRecord::PPS_TabPosition);
    case 9: return Has(&ModelRecord::PPS_InsertPage);
    default: return false;
    }
}

// The column table ends at the record with an empty key. The result is null when the table is
// missing, has no such kind or holds no list for it, and callers test for that.
void* ValuesOf(LONG kind)
{
    for (PerPageColumn* column = Ui_PerPageColumns(); column && column->item.key[0]; ++column)
        if (column->item.id == kind) return column->values;
    return nullptr;
}

// Empty when the column table has no such kind.
std::u16string KindName(LONG kind)
{
    for (PerPageColumn* column = Ui_PerPageColumns(); column && column->item.key[0]; ++column)
        if (column->item.id == kind) return Text(column->item.name, kOptionNameChars);
    return u"";
}

// Kinds 7 and 8 have no plain value and fall to 0: their cells are built from the caption text and
// the computed tab number in CellText.
LONG ValueOf(const ISPerPage& e, LONG kind)
{
    switch (kind) {
    case 1: return e.nPrintType;
    case 2: return e.nPaperSource;
    case 3: return e.nStaple;
    case 4: return e.fgStapleEnd;
    case 5: return e.nHolePunch;
    case 6: return e.fgUseTabPaper;
    case 9: return e.nInsertSheets;
    case 10: return e.nEntryPaperNameIndex;
    default: return 0;
    }
}

// Kinds 9 and 10 are ignored on purpose of the split: the insert page is written by
// InsertPageTyped, and an entry paper needs its id and name stored together, which StoreEntryPaper
// does. Staple and punch values are narrowed to SHORT, the type of their fields.
void SetValue(ISPerPage& e, LONG kind, LONG value)
{
    switch (kind) {
    case 1: e.nPrintType = value; break;
    case 2: e.nPaperSource = value; break;
    case 3: e.nStaple = static_cast<SHORT>(value); break;
    case 4: e.fgStapleEnd = value; break;
    case 5: e.nHolePunch = static_cast<SHORT>(value); break;
    case 6: e.fgUseTabPaper = value; break;
    default: break;
    }
}

// The display name of a value; nullptr-free: empty when the list has no such value.
bool ValueName(LONG kind, LONG value, std::u16string* name)
{
    // A kind without a value list and an id the list lacks both return false and leave *name
    // untouched. The caller then picks its own substitute or drops the line.
    void* values = ValuesOf(kind);
    void* record = values ? Mdl_FindListRecordById(values, value) : nullptr;
    if (!record) return false;
    WCHAR text[48] = {};
    Mdl_GetListRecordName(record, text);
    *name = Text(text, 48);
    return true;
}

// The name of record 0 in the entry paper list, looked up in the outside lists first and in the
// feature lists only when that finds nothing. Empty when neither has it.
std::u16string NoEntryPaperText()
{
    void* list = Mdl_FindOutsideList("SelectEntryPaperName");
    if (!list) list = Mdl_FindFeatureList("SelectEntryPaperName");
    void* record = list ? Mdl_FindListRecordById(list, 0) : nullptr;
    WCHAR text[48] = {};
    if (record) Mdl_GetListRecordName(record, text);
    return Text(text, 48);
}

// An insert page applies only without tab paper and with a paper source from 1001 to 1005: source
// 1003 qualifies, but the same source on tab paper does not. The list cell, the edit field and the
// enabling of its controls all ask here, so they cannot disagree.
bool UsesInsertPage(const ISPerPage& e)
{
    return e.fgUseTabPaper == 0 && e.nPaperSource >= 1001 && e.nPaperSource <= 1005;
}

// ---- The list view ----

HWND View() { return GetDlgItem(g.dialog, kListView); }

// The display name of the model table's item with that id; empty when there is none.
template <typename Item>
std::u16string ModelItemName(Item* table, LONG id)
{
    const Item* item = table ? Mdl_FindItemById(table, id) : nullptr;
    return item ? Text(item->name, std::size(item->name)) : u"";
}

// What the start and end rows show in a column: the document's own settings, as the model names
// them.
std::u16string DocumentCellText(LONG kind)
{
    const OEMDEV* d = Document();
    const ModelRecord* model = Model();
    if (!d || !model) return u"";
    std::u16string name;
    switch (kind) {
    case kPrintTypeKind: return ModelItemName(model->DoubleSidesTable, d->nDuplex);
    case 2: return ModelItemName(model->InTrayTable, d->nDefaultSource);
    case 3:
        // The stored staple mode is looked up only while stapling is on; the punch case below
        // treats its number the same way.
        if (d->bStaple) return ModelItemName(model->StapleTable, d->nStapleMode);
        return ValueName(3, 0, &name) ? name : u"";  // the per-page "Off"
    case 5:
        if (!d->bPunch) return ValueName(5, 0, &name) ? name : u"";  // "PPSHolePunch_OFF"
        return ModelItemName(model->HolePunchTable, d->nPunchNum);
    case 10: {
        TrayEntryName entry;
        // Copied out byte by byte at the member's offset, so the read depends neither on the
        // alignment of the document's field nor on its declared type.
        std::memcpy(&entry, reinterpret_cast<const BYTE*>(d) + offsetof(OEMDEV, TrayEntryNameSetInfo), sizeof entry);
        // Index 0 means that no entry paper is named, so the stored name is not looked at and the
        // "none" text is shown.
        return entry.nEntryNameIndex != 0 ? Text(entry.szValueEntryName, std::size(entry.szValueEntryName))
                                          : NoEntryPaperText();
    }
    default: return u"";
    }
}

// An entry's cell comes from the entry, while the start and end rows get their fixed caption in
// the page column and the document's settings in the others.
std::u16string CellText(LONG kind, int row)
{
    const ISPerPage* e = EntryAt(row);
    if (!e) {
        if (kind != -1) return DocumentCellText(kind);
        const UiTextSettings& texts = Ui_TextSettings();
        return Text(row == 0 ? texts.perPageStartRow : texts.perPageEndRow, 48);
    }
    std::u16string name;
    switch (kind) {
    case -1: return Text(e->szPageNumber, 33);
    case 7: return Text(e->szTabText, 301);
    // The name stored in the entry is shown, not one looked up by id, so whoever changes
    // nEntryPaperNameIndex has to change the name with it.
    case 10: return Text(e->szUserMediaName, 128);
    case 8: {
        // The table is indexed by entry, so row 1 reads numbers[0]. ComputeTabs fills it and must
        // have run before this text is asked for, or the cell shows the numbers of the earlier
        // order.
        const LONG* numbers = Dlg_PerPageTabNumbers();
        return numbers ? Dlg_TabNumberText(List(), *e, numbers[row - 1]) : u"";
    }
    case 9: {
        // Three spaces take the place of the three-character number that "%3d" gives, for example
        // "  7" for 7.
        if (!UsesInsertPage(*e)) return u"   ";
        char text[16];
        std::snprintf(text, sizeof text, "%3d", static_cast<int>(e->nInsertSheets));
        return std::u16string(text, text + std::strlen(text));
    }
    default: return ValueName(kind, ValueOf(*e, kind), &name) ? name : u"";
    }
}

// Rewrites every shown cell of a row from its entry. Handlers call it after changing an entry,
// since the view keeps its own copies of the texts and DrawRow reads those.
void SetRowTexts(int row)
{
    for (size_t c = 0; c < g.columns.size(); ++c) {
        std::u16string text = CellText(g.columns[c], row);
        LVITEMW item{};
        item.iSubItem = static_cast<int>(c);
        // The message is sent, not posted, so the local string outlives its use.
        item.pszText = text.data();
        SendMessageW(View(), LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
}

// The rows' images, 16 x 16: icons 453, 454, 456, 458 and 460 of the image library, then the
// system warning icon. The dialog owns them (the view shares them) and frees them at its end.
constexpr int kWarningImage = 5;
// Built once and then reused. The order of the additions fixes the image numbers: the five library
// icons become 0 to 4, the values TypeImage returns, and the system icon becomes 5, which is
// kWarningImage. A new icon in between would shift them all.
HIMAGELIST RowImages()
{
    if (g.images) return g.images;
    g.images = ImageList_Create(16, 16, ILC_MASK, 6, 0);
    if (!g.images) return nullptr;
    for (int icon : {453, 454, 456, 458, 460})
        ImageList_AddIcon(g.images, LoadIconW(GetImgResInst(), MAKEINTRESOURCEW(icon)));
    ImageList_AddIcon(g.images, LoadIconW(nullptr, IDI_WARNING));
    return g.images;
}

// The type image of an entry by its print type and tab paper; -1 for none.
int TypeImage(const ISPerPage& e)
{
    // Print types 0 and 4 share a picture, and tab paper has its own variants: print type 1 gives
    // image 1 on normal paper and 4 on tab paper.
    const bool tab = e.fgUseTabPaper != 0;
    switch (e.nPrintType) {
    case 0:
    case 4: return tab ? 3 : 0;
    case 1: return tab ? 4 : 1;
    case 2: return tab ? -1 : 2;
    case 3: {
        // Print type 3 has no picture of its own and follows the document's print sides, so this
        // image changes with the document and not only with the entry.
        const OEMDEV* document = Document();
        if (tab || !document) return -1;
        return document->nDuplex == 1 ? 1 : document->nDuplex == 2 ? 2 : -1;
    }
    default: return -1;
    }
}

// Reads the text back from the view, so what is painted is what SetRowTexts last stored. The
// buffer allows 511 characters plus the terminator.
std::u16string RowCellText(HWND list, int row, int cell)
{
    WCHAR text[512] = {};
    LVITEMW item{};
    item.iSubItem = cell;
    item.pszText = text;
    item.cchTextMax = 511;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// A cell's text from its top inset; one wider than the cell ends in "..." where it is cut.
constexpr UINT kCellFormat = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

// One row of the list view, all its columns: the background by the row's state, in column 0
// the entry's warning and type images (the start and end rows their carried image, their text
// in italics), each further cell's text, and the focus rectangle.
void DrawRow(const DRAWITEMSTRUCT* item)
{
    // An item number of -1 means there is no row to draw, only the focus to show, so nothing below
    // may use it as a row index.
    if (item->itemID == static_cast<UINT>(-1)) {
        DrawFocusRect(item->hDC, &item->rcItem);
        return;
    }
    HWND list = item->hwndItem;
    HDC dc = item->hDC;
    // Everything selected or set on the device context from here on is undone by the one RestoreDC
    // at the end.
    const int saved = SaveDC(dc);
    COLORREF background = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
    // Disabled is tested first, so a selected row of a disabled list is drawn grey and not
    // highlighted.
    if (item->itemState & ODS_DISABLED) {
        background = GetSysColor(COLOR_BTNFACE);
        text = GetSysColor(COLOR_GRAYTEXT);
    } else if (item->itemState & ODS_SELECTED) {
        background = GetSysColor(COLOR_HIGHLIGHT);
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    RECT client{};
    GetClientRect(list, &client);
    RECT fill = item->rcItem;
    // The background runs to the right edge of the client area, past the last column, so the
    // highlight covers the whole width. ViewProc has to invalidate whole rows for the same reason.
    fill.left += 1;
    fill.right = client.right - 1;
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &fill, brush);
    const int row = static_cast<int>(item->itemID);
    const ISPerPage* e = EntryAt(row);
    // LVM_GETITEMRECT reads the wanted part from the `left` member before it overwrites the
    // rectangle, hence the odd-looking initial values.
    RECT icon{LVIR_ICON, 0, 0, 0}, label{LVIR_LABEL, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&icon));
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label));
    if (HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0))) {
        if (e) {
            // The two images stand side by side: the warning starts at 3, is 16 pixels wide, and
            // the type image follows at 19. The place of the warning stays empty when there is no
            // conflict, so type images line up in all entries.
            if (e->fgConflict) ImageList_Draw(images, kWarningImage, dc, icon.left + 3, icon.top, ILD_TRANSPARENT);
            if (const int type = TypeImage(*e); type >= 0)
                ImageList_Draw(images, type, dc, icon.left + 19, icon.top, ILD_TRANSPARENT);
        } else {
            const OEMDEV* document = Document();
            // The start and end rows show image 1 when the document's nDuplex is 1 and image 2
            // otherwise, also when there is no document.
            ImageList_Draw(images, document && document->nDuplex == 1 ? 1 : 2, dc, icon.left + 3, icon.top,
                           ILD_TRANSPARENT);
        }
    }
    SetTextColor(dc, text);
    SetBkMode(dc, TRANSPARENT);
    HFONT italic = nullptr;
    if (!e) {
        LOGFONTW font{};
        // The italic font is made for this one row and derived from the default GUI font; when it
        // cannot be created, the text is drawn upright.
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
        font.lfItalic = 1;
        italic = CreateFontIndirectW(&font);
        if (italic) SelectObject(dc, italic);
    }
    const std::u16string first = RowCellText(list, row, 0);
    // An entry's text starts 16 pixels further right than that of the start and end rows, to leave
    // room for its second image.
    RECT firstText{label.left + (e ? 20 : 4), label.top + 2, label.right, label.bottom};
    DrawTextW(dc, first.c_str(), static_cast<int>(first.size()), &firstText, kCellFormat);
    // The list's own font goes back in before the other columns, so only column 0 of the start and
    // end rows is in italics.
    if (italic) SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    // The cell positions are summed from the column widths, so they follow a column the user has
    // resized. With widths 120 and 80, column 1 runs from 120 to 200 relative to the row's left
    // edge.
    int left = item->rcItem.left + static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    for (size_t c = 1; c < g.columns.size(); ++c) {
        const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
        RECT cell{left, item->rcItem.top, left + width, item->rcItem.bottom};
        left += width;
        FillRect(dc, &cell, brush);
        const std::u16string cellText = RowCellText(list, row, static_cast<int>(c));
        RECT cellRect{cell.left + 3, cell.top + 2, cell.right, cell.bottom};
        DrawTextW(dc, cellText.c_str(), static_cast<int>(cellText.size()), &cellRect, kCellFormat);
    }
    if ((item->itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(dc, &item->rcItem);
    // Must come before the two deletions: it deselects the font, and GDI objects must not be
    // deleted while a device context still has them selected.
    RestoreDC(dc, saved);
    DeleteObject(brush);
    if (italic) DeleteObject(italic);
}

// Run once by Init, before FillRows, because the rows' texts are written per entry of g.columns.
void BuildColumns()
{
    SendMessageW(View(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(RowImages()));
    // Column 0 is deleted again and again until the view reports that none is left.
    while (SendMessageW(View(), LVM_DELETECOLUMN, 0, 0)) {}
    g.columns.clear();
    for (const PerPageColumnTitle* title = Ui_PerPageColumnTitles(); title && title->key[0]; ++title) {
        if (!KindShown(title->kind)) continue;
        std::u16string text = Text(title->title, 48);
        const LRESULT width = SendMessageW(View(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str()));
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = text.data();
        // The title's width plus a fifth, rounded, plus 10 pixels; the first column gets 30 more
        // for the row images. A title 50 pixels wide gives (600 + 5) / 10 + 10 = 70, or 100 in the
        // first column.
        column.cx = static_cast<int>((width * 12 + 5) / 10) + 10 + (g.columns.empty() ? 30 : 0);
        SendMessageW(View(), LVM_INSERTCOLUMNW, g.columns.size(), reinterpret_cast<LPARAM>(&column));
        // Pushed only after the insertion, since g.columns.size() was the new column's index there
        // and the emptiness test above recognises the first column.
        g.columns.push_back(title->kind);
    }
    // The titles are labels only: a click on one sorts nothing.
    if (HWND header = reinterpret_cast<HWND>(SendMessageW(View(), LVM_GETHEADER, 0, 0)))
        SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) & ~static_cast<LONG>(HDS_BUTTONS));
}

// Rebuilds all rows from the shown list: three entries give five rows, 0 to 4. It selects nothing,
// so callers follow it with SelectRowQuietly and LoadRow.
void FillRows()
{
    // Deleting and inserting rows raises change notices; with this flag RowChanging and RowChanged
    // ignore them instead of treating them as the user's choice.
    g.placing = true;
    SendMessageW(View(), LVM_DELETEALLITEMS, 0, 0);
    for (int row = 0; row <= Count() + 1; ++row) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        item.lParam = IsEntryRow(row) ? row : 0;
        WCHAR empty[1] = {};
        item.pszText = empty;
        SendMessageW(View(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        SetRowTexts(row);
    }
    g.placing = false;
}

// Makes nIndex equal to the row number again, counted from 1. It is called around every step that
// reorders, adds or removes entries or switches the list.
void Renumber()
{
    for (int row = 1; row <= Count(); ++row) List()->pages[row - 1].nIndex = row;
}

// Recomputes the tab number and first page of each entry of the shown list. Pass false when the
// caller writes the row texts itself afterwards; with true, the entry rows are rewritten only if
// the tab position column is shown.
void ComputeTabs(bool updateRows)
{
    Dlg_ComputeTabNumbers(List(), TabRule(), Dlg_PerPageTabNumbers(), Dlg_PerPageFirstPages());
    if (!updateRows || !KindShown(8)) return;
    for (int row = 1; row <= Count(); ++row) SetRowTexts(row);
}

// Moves the selection without the checks and the loading that a user's click starts. The edit area
// therefore still belongs to the old row until the caller runs LoadRow.
void SelectRowQuietly(int row)
{
    g.placing = true;
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Item -1 addresses all items, and `state` is still 0, so this clears selection and focus
    // everywhere before the one row gets them.
    SendMessageW(View(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(View(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    SendMessageW(View(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    g.placing = false;
}

// ---- The edit area ----

const ISPerPage& LineSource() { return Edit().working.fgDeclined ? Dlg_DefaultPerPageEntry() : Edit().working; }

// Kind 0, which no setting uses, stands for "no line selected". The kind is kept as item data
// because hidden kinds make line positions differ from kSettingKinds positions.
LONG SelectedKind()
{
    HWND lines = GetDlgItem(g.dialog, kSettingLines);
    const LRESULT at = SendMessageW(lines, LB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<LONG>(SendMessageW(lines, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void FillLines()
{
    // Read before the reset so that the user's line stays selected across the refill. When that
    // kind is no longer listed, the first line is selected.
    const LONG keep = SelectedKind();
    HWND lines = GetDlgItem(g.dialog, kSettingLines);
    SendMessageW(lines, LB_RESETCONTENT, 0, 0);
    int select = 0;
    for (LONG kind : kSettingKinds) {
        if (!KindShown(kind)) continue;
        std::u16string value;
        // The entry paper's name comes from the entry, or from the "none" text when the id is 0;
        // no value list is asked.
        if (kind == kNoEntryPaperKind) {
            value =
                LineSource().nEntryPaperNameIndex == 0 ? NoEntryPaperText() : Text(LineSource().szUserMediaName, 128);
        } else if (!ValueName(kind, ValueOf(LineSource(), kind), &value)) {
            // A value its list does not know normally drops the line. The paper source is the
            // exception: it is put back to kPerPageOwnSource in the edit buffer, and only if that
            // is unknown too does the line go. The refill can thus change the buffer, and
            // ValueChosen writes the buffer into the entry after it.
            if (kind != 2) continue;
            Edit().working.nPaperSource = kPerPageOwnSource;
            if (!ValueName(kind, kPerPageOwnSource, &value)) continue;
        }
        // The start and end rows stand for the document itself: their greyed lines show what the
        // row shows, the document's own settings, where it has one for the kind.
        if (!IsEntryRow(g.row))
            if (const std::u16string own = DocumentCellText(kind); !own.empty()) value = own;
        // The tab character separates name and value; SetLinesTabStop places the stop that lines
        // the values up.
        const std::u16string line = KindName(kind) + u"\t" + value;
        const LRESULT at = SendMessageW(lines, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        SendMessageW(lines, LB_SETITEMDATA, static_cast<WPARAM>(at), kind);
        if (kind == keep) select = static_cast<int>(at);
    }
    SendMessageW(lines, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

// One tab stop in the setting lines, past the widest setting kind's name.
void SetLinesTabStop()
{
    HWND lines = GetDlgItem(g.dialog, kSettingLines);
    if (!lines) return;
    HDC dc = GetDC(lines);
    // The names must be measured in the list box's own font, since a fresh device context holds
    // the system font.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(lines, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (LONG kind : kSettingKinds) {
        const std::u16string name = KindName(kind);
        SIZE size{};
        GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &size);
        widest = std::max(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(lines, dc);
    const LONG base = std::max<LONG>(1, LOWORD(GetDialogBaseUnits()));
    // List box tab stops count in quarters of the dialog base width. With a widest name of 80
    // pixels and a base of 8, the stop is 80 * 4 / 8 + 10 = 50 units.
    const int stop = static_cast<int>(widest * 4 / (base < 2 ? 1 : base) + 10);
    SendMessageW(lines, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
}

// Fills the value combo for the selected setting line, so it has to run after FillLines or after
// any change of the selected line.
void FillValues()
{
    const LONG kind = SelectedKind();
    // DrawItem reads this to decide how the combo's items are drawn, so it is set before the combo
    // is refilled with items of another type.
    Ui_PerPageSettingKind() = kind;
    HWND combo = GetDlgItem(g.dialog, kValues);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    if (kind == kNoEntryPaperKind) {
        // The entry papers the device refuses for the entry's tray carry the warning icon.
        const OEMDEV* document = Document();
        const LONG source = Edit().working.nPaperSource;
        // An entry fed from the document's tray is judged by the tray the document currently uses;
        // any other source is its own tray number.
        const LONG tray = source == kDocumentTray && document ? document->nDefaultSource : source;
        Prn_MarkEntryPaperAvailability(g.dialog, g.context, tray, kPerPageValueCombo,
                                       document ? document->bPerfectBinding : FALSE);
        Prn_FillEntryPaperCombo(g.dialog, g.context, kValues);
        // The entry's paper by its record id; an id the list no longer offers selects nothing.
        HWND papers = GetDlgItem(g.dialog, kValues);
        const LRESULT count = SendMessageW(papers, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT data = SendMessageW(papers, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
            // Item data of 0 or CB_ERR is no record and must not be read through the pointer cast
            // below.
            if (data == 0 || data == CB_ERR) continue;
            if (reinterpret_cast<const EntryPaperRecord*>(data)->id == Edit().working.nEntryPaperNameIndex) {
                SendMessageW(papers, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                break;
            }
        }
        return;
    }
    void* values = ValuesOf(kind);
    const LONG current = ValueOf(Edit().working, kind);
    for (int i = 0; values && i < Mdl_ListCount(values); ++i) {
        void* record = Mdl_ListRecordAt(values, i);
        WCHAR name[48] = {};
        Mdl_GetListRecordName(record, name);
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // The item carries the record itself: DrawItem reads its mark and StoreChosenValue its id,
        // so neither has to search the list by name.
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(record));
        if (Mdl_ListRecordId(record) == current) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    // For the start and end rows the greyed value is the document's, as their line shows it (none
    // when the list has no such value).
    if (!IsEntryRow(g.row))
        if (const std::u16string own = DocumentCellText(kind); !own.empty())
            SendMessageW(combo, CB_SETCURSEL,
                         static_cast<WPARAM>(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                          reinterpret_cast<LPARAM>(own.c_str()))),
                         0);
}

// fgUseTabPaper 2 selects the second tab set; any other value gives the first, even when the entry
// uses no tab paper. Without a list the default set is returned.
TabPaper WorkingTabSet()
{
    const InterSheetList* list = List();
    if (!list) return Dlg_DefaultTabPaper();
    return Edit().working.fgUseTabPaper == 2 ? list->tab2 : list->tab1;
}

// Keeps the combo index equal to nTabPos: item 0 is the named record 0, then come the positions.
// With five tabs the items after it are "1/5" to "5/5", and nTabPos 3 selects "3/5".
void FillTabPositions()
{
    HWND combo = GetDlgItem(g.dialog, kTabPosition);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    void* positions = Mdl_FindOutsideList("PerPageTabPosition");
    if (!positions) positions = Mdl_FindFeatureList("PerPageTabPosition");
    WCHAR name[48] = {};
    if (void* record = positions ? Mdl_FindListRecordById(positions, 0) : nullptr) Mdl_GetListRecordName(record, name);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    const TabPaper tab = WorkingTabSet();
    // An invalid tab count is treated as no tabs, which leaves item 0 alone in the combo.
    const LONG tabs = Dlg_TabCountValid(tab) ? tab.nNumberOfTab : 0;
    for (LONG i = 1; i <= tabs; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%ld/%ld", static_cast<long>(i), static_cast<long>(tabs));
        const std::u16string item(text, text + std::strlen(text));
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    // A position beyond the current tab count, left from a set with more tabs, goes back to the
    // default entry's position. Only the edit buffer is corrected here, not the entry in the list.
    if (Edit().working.nTabPos > tabs || Edit().working.nTabPos < 0)
        Edit().working.nTabPos = Dlg_DefaultPerPageEntry().nTabPos;
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(Edit().working.nTabPos), 0);
}

// Shows 1 for a row without an insert page and for a stored number outside the limits; the entry
// itself is not changed by showing it.
void ShowInsertPage()
{
    const ISPerPage* e = EntryAt(g.row);
    const LONG shown =
        e && UsesInsertPage(*e) && e->nInsertSheets >= kInsertPageMin && e->nInsertSheets <= kInsertPageMax
            ? e->nInsertSheets
            : 1;
    // Both writes below change the edit's text; without the flag, InsertPageTyped would store the
    // displayed 1 in the entry.
    g.suppress = true;
    SetDlgItemInt(g.dialog, kInsertPage, static_cast<UINT>(shown), FALSE);
    SendDlgItemMessageW(g.dialog, kInsertPageUpDown, UDM_SETPOS32, 0, shown);
    g.suppress = false;
}

// Start and end rows get empty fields, although the edit buffer holds the default entry for them.
void ShowEditArea()
{
    g.suppress = true;
    SetDlgItemTextW(g.dialog, kPageNumber, EntryAt(g.row) ? Edit().working.szPageNumber : u"");
    SetDlgItemTextW(g.dialog, kCaption, EntryAt(g.row) ? Edit().working.szTabText : u"");
    g.suppress = false;
}

// The blank-front item of the print types is marked while the page text is not "1".
void CheckInsertBlank()
{
    // The page text is read from the edit control and not from the entry, so the mark reflects
    // what the user sees at that moment. When the list lacks the item, nothing is marked.
    void* types = ValuesOf(1);
    void* record = types ? Mdl_FindListRecordByKey(types, "PPSInsertBlankFront") : nullptr;
    if (record) Cst_SetItemMark(static_cast<BYTE*>(record), ItemText(g.dialog, kPageNumber) != u"1" ? 1 : 0);
}

// Sets the state of every dependent control from the current row and the edit buffer, so it has to
// run after both have been updated. Later blocks overrule earlier ones, which makes their order
// matter.
void EnableControls()
{
    HWND d = g.dialog;
    auto enable = [&](int id, bool on) {
        HWND control = GetDlgItem(d, id);
        if (!control) return;
        Mdl_EnableIfVisible(control, on ? TRUE : FALSE);
        // A disabled window that keeps the focus would leave the keyboard without a target, so the
        // focus goes to the list view.
        if (!on && GetFocus() == control) SetFocus(View());
    };
    enable(kAdd, Count() < MaxEntries());
    const ISPerPage* e = EntryAt(g.row);
    const ISPerPage& w = Edit().working;
    // An entry that is in conflict and was declined is locked for editing; it can still be moved
    // or deleted.
    const bool editArea = e && !(w.fgConflict && w.fgDeclined);
    enable(kUp, e && g.row > 1);
    enable(kDown, e && g.row < Count());
    enable(kDelete, e != nullptr);
    for (int id :
         {1613, kPageNumber, 2234, kSettingLines, 1616, kValues, 1674, kTabPosition, 1618, kCaption, kCaptionDetail})
        enable(id, editArea);
    if (e) {
        // Caption and tab position need tab paper, and the caption detail button needs a caption
        // that is not empty.
        for (int id : {1618, kCaption, kTabPosition, 1674}) enable(id, w.fgUseTabPaper != 0);
        enable(kCaptionDetail, w.szTabText[0] != 0);
    }
    enable(kIndexPaper, true);
    for (int id : {kInsertLabel, kInsertPage, kInsertPageUpDown, kInsertPageRange}) enable(id, e && UsesInsertPage(*e));
    // This button stays hidden and disabled in every state of the dialog.
    ShowWindow(GetDlgItem(d, kAllDelete), SW_HIDE);
    EnableWindow(GetDlgItem(d, kAllDelete), FALSE);
    // Comes last because it overrules what was enabled above when the document settings may not be
    // changed. The setting lines are not in the list, so their state from above stands.
    if (!Mdl_CanChangeDocSettings(g.context))
        for (int id : {1139,
                       1087,
                       kListCombo,
                       kListName,
                       kAdd,
                       kDelete,
                       kAllDelete,
                       kPunch,
                       kStaple,
                       kIndexPaper,
                       1284,
                       1613,
                       kPageNumber,
                       2234,
                       1616,
                       kValues,
                       kUp,
                       kDown,
                       1618,
                       kCaption,
                       1674,
                       kTabPosition,
                       kInsertLabel,
                       kInsertPage,
                       kInsertPageUpDown,
                       kInsertPageRange})
            enable(id, false);
}

// The second half of showing a row: LoadRow must have set the row and the edit buffer first,
// because everything here is derived from them.
void RefreshEditArea()
{
    FillValues();
    FillTabPositions();
    ShowInsertPage();
    EnableControls();
    InvalidateRect(GetDlgItem(g.dialog, kPreview), nullptr, FALSE);
}

void Repaint() { InvalidateRect(g.dialog, nullptr, FALSE); }

// Loads row `row` into the edit buffer (the default entry for the start and end rows).
void LoadRow(int row)
{
    // Set first, since FillLines and ShowEditArea ask whether this is an entry row.
    g.row = row;
    Edit().editedEntry = IsEntryRow(row) ? row : 0;
    // The buffer is a copy, so a change to it reaches the list only when a handler writes it back.
    // For the same reason an entry changed behind it must be copied here again.
    Edit().working = IsEntryRow(row) ? *EntryAt(row) : Dlg_DefaultPerPageEntry();
    FillLines();
    ShowEditArea();
}

// ---- Checks ----

bool CheckedEntries(bool full)
{
    if (full) {
        // The full check looks for entries without pages first and brings the first one into the
        // edit area, so the message concerns the row the user then sees.
        for (int row = 1; row <= Count(); ++row)
            if (EntryAt(row)->szPageNumber[0] == 0) {
                SelectRowQuietly(row);
                LoadRow(row);
                RefreshEditArea();
                Ui_MsgBoxNum(g.dialog, 1, 3, 131, MB_ICONWARNING, 0, 0);
                return false;
            }
    } else {
        const ISPerPage* e = EntryAt(g.row);
        // An entry in conflict whose page field is disabled passes, because the user could not
        // type a page text there and would otherwise be held on the row.
        if ((Edit().working.fgConflict || (e && e->fgConflict)) && !IsWindowEnabled(GetDlgItem(g.dialog, kPageNumber)))
            return true;
        if (ItemText(g.dialog, kPageNumber).empty()) {
            Ui_MsgBoxNum(g.dialog, 1, 3, 131, MB_ICONWARNING, 0, 0);
            return false;
        }
    }
    // An empty list has nothing to parse and counts as passed.
    if (Count() == 0) return true;
    // The limits are set before each check; the parser call itself takes none.
    Dlg_SetPageRangeLimits(9999, 9999);
    WCHAR* overlap = nullptr;
    // Checks all entries together, which is how pages named by two entries are found. It can
    // allocate a text naming the overlap, which is freed below after the message has used it.
    const int code = Dlg_CheckPerPageLists(List()->pages, Count(), &overlap);
    bool passed = false;
    switch (code) {
    case kPageRangeOverlap: Ui_MsgBoxStr(g.dialog, 1, 230, 0, MB_ICONWARNING, overlap ? overlap : u"", nullptr); break;
    case kPageRangeAboveMaximum: Ui_MsgBoxNum(g.dialog, 1, 231, 0, MB_ICONWARNING, 0, 0); break;
    case kPageRangeLeadingZero:
    case kPageRangeEmptyNumber:
    case kPageRangeBadCharacter:
    case kPageRangeBadComma:
    case kPageRangeTwoHyphens: Ui_MsgBoxNum(g.dialog, 1, 232, 0, MB_ICONWARNING, 0, 0); break;
    case kPageRangeTooManyPages: Ui_MsgBoxNum(g.dialog, 1, 233, 0, MB_ICONWARNING, 0, 0); break;
    // Any code without a message of its own passes, not only kPageRangeOk. The rewriting of the
    // rows below is narrower and needs kPageRangeOk.
    default: passed = true; break;
    }
    if (overlap) GlobalFree(overlap);
    if (code == kPageRangeOk) {
        // The texts are normalised now.
        for (int row = 1; row <= Count(); ++row) SetRowTexts(row);
        // The edit buffer takes over the normalised text too; otherwise the next write of the
        // buffer into the entry would bring the old spelling back.
        if (const ISPerPage* e = EntryAt(g.row)) {
            std::memcpy(Edit().working.szPageNumber, e->szPageNumber, sizeof e->szPageNumber);
            ShowEditArea();
        }
    }
    return passed;
}

// The check of the edit buffer alone, with `text` as its pages.
int CheckAlone(const ISPerPage& entry)
{
    // The check can rewrite the page text in place, so it gets a copy and the caller's entry keeps
    // what the user typed.
    ISPerPage copy = entry;
    Dlg_SetPageRangeLimits(9999, 9999);
    WCHAR* overlap = nullptr;
    const int code = Dlg_CheckPerPageLists(&copy, 1, &overlap);
    if (overlap) GlobalFree(overlap);
    return code;
}

// Takes away the mark that DrawItem shows as an icon beside the shown list in the list combo.
void ClearListMark()
{
    if (BYTE* item = Cst_PerPageListItem(Edit().listShown)) Cst_SetItemMark(item, 0);
}

// ---- Commands ----

int PageTextLimit() { return Has(&ModelRecord::PPS_TabPaper) ? 14 : 20; }

// Each keystroke goes straight into the entry and its row, or is taken back at once. The
// constraint rules do not run here but when the field loses the focus.
void PageTextTyped()
{
    if (g.suppress) return;
    Ui_CheckEditOnChange(g.dialog, g.context, kPageNumber, nullptr, nullptr, nullptr, PageTextLimit());
    const std::u16string text = ItemText(g.dialog, kPageNumber);
    // The new text is tried on a copy, so the edit buffer still holds the last accepted text when
    // it has to be put back.
    ISPerPage copy = Edit().working;
    Put(copy.szPageNumber, text);
    // Three cases are refused: a text the parser rejects for a tab entry, a lone "0", and anything
    // but "1" while the print type is 4.
    if (CheckAlone(copy) == kPageRangeTabEntry || text == u"0" || (Edit().working.nPrintType == 4 && text != u"1")) {
        DWORD start = 0;
        SendDlgItemMessageW(g.dialog, kPageNumber, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
        g.suppress = true;
        SetDlgItemTextW(g.dialog, kPageNumber, Edit().working.szPageNumber);
        // The caret goes one back to stand where the refused character was typed: after a third
        // character it is at 3 and returns to 2.
        const DWORD caret = start > 0 ? start - 1 : 0;
        SendDlgItemMessageW(g.dialog, kPageNumber, EM_SETSEL, caret, caret);
        g.suppress = false;
        return;
    }
    ISPerPage* e = EntryAt(g.row);
    // Start and end rows have no entry to receive the text.
    if (!e) return;
    Put(e->szPageNumber, text.substr(0, 20));
    e->nIndex = g.row;
    // The buffer follows the entry here, the reverse of ValueChosen, so afterwards both are equal
    // again.
    Edit().working = *e;
    SetRowTexts(g.row);
    ComputeTabs(true);
    // The preview names the entry's pages as they are typed.
    InvalidateRect(GetDlgItem(g.dialog, kPreview), nullptr, FALSE);
}

// The chosen entry paper: its record id and name, or id 0 and the "none" text.
void StoreEntryPaper(const EntryPaperRecord* record)
{
    ISPerPage& w = Edit().working;
    const SHORT id = record ? record->id : 0;
    WCHAR name[128] = {};
    if (id != 0) Mdl_GetWideField(record->name, std::size(name), name);
    const std::u16string text = id != 0 ? Text(name, std::size(name)) : NoEntryPaperText();
    // Id and name are set together: the id drives the selection in the combo, while the list cell
    // and the setting line show the stored name.
    w.nEntryPaperNameIndex = id;
    Put(w.szUserMediaName, text);
}

// Stores into the edit buffer only; ValueChosen writes the entry. With nothing selected the buffer
// stays as it is.
void StoreChosenValue(LONG kind)
{
    HWND combo = GetDlgItem(g.dialog, kValues);
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return;
    const auto data = static_cast<LRESULT>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    if (data == CB_ERR) return;
    // Tested before the zero check below, because for entry papers item data 0 is a valid choice
    // that means "none", while for the other kinds it means there is no record to read.
    if (kind == kNoEntryPaperKind) {
        StoreEntryPaper(reinterpret_cast<const EntryPaperRecord*>(data));
        return;
    }
    if (data == 0) return;
    SetValue(Edit().working, kind, Mdl_ListRecordId(reinterpret_cast<void*>(data)));
}

// Clears the caption in the buffer and in the field once the entry no longer uses tab paper, so no
// caption stays behind that the user cannot reach in the disabled field.
void DropCaptionWithoutTab()
{
    if (Edit().working.fgUseTabPaper != 0) return;
    std::fill(std::begin(Edit().working.szTabText), std::end(Edit().working.szTabText), 0);
    g.suppress = true;
    SetDlgItemTextW(g.dialog, kCaption, u"");
    g.suppress = false;
}

// nIndex is carried over from the entry, since the position number belongs to the place in the
// list and not to the edited values.
void WriteWorkingIntoEntry()
{
    ISPerPage* e = EntryAt(g.row);
    if (!e) return;
    const LONG index = e->nIndex;
    *e = Edit().working;
    e->nIndex = index;
    SetRowTexts(g.row);
}

// Applies a choice from the value combo in three steps: store it in the buffer, test it, then
// either keep it or return to the copy taken before. The refill at the end runs in both cases, so
// the controls show the outcome.
void ValueChosen()
{
    if (g.suppress) return;
    const LONG kind = SelectedKind();
    const ISPerPage kept = Edit().working;
    StoreChosenValue(kind);
    DropCaptionWithoutTab();
    bool refused = false;
    // The entry on its own is checked first; a combination refused here is reported and never
    // reaches the list or the rules.
    if (CheckAlone(Edit().working) == kPageRangeTabEntry) {
        Ui_MsgBoxNum(g.dialog, 1, 294, 0, MB_ICONWARNING, 0, 0);
        refused = true;
    }
    if (EntryAt(g.row) && !refused) {
        // The entry is written before the rules run. If they refuse, the buffer is reset to `kept`
        // and the second write further down takes the value out of the entry again.
        WriteWorkingIntoEntry();
        const int result = Rules(kValues);
        CheckInsertBlank();
        refused = Cst_IsRefused(result) || result == kConstraintEntryNo;
    }
    // The start and end rows end here as well: they have no entry, so a choice made there is
    // dropped from the buffer.
    if (refused || !EntryAt(g.row)) {
        ClearListMark();
        Edit().working = kept;
    }
    FillLines();
    // Changing the tab paper can switch between the two tab sets, which may have different numbers
    // of tabs.
    if (kind == 6) FillTabPositions();
    FillValues();
    // Runs after a refusal and after success. It also carries over a paper source that FillLines
    // has put back to the default.
    WriteWorkingIntoEntry();
    ComputeTabs(true);
    EnableControls();
    Repaint();
}

void TabPositionChosen()
{
    if (g.suppress) return;
    const LONG old = Edit().working.nTabPos;
    const LRESULT at = SendDlgItemMessageW(g.dialog, kTabPosition, CB_GETCURSEL, 0, 0);
    if (at < 0) return;
    // The combo index is the position itself, as FillTabPositions builds it.
    Edit().working.nTabPos = static_cast<LONG>(at);
    if (ISPerPage* e = EntryAt(g.row)) e->nTabPos = Edit().working.nTabPos;
    // A refusal has to undo three places: the buffer, the entry and the combo's selection.
    if (Cst_IsRefused(Rules(kTabPosition))) {
        Edit().working.nTabPos = old;
        if (ISPerPage* e = EntryAt(g.row)) e->nTabPos = old;
        SendDlgItemMessageW(g.dialog, kTabPosition, CB_SETCURSEL, static_cast<WPARAM>(old), 0);
    }
    CheckInsertBlank();
    Cst_DispHint(g.dialog, g.context, kDialogNumber, 0);
    // Compared with the old position, so the numbers are not computed again after a refusal.
    if (Edit().working.nTabPos != old) ComputeTabs(true);
    Repaint();
}

void CaptionTyped()
{
    if (g.suppress) return;
    Ui_CheckEditOnChange(g.dialog, g.context, kCaption, nullptr, nullptr, nullptr, 300);
    const std::u16string text = ItemText(g.dialog, kCaption);
    Put(Edit().working.szTabText, text);
    ISPerPage* e = EntryAt(g.row);
    // The caption goes into the entry only while the page field and the entry agree; otherwise it
    // stays in the edit buffer.
    if (e && Text(e->szPageNumber, 33) == ItemText(g.dialog, kPageNumber)) {
        Put(e->szTabText, text.substr(0, 300));
        SetRowTexts(g.row);
    }
    // The caption detail button follows whether there is a caption; the preview shows it.
    EnableControls();
    Repaint();
}

// Also called for the up-down control's own writes, since they raise the same EN_CHANGE, so it has
// to tell three sources apart: typing, spinning and the dialog itself.
void InsertPageTyped()
{
    ISPerPage* e = EntryAt(g.row);
    if (!e) return;
    BOOL read = FALSE;
    const UINT value = GetDlgItemInt(g.dialog, kInsertPage, &read, FALSE);
    // An empty or unreadable field gives `read` as false and counts as out of range, just like 0
    // or 21.
    const bool inRange = read && value >= kInsertPageMin && value <= kInsertPageMax;
    // The up-down control follows a typed number. It writes its position back into the edit, so
    // only a different position is set: the edit's notice of that write then changes nothing. Out of
    // range it would write its limit over what was typed; the number is refused below.
    if (g.insertSpinning) g.insertSpinning = false;
    else if (inRange &&
             SendDlgItemMessageW(g.dialog, kInsertPageUpDown, UDM_GETPOS32, 0, 0) != static_cast<LRESULT>(value))
        SendDlgItemMessageW(g.dialog, kInsertPageUpDown, UDM_SETPOS32, 0, static_cast<LPARAM>(value));
    // Tested only after the up-down control has been brought into step, so that a number written
    // by the dialog moves it too but does not go on to change the entry.
    if (g.suppress) return;
    // The entry keeps its last valid number: after typing 25 over 5 the message appears and
    // nInsertSheets stays 5.
    if (!inRange) {
        Ui_MsgBoxNum(g.dialog, 1, 2, 54, MB_ICONWARNING, kInsertPageMin, kInsertPageMax);
        return;
    }
    e->nInsertSheets = static_cast<SHORT>(value);
    Edit().working = *e;
    SetRowTexts(g.row);
    ComputeTabs(true);
}

// Appends a default entry at the end of the list, wherever the selection is, and puts the caret in
// its page field. Each early return must clear g.adding again.
void AddEntry()
{
    g.adding = true;
    // No new entry while an existing one has no pages or the list does not pass the check; from
    // the start or end row the check is skipped.
    if (EntryAt(g.row) && !CheckedEntries(true)) {
        SetFocus(GetDlgItem(g.dialog, kPageNumber));
        g.adding = false;
        return;
    }
    InterSheetList* list = List();
    const int count = Count();
    if (!list || count >= MaxEntries()) {
        g.adding = false;
        return;
    }
    Renumber();
    // The array is replaced by one that is larger by one. With three entries, four are allocated,
    // the new one is pages[3] and it becomes row 4.
    auto* grown = static_cast<ISPerPage*>(GlobalAlloc(GPTR, sizeof(ISPerPage) * static_cast<size_t>(count + 1)));
    if (!grown) {
        g.adding = false;
        return;  // the list stays as it was
    }
    if (count > 0) std::memcpy(grown, list->pages, sizeof(ISPerPage) * static_cast<size_t>(count));
    // Freed only after the copy and after the allocation has succeeded. Pointers that EntryAt
    // returned earlier are invalid from here on.
    if (list->pages) GlobalFree(list->pages);
    grown[count] = Dlg_DefaultPerPageEntry();
    grown[count].nIndex = count + 1;
    list->pages = grown;
    list->pageCount = count + 1;
    // The rows are rebuilt first because the new entry needs a row before ComputeTabs can write
    // its text and SelectRowQuietly can select it.
    FillRows();
    ComputeTabs(true);
    SelectRowQuietly(count + 1);
    LoadRow(count + 1);
    SendDlgItemMessageW(g.dialog, kSettingLines, LB_SETCURSEL, 0, 0);
    RefreshEditArea();
    SetFocus(GetDlgItem(g.dialog, kPageNumber));
    g.adding = false;
}

void DeleteEntry()
{
    const ISPerPage* entry = EntryAt(g.row);
    if (!entry) return;
    // Asked first, as the dialogs' other Delete buttons ask, naming the entry by its pages.
    const std::u16string pages = Text(entry->szPageNumber, std::size(entry->szPageNumber));
    if (Ui_MsgBoxStr(g.dialog, 5, 6, kDeleteEntryQuestion, MB_YESNO | MB_ICONQUESTION, pages.c_str(), nullptr) != IDYES)
        return;
    Renumber();
    // Mdl_DeleteInterSheetPage counts entries from 0, hence row - 1. `entry` must not be used
    // after this call.
    Mdl_DeleteInterSheetPage(List(), g.row - 1);
    Renumber();
    FillRows();
    ComputeTabs(true);
    // The row number stays, so the next entry moves under the selection. Deleting row 2 of 4
    // selects the former entry 3; deleting the last of 3 gives min(3, 3), the end row.
    const int row = std::min(g.row, Count() + 1);
    SelectRowQuietly(row);
    LoadRow(row);
    RefreshEditArea();
    // The rules run after the new row has been loaded, and the controls are set again after them,
    // because removing an entry can change conflicts elsewhere in the list.
    Rules(0);
    CheckInsertBlank();
    EnableControls();
    Repaint();
    // The entry now selected was not checked when it slid into place, so it is checked here and
    // the focus goes to its page field if it fails.
    if (EntryAt(g.row) && !CheckedEntries(false)) SetFocus(GetDlgItem(g.dialog, kPageNumber));
}

void MoveEntry(int by)
{
    const int to = g.row + by;
    // Both rows must be entries, so the first cannot move up and the last cannot move down, and
    // the start and end rows stay where they are.
    if (!EntryAt(g.row) || !EntryAt(to)) return;
    if (!CheckedEntries(false)) {
        SetFocus(GetDlgItem(g.dialog, kPageNumber));
        return;
    }
    std::swap(List()->pages[g.row - 1], List()->pages[to - 1]);
    PerPageWorkSlot* a = Ui_PerPageWorkSlot(Edit().listShown, g.row - 1);
    PerPageWorkSlot* b = Ui_PerPageWorkSlot(Edit().listShown, to - 1);
    // The work slots are kept by position, and RowChanged later takes a corrected entry from the
    // slot of its row. They must therefore move with their entries.
    if (a && b && g.row - 1 < Ui_PerPageWorkSlotCount() && to - 1 < Ui_PerPageWorkSlotCount()) std::swap(*a, *b);
    // The swap carried the old nIndex values along, so they are set anew before anything is
    // computed from the order.
    Renumber();
    ComputeTabs(false);
    SetRowTexts(g.row);
    SetRowTexts(to);
    SelectRowQuietly(to);
    LoadRow(to);
    SendDlgItemMessageW(g.dialog, kSettingLines, LB_SETCURSEL, 0, 0);
    RefreshEditArea();
}

// Lists are numbered from 1 in the document and in the item data, but from 0 in the arrays. Also
// called after a rename and after a correction by the rules.
void FillListCombo()
{
    HWND combo = GetDlgItem(g.dialog, kListCombo);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    const LONG chosen = Document() ? Document()->CoverMFP.nPerPageList : 0;
    for (int i = 0; i < kInterSheetLists; ++i) {
        BYTE* item = Cst_PerPageListItem(i);
        std::u16string name = Edit().lists[i] ? Text(Edit().lists[i]->name, 17) : u"";
        // A list the user has not named shows the name of its own list record instead.
        if (name.empty() && item) {
            WCHAR shown[48] = {};
            Mdl_GetListRecordName(item, shown);
            name = Text(shown, 48);
        }
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), i + 1);
        if (i + 1 == chosen) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
}

// Switches the document to another list. The shown list must pass the full check first; otherwise
// the combo returns to the old number and the focus to the page field.
void ListChosen()
{
    OEMDEV* document = Document();
    if (!document) return;
    const LONG old = document->CoverMFP.nPerPageList;
    HWND combo = GetDlgItem(g.dialog, kListCombo);
    // Takes the list number counted from 1, while combo positions count from 0.
    auto reselect = [&](LONG number) { SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(number - 1), 0); };
    if (EntryAt(g.row) && !CheckedEntries(true)) {
        reselect(old);
        SetFocus(GetDlgItem(g.dialog, kPageNumber));
        return;
    }
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return;
    // The document is changed before the rules run, and set back below when they refuse.
    document->CoverMFP.nPerPageList =
        static_cast<BYTE>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    const int result = Rules(kListCombo);
    CheckInsertBlank();
    if (Cst_IsRefused(result)) {
        document->CoverMFP.nPerPageList = static_cast<BYTE>(old);
        reselect(old);
    }
    Cst_DispHint(g.dialog, g.context, kDialogNumber, 0);
    // The number is read back from the document and not taken from the combo, so after a refusal
    // it equals the old one and the rebuilding below is skipped.
    const LONG now = document->CoverMFP.nPerPageList;
    if (now != old) {
        // Still works on the old list, because listShown changes only in the next step.
        Renumber();
        // List 2 of the document is index 1 here; a document value of 0 is clamped to the first
        // list.
        Edit().listShown = std::clamp<LONG>(now - 1, 0, kInterSheetLists - 1);
        ComputeTabs(false);
        FillRows();
        SelectRowQuietly(0);
        LoadRow(0);
        SendDlgItemMessageW(g.dialog, kSettingLines, LB_SETCURSEL, 0, 0);
        FillValues();
        FillTabPositions();
        Es_MarkSettingsUntitled(g.dialog, document);
    }
    EnableControls();
}

// The index paper dialog may change the tab counts: tab entries then continue from the previous tab.
void IndexPaperSettings()
{
    // The sub-dialog receives only the page context, so the working copies are published in its
    // work area before it opens.
    Dlg_PublishPerPageCopies(Mdl_GetPageWorkArea(g.context));
    InterSheetList* list = List();
    if (!list) return;
    const LONG before1 = list->tab1.nNumberOfTab, before2 = list->tab2.nNumberOfTab;
    if (TabRule() == 2)
        MyDialogBox(Ui_DialogLibrary(), g.dialog, 209, Dlg_TabPaperDlgProc, reinterpret_cast<LPARAM>(g.context));
    else if (TabRule() == 1)
        MyDialogBox(Ui_DialogLibrary(), g.dialog, 140, Dlg_TabPaperDlgProc, reinterpret_cast<LPARAM>(g.context));
    FillTabPositions();
    // Fetched again after the dialog instead of trusting the pointer from before it.
    list = List();
    if (list && (list->tab1.nNumberOfTab != before1 || list->tab2.nNumberOfTab != before2)) {
        // Position 0 takes the place of each fixed position, because a number chosen for the old
        // tab count may not exist in the new one.
        for (int row = 1; row <= Count(); ++row)
            if (EntryAt(row)->fgUseTabPaper != 0) EntryAt(row)->nTabPos = 0;
        // The edit buffer must follow, or the next write of the buffer would restore the old
        // position in the entry.
        if (EntryAt(g.row)) Edit().working.nTabPos = EntryAt(g.row)->nTabPos;
        ComputeTabs(true);
        FillTabPositions();
    }
    Repaint();
}

// Publishes the working copies, runs the sub-dialog and then refreshes what it can have changed.
// For the caption detail dialog nothing is done here; its caller copies the result.
void SubDialog(int templateId, DLGPROC procedure)
{
    Dlg_PublishPerPageCopies(Mdl_GetPageWorkArea(g.context));
    const INT_PTR result =
        MyDialogBox(Ui_DialogLibrary(), g.dialog, templateId, procedure, reinterpret_cast<LPARAM>(g.context));
    // New names matter only after OK. After the punch and staple dialogs the rules run whatever
    // the result was.
    if (templateId == 138 && result == IDOK) {
        FillListCombo();
    } else if (templateId == 139 || templateId == 153) {
        Rules(0);
        CheckInsertBlank();
        Cst_DispHint(g.dialog, g.context, kDialogNumber, 0);
        Repaint();
    }
}

// Returns TRUE without EndDialog when a check fails, which keeps the dialog open. The commit comes
// before EndDialog because WM_DESTROY closes the working copies.
BOOL Ok()
{
    if (!Ui_CheckEditOnLeave(g.dialog, g.context, kPageNumber, 0, 0, 0, PageTextLimit()) ||
        !Ui_CheckEditOnLeave(g.dialog, g.context, kCaption, 0, 0, 0, 300))
        return TRUE;
    if (EntryAt(g.row) && !CheckedEntries(true)) {
        SetFocus(GetDlgItem(g.dialog, kPageNumber));
        return TRUE;
    }
    Dlg_CommitPerPageCopies(Mdl_GetPageWorkArea(g.context));
    EndDialog(g.dialog, IDOK);
    return TRUE;
}

// Also the answer to WM_CLOSE, so closing the window discards as the button does. The discard
// needs the copies and therefore comes before the dialog is destroyed.
BOOL Cancel()
{
    Dlg_DiscardPerPageCopies(Mdl_GetPageWorkArea(g.context), Document());
    EndDialog(g.dialog, IDCANCEL);
    return TRUE;
}

// Help: the text-fit check of the dialog's texts while it is switched on, else the dialog's topic.
void Help()
{
    // A non-zero mode turns the help button into the text-fit check, and no help topic opens then.
    const int report = Ui_GetClipTestMode(Mdl_GetPrinterHandle(g.context));
    if (!report) {
        Mdl_ShowHelp(g.dialog, HELP_CONTEXT, 3201);
        return;
    }
    static constexpr struct {
        int id, kind;
    } kChecked[] = {
        {1087, kFitStatic},     {1095, kFitButton},  {1612, kFitButton}, {1105, kFitButton}, {1102, kFitButton},
        {1098, kFitButton},     {1139, kFitOther},   {1613, kFitStatic}, {1284, kFitStatic}, {2234, kFitOther},
        {1616, kFitStatic},     {1109, kFitButton},  {1107, kFitButton}, {1100, kFitButton}, {1674, kFitStatic},
        {1618, kFitStatic},     {1620, kFitButton},  {2299, kFitStatic}, {2302, kFitStatic}, {IDOK, kFitButton},
        {IDCANCEL, kFitButton}, {kHelp, kFitButton},
    };
    Ui_ClipTestBanner(u"Per Page Settings - Edit List Dialog", 1);
    for (const auto& c : kChecked) Ui_ClipTestControl(g.dialog, c.id, c.kind, report);
    Ui_ClipTestBanner(u"Per Page Settings - Edit List Dialog", 0);
}

BOOL Command(WORD id, WORD code)
{
    // The first group reacts to the id alone, the second one further down needs the notification
    // code to tell a finished change from the control's other notices.
    switch (id) {
    case IDOK: return Ok();
    case IDCANCEL: return Cancel();
    case kHelp: Help(); return TRUE;
    case kListName: SubDialog(138, Dlg_ListNameDlgProc); return TRUE;
    case kPunch: SubDialog(139, Dlg_PunchSettingDlgProc); return TRUE;
    case kStaple: SubDialog(153, Dlg_StapleSettingDlgProc); return TRUE;
    case kDelete: DeleteEntry(); return TRUE;
    case kAdd: AddEntry(); return TRUE;
    case kUp: MoveEntry(-1); return TRUE;
    case kDown: MoveEntry(1); return TRUE;
    case kIndexPaper: IndexPaperSettings(); return TRUE;
    case kCaptionDetail: {
        // The sub-dialog edits the entry in the list, so afterwards the caption part is copied
        // from the entry into the edit buffer; otherwise the next write of the buffer would undo
        // it.
        SubDialog(141, Dlg_CaptionDetailDlgProc);
        if (const ISPerPage* e = EntryAt(g.row)) {
            // The caption's fields, from the text to the real tab position.
            const size_t from = offsetof(ISPerPage, szTabText), to = offsetof(ISPerPage, nIndex);
            // Copies the bytes from szTabText up to but not including nIndex. This relies on the
            // order of the members in ISPerPage: a field moved into or out of that span changes
            // what is copied.
            std::memcpy(reinterpret_cast<BYTE*>(&Edit().working) + from, reinterpret_cast<const BYTE*>(e) + from,
                        to - from);
        }
        return TRUE;
    }
    default: break;
    }
    switch (id) {
    case kSettingLines:
        if (code == LBN_SELCHANGE && !g.suppress) {
            FillValues();
            EnableControls();
        }
        return TRUE;
    case kListCombo:
        // CBN_SELENDOK comes when a choice is accepted, so moving through an open list and then
        // leaving it with Esc changes nothing. The other two combos do the same.
        if (code == CBN_SELENDOK) ListChosen();
        return TRUE;
    case kValues:
        if (code == CBN_SELENDOK) ValueChosen();
        return TRUE;
    case kTabPosition:
        if (code == CBN_SELENDOK) TabPositionChosen();
        return TRUE;
    case kPageNumber:
        if (code == EN_CHANGE) PageTextTyped();
        // The rules run once the field is left and not for every typed character, so a half-typed
        // range does not set them off.
        if (code == EN_KILLFOCUS) {
            Rules(kPageNumber);
            CheckInsertBlank();
        }
        return TRUE;
    case kCaption:
        if (code == EN_CHANGE) CaptionTyped();
        return TRUE;
    case kInsertPage:
        if (code == EN_CHANGE) InsertPageTyped();
        return TRUE;
    default: return FALSE;
    }
}

// ---- Selecting a row ----

// An answer of the list view's notices: TRUE keeps the selection where it was.
LRESULT RowChanging(const NMLISTVIEW& change)
{
    // Only a row going from unselected to selected is of interest; focus changes, deselection and
    // the dialog's own moves pass freely.
    if (g.placing || !(change.uNewState & LVIS_SELECTED) || (change.uOldState & LVIS_SELECTED)) return FALSE;
    if (change.iItem == g.row) return FALSE;
    if (g.refuseNext) {
        g.refuseNext = false;
        return TRUE;
    }
    // The row being left is checked before the view moves on. A refusal keeps the selection, and
    // the focus goes to the page field that needs correcting.
    if (EntryAt(g.row) && !CheckedEntries(false)) {
        SetFocus(GetDlgItem(g.dialog, kPageNumber));
        if (g.keyboard) g.keyboard = false;
        return TRUE;
    }
    return FALSE;
}

void RowChanged(const NMLISTVIEW& change)
{
    if (g.placing || !(change.uNewState & LVIS_SELECTED) || (change.uOldState & LVIS_SELECTED)) return;
    const int row = change.iItem;
    // Comes first because the rules and the answers below work on the row in the edit buffer.
    LoadRow(row);
    if (EntryAt(row) && !g.selecting && !g.adding) {
        g.selecting = true;
        const int result = Rules(kListView);
        CheckInsertBlank();
        // With this answer the rules have left a corrected version of the entry in the row's work
        // slot.
        if (result == kConstraintEntryYes) {
            PerPageWorkSlot* slot =
                row - 1 < Ui_PerPageWorkSlotCount() ? Ui_PerPageWorkSlot(Edit().listShown, row - 1) : nullptr;
            // The handle is locked only while the entry is copied out; without a handle or when
            // the lock fails the entry stays as it was.
            if (slot && slot->pageEntry)
                if (const auto* corrected = static_cast<const ISPerPage*>(GlobalLock(slot->pageEntry))) {
                    *EntryAt(row) = *corrected;
                    GlobalUnlock(slot->pageEntry);
                }
            Edit().working = *EntryAt(row);
            // The list's mark stands for a conflict in any of its entries, so it is cleared only
            // when none is left after the correction.
            bool conflicts = false;
            for (int r = 1; r <= Count(); ++r) conflicts |= EntryAt(r)->fgConflict != 0;
            if (!conflicts) ClearListMark();
            FillListCombo();
            SetRowTexts(row);
            FillLines();
            ShowEditArea();
            // A second run, because the first one judged the entry before it was corrected.
            Rules(kListView);
            CheckInsertBlank();
        } else if (result == kConstraintEntryNo) {
            // Only the field is emptied. With the flag set, PageTextTyped does not carry the empty
            // text into the entry.
            g.suppress = true;
            SetDlgItemTextW(g.dialog, kPageNumber, u"");
            g.suppress = false;
            FillLines();
            SendDlgItemMessageW(g.dialog, kSettingLines, LB_SETCURSEL, 0, 0);
        }
        g.selecting = false;
    }
    // Runs for every row, also when the rules were skipped, because LoadRow does not fill the
    // combos or set the enabled states.
    RefreshEditArea();
}

// The list view's own procedure while the dialog runs (one dialog at a time).
WNDPROC g_viewProc = nullptr;

LRESULT CALLBACK ViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Kept in a local because WM_NCDESTROY clears the global before the message is passed on.
    const WNDPROC original = g_viewProc;
    // The rows are drawn across the whole client width: a part of a row to repaint is the row.
    if (message == WM_PAINT) Dlg_InvalidateWholeRows(view);
    if (message == WM_KEYDOWN) g.keyboard = true;
    if (message == WM_KEYUP) g.keyboard = false;
    // The last message a window gets: the previous procedure is put back and then still receives
    // this message through the local copy.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        g_viewProc = nullptr;
    }
    return original ? CallWindowProcW(original, view, message, wParam, lParam)
                    : DefWindowProcW(view, message, wParam, lParam);
}

// ---- Start and drawing ----

BOOL Init(HWND dialog, PageContext* context)
{
    // Clears everything a previous run left, before View() or Document() use the new handles.
    g = DialogState{};
    g.dialog = dialog;
    g.context = context;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Ui_ShowDialogTexts(dialog, "Dlg_PerPageSetting");
    HWND view = View();
    if (WNDPROC previous = Ui_SubclassWindow(view, ViewProc)) g_viewProc = previous;
    Ui_LimitEditText(dialog, nullptr, kPageNumber, PageTextLimit());
    Ui_LimitEditText(dialog, nullptr, kCaption, 300);
    SetLinesTabStop();
    OEMDEV* document = Document();
    // Opens the working copies. List(), Count() and all that build on them describe this dialog's
    // data only from here on, so the filling of the controls comes after it.
    Dlg_OpenPerPageCopies(Mdl_GetPageWorkArea(context), document, NoEntryPaperText().c_str());
    // Before FillRows, whose tab position cells read the computed numbers; false because there are
    // no rows to update yet.
    ComputeTabs(false);
    BuildColumns();
    FillRows();
    SelectRowQuietly(0);
    LoadRow(0);
    FillListCombo();
    SendDlgItemMessageW(dialog, kSettingLines, LB_SETCURSEL, 0, 0);
    FillValues();
    FillTabPositions();
    Cst_CreateStopIconTooltips(dialog);
    g.tooltip = Cst_CreateTooltipWindow(dialog);
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    // The marks sit in the staple records and not in the dialog, so they are cleared before the
    // first run of the rules, which may set them again.
    if (void* staples = ValuesOf(3))
        for (int i = 0; i < Mdl_ListCount(staples); ++i)
            Cst_SetItemMark(static_cast<BYTE*>(Mdl_ListRecordAt(staples, i)), 0);
    Rules(0);
    CheckInsertBlank();
    Cst_DispHint(dialog, context, kDialogNumber, 0);
    // Two digits are enough for the maximum of 20.
    SendDlgItemMessageW(dialog, kInsertPage, EM_LIMITTEXT, 2, 0);
    // The buddy is set before base and range, so that the control already writes to the insert
    // page field when its position is first set.
    SendDlgItemMessageW(dialog, kInsertPageUpDown, UDM_SETBUDDY,
                        reinterpret_cast<WPARAM>(GetDlgItem(dialog, kInsertPage)), 0);
    SendDlgItemMessageW(dialog, kInsertPageUpDown, UDM_SETBASE, 10, 0);
    SendDlgItemMessageW(dialog, kInsertPageUpDown, UDM_SETRANGE32, kInsertPageMin, kInsertPageMax);
    ShowInsertPage();
    // Hides and also disables what the model does not have, since a control that is only hidden
    // can still be reached through its keyboard shortcut. EnableControls comes after it and
    // enables through Mdl_EnableIfVisible.
    auto hide = [&](std::initializer_list<int> ids) {
        for (int id : ids) {
            ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
            EnableWindow(GetDlgItem(dialog, id), FALSE);
        }
    };
    if (!Has(&ModelRecord::PPS_TabPaper)) hide({1618, kCaption, kCaptionDetail});
    if (!Has(&ModelRecord::PPS_TabPosition)) hide({1674, kTabPosition});
    if (TabRule() != 1 && TabRule() != 2) hide({kIndexPaper});
    if (!Has(&ModelRecord::PPS_PunchSetting)) hide({kPunch});
    if (!Has(&ModelRecord::PPS_StapleSetting)) hide({kStaple});
    if (!Has(&ModelRecord::PPS_InsertPage)) hide({kInsertLabel, kInsertPage, kInsertPageUpDown, kInsertPageRange});
    EnableControls();
    return TRUE;
}

// The document's settings as the current entry prints its pages: its print sides, stapling and
// punching where it sets them.
OEMDEV EntryView(const OEMDEV& document, const ISPerPage& e)
{
    static constexpr BYTE kStapleModes[] = {1, 2, 3, 4, 3, 4, 5, 6, 7, 8};  // staple ids 257 to 266
    // A copy, so the preview can change settings without touching the document.
    OEMDEV view = document;
    if (e.nStaple == 0) {
        view.bStaple = 0;
    } else if (e.nStaple != 255) {
        view.bStaple = 1;
        // The table is indexed from id 257: id 261 gives entry 4, which is mode 3. An id outside
        // the range still turns stapling on but keeps the document's mode.
        if (e.nStaple >= 257 && e.nStaple <= 266) view.nStapleMode = kStapleModes[e.nStaple - 257];
    }
    // 255 leaves the document's setting in force, for punching as for stapling above; 0 turns it
    // off and anything else turns it on.
    if (e.nHolePunch != 255) view.bPunch = e.nHolePunch != 0 ? 1 : 0;
    // Only print types 1 and 2 are nDuplex values; with the others the document's print sides
    // stay.
    if (e.nPrintType == 1 || e.nPrintType == 2) view.nDuplex = static_cast<BYTE>(e.nPrintType);
    return view;
}

// Pictures of the image library the preview is made of: the background, repeated over the whole
// control, and the tab sheet of an entry that inserts a blank or inserter sheet or prints one, both
// over one mask.
constexpr WORD kPreviewBackground = 1012, kBlankTabSheet = 1015, kTabSheetMask = 1016, kPrintedTabSheet = 1019;
// Where the tab is drawn to scale within the tab-sheet picture.
constexpr RECT kTabInSheet = {105, 3, 186, 160};

// The preview of control 1235, composed off-screen and copied to the control at once: a tab
// entry's tab sheet with its tab to scale, or the paper picture of the document as the current
// row prints it, over the background picture; its texts in white over them.
void DrawPreview(const DRAWITEMSTRUCT* item)
{
    const ItemCanvas canvas(item);
    HDC dc = canvas.dc();
    if (!dc) return;
    const int width = canvas.width(), height = canvas.height();
    const RECT r = {0, 0, width, height};
    Dlg_TileLibraryPicture(dc, r, kPreviewBackground);
    const OEMDEV* document = Document();
    const ISPerPage* e = EntryAt(g.row);
    const ISPerPage& w = Edit().working;
    const UiTextSettings& texts = Ui_TextSettings();
    std::vector<std::u16string> lines;
    // Decided by the edit buffer and not by the entry, so the picture follows the values being
    // edited.
    if (e && Count() > 0 && w.fgUseTabPaper != 0) {
        const TabPaper tab = WorkingTabSet();
        // Null when the model has no such tab paper size; the shape is then drawn with a size of 0
        // by 0 and the paper's name is left out.
        const TabPaperSizeItem* paper =
            Model() ? Mdl_FindItemById(Model()->TabPaperPaperSizeTable, tab.nPaperSize) : nullptr;
        const WORD picture = w.nPrintType == 0 || w.nPrintType == 4 ? kBlankTabSheet : kPrintedTabSheet;
        const SIZE size = Dlg_LibraryPictureSize(picture);
        // Centred across, and down with a shift that leaves room for the text lines: in a height
        // of 240 a picture of 180 starts at (240 - 180 - 8) / 2 + 24 = 50.
        const int x = (width - size.cx) / 2, y = (height - size.cy - 8) / 2 + 24;
        Dlg_DrawLibraryPicture(dc, x, y, picture, kTabSheetMask);
        RECT area = {x + kTabInSheet.left, y + kTabInSheet.top, x + kTabInSheet.right, y + kTabInSheet.bottom};
        Dlg_DrawTabShape(dc, g.context, &w, &tab, &area, paper ? SIZE{paper->layout[0], paper->layout[1]} : SIZE{0, 0});
        lines.push_back(Text(texts.perPagePageNumber, 48) + Text(w.szPageNumber, 33));
        if (paper) lines.push_back(Text(paper->name, kOptionNameChars));
        const LONG* numbers = Dlg_PerPageTabNumbers();
        // The computed number of the entry, not its stored position. Without one, only the label
        // is drawn.
        const LONG number = numbers && g.row >= 1 ? numbers[g.row - 1] : 0;
        std::u16string position = Text(texts.perPageTabPosition, 48);
        if (number >= 1) {
            char text[32];
            std::snprintf(text, sizeof text, "%ld/%ld", static_cast<long>(number), static_cast<long>(tab.nNumberOfTab));
            position += std::u16string(text, text + std::strlen(text));
        }
        lines.push_back(position);
    } else if (document) {
        // For an entry the document is shown with the entry's own settings laid over it; the start
        // and end rows show it as it is.
        const OEMDEV view = e ? EntryView(*document, w) : *document;
        const int full = e && (w.nPrintType == 0 || w.nPrintType == 4) ? 0 : 1;
        Ui_DrawPaperPreview(&view, dc, &r, g.context, full);
        // The start and end rows show the document's print type, as their line in the list does.
        lines.push_back(e ? Text(texts.perPagePageNumber, 48) + Text(w.szPageNumber, 33)
                          : Text(texts.perPagePrintType, 48) + DocumentCellText(kPrintTypeKind));
    }
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfWeight = 700;
    // Nine points in pixels, rounded: at 96 dots per inch (864 + 36) / 72 = 12. The minus sign
    // makes it the character height without the internal leading.
    font.lfHeight = -(9 * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72;
    HFONT bold = CreateFontIndirectW(&font);
    HGDIOBJ old = bold ? SelectObject(dc, bold) : nullptr;
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF color = SetTextColor(dc, RGB(255, 255, 255));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    LONG y = 5;
    for (size_t i = 0; i < lines.size(); ++i) {
        TextOutW(dc, 5, y, lines[i].c_str(), static_cast<int>(lines[i].size()));
        // The first line is followed by 5 extra pixels: with a text height of 15, the lines start
        // at 5, 25 and 40.
        y += metrics.tmHeight + (i == 0 ? 5 : 0);
    }
    SetTextColor(dc, color);
    SetBkMode(dc, mode);
    // The old font goes back before the bold one is deleted, since a font must not be deleted
    // while it is selected.
    if (old) SelectObject(dc, old);
    if (bold) DeleteObject(bold);
}

// The return value tells the dialog manager whether the item was drawn. Controls not named here
// are offered to the stop and info icon drawing.
BOOL DrawItem(const DRAWITEMSTRUCT* item)
{
    switch (item->CtlID) {
    case kPreview: DrawPreview(item); return TRUE;
    case kListView: DrawRow(item); return TRUE;
    case kHintIcon: Cst_DrawHintIcon(item); return TRUE;
    case kListCombo:
    case kValues:
    case kTabPosition: {
        // Entry paper items carry another record type, so they must not reach the code below,
        // which reads the item data as a value-list record.
        if (item->CtlID == kValues && Ui_PerPageSettingKind() == kNoEntryPaperKind)
            return Prn_DrawEntryPaperItem(g.dialog, item);
        // The combo has no current item, so there is no text to fetch.
        if (item->itemID == static_cast<UINT>(-1)) return TRUE;
        Ui_FillItemBackground(item);
        WCHAR text[kMessageBoxChars] = {};
        SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
        int icon = 0;
        if (item->CtlID == kListCombo) {
            // The item data is the list number counted from 1, as FillListCombo stores it, hence
            // the - 1.
            const BYTE* row = Cst_PerPageListItem(static_cast<int>(item->itemData) - 1);
            icon = row && Cst_ItemMark(row) ? 32516 : 0;
        } else if (item->CtlID == kValues && item->itemData && item->itemData != static_cast<ULONG_PTR>(CB_ERR)) {
            // Null and CB_ERR are excluded by the condition above, because the mark is read
            // through this pointer.
            icon = Cst_ItemMark(reinterpret_cast<const BYTE*>(item->itemData)) ? 32515 : 0;
        }
        Mdl_DrawIconTextItem(item, icon, text);
        if ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem) Ui_DrawItemFocus(item);
        return TRUE;
    }
    default:
        return Cst_ReqDrawStopInfoIcon(g.dialog, static_cast<int>(item->CtlID), item, Cst_StopIcons()) ? TRUE : FALSE;
    }
}

}  // namespace

// The device hook sees each message first and ends the handling when it takes one. After that come
// the common handling and then the dialog's own cases.
INT_PTR CALLBACK Dlg_PerPageSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kDialogNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    // Turns away messages that arrive before Init has stored the handle or after WM_DESTROY has
    // cleared it, when the state in `g` belongs to no window.
    if (message != WM_INITDIALOG && dialog != g.dialog) return FALSE;
    switch (message) {
    case WM_INITDIALOG: return Init(dialog, reinterpret_cast<PageContext*>(lParam));
    case WM_DESTROY:
        if (g.images) {
            // The view is detached from the image list before the list is destroyed, since the
            // window still exists at this point.
            SendMessageW(View(), LVM_SETIMAGELIST, LVSIL_SMALL, 0);
            ImageList_Destroy(g.images);
        }
        Dlg_ClosePerPageCopies();
        if (g.tooltip && IsWindow(g.tooltip)) DestroyWindow(g.tooltip);
        // Reset because this value is kept outside the dialog's own state and would otherwise
        // outlive it.
        Ui_PerPageSettingKind() = 0;
        // Last, because View() and the clean-up above still need the handles in `g`.
        g = DialogState{};
        return FALSE;
    case WM_DRAWITEM: return DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!measure || (measure->CtlID != kListCombo && measure->CtlID != kValues && measure->CtlID != kTabPosition))
            return FALSE;
        measure->itemHeight = 16;
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->code == UDN_DELTAPOS && header->idFrom == static_cast<UINT_PTR>(kInsertPageUpDown)) {
            // Announces that the next change of the insert page field comes from the control
            // itself. InsertPageTyped clears the flag and does not set the position back into the
            // control.
            g.insertSpinning = true;
            return Dlg_ApplyUpDownDelta(dialog, g.context, reinterpret_cast<const NMUPDOWN*>(lParam));
        }
        if (!header || header->idFrom != static_cast<UINT_PTR>(kListView)) return FALSE;
        // Only the common header is certain for all notices of the list view; the other members
        // are read just for the two item-change codes, which do send an NMLISTVIEW.
        const auto& change = *reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (header->code == LVN_ITEMCHANGING) {
            const LRESULT refuse = RowChanging(change);
            // A dialog procedure's return value only says that the message was handled. The answer
            // that refuses the new selection has to go through DWLP_MSGRESULT, followed by TRUE.
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, refuse);
            return TRUE;
        }
        if (header->code == LVN_ITEMCHANGED) RowChanged(change);
        return TRUE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_CLOSE: return Cancel();
    case WM_COMMAND: return Command(LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}
