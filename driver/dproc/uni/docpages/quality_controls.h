// How the Quality page fills, selects and reads its controls of image compression, halftone
// pattern, resolution, toner save and printing with black. Each function first looks for its
// control in `dialog` and does nothing without it (the readers then report success). A reader of a
// combo without a selection stores nothing and returns FALSE, so the page keeps the old value.
#pragma once

#include "proc/proc_context.h"
#include "win/user32.h"

// The model's "ImageCompression" and "Pattern" lists into combos 1300 and 1307, in list order.
void Dlg_FillImageCompressionCtrl(HWND dialog, PageContext* context);
void Dlg_FillPatternCtrl(HWND dialog);

// Selection from the settings: the item whose record id equals the field (none when none does);
// a check box is checked for a non-zero field.
void Dlg_SetResolutionCtrl(HWND dialog, PageContext* context);
void Dlg_SetTonerSaveCtrl(HWND dialog, PageContext* context);
void Dlg_SetImageCompressionCtrl(HWND dialog, PageContext* context);
void Dlg_SetPatternCtrl(HWND dialog, PageContext* context);
void Dlg_SetPrintWithBlackCtrl(HWND dialog, PageContext* context);
void Dlg_SetPrintWithBlackOpCtrl(HWND dialog, PageContext* context);

// Read-back into the settings: the low byte of the selected record's id, or 0/1 for a check box.
// The resolution also takes the dots per inch and bits per pixel of its row of the model's table.
BOOL Dlg_GetResolutionCtrl(HWND dialog, PageContext* context);
BOOL Dlg_GetTonerSaveCtrl(HWND dialog, PageContext* context);
BOOL Dlg_GetImageCompressionCtrl(HWND dialog, PageContext* context);
BOOL Dlg_GetPatternCtrl(HWND dialog, PageContext* context);
BOOL Dlg_GetPrintWithBlackCtrl(HWND dialog, PageContext* context);
BOOL Dlg_GetPrintWithBlackOpCtrl(HWND dialog, PageContext* context);
