// Notes of the settings a pass over the rules changed without a person's change.
#include "cst/cst_notes.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cst/cst_conditions.h"
#include "cst/cst_control_table.h"
#include "cst/cst_rule_binding.h"
#include "oemdev_table.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "rules_note.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

// The settings-key name of `field` of `record`; empty when the field lies outside the record or
// no key starts there.
std::u16string SettingKeyOf(const OEMDEV* record, const void* field)
{
    const BYTE* base = reinterpret_cast<const BYTE*>(record);
    const BYTE* at = static_cast<const BYTE*>(field);
    if (!base || !at || at < base || at >= base + sizeof(OEMDEV)) return {};
    for (const OemSettingKey& key : Oem_SettingKeys())
        if (key.offset == static_cast<size_t>(at - base)) return wstr::FromAscii(key.name);
    return {};
}

// The rule's own text: its message of the kind's table, else its stop icon's tip. Line-break
// escapes become blanks.
std::u16string ReasonOf(const ConstraintRule& rule)
{
    const LONG messageAction = rule.kind == kRuleAvailability ? kActionUnavailable : kActionPerPageMessage;
    const MessageTable messageTable = rule.kind == kRuleAvailability ? MessageTable::Constraint : MessageTable::Change;
    for (LONG wanted : {messageAction, kActionStopIcon})
        for (int a = 0; a < rule.actionCount; ++a) {
            if (rule.actions[a].code != wanted) continue;
            WCHAR text[kMessageChars] = {};
            Ui_GetMessageText(wanted == kActionStopIcon ? MessageTable::ToolTip : messageTable, rule.actions[a].value,
                              text, kMessageChars);
            std::u16string reason;
            for (size_t i = 0; text[i]; ++i) {
                const bool escape = text[i] == u'\\' && text[i + 1] == u'n';
                if (escape) ++i;
                const char16_t c = escape ? u' ' : text[i];
                if (c != u' ' || (!reason.empty() && reason.back() != u' ')) reason += c;
            }
            while (!reason.empty() && reason.back() == u' ') reason.pop_back();
            if (!reason.empty()) return reason;
        }
    return {};
}

// The device options rule `rule` asks about, separated by commas, when its conditions ask about
// nothing but device options and the value of its own target (the changed row `target`); empty
// otherwise.
std::u16string UnitsOf(int rule, const FeatureControlRow& target)
{
    const FeatureControlRow* table = Cst_ControlTable();
    const RuleBinding* binding = Cst_RuleBinding(rule);
    if (!table || !binding) return {};
    std::u16string units;
    for (int c = 0; c < binding->conditionCount; ++c) {
        const int row = Cst_ConditionRow(rule, c);
        if (row < 0) return {};
        if (&table[row] == &target) continue;
        if (!table[row].deviceOptionRow) return {};
        const std::u16string key(table[row].feature, std::char_traits<char16_t>::length(table[row].feature));
        if ((u"," + units + u",").find(u"," + key + u",") == std::u16string::npos)
            units += (units.empty() ? u"" : u",") + key;
    }
    return units;
}

// The notes written since the last Cst_TakeNotes.
std::vector<RulesNote>& KeptNotes()
{
    static std::vector<RulesNote> notes;
    return notes;
}

void Write(const RulesNote& note)
{
    constexpr size_t kKept = 64;
    std::vector<RulesNote>& kept = KeptNotes();
    if (kept.size() == kKept) kept.erase(kept.begin());
    kept.push_back(note);
    OutputDebugStringW(Rules_FormatNote(note).c_str());
}

}  // namespace

std::vector<RulesNote> Cst_TakeNotes() { return std::exchange(KeptNotes(), {}); }

void Cst_NoteForcedChange(const FeatureControlRow& row, int rule)
{
    if (rule < 0 || rule >= Cst_RuleCount()) return;
    RulesNote note;
    note.key = SettingKeyOf(Cst_State().oem, row.value);
    if (note.key.empty()) return;
    char feature[kFeatureChars] = {};
    for (int i = 0; i < kFeatureChars - 1 && row.feature[i]; ++i) feature[i] = static_cast<char>(row.feature[i]);
    note.label = Ui_SettingLabel(feature);
    // The choice beside a check box ("Staple_op") is named by its box's label.
    const size_t length = std::strlen(feature);
    if (note.label.empty() && length > 3 && std::strcmp(feature + length - 3, "_op") == 0) {
        feature[length - 3] = '\0';
        note.label = Ui_SettingLabel(feature);
    }
    note.reason = ReasonOf(Cst_Rules()[rule]);
    note.units = UnitsOf(rule, row);
    Write(note);
}

void Cst_NoteAdjustment(const OEMDEV* record, const void* field, LPCSTR labelKey, const std::u16string& reason,
                        const std::u16string& causes)
{
    RulesNote note;
    note.key = SettingKeyOf(record, field);
    if (note.key.empty()) return;
    note.label = Ui_SettingLabel(labelKey);
    note.reason = reason;
    note.causes = causes;
    Write(note);
}
