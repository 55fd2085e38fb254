// Where the watermark lists live between sheets: the printer-wide list in the printer's data, the
// user's own list and the display order under the user's key of the printer, and the seeding of a
// new printer's list with the built-in watermarks. Loads give 0 and no array on any failure, so a
// damaged stored list reads as an empty one; saves stop at the first failed write.
#pragma once

#include "oemdev.h"
#include "ui/ui_common.h"
#include "win/winspool.h"

// The sheet's capacity for each list; longer stored lists are cut when a sheet loads them.
constexpr LONG kSheetSharedWatermarks = 30;
constexpr LONG kSheetUserWatermarks = 20;
constexpr LONG kSheetWatermarkOrder = 50;

// Writes the built-in watermarks as the printer-wide list unless the printer holds a list (a
// count) already.
void Wm_WriteDefaultWatermarks(HANDLE printer);
// The printer-wide list; the array (one zeroed record more than the count, freed with LocalFree)
// is handed out also for a count of 0. Every text field comes back terminated within its size.
LONG Wm_LoadSharedList(HANDLE printer, WatermarkInfo** out);
BOOL Wm_SaveSharedList(LPCWSTR printerName, const WatermarkInfo* records, LONG count);
// The user's own list, as Wm_LoadSharedList.
LONG Wm_LoadUserList(LPCWSTR printerName, LPCWSTR driverName, WatermarkInfo** out);
BOOL Wm_SaveUserList(LPCWSTR printerName, LPCWSTR driverName, const WatermarkInfo* records, LONG count);
// The display order over both lists: stored entries that still name a record, then one entry for
// each record no entry names (printer-wide ones first). The array (LocalFree) is handed out only
// for a count above 0.
LONG Wm_LoadDisplayOrder(LPCWSTR printerName, LPCWSTR driverName, LONG sharedCount, const WatermarkInfo* shared,
                         LONG userCount, const WatermarkInfo* user, WatermarkOrderEntry** out);
BOOL Wm_SaveDisplayOrder(LPCWSTR printerName, LPCWSTR driverName, const WatermarkOrderEntry* entries, LONG count);
// Ends each text field of the record within its size.
void Wm_TerminateRecord(WatermarkInfo* record);

// Exported: seeds the printer-wide list of a printer being set up (QELMAR_C calls it).
DLLEXPORT BOOL Prc_RegDefWMarkW(const WCHAR* printerName);
DLLEXPORT BOOL Prc_RegDefWMarkA(const char* printerName);
