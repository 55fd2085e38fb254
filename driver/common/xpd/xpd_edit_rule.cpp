// Reading an edit-field rule from its data entry, and the character and length checks of a rule.
#include "xpd/xpd_edit_rule.h"

#include <cstring>

#include "win/kernel32.h"
#include "xpd/xpd_file.h"
#include "xpd/xpd_records.h"

namespace {

constexpr DWORD kMaxBlockItems = 4096;  // a count beyond it is a damaged entry

bool ReadExact(XpdFile* file, void* out, DWORD size, DWORD offset) { return Xpd_Read(file, out, size, offset) == size; }

EditRuleClass ClassOf(WCHAR unit)
{
    if (unit >= 256) return kEditWide;
    if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z')) return kEditLetters;
    if (unit >= u'0' && unit <= u'9') return kEditDigits;
    return kEditSymbols;
}

// A character's form in the ANSI code page: its first two bytes (the second 0 for a single byte)
// and whether it takes two.
struct AnsiForm {
    BYTE bytes[2];
    bool twoBytes;
};

AnsiForm AnsiOf(WCHAR unit)
{
    char bytes[4] = {};
    const int length = WideCharToMultiByte(CP_ACP, 0, &unit, 1, bytes, sizeof bytes, nullptr, nullptr);
    return {{static_cast<BYTE>(bytes[0]), length > 1 ? static_cast<BYTE>(bytes[1]) : BYTE{0}}, length > 1};
}

bool Listed(const EditRuleBlock& block, EditRuleClass cls, WCHAR unit)
{
    if (!block.items) return false;
    switch (cls) {
    case kEditLetters:
    case kEditDigits:
        for (DWORD i = 0; i < block.count; ++i)
            if (block.items[i] == static_cast<BYTE>(unit)) return true;
        return false;
    case kEditSymbols:
        for (DWORD i = 0; i < block.count; ++i)
            if ((block.items[2 * i] | (block.items[2 * i + 1] << 8)) == unit) return true;
        return false;
    default: {
        const AnsiForm ansi = AnsiOf(unit);
        for (DWORD i = 0; i + 1 < block.count; i += 2)
            if (block.items[i] == ansi.bytes[0] && block.items[i + 1] == ansi.bytes[1]) return true;
        return false;
    }
    }
}

}  // namespace

bool Xpd_ReadEditRule(XpdFile* file, DWORD entry, EditRule* rule)
{
    *rule = EditRule{};
    if (!file || !entry) return false;
    DWORD at = entry + kXpdRangeOffset;
    LONG head[12] = {};
    if (!ReadExact(file, head, sizeof head, at)) return false;
    std::memcpy(rule->reserved, head, sizeof rule->reserved);
    rule->lengthUnit = head[6];
    rule->minLength = head[7];
    rule->maxLength = head[8];
    rule->minValue = head[9];
    rule->maxValue = head[10];
    rule->reserved2 = head[11];
    at += sizeof head;
    bool whole = true;
    for (int b = 0; b < kEditRuleClasses; ++b) {
        LONG kindAndCount[2] = {};
        if (!ReadExact(file, kindAndCount, sizeof kindAndCount, at)) return false;
        EditRuleBlock& block = rule->blocks[b];
        block.kind = kindAndCount[0];
        const DWORD count = static_cast<DWORD>(kindAndCount[1]);
        const DWORD bytes = b == kEditSymbols ? count * 2 : count;
        at += sizeof kindAndCount;
        if (count > kMaxBlockItems) return false;
        block.count = count;
        if (count) {
            block.items = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes));
            if (!block.items || !ReadExact(file, block.items, bytes, at)) {
                // Items that cannot be had leave an empty list.
                if (block.items) GlobalFree(block.items);
                block.items = nullptr;
                block.count = 0;
                whole = false;
            }
        }
        at += bytes;
    }
    LONG tail[10] = {};
    if (ReadExact(file, tail, sizeof tail, at)) std::memcpy(&rule->checkMode, tail, sizeof tail);
    return whole;
}

void Xpd_FreeEditRuleItems(EditRule* rule)
{
    if (!rule) return;
    for (EditRuleBlock& block : rule->blocks) {
        if (block.items) GlobalFree(block.items);
        block.items = nullptr;
        block.count = 0;
    }
}

bool EditRule_Takes(const EditRule& rule, WCHAR unit)
{
    const EditRuleClass cls = ClassOf(unit);
    const EditRuleBlock& block = rule.blocks[cls];
    if (block.kind == kBlockAllow) return Listed(block, cls, unit);
    if (block.kind == kBlockDeny) return !Listed(block, cls, unit);
    return true;
}

bool EditRule_CountsLength(const EditRule& rule)
{
    return rule.lengthUnit == kLengthInChars || rule.lengthUnit == kLengthInBytes ||
           rule.lengthUnit == kLengthInUtf8Bytes;
}

int EditRule_CharLength(const EditRule& rule, WCHAR unit)
{
    if (rule.lengthUnit == kLengthInUtf8Bytes) {
        // A surrogate pair's four bytes count on its first half, so that a cut never splits a pair.
        if (unit >= 0xD800 && unit <= 0xDBFF) return 4;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return 0;
        return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    }
    if (rule.lengthUnit != kLengthInBytes || unit < 256) return 1;
    const AnsiForm ansi = AnsiOf(unit);
    return ansi.twoBytes && IsDBCSLeadByte(ansi.bytes[0]) ? 2 : 1;
}

int EditRule_TextLength(const EditRule& rule, std::u16string_view text)
{
    if (rule.lengthUnit != kLengthInBytes && rule.lengthUnit != kLengthInUtf8Bytes)
        return static_cast<int>(text.size());
    int bytes = 0;
    for (WCHAR unit : text) bytes += EditRule_CharLength(rule, unit);
    return bytes;
}

bool EditRule_Passes(const EditRule& rule, std::u16string_view text, int minimum, int maximum)
{
    for (WCHAR unit : text)
        if (!EditRule_Takes(rule, unit)) return false;
    if (!EditRule_CountsLength(rule)) return true;
    const int length = EditRule_TextLength(rule, text);
    return length >= minimum && length <= maximum;
}
