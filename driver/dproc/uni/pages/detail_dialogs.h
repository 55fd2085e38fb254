// Helpers the detail dialogs of the Layout and Finishing pages share.
#pragma once

#include "proc/proc_context.h"
#include "win/commctrl.h"
#include "win/user32.h"

// The up-down handler of edits holding tenths: the new position (limited to the up-down's range)
// goes into the buddy edit with one decimal; the dialog's next typed-value notice then leaves the
// up-down where it is. Always TRUE.
BOOL Dlg_ApplyUpDownDeltaTenths(HWND dialog, PageContext* context, const NMUPDOWN* change);
// True once after Dlg_ApplyUpDownDeltaTenths wrote into an edit of `dialog` (the flag is cleared).
bool Dlg_TakeUpDownFlag(HWND dialog);

// Tenths of a millimetre typed into an edit: the parsed hundredths divided by 10 (towards zero);
// false for a text without a digit.
bool Dlg_ParseTenths(LPCWSTR text, LONG* tenths);
// The unit label and range of a tenths field: "mm[10.0...15.0]" for 100 and 150.
void Dlg_FormatTenthsRange(LONG minimum, LONG maximum, LPWSTR out, int count);
