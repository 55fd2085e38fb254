// The Easy Set group of the document pages: the sheet's list of sets is built by the first page
// that starts and freed by the first one destroyed; the combo shows the set the settings came
// from or "Untitled"; picking a set applies it; Save and Edit open their dialogs; a dropped list
// shows each set's comment beside the highlighted item.
#include "easyset/easyset_selector.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "auth/auth_options.h"
#include "auth/auth_settings.h"
#include "auth/dvcx_connection.h"
#include "cst/cst_notes.h"
#include "cst/cst_pass.h"
#include "devmode/user_registry.h"
#include "port_address.h"
#include "easyset/easyset_lists.h"
#include "easyset/easyset_side_lists.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_mytab_record.h"
#include "proc/proc_rights.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/prsht.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace sc = sheet_context;

// One comment of the combo's tooltip: the item it belongs to and its text.
struct EasySetTipNode {
    int item;
    WCHAR comment[256];
    EasySetTipNode* next;
};

namespace {

// Rewritten by every page start: the sheet shows an application's document settings, and the
// printer is a per-user connection to a shared printer.
bool g_documentMode = false;
bool g_printerConnection = false;

constexpr UINT kComboTipIntervalMs = 100;
// The My Tab record's flag while the page is asked whether it may be left for the Save dialog.
constexpr DWORD kMyTabLeaveProbe = 0x4;
constexpr UINT kResubclassCombos = 1125;

const PageContext* ContextOf(HWND window)
{
    const PageContext* context = Mdl_GetPageContext(window);
    return Mdl_GetPageWorkArea(context) ? context : nullptr;
}

EasySetRecord* RecordAt(const EasySetList* list, int index)
{
    EasySetRecord* record = list ? list->first : nullptr;
    for (int i = 0; record && i < index; ++i) record = record->next;
    return index < 0 ? nullptr : record;
}

bool PrinterNames(const PageContext* context, WCHAR* printer, WCHAR* driver)
{
    const HANDLE handle = Mdl_GetPrinterHandle(context);
    return Mdl_GetPrinterName(handle, printer, MAX_PATH) && Mdl_GetPrinterDriverName(handle, driver, nullptr);
}

bool MayAdminister(const PageContext* context)
{
    WCHAR printer[MAX_PATH] = {};
    Mdl_GetPrinterName(Mdl_GetPrinterHandle(context), printer, MAX_PATH);
    return Ui_CanAdministerPrinter(printer) != FALSE;
}

void FreeTips(EasySetList* list)
{
    for (EasySetTipNode* node = list->tips; node;) {
        EasySetTipNode* next = node->next;
        delete node;
        node = next;
    }
    list->tips = nullptr;
}

const EasySetTipNode* TipOf(const EasySetList* list, int item)
{
    for (const EasySetTipNode* node = list->tips; node; node = node->next)
        if (node->item == item) return node;
    return nullptr;
}

void DestroyTipWindow(EasySetList* list)
{
    if (list->tooltip) DestroyWindow(list->tooltip);
    list->tooltip = nullptr;
}

TTTOOLINFOW TipTool(HWND owner, LPWSTR text)
{
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = owner;
    tool.lpszText = text;
    return tool;
}

void ActivateTip(EasySetList* list, BOOL on)
{
    TTTOOLINFOW tool = TipTool(list->page, nullptr);
    SendMessageW(list->tooltip, TTM_TRACKACTIVATE, on, reinterpret_cast<LPARAM>(&tool));
}

int ItemHeights(HWND combo, int first, int last)
{
    int sum = 0;
    for (int i = first; i < last; ++i)
        sum += static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
    return sum;
}

}  // namespace

void CALLBACK Es_ComboTipTimerProc(HWND window, UINT, UINT_PTR id, DWORD)
{
    EasySetList* list = Es_SheetList(ContextOf(window));
    if (!list || id != list->timer || !list->combo) return;
    HWND combo = list->combo;
    const int selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    const bool changed = selected != list->hotItem;
    list->hotItem = selected;
    const EasySetTipNode* node = selected >= 0 ? TipOf(list, selected) : nullptr;
    if (!node || !node->comment[0]) return DestroyTipWindow(list);
    RECT box{};
    HWND dropped = FindWindowW(u"ComboLBox", nullptr);
    const int top = static_cast<int>(SendMessageW(combo, CB_GETTOPINDEX, 0, 0));
    LONG x = 0, y = 0;
    if (dropped) {
        GetWindowRect(dropped, &box);
        y = box.top;
    } else {
        GetWindowRect(combo, &box);
        y = box.bottom;
    }
    x = box.right;
    y += ItemHeights(combo, top, selected);
    WCHAR* text = const_cast<WCHAR*>(node->comment);
    if (!list->tooltip) {
        InitCommonControls();
        list->tooltip =
            CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, list->page, nullptr, Ui_OwnModule(), nullptr);
        if (!list->tooltip) return;
        SendMessageW(list->tooltip, TTM_SETMAXTIPWIDTH, 0, 1024);
        TTTOOLINFOW tool = TipTool(list->page, text);
        SendMessageW(list->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    } else if (changed) {
        ActivateTip(list, FALSE);
        TTTOOLINFOW tool = TipTool(list->page, text);
        SendMessageW(list->tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    const int height = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(selected), 0));
    const bool visible = selected >= top && (!dropped || y + height <= box.bottom);
    if (visible) {
        SendMessageW(list->tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
        ActivateTip(list, TRUE);
    } else {
        ActivateTip(list, FALSE);
    }
}

namespace {

void OnComboTipCommand(HWND page, EasySetList* list, WORD code)
{
    switch (code) {
    case CBN_DROPDOWN:
        list->hotItem = -1;
        list->page = page;
        list->combo = GetDlgItem(page, kEasySetCombo);
        list->timer = SetTimer(page, kEasySetCombo + GetTickCount(), kComboTipIntervalMs, Es_ComboTipTimerProc);
        break;
    case CBN_CLOSEUP:
        list->combo = nullptr;
        DestroyTipWindow(list);
        if (list->timer) KillTimer(list->page ? list->page : page, list->timer);
        list->page = nullptr;
        list->timer = 0;
        break;
    default: break;
    }
}

// A picked set may turn the header/footer or the device overlay on: the device's lists are asked
// for again (a network printer with automatic acquisition), each list answered marked received.
void RefetchDeviceLists(HWND page, const PageContext* context)
{
    auto* headerFooter = Ui_WorkAreaField<DeviceHeaderFooterList*>(context, sc::kWorkAreaHeaderFooterList);
    const DWORD headerFooterSize = Ui_WorkAreaField<DWORD>(context, sc::kWorkAreaHeaderFooterListSize);
    auto* overlay = Ui_WorkAreaField<DeviceOverlayList*>(context, sc::kWorkAreaOverlayList);
    const DWORD overlaySize = Ui_WorkAreaField<DWORD>(context, sc::kWorkAreaOverlayListSize);
    DevOption* option = Mdl_GetDevOption(context);
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!headerFooter || !headerFooterSize || !overlay || !overlaySize || !option || !settings) return;
    WCHAR printerName[MAX_PATH] = {};
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    Mdl_GetPrinterName(printer, printerName, MAX_PATH);
    int isUsb = 0;
    char address[kDeviceAddressBytes] = {};
    if (Prn_QueryDeviceAddress(0, Mdl_DeviceLibrary(), printerName, option, &isUsb, address) != 0 || isUsb) return;
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaHeaderFooterListReceived, 0);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaOverlayListReceived, 0);
    if (!option->AutoAcquisition) return;
    const ModelRecord* model = Ui_Model();
    DvcxDataRequest wanted{};
    if (settings->bHeadFooter) {
        wanted.requestBits |= 1;
        wanted.headerFooterSize = headerFooterSize;
        wanted.headerFooter = headerFooter;
    }
    if (model && model->Overlay_DlgType == 2 && settings->nOverlay_Switch_op == 3) {
        wanted.requestBits |= 2;
        wanted.overlaySize = overlaySize;
        wanted.overlay = overlay;
    }
    if (!wanted.requestBits) return;
    if (!Ui_WorkAreaField<LONG>(context, sc::kWorkAreaAuthValuesLoaded)) {
        Auth_LoadAuthSetting(printer, settings, option);
        Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaAuthValuesLoaded, 1);
    }
    if (model && model->InterimAuthenticSetting && !Ui_WorkAreaField<LONG>(context, sc::kWorkAreaInterimAnswersRead)) {
        // The sheet keeps its copy of the answers in its work area (2: what the user stored).
        BYTE* area = Mdl_GetPageWorkArea(context);
        auto* answers = area ? reinterpret_cast<InterimUI*>(area + sc::kWorkAreaInterimAnswers) : nullptr;
        const bool read = answers && Auth_ReadInterimUI(printer, answers);
        if (read) Auth_WriteInterimUITmp(printer, answers);
        Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaInterimAnswersRead, read ? 2 : 1);
    }
    if (!DVCX_Request_Data(0, page, printer, settings, address, Auth_IsMiddleServerAuth(context) ? 1 : 0, &wanted,
                           Mdl_GetPageWorkArea(context)))
        return;
    if (wanted.resultBits & 1) Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaHeaderFooterListReceived, 1);
    if (wanted.resultBits & 2) Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaOverlayListReceived, 1);
}

// Tells what the printer's rules changed of the Easy Set `name` just applied (`notes`), each
// setting by its name on the sheet with the rule's reason, and marks the settings as no Easy Set.
void TellSetChanges(HWND page, const PageContext* context, const std::u16string& name,
                    const std::vector<RulesNote>& notes)
{
    if (notes.empty()) return;
    constexpr int kSetChanged = 332;  // "The printer cannot take every setting of the Easy Set "%s": ..."
    WCHAR format[kMessageChars] = {}, caption[kMessageChars] = {};
    Ui_GetMessageText(MessageTable::Message, kSetChanged, format, kMessageChars);
    Ui_GetMessageText(MessageTable::Constraint, 0, caption, kMessageChars);
    std::u16string text(format);
    if (const size_t at = text.find(u"%s"); at != std::u16string::npos) text.replace(at, 2, name);
    std::vector<std::u16string> told;
    for (const RulesNote& note : notes) {
        std::u16string line = (note.label.empty() ? note.key : note.label) + (note.reason.empty() ? u"" : u": ");
        line += note.reason;
        if (std::find(told.begin(), told.end(), line) != told.end()) continue;
        told.push_back(line);
        text += u"\n" + line;
    }
    MessageBoxW(page, text.c_str(), caption, MB_OK | MB_ICONWARNING);
    Es_MarkSettingsUntitled(page, Mdl_GetOEMDev(context));
}

void OnSetSelected(HWND page, const PageContext* context, EasySetList* list)
{
    const int index = static_cast<int>(SendDlgItemMessageW(page, kEasySetCombo, CB_GETCURSEL, 0, 0));
    list->current = RecordAt(list, index);
    const std::u16string name = list->current ? std::u16string(wstr::View(list->current->header.name)) : u"";
    if (list->current) {
        Es_ApplySet(list->current, context);
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    }
    RefetchDeviceLists(page, context);
    // The set passes the printer's rules: a setting the printer can no longer take (a unit taken
    // away since the set was saved) is changed, and the person is told.
    Cst_TakeNotes();
    if (!name.empty()) DoConstraints(0, page, Page_Tooltip(page), 0, -1);
    const std::vector<RulesNote> notes = Cst_TakeNotes();
    // The page shows the settings as they are now.
    PSHNOTIFY notify{};
    notify.hdr.code = PSN_SETACTIVE;
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    InvalidateRect(page, nullptr, TRUE);
    TellSetChanges(page, context, name, notes);
}

void DestroyList(const PageContext* context)
{
    if (EasySetList* list = Es_SheetList(context)) {
        Es_ResetComboTip(list);
        if (list->timer && list->page) KillTimer(list->page, list->timer);
        Es_FreeList(list);
        Ui_SetWorkAreaField<EasySetList*>(context, sc::kWorkAreaEasySetList, nullptr);
    }
    Es_FreeSideLists(context);
}

void InitGroup(HWND page, const PageContext* context)
{
    if (!GetWindowLongPtrW(page, DWLP_USER)) SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Es_LoadSideLists(context);
    if (!Es_SheetList(context))
        Ui_SetWorkAreaField(context, sc::kWorkAreaEasySetList, Es_BuildList(context, Mdl_VendorWord()));
    g_documentMode = Mdl_IsDocumentPropertiesMode(context) != FALSE;
    g_printerConnection = Mdl_IsPrinterConnection(Mdl_GetPrinterHandle(context)) != FALSE;
}

void ApplySheet(HWND page, const PageContext* context)
{
    const HWND storer = Ui_WorkAreaField<HWND>(context, sc::kWorkAreaSideListsStorer);
    if (storer && storer != page) return;
    Ui_SetWorkAreaField(context, sc::kWorkAreaSideListsStorer, page);
    WCHAR printer[MAX_PATH] = {}, driver[MAX_PATH] = {};
    if (const EasySetList* list = Es_SheetList(context); list && PrinterNames(context, printer, driver))
        Es_SaveOrder(list, Mdl_VendorWord(), printer, driver);
    Es_SaveSideLists(context);
}

void RefreshGroup(HWND page, const PageContext* context, EasySetList* list)
{
    Es_FillSetCombo(page, list);
    Es_SelectCurrentSet(page, list);
    Es_UpdateSetButtons(page, context, list);
}

}  // namespace

EasySetList* Es_SheetList(const PageContext* context)
{
    return context ? Ui_WorkAreaField<EasySetList*>(context, sc::kWorkAreaEasySetList) : nullptr;
}

void Es_CountSets(const EasySetList* list, int* shared, int* privateSets)
{
    int s = 0, p = 0;
    for (const EasySetRecord* r = list ? list->first : nullptr; r; r = r->next) (r->isPrivate ? p : s) += 1;
    if (shared) *shared = s;
    if (privateSets) *privateSets = p;
}

void Es_ResetComboTip(EasySetList* list)
{
    if (!list) return;
    FreeTips(list);
    DestroyTipWindow(list);
    list->hotItem = -1;
}

void Es_FillSetCombo(HWND page, EasySetList* list)
{
    HWND combo = GetDlgItem(page, kEasySetCombo);
    if (!list || !combo) return;
    Es_ResetComboTip(list);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    EasySetTipNode** tail = &list->tips;
    for (EasySetRecord* record = list->first; record; record = record->next) {
        WCHAR name[32] = {};
        wstr::Copy(name, 32, wstr::View(record->header.name));
        const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (index < 0) continue;
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(record));
        auto* node = new EasySetTipNode{static_cast<int>(index), {}, nullptr};
        wstr::Copy(node->comment, 256, wstr::View(record->header.comment));
        *tail = node;
        tail = &node->next;
    }
}

void Es_SelectCurrentSet(HWND page, const EasySetList* list)
{
    HWND combo = GetDlgItem(page, kEasySetCombo);
    if (!list || !combo) return;
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    int untitled = -1;
    for (int i = 0; i < count; ++i) {
        const auto data =
            reinterpret_cast<const EasySetRecord*>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        if (list->current && data == list->current) {
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
        if (!data) untitled = i;
    }
    if (untitled < 0) {
        untitled = static_cast<int>(
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Ui_TextSettings().easySetUntitledName)));
        if (untitled < 0) return;
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(untitled), 0);
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(untitled), 0);
}

void Es_UpdateSetButtons(HWND page, const PageContext* context, const EasySetList* list)
{
    HWND combo = GetDlgItem(page, kEasySetCombo);
    if (!list || !combo) return;
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    const bool untitled = selected >= 0 && SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0) == 0;
    int shared = 0, own = 0;
    Es_CountSets(list, &shared, &own);
    bool save = untitled && (MayAdminister(context) ? shared + own < kEasySetMaxSets : own < kEasySetMaxPrivate);
    if (g_documentMode && g_printerConnection) {
        save = false;
        EnableWindow(GetDlgItem(page, kEasySetEdit), FALSE);
    }
    Mdl_EnableIfVisible(GetDlgItem(page, kEasySetSave), save ? TRUE : FALSE);
}

void Es_SyncSetKind(HWND page, const EasySetList* list, OEMDEV* record)
{
    if (!list || !record) return;
    if (const EasySetRecord* current = list->current) {
        const BYTE kind = current->isDefault ? 0 : current->isPrivate ? 2 : 1;
        WCHAR name[32] = {};
        if (kind != 0) wstr::Copy(name, 32, wstr::View(current->header.name));
        if (record->byEasySetKind == kind && std::memcmp(record->szEasySetName, name, sizeof name) == 0) return;
        record->byEasySetKind = kind;
        std::memcpy(record->szEasySetName, name, sizeof name);
    } else {
        if (record->byEasySetKind == 3) return;
        record->byEasySetKind = 3;
        std::memset(record->szEasySetName, 0, sizeof record->szEasySetName);
    }
    SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

void Es_OnSaveButton(HWND page, PageContext* context)
{
    const bool subclassed = Ui_WorkAreaField<LONG>(context, sc::kWorkAreaComboSubclassCount) > 0;
    MyTabRecord* record = Ui_WorkAreaField<MyTabRecord*>(context, sc::kWorkAreaMyTabRecord);
    if (record) record->flags |= kMyTabLeaveProbe;
    PSHNOTIFY notify{};
    notify.hdr.hwndFrom = GetParent(page);
    notify.hdr.code = PSN_KILLACTIVE;
    const LRESULT refused = SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    if (record) record->flags &= ~kMyTabLeaveProbe;
    if (refused) return;
    Mdl_SetSubDialogOpen(context, 1);
    const INT_PTR result =
        MyDialogBox(Ui_DialogLibrary(), page, kEasySetSaveTemplate, Es_SaveDlgProc, reinterpret_cast<LPARAM>(context));
    Mdl_SetSubDialogOpen(context, 0);
    if (result == IDOK) {
        EasySetList* list = Es_SheetList(context);
        Es_SyncSetKind(page, list, Mdl_GetOEMDev(context));
        RefreshGroup(page, context, list);
        SetFocus(page);
    }
    if (subclassed) SendMessageW(page, kResubclassCombos, 0, kEasySetSaveTemplate);
}

void Es_OnEditButton(HWND page, PageContext* context)
{
    Mdl_SetSubDialogOpen(context, 1);
    const INT_PTR result =
        MyDialogBox(Ui_DialogLibrary(), page, kEasySetEditTemplate, Es_EditDlgProc, reinterpret_cast<LPARAM>(context));
    Mdl_SetSubDialogOpen(context, 0);
    if (result == IDOK) {
        EasySetList* list = Es_SheetList(context);
        Es_SyncSetKind(page, list, Mdl_GetOEMDev(context));
        // The settings may name a set whose name the dialog changed.
        Es_FindCurrentSet(context, list, 0);
        RefreshGroup(page, context, list);
    }
    InvalidateRect(page, nullptr, TRUE);
}

void Es_DrawSetItem(const DRAWITEMSTRUCT* item)
{
    if (!item || (item->CtlType != ODT_COMBOBOX && item->CtlType != ODT_LISTBOX)) return;
    if (item->itemID == static_cast<UINT>(-1)) {
        Ui_DrawItemFocus(item);
        return;
    }
    const bool inList = item->CtlType == ODT_LISTBOX || (item->itemState & ODS_COMBOBOXEDIT) == 0;
    const auto* record = reinterpret_cast<const EasySetRecord*>(item->itemData);
    const int half = LOWORD(GetDialogBaseUnits()) / 2;
    const int markerX = item->rcItem.left + half;
    const int markerY = item->rcItem.top + (item->rcItem.bottom - item->rcItem.top - 16) / 2;
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        Ui_FillItemBackground(item);
        auto strip = [&](int picture, int mask, int image, int x) {
            HBITMAP pictureBitmap = LoadBitmapW(Ui_ResourceLibrary(), MAKEINTRESOURCEW(picture));
            HBITMAP maskBitmap = LoadBitmapW(Ui_ResourceLibrary(), MAKEINTRESOURCEW(mask));
            HDC memory = CreateCompatibleDC(item->hDC);
            if (memory && pictureBitmap && maskBitmap) {
                // The strips run down or across; the picture is the image's 16-pixel square.
                const SIZE size = Ui_GetBitmapSize(pictureBitmap);
                const int sx = size.cx > size.cy ? image * 16 : 0, sy = size.cx > size.cy ? 0 : image * 16;
                HGDIOBJ old = SelectObject(memory, maskBitmap);
                BitBlt(item->hDC, x, markerY, 16, 16, memory, sx, sy, SRCAND);
                SelectObject(memory, pictureBitmap);
                BitBlt(item->hDC, x, markerY, 16, 16, memory, sx, sy, SRCINVERT);
                SelectObject(memory, old);
            }
            if (memory) DeleteDC(memory);
            if (pictureBitmap) DeleteObject(pictureBitmap);
            if (maskBitmap) DeleteObject(maskBitmap);
        };
        const int iconX = markerX + 18;
        if (record) {
            strip(482, 483, record->isPrivate ? 1 : 0, markerX);
            if (record->header.iconOn) strip(480, 481, record->header.iconNumber, iconX);
        }
        int textX = iconX + half + 16;
        if (!inList) {
            if (!record) textX = item->rcItem.left + half;
            else if (!record->header.iconOn) textX = markerX + 16 + half;
        }
        WCHAR text[256] = {};
        if (record) wstr::Copy(text, 32, wstr::View(record->header.name));
        else if (item->hwndItem)
            SendMessageW(item->hwndItem, item->CtlType == ODT_LISTBOX ? LB_GETTEXT : CB_GETLBTEXT, item->itemID,
                         reinterpret_cast<LPARAM>(text));
        const int colour = (item->itemState & ODS_SELECTED)   ? COLOR_HIGHLIGHTTEXT
                           : (item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                              : COLOR_WINDOWTEXT;
        SetTextColor(item->hDC, GetSysColor(colour));
        const int mode = SetBkMode(item->hDC, TRANSPARENT);
        RECT box = item->rcItem;
        box.left = textX;
        DrawTextW(item->hDC, text, -1, &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SetBkMode(item->hDC, mode);
    }
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
}

void Es_EasySetComboProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The common combo handling hears the group's messages first: a set chosen from the dropped
    // list ends the list's kept selection before the page refills the combo and its own fields,
    // whose notices would otherwise put back the index the list opened with.
    Ui_DlgCommonProc(page, message, wParam, lParam);
    if (message == WM_INITDIALOG) {
        if (const auto* context = reinterpret_cast<const PageContext*>(lParam); Mdl_GetPageWorkArea(context))
            InitGroup(page, context);
        return;
    }
    // Before its start the group has no sheet to act on (what comes then, such as the dialog's
    // font, is none of its business).
    if (!GetWindowLongPtrW(page, DWLP_USER)) return;
    const PageContext* context = ContextOf(page);
    if (!context) return;
    EasySetList* list = Es_SheetList(context);
    switch (message) {
    case WM_DESTROY: DestroyList(context); return;
    case WM_DRAWITEM:
        if (wParam == kEasySetCombo) Es_DrawSetItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header) return;
        if (header->code == PSN_APPLY) ApplySheet(page, context);
        else if (header->code == PSN_SETACTIVE && list && GetDlgItem(page, kEasySetCombo))
            RefreshGroup(page, context, list);
        return;
    }
    case WM_COMMAND: {
        if (!list) return;
        auto* writable = const_cast<PageContext*>(context);
        if (LOWORD(wParam) == kEasySetCombo) OnComboTipCommand(page, list, HIWORD(wParam));
        if (wParam == kEasySetSave) Es_OnSaveButton(page, writable);
        else if (wParam == kEasySetEdit) Es_OnEditButton(page, writable);
        else if (wParam == MAKEWPARAM(kEasySetCombo, CBN_SELENDOK)) OnSetSelected(page, context, list);
        return;
    }
    default: return;
    }
}

namespace {

// The window whose Easy Set group shows the sheet's set: inside My Tab the container of the page.
HWND GroupWindow(HWND page, const PageContext* context)
{
    const MyTabRecord* tab = Ui_WorkAreaField<MyTabRecord*>(context, sc::kWorkAreaMyTabRecord);
    return tab && tab->tag == kMyTabTag ? GetParent(page) : page;
}

}  // namespace

void Es_MarkSettingsUntitled(HWND page, OEMDEV* record)
{
    const PageContext* context = ContextOf(page);
    EasySetList* list = Es_SheetList(context);
    if (!list) return;
    if (record) {
        record->byEasySetKind = 3;
        std::memset(record->szEasySetName, 0, sizeof record->szEasySetName);
    }
    list->current = nullptr;
    HWND shown = GroupWindow(page, context);
    Es_SelectCurrentSet(shown, list);
    Es_UpdateSetButtons(shown, context, list);
}

void Es_ShowSetOfSettings(HWND page, OEMDEV* record)
{
    Es_MarkSettingsUntitled(page, record);
    const PageContext* context = ContextOf(page);
    EasySetList* list = Es_SheetList(context);
    if (!list || !record) return;
    for (EasySetRecord* set = list->first; set && !list->current; set = set->next)
        if (Es_SetMatchesSettings(context, set)) list->current = set;
    if (!list->current) return;
    HWND shown = GroupWindow(page, context);
    Es_SyncSetKind(shown, list, record);
    Es_SelectCurrentSet(shown, list);
    Es_UpdateSetButtons(shown, context, list);
}

BOOL Es_ShownSetRestoresFinishing(const PageContext* context)
{
    const EasySetList* list = Es_SheetList(context);
    return list && list->current && list->current->header.restoreFlags[0] ? TRUE : FALSE;
}

void Es_UpdateCmnOptItems(HWND, PageContext*) {}
