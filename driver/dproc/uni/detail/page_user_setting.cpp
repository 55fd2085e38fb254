// The User Setting dialog (template 132). It edits the sheet's working settings: the output
// method chosen on the Basics page decides which of its two groups is stored, and Cancel puts back
// the copy taken when it opened.
#include "detail/page_user_setting.h"

#include <cstring>
#include <map>

#include "auth/auth_password_fields.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "oemdev_values.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_edit_rules.h"
#include "ui/ui_fit_check.h"

using namespace user_setting;

namespace {

// Lets the user edit the secure-print ID and password and the box file name and number, and stores
// them in the sheet's settings at OK. At the start the dialog procedure takes the backup, fills
// the edits, hides the box group where the model has no box save and then greys what does not
// apply. Ok runs its checks on the edits before it stores from them, so a refused entry keeps the
// dialog open. A map holds the tooltip window of an open dialog until WM_DESTROY.
constexpr int kSecureControls[] = {kSecureGroup,   kIdLabel,  kIdRange,       kPasswordLabel,
                                   kPasswordRange, kSecureId, kSecurePassword};
constexpr int kBoxControls[] = {kBoxGroup,    kBoxFileLabel, kBoxNumberLabel, kBoxNumberRange,
                                kBoxFileName, kBoxFileRange, kBoxNumber};
// A subset of kSecureControls, because the password can be off while the ID stays in use.
constexpr int kPasswordControls[] = {kSecurePassword, kPasswordLabel, kPasswordRange};
constexpr int kNoRights[] = {kSecureGroup,    kIdLabel,        kSecureId,  kIdRange,        kPasswordLabel,
                             kSecurePassword, kPasswordRange,  kBoxGroup,  kBoxFileLabel,   kBoxFileName,
                             kBoxFileRange,   kBoxNumberLabel, kBoxNumber, kBoxNumberRange, kDefault};
// The controls of kBoxControls plus two icons, which have to vanish with the group but are not
// greyed.
constexpr int kBoxHidden[] = {kBoxGroup,  kBoxFileLabel,   kBoxFileName, kBoxFileRange, kBoxNumberLabel,
                              kBoxNumber, kBoxNumberRange, kBoxFileIcon, kBoxNumberIcon};
// The controls that HideBoxGroup shifts up. One placed under the box group and left out here would
// stay behind when the dialog shrinks.
constexpr int kMovedUp[] = {1015, 1016, 1069, IDOK, IDCANCEL, kDefault, kHelp};

// clang-format off
const DWORD kHelpIds[] = {
    kSecureGroup, 1340, kIdLabel, 1350, kSecureId, 1350, kIdRange, 1350, kPasswordLabel, 1360, kSecurePassword, 1360,
    kPasswordRange, 1360, kBoxGroup, 1370, kBoxFileLabel, 1380, kBoxFileName, 1380, kBoxFileRange, 1380,
    kBoxNumberLabel, 1390, kBoxNumber, 1390, kBoxNumberRange, 1390, kDefault, 9510, 1015, kNoHelp, 1016, kNoHelp,
    1069, kNoHelp, 0, 0,
};
// clang-format on

constexpr size_t kPasswordBytes = sizeof OEMDEV::abSecurePrintPass;  // 73

// Filled at WM_INITDIALOG and erased at WM_DESTROY, keyed by dialog so that two open dialogs keep
// their own tooltip windows.
std::map<HWND, HWND>& Tooltips()
{
    static std::map<HWND, HWND> tooltips;
    return tooltips;
}

bool HasBoxSave() { return Ui_Model() && Ui_Model()->BoxSave; }
// True when the model and the device options both carry the switch; a missing record counts as
// off.
bool PrintTimePassword(const DevOption* devices)
{
    return Ui_Model() && Ui_Model()->PopupUserSettingDlg && devices && devices->PopupUserSettingDlg;
}
bool HardSecurity(const DevOption* devices)
{
    return Ui_Model() && Ui_Model()->HardSecurityMode && devices && devices->HardSecurityMode;
}

void Disable(HWND dialog, std::span<const int> ids)
{
    for (int id : ids) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

bool FieldEmpty(HWND dialog, int id) { return GetWindowTextLengthW(GetDlgItem(dialog, id)) == 0; }

// Reads edit `id` into a UTF-16 field of `chars` characters and a terminator, cleared first.
template <size_t N>
void StoreText(HWND dialog, int id, WCHAR (&field)[N], int chars)
{
    // Clearing the whole field removes the tail of a longer earlier text: "AB" over "WXYZ" leaves
    // no "Z" behind the terminator. The field needs chars + 1 elements, so 17 for the 16-character
    // ID.
    std::memset(field, 0, sizeof field);
    GetDlgItemTextW(dialog, id, field, chars + 1);
}

// The settings pointer is used unchecked, so the caller has to make sure that it is there, as
// WM_INITDIALOG does.
void Fill(HWND dialog, PageContext* context)
{
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    Ui_LimitEditText(dialog, nullptr, kSecureId, kIdChars);
    Ui_LimitEditText(dialog, nullptr, kSecurePassword, kPasswordChars);
    Ui_LimitEditText(dialog, nullptr, kBoxFileName, kBoxFileChars);
    Ui_LimitEditText(dialog, nullptr, kBoxNumber, kBoxNumberChars);
    SetDlgItemTextW(dialog, kSecureId, s.szSecurePrintId);
    Dlg_ShowSecurePassword(dialog, context);
    SetDlgItemTextW(dialog, kBoxFileName, s.szBoxFileName);
    SetDlgItemTextW(dialog, kBoxNumber, s.szBoxNumber);
}

// Without box save the box group goes and the dialog closes up over its place.
void HideBoxGroup(HWND dialog)
{
    RECT group{};
    HWND box = GetDlgItem(dialog, kBoxGroup);
    if (!box || !GetWindowRect(box, &group)) return;
    // The group's height is the shift for the controls and the loss for the dialog alike: a group
    // 80 pixels high takes a button from 400 to 320 and the frame's height from 500 to 420.
    const int height = group.bottom - group.top;
    for (int id : kBoxHidden) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    for (int id : kMovedUp) {
        HWND control = GetDlgItem(dialog, id);
        RECT place{};
        if (!control || !GetWindowRect(control, &place)) continue;
        // GetWindowRect answers in screen coordinates, while SetWindowPos places a child in its
        // parent's client area.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        SetWindowPos(control, nullptr, place.left, place.top - height, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    RECT frame{};
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - height,
                 SWP_NOMOVE | SWP_NOZORDER);
}

// Returns false when an entry is refused, which keeps the dialog open. The settings must exist;
// WM_COMMAND has tested that before it calls.
bool Ok(HWND dialog, PageContext* context)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    const DevOption* devices = Mdl_GetDevOption(context);
    const BYTE method = s.nOutputMethod;
    // A method that is neither leaves both groups optional: an empty edit passes, and one with
    // text is checked.
    const bool secure = Is(method, OutputMethodId::SecurePrint), box = IsBoxOutputMethod(method);
    const auto check = [&](int id, int chars) { return Ui_CheckEditOnLeave(dialog, context, id, 0, 0, 0, chars) != 0; };
    // Looks at the device's flag alone, whereas PrintTimePassword also asks the model, so the
    // password can be skipped while the ID is still checked.
    const bool popupFlag = devices && devices->PopupUserSettingDlg;
    if (!PrintTimePassword(devices) && !box && (secure || !FieldEmpty(dialog, kSecureId)) &&
        !check(kSecureId, kIdChars))
        return false;
    const bool passwordWanted = !HardSecurity(devices) && !popupFlag;
    if (passwordWanted && !box && (secure || !FieldEmpty(dialog, kSecurePassword)) &&
        !check(kSecurePassword, kPasswordChars))
        return false;
    // Greyed edits are passed over, so an entry the user cannot reach does not block OK.
    for (const auto& [id, chars] : {std::pair{kBoxFileName, kBoxFileChars}, std::pair{kBoxNumber, kBoxNumberChars}}) {
        if (!secure && IsWindowEnabled(GetDlgItem(dialog, id)) && (box || !FieldEmpty(dialog, id)) && !check(id, chars))
            return false;
    }
    const bool boxSave = HasBoxSave();
    // With a box method on a model with box save, the stored ID and password are left alone. A
    // method of neither kind stores the ID here and, where box save exists, the box fields below
    // as well.
    if (!(box && boxSave)) {
        // The password goes first because this step can fail, and then the ID and the box fields
        // still have their earlier contents.
        if (passwordWanted && !Auth_StoreTypedPassword(dialog, kSecurePassword, Mdl_GetPrinterHandle(context), 72,
                                                       s.abSecurePrintPass, kPasswordBytes, &s.nSecurePrintPassLen))
            return false;
        StoreText(dialog, kSecureId, s.szSecurePrintId, kIdChars);
    }
    // For secure print the box fields keep what they held before.
    if (boxSave && !secure) {
        StoreText(dialog, kBoxFileName, s.szBoxFileName, kBoxFileChars);
        StoreText(dialog, kBoxNumber, s.szBoxNumber, kBoxNumberChars);
    }
    return true;
}

void Default(HWND dialog, PageContext* context)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    OEMDEV& s = *Mdl_GetOEMDev(context);
    const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
    if (!d) return;
    // Leaves field and edit alone when the edit already shows the default, and otherwise writes
    // both. The buffer starts zeroed, so that the comparison can cover the whole field with its
    // zero tail. Its 40 characters must stay above the size of the longest field, because one more
    // than that size is read.
    const auto takeText = [&](int id, auto& field, const auto& value) {
        WCHAR shown[40] = {};
        GetDlgItemTextW(dialog, id, shown, static_cast<int>(std::size(field)) + 1);
        if (std::memcmp(shown, value, sizeof field) == 0 && shown[std::size(field) - 1] == 0) return;
        std::memcpy(field, value, sizeof field);
        SetDlgItemTextW(dialog, id, field);
    };
    takeText(kSecureId, s.szSecurePrintId, d->szSecurePrintId);
    // Bytes and length belong together, and the edit is refreshed after both are in place, because
    // its display goes by the length.
    std::memcpy(s.abSecurePrintPass, d->abSecurePrintPass, sizeof s.abSecurePrintPass);
    s.nSecurePrintPassLen = d->nSecurePrintPassLen;
    Dlg_ShowSecurePassword(dialog, context);
    takeText(kBoxFileName, s.szBoxFileName, d->szBoxFileName);
    takeText(kBoxNumber, s.szBoxNumber, d->szBoxNumber);
}

void Help(HWND dialog, PageContext* context)
{
    // A nonzero mode turns the Help button into a fit test, which reports on the labels and
    // buttons between two banner calls. With 0 the normal help topic opens.
    const int report = Ui_GetClipTestMode(Mdl_GetPrinterHandle(context));
    if (!report) {
        Mdl_ShowHelp(dialog, HELP_CONTEXT, 1291);
        return;
    }
    Ui_ClipTestBanner(u"User Settings Dialog", 1);
    for (int id : {kSecureGroup, kIdLabel, kIdRange, kPasswordLabel, kPasswordRange, kBoxGroup, kBoxFileLabel,
                   kBoxFileRange, kBoxNumberLabel, kBoxNumberRange})
        Ui_ClipTestControl(dialog, id, kFitStatic, report);
    for (int id : {int(IDOK), int(IDCANCEL), kDefault, kHelp}) Ui_ClipTestControl(dialog, id, kFitButton, report);
    Ui_ClipTestBanner(u"User Settings Dialog", 0);
}

}  // namespace

void Dlg_ShowSecurePassword(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    if (PrintTimePassword(Mdl_GetDevOption(context))) {
        SetDlgItemTextW(dialog, kSecurePassword, u"");
        return;
    }
    // The stored length is all that is passed on; the password bytes stay in the settings.
    Auth_ShowStoredPassword(dialog, kSecurePassword, s->nSecurePrintPassLen);
}

// Mostly takes controls away: the group that the output method does not use is greyed, and the
// password controls are the ones that can be enabled again. A method that is neither secure print
// nor a box keeps both groups where box save exists.
void Dlg_UpdateUserSettingControls(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    const DevOption* devices = Mdl_GetDevOption(context);
    if (!s) return;
    // Remembers that the output method or the print-time password has greyed the password, so that
    // the hard-security branch does not enable it again.
    bool passwordOff = false;
    if (Is(s->nOutputMethod, OutputMethodId::SecurePrint) || !HasBoxSave()) {
        Disable(dialog, kBoxControls);
    } else if (IsBoxOutputMethod(s->nOutputMethod)) {
        Disable(dialog, kSecureControls);
        passwordOff = true;
    }
    if (PrintTimePassword(devices)) {
        Disable(dialog, kPasswordControls);
        passwordOff = true;
    }
    if (Ui_Model() && Ui_Model()->HardSecurityMode) {
        if (devices && devices->HardSecurityMode) Disable(dialog, kPasswordControls);
        else if (!passwordOff)
            for (int id : kPasswordControls) Mdl_EnableIfVisible(GetDlgItem(dialog, id), TRUE);
    }
    // Missing rights outrank the rules above, so this step stays last.
    if (!Mdl_CanChangeDocSettings(context)) Disable(dialog, kNoRights);
}

INT_PTR CALLBACK Dlg_UserSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kDialog, dialog, message, wParam, lParam, &hooked)) return hooked;
    PageContext* context =
        message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        // Stored early, because filling the edits sends notices to this procedure, which then has
        // to find the context without lParam.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        OEMDEV* settings = Mdl_GetOEMDev(context);
        // Precedes the rule pass and the filling, so Cancel returns to the state before either of
        // them.
        if (OEMDEV* backup = Mdl_GetOEMDevBackup(context); settings && backup)
            std::memcpy(backup, settings, sizeof *backup);
        Ui_ShowDialogTexts(dialog, "Dlg_UserSetting");
        Cst_CreateStopIconTooltips(dialog);
        HWND tooltip = Cst_CreateTooltipWindow(dialog);
        Tooltips()[dialog] = tooltip;
        Cst_StoreStopIconRect(dialog, Cst_StopIcons());
        DoConstraints(0, dialog, tooltip, 0, -1);
        Cst_DispHint(dialog, context, kDialog, 1);
        if (!settings) return TRUE;
        Fill(dialog, context);
        if (!HasBoxSave()) HideBoxGroup(dialog);
        Dlg_UpdateUserSettingControls(dialog, context);
        Cst_DispHint(dialog, context, kDialog, 1);  // what the filled and greyed fields still need
        return TRUE;
    }
    case WM_DESTROY: {
        auto found = Tooltips().find(dialog);
        if (found != Tooltips().end()) {
            // The tooltip window may be gone by now, so the handle is tested before it is
            // destroyed.
            if (found->second && IsWindow(found->second)) DestroyWindow(found->second);
            Tooltips().erase(found);
        }
        return FALSE;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item) return FALSE;
        const int id = static_cast<int>(item->CtlID);
        if (id == 1015 || id == kSecondHintIcon) {
            Cst_DrawHintIcon(item);
            return TRUE;
        }
        if (id == kPasswordIcon || id == kBoxFileIcon || id == kBoxNumberIcon) {
            Cst_ReqDrawStopInfoIcon(dialog, id, item, Cst_StopIcons());
            return TRUE;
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
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam), code = HIWORD(wParam);
        OEMDEV* settings = Mdl_GetOEMDev(context);
        if (!settings) return FALSE;
        if (id == kSecureId) Auth_NameFieldNotice(dialog, id, code, kSecurePassword, settings->szSecurePrintId);
        // A notice that the password helper takes ends here and does not reach the EN_UPDATE check
        // below.
        if (id == kSecurePassword && Auth_PasswordFieldNotice(dialog, id, code)) return TRUE;
        if (code == EN_UPDATE) {
            // The value 16 serves the ID, the password and the box number alike, since their
            // limits are equal; the box file name has 30. Giving one of those three another limit
            // means changing this choice too.
            const int chars = id == kBoxFileName ? kBoxFileChars : kIdChars;
            if (id == kBoxNumber || id == kBoxFileName || id == kSecureId || id == kSecurePassword) {
                Ui_CheckEditOnChange(dialog, context, id, nullptr, nullptr, nullptr, chars);
                Cst_DispHint(dialog, context, kDialog, 1);
            }
            return TRUE;
        }
        // Enter and Esc reach the switch as well, because the dialog manager sends IDOK and
        // IDCANCEL with code 0, the value of BN_CLICKED.
        if (code != BN_CLICKED) return FALSE;
        switch (id) {
        case IDOK:
            if (Ok(dialog, context)) EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            if (const OEMDEV* backup = Mdl_GetOEMDevBackup(context)) std::memcpy(settings, backup, sizeof *settings);
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case kDefault: Default(dialog, context); return TRUE;
        case kHelp: Help(dialog, context); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}
