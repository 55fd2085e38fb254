// The rule of an edit field as the description data gives it: the record it is read into, the
// reader of its data entry, and the checks every user of a rule makes alike (which characters it
// takes, how it counts a text's length, whether a whole text passes). What a field does with a
// text that fails is its owner's business.
#pragma once

#include <string_view>

#include "win/types.h"

struct XpdFile;

constexpr LONG kEditNoBound = static_cast<LONG>(0x80000000);  // a minimum or maximum that is not set
constexpr LONG kLengthInChars = 101, kLengthInBytes = 102, kLengthUnlimited = 103;
// The length counts the bytes the text takes in UTF-8, for a field whose value a job line carries
// in UTF-8 (a job line has room for so many bytes, whatever the characters).
constexpr LONG kLengthInUtf8Bytes = 104;
constexpr LONG kBlockAllow = 106, kBlockDeny = 107;
constexpr LONG kCheckFilter = 111, kCheckNumeric = 112, kCheckLength = 113, kCheckNever = 114;

// The character classes, in the order of a rule's blocks: letters A-Z and a-z, digits, other
// characters below 256, and characters from 256 up.
enum EditRuleClass : int { kEditLetters, kEditDigits, kEditSymbols, kEditWide, kEditRuleClasses };

// Characters of one class: letters and digits one byte per item, other characters below 256 one
// UTF-16 unit (two bytes) per item, characters from 256 up the two bytes of their ANSI form per
// item (the count is in bytes).
struct EditRuleBlock {
    LONG kind;  // kBlockAllow, kBlockDeny, anything else: not applied
    DWORD count;
    BYTE* items;  // null when count is 0
};

struct EditRule {
    BYTE reserved[24];
    LONG lengthUnit;
    LONG minLength;
    LONG maxLength;
    LONG minValue;  // in the rule's length unit; kEditNoBound: none
    LONG maxValue;
    LONG reserved2;
    EditRuleBlock blocks[kEditRuleClasses];
    LONG checkMode;
    LONG rangeCaption;  // "MessageStr" slots
    LONG rangeText;
    LONG rangeFormatMetric;  // two %s: minimum, maximum
    LONG rangeFormatInch;
    LONG lengthCheckMode;
    LONG lengthCaption;
    LONG lengthText;
    LONG lengthFormat;  // two %d: minimum, maximum length
    LONG reserved3;
};

// Reads the rule of data entry `entry` into `rule`, which is cleared first: the range record, the
// four blocks of characters (their items allocated with GlobalAlloc), then the checks and message
// slots. True when the range record and all four blocks were read whole. A cut or damaged entry
// gives false and leaves what was read: a block whose items cannot be had keeps its kind with an
// empty list, and reading stops at a part that is cut short or a count beyond 4,096 items.
bool Xpd_ReadEditRule(XpdFile* file, DWORD entry, EditRule* rule);
// Frees the item lists of `rule` and empties its blocks; the record itself is the caller's.
void Xpd_FreeEditRuleItems(EditRule* rule);

// Whether the rule takes the character: its class's block lists it (allow) or does not (deny),
// or the block is not applied.
bool EditRule_Takes(const EditRule& rule, WCHAR unit);
// Whether the rule limits a text's length, in characters, in ANSI bytes or in UTF-8 bytes.
bool EditRule_CountsLength(const EditRule& rule);
// What one UTF-16 unit counts towards the rule's length: 1, or 2 for a character from 256 up whose
// ANSI form starts with a lead byte when the rule counts ANSI bytes; its UTF-8 bytes (1 to 3; a
// surrogate pair's 4 on its first half, 0 on its second) when the rule counts UTF-8 bytes.
int EditRule_CharLength(const EditRule& rule, WCHAR unit);
// The length of `text` as the rule counts it: characters, or bytes of the ANSI code page or of UTF-8.
int EditRule_TextLength(const EditRule& rule, std::u16string_view text);
// Whether the rule takes every character of `text` and, when it limits the length, the length
// lies from `minimum` to `maximum` (the caller's bounds: fields lower the rule's own maximum).
bool EditRule_Passes(const EditRule& rule, std::u16string_view text, int minimum, int maximum);
