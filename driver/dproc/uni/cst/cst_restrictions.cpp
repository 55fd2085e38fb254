// Restriction questions, availability warnings, custom-paper tests and fixed settings.
#include "cst/cst_restrictions.h"

#include <algorithm>
#include <vector>

#include "cst/cst_notes.h"
#include "cst/cst_perpage.h"
#include "cst/cst_tables.h"
#include "cst/cst_work_area.h"
#include "proc/proc_context.h"
#include "proc/proc_state.h"
#include "win/wstr.h"

namespace {

// Message numbers collected by one call; each message goes into the text once.
class Collected {
public:
    bool Has(LONG number) const
    {
        for (LONG n : numbers_)
            if (n == number) return true;
        return false;
    }
    void Add(LONG number) { numbers_.push_back(number); }
    bool Empty() const { return numbers_.empty(); }

private:
    std::vector<LONG> numbers_;
};

// Appends message `number` of `table`; the first message of a text comes directly after the
// table's heading (entry 1).
void AppendMessage(MessageTable table, LONG number, WCHAR* text, int capacity, bool first)
{
    // The message is read on its own first, so a follow-up message can go straight to
    // Cst_AppendHintLine without the heading.
    WCHAR message[kMessageChars];
    Ui_GetMessageText(table, number, message, kMessageChars);
    if (!first) {
        Cst_AppendHintLine(text, capacity, message);
        return;
    }
    // Twice the message size, so that the heading and the message behind it both fit in the one
    // buffer.
    WCHAR joined[2 * kMessageChars];
    Ui_GetMessageText(table, 1, joined, kMessageChars);
    // The escapes are converted before the length is measured, because the message is copied to
    // the end of the converted heading. Measuring first would give the wrong place if the
    // conversion changes the length.
    Cst_ConvertNewlineEscapes(joined);
    const size_t length = wstr::Length(joined);
    wstr::Copy(joined + length, sizeof joined / sizeof joined[0] - length, wstr::View(message));
    Cst_AppendHintLine(text, capacity, joined);
}

// Converts the newline escapes in the caller's buffer itself, so `text` has to be writable and is
// changed afterwards. The caption is entry 0 of the given table, and the return value is the
// button id from MessageBoxW.
int ShowBox(WCHAR* text, MessageTable captionTable, UINT type)
{
    Cst_ConvertNewlineEscapes(text);
    WCHAR caption[kMessageChars];
    Ui_GetMessageText(captionTable, 0, caption, kMessageChars);
    return MessageBoxW(GetActiveWindow(), text, caption, type);
}

LONG CurrentValue(const FeatureControlRow& row) { return Cst_LoadValue(row.value, row.widthCode); }

// The option of a rule's value block in the target row: index, or kOptionUnknown.
LONG ValueIndex(const ConstraintRule& rule, const FeatureControlRow& row)
{
    // An empty option text is answered as kOptionNone here, which callers keep apart from
    // kOptionUnknown, the answer for a text that names no option of the row.
    if (!rule.value.option[0]) return kOptionNone;
    return Cst_OptionIndexOf(rule.value.option, row);
}

// Normal hands the rule on to the ordinary evaluation, Evaluated means the truth has already been
// filled in, and NoFire makes the caller skip the rule.
enum class Outcome { Normal, Evaluated, NoFire };

// Every feature other than the two tested names gets the saved media type, so callers should pass
// media features only.
LONG SavedMediaOf(const WCHAR* feature)
{
    const PaperDialogSavedMedia& saved = Ui_PaperDialogSavedMedia();
    if (Cst_SameFeatureI(feature, "MediaWeight")) return saved.mediaWeight;
    if (Cst_SameFeatureI(feature, "MediaPrePunched")) return saved.prePunched;
    return saved.mediaType;
}

// Evaluates a rule with a row's bound field holding the media the paper dialogs saved, as a
// change of `changed`; the field is restored afterwards.
Outcome EvalWithSaved(HWND dialog, WORD changed, int rule, int rowIndex, BOOL involved, int* truth)
{
    FeatureControlRow& row = Cst_ControlTable()[rowIndex];
    // An unbound row has no field to hold the saved value, so the rule is skipped instead of being
    // judged on something else.
    if (!row.value) return Outcome::NoFire;
    const LONG kept = Cst_LoadValue(row.value, row.widthCode);
    // The saved value is put into the real field for the length of one evaluation, so the
    // conditions need no second source of values. The code from here to the restoring store must
    // not return early, or the document would keep the saved media.
    Cst_StoreValue(row, row.value, SavedMediaOf(row.feature));
    const int answer =
        Cst_EvalRuleConditions(dialog, changed, rule, Cst_Rules()[rule].conditionCount, involved, nullptr, truth);
    // Restored before the answer is looked at, so a failed evaluation leaves the field unchanged
    // too.
    Cst_StoreValue(row, row.value, kept);
    return answer == kEvalDone ? Outcome::Evaluated : Outcome::NoFire;
}

// Restriction rules while the "Default Paper Setting" dialog is open over a dialog with the media
// type combo: the document's media are judged as they were saved when the paper dialogs opened.
Outcome EvalWithSavedMedia(HWND dialog, WORD changedControl, int r, BOOL changed, int* truth)
{
    const CstEvalState& state = Cst_State();
    const ConstraintRule& rule = Cst_Rules()[r];
    // Leaves the rule to the ordinary evaluation unless it is a restriction rule, the dialog has
    // control 1003, both records are present and the work area's flag is set. The null tests come
    // before the read that needs the work area.
    if (rule.kind != kRuleRestriction || !Cst_DialogHas(dialog, 1003) || !state.workArea || !state.oem ||
        !cst_work_area::Read(state.workArea, cst_work_area::kDefaultPaperDialogOpen))
        return Outcome::Normal;
    const FeatureControlRow* table = Cst_ControlTable();
    // FALSE asks for the target without the printer-wide filter, so this function sees the rule's
    // bound row whichever sheet is evaluated.
    const int target = Cst_RuleTargetRow(FALSE, r);
    if (target < 0) return Outcome::NoFire;
    const PaperDialogSavedMedia& saved = Ui_PaperDialogSavedMedia();
    const bool entry = Ui_Model() && Ui_Model()->EntryPaperName &&
                       state.oem->TrayEntryNameSetInfo.InTaryEntryName.nEntryNameIndex != 0;
    const bool sameTray = saved.tray == state.oem->nDefaultSource;
    // Stays false for a rule that targets a media feature, even when the tray differs. The cases
    // for 1086 and 1094 therefore test sameTray, while 0 and 1003 test this flag.
    const bool trayMoved = !Cst_IsMediaFeature(table[target].feature) && !sameTray;
    // The dialog's row of the changed media control, evaluated with the value saved for it.
    auto asChangeOf = [&](WORD control, const char* feature) {
        const int row = Cst_FindChangedRow(dialog, control);
        // 0xFFFF is the "no row" answer of Cst_FindChangedRow, unlike the -1 of the rule binding
        // functions. It must be tested before it is used as an index.
        if (row == 0xFFFF) return Outcome::NoFire;
        FeatureControlRow& media = Cst_ControlTable()[row];
        if (!media.value) return Outcome::NoFire;
        const LONG kept = Cst_LoadValue(media.value, media.widthCode);
        WCHAR wide[kFeatureChars] = {};
        // Widens the plain feature name for SavedMediaOf. The buffer starts zeroed, so the copy is
        // terminated without a further store.
        for (int i = 0; feature[i]; ++i) wide[i] = static_cast<WCHAR>(feature[i]);
        Cst_StoreValue(media, media.value, SavedMediaOf(wide));
        const int answer = Cst_EvalRuleConditions(dialog, control, r, rule.conditionCount, changed, nullptr, truth);
        Cst_StoreValue(media, media.value, kept);
        return answer == kEvalDone ? Outcome::Evaluated : Outcome::NoFire;
    };
    switch (changedControl) {
    case 0: {
        Outcome outcome = Outcome::Normal;
        // Each media condition has the whole rule evaluated again with only that row's saved value
        // in place, and the last one decides. With conditions on MediaType and then MediaWeight,
        // the rule is evaluated twice and the truth kept is the one found with the saved weight.
        for (int c = 0; c < rule.conditionCount; ++c) {
            const int row = Cst_ConditionRow(r, c);
            if (row < 0) continue;
            // A rule that also depends on the tray is dropped once the tray has moved, even if an
            // earlier media condition was already evaluated.
            if (Cst_SameFeatureI(table[row].feature, "InTray") && trayMoved) return Outcome::NoFire;
            if (Cst_IsMediaFeature(table[row].feature))
                outcome = EvalWithSaved(dialog, changedControl, r, row, changed, truth);
        }
        return outcome;
    }
    case 1003:
        // A rule whose target is the changed feature itself stays with the ordinary evaluation. So
        // does one where the tray has not moved and no entry paper name is chosen.
        if ((!trayMoved && !entry) || Cst_SameFeatureI(table[target].feature, "MediaType")) return Outcome::Normal;
        return asChangeOf(1003, "MediaType");
    case 1006: return Outcome::NoFire;
    case 1086:
        if ((sameTray && !entry) || Cst_SameFeatureI(table[target].feature, "MediaWeight")) return Outcome::Normal;
        return asChangeOf(1086, "MediaWeight");
    case 1094:
        if ((sameTray && !entry) || Cst_SameFeatureI(table[target].feature, "MediaPrePunched")) return Outcome::Normal;
        return asChangeOf(1094, "MediaPrePunched");
    default: return Outcome::Normal;
    }
}

// An availability rule judged for a change of that rule's own target: a condition without a
// row or a bound field is left out (false) rather than failing the rule, an option the row does
// not have leaves its condition false. Media conditions answer for the entry papers of the trays
// in use unless a media control or an entry-paper selector is the change itself; a user-paper
// rule that does not hold is judged once more on the custom paper selected in its list.
bool AvailabilityRuleHolds(int r, WORD changedControl)
{
    const ConstraintRule& rule = Cst_Rules()[r];
    const FeatureControlRow* table = Cst_ControlTable();
    const RuleBinding* binding = Cst_RuleBinding(r);
    const CstEvalState& state = Cst_State();
    const int count = rule.conditionCount > 0 ? rule.conditionCount : 0;
    // At least one element is reserved so that data() points to real storage for a rule without
    // conditions. A negative condition count was turned into 0 above.
    std::vector<int> truths(count ? count : 1);
    std::vector<BYTE> trayConditions(truths.size()), trayBits(truths.size());
    const bool trayAware = Cst_ConditionsPerTray(changedControl);
    // Pass 0 judges the current settings, and pass 1 repeats a user-paper rule on the selected
    // custom paper. Pass 1 is reached only when pass 0 evaluated without failure and did not hold.
    for (int pass = 0; pass < 2; ++pass) {
        const bool userPaperPass = pass == 1;
        bool anyTray = false;
        for (int c = 0; c < count; ++c) {
            // The arrays are shared by both passes, so each entry is cleared before any of the
            // `continue` lines below. Otherwise a skipped condition would carry over its answer
            // from pass 0.
            truths[c] = 0;
            trayConditions[c] = trayBits[c] = 0;
            const ConstraintCondition& condition = rule.conditions[c];
            const int rowIndex = binding && c < binding->conditionCount ? binding->conditionRows[c] : -1;
            if (rowIndex < 0 || !table[rowIndex].value) continue;
            const FeatureControlRow& row = table[rowIndex];
            // A condition without an option is not skipped: kOptionNone goes on to the value
            // lookup and to Cst_AnswerCondition. Only an option the row does not know leaves the
            // condition false.
            const LONG index = condition.option[0] ? Cst_OptionIndexOf(condition.option, row) : kOptionNone;
            if (index == kOptionUnknown) continue;
            const LONG value = Cst_OptionValueOf(row, index);
            if (value == kOptionUnknown || value == kValueNoItems) continue;
            const ConditionAnswer answer =
                Cst_AnswerCondition(rule, c, table, rowIndex, index, value, userPaperPass, !userPaperPass && trayAware);
            truths[c] = answer.truth;
            trayConditions[c] = answer.trayCondition;
            trayBits[c] = answer.trayBits;
            anyTray = anyTray || answer.trayCondition;
        }
        BOOL failed = FALSE;
        // A single per-tray answer is enough to move the whole expression to the per-tray
        // evaluation, which gets the tray bits of all conditions.
        const int holds = anyTray ? Cst_EvalPostfixPerTray(rule, truths.data(), trayConditions.data(), trayBits.data(),
                                                           count, &failed)
                                  : Cst_EvalPostfix(rule, truths.data(), &failed);
        // An expression that cannot be evaluated counts as not holding, so it never makes an
        // option unavailable.
        if (failed) return false;
        if (holds) return true;
        // The second pass needs a rule bound as user paper, an evaluation that is not for a device
        // option, and paper lists that have been built. Without all three the first answer is
        // final.
        if (userPaperPass || !(binding && binding->userPaper && state.deviceOptionId < 0 && state.paperListsBuilt))
            return false;
    }
    return false;
}

// The availability rule that makes `value` unavailable in row `target` now (its conditions hold,
// as the marks of the whole dialog are computed), or -1.
int UnavailableBy(HWND dialog, BOOL printerSheet, int target, LONG value)
{
    const ConstraintRule* rules = Cst_Rules();
    const FeatureControlRow& row = Cst_ControlTable()[target];
    const RuleGroup* group = Cst_RuleGroup(kRuleAvailability);
    // The group's end is also limited by the rule count, so the loop stays inside the rule array.
    // The other rule loops here use the same double bound.
    for (int r = group->firstRule; r < group->firstRule + group->ruleCount && r < Cst_RuleCount(); ++r) {
        if (Cst_RuleTargetRow(printerSheet, r) != target) continue;
        const LONG index = ValueIndex(rules[r], row);
        if (index == kOptionNone || index == kOptionUnknown || index == kOptionDefaultPaper) continue;
        const LONG option = Cst_OptionValueOf(row, index);
        // Two values that differ still match when they are a custom paper pair for this row, so a
        // custom paper is caught by the rule for its counterpart.
        if (option != value && !Cst_IsCustomPaperPair(target, value, option)) continue;
        int truth = 0;
        // Control 0 with `involved` FALSE stands for an evaluation of the whole dialog and not for
        // a change of one control.
        if (Cst_EvalRuleConditions(dialog, 0, r, rules[r].conditionCount, FALSE, nullptr, &truth) == kEvalDone && truth)
            return r;
    }
    return -1;
}

// The value that replaces an unavailable one in row `target`: the setting's default when that is
// one of the row's options and available, else the first available option; false when none is.
bool AvailableReplacement(HWND dialog, BOOL printerSheet, int target, LONG* replacement)
{
    const FeatureControlRow& row = Cst_ControlTable()[target];
    std::vector<LONG> candidates;
    const CstEvalState& state = Cst_State();
    const BYTE* record = reinterpret_cast<const BYTE*>(state.oem);
    const BYTE* field = static_cast<const BYTE*>(row.value);
    // A default exists only for a field that lies inside the OEMDEV record. The same byte offset
    // is then read in the default record: a field 40 bytes into the current record is read 40
    // bytes into the defaults, with the same width.
    if (record && field >= record && field < record + sizeof(OEMDEV))
        if (const OEMDEV* defaults = Mdl_GetDefaultOEMDev(state.context))
            candidates.push_back(
                Cst_LoadValue(reinterpret_cast<const BYTE*>(defaults) + (field - record), row.widthCode));
    std::vector<LONG> options;
    for (int i = 0; Cst_ItemAt(row.items, i); ++i) options.push_back(Cst_OptionValueOf(row, i));
    // The default was queued first and the options follow in list order, and that order is the
    // preference. The default occurs twice when it is also an option, which only repeats a failed
    // test.
    candidates.insert(candidates.end(), options.begin(), options.end());
    for (LONG candidate : candidates) {
        // A default that the row does not offer is passed over, so the replacement is always a
        // value from the row's own list.
        if (std::find(options.begin(), options.end(), candidate) == options.end()) continue;
        // The candidate is not stored for this test. The rule conditions read the settings as they
        // are, and the candidate is only compared with the option each rule takes away.
        if (UnavailableBy(dialog, printerSheet, target, candidate) >= 0) continue;
        *replacement = candidate;
        return true;
    }
    return false;
}

}  // namespace

void Cst_CorrectUnavailableValues(HWND dialog, BOOL printerSheet)
{
    FeatureControlRow* table = Cst_ControlTable();
    const ConstraintRule* rules = Cst_Rules();
    if (!table || !rules || Cst_State().deviceOptionId >= 0) return;
    const RuleGroup* group = Cst_RuleGroup(kRuleAvailability);
    // The rules serve here to find the target rows. A row that several rules target is visited
    // once for each, so a value set by one visit is checked again by the next.
    for (int r = group->firstRule; r < group->firstRule + group->ruleCount && r < Cst_RuleCount(); ++r) {
        const int target = Cst_RuleTargetRow(printerSheet, r);
        if (target < 0) continue;
        FeatureControlRow& row = table[target];
        if (!row.value || !row.items || row.kind == kKindPerPageColumn || Cst_IsFixedFeature(row.feature)) continue;
        // The rule returned can be another one than `r`, since the search starts again at the
        // first rule of the group. It is the one that rejects the present value.
        const int rule = UnavailableBy(dialog, printerSheet, target, CurrentValue(row));
        LONG replacement = 0;
        // When no option of the row is available the old value stays, and nothing is noted.
        if (rule < 0 || !AvailableReplacement(dialog, printerSheet, target, &replacement)) continue;
        row.pendingValue = replacement;
        // Only there because Cst_ApplyPendingValue wants a flag to clear; its value is not used.
        int fired = 0;
        Cst_ApplyPendingValue(dialog, target, &fired);
        // Noted after the new value is applied, with the rule that rejected the old value.
        Cst_NoteForcedChange(row, rule);
    }
}

// Finds what a change would force on other settings without storing it: each firing rule leaves a
// pending value in its target row and a 1 in `fired`. That array needs an entry for every rule,
// and entries of rules that do not fire are left as they were. TRUE means that a question was
// collected.
BOOL Cst_EvalRestrictionRules(HWND dialog, WORD changedControl, BOOL printerSheet, int* fired, WCHAR* questionText,
                              int capacity, BOOL displayConstMsg, BOOL changed)
{
    const ConstraintRule* rules = Cst_Rules();
    FeatureControlRow* table = Cst_ControlTable();
    if (!rules || !table || !fired) return FALSE;
    Collected collected;
    BOOL result = FALSE;
    for (LONG kind : {kRuleRestriction, kRulePerPage}) {
        // Per-page rules concern real changes only, so an evaluation without one ends after the
        // restriction rules.
        if (kind == kRulePerPage && !changed) break;
        const RuleGroup* group = Cst_RuleGroup(kind);
        for (int r = group->firstRule; r < group->firstRule + group->ruleCount && r < Cst_RuleCount(); ++r) {
            const ConstraintRule& rule = rules[r];
            int truth = 0;
            Outcome outcome = Outcome::Normal;
            if (kind == kRulePerPage) {
                // In the per-page dialog only a change of the entry's values concerns these rules;
                // elsewhere switching per-page settings on or choosing a list runs the list checks.
                if (Cst_DialogHas(dialog, 1539)) {
                    if (changedControl != 1610) continue;
                } else if (changedControl == 1159 || changedControl == 1222) {
                    const int target = Cst_RuleTargetRow(printerSheet, r);
                    if (target < 0 || table[target].kind == kKindPerPageColumn) continue;
                    // The list checks give this rule's truth directly, and Evaluated keeps the
                    // ordinary condition evaluation below from replacing it.
                    truth = Cst_CheckAllPerPageLists(dialog, changedControl, FALSE);
                    outcome = Outcome::Evaluated;
                } else {
                    continue;
                }
            } else {
                outcome = EvalWithSavedMedia(dialog, changedControl, r, changed, &truth);
            }
            if (outcome == Outcome::NoFire) continue;
            // Only Normal reaches the evaluation here. For Evaluated the test stops at its first
            // half and the truth already found is used.
            if (outcome == Outcome::Normal && (Cst_EvalRuleConditions(dialog, changedControl, r, rule.conditionCount,
                                                                      changed, nullptr, &truth) != kEvalDone))
                continue;
            if (!truth) continue;
            const int target = Cst_RuleTargetRow(printerSheet, r);
            if (target < 0) continue;
            FeatureControlRow& row = table[target];
            if (!row.value || !rule.value.option[0] || !row.items) continue;
            const LONG index = Cst_OptionIndexOf(rule.value.option, row);
            if (index == kOptionUnknown || index == kOptionDefaultPaper) continue;
            const LONG value = Cst_OptionValueOf(row, index);
            // The setting already holds what the rule asks for, so there is nothing to ask. The
            // pending value is reset as well, or one left by an earlier rule for the same row
            // would still be applied.
            if (value == CurrentValue(row)) {
                row.pendingValue = -1;
                continue;
            }
            // When several rules fire for one row, the last one's value stays pending, while each
            // of them is marked as fired.
            row.pendingValue = value;
            fired[r] = 1;
            // Without messages the pending values and fired marks are still set, but the function
            // returns FALSE.
            if (!displayConstMsg) continue;
            for (int a = 0; a < rule.actionCount; ++a) {
                if (rule.actions[a].code != kActionPerPageMessage) continue;
                // Set before the duplicate test, since a repeated message still means there is a
                // question. If two rules both carry message 7, the text gets it once and both
                // rules stay marked.
                result = TRUE;
                if (collected.Has(rule.actions[a].value)) continue;
                AppendMessage(MessageTable::Change, rule.actions[a].value, questionText, capacity, collected.Empty());
                collected.Add(rule.actions[a].value);
            }
        }
    }
    return result;
}

BOOL Cst_AskChangeQuestion(HWND, WCHAR* questionText)
{
    // Only the No button gives FALSE; every other result of the box counts as agreement.
    return ShowBox(questionText, MessageTable::Change, MB_YESNO | MB_ICONQUESTION) == IDNO ? FALSE : TRUE;
}

BOOL Cst_CheckAvailabilityRules(HWND dialog, WORD changedControl, BOOL printerSheet, WCHAR* warningText)
{
    if (changedControl == 1539) return FALSE;
    const ConstraintRule* rules = Cst_Rules();
    FeatureControlRow* table = Cst_ControlTable();
    if (!rules || !table) return FALSE;
    // Without a row for the control this is 0xFFFF, which the comparison with the target below is
    // meant to reject.
    const int changedRow = Cst_FindChangedRow(dialog, changedControl);
    const RuleGroup* group = Cst_RuleGroup(kRuleAvailability);
    Collected collected;
    BOOL result = FALSE;
    for (int r = group->firstRule; r < group->firstRule + group->ruleCount && r < Cst_RuleCount(); ++r) {
        const ConstraintRule& rule = rules[r];
        for (int a = 0; a < rule.actionCount; ++a) {
            if (rule.actions[a].code != kActionUnavailable) continue;
            const int target = Cst_RuleTargetRow(printerSheet, r);
            // Per-page columns are bound to the values in the edit area before anything is
            // compared or evaluated, so that the rule is judged on the entry being edited.
            if (target >= 0 && table[target].kind == kKindPerPageColumn)
                Cst_BindPerPageColumns(dialog, changedControl, table, &Ui_PerPageEditState().working);
            if (target < 0 || target != changedRow) continue;
            // The change itself is being checked: every condition is evaluated, involved or not.
            if (!AvailabilityRuleHolds(r, changedControl)) continue;
            const LONG number = rule.actions[a].value;
            // TRUE says that a rule for the changed row holds. Text is added only when the row
            // currently holds the option concerned, so a caller can get TRUE with no message
            // written.
            result = TRUE;
            if (collected.Has(number)) continue;
            const FeatureControlRow& row = table[target];
            const LONG index = ValueIndex(rule, row);
            if (index == kOptionNone || index == kOptionUnknown) continue;
            const LONG value = Cst_OptionValueOf(row, index);
            const LONG current = CurrentValue(row);
            // The rule may take away an option other than the chosen one, and then its message
            // would not fit the choice.
            if (value == current || Cst_IsCustomPaperPair(target, current, value)) {
                AppendMessage(MessageTable::Constraint, number, warningText, kConstraintTextChars, collected.Empty());
                collected.Add(number);
            }
        }
    }
    return result;
}

BOOL Cst_CheckValuesMadeUnavailable(HWND dialog, WORD changedControl, BOOL printerSheet, WCHAR* warningText)
{
    // The printer's own settings (its installed units) are what the document settings are judged
    // by, never the other way round.
    if (printerSheet || changedControl == 0 || changedControl == 1539) return FALSE;
    const ConstraintRule* rules = Cst_Rules();
    FeatureControlRow* table = Cst_ControlTable();
    const int changedRow = Cst_FindChangedRow(dialog, changedControl);
    if (!rules || !table || changedRow == 0xFFFF || Cst_State().deviceOptionId >= 0) return FALSE;
    const RuleGroup* group = Cst_RuleGroup(kRuleAvailability);
    Collected collected;
    for (int r = group->firstRule; r < group->firstRule + group->ruleCount && r < Cst_RuleCount(); ++r) {
        const ConstraintRule& rule = rules[r];
        const int target = Cst_RuleTargetRow(printerSheet, r);
        // The changed row itself belongs to Cst_CheckAvailabilityRules; here only the other
        // settings are judged.
        if (target < 0 || target == changedRow) continue;
        const FeatureControlRow& row = table[target];
        if (!row.value || !row.items || row.kind == kKindPerPageColumn || Cst_IsFixedFeature(row.feature)) continue;
        const LONG index = ValueIndex(rule, row);
        if (index == kOptionNone || index == kOptionUnknown || index == kOptionDefaultPaper) continue;
        const LONG value = Cst_OptionValueOf(row, index);
        const LONG current = CurrentValue(row);
        if (value != current && !Cst_IsCustomPaperPair(target, current, value)) continue;
        // Marked before this change: the value was unavailable already, not through this change.
        const BYTE* item = Cst_ItemAt(row.items, index);
        // This relies on the marks still being those from before the change. If they were
        // recomputed first, a value made unavailable by this change would look as if it had been
        // so already.
        if (!item || Cst_ItemMark(item) != 0) continue;
        int truth = 0;
        // The field already holds the new value, and the change is passed as involved, so the rule
        // is judged in relation to the changed control.
        if (Cst_EvalRuleConditions(dialog, changedControl, r, rule.conditionCount, TRUE, nullptr, &truth) !=
                kEvalDone ||
            !truth)
            continue;
        for (int a = 0; a < rule.actionCount; ++a) {
            const LONG number = rule.actions[a].value;
            if (rule.actions[a].code != kActionUnavailable || collected.Has(number)) continue;
            AppendMessage(MessageTable::Constraint, number, warningText, kConstraintTextChars, collected.Empty());
            collected.Add(number);
        }
    }
    // The answer follows the collected messages, so a rule that holds but has no
    // kActionUnavailable action refuses nothing.
    return collected.Empty() ? FALSE : TRUE;
}

// Shows the prepared warning when the option just chosen is marked unavailable. Returns 0xFFFF
// when there is no table or changed row, 0 when there is nothing to warn about, and 101 after the
// box was shown.
int Cst_WarnUnavailableOption(HWND dialog, WORD changedControl, int rowIndex, LONG optionIndex, WCHAR* warningText)
{
    FeatureControlRow* table = Cst_ControlTable();
    const int changedRow = Cst_FindChangedRow(dialog, changedControl);
    if (!table || changedRow == 0xFFFF) return 0xFFFF;
    if (rowIndex != changedRow) return 0;
    const FeatureControlRow& row = table[rowIndex];
    const BYTE* item = Cst_ItemAt(row.items, optionIndex);
    if (!item || Cst_ItemMark(item) != 1) return 0;
    const LONG value = Cst_ItemId(item);
    const LONG current = CurrentValue(row);
    // The mark belongs to one option of the list, so the box is shown only if the row really holds
    // that option or its custom paper counterpart.
    if (current != value && !Cst_IsCustomPaperPair(rowIndex, current, value)) return 0;
    ShowBox(warningText, MessageTable::Constraint, MB_OK | MB_ICONWARNING);
    return 101;
}

void Cst_ApplyFixedSettings(HWND dialog)
{
    const FixSettingList* fixed = Cst_State().fixedSettings;
    FeatureControlRow* table = Cst_ControlTable();
    if (!fixed || !table) return;
    // The stored count is limited to the size of the entry array, so a larger count cannot lead
    // past its end.
    const int count = fixed->count < kFixSettingEntries ? fixed->count : kFixSettingEntries;
    for (int e = 0; e < count; ++e) {
        const FixSettingEntry& entry = fixed->entry[e];
        WCHAR option[kFeatureChars] = {};
        // Copies at most 31 characters and leaves the last zero in place as terminator. The cast
        // keeps characters above 127 from being sign-extended when they are widened.
        for (int i = 0; i < kFeatureChars - 1 && entry.value[i]; ++i)
            option[i] = static_cast<unsigned char>(entry.value[i]);
        // The table ends at the row with an empty feature name. The search goes on after a match,
        // so every row of that feature gets the fixed value.
        for (int i = 0; table[i].feature[0]; ++i) {
            FeatureControlRow& row = table[i];
            if (!Cst_SameFeatureI(row.feature, entry.key)) continue;
            if (!option[0] || !row.items) continue;
            const LONG index = Cst_OptionIndexOf(option, row);
            if (index == kOptionUnknown || index == kOptionDefaultPaper) continue;
            const LONG value = Cst_OptionValueOf(row, index);
            // Rows that already hold the fixed value are not applied again, which spares their
            // controls a needless update.
            if (!row.value || value == CurrentValue(row)) continue;
            row.pendingValue = value;
            int fired = 0;
            Cst_ApplyPendingValue(dialog, i, &fired);
        }
    }
}
