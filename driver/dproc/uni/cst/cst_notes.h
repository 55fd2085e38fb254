// Notes of the settings a pass over the rules changed without a person's change (the sheet opened
// on settings the rules do not allow): one debug-output line per setting, naming the setting as
// the sheet does, its key in the settings-key table and the rule's own reason.
#pragma once

#include <string>
#include <vector>

#include "cst/cst_records.h"
#include "oemdev.h"
#include "rules_note.h"

// Notes that rule `rule` changed the setting of `row`. Nothing is written for a row whose field
// is not a field of the sheet's document settings. The reason is the rule's message (the
// question of a restriction, the warning of an availability rule), else the tip of its stop icon.
void Cst_NoteForcedChange(const FeatureControlRow& row, int rule);

// Notes that a setting brought in line with others by itself changed `field` of `record`, the
// sheet's document settings: the sheet's name of the setting is the label of `labelKey`,
// `reason` says what it follows and `causes` names the keys of those settings, separated by
// commas. Nothing is written for a field outside the record.
void Cst_NoteAdjustment(const OEMDEV* record, const void* field, LPCSTR labelKey, const std::u16string& reason,
                        const std::u16string& causes);

// The notes written since the last call, oldest first (at most the last 64); the record of them is
// emptied. A dialog that applies settings of its own (an Easy Set) reads what the rules changed.
std::vector<RulesNote> Cst_TakeNotes();
