// What the stop icons and the hint area read of the Easy Set dialogs: the sets of the Edit
// dialog's list 1907 (its working copies) and the selected one.
#pragma once

#include "settings_file/easy_set_store.h"
#include "win/types.h"

// The record of row `index` of list 1907 of `dialog`; null without the list, the row or a record.
// The list's item data leads with the pointer to the item's own record.
const EasySetRecord* Cst_EasySetRowRecord(HWND dialog, LRESULT index);
// The record of the selected row of list 1907; null when no row is selected.
const EasySetRecord* Cst_SelectedEasySet(HWND dialog);
// The sets of list 1907 that are shared and that are private.
void Cst_CountEasySetRows(HWND dialog, int* shared, int* privateSets);
