// Condition evaluation: the current value of a feature through its row's bound field, the value
// an option name stands for, comparisons, the postfix expression that joins the conditions, and
// whether a rule is concerned by a change at all. Also the process-wide evaluation state that
// each DoConstraints call sets and the conflict checks read.
#pragma once

#include <vector>

#include "cst/cst_records.h"
#include "cst/cst_rule_binding.h"
#include "devmode_block.h"
#include "model/device_options.h"
#include "proc/proc_context.h"
#include "xpd/xpd_rules.h"
#include "win/user32.h"

// Special option indexes and values.
constexpr LONG kOptionNone = 0xFFFD;  // no option named
constexpr LONG kOptionDefaultPaper = 0xFFEF;
constexpr LONG kOptionUnknown = 0xFFFF;  // not an item of the row, or the row has no items
constexpr LONG kValueNone = 0xFFFC;      // the value of kOptionNone
constexpr LONG kValueNoItems = 0xFFFE;   // the row has no item list
// The papers that make a booklet, as the paper table says (conditions on "PaperSize" only, with =
// and !=): "BookletSheetPaper" the papers a booklet is reduced onto, "BookletPagePaper" those a
// booklet without reduction keeps at their size. Index and value are the same.
constexpr LONG kOptionBookletSheetPaper = 0xFFEE;
constexpr LONG kOptionBookletPagePaper = 0xFFED;

// Answers of the evaluation.
constexpr int kEvalDone = 110;
constexpr int kEvalNotConcerned = 111;
constexpr int kEvalNoRow = 0xFFFF;
constexpr int kEvalNoItems = 0xFFFE;

// Comparison codes and postfix codes.
constexpr LONG kCompareEqual = 1005;
constexpr LONG kCompareNotEqual = 1006;
constexpr LONG kPostfixAnd = 1003;
constexpr LONG kPostfixOr = 1004;
constexpr LONG kPostfixEnd = 1017;
constexpr int kPostfixStackDepth = 20;

PaperDialogSavedMedia& Ui_PaperDialogSavedMedia();

// The entry paper chosen for the tray of an entry-paper selector (3014 input tray, 3017 perfect
// binding, 3020 front cover, 3023 back cover); null for any other control.
TrayEntryName* Cst_EntryPaperRef(OEMDEV* oem, LONG selector);
inline const TrayEntryName* Cst_EntryPaperRef(const OEMDEV* oem, LONG selector)
{
    return Cst_EntryPaperRef(const_cast<OEMDEV*>(oem), selector);
}

CstEvalState& Cst_State();

// The rule set of this library and its rule count (0 without rules).
const ConstraintRule* Cst_Rules();
int Cst_RuleCount();

// Reads a rule's number: "12" -> 12, "-12" -> -12, and one digit after a point for fields held in
// tenths ("12.5" -> 125). The text is cut at the point in place.
int Cst_ParseConditionNumber(WCHAR* text);

LONG Cst_OptionIndexOf(const WCHAR* option, const FeatureControlRow& row);
LONG Cst_OptionValueOf(const FeatureControlRow& row, LONG index);
LONG Cst_LoadValue(const void* field, LONG widthCode);
void Cst_StoreValue(const FeatureControlRow& row, void* field, LONG value);
BOOL Cst_CompareValues(LONG comparison, LONG current, LONG value);
// Whether the administrator fixed the setting of `feature` (the sheet's fixed-settings list).
bool Cst_IsFixedFeature(const WCHAR* feature);
BOOL Cst_CompareCondition(int condition, const ConstraintRule& rule, const void* field, LONG value,
                          const FeatureControlRow& row);

// The postfix list over the truth values. A list that would overflow the stack of 20 entries or
// pop it empty fails: *failed is set and the answer is 0.
int Cst_EvalPostfix(const ConstraintRule& rule, const int* truths, BOOL* failed = nullptr);
int Cst_EvalPostfixPerTray(const ConstraintRule& rule, int* truths, const BYTE* trayConditions, const BYTE* trayBits,
                           int count, BOOL* failed = nullptr);

int Cst_EvalRuleConditions(HWND dialog, WORD changedControl, int rule, int conditionCount, BOOL requireInvolvement,
                           int* firstConditionRow, int* truth);

// Whether media conditions of a rule answer per tray (for the entry papers of the trays in use):
// on models with entry papers, unless the change is itself a media control, an entry-paper
// selector or the per-page value combo.
bool Cst_ConditionsPerTray(WORD changedControl);
// The media features whose conditions have a per-tray form.
bool Cst_IsMediaFeature(const WCHAR* feature);
// The answer of condition `c` of `rule` on its row (`rowIndex` of `table`) whose present value is
// `value` (option index `index`): its truth, or, for a media condition in the per-tray form, the
// mask of the trays it holds for (`trayCondition` set). The user-paper pass judges the custom
// paper selected in the rule's list instead.
struct ConditionAnswer {
    int truth = 0;
    BYTE trayCondition = 0;
    BYTE trayBits = 0;
};
ConditionAnswer Cst_AnswerCondition(const ConstraintRule& rule, int c, const FeatureControlRow* table, int rowIndex,
                                    LONG index, LONG value, bool userPaperPass, bool perTray);

// Entry-paper media tests and the tray masks of the per-tray form.
enum class MediaField { Type, Weight, Punched };
BOOL Cst_TestEntryPaper(MediaField field, LONG selector, LONG comparison, LONG value, int* undetermined);
int Cst_MediaTrayMask(MediaField field, LONG comparison, LONG value, int* undetermined);

// Custom papers (ids 512 to 541 or with bit 0x1000).
bool Cst_IsCustomPaperId(LONG id);
BOOL Cst_TestCustomPaperSize(const FeatureControlRow* table, int row, LONG value, LONG comparison);
BOOL Cst_IsCustomPaperPair(int row, LONG a, LONG b);

// The changed row of a dialog (0xFFFF none).
int Cst_FindChangedRow(HWND dialog, WORD controlId);
// Whether the dialog has a control of that id.
bool Cst_DialogHas(HWND dialog, LONG controlId);
// The dialog's control of that id (GetDlgItem), from the controls taken for the call when they are
// this dialog's.
HWND Cst_DialogItem(HWND dialog, LONG controlId);
// Takes the control ids of a dialog for the lookups of one call; nullptr forgets them.
void Cst_TakeDialogControls(HWND dialog);
