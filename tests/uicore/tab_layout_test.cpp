// The tab-paper rules the printer interface and the renderer share: which entries of a per-page
// list belong to a page, and the tab geometry of a tab paper taken from a user's list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tab_layout.h"

namespace {

ISPerPage Entry(const std::u16string& pages, LONG printType, LONG tabSet, const std::u16string& caption)
{
    ISPerPage entry{};
    for (size_t i = 0; i < pages.size() && i < 32; ++i) entry.szPageNumber[i] = pages[i];
    for (size_t i = 0; i < caption.size() && i < 300; ++i) entry.szTabText[i] = caption[i];
    entry.nPrintType = printType;
    entry.fgUseTabPaper = tabSet;
    return entry;
}

TEST(TabLayoutTest, PageListsHoldTheirPages)
{
    struct Case {
        std::u16string list;
        std::vector<long> holds;
        std::vector<long> misses;
        bool stops;
    };
    const Case cases[] = {
        {u"2,4,6-10", {2, 4, 6, 7, 8, 9, 10}, {1, 3, 5, 11}, false},
        {u"9-3", {}, {3, 5, 9}, false},  // high below low: no page
        {u" 5 , 7", {5, 7}, {6}, false},
        {u"1-2-3", {}, {1, 2, 3}, true},  // three numbers end the search
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list.begin(), c.list.end()));
        const ISPerPage entry = Entry(c.list, 1, 1, u"x");
        for (long page : c.holds) {
            bool stop = false;
            EXPECT_TRUE(Udc_PageListHolds(entry, page, &stop)) << page;
        }
        for (long page : c.misses) {
            bool stop = false;
            EXPECT_FALSE(Udc_PageListHolds(entry, page, &stop)) << page;
            EXPECT_EQ(stop, c.stops);
        }
    }
}

// An entry without a tab set, of another print type, or (for the printer interface) with an
// empty caption is passed over for the next one of the page; a stopped search finds nothing
// after it.
TEST(TabLayoutTest, TabEntriesAreFoundByTypeAndCaption)
{
    std::vector<ISPerPage> entries = {Entry(u"3", 1, 0, u"no tab"),   Entry(u"3", 1, 1, u""),
                                      Entry(u"3", 3, 1, u"three"),    Entry(u"3", 1, 2, u"one"),
                                      Entry(u"1-2-3", 1, 1, u"late"), Entry(u"3", 1, 1, u"after")};
    InterSheetList list{};
    list.pageCount = static_cast<LONG>(entries.size());
    list.pages = entries.data();
    int index = 0;
    ASSERT_NE(Udc_FindTabEntry(&list, 3, &index, 1, true), nullptr);
    EXPECT_EQ(index, 3);
    index = 0;
    ASSERT_NE(Udc_FindTabEntry(&list, 3, &index, 1, false), nullptr);
    EXPECT_EQ(index, 1);  // the renderer takes an empty caption (its sheet prints without text)
    index = 0;
    ASSERT_NE(Udc_FindTabEntry(&list, 3, &index, -1, true), nullptr);
    EXPECT_EQ(index, 2);
    index = 4;
    EXPECT_EQ(Udc_FindTabEntry(&list, 3, &index, 1, true), nullptr);
}

TEST(TabLayoutTest, TabPaperGivesItsTabsOrNone)
{
    // A4 tab stock: 223 x 297 mm, strip from 210 mm, five tabs, 10 mm above and below, 2 mm gaps.
    const TabPaper a4tab{0, 2230, 2970, 2100, 5, 10, 10, 2, 2};
    TabGeometry geometry;
    ASSERT_TRUE(Udc_TabGeometry(a4tab, &geometry));
    EXPECT_EQ(geometry.width, 130);
    EXPECT_EQ(geometry.height, (2970 - (4 * 2 + 20) * 10) / 5);
    EXPECT_EQ(geometry.step, geometry.height + 20);
    // Tab 2: its upper right corner one step below the first; the anchor of text along the tab is
    // its lower left one. Landscape sheets count from the other end unless turned by 270 degrees.
    EXPECT_EQ(Udc_TabPosition(a4tab, geometry, 2, true, true, false).x, 2230);
    EXPECT_EQ(Udc_TabPosition(a4tab, geometry, 2, true, true, false).y, 100 + geometry.step);
    EXPECT_EQ(Udc_TabPosition(a4tab, geometry, 2, true, true, true).x, 2100);
    EXPECT_EQ(Udc_TabPosition(a4tab, geometry, 2, true, true, true).y, 100 + geometry.step + geometry.height);
    EXPECT_EQ(Udc_TabPosition(a4tab, geometry, 2, false, true, false).x, 2970 - 100 - geometry.step);
    EXPECT_EQ(Udc_TabPosition(a4tab, geometry, 2, false, false, false).x, 100 + geometry.step);
    // A tab number beyond the set counts as its last tab.
    EXPECT_EQ(Udc_TabPosition(a4tab, geometry, 9, true, true, false).y, 100 + 4 * geometry.step);

    struct Bad {
        const char* why;
        TabPaper tab;
    };
    const Bad bad[] = {
        {"no tabs", {0, 2230, 2970, 2100, 0, 10, 10, 2, 2}},
        {"negative tabs", {0, 2230, 2970, 2100, -3, 10, 10, 2, 2}},
        {"no tab height", {0, 2230, 2970, 2100, 5, 150, 150, 2, 2}},
        {"strip beyond the sheet", {0, 2230, 2970, 2300, 5, 10, 10, 2, 2}},
        {"no strip", {0, 2230, 2970, 2230, 5, 10, 10, 2, 2}},
        {"huge gap", {0, 2230, 2970, 2100, 5, 10, 10, 0x7FFFFFFF, 2}},
    };
    for (const Bad& b : bad) EXPECT_FALSE(Udc_TabGeometry(b.tab, &geometry)) << b.why;
}

}  // namespace
