// The device-dependent dialogs of QELMAR_D: the dispatcher behind the dialog hook, the dialog
// state that holds QELMAR_U's entries while one of these dialogs is open, the tables the dialogs
// show (filled from QELMAR_D.XPD at attach) and the Media Type Setting dialogs of the Configure
// page.
#pragma once

#include "model.h"
#include "proc/proc_texts.h"
#include "win/prsht.h"
#include "win/user32.h"

using PageContext = PROPSHEETPAGEW;

// ---- QELMAR_U's entries, bound by name while a dialog runs ----
using DoConstraintsFn = int (*)(int syncOnly, HWND dialog, HWND tooltip, WORD controlId, int deviceOptionId);
using DispHintControlFn = void (*)(HWND dialog, PageContext* context, int number);

// One per process: the dialogs are modal, so one of them at most holds QELMAR_U at a time.
struct DddDialogState {
    HMODULE uiLibrary;  // null while no dialog holds QELMAR_U
    HWND tooltip;
    DoConstraintsFn doConstraints;
    DispHintControlFn dispHint;
    int hintNumber;
};
DddDialogState& Ddd_DialogState();

// QELMAR_D's own path with its file name replaced by "QELMAR_U.DLL"; FALSE (empty text) when the
// own path cannot be read or the result does not fit in 260 characters.
BOOL Ddd_BuildUiLibraryPath(WCHAR out[260]);
// Loads QELMAR_U into the dialog state; null when it cannot be loaded.
HMODULE Ddd_LoadUiLibrary();
// WM_INITDIALOG of a dialog: keeps the context in the window data, loads QELMAR_U and applies the
// common and the dialog's own control texts, makes the tooltip window, keeps the stop-icon places,
// evaluates the whole dialog once and draws the hint area. Each missing entry is skipped.
void Ddd_BindUiLibrary(HWND dialog, PageContext* context, int hintNumber, const DlgDispStringRow* ownTexts);
// WM_DESTROY: releases QELMAR_U; the bound entries are never called afterwards.
void Ddd_ReleaseUiLibrary();
// The constraint engine's answer to a change of `controlId`: TRUE when it refused the change
// (results 100 and 101). FALSE without QELMAR_U or its engine.
BOOL Ddd_ChangeRefused(HWND dialog, int controlId);
// The constraint engine over the whole dialog (no refusal to take back).
void Ddd_EvaluateDialog(HWND dialog);
// Redraws the hint area for hint dialog `number`, when QELMAR_U holds one.
void Ddd_RefreshHint(HWND dialog, PageContext* context, int number);
// QELMAR_U's entry `name`, null without QELMAR_U.
FARPROC Ddd_UiEntry(const char* name);

// ---- The weight texts of the Media Type Setting dialogs ----
// The display text of a paper weight in one of the eleven units: the value's own name while the
// model's weight units are off (or there is no model); else the model's weight row of the same key
// (the first row when none has it): its text for units 0 to 10, its general name for others.
const WCHAR* Ddd_GetMediaWeightTextByKey(const OptionListItem* weight, BYTE unit);

// ---- The dialogs of the Configure page ----
// The Configure page's "Media Type Setting..." command: opens the dialog of the model's kind.
// Never sets *handled, so the page then refills its own tray list.
LRESULT Ddd_OpenMediaTypeDialog(HWND page, PageContext* context, int* handled);
INT_PTR CALLBACK Ddd_MediaType155Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Ddd_MediaType165Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Ddd_MediaType166Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- The sheet, read by offset ----
// Whether the user may change this sheet's settings (FALSE without a sheet).
BOOL Dev_CanChangeSettings(const PageContext* context);
// Whether the Configure page has acquired the device's configuration for this sheet.
BOOL Dev_DeviceInfoAcquired(const PageContext* context);

// Tray list pieces of the Media Type Setting dialogs.
void Ddd_InitTrayListColumns(HWND dialog);
void Ddd_FillTrayList(HWND dialog, PageContext* context);
void Ddd_DrawTrayListItem(HWND dialog, DRAWITEMSTRUCT* item);
void Ddd_DrawTrayRow(HWND dialog, DRAWITEMSTRUCT* item, HBRUSH background);
LPARAM Ddd_GetTrayRowParam(HWND dialog, int item);
void Ddd_RestrictMediaControls(HWND dialog, PageContext* context);

// The Color Setting dialogs (templates 122, 123, 124, 125, 128, 2505 to 2508, 2529, 2530, 2589 and
// 2590), in the hook's shape; 0 and *handled untouched for any other dialog number.
LRESULT Ddd_ColorSettingProc(int dialogId, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, int* handled);
