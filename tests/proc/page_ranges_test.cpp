// Page-range texts: one field and the entries of a per-page list checked together, with the result
// codes, the normalised texts and the pages reported as claimed twice; which shared pages the
// model's tab-paper rule allows; merging and the page limit.
#include <cstring>
#include <string>
#include <vector>

#include "model.h"
#include "model/page_ranges.h"
#include "pagekit/perpage_lists.h"
#include "proc_fixture.h"

namespace {

// Checks how typed page texts turn into result codes, normalised texts and overlap texts, for a
// single field and for a list of per-page entries. Entry rows become ISPerPage records through
// Make, and CheckEntries passes them to the list check and gathers what it returned and what it
// left in the records. The outcome also depends on two shared settings, the tab-paper rule in
// g_modelRecord and the page limits, so the fixture sets the limits before each test and puts the
// rule back afterwards. The last tests call the merging, comparing, formatting and parsing
// functions directly.
class PageRangesTest : public proc_test::ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        Install(proc_test::DriverFolder{});
        // Read after Install, so the value put back in TearDown is the one that came with the
        // installed folder.
        keptRule_ = g_modelRecord->PPS_TabPaperSetting;
        // TearDown does not restore the limits, and one test lowers the second one to 100. Setting
        // both here keeps that value out of the tests that run after it.
        Dlg_SetPageRangeLimits(9999, 9999);
    }
    void TearDown() override
    {
        g_modelRecord->PPS_TabPaperSetting = keptRule_;
        ProcTest::TearDown();
    }
    LONG keptRule_ = 0;
};

// The defaults describe a plain entry, so {u"1-5"} is enough for one. Rows fill the members by
// position: in {u"3-4", 1, 32767, 1} the last 1 is the tab flag, so a reordering of members would
// silently change the cases.
struct Entry {
    const char16_t* pages;
    LONG printType = 1;
    LONG paperSource = 32767;
    LONG tab = 0;
};

ISPerPage Make(const Entry& e)
{
    ISPerPage page = Dlg_DefaultPerPageEntry();
    // The size counts the terminator and two bytes a character: "1-5" copies 8 bytes. The text
    // with its terminator has to fit szPageNumber.
    std::memcpy(page.szPageNumber, e.pages, (std::u16string(e.pages).size() + 1) * 2);
    page.nPrintType = e.printType;
    page.nPaperSource = e.paperSource;
    page.fgUseTabPaper = e.tab;
    return page;
}

// The code, the overlap text and the entries' texts after the check.
struct Checked {
    int code;
    std::u16string overlap;
    std::vector<std::u16string> texts;
};
Checked CheckEntries(std::initializer_list<Entry> entries)
{
    std::vector<ISPerPage> pages;
    for (const Entry& e : entries) pages.push_back(Make(e));
    WCHAR* overlap = nullptr;
    // The check runs while out is being built, so overlap already has its final value at the test
    // below. It works on the records in place, which is why the texts are collected only
    // afterwards.
    Checked out{Dlg_CheckPerPageLists(pages.data(), static_cast<int>(pages.size()), &overlap), u"", {}};
    if (overlap) {
        out.overlap = overlap;
        // The overlap text is a global allocation that the caller has to free; out keeps its own
        // copy.
        GlobalFree(overlap);
    }
    for (const ISPerPage& p : pages) out.texts.emplace_back(p.szPageNumber);
    return out;
}

// Each text goes through the field function and then, as a list of one entry, through the list
// check, and both have to agree. In "2,4,6-10,5" the 5 closes the gap between 4 and 6, which gives
// "2,4-10".
TEST_F(PageRangesTest, OneFieldAndOneEntryGiveTheSameCodesAndTexts)
{
    struct Case {
        const char16_t* typed;
        int code;
        const char16_t* result;  // the normalised text, or the pages claimed twice on 5
    } cases[] = {
        {u"3,1-2", 0, u"1-3"},
        {u"5-3", 0, u"3-5"},
        {u"1,1", 5, u"1"},
        {u"1,3,", 0, u"1,3"},
        {u",1", 10, u""},
        {u"1,,3", 10, u""},
        {u"1-2-3", 11, u""},
        {u"0", 7, u""},
        {u"01", 7, u""},
        {u"3-07", 7, u""},
        {u"10000", 6, u""},
        {u"9999", 0, u"9999"},
        {u"a", 9, u""},
        {u"1 2", 9, u""},
        {u"-5", 8, u""},
        {u"5-", 8, u""},
        {u"2,4,6-10,5", 0, u"2,4-10"},
        {u"1-4,3-6", 5, u"3-4"},
        {u"99999999999999999999", 6, u""},
    };
    for (const Case& c : cases) {
        WCHAR field[kPageRangeTextChars] = {};
        std::memcpy(field, c.typed, (std::u16string(c.typed).size() + 1) * 2);
        WCHAR* overlap = nullptr;
        EXPECT_EQ(Dlg_NormalizePageRange(field, &overlap), c.code)
            << "field " << testing::PrintToString(std::u16string(c.typed));
        // One result column serves every outcome: code 5 compares the overlap text, code 0 the
        // rewritten field, and any other code an empty text.
        const std::u16string shown = c.code == 5   ? (overlap ? std::u16string(overlap) : u"")
                                     : c.code == 0 ? std::u16string(field)
                                                   : u"";
        EXPECT_EQ(shown, std::u16string(c.result)) << testing::PrintToString(std::u16string(c.typed));
        // Code 5 counts as an error here too: "1-4,3-6" reports "3-4" but stays in the field as
        // typed.
        if (c.code != 0) {
            EXPECT_EQ(std::u16string(field), std::u16string(c.typed)) << "an error leaves the text";
        }
        if (overlap) GlobalFree(overlap);

        // Longer texts are tried only in the field, because Make copies into the entry's own text
        // member. The longest text in the table has 20 characters, so at present every case runs
        // both ways.
        if (std::u16string(c.typed).size() > 32) continue;
        const Checked entry = CheckEntries({{c.typed}});
        EXPECT_EQ(entry.code, c.code) << "entry " << testing::PrintToString(std::u16string(c.typed));
        EXPECT_EQ(c.code == 5 ? entry.overlap : c.code == 0 ? entry.texts[0] : u"", std::u16string(c.result));
    }
}

TEST_F(PageRangesTest, EntriesOfAListAreCheckedTogether)
{
    // Under rule 0 a shared page is an error whatever the entries' print types and trays are, so
    // the overlap case needs no special classes.
    g_modelRecord->PPS_TabPaperSetting = 0;
    struct Case {
        const char* name;
        std::initializer_list<Entry> entries;
        int code;
        const char16_t* overlap;
        std::vector<std::u16string> texts;  // after the check
    } cases[] = {
        {"two entries share pages", {{u"1-5"}, {u"4-8"}}, 5, u"4-5", {u"1-5", u"4-8"}},
        {"apart", {{u"6-8,1"}, {u"2-5"}}, 0, u"", {u"1,6-8", u"2-5"}},
        {"a tab entry with a range", {{u"1"}, {u"3-4", 1, 32767, 1}}, 13, u"", {u"1", u"3-4"}},
        {"a tab entry with a list", {{u"3,4", 1, 32767, 1}}, 13, u"", {u"3,4"}},
        {"an entry without pages", {{u"1"}, {u""}}, 2, u"", {u"1", u""}},
        // A later error leaves the earlier entries as typed.
        {"a bad entry after a good one", {{u"3,1-2"}, {u"x"}}, 9, u"", {u"3,1-2", u"x"}},
    };
    // The texts are compared on errors as well. "3,1-2" alone would become "1-3", yet it stays as
    // typed when the entry after it fails with 9.
    for (const Case& c : cases) {
        const Checked got = CheckEntries(c.entries);
        EXPECT_EQ(got.code, c.code) << c.name;
        EXPECT_EQ(got.overlap, std::u16string(c.overlap)) << c.name;
        EXPECT_EQ(got.texts, c.texts) << c.name;
    }
}

TEST_F(PageRangesTest, PagesAboveTheTotalLimitAreRefused)
{
    // 10,000 pages in all: one entry of every page and a blank sheet on page 1, which the model's
    // tab-paper rule 1 lets share the page.
    g_modelRecord->PPS_TabPaperSetting = 1;
    // The shared page counts once for each entry: 9999 + 1 = 10000 is over the limit of 9999,
    // while 9998 + 1 = 9999 just fits. The print types 1 and 0 differ, so rule 1 raises no overlap
    // error first.
    EXPECT_EQ(CheckEntries({{u"1-9999", 1}, {u"1", 0}}).code, 12);
    EXPECT_EQ(CheckEntries({{u"1-9998", 1}, {u"1", 0}}).code, 0);
    // A field's own limit.
    Dlg_SetPageRangeLimits(9999, 100);
    // The limit is on the number of pages and not on the highest one: "1-50,52-102" has 50 + 51 =
    // 101 pages and fails, "1-100" has exactly 100 and passes.
    for (const auto& [typed, code] : {std::pair{u"1-100", 0}, std::pair{u"1-50,52-102", 12}}) {
        WCHAR field[kPageRangeTextChars] = {};
        std::memcpy(field, typed, (std::u16string(typed).size() + 1) * 2);
        WCHAR* overlap = nullptr;
        EXPECT_EQ(Dlg_NormalizePageRange(field, &overlap), code) << testing::PrintToString(std::u16string(typed));
        EXPECT_EQ(overlap, nullptr);
    }
}

// Every combination of the classes of two entries sharing page 2 (the earlier one "1-2", the later
// one "2-3"): print types 0, 1 and 4 and a plain or an inserter tray.
TEST_F(PageRangesTest, TheTabPaperRuleDecidesWhichSharedPagesAreErrors)
{
    // A class is the index plus one, hence the "- 1" where the entries are built.
    const LONG printTypes[] = {0, 1, 4};  // classes 1, 2, 3
    const LONG trays[] = {32767, 1001};   // classes 1, 2
    // The error combinations of rule 2, in the order earlier print class, later print class,
    // earlier tray class, later tray class. {2, 1, 1, 1} is print type 1 followed by 0, both from
    // the plain tray.
    const int rows[][4] = {{2, 1, 1, 1}, {2, 2, 2, 2}, {2, 2, 1, 1}, {1, 1, 2, 2},
                           {1, 1, 1, 1}, {1, 2, 1, 1}, {3, 3, 2, 2}, {3, 3, 1, 1}};
    for (LONG rule : {0L, 1L, 2L}) {
        g_modelRecord->PPS_TabPaperSetting = rule;
        for (int pp = 1; pp <= 3; ++pp)
            for (int qp = 1; qp <= 3; ++qp)
                for (int pt = 1; pt <= 2; ++pt)
                    for (int qt = 1; qt <= 2; ++qt) {
                        bool inTable = false;
                        for (const auto& row : rows)
                            inTable |= row[0] == pp && row[1] == qp && row[2] == pt && row[3] == qt;
                        // Rule 1 refuses only entries alike in both classes, rule 2 those in the
                        // table, rule 0 all. Print types 1 and 0 on plain trays may therefore
                        // share page 2 under rule 1 but not under rule 2.
                        const bool error = rule == 1 ? pp == qp && pt == qt : rule == 2 ? inTable : true;
                        const Checked got = CheckEntries(
                            {{u"1-2", printTypes[pp - 1], trays[pt - 1]}, {u"2-3", printTypes[qp - 1], trays[qt - 1]}});
                        EXPECT_EQ(got.code, error ? 5 : 0) << "rule " << rule << " classes " << pp << qp << pt << qt;
                        EXPECT_EQ(got.overlap, error ? u"2" : u"");
                    }
    }
    // Rule 2: two tab entries on one page share it unless one prints the page image.
    g_modelRecord->PPS_TabPaperSetting = 2;
    EXPECT_EQ(CheckEntries({{u"2", 0, 32767, 1}, {u"2", 0, 32767, 2}}).code, 0);
    // The second entry has no tab flag, so the pair falls back to the table, where {1, 1, 1, 1} is
    // an error.
    EXPECT_EQ(CheckEntries({{u"2", 0, 32767, 1}, {u"2", 0, 32767, 0}}).code, 5);
    EXPECT_EQ(CheckEntries({{u"2", 1, 32767, 1}, {u"2", 1, 32767, 1}}).code, 5);
}

// Ranges come in sorted by first page. 4-6 starts right after 1-3 and joins it, and 5-5 lies
// inside, so "1-6" results; 1 and 3 stay apart because page 2 is missing.
TEST_F(PageRangesTest, MergingJoinsOverlappingAndAdjacentRanges)
{
    struct Case {
        std::vector<std::pair<DWORD, DWORD>> sorted;
        const char16_t* text;
    } cases[] = {
        {{{1, 3}, {4, 6}, {5, 5}}, u"1-6"},
        {{{1, 1}, {3, 3}}, u"1,3"},
        {{{2, 9}, {3, 4}, {10, 12}}, u"2-12"},
        {{{7, 7}}, u"7"},
    };
    for (const Case& c : cases) {
        std::vector<PageRange> ranges;
        for (auto [first, last] : c.sorted) ranges.push_back({first, last, 0, 32767, 0});
        // The merge takes the count in and writes the reduced one back, and the formatter has to
        // get that reduced count.
        int count = static_cast<int>(ranges.size());
        EXPECT_EQ(Dlg_MergePageRanges(ranges.data(), &count), 0);
        WCHAR* text = nullptr;
        ASSERT_EQ(Dlg_FormatPageRanges(ranges.data(), count, &text), 0);
        EXPECT_EQ(std::u16string(text), std::u16string(c.text));
        GlobalFree(text);
    }
    int none = 0;
    // A missing count is an error, but missing ranges are accepted when the count is 0.
    EXPECT_EQ(Dlg_MergePageRanges(nullptr, nullptr), 2);
    EXPECT_EQ(Dlg_MergePageRanges(nullptr, &none), 0);
    // The order is by first page, then by last: 1-2 before 1-3 before 2-2.
    const PageRange a{1, 2, 0, 0, 0}, b{1, 3, 0, 0, 0}, c{2, 2, 0, 0, 0};
    EXPECT_EQ(Dlg_ComparePageRanges(&a, &b), -1);
    EXPECT_EQ(Dlg_ComparePageRanges(&b, &c), -1);
    EXPECT_EQ(Dlg_ComparePageRanges(&c, &a), 1);
    EXPECT_EQ(Dlg_ComparePageRanges(&a, &a), 0);
}

// The span check looks only at which characters occur, so "05" passes it; the number check refuses
// the same text with 7 for its leading zero.
TEST_F(PageRangesTest, CharacterAndNumberChecks)
{
    struct Case {
        const char16_t* text;
        int span;    // over "0123456789-,"
        int number;  // as one number
    } cases[] = {
        {u"", 8, 8}, {u"12", 0, 0}, {u"1,2", 0, 10}, {u"1-2", 0, 11}, {u"1x", 9, 9}, {u"05", 0, 7}, {u"0", 0, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dlg_SpanPageChars(c.text, u"0123456789-,"), c.span) << testing::PrintToString(std::u16string(c.text));
        EXPECT_EQ(Dlg_CheckPageNumber(c.text), c.number) << testing::PrintToString(std::u16string(c.text));
    }
    EXPECT_EQ(Dlg_SpanPageChars(nullptr, u"1"), 2);
    EXPECT_EQ(Dlg_SpanPageChars(u"1", nullptr), 2);
    EXPECT_EQ(Dlg_CheckPageNumber(nullptr), 2);
    // An empty text gives no ranges and leaves the outputs as they were.
    PageRange* ranges = reinterpret_cast<PageRange*>(0x1);
    // A value that an empty text could not produce, so finding 7 afterwards shows that the call
    // did not write it.
    int count = 7;
    EXPECT_EQ(Dlg_ParsePageRanges(u"", 0, 32767, 0, &ranges, &count), 0);
    EXPECT_EQ(count, 7);
    // The reversed bounds come back as 3 to 9, and the print type and tray given to the call are
    // copied into the range. The array belongs to the caller, who frees it below.
    EXPECT_EQ(Dlg_ParsePageRanges(u"9-3", 2, 1001, 0, &ranges, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ranges[0].first, 3u);
    EXPECT_EQ(ranges[0].last, 9u);
    EXPECT_EQ(ranges[0].printType, 2);
    EXPECT_EQ(ranges[0].paperSource, 1001);
    GlobalFree(ranges);
}

}  // namespace
