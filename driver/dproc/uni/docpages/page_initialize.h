// The Initialize page: user authentication, department administration with its access number and
// e-mail notification, with the dialogs of the user (158), the e-mail address (159) and the
// department (160). page_initialize_dialogs.cpp holds the dialogs and the password storing.
#pragma once

#include "oemdev.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_context.h"
#include "win/user32.h"

DLLEXPORT INT_PTR CALLBACK Prc_DocInitializeProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The dialogs (parameter: the PageContext); IDOK when accepted, IDCANCEL when cancelled.
INT_PTR CALLBACK Page_UserAuthSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page_EmailAddressSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page_AccountTrackSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void Page_EnableInitializeControls(HWND page, PageContext* context);
// Stores the access number from edit 1875; while the page is being left it also tests it: empty,
// or exactly four digits from 0002 to 9999 (else a message, and 0). 1 without the edit.
int Page_CheckAccessNumber(HWND page, PageContext* context);
// The access number rule alone: empty, or four digits from 0002 to 9999.
bool Page_IsAcceptableAccessNumber(const char* text);
// Bytes of the ANSI form of an e-mail address.
constexpr int kAnsiAddressBytes = 128;

// The address of dialog 159: empty, or exactly one "@" that is neither the first nor the last byte
// of its ANSI form (double-byte pairs stepped over), and no quote or control character.
BOOL Page_IsValidEmailAddress(LPCWSTR text);
// False when the text holds a double quote or a control character (a line break among them).
bool Page_IsSafeAddressText(LPCWSTR text);
// Cuts the edit's text to 128 bytes of the ANSI code page (127 when the 128th byte would begin a
// double-byte character), keeping the caret; true when the text was cut.
bool Page_FitAddressToAnsiBytes(HWND edit);

// Check box 1218 from the e-mail notification flag, and back (both do nothing without the box).
void Page_SetEmailNotifyCheck(HWND page, PageContext* context);
int Page_GetEmailNotifyCheck(HWND page, PageContext* context);

// The typed password (`typed`, UTF-16, at most `maxChars` characters) in its stored form:
// encrypted, or the text itself where the model keeps passwords plain; no password (length 0,
// every byte zero) when it has no stored form. The buffers that held the text are wiped.
void Page_StorePassword(HANDLE printer, LPCWSTR typed, int maxChars, BYTE* stored, size_t capacity, SHORT* length);

namespace initialize {

constexpr LONG kPageKey = 161;

// Controls of template 161.
enum Control : int {
    kPreview = 1235,
    kIconPanel = 1123,
    kUserAuth = 1866,
    kUserAuthSetting = 1867,
    kAccountTrack = 1229,
    kAccountTrackSetting = 1220,
    kAccessNumberLabel = 1868,
    kAccessNumber = 1875,
    kAccessNumberRange = 1869,
    kEmailNotify = 1218,
    kEmailSetting = 1233,
    kVersion = 1865,
    kHintIcon = 1015,
    kHintText = 1016,
    kDefault = 1032,
};

// Templates and controls of the dialogs.
constexpr int kUserAuthDialog = 158, kEmailDialog = 159, kAccountTrackDialog = 160;
enum DialogControl : int {
    kPublicUser = 1871,
    kRecordedUser = 1872,
    kUserName = 1874,
    kUserPassword = 2028,
    kDepartmentName = 1870,
    kDepartmentPassword = 2029,
    kEmailAddress = 1880,
    kHelpButton = 9,
};
constexpr int kUserNameChars = 80, kUserPasswordChars = 64, kDepartmentNameChars = 12, kDepartmentPasswordChars = 8;
constexpr int kAddressChars = 128;

const DocPageDescriptor& Descriptor();

}  // namespace initialize
