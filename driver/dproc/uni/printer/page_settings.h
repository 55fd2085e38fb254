// The Settings page of the printer-properties sheet: the printer-wide switches of the record and
// the user paper registration.
#pragma once

#include "proc/proc_context.h"
#include "win/types.h"
#include "win/user32.h"

// The page's switches that the constraint engine follows.
namespace printer_settings {
constexpr int kEmfSpool = 2266, kVerify = 2189, kPopupAuth = 2190, kFixSecure = 2583, kPopupUser = 2585;
}  // namespace printer_settings

DLLEXPORT INT_PTR CALLBACK Prc_PrnSettingsProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void Prn_UpdateSettingsControls(HWND page, PageContext* context);
