// What the document pages call of other parts of the library that are built with their own
// subjects: the Easy Set group, the sheet's paper lists, the checks a page runs once per sheet, the
// activation refresh of a sheet with My Tab, the entry-paper controls and the detail dialogs the
// pages open. Each is declared here once; until its part lands, page_pending.cpp holds a body
// that does nothing (a dialog procedure there closes its dialog as cancelled at once).
#pragma once

#include "oemdev.h"
#include "proc/proc_context.h"
#include "win/user32.h"

// The entry paper chosen for a paper source (its id, name, media type, weight, colour, punching).
using EntryPaperRef = TrayEntryName;

// ---- Easy Set ----
void Es_EasySetComboProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Marks the settings as no longer equal to a saved Easy Set.
void Es_MarkSettingsUntitled(HWND page, OEMDEV* settings);

// ---- Printer properties ----
// Builds the sheet's paper and output-paper lists once per sheet; frees them with the sheet.
BOOL Prn_BuildPaperLists(HWND page, WPARAM wParam, LPARAM lParam, PageContext* context);
void Prn_FreePaperLists(HWND page, LPARAM lParam);
void Prn_RunPageInitChecks(HWND page, PageContext* context);
void Prn_FillEntryPaperCombo(HWND dialog, PageContext* context, int comboId);
void Prn_SelectEntryPaperCombo(HWND dialog, int comboId, const EntryPaperRef* reference);
BOOL Prn_GetEntryPaperComboSel(HWND dialog, int comboId, EntryPaperRef* out);
int Prn_ClearEntryPaperRef(EntryPaperRef* reference);
void Prn_MarkEntryPaperAvailability(HWND page, PageContext* context, int tray, int comboId, BOOL perfectBinding);
void Prn_SelectMediaTypeCombo(HWND page, PageContext* context, int comboId);
BOOL Prn_DrawEntryPaperItem(HWND page, const DRAWITEMSTRUCT* item);
void Prn_EnableMediaTypeControls(HWND page, PageContext* context);

// ---- My Tab ----
// The activation work of a page on a sheet with My Tab: the check over the page, the hint (when
// `showHint`) and the dependent-setting fixes named by `fixFlags`.
void Ui_RefreshPageOnActivate(HWND page, PageContext* context, LONG pageKey, BOOL showHint, BOOL recheck,
                              DWORD fixFlags);

// ---- Detail dialogs opened from the pages (parameter: the PageContext) ----
INT_PTR CALLBACK Dlg_UserPaperProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);       // 151
INT_PTR CALLBACK Dlg_UserSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);     // 132
INT_PTR CALLBACK Dlg_OffsetSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);   // 211
INT_PTR CALLBACK Dlg_EntryNameSelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam); // 3002
INT_PTR CALLBACK Auth_DepartmentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // 2171
INT_PTR CALLBACK Dlg_ColorAdjustProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);     // 197
INT_PTR CALLBACK Dlg_FontSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);     // 121
