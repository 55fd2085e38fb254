// Helpers the detail dialogs of the Layout and Finishing pages share.
#pragma once

#include "proc/proc_context.h"
#include "win/commctrl.h"
#include "win/user32.h"

// Bit of the work area's flags word set while an up-down writes into its edit, so that the edit's
// change notice does not move the up-down again.
constexpr LONG kUpDownTextFlag = 0x1;
void Dlg_SetUpDownFlag(PageContext* context);
// True when the flag was set; the flag is cleared.
bool Dlg_TakeUpDownFlag(PageContext* context);
// The up-down handler of edits holding tenths: the new position (limited to the up-down's range)
// goes into the buddy edit with one decimal, the up-down flag set first. Always FALSE, so that
// the up-down moves to the new position.
BOOL Dlg_ApplyUpDownDeltaTenths(HWND dialog, PageContext* context, const NMUPDOWN* change);

// Tenths of a millimetre typed into an edit: the parsed hundredths divided by 10 (towards zero);
// false for a text without a digit.
bool Dlg_ParseTenths(LPCWSTR text, LONG* tenths);
// The unit label and range of a tenths field: "mm[10.0...15.0]" for 100 and 150.
void Dlg_FormatTenthsRange(LONG minimum, LONG maximum, LPWSTR out, int count);

// ---- Custom paper size units: k is 100 (hundredths of an inch) or 1000 (thousandths) ----
// The sizes' conversions are Mdl_InchFromMetric and Mdl_MetricFromInch (model/setting_domains.h).
// Whole millimetres, rounded half up.
LONG Dlg_WholeMillimetres(LONG tenths);
