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
void Cst_ApplyFixedSettings(HWND dialog);

// Applies a row's pending value: stores it and shows it on the row's control. Clears the
// pending value and *fired.
BOOL Cst_ApplyPendingValue(HWND dialog, int row, int* fired);
// Enables or disables a row's controls by its lock (radio rows: the buttons of the option).
void Cst_EnableRowControls(HWND dialog, int row, LONG optionIndex, WORD changedControl);
