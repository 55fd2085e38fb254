// The per-page lists as the per-page dialog keeps them: list initialisation from the shipped
// list names, the bounds a list from outside is held to, and the working copies: Cancel puts back
// the lists, the document record, the list marks and the correction slots byte for byte, OK
// hands the edited lists to the sheet with their rows renumbered.
#include <cstring>
#include <string>
#include <vector>

#include "cst/cst_control_table.h"
#include "cst/cst_perpage.h"
#include "cst_fixture.h"
#include "pagekit/perpage_lists.h"
#include "proc/proc_perpage_work.h"

namespace {

using cst_test::Sheet;

class PerPageListsTest : public cst_test::CstTest {
protected:
    void SetUp() override
    {
        CstTest::SetUp();
        Install(proc_test::DriverFolder{});
    }
    void TearDown() override
    {
        Dlg_ClosePerPageCopies();
        for (int i = 0; i < kInterSheetLists; ++i) Dlg_ReplaceSheetList(sheet_.workArea(), i, nullptr);
        CstTest::TearDown();
    }
    // Ten sheet lists; list i holds i % 3 + 1 entries with page texts "1", "2", ...
    void LoadLists()
    {
        for (int i = 0; i < kInterSheetLists; ++i) {
            InterSheetList list{};
            const std::u16string name = u"Chapter " + std::u16string(1, static_cast<char16_t>(u'A' + i));
            std::memcpy(list.name, name.c_str(), (name.size() + 1) * 2);
            std::vector<ISPerPage> pages(static_cast<size_t>(i % 3 + 1), Dlg_DefaultPerPageEntry());
            for (size_t e = 0; e < pages.size(); ++e) {
                pages[e].szPageNumber[0] = static_cast<char16_t>(u'1' + e);
                pages[e].nIndex = static_cast<LONG>(e + 1);
                pages[e].nEntryPaperNameIndex = static_cast<SHORT>(e == 0 ? 0 : 7);
            }
            list.pageCount = static_cast<LONG>(pages.size());
            list.pages = pages.data();
            list.tab1 = Dlg_DefaultTabPaper();
            Dlg_ReplaceSheetList(sheet_.workArea(), i, Mdl_CopyInterSheetList(&list));
        }
    }
    // The bytes of list i as the sheet holds it: header without the pointer, then the entries.
    std::vector<BYTE> Bytes(int i)
    {
        const InterSheetList* list = Dlg_SheetList(sheet_.workArea(), i);
        std::vector<BYTE> bytes;
        if (!list) return bytes;
        InterSheetList header = *list;
        header.pages = nullptr;
        const auto* h = reinterpret_cast<const BYTE*>(&header);
        bytes.assign(h, h + sizeof header);
        const auto* p = reinterpret_cast<const BYTE*>(list->pages);
        if (p) bytes.insert(bytes.end(), p, p + sizeof(ISPerPage) * static_cast<size_t>(list->pageCount));
        return bytes;
    }
    std::vector<BYTE> SlotBytes(int list, int slot)
    {
        PerPageWorkSlot* s = Ui_PerPageWorkSlot(list, slot);
        std::vector<BYTE> bytes(kPerPageEntryBytes + sizeof(LONG) * (2 + Ui_PerPageRuleCount()));
        if (!s || !s->pageEntry || !s->ruleResults) return {};
        std::memcpy(bytes.data(), GlobalLock(s->pageEntry), kPerPageEntryBytes);
        GlobalUnlock(s->pageEntry);
        std::memcpy(bytes.data() + kPerPageEntryBytes, &s->engineValue1, sizeof(LONG));
        std::memcpy(bytes.data() + kPerPageEntryBytes + 4, &s->engineValue2, sizeof(LONG));
        std::memcpy(bytes.data() + kPerPageEntryBytes + 8, s->ruleResults, sizeof(LONG) * Ui_PerPageRuleCount());
        return bytes;
    }
    Sheet sheet_;
};

TEST_F(PerPageListsTest, RecordLayoutsMatchTheStoredForm)
{
    // The default geometry and the default entry as a new list and a new entry receive them. The
    // test system's locale prints on Letter: the shipped Letter tab paper (id 1: 2286 x 2794, tab
    // offset 2159) with five tabs, 15 mm above and below and a 5 mm gap.
    const TabPaper tab = Dlg_DefaultTabPaper();
    const LONG expected[9] = {1, 2286, 2794, 2159, 5, 15, 15, 5, 0};
    EXPECT_EQ(std::memcmp(&tab, expected, sizeof expected), 0);
    const ISPerPage& entry = Dlg_DefaultPerPageEntry();
    EXPECT_EQ(entry.szPageNumber[0], 0);
    EXPECT_EQ(+entry.nPrintType, 0);
    EXPECT_EQ(+entry.nPaperSource, 32767);
    EXPECT_EQ(+entry.nStaple, 255);
    EXPECT_EQ(+entry.nHolePunch, 255);
    EXPECT_EQ(+entry.nPositionV, 1);
    EXPECT_EQ(+entry.nPositionH, 1);
    EXPECT_EQ(+entry.dwSize, 12u);
    EXPECT_EQ(+entry.nRealTabPos, 1);
    EXPECT_EQ(+entry.nIndex, 1);
    EXPECT_EQ(+entry.nInsertSheets, 1);
    EXPECT_EQ(+entry.nEntryPaperNameIndex, 0);
    EXPECT_EQ(+entry.fgConflict, 0);
    EXPECT_EQ(+entry.fgDeclined, 0);
    EXPECT_EQ(std::u16string(entry.szFontName), u"Arial");
}

TEST_F(PerPageListsTest, InitNamesAnUnnamedListAndSetsBothTabSets)
{
    TabPaper odd{};
    odd.nNumberOfTab = 3;
    struct Case {
        const char16_t* name;
        int number;
        BOOL result;
        const char16_t* expectedName;
        bool defaultTabs;
    } cases[] = {
        {u"", 3, TRUE, u"List 3", true},
        {u"", 10, TRUE, u"List 10", true},
        {u"", 11, TRUE, u"", true},  // no list-name row with that id
        {u"Mine", 3, FALSE, u"Mine", false},
    };
    for (const Case& c : cases) {
        InterSheetList list{};
        std::memcpy(list.name, c.name, (std::u16string(c.name).size() + 1) * 2);
        list.tab1 = list.tab2 = odd;
        EXPECT_EQ(Dlg_InitInterSheetList(&list, c.number), c.result) << c.number;
        EXPECT_EQ(std::u16string(list.name), std::u16string(c.expectedName)) << c.number;
        const TabPaper want = c.defaultTabs ? Dlg_DefaultTabPaper() : odd;
        EXPECT_EQ(std::memcmp(&list.tab1, &want, sizeof want), 0) << c.number;
        EXPECT_EQ(std::memcmp(&list.tab2, &want, sizeof want), 0) << c.number;
    }
}

TEST_F(PerPageListsTest, ListsFromOutsideAreBounded)
{
    std::vector<ISPerPage> pages(300);
    std::memset(pages.data(), 0x41, sizeof(ISPerPage) * pages.size());
    InterSheetList list{};
    std::fill(std::begin(list.name), std::end(list.name), u'N');
    list.pageCount = 300;
    list.pages = pages.data();
    Dlg_BoundInterSheetList(&list);
    EXPECT_EQ(+list.pageCount, 256);
    EXPECT_EQ(std::u16string(list.name).size(), 16u);
    EXPECT_EQ(std::u16string(pages[255].szPageNumber).size(), 32u);
    EXPECT_EQ(std::u16string(pages[255].szTabText).size(), 300u);
    EXPECT_EQ(std::u16string(pages[255].szFontName).size(), 31u);
    EXPECT_EQ(std::u16string(pages[255].szUserMediaName).size(), 127u);

    // Tab sets outside 1 to 15 tabs are shown with the default geometry.
    for (LONG tabs : {-1L, 0L, 16L, 1000L}) {
        TabPaper tab = Dlg_DefaultTabPaper();
        tab.nNumberOfTab = tabs;
        tab.nGap = 3;
        EXPECT_FALSE(Dlg_TabCountValid(tab)) << tabs;
        EXPECT_EQ(+Dlg_ShownTabPaper(tab).nNumberOfTab, 5) << tabs;
    }
    for (LONG tabs : {1L, 15L}) {
        TabPaper tab = Dlg_DefaultTabPaper();
        tab.nNumberOfTab = tabs;
        EXPECT_TRUE(Dlg_TabCountValid(tab)) << tabs;
        EXPECT_EQ(+Dlg_ShownTabPaper(tab).nNumberOfTab, tabs);
    }
}

TEST_F(PerPageListsTest, OpeningShowsTheNoPaperTextAndTheChosenList)
{
    LoadLists();
    sheet_.oem().CoverMFP.nPerPageList = 4;
    ASSERT_TRUE(Dlg_OpenPerPageCopies(sheet_.workArea(), &sheet_.oem(), u"Not Set"));
    const PerPageEditState& edit = Ui_PerPageEditState();
    EXPECT_EQ(+edit.listShown, 3);
    ASSERT_NE(edit.lists[2], nullptr);
    EXPECT_EQ(std::u16string(edit.lists[2]->pages[0].szUserMediaName), u"Not Set");
    EXPECT_EQ(std::u16string(edit.lists[2]->pages[1].szUserMediaName), u"");  // a paper is chosen
    // The sheet's own list and the backup keep the stored form.
    EXPECT_EQ(Dlg_SheetList(sheet_.workArea(), 2)->pages[0].szUserMediaName[0], 0);
    EXPECT_EQ(Dlg_PerPageBackup(2)->pages[0].szUserMediaName[0], 0);
    EXPECT_NE(Dlg_PerPageTabNumbers(), nullptr);
    EXPECT_NE(Dlg_PerPageFirstPages(), nullptr);
    Dlg_ClosePerPageCopies();
    EXPECT_EQ(Ui_PerPageEditState().lists[2], nullptr);
    EXPECT_EQ(Dlg_PerPageTabNumbers(), nullptr);
}

// Edits as the dialog and the constraint engine make them while the copies are open.
void EditEverything(Sheet& sheet)
{
    PerPageEditState& edit = Ui_PerPageEditState();
    // List 1: its only entry deleted. List 2: an entry added. List 3: entries reordered.
    Mdl_DeleteInterSheetPage(edit.lists[0], 0);
    InterSheetList* two = edit.lists[1];
    auto* grown = static_cast<ISPerPage*>(GlobalAlloc(GPTR, sizeof(ISPerPage) * 3));
    std::memcpy(grown, two->pages, sizeof(ISPerPage) * 2);
    grown[2] = Dlg_DefaultPerPageEntry();
    grown[2].szPageNumber[0] = u'9';
    GlobalFree(two->pages);
    two->pages = grown;
    two->pageCount = 3;
    std::swap(edit.lists[2]->pages[0], edit.lists[2]->pages[2]);
    std::memcpy(edit.lists[4]->name, u"Renamed", sizeof u"Renamed");
    // A sub-dialog publishes the current list into the sheet.
    edit.listShown = 2;
    Dlg_PublishPerPageCopies(sheet.workArea());
    sheet.oem().CoverMFP.nPerPageList = 7;
    sheet.oem().nPunchNum = 3;
    // The engine marks list 6 and fills a correction slot.
    if (BYTE* item = Cst_PerPageListItem(5)) Cst_SetItemMark(item, 1);
    PerPageWorkSlot* slot = Ui_PerPageWorkSlot(5, 1);
    slot->engineValue2 = 2;
    std::memset(GlobalLock(slot->pageEntry), 0x5A, kPerPageEntryBytes);
    GlobalUnlock(slot->pageEntry);
    slot->ruleResults[0] = 44;
}

TEST_F(PerPageListsTest, CancelRestoresListsRecordMarksAndSlotsByteForByte)
{
    LoadLists();
    ASSERT_GT(Ui_PerPageWorkSlotCount(), 1);
    const OEMDEV before = sheet_.oem();
    std::vector<std::vector<BYTE>> lists;
    for (int i = 0; i < kInterSheetLists; ++i) lists.push_back(Bytes(i));
    const std::vector<BYTE> slot = SlotBytes(5, 1);
    ASSERT_FALSE(slot.empty());
    ASSERT_NE(Cst_PerPageListItem(5), nullptr);
    const LONG mark = Cst_ItemMark(Cst_PerPageListItem(5));

    ASSERT_TRUE(Dlg_OpenPerPageCopies(sheet_.workArea(), &sheet_.oem(), u"Not Set"));
    EditEverything(sheet_);
    EXPECT_NE(Bytes(2), lists[2]);  // the publish reached the sheet
    Dlg_DiscardPerPageCopies(sheet_.workArea(), &sheet_.oem());
    Dlg_ClosePerPageCopies();

    EXPECT_EQ(std::memcmp(&sheet_.oem(), &before, sizeof before), 0);
    for (int i = 0; i < kInterSheetLists; ++i) EXPECT_EQ(Bytes(i), lists[i]) << i;
    EXPECT_EQ(SlotBytes(5, 1), slot);
    EXPECT_EQ(Cst_ItemMark(Cst_PerPageListItem(5)), mark);
}

TEST_F(PerPageListsTest, OkHandsTheEditedListsToTheSheetWithRowsRenumbered)
{
    LoadLists();
    ASSERT_TRUE(Dlg_OpenPerPageCopies(sheet_.workArea(), &sheet_.oem(), u"Not Set"));
    EditEverything(sheet_);
    Dlg_CommitPerPageCopies(sheet_.workArea());
    Dlg_ClosePerPageCopies();

    EXPECT_EQ(+Dlg_SheetList(sheet_.workArea(), 0)->pageCount, 0);
    const InterSheetList* two = Dlg_SheetList(sheet_.workArea(), 1);
    ASSERT_EQ(+two->pageCount, 3);
    EXPECT_EQ(two->pages[2].szPageNumber[0], u'9');
    const InterSheetList* three = Dlg_SheetList(sheet_.workArea(), 2);
    ASSERT_EQ(+three->pageCount, 3);
    EXPECT_EQ(three->pages[0].szPageNumber[0], u'3');
    for (LONG e = 0; e < 3; ++e) EXPECT_EQ(+three->pages[e].nIndex, e + 1);
    EXPECT_EQ(std::u16string(Dlg_SheetList(sheet_.workArea(), 4)->name), u"Renamed");
}

}  // namespace
