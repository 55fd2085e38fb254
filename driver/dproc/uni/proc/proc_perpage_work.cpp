// The per-page work table of the constraint engine and the per-page list editor.
#include "proc/proc_perpage_work.h"

#include <algorithm>

#include "model/model_record.h"
#include "proc/proc_state.h"
#include "win/kernel32.h"

namespace {

PerPageWorkSlot g_perPageWork[kPerPageLists][kPerPageSlots];
// Whether a slot's blocks were asked for since the load sequence set the lists' length: a block
// that could not be had then stays null, as it would had it been asked for at load.
bool g_perPageAllocated[kPerPageLists][kPerPageSlots];
int g_perPageSlotCount = 0;
size_t g_perPageRuleCount = 0;
// Slots at and past this index of every list were never handed out: they are still zero, and
// freeing leaves them unread (the table's later pages are never touched).
int g_perPageSlotsUsed = 0;

// The blocks of a slot within the lists' length, on its first use. A block that cannot be had
// leaves its slot's pointer null; the users test it.
void AllocateSlot(int list, int slot)
{
    if (slot >= g_perPageSlotCount || g_perPageAllocated[list][slot]) return;
    g_perPageAllocated[list][slot] = true;
    PerPageWorkSlot& work = g_perPageWork[list][slot];
    work.pageEntry = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kPerPageEntryBytes);
    const size_t rules = g_perPageRuleCount ? g_perPageRuleCount : 1;
    work.ruleResults = static_cast<LONG*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, rules * sizeof(LONG)));
}

}  // namespace

void Ui_AllocPerPageWork(LONG ruleCount)
{
    Ui_FreePerPageWork();
    int count = Ui_Model() ? Ui_Model()->PPS_LVEditLines : 20;
    count = count < 20 ? 20 : count > kPerPageSlots ? kPerPageSlots : count;
    g_perPageRuleCount = ruleCount > 0 ? static_cast<size_t>(ruleCount) : 0;
    g_perPageSlotCount = count;
}

void Ui_FreePerPageWork()
{
    for (int l = 0; l < kPerPageLists; ++l)
        for (int i = 0; i < g_perPageSlotsUsed; ++i) {
            PerPageWorkSlot& slot = g_perPageWork[l][i];
            if (slot.pageEntry) GlobalFree(slot.pageEntry);
            if (slot.ruleResults) GlobalFree(slot.ruleResults);
            slot = {};
            g_perPageAllocated[l][i] = false;
        }
    g_perPageSlotCount = 0;
    g_perPageRuleCount = 0;
    g_perPageSlotsUsed = 0;
}

PerPageWorkSlot* Ui_PerPageWorkSlot(int list, int slot)
{
    if (list < 0 || list >= kPerPageLists || slot < 0 || slot >= kPerPageSlots) return nullptr;
    g_perPageSlotsUsed = std::max(g_perPageSlotsUsed, slot + 1);
    AllocateSlot(list, slot);
    return &g_perPageWork[list][slot];
}

int Ui_PerPageWorkSlotCount() { return g_perPageSlotCount; }

size_t Ui_PerPageRuleCount() { return g_perPageRuleCount ? g_perPageRuleCount : 1; }
