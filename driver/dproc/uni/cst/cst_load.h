// The constraint engine's steps of the library's load and release: the control table, the
// binding-edge feature and the rule bindings are built once the description data, the rules and
// the device library are in place, and freed at unload.
#pragma once

#include "cst/cst_control_table.h"
#include "xpd/xpd_rules.h"

// Builds the table of this library from the definitions, the model and its device options.
void Cst_BuildFeatureControlTable();
void Cst_FreeFeatureControlTable();
// Binds the loaded rule set (header->ruleCount rules) to the table.
void Cst_BindRules(const ConstraintFileHeader* header, const ModelRecord* model);
void Cst_FreeRuleBindings();
