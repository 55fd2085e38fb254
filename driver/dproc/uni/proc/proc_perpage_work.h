// The per-page work table of the constraint engine and the per-page list editor: ten lists of slots,
// each slot with one per-page entry and one result per constraint rule. The library's load
// sequence sets the lists' length; a slot's blocks are allocated when the slot is first used.
#pragma once

#include "win/kernel32.h"

constexpr int kPerPageLists = 10;
constexpr int kPerPageSlots = 256;
constexpr DWORD kPerPageEntryBytes = 1048;
struct PerPageWorkSlot {
    LONG engineValue1;
    HGLOBAL pageEntry;  // moveable, zeroed block of one per-page entry (1,048 bytes)
    LONG* ruleResults;  // one result per constraint rule, zeroed
    LONG engineValue2;
};
// Slot `slot` of list `list` (0 to 9); nullptr outside the table.
PerPageWorkSlot* Ui_PerPageWorkSlot(int list, int slot);
// How many slots of each list are allocated (the model's per-page list length); 0 when none.
int Ui_PerPageWorkSlotCount();
// The number of rule results each slot holds.
size_t Ui_PerPageRuleCount();
// Called from the load sequence after the constraint rules are read: the lists' length (the
// model's per-page list length, 20 to 256) and the rule count of the slots to come.
void Ui_AllocPerPageWork(LONG ruleCount);
// Frees every slot's blocks and clears the table (at detach).
void Ui_FreePerPageWork();
