// The edit-field rules: loaded once from the description data, applied while the user types,
// when a field is set up and when the user leaves it, and to imported values. The message texts
// are data texts used as formats; they go through the one formatter with their placeholders
// declared.
#include "ui/ui_edit_rules.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "proc/proc_state.h"
#include "text_format.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"
#include "win/kernel32.h"

namespace {

EditRuleRow g_rows[kEditRuleRows + 1] = {
    {"Paper_Name", 1553, nullptr},
    {"UserPaper_Width", 1555, nullptr},
    {"UserPaper_Length", 1559, nullptr},
    {"Copies", 1011, nullptr},
    {"SecurePrintId", 1424, nullptr},
    {"SecPassword", 2027, nullptr},
    {"BoxFileName", 1421, nullptr},
    {"BoxNum", 1419, nullptr},
    {"BindShift_Front", 1362, nullptr},
    {"BindShift_Back", 1365, nullptr},
    {"ImgShiftPrn_FrontH", 1258, nullptr},
    {"ImgShiftPrn_FrontV", 1269, nullptr},
    {"ImgShiftPrn_BackH", 1265, nullptr},
    {"ImgShiftPrn_BackV", 1363, nullptr},
    {"RecipientUserName", 1874, nullptr},
    {"RecipientPassword", 2028, nullptr},
    {"DepartmentName", 1870, nullptr},
    {"DepartmentPassword", 2029, nullptr},
    {"PerPageEditListName", 1626, nullptr},
    {"PerPageNumber", 1614, nullptr},
    {"PerPageCaption", 1146, nullptr},
    {"WM_String", 1678, nullptr},
    {"SaveEasy_Name", 1901, nullptr},
    {"SaveEasy_Comment", 1906, nullptr},
    {"DestPrinterName", 1857, nullptr},
    {"EncryptionKey_op", 2188, nullptr},
    {"Prof_FileName", 1543, nullptr},
    {"Prof_ProfName", 1545, nullptr},
    {"OvlForm_FileName", 1572, nullptr},
    {"OvlForm_FormName", 1574, nullptr},
    {"PBSpinWidth", 2319, nullptr},
    {"TABImageShiftValue", 2325, nullptr},
    {"CPE_CP_Density", 2095, nullptr},
    {"CPE_SS_Density", 2109, nullptr},
    {"", 0, nullptr},
};

constexpr int kTextChars = 1025;  // what a field's text is read into

// ---- Loading ----

// A rule read from the entry; a cut or damaged entry gives a rule that checks what could be read.
EditRule* ReadRule(XpdFile* file, DWORD entry)
{
    auto* rule = static_cast<EditRule*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(EditRule)));
    if (rule) Xpd_ReadEditRule(file, entry, rule);
    return rule;
}

void FreeRule(EditRule* rule)
{
    if (!rule) return;
    Xpd_FreeEditRuleItems(rule);
    GlobalFree(rule);
}

// ---- Characters ----

// The text without the characters the rule does not take; `removed` counts them.
std::u16string Filter(const EditRule& rule, std::u16string_view text, int* removed)
{
    std::u16string kept;
    for (WCHAR unit : text)
        if (EditRule_Takes(rule, unit)) kept += unit;
    if (removed) *removed = static_cast<int>(text.size() - kept.size());
    return kept;
}

bool AllDigits(std::u16string_view text)
{
    for (WCHAR unit : text)
        if (unit < u'0' || unit > u'9') return false;
    return true;
}

// The caller's maximum, lowered to the rule's maximum length.
int LengthLimit(const EditRule& rule, int maxChars)
{
    if (EditRule_CountsLength(rule) && rule.maxLength > 0 && rule.maxLength < maxChars) return rule.maxLength;
    return maxChars;
}

// ---- Numbers in units ----

LONG ParseInteger(const WCHAR* text)
{
    while (*text == u' ') ++text;
    long long sign = 1, value = 0;
    if (*text == u'-' || *text == u'+') sign = *text++ == u'-' ? -1 : 1;
    while (*text >= u'0' && *text <= u'9' && value < 0x100000000LL) value = value * 10 + (*text++ - u'0');
    return static_cast<LONG>(sign * value);
}

LONG ParseInUnit(const WCHAR* text, int unit)
{
    switch (unit) {
    case kUnitMm: return Ui_ParseHundredths(text) / 100;
    case kUnitTenthMm: return Ui_ParseHundredths(text) / 10;
    case kUnitHundredthInch: return Ui_ParseHundredths(text);
    case kUnitThousandthInch: return Ui_ParseThousandths(text);
    default: return ParseInteger(text);
    }
}

bool IsLengthUnit(int unit) { return unit >= kUnitMm && unit <= kUnitThousandthInch; }

LONG Converted(LONG value, int from, int to, int rounding)
{
    int v = value;
    Ui_ConvertLengthUnit(from, to, rounding, &v);
    return v;
}

bool BelowMinimum(const EditRule& rule, LONG value, int ruleUnit, int displayUnit)
{
    return rule.minValue != kEditNoBound && value < Converted(rule.minValue, ruleUnit, displayUnit, 1);
}

bool AboveMaximum(const EditRule& rule, LONG value, int ruleUnit, int displayUnit)
{
    return rule.maxValue != kEditNoBound && value > Converted(rule.maxValue, ruleUnit, displayUnit, 2);
}

std::u16string Number(long long value)
{
    WCHAR out[32];
    Txt_Format(out, 32, u"%d", {TextFormatArg::Number(value)});
    return out;
}

// A value of the rule (in `ruleUnit`) as the field shows it in `displayUnit`.
std::u16string FormatRuleValue(LONG value, int ruleUnit, int displayUnit)
{
    long long tenths = value;
    switch (ruleUnit) {
    case kUnitMm: tenths = value * 10LL; break;
    case kUnitHundredthInch: tenths = (value * 254LL + 50) / 100; break;
    case kUnitThousandthInch: tenths = value * 254LL / 1000; break;
    default: break;
    }
    WCHAR out[32] = {};
    switch (displayUnit) {
    case kUnitMm: return Number(tenths / 10);
    case kUnitTenthMm: Ui_FormatTenths(static_cast<LONG>(tenths), out, 32); return out;
    case kUnitHundredthInch: Ui_FormatHundredths(static_cast<LONG>((tenths * 100 + 127) / 254), out, 32); return out;
    case kUnitThousandthInch: Ui_FormatThousandths(static_cast<LONG>(tenths * 1000 / 254), out, 32); return out;
    default: return IsLengthUnit(ruleUnit) ? std::u16string() : Number(value);
    }
}

// A bound of the range message, already in the display unit; whole millimetres are followed by
// the exact value in tenths when rounding put the whole number outside the bound.
std::u16string FormatBound(LONG bound, LONG ruleBound, int ruleUnit, int displayUnit, bool minimum)
{
    if (ruleBound == kEditNoBound) return u" ";
    WCHAR out[32] = {};
    switch (displayUnit) {
    case kUnitMm: {
        const LONG tenths = Converted(ruleBound, ruleUnit, kUnitTenthMm, 0);
        const long long whole = bound * 10LL;
        std::u16string text = Number(bound);
        if (minimum ? whole < tenths : whole > tenths) {
            Ui_FormatTenths(tenths, out, 32);
            text += u"(" + std::u16string(out) + u")";
        }
        return text;
    }
    case kUnitTenthMm: Ui_FormatTenths(bound, out, 32); return out;
    case kUnitHundredthInch: Ui_FormatHundredths(bound, out, 32); return out;
    case kUnitThousandthInch: Ui_FormatThousandths(bound, out, 32); return out;
    default: return Number(bound);
    }
}

// ---- Messages ----

std::u16string MessageText(int slot)
{
    WCHAR text[kMessageBoxChars];
    Ui_GetMessageStr(slot, text, kMessageBoxChars);
    return text;
}

void ShowMessage(HWND dialog, int editId, int captionSlot, const std::u16string& text)
{
    const std::u16string caption = MessageText(captionSlot);
    std::u16string shown = text.substr(0, kMessageBoxChars - 1);
    for (size_t i = 0; i + 1 < shown.size(); ++i)
        if (shown[i] == u'\\' && shown[i + 1] == u'n') shown.replace(i, 2, u" \n");
    MessageBoxW(dialog, shown.c_str(), caption.c_str(), MB_ICONWARNING);
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, editId)), TRUE);
}

BOOL ShowRangeMessage(HWND dialog, int editId, const EditRule& rule, int ruleUnit, int displayUnit)
{
    const LONG minimum = rule.minValue == kEditNoBound ? 0 : Converted(rule.minValue, ruleUnit, displayUnit, 1);
    const LONG maximum = rule.maxValue == kEditNoBound ? 0 : Converted(rule.maxValue, ruleUnit, displayUnit, 2);
    const std::u16string low = FormatBound(minimum, rule.minValue, ruleUnit, displayUnit, true);
    const std::u16string high = FormatBound(maximum, rule.maxValue, ruleUnit, displayUnit, false);
    const bool inch = displayUnit == kUnitHundredthInch || displayUnit == kUnitThousandthInch;
    const std::u16string format = MessageText(inch ? rule.rangeFormatInch : rule.rangeFormatMetric);
    WCHAR range[kMessageBoxChars];
    Txt_Format(range, kMessageBoxChars, format.c_str(),
               {TextFormatArg::Text(low.c_str()), TextFormatArg::Text(high.c_str())});
    ShowMessage(dialog, editId, rule.rangeCaption, MessageText(rule.rangeText) + range);
    return FALSE;
}

// The rule's length message, or for an empty field the message that it is empty; its format takes
// the least and the most length and, where it names it, the length the field has, so that the
// person sees which end was missed.
// The message that says a field is empty, for the message that says its text is too long or too
// short ("MessageStr" slots): a name, a password, an ID, an encryption key, a text.
int EmptyMessage(int lengthText)
{
    static constexpr std::pair<int, int> kEmpty[] = {{33, 733}, {34, 734}, {35, 735}, {36, 736}, {37, 737}};
    for (const auto& [tooLongOrShort, empty] : kEmpty)
        if (lengthText == tooLongOrShort) return empty;
    return lengthText;
}

BOOL ShowLengthMessage(HWND dialog, int editId, const EditRule& rule, int minimum, int maximum, int length)
{
    // An empty field is called empty, not too long or too short; the format says what it takes.
    std::u16string text = MessageText(length == 0 ? EmptyMessage(rule.lengthText) : rule.lengthText);
    if (rule.lengthCaption != 0) {
        const std::u16string format = MessageText(rule.lengthFormat);
        WCHAR lengths[kMessageBoxChars];
        Txt_Format(lengths, kMessageBoxChars, format.c_str(),
                   {TextFormatArg::Number(minimum), TextFormatArg::Number(maximum), TextFormatArg::Number(length)});
        text += lengths;
    }
    ShowMessage(dialog, editId, rule.lengthCaption, text);
    return FALSE;
}

// ---- The field ----

struct Field {
    HWND edit;
    std::u16string text;
    DWORD start = 0, end = 0;

    Field(HWND dialog, int editId) : edit(GetDlgItem(dialog, editId))
    {
        WCHAR buffer[kTextChars] = {};
        GetWindowTextW(edit, buffer, kTextChars);
        text = buffer;
    }
    void Selection()
    {
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    }
    void Put(const std::u16string& value, DWORD newStart, DWORD newEnd)
    {
        text = value;
        SetWindowTextW(edit, text.c_str());
        SendMessageW(edit, EM_SETSEL, newStart, static_cast<LPARAM>(newEnd));
    }
};

// Cuts the field to the rule's length (characters or ANSI bytes) and restores the selection.
// True when it cut.
bool CutToLength(Field& field, const EditRule& rule, int limit)
{
    if (!EditRule_CountsLength(rule)) return false;
    size_t fitting = 0;
    for (int length = 0; fitting < field.text.size(); ++fitting) {
        length += EditRule_CharLength(rule, field.text[fitting]);
        if (length > limit) break;
    }
    if (fitting == field.text.size()) return false;
    field.Put(field.text.substr(0, fitting), field.start, field.end);
    return true;
}

// ---- A refused character ----

// The tips of "ToolChipStr" that say what a field takes: digits only, or not every character; and
// how much: so many characters, or so many bytes.
constexpr int kDigitsOnlyTip = 760, kCharacterRefusedTip = 761, kCharactersTip = 762, kBytesTip = 763;

std::mutex& RefusalLock()
{
    static std::mutex lock;
    return lock;
}
// Each field's tip while it shows, by the field.
std::map<HWND, HWND>& RefusalTips()
{
    static std::map<HWND, HWND> tips;
    return tips;
}

bool TakesDigitsOnly(const EditRule& rule)
{
    for (WCHAR other : {u'a', u'Z', u'#', u'-', u' ', u'\u00E9'})
        if (EditRule_Takes(rule, other)) return false;
    return EditRule_Takes(rule, u'0');
}

void HideRefusal(HWND edit)
{
    HWND tip = nullptr;
    {
        std::lock_guard<std::mutex> hold(RefusalLock());
        auto found = RefusalTips().find(edit);
        if (found == RefusalTips().end()) return;
        tip = found->second;
        RefusalTips().erase(found);
    }
    if (IsWindow(tip)) DestroyWindow(tip);
}

// What the field refused is refused where the person sees it: a beep, and a tip under the field
// saying what it takes, until the person types what it takes or leaves the field.
void ShowRefusalTip(HWND edit, WCHAR* text)
{
    MessageBeep(MB_ICONWARNING);
    if (!text[0]) return;
    HideRefusal(edit);
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, GetParent(edit), nullptr,
                               nullptr, nullptr);
    if (!tip) return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = edit;
    tool.lpszText = text;
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    RECT place{};
    GetWindowRect(edit, &place);
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(place.left, place.bottom));
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    std::lock_guard<std::mutex> hold(RefusalLock());
    std::erase_if(RefusalTips(), [](const auto& kept) { return !IsWindow(kept.first); });
    RefusalTips()[edit] = tip;
}

// A character the field does not take.
void ShowRefusal(HWND edit, const EditRule& rule)
{
    WCHAR text[kMessageChars] = {};
    Ui_GetMessageText(MessageTable::ToolTip, TakesDigitsOnly(rule) ? kDigitsOnlyTip : kCharacterRefusedTip, text,
                      kMessageChars);
    ShowRefusalTip(edit, text);
}

// Text past the field's length, `limit` as the rule counts it.
void ShowLengthRefusal(HWND edit, const EditRule& rule, int limit)
{
    WCHAR format[kMessageChars] = {}, text[kMessageChars] = {};
    Ui_GetMessageText(MessageTable::ToolTip, rule.lengthUnit == kLengthInChars ? kCharactersTip : kBytesTip, format,
                      kMessageChars);
    Txt_Format(text, kMessageChars, format, {TextFormatArg::Number(limit)});
    ShowRefusalTip(edit, text);
}

// Takes out of the field what its rule refuses, the caret moved back by what went; a refusal is
// shown, and a text that needed none hides the one shown before.
void RemoveRefused(Field& field, const EditRule& rule)
{
    field.Selection();
    int removed = 0;
    const std::u16string filtered = Filter(rule, field.text, &removed);
    if (removed == 0) {
        HideRefusal(field.edit);
        return;
    }
    const auto back = [&](DWORD at) { return at > static_cast<DWORD>(removed) ? at - removed : 0; };
    field.start = back(field.start);
    field.end = back(field.end);
    field.Put(filtered, field.start, field.end);
    ShowRefusal(field.edit, rule);  // after the field was put right, which hides a refusal shown
}

BOOL TypingFilter(HWND dialog, int editId, const EditRule& rule, int maxChars)
{
    Field field(dialog, editId);
    if (field.text.empty()) {
        HideRefusal(field.edit);
        return TRUE;
    }
    RemoveRefused(field, rule);
    const int limit = LengthLimit(rule, maxChars);
    if (CutToLength(field, rule, limit)) ShowLengthRefusal(field.edit, rule, limit);
    return TRUE;
}

BOOL NumericLeaveCheck(HWND dialog, int editId, const EditRule& rule, int numeric, int ruleUnit, int displayUnit,
                       int maxChars)
{
    Field field(dialog, editId);
    field.Selection();
    int removed = 0;
    Filter(rule, field.text, &removed);
    if (removed > 0) return ShowRangeMessage(dialog, editId, rule, ruleUnit, displayUnit);
    if (field.text.empty()) {
        if (rule.minLength > 0) return ShowRangeMessage(dialog, editId, rule, ruleUnit, displayUnit);
    } else if (numeric || AllDigits(field.text)) {
        const LONG value = ParseInUnit(field.text.c_str(), displayUnit);
        if (BelowMinimum(rule, value, ruleUnit, displayUnit) || AboveMaximum(rule, value, ruleUnit, displayUnit))
            return ShowRangeMessage(dialog, editId, rule, ruleUnit, displayUnit);
    }
    CutToLength(field, rule, LengthLimit(rule, maxChars));
    return TRUE;
}

BOOL ClampOnLeave(HWND dialog, int editId, const EditRule& rule, int numeric, int ruleUnit, int displayUnit)
{
    Field field(dialog, editId);
    if (field.text.empty()) return TRUE;
    int removed = 0;
    Filter(rule, field.text, &removed);
    if (removed > 0 || (!numeric && !AllDigits(field.text))) return TRUE;
    field.Selection();
    const LONG value = ParseInUnit(field.text.c_str(), displayUnit);
    if (BelowMinimum(rule, value, ruleUnit, displayUnit))
        field.Put(FormatRuleValue(rule.minValue, ruleUnit, displayUnit), field.start, field.end);
    else if (AboveMaximum(rule, value, ruleUnit, displayUnit))
        field.Put(FormatRuleValue(rule.maxValue, ruleUnit, displayUnit), field.start, field.end);
    return TRUE;
}

BOOL LengthCheck(HWND dialog, int editId, const EditRule& rule, int maxChars)
{
    if (!EditRule_CountsLength(rule)) return TRUE;
    const int maximum = LengthLimit(rule, maxChars);
    const int minimum = rule.maxLength == 0 ? 0 : rule.minLength;
    Field field(dialog, editId);
    const int length = EditRule_TextLength(rule, field.text);
    if (length >= minimum && length <= maximum) return TRUE;
    return ShowLengthMessage(dialog, editId, rule, minimum, maximum, length);
}

}  // namespace

const EditRuleRow* Ui_EditRuleRows() { return g_rows; }

void Ui_LoadEditRules(XpdFile* file, const ModelRecord*)
{
    Ui_FreeEditRules();
    if (!file) return;
    for (EditRuleRow* row = g_rows; row->name[0]; ++row) {
        const DWORD entry = Xpd_FindEntry(file, row->name);
        if (entry) row->rule = ReadRule(file, entry);
    }
}

void Ui_FreeEditRules()
{
    for (EditRuleRow* row = g_rows; row->name[0]; ++row) {
        FreeRule(row->rule);
        row->rule = nullptr;
    }
}

EditRule* Ui_FindEditRule(int controlId)
{
    for (EditRuleRow* row = g_rows; row->name[0]; ++row)
        if (row->controlId == controlId) return row->rule;
    return nullptr;
}

void Ui_ConvertLengthUnit(int fromUnit, int toUnit, int rounding, int* value)
{
    if (!value || fromUnit == toUnit || !IsLengthUnit(fromUnit) || !IsLengthUnit(toUnit)) return;
    if (*value == kEditNoBound) return;  // the mark of an unset bound is no length
    struct Factor {
        long long numerator, denominator;
    };
    // Rows: from unit 1 to 4; columns: to unit 1 to 4.
    static constexpr Factor kFactors[4][4] = {
        {{1, 1}, {10, 1}, {1000, 254}, {10000, 254}},
        {{1, 10}, {1, 1}, {100, 254}, {1000, 254}},
        {{254, 1000}, {254, 100}, {1, 1}, {10, 1}},
        {{254, 10000}, {254, 1000}, {1, 10}, {1, 1}},
    };
    const Factor f = kFactors[fromUnit - 1][toUnit - 1];
    const bool negative = *value < 0;
    const long long magnitude = negative ? -static_cast<long long>(*value) : *value;
    const long long product = magnitude * f.numerator;
    long long result = product / f.denominator;
    const long long remainder = product % f.denominator;
    if (fromUnit == kUnitTenthMm && toUnit == kUnitMm) rounding = 0;  // always to the nearest
    if (remainder != 0) {
        if (rounding == 1) result += negative ? 0 : 1;       // up, on the signed value
        else if (rounding == 2) result += negative ? 1 : 0;  // down
        else result += remainder * 2 >= f.denominator ? 1 : 0;
    }
    *value = static_cast<int>(negative ? -result : result);
}

void Ui_LimitEditText(HWND dialog, void*, int editId, int defaultLimit)
{
    const EditRule* rule = Ui_FindEditRule(editId);
    HWND edit = GetDlgItem(dialog, editId);
    if (!rule) {
        SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(defaultLimit), 0);
        return;
    }
    if (EditRule_CountsLength(*rule)) SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(rule->maxLength), 0);
}

BOOL Ui_CheckEditOnChange(HWND dialog, const PageContext*, int editId, void*, void*, void*, int maxChars)
{
    const EditRule* rule = Ui_FindEditRule(editId);
    if (rule && rule->checkMode == kCheckFilter) TypingFilter(dialog, editId, *rule, maxChars);
    // A field whose range is checked when the person leaves it still never takes, as typed, a
    // character its rule refuses (a letter in a box number), as a filtered field does not.
    if (rule && rule->checkMode == kCheckNumeric) {
        Field field(dialog, editId);
        if (!field.text.empty()) RemoveRefused(field, *rule);
    }
    return TRUE;
}

BOOL Ui_CheckEditRangeOnChange(HWND dialog, const PageContext*, int editId, int, int, int)
{
    const EditRule* rule = Ui_FindEditRule(editId);
    if (rule && rule->checkMode == kCheckFilter) TypingFilter(dialog, editId, *rule, 16);
    return TRUE;
}

void Ui_ShowEditRange(HWND dialog, void*, int editId, int upDownId, int labelId, int ruleUnit, int displayUnit)
{
    const EditRule* rule = Ui_FindEditRule(editId);
    if (!rule) return;
    const LONG minimum = Converted(rule->minValue, ruleUnit, displayUnit, 1);
    const LONG maximum = Converted(rule->maxValue, ruleUnit, displayUnit, 2);
    const auto write = [&](LONG value) {
        WCHAR out[32] = {};
        switch (displayUnit) {
        case kUnitTenthMm: Ui_FormatTenths(value, out, 32); return std::u16string(out);
        case kUnitHundredthInch: Ui_FormatHundredths(value, out, 32); return std::u16string(out);
        case kUnitThousandthInch: Ui_FormatThousandths(value, out, 32); return std::u16string(out);
        default: return Number(value);
        }
    };
    const std::u16string low = write(minimum), high = write(maximum);
    const WCHAR* prefix = displayUnit == kUnitMm || displayUnit == kUnitTenthMm                     ? u"mm "
                          : displayUnit == kUnitHundredthInch || displayUnit == kUnitThousandthInch ? u"inch "
                                                                                                    : u"";
    SendDlgItemMessageW(dialog, editId, EM_LIMITTEXT, low.size() > high.size() ? low.size() : high.size(), 0);
    SendDlgItemMessageW(dialog, upDownId, UDM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
    WCHAR label[96];
    Txt_Format(label, 96, u"%s[%s...%s]",
               {TextFormatArg::Text(prefix), TextFormatArg::Text(low.c_str()), TextFormatArg::Text(high.c_str())});
    SetDlgItemTextW(dialog, labelId, label);
}

BOOL Ui_CheckEditOnLeave(HWND dialog, const PageContext*, int editId, int numeric, int ruleUnit, int displayUnit,
                         int maxChars)
{
    const EditRule* rule = Ui_FindEditRule(editId);
    HideRefusal(GetDlgItem(dialog, editId));
    if (!rule) return TRUE;
    if (rule->lengthCheckMode == kCheckLength && !numeric &&
        (rule->minValue == kEditNoBound || rule->maxValue == kEditNoBound) &&
        !LengthCheck(dialog, editId, *rule, maxChars))
        return FALSE;
    switch (rule->checkMode) {
    case kCheckNumeric: return NumericLeaveCheck(dialog, editId, *rule, numeric, ruleUnit, displayUnit, maxChars);
    case kCheckNever: return TRUE;
    default: return ClampOnLeave(dialog, editId, *rule, numeric, ruleUnit, displayUnit);
    }
}

BOOL Ui_CheckEditFilled(HWND dialog, int editId, int maxChars)
{
    const EditRule* rule = Ui_FindEditRule(editId);
    if (!rule || !EditRule_CountsLength(*rule) || rule->lengthCaption == 0) return TRUE;
    if (!Field(dialog, editId).text.empty()) return TRUE;
    return ShowLengthMessage(dialog, editId, *rule, 1, LengthLimit(*rule, maxChars), 0);
}

BOOL Ui_CheckImportedValue(LPCSTR fieldName, LPCWSTR value, int maxLength)
{
    if (!fieldName) return TRUE;
    // The whole name, letter case ignored: an imported field never takes another field's rule.
    const EditRuleRow* row = g_rows;
    while (row->name[0] && !Xpd_NameEquals(row->name, fieldName)) ++row;
    const EditRule* rule = row->rule;
    if (!row->name[0] || !rule || rule->checkMode == kCheckNever) return TRUE;
    const std::u16string_view text = value ? std::u16string_view(value) : std::u16string_view();
    const int minimum = EditRule_CountsLength(*rule) ? rule->minLength : 0;
    return EditRule_Passes(*rule, text, minimum, LengthLimit(*rule, maxLength));
}
