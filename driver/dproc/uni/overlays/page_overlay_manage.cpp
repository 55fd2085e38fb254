// The management dialog of the forms kept on the device (template 127, or 194 with the driver's
// list only): the forms the device reports and the user has not registered, the user's
// registered forms, moving between them, entries typed by hand and the edit of the selected
// entry. Each row holds its own copy of an entry while the dialog runs; OK writes the rows back
// into the sheet's device form list.
#include <cstring>
#include <string>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model/model_items.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "port_address.h"
#include "printer_facts.h"
#include "proc/proc_entry_checks.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_strings.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_edit_rules.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"

namespace sc = sheet_context;

namespace {

enum Control : int {
    kAvailableLabel = 1562,
    kAvailable = 1563,
    kAddSelected = 1564,
    kAddAll = 1565,
    kRemove = 1566,
    kDriverLabel = 1567,
    kDriver = 1568,
    kNew = 1569,
    kEditGroup = 1570,
    kFileLabel = 1571,
    kFile = 1572,
    kFormLabel = 1573,
    kForm = 1574,
    kLocationLabel = 1617,
    kLocation = 1619,
    kLocationIcon = 1643,
    kHintIcon = 1015,
    kHint = 1016,
    kHelpButton = 9,
};
constexpr int kFileBytes = 40, kFormBytes = 63, kFormChars = 31;
constexpr int kHintKeyList = 2516, kHintKeyEntry = 2517;
constexpr int kDeleteCaption = 5, kDeleteText = 6, kDeleteQuestion = 310;

// clang-format off
const DWORD kHelpIds[] = {
    1562, 4300, 1563, 4300, 1564, 4310, 1565, 4320, 1566, 4330, 1567, 4340, 1568, 4340, 1569, 4350, 1570, 4260,
    1571, 4380, 1572, 4380, 1573, 4360, 1574, 4360, 1617, 4370, 1643, 4370, 1619, 4370, 1016, kNoHelp, 1015, kNoHelp,
    1069, kNoHelp, 0, 0,
};
// clang-format on

// One dialog at a time.
struct DialogState {
    HWND tooltip = nullptr;
    LONG locationAllowed = 0;
    LONG locationCount = 0;
    DWORD openingLocation = 0;  // the settings' form location before the dialog reset it; Cancel puts it back
};
DialogState g_state;

using IsModelOkFn = BOOL (*)(const void*);
struct OverlayRecord {
    char description[128];
    char name[128];
    char storage[32];
};
struct OverlayAnswer {
    int32_t count;
    OverlayRecord* records;
};
using OverlayRequestFn = OverlayAnswer* (*)(LPCSTR, int);
using FreeOverlayFn = void (*)(OverlayAnswer*);

template <typename Function>
Function DeviceFunction(const char* name)
{
    for (int i = 0; i < kDeviceSlotCount; ++i)
        if (const char* slot = Mdl_DeviceSlotName(i); slot && std::strcmp(slot, name) == 0)
            return reinterpret_cast<Function>(Mdl_DeviceSlot(i));
    return nullptr;
}

int TemplateNumber()
{
    const ModelRecord* m = Ui_Model();
    return m && m->PrinterOverlay_MgrType == 2 ? 194 : 127;
}
// Null until WM_INITDIALOG kept it (controls notify while the dialog is being made).
PageContext* ContextOf(HWND dialog) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }
DeviceFormList* Forms(const PageContext* c)
{
    return Ui_WorkAreaField<DeviceFormList*>(c, sc::kWorkAreaDeviceFormList);
}

std::u16string Wide(const char* text, int maxBytes)
{
    char cut[260] = {};
    for (int i = 0; i < maxBytes && i < 259 && text[i]; ++i) cut[i] = text[i];
    WCHAR out[261] = {};
    MultiByteToWideChar(CP_ACP, 0, cut, -1, out, 260);
    return out;
}
void ToAnsi(const WCHAR* text, char* out, int bytes)
{
    std::memset(out, 0, static_cast<size_t>(bytes) + 1);
    char converted[600] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, converted, 599, nullptr, nullptr);
    std::memcpy(out, converted, static_cast<size_t>(bytes));
}

std::u16string LocationName(LONG id)
{
    const ModelRecord* m = Ui_Model();
    for (const auto* i = m ? m->OvlForm_LocationTable : nullptr; i && i->key[0]; ++i)
        if (i->id == id) return i->name;
    return {};
}

// ---- Rows ----

LRESULT Rows(HWND dialog, int listId) { return SendDlgItemMessageW(dialog, listId, LVM_GETITEMCOUNT, 0, 0); }
LRESULT SelectedRow(HWND dialog, int listId)
{
    if (!GetDlgItem(dialog, listId)) return -1;
    return SendDlgItemMessageW(dialog, listId, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
}
DeviceFormEntry* RowEntry(HWND dialog, int listId, LRESULT row)
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = static_cast<int>(row);
    if (row < 0 || !SendDlgItemMessageW(dialog, listId, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return nullptr;
    return reinterpret_cast<DeviceFormEntry*>(item.lParam);
}
std::u16string RowText(HWND dialog, int listId, LRESULT row, int column)
{
    WCHAR text[261] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 260;
    SendDlgItemMessageW(dialog, listId, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}
void SetRowText(HWND dialog, int listId, LRESULT row, int column, const std::u16string& text)
{
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<WCHAR*>(text.c_str());
    SendDlgItemMessageW(dialog, listId, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}
void SelectRow(HWND dialog, int listId, LRESULT row, bool selected = true)
{
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = selected ? (LVIS_SELECTED | LVIS_FOCUSED) : 0;
    SendDlgItemMessageW(dialog, listId, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    if (selected) SendDlgItemMessageW(dialog, listId, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}
void Deselect(HWND dialog, int listId)
{
    if (GetDlgItem(dialog, listId)) SelectRow(dialog, listId, -1, false);
}

// Appends a row owning a copy of `entry`; the row's index, -1 when it could not be made.
LRESULT AddRow(HWND dialog, int listId, const DeviceFormEntry& entry)
{
    HWND list = GetDlgItem(dialog, listId);
    if (!list) return -1;
    auto* copy = new (std::nothrow) DeviceFormEntry(entry);
    if (!copy) return -1;
    copy->next = copy->prev = nullptr;
    const std::u16string file = Wide(entry.name, kFileBytes);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(Rows(dialog, listId));
    item.pszText = const_cast<WCHAR*>(file.c_str());
    item.lParam = reinterpret_cast<LPARAM>(copy);
    const LRESULT row = SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (row < 0) {
        delete copy;
        return -1;
    }
    SetRowText(dialog, listId, row, 1, Wide(entry.comment, kFormBytes));
    SetRowText(dialog, listId, row, 2, LocationName(entry.formNumber));
    return row;
}

// The space the list's header leaves on each side of a heading.
int HeaderMargin(HWND list)
{
    HWND header = list ? reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)) : nullptr;
    return header ? static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0)) : 0;
}

// The file and form name columns as wide as their widest text (the file name also leaves room for
// the device mark), at least 50 pixels; the location column keeps its width.
void FitColumns(HWND dialog, int listId)
{
    HWND list = GetDlgItem(dialog, listId);
    if (!list) return;
    const int margin = HeaderMargin(list);
    for (int column = 0; column < 2; ++column) {
        int widest = 0;
        for (LRESULT row = 0; row < Rows(dialog, listId); ++row) {
            const std::u16string text = RowText(dialog, listId, row, column);
            const int width =
                static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
            if (width > widest) widest = width;
        }
        int width = widest + margin + (column == 0 ? 16 : 0);
        if (width < 50) width = 50;
        SendMessageW(list, LVM_SETCOLUMNWIDTH, column, width);
    }
}

void FillLists(HWND dialog, const PageContext* context)
{
    for (int id : {kAvailable, kDriver})
        if (HWND list = GetDlgItem(dialog, id)) {
            SendMessageW(list, WM_SETREDRAW, FALSE, 0);
            SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        }
    for (DeviceFormEntry* e = Forms(context) ? Forms(context)->first : nullptr; e; e = e->next) {
        if (e->registered) AddRow(dialog, kDriver, *e);
        else if (e->onDevice) AddRow(dialog, kAvailable, *e);
    }
    for (int id : {kAvailable, kDriver})
        if (HWND list = GetDlgItem(dialog, id)) SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    SetDlgItemTextW(dialog, kFile, u"");
    SetDlgItemTextW(dialog, kForm, u"");
    FitColumns(dialog, kAvailable);
    FitColumns(dialog, kDriver);
}

// ---- Row painting ----

constexpr int kMarkSize = 16;
constexpr WORD kMarkImage = 188, kMarkMask = 189;

// The mark of a form the device reported: its picture over the row, mask with AND, then image
// with XOR, at the row's left edge and centred in its height.
void DrawDeviceMark(HDC dc, const RECT& row)
{
    HMODULE resources = Ui_ResourceLibrary();
    if (!resources) return;
    HBITMAP image = LoadBitmapW(resources, MAKEINTRESOURCEW(kMarkImage));
    HBITMAP mask = LoadBitmapW(resources, MAKEINTRESOURCEW(kMarkMask));
    if (image && mask) {
        const int y = row.top + (row.bottom - row.top - kMarkSize) / 2;
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, mask);
        BitBlt(dc, row.left, y, kMarkSize, kMarkSize, memory, 0, 0, SRCAND);
        SelectObject(memory, image);
        BitBlt(dc, row.left, y, kMarkSize, kMarkSize, memory, 0, 0, SRCINVERT);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (image) DeleteObject(image);
    if (mask) DeleteObject(mask);
}

// A row of either list: its fill by selection and the list's state, the device mark on every
// row of the available list and on registered rows the device reported, and the three texts,
// each within its column.
void DrawFormRow(const DRAWITEMSTRUCT* item)
{
    HWND list = item->hwndItem;
    HDC dc = item->hDC;
    const bool focusHere = GetFocus() == list;
    if (item->itemID == static_cast<UINT>(-1)) {
        if (focusHere) DrawFocusRect(dc, &item->rcItem);
        return;
    }
    const bool enabled = IsWindowEnabled(list) != FALSE;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const int fill =
        selected ? (enabled ? COLOR_HIGHLIGHT : COLOR_INACTIVECAPTION) : (enabled ? COLOR_WINDOW : COLOR_3DFACE);
    FillRect(dc, &item->rcItem, GetSysColorBrush(fill));
    const auto* entry = reinterpret_cast<const DeviceFormEntry*>(item->itemData);
    if (item->CtlID == kAvailable || (entry && entry->onDevice)) DrawDeviceMark(dc, item->rcItem);
    SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int mode = SetBkMode(dc, TRANSPARENT);
    const LONG inset = LOWORD(GetDialogBaseUnits()) / 4;
    LONG left = item->rcItem.left;
    for (int column = 0; column < 3; ++column) {
        const LONG width = static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
        WCHAR text[261] = {};
        LVITEMW cell{};
        cell.iSubItem = column;
        cell.pszText = text;
        cell.cchTextMax = 260;
        SendMessageW(list, LVM_GETITEMTEXTW, item->itemID, reinterpret_cast<LPARAM>(&cell));
        RECT box{left + (column == 0 ? kMarkSize : 0) + inset, item->rcItem.top, left + width, item->rcItem.bottom};
        DrawTextW(dc, text, -1, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        left += width;
    }
    SetBkMode(dc, mode);
    if ((item->itemState & ODS_FOCUS) && focusHere) DrawFocusRect(dc, &item->rcItem);
}

// ---- States ----

void Enable(HWND dialog, int id, bool enable)
{
    if (HWND control = GetDlgItem(dialog, id)) Mdl_EnableIfVisible(control, enable);
}

void UpdateButtons(HWND dialog)
{
    const LRESULT driverRow = SelectedRow(dialog, kDriver);
    const DeviceFormEntry* entry = RowEntry(dialog, kDriver, driverRow);
    const bool editable = entry && !entry->onDevice;
    Enable(dialog, kAddSelected, SelectedRow(dialog, kAvailable) >= 0);
    Enable(dialog, kAddAll, GetDlgItem(dialog, kAvailable) && Rows(dialog, kAvailable) > 0);
    Enable(dialog, kRemove, driverRow >= 0);
    Enable(dialog, kNew, true);
    Enable(dialog, kFileLabel, editable);
    Enable(dialog, kFile, editable);
    Enable(dialog, kFormLabel, entry != nullptr);
    Enable(dialog, kForm, entry != nullptr);
    const bool location = g_state.locationAllowed && g_state.locationCount >= 2 && editable;
    Enable(dialog, kLocationLabel, location);
    Enable(dialog, kLocation, location);
}

enum class EntryFault { None, EmptyName, NotShort, Duplicate };
EntryFault CheckEntry(HWND dialog)
{
    if (SelectedRow(dialog, kDriver) < 0) return EntryFault::None;
    WCHAR name[261] = {};
    GetDlgItemTextW(dialog, kFile, name, 260);
    if (!name[0]) return EntryFault::EmptyName;
    if (!Ui_IsFormEntryUnique(dialog)) return EntryFault::Duplicate;
    const ModelRecord* m = Ui_Model();
    if (m && m->PrinterOverlay_FileName == 2 && !Ui_IsShortFileName(name)) return EntryFault::NotShort;
    return EntryFault::None;
}

void Validate(HWND dialog)
{
    const bool valid = CheckEntry(dialog) == EntryFault::None;
    for (int id : {int(kAddSelected), int(kAddAll), int(kRemove), int(kNew), int(IDOK), int(kAvailable), int(kDriver)})
        if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, valid);
    if (valid) UpdateButtons(dialog);
    Cst_DispHint(dialog, ContextOf(dialog), kHintKeyEntry, FALSE);
}

// ---- Commands ----

// Moves the row of `from` to the end of `to` with the registered flag `registered`.
LRESULT MoveRow(HWND dialog, int from, int to, LRESULT row, LONG registered)
{
    DeviceFormEntry* entry = RowEntry(dialog, from, row);
    if (!entry) return -1;
    DeviceFormEntry copy = *entry;
    copy.registered = registered;
    const LRESULT added = AddRow(dialog, to, copy);
    if (added < 0) return -1;
    SendDlgItemMessageW(dialog, from, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    return added;
}

// After a row left `listId` at `row`: the focus to OK when the list is empty, else to the row
// now at that place (or the last).
void FocusAfterMove(HWND dialog, int listId, LRESULT row)
{
    const LRESULT count = Rows(dialog, listId);
    if (count == 0) {
        Mdl_FocusDlgItem(dialog, IDOK);
        return;
    }
    SelectRow(dialog, listId, row < count ? row : count - 1);
    Mdl_FocusDlgItem(dialog, listId);
}

void AddSelected(HWND dialog)
{
    Deselect(dialog, kDriver);
    const LRESULT row = SelectedRow(dialog, kAvailable);
    if (row < 0) return;
    const LRESULT added = MoveRow(dialog, kAvailable, kDriver, row, 1);
    if (added < 0) return;
    SelectRow(dialog, kDriver, added);
    FitColumns(dialog, kDriver);
    FocusAfterMove(dialog, kAvailable, row);
    UpdateButtons(dialog);
}

void AddAll(HWND dialog)
{
    Deselect(dialog, kDriver);
    LRESULT last = -1;
    while (Rows(dialog, kAvailable) > 0) {
        const LRESULT added = MoveRow(dialog, kAvailable, kDriver, 0, 1);
        if (added < 0) break;
        last = added;
    }
    if (last >= 0) SelectRow(dialog, kDriver, last);
    FitColumns(dialog, kDriver);
    UpdateButtons(dialog);
}

void Remove(HWND dialog)
{
    Deselect(dialog, kAvailable);
    const LRESULT row = SelectedRow(dialog, kDriver);
    DeviceFormEntry* entry = RowEntry(dialog, kDriver, row);
    if (!entry) return;
    WCHAR file[261] = {}, form[261] = {};
    GetDlgItemTextW(dialog, kFile, file, 260);
    GetDlgItemTextW(dialog, kForm, form, 260);
    if (Ui_MsgBoxStr(dialog, kDeleteCaption, kDeleteText, kDeleteQuestion, MB_YESNO | MB_ICONQUESTION, file, form) ==
        IDNO)
        return;
    if (entry->onDevice && GetDlgItem(dialog, kAvailable)) {
        const LRESULT back = MoveRow(dialog, kDriver, kAvailable, row, 0);
        if (back >= 0) {
            SelectRow(dialog, kAvailable, back);
            FitColumns(dialog, kAvailable);
        }
    } else {
        SendDlgItemMessageW(dialog, kDriver, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    }
    SetDlgItemTextW(dialog, kFile, u"");
    SetDlgItemTextW(dialog, kForm, u"");
    FocusAfterMove(dialog, kDriver, row);
    UpdateButtons(dialog);
}

void SelectLocation(HWND dialog, LONG id)
{
    const LRESULT count = SendDlgItemMessageW(dialog, kLocation, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendDlgItemMessageW(dialog, kLocation, CB_GETITEMDATA, i, 0) == id) {
            SendDlgItemMessageW(dialog, kLocation, CB_SETCURSEL, i, 0);
            return;
        }
    SendDlgItemMessageW(dialog, kLocation, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void New(HWND dialog, const PageContext* context)
{
    Deselect(dialog, kAvailable);
    Deselect(dialog, kDriver);
    DeviceFormEntry entry{};
    entry.registered = 1;
    entry.formNumber = static_cast<LONG>(Mdl_GetOEMDev(context)->dwOvlSrcType);
    SelectLocation(dialog, entry.formNumber);
    const LRESULT row = AddRow(dialog, kDriver, entry);
    if (row < 0) return;
    SelectRow(dialog, kDriver, row);
    SetDlgItemTextW(dialog, kFile, u"");
    SetDlgItemTextW(dialog, kForm, u"");
    Validate(dialog);
    Mdl_FocusDlgItem(dialog, kFile);
}

void EditChanged(HWND dialog, int editId)
{
    Deselect(dialog, kAvailable);
    const LRESULT row = SelectedRow(dialog, kDriver);
    if (DeviceFormEntry* entry = RowEntry(dialog, kDriver, row)) {
        WCHAR text[261] = {};
        GetDlgItemTextW(dialog, editId, text, 260);
        if (editId == kFile) {
            SetRowText(dialog, kDriver, row, 0, text);
            ToAnsi(text, entry->name, kFileBytes);
        } else {
            SetRowText(dialog, kDriver, row, 1, text);
            ToAnsi(text, entry->comment, kFormBytes);
        }
    }
    Validate(dialog);
}

void LocationChanged(HWND dialog)
{
    Deselect(dialog, kAvailable);
    const LRESULT at = SendDlgItemMessageW(dialog, kLocation, CB_GETCURSEL, 0, 0);
    const LONG id = at >= 0 ? static_cast<LONG>(SendDlgItemMessageW(dialog, kLocation, CB_GETITEMDATA, at, 0)) : 0;
    const LRESULT row = SelectedRow(dialog, kDriver);
    if (DeviceFormEntry* entry = RowEntry(dialog, kDriver, row)) {
        SetRowText(dialog, kDriver, row, 2, at >= 0 ? LocationName(id) : std::u16string());
        entry->formNumber = id;
    }
    Validate(dialog);
}

void Ok(HWND dialog, const PageContext* context)
{
    DeviceFormList* forms = Forms(context);
    if (forms) {
        while (forms->first) Ovl_RemoveDeviceForm(forms, forms->first);
        for (int listId : {kAvailable, kDriver})
            for (LRESULT row = 0; GetDlgItem(dialog, listId) && row < Rows(dialog, listId); ++row) {
                const DeviceFormEntry* copy = RowEntry(dialog, listId, row);
                if (!copy) continue;
                DeviceFormEntry* entry = Ovl_AddDeviceForm(forms, copy->name, copy->formNumber);
                if (!entry) continue;
                std::memcpy(entry->comment, copy->comment, sizeof entry->comment);
                entry->onDevice = copy->onDevice;
                entry->registered = copy->registered;
                entry->formNumber = copy->formNumber;
            }
    }
    EndDialog(dialog, IDOK);
}

// Only the registered entries stay in the sheet's list once the dialog ends.
void Trim(const PageContext* context)
{
    DeviceFormList* forms = Forms(context);
    for (DeviceFormEntry* e = forms ? forms->first : nullptr; e;) {
        DeviceFormEntry* next = e->next;
        if (e->onDevice && !e->registered) Ovl_RemoveDeviceForm(forms, e);
        e = next;
    }
}

// The forms the device reports, added to the sheet's list and marked as on the device.
void QueryDevice(HWND dialog, const PageContext* context, LONG defaultLocation)
{
    DeviceFormList* forms = Forms(context);
    auto isModelOk = DeviceFunction<IsModelOkFn>("MIB_IsModelOK");
    auto request = DeviceFunction<OverlayRequestFn>("MIB_OverlayRequest");
    auto release = DeviceFunction<FreeOverlayFn>("MIB_FreeOverlayInfo");
    if (!forms || !isModelOk || !request || !release) return;
    WCHAR printer[MAX_PATH] = {};
    if (!Mdl_GetPrinterName(Mdl_GetPrinterHandle(context), printer, MAX_PATH)) return;
    char address[65] = {};
    int length = 0;
    if (!Prn_GetPrinterPortAddress(printer, address, 64, &length) || !address[0]) return;
    if (isModelOk(address) != 1) return;
    OverlayAnswer* answer = request(address, 1);
    if (!answer) {
        // A device that left its first request unanswered is named; the list keeps the forms it has.
        if (GetLastError() == kDeviceNoAnswer) Ui_MsgBoxNoAnswer(dialog, address);
        return;
    }
    const ModelRecord* m = Ui_Model();
    for (int32_t i = 0; i < answer->count && answer->records; ++i) {
        const OverlayRecord& record = answer->records[i];
        char storage[33] = {}, name[129] = {};
        std::memcpy(storage, record.storage, 32);
        std::memcpy(name, record.name, 128);
        LONG location = defaultLocation;
        for (const auto* item = m ? m->OvlForm_LocationTable : nullptr; item && item->key[0]; ++item)
            if (std::strncmp(item->key, storage, sizeof item->key) == 0) {
                location = item->id;
                break;
            }
        DeviceFormEntry* entry = Ovl_FindDeviceForm(forms, name, location);
        if (!entry) {
            entry = Ovl_AddDeviceForm(forms, name, location);
            if (!entry) continue;
            std::memset(entry->comment, 0, sizeof entry->comment);
            std::memcpy(entry->comment, record.description, kFormBytes);
        }
        entry->onDevice = 1;
    }
    release(answer);
}

void Init(HWND dialog, PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    DlgDispStringRow* own = Ui_DlgTextTable("Dlg_ManageOvlForm");
    if (DlgDispStringRow* common = Ui_DlgTextTable("Property_0")) ReplaceDlgDispStringCmnItem(dialog, common);
    if (own) ReplaceDlgDispString(dialog, own);
    g_state = DialogState{};
    Cst_CreateStopIconTooltips(dialog);
    g_state.tooltip = Cst_CreateTooltipWindow(dialog);
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    OEMDEV* s = Mdl_GetOEMDev(context);
    g_state.openingLocation = s->dwOvlSrcType;
    if (const OEMDEV* d = Mdl_GetDefaultOEMDev(context)) s->dwOvlSrcType = d->dwOvlSrcType;
    DoConstraints(0, dialog, g_state.tooltip, 0, -1);
    g_state.locationAllowed = Cst_IsStopIconHidden(kLocationIcon);
    for (int id : {kAvailable, kDriver}) {
        HWND list = GetDlgItem(dialog, id);
        if (!list) continue;
        if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)))
            SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) & ~HDS_BUTTONS);
        for (int column = 0; column < 3; ++column) {
            const ColumnTitleRow* titles = Ui_ColumnTitles(ColumnTable::OverlayForms);
            const std::u16string title = titles ? titles[column].title : u"";
            LVCOLUMNW col{};
            col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
            col.pszText = const_cast<WCHAR*>(title.c_str());
            col.cx =
                static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title.c_str()))) +
                2 * HeaderMargin(list);
            col.iSubItem = column;
            SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&col));
        }
    }
    SendDlgItemMessageW(dialog, kFile, EM_LIMITTEXT, kFileBytes, 0);
    SendDlgItemMessageW(dialog, kForm, EM_LIMITTEXT, kFormChars, 0);
    QueryDevice(dialog, context, static_cast<LONG>(s->dwOvlSrcType));
    FillLists(dialog, context);
    const ModelRecord* m = Ui_Model();
    // The location rows and the selection field are 16 pixels high.
    SendDlgItemMessageW(dialog, kLocation, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 16);
    SendDlgItemMessageW(dialog, kLocation, CB_SETITEMHEIGHT, 0, 16);
    for (const auto* item = m ? m->OvlForm_LocationTable : nullptr; item && item->key[0]; ++item) {
        const LRESULT at =
            SendDlgItemMessageW(dialog, kLocation, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->name));
        if (at >= 0) SendDlgItemMessageW(dialog, kLocation, CB_SETITEMDATA, at, item->id);
        ++g_state.locationCount;
    }
    SelectLocation(dialog, static_cast<LONG>(s->dwOvlSrcType));
    UpdateButtons(dialog);
    Cst_DispHint(dialog, context, kHintKeyList, FALSE);
}

LRESULT Command(HWND dialog, WORD id, WORD code)
{
    PageContext* context = ContextOf(dialog);
    if (!context) return FALSE;
    switch (id) {
    case kAddSelected:
        if (code == BN_CLICKED) AddSelected(dialog);
        return TRUE;
    case kAddAll:
        if (code == BN_CLICKED) AddAll(dialog);
        return TRUE;
    case kRemove:
        if (code == BN_CLICKED) Remove(dialog);
        return TRUE;
    case kNew:
        if (code == BN_CLICKED) New(dialog, context);
        return TRUE;
    case kFile:
    case kForm:
        if (code == EN_UPDATE)
            Ui_CheckEditOnChange(dialog, context, id, nullptr, nullptr, nullptr, id == kFile ? kFileBytes : kFormBytes);
        if (code == EN_CHANGE) EditChanged(dialog, id);
        return TRUE;
    case kLocation:
        if (code == CBN_SELENDOK) LocationChanged(dialog);
        return TRUE;
    case IDOK: Ok(dialog, context); return TRUE;
    case IDCANCEL:
        // A cancelled dialog changes nothing: the location it started new entries in goes back.
        Mdl_GetOEMDev(context)->dwOvlSrcType = g_state.openingLocation;
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case kHelpButton: Mdl_ShowHelp(dialog, HELP_CONTEXT, 4190); return TRUE;
    default: return FALSE;
    }
}

void Selection(HWND dialog, const NMLISTVIEW* change)
{
    if (!(change->uChanged & LVIF_STATE)) return;
    if (change->hdr.idFrom == kDriver && (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
        const DeviceFormEntry* entry = RowEntry(dialog, kDriver, change->iItem);
        SetDlgItemTextW(dialog, kFile, RowText(dialog, kDriver, change->iItem, 0).c_str());
        SetDlgItemTextW(dialog, kForm, RowText(dialog, kDriver, change->iItem, 1).c_str());
        if (entry && SendDlgItemMessageW(dialog, kLocation, CB_GETCOUNT, 0, 0) > 0)
            SelectLocation(dialog, entry->formNumber);
    }
    UpdateButtons(dialog);
}

}  // namespace

INT_PTR CALLBACK Ovl_ManageFormsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(TemplateNumber(), dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    switch (message) {
    case WM_INITDIALOG: {
        auto* context = reinterpret_cast<PageContext*>(lParam);
        if (!Mdl_GetOEMDev(context)) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        Init(dialog, context);
        return TRUE;
    }
    case WM_COMMAND: return ContextOf(dialog) ? Command(dialog, LOWORD(wParam), HIWORD(wParam)) : FALSE;
    case WM_MEASUREITEM:
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            item && (item->CtlID == kAvailable || item->CtlID == kDriver)) {
            item->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item) return FALSE;
        if (item->CtlID == kLocationIcon) return Cst_ReqDrawStopInfoIcon(dialog, kLocationIcon, item, Cst_StopIcons());
        if (item->CtlID == kHintIcon) {
            Cst_DrawHintIcon(item);
            return TRUE;
        }
        if (item->CtlType == ODT_LISTVIEW && (item->CtlID == kAvailable || item->CtlID == kDriver)) {
            DrawFormRow(item);
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header) return FALSE;
        if (header->code == LVN_DELETEITEM) {
            const auto* row = reinterpret_cast<const NMLISTVIEW*>(lParam);
            delete reinterpret_cast<DeviceFormEntry*>(row->lParam);
        } else if (header->code == LVN_ITEMCHANGED) {
            Selection(dialog, reinterpret_cast<const NMLISTVIEW*>(lParam));
        }
        return FALSE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_DESTROY:
        if (PageContext* context = ContextOf(dialog)) Trim(context);
        if (g_state.tooltip) DestroyWindow(g_state.tooltip);
        g_state.tooltip = nullptr;
        return FALSE;
    default: return FALSE;
    }
}
