// The margin and shift detail dialogs (binding margin 117, image shift 136, offset 211, perfect
// binding 2309): their unit arithmetic, kept apart from the dialogs so that it can be checked
// alone, and the few steps the four dialogs share.
#pragma once

#include <initializer_list>

#include "oemdev.h"
#include "proc/proc_context.h"
#include "text_format.h"
#include "win/commctrl.h"
#include "win/user32.h"

// ---- Binding margin: whole millimetres and hundredths of an inch ----
// The nearest hundredth of an inch of a margin in millimetres: (mm x 1000 + 127) / 254.
LONG Dlg_BindingInchFromMm(LONG mm);
// The millimetres of a margin in hundredths of an inch: to the nearest tenth of a millimetre,
// then to the nearest millimetre.
LONG Dlg_BindingMmFromInch(LONG inch);
// The inch range inside a millimetre range: the minimum rounded up, the maximum rounded down.
void Dlg_BindingInchRange(LONG minimumMm, LONG maximumMm, LONG* minimumInch, LONG* maximumInch);

// ---- Image shift: tenths of a millimetre and thousandths of an inch, halves away from zero ----
LONG Dlg_ShiftInchFromTenths(LONG tenths);
LONG Dlg_ShiftTenthsFromInch(LONG inch);
// The inch range of a range in tenths: a symmetric range stays symmetric (its maximum rounded
// down); otherwise the minimum is rounded up and the maximum down.
void Dlg_ShiftRangeToInch(LONG* minimumInch, LONG* maximumInch, LONG minimum, LONG maximum);
// The range text of a shift field: "mm[-10.0...10.0]" (tenths) or "inch[-0.394...0.394]"
// (thousandths); empty when both limits are 0.
void Dlg_FormatShiftRange(BOOL inch, LONG minimum, LONG maximum, LPWSTR out, int count);

// ---- Binding margin dialog (117) ----
// Parse, check and store a side's margin in both units; with `clamp` a number outside the range
// is stored as its nearest limit, without it nothing is stored and FALSE comes back.
BOOL Dlg_StoreFrontBindingMargin(HWND dialog, PageContext* context, int clamp);
BOOL Dlg_StoreBackBindingMargin(HWND dialog, PageContext* context, int clamp);
void Dlg_ShowBindingMarginRanges(HWND dialog, PageContext* context);
void Dlg_DrawBindingPicture(const DRAWITEMSTRUCT* item, PageContext* context);
void Dlg_BindingMarginOK(HWND dialog, PageContext* context);
void Dlg_BindingMarginDefault(HWND dialog, PageContext* context);
void Dlg_BindingMarginUnitChanged(HWND dialog, PageContext* context, int id);
void Dlg_EnableBindingBackSide(HWND dialog, PageContext* context);
BOOL Dlg_BindingMarginSpin(HWND dialog, PageContext* context, const NMUPDOWN* change);

// ---- Image shift dialog (136) ----
// Parse, check and store one shift field in both units (clamp as for the binding margin); FALSE
// also while a unit switch runs and for a field the model does not have.
BOOL Dlg_StoreFrontShiftX(HWND dialog, PageContext* context, int clamp);
BOOL Dlg_StoreFrontShiftY(HWND dialog, PageContext* context, int clamp);
BOOL Dlg_StoreFrontShiftInterval(HWND dialog, PageContext* context, int clamp);
BOOL Dlg_StoreFrontShiftOffset(HWND dialog, PageContext* context, int clamp);
BOOL Dlg_StoreBackShiftX(HWND dialog, PageContext* context, int clamp);
BOOL Dlg_StoreBackShiftY(HWND dialog, PageContext* context, int clamp);
BOOL Dlg_StoreBackShiftInterval(HWND dialog, PageContext* context, int clamp);
BOOL Dlg_StoreBackShiftOffset(HWND dialog, PageContext* context, int clamp);
void Dlg_ShowImageShiftRanges(HWND dialog, PageContext* context);
// The range warning of a field: whole millimetres, or the inch limits with three decimals.
void Dlg_ShowShiftRangeMessage(HWND dialog, const OEMDEV* record, LONG minimum, LONG maximum, int message);
void Dlg_EnableImageShiftControls(HWND dialog, PageContext* context);
// With the back-auto box checked, the back side takes the front side's values (the control `id`
// changed, or 0 for all): the same shifts, the opposite horizontal and the same vertical direction.
void Dlg_MirrorBackShift(HWND dialog, PageContext* context, int id);
void Dlg_ImageShiftOK(HWND dialog, PageContext* context);
void Dlg_ImageShiftDefault(HWND dialog, PageContext* context);
void Dlg_ImageShiftUnitChanged(HWND dialog, PageContext* context, int id);
BOOL Dlg_ImageShiftSpin(HWND dialog, PageContext* context, const NMUPDOWN* change);

// ---- Offset dialog (211) ----
// Store the edit's count when it is a number from 1 to its largest value (9999 copies, 65535
// sheets); FALSE and nothing stored otherwise.
BOOL Dlg_StoreSortOnCopies(HWND dialog, PageContext* context);
BOOL Dlg_StoreSortOnSheets(HWND dialog, PageContext* context);
BOOL Dlg_StoreSortOffSheets(HWND dialog, PageContext* context);
void Dlg_UpdateOffsetControls(HWND dialog, PageContext* context);
void Dlg_OffsetOK(HWND dialog, PageContext* context);
void Dlg_OffsetDefault(HWND dialog, PageContext* context);

// ---- Perfect binding dialog (2309) ----
// The warning marks of the cover modes and trays that the installed tray unit refuses; none
// when the highest usable tray is unknown (0).
void Dlg_MarkCoverModes(PageContext* context);
void Dlg_MarkCoverTrays(PageContext* context);
void Dlg_UpdatePerfectBindingControls(HWND dialog, PageContext* context);
// Stores the typed spine width when it is inside the "PBSpinWidth" range; FALSE otherwise.
BOOL Dlg_StoreSpineWidth(HWND dialog, PageContext* context);

// ---- Shared steps ----
namespace margins {

PageContext* ContextOf(HWND dialog);
// The dialog's stop-icon tooltips and its own tooltip window, made at the start and destroyed
// with the dialog.
void CreateTooltips(HWND dialog);
HWND Tooltip(HWND dialog);
void DestroyTooltip(HWND dialog);
// The range warning: caption message 1 and text message `slot` of "MessageStr" used as a format
// of the declared arguments, cut to 260 characters; warning icon.
void ShowRangeMessage(HWND dialog, int slot, std::initializer_list<TextFormatArg> args);
// A picture and its mask from QELMAR_R drawn at the item's top left in the picture's size;
// nothing unless both load.
void DrawPicturePair(const DRAWITEMSTRUCT* item, WORD picture, WORD mask);
// The text of an edit, at most `chars` characters.
void EditText(HWND dialog, int id, WCHAR* out, int chars);

}  // namespace margins
