// Tab numbers of a per-page list as the per-page dialog shows them: automatic positions wrap after
// the set's tab count, explicit positions set the count on, the two sets count apart, the entries
// of one page are taken in the model's order, and a set without a sound tab count numbers nothing.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win/user32.h"
#include "win/user32_paint.h"

#include "pagekit/perpage_lists.h"
#include "perpage/perpage_tabdraw.h"
#include "perpage/perpage_tabs.h"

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
        {"five tabs wrap after the fifth",
         1,
         5,
         5,
         {{u"1", 1}, {u"3", 1}, {u"5", 1}, {u"7", 1}, {u"9", 1}, {u"11", 1}},
         {1, 2, 3, 4, 5, 1},
         {u"*1/5", u"*2/5", u"*3/5", u"*4/5", u"*5/5", u"*1/5"}},
        {"an explicit position sets the count on",
         1,
         5,
         5,
         {{u"1", 1}, {u"2", 1, 3}, {u"3", 1}},
         {1, 3, 4},
         {u"*1/5", u"3/5", u"*4/5"}},
        {"two sets count apart",
         2,
         5,
         3,
         {{u"1", 1}, {u"2", 2}, {u"3", 1}, {u"4", 2}},
         {1, 1, 2, 2},
         {u"*1/5", u"*1/3", u"*2/5", u"*2/3"}},
        {"pages in ascending order, not list order",
         1,
         5,
         5,
         {{u"9", 1}, {u"2-4", 1}, {u"", 1}},
         {2, 1, 0},
         {u"*2/5", u"*1/5", u""}},
        {"print types 4, 1, 0 on one page",
         2,
         5,
         5,
         {{u"1", 1, 0, 0}, {u"1", 1, 0, 1}, {u"1", 1, 0, 4}, {u"1", 1, 0, 2}},
         {3, 2, 1, 0},
         {u"*3/5", u"*2/5", u"*1/5", u""}},
        {"a third entry on one page of a one-set model",
         1,
         5,
         5,
         {{u"1", 1}, {u"1", 1}, {u"1", 1}, {u"2", 1}},
         {1, 2, 0, 3},
         {u"*1/5", u"*2/5", u"", u"*3/5"}},
        {"entries without tab paper take no part", 1, 5, 5, {{u"1", 0}, {u"2", 1}}, {0, 1}, {u"", u"*1/5"}},
        {"a set of no tabs numbers nothing",
         2,
         0,
         16,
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
        EXPECT_EQ(std::vector<LONG>(numbers.begin(), numbers.begin() + static_cast<long>(pages.size())), c.numbers)
            << c.name;
        EXPECT_EQ(numbers[pages.size()], 0) << c.name << ": the arrays are cleared";
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(Dlg_TabNumberText(&list, pages[i], numbers[i]), c.texts[i]) << c.name << " entry " << i;
    }
}

}  // namespace

namespace {

ISPerPage Caption(const char16_t* text, LONG orient, LONG positionH, LONG positionV)
{
    ISPerPage e = Dlg_DefaultPerPageEntry();
    std::memcpy(e.szTabText, text, (std::u16string(text).size() + 1) * 2);
    e.nOrient = orient;
    e.nPositionH = positionH;
    e.nPositionV = positionV;
    e.fgUseTabPaper = 1;
    return e;
}

TabPaper A4Tabs(LONG tabs) { return TabPaper{9, 2230, 2970, 2100, tabs, 34, 34, 10, 0}; }

// Five tabs of A4 tab paper (each 437 in 0.1 mm), a 12-point caption, in a 600 x 1000 area: the
// fit settles at 0.80 of the height (D 800, A 54, B 36, w 980), the strip is F 287 wide with E 232
// of protrusion, the caption 76 high; the tab moves right by (600 - 287) / 3 and down by
// (1000 - 980) / 2.
TEST(PerPageTabDrawing, OutlineOfATabInItsArea)
{
    const ISPerPage entry = Caption(u"A", 0, 1, 1);
    RECT area = {0, 0, 600, 1000};
    const TabShape shape = Dlg_TabShapeOf(entry, A4Tabs(5), &area, SIZE{2230, 2970});
    ASSERT_TRUE(shape.drawn);
    EXPECT_EQ(area.left, 104);
    EXPECT_EQ(area.top, 10);
    const POINT want[8] = {{104, 10}, {104, 990}, {159, 990}, {159, 936}, {391, 900}, {391, 100}, {159, 64}, {159, 10}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(shape.outline[i].x, want[i].x) << "P" << i;
        EXPECT_EQ(shape.outline[i].y, want[i].y) << "P" << i;
    }
    EXPECT_EQ(shape.inset, 36);
    EXPECT_EQ(shape.textHeight, 76);
}

TEST(PerPageTabDrawing, NothingIsDrawnForATabThatCannotBe)
{
    struct Case {
        const char* name;
        TabPaper tab;
        SIZE paper;
        DWORD size;
    } cases[] = {
        {"a tab count of 0", A4Tabs(0), {2230, 2970}, 12},
        {"sixteen tabs", A4Tabs(16), {2230, 2970}, 12},
        {"a paper too short for its spaces", A4Tabs(5), {2230, 780}, 12},
        {"no paper length", A4Tabs(5), {2230, 0}, 12},
        {"a caption size of 0", A4Tabs(5), {2230, 2970}, 0},
    };
    for (const Case& c : cases) {
        ISPerPage entry = Caption(u"A", 0, 1, 1);
        entry.dwSize = c.size;
        RECT area = {0, 0, 600, 1000};
        EXPECT_FALSE(Dlg_TabShapeOf(entry, c.tab, &area, c.paper).drawn) << c.name;
        EXPECT_EQ(area.left, 0) << c.name;
        EXPECT_EQ(area.top, 0) << c.name;
    }
}

// Fifteen tabs on Letter tab paper are 162 long, shorter than 37.8 mm: drawn shorter than a long
// tab in the same area, and still inside it.
TEST(PerPageTabDrawing, ShortTabsAreDrawnShorter)
{
    const ISPerPage entry = Caption(u"A", 0, 1, 1);
    const TabPaper letter = {1, 2286, 2794, 2159, 15, 15, 15, 5, 0};
    RECT shortArea = {0, 0, 600, 1000}, longArea = {0, 0, 600, 1000};
    const TabShape shortTab = Dlg_TabShapeOf(entry, letter, &shortArea, SIZE{2286, 2794});
    const TabShape longTab = Dlg_TabShapeOf(entry, A4Tabs(5), &longArea, SIZE{2230, 2970});
    ASSERT_TRUE(shortTab.drawn);
    const LONG shortLength = shortTab.outline[1].y - shortTab.outline[0].y;
    const LONG longLength = longTab.outline[1].y - longTab.outline[0].y;
    EXPECT_LT(shortLength, longLength);
    EXPECT_GT(shortLength, 0);
    EXPECT_LE(shortTab.outline[1].y, 1000);
    // A shorter tab shows the same strip and protrusion in proportion to its drawn length.
    EXPECT_GT(shortTab.outline[4].x - shortTab.outline[0].x, 0);
}

// Caption lines in the tab of the outline above: R runs from (159, 100) to (391, 899), centre
// (275, 499); T is 76 and the inset B 36.
TEST(PerPageTabDrawing, CaptionLinesArePlacedByOrientationAndPosition)
{
    const POINT outline[8] = {{104, 10},  {104, 989}, {159, 989}, {159, 935},
                              {391, 899}, {391, 100}, {159, 64},  {159, 10}};
    struct Line {
        LONG x, y;
        UINT align;
        const char16_t* text;
    };
    struct Case {
        const char* name;
        ISPerPage entry;
        std::vector<Line> lines;
    } cases[] = {
        {"two lines at the left, normal",
         Caption(u"A\r\nB", 0, 0, 1),
         {{159 + 152, 499, TA_CENTER, u"A"}, {159 + 76, 499, TA_CENTER, u"B"}}},
        {"a caption starting with CR LF", Caption(u"\r\nB", 0, 0, 1), {{159 + 152, 499, TA_CENTER, u"B"}}},
        {"a final CR LF adds no line", Caption(u"A\r\n", 0, 0, 1), {{159 + 76, 499, TA_CENTER, u"A"}}},
        {"flipped, at the left, top",
         Caption(u"A\r\nB", 1, 0, 0),
         {{159, 136, TA_RIGHT, u"A"}, {159 + 76, 136, TA_RIGHT, u"B"}}},
        {"normal, at the right, bottom",
         Caption(u"A\r\nB", 0, 2, 2),
         {{391, 863, TA_RIGHT, u"A"}, {391 - 76, 863, TA_RIGHT, u"B"}}},
        {"flipped, centred",
         Caption(u"A\r\nB", 1, 1, 1),
         {{275 - 76, 499, TA_CENTER, u"A"}, {275, 499, TA_CENTER, u"B"}}},
        {"normal, centred, top",
         Caption(u"A\r\nB", 0, 1, 0),
         {{275 + 76, 136, TA_LEFT, u"A"}, {275, 136, TA_LEFT, u"B"}}},
        {"no caption", Caption(u"", 0, 1, 1), {}},
    };
    for (const Case& c : cases) {
        const std::vector<TabCaptionLine> got = Dlg_TabCaptionLines(outline, c.entry, 36, 76);
        ASSERT_EQ(got.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].at.x, c.lines[i].x) << c.name << " line " << i;
            EXPECT_EQ(got[i].at.y, c.lines[i].y) << c.name << " line " << i;
            EXPECT_EQ(got[i].align, c.lines[i].align | TA_TOP) << c.name << " line " << i;
            EXPECT_EQ(got[i].text, std::u16string(c.lines[i].text)) << c.name << " line " << i;
        }
    }
}

// The drawing itself: the tab is filled in its colour inside the outline, the rest of the
// picture is left alone, and a tab that cannot be drawn leaves the whole picture alone.
TEST(PerPageTabDrawing, TheTabIsPaintedInsideItsOutline)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateBitmap(600, 1000, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 600, 1000};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    ISPerPage entry = Caption(u"", 0, 1, 1);
    TabPaper tab = A4Tabs(5);
    RECT area = all;
    Dlg_DrawTabShape(dc, nullptr, &entry, &tab, &area, SIZE{2230, 2970});
    EXPECT_EQ(GetPixel(dc, 275, 499), RGB(255, 255, 128)) << "inside the tab";
    EXPECT_EQ(GetPixel(dc, 130, 500), RGB(255, 255, 128)) << "the strip of the sheet";
    EXPECT_EQ(GetPixel(dc, 500, 500), RGB(255, 255, 255)) << "beside the tab";
    EXPECT_EQ(GetPixel(dc, 50, 500), RGB(255, 255, 255)) << "before the strip";
    FillRect(dc, &all, white);
    tab.nNumberOfTab = 0;
    area = all;
    Dlg_DrawTabShape(dc, nullptr, &entry, &tab, &area, SIZE{2230, 2970});
    EXPECT_EQ(GetPixel(dc, 275, 499), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteObject(white);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

}  // namespace
