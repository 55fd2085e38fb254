// Rule binding at load and its accessors.
#include "cst/cst_rule_binding.h"

#include "cst/cst_control_table.h"
#include "cst/cst_engine.h"
#include "win/kernel32.h"

namespace {

bool Empty(const WCHAR* text) { return !text || text[0] == 0; }

// Compares case-sensitively up to the terminator. A difference returns before `name` is read past
// its end, and `feature` need not be terminated if all 32 characters match.
bool Exact(const WCHAR* feature, const char* name)
{
    for (int i = 0; i < kFeatureChars; ++i) {
        if (feature[i] != static_cast<unsigned char>(name[i])) return false;
        if (feature[i] == 0) return true;
    }
    return true;
}

bool UserPaperTarget(const ConstraintRule& rule)
{
    // An availability rule names its option in the value block, while other kinds are tested by
    // the option in the target block.
    const WCHAR* option = rule.kind == kRuleAvailability ? rule.value.option : rule.target.option;
    return (Exact(rule.target.feature, "PaperSize") && Exact(option, "UserPaper")) ||
           (Exact(rule.target.feature, "OutPaperSize") && Exact(option, "OutUserPaper"));
}

}  // namespace

// Also cleans up after a binding that failed halfway: the records are allocated zeroed, so a rule
// whose row list was never allocated has a null pointer and is skipped.
void Cst_FreeRuleBindings()
{
    CstEngine& engine = Cst_Engine();
    if (engine.bindings) {
        for (int i = 0; i < engine.bindingCount; ++i)
            if (engine.bindings[i].conditionRows) LocalFree(engine.bindings[i].conditionRows);
        LocalFree(engine.bindings);
    }
    engine.bindings = nullptr;
    engine.bindingCount = 0;
    // No rules, no groups: a rule set that fails to bind leaves none of the last one's.
    for (RuleGroup& group : engine.groups.groups) group.firstRule = group.ruleCount = 0;
}

// Returns the first row that fits, so table order matters. An empty option or a row without an
// item matches on the feature name alone.
int Cst_FindRuleRow(const FeatureControlRow* table, const WCHAR* feature, const WCHAR* option, const ModelRecord* model)
{
    if (!table || !feature) return -1;
    const bool edgeName = Exact(feature, "BindingEdge_PRN_Portrait") || Exact(feature, "BindingEdge_PRN_Landscape") ||
                          Exact(feature, "BindingEdge_PS");
    // Stays -1, which equals no row index, unless the model has a binding edge and the feature is
    // one of the three edge names.
    const int edgeRow = model && model->BindingEdge && edgeName ? Cst_BindingEdgeRow() : -1;
    for (int i = 0; table[i].feature[0]; ++i) {
        const FeatureControlRow& row = table[i];
        if (Cst_SameFeature(row.feature, feature) &&
            (Empty(option) || row.item[0] == 0 || Cst_SameFeature(option, row.item)))
            return i;
        // The edge row is taken without a name match, but a matching row that comes earlier in the
        // table wins.
        if (i == edgeRow) return i;
    }
    return -1;
}

BOOL Cst_IsUserPaperSelection(const ConstraintCondition& c)
{
    return (Exact(c.feature, "PaperSize") && Exact(c.option, "UserPaper")) ||
           (Exact(c.feature, "OutPaperSize") && Exact(c.option, "OutUserPaper"));
}

BOOL Cst_IsUserPaperSizeCondition(const ConstraintCondition& c)
{
    return Exact(c.feature, "UserPaper_Width") || Exact(c.feature, "UserPaper_Length") ||
           Exact(c.feature, "OutUserPaper_Width") || Exact(c.feature, "OutUserPaper_Length");
}

BOOL Cst_BindRules(const ConstraintRule* rules, int ruleCount, FeatureControlRow* table, const ModelRecord* model)
{
    CstEngine& engine = Cst_Engine();
    // The old bindings go first, so every failure below leaves the engine without bindings instead
    // of with those of another rule set.
    Cst_FreeRuleBindings();
    if (!rules || ruleCount <= 0 || !table) return FALSE;
    engine.bindings =
        static_cast<RuleBinding*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof(RuleBinding) * ruleCount));
    if (!engine.bindings) return FALSE;
    // Set before the row lists are allocated, so that Cst_FreeRuleBindings reaches each record if
    // one allocation fails.
    engine.bindingCount = ruleCount;
    for (int r = 0; r < ruleCount; ++r) {
        engine.bindings[r].conditionCount = rules[r].conditionCount;
        // A rule without conditions still gets one element, so a null pointer here can only mean a
        // failed allocation.
        engine.bindings[r].conditionRows = static_cast<LONG*>(LocalAlloc(
            LMEM_FIXED | LMEM_ZEROINIT, sizeof(LONG) * (rules[r].conditionCount ? rules[r].conditionCount : 1)));
        if (!engine.bindings[r].conditionRows) {
            Cst_FreeRuleBindings();
            return FALSE;
        }
    }
    for (int r = 0; r < ruleCount; ++r) {
        const ConstraintRule& rule = rules[r];
        RuleBinding& binding = engine.bindings[r];
        for (int c = 0; c < rule.conditionCount && !binding.userPaper; ++c)
            if (Cst_IsUserPaperSelection(rule.conditions[c]) || Cst_IsUserPaperSizeCondition(rule.conditions[c]))
                binding.userPaper = 1;
        if (UserPaperTarget(rule)) binding.userPaper = 1;
        for (int c = 0; c < rule.conditionCount; ++c) {
            const ConstraintCondition& condition = rule.conditions[c];
            const int row =
                Empty(condition.feature) ? -1 : Cst_FindRuleRow(table, condition.feature, condition.option, model);
            binding.conditionRows[c] = row;
            // Marks the table row itself, so the table passed in is changed by the binding.
            if (rule.kind == kRulePerPage && row >= 0) table[row].perPageRule = 1;
        }
        binding.targetRow = Cst_FindRuleRow(table, rule.target.feature, rule.target.option, model);
        if (rule.kind == kRulePerPage) {
            if (binding.targetRow >= 0) table[binding.targetRow].perPageRule = 1;
            const int second = Cst_FindRuleRow(table, rule.value.feature, rule.target.option, model);
            if (second >= 0) table[second].perPageRule = 1;
        }
    }
    // The index by kind: each run of rules of one kind is one group; a kind outside the four
    // ends the grouping.
    for (RuleGroup& group : engine.groups.groups) group.firstRule = group.ruleCount = 0;
    RuleGroup* current = nullptr;
    // A starting kind that none of the four groups has, so the first rule opens its group.
    LONG currentKind = 1019;
    for (int r = 0; r < ruleCount; ++r) {
        // A change of kind closes the running group and opens the next. For kinds 1022, 1022, 1023
        // the first group is closed at r = 2 with start 0 and count 2, and the last rule gives the
        // second start 2 and count 2 - 2 + 1 = 1. Rules of one kind must lie together, because a
        // later run would overwrite the start of the earlier one.
        if (rules[r].kind != currentKind) {
            if (current) current->ruleCount = r - current->firstRule;
            current = const_cast<RuleGroup*>(Cst_RuleGroup(rules[r].kind));
            // The previous group was closed just above, so it keeps its full count; the rules from
            // here on belong to no group.
            if (!current) break;
            current->firstRule = r;
            currentKind = rules[r].kind;
        }
        if (r == ruleCount - 1) current->ruleCount = r - current->firstRule + 1;
    }
    return TRUE;
}

const RuleGroupIndex& Cst_RuleGroups() { return Cst_Engine().groups; }

const RuleGroup* Cst_RuleGroup(LONG kind)
{
    for (const RuleGroup& group : Cst_Engine().groups.groups)
        if (group.kind == kind) return &group;
    return nullptr;
}

int Cst_BoundRuleCount()
{
    const CstEngine& engine = Cst_Engine();
    return engine.bindings ? engine.bindingCount : 0;
}

// The pointer leads into the engine's own array and becomes invalid when the rules are bound again
// or freed.
const RuleBinding* Cst_RuleBinding(int rule)
{
    CstEngine& engine = Cst_Engine();
    if (!engine.bindings || rule < 0 || rule >= engine.bindingCount) return nullptr;
    return &engine.bindings[rule];
}

int Cst_ConditionRow(int rule, int condition)
{
    const RuleBinding* binding = Cst_RuleBinding(rule);
    if (!binding || condition < 0 || condition >= binding->conditionCount) return -1;
    return binding->conditionRows[condition];
}

int Cst_RuleTargetRow(BOOL printerSheet, int rule)
{
    const RuleBinding* binding = Cst_RuleBinding(rule);
    if (!binding || binding->targetRow < 0) return -1;
    const FeatureControlRow* table = Cst_ControlTable();
    // On the printer sheet only printer-wide rows count as targets. Other rules answer -1 as if
    // unbound, so callers skip them with the same test.
    if (printerSheet && (!table || !table[binding->targetRow].printerWide)) return -1;
    return binding->targetRow;
}
