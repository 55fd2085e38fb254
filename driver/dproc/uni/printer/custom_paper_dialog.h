// The printer's custom paper dialog (template 210): the user's own papers by name and size, kept
// as the printer data "CustomPaperData" and registered as spooler forms, and the read-only
// custom papers registered on the device.
#pragma once

#include "devmode/paper_list.h"
#include "win/types.h"
#include "win/user32.h"

INT_PTR CALLBACK Prn_CustomPaperDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The display of a length of `value` thousandths of a millimetre in display unit `code` (1 whole
// mm, 2 tenths of mm, 3 hundredths of inch, 4 thousandths of inch) for a range of `minimum` to
// `maximum` tenths of a millimetre: the number shown (in the unit's smallest step).
LONG Prn_CustomPaperShownValue(LONG value, int code, LONG minimum, LONG maximum);
// The value stored for the text typed in display unit `code` (thousandths of a millimetre).
LONG Prn_CustomPaperTypedValue(const WCHAR* text, int code, LONG minimum, LONG maximum);
// The row text of an entry ("name<tab>(w x lmm)" and the like).
void Prn_CustomPaperRowText(const CustomPaperEntry& entry, bool mfp, WCHAR out[260]);
