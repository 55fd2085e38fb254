// Refusals built into the engine rather than written as rules: staple and punch positions the
// binding edge forbids, a poster without automatic zoom, per-page entries of print type 4 past
// page 1, registered papers the device will not feed, perfect-binding cover trays, and the
// host-side overlay modes a printer connection cannot offer. Also the marks of the layout and
// overlay options these make unavailable.
#pragma once

#include "cst/cst_conditions.h"

// The first row of that feature (letter case ignored), then the item of its list with that key.
BYTE* Cst_FindOptionItem(const WCHAR* feature, const char* key);
void Cst_ClearLayoutOptionMarks(HWND dialog, WORD changedControl);
// TRUE when a message was appended to `text` (capacity characters). With build 0 and a null text
// only the marks are refreshed.
BOOL Cst_BuildChangeWarnings(HWND dialog, WORD changedControl, WCHAR* text, int capacity, BOOL build);
BOOL Cst_AppendFinishingWarning(HWND dialog, const OEMDEV* oem, WORD changedControl, WCHAR* text, int capacity);
// Forgets the remembered layout items (when the control table is rebuilt or freed).
void Cst_ForgetLayoutItems();
