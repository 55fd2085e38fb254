// Per-page list checks: every entry of the ten per-page lists is judged against the per-page
// restriction rules and against the staple and registered-paper checks of the device library.
// An entry that breaks one is marked (with its list) and a corrected copy is kept beside it, with
// the messages of what corrected it; the user is asked when leaving an edited entry that had to
// be corrected, and told when a change elsewhere corrected entries.
#pragma once

#include "cst/cst_records.h"
#include "cst/cst_conditions.h"
#include "devmode/user_registry.h"
#include "entry_paper_cache.h"

PerPageEditState& Ui_PerPageEditState();
// Whether a per-page rule on per-page columns holds (over its first conditionCount conditions):
// for the edited entry in the per-page dialog, elsewhere for any entry of the selected list.
bool Cst_PerPageRuleHoldsForAnEntry(HWND dialog, int rule, int conditionCount);

// The registered paper of that id in the sheet's entry-paper list (count, then 257 records),
// nullptr when none. Ids below 1 name no registered paper.
EntryPaperRecord* Prn_FindEntryPaper(BYTE* list, SHORT id);

// Marks of a stored per-page entry: 1 when a check corrected it, 1 when the user refused that.
constexpr size_t kEntryConflictMark = 1044;
constexpr size_t kEntryRefusalMark = 1046;
SHORT Cst_EntryMark(const ISPerPage* entry, size_t offset);
void Cst_SetEntryMark(ISPerPage* entry, size_t offset, SHORT value);

void* Cst_PerPageColumnField(HWND dialog, const FeatureControlRow& row, ISPerPage* entry, LONG* widthCode, BOOL* found);
void Cst_BindPerPageColumns(HWND dialog, WORD changedControl, FeatureControlRow* table, ISPerPage* entry);
BOOL Cst_CheckPerPageLists(HWND dialog, WORD changedControl, BOOL onlyForPerPageRows);
// Steps over the lists of the sheet's work area (or the dialog's working lists) without the
// change test of Cst_CheckPerPageLists; used by the restriction pass for the per-page switch.
BOOL Cst_CheckAllPerPageLists(HWND dialog, WORD changedControl, BOOL reportChange);
BOOL Cst_CheckPerPageEntry(HWND dialog, WORD changedControl, ISPerPage* entry, BOOL inEditDialog, int* listHasConflict,
                           int entryIndex, int listIndex, BOOL reportChange, int* stapleColumnSet);
BOOL Cst_CheckPerPageDevice(HWND dialog, WORD changedControl, int checkKind, ISPerPage* entry, BOOL inEditDialog,
                            int* listHasConflict, int entryIndex, int listIndex);
BOOL Cst_PerPageDeviceRule(HWND dialog, int checkKind, const ISPerPage* entry, LONG* messageNo, LONG* value);
BOOL Cst_PerPageStapleId(LONG code, LONG* stapleId);
LONG Cst_StapleFeedMessage(const ModelRecord* model, LONG stapleId, LONG bindingPosition);
BOOL Cst_IsStapleRecheckControl(HWND dialog, WORD controlId);
BOOL Cst_AskPerPageEntryChange();
void Cst_ShowPerPageAdjustedInfo();

// The per-page list `index` (0 to 9) that the checks read: the dialog's working list while the
// per-page dialog is open, else the sheet's; nullptr when absent.
InterSheetList* Cst_PerPageList(bool inEditDialog, int index);
// The item of the per-page list selector for list `index` (id index + 1), nullptr when none.
BYTE* Cst_PerPageListItem(int index);
