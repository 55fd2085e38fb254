// The Settings page of the printer-properties sheet: the printer-wide switches of the record and
// the user paper registration.
#pragma once

#include "controls/printer_ids.h"
#include "proc/proc_context.h"
#include "win/types.h"
#include "win/user32.h"

DLLEXPORT INT_PTR CALLBACK Prc_PrnSettingsProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void Prn_UpdateSettingsControls(HWND page, PageContext* context);
