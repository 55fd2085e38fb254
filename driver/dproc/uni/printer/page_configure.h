// The Configure page of the printer-properties sheet: the installed device options, the media in
// the trays, the job-encryption key and the printer's web page.
#pragma once

#include "controls/printer_ids.h"
#include "model/device_options.h"
#include "proc/proc_context.h"
#include "win/types.h"
#include "win/user32.h"

DLLEXPORT INT_PTR CALLBACK Prc_PrnDeviceOptionProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Rows of list 1078: every device option with more than one value ("name<tab>value").
void Prn_FillOptionList(HWND page, PageContext* context);
// The values of the option selected in list 1078 into combo 1081.
void Prn_FillOptionValueCombo(HWND page, PageContext* context);
// Stores value `valueId` of option `optionId`, keeping the input-tray options in step.
void Prn_StoreOptionValue(DevOption* devOption, LONG optionId, LONG valueId);
void Prn_SyncInputTrayOptions(DevOption* devOption, const DeviceOptionEntry* option, const OptionListItem* value);
void Prn_StoreEncryptionKey(HWND page, PageContext* context);
void Prn_ShowEncryptionKeyText(HWND page, PageContext* context);
void Prn_UpdateConfigureControls(HWND page, PageContext* context);
// Opens "http://<address>/" for the sheet's device address; FALSE when the address is not an
// IPv4 or IPv6 literal or a host name (nothing is opened then).
BOOL Prn_OpenDeviceWebPage(HWND page, PageContext* context);
// The text opened for a device address, or FALSE for an address that is not a literal or a host name.
BOOL Prn_DeviceWebPageUrl(const char* address, WCHAR out[96]);
