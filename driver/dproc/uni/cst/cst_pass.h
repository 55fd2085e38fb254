// DoConstraints, the one entry through which every page and dialog has a settings change tested
// against the constraint rules, and the evaluation pass it runs.
#pragma once

#include "cst/cst_restrictions.h"
#include "win/user32.h"

// Results of DoConstraints.
constexpr int kConstraintNothing = 0;
constexpr int kConstraintAccepted = 199;
constexpr int kConstraintQuestionNo = 100;
constexpr int kConstraintWarned = 101;
constexpr int kConstraintEntryYes = 103;
constexpr int kConstraintEntryNo = 104;

// A change the user answered No to, or one the rules warned of: it does not stand.
inline bool Cst_IsRefused(int result) { return result == kConstraintQuestionNo || result == kConstraintWarned; }

constexpr int kHintMessageLimit = 100;

DLLEXPORT int DoConstraints(int syncOnly, HWND dialog, HWND tooltip, WORD controlId, int deviceOptionId);

// Runs a rule's actions for a target row and option index: 1028 enables or disables the row's
// controls, 1032 evaluates the conditions. 0 when an evaluation did not complete.
int Cst_RunRuleActions(HWND dialog, int rule, int targetRow, LONG optionIndex, WORD changedControl, int* evaluated,
                       int* truth, int* firstConditionRow);
void Cst_UpdateLocksAndStopIcons(HWND dialog, BOOL printerSheet);
