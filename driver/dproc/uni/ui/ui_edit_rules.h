// Rules of the edit fields that the description data constrains: which characters a field takes,
// how long its text may be, the range of its number in a length unit, and whether it is filtered
// while the user types, checked with a message or clamped when the user leaves it. One rule per
// field, read from the data entry of the field's name when the library is loaded; the rule's
// record and its character and length checks are shared with other readers of the data.
#pragma once

#include "proc/proc_context.h"
#include "win/user32.h"
#include "xpd/xpd_edit_rule.h"
#include "xpd/xpd_file.h"

struct ModelRecord;

// Length units of the rules and of display: millimetres, tenths of a millimetre, hundredths and
// thousandths of an inch; any other code is a plain number.
enum EditUnit : int { kUnitMm = 1, kUnitTenthMm = 2, kUnitHundredthInch = 3, kUnitThousandthInch = 4 };

struct EditRuleRow {
    char name[64];  // the field, and its data entry
    LONG controlId;
    EditRule* rule;  // null when the data has no entry of that name
};
constexpr int kEditRuleRows = 34;
// The table: 34 rows and the empty end row.
const EditRuleRow* Ui_EditRuleRows();

void Ui_LoadEditRules(XpdFile* file, const ModelRecord* model);
void Ui_FreeEditRules();

// The rule of the first row with that control id; null when there is none.
EditRule* Ui_FindEditRule(int controlId);
// Converts `*value` between units in place. Rounding 1: up (lower bounds), 2: down (upper
// bounds), other: to the nearest.
void Ui_ConvertLengthUnit(int fromUnit, int toUnit, int rounding, int* value);

void Ui_LimitEditText(HWND dialog, void* reserved, int editId, int defaultLimit);
// The typing filter of fields checked while the user types; always 1.
BOOL Ui_CheckEditOnChange(HWND dialog, const PageContext* context, int editId, void* reserved1, void* reserved2,
                          void* reserved3, int maxChars);
BOOL Ui_CheckEditRangeOnChange(HWND dialog, const PageContext* context, int editId, int numeric, int ruleUnit,
                               int displayUnit);
// Range label "mm [min...max]", text limit and up-down range of a field.
void Ui_ShowEditRange(HWND dialog, void* reserved, int editId, int upDownId, int labelId, int ruleUnit,
                      int displayUnit);
// 0 when a message was shown and the focus went back to the field, else 1.
BOOL Ui_CheckEditOnLeave(HWND dialog, const PageContext* context, int editId, int numeric, int ruleUnit,
                         int displayUnit, int maxChars);
// A field that must hold text (a password a job of the printer is held for): an empty one is
// refused with its rule's length message, the shortest length one, and the focus goes back to it
// (0); else 1, also when the field has no length rule.
BOOL Ui_CheckEditFilled(HWND dialog, int editId, int maxChars);
// 1 when an imported value passes the rule of the field of that (whole) name.
BOOL Ui_CheckImportedValue(LPCSTR fieldName, LPCWSTR value, int maxLength);
