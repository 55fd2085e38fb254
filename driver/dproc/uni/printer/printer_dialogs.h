// The Configure page's two modal dialogs: where the configuration is read from, and the levels of
// the printer's consumables.
#pragma once

#include "proc/proc_context.h"
#include "win/types.h"
#include "win/user32.h"

constexpr int kAcquisitionDialog = 154, kConsumablesDialog = 152;

// "Acquisition Setting": automatic acquisition, address source and manual address of the working
// DevOption; IDOK after a confirmed change set, IDCANCEL with the three fields as they were.
INT_PTR CALLBACK Prn_AcquisitionSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// "Consumables": twelve rows of levels read from the device, refresh and the web shop.
INT_PTR CALLBACK Prn_ConsumablesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Reads the levels into the rows; FALSE without a device address or when the request fails (the
// rows keep what they showed).
BOOL Prn_RefreshConsumables(HWND dialog, PageContext* context);
// The web-shop address opened by the order button: an http or https URL, else nothing (FALSE).
BOOL Prn_WebShopUrl(const char* address, WCHAR out[260]);
