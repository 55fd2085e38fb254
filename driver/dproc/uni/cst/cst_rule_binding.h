// Rule binding: every rule of the rule set resolved once at load to rows of the feature control
// table (each condition's row, the target row), its dependence on custom paper sizes, and the
// index of the rule set by kind.
#pragma once

#include "cst/cst_control_table.h"
#include "xpd/xpd_rules.h"

// Rule kinds and action codes of the rule set.
constexpr LONG kRuleRestriction = 1022;
constexpr LONG kRuleAvailability = 1023;
constexpr LONG kRuleHint = 1024;
constexpr LONG kRulePerPage = 1025;
constexpr LONG kActionLock = 1028;
constexpr LONG kActionPerPageMessage = 1029;
constexpr LONG kActionUnavailable = 1030;
constexpr LONG kActionStopIcon = 1031;
constexpr LONG kActionEvaluate = 1032;

struct RuleBinding {
    LONG conditionCount;
    LONG* conditionRows;  // per condition the row, -1 none
    LONG targetRow;       // -1 none
    LONG userPaper;
};

struct RuleGroup {
    LONG kind;
    LONG firstRule;
    LONG ruleCount;
};
// The four groups in the order 1022, 1023, 1024, 1025.
struct RuleGroupIndex {
    RuleGroup groups[4];
};
static_assert(sizeof(RuleGroupIndex) == 48);

BOOL Cst_BindRules(const ConstraintRule* rules, int ruleCount, FeatureControlRow* table, const ModelRecord* model);
void Cst_FreeRuleBindings();
const RuleGroupIndex& Cst_RuleGroups();
// The group of a kind (nullptr for a kind outside 1022 to 1025).
const RuleGroup* Cst_RuleGroup(LONG kind);
int Cst_BoundRuleCount();
const RuleBinding* Cst_RuleBinding(int rule);

int Cst_ConditionRow(int rule, int condition);
int Cst_RuleTargetRow(BOOL printerSheet, int rule);
int Cst_FindRuleRow(const FeatureControlRow* table, const WCHAR* feature, const WCHAR* option,
                    const ModelRecord* model);
BOOL Cst_IsUserPaperSelection(const ConstraintCondition& condition);
BOOL Cst_IsUserPaperSizeCondition(const ConstraintCondition& condition);
