// The Configure page.
#include "printer/page_configure.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "auth/auth_cache.h"
#include "auth/auth_options.h"
#include "auth/auth_settings.h"
#include "cipher/password.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "detail/paper_media_common.h"
#include "dialog_helpers.h"
#include "model/option_lists.h"
#include "pagekit/page_skeleton.h"
#include "papers/tray_media_list.h"
#include "preview/preview_pane.h"
#include "printer/device_acquire.h"
#include "printer/printer_dialogs.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_edit_rules.h"
#include "ui/ui_modal.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/prsht.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace sc = sheet_context;

namespace {

constexpr int kPageKey = 156;
constexpr int kSlotDlgProc = 13;
using DeviceDlgProc = LRESULT (*)(int pageKey, HWND, UINT, WPARAM, LPARAM, int* handled);

using namespace printer_configure;
constexpr int kTrayInfoGroup = 1845, kMediaTypeSetting = 1847, kRefresh = 1062, kAcquisition = 1858, kKeyCheck = 2187,
              kKeyEdit = 2188, kWebTool = 1841, kStartUp = 1842, kWebPage = 1103, kPrinterPicture = 1104,
              kConsumables = 1101;
constexpr int kQuestionCaption = 8, kRefreshQuestion = 155;
constexpr int kKeyChars = 20;
constexpr DWORD kHelpContext = 7000;

// What one Configure page keeps (one exists per process at a time).
struct ConfigureState {
    int valueIndex = -1;        // the index of combo 1081 before the last change
    int cellCount = 0;          // what the tray list fill answered
    int nameWidth = 0;          // pixels of the widest option name
    bool middleServer = false;  // middle-server authentication was selected at the last activation
    HWND tooltip = nullptr;     // the page's tooltip window, handed to the constraint checks
    HWND valueTip = nullptr;    // shows the whole value of an option row that cuts it
} g_state;

DevOption* Record(PageContext* context) { return Mdl_GetDevOption(context); }

const DeviceOptionEntry* FindOption(LONG id)
{
    for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o)
        if (o->id == id) return o;
    return nullptr;
}

int ValueCount(const DeviceOptionEntry& option) { return Mdl_CountItems(option.values); }

LONG SelectedIndex(const DevOption* record, const DeviceOptionEntry& option)
{
    if (!record || option.id < 0 || option.id >= kDevOptionSlots) return 0;
    const LONG index = record->Option[option.id];
    return index >= 0 && index < ValueCount(option) ? index : 0;
}

bool StartsWithI(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (!*text || wstr::LowerAscii(*text) != wstr::LowerAscii(*prefix)) return false;
    return true;
}

LONG TrayOptionNumber(const char* key)
{
    LONG n = 0;
    for (const char* c = key + 8; *c >= '0' && *c <= '9' && n < 100000; ++c) n = n * 10 + (*c - '0');
    return n;
}

LONG SelectedOptionId(HWND page)
{
    const LRESULT row = SendDlgItemMessageW(page, kOptionList, LB_GETCURSEL, 0, 0);
    if (row < 0) return -1;
    return static_cast<LONG>(SendDlgItemMessageW(page, kOptionList, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
}

void MarkChanged(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

void RefillTrayList(HWND page, PageContext* context)
{
    const DevOption* record = Record(context);
    g_state.cellCount = Dlg_FillMediaTypeList(page, context, kTrayMediaList, record ? record->WeightUnitDev : 0);
}

void MeasureNames(HWND page)
{
    HWND list = GetDlgItem(page, kOptionList);
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o) {
        if (ValueCount(*o) < 2) continue;
        SIZE size{};
        GetTextExtentPoint32W(dc, o->name, static_cast<int>(wstr::Length(o->name)), &size);
        if (size.cx > widest) widest = size.cx;
    }
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    g_state.nameWidth = widest;
}

// Where a row of the option list starts its value: after the widest option name and a gap.
LONG ValueLeft(const RECT& row)
{
    const int base = LOWORD(GetDialogBaseUnits());
    const int tab = g_state.nameWidth + 10 * (base < 2 ? 1 : base) / 4;
    return std::min<LONG>(row.left + 2 + tab, row.right);
}

// ---- The whole value of a cut option row ----
// The option list is too narrow for the longest values beside the names: a row that cuts its
// value shows it whole in a tip while the mouse rests on the row. The tip has one tool per row
// place of the list; each asks for its text as it shows, from the row in that place then.

constexpr UINT_PTR kValueTipSubclass = 1078;

// The value of the row in place `place` of the list when the row cuts it, else empty.
std::u16string CutValueAt(HWND list, UINT_PTR place)
{
    const LRESULT row = SendMessageW(list, LB_GETTOPINDEX, 0, 0) + static_cast<LRESULT>(place);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (row < 0 || row >= count) return {};
    auto* context = reinterpret_cast<PageContext*>(GetWindowLongPtrW(GetParent(list), DWLP_USER));
    const DeviceOptionEntry* option =
        FindOption(static_cast<LONG>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0)));
    const WCHAR* value = option ? option->values[SelectedIndex(Record(context), *option)].name : nullptr;
    RECT item{};
    if (!value || !value[0] ||
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
        return {};
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, value, static_cast<int>(wstr::Length(value)), &size);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    if (ValueLeft(item) + size.cx <= item.right - 2) return {};
    return std::u16string(wstr::View(value));
}

LRESULT CALLBACK ValueTipProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR)
{
    if (message == WM_NOTIFY) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        if (info && info->hdr.code == TTN_GETDISPINFOW && info->hdr.hwndFrom == g_state.valueTip) {
            static std::u16string text;
            text = CutValueAt(list, info->hdr.idFrom);
            info->szText[0] = 0;
            info->lpszText = text.empty() ? info->szText : text.data();
            return 0;
        }
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(list, &ValueTipProc, id);
    return DefSubclassProc(list, message, wParam, lParam);
}

void AddValueTips(HWND page)
{
    HWND list = GetDlgItem(page, kOptionList);
    if (!list) return;
    g_state.valueTip =
        CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, page, nullptr, Ui_ResourceLibrary(), nullptr);
    if (!g_state.valueTip) return;
    RECT client{};
    GetClientRect(list, &client);
    const LONG height = std::max<LONG>(1, static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)));
    for (LONG place = 0; place * height < client.bottom; ++place) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = list;
        tool.uId = static_cast<UINT_PTR>(place);
        tool.rect = RECT{0, place * height, client.right, std::min<LONG>((place + 1) * height, client.bottom)};
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(g_state.valueTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    SetWindowSubclass(list, &ValueTipProc, kValueTipSubclass, 0);
}

// The DDProc_DlgProc hook of QELMAR_D; TRUE when it handled the message.
bool OfferToHook(HWND page, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto hook = reinterpret_cast<DeviceDlgProc>(Mdl_DeviceSlot(kSlotDlgProc));
    if (!hook) return false;
    int handled = 0;
    *result = hook(kPageKey, page, message, wParam, lParam, &handled);
    return handled != 0;
}

void ValueChanged(HWND page, PageContext* context)
{
    DevOption* record = Record(context);
    const LONG optionId = SelectedOptionId(page);
    const LRESULT selected = SendDlgItemMessageW(page, kValueCombo, CB_GETCURSEL, 0, 0);
    if (!record || optionId < 0 || selected < 0) return;
    // A refused change puts the whole record back, trays changed with it included.
    const DevOption before = *record;
    const LRESULT data = SendDlgItemMessageW(page, kValueCombo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
    if (data == 0 || data == CB_ERR) return;
    const LONG valueId = reinterpret_cast<const OptionListItem*>(data)->id;
    Prn_StoreOptionValue(record, optionId, valueId);
    const int result = DoConstraints(0, page, g_state.tooltip, kValueCombo, optionId);
    if (result == kConstraintQuestionNo || result == kConstraintWarned) {
        *record = before;
        SendDlgItemMessageW(page, kValueCombo, CB_SETCURSEL, static_cast<WPARAM>(g_state.valueIndex), 0);
    }
    Cst_DispHint(page, context, kPageKey, FALSE);
    Prn_FillOptionList(page, context);
    g_state.valueIndex = static_cast<int>(SendDlgItemMessageW(page, kValueCombo, CB_GETCURSEL, 0, 0));
    RefillTrayList(page, context);
    if (std::memcmp(&before, record, sizeof before) != 0) MarkChanged(page);
    InvalidateRect(page, nullptr, FALSE);
}

void OptionSelected(HWND page, PageContext* context)
{
    DoConstraints(0, page, g_state.tooltip, kOptionList, SelectedOptionId(page));
    Cst_DispHint(page, context, kPageKey, FALSE);
    Prn_FillOptionValueCombo(page, context);
    g_state.valueIndex = static_cast<int>(SendDlgItemMessageW(page, kValueCombo, CB_GETCURSEL, 0, 0));
    Prn_UpdateConfigureControls(page, context);
}

void FillWebTools(HWND page, PageContext* context)
{
    SendDlgItemMessageW(page, kWebTool, CB_RESETCONTENT, 0, 0);
    void* list = Mdl_FindFeatureList("Veltrisco");
    if (!list) list = Mdl_FindOutsideList("Veltrisco");
    const DevOption* record = Record(context);
    for (int i = 0; void* item = list ? Mdl_ListRecordAt(list, i) : nullptr; ++i) {
        WCHAR name[48];
        Mdl_GetListRecordName(item, name);
        const LRESULT at = SendDlgItemMessageW(page, kWebTool, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (at < 0) continue;
        SendDlgItemMessageW(page, kWebTool, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(item));
        if (record && Mdl_ListRecordId(item) == record->Veltrisco)
            SendDlgItemMessageW(page, kWebTool, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
}

void WebToolChanged(HWND page, PageContext* context)
{
    DevOption* record = Record(context);
    const LRESULT selected = SendDlgItemMessageW(page, kWebTool, CB_GETCURSEL, 0, 0);
    if (!record || selected < 0) return;
    const BYTE before = record->Veltrisco;
    const LRESULT item = SendDlgItemMessageW(page, kWebTool, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
    record->Veltrisco = static_cast<BYTE>(Mdl_ListRecordId(reinterpret_cast<void*>(item)));
    const int result = DoConstraints(0, page, g_state.tooltip, kWebTool, -1);
    if (result == kConstraintQuestionNo || result == kConstraintWarned) {
        record->Veltrisco = before;
        FillWebTools(page, context);
    }
    Cst_DispHint(page, context, kPageKey, FALSE);
    if (record->Veltrisco != before) MarkChanged(page);
    Prn_UpdateConfigureControls(page, context);
}

void KeyCheckChanged(HWND page, PageContext* context)
{
    DevOption* record = Record(context);
    const ModelRecord* model = Ui_Model();
    if (!record || !model || !model->EncryptionKey) return;
    const SHORT before = record->EncryptionKey;
    record->EncryptionKey = IsDlgButtonChecked(page, kKeyCheck) == BST_CHECKED ? 1 : 0;
    const int result = DoConstraints(0, page, nullptr, kKeyCheck, -1);
    if (result == kConstraintQuestionNo || result == kConstraintWarned) {
        record->EncryptionKey = before;
        CheckDlgButton(page, kKeyCheck, before ? BST_CHECKED : BST_UNCHECKED);
    }
    Cst_DispHint(page, context, kPageKey, FALSE);
    if (record->EncryptionKey != before) MarkChanged(page);
    Prn_UpdateConfigureControls(page, context);
}

LONG AreaLong(const PageContext* context, size_t offset) { return Ui_WorkAreaField<LONG>(context, offset); }
void SetAreaLong(const PageContext* context, size_t offset, LONG value)
{
    Ui_SetWorkAreaField<LONG>(context, offset, value);
}

bool DevicePapers()
{
    const ModelRecord* model = Ui_Model();
    return model && model->SetCustomPaper_Device;
}

bool AutoCustomPapers()
{
    const ModelRecord* model = Ui_Model();
    return model && model->AutoAcquireCustomPaper;
}

void DeviceAddressOf(PageContext* context, char address[64])
{
    std::memset(address, 0, 64);
    if (const BYTE* area = Mdl_GetPageWorkArea(context)) std::memcpy(address, area + sc::kWorkAreaDeviceAddress, 63);
}

void ShowKeyIfKnown(HWND page, PageContext* context)
{
    const DevOption* record = Record(context);
    const ModelRecord* model = Ui_Model();
    if (!record || !model || !model->EncryptionKey || !Prn_DeviceKeyKnown(context)) return;
    CheckDlgButton(page, kKeyCheck, record->EncryptionKey ? BST_CHECKED : BST_UNCHECKED);
    Prn_ShowEncryptionKeyText(page, context);
}

// Reads the device with automatic acquisition: trays (with the device's custom papers on models
// that take them automatically), options without asking, authentication modes and the key.
void AcquireAutomatically(HWND page, PageContext* context, DeviceInfoRequest* request, bool clearPending)
{
    if (!Prn_AcquireDeviceConfig(page, context, 1, 0, request)) return;
    if (clearPending) SetAreaLong(context, sc::kWorkAreaDeviceCustomPapersPending, 0);
    char address[64];
    DeviceAddressOf(context, address);
    Prn_ApplyTrayStatus(page, context, address, AutoCustomPapers() ? 1 : 0, request);
    RefillTrayList(page, context);
    int cancelled = 0;
    Prn_ApplyOptionStatus(page, context, address, 0, &cancelled, request);
    Prn_AcquireAuthAndKey(page, context);
}

void SetEmptyTrayNameFlags(PageContext* context)
{
    DevOption* record = Record(context);
    if (!record) return;
    for (int n = 0; n < kTrayMediaSlots; ++n) {
        WCHAR first = 0;
        std::memcpy(&first, record->TrayMedia[n].entryPaperName, sizeof first);
        record->abNoEntryName[n] = first == 0 ? 1 : 0;
    }
}

void Refresh(HWND page, PageContext* context)
{
    if (Ui_MsgBoxNum(page, kQuestionCaption, kRefreshQuestion, 0, MB_YESNO | MB_ICONQUESTION, 0, 0) != IDYES) return;
    SetAreaLong(context, sc::kWorkAreaDeviceReachable, 0);
    SetAreaLong(context, sc::kWorkAreaDeviceOptionsRead, 0);
    DeviceInfoRequest request{};
    WaitCursor cursor;
    Ui_InitWaitCursor(&cursor);
    cursor.Show();
    const BOOL read = Prn_AcquireDeviceConfig(page, context, 1, 1, &request);
    cursor.Hide();
    if (read) {
        char address[64];
        DeviceAddressOf(context, address);
        int cancelled = 0;
        Prn_ApplyOptionStatus(page, context, address, 1, &cancelled, &request);
        if (!cancelled) {
            SetAreaLong(context, sc::kWorkAreaDeviceKeyKnown, 0);
            Prn_AcquireAuthAndKey(page, context);
            ShowKeyIfKnown(page, context);
            if (SelectedOptionId(page) >= 0)
                DoConstraints(0, page, g_state.tooltip, kOptionList, SelectedOptionId(page));
            Prn_UpdateConfigureControls(page, context);
            if (DevicePapers()) SetAreaLong(context, sc::kWorkAreaDeviceCustomPapersPending, 1);
            Prn_ApplyTrayStatus(page, context, address, 1, &request);
            if (DevicePapers() && AreaLong(context, sc::kWorkAreaDeviceCustomPapersPending)) MarkChanged(page);
        }
    }
    InvalidateRect(page, nullptr, FALSE);
    SetEmptyTrayNameFlags(context);
    RefillTrayList(page, context);
    Prn_FreeDeviceRequest(&request);
}

void AcquisitionSettings(HWND page, PageContext* context)
{
    DevOption* record = Record(context);
    if (!record) return;
    const SHORT automatic = record->AutoAcquisition;
    const BYTE source = record->CustomAcquisition;
    WCHAR address[64];
    std::memcpy(address, record->IPAddress, sizeof address);
    address[63] = 0;
    const INT_PTR result = MyDialogBox(Ui_DialogLibrary(), page, kAcquisitionDialog, Prn_AcquisitionSettingProc,
                                       reinterpret_cast<LPARAM>(context));
    WCHAR now[64];
    std::memcpy(now, record->IPAddress, sizeof now);
    now[63] = 0;
    if (result != IDOK || (record->AutoAcquisition == automatic && record->CustomAcquisition == source &&
                           wstr::View(now) == wstr::View(address)))
        return;
    MarkChanged(page);
    Mdl_RefreshDeviceAddress(nullptr, context);
    DeviceInfoRequest request{};
    if (record->AutoAcquisition) {
        WaitCursor cursor;
        Ui_InitWaitCursor(&cursor);
        cursor.Show();
        AcquireAutomatically(page, context, &request, DevicePapers() && AutoCustomPapers());
        ShowKeyIfKnown(page, context);
        cursor.Hide();
    } else {
        SetAreaLong(context, sc::kWorkAreaDeviceInfoAcquired, 1);
        SetAreaLong(context, sc::kWorkAreaDeviceKeyKnown, 0);
        Prn_AcquireDeviceConfig(page, context, 0, 0, &request);
    }
    DoConstraints(0, page, g_state.tooltip, kRefresh, -1);
    Prn_UpdateConfigureControls(page, context);
    InvalidateRect(page, nullptr, FALSE);
    Prn_FreeDeviceRequest(&request);
}

void Apply(HWND page, PageContext* context)
{
    Prn_StoreEncryptionKey(page, context);
    const ModelRecord* model = Ui_Model();
    HANDLE printer = Mdl_GetPrinterHandle(context);
    const DevOption* record = Record(context);
    if (model && model->InterimAuthenticSetting && record && Mdl_CanChangeDevSettings(context)) {
        Auth_WriteAuthType(printer, Prn_GetAuthTypeCode(record));
        const bool middleServer = Auth_IsMiddleServerAuth(nullptr, record, g_deviceOptionTable) != FALSE;
        if (middleServer != g_state.middleServer) {
            // Another authentication server: its saved form and answers no longer apply.
            Auth_DeleteMiddleServerValue(printer, u"ControlInfo");
            Auth_DeleteMiddleServerValue(printer, u"RenewalFlag");
            Auth_DeleteMiddleServerValue(printer, u"InterimUI");
            Auth_DeleteMiddleServerValue(printer, u"InterimUITmp");
            Auth_WriteUpdateFlag(printer, 1);
            Auth_WriteResetFlag(printer, 0);
            Auth_WriteUserType(printer, 0);
        }
    }
    if (DevicePapers() && AreaLong(context, sc::kWorkAreaDeviceCustomPapersPending)) {
        Mdl_WriteDeviceCustomPaperData(printer);
        SetAreaLong(context, sc::kWorkAreaDeviceCustomPapersPending, 0);
    }
}

LRESULT Init(HWND page, PageContext* context)
{
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    g_state = ConfigureState{};
    // The printer picture is wider than its pane: the pane scrolls over it.
    Ui_SubclassPreviewPane(kPageKey, page, context);
    Ui_SetPreviewScroll(page, context, 1);
    // List view 1844 repaints whole rows, so that an owner-drawn row is never drawn cut.
    paper_media::Subclass(page, kTrayMediaList);
    if (DlgDispStringRow* table = Ui_DlgTextTable("Property_10")) ReplaceDlgDispString(page, table);
    Cst_CreateStopIconTooltips(page);
    g_state.tooltip = Cst_CreateTooltipWindow(page);
    Cst_StoreStopIconRect(page, Cst_StopIcons());
    Cst_DispHint(page, context, kPageKey, FALSE);
    MeasureNames(page);
    AddValueTips(page);
    Ui_LimitEditText(page, nullptr, kKeyEdit, kKeyChars);
    Prn_FillOptionList(page, context);
    SendDlgItemMessageW(page, kOptionList, LB_SETCURSEL, 0, 0);
    Prn_FillOptionValueCombo(page, context);
    g_state.valueIndex = static_cast<int>(SendDlgItemMessageW(page, kValueCombo, CB_GETCURSEL, 0, 0));
    if (DevicePapers()) {
        Prn_ReadDeviceCustomPapersOnce(context);
        SetAreaLong(context, sc::kWorkAreaDeviceCustomPapersPending, 0);
    }
    Dlg_InitMediaTypeListColumns(page);
    const ModelRecord* model = Ui_Model();
    if (!model || !model->MediaTypeInfo)
        for (int id : {kTrayInfoGroup, kTrayMediaList, kMediaTypeSetting}) ShowWindow(GetDlgItem(page, id), SW_HIDE);
    if (!model || !model->EncryptionKey)
        for (int id : {kKeyCheck, kKeyEdit}) ShowWindow(GetDlgItem(page, id), SW_HIDE);
    return TRUE;
}

void SetActive(HWND page, PageContext* context)
{
    Page_FocusTabControl(page);
    Ui_SetPreviewScroll(page, context, 1);
    WaitCursor cursor;
    Ui_InitWaitCursor(&cursor);
    cursor.Show();
    Mdl_RefreshDeviceAddress(nullptr, context);
    SetAreaLong(context, sc::kWorkAreaDeviceInfoAcquired, 1);
    SetAreaLong(context, sc::kWorkAreaDeviceKeyKnown, 0);
    DeviceInfoRequest request{};
    const DevOption* current = Record(context);
    if (current && current->AutoAcquisition) AcquireAutomatically(page, context, &request, true);
    else Prn_AcquireDeviceConfig(page, context, 0, 0, &request);
    Prn_FillOptionList(page, context);
    Prn_FillOptionValueCombo(page, context);
    DoConstraints(0, page, g_state.tooltip, 0, SelectedOptionId(page));
    Cst_DispHint(page, context, kPageKey, FALSE);
    const DevOption* record = Record(context);
    const ModelRecord* model = Ui_Model();
    if (record && model && model->EncryptionKey) {
        CheckDlgButton(page, kKeyCheck, record->EncryptionKey ? BST_CHECKED : BST_UNCHECKED);
        Prn_ShowEncryptionKeyText(page, context);
    }
    FillWebTools(page, context);
    cursor.Hide();
    RefillTrayList(page, context);
    Prn_UpdateConfigureControls(page, context);
    g_state.valueIndex = static_cast<int>(SendDlgItemMessageW(page, kValueCombo, CB_GETCURSEL, 0, 0));
    g_state.middleServer = record && Auth_IsMiddleServerAuth(nullptr, record, g_deviceOptionTable) != FALSE;
    Prn_FreeDeviceRequest(&request);
}

// The web tool chosen in combo 1841 into the record; FALSE when none is chosen and the user, who
// may change the printer's settings, is to choose one (a user who may not leaves it as stored).
BOOL StoreWebTool(HWND page, PageContext* context)
{
    DevOption* record = Record(context);
    const LRESULT selected = SendDlgItemMessageW(page, kWebTool, CB_GETCURSEL, 0, 0);
    if (selected < 0) {
        if (!Mdl_CanChangeDevSettings(context)) return TRUE;
        SetFocus(GetDlgItem(page, kWebTool));
        return FALSE;
    }
    const LRESULT item = SendDlgItemMessageW(page, kWebTool, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
    if (record && item != CB_ERR && item != 0)
        record->Veltrisco = static_cast<BYTE>(Mdl_ListRecordId(reinterpret_cast<void*>(item)));
    return TRUE;
}

// FALSE keeps the user on the page.
BOOL KillActive(HWND page, PageContext* context)
{
    if (BYTE* area = Mdl_GetPageWorkArea(context)) std::memset(area + sc::kWorkAreaDeviceAddress, 0, 64);
    if (!StoreWebTool(page, context)) return FALSE;
    const ModelRecord* model = Ui_Model();
    if (!model || !model->EncryptionKey || !Mdl_CanChangeDevSettings(context)) return TRUE;
    if (IsDlgButtonChecked(page, kKeyCheck) != BST_CHECKED ||
        Ui_CheckEditOnLeave(page, context, kKeyEdit, 0, 0, 0, kKeyChars)) {
        Prn_StoreEncryptionKey(page, context);
        return TRUE;
    }
    return FALSE;
}

BOOL DrawItem(HWND page, PageContext* context, const DRAWITEMSTRUCT* item)
{
    switch (item->CtlID) {
    case kTrayMediaList: return Dlg_DrawMediaTypeListItem(page, item, g_state.cellCount, kTrayMediaList);
    case kOptionList: {
        if (item->itemID == static_cast<UINT>(-1)) {
            Ui_DrawItemFocus(item);
            return TRUE;
        }
        Ui_FillItemBackground(item);
        const DeviceOptionEntry* option = FindOption(static_cast<LONG>(item->itemData));
        if (option) {
            const OptionListItem& value = option->values[SelectedIndex(Record(context), *option)];
            SetTextColor(item->hDC,
                         GetSysColor((item->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            SetBkMode(item->hDC, TRANSPARENT);
            // The name up to the value's column, the value to the row's end; a text cut there ends
            // with an ellipsis, so that a long value reads as cut rather than as another value (the
            // row's tip shows it whole).
            constexpr UINT kCell = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
            const LONG valueLeft = ValueLeft(item->rcItem);
            RECT name{item->rcItem.left + 2, item->rcItem.top + 1, valueLeft, item->rcItem.bottom};
            RECT setting{valueLeft, item->rcItem.top + 1, item->rcItem.right - 2, item->rcItem.bottom};
            DrawTextW(item->hDC, option->name, -1, &name, kCell);
            DrawTextW(item->hDC, value.name, -1, &setting, kCell);
        }
        if (item->itemState & ODS_FOCUS) Ui_DrawItemFocus(item);
        return TRUE;
    }
    case kValueCombo:
    case kWebTool: {
        if (item->itemID == static_cast<UINT>(-1)) {
            Ui_DrawItemFocus(item);
            return TRUE;
        }
        Ui_FillItemBackground(item);
        const auto* record = reinterpret_cast<const OptionListItem*>(item->itemData);
        if (record && item->CtlID == kValueCombo)
            Mdl_DrawIconTextItem(item, record->flagged ? record->icon : 0, record->name);
        if (record && item->CtlID == kWebTool) {
            WCHAR name[48];
            Mdl_GetListRecordName(record, name);
            Mdl_DrawIconTextItem(item, 0, name);
        }
        if ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem) Ui_DrawItemFocus(item);
        return TRUE;
    }
    default: {
        static constexpr int kStopIcons[] = {1120, 2222, 2502};
        return Page_DrawSharedItem(page, context, kPageKey, kPrinterPicture, kStopIcons, item);
    }
    }
}

LRESULT Command(HWND page, PageContext* context, WORD id, WORD code)
{
    switch (id) {
    case kOptionList:
        if (code == LBN_SELCHANGE) OptionSelected(page, context);
        return TRUE;
    case kValueCombo:
        if (code == CBN_SELENDOK) ValueChanged(page, context);
        return TRUE;
    case kWebTool:
        if (code == CBN_SELENDOK) WebToolChanged(page, context);
        return TRUE;
    case kKeyCheck:
        if (code == BN_CLICKED) KeyCheckChanged(page, context);
        return TRUE;
    case kKeyEdit:
        if (code == EN_UPDATE) {
            const DevOption* record = Record(context);
            if (record && !record->AutoAcquisition) Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaDeviceKeyKnown, 0);
        }
        if (code == EN_UPDATE && Ui_CheckEditOnChange(page, context, kKeyEdit, nullptr, nullptr, nullptr, kKeyChars)) {
            WCHAR typed[kKeyChars + 2] = {};
            GetDlgItemTextW(page, kKeyEdit, typed, kKeyChars + 1);
            char narrow[kKeyChars + 2] = {};
            WideCharToMultiByte(CP_ACP, 0, typed, -1, narrow, kKeyChars + 1, nullptr, nullptr);
            const BYTE* area = Mdl_GetPageWorkArea(context);
            if (area && std::strncmp(narrow, reinterpret_cast<const char*>(area + sc::kWorkAreaTypedEncryptionKey),
                                     kKeyChars) != 0)
                MarkChanged(page);
        }
        return TRUE;
    case kMediaTypeSetting:
        // QELMAR_D's hook has shown its media type dialog; the trays may hold other media now.
        RefillTrayList(page, context);
        return TRUE;
    case kWebPage: Prn_OpenDeviceWebPage(page, context); return TRUE;
    case kRefresh: Refresh(page, context); return TRUE;
    case kAcquisition: AcquisitionSettings(page, context); return TRUE;
    case kConsumables:
        MyDialogBox(Ui_DialogLibrary(), page, kConsumablesDialog, Prn_ConsumablesProc,
                    reinterpret_cast<LPARAM>(context));
        return TRUE;
    case kStartUp: {
        const DevOption* record = Record(context);
        if (record && record->Veltrisco == 0) Prn_OpenDeviceWebPage(page, context);
        return TRUE;
    }
    default: return FALSE;
    }
}

bool IsHostNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool IsHexOrColon(char c)
{
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

}  // namespace

void Prn_FillOptionList(HWND page, PageContext* context)
{
    HWND list = GetDlgItem(page, kOptionList);
    if (!list) return;
    const DevOption* record = Record(context);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o) {
        if (ValueCount(*o) < 2) continue;
        std::u16string text = std::u16string(wstr::View(o->name)) + u"\t" +
                              std::u16string(wstr::View(o->values[SelectedIndex(record, *o)].name));
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (at >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), o->id);
    }
    if (selected >= 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    if (top >= 0) SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void Prn_FillOptionValueCombo(HWND page, PageContext* context)
{
    SendDlgItemMessageW(page, kValueCombo, CB_RESETCONTENT, 0, 0);
    const DeviceOptionEntry* option = FindOption(SelectedOptionId(page));
    if (!option) return;
    for (int i = 0; option->values && option->values[i].key[0]; ++i) {
        const OptionListItem& value = option->values[i];
        const LRESULT at =
            SendDlgItemMessageW(page, kValueCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value.name));
        if (at >= 0)
            SendDlgItemMessageW(page, kValueCombo, CB_SETITEMDATA, static_cast<WPARAM>(at),
                                reinterpret_cast<LPARAM>(&value));
    }
    SendDlgItemMessageW(page, kValueCombo, CB_SETCURSEL, static_cast<WPARAM>(SelectedIndex(Record(context), *option)),
                        0);
    Ui_FitDroppedWidth(GetDlgItem(page, kValueCombo));
}

void Prn_StoreOptionValue(DevOption* record, LONG optionId, LONG valueId)
{
    const DeviceOptionEntry* option = FindOption(optionId);
    if (!record || !option || option->id < 0 || option->id >= kDevOptionSlots) return;
    for (int i = 0; option->values && option->values[i].key[0]; ++i) {
        if (option->values[i].id != valueId) continue;
        record->Option[option->id] = i;
        if (StartsWithI(option->key, "OpInTray")) Prn_SyncInputTrayOptions(record, option, &option->values[i]);
        return;
    }
}

void Prn_SyncInputTrayOptions(DevOption* record, const DeviceOptionEntry* option, const OptionListItem* value)
{
    if (!record || !option || !value) return;
    const LONG n = TrayOptionNumber(option->key);
    const bool enabled = StartsWithI(value->key, "Ena");
    for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o) {
        if (o == option || !StartsWithI(o->key, "OpInTray") || o->id < 0 || o->id >= kDevOptionSlots) continue;
        const LONG m = TrayOptionNumber(o->key);
        if (enabled ? m >= n : m <= n) continue;
        for (int i = 0; o->values && o->values[i].key[0]; ++i)
            if (StartsWithI(o->values[i].key, enabled ? "Ena" : "Dis")) {
                record->Option[o->id] = i;
                break;
            }
    }
}

void Prn_StoreEncryptionKey(HWND page, PageContext* context)
{
    DevOption* record = Record(context);
    const ModelRecord* model = Ui_Model();
    BYTE* area = Mdl_GetPageWorkArea(context);
    if (!record || !model || !model->EncryptionKey || !area || !Mdl_CanChangeDevSettings(context)) return;
    WCHAR typed[74] = {};
    GetDlgItemTextW(page, kKeyEdit, typed, 73);
    char text[74] = {};
    WideCharToMultiByte(CP_ACP, 0, typed, -1, text, 73, nullptr, nullptr);
    text[kKeyChars] = 0;
    std::memset(area + sc::kWorkAreaTypedEncryptionKey, 0, kKeyChars + 1);
    std::memcpy(area + sc::kWorkAreaTypedEncryptionKey, text, std::strlen(text));
    char cipher[73] = {};
    std::memcpy(cipher, text, std::strlen(text));
    const int32_t length = Auth_EncryptPassword(Mdl_GetPrinterHandle(context), cipher, sizeof cipher);
    std::memset(record->abDeviceKey, 0, sizeof record->abDeviceKey);
    if (length > 0) std::memcpy(record->abDeviceKey, cipher, sizeof record->abDeviceKey);
    record->nDeviceKeyLen = static_cast<SHORT>(length > 0 ? length : 0);
}

void Prn_ShowEncryptionKeyText(HWND page, PageContext* context)
{
    const DevOption* record = Record(context);
    const ModelRecord* model = Ui_Model();
    if (!record || !model || !model->EncryptionKey) return;
    // A user who may not change the printer's settings is not shown the stored key.
    if (!Mdl_CanChangeDevSettings(context)) {
        SetDlgItemTextW(page, kKeyEdit, u"");
        return;
    }
    if (Prn_DeviceKeyKnown(context)) {
        const SHORT kind = Ui_WorkAreaField<SHORT>(context, sc::kWorkAreaDeviceKeyKind);
        if (kind != 1 && kind != 2) return;
        char deviceKey[kKeyChars + 1] = {};
        if (const BYTE* area = Mdl_GetPageWorkArea(context))
            std::memcpy(deviceKey, area + sc::kWorkAreaDeviceKeyText, kKeyChars);
        WCHAR wide[kKeyChars + 1] = {};
        MultiByteToWideChar(CP_ACP, 0, deviceKey, -1, wide, kKeyChars + 1);
        SetDlgItemTextW(page, kKeyEdit, wide);
        return;
    }
    char text[74] = {};
    std::memcpy(text, record->abDeviceKey, sizeof record->abDeviceKey);
    const uint32_t length =
        Auth_DecryptPassword(Mdl_GetPrinterHandle(context), text, static_cast<uint32_t>(record->nDeviceKeyLen), 73);
    text[length < 73 ? length : 72] = 0;
    text[kKeyChars] = 0;
    WCHAR wide[kKeyChars + 1] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kKeyChars + 1);
    SetDlgItemTextW(page, kKeyEdit, wide);
    if (BYTE* area = Mdl_GetPageWorkArea(context)) {
        std::memset(area + sc::kWorkAreaTypedEncryptionKey, 0, kKeyChars + 1);
        std::memcpy(area + sc::kWorkAreaTypedEncryptionKey, text, std::strlen(text));
    }
}

void Prn_UpdateConfigureControls(HWND page, PageContext* context)
{
    const DevOption* record = Record(context);
    auto enableVisible = [page](int id, bool on) {
        HWND control = GetDlgItem(page, id);
        if (control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE)) EnableWindow(control, on ? TRUE : FALSE);
    };
    enableVisible(kValueCombo, true);
    const bool automatic = record && record->AutoAcquisition;
    if (!automatic || !Ui_WorkAreaField<LONG>(context, sc::kWorkAreaDeviceOptionsRead))
        enableVisible(kMediaTypeSetting, true);
    const bool keyChecked = IsDlgButtonChecked(page, kKeyCheck) == BST_CHECKED;
    if (automatic && Prn_DeviceKeyKnown(context)) {
        // The device's own key is shown: it is not typed here.
        EnableWindow(GetDlgItem(page, kKeyCheck), FALSE);
        EnableWindow(GetDlgItem(page, kKeyEdit), FALSE);
    } else {
        enableVisible(kKeyCheck, true);
        EnableWindow(GetDlgItem(page, kKeyEdit), keyChecked ? TRUE : FALSE);
    }
    const BYTE* area = Mdl_GetPageWorkArea(context);
    const bool hasAddress = area && area[sc::kWorkAreaDeviceAddress] != 0;
    enableVisible(kStartUp, (record && record->Veltrisco != 0) || hasAddress);
    if (!Mdl_CanChangeDevSettings(context))
        for (int id : {kValueCombo, kRefresh, kMediaTypeSetting, kAcquisition, kWebTool, kStartUp, kKeyCheck, kKeyEdit})
            EnableWindow(GetDlgItem(page, id), FALSE);
}

BOOL Prn_DeviceWebPageUrl(const char* address, WCHAR out[96])
{
    out[0] = 0;
    if (!address || !address[0]) return FALSE;
    std::string host(address, strnlen(address, 63));
    const size_t zone = host.find('%');
    const bool ipv6 = host.find(':') != std::string::npos || zone != std::string::npos;
    if (zone != std::string::npos) {
        // The zone index (an interface name or number) is left out of the address opened.
        const std::string index = host.substr(zone + 1);
        if (index.empty()) return FALSE;
        for (char c : index)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return FALSE;
        host.resize(zone);
    }
    if (host.empty()) return FALSE;
    for (char c : host)
        if (!(ipv6 ? IsHexOrColon(c) : IsHostNameChar(c))) return FALSE;
    if (!ipv6 && (host.front() == '-' || host.front() == '.')) return FALSE;
    if (ipv6 && host.find(':') == std::string::npos) return FALSE;
    const std::string url = ipv6 ? "http://[" + host + "]/" : "http://" + host + "/";
    wstr::Copy(out, 96, wstr::FromAscii(url));
    return TRUE;
}

BOOL Prn_OpenDeviceWebPage(HWND page, PageContext* context)
{
    const BYTE* area = Mdl_GetPageWorkArea(context);
    if (!area) return FALSE;
    char address[64] = {};
    std::memcpy(address, area + sc::kWorkAreaDeviceAddress, 63);
    WCHAR url[96];
    if (!Prn_DeviceWebPageUrl(address, url)) return FALSE;
    return Mdl_ShellOpen(page, url);
}

INT_PTR CALLBACK Prc_PrnDeviceOptionProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    Ui_EnsureAttachComplete();
    LRESULT hooked = 0;
    if (OfferToHook(page, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(page, message, wParam, lParam);
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(page);
    switch (message) {
    case WM_INITDIALOG: return Init(page, context);
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (measure->CtlID == kTrayMediaList || measure->CtlID == kValueCombo || measure->CtlID == kWebTool ||
            measure->CtlID == kOptionList) {
            measure->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    }
    case WM_DRAWITEM: return DrawItem(page, context, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_COMMAND: return Command(page, context, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        switch (header->code) {
        case PSN_SETACTIVE:
            SetActive(page, context);
            SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
            return TRUE;
        case PSN_KILLACTIVE:
            SetWindowLongPtrW(page, DWLP_MSGRESULT, KillActive(page, context) ? FALSE : TRUE);
            return TRUE;
        case PSN_APPLY:
            Apply(page, context);
            SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
            return TRUE;
        case PSN_HELP: Mdl_ShowHelp(page, HELP_CONTEXT, kHelpContext); return TRUE;
        default: return FALSE;
        }
    }
    case WM_HELP:
    case WM_CONTEXTMENU: Mdl_ShowHelp(page, HELP_CONTEXT, kHelpContext); return TRUE;
    case WM_DESTROY:
        if (void* status = Ui_WorkAreaField<void*>(context, sc::kWorkAreaUsbStatus)) {
            using DeleteStatus = void (*)(void*);
            for (int i = 0; i < kDeviceSlotCount; ++i)
                if (std::strcmp(Mdl_DeviceSlotName(i), "DDProc_DeletePrinterStatus_USB") == 0)
                    if (auto release = reinterpret_cast<DeleteStatus>(Mdl_DeviceSlot(i))) release(status);
            Ui_SetWorkAreaField<void*>(context, sc::kWorkAreaUsbStatus, nullptr);
        }
        if (DevicePapers()) SetAreaLong(context, sc::kWorkAreaDeviceCustomPapersRead, 0);
        paper_media::Unsubclass(page, kTrayMediaList);
        if (g_state.valueTip) DestroyWindow(g_state.valueTip);
        g_state.valueTip = nullptr;
        return FALSE;
    default: return FALSE;
    }
}

HWND Prn_ConfigurePageTooltip() { return g_state.tooltip; }

void Prn_RefreshConfigurePage(HWND page, PageContext* context)
{
    Prn_FillOptionList(page, context);
    Prn_FillOptionValueCombo(page, context);
    DoConstraints(0, page, g_state.tooltip, 0, SelectedOptionId(page));
    Cst_DispHint(page, context, kPageKey, FALSE);
    Prn_UpdateConfigureControls(page, context);
}
