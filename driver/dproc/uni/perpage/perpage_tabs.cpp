// Tab numbers of a per-page list: first pages in ascending order, the entries of each page in the
// model's order, every tab set with its own counter.
#include "perpage/perpage_tabs.h"

#include <algorithm>
#include <cstdio>

#include "pagekit/perpage_lists.h"
#include "tab_layout.h"

namespace {

// Reads the digits at the start of the text and stops at the first other character, so "12-15"
// gives 12. Empty text or text starting with a non-digit gives 0, which Dlg_ComputeTabNumbers
// takes as "no page".
LONG LeadingNumber(const WCHAR* text)
{
    LONG value = 0;
    // Digits are still consumed after the value reaches 100000 but no longer added, so "1234567"
    // gives 123456 and LONG cannot overflow.
    for (int i = 0; i < 33 && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (value < 100000) value = value * 10 + (text[i] - u'0');
    return value;
}

// Any flag other than 2 selects tab1, so callers must first check that the flag is 1 or 2.
const TabPaper& SetOf(const InterSheetList& list, LONG flag) { return flag == 2 ? list.tab2 : list.tab1; }

}  // namespace

void Dlg_ComputeTabNumbers(const InterSheetList* list, LONG tabPaperSetting, LONG* tabNumbers, LONG* firstPages)
{
    if (!tabNumbers || !firstPages) return;
    std::fill(tabNumbers, tabNumbers + kPerPageEntrySlots, 0);
    std::fill(firstPages, firstPages + kPerPageEntrySlots, 0);
    if (!list || !list->pages) return;
    const int count = static_cast<int>(std::clamp<LONG>(LONG{list->pageCount}, 0, kMaxInterSheetPages));
    for (int i = 0; i < count; ++i) {
        const ISPerPage& e = list->pages[i];
        // Entries of other kinds keep first page 0, which the page search below never picks. That
        // also keeps the index into last at 1 or 2.
        if (e.fgUseTabPaper == 1 || e.fgUseTabPaper == 2) firstPages[i] = LeadingNumber(e.szPageNumber);
    }
    int last[3] = {0, 0, 0};  // per tab set
    auto number = [&](int i) {
        const ISPerPage& e = list->pages[i];
        const TabPaper tab = SetOf(*list, e.fgUseTabPaper);
        // The entry keeps number 0 and its set's counter stays put, yet the loops below still
        // count it in taken.
        if (!Dlg_TabCountValid(tab)) return;
        const int n = Udc_NextTabNumber(e.nTabPos, last[e.fgUseTabPaper], tab.nNumberOfTab);
        tabNumbers[i] = n;
        last[e.fgUseTabPaper] = n;
    };
    LONG page = 0;
    for (;;) {
        LONG next = 0;
        // Finds the smallest first page above the current one, so no sorting is needed: first
        // pages 5, 2, 5, 0 are visited as 2, then 5. The loop ends because page rises each time.
        for (int i = 0; i < count; ++i)
            if (firstPages[i] > page && (next == 0 || firstPages[i] < next)) next = firstPages[i];
        if (next == 0) break;
        page = next;
        // The limit applies to one page and is shared by both tab sets.
        int taken = 0;
        if (tabPaperSetting == 2) {
            for (LONG printType : {4L, 1L, 0L})
                for (int i = 0; i < count && taken < 100; ++i)
                    if (firstPages[i] == page && list->pages[i].nPrintType == printType) {
                        number(i);
                        ++taken;
                    }
        } else {
            for (int i = 0; i < count && taken < 2; ++i)
                if (firstPages[i] == page) {
                    number(i);
                    ++taken;
                }
        }
    }
}

std::u16string Dlg_TabNumberText(const InterSheetList* list, const ISPerPage& entry, LONG tabNumber)
{
    if (!list || tabNumber < 1 || (entry.fgUseTabPaper != 1 && entry.fgUseTabPaper != 2)) return u"";
    const TabPaper tab = SetOf(*list, entry.fgUseTabPaper);
    // With tab number 3 of 5 this gives "3/5", or "*3/5" when nTabPos is not positive.
    char text[32];
    std::snprintf(text, sizeof text, "%s%ld/%ld", entry.nTabPos > 0 ? "" : "*", static_cast<long>(tabNumber),
                  static_cast<long>(tab.nNumberOfTab));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}
