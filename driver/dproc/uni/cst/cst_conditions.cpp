// Condition evaluation and values of the constraint engine.
#include "cst/cst_conditions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cst/cst_engine.h"
#include "cst/cst_sheet_queries.h"
#include "cst/cst_work_area.h"
#include "devmode/devmode_ops.h"
#include "model/model_items.h"
#include "model/option_lists.h"
#include "model/paper_lookup.h"
#include "oemdev_values.h"
#include "proc/proc_state.h"
#include "win/kernel32.h"

namespace {

// Compares case-sensitively and stops at the shared end of both texts. When kFeatureChars
// characters match without a terminator, the loop runs out and the names count as equal, so
// nothing past that length is read.
bool Exact(const WCHAR* feature, const char* name)
{
    for (int i = 0; i < kFeatureChars; ++i) {
        if (feature[i] != static_cast<unsigned char>(name[i])) return false;
        if (feature[i] == 0) return true;
    }
    return true;
}

// Cst_EvalRuleConditions uses these three names when the entry paper's name changes: that one
// choice can alter the media columns of the per-page list as well.
bool IsPerPageMediaFeature(const WCHAR* feature)
{
    return Cst_SameFeatureI(feature, "PerPageListMediaType") || Cst_SameFeatureI(feature, "PerPageListMediaWeight") ||
           Cst_SameFeatureI(feature, "PerPageListMediaPrePunched");
}

// A name that is neither weight nor punching falls through to Type, so callers filter with
// Cst_IsMediaFeature first, as Cst_AnswerCondition does.
MediaField FieldOf(const WCHAR* feature)
{
    if (Cst_SameFeatureI(feature, "MediaWeight")) return MediaField::Weight;
    if (Cst_SameFeatureI(feature, "MediaPrePunched")) return MediaField::Punched;
    return MediaField::Type;
}

// The same four ids for which Cst_EntryPaperRef returns a record; the two lists have to change
// together.
bool IsEntrySelector(LONG control) { return control == 3014 || control == 3017 || control == 3020 || control == 3023; }

// The custom-paper condition of the user-paper pass.
bool UserPaperSelectionHolds(const FeatureControlRow& row)
{
    // The rule's own option and comparison play no part here. The condition holds when the row's
    // present value is a custom paper id that its item list also contains, so a custom id missing
    // from the list gives false. An unbound row gives false too.
    if (!row.value) return false;
    const LONG current = Cst_LoadValue(row.value, row.widthCode);
    if (!Cst_IsCustomPaperId(current)) return false;
    for (int i = 0; BYTE* item = Cst_ItemAt(row.items, i); ++i)
        if (Cst_ItemId(item) == current) return true;
    return false;
}

}  // namespace

namespace {
constexpr WORD kPerPageValueControl = 1610;  // the value combo of the per-page dialog
}  // namespace

CstEvalState& Cst_State() { return Cst_Engine().eval; }

bool Cst_IsMediaFeature(const WCHAR* feature)
{
    return Cst_SameFeatureI(feature, "MediaType") || Cst_SameFeatureI(feature, "MediaWeight") ||
           Cst_SameFeatureI(feature, "MediaPrePunched");
}

bool Cst_ConditionsPerTray(WORD changed)
{
    return Ui_Model() && Ui_Model()->EntryPaperName && changed != 3014 && changed != 3020 && changed != 3023 &&
           changed != 1003 && changed != 1086 && changed != 1094 && changed != 1610;
}

// Picks one of four ways to judge the condition, and the order matters: the user-paper tests come
// first and apply in the second pass only, then the per-tray media test, then the plain
// comparison. In the per-tray form `truth` stays 0, because Cst_EvalPostfixPerTray fills in the
// truth for one tray at a time from `trayBits`.
ConditionAnswer Cst_AnswerCondition(const ConstraintRule& rule, int c, const FeatureControlRow* table, int rowIndex,
                                    LONG index, LONG value, bool userPaperPass, bool perTray)
{
    const ConstraintCondition& condition = rule.conditions[c];
    const FeatureControlRow& row = table[rowIndex];
    ConditionAnswer answer;
    if (userPaperPass && Cst_IsUserPaperSelection(condition)) {
        answer.truth = UserPaperSelectionHolds(row) ? 1 : 0;
    } else if (userPaperPass && Cst_IsUserPaperSizeCondition(condition)) {
        // `index` serves as the size to compare with: on a number row Cst_OptionIndexOf returns
        // the parsed number itself, so index and value are the same there.
        answer.truth = Cst_TestCustomPaperSize(table, rowIndex, index, condition.comparison) ? 1 : 0;
    } else if (perTray && Cst_IsMediaFeature(condition.feature)) {
        int undetermined = 0;
        int bits = Cst_MediaTrayMask(FieldOf(condition.feature), condition.comparison, value, &undetermined);
        // A tray in use without a chosen entry paper has no media of its own, so the row's bound
        // value is compared instead. Its answer gets the separate bit 0x80 and is evaluated like
        // one more tray. With a match on the input tray and an undetermined front cover whose
        // bound value also matches, the mask is 0x81.
        if (undetermined && Cst_CompareCondition(c, rule, row.value, value, row)) bits |= 0x80;
        answer.trayCondition = 1;
        answer.trayBits = static_cast<BYTE>(bits);
    } else {
        answer.truth = Cst_CompareCondition(c, rule, row.value, value, row) ? 1 : 0;
    }
    return answer;
}

// The result points into `*oem` and not to a copy: writing through it changes the record, and it
// lives no longer than the record does.
TrayEntryName* Cst_EntryPaperRef(OEMDEV* oem, LONG selector)
{
    switch (selector) {
    case 3014: return &oem->TrayEntryNameSetInfo.InTaryEntryName;
    case 3017: return &oem->TrayEntryNameSetInfo.PBTaryEntryName;
    case 3020: return &oem->TrayEntryNameSetInfo.FCTaryEntryName;
    case 3023: return &oem->TrayEntryNameSetInfo.BCTaryEntryName;
    default: return nullptr;
    }
}

PaperDialogSavedMedia& Ui_PaperDialogSavedMedia() { return Cst_Engine().paperDialogMedia; }

const ConstraintRule* Cst_Rules()
{
    const ConstraintRuleSet* set = Mdl_GetConstraintRuleSet();
    return set ? set->rules : nullptr;
}

int Cst_RuleCount()
{
    const ConstraintFileHeader* header = Ui_ConstraintHeader();
    const int count = header ? header->ruleCount : 0;
    // The count is given only when it equals the number of rules whose rows were bound. On a
    // mismatch the answer is 0, so loops over the rules do nothing rather than pair a rule with
    // the binding of another.
    return Cst_Rules() && count == Cst_BoundRuleCount() ? count : 0;
}

// The sign, the whole part and the tenth are gathered separately and joined at the end. For "-0.5"
// the text is cut to "-0", the whole part is 0 and the digit 5, so 0 * 10 + 5 gives 5 and the sign
// makes it -5; reading "-0" as a number would have lost the sign. Null text gives 0.
int Cst_ParseConditionNumber(WCHAR* text)
{
    if (!text) return 0;
    WCHAR* point = nullptr;
    bool negative = false;
    for (WCHAR* p = text; *p; ++p) {
        if (*p == u'.' && !point) point = p;
        if (*p == u'-') negative = true;
    }
    int digit = -1;
    if (point) {
        // Only the first digit after the point counts: "12.57" gives 125. A point without a digit
        // after it still scales by ten, so "12." gives 120. Text without a point leaves `digit` at
        // -1 and is not scaled.
        digit = point[1] >= u'0' && point[1] <= u'9' ? point[1] - u'0' : 0;
        *point = 0;
    }
    std::string narrow;
    // A character outside ASCII becomes '?', at which strtol stops reading.
    for (const WCHAR* p = text; *p; ++p) narrow.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
    const char* start = narrow.c_str();
    if (negative) {
        const size_t minus = narrow.find('-');
        // Reading starts behind the minus sign, since `negative` already holds the sign and is
        // applied to the finished number.
        if (minus != std::string::npos) start += minus + 1;
    }
    long value = std::strtol(start, nullptr, 10);
    if (value < 0) value = -value;
    if (digit >= 0) value = value * 10 + digit;
    return static_cast<int>(negative ? -value : value);
}

// Turns an option name into a zero-based position in the row's item list, or into a marker when
// the name stands for something other than an item. Number rows have no positions: their parsed
// number is returned as the index, and Cst_OptionValueOf passes it on unchanged.
LONG Cst_OptionIndexOf(const WCHAR* option, const FeatureControlRow& row)
{
    if (row.kind == kKindNumber) {
        // The number is read from a copy: the reader cuts the text at its decimal point.
        WCHAR number[kFeatureChars + 1] = {};
        for (int i = 0; i < kFeatureChars && option[i]; ++i) number[i] = option[i];
        return Cst_ParseConditionNumber(number);
    }
    // The special names are tried before the item list, so they work on a row without items, and
    // an item with the same key could not hide them. Their spelling is case-sensitive, while the
    // row's feature name is not.
    if (Exact(option, "DefaultPaper")) return kOptionDefaultPaper;
    if (Cst_SameFeatureI(row.feature, "PaperSize")) {
        if (Exact(option, "BookletSheetPaper")) return kOptionBookletSheetPaper;
        if (Exact(option, "BookletPagePaper")) return kOptionBookletPagePaper;
    }
    if (!row.items) return kOptionUnknown;
    char ascii[kFeatureChars] = {};
    for (int i = 0; i < kFeatureChars - 1 && option[i]; ++i)
        ascii[i] = option[i] < 0x80 ? static_cast<char>(option[i]) : '?';
    int i = 0;
    // Walks with Cst_NextItem, because Cst_ItemAt counts from the start of the list on each call.
    // When two items have the same key, the first one wins.
    for (BYTE* item = Cst_ItemAt(row.items, 0); item; item = Cst_NextItem(row.items, item), ++i)
        if (Mdl_KeyEquals(Cst_ItemKey(item), ascii)) return i;
    return kOptionUnknown;
}

// The second half of the lookup begun by Cst_OptionIndexOf. The markers are resolved before the
// row is consulted, because they are not list positions: the two booklet markers pass through for
// Cst_CompareCondition to interpret, and the default paper becomes a real paper id here.
LONG Cst_OptionValueOf(const FeatureControlRow& row, LONG index)
{
    if (index == kOptionNone) return kValueNone;
    if (index == kOptionDefaultPaper) return Mdl_DefaultPaperId();
    if (index == kOptionBookletSheetPaper || index == kOptionBookletPagePaper) return index;
    if (index == kOptionUnknown) return kOptionUnknown;
    if (row.kind == kKindNumber) return index;
    if (!row.items) return kValueNoItems;
    const BYTE* item = Cst_ItemAt(row.items, index);
    return item ? Cst_ItemId(item) : kOptionUnknown;
}

// The width code gives both the size and the signedness of the field. A byte 0xFF loads as 255
// under code 4 and as -1 under code 9. Codes 5 and 6 differ in the same way for 16 bits. A null
// field or an unknown code gives 0.
LONG Cst_LoadValue(const void* field, LONG widthCode)
{
    if (!field) return 0;
    switch (widthCode) {
    case 1:
    case 2:
    case 3:
    case 7:
    case 8:
    case 10: {
        int32_t v;
        // Copied bytewise, so the field need not be aligned for a 32-bit read.
        std::memcpy(&v, field, sizeof v);
        return v;
    }
    case 4: return *static_cast<const uint8_t*>(field);
    case 9: return *static_cast<const int8_t*>(field);
    case 5: {
        int16_t v;
        std::memcpy(&v, field, sizeof v);
        return v;
    }
    case 6: {
        uint16_t v;
        std::memcpy(&v, field, sizeof v);
        return v;
    }
    default: return 0;
    }
}

// The counterpart of Cst_LoadValue. Signed and unsigned fields of one size share a case because
// the stored bits are the same. A value too wide for the field loses its upper bits: 70000 stored
// under code 6 reads back as 4464.
void Cst_StoreValue(const FeatureControlRow& row, void* field, LONG value)
{
    if (!field) return;
    switch (row.widthCode) {
    case 1:
    case 2:
    case 3:
    case 7:
    case 8: {
        const int32_t v = value;
        std::memcpy(field, &v, sizeof v);
        break;
    }
    case 4:
    case 9: *static_cast<uint8_t*>(field) = static_cast<uint8_t>(value); break;
    case 5:
    case 6: {
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(field, &v, sizeof v);
        break;
    }
    default: break;  // 10 and unknown widths are never written
    }
}

// The field's value stands on the left and the rule's on the right: code 1009 with current 5 and
// value 8 holds. Codes 1011 and 1012 mean the same here, as do 1013 and 1014. An unknown code
// makes the condition false.
BOOL Cst_CompareValues(LONG comparison, LONG current, LONG value)
{
    switch (comparison) {
    case 1005: return current == value;
    case 1006: return current != value;
    case 1009: return current < value;
    case 1010: return current > value;
    case 1011:
    case 1012: return current <= value;
    case 1013:
    case 1014: return current >= value;
    default: return FALSE;
    }
}

bool Cst_IsFixedFeature(const WCHAR* feature)
{
    const FixSettingList* fixed = Cst_State().fixedSettings;
    if (!fixed || fixed->count <= 0) return false;
    // The list's own count is capped at the capacity of the entry array, so a larger number cannot
    // lead the loop past its end.
    const int count = fixed->count < kFixSettingEntries ? fixed->count : kFixSettingEntries;
    for (int i = 0; i < count; ++i)
        if (Cst_SameFeatureI(feature, fixed->entry[i].key)) return true;
    return false;
}

BOOL Cst_CompareCondition(int condition, const ConstraintRule& rule, const void* field, LONG value,
                          const FeatureControlRow& row)
{
    // When the feature a restriction would act on is fixed, its conditions are answered false
    // here, before the field is looked at. Rules of other kinds are still judged for a fixed
    // feature.
    if (rule.kind == kRuleRestriction && Cst_IsFixedFeature(rule.value.feature)) return FALSE;
    if (!field) return FALSE;
    const LONG comparison = rule.conditions[condition].comparison;
    if (value == kOptionBookletSheetPaper || value == kOptionBookletPagePaper) {
        // A booklet marker names a group of papers and has no size or order, so only equal and
        // not-equal have a meaning for it.
        if (comparison != kCompareEqual && comparison != kCompareNotEqual) return FALSE;
        const OEMDEV* oem = Cst_State().oem;
        if (!oem) return FALSE;
        // The paper the row holds, with the record's output paper.
        OEMDEV paper = *oem;
        // The paper id goes into a local copy of the record, so Mdl_PaperMakesBooklet sees the
        // row's paper while the record under evaluation keeps its own.
        paper.nPaperSize = static_cast<SHORT>(Cst_LoadValue(field, row.widthCode));
        const PrintType booklet =
            value == kOptionBookletSheetPaper ? PrintType::Booklet : PrintType::BookletNoReduction;
        const bool makes = Mdl_PaperMakesBooklet(Ui_Model(), &paper, static_cast<LONG>(booklet)) != FALSE;
        // With "=" the condition holds when the paper makes the booklet, with "!=" when it does
        // not.
        return (comparison == kCompareEqual) == makes;
    }
    return Cst_CompareValues(comparison, Cst_LoadValue(field, row.widthCode), value);
}

// Codes below the condition count push that condition's truth; the operators join the two topmost
// entries. The list 0, 1, 1003, 2, 1004, 1017 with truths 1, 0, 1 goes: push 1, push 0, AND leaves
// 0, push 1, OR leaves 1, end returns 1. `truths` needs room for rule.conditionCount entries, and
// since the joins are bitwise they should be 0 or 1.
int Cst_EvalPostfix(const ConstraintRule& rule, const int* truths, BOOL* failed)
{
    int stack[kPostfixStackDepth];
    int depth = 0;
    auto fail = [&] {
        if (failed) *failed = TRUE;
        return 0;
    };
    for (LONG i = 0; i < rule.codeCount && rule.codes; ++i) {
        const LONG code = rule.codes[i];
        if (code == kPostfixEnd) return depth > 0 ? stack[depth - 1] : fail();
        if (code == kPostfixAnd || code == kPostfixOr) {
            // An operator needs two operands; with fewer the list is malformed, and failing here
            // keeps the stack index from going below zero.
            if (depth < 2) return fail();
            const int b = stack[--depth];
            stack[depth - 1] = code == kPostfixAnd ? (stack[depth - 1] & b) : (stack[depth - 1] | b);
            continue;
        }
        if (code < 0 || code >= rule.conditionCount || depth == kPostfixStackDepth) return fail();
        stack[depth++] = truths[code];
    }
    // Reached when the codes run out before an end code, or when there are none: the answer is 0
    // and *failed is left as it was.
    return 0;
}

// Evaluates the whole expression once per tray bit, so that media conditions joined by AND have to
// hold for the same tray. With type bits 1 and weight bits 4, neither tray meets both and the AND
// fails; with type bits 5 and weight bits 4, tray 4 meets both. `truths` is overwritten for the
// tray conditions, while the other entries keep the caller's answers.
int Cst_EvalPostfixPerTray(const ConstraintRule& rule, int* truths, const BYTE* trayConditions, const BYTE* trayBits,
                           int count, BOOL* failed)
{
    int result = 0;
    for (int bit : {1, 2, 4, 8, 0x80}) {
        bool present = false;
        for (int c = 0; c < count; ++c) {
            if (!trayConditions[c]) continue;
            truths[c] = (trayBits[c] & bit) ? 1 : 0;
            present = present || (trayBits[c] & bit);
        }
        // A bit that is set in none of the conditions is skipped; the closing pass below covers
        // the case where the media conditions are all false.
        if (!present) continue;
        result = Cst_EvalPostfix(rule, truths, failed);
        if (result == 1) return 1;
    }
    // No tray matched the media conditions: they are all false, and the rule's other conditions
    // (the paper size, say) still decide. Without this pass a rule such as "these media or these
    // papers" would never hold for its papers once a tray is looked at.
    for (int c = 0; c < count; ++c)
        if (trayConditions[c]) truths[c] = 0;
    return Cst_EvalPostfix(rule, truths, failed);
}

BOOL Cst_TestEntryPaper(MediaField field, LONG selector, LONG comparison, LONG value, int* undetermined)
{
    const OEMDEV* oem = Cst_State().oem;
    const TrayEntryName* ref = Cst_State().oem ? Cst_EntryPaperRef(Cst_State().oem, selector) : nullptr;
    // Without a record, or on a model without entry papers, there is no media to compare: "!="
    // holds and other comparisons do not.
    if (!oem || !ref || !Ui_Model() || !Ui_Model()->EntryPaperName) return comparison == kCompareNotEqual;
    const bool inUse = selector == 3014 || (selector == 3017 && oem->bPerfectBinding) ||
                       (selector == 3020 && oem->bFrontCover) || (selector == 3023 && oem->bBackCover);
    // A tray that is not in use gives false for "!=" as well as for "=", so a rule cannot be
    // triggered by a cover that is switched off. The input tray counts as in use without further
    // test.
    if (!inUse) return FALSE;
    // Index 0 means that no entry paper is chosen. The flag lets Cst_AnswerCondition fall back to
    // the row's bound value; the plain FALSE alone would look like a mismatch.
    if (ref->nEntryNameIndex == 0) {
        if (undetermined) *undetermined = 1;
        return FALSE;
    }
    const LONG media = field == MediaField::Type     ? ref->nValueMediaType
                       : field == MediaField::Weight ? ref->nValueMediaWeight
                                                     : ref->nValueMediaPunch;
    // Comparisons other than not-equal are treated as equal here. Cst_MediaTrayMask lets only
    // those two codes through.
    return media == value ? comparison != kCompareNotEqual : comparison == kCompareNotEqual;
}

// Bit 1 stands for selector 3014, bit 4 for 3020 and bit 8 for 3023. `undetermined` is one flag
// for the three trays together: it is cleared at the start and set when at least one tray in use
// has no entry paper.
int Cst_MediaTrayMask(MediaField field, LONG comparison, LONG value, int* undetermined)
{
    if (undetermined) *undetermined = 0;
    if (comparison != kCompareEqual && comparison != kCompareNotEqual) return 0;
    int bits = 0;
    if (Cst_TestEntryPaper(field, 3014, comparison, value, undetermined)) bits |= 1;
    if (Cst_TestEntryPaper(field, 3020, comparison, value, undetermined)) bits |= 4;
    if (Cst_TestEntryPaper(field, 3023, comparison, value, undetermined)) bits |= 8;
    return bits;
}

bool Cst_IsCustomPaperId(LONG id) { return (id >= 512 && id <= 541) || (id & 0x1000); }

BOOL Cst_IsCustomPaperPair(int row, LONG a, LONG b)
{
    // A remembered row of 0 means that the row is not known, as after Cst_ResetCachedRows. Without
    // this test, row 0 would match a feature that was never found.
    if (row <= 0) return FALSE;
    if (row != Cst_RememberedRow(RememberedRow::PaperSize) && row != Cst_RememberedRow(RememberedRow::OutPaperSize))
        return FALSE;
    auto custom = [](LONG v) { return v == 256 || Cst_IsCustomPaperId(v); };
    return custom(a) && custom(b);
}

namespace {

// The width or length (0.1 mm) of an item of the paper rows. Once the sheet's paper lists are
// hooked in, the rows hold their entries (the papers added after the model's carry their sizes
// only there); before, the model's own tables, whose records keep the sizes elsewhere. Each
// record is read by its own layout, which its size field names.
LONG PaperItemSize(const BYTE* item, bool output, bool width)
{
    if (LONG size[2]; Prn_PaperListEntrySize(item, size)) return width ? size[0] : size[1];
    const int recordSize = Mdl_ListRecordSize(item);
    // The record's own size is checked before the cast, so a shorter record is not read past its
    // end; it yields 0, which the caller takes as no size.
    if (!output && recordSize >= static_cast<int>(sizeof(PaperSizeItem))) {
        const auto* paper = reinterpret_cast<const PaperSizeItem*>(item);
        return width ? paper->width : paper->length;
    }
    if (output && recordSize >= static_cast<int>(sizeof(OutPaperSizeItem))) {
        const auto* paper = reinterpret_cast<const OutPaperSizeItem*>(item);
        return width ? paper->value1 : paper->value2;
    }
    return 0;
}

}  // namespace

// Judges the width or length of the custom paper now selected, taken from the paper list and not
// from the width or length field itself. For "wider than 297.0" the rule's number is 2970; a
// selected custom paper 3000 wide gives 3000 > 2970 and the condition holds. A standard paper
// makes it false whatever the comparison.
BOOL Cst_TestCustomPaperSize(const FeatureControlRow* table, int row, LONG value, LONG comparison)
{
    if (!table || row <= 0) return FALSE;
    const bool in = row == Cst_RememberedRow(RememberedRow::UserPaperWidth) ||
                    row == Cst_RememberedRow(RememberedRow::UserPaperLength);
    const bool out = row == Cst_RememberedRow(RememberedRow::OutUserPaperWidth) ||
                     row == Cst_RememberedRow(RememberedRow::OutUserPaperLength);
    if (!in && !out) return FALSE;
    const bool width = row == Cst_RememberedRow(RememberedRow::UserPaperWidth) ||
                       row == Cst_RememberedRow(RememberedRow::OutUserPaperWidth);
    // Input sizes are looked up through the PaperSize row and output sizes through the
    // OutPaperSize row, so a rule on the output paper is judged by the output list.
    const int paperRow = Cst_RememberedRow(in ? RememberedRow::PaperSize : RememberedRow::OutPaperSize);
    if (paperRow <= 0) return FALSE;
    const FeatureControlRow& paper = table[paperRow];
    if (!paper.value) return FALSE;
    const LONG current = Cst_LoadValue(paper.value, paper.widthCode);
    if (!Cst_IsCustomPaperId(current)) return FALSE;
    LONG size = 0;
    for (int i = 0; BYTE* item = Cst_ItemAt(paper.items, i); ++i) {
        if (Cst_ItemId(item) != current) continue;
        size = PaperItemSize(item, !in, width);
        break;
    }
    // Size 0 covers both a paper missing from the list and a record without sizes. Comparing it
    // would make a "less than" condition hold for an unknown paper.
    if (size == 0) return FALSE;
    return Cst_CompareValues(comparison, size, value);
}

namespace {

// The control of `controlId` among the controls taken for the call (null when it has none).
const CstEvalState::DialogControl* TakenControl(LONG controlId)
{
    const auto& controls = Cst_State().controls;
    // The binary search relies on the ascending id order that Cst_TakeDialogControls leaves
    // behind.
    const auto found = std::lower_bound(controls.begin(), controls.end(), controlId,
                                        [](const CstEvalState::DialogControl& c, LONG id) { return c.id < id; });
    return found != controls.end() && found->id == controlId ? &*found : nullptr;
}

}  // namespace

bool Cst_DialogHas(HWND dialog, LONG controlId)
{
    if (!dialog || controlId <= 0) return false;
    // For the dialog whose controls were taken, the list alone decides; a control created after
    // the taking is not seen until the controls are taken again.
    if (dialog == Cst_State().controlsOf) return TakenControl(controlId) != nullptr;
    return GetDlgItem(dialog, controlId) != nullptr;
}

HWND Cst_DialogItem(HWND dialog, LONG controlId)
{
    if (dialog && dialog == Cst_State().controlsOf) {
        const CstEvalState::DialogControl* taken = TakenControl(controlId);
        if (!taken) return nullptr;
        // A control destroyed during the call is looked up again.
        if (IsWindow(taken->window)) return taken->window;
    }
    return GetDlgItem(dialog, controlId);
}

void Cst_TakeDialogControls(HWND dialog)
{
    // Only the direct children of the dialog are recorded. The stable sort keeps children with the
    // same id in sibling order, so lower_bound finds the first of them.
    auto& controls = Cst_State().controls;
    controls.clear();
    Cst_State().controlsOf = dialog;
    for (HWND child = dialog ? GetWindow(dialog, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
        controls.push_back({GetDlgCtrlID(child), child});
    std::stable_sort(
        controls.begin(), controls.end(),
        [](const CstEvalState::DialogControl& a, const CstEvalState::DialogControl& b) { return a.id < b.id; });
}

int Cst_FindChangedRow(HWND dialog, WORD controlId)
{
    const FeatureControlRow* table = Cst_ControlTable();
    if (!table) return 0xFFFF;
    // In this mode the change comes from a device option and `controlId` is ignored: the option's
    // id leads to its key, and the key to the row of that name. When no option has the id, the
    // first option of the table is used.
    if (Cst_State().deviceOptionId >= 0 && Cst_State().selectedColumn == -2) {
        const DeviceOptionEntry* options = g_deviceOptionTable;
        if (!options || !options[0].key[0]) return 0xFFFF;
        const DeviceOptionEntry* chosen = &options[0];
        for (const DeviceOptionEntry* o = options; o->key[0]; ++o)
            if (o->id == Cst_State().deviceOptionId) {
                chosen = o;
                break;
            }
        for (int i = 0; table[i].feature[0]; ++i)
            if (Cst_SameFeatureI(table[i].feature, chosen->key)) return i;
        return 0xFFFF;
    }
    const LONG dialogId = dialog ? static_cast<LONG>(GetWindowLongPtrW(dialog, GWLP_ID)) : 0;
    for (int i = 0; table[i].feature[0]; ++i) {
        if (table[i].controlId != controlId) continue;
        // Several dialogs can use the same control id, so the row must also list the dialog's own
        // id. A zero ends the list, which is why a null dialog, whose id is taken as 0, matches no
        // row.
        for (LONG d : table[i].dialogIds) {
            if (d == 0) break;
            if (d == dialogId) return i;
        }
    }
    return 0xFFFF;
}

// Runs in three steps: decide whether the change concerns the rule, answer the first
// `conditionCount` conditions, then join them through the postfix list. If the result is false and
// the rule qualifies, the steps run a second time with the user-paper tests. `*truth` is written
// only with kEvalDone; the other answers leave it untouched.
int Cst_EvalRuleConditions(HWND dialog, WORD changed, int ruleIndex, int conditionCount, BOOL requireInvolvement,
                           int* firstConditionRow, int* truth)
{
    const ConstraintRule* rules = Cst_Rules();
    FeatureControlRow* table = Cst_ControlTable();
    if (!rules || !table || ruleIndex < 0 || ruleIndex >= Cst_RuleCount()) return kEvalNoRow;
    const ConstraintRule& rule = rules[ruleIndex];
    const int total = rule.conditionCount;
    if (conditionCount > total) conditionCount = total;
    // Sized by the rule's full condition count, even when fewer are evaluated, because the postfix
    // list may refer to the later ones.
    std::vector<int> truths(total > 0 ? total : 1);
    std::vector<BYTE> trayConditions(total > 0 ? total : 1), trayBits(total > 0 ? total : 1);
    const RuleBinding* binding = Cst_RuleBinding(ruleIndex);
    // The second pass is open to rules bound as user-paper rules, once the paper lists are built
    // and while no device option is being judged.
    bool userPaperRetry =
        Cst_State().deviceOptionId < 0 && Cst_State().paperListsBuilt && binding && binding->userPaper;
    const int targetRow = binding ? binding->targetRow : -1;

    bool userPaperPass = false;
    for (;;) {
        // Conditions beyond `conditionCount` keep this 1 and so count as true. For a rule of three
        // with a count of 2, the first two are judged and the third is taken as met.
        for (int& t : truths) t = 1;
        if (requireInvolvement || Cst_State().perPageEntryMode) {
            const int changedRow = Cst_FindChangedRow(dialog, changed);
            const FeatureControlRow* row = changedRow != 0xFFFF ? &table[changedRow] : nullptr;
            const bool dialogOpen = Cst_State().workArea &&
                                    cst_work_area::Read(Cst_State().workArea, cst_work_area::kDefaultPaperDialogOpen);
            const bool mediaChange =
                row && (Cst_IsMediaFeature(row->feature) || (Cst_SameFeatureI(row->feature, "InTray") && dialogOpen));
            const bool entryChange = row && Cst_SameFeatureI(row->feature, "PPSListEntryPaperName");
            const PaperDialogSavedMedia& saved = Ui_PaperDialogSavedMedia();
            const bool recorded = saved.dialogOpen != 0 || dialogOpen;
            // The media change belongs to another tray than the one the record now uses, and the
            // rule's target is not a media feature. In per-page entry mode this is only noted in
            // `trayChanged`; otherwise the rule is left alone, unless the change came from an
            // entry-paper selector.
            if (mediaChange && recorded && Cst_State().oem && targetRow >= 0 &&
                !Cst_IsMediaFeature(table[targetRow].feature) && saved.tray != Cst_State().oem->nDefaultSource) {
                if (Cst_State().perPageEntryMode) Cst_State().trayChanged = TRUE;
                else if (!IsEntrySelector(changed)) return kEvalNotConcerned;
            }
            if (requireInvolvement) {
                bool concerned = false;
                for (int c = 0; c < conditionCount && row && !concerned; ++c) {
                    const WCHAR* feature = rule.conditions[c].feature;
                    if (Cst_SameFeature(feature, row->feature)) concerned = true;
                    if (Ui_Model() && Ui_Model()->EntryPaperName) {
                        // On models with entry papers a new media type can bring another weight or
                        // punching with it, so rules conditioned on those are concerned too. A
                        // rule whose target is that same feature is excepted.
                        if (mediaChange && Cst_SameFeatureI(row->feature, "MediaType") &&
                            (Cst_SameFeatureI(feature, "MediaWeight") ||
                             Cst_SameFeatureI(feature, "MediaPrePunched")) &&
                            targetRow >= 0 && !Cst_SameFeature(table[targetRow].feature, feature))
                            concerned = true;
                        if (entryChange && IsPerPageMediaFeature(feature) && Cst_FindRowByFeature(feature) != 0xFFFF)
                            concerned = true;
                    }
                }
                // A value chosen for the per-page entry being edited changes that entry: a rule on
                // any of the entry's columns is concerned.
                for (int c = 0; c < conditionCount && changed == kPerPageValueControl && !concerned; ++c) {
                    const int conditionRow = binding && c < binding->conditionCount ? binding->conditionRows[c] : -1;
                    concerned = conditionRow >= 0 && table[conditionRow].kind == kKindPerPageColumn;
                }
                if (!concerned) return kEvalNotConcerned;
            }
        }
        // The per-tray form: media conditions answer for the entry papers of the trays in use.
        const bool perTray = !userPaperPass && Cst_ConditionsPerTray(changed);
        bool anyTray = false;
        for (int c = 0; c < conditionCount; ++c) {
            const ConstraintCondition& condition = rule.conditions[c];
            const int r = binding && c < binding->conditionCount ? binding->conditionRows[c] : -1;
            if (r < 0) return kEvalNoRow;
            // Written before the condition is judged, so the caller has the first row even when
            // the evaluation then ends without a result.
            if (c == 0 && firstConditionRow) *firstConditionRow = r;
            const FeatureControlRow& row = table[r];
            // A condition that names no option gets the marker kOptionNone, whose value is
            // kValueNone.
            const LONG index = condition.option[0] ? Cst_OptionIndexOf(condition.option, row) : kOptionNone;
            if (index == kOptionUnknown) return kEvalNoRow;
            const LONG value = Cst_OptionValueOf(row, index);
            if (value == kValueNoItems) return kEvalNoItems;
            if (value == kOptionUnknown) return kEvalNoRow;
            const ConditionAnswer answer = Cst_AnswerCondition(rule, c, table, r, index, value, userPaperPass, perTray);
            truths[c] = answer.truth;
            trayConditions[c] = answer.trayCondition;
            trayBits[c] = answer.trayBits;
            anyTray = anyTray || answer.trayCondition;
        }
        BOOL failed = FALSE;
        // The per-tray form gets the full count: entries beyond `conditionCount` have no tray flag
        // and keep their truth of 1.
        const int result = anyTray ? Cst_EvalPostfixPerTray(rule, truths.data(), trayConditions.data(), trayBits.data(),
                                                            total, &failed)
                                   : Cst_EvalPostfix(rule, truths.data(), &failed);
        if (failed) return kEvalNoRow;
        if (result || !userPaperRetry) {
            if (truth) *truth = result;
            return kEvalDone;
        }
        // Clearing the flag limits the loop to two passes: the second one returns whatever its
        // result is.
        userPaperRetry = false;
        userPaperPass = true;
    }
}
