// The user authentication dialog (template 2171: user type, user name and password, department
// name and password, Verify) and its server sub-dialog (template 2178: server, tree or domain
// name, expense code and its password). Page mode works on a sheet's settings (parameter: the
// PageContext); print-time mode on a job's settings through Popup_UserAuthenticDlg.
#pragma once

#include "auth/auth_records.h"
#include "devmode_block.h"
#include "win/types.h"
#include "win/user32.h"

// Authentication kind: 0 none, 1 the device itself, 2 an authentication server, 3 a middle
// server. From the device's type (DVCX_GetAuthType) when `fromDevice`, else from the device
// options.
SHORT Auth_GetAuthKind(const DevOption* devOption, BOOL fromDevice, SHORT deviceType);
// Account-track kind: 0 none, 1 on (device options only), 2 "AccountPassword", 3 "Password",
// 4 "OnWithUserAuthentication".
SHORT Auth_GetAccountTrackKind(const DevOption* devOption, BOOL fromDevice, SHORT deviceType);
// Marks the servers the device named in the process's server table and gives them the device's
// names. The table's marks are cleared first, so that one device's servers never show for another;
// at most the table's 20 entries are read.
void Auth_MarkDeviceServers(const DvcxCapability* capability);

INT_PTR CALLBACK Auth_ServerSettingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows dialog 2171 for the job of the record {OEMDEV*, DevOption*, HANDLE*}: 1 when the user
// pressed OK (the values are in the job's OEMDEV), 2 when cancelled.
DLLEXPORT int Popup_UserAuthenticDlg(void* record);

// The user authentication dialog of the pages (template 2171, parameter: the PageContext).
INT_PTR CALLBACK Auth_DepartmentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// A header/footer preset item: icon when flagged, a mark for presets registered in the device.
BOOL Auth_DrawMarkedComboItem(void* reserved, const DRAWITEMSTRUCT* item);
