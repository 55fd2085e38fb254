// The print-time User Setting dialog (template 199): the secure-print ID and password of a job,
// asked while the job starts, and the rule that says whether a job still lacks its ID.
#pragma once

#include "auth/auth_settings.h"
#include "devmode_block.h"
#include "win/types.h"
#include "win/user32.h"

// The record the printer interface hands to the print-time dialogs: the job's OEMDEV, its
// DevOption and the printer handle, each by address.
struct PrintDialogRecord {
    OEMDEV* oem;
    DevOption* devOption;
    HANDLE* printer;
};

// Shows dialog 199 for the job of `record`: 1 when the user confirmed (the ID and password are in
// the record's OEMDEV), 2 when cancelled or refused.
DLLEXPORT int Popup_UserSettingSecurityDlg(void* record);

INT_PTR CALLBACK Auth_SecureUserDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
