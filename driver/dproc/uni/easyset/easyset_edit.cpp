// The Edit Easy Set dialog (168): every set of the sheet in its display order, to rename, give an
// icon, comment or sharing, move, delete, give restore options, import from and export to Easy
// Set files, with a preview and a summary of the selected set. The dialog works on copies; only
// OK replaces the sheet's list and stores it. The sheet's settings are changed only for the
// preview and restored when the dialog ends.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "devmode/user_registry.h"
#include "dialog_helpers.h"
#include "easyset/easyset_edit.h"
#include "easyset/easyset_lists.h"
#include "easyset/easyset_selector.h"
#include "preview/preview.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_rights.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "text_format.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_edit_rules.h"
#include "ui/ui_modal.h"
#include "win/commctrl.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

constexpr int kDialogNumber = 168;
constexpr int kPreviewFrame = 1199, kPreview = 1235, kRemaining = 1918, kSets = 1907;
constexpr int kUp = 1908, kDown = 1909, kDelete = 1910, kImport = 1911, kExport = 1912, kImportStop = 1929;
constexpr int kNameLabel = 1900, kName = 1901, kIconOn = 1902, kIcon = 1903, kIconStop = 1927, kSharing = 1904;
constexpr int kCommentLabel = 1905, kComment = 1906, kOption = 1913, kToggle = 1914, kHelpButton = 9;
constexpr int kHintIcon = 1015, kHintText = 1016;
constexpr UINT kSelChangeMessage = 1792;
constexpr int kNameChars = 30, kCommentChars = 255;
constexpr int kSharedLimit = 30;
// clang-format off
const DWORD kEditHelpIds[] = {
    1917, 9650, 1918, 9660, 1907, 9650, 1908, 9670, 1909, 9680, 1910, 9690, 1911, 9700, 1912, 9710, 1900, 9720,
    1901, 9720, 1902, 9740, 1903, 9740, 1904, 9750, 1905, 9730, 1906, 9730, 1913, 9760, 1914, 9770, 1915, 9780,
    1199, static_cast<DWORD>(-1), 1235, static_cast<DWORD>(-1), 0, 0,
};
// clang-format on

struct DeleteItemNotice {
    UINT CtlType, CtlID, itemID;
    HWND hwndItem;
    ULONG_PTR itemData;
};

struct EditState {
    PageContext* context = nullptr;
    int selected = -1;
    HWND tooltip = nullptr;
    bool moving = false;  // an item is taken out and put back: its data stays
};
std::map<HWND, EditState>& States()
{
    static std::map<HWND, EditState> states;
    return states;
}
EditState* StateOf(HWND dialog)
{
    auto found = States().find(dialog);
    return found == States().end() ? nullptr : &found->second;
}

HWND List(HWND dialog) { return GetDlgItem(dialog, kSets); }
int Count(HWND dialog) { return static_cast<int>(SendMessageW(List(dialog), LB_GETCOUNT, 0, 0)); }
EditEasySetItem* ItemAt(HWND dialog, int index)
{
    if (index < 0 || index >= Count(dialog)) return nullptr;
    const LRESULT data = SendMessageW(List(dialog), LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    return data == LB_ERR ? nullptr : reinterpret_cast<EditEasySetItem*>(data);
}
EditEasySetItem* Selected(HWND dialog, const EditState& state) { return ItemAt(dialog, state.selected); }

void FreeItem(EditEasySetItem* item)
{
    if (!item) return;
    if (item->record) LocalFree(item->record);
    if (item->image) {
        Es_FreeSettingsImageLists(item->image);
        GlobalFree(item->image);
    }
    delete item->settings;
    delete item;
}

// A new item of a copy of `record`, with its own settings copy decoded for the summary.
EditEasySetItem* MakeItem(const PageContext* context, const EasySetRecord* record, bool wasCurrent)
{
    std::unique_ptr<EditEasySetItem> item(new (std::nothrow) EditEasySetItem{});
    if (!item) return nullptr;
    item->record = Es_CopyRecord(record);
    if (!item->record) return nullptr;
    item->wasCurrent = wasCurrent ? TRUE : FALSE;
    const OEMDEV* working = Mdl_GetOEMDev(context);
    item->settings = new (std::nothrow) OEMDEV(working ? *working : OEMDEV{});
    if (item->settings) item->image = Es_ReadSetForSummary(Mdl_GetPrinterHandle(context), item->record, item->settings);
    return item.release();
}

int AddItem(HWND dialog, EditEasySetItem* item)
{
    WCHAR name[32] = {};
    wstr::Copy(name, 32, wstr::View(item->record->header.name));
    const LRESULT index = SendMessageW(List(dialog), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (index < 0) return -1;
    SendMessageW(List(dialog), LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item));
    return static_cast<int>(index);
}

bool MayAdminister(const PageContext* context)
{
    WCHAR printer[MAX_PATH] = {};
    Mdl_GetPrinterName(Mdl_GetPrinterHandle(context), printer, MAX_PATH);
    return Ui_CanAdministerPrinter(printer) != FALSE;
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Enable(HWND dialog, int id, bool on) { Mdl_EnableIfVisible(GetDlgItem(dialog, id), on ? TRUE : FALSE); }
void Redraw(HWND dialog) { InvalidateRect(List(dialog), nullptr, TRUE); }
bool IsShared(const EasySetRecord* record) { return record->isDefault || !record->isPrivate; }

void CountItems(HWND dialog, int* shared, int* own)
{
    *shared = *own = 0;
    for (int i = 0; i < Count(dialog); ++i)
        if (const EditEasySetItem* item = ItemAt(dialog, i)) (IsShared(item->record) ? *shared : *own) += 1;
}

HWND Tooltip(HWND dialog)
{
    const EditState* state = StateOf(dialog);
    return state ? state->tooltip : nullptr;
}

void Constraints(HWND dialog, WORD control) { DoConstraints(0, dialog, Tooltip(dialog), control, -1); }

void MessageWithCaption(HWND dialog, int slot)
{
    WCHAR text[kMessageBoxChars] = {}, caption[260] = {};
    Ui_GetMessageStr(slot, text, kMessageBoxChars);
    if (!text[0]) return;
    GetWindowTextW(dialog, caption, 260);
    MessageBoxW(dialog, text, caption, MB_OK | MB_ICONWARNING);
}

// ---- Showing the selected set ----

bool Editable(const EasySetRecord* record, bool administrator)
{
    if (!record || record->header.defaultSet || record->isDefault) return false;
    return record->isPrivate || administrator;
}

void ShowSet(HWND dialog, const EditState& state)
{
    const EditEasySetItem* item = Selected(dialog, state);
    if (!item) return;
    const EasySetHeader& header = item->record->header;
    WCHAR name[32] = {}, comment[256] = {};
    wstr::Copy(name, 32, wstr::View(header.name));
    wstr::Copy(comment, 256, wstr::View(header.comment));
    SetDlgItemTextW(dialog, kName, name);
    SetDlgItemTextW(dialog, kComment, comment);
    CheckDlgButton(dialog, kIconOn, header.iconOn ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessageW(dialog, kIcon, CB_SETCURSEL, static_cast<WPARAM>(Es_IconComboIndex(header.iconNumber)), 0);
    CheckDlgButton(dialog, kSharing, item->record->isPrivate ? BST_UNCHECKED : BST_CHECKED);
}

void UpdateUp(HWND dialog, const EditState& state) { Enable(dialog, kUp, state.selected > 0); }
void UpdateDown(HWND dialog, const EditState& state)
{
    Enable(dialog, kDown, state.selected >= 0 && state.selected + 1 < Count(dialog));
}

void UpdateControls(HWND dialog, const EditState& state)
{
    const EditEasySetItem* item = Selected(dialog, state);
    const bool administrator = MayAdminister(state.context);
    const bool editable = item && Editable(item->record, administrator);
    for (int id : {kNameLabel, kName, kCommentLabel, kComment, kIconOn, kDelete, kOption}) Enable(dialog, id, editable);
    Enable(dialog, kIcon, editable && item->record->header.iconOn);
    int shared = 0, own = 0;
    CountItems(dialog, &shared, &own);
    const bool roomForKind = item && (item->record->isPrivate ? shared < kSharedLimit : own < kEasySetMaxPrivate);
    Enable(dialog, kSharing, editable && administrator && roomForKind);
    const bool named = GetWindowTextLengthW(GetDlgItem(dialog, kName)) > 0;
    Enable(dialog, kImport, named && own < kEasySetMaxPrivate);
    Enable(dialog, kExport, named && item && editable);
}

void ShowRemaining(HWND dialog, const EditState& state)
{
    int shared = 0, own = 0;
    CountItems(dialog, &shared, &own);
    const int left = MayAdminister(state.context) ? kEasySetMaxSets - shared - own : kEasySetMaxPrivate - own;
    const DlgDispStringRow* table = Ui_DlgTextTable("Dlg_EditEasySet");
    const int row = Es_FindTextRow(table, "EditEasy_Num");
    WCHAR text[128] = {};
    if (row >= 0) Txt_Format(text, 128, table[row].text, {TextFormatArg::Number(left)});
    SetDlgItemTextW(dialog, kRemaining, text);
}

void PreviewSet(HWND dialog, const EditState& state)
{
    const EditEasySetItem* item = Selected(dialog, state);
    if (!item) return;
    Es_ApplySetSettings(state.context, item->record, Mdl_GetOEMDev(state.context));
    InvalidateRect(GetDlgItem(dialog, kPreview), nullptr, TRUE);
}

void FillSummary(HWND dialog, const EditState& state)
{
    const EditEasySetItem* item = Selected(dialog, state);
    if (item && item->image) Es_EditDlgFillSummary(dialog, state.context, item->image);
}

void Hint(HWND dialog, const EditState& state) { Cst_DispHint(dialog, state.context, kDialogNumber, FALSE); }

void ShowAll(HWND dialog, EditState& state)
{
    ShowSet(dialog, state);
    UpdateUp(dialog, state);
    UpdateDown(dialog, state);
    UpdateControls(dialog, state);
    PreviewSet(dialog, state);
    Hint(dialog, state);
    FillSummary(dialog, state);
}

// ---- Changes to the selected set ----

void FocusOn(HWND dialog, int id)
{
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
}

// Writes the fields into the selected set; false (the set stays selected) for an empty name or
// one that another set of the same kind has.
bool CommitSet(HWND dialog, EditState& state)
{
    EditEasySetItem* item = Selected(dialog, state);
    if (!item) return true;
    WCHAR name[32] = {};
    GetDlgItemTextW(dialog, kName, name, 32);
    bool refused = !name[0];
    for (int i = 0; !refused && i < Count(dialog); ++i) {
        const EditEasySetItem* other = ItemAt(dialog, i);
        if (i == state.selected || !other || IsShared(other->record) != IsShared(item->record)) continue;
        if (std::u16string_view(wstr::View(other->record->header.name)) == std::u16string_view(name)) {
            Ui_MsgBoxStr(dialog, 1, 4, 161, MB_ICONWARNING, name, nullptr);
            refused = true;
        }
    }
    if (refused) {
        SendMessageW(List(dialog), LB_SETCURSEL, static_cast<WPARAM>(state.selected), 0);
        FocusOn(dialog, kName);
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
        return false;
    }
    EasySetHeader& header = item->record->header;
    wstr::Copy(header.name, 32, wstr::View(name));
    WCHAR comment[256] = {};
    GetDlgItemTextW(dialog, kComment, comment, 256);
    wstr::Copy(header.comment, 256, wstr::View(comment));
    header.iconOn = Checked(dialog, kIconOn) ? 1 : 0;
    WORD icon = 0;
    const LRESULT chosen = SendDlgItemMessageW(dialog, kIcon, CB_GETCURSEL, 0, 0);
    if (chosen >= 0) {
        WCHAR text[16] = {};
        SendDlgItemMessageW(dialog, kIcon, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text));
        icon = static_cast<WORD>(std::atoi(wstr::ToUtf8(text).c_str()));
    }
    header.iconNumber = icon;
    // The body carries the header too; a refresh that fails keeps the record as it was.
    if (EasySetRecord* refreshed = Es_RefreshRecordBody(item->record)) item->record = refreshed;
    return true;
}

void SelChange(HWND dialog, EditState& state)
{
    const int index = static_cast<int>(SendMessageW(List(dialog), LB_GETCURSEL, 0, 0));
    if (index < 0) return;
    if (state.selected >= 0 && !CommitSet(dialog, state)) return;
    state.selected = index;
    Constraints(dialog, kSets);
    ShowAll(dialog, state);
}

void OnNameChange(HWND dialog, EditState& state)
{
    if (EditEasySetItem* item = Selected(dialog, state)) {
        WCHAR name[32] = {};
        GetDlgItemTextW(dialog, kName, name, 32);
        wstr::Copy(item->record->header.name, 32, wstr::View(name));
    }
    Hint(dialog, state);
    const bool named = GetWindowTextLengthW(GetDlgItem(dialog, kName)) > 0;
    for (int id : {kSets, kUp, kDown, IDOK}) Enable(dialog, id, named);
    if (named) {
        UpdateUp(dialog, state);
        UpdateDown(dialog, state);
    }
    UpdateControls(dialog, state);
    Redraw(dialog);
}

void Move(HWND dialog, EditState& state, int by)
{
    const int from = state.selected, to = from + by;
    if (from < 0 || to < 0 || to >= Count(dialog)) return;
    EditEasySetItem* item = ItemAt(dialog, from);
    WCHAR name[260] = {};
    SendMessageW(List(dialog), LB_GETTEXT, static_cast<WPARAM>(from), reinterpret_cast<LPARAM>(name));
    state.moving = true;
    SendMessageW(List(dialog), LB_DELETESTRING, static_cast<WPARAM>(from), 0);
    state.moving = false;
    SendMessageW(List(dialog), LB_INSERTSTRING, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(name));
    SendMessageW(List(dialog), LB_SETITEMDATA, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(item));
    state.selected = to;
    SendMessageW(List(dialog), LB_SETCURSEL, static_cast<WPARAM>(to), 0);
    UpdateUp(dialog, state);
    UpdateDown(dialog, state);
}

void Delete(HWND dialog, EditState& state)
{
    const EditEasySetItem* item = Selected(dialog, state);
    if (!item) return;
    WCHAR name[32] = {};
    wstr::Copy(name, 32, wstr::View(item->record->header.name));
    if (Ui_MsgBoxStr(dialog, 5, 6, 300, MB_YESNO | MB_ICONQUESTION, name, nullptr) != IDYES) return;
    const int index = state.selected;
    SendMessageW(List(dialog), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    state.selected = -1;
    SetDlgItemTextW(dialog, kName, u"");
    SetDlgItemTextW(dialog, kComment, u"");
    Constraints(dialog, kSets);
    const int left = Count(dialog);
    if (left > 0) {
        SetFocus(List(dialog));
        SendMessageW(List(dialog), LB_SETCURSEL, static_cast<WPARAM>(index < left ? index : left - 1), 0);
        SelChange(dialog, state);
    } else {
        FocusOn(dialog, IDOK);
    }
    ShowRemaining(dialog, state);
    UpdateUp(dialog, state);
    UpdateDown(dialog, state);
    UpdateControls(dialog, state);
    PreviewSet(dialog, state);
    Hint(dialog, state);
}

EasySetFileRequest NewRequest(HWND dialog, const EditState& state, int kind)
{
    EasySetFileRequest request{};
    request.kind = kind;
    request.vendorWord = Mdl_VendorWord();
    request.owner = dialog;
    request.printer = Mdl_GetPrinterHandle(state.context);
    request.editDialog = dialog;
    return request;
}

void Import(HWND dialog, EditState& state)
{
    if (state.selected >= 0 && !CommitSet(dialog, state)) return;
    WCHAR printerName[MAX_PATH] = {};
    Mdl_GetPrinterName(Mdl_GetPrinterHandle(state.context), printerName, MAX_PATH);
    EasySetFileRequest request = NewRequest(dialog, state, 1);
    request.printerName = printerName;
    if (!Es_RunFileDialog(&request)) return;
    EasySetRecord* record = Es_RecordFromFile(request.path, request.name, request.comment);
    EditEasySetItem* item = nullptr;
    if (record) {
        record->isDefault = 0;
        record->isPrivate = 1;
        item = MakeItem(state.context, record, false);
        LocalFree(record);
    }
    const int index = item ? AddItem(dialog, item) : -1;
    if (index < 0) {
        FreeItem(item);
        MessageWithCaption(dialog, 242);
        return;
    }
    SendMessageW(List(dialog), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SelChange(dialog, state);
    ShowRemaining(dialog, state);
}

bool WriteFile(const EasySetRecord* record, LPCWSTR path)
{
    SettingsText* document = Es_ParseSettingsText(record->body, record->header.bodyLength / sizeof(WCHAR));
    if (!document) return false;
    const BOOL written = Es_SaveSettingsFile(document, path);
    Es_FreeSettingsText(document);
    return written != FALSE;
}

void Export(HWND dialog, EditState& state)
{
    if (state.selected >= 0 && !CommitSet(dialog, state)) return;
    const EditEasySetItem* item = Selected(dialog, state);
    if (!item) return;
    WCHAR printerName[MAX_PATH] = {};
    Mdl_GetPrinterName(Mdl_GetPrinterHandle(state.context), printerName, MAX_PATH);
    EasySetFileRequest request = NewRequest(dialog, state, 0);
    request.printerName = printerName;
    wstr::Copy(request.name, 32, wstr::View(item->record->header.name));
    wstr::Copy(request.comment, 256, wstr::View(item->record->header.comment));
    while (Es_RunFileDialog(&request)) {
        if (WriteFile(item->record, request.path)) return;
        MessageWithCaption(dialog, 243);
    }
}

void OnOption(HWND dialog, EditState& state)
{
    EditEasySetItem* item = Selected(dialog, state);
    if (!item) return;
    BYTE flags[8] = {};
    std::memcpy(flags, item->record->header.restoreFlags, 8);
    EasySetOptionRequest request{state.context, flags};
    if (MyDialogBox(Ui_DialogLibrary(), dialog, kEasySetOptionTemplate, Es_OptionDlgProc,
                    reinterpret_cast<LPARAM>(&request)) != IDOK)
        return;
    std::memcpy(item->record->header.restoreFlags, flags, 8);
    PreviewSet(dialog, state);
}

// The summary below the set's fields, or the dialog without it: the tab and its list shown or
// hidden, OK, Cancel and Help below whichever part ends the dialog.
void ToggleSettingList(HWND dialog)
{
    HWND tab = GetDlgItem(dialog, kSummaryTab), list = GetDlgItem(dialog, kSummaryList);
    if (!tab || !list) return;
    // The tab's own style tells, also while the dialog is hidden at its start.
    const bool expand = (GetWindowLongW(tab, GWL_STYLE) & WS_VISIBLE) == 0;
    auto rectOf = [dialog](int id) {
        RECT r{};
        HWND control = GetDlgItem(dialog, id);
        GetWindowRect(control, &r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ScreenToClient(dialog, &a);
        ScreenToClient(dialog, &b);
        return RECT{a.x, a.y, b.x, b.y};
    };
    RECT base{0, 0, 4, 7};
    MapDialogRect(dialog, &base);
    const LONG gapX = base.right, gapY = base.bottom;
    const RECT tabRect = rectOf(kSummaryTab);
    LONG fieldsBottom = 0;
    for (int id : {kToggle, kHintText, kUp, kDown, kDelete}) fieldsBottom = std::max(fieldsBottom, rectOf(id).bottom);
    LONG buttonsTop = fieldsBottom + gapY;
    if (expand) {
        const LONG tabHeight = tabRect.bottom - tabRect.top;
        SetWindowPos(tab, nullptr, tabRect.left, fieldsBottom + gapY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const RECT listRect = rectOf(kSummaryList);
        SetWindowPos(list, nullptr, listRect.left, fieldsBottom + gapY + (listRect.top - tabRect.top), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        buttonsTop = fieldsBottom + gapY + tabHeight + gapY;
    }
    ShowWindow(tab, expand ? SW_SHOW : SW_HIDE);
    ShowWindow(list, expand ? SW_SHOW : SW_HIDE);
    LONG buttonsBottom = buttonsTop;
    for (int id : {IDOK, IDCANCEL, kHelpButton}) {
        const RECT r = rectOf(id);
        SetWindowPos(GetDlgItem(dialog, id), nullptr, r.left, buttonsTop, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        buttonsBottom = buttonsTop + (r.bottom - r.top);
    }
    RECT window{}, client{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    const LONG frame = (window.bottom - window.top) - client.bottom;
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, buttonsBottom + gapY + frame,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    (void)gapX;
    const DlgDispStringRow* table = Ui_DlgTextTable("Dlg_EditEasySet");
    const int row = Es_FindTextRow(table, expand ? "EditEasy_HideSetting" : "EditEasy_ShowSetting");
    if (row >= 0 && table[row].text[0]) SetDlgItemTextW(dialog, kToggle, table[row].text);
}

// The stores first, then the sheet's list: a set that cannot be copied into the new list, or a
// store that fails, is reported, the stores are put back as they were (or not written at all) and
// the sheet keeps its list; the dialog stays open, so no set is lost.
void OnOk(HWND dialog, EditState& state)
{
    if (state.selected >= 0 && !CommitSet(dialog, state)) return;
    EasySetList* sheetList = Es_SheetList(state.context);
    if (!sheetList) {
        EndDialog(dialog, IDCANCEL);
        return;
    }
    EasySetList fresh{};
    EasySetRecord* current = nullptr;
    for (int i = 0; i < Count(dialog); ++i) {
        const EditEasySetItem* item = ItemAt(dialog, i);
        EasySetRecord* copy = item ? Es_CopyRecord(item->record) : nullptr;
        if (copy) copy->isDefault = item->record->isDefault;
        if (!copy || !Es_AppendSet(&fresh, copy, item->record->isPrivate)) {
            if (copy) LocalFree(copy);
            Es_FreeSets(&fresh);
            Ui_MsgBoxNum(dialog, 1, kSetsNotStoredMessage, 0, MB_ICONWARNING, 0, 0);
            return;
        }
        if (item->wasCurrent) current = copy;
    }
    fresh.current = current;
    const HANDLE printer = Mdl_GetPrinterHandle(state.context);
    WCHAR printerName[MAX_PATH] = {}, driverName[MAX_PATH] = {};
    Mdl_GetPrinterName(printer, printerName, MAX_PATH);
    Mdl_GetPrinterDriverName(printer, driverName, nullptr);
    const bool administrator = MayAdminister(state.context);
    bool stored = Es_SavePrivateSets(&fresh, Mdl_VendorWord(), printerName, driverName) != FALSE;
    if (stored && administrator && !Es_SaveSharedSetsByName(&fresh, printerName)) {
        Es_SavePrivateSets(sheetList, Mdl_VendorWord(), printerName, driverName);
        stored = false;
    }
    if (!stored) {
        Es_FreeSets(&fresh);
        Ui_MsgBoxNum(dialog, 1, kSetsNotStoredMessage, 0, MB_ICONWARNING, 0, 0);
        return;
    }
    Es_SaveOrder(&fresh, Mdl_VendorWord(), printerName, driverName);
    Es_FreeSets(sheetList);
    sheetList->first = fresh.first;
    sheetList->last = fresh.last;
    sheetList->current = fresh.current;
    state.selected = -1;
    EndDialog(dialog, IDOK);
}

void Init(HWND dialog, PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    EditState& state = States()[dialog];
    state = EditState{};
    state.context = context;
    if (OEMDEV* backup = Mdl_GetOEMDevBackup(context); backup && Mdl_GetOEMDev(context))
        *backup = *Mdl_GetOEMDev(context);
    Ui_ShowDialogTexts(dialog, "Dlg_EditEasySet");
    ShowWindow(dialog, SW_HIDE);
    EnableWindow(dialog, FALSE);
    ToggleSettingList(dialog);
    ShowWindow(dialog, SW_SHOW);
    EnableWindow(dialog, TRUE);
    Es_InitSummaryTabs(GetDlgItem(dialog, kSummaryTab));
    Es_InitSummaryList(GetDlgItem(dialog, kSummaryList));
    Cst_CreateStopIconTooltips(dialog);
    state.tooltip = Cst_CreateTooltipWindow(dialog);
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    Ui_LimitEditText(dialog, nullptr, kName, kNameChars);
    Ui_LimitEditText(dialog, nullptr, kComment, kCommentChars);

    const EasySetList* list = Es_SheetList(context);
    int marked = -1;
    for (const EasySetRecord* record = list ? list->first : nullptr; record; record = record->next) {
        // A set left out of the list would be dropped from the stores at OK: a set that cannot
        // be copied or listed ends the dialog instead, and nothing changes.
        EditEasySetItem* item = MakeItem(context, record, record == list->current);
        const int index = item ? AddItem(dialog, item) : -1;
        if (index < 0) {
            FreeItem(item);
            EndDialog(dialog, IDCANCEL);
            return;
        }
        if (item->wasCurrent && marked < 0) marked = index;
    }
    if (Es_GetEasySetIconCount() > 0) {
        Es_FillIconCombo(dialog);
        SendDlgItemMessageW(dialog, kIcon, CB_SETCURSEL, 0, 0);
    } else {
        EnableWindow(GetDlgItem(dialog, kIconOn), FALSE);
        EnableWindow(GetDlgItem(dialog, kIcon), FALSE);
    }
    state.selected = Count(dialog) > 0 ? (marked >= 0 ? marked : 0) : -1;
    if (state.selected >= 0) SendMessageW(List(dialog), LB_SETCURSEL, static_cast<WPARAM>(state.selected), 0);
    ShowSet(dialog, state);
    Constraints(dialog, 0);
    UpdateUp(dialog, state);
    UpdateDown(dialog, state);
    UpdateControls(dialog, state);
    ShowRemaining(dialog, state);
    PreviewSet(dialog, state);
    Hint(dialog, state);
    Es_LoadSummaryNames();
    FillSummary(dialog, state);
    PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kPreviewFrame)), TRUE);
}

void Destroy(HWND dialog)
{
    EditState* state = StateOf(dialog);
    if (!state) return;
    // The sheet's settings are what they were before the previews.
    if (const OEMDEV* backup = Mdl_GetOEMDevBackup(state->context); backup && Mdl_GetOEMDev(state->context))
        *Mdl_GetOEMDev(state->context) = *backup;
    state->selected = -1;
    SendMessageW(List(dialog), LB_RESETCONTENT, 0, 0);
    Es_FreeSummaryNames();
    if (state->tooltip && IsWindow(state->tooltip)) DestroyWindow(state->tooltip);
    States().erase(dialog);
}

void DrawItem(HWND dialog, EditState& state, const DRAWITEMSTRUCT* item)
{
    switch (item->CtlID) {
    case kHintIcon: Cst_DrawHintIcon(item); break;
    case kPreview:
        if (state.selected >= 0) Ui_DrawPaperView(item->hDC, &item->rcItem, state.context, 0);
        break;
    case kIcon: Es_DrawIconComboItem(dialog, item); break;
    case kSets: {
        DRAWITEMSTRUCT copy = *item;
        const auto* entry = reinterpret_cast<const EditEasySetItem*>(item->itemData);
        copy.itemData = entry && item->itemID != static_cast<UINT>(-1) ? reinterpret_cast<ULONG_PTR>(entry->record) : 0;
        Es_DrawSetItem(&copy);
        if ((item->itemState & ODS_SELECTED) && static_cast<int>(item->itemID) != state.selected)
            PostMessageW(dialog, kSelChangeMessage, 0, 0);
        break;
    }
    case kIconStop:
    case kImportStop: Cst_ReqDrawStopInfoIcon(dialog, static_cast<int>(item->CtlID), item, Cst_StopIcons()); break;
    default: break;
    }
}

void Command(HWND dialog, EditState& state, WORD id, WORD code)
{
    EditEasySetItem* item = Selected(dialog, state);
    switch (id) {
    case kIconOn:
        if (item) item->record->header.iconOn = Checked(dialog, kIconOn) ? 1 : 0;
        Enable(dialog, kIcon, Checked(dialog, kIconOn));
        Redraw(dialog);
        return;
    case kIcon:
        if (code == CBN_SELENDOK && item) {
            const LRESULT chosen = SendDlgItemMessageW(dialog, kIcon, CB_GETCURSEL, 0, 0);
            WCHAR text[16] = {};
            if (chosen >= 0)
                SendDlgItemMessageW(dialog, kIcon, CB_GETLBTEXT, static_cast<WPARAM>(chosen),
                                    reinterpret_cast<LPARAM>(text));
            item->record->header.iconNumber = static_cast<WORD>(std::atoi(wstr::ToUtf8(text).c_str()));
            Redraw(dialog);
        }
        return;
    case kSharing:
        if (item) item->record->isPrivate = Checked(dialog, kSharing) ? 0 : 1;
        Constraints(dialog, kSets);
        UpdateUp(dialog, state);
        UpdateDown(dialog, state);
        UpdateControls(dialog, state);
        ShowRemaining(dialog, state);
        Redraw(dialog);
        return;
    case kName:
        if (code == EN_CHANGE) OnNameChange(dialog, state);
        else if (code == EN_UPDATE)
            Ui_CheckEditOnChange(dialog, state.context, kName, nullptr, nullptr, nullptr, kNameChars);
        return;
    case kComment:
        if (code == EN_UPDATE)
            Ui_CheckEditOnChange(dialog, state.context, kComment, nullptr, nullptr, nullptr, kCommentChars);
        return;
    case kSets:
        if (code == LBN_SELCHANGE && SendMessageW(List(dialog), LB_GETCURSEL, 0, 0) != state.selected)
            SelChange(dialog, state);
        return;
    case kUp: Move(dialog, state, -1); return;
    case kDown: Move(dialog, state, 1); return;
    case kDelete: Delete(dialog, state); return;
    case kImport: Import(dialog, state); return;
    case kExport: Export(dialog, state); return;
    case kOption: OnOption(dialog, state); return;
    case kToggle: ToggleSettingList(dialog); return;
    case IDOK: OnOk(dialog, state); return;
    case IDCANCEL:
        state.selected = -1;
        EndDialog(dialog, IDCANCEL);
        return;
    case kHelpButton: Mdl_ShowHelp(dialog, HELP_CONTEXT, 9645); return;
    default: return;
    }
}

}  // namespace

BOOL Es_EditDlgHasPrivateSet(HWND editDialog, LPCWSTR name)
{
    if (!editDialog || !name) return FALSE;
    for (int i = 0; i < Count(editDialog); ++i) {
        const EditEasySetItem* item = ItemAt(editDialog, i);
        if (item && item->record->isPrivate && !item->record->isDefault &&
            std::u16string_view(wstr::View(item->record->header.name)) == std::u16string_view(wstr::View(name)))
            return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK Es_EditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG) {
        auto* context = reinterpret_cast<PageContext*>(lParam);
        if (!Mdl_GetPageWorkArea(context)) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        Init(dialog, context);
        return TRUE;
    }
    EditState* state = StateOf(dialog);
    switch (message) {
    case WM_DESTROY: Destroy(dialog); return TRUE;
    case WM_DELETEITEM: {
        const auto* notice = reinterpret_cast<const DeleteItemNotice*>(lParam);
        if (notice && notice->CtlID == kSets && !(state && state->moving))
            FreeItem(reinterpret_cast<EditEasySetItem*>(notice->itemData));
        return TRUE;
    }
    case WM_DRAWITEM:
        if (state && lParam) DrawItem(dialog, *state, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case kSelChangeMessage:
        if (state) SelChange(dialog, *state);
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!state || !header || header->idFrom != static_cast<UINT_PTR>(kSummaryTab) || header->code != TCN_SELCHANGE)
            return FALSE;
        FillSummary(dialog, *state);
        return TRUE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kEditHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kEditHelpIds));
        return TRUE;
    case WM_COMMAND:
        if (!state || !GetWindowLongPtrW(dialog, DWLP_USER)) return FALSE;
        Command(dialog, *state, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default: return FALSE;
    }
}
