// The Initialize page: its descriptor and procedure, the controls shown by the model, activation,
// the access number and its leave check, the three switches, the dialog buttons, Default and the
// enable state; with the e-mail address rules the Other page shares.
#include "docpages/page_initialize.h"

#include <cstring>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "easyset/easyset_selector.h"
#include "model.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "preview/preview.h"
#include "preview/preview_pane.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "ui/ui_common.h"
#include "ui/ui_page_slots.h"
#include "win/kernel32.h"

// ---- E-mail address rules ----

bool Page_IsSafeAddressText(LPCWSTR text)
{
    // Refuses control characters, DEL and the double quote. A null or empty text passes, as the
    // loop never starts.
    for (; text && *text; ++text)
        if (*text < 0x20 || *text == 0x7F || *text == u'"') return false;
    return true;
}

BOOL Page_IsValidEmailAddress(LPCWSTR text)
{
    // An address is optional here: only a text that is present gets checked.
    if (!text || !text[0]) return TRUE;
    if (!Page_IsSafeAddressText(text)) return FALSE;
    char ansi[kAnsiAddressBytes + 2] = {};
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, kAnsiAddressBytes + 1, nullptr, nullptr) <= 0) return TRUE;
    const int bytes = static_cast<int>(strnlen(ansi, kAnsiAddressBytes + 1));
    int ats = 0;
    for (int i = 0; i < bytes; ++i) {
        const BYTE c = static_cast<BYTE>(ansi[i]);
        if (IsDBCSLeadByte(c)) {
            ++i;  // the pair's second byte is never an at sign
            continue;
        }
        if (c != '@') continue;
        // The at sign may not stand first or last, nor come twice. "a@b" has it at index 1 of 3
        // bytes and passes; "@b", "a@" and "a@b@c" are refused.
        if (i == 0 || i == bytes - 1 || ats == 1) return FALSE;
        ++ats;
    }
    return ats == 1;
}

bool Page_FitAddressToAnsiBytes(HWND edit)
{
    // The limit counts ANSI bytes, not characters: a double-byte character is one character in the
    // edit but two bytes here.
    WCHAR text[kAnsiAddressBytes + 1] = {};
    GetWindowTextW(edit, text, kAnsiAddressBytes + 1);
    char ansi[2 * kAnsiAddressBytes + 2] = {};
    // The terminator is taken off the count. The buffer has room for two bytes per character, and
    // a failed conversion gives -1, which leaves the edit alone.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi - 1, nullptr, nullptr) - 1;
    if (bytes <= kAnsiAddressBytes) return false;
    // A cut inside a double-byte character would leave half of it: cut before it.
    int keep = kAnsiAddressBytes;
    for (int i = 0; i < kAnsiAddressBytes; ++i)
        if (IsDBCSLeadByte(static_cast<BYTE>(ansi[i]))) {
            // Were the limit 4, a lead byte at index 3 would lose its partner, so 3 bytes are
            // kept. A lead byte at index 2 has its partner at index 3, and all 4 stay.
            if (i == kAnsiAddressBytes - 1) keep = kAnsiAddressBytes - 1;
            ++i;
        }
    ansi[keep] = 0;
    WCHAR cut[kAnsiAddressBytes + 1] = {};
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, cut, kAnsiAddressBytes + 1);
    // When nothing converts back, the edit keeps its text instead of being emptied.
    if (!cut[0]) return false;
    DWORD start = 0, end = 0;
    // Setting the text moves the caret to the start, so the selection is saved here and put back
    // after it.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SetWindowTextW(edit, cut);
    SendMessageW(edit, EM_SETSEL, start, end);
    return true;
}

// ---- Check box 1218, shared with the Other page ----

void Page_SetEmailNotifyCheck(HWND page, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s || !GetDlgItem(page, initialize::kEmailNotify)) return;
    CheckDlgButton(page, initialize::kEmailNotify, s->bEmailNotify ? BST_CHECKED : BST_UNCHECKED);
}

// Returns 1 when the state was stored, and 0 with the setting unchanged when the settings or the
// check box are missing.
int Page_GetEmailNotifyCheck(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s || !GetDlgItem(page, initialize::kEmailNotify)) return 0;
    s->bEmailNotify = IsDlgButtonChecked(page, initialize::kEmailNotify) == BST_CHECKED ? 1 : 0;
    return 1;
}

// ---- Access number ----

bool Page_IsAcceptableAccessNumber(const char* text)
{
    // Five bytes are enough to tell: a longer text counts as 5 and is refused for not being 4. An
    // empty text means no number and is accepted.
    const size_t length = strnlen(text, 5);
    if (length == 0) return true;
    if (length != 4) return false;
    int value = 0;
    for (size_t i = 0; i < 4; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    // Leading zeros belong to the four digits: "0002" gives 2 and passes, while "0001" is too
    // small and "2" has already failed on its length.
    return value >= 2 && value <= 9999;
}

int Page_CheckAccessNumber(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    HWND edit = GetDlgItem(page, initialize::kAccessNumber);
    if (!edit || !s) return 1;
    WCHAR text[5] = {};
    GetWindowTextW(edit, text, 5);
    char ansi[8] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, 5, nullptr, nullptr);
    // The text is stored before it is judged, so the setting follows the edit even when the number
    // is refused. Clearing the whole field first leaves no old digits behind, which the byte
    // comparison in ChangeAccessNumber relies on.
    std::memset(s->szAccessNumber, 0, sizeof s->szAccessNumber);
    std::memcpy(s->szAccessNumber, ansi, strnlen(ansi, 4));
    // Outside a validating read any text is accepted, so a half-typed number brings no message.
    if (!Page_IsValidating(context) || Page_IsAcceptableAccessNumber(s->szAccessNumber)) return 1;
    Ui_MsgBoxNum(page, 1, 2, 246, MB_ICONWARNING, 2, 9999);
    return 0;
}

namespace initialize {
namespace {

// clang-format off
const DWORD kHelpIds[] = {
    page_frame::kFrame, kNoHelp, kPreview, kNoHelp, kIconPanel, kNoHelp, kEasySetLabel, 9570, kEasySetCombo, 9570,
    kEasySetSave, 9580, kEasySetEdit, 9590, page_frame::kTopRule, kNoHelp, kUserAuth, 13010, kUserAuthSetting, 13020,
    kAccountTrack, 13030, kAccountTrackSetting, 13040, kAccessNumberLabel, 13050, kAccessNumber, 13050,
    kAccessNumberRange, 13050, kEmailNotify, 13060, kEmailSetting, 13070, page_frame::kColumnRule, kNoHelp,
    kVersion, 13080, page_frame::kBottomRule, kNoHelp, kHintIcon, kNoHelp, kHintText, kNoHelp,
    kPrinterInfoButton, 9520, kViewButton, 11000, kDefault, 9510, 0, 0,
};
// clang-format on

const int kNoRightsList[] = {
    kPreview,     kIconPanel,    kViewButton,      kPrinterInfoButton, kEasySetCombo,        kEasySetSave,
    kEasySetEdit, kUserAuth,     kUserAuthSetting, kAccountTrack,      kAccountTrackSetting, kAccessNumber,
    kEmailNotify, kEmailSetting, kVersion,         kDefault,
};
const int kModelControls[] = {1866, 1867, 1229, 1220, 1868, 1875, 1869, 1218, 1233};

void ShowAccessNumber(HWND page, const OEMDEV& s)
{
    HWND edit = GetDlgItem(page, kAccessNumber);
    if (!edit) return;
    // The field may be full without a terminator; the extra zero byte ends the text.
    char ansi[sizeof s.szAccessNumber + 1] = {};
    std::memcpy(ansi, s.szAccessNumber, sizeof s.szAccessNumber);
    WCHAR text[8] = {};
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, text, 8);
    SetWindowTextW(edit, text);
}

void ShowSettings(HWND page, PageContext* context, const OEMDEV& s)
{
    ShowAccessNumber(page, s);
    Page_SetCheck(page, kUserAuth, s.bUserAuthentication);
    Page_SetCheck(page, kAccountTrack, s.bAccountTrackOn);
    Page_SetEmailNotifyCheck(page, context);
}

LRESULT Init(HWND page, PageContext* context)
{
    // Four characters and a terminator just fill the buffer that Page_CheckAccessNumber reads
    // into.
    SendDlgItemMessageW(page, kAccessNumber, EM_LIMITTEXT, 4, 0);
    for (int id : kModelControls) {
        const BOOL supported = Ui_IsControlSupported(context, id);
        Mdl_ShowDlgItem(page, id, supported);
        // Hiding alone is not enough, because a hidden control that is still enabled can be
        // reached by its access key.
        EnableWindow(GetDlgItem(page, id), supported);
    }
    // Has to follow the loop, which enables supported controls without regard to the user's
    // rights.
    Page_DisableWithoutRights(page, context, kNoRightsList);
    Page_EnableInitializeControls(page, context);
    return 0;
}

LRESULT SetActive(HWND page, PageContext* context)
{
    const OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return 0;
    Page_FocusTabControl(page);
    // Runs before ShowSettings, so the controls show the settings as the constraints leave them.
    Page_CheckConstraints(page);
    Cst_DispHint(page, context, kPageKey, 1);
    ShowSettings(page, context, *settings);
    Page_EnableInitializeControls(page, context);
    return 0;
}

// The leave check: a refused access number keeps the user on the page, with the focus on it.
BOOL ReadBack(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return TRUE;
    // Comes first: after a refused number the check boxes are not read, and their settings stay as
    // they were.
    if (!Page_CheckAccessNumber(page, context)) return FALSE;
    Page_ReadCheck(page, kUserAuth, s->bUserAuthentication);
    Page_ReadCheck(page, kAccountTrack, s->bAccountTrackOn);
    Page_GetEmailNotifyCheck(page, context);
    return TRUE;
}

// The id beside the function names the control a refusal concerns; the null entry ends the list.
const PageReadBack kReadBacks[] = {{ReadBack, kAccessNumber}, {nullptr, 0}};

// The setting is passed twice, as a member pointer for the direct read and display and as a
// SettingField for the shared change procedure. Both must name the same member.
LRESULT ChangeCheck(HWND page, PageContext* context, int id, BYTE OEMDEV::*field, SettingField setting)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{static_cast<WORD>(id), {setting}, {}, {}, {}, {}};
    change.read = [&](HWND p, PageContext*) { return Page_ReadCheck(p, id, s->*field); };
    change.reselect = [&](HWND p, PageContext*) { Page_SetCheck(p, id, s->*field); };
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

LRESULT ChangeAccessNumber(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    char before[sizeof s->szAccessNumber];
    // Page_CheckAccessNumber overwrites the field, so the old bytes are kept to tell a real change
    // from an EN_CHANGE that leaves the number as it was.
    std::memcpy(before, s->szAccessNumber, sizeof before);
    Page_CheckAccessNumber(page, context);
    if (std::memcmp(before, s->szAccessNumber, sizeof before) != 0) Page_SendNotices(page, context);
    return TRUE;
}

LRESULT Default(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    if (!settings || !defaults) return TRUE;
    Mdl_FocusDlgItem(page, kDefault);
    // The defaults are stored before they are shown. Filling the edit brings an EN_CHANGE, and
    // ChangeAccessNumber then finds the same number and sends no notices.
    std::memcpy(settings->szAccessNumber, defaults->szAccessNumber, sizeof settings->szAccessNumber);
    settings->bUserAuthentication = defaults->bUserAuthentication;
    settings->bAccountTrackOn = defaults->bAccountTrackOn;
    settings->bEmailNotify = defaults->bEmailNotify;
    ShowSettings(page, context, *settings);
    Page_EnableInitializeControls(page, context);
    Page_Repaint(page, kPreview);
    return TRUE;
}

LRESULT Command(HWND page, PageContext* context, DWORD key, LPARAM)
{
    const WORD code = HIWORD(key);
    const WORD id = LOWORD(key);
    // Tested ahead of the filter below, which lets only BN_CLICKED through.
    if (id == kAccessNumber && code == EN_CHANGE) return ChangeAccessNumber(page, context);
    if (code != BN_CLICKED) return FALSE;
    switch (id) {
    case kUserAuth:
        return ChangeCheck(page, context, id, &OEMDEV::bUserAuthentication, PAGE_OEM_FIELD(bUserAuthentication));
    case kAccountTrack:
        return ChangeCheck(page, context, id, &OEMDEV::bAccountTrackOn, PAGE_OEM_FIELD(bAccountTrackOn));
    case kEmailNotify: return ChangeCheck(page, context, id, &OEMDEV::bEmailNotify, PAGE_OEM_FIELD(bEmailNotify));
    case kUserAuthSetting: Page_RunDetailDialog(page, context, kUserAuthDialog, Page_UserAuthSettingProc); return TRUE;
    case kEmailSetting: Page_RunDetailDialog(page, context, kEmailDialog, Page_EmailAddressSettingProc); return TRUE;
    case kAccountTrackSetting:
        Page_RunDetailDialog(page, context, kAccountTrackDialog, Page_AccountTrackSettingProc);
        return TRUE;
    // The click counts as handled, though nothing is done for it here.
    case kVersion: return TRUE;
    case kDefault: return Default(page, context);
    default: return FALSE;
    }
}

BOOL DrawItem(HWND page, PageContext* context, const DRAWITEMSTRUCT* item)
{
    if (!item) return FALSE;
    return Page_DrawSharedItem(page, context, kPageKey, kPreview, {}, item);
}

}  // namespace

const DocPageDescriptor& Descriptor()
{
    // Built at the first call and shared from then on; the tables and functions it refers to last
    // as long as the module. The named members must stay in the order of their declaration.
    static const DocPageDescriptor descriptor{
        .key = kPageKey,
        .templateId = 161,
        .logoKind = 6,
        .helpContext = 13000,
        .commonPreFilter = false,
        .measureScope = MeasureScope::None,
        .helpIds = kHelpIds,
        .textTable = "Property_13",
        .readBacks = kReadBacks,
        .init = Init,
        .setActive = SetActive,
        .command = Command,
        .drawItem = DrawItem,
        .enable = Page_EnableInitializeControls,
    };
    return descriptor;
}

}  // namespace initialize

void Page_EnableInitializeControls(HWND page, PageContext* context)
{
    using namespace initialize;
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    Mdl_EnableIfVisible(GetDlgItem(page, kUserAuthSetting), s->bUserAuthentication != 0);
    // The access number belongs to account track and is enabled with it, like that switch's dialog
    // button.
    for (int id : {kAccountTrackSetting, kAccessNumber})
        Mdl_EnableIfVisible(GetDlgItem(page, id), s->bAccountTrackOn != 0);
    Mdl_EnableIfVisible(GetDlgItem(page, kEmailSetting), s->bEmailNotify != 0);
    Ui_EnablePrinterInfoButton(page, context);
    // Stays last, because the lines above may enable a control again that the user has no rights
    // to change.
    Page_DisableWithoutRights(page, context, kNoRightsList);
}

INT_PTR CALLBACK Prc_DocInitializeProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Comes before the routing of each message, the page's first included, so no handler of the
    // page runs ahead of it.
    Ui_EnsureAttachComplete();
    return Page_Route(initialize::Descriptor(), page, message, wParam, lParam);
}
