// Restriction questions and availability warnings: what a change would force on other settings
// (asked as one question), options that a change makes unavailable (refused with a warning), the
// custom-paper tests, and the administrator-fixed settings applied to a whole dialog.
#pragma once

#include "cst/cst_conditions.h"

constexpr int kConstraintTextChars = 1024;

BOOL Cst_EvalRestrictionRules(HWND dialog, WORD changedControl, BOOL printerSheet, int* firedRules, WCHAR* questionText,
                              int capacity, BOOL displayConstMsg, BOOL changed);
BOOL Cst_AskChangeQuestion(HWND dialog, WCHAR* questionText);
BOOL Cst_CheckAvailabilityRules(HWND dialog, WORD changedControl, BOOL printerSheet, WCHAR* warningText);
int Cst_WarnUnavailableOption(HWND dialog, WORD changedControl, int row, LONG optionIndex, WCHAR* warningText);
// A change of one document setting that makes the value another setting holds unavailable (a
// custom paper larger than the tray already chosen holds) is refused as choosing that value would
// be: TRUE with the rules' messages in warningText. A value that was unavailable before the change
// refuses nothing.
BOOL Cst_CheckValuesMadeUnavailable(HWND dialog, WORD changedControl, BOOL printerSheet, WCHAR* warningText);
void Cst_ApplyFixedSettings(HWND dialog);
// A whole dialog evaluated on settings that hold an option the availability rules make
// unavailable (settings an application or a command hands the sheet) is put right as a person's
// choice of that option would have been refused: the row takes its default value when that is
// available, else its first available option, and the change is noted. Rows the administrator
// fixed, per-page columns and device-option evaluations are left alone.
void Cst_CorrectUnavailableValues(HWND dialog, BOOL printerSheet);

// Applies a row's pending value: stores it and shows it on the row's control. Clears the
// pending value and *fired.
BOOL Cst_ApplyPendingValue(HWND dialog, int row, int* fired);
// Enables or disables a row's controls by its lock (radio rows: the buttons of the option).
void Cst_EnableRowControls(HWND dialog, int row, LONG optionIndex, WORD changedControl);
