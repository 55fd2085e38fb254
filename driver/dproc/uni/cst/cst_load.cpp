// The constraint engine's load and release steps.
#include "cst/cst_load.h"

#include "cst/cst_rule_binding.h"
#include "cst/cst_warnings.h"
#include "proc/proc_state.h"

// Installs or clears the served engine's control table, dropping the remembered layout items
// first, and resolves the loaded rules against that table. The table must therefore be built
// before the rules are bound.
void Cst_BuildFeatureControlTable()
{
    Cst_ForgetLayoutItems();
    Cst_SetControlTable(Cst_BuildFeatureControlTable(Cst_ControlDefinitions(), g_deviceOptionTable, Ui_Model()));
}

void Cst_FreeFeatureControlTable()
{
    Cst_ForgetLayoutItems();
    Cst_SetControlTable(nullptr);
}

void Cst_BindRules(const ConstraintFileHeader* header, const ModelRecord* model)
{
    const ConstraintRuleSet* set = Mdl_GetConstraintRuleSet();
    Cst_BindRules(set ? set->rules : nullptr, header ? header->ruleCount : 0, Cst_ControlTable(), model);
}
