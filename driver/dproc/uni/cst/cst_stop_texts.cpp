// Stop-icon texts: rule messages under their heading, and the built-in icons.
#include "cst/cst_stop_texts.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "cst/cst_conditions.h"
#include "cst/cst_control_table.h"
#include "cst/cst_pass.h"
#include "cst/cst_display.h"
#include "cst/cst_rule_binding.h"
#include "model/model_items.h"
#include "model/model_record.h"
#include "model/sheet_helpers.h"
#include "oemdev.h"
#include "proc/proc_pending_steps.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "text_format.h"
#include "ui/ui_hooks.h"
#include "win/wstr.h"

namespace {

// The message numbers already in each icon's text, by the icon's place in the table.
LONG g_numbers[kStopIconCount][kStopIconMessageLimit];
int g_numberCount[kStopIconCount];

std::u16string ToolText(int number)
{
    WCHAR text[kMessageChars];
    Ui_GetMessageText(MessageTable::ToolTip, number, text, kMessageChars);
    return std::u16string(wstr::View(text));
}

ComboItemTip* ComboTipFor(LONG controlId, LONG itemValue)
{
    for (ComboItemTip* tip = Ui_ComboItemTips(); tip; tip = tip->next)
        if (tip->controlId == controlId && tip->itemValue == itemValue) return tip;
    auto* tip = static_cast<ComboItemTip*>(std::calloc(1, sizeof(ComboItemTip)));
    if (!tip) return nullptr;  // skipped without memory
    tip->controlId = controlId;
    tip->itemValue = itemValue;
    tip->text = tip->buffer;
    tip->next = Ui_ComboItemTips();
    Ui_ComboItemTips() = tip;
    return tip;
}

bool SameKey(const char* key, const WCHAR* option)
{
    size_t i = 0;
    for (; i < 32 && key[i] && option[i]; ++i)
        if (static_cast<WCHAR>(static_cast<unsigned char>(key[i])) != option[i]) return false;
    return i == 32 || (!key[i] && !option[i]);
}

// An availability rule that holds gives its message to the unavailable items of its own option.
void AddComboItemTips(const ConstraintRule& rule, FeatureControlRow& row, LONG number)
{
    const std::u16string text = ToolText(number);
    for (int i = 0;; ++i) {
        BYTE* item = Cst_ItemAt(row.items, i);
        if (!item) break;
        if (!Cst_ItemMark(item) || !SameKey(Cst_ItemKey(item), rule.value.option)) continue;
        if (ComboItemTip* tip = ComboTipFor(row.controlId, Cst_ItemId(item)))
            Cst_AppendHintLine(tip->buffer, kComboItemTipChars - 1, text.c_str());
    }
}

// Records `number` for the icon; false when the icon's text already holds it.
bool Remember(const StopIconEntry* table, const StopIconEntry& icon, LONG number)
{
    const auto place = &icon - table;
    if (place < 0 || place >= kStopIconCount) return false;
    int& count = g_numberCount[place];
    if (count >= kStopIconMessageLimit) return true;  // past the list no test is made
    for (int i = 0; i < count; ++i)
        if (g_numbers[place][i] == number) return false;
    g_numbers[place][count++] = number;
    return true;
}

// Appends heading `number` once per icon (its bit in the heading flags), without the heading's
// own closing line break; with `breakFirst` a line break goes before it when the text is not empty.
void AddHeading(StopIconEntry& icon, int number, LONG bit, bool breakFirst)
{
    if (icon.headingFlags & bit) return;
    const std::u16string heading = ToolText(number);
    if (breakFirst && icon.text[0]) Cst_AppendHintLine(icon.text, kStopIconTextChars, u"");
    Cst_AppendHintLine(icon.text, kStopIconTextChars, heading.c_str());
    const size_t length = wstr::LengthBounded(icon.text, kStopIconTextChars);
    icon.text[length >= 2 ? length - 2 : 0] = 0;
    icon.headingFlags |= bit;
}

void Add(StopIconEntry& icon, int number)
{
    const std::u16string text = ToolText(number);
    Cst_AppendHintLine(icon.text, kStopIconTextChars, text.c_str());
}

void AddRuleText(StopIconEntry& icon, LONG number)
{
    std::u16string line;
    if (!(icon.headingFlags & kHeadingGeneral)) {
        line = ToolText(1);
        line.push_back(0);
        Cst_ConvertNewlineEscapes(line.data());
        line.pop_back();
        icon.headingFlags |= kHeadingGeneral;
    }
    line += ToolText(number);
    Cst_AppendHintLine(icon.text, kStopIconTextChars, line.c_str());
}

// The media of the document's tray is a transparency of the model's media list.
bool IsOhpMedia(const OEMDEV& oem)
{
    const SHORT media = Mdl_GetTrayMediaType(nullptr, oem.nDefaultSource, &oem);
    for (const char* key : {"OHP", "OHP2"}) {
        const OptionValueItem* item = Mdl_FindItemByKey(g_modelRecord->MediaTypeTable, key);
        if (item && item->id == media) return true;
    }
    return false;
}

}  // namespace

const ComboItemTip* Cst_ComboItemTips() { return Ui_ComboItemTips(); }

const ComboItemTip* Cst_FindComboItemTip(LONG controlId, LONG itemValue)
{
    for (const ComboItemTip* tip = Ui_ComboItemTips(); tip; tip = tip->next)
        if (tip->controlId == controlId && tip->itemValue == itemValue) return tip;
    return nullptr;
}

void Cst_FreeComboItemTips()
{
    while (Ui_ComboItemTips()) {
        ComboItemTip* next = Ui_ComboItemTips()->next;
        std::free(Ui_ComboItemTips());
        Ui_ComboItemTips() = next;
    }
}

void Cst_DestroyStopIconTips()
{
    for (StopIconEntry* icon = Cst_StopIcons(); icon->controlId; ++icon) {
        if (icon->tooltip) DestroyWindow(icon->tooltip);
        icon->tooltip = nullptr;
    }
    Cst_FreeComboItemTips();
}

int Cst_BuildStopIconTips(HWND dialog, WORD changedControl, BOOL printerSheet, StopIconEntry* table)
{
    for (int i = 0; i < kStopIconCount; ++i) g_numberCount[i] = 0;
    Cst_FreeComboItemTips();
    FeatureControlRow* rows = Cst_ControlTable();
    const ConstraintRule* rules = Cst_Rules();
    const int ruleCount = Cst_RuleCount();
    for (LONG kind : {kRuleRestriction, kRuleAvailability, kRulePerPage}) {
        const RuleGroup* group = Cst_RuleGroup(kind);
        for (int r = group ? group->firstRule : 0; group && r < group->firstRule + group->ruleCount && r < ruleCount; ++r) {
            const ConstraintRule& rule = rules[r];
            const int target = Cst_RuleTargetRow(printerSheet, r);
            if (!rows || target < 0 || !GetDlgItem(dialog, rows[target].controlId)) continue;
            // Per-page rules on the columns of the per-page lists hold when they hold for an entry.
            bool columnCondition = false;
            for (int c = 0; c < rule.conditionCount; ++c) {
                const int row = Cst_ConditionRow(r, c);
                columnCondition = columnCondition || (row >= 0 && rows[row].kind == kKindPerPageColumn);
            }
            const bool perEntry = kind == kRulePerPage && columnCondition;
            const bool lessValue = kind != kRuleAvailability && rule.target.option[0] && rule.conditionCount > 0;
            const int count = lessValue ? rule.conditionCount - 1 : rule.conditionCount;
            for (int a = 0; a < rule.actionCount; ++a) {
                if (rule.actions[a].code != kActionStopIcon) continue;
                int truth = 0;
                if (perEntry) {
                    if (!Cst_PerPageRuleHoldsForAnEntry(dialog, r, count)) break;
                } else if (Cst_EvalRuleConditions(dialog, 0, r, count, FALSE, nullptr, &truth) != kEvalDone || !truth) {
                    break;
                }
                if (kind == kRuleAvailability) {
                    AddComboItemTips(rule, rows[target], rule.actions[a].value);
                    continue;
                }
                for (StopIconEntry* icon = table; icon->controlId; ++icon) {
                    if (!icon->shown || icon->controlId != rows[target].stopIconId) continue;
                    if (!GetDlgItem(dialog, icon->controlId)) continue;
                    if (Remember(table, *icon, rule.actions[a].value)) AddRuleText(*icon, rule.actions[a].value);
                }
            }
        }
    }
    (void)changedControl;
    return Cst_SetFixedStopIcons(dialog, table);
}

int Cst_SetFixedStopIcons(HWND dialog, StopIconEntry* table)
{
    const CstEvalState& state = Cst_State();
    const OEMDEV* oem = state.oem;
    for (StopIconEntry* icon = table; icon->controlId; ++icon) {
        if (!GetDlgItem(dialog, icon->controlId)) continue;
        auto show = [&](int number) {
            icon->shown = 1;
            if (number >= 0) Add(*icon, number);
        };
        switch (icon->controlId) {
        case 1119:
            if (oem && oem->nColorMatch != 8) show(252);
            break;
        case 1154: {
            if (!oem || !g_modelRecord || !g_modelRecord->OHP_Interleave) break;
            // The cover page's interleaving check box is enabled unless the row is locked.
            const int row = Cst_FindRowByControl(1214);
            LONG enabled = row >= 0 && Cst_ControlTable()[row].locked ? 0 : 1;
            if (g_modelRecord->OHPPrint && IsOhpMedia(*oem) && !oem->bCollate && oem->nCopies >= 2) {
                show(132);
                enabled = 0;
                state.oem->bOHP = 0;  // interleaving cannot stand with uncollated copies
            }
            if (BYTE* area = state.workArea) std::memcpy(area + sheet_context::kWorkAreaOhpInterleaveEnabled, &enabled, sizeof enabled);
            break;
        }
        case 1399:
            if (!oem) break;
            show(oem->nDuplex == 1 ? 91 : oem->bBindingSame ? 90 : -1);
            break;
        case 2216: {
            // The resolution the Quality page chose, in the data's own words.
            const LONG h = g_modelRecord ? g_modelRecord->QualityResolutionH : 0;
            const LONG v = g_modelRecord ? g_modelRecord->QualityResolutionV : 0;
            const std::u16string format = ToolText(164);
            if (h <= 0 || v <= 0 || format.empty()) break;
            WCHAR text[kMessageChars];
            Txt_Format(text, kMessageChars, format.c_str(), {TextFormatArg::Number(h), TextFormatArg::Number(v)});
            icon->shown = 1;
            Cst_AppendHintLine(icon->text, kStopIconTextChars, text);
            break;
        }
        case 2262: show(303); break;
        case 2544:
            if (g_modelRecord && g_modelRecord->ImageCompression && oem && oem->nColorMode == 1) {
                icon->shown = 1;
                AddHeading(*icon, 2, kHeadingConnection, false);
                Add(*icon, 254);
            }
            break;
        case 2264: show(302); break;
        case 2563: show(Cst_IsControlLocked(2551, 2555, Cst_ControlTable()) ? 170 : 171); break;
        default: break;
        }
    }
    return 1;
}

void Cst_HandStopIconTips(HWND dialog, StopIconEntry* table)
{
    for (StopIconEntry* icon = table; icon->controlId; ++icon) {
        if (!icon->shown || !icon->text[0]) continue;
        HWND control = GetDlgItem(dialog, icon->controlId);
        HWND tooltip = control ? Cst_RecreateStopIconTooltip(dialog, icon->controlId) : nullptr;
        if (!tooltip) continue;
        RECT client{};
        GetClientRect(control, &client);
        Cst_AddTooltipText(control, tooltip, icon->text, &client);
    }
}
