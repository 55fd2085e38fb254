// Notes of the settings a pass over the rules changed without a person's change (the sheet opened
// on settings the rules do not allow): one debug-output line per setting, naming the setting as
// the sheet does, its key in the settings-key table and the rule's own reason.
#pragma once

#include "cst/cst_records.h"

// Notes that rule `rule` changed the setting of `row`. Nothing is written for a row whose field
// is not a field of the sheet's document settings. The reason is the rule's message (the
// question of a restriction, the warning of an availability rule), else the tip of its stop icon.
void Cst_NoteForcedChange(const FeatureControlRow& row, int rule);
