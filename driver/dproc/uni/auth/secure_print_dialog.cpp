// The print-time User Setting dialog (template 199). It runs on the job's own OEMDEV while the job
// starts; its state lives in the dialog's window data, so two printing threads of one application
// can each show one. The stored password is cleared when it opens: the user types it again at
// every print, and it is never decrypted for display here.
#include "auth/secure_print_dialog.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "auth/auth_password_fields.h"
#include "cst/cst_display.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model/device_options.h"
#include "password.h"
#include "printer_facts.h"
#include "secret.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_common.h"
#include "ui/ui_edit_rules.h"
#include "ui/ui_fit_check.h"
#include "ui/ui_modal.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

// Asks for the secure-print ID and password of a job in a modal dialog and writes them straight
// into the job's OEMDEV. Popup_UserSettingSecurityDlg checks the record, refuses the one case that
// cannot be asked, and passes a heap-allocated DialogState to Auth_SecureUserDlgProc through
// lParam. Start clears the stored password, then takes the snapshot that Cancel copies back, then
// fills the controls; that order matters. Ok and Default edit the live record, not a copy. The
// popup keeps ownership of the state and wipes and frees it once the dialog has closed.
constexpr int kTemplate = 199;
constexpr int kSecureGroup = 1576, kIdLabel = 1394, kIdRange = 1395, kPasswordLabel = 1340, kPasswordRange = 1422;
constexpr int kBoxGroup = 1415;
constexpr int kSecureId = 1424, kSecurePassword = 2027, kBalloon = 2588, kDefault = 1032, kHelp = 9;
constexpr int kChars = 16;
constexpr int kIdNeededTip = 50;
constexpr size_t kPasswordBytes = sizeof OEMDEV::abSecurePrintPass;  // 73
constexpr int kPasswordControls[] = {kSecurePassword, kPasswordLabel, kPasswordRange};

// clang-format off
const DWORD kHelpIds[] = {
    kSecureGroup, 1340, kIdLabel, 1350, kSecureId, 1350, kIdRange, 1350, kPasswordLabel, 1360, kSecurePassword, 1360,
    kPasswordRange, 1360, kBoxGroup, 1370, kDefault, 9510, 1015, kNoHelp, 1016, kNoHelp, 1069, kNoHelp, 0, 0,
};
// clang-format on

struct DialogState {
    // Edited in place by Start, Ok and Default, so a change reaches the job at once and only the
    // Cancel button undoes it.
    OEMDEV* oem;
    DevOption* devices;
    HANDLE printer;
    OEMDEV saved;  // the record as it was after the password was cleared, for Cancel
    HWND tooltip;
    bool idNeeded;
    // Measured once in Start and shared by the tooltip area and the icon drawn in WM_DRAWITEM, so
    // both cover the same spot.
    RECT balloon;
};

// Null until Start has stored the pointer, so messages sent before WM_INITDIALOG find no state and
// the dialog procedure returns FALSE for them.
DialogState* State(HWND dialog) { return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// With no model loaded every switch reads as off.
bool ModelSwitch(LONG ModelRecord::*field) { return Ui_Model() && Ui_Model()->*field; }
// Needs both the model's switch and the device's setting; null devices count as off. While it
// holds, Ok neither checks nor stores the password field.
bool HardSecurity(const DevOption* devices)
{
    return ModelSwitch(&ModelRecord::HardSecurityMode) && devices && devices->HardSecurityMode;
}
// Leaves the controls untouched on a model without the switch. Otherwise all three password
// controls follow the device setting: greyed while it is on, enabled again while it is off or when
// there is no DevOption.
void ApplyEnableRule(HWND dialog, const DialogState& state)
{
    if (!ModelSwitch(&ModelRecord::HardSecurityMode)) return;
    const BOOL enable = state.devices && state.devices->HardSecurityMode ? FALSE : TRUE;
    for (int id : kPasswordControls) {
        if (enable) Mdl_EnableIfVisible(GetDlgItem(dialog, id), TRUE);
        else EnableWindow(GetDlgItem(dialog, id), FALSE);
    }
}

// The stored password of the job becomes the cipher of the empty text (no password).
void ClearStoredPassword(OEMDEV& oem, HANDLE printer)
{
    // The buffer is both input and output: it goes in as an empty text and comes back holding the
    // cipher, with the byte count as result.
    char empty[kPasswordBytes] = {};
    const int32_t result = Auth_EncryptPassword(printer, empty, kPasswordBytes);
    std::memset(oem.abSecurePrintPass, 0, sizeof oem.abSecurePrintPass);
    // The test for a positive result must come before the conversion to size_t, where a negative
    // value would turn into a huge count. A result of 0 or less leaves the field zeroed and the
    // length 0.
    if (result > 0) std::memcpy(oem.abSecurePrintPass, empty, std::min<size_t>(result, kPasswordBytes));
    oem.nSecurePrintPassLen = static_cast<SHORT>(result > 0 ? result : 0);
}

// Builds the title as driver name, space, first row of the dialog's own text table; with an empty
// driver name the space is dropped too. Without a table the template's title stays.
void Caption(HWND dialog, HANDLE printer, const DlgDispStringRow* own)
{
    if (!own) return;
    std::u16string caption(wstr::View(Ui_GetDriverNameOfPrinter(printer)));
    if (!caption.empty()) caption.push_back(u' ');
    caption += wstr::View(own[0].text);
    SetWindowTextW(dialog, caption.c_str());
}

void Start(HWND dialog, DialogState& state)
{
    // Comes first because setting an edit's text below sends EN_UPDATE back to the dialog
    // procedure, which needs the state.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&state));
    if (DlgDispStringRow* common = Ui_DlgTextTable("Property_0")) ReplaceDlgDispStringCmnItem(dialog, common);
    DlgDispStringRow* own = Ui_DlgTextTable("Dlg_UserSetting");
    if (own) ReplaceDlgDispString(dialog, own);
    Ui_LimitEditText(dialog, nullptr, kSecureId, kChars);
    Ui_LimitEditText(dialog, nullptr, kSecurePassword, kChars);
    ClearStoredPassword(*state.oem, state.printer);
    Caption(dialog, state.printer, own);
    // Taken after ClearStoredPassword on purpose: copied any earlier, Cancel would bring the
    // previous password back into the job.
    state.saved = *state.oem;
    Cst_DispHint(dialog, nullptr, kTemplate, 0);
    Cst_CreateStopIconTooltips(dialog);
    state.tooltip = Cst_CreateTooltipWindow(dialog);
    state.idNeeded = Auth_NeedSecurePrintId(state.printer, state.devices, state.oem) != FALSE;
    Cst_GetCtrlRectInParent(dialog, kBalloon, &state.balloon);
    WCHAR tip[kMessageChars] = {};
    // The tip is attached only when the ID is needed and the message text was found; the same
    // idNeeded flag later selects how the icon is drawn.
    if (state.idNeeded && Ui_GetMessageText(MessageTable::ToolTip, kIdNeededTip, tip, kMessageChars) > 0)
        Cst_AddTooltipText(dialog, state.tooltip, tip, &state.balloon, kBalloon);
    SetDlgItemTextW(dialog, kSecureId, state.oem->szSecurePrintId);
    SetDlgItemTextW(dialog, kSecurePassword, u"");  // cleared above: nothing to decrypt
    ApplyEnableRule(dialog, state);
}

// Returns false to keep the dialog open. Both fields are checked before anything is stored, and
// the ID is written last, so a refused password leaves the old ID in the record.
bool Ok(HWND dialog, DialogState& state)
{
    const bool hard = HardSecurity(state.devices);
    if (!Ui_CheckEditOnLeave(dialog, nullptr, kSecureId, 0, 0, 0, kChars)) return false;
    if (!hard && !Ui_CheckEditOnLeave(dialog, nullptr, kSecurePassword, 0, 0, 0, kChars)) return false;
    OEMDEV& oem = *state.oem;
    if (!hard && !Auth_StoreTypedPassword(dialog, kSecurePassword, state.printer, 72, oem.abSecurePrintPass,
                                          kPasswordBytes, &oem.nSecurePrintPassLen))
        return false;
    std::memset(oem.szSecurePrintId, 0, sizeof oem.szSecurePrintId);
    // The count includes the terminating null: 16 characters need 17, and szSecurePrintId must
    // have room for them.
    GetDlgItemTextW(dialog, kSecureId, oem.szSecurePrintId, kChars + 1);
    return true;
}

// Empties ID and password in the record and on screen without closing the dialog. The snapshot is
// not touched, so Cancel still returns to the ID the dialog opened with.
void Default(HWND dialog, DialogState& state)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    OEMDEV& oem = *state.oem;
    if (oem.szSecurePrintId[0]) {
        std::memset(oem.szSecurePrintId, 0, sizeof oem.szSecurePrintId);
        SetDlgItemTextW(dialog, kSecureId, u"");
    }
    std::memset(oem.abSecurePrintPass, 0, sizeof oem.abSecurePrintPass);
    oem.nSecurePrintPassLen = 0;
    SetDlgItemTextW(dialog, kSecurePassword, u"");
}

void Help(HWND dialog, const DialogState& state)
{
    // A nonzero mode replaces the help with a report on whether the texts fit their controls,
    // written between an opening and a closing banner.
    const int report = Ui_GetClipTestMode(state.printer);
    if (!report) {
        Mdl_ShowHelp(dialog, HELP_CONTEXT, 1291);
        return;
    }
    Ui_ClipTestBanner(u"User Settings Dialog", 1);
    for (int id : {kSecureGroup, kIdLabel, kIdRange, kPasswordLabel, kPasswordRange, kBoxGroup})
        Ui_ClipTestControl(dialog, id, kFitStatic, report);
    for (int id : {int(IDOK), int(IDCANCEL), kDefault, kHelp}) Ui_ClipTestControl(dialog, id, kFitButton, report);
    Ui_ClipTestBanner(u"User Settings Dialog", 0);
}

// Windows XP reports 5.1 and gives true, Vista reports 6.0 and gives false. A failed version query
// also counts as false, so the job is then not refused.
bool BeforeVista()
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion < 6;
}

// The printer name after its last backslash.
std::u16string ShortPrinterName(HANDLE printer)
{
    DWORD needed = 0;
    // The first call only asks for the size and is expected to fail; a size still 0 means the
    // printer cannot be read and the name stays empty.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (!needed) return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    // Copied out of the buffer, because pPrinterName points into memory that goes away on return.
    std::u16string name(wstr::View(info->pPrinterName));
    const size_t slash = name.rfind(u'\\');
    // "\\server\Office" gives "Office"; a local name without a backslash is returned whole.
    return slash == std::u16string::npos ? name : name.substr(slash + 1);
}

void ShowRefusal(HANDLE printer)
{
    WCHAR text[kMessageChars] = {};
    WCHAR heading[kMessageChars] = {};
    Ui_GetMessageStr(299, text, kMessageChars);
    Ui_GetMessageStr(7, heading, kMessageChars);
    std::u16string caption = ShortPrinterName(printer);
    caption.push_back(u' ');
    caption += wstr::View(heading);
    MessageBoxW(GetActiveWindow(), text, caption.c_str(), MB_ICONWARNING | MB_OK);
}

}  // namespace

int Popup_UserSettingSecurityDlg(void* record)
{
    Ui_EnsureAttachComplete();
    const auto* r = static_cast<const PrintDialogRecord*>(record);
    if (!r || !r->oem || !r->devOption) return 2;
    // The handle is optional: a record without one runs the dialog with a null printer.
    const HANDLE printer = r->printer ? *r->printer : nullptr;
    const DevOption* devices = r->devOption;
    // EMF spooling through a shared connection on these systems leaves no place to ask the user.
    if (BeforeVista() && Mdl_IsPrinterConnection(printer) && ModelSwitch(&ModelRecord::EMFSpool) && devices->EMFSpool &&
        Auth_NeedSecurePrintId(printer, devices, r->oem)) {
        // Reached only when all the conditions hold, with the check for a needed ID made last. The
        // caller gets the same 2 as for a cancelled dialog.
        ShowRefusal(printer);
        return 2;
    }
    auto* state = new (std::nothrow) DialogState{};
    if (!state) return 2;
    state->oem = r->oem;
    state->devices = r->devOption;
    state->printer = printer;
    const INT_PTR result = MyDialogBox(Ui_DialogLibrary(), GetActiveWindow(), kTemplate, Auth_SecureUserDlgProc,
                                       reinterpret_cast<LPARAM>(state));
    // The snapshot holds the job's ID and the password field, so it is overwritten before the
    // memory is released.
    Auth_WipeSecret(&state->saved, sizeof state->saved);
    delete state;
    // Anything but 1, including the failure values of a dialog that could not be created, is
    // reported as 2.
    return result == 1 ? 1 : 2;
}

INT_PTR CALLBACK Auth_SecureUserDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* state = reinterpret_cast<DialogState*>(lParam);
        if (!state) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        Start(dialog, *state);
        return TRUE;
    }
    DialogState* state = State(dialog);
    if (!state) return FALSE;
    switch (message) {
    // Only the tooltip window goes here. The state must survive until the modal call returns,
    // because Popup_UserSettingSecurityDlg still wipes and deletes it.
    case WM_DESTROY:
        if (state->tooltip && IsWindow(state->tooltip)) DestroyWindow(state->tooltip);
        state->tooltip = nullptr;
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item) return FALSE;
        if (item->CtlID == 1015) {
            Cst_DrawHintIcon(item);
            return TRUE;
        }
        if (item->CtlID == static_cast<UINT>(kBalloon)) {
            Cst_ShowInfoIconAt(dialog, kBalloon, item, &state->balloon, state->idNeeded ? TRUE : FALSE);
            return TRUE;
        }
        return FALSE;
    }
    // kHelpIds holds pairs of control ID and help ID and ends with two zeros, the form both help
    // commands expect.
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam), code = HIWORD(wParam);
        if (code == EN_UPDATE && (id == kSecureId || id == kSecurePassword)) {
            ApplyEnableRule(dialog, *state);
            Ui_CheckEditOnChange(dialog, nullptr, id, nullptr, nullptr, nullptr, kChars);
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        switch (id) {
        case IDOK:
            if (Ok(dialog, *state)) EndDialog(dialog, 1);
            return TRUE;
        // Copies the whole record back, which also undoes what Default cleared, but not the
        // clearing of the password in Start.
        case IDCANCEL:
            *state->oem = state->saved;
            EndDialog(dialog, 2);
            return TRUE;
        case kDefault: Default(dialog, *state); return TRUE;
        case kHelp: Help(dialog, *state); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}
