// The three dialogs of the Initialize page: the user authentication (158: user type, name and
// password), the e-mail address (159) and the department (160: name and password). They work on the
// sheet's settings and put the copy taken at their start back on Cancel. Passwords live in the
// settings only in their stored form (encrypted unless the model keeps them plain); every buffer
// that held a typed or decrypted password is wiped before it goes.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "auth/auth_password_fields.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "docpages/page_initialize.h"
#include "docpages/page_other.h"
#include "pagekit/page_skeleton.h"
#include "password.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "secret.h"
#include "ui/ui_common.h"
#include "ui/ui_edit_rules.h"
#include "win/kernel32.h"
#include "win/wstr.h"

using namespace initialize;

namespace {

// Typed passwords go to bytes through this fixed code page, so the same characters give the same
// bytes whatever the system's ANSI code page is.
constexpr UINT kPasswordCodePage = 1252;
constexpr size_t kUserPassBytes = sizeof OEMDEV::abUserPass;              // 81
constexpr size_t kDepartmentPassBytes = sizeof OEMDEV::abDepartmentPass;  // 73
constexpr int kPasswordBuffer = 81;  // the longer field: 80 characters and a terminator

// Each dialog's own stop-icon tooltip window, so that the page's stays valid when a dialog closes.
std::map<HWND, HWND>& Tooltips()
{
    // One map serves the three dialogs, keyed by window. Frame adds an entry at WM_INITDIALOG and
    // takes it out at WM_DESTROY.
    static std::map<HWND, HWND> tooltips;
    return tooltips;
}
HWND Tooltip(HWND dialog)
{
    // A lookup with find instead of operator[] keeps a message from outside the dialog's life from
    // leaving an empty entry behind.
    auto found = Tooltips().find(dialog);
    return found == Tooltips().end() ? nullptr : found->second;
}

// A field that keeps the stored password leaves it as it is.
void StoreTypedPassword(HWND dialog, int edit, HANDLE printer, int maxChars, BYTE* stored, size_t capacity,
                        SHORT* length)
{
    if (Auth_KeepsStoredPassword(dialog, edit)) return;
    WCHAR typed[kPasswordBuffer] = {};
    // An empty edit leaves typed[0] zero, which Page_StorePassword turns into "no password" with
    // length 0. That differs from the early return above, where the old password stays.
    GetDlgItemTextW(dialog, edit, typed, kPasswordBuffer);
    Page_StorePassword(printer, typed, maxChars, stored, capacity, length);
    Auth_WipeSecret(typed, sizeof typed);
}

// ---- The frame of the three dialogs ----

struct DialogKind {
    // What differs between the three dialogs; Frame does the rest. The same number is used for the
    // device hook and for the hint text.
    int number;
    const char* table;
    const DWORD* helpIds;
    DWORD helpContext;
    std::vector<int> noRights;
    // Both handlers may dereference the settings without a test, because Frame calls them only
    // when the settings exist. Fill runs after the backup copy, command after Help and Cancel have
    // been dealt with.
    void (*fill)(HWND dialog, PageContext* context);
    // A command of the dialog's own; true when it was handled.
    bool (*command)(HWND dialog, PageContext* context, WORD id, WORD code);
};

INT_PTR Frame(const DialogKind& kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    // The hook sees each message first; when it returns true, its result ends the handling and
    // nothing below runs.
    if (Page_DeviceDialogHook(kind.number, dialog, message, wParam, lParam, &hooked)) return hooked;
    // At WM_INITDIALOG the context is not yet attached to the window, so it comes from lParam.
    PageContext* context =
        message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Ui_ShowDialogTexts(dialog, kind.table);
        Cst_CreateStopIconTooltips(dialog);
        // The map entry must exist before DoConstraints below, which gets its tooltip window
        // through Tooltip(dialog) and would otherwise be handed null.
        Tooltips()[dialog] = Cst_CreateTooltipWindow(dialog);
        Cst_StoreStopIconRect(dialog, Cst_StopIcons());
        DoConstraints(0, dialog, Tooltip(dialog), 0, -1);
        Cst_DispHint(dialog, context, kind.number, 1);
        OEMDEV* settings = Mdl_GetOEMDev(context);
        OEMDEV* backup = Mdl_GetOEMDevBackup(context);
        // The copy is taken after the constraint pass and before the controls are filled. Cancel
        // therefore goes back to the settings as they stand at this point.
        if (settings && backup) std::memcpy(backup, settings, sizeof *backup);
        if (settings) kind.fill(dialog, context);
        // This has to follow the fill: FillUser enables its edits by the user type and would undo
        // the lock if it ran later.
        Page_DisableWithoutRights(dialog, context, kind.noRights);
        return TRUE;
    }
    case WM_DESTROY: {
        auto found = Tooltips().find(dialog);
        if (found != Tooltips().end()) {
            // The tooltip window may already be gone, so it is tested before it is destroyed.
            // Erasing the entry matters as well, since Windows can give the same handle value to a
            // later dialog.
            if (found->second && IsWindow(found->second)) DestroyWindow(found->second);
            Tooltips().erase(found);
        }
        return FALSE;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != static_cast<UINT>(kHintIcon)) return FALSE;
        Cst_DrawHintIcon(item);
        return TRUE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kind.helpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kind.helpIds));
        return TRUE;
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        // The command handlers use the settings unchecked, so this test has to stay ahead of them.
        if (!Mdl_GetOEMDev(context)) return FALSE;
        if (id == kHelpButton) {
            Mdl_ShowHelp(dialog, HELP_CONTEXT, kind.helpContext);
            return TRUE;
        }
        // The notification code is not looked at, so Escape and the close box, which also arrive
        // as IDCANCEL, take the same way as the button.
        if (id == IDCANCEL) {
            OEMDEV* settings = Mdl_GetOEMDev(context);
            // The whole structure is put back, because the user type and the Default values are
            // written to the settings at once and not at OK. Without a backup the dialog still
            // closes and the settings stay as they are.
            if (const OEMDEV* backup = Mdl_GetOEMDevBackup(context)) std::memcpy(settings, backup, sizeof *settings);
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return kind.command(dialog, context, id, code) ? TRUE : FALSE;
    }
    default: return FALSE;
    }
}

// ---- User authentication (158) ----

// clang-format off
const DWORD kUserHelpIds[] = {
    1871, 13100, 1872, 13110, 1873, 13120, 1874, 13120, 1340, 13130, 2028, 13130, 1015, kNoHelp, 1016, kNoHelp,
    1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on

void ShowUserType(HWND dialog, BYTE type)
{
    if (type > 1) return;  // neither button stands for another value
    CheckDlgButton(dialog, kPublicUser, type == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kRecordedUser, type == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void EnableUserEdits(HWND dialog, const OEMDEV& s)
{
    // The name and password edits are open for any value other than 0, so a value above 1 leaves
    // them usable although ShowUserType checks neither button.
    for (int id : {kUserName, kUserPassword}) Mdl_EnableIfVisible(GetDlgItem(dialog, id), s.bNamedUser != 0);
}

void FillUser(HWND dialog, PageContext* context)
{
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    Ui_LimitEditText(dialog, nullptr, kUserName, kUserNameChars);
    Ui_LimitEditText(dialog, nullptr, kUserPassword, kUserPasswordChars);
    ShowUserType(dialog, s.bNamedUser);
    SetDlgItemTextW(dialog, kUserName, s.szUserName);
    // Only the stored length is passed on, so filling the dialog needs no decrypted password.
    Auth_ShowStoredPassword(dialog, kUserPassword, s.nUserPassLen);
    EnableUserEdits(dialog, s);
}

// Handles the edit notices first and the clicks after them. The user type and Default change the
// settings at once, while a typed name and password are stored at OK.
bool UserCommand(HWND dialog, PageContext* context, WORD id, WORD code)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    if (id == kUserName) Auth_NameFieldNotice(dialog, id, code, kUserPassword, s.szUserName);
    // When this notice is handled the length check below is skipped for it. The name notice above
    // has no such exit and goes on to the EN_UPDATE test.
    if (id == kUserPassword && Auth_PasswordFieldNotice(dialog, id, code)) return true;
    if (code == EN_UPDATE && (id == kUserName || id == kUserPassword)) {
        Ui_CheckEditOnChange(dialog, context, id, nullptr, nullptr, nullptr,
                             id == kUserName ? kUserNameChars : kUserPasswordChars);
        return true;
    }
    // BN_CLICKED is 0, and the IDOK that the Enter key produces carries 0 as well, so the keyboard
    // passes this test too.
    if (code != BN_CLICKED) return false;
    switch (id) {
    case kPublicUser:
    case kRecordedUser: {
        const BYTE old = s.bNamedUser;
        s.bNamedUser = IsDlgButtonChecked(dialog, kPublicUser) == BST_CHECKED ? 0 : 1;
        // The new type must already be in the settings when the constraints are tested. If they
        // refuse it, the old value and the old button come back, and the edits are then enabled
        // from whichever value stands.
        if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), id, -1))) {
            s.bNamedUser = old;
            ShowUserType(dialog, old);
        }
        EnableUserEdits(dialog, s);
        return true;
    }
    case kDefault: {
        const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
        if (!d) return true;
        Mdl_FocusDlgItem(dialog, kDefault);
        s.bNamedUser = d->bNamedUser;
        WCHAR name[kUserNameChars + 1] = {};
        GetDlgItemTextW(dialog, kUserName, name, kUserNameChars + 1);
        // The comparison uses the text in the edit and not the setting, since the user may have
        // typed something not stored yet. When the texts agree the setting is left alone; OK reads
        // the edit again anyway.
        if (wstr::View(name) != wstr::View(d->szUserName)) {
            std::memcpy(s.szUserName, d->szUserName, sizeof s.szUserName);
            SetDlgItemTextW(dialog, kUserName, s.szUserName);
        }
        // The bytes are copied in their stored form. They and their length belong together and
        // must change together.
        std::memcpy(s.abUserPass, d->abUserPass, sizeof s.abUserPass);
        s.nUserPassLen = d->nUserPassLen;
        Auth_ShowStoredPassword(dialog, kUserPassword, s.nUserPassLen);
        ShowUserType(dialog, s.bNamedUser);
        EnableUserEdits(dialog, s);
        return true;
    }
    case IDOK: {
        // A failed check keeps the dialog open with neither name nor password stored; the password
        // is not tested while the name fails.
        if (!Ui_CheckEditOnLeave(dialog, context, kUserName, 0, 0, 0, kUserNameChars) ||
            !Ui_CheckEditOnLeave(dialog, context, kUserPassword, 0, 0, 0, kUserPasswordChars))
            return true;
        WCHAR name[kUserNameChars + 1] = {};
        GetDlgItemTextW(dialog, kUserName, name, kUserNameChars + 1);
        // Clearing the whole field first keeps the end of a longer earlier name from surviving.
        // The copy then writes 81 characters, so szUserName must hold at least that many.
        std::memset(s.szUserName, 0, sizeof s.szUserName);
        std::memcpy(s.szUserName, name, sizeof name);
        StoreTypedPassword(dialog, kUserPassword, printer, kUserNameChars, s.abUserPass, kUserPassBytes,
                           &s.nUserPassLen);
        EndDialog(dialog, IDOK);
        return true;
    }
    default: return false;
    }
}

// The list of controls locked without rights takes in Default (1032) but not OK or Cancel, so the
// dialog can still be closed.
const DialogKind kUserKind{kUserAuthDialog, "Dlg_UserAuthenticationSetting", kUserHelpIds,
                           13090,           {1871, 1872, 1874, 2028, 1032},  FillUser,
                           UserCommand};

// ---- Department (160) ----

// clang-format off
const DWORD kDepartmentHelpIds[] = {
    1876, 13150, 1870, 13150, 1340, 13160, 2029, 13160, 1015, kNoHelp, 1016, kNoHelp, 1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on

void FillDepartment(HWND dialog, PageContext* context)
{
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    Ui_LimitEditText(dialog, nullptr, kDepartmentName, kDepartmentNameChars);
    Ui_LimitEditText(dialog, nullptr, kDepartmentPassword, kDepartmentPasswordChars);
    SetDlgItemTextW(dialog, kDepartmentName, s.szDepartmentName);
    // As with the user password, the length alone decides what the edit shows.
    Auth_ShowStoredPassword(dialog, kDepartmentPassword, s.nDepartmentPassLen);
}

// Works as UserCommand does, but without a user type: there is no choice to test against the
// constraints and no edit to enable or disable.
bool DepartmentCommand(HWND dialog, PageContext* context, WORD id, WORD code)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    if (id == kDepartmentName) Auth_NameFieldNotice(dialog, id, code, kDepartmentPassword, s.szDepartmentName);
    if (id == kDepartmentPassword && Auth_PasswordFieldNotice(dialog, id, code)) return true;
    if (code == EN_UPDATE && (id == kDepartmentName || id == kDepartmentPassword)) {
        Ui_CheckEditOnChange(dialog, context, id, nullptr, nullptr, nullptr,
                             id == kDepartmentName ? kUserNameChars : kDepartmentPasswordChars);
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
    case kDefault: {
        const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
        if (!d) return true;
        Mdl_FocusDlgItem(dialog, kDefault);
        WCHAR name[kDepartmentNameChars + 1] = {};
        GetDlgItemTextW(dialog, kDepartmentName, name, kDepartmentNameChars + 1);
        if (wstr::View(name) != wstr::View(d->szDepartmentName)) {
            std::memcpy(s.szDepartmentName, d->szDepartmentName, sizeof s.szDepartmentName);
            SetDlgItemTextW(dialog, kDepartmentName, s.szDepartmentName);
        }
        // Bytes and length are taken together, as in the user dialog, so that the length fits the
        // copied password.
        std::memcpy(s.abDepartmentPass, d->abDepartmentPass, sizeof s.abDepartmentPass);
        s.nDepartmentPassLen = d->nDepartmentPassLen;
        Auth_ShowStoredPassword(dialog, kDepartmentPassword, s.nDepartmentPassLen);
        return true;
    }
    case IDOK: {
        if (!Ui_CheckEditOnLeave(dialog, context, kDepartmentName, 0, 0, 0, kDepartmentNameChars) ||
            !Ui_CheckEditOnLeave(dialog, context, kDepartmentPassword, 0, 0, 0, kDepartmentPasswordChars))
            return true;
        WCHAR name[kDepartmentNameChars + 1] = {};
        GetDlgItemTextW(dialog, kDepartmentName, name, kDepartmentNameChars + 1);
        std::memset(s.szDepartmentName, 0, sizeof s.szDepartmentName);
        std::memcpy(s.szDepartmentName, name, sizeof name);
        // 72 is the 73-byte field less its terminator, so the character limit and the capacity
        // give Page_StorePassword the same bound.
        StoreTypedPassword(dialog, kDepartmentPassword, printer, 72, s.abDepartmentPass, kDepartmentPassBytes,
                           &s.nDepartmentPassLen);
        EndDialog(dialog, IDOK);
        return true;
    }
    default: return false;
    }
}

const DialogKind kDepartmentKind{
    kAccountTrackDialog, "Dlg_AccountTrackSetting", kDepartmentHelpIds, 13140, {1876, 1870, 1340, 2029, 1032},
    FillDepartment,      DepartmentCommand};

// ---- E-mail address (159) ----

// clang-format off
const DWORD kEmailHelpIds[] = {
    1881, 1330, 1879, 1330, 1880, 1330, 1015, kNoHelp, 1016, kNoHelp, 1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on

void FillEmail(HWND dialog, PageContext* context)
{
    // This limit counts UTF-16 characters, whereas the field's rule counts ANSI bytes: 128
    // double-byte characters would take 256 bytes. The cut at EN_UPDATE in EmailCommand covers
    // that difference.
    SendDlgItemMessageW(dialog, kEmailAddress, EM_LIMITTEXT, kAddressChars, 0);
    SetDlgItemTextW(dialog, kEmailAddress, Mdl_GetOEMDev(context)->szEmailAddress);
}

// Copies the edit into the settings without testing it. The field is cleared first and must hold
// the 129 characters that are written.
void ReadAddress(HWND dialog, OEMDEV& s)
{
    WCHAR text[kAddressChars + 1] = {};
    GetDlgItemTextW(dialog, kEmailAddress, text, kAddressChars + 1);
    std::memset(s.szEmailAddress, 0, sizeof s.szEmailAddress);
    std::memcpy(s.szEmailAddress, text, sizeof text);
}

bool EmailCommand(HWND dialog, PageContext* context, WORD id, WORD code)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    if (id == kEmailAddress && code == EN_UPDATE) {
        // EN_UPDATE comes before the edit shows its new text, so the cut takes place before the
        // excess would be drawn.
        if (HWND edit = GetDlgItem(dialog, kEmailAddress)) Page_FitAddressToAnsiBytes(edit);
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
    case kDefault:
        if (const OEMDEV* d = Mdl_GetDefaultOEMDev(context)) {
            std::memcpy(s.szEmailAddress, d->szEmailAddress, sizeof s.szEmailAddress);
            SetDlgItemTextW(dialog, kEmailAddress, s.szEmailAddress);
        }
        if (!Mdl_CanChangeDocSettings(context))
            for (int control : {1879, 1880, 1032}) EnableWindow(GetDlgItem(dialog, control), FALSE);
        Mdl_FocusDlgItem(dialog, kDefault);
        return true;
    case IDOK: {
        // The address is in the settings before it is tested. A refused one stays there while the
        // dialog is open, until a later OK replaces it or Cancel restores the copy.
        ReadAddress(dialog, s);
        // The empty case has to come first, because Page_IsValidEmailAddress accepts an empty
        // address. With the notification off, an empty address passes and closes the dialog.
        if (s.bEmailNotify && !s.szEmailAddress[0]) {
            Ui_MsgBoxNum(dialog, 1, 3, 110, MB_ICONWARNING, 0, 0);
        } else if (Page_IsValidEmailAddress(s.szEmailAddress)) {
            EndDialog(dialog, IDOK);
            return true;
        } else {
            Ui_MsgBoxNum(dialog, 1, 221, 0, MB_ICONWARNING, 0, 0);
        }
        // Both refusals end here: the dialog stays open with the focus in the address.
        Mdl_FocusDlgItem(dialog, kEmailAddress);
        return true;
    }
    default: return false;
    }
}

const DialogKind kEmailKind{
    kEmailDialog, "Dlg_EmailAddressSetting", kEmailHelpIds, 13170, {1879, 1880, 1032}, FillEmail, EmailCommand};

}  // namespace

// The text is cut to the limit, converted to code page 1252 and encrypted in place in `buffer`,
// which is then copied to the field. The capacity must lie between 1 and 81: it is reduced by one
// below and also serves as the size of `buffer`.
void Page_StorePassword(HANDLE printer, LPCWSTR typed, int maxChars, BYTE* stored, size_t capacity, SHORT* length)
{
    WCHAR text[kPasswordBuffer] = {};
    char buffer[kPasswordBuffer] = {};
    // The smallest bound wins. For the user, 80 characters and a capacity of 81 give 80; for the
    // department, 72 and 73 give 72. A negative maxChars counts as 0.
    const size_t chars =
        std::min<size_t>({static_cast<size_t>(std::max(maxChars, 0)), capacity - 1, kPasswordBuffer - 1});
    // A null `typed` copies nothing. At most 80 characters are taken, so the last element of the
    // zeroed array remains as the terminator.
    for (size_t i = 0; typed && i < chars && typed[i]; ++i) text[i] = typed[i];
    int32_t result = 0;
    // The stored form: the cipher of the model's setting, or the text itself where the model keeps
    // passwords plain.
    if (text[0] &&
        WideCharToMultiByte(kPasswordCodePage, 0, text, -1, buffer, static_cast<int>(capacity), nullptr, nullptr) > 0)
        result = Auth_EncryptPassword(printer, buffer, static_cast<uint32_t>(capacity));
    // The old password goes in any case, so a failed conversion or encryption leaves no password
    // and not the former one. The bytes after a shorter new one are zero.
    std::memset(stored, 0, capacity);
    if (result > 0) std::memcpy(stored, buffer, std::min(static_cast<size_t>(result), capacity));
    *length = static_cast<SHORT>(result > 0 ? result : 0);
    // No path returns earlier, so the wiping also happens after a failure. A new early exit would
    // have to wipe both buffers itself.
    Auth_WipeSecret(text, sizeof text);
    Auth_WipeSecret(buffer, sizeof buffer);
}

INT_PTR CALLBACK Page_UserAuthSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Frame(kUserKind, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK Page_EmailAddressSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Frame(kEmailKind, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK Page_AccountTrackSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Frame(kDepartmentKind, dialog, message, wParam, lParam);
}
