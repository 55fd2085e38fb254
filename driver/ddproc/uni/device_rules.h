// The model's finishing and paper rules that QELMAR_D answers for QELMAR_U's constraint engine,
// capabilities export and dialogs, and the pieces they are made of (exposed for the tests).
#pragma once

#include <string>

#include "model.h"
#include "oemdev.h"
#include "win/prsht.h"

// The sheet's working records, read through the page record QELMAR_U passes (null without a
// sheet).
OEMDEV* Dev_GetOEMDev(const PROPSHEETPAGEW* context);
DevOption* Dev_GetDevOption(const PROPSHEETPAGEW* context);

// A layout situation: (orientation low byte, bNup, nNup, nBinding, bLayout).
struct LayoutSituation {
    int orientation;
    int nup;
    int nupCount;
    int binding;
    int layout;
};
enum class SituationSet { A, B, C, D, E, P, Q };
bool Dev_InSituationSet(SituationSet set, const LayoutSituation& situation);

// The message id of a weight-unit variant of one of the four base ids 698, 714, 702 and 656.
int Dev_WeightUnitVariant(int baseId, int unit);
