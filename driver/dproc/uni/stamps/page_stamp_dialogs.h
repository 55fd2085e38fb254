// What the page-stamp dialogs share: the date and time format dialog and the page-number start
// dialog that more than one stamp dialog opens, the sheet's record of who opened the format
// dialog, and the small steps every stamp dialog repeats (its stop-icon tooltip window, a combo's
// chosen id, a number field's range check).
#pragma once

#include <string>

#include "oemdev.h"
#include "pagekit/copy_protect_lists.h"
#include "proc/proc_context.h"
#include "win/user32.h"

// The date and time format dialog (2083): edits the date format record of the opener named by
// Stamp_SetDateTimeFormatCaller.
INT_PTR CALLBACK Stamp_DateTimeFormatProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The page-number start dialog (2551): format, chapter number and start number in the range handed
// over by Stamp_SetPageNumStartRange.
INT_PTR CALLBACK Stamp_PageNumStartNumProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void Stamp_SetPageNumStartRange(LONG minimum, LONG maximum);

// Who opens the date and time format dialog: its record is the copy protection's date (1) or the
// date stamp's (any other value).
constexpr BYTE kDateTimeCallerCopyProtect = 1, kDateTimeCallerDateStamp = 2;
void Stamp_SetDateTimeFormatCaller(const PageContext* context, BYTE caller);
BYTE Stamp_DateTimeFormatCaller(const PageContext* context);
// The record the format dialog edits for the sheet's caller.
DateTimeFormat* Stamp_DateTimeRecord(OEMDEV* settings, BYTE caller);

// The display name of a "DateFormat" or "TimeFormat" row without its first and last character
// (the names are stored bracketed); empty when the row is missing.
void Stamp_FormatSampleText(WORD dateFormat, BOOL withTime, WORD timeFormat, WCHAR* out, size_t capacity,
                            bool* complete);

// ---- Copy protection ----
// The distribution number dialog (183): the first distribution number and its digits.
INT_PTR CALLBACK Stamp_DistributionNumberProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The combos of the string and of the background pattern, in every copy-protection dialog.
constexpr int kStringCombo = 2129, kPatternCombo = 2155;
// The device's answer of its registered strings: i16 count, 2 reserved bytes, then 8 entries of
// 48 bytes {i32 number 1-8, u8 present, char name[43] UTF-8}.
constexpr int kDeviceStampEntries = 8;
struct DeviceStampList {
    BYTE bytes[4 + 48 * kDeviceStampEntries];
};
static_assert(sizeof(DeviceStampList) == 388);
// The string list back to its names as loaded, then the present entries of `answer` (null: none)
// named on the registered-string rows they number.
void Stamp_MergeDeviceStamps(const DeviceStampList* answer);
void Stamp_FillStringCombo(HWND dialog, PageContext* context);
void Stamp_FillPatternCombo(HWND dialog, PageContext* context);
void Stamp_SelectString(HWND dialog, PageContext* context);
void Stamp_SelectPattern(HWND dialog, PageContext* context);
// FALSE when the combo has no selection (nothing is stored).
BOOL Stamp_StoreString(HWND dialog, PageContext* context);
BOOL Stamp_StorePattern(HWND dialog, PageContext* context);
// Logs in to the device and merges the strings it has registered into the string list (a failed
// request leaves the list as loaded). TRUE when the device answered; `errorShown` is set when the
// login showed its own message.
BOOL Stamp_FetchDeviceStamps(HWND owner, PageContext* context, int* errorShown);
// The copy-protection editor's pages (2126, then 2145 or 192) and the messages it sends them:
// leave (store the controls; a page that must stay answers nonzero) and show (reload them).
constexpr UINT kCopyProtectLeave = WM_APP + 1000, kCopyProtectShow = WM_APP + 1001;
INT_PTR CALLBACK Stamp_PrintItemPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Stamp_CompositePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The adjustment dialogs of the composite-method page: copy guard (2090), pattern string (2103).
INT_PTR CALLBACK Stamp_CpDensityProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Stamp_SsDensityProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace stamp_dialogs {

// A stamp dialog's own tooltip window for constraint messages, made at its start and destroyed
// with it.
HWND Tooltip(HWND dialog);
void MakeTooltip(HWND dialog);
void DestroyTooltip(HWND dialog);
// The built-in option list of that name, of the index or outside it; null when there is none.
void* List(const char* name);
// The record id of the combo's selected item; false without a selection.
bool SelectedId(HWND dialog, int combo, LONG* id);
// The text of an edit read as a signed number; false when it does not start with one.
bool ReadNumber(HWND dialog, int edit, long* value);
// A number edit changed: false when the constraint engine wrote it itself (its mark is cleared),
// else whether the constraint test of the edit refuses the new value.
bool TypedNumberRefused(HWND dialog, PageContext* context, int edit);
// An owner-drawn option combo item: the warning icon when flagged, the name, the focus.
BOOL DrawOptionItem(const DRAWITEMSTRUCT* item);

}  // namespace stamp_dialogs
