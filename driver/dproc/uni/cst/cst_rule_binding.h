// Rule binding: every rule of the rule set resolved once at load to rows of the feature control
// table (each condition's row, the target row), its dependence on custom paper sizes, and the
// index of the rule set by kind.
#pragma once

#include "cst/cst_control_table.h"
#include "cst/cst_records.h"
#include "xpd/xpd_rules.h"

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
