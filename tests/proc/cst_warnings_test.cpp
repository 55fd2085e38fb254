// Refusals built into the engine, through DoConstraints: what each control's change is refused
// with, and the layout and overlay options they mark unavailable.
#include <cstring>
#include <string>

#include "cst_fixture.h"
#include "cst/cst_engine.h"
#include "cst/cst_perpage.h"
#include "cst/cst_warnings.h"
#include "model.h"

namespace {

using cst_test::CstTest;
using cst_test::Sheet;

std::u16string Text(MessageTable table, int number)
{
    // Zeroed so that the string built from it is terminated whatever the call writes.
    WCHAR text[kMessageChars] = {};
    Ui_GetMessageText(table, number, text, kMessageChars);
    return text;
}

// The warning box of a refusal: the heading, then each message on its own line.
std::u16string Warning(std::initializer_list<int> messages)
{
    std::u16string text = Text(MessageTable::Constraint, 1);
    // Messages are joined in the order given, so a case with several numbers also fixes the order
    // in which the engine lists them.
    for (int m : messages) text += u"\r\n" + Text(MessageTable::Constraint, m);
    // The table's texts spell a line break as a backslash and an n; each pair becomes a space and
    // a real line feed. Two characters replace two, and the new pair cannot match again, so
    // searching on from the same position still ends.
    for (size_t i = 0; (i = text.find(u"\\n", i)) != std::u16string::npos;) text.replace(i, 2, u" \n");
    return text;
}

class CstWarningsTest : public CstTest {
protected:
    // The edit state outlives a test, so the working entry that a case put there is cleared before
    // the next test runs.
    void TearDown() override
    {
        Ui_PerPageEditState() = PerPageEditState{};
        CstTest::TearDown();
    }
    // Runs a change and answers with the warning box it showed (empty when none).
    std::u16string Change(HWND page, WORD control, int expectedResult)
    {
        // Drops boxes left from earlier steps, such as opening the page, so that only those of
        // this change are counted.
        platform::TakeMessageBoxes();
        EXPECT_EQ(DoConstraints(0, page, nullptr, control, -1), expectedResult);
        const auto boxes = platform::TakeMessageBoxes();
        if (boxes.empty()) return u"";
        // An EXPECT and not an ASSERT, because a fatal check can only be used in a function that
        // returns void. The test for an empty list above keeps boxes[0] valid.
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, Text(MessageTable::Constraint, 0));
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        return boxes[0].text;
    }
};

TEST_F(CstWarningsTest, PosterNeedsAutomaticZoom)
{
    LoadRules("");
    // Layouts 7 and 9 are refused without automatic zoom, while 4 is accepted without it and 7 is
    // accepted with it: the refusal needs both the layout and the missing zoom.
    const struct {
        BYTE scaleAuto, nup;
        bool refused;
    } cases[] = {{0, 7, true}, {0, 9, true}, {0, 4, false}, {1, 7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "auto " << int(c.scaleAuto) << " nup " << int(c.nup));
        Sheet sheet;
        sheet.oem().bScaleAuto = c.scaleAuto;
        sheet.oem().bNup = 1;
        sheet.oem().nNup = c.nup;
        HWND page = Page(201, sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Change(page, 1025, c.refused ? kConstraintWarned : kConstraintAccepted),
                  c.refused ? Warning({72}) : u"");
        // Without automatic zoom the poster layouts are unavailable.
        for (const char* key : {"2x2", "3x3", "4x4"}) {
            const BYTE* item = Cst_FindOptionItem(u"Nup_op", key);
            ASSERT_NE(item, nullptr) << key;
            // The copies control has nothing to do with the layout, yet a change of it is enough
            // to bring the marks up to date.
            DoConstraints(0, page, nullptr, 1011, -1);
            // The expected mark follows the zoom alone. With layout 4 the change is accepted, and
            // the three poster items are marked all the same.
            EXPECT_EQ(Cst_ItemMark(item), c.scaleAuto ? 0 : 1) << key;
        }
        // A whole-page evaluation clears the layout marks before the warnings set them again.
        sheet.oem().bScaleAuto = 1;
        DoConstraints(0, page, nullptr, 0, -1);
        EXPECT_EQ(Cst_ItemMark(Cst_FindOptionItem(u"Nup_op", "2x2")), 0);
    }
}

TEST_F(CstWarningsTest, PrintTypeFourOnlyOnTheFirstPage)
{
    LoadRules("");
    // The page text has to be exactly "1". "01" is refused although it is the same number, and
    // "1,3" because it names another page as well; print type 1 is free to go on page 2.
    const struct {
        const char16_t* pages;
        LONG printType;
        bool refused;
    } cases[] = {{u"1", 4, false}, {u"1,3", 4, true}, {u"01", 4, true}, {u"2", 4, true}, {u"2", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pages, c.pages + std::char_traits<char16_t>::length(c.pages)));
        Sheet sheet;
        CstSheetScope served(&sheet.page);  // read and written as the sheet's own dialogs do
        PerPageEditState& edit = Ui_PerPageEditState();
        edit.working = ISPerPage{};
        edit.working.nPrintType = c.printType;
        // The length leaves out the terminator, so one is added before doubling for two-byte
        // characters: "1,3" copies 8 bytes.
        std::memcpy(edit.working.szPageNumber, c.pages, (std::char_traits<char16_t>::length(c.pages) + 1) * 2);
        HWND dialog = Page(137, sheet);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Change(dialog, 1610, c.refused ? kConstraintWarned : kConstraintAccepted),
                  c.refused ? Warning({140}) : u"");
    }
}

// The device's registered-paper check on the paper selectors: its own message when it gives one,
// else 697 (699 for an entry fed from the trays whose entries follow the cover tray).
TEST_F(CstWarningsTest, RefusedRegisteredPapersAreWarnedAbout)
{
    LoadRules("", proc_test::DeviceLibrary::ScriptedRules);
    auto refuse = reinterpret_cast<void (*)(int, int)>(GetProcAddress(Mdl_DeviceLibrary(), "StandIn_RefuseEntryPaper"));
    ASSERT_NE(refuse, nullptr);
    // These trays refuse without a message of their own, so the engine has to choose one by
    // control and tray. Tray 3 refuses with 72, which takes the place of the engine's choice.
    // Trays 1007 and 4 are not refused and serve as the accepted cases.
    for (int tray : {1001, 1005, 1006, 7, 2}) refuse(tray, 0);
    refuse(3, 72);
    const struct {
        const char* what;
        WORD control;
        int page;
        SHORT tray;
        BYTE punched;
        std::initializer_list<int> messages;
    } cases[] = {
        {"per-page entry, tray 1001", 1610, 137, 1001, 0, {699}},
        {"per-page entry, tray 1005", 1610, 137, 1005, 0, {699}},
        {"per-page entry, tray 1006", 1610, 137, 1006, 0, {697}},
        {"per-page entry, accepted tray", 1610, 137, 1007, 0, {}},
        {"input tray", 3014, 200, 7, 0, {697}},
        {"input tray, the device's message", 3014, 200, 3, 0, {72}},
        {"perfect-binding cover", 3017, 200, 2, 0, {698}},
        {"perfect-binding cover, pre-punched", 3017, 200, 2, 1, {698, 737}},
        {"perfect-binding cover, accepted and pre-punched", 3017, 200, 4, 1, {737}},
    };
    // The pre-punched warning is independent of the refusal: tray 2 with a punched paper gives 698
    // and then 737 in one box, and the accepted tray 4 gives 737 alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet;
        CstSheetScope served(&sheet.page);  // read and written as the sheet's own dialogs do
        OEMDEV& oem = sheet.oem();
        const LONG count = 1;
        const SHORT id = 1;
        BYTE* papers = sheet.workArea() + sheet_context::kWorkAreaEntryPapers;
        std::memcpy(papers, &count, sizeof count);
        // Record 0 is skipped, so paper 1 lies one whole record after the 4-byte count. Its id has
        // to equal the index given to the working entry below.
        std::memcpy(papers + 4 + sizeof(EntryPaperRecord) + offsetof(EntryPaperRecord, id), &id, sizeof id);
        PerPageEditState& edit = Ui_PerPageEditState();
        edit.working = ISPerPage{};
        // The case's tray goes to the working entry, the input tray and the cover tray alike, so
        // one setup serves all three selectors and the changed control decides which is judged.
        edit.working.nPaperSource = c.tray;
        edit.working.nEntryPaperNameIndex = 1;
        oem.nDefaultSource = c.tray;
        // The cover tray is a single byte, so 1001 is stored as 233. Only the cover cases depend
        // on this field, and their trays 2 and 4 fit.
        oem.nCoverTray = static_cast<BYTE>(c.tray);
        oem.TrayEntryNameSetInfo.PBTaryEntryName.nValueMediaPunch = c.punched;
        HWND page = Page(c.page, sheet);
        ASSERT_NE(page, nullptr);
        Cst_State().selectedColumn = 10;
        // A case is refused when it expects any message, so the result code and the box text
        // cannot disagree in the table.
        const bool refused = c.messages.size() > 0;
        EXPECT_EQ(Change(page, c.control, refused ? kConstraintWarned : kConstraintAccepted),
                  refused ? Warning(c.messages) : u"");
    }
}

// The same selectors against the driver's own QELMAR_D: the weight of the registered paper and
// the tray it is fed from decide, and the message carries the document's weight unit.
TEST_F(CstWarningsTest, TheDeviceLibrarysEntryPaperRulesReachTheWarnings)
{
    // Nothing is scripted here: the refusals come from the library's own rules, so the weights and
    // trays in the table have to follow those rules.
    LoadRules("", proc_test::DeviceLibrary::Real);
    const struct {
        const char* what;
        WORD control;
        int page;
        SHORT tray;
        SHORT weight;
        BYTE punched, unit;
        std::initializer_list<int> messages;
    } cases[] = {
        {"per-page entry, tray of the per-page list", 1610, 137, 1003, 257, 0, 0, {699}},
        {"per-page entry, side tray, heaviest weight", 1610, 137, 259, 267, 0, 1, {657}},
        {"per-page entry, side tray, second heaviest", 1610, 137, 259, 266, 0, 0, {}},
        {"input tray, second heaviest", 3014, 200, 1, 266, 0, 3, {717}},
        {"input tray, automatic tray", 3014, 200, 7, 267, 0, 0, {}},
        {"perfect-binding cover, other weight", 3017, 200, 2, 300, 0, 2, {705}},
        {"perfect-binding cover, allowed weight, pre-punched", 3017, 200, 2, 262, 1, 0, {737}},
    };
    // The cases come in pairs around a limit: on tray 259 weight 267 is refused and 266 passes,
    // whereas input tray 1 already refuses 266 and tray 7 accepts even 267. For the cover, 300 is
    // refused and 262 is allowed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet;
        CstSheetScope served(&sheet.page);  // read and written as the sheet's own dialogs do
        OEMDEV& oem = sheet.oem();
        oem.byWeightUnitDoc = c.unit;
        const LONG count = 1;
        const SHORT id = 1;
        BYTE* papers = sheet.workArea() + sheet_context::kWorkAreaEntryPapers;
        std::memcpy(papers, &count, sizeof count);
        std::memcpy(papers + 4 + sizeof(EntryPaperRecord) + offsetof(EntryPaperRecord, id), &id, sizeof id);
        // The per-page entry names its paper only by index, so its weight has to be in the paper's
        // record in the work area.
        std::memcpy(papers + 4 + sizeof(EntryPaperRecord) + offsetof(EntryPaperRecord, weight), &c.weight,
                    sizeof c.weight);
        PerPageEditState& edit = Ui_PerPageEditState();
        edit.working = ISPerPage{};
        edit.working.nPaperSource = c.tray;
        edit.working.nEntryPaperNameIndex = 1;
        oem.nDefaultSource = c.tray;
        oem.nCoverTray = static_cast<BYTE>(c.tray);
        // The input tray and the cover carry their paper's weight in the document settings, so the
        // same weight is written here as well as in the record above.
        oem.TrayEntryNameSetInfo.InTaryEntryName.nValueMediaWeight = c.weight;
        oem.TrayEntryNameSetInfo.PBTaryEntryName.nValueMediaWeight = c.weight;
        oem.TrayEntryNameSetInfo.PBTaryEntryName.nValueMediaPunch = c.punched;
        HWND page = Page(c.page, sheet);
        ASSERT_NE(page, nullptr);
        Cst_State().selectedColumn = 10;
        const bool refused = c.messages.size() > 0;
        EXPECT_EQ(Change(page, c.control, refused ? kConstraintWarned : kConstraintAccepted),
                  refused ? Warning(c.messages) : u"");
    }
}

}  // namespace
