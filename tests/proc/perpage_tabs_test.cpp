// Tab numbers of a per-page list as the per-page dialog shows them: automatic positions wrap after
// the set's tab count, explicit positions set the count on, the two sets count apart, the entries
// of one page are taken in the model's order, and a set without a sound tab count numbers nothing.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pages/perpage_lists.h"
#include "pages/perpage_tabs.h"

namespace {

struct Tab {
    const char16_t* pages;
    LONG set;  // fgUseTabPaper
    LONG position = 0;
    LONG printType = 1;
};

struct Case {
    const char* name;
    LONG rule;  // "PPS_TabPaperSetting"
    LONG tabs1, tabs2;
    std::vector<Tab> entries;
    std::vector<LONG> numbers;
    std::vector<std::u16string> texts;
};

TEST(PerPageTabs, NumbersAndTexts)
{
    const Case cases[] = {
        {"five tabs wrap after the fifth", 1, 5, 5,
         {{u"1", 1}, {u"3", 1}, {u"5", 1}, {u"7", 1}, {u"9", 1}, {u"11", 1}},
         {1, 2, 3, 4, 5, 1},
         {u"*1/5", u"*2/5", u"*3/5", u"*4/5", u"*5/5", u"*1/5"}},
        {"an explicit position sets the count on", 1, 5, 5,
         {{u"1", 1}, {u"2", 1, 3}, {u"3", 1}},
         {1, 3, 4},
         {u"*1/5", u"3/5", u"*4/5"}},
        {"two sets count apart", 2, 5, 3,
         {{u"1", 1}, {u"2", 2}, {u"3", 1}, {u"4", 2}},
         {1, 1, 2, 2},
         {u"*1/5", u"*1/3", u"*2/5", u"*2/3"}},
        {"pages in ascending order, not list order", 1, 5, 5,
         {{u"9", 1}, {u"2-4", 1}, {u"", 1}},
         {2, 1, 0},
         {u"*2/5", u"*1/5", u""}},
        {"print types 4, 1, 0 on one page", 2, 5, 5,
         {{u"1", 1, 0, 0}, {u"1", 1, 0, 1}, {u"1", 1, 0, 4}, {u"1", 1, 0, 2}},
         {3, 2, 1, 0},
         {u"*3/5", u"*2/5", u"*1/5", u""}},
        {"a third entry on one page of a one-set model", 1, 5, 5,
         {{u"1", 1}, {u"1", 1}, {u"1", 1}, {u"2", 1}},
         {1, 2, 0, 3},
         {u"*1/5", u"*2/5", u"", u"*3/5"}},
        {"entries without tab paper take no part", 1, 5, 5,
         {{u"1", 0}, {u"2", 1}},
         {0, 1},
         {u"", u"*1/5"}},
        {"a set of no tabs numbers nothing", 2, 0, 16,
         {{u"1", 1}, {u"2", 2}, {u"3", 1, 2}},
         {0, 0, 0},
         {u"", u"", u""}},
    };
    for (const Case& c : cases) {
        InterSheetList list{};
        list.tab1 = list.tab2 = Dlg_DefaultTabPaper();
        list.tab1.nNumberOfTab = c.tabs1;
        list.tab2.nNumberOfTab = c.tabs2;
        std::vector<ISPerPage> pages;
        for (const Tab& t : c.entries) {
            ISPerPage e = Dlg_DefaultPerPageEntry();
            std::memcpy(e.szPageNumber, t.pages, (std::u16string(t.pages).size() + 1) * 2);
            e.fgUseTabPaper = t.set;
            e.nTabPos = t.position;
            e.nPrintType = t.printType;
            pages.push_back(e);
        }
        list.pages = pages.data();
        list.pageCount = static_cast<LONG>(pages.size());
        std::vector<LONG> numbers(kPerPageEntrySlots, -1), firsts(kPerPageEntrySlots, -1);
        Dlg_ComputeTabNumbers(&list, c.rule, numbers.data(), firsts.data());
        EXPECT_EQ(std::vector<LONG>(numbers.begin(), numbers.begin() + static_cast<long>(pages.size())), c.numbers) << c.name;
        EXPECT_EQ(numbers[pages.size()], 0) << c.name << ": the arrays are cleared";
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(Dlg_TabNumberText(&list, pages[i], numbers[i]), c.texts[i]) << c.name << " entry " << i;
    }
}

}  // namespace
