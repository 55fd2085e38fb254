// Per-page list checks through DoConstraints: entries of the sheet's lists and of the per-page
// dialog's working lists judged against per-page rules and the device's staple and registered
// paper checks, with their marks, corrected copies and messages, and the question on leaving an
// edited entry.
#include <cstring>
#include <string>
#include <vector>

#include "cst_fixture.h"
#include "cst/cst_engine.h"
#include "cst/cst_perpage.h"
#include "model.h"
#include "ui/ui_common.h"

namespace {

using cst_test::CstTest;
using cst_test::RowOf;
using cst_test::Sheet;

// Ids passed to DoConstraints as the changed control: the paper size is the first condition of the
// staple rule, the copies appear in no rule of these tests, and a change of the entry list is how
// the dialog leaves its edited entry.
constexpr WORD kPaperSize = 1000, kCopies = 1011, kEntryList = 1539;

// Entries that staple on A6 paper are corrected to staple as the document; the first condition is
// the changed control, so such a change reports the corrected entries.
constexpr const char* kStapleRule = R"(
rule perpage {
  target "PerPageListStaple"
  value "PerPageListStaple" = "PPSStapleSameAsBody"
  when "PaperSize" = "A6" and "PerPageListStaple" != "PPSStapleSameAsBody"
  message 330
}
)";

// Reads the expected text from the message table itself, so the comparison does not depend on
// wording. The buffer starts zeroed and so ends in a terminator even where nothing is written to
// it.
std::u16string Text(MessageTable table, int number)
{
    WCHAR text[kMessageChars] = {};
    Ui_GetMessageText(table, number, text, kMessageChars);
    return text;
}

// Builds an entry that takes everything from the document except what a test sets: source 0x7FFF
// is the document's tray, 255 leaves staple and punch to the document, and -1 is no registered
// paper. A correction can then only come from the field under test.
ISPerPage Entry(SHORT staple, LONG source = 0x7FFF, SHORT entryPaper = -1)
{
    ISPerPage entry{};
    entry.nPrintType = 1;
    entry.nPaperSource = source;
    entry.nStaple = staple;
    entry.nHolePunch = 255;
    entry.nEntryPaperNameIndex = entryPaper;
    return entry;
}

// A per-page list with its entries, kept alive by the test.
struct List {
    // The engine marks these entries in place, so tests read the marks back from here. The list
    // below points into this vector's buffer: adding entries after construction, or copying a
    // List, would leave it pointing at the wrong memory.
    std::vector<ISPerPage> pages;
    InterSheetList list{};
    explicit List(std::vector<ISPerPage> entries) : pages(std::move(entries))
    {
        list.pageCount = static_cast<LONG>(pages.size());
        list.pages = pages.data();
    }
};

class CstPerPageTest : public CstTest {
protected:
    // The edit state is shared by the whole process and holds pointers to lists that are locals of
    // a test. It is reset here so that the next test does not follow pointers to lists that are
    // gone.
    void TearDown() override
    {
        Ui_PerPageEditState() = PerPageEditState{};
        CstTest::TearDown();
    }
    // Stores the address of the list, not the list, in the work area's array of pointers: with
    // 8-byte pointers, index 2 lands 16 bytes past the first. The List therefore has to outlive
    // every DoConstraints call made on the sheet.
    static void PutList(Sheet& sheet, int index, List& list)
    {
        InterSheetList* pointer = &list.list;
        std::memcpy(sheet.workArea() + sheet_context::kWorkAreaSheetLists + index * sizeof pointer, &pointer,
                    sizeof pointer);
    }
    // Picks a paper by its key and stores it straight into the control's value. The tests follow
    // it with their own DoConstraints call, which is the one whose result and marks they check.
    static void SetPaper(HWND page, const char* key)
    {
        DoConstraints(1, page, nullptr, 0, -1);  // binds the rows to the sheet
        const FeatureControlRow& row = Cst_ControlTable()[RowOf("PaperSize")];
        // The walk ends at the first null item. A key that matches no item stores nothing, so a
        // misspelt key leaves the paper as it was.
        for (int i = 0; BYTE* item = Cst_ItemAt(row.items, i); ++i)
            if (Mdl_KeyEquals(Cst_ItemKey(item), key)) Cst_StoreValue(row, row.value, Cst_ItemId(item));
    }
    // Answers -1 for a list without an item, which equals neither expected mark, so a missing item
    // fails the test instead of passing as unmarked.
    static LONG ListMark(int index)
    {
        const BYTE* item = Cst_PerPageListItem(index);
        return item ? Cst_ItemMark(item) : -1;
    }
    // The corrected copy of entry `e` of list `l`, and its messages.
    static ISPerPage Copy(int l, int e)
    {
        // Starts zeroed: if the slot's block cannot be locked, the caller gets staple 0, which is
        // none of the codes used here, and the comparison fails visibly.
        ISPerPage copy{};
        PerPageWorkSlot* slot = Ui_PerPageWorkSlot(l, e);
        // The slot holds a memory handle, not a pointer. The bytes are copied out before the
        // unlock because the address is only good while the block is locked.
        if (const void* block = GlobalLock(slot->pageEntry)) {
            std::memcpy(&copy, block, sizeof copy);
            GlobalUnlock(slot->pageEntry);
        }
        return copy;
    }
    static std::vector<LONG> Messages(int l, int e)
    {
        const PerPageWorkSlot* slot = Ui_PerPageWorkSlot(l, e);
        // The slot's engineValue2 is the number of messages in ruleResults; anything in the array
        // beyond that count is not part of the result.
        return std::vector<LONG>(slot->ruleResults, slot->ruleResults + slot->engineValue2);
    }
    void Answer(int answer)
    {
        // The script runs later, when a box is shown, so the answer is captured by value. It has
        // to be set before the DoConstraints call that may ask.
        platform::SetMessageBoxScript([answer](const platform::MessageBoxRecord&) { return answer; });
    }
};

TEST_F(CstPerPageTest, PaperChangeCorrectsTheEntriesOfEveryList)
{
    // Two rules with the same message: the entry lists it once.
    LoadRules(std::string(kStapleRule) + kStapleRule);
    Sheet sheet;
    // Entries at 255 already staple as the document, so the rule's second condition leaves them
    // out. The list made only of such an entry shows that a list is not marked merely for being
    // judged.
    List first({Entry(261), Entry(255), Entry(263)}), third({Entry(264)}), clean({Entry(255)});
    PutList(sheet, 0, first);
    PutList(sheet, 2, third);
    PutList(sheet, 4, clean);
    HWND page = Page(200, sheet);
    ASSERT_NE(page, nullptr);
    SetPaper(page, "A6");
    Answer(IDOK);
    EXPECT_EQ(DoConstraints(0, page, nullptr, kPaperSize, -1), kConstraintAccepted);

    const struct {
        int list, entry;
        List* owner;
        SHORT staple;
        bool corrected;
    } cases[] = {
        {0, 0, &first, 261, true}, {0, 1, &first, 255, false}, {0, 2, &first, 263, true},
        {2, 0, &third, 264, true}, {4, 0, &clean, 255, false},
    };
    // Entry 0 of list 0, for example, keeps 261 in the stored list and gets mark 1, while its copy
    // holds 255 and its messages are 330 once, although both rules hit it. Uncorrected entries
    // have a copy too, equal to the entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " entry " << c.entry);
        const ISPerPage& entry = c.owner->pages[c.entry];
        EXPECT_EQ(entry.nStaple, c.staple);  // the stored entry keeps its value
        EXPECT_EQ(Cst_EntryMark(&entry, kEntryConflictMark), c.corrected ? 1 : 0);
        EXPECT_EQ(Copy(c.list, c.entry).nStaple, c.corrected ? 255 : c.staple);
        EXPECT_EQ(Messages(c.list, c.entry), c.corrected ? std::vector<LONG>{330} : std::vector<LONG>{});
        EXPECT_EQ(Ui_PerPageWorkSlot(c.list, c.entry)->engineValue1, c.corrected ? 1 : 0);
    }
    EXPECT_EQ(ListMark(0), 1);
    // No list was put at index 1, and its item stays unmarked between two marked or judged
    // neighbours.
    EXPECT_EQ(ListMark(1), 0);
    EXPECT_EQ(ListMark(2), 1);
    EXPECT_EQ(ListMark(4), 0);
    // The user is told once that entries were corrected.
    const auto boxes = platform::TakeMessageBoxes();
    // Three entries in two lists were corrected, each by two rules, and still only one box
    // appears. Taking the boxes also empties the record, which is why the later checks for no box
    // hold.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Some per-page settings were changed to match the options of the printer.");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));

    // A change that no per-page rule is about leaves the marks as they were and tells nothing.
    EXPECT_EQ(DoConstraints(0, page, nullptr, kCopies, -1), kConstraintAccepted);
    EXPECT_EQ(Cst_EntryMark(&first.pages[0], kEntryConflictMark), 1);
    EXPECT_EQ(ListMark(0), 1);
    EXPECT_TRUE(platform::TakeMessageBoxes().empty());

    // Another paper: the next pass clears every mark.
    SetPaper(page, "A4");
    EXPECT_EQ(DoConstraints(0, page, nullptr, kPaperSize, -1), kConstraintAccepted);
    EXPECT_EQ(Cst_EntryMark(&first.pages[0], kEntryConflictMark), 0);
    EXPECT_EQ(ListMark(0), 0);
    EXPECT_TRUE(Messages(0, 0).empty());
    EXPECT_TRUE(platform::TakeMessageBoxes().empty());
}

TEST_F(CstPerPageTest, EntriesPastTheSlotsAreMarkedWithoutCopies)
{
    LoadRules(kStapleRule);
    const int slots = Ui_PerPageWorkSlotCount();
    ASSERT_GT(slots, 0);
    Sheet sheet;
    // One entry more than there are slots: indexes 0 to slots - 1 each have a working slot, and
    // index slots is the first without one.
    List list(std::vector<ISPerPage>(static_cast<size_t>(slots) + 1, Entry(261)));
    PutList(sheet, 1, list);
    HWND page = Page(200, sheet);
    SetPaper(page, "A6");
    Answer(IDOK);
    DoConstraints(0, page, nullptr, kPaperSize, -1);
    EXPECT_EQ(Cst_EntryMark(&list.pages[slots - 1], kEntryConflictMark), 1);
    EXPECT_EQ(Copy(1, slots - 1).nStaple, 255);
    EXPECT_EQ(Cst_EntryMark(&list.pages[slots], kEntryConflictMark), 1);
    // Asking for the slot past the last must still give something readable, with a null handle.
    // The entry's own mark does not depend on having a slot.
    EXPECT_EQ(Ui_PerPageWorkSlot(1, slots)->pageEntry, nullptr);
    EXPECT_EQ(ListMark(1), 1);
}

// The staple check of the device: a staple position that the finisher cannot reach for the
// binding edge is corrected to "as the document"; codes without a staple position never are.
TEST_F(CstPerPageTest, StaplePositionsTheBindingEdgeForbidsAreCorrected)
{
    // With no rules loaded, any correction seen here comes from the device's staple check alone.
    LoadRules("");
    const struct {
        SHORT code;
        bool corrected;
    } cases[] = {
        {261, true},  {262, false}, {263, true},  {264, false}, {265, true},  {266, false},
        {257, false}, {258, false}, {255, false}, {259, false}, {300, false},
    };
    std::vector<ISPerPage> entries;
    // Entries keep the order of the cases, so entry i of the list is judged against cases[i]
    // below.
    for (const auto& c : cases) entries.push_back(Entry(c.code));
    List list(entries);
    Sheet sheet;
    PutList(sheet, 0, list);
    OEMDEV& oem = sheet.oem();
    oem.CoverMFP.bUsePerPageSet = 1;
    oem.CoverMFP.nPerPageList = 1;
    // The expected results hold for this binding value only: with 16, codes 261, 263 and 265 are
    // corrected while 262, 264 and 266 are kept. Another value needs its own table.
    oem.nBinding = 16;
    cst_work_area::Write(sheet.workArea(), cst_work_area::kRecheck, 1);
    HWND page = Page(203, sheet);
    ASSERT_NE(page, nullptr);
    // Control 0 evaluates the whole page instead of one change, so the device check is reached
    // without any control having been touched.
    EXPECT_EQ(DoConstraints(0, page, nullptr, 0, -1), kConstraintAccepted);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].code);
        EXPECT_EQ(Cst_EntryMark(&list.pages[i], kEntryConflictMark), cases[i].corrected ? 1 : 0);
        EXPECT_EQ(Copy(0, static_cast<int>(i)).nStaple, cases[i].corrected ? 255 : cases[i].code);
        EXPECT_EQ(Messages(0, static_cast<int>(i)), cases[i].corrected ? std::vector<LONG>{148} : std::vector<LONG>{});
    }
    // Without per-page settings the device check does not apply.
    oem.CoverMFP.bUsePerPageSet = 0;
    DoConstraints(0, page, nullptr, 0, -1);
    EXPECT_EQ(Cst_EntryMark(&list.pages[0], kEntryConflictMark), 0);
}

// The registered-paper check of the device for entries fed from the document's tray.
TEST_F(CstPerPageTest, RegisteredPaperTheTrayRefusesIsCleared)
{
    LoadRules("", proc_test::DeviceLibrary::ScriptedRules);
    // The scripted library exports this function by name only, so it is looked up and cast to its
    // signature: the tray, then the message. The signature here has to match the library's, as the
    // cast hides any difference.
    auto refuse = reinterpret_cast<void (*)(int, int)>(GetProcAddress(Mdl_DeviceLibrary(), "StandIn_RefuseEntryPaper"));
    ASSERT_NE(refuse, nullptr);
    // A message of 0 refuses the tray without a message of the device's own; the engine then
    // reports 643. The next call gives 651, which is passed on unchanged.
    refuse(1001, 0);
    refuse(1002, 651);
    const struct {
        const char* what;
        SHORT documentTray;
        LONG entrySource;
        SHORT entryPaper;
        bool corrected;
        LONG message;
    } cases[] = {
        {"refused, no device message", 1001, 0x7FFF, 1, true, 643},
        {"refused with the device's message", 1002, 0x7FFF, 1, true, 651},
        {"accepted tray", 1003, 0x7FFF, 1, false, 0},
        {"automatic tray: not asked", 7, 0x7FFF, 1, false, 0},
        {"entry with its own tray", 1001, 1004, 1, false, 0},
        {"no registered paper", 1001, 0x7FFF, -1, false, 0},
        {"paper not in the list", 1001, 0x7FFF, 9, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet;
        const LONG count = 2;
        BYTE* papers = sheet.workArea() + sheet_context::kWorkAreaEntryPapers;
        // The paper table starts with its count as a 4-byte LONG, and the records follow it.
        std::memcpy(papers, &count, sizeof count);
        // Papers are numbered from 1 and record 0 is skipped, so paper 2 has its id at 4 + 2 *
        // sizeof(EntryPaperRecord) plus the field's offset. Paper 9 of the last case matches no id
        // and is left alone.
        for (SHORT id = 1; id <= 2; ++id)
            std::memcpy(papers + 4 + id * sizeof(EntryPaperRecord) + offsetof(EntryPaperRecord, id), &id, sizeof id);
        ISPerPage entry = Entry(255, c.entrySource, c.entryPaper);
        // Five characters and the terminator at two bytes each make 12. The name is there to show
        // that a correction empties it together with the paper's index.
        std::memcpy(entry.szUserMediaName, u"Heavy", 12);
        List list({entry});
        PutList(sheet, 3, list);
        sheet.oem().CoverMFP.bUsePerPageSet = 1;
        sheet.oem().nDefaultSource = c.documentTray;
        cst_work_area::Write(sheet.workArea(), cst_work_area::kRecheck, 1);
        HWND page = Page(203, sheet);
        DoConstraints(0, page, nullptr, 0, -1);
        EXPECT_EQ(Cst_EntryMark(&list.pages[0], kEntryConflictMark), c.corrected ? 1 : 0);
        const ISPerPage copy = Copy(3, 0);
        EXPECT_EQ(copy.nEntryPaperNameIndex, c.corrected ? 0 : c.entryPaper);
        EXPECT_EQ(copy.szUserMediaName[0], c.corrected ? u'\0' : u'H');
        EXPECT_EQ(Messages(3, 0), c.corrected ? std::vector<LONG>{c.message} : std::vector<LONG>{});
    }
}

// Leaving an edited entry that the checks corrected asks whether to keep the correction: Yes
// answers 103 and makes the rules' other changes, No answers 104 and marks the refusal.
TEST_F(CstPerPageTest, LeavingACorrectedEntryAsksTheUser)
{
    // Both rules fit the edited entry's staple 261. The first corrects the entry itself, the
    // second changes a document setting, and that change is the one that depends on the user's
    // answer.
    LoadRules(std::string(kStapleRule) + R"(
rule perpage {
  target "JobOffset"
  value "JobOffset" = "JobOffsetOFF"
  when "PerPageListStaple" = "PPSStapleLeftTop1"
  message 330
}
)");
    const struct {
        int answer, result;
        BYTE jobOffset;
        SHORT refused;
    } cases[] = {{IDYES, kConstraintEntryYes, 0, 0}, {IDNO, kConstraintEntryNo, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Sheet sheet;
        CstSheetScope served(&sheet.page);  // read and written as the sheet's own dialogs do
        sheet.oem().bJobOffset = 1;
        List shown({Entry(261), Entry(255)});
        PerPageEditState& edit = Ui_PerPageEditState();
        // Cleared for each case, since the state is shared and the previous answer left its
        // correction and refusal flags in it.
        edit = PerPageEditState{};
        edit.lists[0] = &shown.list;
        edit.listShown = 0;
        // Edited entries count from 1, while the lists count from 0: this 1 stands for pages[0],
        // whose values the next line takes as the working copy.
        edit.editedEntry = 1;
        edit.working = shown.pages[0];
        HWND dialog = Page(137, sheet);
        ASSERT_NE(dialog, nullptr);
        SetPaper(dialog, "A6");
        cst_work_area::Write(sheet.workArea(), cst_work_area::kRecheck, 1);
        EXPECT_EQ(DoConstraints(0, dialog, nullptr, 0, -1), kConstraintAccepted);
        EXPECT_EQ(Cst_EntryMark(&shown.pages[0], kEntryConflictMark), 1);
        EXPECT_EQ(edit.entryCorrected, 1);
        EXPECT_EQ(Copy(0, 0).nStaple, 255);
        EXPECT_EQ(Cst_EntryMark(&shown.pages[1], kEntryConflictMark), 0);
        EXPECT_EQ(ListMark(0), 1);
        // The correction is only recorded at this point; the question waits until the entry is
        // left.
        EXPECT_TRUE(platform::TakeMessageBoxes().empty());

        Answer(c.answer);
        EXPECT_EQ(DoConstraints(0, dialog, nullptr, kEntryList, -1), c.result);
        // The document setting starts at 1. Yes lets the second rule turn it to 0, and No keeps it
        // at 1 and sets the refusal mark on the entry and in the edit state.
        EXPECT_EQ(sheet.oem().bJobOffset, c.jobOffset);
        EXPECT_EQ(Cst_EntryMark(&shown.pages[0], kEntryRefusalMark), c.refused);
        EXPECT_EQ(edit.entryRefused, c.refused);
        const auto boxes = platform::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, Text(MessageTable::Change, 0));
        // Message 147 opens the question and each reason follows on its own line. Both rules carry
        // 330, yet it is listed once.
        EXPECT_EQ(boxes[0].text, Text(MessageTable::Change, 147) + u"\n" + Text(MessageTable::Change, 330) + u"\n");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    }
}

TEST_F(CstPerPageTest, EntryWithoutCorrectionIsLeftWithoutAQuestion)
{
    LoadRules(kStapleRule);
    Sheet sheet;
    List shown({Entry(255)});
    PerPageEditState& edit = Ui_PerPageEditState();
    edit.lists[0] = &shown.list;
    edit.editedEntry = 1;
    edit.working = shown.pages[0];
    HWND dialog = Page(137, sheet);
    SetPaper(dialog, "A6");
    cst_work_area::Write(sheet.workArea(), cst_work_area::kRecheck, 1);
    DoConstraints(0, dialog, nullptr, 0, -1);
    // The same step that answers 103 or 104 for a corrected entry gives the plain accepted result
    // here, because the entry's 255 never met the rule.
    EXPECT_EQ(DoConstraints(0, dialog, nullptr, kEntryList, -1), kConstraintAccepted);
    EXPECT_TRUE(platform::TakeMessageBoxes().empty());
}

}  // namespace
