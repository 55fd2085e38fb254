// DoConstraints and the evaluation pass: bind the rows to the sheet's settings, refuse changes
// the rules forbid, ask before consequential changes and make them, then recompute locks,
// unavailable marks, stop icons and hints for the dialog.
#include "cst/cst_pass.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cst/cst_conditions.h"
#include "cst/cst_corrections.h"
#include "cst/cst_display.h"
#include "cst/cst_engine.h"
#include "cst/cst_notes.h"
#include "cst/cst_perpage.h"
#include "cst/cst_stop_texts.h"
#include "cst/cst_tables.h"
#include "cst/cst_value_binding.h"
#include "cst/cst_warnings.h"
#include "cst/cst_work_area.h"
#include "devmode/devmode_ops.h"
#include "printer_facts.h"
#include "proc/proc_context.h"
#include "proc/proc_mytab_record.h"
#include "proc/proc_rights.h"
#include "proc/proc_state.h"
#include "sheet_context.h"

namespace {

constexpr WORD kPerPageValueControl = 1610;
constexpr WORD kPerPageEntryList = 1539;
constexpr WORD kPerPageSwitch = 1159;
constexpr WORD kPrinterSheetKind = 0x0100;

// Scratch of one pass, taken before anything is changed.
struct Scratch {
    std::vector<WCHAR> warning, question;
    std::vector<int> fired, pairRow, pairOption, pairMarked;

    bool Take(int rules)
    {
        try {
            warning.assign(kConstraintTextChars, 0);
            question.assign(kConstraintTextChars, 0);
            const size_t n = rules > 0 ? static_cast<size_t>(rules) : 1;
            fired.assign(n, 0);
            pairRow.assign(n, -1);
            pairOption.assign(n, -1);
            pairMarked.assign(n, 0);
        } catch (...) {
            return false;
        }
        return true;
    }
};

const ConstraintRule& RuleAt(int r) { return Cst_Rules()[r]; }

template <typename Visit>
void ForEachRule(LONG kind, Visit visit)
{
    const RuleGroup* group = Cst_RuleGroup(kind);
    const int count = Cst_RuleCount();
    for (int r = group->firstRule; r < group->firstRule + group->ruleCount && r < count; ++r) visit(r, RuleAt(r));
}

bool IsSpecialIndex(LONG index) { return (index >= 0xFFFC && index <= 0xFFFF) || index == kOptionDefaultPaper; }

// The option index of a rule's value in a row: kOptionNone when empty, kOptionUnknown when the
// name is not one of the row's options.
LONG RuleValueIndex(const ConstraintRule& rule, const FeatureControlRow& row)
{
    return rule.value.option[0] ? Cst_OptionIndexOf(rule.value.option, row) : kOptionNone;
}

void SetControlEnabled(HWND dialog, LONG controlId, bool enable, WORD changed)
{
    HWND control = controlId > 0 ? Cst_DialogItem(dialog, controlId) : nullptr;
    if (!control) return;
    if (enable) {
        if (IsWindowVisible(control)) EnableWindow(control, TRUE);
        return;
    }
    EnableWindow(control, FALSE);
    if (controlId == changed) SetFocus(dialog);
}

// Selects the combo or list item whose item data (an option record, or a plain id) carries
// `value` as id.
bool SelectItemById(HWND dialog, const FeatureControlRow& row, LONG value, bool combo)
{
    const UINT getCount = combo ? CB_GETCOUNT : LB_GETCOUNT;
    const UINT getData = combo ? CB_GETITEMDATA : LB_GETITEMDATA;
    const UINT setSel = combo ? CB_SETCURSEL : LB_SETCURSEL;
    const LRESULT count = SendDlgItemMessageW(dialog, row.controlId, getCount, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT data = SendDlgItemMessageW(dialog, row.controlId, getData, static_cast<WPARAM>(i), 0);
        LONG id = 0;
        if (!Cst_ItemDataId(data, &id)) continue;
        if (id == value) {
            SendDlgItemMessageW(dialog, row.controlId, setSel, static_cast<WPARAM>(i), 0);
            return true;
        }
    }
    return false;
}

// The records of the 2-sided row's list map a choice (id) to its combo id and tell whether the
// combo offers it; a combo item's id is that of the record its item data points at (the Layout
// page keeps the model's list items there), or the plain id a control keeps.
void SelectDuplexItem(HWND dialog, const FeatureControlRow& row, LONG value)
{
    const LRESULT count = SendDlgItemMessageW(dialog, row.controlId, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LONG comboId = 0;
        if (!Cst_ItemDataId(SendDlgItemMessageW(dialog, row.controlId, CB_GETITEMDATA, static_cast<WPARAM>(i), 0),
                            &comboId))
            continue;
        for (int r = 0; const BYTE* record = Cst_ItemAt(row.items, r); ++r) {
            LONG mapped = 0;
            std::memcpy(&mapped, record + sizeof(OptionRecordHead), sizeof mapped);
            const BYTE enabled = record[sizeof(OptionRecordHead) + sizeof(LONG)];
            if (Cst_ItemId(record) == value && mapped == comboId && enabled)
                SendDlgItemMessageW(dialog, row.controlId, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
    }
}

void MarkCustomPapers(FeatureControlRow& row, LONG mark)
{
    for (int i = 0; BYTE* item = Cst_ItemAt(row.items, i); ++i)
        if (Cst_IsCustomPaperId(Cst_ItemId(item))) Cst_SetItemMark(item, mark);
}

void ClearItemMark(FeatureControlRow& row, const char* key)
{
    for (int i = 0; BYTE* item = Cst_ItemAt(row.items, i); ++i)
        if (Mdl_KeyEquals(Cst_ItemKey(item), key)) Cst_SetItemMark(item, 0);
}

void AddHintMessage(HintRow& hint, LONG number)
{
    auto* list = static_cast<LONG*>(GlobalLock(hint.messages));
    if (!list) return;
    bool present = false;
    for (LONG i = 0; i < hint.messageCount; ++i) present = present || list[i] == number;
    if (!present && hint.messageCount < kHintMessageLimit) list[hint.messageCount++] = number;
    GlobalUnlock(hint.messages);
}

// Option availability: a rule that holds marks its value unavailable in the target row; the
// marks of one (row, option) pair are the OR over its rules that could be evaluated.
void MarkAvailability(HWND dialog, WORD changed, BOOL printerSheet, Scratch& scratch)
{
    FeatureControlRow* table = Cst_ControlTable();
    const CstEvalState& state = Cst_State();
    ForEachRule(kRuleAvailability, [&](int r, const ConstraintRule& rule) {
        const int target = Cst_RuleTargetRow(printerSheet, r);
        if (target < 0) return;
        FeatureControlRow& row = table[target];
        const LONG index = RuleValueIndex(rule, row);
        if (IsSpecialIndex(index)) return;
        BYTE* item = Cst_ItemAt(row.items, index);
        if (!item) return;
        if (row.kind == kKindPerPageColumn)
            Cst_BindPerPageColumns(dialog, changed, table, &Ui_PerPageEditState().working);
        int truth = 0;
        if (Cst_EvalRuleConditions(dialog, changed, r, rule.conditionCount, FALSE, nullptr, &truth) != kEvalDone)
            return;
        size_t slot = 0;
        while (slot < scratch.pairRow.size() && scratch.pairRow[slot] != -1 &&
               !(scratch.pairRow[slot] == target && scratch.pairOption[slot] == index))
            ++slot;
        if (slot == scratch.pairRow.size()) return;
        scratch.pairRow[slot] = target;
        scratch.pairOption[slot] = index;
        scratch.pairMarked[slot] |= truth ? 1 : 0;
        Cst_SetItemMark(item, scratch.pairMarked[slot]);
        const RuleBinding* binding = Cst_RuleBinding(r);
        if (state.deviceOptionId < 0 && state.paperListsBuilt && binding && binding->userPaper &&
            (target == Cst_RememberedRow(RememberedRow::PaperSize) ||
             target == Cst_RememberedRow(RememberedRow::OutPaperSize)))
            MarkCustomPapers(row, scratch.pairMarked[slot]);
    });
}

void CollectHints(HWND dialog, WORD changed)
{
    const FeatureControlRow* table = Cst_ControlTable();
    ForEachRule(kRuleHint, [&](int r, const ConstraintRule& rule) {
        int evaluated = 0, truth = 0, first = -1;
        Cst_RunRuleActions(dialog, r, 0, 0, changed, &evaluated, &truth, &first);
        if (!evaluated || !truth || first < 0) return;
        for (LONG id : table[first].dialogIds) {
            if (id == 0) break;
            for (HintRow* hint = Ui_HintRows(); hint->hintId; ++hint) {
                if (hint->hintId != id) continue;
                hint->active = 1;
                for (int a = 0; a < rule.actionCount; ++a) AddHintMessage(*hint, rule.actions[a].value);
            }
        }
    });
}

void LockFixedSettings(HWND dialog, WORD changed)
{
    const FixSettingList* fixed = Cst_State().fixedSettings;
    FeatureControlRow* table = Cst_ControlTable();
    if (!fixed) return;
    const int count = fixed->count < kFixSettingEntries ? fixed->count : kFixSettingEntries;
    for (int e = 0; e < count; ++e) {
        WCHAR option[kFeatureChars] = {};
        for (int i = 0; i < kFeatureChars - 1 && fixed->entry[e].value[i]; ++i)
            option[i] = static_cast<unsigned char>(fixed->entry[e].value[i]);
        for (int i = 0; table[i].feature[0]; ++i) {
            FeatureControlRow& row = table[i];
            if (!Cst_SameFeatureI(row.feature, fixed->entry[e].key)) continue;
            LONG index = kOptionNone;
            if (option[0]) {
                index = Cst_OptionIndexOf(option, row);
                if (index == kOptionUnknown) continue;
            }
            row.locked = 1;
            Cst_EnableRowControls(dialog, i, index, changed);
        }
    }
}

// Clears the "not available" marks of the host overlay choices on models whose overlay dialog
// offers both host and device overlays: the rules do not restrict them.
void ClearHostOverlayMarks(FeatureControlRow* table)
{
    if (!Ui_Model() || Ui_Model()->Overlay_DlgType != 2) return;
    const int row = Cst_FindRowByFeature(u"Overlay_Switch");
    if (row == 0xFFFF) return;
    ClearItemMark(table[row], "Ovl_Host_Create");
    ClearItemMark(table[row], "Ovl_Host_Print");
}

// A change the user made: refused with a warning when it chose an option the rules made
// unavailable, made the option another setting holds unavailable, or a built-in warning applies
// (kConstraintWarned); 0 lets the pass go on.
int RefuseUnavailableChange(HWND dialog, WORD controlId, BOOL printerSheet, Scratch& scratch)
{
    FeatureControlRow* table = Cst_ControlTable();
    const BOOL unavailable = Cst_CheckAvailabilityRules(dialog, controlId, printerSheet, scratch.warning.data());
    const BOOL builtIn = Cst_BuildChangeWarnings(dialog, controlId, scratch.warning.data(), kConstraintTextChars, TRUE);
    if (unavailable) {
        int answer = 0;
        ForEachRule(kRuleAvailability, [&](int r, const ConstraintRule& rule) {
            if (answer == kConstraintWarned) return;
            const int target = Cst_RuleTargetRow(printerSheet, r);
            if (target < 0) return;
            const LONG index = RuleValueIndex(rule, table[target]);
            if (IsSpecialIndex(index)) return;
            answer = Cst_WarnUnavailableOption(dialog, controlId, target, index, scratch.warning.data());
        });
        if (answer == kConstraintWarned) return kConstraintWarned;
    }
    if (builtIn ||
        (!unavailable && Cst_CheckValuesMadeUnavailable(dialog, controlId, printerSheet, scratch.warning.data()))) {
        Cst_ConvertNewlineEscapes(scratch.warning.data());
        WCHAR caption[kMessageChars] = {};
        Ui_GetMessageText(MessageTable::Constraint, 0, caption, kMessageChars);
        MessageBoxW(GetActiveWindow(), scratch.warning.data(), caption, MB_OK | MB_ICONWARNING);
        return kConstraintWarned;
    }
    return 0;
}

// A value chosen for the per-page entry being edited that the per-page rules would change back (a
// tray, staple or punch whose unit the printer lacks) is refused with the rules' reasons, as a
// document setting the printer cannot take is refused: kConstraintWarned, or 0 when no rule fired.
int RefusePerPageValue(BOOL printerSheet, Scratch& scratch)
{
    FeatureControlRow* table = Cst_ControlTable();
    std::u16string text;
    std::vector<LONG> shown;
    ForEachRule(kRulePerPage, [&](int r, const ConstraintRule& rule) {
        const int target = Cst_RuleTargetRow(printerSheet, r);
        if (!scratch.fired[r] || target < 0 || table[target].kind != kKindPerPageColumn) return;
        scratch.fired[r] = 0;
        table[target].pendingValue = -1;
        for (int a = 0; a < rule.actionCount; ++a) {
            const LONG message = rule.actions[a].value;
            if (rule.actions[a].code != kActionPerPageMessage ||
                std::find(shown.begin(), shown.end(), message) != shown.end())
                continue;
            shown.push_back(message);
            WCHAR line[kMessageChars] = {};
            Ui_GetMessageText(MessageTable::Change, message, line, kMessageChars);
            text += (text.empty() ? u"" : u"\n") + std::u16string(line);
        }
    });
    if (shown.empty()) return 0;
    std::vector<WCHAR> warning(text.begin(), text.end());
    warning.push_back(0);
    Cst_ConvertNewlineEscapes(warning.data());
    WCHAR caption[kMessageChars] = {};
    Ui_GetMessageText(MessageTable::Constraint, 0, caption, kMessageChars);
    MessageBoxW(GetActiveWindow(), warning.data(), caption, MB_OK | MB_ICONWARNING);
    return kConstraintWarned;
}

// Leaving an edited per-page entry that the checks corrected: the user keeps the correction
// (kConstraintEntryYes, the pending values stored) or not (kConstraintEntryNo); `result` else.
int SettleLeftPerPageEntry(HWND dialog, WORD controlId, BOOL printerSheet, int result)
{
    if (printerSheet || controlId != kPerPageEntryList || !Cst_DialogHas(dialog, kPerPageEntryList)) return result;
    FeatureControlRow* table = Cst_ControlTable();
    PerPageEditState& edit = Ui_PerPageEditState();
    const InterSheetList* list = Cst_PerPageList(true, edit.listShown);
    const int entry = edit.editedEntry - 1;
    if (!(list && list->pages && list->pageCount > 0 && entry >= 0 && entry < list->pageCount &&
          Cst_EntryMark(&list->pages[entry], kEntryConflictMark) && edit.entryCorrected))
        return result;
    if (!Cst_AskPerPageEntryChange()) return kConstraintEntryNo;
    ForEachRule(kRulePerPage, [&](int r, const ConstraintRule&) {
        const int target = Cst_RuleTargetRow(printerSheet, r);
        if (target < 0) return;
        FeatureControlRow& row = table[target];
        if (row.kind == kKindPerPageColumn || row.pendingValue == -1) return;
        Cst_StoreValue(row, row.value, row.pendingValue);
        row.pendingValue = -1;
    });
    return kConstraintEntryYes;
}

// The user answered No to the change question: nothing the rules would force is kept.
void DropForcedChanges(WORD controlId)
{
    FeatureControlRow* table = Cst_ControlTable();
    for (RememberedRow which : {RememberedRow::StapleOp, RememberedRow::HolePunchOp})
        if (const int row = Cst_RememberedRow(which)) table[row].pendingValue = -1;
    if (controlId != kPerPageSwitch) return;
    const int row = Cst_FindRowByFeature(u"PerPageSetting_op");
    if (row == 0xFFFF || !table[row].value) return;
    const LONG current = Cst_LoadValue(table[row].value, table[row].widthCode);
    for (int i = 0; BYTE* item = Cst_ItemAt(table[row].items, i); ++i)
        if (Cst_ItemId(item) == current) Cst_SetItemMark(item, 0);
}

// The values of the restriction and per-page rules that fired are stored (a per-page column takes
// its value in the edited entry's working copy and in the list shown).
void ApplyFiredRules(HWND dialog, WORD controlId, BOOL printerSheet, Scratch& scratch)
{
    FeatureControlRow* table = Cst_ControlTable();
    for (LONG kind : {kRuleRestriction, kRulePerPage}) {
        ForEachRule(kind, [&](int r, const ConstraintRule& rule) {
            const int target = Cst_RuleTargetRow(printerSheet, r);
            if (target < 0) return;
            FeatureControlRow& row = table[target];
            if (row.kind == kKindPerPageColumn) {
                PerPageEditState& edit = Ui_PerPageEditState();
                if (scratch.fired[r] && row.pendingValue != -1 && controlId == kPerPageValueControl &&
                    Cst_DialogHas(dialog, kPerPageEntryList)) {
                    LONG width = 0;
                    BOOL found = FALSE;
                    if (void* field = Cst_PerPageColumnField(dialog, row, &edit.working, &width, &found); found) {
                        FeatureControlRow column = row;
                        column.widthCode = width;
                        Cst_StoreValue(column, field, row.pendingValue);
                        InterSheetList* list = Cst_PerPageList(true, edit.listShown);
                        const int entry = edit.editedEntry - 1;
                        if (list && list->pages && entry >= 0 && entry < list->pageCount)
                            std::memcpy(&list->pages[entry], &edit.working, sizeof(ISPerPage));
                    }
                }
                row.pendingValue = -1;
                scratch.fired[r] = 0;
                return;
            }
            const LONG index = RuleValueIndex(rule, row);
            if (index == kOptionUnknown || scratch.fired[r] != 1) return;
            const LONG before = row.value ? Cst_LoadValue(row.value, row.widthCode) : 0;
            Cst_ApplyPendingValue(dialog, target, &scratch.fired[r]);
            // A change no person made (the sheet opened on settings the rules do not allow) is noted.
            if (controlId == 0 && row.value && Cst_LoadValue(row.value, row.widthCode) != before)
                Cst_NoteForcedChange(row, r);
        });
    }
}

// What the dialog shows of the rules after the pass: locks, the rules' lock actions, unavailable
// marks, hints, built-in warnings, fixed settings and the stop icons with their tips.
void ShowRulesState(HWND dialog, WORD controlId, BOOL printerSheet, Scratch& scratch)
{
    const FeatureControlRow* table = Cst_ControlTable();
    Cst_UpdateLocksAndStopIcons(dialog, printerSheet);
    for (HintRow* hint = Ui_HintRows(); hint->hintId; ++hint) {
        hint->active = 0;
        hint->messageCount = 0;
    }
    for (LONG kind : {kRuleRestriction, kRulePerPage}) {
        if (kind == kRulePerPage && printerSheet) break;
        ForEachRule(kind, [&](int r, const ConstraintRule& rule) {
            const int target = Cst_RuleTargetRow(printerSheet, r);
            if (target < 0 || !Cst_DialogHas(dialog, table[target].controlId)) return;
            const LONG index = RuleValueIndex(rule, table[target]);
            if (index == kOptionUnknown) return;
            Cst_RunRuleActions(dialog, r, target, index, controlId, nullptr, nullptr, nullptr);
        });
    }
    MarkAvailability(dialog, controlId, printerSheet, scratch);
    CollectHints(dialog, controlId);
    Cst_BuildChangeWarnings(dialog, controlId, nullptr, 0, FALSE);
    LockFixedSettings(dialog, controlId);
    Cst_BuildStopIconTips(dialog, controlId, printerSheet, Cst_StopIcons());
    // Each icon is moved, enabled and painted (or hidden) here: a page whose own procedure
    // draws no icon at WM_DRAWITEM shows the pass's answer all the same. Inside My Tab each icon
    // takes the place of the panel's copy.
    for (const StopIconEntry* icon = Cst_StopIcons(); icon->controlId; ++icon)
        if (Cst_DialogItem(dialog, icon->controlId))
            Cst_ReqDrawStopInfoIcon(dialog, icon->controlId, nullptr, Cst_StopIcons());
    Cst_HandStopIconTips(dialog, Cst_StopIcons());
    InvalidateRect(dialog, nullptr, FALSE);
}

// One pass over the rules for a change of `controlId` (0: the whole dialog):
//   1. a change to an unavailable option, or one a built-in warning refuses, is refused;
//      without a change the fixed settings are applied and the layout marks cleared;
//   2. leaving a corrected per-page entry asks whether the correction is kept;
//   3. the restriction rules and the change questions are evaluated and, for a change, the user
//      is asked once before anything is forced; No leaves the settings as they were;
//   4. the fired rules' values, the corrections asked about and the silent corrections are
//      stored, and the per-page lists are checked again;
//   5. the dialog is brought up to date with the rules' answer.
int RunPass(HWND dialog, WORD controlId, BOOL printerSheet, BOOL changed, BOOL displayConstMsg, Scratch& scratch)
{
    CstEvalState& state = Cst_State();
    if (controlId != kPerPageValueControl && controlId != kPerPageEntryList) state.selectedColumn = -2;
    ClearHostOverlayMarks(Cst_ControlTable());

    if (changed) {
        if (const int refused = RefuseUnavailableChange(dialog, controlId, printerSheet, scratch)) return refused;
    } else {
        Cst_ApplyFixedSettings(dialog);
        Cst_CorrectUnavailableValues(dialog, printerSheet);
        Cst_ClearLayoutOptionMarks(dialog, controlId);
    }

    const int result = SettleLeftPerPageEntry(dialog, controlId, printerSheet, kConstraintAccepted);
    if (result == kConstraintEntryNo) return result;

    const BOOL needsQuestion =
        Cst_EvalRestrictionRules(dialog, controlId, printerSheet, scratch.fired.data(), scratch.question.data(),
                                 kConstraintTextChars, displayConstMsg, changed);
    if (changed && controlId == kPerPageValueControl && Cst_DialogHas(dialog, kPerPageEntryList))
        if (const int refused = RefusePerPageValue(printerSheet, scratch)) return refused;
    std::vector<Correction> corrections;
    BOOL hasCorrections = FALSE;
    BOOL needsQuestion2 = FALSE;
    if (Cst_HasChangeQuestions(dialog, controlId))
        needsQuestion2 = Cst_BuildChangeQuestions(dialog, controlId, corrections, scratch.question.data(),
                                                  kConstraintTextChars, displayConstMsg, &hasCorrections);
    if (changed && (needsQuestion || needsQuestion2) && !Cst_AskChangeQuestion(dialog, scratch.question.data())) {
        DropForcedChanges(controlId);
        return kConstraintQuestionNo;
    }

    ApplyFiredRules(dialog, controlId, printerSheet, scratch);
    if (hasCorrections) Cst_ApplyCorrections(dialog, controlId, corrections);
    std::vector<Correction> silent;
    BOOL hasSilent = FALSE;
    Cst_BuildSilentCorrections(dialog, controlId, silent, &hasSilent);
    if (hasSilent) Cst_ApplyCorrections(dialog, controlId, silent);
    if (!printerSheet &&
        (changed || (state.workArea && cst_work_area::Read(state.workArea, cst_work_area::kRecheck))) &&
        Cst_CheckPerPageLists(dialog, controlId, TRUE) && changed)
        Cst_ShowPerPageAdjustedInfo();

    ShowRulesState(dialog, controlId, printerSheet, scratch);
    return result;
}

}  // namespace

bool Cst_PerPageRuleHoldsForAnEntry(HWND dialog, int r, int conditionCount)
{
    FeatureControlRow* table = Cst_ControlTable();
    auto holds = [&] {
        int truth = 0;
        return Cst_EvalRuleConditions(dialog, 0, r, conditionCount, FALSE, nullptr, &truth) == kEvalDone && truth;
    };
    if (Cst_DialogHas(dialog, kPerPageEntryList)) {
        Cst_BindPerPageColumns(dialog, 0, table, &Ui_PerPageEditState().working);
        return holds();
    }
    // Elsewhere the rule holds when it holds for an entry of the list the settings select.
    const OEMDEV* oem = Cst_State().oem;
    const int index = oem ? oem->CoverMFP.nPerPageList - 1 : -1;
    if (!Cst_PerPageListItem(index)) return false;
    InterSheetList* list = Cst_PerPageList(false, index);
    if (!list || !list->pages || list->pageCount <= 0) return false;
    bool any = false;
    const LONG pages = list->pageCount;  // a packed field: read by value
    const LONG count = pages < kMaxInterSheetPages ? pages : kMaxInterSheetPages;
    for (LONG e = 0; e < count && !any; ++e) {
        Cst_BindPerPageColumns(dialog, 0, table, &list->pages[e]);
        any = holds();
    }
    return any;
}

int Cst_RunRuleActions(HWND dialog, int r, int targetRow, LONG optionIndex, WORD changed, int* evaluated, int* truth,
                       int* firstConditionRow)
{
    const ConstraintRule& rule = RuleAt(r);
    for (int a = 0; a < rule.actionCount; ++a) {
        const LONG code = rule.actions[a].code;
        if (code == kActionLock) {
            Cst_EnableRowControls(dialog, targetRow, optionIndex, changed);
        } else if (code == kActionEvaluate) {
            int t = 0, first = -1;
            if (Cst_EvalRuleConditions(dialog, changed, r, rule.conditionCount, FALSE, &first, &t) != kEvalDone)
                return 0;
            if (evaluated) *evaluated = 1;
            if (truth) *truth = t;
            if (firstConditionRow) *firstConditionRow = first;
        }
    }
    return 1;
}

void Cst_UpdateLocksAndStopIcons(HWND dialog, BOOL printerSheet)
{
    FeatureControlRow* table = Cst_ControlTable();
    const CstEvalState& state = Cst_State();
    for (StopIconEntry* icon = Cst_StopIcons(); icon->controlId; ++icon) {
        if (!Cst_DialogHas(dialog, icon->controlId)) continue;
        icon->shown = 0;
        icon->headingFlags = 0;
        if (icon->text[0]) icon->text[0] = 0;  // a text never written is left unwritten
    }
    struct Touched {
        int row;
        LONG lock, icon;
    };
    std::vector<Touched> touched;
    const DeviceOptionEntry* option = nullptr;
    for (const DeviceOptionEntry* o = g_deviceOptionTable; state.deviceOptionId >= 0 && o && o->key[0]; ++o)
        if (o->id == state.deviceOptionId) option = o;
    for (LONG kind : {kRuleRestriction, kRulePerPage}) {
        ForEachRule(kind, [&](int r, const ConstraintRule& rule) {
            for (int a = 0; a < rule.actionCount; ++a) {
                const LONG code = rule.actions[a].code;
                if (code != kActionLock && code != kActionStopIcon) continue;
                const int target = Cst_RuleTargetRow(printerSheet, r);
                if (target < 0 || !Cst_DialogHas(dialog, table[target].controlId)) continue;
                Touched* entry = nullptr;
                for (Touched& t : touched)
                    if (t.row == target) entry = &t;
                if (!entry) {
                    touched.push_back({target, 0, 0});
                    entry = &touched.back();
                }
                // Per-page rules that test the columns of the per-page lists are settled by the
                // per-page list checks.
                bool columnCondition = false;
                for (int c = 0; c < rule.conditionCount; ++c) {
                    const int row = Cst_ConditionRow(r, c);
                    columnCondition = columnCondition || (row >= 0 && table[row].kind == kKindPerPageColumn);
                }
                const int count =
                    rule.target.option[0] && rule.conditionCount > 0 ? rule.conditionCount - 1 : rule.conditionCount;
                int truth = 0;
                if (kind == kRulePerPage && columnCondition) {
                    if (!Cst_PerPageRuleHoldsForAnEntry(dialog, r, count)) continue;
                } else if (Cst_EvalRuleConditions(dialog, 0, r, count, FALSE, nullptr, &truth) != kEvalDone || !truth) {
                    continue;
                }
                if (state.deviceOptionId >= 0 && !(option && Cst_SameFeatureI(rule.target.feature, option->key)))
                    continue;
                if (code == kActionLock) entry->lock = 1;
                else entry->icon = 1;
            }
        });
    }
    for (const Touched& t : touched) {
        table[t.row].locked = t.lock;
        for (StopIconEntry* icon = Cst_StopIcons(); icon->controlId; ++icon)
            if (icon->controlId == table[t.row].stopIconId) icon->shown = t.icon;
    }
}

void Cst_EnableRowControls(HWND dialog, int rowIndex, LONG optionIndex, WORD changed)
{
    FeatureControlRow* table = Cst_ControlTable();
    if (!table || rowIndex < 0) return;
    const FeatureControlRow& row = table[rowIndex];
    const bool enable = !row.locked;
    if (row.kind != kKindRadio) {
        SetControlEnabled(dialog, row.controlId, enable, changed);
    } else if (IsSpecialIndex(optionIndex)) {
        SetControlEnabled(dialog, row.controlId, enable, changed);
        for (int i = 0; table[i].feature[0]; ++i)
            if (i != rowIndex && table[i].kind == kKindRadio && Cst_SameFeature(table[i].feature, row.feature))
                SetControlEnabled(dialog, table[i].controlId, enable, changed);
    } else {
        const BYTE* item = Cst_ItemAt(row.items, optionIndex);
        const char* key = item ? Cst_ItemKey(item) : "";
        if (Cst_SameFeatureI(row.item, key)) {
            SetControlEnabled(dialog, row.controlId, enable, changed);
        } else {
            for (int i = 0; table[i].feature[0]; ++i)
                if (i != rowIndex && table[i].kind == kKindRadio && Cst_SameFeature(table[i].feature, row.feature) &&
                    Cst_SameFeatureI(table[i].item, key))
                    SetControlEnabled(dialog, table[i].controlId, enable, changed);
        }
    }
    for (LONG related : row.relatedControls) {
        if (related == 0) break;
        SetControlEnabled(dialog, related, enable, changed);
    }
}

BOOL Cst_ApplyPendingValue(HWND dialog, int rowIndex, int* fired)
{
    FeatureControlRow* table = Cst_ControlTable();
    if (!table || rowIndex < 0) return FALSE;
    FeatureControlRow& row = table[rowIndex];
    auto clear = [&](BOOL answer) {
        row.pendingValue = -1;
        if (fired) *fired = 0;
        return answer;
    };
    if (row.pendingValue == -1) return clear(TRUE);
    const LONG value = row.pendingValue;
    Cst_StoreValue(row, row.value, value);
    if (!Cst_DialogHas(dialog, row.controlId) || Cst_State().deviceOptionId >= 0) return clear(TRUE);
    switch (row.kind) {
    case kKindCombo:
        if (Cst_IsFeature(row, "DoubleSides")) {
            SelectDuplexItem(dialog, row, value);
            return clear(TRUE);
        }
        [[fallthrough]];
    case kKindList: SelectItemById(dialog, row, value, row.kind == kKindCombo); return clear(TRUE);
    case kKindRadio:
        for (int i = 0; BYTE* item = Cst_ItemAt(row.items, i); ++i)
            for (int j = 0; table[j].feature[0]; ++j)
                if (table[j].kind == kKindRadio && Cst_SameFeature(table[j].feature, row.feature) &&
                    Cst_SameFeatureI(table[j].item, Cst_ItemKey(item)))
                    CheckDlgButton(dialog, table[j].controlId, Cst_ItemId(item) == value ? BST_CHECKED : BST_UNCHECKED);
        return clear(TRUE);
    case kKindNumber:
        if (BYTE* area = Cst_State().workArea)
            cst_work_area::Write(area, cst_work_area::kFlags,
                                 cst_work_area::Read(area, cst_work_area::kFlags) | cst_work_area::kFlagNumberWritten);
        if (!Cst_IsFeature(row, "Paper_Width") && !Cst_IsFeature(row, "Paper_Length"))
            SetDlgItemInt(dialog, row.controlId, static_cast<UINT>(value), TRUE);
        return clear(TRUE);
    case kKindCheck: CheckDlgButton(dialog, row.controlId, static_cast<UINT>(value)); return clear(TRUE);
    default: return clear(FALSE);
    }
}

int DoConstraints(int syncOnly, HWND dialog, HWND, WORD controlId, int deviceOptionId)
{
    Ui_EnsureAttachComplete();
    // The call works on the engine of the dialog's sheet.
    CstSheetScope sheetEngine(dialog);
    CstEvalState& state = Cst_State();
    state.paperListsBuilt = 0;
    state.deviceOptionId = deviceOptionId < 0 ? -1 : deviceOptionId;
    FeatureControlRow* table = Cst_ControlTable();
    PageContext* context = dialog ? reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)) : nullptr;
    if (!context || !table) return kConstraintNothing;
    Scratch scratch;
    if (!scratch.Take(Cst_RuleCount())) return kConstraintNothing;
    OEMDEV* oem = Mdl_GetOEMDev(context);
    DevOption* devOption = Mdl_GetDevOption(context);
    BYTE* workArea = Mdl_GetPageWorkArea(context);
    state.context = context;
    state.oem = oem;
    state.devOption = devOption;
    state.workArea = workArea;
    if (workArea) state.paperListsBuilt = cst_work_area::Read(workArea, cst_work_area::kPaperListsBuilt);
    Cst_BindValues(dialog, controlId, table, oem, devOption, workArea);
    if (controlId == kPerPageValueControl)
        Cst_BindPerPageColumns(dialog, controlId, table, &Ui_PerPageEditState().working);
    const BOOL displayConstMsg = devOption && devOption->DisplayConstMsg ? TRUE : FALSE;
    const auto* sheetBytes = reinterpret_cast<const BYTE*>(context->lParam);
    WORD kind = 0;
    if (sheetBytes) std::memcpy(&kind, sheetBytes, sizeof kind);
    const BOOL printerSheet = kind == kPrinterSheetKind;
    state.fixedSettings = nullptr;
    if (workArea) {
        FixSettingList& fixed = Cst_Engine().fixedCopy;
        std::memcpy(&fixed, workArea + cst_work_area::kFixSettings, sizeof fixed);
        state.fixedSettings = &fixed;
    }
    if (syncOnly) return kConstraintNothing;
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    WCHAR printerName[MAX_PATH] = {};
    state.canAdminister =
        printer && Mdl_GetPrinterName(printer, printerName, MAX_PATH) ? Ui_CanAdministerPrinter(printerName) : FALSE;
    state.rawOnly = Mdl_IsPrinterRawOnly(printer);
    state.nt6 = Mdl_IsNT6OrLater();
    state.connection = Mdl_IsPrinterConnection(printer);
    state.mono = printer ? Mdl_IsMonoDriver(printer, nullptr) : FALSE;
    state.contextRecorded = TRUE;
    state.driverSheet = TRUE;
    if (controlId != 0) InvalidateRect(dialog, nullptr, FALSE);
    Cst_TakeDialogControls(dialog);
    const int result = RunPass(dialog, controlId, printerSheet, controlId != 0, displayConstMsg, scratch);
    Cst_TakeDialogControls(nullptr);
    return result;
}
