// The constraint rule file QELMAR_C.XPD: its records and the loader that turns it into the
// process-wide rule set (rules pointing into shared condition, code and action pools). What the
// kinds and codes mean is the constraint engine's business.
#pragma once

#include <cstddef>

#include "win/types.h"

struct XpdFile;

#pragma pack(push, 1)

struct ConstraintFileHeader {
    LONG ruleCount;
    DWORD ruleArray;
    DWORD ruleRecordSize;  // 292 as the compiler writes it; not read
    LONG conditionCount;
    DWORD conditionPool;
    DWORD conditionRecordSize;  // 132; not read
    LONG codeCount;
    DWORD codePool;
    DWORD codeRecordSize;  // 4; not read
    LONG actionCount;
    DWORD actionPool;
    DWORD actionRecordSize;  // 8; not read
    char tag[64];            // "Ver_Cst" marks that a version text follows
    char version[128];       // ANSI
};
PIN_FIELD(ConstraintFileHeader, conditionCount, 12, 4);
PIN_FIELD(ConstraintFileHeader, codeCount, 24, 4);
PIN_FIELD(ConstraintFileHeader, actionPool, 40, 4);
PIN_FIELD(ConstraintFileHeader, tag, 48, 64);
PIN_FIELD(ConstraintFileHeader, version, 112, 128);
static_assert(sizeof(ConstraintFileHeader) == 240);

// A condition, and the layout of a rule's two target blocks: feature key, option key (empty
// matches any option), comparison code.
struct ConstraintCondition {
    WCHAR feature[32];
    WCHAR option[32];
    LONG comparison;
};
PIN_FIELD(ConstraintCondition, option, 64, 64);
PIN_FIELD(ConstraintCondition, comparison, 128, 4);
static_assert(sizeof(ConstraintCondition) == 132);

struct ConstraintAction {
    LONG code;
    LONG value;
};
static_assert(sizeof(ConstraintAction) == 8);

// The file form of a rule: the in-memory rule with its pointers held as four-byte fields that
// the loader never reads.
struct ConstraintRuleRecord {
    LONG kind;
    BYTE conditionCount;
    BYTE padding[3];
    DWORD conditionsField;
    LONG codeCount;
    DWORD codesField;
    ConstraintCondition target;
    ConstraintCondition value;
    BYTE actionCount;
    BYTE padding2[3];
    DWORD actionsField;
};
PIN_FIELD(ConstraintRuleRecord, codeCount, 12, 4);
PIN_FIELD(ConstraintRuleRecord, target, 20, 132);
PIN_FIELD(ConstraintRuleRecord, value, 152, 132);
PIN_FIELD(ConstraintRuleRecord, actionCount, 284, 1);
static_assert(sizeof(ConstraintRuleRecord) == 292);

#pragma pack(pop)

// The in-memory rule; the three pointers lead into the shared pools.
struct ConstraintRule {
    LONG kind;
    BYTE conditionCount;
    ConstraintCondition* conditions;
    LONG codeCount;
    LONG* codes;
    ConstraintCondition target;
    ConstraintCondition value;
    BYTE actionCount;
    ConstraintAction* actions;
};
static_assert(sizeof(void*) != 8 || sizeof(ConstraintRule) == 312);

// The process-wide rule set of this library: `header.ruleCount` rules and the pools they point
// into. With the empty rule set the count is 0 and each block holds one zeroed record.
struct ConstraintRuleSet {
    ConstraintRule* rules;
    ConstraintCondition* conditions;
    LONG* codes;
    ConstraintAction* actions;
};
const ConstraintRuleSet* Mdl_GetConstraintRuleSet();

// Loads QELMAR_C.XPD from the directory of `self`. On any failure (missing file, memory, or a
// malformed file: negative counts, records outside the file, rules whose counts run past their
// pools) the empty rule set is installed and the header is zero. The caller zeroes the header
// first. Afterwards header->ruleCount is the number of rules loaded.
void Mdl_LoadConstraintFile(HMODULE self, ConstraintFileHeader* header);
// The same from a given path.
void Mdl_LoadConstraintFileFrom(LPCWSTR path, ConstraintFileHeader* header);
// The same from an open data file (null: the empty rule set), which stays open.
void Mdl_LoadConstraintRulesFrom(XpdFile* file, ConstraintFileHeader* header);
// Frees the rule array and the pools that exist and zeroes the header.
void Mdl_FreeConstraintRules(ConstraintFileHeader* header);
// Frees what is loaded and installs the empty rule set (count 0, one zeroed record per block);
// when one of its four small blocks cannot be allocated every block stays absent.
void Mdl_SetEmptyConstraintRules(ConstraintFileHeader* header);
