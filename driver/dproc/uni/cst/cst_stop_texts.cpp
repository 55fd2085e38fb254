// Stop-icon texts: rule messages under their heading, and the built-in icons with the settings,
// printer context and model switches each reads.
#include "cst/cst_stop_texts.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "cst/cst_conditions.h"
#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_easyset_rows.h"
#include "cst/cst_engine.h"
#include "cst/cst_perpage.h"
#include "cst/cst_rule_binding.h"
#include "cst/cst_work_area.h"
#include "controls/stamp_ids.h"
#include "devmode/paper_list.h"
#include "cst/cst_sheet_queries.h"
#include "model/device_options.h"
#include "model/model_items.h"
#include "model/model_record.h"
#include "model/model_values.h"
#include "model/sheet_helpers.h"
#include "oemdev.h"
#include "oemdev_values.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "text_format.h"
#include "proc/proc_dlmanager.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

// Copies message `number` of the tooltip table through a stack buffer into a string the caller
// owns. An empty result is how the code below recognises a message without text.
std::u16string ToolText(int number)
{
    WCHAR text[kMessageChars];
    Ui_GetMessageText(MessageTable::ToolTip, number, text, kMessageChars);
    return std::u16string(wstr::View(text));
}

// Finds the tip for this control and item value, or links a new empty one at the head of the list.
// Rules that hit the same item therefore share one tip, and their messages collect in it.
ComboItemTip* ComboTipFor(LONG controlId, LONG itemValue)
{
    for (ComboItemTip* tip = Ui_ComboItemTips(); tip; tip = tip->next)
        if (tip->controlId == controlId && tip->itemValue == itemValue) return tip;
    // The zeroed memory makes the buffer a valid empty string for the first append. It must come
    // from the C heap because Cst_FreeComboItemTips releases it with std::free.
    auto* tip = static_cast<ComboItemTip*>(std::calloc(1, sizeof(ComboItemTip)));
    if (!tip) return nullptr;  // skipped without memory
    tip->controlId = controlId;
    tip->itemValue = itemValue;
    // The text pointer refers into the same record, so a byte copy of a tip would still point at
    // the buffer of the first one.
    tip->text = tip->buffer;
    tip->next = Ui_ComboItemTips();
    Ui_ComboItemTips() = tip;
    return tip;
}

// Compares a narrow list key with a wide option name over at most 32 characters. "OHP" against
// "OHP2" stops at index 3, where just one side has ended, and gives false; 32 equal characters
// match without a terminator.
bool SameKey(const char* key, const WCHAR* option)
{
    size_t i = 0;
    // The step through unsigned char keeps a key byte above 127 from being sign-extended into a
    // different wide character.
    for (; i < 32 && key[i] && option[i]; ++i)
        if (static_cast<WCHAR>(static_cast<unsigned char>(key[i])) != option[i]) return false;
    return i == 32 || (!key[i] && !option[i]);
}

// An availability rule that holds gives its message to the unavailable items of its own option.
void AddComboItemTips(const ConstraintRule& rule, FeatureControlRow& row, LONG number)
{
    // The message is read once and then given to each matching item of the row.
    const std::u16string text = ToolText(number);
    for (int i = 0;; ++i) {
        BYTE* item = Cst_ItemAt(row.items, i);
        if (!item) break;
        // An item without a mark gets no tip even when its key matches, so the marks must be set
        // before the texts are built.
        if (!Cst_ItemMark(item) || !SameKey(Cst_ItemKey(item), rule.value.option)) continue;
        if (ComboItemTip* tip = ComboTipFor(row.controlId, Cst_ItemId(item)))
            Cst_AppendHintLine(tip->buffer, kComboItemTipChars - 1, text.c_str());
    }
}

// Records `number` for the icon; false when the icon's text already holds it.
bool Remember(const StopIconEntry* table, const StopIconEntry& icon, LONG number)
{
    CstEngine& engine = Cst_Engine();
    // The icon's position in the table selects its number list in the engine, so `icon` must be an
    // element of `table`. A position outside the table yields false, and the caller then adds no
    // text.
    const auto place = &icon - table;
    if (place < 0 || place >= kStopIconCount) return false;
    int& count = engine.stopNumberCount[place];
    if (count >= kStopIconMessageLimit) return true;  // past the list no test is made
    for (int i = 0; i < count; ++i)
        if (engine.stopNumbers[place][i] == number) return false;
    // Numbers are stored per icon: the same message can still appear at two different icons. The
    // counts start from zero again in Cst_BuildStopIconTips.
    engine.stopNumbers[place][count++] = number;
    return true;
}

// Appends heading `number` once per icon (its bit in the heading flags), without the heading's
// own closing line break; with `breakFirst` a line break goes before it when the text is not empty.
void AddHeading(StopIconEntry& icon, int number, LONG bit, bool breakFirst)
{
    if (icon.headingFlags & bit) return;
    const std::u16string heading = ToolText(number);
    // Appending an empty line is what produces the break between the earlier text and this
    // heading.
    if (breakFirst && icon.text[0]) Cst_AppendHintLine(icon.text, kStopIconTextChars, u"");
    Cst_AppendHintLine(icon.text, kStopIconTextChars, heading.c_str());
    const size_t length = wstr::LengthBounded(icon.text, kStopIconTextChars);
    // The last two characters are cut by length, so the heading has to end in a two-character line
    // break. A text of 10 characters is ended at index 8; one shorter than two characters becomes
    // empty.
    icon.text[length >= 2 ? length - 2 : 0] = 0;
    icon.headingFlags |= bit;
}

// Appends a message without a heading and leaves `shown` alone, so the caller has to set that
// itself or the text is not handed to a tooltip.
void Add(StopIconEntry& icon, int number)
{
    const std::u16string text = ToolText(number);
    Cst_AppendHintLine(icon.text, kStopIconTextChars, text.c_str());
}

// Joins the general heading and the message into one appended line for the first rule message of
// an icon; later messages are appended without the heading.
void AddRuleText(StopIconEntry& icon, LONG number)
{
    std::u16string line;
    if (!(icon.headingFlags & kHeadingGeneral)) {
        line = ToolText(1);
        // The conversion works in place on a raw character pointer, so a terminator is added for
        // it and removed afterwards. Left in, it would end the line right after the heading and
        // the message would be lost.
        line.push_back(0);
        Cst_ConvertNewlineEscapes(line.data());
        line.pop_back();
        // This is the same bit AddHeading tests for heading 1, so a built-in message added after
        // the rules does not repeat the heading.
        icon.headingFlags |= kHeadingGeneral;
    }
    line += ToolText(number);
    Cst_AppendHintLine(icon.text, kStopIconTextChars, line.c_str());
}

// The media of the document's tray is a transparency of the model's media list.
bool IsOhpMedia(const OEMDEV& oem)
{
    // Reads the media type of the document's source tray and compares it with the ids the model's
    // list gives to the two keys; a key the model lacks is passed over. The model is dereferenced
    // unchecked, so callers must make sure there is one.
    const SHORT media = Mdl_GetTrayMediaType(nullptr, oem.nDefaultSource, &oem);
    for (const char* key : {"OHP", "OHP2"}) {
        const OptionValueItem* item = Mdl_FindItemByKey(Ui_Model()->MediaTypeTable, key);
        if (item && item->id == media) return true;
    }
    return false;
}

// Each heading needs its own bit in headingFlags, distinct from kHeadingGeneral and
// kHeadingConnection as well; with a shared bit, adding one heading would suppress the other.
constexpr LONG kHeadingEmfConnection = 0x20;  // heading 6
constexpr LONG kHeadingEmfLocal = 0x40;       // heading 7
constexpr LONG kHeadingOutputMethod = 0x80;   // heading 8
constexpr LONG kHeadingSecurePrint = 0x100;   // heading 9

// Lets a caller test a message first, so that no icon or heading appears over an empty text.
bool HasText(int number) { return !ToolText(number).empty(); }

// Windows NT 5.2 with service pack 2.0, of any product type.
bool IsVersion52Sp2()
{
    OSVERSIONINFOEXW version{};
    // The size of the extended structure has to be set before the call: it tells the system to
    // fill in the service pack fields as well, which the test below needs.
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version))) return false;
    return version.dwMajorVersion == 5 && version.dwMinorVersion == 2 && version.wServicePackMajor == 2 &&
           version.wServicePackMinor == 0;
}

// The printer's spooler records the job as EMF: the model can, and the printer is set so.
bool EmfSpooling(const CstEvalState& state)
{
    // Without a model record or device options the printer counts as not spooling EMF.
    return Ui_Model() && Ui_Model()->EMFSpool && state.devOption && state.devOption->EMFSpool;
}

// A printer connection on a system before NT 6: the spooler of the server renders the job.
bool OldConnection(const CstEvalState& state) { return !state.nt6 && state.connection; }

// The spreadsheet program prints and the user keeps its jobs under the Excel job control.
bool ExcelJobControlled(const CstEvalState& state)
{
    LONG control = 0;
    // The setting lies at a byte offset in the work area and is copied out rather than read
    // through a cast pointer. Without a work area it stays 0 and the answer is false.
    if (state.workArea) std::memcpy(&control, state.workArea + sheet_context::kWorkAreaExcelJobCtrl, sizeof control);
    return control == 1 && Mdl_IsExcelHost();
}

// The N-up list offers "Booklet" but the engine marked it unavailable.
bool BookletItemMarked()
{
    FeatureControlRow* rows = Cst_ControlTable();
    if (!rows) return false;
    // More than one row of the control table may carry this feature, so the lists of all of them
    // are searched.
    for (int row : Cst_RowsOfFeature("Nup_op"))
        for (int i = 0; BYTE* item = Cst_ItemAt(rows[row].items, i); ++i)
            if (std::strcmp(Cst_ItemKey(item), "Booklet") == 0 && Cst_ItemMark(item)) return true;
    return false;
}

// A feature that has no row in the control table counts as not locked.
bool RowLocked(const WCHAR* feature)
{
    const int row = Cst_FindRowByFeature(feature);
    return row >= 0 && Cst_ControlTable()[row].locked;
}

// The message of an authentication or user-setting icon on a connection to a shared printer,
// whose server holds those settings: under the heading that names where they cannot be made
// before NT 6. On a local printer the settings are made here and take effect, and the icon stays
// away rather than call them unavailable.
void AddPlaceHeadedText(StopIconEntry& icon, const CstEvalState& state, int number)
{
    if (!HasText(number) || !state.connection) return;
    icon.shown = 1;
    // From NT 6 on the message stands alone, without the heading.
    if (!state.nt6) AddHeading(icon, 2, kHeadingConnection, false);
    Add(icon, number);
}

// The user-paper list holds as many papers as it can (nine); papers the device keeps in the
// codes 521 to 541 do not count on models that register custom papers at the device.
bool UserPaperListFull(HWND dialog)
{
    // Reads the list box itself, so entries added or deleted in the open dialog count at once. A
    // missing list or a failed count is reported as not full.
    HWND list = Cst_DialogItem(dialog, 1547);
    if (!list) return false;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (count == LB_ERR) return false;
    if (!Ui_Model() || !Ui_Model()->SetCustomPaper_Device) return count == 9;
    // Each row's item data is its paper's 68-byte record.
    int counted = 0;
    // Papers held by the device are left out of the count: 11 rows of which two have the codes 521
    // and 530 give 9, and the list is full. Rows without a record are skipped too, as there is no
    // code to read.
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (data == LB_ERR || data == 0) continue;
        const SHORT code = reinterpret_cast<const CustomPaperEntry*>(data)->paperCode;
        if (code < 521 || code > 541) ++counted;
    }
    return counted == 9;
}

// One nonzero byte anywhere in the field is enough to make this false.
bool NoEntryPaperEnabled(const OEMDEV& oem)
{
    for (BYTE bits : oem.abEntryPaperEnable)
        if (bits) return false;
    return true;
}

// The EMF spooling icon: what EMF spooling withholds, and on an old connection what the server's
// rendering withholds from secure print.
void SetEmfSpoolingIcon(StopIconEntry& icon, const CstEvalState& state)
{
    const ModelRecord* model = Ui_Model();
    if (!model || !model->EMFSpool) return;
    // Message 316 + i belongs to part i: 316 and 317 apply to every model that gets this far, 318
    // needs user authentication and 319 account track.
    const bool parts[4] = {true, true, model->UserAuthentication != 0, model->AccountTrackSetting != 0};
    size_t length = 0;
    // The lengths are added up before anything is written, so the icon and its heading stay away
    // when none of the applicable messages has text.
    for (int i = 0; i < 4; ++i)
        if (parts[i]) length += ToolText(316 + i).size();
    if (length != 0) {
        icon.shown = 1;
        // A connection on NT 6 or later matches neither branch, and its messages follow without a
        // heading.
        if (OldConnection(state)) AddHeading(icon, 6, kHeadingEmfConnection, false);
        else if (!state.connection) AddHeading(icon, 7, kHeadingEmfLocal, false);
        for (int i = 0; i < 4; ++i)
            if (parts[i] && HasText(316 + i)) Add(icon, 316 + i);
    }
    if (!OldConnection(state)) return;
    // Adds one message under its heading, with a line break before the heading because the EMF
    // messages may already stand above it. Nothing is shown when the condition fails or the
    // message is empty.
    auto part = [&](bool holds, int heading, LONG bit, int number) {
        if (!holds || !HasText(number)) return;
        icon.shown = 1;
        AddHeading(icon, heading, bit, true);
        Add(icon, number);
    };
    part(true, 9, kHeadingSecurePrint, 329);
    // The model's FixSecurePrint value decides how the printer's setting is read: 1 takes the
    // option field directly, 2 looks the value up in the device option table. The two exclude each
    // other, so at most one of 326 and 327 is added.
    part(model->FixSecurePrint == 1 && state.devOption && state.devOption->FixSecurePrint, 1, kHeadingGeneral, 326);
    part(model->FixSecurePrint == 2 && state.devOption &&
             Mdl_IsDevOptionValue(state.devOption, g_deviceOptionTable, "OpFixSecurePrint", "EnaOpFixSecurePrint"),
         1, kHeadingGeneral, 327);
}

// The overlay icon: what a connection withholds from overlays, then the forms the overlay needs.
void SetOverlayIcon(StopIconEntry& icon, const CstEvalState& state)
{
    const OEMDEV* oem = state.oem;
    // Several parts can apply at once; the heading bit makes the heading appear above the first of
    // them and not again.
    auto part = [&](int number) {
        if (!HasText(number)) return;
        icon.shown = 1;
        AddHeading(icon, 1, kHeadingGeneral, false);
        Add(icon, number);
    };
    if (state.connection) {
        if (EmfSpooling(state)) part(304);
        if (state.nt6 && oem) {
            if (oem->bWmk) part(312);
            if (oem->CoverMFP.bUsePerPageSet && Mdl_InterSheetListUsesTabPaper(state.context)) part(313);
        }
        // The empty line sets the connection messages apart from message 157 or 158 below.
        if (icon.text[0]) Cst_AppendHintLine(icon.text, kStopIconTextChars, u"");
    }
    // The forms of the model's kind; with a kind other than host (1) or device (0) forms the
    // forms count as missing.
    const LONG kind = Ui_Model() ? Ui_Model()->Overlay_DlgType : 1;
    // Missing forms are tested first, so message 158 takes precedence over the booklet message
    // 157.
    if ((kind != 0 && kind != 1) || !state.context || stamp::FormListEmpty(state.context)) {
        icon.shown = 1;
        Add(icon, 158);
    } else if (BookletsByDriver(Ui_Model()) && oem && IsBookletPrintType(oem->nDuplex)) {
        icon.shown = 1;
        Add(icon, 157);
    }
}

}  // namespace

// Returns the head pointer itself by reference, so ComboTipFor and Cst_FreeComboItemTips can
// relink the list through it.
ComboItemTip*& Ui_ComboItemTips()
{
    static ComboItemTip* head = nullptr;
    return head;
}

// Read-only access to the list for code that shows the tips. The records live until the next
// Cst_FreeComboItemTips.
const ComboItemTip* Cst_ComboItemTips() { return Ui_ComboItemTips(); }

// Looks a tip up without creating one, unlike ComboTipFor; null means that no message was recorded
// for the item.
const ComboItemTip* Cst_FindComboItemTip(LONG controlId, LONG itemValue)
{
    for (const ComboItemTip* tip = Ui_ComboItemTips(); tip; tip = tip->next)
        if (tip->controlId == controlId && tip->itemValue == itemValue) return tip;
    return nullptr;
}

// Empties the list from the head. Every tip pointer obtained earlier is invalid afterwards, and
// this also runs at the start of each Cst_BuildStopIconTips.
void Cst_FreeComboItemTips()
{
    while (Ui_ComboItemTips()) {
        // The successor is read before the record that holds it is released.
        ComboItemTip* next = Ui_ComboItemTips()->next;
        std::free(Ui_ComboItemTips());
        Ui_ComboItemTips() = next;
    }
}

// Destroys the tooltip windows and drops the list tips with them. The table ends at the entry
// whose controlId is 0. Windows lets just the thread that created a window destroy it, so this has
// to run on the dialog's thread.
void Cst_DestroyStopIconTips()
{
    for (StopIconEntry* icon = Cst_StopIcons(); icon->controlId; ++icon) {
        if (icon->tooltip) DestroyWindow(icon->tooltip);
        // Clearing the handle makes a second call harmless to a window that has since received the
        // same handle value.
        icon->tooltip = nullptr;
    }
    Cst_FreeComboItemTips();
}

namespace {

// Whether the item of id `optionId` in the row's list is the option `option` names.
bool NamesOption(const FeatureControlRow& row, LONG optionId, const WCHAR* option)
{
    // Both the id and the key have to match on the same item; this ties the numeric id of the
    // caller to the option name used in the rule.
    for (BYTE* item = Cst_ItemAt(row.items, 0); item; item = Cst_NextItem(row.items, item))
        if (Cst_ItemId(item) == optionId && SameKey(Cst_ItemKey(item), option)) return true;
    return false;
}

}  // namespace

// Collects the messages of the availability rules that make one option of a feature unavailable.
// It evaluates the rules at the time of the call and does not read the stored list tips, so it
// needs no earlier Cst_BuildStopIconTips.
std::u16string Cst_UnavailableOptionTip(HWND dialog, const char* feature, LONG optionId)
{
    std::u16string tip;
    FeatureControlRow* rows = Cst_ControlTable();
    const ConstraintRule* rules = Cst_Rules();
    const RuleGroup* group = Cst_RuleGroup(kRuleAvailability);
    // The rules of a kind lie next to each other in the rule set, so the group is walked as a
    // range, also bounded by the rule count. Without a group or a control table the tip stays
    // empty.
    for (int r = group ? group->firstRule : 0;
         rows && group && r < group->firstRule + group->ruleCount && r < Cst_RuleCount(); ++r) {
        const ConstraintRule& rule = rules[r];
        const int target = Cst_RuleTargetRow(FALSE, r);
        if (target < 0 || !Cst_IsFeature(rows[target], feature)) continue;
        int truth = 0;
        // The cheap name comparison comes first, so conditions are evaluated just for rules about
        // this very option. A rule counts when its evaluation completed and its result is true.
        if (!NamesOption(rows[target], optionId, rule.value.option) ||
            Cst_EvalRuleConditions(dialog, 0, r, rule.conditionCount, FALSE, nullptr, &truth) != kEvalDone || !truth)
            continue;
        for (int a = 0; a < rule.actionCount; ++a) {
            if (rule.actions[a].code != kActionStopIcon) continue;
            const std::u16string text = ToolText(rule.actions[a].value);
            // A message already contained in the collected text is left out, so two rules with the
            // same message give one line.
            if (text.empty() || tip.find(text) != std::u16string::npos) continue;
            if (!tip.empty()) tip += u"\r\n";
            tip += text;
        }
    }
    return tip;
}

// Builds the texts in two passes: first the messages of the rules that hold, then the built-in
// icons. Rule messages go to icons already marked as shown, so the rules must have been applied to
// the table before this call.
int Cst_BuildStopIconTips(HWND dialog, WORD changedControl, BOOL printerSheet, StopIconEntry* table)
{
    // Numbers and list tips of the previous run must go first; otherwise Remember would take this
    // run's messages for duplicates and the list tips would grow with each call.
    for (int i = 0; i < kStopIconCount; ++i) Cst_Engine().stopNumberCount[i] = 0;
    Cst_FreeComboItemTips();
    FeatureControlRow* rows = Cst_ControlTable();
    const ConstraintRule* rules = Cst_Rules();
    const int ruleCount = Cst_RuleCount();
    // The order of the kinds is also the order in which their messages appear in an icon's text.
    for (LONG kind : {kRuleRestriction, kRuleAvailability, kRulePerPage}) {
        const RuleGroup* group = Cst_RuleGroup(kind);
        for (int r = group ? group->firstRule : 0; group && r < group->firstRule + group->ruleCount && r < ruleCount;
             ++r) {
            const ConstraintRule& rule = rules[r];
            const int target = Cst_RuleTargetRow(printerSheet, r);
            // Rules whose target has no row, or whose target control is not in this dialog, have
            // no icon to explain here.
            if (!rows || target < 0 || !Cst_DialogItem(dialog, rows[target].controlId)) continue;
            // Per-page rules on the columns of the per-page lists hold when they hold for an entry.
            bool columnCondition = false;
            for (int c = 0; c < rule.conditionCount; ++c) {
                const int row = Cst_ConditionRow(r, c);
                columnCondition = columnCondition || (row >= 0 && rows[row].kind == kKindPerPageColumn);
            }
            const bool perEntry = kind == kRulePerPage && columnCondition;
            // For a restriction or per-page rule with a target option, the last condition is left
            // out of the test: three conditions are evaluated as two. Availability rules are
            // tested with all their conditions.
            const bool lessValue = kind != kRuleAvailability && rule.target.option[0] && rule.conditionCount > 0;
            const int count = lessValue ? rule.conditionCount - 1 : rule.conditionCount;
            for (int a = 0; a < rule.actionCount; ++a) {
                // Conditions are evaluated inside this loop, after the action test, so a rule
                // without a stop icon action costs no evaluation.
                if (rule.actions[a].code != kActionStopIcon) continue;
                int truth = 0;
                if (perEntry) {
                    // The result does not depend on the action, so a failed test ends the whole
                    // rule rather than this one action.
                    if (!Cst_PerPageRuleHoldsForAnEntry(dialog, r, count)) break;
                } else if (Cst_EvalRuleConditions(dialog, 0, r, count, FALSE, nullptr, &truth) != kEvalDone || !truth) {
                    break;
                }
                if (kind == kRuleAvailability) {
                    AddComboItemTips(rule, rows[target], rule.actions[a].value);
                    // Availability messages explain single list items and go no further; the icon
                    // loop below is for the other two kinds.
                    continue;
                }
                for (StopIconEntry* icon = table; icon->controlId; ++icon) {
                    // Icons are matched by the stop icon id in the target's row, not by the id of
                    // the target control.
                    if (!icon->shown || icon->controlId != rows[target].stopIconId) continue;
                    if (!Cst_DialogItem(dialog, icon->controlId)) continue;
                    // Remember comes first, so several rules with the same message number add it
                    // once to an icon.
                    if (Remember(table, *icon, rule.actions[a].value)) AddRuleText(*icon, rule.actions[a].value);
                }
            }
        }
    }
    (void)changedControl;
    // The built-in texts come last and are appended to whatever the rules have written, sharing
    // the heading flags set there.
    return Cst_SetFixedStopIcons(dialog, table);
}

namespace {

// Limits of the shared stores (printer data) and of a user's own stores.
constexpr int kSharedLimit = 30, kPrivateLimit = 20;
constexpr int kWatermarkList = 1681;
// Work-area flag bits the watermark icons test: both describe the watermark dialog's current
// entry; only 0x20 without 0x40 lets its own conditions apply.
constexpr LONG kFlagWatermarkShared = 0x20, kFlagWatermarkOwn = 0x40;

// True for flag value 0x20, false for 0x60, where the own bit is set too, and false for 0 or
// without a work area.
bool WatermarkSharedMode(const CstEvalState& state)
{
    const LONG flags = state.workArea ? cst_work_area::Read(state.workArea, cst_work_area::kFlags) : 0;
    return (flags & kFlagWatermarkShared) && !(flags & kFlagWatermarkOwn);
}

// The watermark selected in the dialog's list; null without a selection.
const WatermarkInfo* SelectedWatermark(HWND dialog)
{
    HWND list = Cst_DialogItem(dialog, kWatermarkList);
    const LRESULT selected = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    // LB_ERR is negative, so this one test covers both a missing list and a list without a
    // selection.
    return selected < 0 ? nullptr : Wm_ListItem(dialog, static_cast<LONG>(selected), nullptr);
}

// The icons of the Easy Set and watermark dialogs: why a set or a watermark cannot be shared,
// kept private, imported or edited. "The right" is the right to administer the printer.
void SetStoreStopIcon(HWND dialog, StopIconEntry& icon, const CstEvalState& state)
{
    auto add = [&](int number) { Add(icon, number); };
    const bool right = state.canAdminister != FALSE;
    switch (icon.controlId) {
    case 1927: {
        const EasySetRecord* set = Cst_SelectedEasySet(dialog);
        if (!set) break;
        int shared = 0, own = 0;
        Cst_CountEasySetRows(dialog, &shared, &own);
        // The icon is shown as soon as a set is selected, even when no message below applies;
        // Cst_HandStopIconTips then creates no tooltip for it.
        icon.shown = 1;
        if (right) {
            // Each set is tested against the store of the other kind: a private one against 30
            // shared sets, a shared one against 20 private sets. The Default set gets no message.
            if (set->isPrivate && shared >= kSharedLimit) add(22);
            else if (!set->isPrivate && !set->isDefault && own >= kPrivateLimit) add(21);
        } else if (set->isPrivate) {
            add(20);
        }
        break;
    }
    case 1929: {
        int own = 0;
        Cst_CountEasySetRows(dialog, nullptr, &own);
        if (Cst_SelectedEasySet(dialog) && own >= kPrivateLimit) {
            icon.shown = 1;
            add(4);
        }
        break;
    }
    // Counts come from the sheet's own Easy Set list here, not from the dialog's rows. One message
    // is given at most: the missing right first, then a full shared store, then a full private
    // one.
    case 1995: {
        int shared = 0, own = 0;
        Es_CountSets(Es_SheetList(state.context), &shared, &own);
        icon.shown = 1;
        if (!right) add(20);
        else if (shared >= kSharedLimit) add(22);
        else if (own >= kPrivateLimit) add(21);
        break;
    }
    case 2217:
        icon.shown = 1;
        if (right) {
            // With the right, both stores must be full before the message applies: 30 shared and
            // 19 private watermarks give none. Without it the private store alone decides.
            if (Wm_CountSharedItems(dialog) >= kSharedLimit && Wm_CountPrivateItems(dialog) >= kPrivateLimit) add(182);
        } else if (Wm_CountPrivateItems(dialog) >= kPrivateLimit) {
            add(183);
        }
        break;
    case 2218: {
        const WatermarkInfo* selected = SelectedWatermark(dialog);
        if (!selected) break;
        // An entry with a key gets message 185 whatever the user's right is. Message 184 is for an
        // entry without one, in shared mode and without the right.
        if (!right && WatermarkSharedMode(state) && !selected->szKey[0]) {
            icon.shown = 1;
            add(184);
        } else if (selected->szKey[0]) {
            icon.shown = 1;
            add(185);
        }
        break;
    }
    case 2219: {
        if (!right) {
            icon.shown = 1;
            add(20);
            break;
        }
        if (!SelectedWatermark(dialog)) break;
        icon.shown = 1;
        LONG shared = 0;
        // The entry tested here is the one at the position stored in the document settings, which
        // is not read from the list's selection. `shared` is filled by the same call and stays 0
        // when the call is not made.
        const WatermarkInfo* current =
            state.oem ? Wm_ListItem(dialog, static_cast<LONG>(state.oem->wWmkListPos), &shared) : nullptr;
        // In shared mode a printer-wide entry with a key gives 186, ahead of the private limit. In
        // every other case the limit of the shared store is tested.
        if (WatermarkSharedMode(state) && current && shared) {
            if (current->szKey[0]) add(186);
            else if (Wm_CountPrivateItems(dialog) >= kPrivateLimit) add(21);
        } else if (Wm_CountSharedItems(dialog) >= kSharedLimit) {
            add(22);
        }
        break;
    }
    case 2547: {
        const WatermarkInfo* selected = SelectedWatermark(dialog);
        if (!right && WatermarkSharedMode(state) && selected && !selected->szKey[0]) {
            icon.shown = 1;
            add(151);
        }
        break;
    }
    default: break;
    }
}

// The built-in icons whose conditions read the printer, the host and the model's switches.
void SetMoreFixedStopIcon(HWND dialog, StopIconEntry& icon, const CstEvalState& state)
{
    // Handles the icons that Cst_SetFixedStopIcons leaves to its default branch. Without a model
    // record or document settings nothing is changed, so the cases below may use both freely.
    const ModelRecord* model = Ui_Model();
    const OEMDEV* oem = state.oem;
    if (!model || !oem) return;
    // A negative number shows the icon without adding text.
    auto show = [&](int number) {
        icon.shown = 1;
        if (number >= 0) Add(icon, number);
    };
    const bool booklet = IsBookletPrintType(oem->nDuplex);
    switch (icon.controlId) {
    case 1108:
        if (model->PaperSourceTraySetting && oem->nDefaultSource != kAutoTrayId) show(42);
        break;
    case 1140:
        if (OldConnection(state) && EmfSpooling(state) && HasText(315)) {
            icon.shown = 1;
            // This heading asks for a line break before it, because rule messages may already
            // stand in the icon.
            AddHeading(icon, 8, kHeadingOutputMethod, true);
            Add(icon, 315);
        }
        break;
    case 1153:
        // Once the engine has marked the Booklet item as unavailable this message is withheld;
        // otherwise it needs booklet printing with both covers switched on.
        if (model->BCoverPrint && !BookletItemMarked() && booklet && oem->bFrontCover && oem->bBackCover) show(131);
        break;
    case 1192:
        if (model->PrinterOverlay_DLMgr && model->Overlay_DlgType != 1 && model->Overlay_DlgType != 2 &&
            !IsInstalledDLManager())
            show(205);
        break;
    case 1219: SetOverlayIcon(icon, state); break;
    case 1297:
        if (!RowLocked(u"Resolution") && ExcelJobControlled(state)) show(253);
        break;
    // One-sided or two-sided state comes first: nDuplex 1 gives 101 even when the automatic back
    // shift is on. With neither, the icon is shown without text.
    case 1425: show(oem->nDuplex == 1 ? 101 : oem->bImgShiftBackAuto ? 100 : -1); break;
    case 1530:
        if (!IsInstalledDLManager()) show(205);
        break;
    case 1548:
        if (UserPaperListFull(dialog)) show(292);
        break;
    case 2214:
        if (OldConnection(state) && EmfSpooling(state)) {
            icon.shown = 1;
            AddHeading(icon, 1, kHeadingGeneral, false);
            Add(icon, 304);
        }
        break;
    case 2220:
        if (Mdl_FindItemByKey(model->SelectColorTable, "2Color") && !Is(oem->nColorMode, ColorSelection::TwoColor))
            show(250);
        break;
    case 2221:
        if (oem->ColorAdjustMFP.nMatchSettings == 1 && oem->ColorAdjustMFP.nMatchType == 0) show(270);
        break;
    case 2222:
        // Needs both the option at 0 and an empty device address; a missing work area counts as an
        // empty address.
        if (state.devOption && state.devOption->Veltrisco == 0 &&
            (!state.workArea || state.workArea[sheet_context::kWorkAreaDeviceAddress] == 0))
            show(282);
        break;
    case 2223:
    case 2224:
        // Both icons share one condition and differ in the message alone: 73 for 2223, 74 for
        // 2224.
        if (!BookletItemMarked() && booklet && BookletsByDriver(model)) show(icon.controlId == 2223 ? 73 : 74);
        break;
    case 2260:
        if (ExcelJobControlled(state)) show(41);
        break;
    case 2501:
        // The state of the live control 1218 is read, so the control must have been enabled or
        // disabled before the texts are built.
        if (model->EmailNotify && IsWindowEnabled(Cst_DialogItem(dialog, 1218))) show(301);
        break;
    case 2502:
        if (Mdl_IsAuthOptionSelected(dialog)) AddPlaceHeadedText(icon, state, 315);
        break;
    case 2503: SetEmfSpoolingIcon(icon, state); break;
    case 2504: {
        const DevOption* options = state.devOption;
        // Any one of three user authentication values, or account track being enabled, is enough.
        const bool authentication =
            options &&
            (Mdl_IsDevOptionValue(options, g_deviceOptionTable, "DevUserAuthentication", "DevUserAuthentic_Engin") ||
             Mdl_IsDevOptionValue(options, g_deviceOptionTable, "DevUserAuthentication",
                                  "DevUserAuthentic_GeneralSV") ||
             Mdl_IsDevOptionValue(options, g_deviceOptionTable, "DevUserAuthentication", "DevUserAuthentic_InterSV") ||
             Mdl_IsDevOptionValue(options, g_deviceOptionTable, "DevAccountTrack", "DevAccountTrack_Ena"));
        if (OldConnection(state) && EmfSpooling(state) && authentication && HasText(315)) {
            icon.shown = 1;
            AddHeading(icon, 2, kHeadingConnection, false);
            Add(icon, 315);
        }
        break;
    }
    case 2532:
        if (!state.nt6 && IsVersion52Sp2() && model->PerPageSetting && model->PPS_TabPaper && model->EMFSpool &&
            state.devOption && !state.devOption->EMFSpool) {
            // The icon is shown even if neither message has text. Message 311 stands without a
            // heading, while 315 follows under the general heading on a local printer.
            icon.shown = 1;
            if (HasText(311)) Add(icon, 311);
            if (!state.connection && HasText(315)) {
                AddHeading(icon, 1, kHeadingGeneral, false);
                Add(icon, 315);
            }
        }
        break;
    case 2533:
        if (OldConnection(state) && model->Overlay && EmfSpooling(state) && HasText(304)) {
            icon.shown = 1;
            AddHeading(icon, 1, kHeadingGeneral, false);
            Add(icon, 304);
        }
        break;
    case 2534:
        if (model->VerifyAuthentic) AddPlaceHeadedText(icon, state, 315);
        break;
    case 2535: AddPlaceHeadedText(icon, state, 315); break;
    case 2586:
        if (model->EMFSpool) AddPlaceHeadedText(icon, state, 315);
        break;
    case 2587:
        if (model->PopupUserSettingDlg && state.devOption && state.devOption->PopupUserSettingDlg) show(55);
        break;
    case 3070:
    case 3071:
    case 3072:
        if (model->EntryPaperName && NoEntryPaperEnabled(*oem)) show(669);
        break;
    case 3073:
        if (!model->EntryPaperName) break;
        // Cover trays 9 to 14 inclusive are tested first, so message 668 takes precedence over
        // 669.
        if (oem->nCoverTray >= 9 && oem->nCoverTray <= 14) {
            icon.shown = 1;
            AddHeading(icon, 1, kHeadingGeneral, false);
            Add(icon, 668);
        } else if (NoEntryPaperEnabled(*oem)) {
            show(669);
        }
        break;
    case 1927:
    case 1929:
    case 1995:
    case 2217:
    case 2218:
    case 2219:
    case 2547: SetStoreStopIcon(dialog, icon, state); break;
    case 3105:
        if (model->Overlay_DlgType != 2 || oem->nOverlay_Switch_op != stamp::kOverlayModeHostPrint) break;
        // The two tests are independent, so both messages can appear in the one icon.
        if (!BookletsByDriver(model) && !state.mono && IsGrayscale(oem->nColorMode)) show(155);
        if (!state.context || stamp::FormListEmpty(state.context)) show(323);
        break;
    default: break;
    }
}

}  // namespace

// Adds the built-in texts for the icons of this dialog and returns 1 in all cases. Besides writing
// texts it updates the work area and, for icon 1154, the document settings, so it is not a pure
// query.
int Cst_SetFixedStopIcons(HWND dialog, StopIconEntry* table)
{
    const CstEvalState& state = Cst_State();
    const OEMDEV* oem = state.oem;
    for (StopIconEntry* icon = table; icon->controlId; ++icon) {
        // An icon whose control is not in this dialog is skipped together with the side effects of
        // its case.
        if (!Cst_DialogItem(dialog, icon->controlId)) continue;
        auto show = [&](int number) {
            icon->shown = 1;
            if (number >= 0) Add(*icon, number);
        };
        switch (icon->controlId) {
        case 1119:
            if (oem && oem->nColorMatch != 8) show(252);
            break;
        case 1154: {
            if (!oem || !Ui_Model() || !Ui_Model()->OHP_Interleave) break;
            // The cover page's interleaving check box is enabled unless the row is locked.
            const int row = Cst_FindRowByControl(1214);
            LONG enabled = row >= 0 && Cst_ControlTable()[row].locked ? 0 : 1;
            // With transparencies, collation off and two copies, message 132 appears and the check
            // box is disabled; with one copy, or with collation on, the setting is left as it is.
            if (Ui_Model()->OHPPrint && IsOhpMedia(*oem) && !oem->bCollate && oem->nCopies >= 2) {
                show(132);
                enabled = 0;
                state.oem->bOHP = 0;  // interleaving cannot stand with uncollated copies
            }
            // The state is written on each pass, also when it is 1, so a 0 from an earlier pass
            // does not keep the check box disabled.
            if (BYTE* area = state.workArea)
                std::memcpy(area + sheet_context::kWorkAreaOhpInterleaveEnabled, &enabled, sizeof enabled);
            break;
        }
        case 1399:
            if (!oem) break;
            show(oem->nDuplex == 1 ? 91 : oem->bBindingSame ? 90 : -1);
            break;
        case 2216: {
            // The resolution the Quality page chose, in the data's own words.
            const LONG h = Ui_Model() ? Ui_Model()->QualityResolutionH : 0;
            const LONG v = Ui_Model() ? Ui_Model()->QualityResolutionV : 0;
            const std::u16string format = ToolText(164);
            // Both resolutions must be positive and the format present; otherwise the icon is left
            // untouched rather than shown with a meaningless value.
            if (h <= 0 || v <= 0 || format.empty()) break;
            WCHAR text[kMessageChars];
            // The horizontal value is passed first and the vertical second, so the format must
            // take them in that order.
            Txt_Format(text, kMessageChars, format.c_str(), {TextFormatArg::Number(h), TextFormatArg::Number(v)});
            icon->shown = 1;
            Cst_AppendHintLine(icon->text, kStopIconTextChars, text);
            break;
        }
        case 2262: show(303); break;
        case 2544:
            if (Ui_Model() && Ui_Model()->ImageCompression && oem && IsGrayscale(oem->nColorMode)) {
                icon->shown = 1;
                AddHeading(*icon, 2, kHeadingConnection, false);
                Add(*icon, 254);
            }
            break;
        case 2264: show(302); break;
        case 2563: show(Cst_IsControlLocked(2551, 2555, Cst_ControlTable()) ? 170 : 171); break;
        // An id listed above never reaches this branch, so a new icon belongs in one of the two
        // switches and not in both.
        default: SetMoreFixedStopIcon(dialog, *icon, state); break;
        }
    }
    return 1;
}

// Creates the tooltips from finished texts, so it must run after Cst_BuildStopIconTips. Icons that
// are hidden or have no text get none.
void Cst_HandStopIconTips(HWND dialog, StopIconEntry* table)
{
    for (StopIconEntry* icon = table; icon->controlId; ++icon) {
        if (!icon->shown || !icon->text[0]) continue;
        HWND control = Cst_DialogItem(dialog, icon->controlId);
        HWND tooltip = control ? Cst_RecreateStopIconTooltip(dialog, icon->controlId) : nullptr;
        if (!tooltip) continue;
        RECT client{};
        // The client rectangle is in the control's own coordinates, so the tooltip covers the
        // whole icon wherever the dialog places it.
        GetClientRect(control, &client);
        Cst_AddTooltipText(control, tooltip, icon->text, &client);
    }
}
