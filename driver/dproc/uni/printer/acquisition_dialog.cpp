// The acquisition settings dialog.
#include <cstring>

#include "cst/cst_pass.h"
#include "model/device_options.h"
#include "port_address.h"
#include "printer/device_acquire.h"
#include "printer/printer_dialogs.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_common.h"
#include "ui/ui_edit_rules.h"
#include "win/prsht.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

constexpr int kSlotDlgProc = 13;
using DeviceDlgProc = LRESULT (*)(int pageKey, HWND, UINT, WPARAM, LPARAM, int* handled);
constexpr int kAuto = 1851, kFromPort = 1852, kManual = 1855, kAddress = 1857, kDefault = 1032, kHelp = 9;
constexpr int kAddressChars = 63;
constexpr DWORD kHelpContext = 14000;
constexpr int kCaptionDriver = 1, kAddressMissing = 3, kAddressMissingMore = 150, kUserPartNotUsed = 151;

// The three fields as they were when the dialog opened (one dialog at a time).
struct AcquisitionState {
    PageContext* context = nullptr;
    SHORT automatic = 0;
    BYTE source = 0;
    WCHAR address[64] = {};
} g_state;

DevOption* Record() { return Mdl_GetDevOption(g_state.context); }

void MarkOwnerChanged(HWND dialog)
{
    HWND owner = GetParent(dialog);
    if (owner)
        SendMessageW(GetParent(owner) ? GetParent(owner) : owner, PSM_CHANGED, reinterpret_cast<WPARAM>(owner), 0);
}

void EnableAddress(HWND dialog)
{
    const DevOption* record = Record();
    EnableWindow(GetDlgItem(dialog, kAddress), record && record->CustomAcquisition == kAddressManual ? TRUE : FALSE);
}

void ShowFields(HWND dialog)
{
    const DevOption* record = Record();
    if (!record) return;
    CheckDlgButton(dialog, kAuto, record->AutoAcquisition ? BST_CHECKED : BST_UNCHECKED);
    if (record->CustomAcquisition == kAddressFromPort) {
        CheckDlgButton(dialog, kFromPort, BST_CHECKED);
        CheckDlgButton(dialog, kManual, BST_UNCHECKED);
    } else if (record->CustomAcquisition == kAddressManual) {
        CheckDlgButton(dialog, kFromPort, BST_UNCHECKED);
        CheckDlgButton(dialog, kManual, BST_CHECKED);
    }
    WCHAR address[64];
    std::memcpy(address, record->IPAddress, sizeof address);
    address[63] = 0;
    SetDlgItemTextW(dialog, kAddress, address);
    EnableAddress(dialog);
}

void Init(HWND dialog, PageContext* context)
{
    g_state = AcquisitionState{};
    g_state.context = context;
    if (const DevOption* record = Record()) {
        g_state.automatic = record->AutoAcquisition;
        g_state.source = record->CustomAcquisition;
        std::memcpy(g_state.address, record->IPAddress, sizeof g_state.address);
    }
    Ui_ShowDialogTexts(dialog, "Dlg_AcquisitionSetting");
    ShowFields(dialog);
    Ui_LimitEditText(dialog, nullptr, kAddress, kAddressChars);
}

void AutomaticClicked(HWND dialog)
{
    DevOption* record = Record();
    if (!record) return;
    const SHORT before = record->AutoAcquisition;
    record->AutoAcquisition = IsDlgButtonChecked(dialog, kAuto) == BST_CHECKED ? 1 : 0;
    if (Cst_IsRefused(DoConstraints(0, dialog, nullptr, kAuto, -1))) {
        record->AutoAcquisition = before;
        CheckDlgButton(dialog, kAuto, before ? BST_CHECKED : BST_UNCHECKED);
    }
    if (record->AutoAcquisition != before) MarkOwnerChanged(dialog);
    EnableAddress(dialog);
}

void SourceClicked(HWND dialog, int id)
{
    DevOption* record = Record();
    if (!record) return;
    const BYTE before = record->CustomAcquisition;
    record->CustomAcquisition =
        IsDlgButtonChecked(dialog, kFromPort) == BST_CHECKED ? kAddressFromPort : kAddressManual;
    if (Cst_IsRefused(DoConstraints(0, dialog, Prn_ConfigurePageTooltip(), static_cast<WORD>(id), -1))) {
        record->CustomAcquisition = before;
        CheckDlgButton(dialog, kFromPort, before == kAddressFromPort ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kManual, before == kAddressManual ? BST_CHECKED : BST_UNCHECKED);
    }
    if (record->CustomAcquisition != before) MarkOwnerChanged(dialog);
    EnableAddress(dialog);
}

// FALSE keeps the dialog open.
bool Confirm(HWND dialog)
{
    DevOption* record = Record();
    if (!record) return true;
    // The address rule is the manual address's: a greyed-out field is not in use and not checked.
    const bool addressInUse = IsWindowEnabled(GetDlgItem(dialog, kAddress)) != FALSE;
    if (addressInUse && !Ui_CheckEditOnLeave(dialog, g_state.context, kAddress, 0, 0, 0, kAddressChars)) return false;
    WCHAR address[64] = {};
    GetDlgItemTextW(dialog, kAddress, address, 64);
    // A user part ("user:password@") names credentials, not the printer: it is taken out of the
    // field before anything is stored, and the person sees the address that is kept.
    const DeviceAddressParts parts = Prn_SplitDeviceAddress(wstr::View(address));
    if (parts.hadUserPart) {
        SetDlgItemTextW(dialog, kAddress, parts.withoutUser.c_str());
        Ui_MsgBoxNum(dialog, kCaptionDriver, kUserPartNotUsed, 0, MB_OK | MB_ICONWARNING, 0, 0);
        SetFocus(GetDlgItem(dialog, kAddress));
        return false;
    }
    const BYTE source = IsDlgButtonChecked(dialog, kFromPort) == BST_CHECKED ? kAddressFromPort : kAddressManual;
    if (source == kAddressManual && parts.host.empty()) {
        // Nothing typed, or an address that names no host ("http://:631/").
        const int text = address[0] ? kAddressMissingMore : kAddressMissing;
        const int more = address[0] ? 0 : kAddressMissingMore;
        Ui_MsgBoxNum(dialog, kCaptionDriver, text, more, MB_OK | MB_ICONWARNING, 0, 0);
        SetFocus(GetDlgItem(dialog, kAddress));
        return false;
    }
    record->AutoAcquisition = IsDlgButtonChecked(dialog, kAuto) == BST_CHECKED ? 1 : 0;
    record->CustomAcquisition = source;
    std::memset(record->IPAddress, 0, sizeof record->IPAddress);
    std::memcpy(record->IPAddress, address, sizeof address);
    return true;
}

void Cancel()
{
    DevOption* record = Record();
    if (!record) return;
    record->AutoAcquisition = g_state.automatic;
    record->CustomAcquisition = g_state.source;
    std::memcpy(record->IPAddress, g_state.address, sizeof record->IPAddress);
}

void Default(HWND dialog)
{
    DevOption* record = Record();
    if (!record) return;
    SetFocus(GetDlgItem(dialog, kDefault));
    DevOption stored{};
    DWORD type = 0, size = 0;
    WCHAR value[] = u"DefaultDevOption";
    const DWORD status = GetPrinterDataW(Mdl_GetPrinterHandle(g_state.context), value, &type,
                                         reinterpret_cast<BYTE*>(&stored), sizeof stored, &size);
    const DevOption* from = status == ERROR_SUCCESS && size == sizeof stored ? &stored : Mdl_DefaultDevOption();
    record->AutoAcquisition = from->AutoAcquisition;
    record->CustomAcquisition = from->CustomAcquisition;
    std::memcpy(record->IPAddress, from->IPAddress, sizeof record->IPAddress);
    record->IPAddress[63] = 0;
    ShowFields(dialog);
    DoConstraints(0, dialog, Prn_ConfigurePageTooltip(), 0, -1);
    EnableAddress(dialog);
}

bool OfferToHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto hook = reinterpret_cast<DeviceDlgProc>(Mdl_DeviceSlot(kSlotDlgProc));
    if (!hook) return false;
    int handled = 0;
    *result = hook(kAcquisitionDialog, dialog, message, wParam, lParam, &handled);
    return handled != 0;
}

}  // namespace

INT_PTR CALLBACK Prn_AcquisitionSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (OfferToHook(dialog, message, wParam, lParam, &hooked)) return hooked;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Init(dialog, reinterpret_cast<PageContext*>(lParam));
        return TRUE;
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case IDOK:
            if (Confirm(dialog)) EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            Cancel();
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
        case kDefault: Default(dialog); return TRUE;
        case kAuto:
            if (code == BN_CLICKED) AutomaticClicked(dialog);
            return TRUE;
        case kFromPort:
        case kManual:
            if (code == BN_CLICKED) SourceClicked(dialog, id);
            return TRUE;
        case kAddress:
            if (code == EN_UPDATE)
                Ui_CheckEditOnChange(dialog, g_state.context, kAddress, nullptr, nullptr, nullptr, kAddressChars);
            return TRUE;
        default: return FALSE;
        }
    }
    case WM_HELP:
    case WM_CONTEXTMENU: Mdl_ShowHelp(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    default: return FALSE;
    }
}
