// Per-page settings: page lists typed by users, their renumbering around inserted sheets, the
// chapter pages, and the "PerPageSet" lines the job header writes for a per-page list.
#include "pjl/pjl_page_ranges.h"
#include "pjl_fixture.h"

namespace {

ISPerPage Entry(std::u16string_view pages, LONG type, LONG tabPaper = 0, std::u16string_view tabText = u"")
{
    ISPerPage entry{};
    std::memcpy(entry.szPageNumber, pages.data(), std::min<size_t>(pages.size(), 32) * sizeof(WCHAR));
    entry.nPrintType = type;
    entry.nPaperSource = 0x7FFF;
    entry.fgUseTabPaper = tabPaper;
    std::memcpy(entry.szTabText, tabText.data(), tabText.size() * sizeof(WCHAR));
    return entry;
}

TEST(PjlPageListTest, ItemsAreRangesAndNumbersBeyondAnyDocumentAreIgnored)
{
    struct Case {
        const char16_t* text;
        std::vector<std::pair<LONG, LONG>> pairs;
    } cases[] = {
        {u"2,4,6-10", {{2, 2}, {4, 4}, {6, 10}}},
        {u",,5,", {{5, 5}}},
        {u"7-5", {{7, 5}}},
        {u"x,3", {{0, 0}, {3, 3}}},
        {u"5,100000,7-200000,99999", {{5, 5}, {99999, 99999}}},
        {u"1-4294967297", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<LONG, LONG>> pairs;
        for (const PagePair& p : Rnd_ParsePageList(c.text)) pairs.emplace_back(p.start, p.end);
        EXPECT_EQ(pairs, c.pairs);
    }
}

TEST(PjlPageListTest, RangesAreRenumberedAroundInsertedSheets)
{
    struct Case {
        const char* name;
        int mode;
        std::vector<ISPerPage> entries;
        std::vector<std::string> texts;  // in the order of the entries after the front ones moved ahead
        std::vector<DWORD> flags;
    } cases[] = {
        {"tab sheet before page 5", 1, {Entry(u"5", 0, 1, u"Chapter 2"), Entry(u"8-9", 1)}, {"6", "9-10"}, {1, 1}},
        {"blank sheet before page 1", 1, {Entry(u"4", 1), Entry(u"1", 4)}, {"F", "4"}, {4, 1}},
        {"tab paper on page 3", 2, {Entry(u"3", 4, 1), Entry(u"3", 1)}, {"3", "4"}, {1, 1}},
        {"no pages", 1, {Entry(u"", 1), Entry(u"2", 1)}, {"", "2"}, {0, 1}},
        {"text longer than its slot", 1, {Entry(u"1,3,5,7,9,11,13,15,17,19", 1)}, {"1,3,5,7,9,11,13,15"}, {1}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> block(c.entries.size() * 21, 'x');
        std::vector<DWORD> flags(c.entries.size(), 99);
        Rnd_BuildPerPageRanges(c.entries.data(), static_cast<unsigned>(c.entries.size()), c.mode,
                               reinterpret_cast<char(*)[21]>(block.data()), flags.data());
        for (size_t i = 0; i < c.entries.size(); ++i) EXPECT_STREQ(&block[i * 21], c.texts[i].c_str()) << i;
        EXPECT_EQ(flags, c.flags);
    }
}

TEST(PjlPageListTest, ChapterPagesFollowTheInsertedTabSheets)
{
    const ISPerPage tab = Entry(u"4", 0, 1, u"Tab");
    struct Case {
        const ISPerPage* entries;
        const char16_t* chapters;
        const char* text;
    } cases[] = {
        {&tab, u"3,5-6", "3,6,7"},
        {nullptr, u"3,5-6", "3,5,6"},
        {nullptr, u"2,99999999,7-5,0", "2"},  // a page number beyond any document makes no page map
    };
    for (const Case& c : cases) {
        char out[64] = "unchanged";
        Rnd_BuildChapterPageList(c.entries, c.entries ? 1 : 0, 1, c.chapters, out, sizeof out);
        EXPECT_STREQ(out, c.text);
    }
    char out[8] = "kept";
    Rnd_BuildChapterPageList(nullptr, 0, 1, u"", out, sizeof out);
    EXPECT_STREQ(out, "kept");
}

using PjlPerPageTest = PjlTest;

TEST_F(PjlPerPageTest, EveryEntryOfTheListGetsItsPerPageSetLine)
{
    std::vector<ISPerPage> pages = {Entry(u"2-3", 2), Entry(u"", 1)};
    pages[0].nStaple = 262;
    pages[0].fgStapleEnd = 1;
    InterSheetList list{};
    list.pageCount = static_cast<LONG>(pages.size());
    list.pages = pages.data();
    pdev_->interSheetList = &list;
    Oem().CoverMFP.bUsePerPageSet = 1;
    g_modelRecord->PPS_HolePunch = 0;
    UseHeaderTemplates({{"Embeded_01", {{"PerPageSet", "SET %s{STR(PPSIndex),5,,}=%s{STR(PPSParam2),-1,,}\n"}}},
                        {"Embeded_11", {{"PerPageSet", "never\n"}}}});
    const std::string header = Header();
    EXPECT_EQ(header,
              // An entry without pages keeps print flag 0 and an empty page text, and still gets its line.
              "SET 1=PRINT,LEFT,ON,AUTO,PAPER,NORMAL,NONE,OFF,NONE,RIGHT1POINT,OFF,END,2-3\n"
              "SET 2=BLANK,LEFT,OFF,AUTO,PAPER,NORMAL,NONE,OFF,NONE,OFF,OFF,CONT,\n");
    EXPECT_EQ(pdev_->perPageList, nullptr);  // the working copy lived only while the lines were written
    Oem().CoverMFP.bUsePerPageSet = 0;
    UseHeaderTemplates({{"Embeded_1", {{"PerPageSet", "SET\n"}}}});
    EXPECT_EQ(Header(), "");
    pdev_->interSheetList = nullptr;
}

// An entry fed from an inserter tray with more than one sheet gets the line of the first template
// named "PPSInsertPage"; the inserter trays are those the tray table numbers "PITray1" to
// "PITray5", whatever ids the description data gives them.
TEST_F(PjlPerPageTest, InserterSheetsLineFollowsTheTableInserterTrays)
{
    std::vector<ISPerPage> pages = {Entry(u"2", 1), Entry(u"4", 1)};
    for (ISPerPage& page : pages) page.nInsertSheets = 3;
    InterSheetList list{};
    list.pageCount = static_cast<LONG>(pages.size());
    list.pages = pages.data();
    pdev_->interSheetList = &list;
    Oem().CoverMFP.bUsePerPageSet = 1;
    const LONG insertPage = g_modelRecord->PPS_InsertPage;
    g_modelRecord->PPS_InsertPage = 1;
    UseHeaderTemplates({{"Embeded_1", {{"PerPageSet", "SET\n"}}},
                        {"PPSInsertPage", {{"PPSInsertPage", "INSERT\n"}}},
                        {"PPSInsertPage", {{"PPSInsertPage", "SECOND\n"}}}});
    AllInTrayRow* rows = Mdl_AllInTrayTable();
    std::vector<std::pair<AllInTrayRow*, SHORT>> inserters;
    for (AllInTrayRow* row = rows; row->key[0] != '\0'; ++row)
        if (std::strncmp(row->key, "PITray", 6) == 0) inserters.emplace_back(row, row->id);
    ASSERT_EQ(inserters.size(), 5u);
    pages[0].nPaperSource = 1001;  // PITray1 as built in
    pages[1].nPaperSource = 2003;
    EXPECT_EQ(Header(), "SET\nINSERT\nSET\n");
    for (auto& [row, id] : inserters) row->id = static_cast<SHORT>(id + 1000);  // the data numbers them 2001 to 2005
    EXPECT_EQ(Header(), "SET\nSET\nINSERT\n");
    pages[1].nInsertSheets = 1;
    EXPECT_EQ(Header(), "SET\nSET\n");
    for (auto& [row, id] : inserters) row->id = id;
    g_modelRecord->PPS_InsertPage = insertPage;
    pdev_->interSheetList = nullptr;
}

// The per-page record of "PPSParam": the media of the entry's tray as the document's tray settings
// give it; a tab entry of a model that prints its tab texts itself counts as printed.
TEST_F(PjlPerPageTest, PerPageRecordCarriesTheTraysMedia)
{
    std::vector<ISPerPage> pages = {Entry(u"2", 2), Entry(u"4", 0, 1, u"Tab")};
    pages[0].nPaperSource = 258;  // tray 2
    InterSheetList list{};
    list.pageCount = static_cast<LONG>(pages.size());
    list.pages = pages.data();
    list.tab1.nNumberOfTab = 5;
    pdev_->interSheetList = &list;
    Oem().CoverMFP.bUsePerPageSet = 1;
    Oem().PTInfoEach[1].nValue = 258;
    Oem().PTInfoEach[1].nPaperType2 = 32000;  // no such media type: not set
    Oem().PTInfoEach[1].nPaperPrePunched = 1;
    g_modelRecord->PPS_HolePunch = 0;
    const LONG setting = g_modelRecord->PPS_TabPaperSetting;
    g_modelRecord->PPS_TabPaperSetting = 2;
    UseHeaderTemplates({{"Embeded_1", {{"PerPageSet", "SET %s{STR(PPSIndex),5,,}=%s{STR(PPSParam),-1,,}\n"}}}});
    // Weight and colour id 0 are the model's "not set" items; the automatic tray has plain paper
    // that is not pre-punched.
    EXPECT_EQ(Header(), "SET 1=PRINT,LEFT,ON,TRAY2,NOSET,NOSETTING,NOSETTING,ON,NONE,OFF,OFF,CONT,2\n"
                        "SET 2=PRINT,LEFT,OFF,AUTO,PLAIN,NOSETTING,NOSETTING,OFF,TAB5,OFF,OFF,CONT,5\n");
    g_modelRecord->PPS_TabPaperSetting = 1;
    EXPECT_EQ(Header().substr(0, 12), "SET 1=PRINT,");
    EXPECT_NE(Header().find("SET 2=PRINT,"), std::string::npos);  // the inserted tab sheet is a sheet of its own
    g_modelRecord->PPS_TabPaperSetting = setting;
    pdev_->interSheetList = nullptr;
}

}  // namespace
