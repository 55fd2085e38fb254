// The parts the paper media dialogs share: media combos, the tray list and its rows, the row
// guard, "DevStatus Copy" and the whole-row paint of the list views.
#include "detail/paper_media_common.h"

#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "cst/cst_display.h"
#include "cst/cst_stop_texts.h"
#include "dialog_helpers.h"
#include "model/device_options.h"
#include "model/media_lists.h"
#include "model/sheet_helpers.h"
#include "papers/tray_media_list.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace paper_media {
namespace {

// Builds the tray list and the media combos and shows the sheet's PTInfo entries in them.
// BuildTrayList adds the columns and a row per tray and lets RefreshRow fill the cells;
// DevStatusCopy takes media read from the device into the entries and refreshes the rows the same
// way. Rows follow the model's tray table without the automatic tray, up to ten, so the functions
// that walk the table must skip and count alike. Subclass routes a list through
// Dlg_ListViewPaintProc and keeps its former procedure in a shared map until Unsubclass.
struct Column {
    const char* key;
    const char16_t* title;
    int percent;
};
// The tray list's columns in order; the tray column is 20 % plus 20 pixels.
const Column kColumns[] = {{"MediaTypeList_Tray", u"Tray", 20},
                           {"MediaTypeList_Type", u"Type", 25},
                           {"MediaTypeList_Weight", u"Weight", 20},
                           {"MediaTypeList_Color", u"Color", 15},
                           {"MediaTypeList_Hole", u"Hole", 10}};
// The combos with their column key.
const std::pair<int, const char*> kComboColumns[] = {{kTypeCombo, "MediaTypeList_Type"},
                                                     {kWeightCombo, "MediaTypeList_Weight"},
                                                     {kColorCombo, "MediaTypeList_Color"},
                                                     {kPunchCombo, "MediaTypeList_Hole"}};
// Stands in the order of kComboColumns, because ShowCombos uses one index for both tables.
const std::pair<int, int> kPairs[] = {
    {kTypeLabel, kTypeCombo}, {kWeightLabel, kWeightCombo}, {kColorLabel, kColorCombo}, {kPunchLabel, kPunchCombo}};

// A non-empty title from the table wins; the built-in one serves when the table, the key or its
// title is missing. An empty key ends the table.
std::u16string ColumnTitle(const Column& column)
{
    const ColumnTitleRow* rows = Ui_ColumnTitles(ColumnTable::MediaList);
    for (int i = 0; rows && rows[i].key[0]; ++i)
        if (std::strcmp(rows[i].key, column.key) == 0 && rows[i].title[0])
            return std::u16string(wstr::View(rows[i].title));
    return column.title;
}

// The item data is the address of the table's own entry, so the table has to live as long as the
// combo's items. An empty key ends it.
template <typename Item>
void AddItems(HWND dialog, int combo, Item* table)
{
    // Emptied first, so that a second fill does not double the entries.
    SendDlgItemMessageW(dialog, combo, CB_RESETCONTENT, 0, 0);
    for (Item* item = table; item && item->key[0]; ++item) {
        // The returned index is used because a sorted combo may insert elsewhere than at the end.
        // A failed insert returns a negative value and gets no data.
        const LRESULT at = SendDlgItemMessageW(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->name));
        if (at >= 0)
            SendDlgItemMessageW(dialog, combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(item));
    }
    Ui_FitDroppedWidth(GetDlgItem(dialog, combo));
}

// An id that is not in the table gives an empty text, and the cell is then blank.
template <typename Item>
std::u16string NameIn(const Item* table, LONG id)
{
    for (const Item* item = table; item && item->key[0]; ++item)
        if (item->id == id) return std::u16string(wstr::View(item->name));
    return {};
}

void SetCell(HWND list, int row, int cell, const std::u16string& text)
{
    // LVITEMW wants a writable text pointer, so the constant text is copied first.
    std::u16string copy = text;
    LVITEMW item{};
    item.iSubItem = cell;
    item.pszText = copy.data();
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// A key field of 32 bytes, also when it was stored without its terminator.
std::string_view KeyOf(const char (&key)[32]) { return std::string_view(key, strnlen(key, sizeof key)); }

// Subclass adds an entry, Unsubclass removes it, and the paint procedure looks up here where to
// pass its messages on.
std::map<HWND, WNDPROC>& PreviousProcedures()
{
    static std::map<HWND, WNDPROC> procedures;
    return procedures;
}

// The tray list's columns widened to their entries (the list scrolls sideways): the tray's name
// stands 20 pixels right of its label's place (the warning picture), the media cells 3 pixels in,
// and a gap keeps each entry apart from the next column's.
void FitTrayColumns(HWND list)
{
    constexpr int kGap = 4;
    // LVM_GETITEMRECT reads the wanted part of the item from the left member, so it is set before
    // the call. Row 0 serves as the measure; in an empty list the call fails and the widths stay
    // as they are.
    RECT bounds{LVIR_BOUNDS, 0, 0, 0}, label{LVIR_LABEL, 0, 0, 0};
    if (!SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&bounds)) ||
        !SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&label)))
        return;
    // If the label starts 20 pixels into the row, the tray column's allowance is 20 + 16 + 4 + 4 =
    // 44 pixels, and that of a media column is 3 + 4 = 7.
    const int name = static_cast<int>(label.left - bounds.left) + 16 + 4 + kGap, cell = 3 + kGap;
    const int around[] = {name, cell, cell, cell, cell};
    Dlg_WidenColumnsToEntries(list, around, 5);
}

}  // namespace

void FillCombos(HWND dialog, PageContext* context)
{
    const ModelRecord* model = Ui_Model();
    if (!model) return;
    AddItems(dialog, kTypeCombo, model->MediaTypeTable);
    Dlg_FillWeightCombo(dialog, context);
    AddItems(dialog, kColorCombo, model->MediaColorTable);
    AddItems(dialog, kPunchCombo, model->MediaPrePunchedTable);
}

// A column that is not editable hides its label and combo, while locked leaves them visible but
// greyed. The list extraDisabled may be null, ends with 0 and counts only when the user may not
// change the settings.
void ShowCombos(HWND dialog, PageContext* context, bool locked, const int* extraDisabled)
{
    for (size_t i = 0; i < 4; ++i) {
        const bool editable = Dlg_IsMediaColumnEditable(kComboColumns[i].second) != FALSE;
        for (int id : {kPairs[i].first, kPairs[i].second}) {
            HWND control = GetDlgItem(dialog, id);
            if (!control) continue;
            ShowWindow(control, editable ? SW_SHOW : SW_HIDE);
            EnableWindow(control, editable && !locked);
        }
    }
    // Comes after the loop, which may have enabled the controls.
    if (Mdl_CanChangeDocSettings(context)) return;
    for (const auto& pair : kPairs)
        for (int id : {pair.first, pair.second}) EnableWindow(GetDlgItem(dialog, id), FALSE);
    for (const int* id = extraDisabled; id && *id; ++id) EnableWindow(GetDlgItem(dialog, *id), FALSE);
}

void SelectTrayCombos(HWND dialog, PageContext* context)
{
    Dlg_SelectTrayMediaTypeCombo(dialog, context);
    Dlg_SelectTrayWeightCombo(dialog, context);
    Dlg_SelectTrayColorCombo(dialog, context);
    Dlg_SelectTrayPunchCombo(dialog, context);
}

void SelectAutoCombos(HWND dialog, PageContext* context)
{
    Dlg_SelectAutoMediaTypeCombo(dialog, context);
    Dlg_SelectAutoWeightCombo(dialog, context);
    Dlg_SelectAutoColorCombo(dialog, context);
    Dlg_SelectAutoPunchCombo(dialog, context);
}

void StoreTrayCombo(HWND dialog, PageContext* context, int combo)
{
    switch (combo) {
    case kTypeCombo: Dlg_StoreTrayMediaType(dialog, context); break;
    case kWeightCombo: Dlg_StoreTrayWeight(dialog, context); break;
    case kColorCombo: Dlg_StoreTrayColor(dialog, context); break;
    case kPunchCombo: Dlg_StoreTrayPunch(dialog, context); break;
    default: break;
    }
}

void DrawComboItem(const DRAWITEMSTRUCT* item)
{
    if (!item) return;
    WCHAR text[kOptionNameChars + 1] = {};
    // An itemID of -1 means that there is no item to draw, as in an empty combo, and the text
    // stays empty.
    if (item->itemID != static_cast<UINT>(-1)) {
        const LRESULT length = SendMessageW(item->hwndItem, CB_GETLBTEXTLEN, item->itemID, 0);
        // The length is asked first because CB_GETLBTEXT copies without a bound; a name longer
        // than the buffer is drawn as empty text.
        if (length >= 0 && length <= static_cast<LRESULT>(kOptionNameChars))
            SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    }
    // The item's record lends its head (the icon and whether it shows); the text is the combo's.
    OptionListItem row{};
    // The head is copied over the start of the row, which works as long as OptionListItem begins
    // with the same layout.
    const OptionRecordHead head = Dlg_ComboItemHead(static_cast<LRESULT>(item->itemData));
    std::memcpy(&row, &head, sizeof head);
    Ovl_DrawComboItem(item, &row, text);
}

// An id that is not one of the four combos reads as 0, which the caller cannot tell from a stored
// 0.
LONG FieldOf(const PTInfo& info, int combo)
{
    switch (combo) {
    case kTypeCombo: return info.nPaperType2;
    case kWeightCombo: return info.nPaperWeight;
    case kColorCombo: return info.nPaperColor;
    case kPunchCombo: return info.nPaperPrePunched;
    default: return 0;
    }
}

// Narrows the value to its field, SHORT for three of them and BYTE for the punch, so a -1 stored
// there reads back through FieldOf as 255.
void SetField(PTInfo& info, int combo, LONG value)
{
    switch (combo) {
    case kTypeCombo: info.nPaperType2 = static_cast<SHORT>(value); break;
    case kWeightCombo: info.nPaperWeight = static_cast<SHORT>(value); break;
    case kColorCombo: info.nPaperColor = static_cast<SHORT>(value); break;
    case kPunchCombo: info.nPaperPrePunched = static_cast<BYTE>(value); break;
    default: break;
    }
}

// Returns the number of rows added, or 0 without a list or model. Old rows are cleared but columns
// are not, so a second call on the same list would insert the columns again.
int BuildTrayList(HWND dialog, PageContext* context, bool unitWeights)
{
    HWND list = GetDlgItem(dialog, kTrayList);
    const ModelRecord* model = Ui_Model();
    if (!list || !model) return 0;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // Without HDS_BUTTONS the column headers no longer act as push buttons.
    if (header) SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) & ~static_cast<LONG>(HDS_BUTTONS));
    // Painting is off while rows and widths change and comes back on before the return; an early
    // return added in between would leave the list frozen.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    RECT client{};
    GetClientRect(list, &client);
    const int width = client.right - client.left;
    int inserted = 0;
    for (const Column& c : kColumns) {
        // The tray column goes in whatever this test says, and a media column left out takes no
        // number. Without the weight column, colour becomes sub-item 2, and RefreshRow counts its
        // cells in the same way.
        if (inserted > 0 && !Dlg_IsMediaColumnEditable(c.key)) continue;
        std::u16string title = ColumnTitle(c);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        // In a list 400 pixels wide the tray column gets 400 * 20 / 100 + 20 = 100 pixels, and the
        // type column 400 * 25 / 100 = 100.
        column.cx = width * c.percent / 100 + (inserted == 0 ? 20 : 0);
        column.pszText = title.data();
        column.iSubItem = inserted;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(inserted), reinterpret_cast<LPARAM>(&column));
        ++inserted;
    }
    if (HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK, 1, 0)) {
        ImageList_AddIcon(images, LoadIconW(nullptr, MAKEINTRESOURCEW(kOptionIcon)));
        SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    }
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    int rows = 0;
    // Ten is also the bound in RefreshRow, which ignores a row number of 10 or more.
    for (const InTrayItem* tray = model->InTrayTable; tray && tray->key[0] && rows < 10; ++tray) {
        if (tray->id == kAutoTrayId) continue;
        std::u16string name(wstr::View(tray->name));
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = rows;
        item.pszText = name.data();
        // TrayOfRow and ShowTrayRowTip read the tray's id back from here.
        item.lParam = tray->id;
        if (SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) < 0) continue;
        // Follows the insert, since a cell's text can be set only on a row that exists.
        RefreshRow(dialog, context, rows, unitWeights);
        ++rows;
    }
    // Runs after the loop, because the widths are fitted to the entries.
    FitTrayColumns(list);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    return rows;
}

void RefreshRow(HWND dialog, PageContext* context, int row, bool unitWeights)
{
    HWND list = GetDlgItem(dialog, kTrayList);
    const OEMDEV* s = Mdl_GetOEMDev(context);
    const ModelRecord* model = Ui_Model();
    if (!list || !s || !model || row < 0 || row >= 10) return;
    // The row number picks the entry directly, so PTInfoEach has to stand in the tray table's
    // order without the automatic tray.
    const PTInfo& info = s->PTInfoEach[row];
    // Counts the columns shown, not the kinds of media, and so matches the sub-item numbers given
    // out in BuildTrayList.
    int cell = 1;
    if (Dlg_IsMediaColumnEditable("MediaTypeList_Type"))
        SetCell(list, row, cell++, NameIn(model->MediaTypeTable, info.nPaperType2));
    if (Dlg_IsMediaColumnEditable("MediaTypeList_Weight")) {
        std::u16string text;
        for (const MediaWeightItem* w = model->MediaWeightTable; w && w->key[0]; ++w) {
            if (w->id != info.nPaperWeight) continue;
            // The unit text is used when it is asked for and there is one, otherwise the plain
            // name. A weight id missing from the table leaves the cell blank.
            const WCHAR* unitText = unitWeights ? Mdl_GetMediaWeightText(w, s->byWeightUnitDoc) : nullptr;
            text = std::u16string(wstr::View(unitText ? unitText : w->name));
            break;
        }
        SetCell(list, row, cell++, text);
    }
    if (Dlg_IsMediaColumnEditable("MediaTypeList_Color"))
        SetCell(list, row, cell++, NameIn(model->MediaColorTable, info.nPaperColor));
    if (Dlg_IsMediaColumnEditable("MediaTypeList_Hole"))
        SetCell(list, row, cell++, NameIn(model->MediaPrePunchedTable, info.nPaperPrePunched));
}

// Gives -1 for a negative row or one the list cannot answer for, so the result of SelectedRow can
// be passed in directly.
LONG TrayOfRow(HWND dialog, int row)
{
    if (row < 0) return -1;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendDlgItemMessageW(dialog, kTrayList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return -1;
    return static_cast<LONG>(item.lParam);
}

int SelectedRow(HWND dialog)
{
    // Starting at -1 includes the first row in the search; the result is -1 when nothing is
    // selected.
    return static_cast<int>(
        SendDlgItemMessageW(dialog, kTrayList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void SelectRow(HWND dialog, int row)
{
    // Lets the -1 of StartRow or SelectedRow pass without effect.
    if (row < 0) return;
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessageW(dialog, kTrayList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    SendDlgItemMessageW(dialog, kTrayList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// Finds the first unflagged tray at or after the default source, without wrapping round to the
// start. With the trays automatic, A, B (flagged) and C, source B gives row 2, and the automatic
// tray as source gives row 0. The result is -1 when the source is not in the table or no unflagged
// tray follows.
int StartRow(const OEMDEV& s)
{
    const ModelRecord* model = Ui_Model();
    if (!model) return -1;
    bool passed = false;  // the source's own tray was met
    int row = 0;
    for (const InTrayItem* tray = model->InTrayTable; tray && tray->key[0] && row < 10; ++tray) {
        const bool automatic = tray->id == kAutoTrayId;
        // Tested before the automatic tray is skipped, so that a source of kAutoTrayId opens the
        // search too.
        if (tray->id == s.nDefaultSource) passed = true;
        if (automatic) continue;
        if (passed && !tray->flagged) return row;
        ++row;
    }
    return -1;
}

// A key press ends the watch begun by Refused. The flag upKey stands until the next Change, unless
// another key overwrites it first.
void RowGuard::KeyDown(HWND dialog, const NMLVKEYDOWN* key)
{
    watching = false;
    upKey = key && key->wVKey == VK_UP && GetFocus() == GetDlgItem(dialog, kTrayList);
}

// The message is posted, not sent, so it is handled after the current one has returned.
void RowGuard::Refused(HWND dialog)
{
    watching = true;
    PostMessageW(dialog, kRowGuardSettled, 0, 0);
}

// Tells whether a row change has to be reported again, and uses up the state it reads: after
// Refused the first call gives true and the second false. A pending up key gives false and drops
// the watch as well.
bool RowGuard::Change()
{
    if (upKey) {
        upKey = false;
        watching = false;
        return false;
    }
    const bool reReport = watching;
    watching = false;
    return reReport;
}

bool DevStatusCopy(HWND dialog, PageContext* context, int rows, bool unitWeights)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const DevOption* device = Mdl_GetDevOption(context);
    const ModelRecord* model = Ui_Model();
    // The device is read last, once the pointers are known to be there; if that fails, no media
    // are copied and no row is refreshed.
    if (!s || !device || !model || !Prn_ReadTrayMedia(dialog, context)) return false;
    const bool type = Dlg_IsMediaColumnEditable("MediaTypeList_Type"),
               weight = Dlg_IsMediaColumnEditable("MediaTypeList_Weight");
    const bool color = Dlg_IsMediaColumnEditable("MediaTypeList_Color"),
               punch = Dlg_IsMediaColumnEditable("MediaTypeList_Hole");
    int row = 0;
    for (const InTrayItem* tray = model->InTrayTable; tray && tray->key[0] && row < rows; ++tray) {
        if (tray->id == kAutoTrayId) continue;
        // The slot loop has no break, so the last matching slot counts, while of the PTInfoEach
        // entries the first match is kept.
        const TrayMediaSetting* held = nullptr;
        for (const TrayMediaSetting& slot : device->TrayMedia)
            if (slot.trayKey[0] && wstr::EqualAsciiI(KeyOf(slot.trayKey), KeyOf(tray->key))) held = &slot;
        PTInfo* info = nullptr;
        for (PTInfo& entry : s->PTInfoEach)
            if (!info && wstr::EqualAsciiI(KeyOf(entry.szKey), KeyOf(tray->key))) info = &entry;
        if (held && info) {
            // A value of -1, or 255 for the punch, leaves the setting as it is, and so does a
            // column that is not editable.
            if (type && held->mediaTypeId != -1) info->nPaperType2 = held->mediaTypeId;
            if (weight && held->weightId != -1) info->nPaperWeight = held->weightId;
            if (color && held->colorId != -1) info->nPaperColor = held->colorId;
            if (punch && held->prePunchedId != 255) info->nPaperPrePunched = held->prePunchedId;
        }
        // Done for trays without a match too, which then show their unchanged values.
        RefreshRow(dialog, context, row, unitWeights);
        ++row;
    }
    return true;
}

void CopyAcquiredTrayMedia(PageContext* context)
{
    const BYTE* acquired = Mdl_GetAcquiredDevInfo(context);
    DevOption* device = Mdl_GetDevOption(context);
    if (!acquired || !device) return;
    LONG done = 0;
    // Copied out because the record comes as plain bytes, with no promise of alignment. When the
    // flag is 0 the device's tray media stay as they are.
    std::memcpy(&done, acquired, sizeof done);
    if (!done) return;
    // The acquired record: done flag, option count, every option slot, then the ten tray media.
    std::memcpy(device->TrayMedia, acquired + 8 + kDevOptionSlots * sizeof(LONG), sizeof device->TrayMedia);
}

void ShowTrayRowTip(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The cast to short keeps the sign: a point just left of the list can arrive as 0xFFFF and
    // must become -1, not 65535.
    const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    int row = -1;
    RECT place{};
    const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < rows && row < 0; ++r) {
        RECT bounds{LVIR_BOUNDS, 0, 0, 0};
        if (SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&bounds)) &&
            PtInRect(&bounds, at)) {
            row = r;
            place = bounds;
        }
    }
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // With no row under the mouse the list is not asked; a failed query likewise ends in no tray
    // and a hidden tip.
    const bool found = row >= 0 && SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    const ModelRecord* model = Ui_Model();
    const InTrayItem* tray =
        found && model ? Mdl_FindItemById(model->InTrayTable, static_cast<LONG>(item.lParam)) : nullptr;
    // Text is fetched for flagged trays alone; over other rows it stays empty and the tip is
    // hidden.
    const std::u16string text =
        tray && tray->flagged ? Cst_UnavailableOptionTip(GetParent(list), "InTray", tray->id) : std::u16string();
    if (text.empty()) return Cst_HideKeptTooltip(list);
    HWND tooltip = Cst_KeptTooltip(list);
    if (!tooltip) return;
    // One tool, over the row under the mouse with that row's text; the tip learns of the move
    // that brought it there.
    Cst_AddTooltipText(list, tooltip, text.c_str(), &place, static_cast<UINT_PTR>(row + 1));
    SendMessageW(tooltip, TTM_ACTIVATE, TRUE, 0);
    MSG move{list, message, wParam, lParam, 0, {}};
    SendMessageW(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
}

// A second call for the same list does nothing. Otherwise Dlg_ListViewPaintProc would be saved as
// its own predecessor and would call itself without end.
void Subclass(HWND dialog, int id)
{
    HWND list = GetDlgItem(dialog, id);
    if (!list || PreviousProcedures().count(list)) return;
    if (WNDPROC previous = Ui_SubclassWindow(list, Dlg_ListViewPaintProc)) PreviousProcedures()[list] = previous;
}

// Has to run while the list window still exists, as GetDlgItem looks it up. The old procedure is
// put back before the entry goes, so that messages do not fall to DefWindowProcW in between.
void Unsubclass(HWND dialog, int id)
{
    HWND list = GetDlgItem(dialog, id);
    auto found = PreviousProcedures().find(list);
    if (found == PreviousProcedures().end()) return;
    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second));
    PreviousProcedures().erase(found);
}

}  // namespace paper_media

LRESULT CALLBACK Dlg_ListViewPaintProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto found = paper_media::PreviousProcedures().find(list);
    // Without an entry there is no former procedure to pass the message to, so the default one
    // answers.
    if (found == paper_media::PreviousProcedures().end()) return DefWindowProcW(list, message, wParam, lParam);
    // Runs before the list's own painting, so that the rows marked here are drawn in the same
    // pass.
    if (message == WM_PAINT) Dlg_InvalidateWholeRows(list);
    // Subclass takes other lists as well, but the row tips need the tray ids that the tray list
    // holds.
    if (message == WM_MOUSEMOVE && GetDlgCtrlID(list) == paper_media::kTrayList)
        paper_media::ShowTrayRowTip(list, message, wParam, lParam);
    return CallWindowProcW(found->second, list, message, wParam, lParam);
}
