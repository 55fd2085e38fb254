// The user authentication dialog (2171) and its server sub-dialog (2178). The state of each open
// dialog lives in its own window data (GWLP_USERDATA), so that two printing threads can each show
// one; in page mode DWLP_USER holds the PageContext as for every page dialog. A stored user or
// department password is stood for by a placeholder in page mode; at print time those edits start
// empty.
#include "auth/user_auth_dialog.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "auth/auth_password_fields.h"
#include "auth/auth_settings.h"
#include "auth/dvcx_connection.h"
#include "auth/dvcx_messages.h"
#include "auth/secure_print_dialog.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model/device_options.h"
#include "model/option_lists.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "secret.h"
#include "ui/ui_common.h"
#include "ui/ui_edit_rules.h"
#include "ui/ui_fit_check.h"
#include "ui/ui_modal.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

// Edits the user and department login of a print job in one dialog and the server and expense-code
// settings in a second dialog opened from it. NewState builds an AuthState for each dialog, either
// from the page's context in lParam or, at print time, from the thread-local launch that
// Popup_UserAuthenticDlg sets around the modal call. StartAuth and StartServer ask the device
// first, then snapshot the OEMDEV and fill the controls. Both dialogs write to the same live
// OEMDEV, and Cancel copies the snapshot back. CommonMessage frees the state on WM_DESTROY, so
// nothing may use it after that.
constexpr int kAuthTemplate = 2171, kServerTemplate = 2178;
// 2171
constexpr int kUserGroup = 2172, kPublicUser = 1871, kRecordedUser = 1872, kUserNameLabel = 1873, kUserName = 1874;
constexpr int kUserPasswordLabel = 2173, kUserPassword = 2028, kServerButton = 2174, kDepartmentGroup = 2175;
constexpr int kDepartmentLabel = 1876, kDepartmentName = 1870, kDepartmentPasswordLabel = 2176;
constexpr int kDepartmentPassword = 2029, kVerify = 2177, kHelp = 9;
// 2178
constexpr int kServerLabel = 2179, kServerCombo = 2180, kTreeLabel = 2181, kTree = 2182, kExpenseLabel = 2183;
constexpr int kExpense = 2184, kExpensePasswordLabel = 2185, kExpensePassword = 2186;

// Limits in characters without the terminating null. The same constants cap typing, drive the
// checks and size the reads in StoreText, so a larger value also needs a larger OEMDEV field.
constexpr int kUserNameChars = 80, kUserPasswordChars = 64, kDepartmentChars = 12, kDepartmentPasswordChars = 8;
constexpr int kTreeChars = 80, kExpenseChars = 8, kExpensePasswordChars = 8;

// The controls greyed when the document settings may not be changed. The server button is not
// among them: the server dialog can still be opened, and it greys its own controls by the same
// test.
constexpr int kLocked[] = {kUserGroup,
                           kPublicUser,
                           kRecordedUser,
                           kUserNameLabel,
                           kUserName,
                           kUserPasswordLabel,
                           kUserPassword,
                           kDepartmentGroup,
                           kDepartmentLabel,
                           kDepartmentName,
                           kDepartmentPasswordLabel,
                           kDepartmentPassword,
                           kVerify};

// clang-format off
const DWORD kAuthHelpIds[] = {
    kUserGroup, 13012, kPublicUser, 13100, kRecordedUser, 13110, kUserNameLabel, 13120, kUserName, 13120,
    kUserPasswordLabel, 13130, kUserPassword, 13130, kServerButton, 13132, kDepartmentGroup, 13032,
    kDepartmentLabel, 13150, kDepartmentName, 13150, kDepartmentPasswordLabel, 13160, kDepartmentPassword, 13160,
    kVerify, 13180, 1069, kNoHelp, 0, 0,
};
// clang-format on
// clang-format off
const DWORD kServerHelpIds[] = {
    kServerLabel, 13210, kServerCombo, 13210, kTreeLabel, 13220, kTree, 13220, kExpenseLabel, 13230, kExpense, 13230,
    kExpensePasswordLabel, 13240, kExpensePassword, 13240, 1069, kNoHelp, 0, 0,
};
// clang-format on

struct AuthState {
    PageContext* context;  // page mode; null at print time
    // The live settings, shared by a 2171 dialog and the 2178 dialog opened from it.
    OEMDEV* oem;
    DevOption* devices;
    HANDLE printer;
    // Decides where the state came from and what the user sees: at print time the caption names
    // the driver and the dialog is centred, while constraints, hints and the page lock are
    // skipped.
    bool printTime;
    // True once a device session was opened. Verification is offered only then, and only then can
    // the device's own types replace the configured ones.
    bool deviceAnswered;
    // 0 none, 1 device, 2 server, 3 middle server, as Auth_GetAuthKind returns it. Set by
    // StartAuth only; in the server dialog's own state it stays 0.
    SHORT authKind;
    // 0 for no account track, otherwise 1 to 4; DepartmentUsed tells which of them need the
    // department fields.
    SHORT accountKind;
    // The whole record as the dialog found it, stored passwords included, which is why it is wiped
    // before the state is deleted.
    OEMDEV saved;
    HWND tooltip;
};

// The print-time launch this thread is making: the next dialog 2171 or 2178 it creates takes it.
thread_local AuthState* t_printLaunch = nullptr;

// Null before Begin has stored the state and again after WM_DESTROY; both dialog procedures return
// FALSE then.
AuthState* State(HWND dialog) { return reinterpret_cast<AuthState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA)); }

const ModelRecord* Model() { return Ui_Model(); }
bool Switch(LONG ModelRecord::*field) { return Model() && Model()->*field; }

bool UserAuthOn(const AuthState& s) { return s.authKind >= 1 && s.authKind <= 3; }
// Which kinds use the department depends on user authentication. Kind 3 counts only without it and
// kind 4 only with it: accountKind 3 gives false with authKind 1 but true with authKind 0. Kinds 1
// and 2 count in both cases.
bool DepartmentUsed(const AuthState& s)
{
    if (UserAuthOn(s)) return s.accountKind == 1 || s.accountKind == 2 || s.accountKind == 4;
    return s.accountKind >= 1 && s.accountKind <= 3;
}
bool HardSecurity(const AuthState& s)
{
    return Switch(&ModelRecord::HardSecurityMode) && s.devices && s.devices->HardSecurityMode;
}

// Guards the server list, which all dialogs of the process share. The function-local static is
// created on first use, and the language makes that safe between threads.
std::mutex& ServerTableLock()
{
    static std::mutex lock;
    return lock;
}
// May return null, so callers test it. Call it with ServerTableLock held, as both users do,
// because Auth_MarkDeviceServers rewrites names and marks in place.
OptionListItemByte* ServerTable() { return static_cast<OptionListItemByte*>(Mdl_FindFeatureList("ServerSetting")); }

// A device session for the dialog's printer: the authentication and account-track types, and
// `withSession` run while it is open. False when the device did not answer.
template <typename WithSession>
bool AskDevice(AuthState& s, SHORT* authType, SHORT* accountType, WithSession withSession)
{
    char address[64] = {};
    Mdl_GetDeviceAddress(nullptr, s.printer, s.devices, address);
    // The flag is 0 while the session runs and goes back to 1 below on both paths. An early return
    // in between would leave it at 0.
    Auth_WriteUpdateFlag(s.printer, 0);
    DvcxSession* session = DVCX_StartupAndGetAuth(s.printer, address);
    bool answered = false;
    if (session) {
        answered = true;
        // Either pointer may be null when the caller does not want that type. Without a session
        // the targets keep the values they came with.
        if (authType) *authType = DVCX_GetAuthType(session);
        if (accountType) *accountType = Dvcx_GetAccountTrackType(session);
        // Runs before DVCX_Cleanup, so the callback may read the session's capability data but
        // must not keep a pointer to it.
        withSession(session);
        DVCX_Cleanup(session);
    }
    Auth_WriteUpdateFlag(s.printer, 1);
    return answered;
}

void SetTexts(HWND dialog, const AuthState& s, const char* table)
{
    if (DlgDispStringRow* common = Ui_DlgTextTable("Property_0")) ReplaceDlgDispStringCmnItem(dialog, common);
    DlgDispStringRow* own = Ui_DlgTextTable(table);
    // Without its own text table the dialog keeps the template's texts, and the print-time caption
    // is skipped too because it is built from the first row.
    if (!own) return;
    ReplaceDlgDispString(dialog, own);
    if (s.printTime) {
        std::u16string caption(wstr::View(Ui_GetDriverNameOfPrinter(s.printer)));
        if (!caption.empty()) caption.push_back(u' ');
        caption += wstr::View(own[0].text);
        SetWindowTextW(dialog, caption.c_str());
    }
}

void StartTooltips(HWND dialog, AuthState& s, int number)
{
    Cst_CreateStopIconTooltips(dialog);
    s.tooltip = Cst_CreateTooltipWindow(dialog);
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    // Constraints and hints work on the page's context, which is null at print time.
    if (!s.printTime) {
        DoConstraints(0, dialog, s.tooltip, 0, -1);
        Cst_DispHint(dialog, s.context, number, 1);
    }
}

// Enabling goes through Mdl_EnableIfVisible while disabling is unconditional, so a control the
// model hides is treated differently from a shown one only when it is switched on.
void EnableIf(HWND dialog, int id, bool on)
{
    if (on) Mdl_EnableIfVisible(GetDlgItem(dialog, id), TRUE);
    else EnableWindow(GetDlgItem(dialog, id), FALSE);
}

// The user's and the department's fields, greyed because the printer has no user authentication
// or no account track, say so and where that is set.
void ShowWhyGreyed(HWND dialog, const AuthState& s)
{
    constexpr int kNoUserAuthenticationTip = 700, kNoAccountTrackTip = 701;
    // Models without the user's fields hide them.
    const bool userFields = Switch(&ModelRecord::UserAuthentication_M);
    // Reads the current enabled state, so it has to run after all enabling and greying. A field
    // greyed by the page lock while authKind is 1 passes false, since a missing authentication is
    // not the reason.
    for (int id : {kPublicUser, kRecordedUser, kUserName, kUserPassword})
        Cst_SetGreyedTip(dialog, id, kNoUserAuthenticationTip,
                         userFields && s.authKind == 0 && !IsWindowEnabled(GetDlgItem(dialog, id)));
    for (int id : {kDepartmentName, kDepartmentPassword})
        Cst_SetGreyedTip(dialog, id, kNoAccountTrackTip,
                         s.accountKind == 0 && !IsWindowEnabled(GetDlgItem(dialog, id)));
}

// Derives the state of every field from authKind, accountKind, the model's switches and the user
// type, without remembering anything. It is therefore simply called again after a change of user
// type and after the server dialog closes.
void ApplyEnableRules(HWND dialog, const AuthState& s)
{
    const bool user = UserAuthOn(s);
    // Name and password belong to a registered user only; a public user leaves both greyed.
    const bool recorded = user && s.oem->bNamedUser == 1;
    // Greys the user's password alone. The name stays editable, and the department's password is
    // not affected.
    const bool hard = HardSecurity(s);
    EnableIf(dialog, kPublicUser, user);
    EnableIf(dialog, kRecordedUser, user);
    EnableIf(dialog, kUserNameLabel, recorded);
    EnableIf(dialog, kUserName, recorded);
    EnableIf(dialog, kUserPasswordLabel, recorded && !hard);
    EnableIf(dialog, kUserPassword, recorded && !hard);
    const bool serverButton = Switch(&ModelRecord::AuthenticationServerSetting);
    ShowWindow(GetDlgItem(dialog, kServerButton), serverButton ? SW_SHOW : SW_HIDE);
    // Only the two server kinds have something to choose there; authentication on the device
    // itself leaves the button greyed.
    if (serverButton) EnableIf(dialog, kServerButton, s.authKind == 2 || s.authKind == 3);
    const bool department = DepartmentUsed(s);
    for (int id : {kDepartmentLabel, kDepartmentName, kDepartmentPasswordLabel, kDepartmentPassword})
        EnableIf(dialog, id, department);
    const bool verify = Switch(&ModelRecord::AuthenticationVerify);
    ShowWindow(GetDlgItem(dialog, kVerify), verify ? SW_SHOW : SW_HIDE);
    // Needs a device that answered and at least one of the two login kinds, otherwise there is
    // nothing to test against.
    if (verify) EnableIf(dialog, kVerify, s.deviceAnswered && (s.authKind != 0 || s.accountKind != 0));
    // Comes after the rules above, which would otherwise enable the locked controls again.
    if (!s.printTime && !Mdl_CanChangeDocSettings(s.context))
        for (int id : kLocked) EnableWindow(GetDlgItem(dialog, id), FALSE);
    ShowWhyGreyed(dialog, s);
}

// A value other than 0 or 1 leaves both radios unchecked.
void ShowUserType(HWND dialog, BYTE type)
{
    CheckDlgButton(dialog, kPublicUser, type == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kRecordedUser, type == 1 ? BST_CHECKED : BST_UNCHECKED);
}

// Gives the control's rectangle in the dialog's client coordinates, the ones SetWindowPos takes
// for a child window. A missing control gives an all-zero rectangle.
RECT PlaceOf(HWND dialog, int id)
{
    RECT place{};
    if (HWND control = GetDlgItem(dialog, id)) {
        GetWindowRect(control, &place);
        // A RECT is mapped as its two corner points, hence the count of 2; the null window stands
        // for the screen.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    }
    return place;
}

// A model without public users: the radios go and the user fields move up into their place.
void HideUserTypeRadios(HWND dialog)
{
    const RECT radio = PlaceOf(dialog, kPublicUser);
    const RECT label = PlaceOf(dialog, kUserNameLabel);
    // The distance the fields move up. With the radio at 30 and the label at 70 the shift is 40,
    // so an edit at 72 lands at 32.
    const int shift = label.top - radio.top;
    ShowWindow(GetDlgItem(dialog, kPublicUser), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kRecordedUser), SW_HIDE);
    // When the label is not below the radio there is no gap to close, and a negative shift would
    // push the fields down.
    if (shift <= 0) return;
    for (int id : {kUserNameLabel, kUserName, kUserPasswordLabel, kUserPassword}) {
        const RECT place = PlaceOf(dialog, id);
        SetWindowPos(GetDlgItem(dialog, id), nullptr, place.left, place.top - shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

void CentreOnDesktop(HWND dialog)
{
    RECT frame{}, desktop{};
    GetWindowRect(dialog, &frame);
    GetWindowRect(GetDesktopWindow(), &desktop);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // On a desktop 1920 wide a dialog 500 wide gets its left edge at (1920 - 500) / 2 = 710. The
    // two zeros for the size are ignored because of SWP_NOSIZE.
    SetWindowPos(dialog, nullptr, desktop.left + (desktop.right - desktop.left - width) / 2,
                 desktop.top + (desktop.bottom - desktop.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The device is asked before anything is shown, because the kinds it yields decide the enabling.
// The snapshot is taken before the first change to the record, and the enable rules run once the
// fields are filled.
void StartAuth(HWND dialog, AuthState& s)
{
    SHORT authType = 0, accountType = 0;
    s.deviceAnswered = AskDevice(s, &authType, &accountType, [](DvcxSession*) {});
    // The device's types count only when it answered and automatic acquisition is on; in any other
    // case both kinds come from the configured DevOption.
    const BOOL fromDevice = s.deviceAnswered && s.devices->AutoAcquisition ? TRUE : FALSE;
    s.authKind = Auth_GetAuthKind(s.devices, fromDevice, authType);
    s.accountKind = Auth_GetAccountTrackKind(s.devices, fromDevice, accountType);
    // Indexed by authKind, so kind 0 is written as 1, kind 1 as 3, kind 2 as 2 and kind 3 as 0.
    // The clamp keeps the index within the four entries.
    static constexpr BYTE kStoredAuthType[] = {1, 3, 2, 0};
    Auth_WriteAuthType(s.printer, kStoredAuthType[std::clamp<int>(s.authKind, 0, 3)]);
    SetTexts(dialog, s, "Dlg_AuthenticationSetting");
    StartTooltips(dialog, s, kAuthTemplate);
    Ui_LimitEditText(dialog, nullptr, kUserName, kUserNameChars);
    Ui_LimitEditText(dialog, nullptr, kUserPassword, kUserPasswordChars);
    Ui_LimitEditText(dialog, nullptr, kDepartmentName, kDepartmentChars);
    Ui_LimitEditText(dialog, nullptr, kDepartmentPassword, kDepartmentPasswordChars);
    s.saved = *s.oem;
    // The forced registered user comes after the snapshot, so Cancel also gives back the original
    // bNamedUser.
    if (!Switch(&ModelRecord::PublicUserAuthentication)) {
        s.oem->bNamedUser = 1;
        HideUserTypeRadios(dialog);
    }
    ShowUserType(dialog, s.oem->bNamedUser);
    SetDlgItemTextW(dialog, kUserName, s.oem->szUserName);
    SetDlgItemTextW(dialog, kDepartmentName, s.oem->szDepartmentName);
    // At print time the password edits stay empty, and CheckFields then insists on a typed
    // password wherever one applies.
    if (!s.printTime) {
        Auth_ShowStoredPassword(dialog, kUserPassword, s.oem->nUserPassLen);
        Auth_ShowStoredPassword(dialog, kDepartmentPassword, s.oem->nDepartmentPassLen);
    }
    ApplyEnableRules(dialog, s);
    if (s.printTime) CentreOnDesktop(dialog);
    // Has to follow ApplyEnableRules, which shows the server button whenever that button's own
    // switch is on.
    if (!Switch(&ModelRecord::UserAuthentication_M))
        for (int id : {kUserGroup, kPublicUser, kRecordedUser, kUserNameLabel, kUserName, kUserPasswordLabel,
                       kUserPassword, kServerButton})
            ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
}

// Returns false to keep the dialog open. Only fields that apply to the current user type and
// account kind are looked at, so a greyed field cannot block OK.
bool CheckFields(HWND dialog, const AuthState& s)
{
    const auto check = [&](int id, int chars) {
        return Ui_CheckEditOnLeave(dialog, s.context, id, 0, 0, 0, chars) != 0;
    };
    // The printer holds a job of a registered user, or of a department, for its password: the
    // settings take none without it, as a print would refuse them.
    if (s.oem->bNamedUser == 1 && UserAuthOn(s)) {
        if (!check(kUserName, kUserNameChars)) return false;
        // Under hard security the user's password edit is greyed, so asking for its content would
        // leave the user no way to continue.
        if (!HardSecurity(s) && (!check(kUserPassword, kUserPasswordChars) ||
                                 !Ui_CheckEditFilled(dialog, kUserPassword, kUserPasswordChars)))
            return false;
    }
    // The department's password has no such exception: it must be filled whenever the department
    // is used.
    if (DepartmentUsed(s)) {
        if (!check(kDepartmentName, kDepartmentChars)) return false;
        if (!check(kDepartmentPassword, kDepartmentPasswordChars) ||
            !Ui_CheckEditFilled(dialog, kDepartmentPassword, kDepartmentPasswordChars))
            return false;
    }
    return true;
}

// Zeroes the whole field first, so that a shorter text leaves no rest of the old one in the
// record. The extra 1 is for the terminating null: 12 department characters need a field of at
// least 13.
template <size_t N>
void StoreText(HWND dialog, int id, WCHAR (&field)[N], int chars)
{
    std::memset(field, 0, sizeof field);
    GetDlgItemTextW(dialog, id, field, chars + 1);
}

// The four fields into the settings; false (nothing half stored) when a password has no stored
// form.
bool StoreFields(HWND dialog, AuthState& s)
{
    OEMDEV& oem = *s.oem;
    // Work on copies that start from the stored values, so whatever Auth_StoreTypedPassword leaves
    // alone is written back unchanged. The record itself is not touched until both passwords have
    // succeeded.
    BYTE userPass[sizeof oem.abUserPass], departmentPass[sizeof oem.abDepartmentPass];
    SHORT userLength = oem.nUserPassLen, departmentLength = oem.nDepartmentPassLen;
    std::memcpy(userPass, oem.abUserPass, sizeof userPass);
    std::memcpy(departmentPass, oem.abDepartmentPass, sizeof departmentPass);
    // The second password is not tried when the first fails, and in either case the record keeps
    // all its old values.
    const bool sound = Auth_StoreTypedPassword(dialog, kUserPassword, s.printer, kUserPasswordChars, userPass,
                                               sizeof userPass, &userLength) &&
                       Auth_StoreTypedPassword(dialog, kDepartmentPassword, s.printer, kDepartmentPasswordChars,
                                               departmentPass, sizeof departmentPass, &departmentLength);
    if (sound) {
        StoreText(dialog, kUserName, oem.szUserName, kUserNameChars);
        StoreText(dialog, kDepartmentName, oem.szDepartmentName, kDepartmentChars);
        std::memcpy(oem.abUserPass, userPass, sizeof userPass);
        std::memcpy(oem.abDepartmentPass, departmentPass, sizeof departmentPass);
        oem.nUserPassLen = userLength;
        oem.nDepartmentPassLen = departmentLength;
    }
    // Runs after success and failure alike, because the copies hold password data on the stack.
    Auth_WipeSecret(userPass, sizeof userPass);
    Auth_WipeSecret(departmentPass, sizeof departmentPass);
    return sound;
}

// The login test reads the settings from the OEMDEV, so the typed fields are stored there first.
// The dialog stays open afterwards, and Cancel still takes these values back from the snapshot.
void Verify(HWND dialog, AuthState& s)
{
    if (!CheckFields(dialog, s) || !StoreFields(dialog, s)) return;
    // Held at 0 during the test login and set back to 1 before the message box, so the flag does
    // not stay down while the user reads the result.
    Auth_WriteUpdateFlag(s.printer, 0);
    char address[64] = {};
    Mdl_GetDeviceAddress(nullptr, s.printer, s.devices, address);
    char errorName[260] = {};
    const LONG result = Auth_TestLogin(Ui_OwnModule(), s.printer, address, s.oem, errorName, nullptr, 0);
    Auth_WriteUpdateFlag(s.printer, 1);
    const WCHAR* text = Dvcx_GetResultMessage(result, errorName);
    // A result that has no text ends the test without a message box.
    if (!text || !text[0]) return;
    const WCHAR* caption = Dvcx_GetMessageById(8);
    MessageBoxW(dialog, text, caption ? caption : u"", MB_ICONINFORMATION | MB_OK);
}

void AuthHelp(HWND dialog, const AuthState& s)
{
    // A nonzero mode reports on how the texts fit their controls instead of opening the help; each
    // group of controls is tested by its kind.
    const int report = Ui_GetClipTestMode(s.printer);
    if (!report) {
        Mdl_ShowHelp(dialog, HELP_CONTEXT, 13002);
        return;
    }
    Ui_ClipTestBanner(u"User Authentication/Account Track Dialog", 1);
    for (int id :
         {kUserGroup, kUserNameLabel, kUserPasswordLabel, kDepartmentGroup, kDepartmentLabel, kDepartmentPasswordLabel})
        Ui_ClipTestControl(dialog, id, kFitStatic, report);
    for (int id : {kPublicUser, kRecordedUser}) Ui_ClipTestControl(dialog, id, kFitRadio, report);
    for (int id : {kServerButton, kVerify, int(IDOK), int(IDCANCEL), kHelp})
        Ui_ClipTestControl(dialog, id, kFitButton, report);
    Ui_ClipTestBanner(u"User Authentication/Account Track Dialog", 0);
}

// The state a dialog starts with: its context in page mode, the launch of this thread at print
// time. Null when neither gives the settings.
AuthState* NewState(LPARAM lParam)
{
    // Wins over lParam, which the print-time call passes as 0. Only the pointers and the handle
    // are copied, so each dialog takes its own snapshot and owns its own state. The launch is not
    // cleared here; whoever set it puts the former value back.
    if (t_printLaunch) {
        AuthState* launch = t_printLaunch;
        auto* s = new (std::nothrow) AuthState{};
        if (!s) return nullptr;
        s->oem = launch->oem;
        s->devices = launch->devices;
        s->printer = launch->printer;
        s->printTime = true;
        return s;
    }
    auto* context = reinterpret_cast<PageContext*>(lParam);
    // Page mode needs both records, since the start routines use them without testing for null.
    if (!Mdl_GetOEMDev(context) || !Mdl_GetDevOption(context)) return nullptr;
    auto* s = new (std::nothrow) AuthState{};
    if (!s) return nullptr;
    s->context = context;
    s->oem = Mdl_GetOEMDev(context);
    s->devices = Mdl_GetDevOption(context);
    s->printer = Mdl_GetPrinterHandle(context);
    return s;
}

// What both dialogs do with the messages they share; true when the message was handled.
bool CommonMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const DWORD* helpIds, INT_PTR* result)
{
    switch (message) {
    case WM_DESTROY:
        // No state is found here when Begin refused the dialog.
        if (AuthState* s = State(dialog)) {
            if (s->tooltip && IsWindow(s->tooltip)) DestroyWindow(s->tooltip);
            // Cleared before the delete, so that messages arriving after WM_DESTROY get null from
            // State instead of a freed pointer.
            SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
            Auth_WipeSecret(&s->saved, sizeof s->saved);
            delete s;
        }
        *result = FALSE;
        return true;
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(helpIds));
        *result = TRUE;
        return true;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(helpIds));
        *result = TRUE;
        return true;
    default: return false;
    }
}

// On false the dialog is already ending with 2 and has no state, so the start routine must not be
// called.
bool Begin(HWND dialog, LPARAM lParam)
{
    AuthState* s = NewState(lParam);
    if (!s) {
        EndDialog(dialog, 2);
        return false;
    }
    if (!s->printTime) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    // Stored before StartAuth or StartServer runs, because the edits they fill send notifications
    // that look the state up.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
    return true;
}

// Restores the whole record, so it also takes back what Verify or a confirmed server dialog stored
// since this dialog opened.
void Cancel(HWND dialog, AuthState& s)
{
    *s.oem = s.saved;
    EndDialog(dialog, 2);
}

// ---- 2178 ----

void FillServers(HWND dialog, const AuthState& s)
{
    HWND combo = GetDlgItem(dialog, kServerCombo);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // Held for the whole loop, so that another thread's Auth_MarkDeviceServers cannot change a
    // name between the test and the copy.
    std::lock_guard<std::mutex> hold(ServerTableLock());
    OptionListItemByte* table = ServerTable();
    // The list ends at the first empty key, or at kMaxDeviceServers when it is full.
    for (int i = 0; table && i < kMaxDeviceServers && table[i].item.key[0]; ++i) {
        OptionListItemByte& entry = table[i];
        // A server the device reported without a name would show up as a bare asterisk.
        if (entry.extra && !entry.item.name[0]) continue;
        // The table rows are packed: the name is copied to an aligned buffer before it is read.
        WCHAR name[kOptionNameChars + 1] = {};
        std::memcpy(name, entry.item.name, sizeof entry.item.name);
        std::u16string text = entry.extra ? u"*" : u"";
        // Cuts the name to 47 characters; with the asterisk of a reported server the text is at
        // most 48.
        text += std::u16string(wstr::View(name)).substr(0, 47);
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // CB_ERR and CB_ERRSPACE are negative; the entry is then left out instead of setting data
        // at an invalid index.
        if (at < 0) continue;
        // The item data is the address of the row in the shared table, not a copy. ServerOk and
        // the drawing code read the row through it later.
        SendMessageW(combo, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(&entry));
        // When no entry has the stored ID nothing is selected, and ServerOk then leaves
        // nServerSetting as it is.
        if (entry.item.id == s.oem->nServerSetting) SendMessageW(combo, CB_SETCURSEL, at, 0);
    }
}

void StartServer(HWND dialog, AuthState& s)
{
    // Marks the servers before FillServers lists them. Without an answer the table keeps the names
    // and marks it had. The types are not needed here, hence the two nulls.
    AskDevice(s, nullptr, nullptr, [](DvcxSession* session) { Auth_MarkDeviceServers(&session->capability); });
    SetTexts(dialog, s, "Dlg_AuthenticationSVSetting");
    StartTooltips(dialog, s, kServerTemplate);
    Ui_LimitEditText(dialog, nullptr, kTree, kTreeChars);
    Ui_LimitEditText(dialog, nullptr, kExpense, kExpenseChars);
    Ui_LimitEditText(dialog, nullptr, kExpensePassword, kExpensePasswordChars);
    // In a dialog opened from 2171 this snapshot already contains the fields stored there, so
    // cancelling here drops only the server settings.
    s.saved = *s.oem;
    FillServers(dialog, s);
    SetDlgItemTextW(dialog, kTree, s.oem->szTreeDomainName);
    SetDlgItemTextW(dialog, kExpense, s.oem->szExpenseCode);
    // Unlike the user's own passwords, the expense-code password is stood for at print time too:
    // OK stores the field, and a field left empty there would drop the stored password unseen.
    Auth_ShowStoredPassword(dialog, kExpensePassword, s.oem->nExpenseCodePassLen);
    const bool middleServer =
        Switch(&ModelRecord::InterimAuthenticSetting) &&
        Mdl_IsDevOptionValue(s.devices, g_deviceOptionTable, "DevUserAuthentication", "DevUserAuthentic_InterSV");
    // Each field has two levels: without the model's switch its label and edit are hidden, and
    // with it they are shown but usable only for a middle server.
    const struct {
        LONG ModelRecord::*field;
        int label, edit;
    } pairs[] = {{&ModelRecord::TreeDomainName, kTreeLabel, kTree},
                 {&ModelRecord::ExpenseCode, kExpenseLabel, kExpense},
                 {&ModelRecord::ExpenseCodePassword, kExpensePasswordLabel, kExpensePassword}};
    for (const auto& pair : pairs) {
        if (Switch(pair.field)) {
            EnableIf(dialog, pair.label, middleServer);
            EnableIf(dialog, pair.edit, middleServer);
        } else {
            ShowWindow(GetDlgItem(dialog, pair.label), SW_HIDE);
            ShowWindow(GetDlgItem(dialog, pair.edit), SW_HIDE);
        }
    }
    // Relies on the control IDs running without a gap from 2179 to 2186; a new control with
    // another number would escape the lock.
    if (!s.printTime && !Mdl_CanChangeDocSettings(s.context))
        for (int id = kServerLabel; id <= kExpensePassword; ++id) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

// All three texts are checked before anything is stored. The password comes first among the stores
// because it is the one that can fail, which leaves the server, tree and expense code unchanged.
bool ServerOk(HWND dialog, AuthState& s)
{
    for (const auto& [id, chars] : {std::pair{kTree, kTreeChars}, std::pair{kExpense, kExpenseChars},
                                    std::pair{kExpensePassword, kExpensePasswordChars}})
        if (!Ui_CheckEditOnLeave(dialog, s.context, id, 0, 0, 0, chars)) return false;
    OEMDEV& oem = *s.oem;
    if (!Auth_StoreTypedPassword(dialog, kExpensePassword, s.printer, kExpensePasswordChars, oem.abExpenseCodePass,
                                 sizeof oem.abExpenseCodePass, &oem.nExpenseCodePassLen))
        return false;
    const LRESULT at = SendDlgItemMessageW(dialog, kServerCombo, CB_GETCURSEL, 0, 0);
    // No selection gives CB_ERR, which is -1, and the stored server is kept.
    if (at >= 0) {
        const auto* entry = reinterpret_cast<const OptionListItemByte*>(
            SendDlgItemMessageW(dialog, kServerCombo, CB_GETITEMDATA, at, 0));
        // A combo reports a failed item-data query as CB_ERR, which as a pointer is not null, so
        // both values are excluded before the row is read.
        if (entry && entry != reinterpret_cast<const OptionListItemByte*>(CB_ERR))
            oem.nServerSetting = static_cast<SHORT>(entry->item.id);
    }
    StoreText(dialog, kTree, oem.szTreeDomainName, kTreeChars);
    StoreText(dialog, kExpense, oem.szExpenseCode, kExpenseChars);
    return true;
}

void ServerHelp(HWND dialog, const AuthState& s)
{
    // Works like the help of the main dialog, with the entries of the server combo added to the
    // fit report.
    const int report = Ui_GetClipTestMode(s.printer);
    if (!report) {
        Mdl_ShowHelp(dialog, HELP_CONTEXT, 13200);
        return;
    }
    Ui_ClipTestBanner(u"User Authentication Server Settings Dialog", 1);
    for (int id : {kServerLabel, kTreeLabel, kExpenseLabel, kExpensePasswordLabel})
        Ui_ClipTestControl(dialog, id, kFitStatic, report);
    Ui_ClipTestComboItems(dialog, kServerCombo, u"ServerSetting Combo", 20, report);
    for (int id : {int(IDOK), int(IDCANCEL), kHelp}) Ui_ClipTestControl(dialog, id, kFitButton, report);
    Ui_ClipTestBanner(u"User Authentication Server Settings Dialog", 0);
}

}  // namespace

// Turns either the device's code or the configured option into one kind. A device code of 3 gives
// 1 and a code of 4 gives 3; unknown codes give 0. The configured option is not consulted when
// fromDevice is set, even if the device reports nothing usable.
SHORT Auth_GetAuthKind(const DevOption* devOption, BOOL fromDevice, SHORT deviceType)
{
    if (fromDevice) {
        switch (deviceType) {
        case 2: return 2;  // "Server"
        case 3: return 1;  // "Device"
        case 4: return 3;  // "MiddleServer"
        default: return 0;
        }
    }
    const char* option = "DevUserAuthentication";
    if (Mdl_IsDevOptionValue(devOption, g_deviceOptionTable, option, "DevUserAuthentic_Engin")) return 1;
    if (Mdl_IsDevOptionValue(devOption, g_deviceOptionTable, option, "DevUserAuthentic_GeneralSV")) return 2;
    // The configured middle server counts only on a model that supports it, and otherwise reads as
    // no authentication.
    if (Mdl_IsDevOptionValue(devOption, g_deviceOptionTable, option, "DevUserAuthentic_InterSV"))
        return Switch(&ModelRecord::InterimAuthenticSetting) ? 3 : 0;
    return 0;
}

// Device codes 2 to 4 pass through unchanged and all others become 0, so 1 gives 0 and 3 gives 3.
// The configured option can only give 0 or 1.
SHORT Auth_GetAccountTrackKind(const DevOption* devOption, BOOL fromDevice, SHORT deviceType)
{
    if (fromDevice) return deviceType >= 2 && deviceType <= 4 ? deviceType : 0;
    // A model whose option table has no account-track entry has no account track, whatever the
    // other settings say.
    if (!devOption || !g_deviceOptionTable || !Mdl_FindItemByKey(g_deviceOptionTable, "DevAccountTrack")) return 0;
    // Tests for the disabled value, so any other setting counts as enabled.
    return Mdl_IsDevOptionValue(devOption, g_deviceOptionTable, "DevAccountTrack", "DevAccountTrack_Dis") ? 0 : 1;
}

void Auth_MarkDeviceServers(const DvcxCapability* capability)
{
    std::lock_guard<std::mutex> hold(ServerTableLock());
    OptionListItemByte* table = ServerTable();
    if (!table || !capability) return;
    // The names the description data gave, kept when a device first renames an entry, so that a
    // device that names fewer servers leaves none of another device's names behind.
    static WCHAR dataNames[kMaxDeviceServers][kOptionNameChars];
    // Tells for each row whether its original name has been saved. Like the names it lives as long
    // as the process and is used only under the lock.
    static bool kept[kMaxDeviceServers];
    // Puts the table back to its original names and removes all marks before the new device's
    // servers are entered.
    for (int i = 0; i < kMaxDeviceServers && table[i].item.key[0]; ++i) {
        if (table[i].extra && kept[i]) std::memcpy(table[i].item.name, dataNames[i], sizeof dataNames[i]);
        table[i].extra = 0;
    }
    // The count comes from the device, so it is limited to the size of the array before it is used
    // as a bound.
    const int count = std::clamp<int>(capability->serverCount, 0, kMaxDeviceServers);
    int item = 0;
    // Walks row numbers and reported servers together, moving to the next server only after a
    // match. Servers 2 and 5 mark rows 2 and 5, then item reaches count and the loop ends. This
    // needs the servers in ascending order: with 5 before 2, row 5 is marked and 2 is not found.
    for (int p = 1; p <= kMaxDeviceServers && item < count && table[p - 1].item.key[0]; ++p) {
        const char* raw = capability->servers[item].name;
        SHORT number = 0;
        // The first two bytes of the name field are the server's number, copied out because a char
        // array need not be aligned for a SHORT.
        std::memcpy(&number, raw, sizeof number);
        if (number != p) continue;
        OptionListItemByte& entry = table[p - 1];
        // Saved only once. A later call would otherwise risk taking a device's name for the
        // original.
        if (!kept[p - 1]) std::memcpy(dataNames[p - 1], entry.item.name, sizeof dataNames[p - 1]);
        kept[p - 1] = true;
        entry.extra = 1;
        // One byte longer than the 34 copied, so the text is terminated even when the device fills
        // the field completely.
        char name[35] = {};
        std::memcpy(name, raw + 2, 34);
        WCHAR wide[48] = {};
        // The 34 bytes give at most 34 wide characters, so the 48 are enough with the terminator.
        // An empty name stays empty, and FillServers then skips the row.
        MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, 48);
        wide[47] = 0;
        std::memset(entry.item.name, 0, sizeof entry.item.name);
        std::memcpy(entry.item.name, wide, sizeof wide);
        ++item;
    }
}

// The item's text as the combo holds it (the server combo puts the device's mark before the name)
// with the record's icon when its flag is set.
BOOL Auth_DrawMarkedComboItem(void*, const DRAWITEMSTRUCT* item)
{
    if (!item) return FALSE;
    // An itemID of -1 means the combo has no item to draw; only the focus part below can apply
    // then.
    if (item->itemID != static_cast<UINT>(-1) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        Ui_FillItemBackground(item);
        // The rows of both lists are packed (145 bytes each): the head and the name are copied out
        // rather than read in place.
        const auto* entry = reinterpret_cast<const BYTE*>(item->itemData);
        const bool valid = entry && item->itemData != static_cast<ULONG_PTR>(CB_ERR);
        // Starts zeroed, so an item without valid data is drawn with icon 0.
        OptionRecordHead head{};
        if (valid) std::memcpy(&head, entry, sizeof head);
        WCHAR text[kOptionNameChars + 2] = {};
        const LRESULT length = SendMessageW(item->hwndItem, CB_GETLBTEXTLEN, item->itemID, 0);
        // The reported length excludes the terminating null, so it must be strictly smaller than
        // the buffer. A longer text or CB_ERR falls back to the name in the row, which lacks the
        // asterisk.
        if (length >= 0 && length < static_cast<LRESULT>(std::size(text)))
            SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
        else if (valid) std::memcpy(text, entry + offsetof(OptionListItem, name), kOptionNameChars * sizeof(WCHAR));
        Mdl_DrawIconTextItem(item, head.flagged ? head.icon : 0, text);
    }
    // Covers both a change of focus and a full redraw of an item that already has it, where the
    // new background has painted over the focus mark.
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
    return TRUE;
}

INT_PTR CALLBACK Auth_DepartmentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    // The hook sees every message first, WM_INITDIALOG included; a message it takes does not reach
    // the code below.
    if (Page_DeviceDialogHook(kAuthTemplate, dialog, message, wParam, lParam, &hooked)) return hooked;
    if (message == WM_INITDIALOG) {
        if (Begin(dialog, lParam)) StartAuth(dialog, *State(dialog));
        return TRUE;
    }
    INT_PTR result = FALSE;
    if (CommonMessage(dialog, message, wParam, lParam, kAuthHelpIds, &result)) return result;
    AuthState* s = State(dialog);
    if (!s) return FALSE;
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != 1015) return FALSE;
        Cst_DrawHintIcon(item);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const WORD id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kUserName) Auth_NameFieldNotice(dialog, id, code, kUserPassword, s->oem->szUserName);
    if (id == kDepartmentName) Auth_NameFieldNotice(dialog, id, code, kDepartmentPassword, s->oem->szDepartmentName);
    if ((id == kUserPassword || id == kDepartmentPassword) && Auth_PasswordFieldNotice(dialog, id, code)) return TRUE;
    if (code == EN_UPDATE) {
        const int chars = id == kUserName         ? kUserNameChars
                          : id == kUserPassword   ? kUserPasswordChars
                          : id == kDepartmentName ? kUserNameChars
                                                  : kDepartmentPasswordChars;
        if (id == kUserName || id == kUserPassword || id == kDepartmentName || id == kDepartmentPassword)
            Ui_CheckEditOnChange(dialog, s->context, id, nullptr, nullptr, nullptr, chars);
        return TRUE;
    }
    if (code != BN_CLICKED) return FALSE;
    switch (id) {
    case kPublicUser:
    case kRecordedUser: {
        // Kept so that a choice the constraints refuse can be put back in the record and on the
        // radios.
        const BYTE old = s->oem->bNamedUser;
        s->oem->bNamedUser = IsDlgButtonChecked(dialog, kPublicUser) == BST_CHECKED ? 0 : 1;
        if (!s->printTime) {
            if (Cst_IsRefused(DoConstraints(0, dialog, s->tooltip, id, -1))) {
                s->oem->bNamedUser = old;
                ShowUserType(dialog, old);
            }
            Cst_DispHint(dialog, s->context, kAuthTemplate, 1);
        }
        // The parent is told only about a real change; a refused choice or a click on the radio
        // already set sends nothing.
        if (s->oem->bNamedUser != old)
            SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
        ApplyEnableRules(dialog, *s);
        return TRUE;
    }
    case IDOK:
        if (!CheckFields(dialog, *s)) return TRUE;
        // Also right on a model without public users: the hidden radio was checked by
        // ShowUserType, so the type stays 1.
        s->oem->bNamedUser = IsDlgButtonChecked(dialog, kRecordedUser) == BST_CHECKED ? 1 : 0;
        if (StoreFields(dialog, *s)) EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL: Cancel(dialog, *s); return TRUE;
    case kVerify: Verify(dialog, *s); return TRUE;
    case kServerButton: {
        // Stores the typed fields first, so that the server dialog starts from a record that
        // includes them. When a password cannot be stored the server dialog does not open.
        if (!StoreFields(dialog, *s)) return TRUE;
        // At print time this dialog's own state serves as the launch. In page mode the launch is
        // null, so NewState takes the context from lParam.
        AuthState* launch = s->printTime ? s : nullptr;
        AuthState* before = t_printLaunch;
        t_printLaunch = launch;
        const INT_PTR answer = MyDialogBox(Ui_DialogLibrary(), dialog, kServerTemplate, Auth_ServerSettingDlgProc,
                                           reinterpret_cast<LPARAM>(s->context));
        // Put back rather than cleared, since this dialog may itself run inside a print-time
        // launch.
        t_printLaunch = before;
        if (answer == 1) SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
        ApplyEnableRules(dialog, *s);
        return TRUE;
    }
    case kHelp: AuthHelp(dialog, *s); return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK Auth_ServerSettingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kServerTemplate, dialog, message, wParam, lParam, &hooked)) return hooked;
    if (message == WM_INITDIALOG) {
        // State cannot be null here, because Begin returns true only after storing it.
        if (Begin(dialog, lParam)) StartServer(dialog, *State(dialog));
        return TRUE;
    }
    INT_PTR result = FALSE;
    if (CommonMessage(dialog, message, wParam, lParam, kServerHelpIds, &result)) return result;
    AuthState* s = State(dialog);
    if (!s) return FALSE;
    switch (message) {
    case WM_MEASUREITEM:
        if (auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); measure && measure->CtlID == kServerCombo) {
            measure->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != kServerCombo) return FALSE;
        return Auth_DrawMarkedComboItem(nullptr, item);
    }
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam), code = HIWORD(wParam);
        // Runs before the other tests and does not end the handling, so the update check below
        // still sees the same notification.
        if (id == kExpense) Auth_NameFieldNotice(dialog, id, code, kExpensePassword, s->oem->szExpenseCode);
        if (id == kExpensePassword && Auth_PasswordFieldNotice(dialog, id, code)) return TRUE;
        if (code == EN_UPDATE && (id == kTree || id == kExpense || id == kExpensePassword)) {
            Ui_CheckEditOnChange(dialog, s->context, id, nullptr, nullptr, nullptr,
                                 id == kTree ? kTreeChars : kExpenseChars);
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        switch (id) {
        case IDOK:
            if (ServerOk(dialog, *s)) EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL: Cancel(dialog, *s); return TRUE;
        case kHelp: ServerHelp(dialog, *s); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

int Popup_UserAuthenticDlg(void* record)
{
    Ui_EnsureAttachComplete();
    const auto* r = static_cast<const PrintDialogRecord*>(record);
    if (!r || !r->oem || !r->devOption) return 2;
    // May live on the stack, because the modal call does not return until the dialog has closed
    // and NewState copies what it needs.
    AuthState launch{};
    launch.oem = r->oem;
    launch.devices = r->devOption;
    launch.printer = r->printer ? *r->printer : nullptr;
    AuthState* before = t_printLaunch;
    t_printLaunch = &launch;
    const INT_PTR result = MyDialogBox(Ui_DialogLibrary(), GetActiveWindow(), kAuthTemplate, Auth_DepartmentDlgProc, 0);
    // Restores the launch of an outer call on this thread; left set, it would turn a later
    // page-mode dialog of the thread into a print-time one.
    t_printLaunch = before;
    // Only a confirmed dialog gives 1; a cancelled dialog and one that could not be created both
    // give 2.
    return result == 1 ? 1 : 2;
}
