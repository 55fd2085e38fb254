// The per-page lists as the per-page dialogs edit them: defaults, bounds and the working copies.
#include "pagekit/perpage_lists.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cst/cst_control_table.h"
#include "cst/cst_perpage.h"
#include "model/option_lists.h"
#include "proc/proc_perpage_work.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "win/kernel32.h"

namespace {

ISPerPage MakeDefaultEntry()
{
    ISPerPage entry{};
    entry.nPaperSource = kPerPageOwnSource;
    entry.nStaple = 255;
    entry.nHolePunch = 255;
    entry.nPositionV = 1;
    entry.nPositionH = 1;
    entry.dwSize = 12;
    entry.nRealTabPos = 1;
    entry.nIndex = 1;
    entry.nInsertSheets = 1;
    return entry;
}
ISPerPage g_defaultEntry = MakeDefaultEntry();

template <size_t N>
void Terminate(WCHAR (&text)[N])
{
    text[N - 1] = 0;
}

// One correction slot as it was when the copies were taken.
struct SlotCopy {
    LONG engineValue1 = 0;
    LONG engineValue2 = 0;
    std::vector<BYTE> entry;
    std::vector<LONG> results;
};

}  // namespace

struct PerPageWorkingCopies {
    bool open = false;
    InterSheetList* backup[kInterSheetLists] = {};
    LONG* tabNumbers = nullptr;
    LONG* firstPages = nullptr;
    OEMDEV document{};
    std::vector<SlotCopy> slots;  // list-major, Ui_PerPageWorkSlotCount() per list
    int slotsPerList = 0;
    LONG marks[kInterSheetLists] = {};
};

namespace {

PerPageWorkingCopies g_copies;

void CopyListIntoSheet(BYTE* workArea, int index, const InterSheetList* from)
{
    if (!from || !Dlg_SheetList(workArea, index)) return;
    if (InterSheetList* copy = Mdl_CopyInterSheetList(from)) Dlg_ReplaceSheetList(workArea, index, copy);
}

void NumberRows(InterSheetList* list)
{
    if (!list || !list->pages) return;
    const LONG count = list->pageCount;
    for (LONG i = 0; i < count; ++i) list->pages[i].nIndex = i + 1;
}

}  // namespace

TabPaper Dlg_DefaultTabPaper()
{
    const TabPaperGeometry& g = Ui_DefaultTabPaperGeometry();
    return {g.paper, g.width, g.length, g.tabOffset, g.tabCount, g.spaceAbove, g.spaceBelow, g.gap, g.textPosition};
}
bool Dlg_TabCountValid(const TabPaper& tab) { return tab.nNumberOfTab >= 1 && tab.nNumberOfTab <= kPerPageMaxTabs; }
TabPaper Dlg_ShownTabPaper(const TabPaper& tab) { return Dlg_TabCountValid(tab) ? tab : Dlg_DefaultTabPaper(); }

const ISPerPage& Dlg_DefaultPerPageEntry()
{
    // The caption face is the one the description data chose when the library loaded.
    const WCHAR* face = Ui_DefaultTabTextFace();
    std::memset(g_defaultEntry.szFontName, 0, sizeof g_defaultEntry.szFontName);
    for (int i = 0; face && face[i] && i < 31; ++i) g_defaultEntry.szFontName[i] = face[i];
    return g_defaultEntry;
}

BOOL Dlg_InitInterSheetList(InterSheetList* list, int listNumber)
{
    if (!list || list->name[0] != 0) return FALSE;
    void* rows = Mdl_FindOutsideList("PerPageSetting");
    if (void* row = rows ? Mdl_FindListRecordById(rows, listNumber) : nullptr) {
        WCHAR name[48] = {};
        Mdl_GetListRecordName(row, name);
        for (int i = 0; i < 16 && name[i]; ++i) list->name[i] = name[i];
    }
    list->tab1 = Dlg_DefaultTabPaper();
    list->tab2 = Dlg_DefaultTabPaper();
    return TRUE;
}

void Dlg_BoundInterSheetList(InterSheetList* list)
{
    if (!list) return;
    Terminate(list->name);
    const LONG count = list->pages ? std::clamp<LONG>(LONG{list->pageCount}, 0, kMaxInterSheetPages) : 0;
    list->pageCount = count;
    for (LONG i = 0; i < count; ++i) {
        ISPerPage& page = list->pages[i];
        Terminate(page.szPageNumber);
        Terminate(page.szTabText);
        Terminate(page.szFontName);
        Terminate(page.szUserMediaName);
    }
}

InterSheetList* Dlg_SheetList(BYTE* workArea, int index)
{
    InterSheetList* list = nullptr;
    if (workArea && index >= 0 && index < kInterSheetLists)
        std::memcpy(&list, workArea + sheet_context::kWorkAreaSheetLists + index * sizeof list, sizeof list);
    return list;
}

void Dlg_ReplaceSheetList(BYTE* workArea, int index, InterSheetList* list)
{
    if (!workArea || index < 0 || index >= kInterSheetLists) return;
    Mdl_FreeInterSheetList(Dlg_SheetList(workArea, index));
    std::memcpy(workArea + sheet_context::kWorkAreaSheetLists + index * sizeof list, &list, sizeof list);
}

BOOL Dlg_OpenPerPageCopies(BYTE* workArea, const OEMDEV* document, const WCHAR* noEntryPaper)
{
    Dlg_ClosePerPageCopies();
    if (!document) return FALSE;
    PerPageEditState& edit = Ui_PerPageEditState();
    PerPageWorkingCopies& c = g_copies;
    c.document = *document;
    c.slotsPerList = Ui_PerPageWorkSlotCount();
    const size_t results = Ui_PerPageRuleCount();
    c.slots.assign(static_cast<size_t>(kInterSheetLists) * static_cast<size_t>(c.slotsPerList), SlotCopy{});
    for (int l = 0; l < kInterSheetLists; ++l)
        for (int s = 0; s < c.slotsPerList; ++s) {
            const PerPageWorkSlot* slot = Ui_PerPageWorkSlot(l, s);
            SlotCopy& copy = c.slots[static_cast<size_t>(l * c.slotsPerList + s)];
            if (!slot) continue;
            copy.engineValue1 = slot->engineValue1;
            copy.engineValue2 = slot->engineValue2;
            if (slot->pageEntry)
                if (const auto* bytes = static_cast<const BYTE*>(GlobalLock(slot->pageEntry))) {
                    copy.entry.assign(bytes, bytes + kPerPageEntryBytes);
                    GlobalUnlock(slot->pageEntry);
                }
            if (slot->ruleResults) copy.results.assign(slot->ruleResults, slot->ruleResults + results);
        }
    for (int i = 0; i < kInterSheetLists; ++i) {
        BYTE* item = Cst_PerPageListItem(i);
        c.marks[i] = item ? Cst_ItemMark(item) : 0;
        if (workArea && !Dlg_SheetList(workArea, i)) {
            // A list the sheet has not read is one never stored: empty, with its default name.
            if (auto* empty = static_cast<InterSheetList*>(GlobalAlloc(GPTR, sizeof(InterSheetList)))) {
                Dlg_InitInterSheetList(empty, i + 1);
                Dlg_ReplaceSheetList(workArea, i, empty);
            }
        }
        const InterSheetList* sheet = Dlg_SheetList(workArea, i);
        edit.lists[i] = Mdl_CopyInterSheetList(sheet);
        c.backup[i] = Mdl_CopyInterSheetList(sheet);
        if (InterSheetList* list = edit.lists[i]; list && list->pages) {
            Dlg_BoundInterSheetList(list);
            const LONG count = list->pageCount;
            for (LONG e = 0; e < count; ++e) {
                ISPerPage& page = list->pages[e];
                if (page.nEntryPaperNameIndex != 0 || !noEntryPaper) continue;
                std::memset(page.szUserMediaName, 0, sizeof page.szUserMediaName);
                for (int k = 0; k < 127 && noEntryPaper[k]; ++k) page.szUserMediaName[k] = noEntryPaper[k];
            }
        }
    }
    const LONG chosen = document->CoverMFP.nPerPageList;
    edit.listShown = chosen >= 1 && chosen <= kInterSheetLists ? chosen - 1 : 0;
    edit.working = g_defaultEntry;
    c.tabNumbers = static_cast<LONG*>(GlobalAlloc(GPTR, kPerPageEntrySlots * sizeof(LONG)));
    c.firstPages = static_cast<LONG*>(GlobalAlloc(GPTR, kPerPageEntrySlots * sizeof(LONG)));
    if (!c.tabNumbers || !c.firstPages) {
        if (c.tabNumbers) GlobalFree(c.tabNumbers);
        if (c.firstPages) GlobalFree(c.firstPages);
        c.tabNumbers = c.firstPages = nullptr;
    }
    c.open = true;
    return TRUE;
}

void Dlg_PublishPerPageCopies(BYTE* workArea)
{
    if (!g_copies.open) return;
    PerPageEditState& edit = Ui_PerPageEditState();
    for (InterSheetList* list : edit.lists) NumberRows(list);
    CopyListIntoSheet(workArea, edit.listShown, edit.lists[edit.listShown]);
}

void Dlg_CommitPerPageCopies(BYTE* workArea)
{
    if (!g_copies.open) return;
    PerPageEditState& edit = Ui_PerPageEditState();
    for (int i = 0; i < kInterSheetLists; ++i) {
        NumberRows(edit.lists[i]);
        CopyListIntoSheet(workArea, i, edit.lists[i]);
    }
}

void Dlg_DiscardPerPageCopies(BYTE* workArea, OEMDEV* document)
{
    PerPageWorkingCopies& c = g_copies;
    if (!c.open) return;
    if (document) *document = c.document;
    for (int i = 0; i < kInterSheetLists; ++i) {
        CopyListIntoSheet(workArea, i, c.backup[i]);
        if (BYTE* item = Cst_PerPageListItem(i)) Cst_SetItemMark(item, c.marks[i]);
    }
    const size_t results = Ui_PerPageRuleCount();
    for (int l = 0; l < kInterSheetLists; ++l)
        for (int s = 0; s < c.slotsPerList; ++s) {
            PerPageWorkSlot* slot = Ui_PerPageWorkSlot(l, s);
            const SlotCopy& copy = c.slots[static_cast<size_t>(l * c.slotsPerList + s)];
            if (!slot) continue;
            slot->engineValue1 = copy.engineValue1;
            slot->engineValue2 = copy.engineValue2;
            if (slot->pageEntry)
                if (auto* bytes = static_cast<BYTE*>(GlobalLock(slot->pageEntry))) {
                    if (copy.entry.size() == kPerPageEntryBytes)
                        std::memcpy(bytes, copy.entry.data(), kPerPageEntryBytes);
                    else std::memset(bytes, 0, kPerPageEntryBytes);
                    GlobalUnlock(slot->pageEntry);
                }
            if (slot->ruleResults) {
                std::fill(slot->ruleResults, slot->ruleResults + results, 0);
                std::copy(copy.results.begin(), copy.results.begin() + std::min(copy.results.size(), results),
                          slot->ruleResults);
            }
        }
}

void Dlg_ClosePerPageCopies()
{
    PerPageWorkingCopies& c = g_copies;
    PerPageEditState& edit = Ui_PerPageEditState();
    for (int i = 0; i < kInterSheetLists; ++i) {
        Mdl_FreeInterSheetList(c.backup[i]);
        c.backup[i] = nullptr;
        if (c.open) {
            Mdl_FreeInterSheetList(edit.lists[i]);
            edit.lists[i] = nullptr;
        }
    }
    if (c.tabNumbers) GlobalFree(c.tabNumbers);
    if (c.firstPages) GlobalFree(c.firstPages);
    c.tabNumbers = c.firstPages = nullptr;
    c.slots.clear();
    c.slotsPerList = 0;
    c.open = false;
}

const InterSheetList* Dlg_PerPageBackup(int index)
{
    return index >= 0 && index < kInterSheetLists ? g_copies.backup[index] : nullptr;
}
LONG* Dlg_PerPageTabNumbers() { return g_copies.tabNumbers; }
LONG* Dlg_PerPageFirstPages() { return g_copies.firstPages; }
