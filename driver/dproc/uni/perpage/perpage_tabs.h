// The tab number every tab entry of a per-page list will receive, as the per-page dialog shows it:
// entries are taken page by page (by the first page of their page text), each tab set counting on
// its own; the step from one tab to the next is the printer interface's (tab_layout.h).
#pragma once

#include <string>

#include "devmode/user_registry.h"
#include "win/types.h"

// Fills tabNumbers[i] and firstPages[i] for the list's entries (at most 256; both arrays hold
// kPerPageEntrySlots values and are cleared first). `tabPaperSetting` is the model's
// "PPS_TabPaperSetting": 2 numbers the entries of one page by print type 4, 1, then 0 (at most 100,
// other print types none), any other value in list order, at most two. A tab set with a tab count
// outside 1 to 15 numbers nothing.
void Dlg_ComputeTabNumbers(const InterSheetList* list, LONG tabPaperSetting, LONG* tabNumbers, LONG* firstPages);
// The tab-number cell of an entry: "%d/%d" for an explicit position, "*%d/%d" for an automatic one,
// empty when the entry is no tab entry or got no number.
std::u16string Dlg_TabNumberText(const InterSheetList* list, const ISPerPage& entry, LONG tabNumber);
