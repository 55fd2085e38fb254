// The Cover Page driven through its procedure on template 203: the controls each model switch
// hides and the OHP tray group taking the mode combo's place, the booklet copy of the front cover
// tray, the insert page reset on uncheck and the insert page check on leaving, Default with the
// cover entry papers, the release of the sheet's per-page lists with the page, and the page's
// state kept per window.
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "cst/cst_perpage.h"
#include "cst/cst_tables.h"
#include "devmode/user_registry.h"
#include "dialog_helpers.h"
#include "model.h"
#include "page_fixture.h"
#include "docpages/page_cover.h"
#include "pagekit/page_skeleton.h"
#include "sheet_context.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/prsht.h"
#include "win/user32_paint.h"

namespace {

using cst_test::Sheet;
using namespace cover;

// Fixture shared by the tests: each one fills a Sheet's records, opens the page on it, drives the
// controls by messages and reads the outcome back from the same records. What the page reads while
// it is being made, such as model switches, duplex or stored numbers, must therefore be set before
// Open.
class CoverTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});  // the shipped data and rules
    }
    HWND Open(Sheet& sheet) { return OpenPage(203, Prc_DocCoverPageProc_T3, sheet); }
    // Picks a combo row by its item id rather than its position, since the test knows only the id.
    // Ids are compared as SHORT because the record stores trays in that width: a list id of 65535
    // and a stored -1 both become -1 and match.
    void Choose(HWND page, int id, LONG itemId)
    {
        HWND combo = GetDlgItem(page, id);
        const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const auto* item = reinterpret_cast<const OptionListItem*>(SendMessageW(combo, CB_GETITEMDATA, i, 0));
            if (item && static_cast<SHORT>(item->id) == static_cast<SHORT>(itemId)) {
                SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                // CB_SETCURSEL moves the selection without notifying the parent, so the page would
                // not learn of the choice unless the command is sent by hand.
                Command(page, id, CBN_SELENDOK);
                return;
            }
        }
        // This failure is not fatal: the caller goes on with the old selection, so later
        // expectations may fail as well.
        ADD_FAILURE() << "combo " << id << " has no item " << itemId;
    }
    // Sets the box first and sends the click second, because CheckDlgButton itself raises no
    // BN_CLICKED and the page must find the new state when the command arrives.
    void Click(HWND page, int id, bool checked)
    {
        CheckDlgButton(page, id, checked ? BST_CHECKED : BST_UNCHECKED);
        Command(page, id, BN_CLICKED);
    }
    // Counts the change notices the page sends its sheet while `run` runs.
    template <typename Run>
    size_t Notices(Run run)
    {
        size_t notices = 0;
        // The observer sees other messages too, so only PSM_CHANGED addressed to the frame is
        // counted.
        platform::SetMessageObserver([&](const platform::MessageEvent& e) {
            if (e.message == PSM_CHANGED && e.window == frame_) ++notices;
        });
        run();
        // The observer refers to the local counter, so it has to be taken off before this method
        // returns.
        platform::SetMessageObserver({});
        return notices;
    }
    // A sheet that outlives the page windows made on it (they are destroyed in TearDown).
    Sheet& NewSheet() { return sheets_.emplace_back(); }
    // A deque keeps its elements in place when it grows, so references handed out by NewSheet stay
    // valid while more sheets are added. A vector could move them under an open page.
    std::deque<Sheet> sheets_;
};

// Looks at the control's own WS_VISIBLE bit. IsWindowVisible would also depend on the parents
// being visible. A control that does not exist counts as not shown.
bool Shown(HWND page, int id)
{
    HWND control = GetDlgItem(page, id);
    return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE);
}

// Gives the top edge relative to the page's client area, so that values taken from two separately
// opened pages can be compared wherever their windows stand. A RECT is mapped as two points, hence
// the count of 2.
int Top(HWND page, int id)
{
    RECT box{};
    GetWindowRect(GetDlgItem(page, id), &box);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&box), 2);
    return box.top;
}

TEST_F(CoverTest, ModelSwitchesHideTheirGroups)
{
    struct Case {
        const char* name;
        // A pointer to member lets one loop flip a different model switch for each case.
        LONG ModelRecord::*modelSwitch;
        // The list's array lives as long as the case only because the struct is brace-initialised
        // as an aggregate. With a constructor the array would be gone before the loop reads it.
        std::initializer_list<int> hidden;
    } cases[] = {
        {"per-page setting", &ModelRecord::PerPageSetting, {kPerPageIcon, kPerPage, kPerPageList, kPerPageEdit}},
        {"post inserter",
         &ModelRecord::PICover,
         {kInserterFront, kInserterFrontTray, kInserterFrontIcon, kInserterBack, kInserterBackTray, kInserterBackIcon}},
        {"insert pages",
         &ModelRecord::PICover_InsertPage,
         {kFrontPageLabel, kFrontPage, kFrontPageSpin, kFrontPageRange, kBackPageLabel, kBackPage, kBackPageSpin,
          kBackPageRange}},
        {"entry papers",
         &ModelRecord::EntryPaperName,
         {kEntryNameSelect, kFrontEntryLabel, kFrontEntry, kBackEntryLabel, kBackEntry}},
        {"default paper type", &ModelRecord::DefMediaType_Cover, {kDefaultPaperType}},
        {"OHP interleave",
         &ModelRecord::OHP_Interleave,
         {kOhp, kOhpIcon, kOhpMode, kOhpTrayLabel, kOhpTray, kOhpTrayIcon}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run with the switch on proves that the listed controls exist and are visible
        // otherwise; without it a wrong id would pass as hidden.
        for (LONG on : {1, 0}) {
            const LONG kept = g_modelRecord->*c.modelSwitch;
            // The page settles its layout when it is made, so the switch is changed before Open
            // and a new page is opened for each value.
            g_modelRecord->*c.modelSwitch = on;
            HWND page = Open(NewSheet());
            ASSERT_NE(page, nullptr);
            for (int id : c.hidden) EXPECT_EQ(Shown(page, id), on != 0) << id;
            EXPECT_TRUE(Shown(page, kFrontCover));
            EXPECT_EQ(Notify(page, PSN_KILLACTIVE), FALSE) << "hidden insert page edits never keep the user";
            Close();
            // The model record is shared by all the cases, so the switch goes back to its old
            // value before the next one is tried.
            g_modelRecord->*c.modelSwitch = kept;
        }
    }
}

TEST_F(CoverTest, WithoutTheInterleaveModeTheTrayGroupTakesTheModeCombosPlace)
{
    g_modelRecord->OHP_Interleave = 1;
    HWND page = Open(NewSheet());
    ASSERT_NE(page, nullptr);
    // A stop icon stands at its place only while shown: its place is the one the page stored.
    const auto iconPlace = [] { return static_cast<int>(Cst_FindStopIcon(kOhpTrayIcon)->rect.top); };
    // The places are measured while the first page is open with both switches on; they are the
    // reference for the second page, whose windows are new.
    const int modeTop = Top(page, kOhpMode);
    const int labelTop = Top(page, kOhpTrayLabel), comboTop = Top(page, kOhpTray), iconTop = iconPlace();
    EXPECT_TRUE(Shown(page, kOhpMode));
    Close();

    g_modelRecord->OHP_Interleave_op = 0;
    page = Open(NewSheet());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Shown(page, kOhpMode));
    EXPECT_TRUE(Shown(page, kOhpTray));
    // The label was the highest of the group: it now sits where the mode combo was, the others
    // move up by as much.
    const int moved = labelTop - modeTop;
    EXPECT_EQ(Top(page, kOhpTrayLabel), modeTop);
    EXPECT_EQ(Top(page, kOhpTray), comboTop - moved);
    EXPECT_EQ(iconPlace(), iconTop - moved);
}

// Chooses a front tray under four duplex values. With 1 and 2 the back tray must keep its value;
// with 3 and 4 it must follow the front one.
TEST_F(CoverTest, InABookletTheFrontCoverTrayIsCopiedToTheBackCoverTray)
{
    const OptionListItem* trays = g_modelRecord->FCoverTrayTable;
    // Rows 1 and 2 of the table are used below, so it needs at least three entries.
    ASSERT_GE(Mdl_CountItems(trays), 3);
    const SHORT front = static_cast<SHORT>(trays[2].id);
    const struct {
        BYTE duplex;
        bool copied;
    } cases[] = {{1, false}, {2, false}, {3, true}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duplex);
        Sheet& sheet = NewSheet();
        ASSERT_TRUE(sheet.Install("OpSaddleKit", "SaddleKit1")) << "booklets need the saddle stitcher";
        OEMDEV& s = sheet.oem();
        s.nDuplex = c.duplex;
        s.bFrontCover = 1;
        // Both covers start on the same tray and the test then picks another one, so a copied back
        // tray can be told from an untouched one.
        s.nFrontCoverTray = static_cast<SHORT>(trays[1].id);
        s.nBackCoverTray = static_cast<SHORT>(trays[1].id);
        const SHORT back = s.nBackCoverTray;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        Choose(page, kFrontTray, front);
        // The unary plus turns the packed field into a plain value, because the expectation macros
        // bind references to their arguments and a packed field may be misaligned.
        EXPECT_EQ(+s.nFrontCoverTray, front);
        EXPECT_EQ(+s.nBackCoverTray, c.copied ? front : back);
        // Reads the row selected in the back combo, since storing the copied tray is not enough:
        // the control has to show what the record holds.
        const auto* shown = reinterpret_cast<const OptionListItem*>(SendDlgItemMessageW(
            page, kBackTray, CB_GETITEMDATA, SendDlgItemMessageW(page, kBackTray, CB_GETCURSEL, 0, 0), 0));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(static_cast<SHORT>(shown->id), +s.nBackCoverTray);
        Close();
    }
}

// Types a number, unchecks the cover and looks at what remains. Typing 99 stores 99, and the
// uncheck brings back the number the sheet started with; typing 7 stores 7, and the uncheck leaves
// it alone.
TEST_F(CoverTest, UncheckingAnInserterCoverResetsAnOutOfRangeInsertPage)
{
    const struct {
        const char* name;
        int box, edit;
        bool front;
        UINT typed;
        SHORT expected;  // -1: the default's
    } cases[] = {
        {"front out of range", kInserterFront, kFrontPage, true, 99, -1},
        {"front in range", kInserterFront, kFrontPage, true, 7, 7},
        {"back out of range", kInserterBack, kBackPage, false, 0, -1},
        {"back in range", kInserterBack, kBackPage, false, 20, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet& sheet = NewSheet();
        OEMDEV& s = sheet.oem();
        // The record is packed: its numbers are read by name, into values.
        const auto number = [&s, front = c.front]() -> SHORT {
            return front ? s.CoverMFP.nPIFCoverNum : s.CoverMFP.nPIBCoverNum;
        };
        // Read before anything is typed, so it is the sheet's initial number, which the cases
        // marked -1 expect to get back.
        const SHORT fallback = number();
        // Both inserter covers are on when the page opens, so the click below is a real change
        // from checked to unchecked.
        s.CoverMFP.bPIFCover = s.CoverMFP.bPIBCover = 1;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        SetDlgItemInt(page, c.edit, c.typed, FALSE);
        Command(page, c.edit, EN_CHANGE);
        EXPECT_EQ(number(), static_cast<SHORT>(c.typed)) << "typed numbers are stored unchecked";
        Click(page, c.box, false);
        const SHORT expected = c.expected < 0 ? fallback : c.expected;
        EXPECT_EQ(number(), expected);
        // The edit must show the number the record now holds, or the rejected one would stay on
        // screen after the reset.
        EXPECT_EQ(GetDlgItemInt(page, c.edit, nullptr, FALSE), static_cast<UINT>(expected));
        Close();
    }
}

// Asks the page to be left with three pairs of numbers: 5 and 6 pass, 21 stops at the front edit
// and 0 at the back edit. Each refusal must show exactly one message box and put the focus on the
// offending edit.
TEST_F(CoverTest, LeavingWithAnInsertPageOutOfRangeKeepsTheUserOnThePage)
{
    const struct {
        UINT front, back;
        BOOL stays;
        int focus;
    } cases[] = {{5, 6, FALSE, 0}, {21, 6, TRUE, kFrontPage}, {5, 0, TRUE, kBackPage}};
    for (const auto& c : cases) {
        // Joins both numbers into one label for failure output: 5 and 6 give 506, 21 and 6 give
        // 2106.
        SCOPED_TRACE(c.front * 100 + c.back);
        Sheet& sheet = NewSheet();
        sheet.oem().CoverMFP.bPIFCover = sheet.oem().CoverMFP.bPIBCover = 1;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        SetDlgItemInt(page, kFrontPage, c.front, FALSE);
        SetDlgItemInt(page, kBackPage, c.back, FALSE);
        // Empties the record of earlier message boxes, so that the count taken after the
        // notification belongs to it alone.
        platform::TakeMessageBoxes();
        EXPECT_EQ(Notify(page, PSN_KILLACTIVE), c.stays);
        const auto boxes = platform::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), c.stays ? 1u : 0u);
        if (c.stays) {
            const std::u16string& text = boxes[0].text;
            EXPECT_NE(text.find(u"Enter a value from 1 to 20."), std::u16string::npos);
            EXPECT_NE(text.find(u"\n(Insert Page)"), std::u16string::npos);
            // A property sheet reads the answer to PSN_KILLACTIVE from DWLP_MSGRESULT; a nonzero
            // value there keeps the page active.
            EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), 1);
            // Pending messages are run first, so the focus is checked in its final state.
            platform::RunUntilIdle();
            EXPECT_EQ(GetFocus(), GetDlgItem(page, c.focus));
        } else {
            EXPECT_EQ(+sheet.oem().CoverMFP.nPIFCoverNum, 5);
            EXPECT_EQ(+sheet.oem().CoverMFP.nPIBCoverNum, 6);
        }
        // The validating state must have ended on both outcomes, whether the user was let go or
        // kept.
        EXPECT_FALSE(Page_IsValidating(&sheet.page));
        Close();
    }
}

// Presses Default twice for each combination of entry papers. The first press sends one notice if
// either paper was set, also when both were, and the second finds nothing left to change and sends
// none.
TEST_F(CoverTest, DefaultClearsBothEntryPapersAndNotifiesOnlyWhenOneWasSet)
{
    const struct {
        const char* name;
        SHORT front, back;
        size_t notices;
    } cases[] = {{"none set", 0, 0, 0}, {"front set", 3, 0, 1}, {"back set", 0, 4, 1}, {"both set", 3, 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet& sheet = NewSheet();
        TrayEntryNameSet& papers = sheet.oem().TrayEntryNameSetInfo;
        const std::u16string name = u"Heavy 2";
        for (auto [reference, id] :
             {std::pair{&papers.FCTaryEntryName, c.front}, std::pair{&papers.BCTaryEntryName, c.back}}) {
            reference->nEntryNameIndex = id;
            // The size includes the terminator: "Heavy 2" has 7 characters, so 8 units of 2 bytes
            // are copied.
            if (id) std::memcpy(reference->szValueEntryName, name.c_str(), (name.size() + 1) * 2);
            reference->nValueMediaType = id ? 5 : 0;
            // The tray is filled in even where no entry paper is set, so that every case can show
            // that Default leaves it alone.
            reference->nValueTray = 258;
        }
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Notices([&] { Command(page, kDefault, BN_CLICKED); }), c.notices);
        for (const TrayEntryName* reference : {&papers.FCTaryEntryName, &papers.BCTaryEntryName}) {
            EXPECT_EQ(+reference->nEntryNameIndex, 0);
            EXPECT_EQ(+reference->szValueEntryName[0], 0);
            EXPECT_EQ(+reference->nValueMediaType, 0);
            EXPECT_EQ(+reference->nValueTray, 258) << "the tray it belongs to stays";
        }
        EXPECT_EQ(Notices([&] { Command(page, kDefault, BN_CLICKED); }), 0u) << "nothing differs any more";
        Close();
    }
}

TEST_F(CoverTest, DefaultResetsTheCoversAndShowsThem)
{
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    // A copy by value, taken before the fields below are altered; a reference would change along
    // with them and the comparisons would prove nothing.
    const OEMDEV defaults = s;
    s.bFrontCover = 1;
    s.nFrontCoverTray = g_modelRecord->FCoverTrayTable[2].id;
    s.bOHP = 1;
    s.CoverMFP.bPIBCover = 1;
    s.CoverMFP.nPIBCoverNum = 9;
    s.CoverMFP.nPerPageList = 4;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    // Six fields were changed above, yet Default reports them to the sheet as a single change.
    EXPECT_EQ(Notices([&] { Command(page, kDefault, BN_CLICKED); }), 1u);
    EXPECT_EQ(s.bFrontCover, defaults.bFrontCover);
    EXPECT_EQ(+s.nFrontCoverTray, +defaults.nFrontCoverTray);
    EXPECT_EQ(s.bOHP, defaults.bOHP);
    EXPECT_EQ(s.CoverMFP.bPIBCover, defaults.CoverMFP.bPIBCover);
    EXPECT_EQ(+s.CoverMFP.nPIBCoverNum, +defaults.CoverMFP.nPIBCoverNum);
    EXPECT_EQ(+s.CoverMFP.nPerPageList, +defaults.CoverMFP.nPerPageList);
    // From here the controls are checked as well as the record, because Default must also refresh
    // what the open page shows.
    EXPECT_EQ(IsDlgButtonChecked(page, kFrontCover), defaults.bFrontCover ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(GetDlgItemInt(page, kBackPage, nullptr, FALSE), static_cast<UINT>(defaults.CoverMFP.nPIBCoverNum));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kBackPage))) << "the back inserter cover is off again";
}

// The page has no controls in My Tab: a right-click on a sheet with My Tab opens help at once,
// without showing My Tab first as the pages with My Tab controls do.
TEST_F(CoverTest, ARightClickOpensHelpWithoutVisitingMyTab)
{
    Sheet& sheet = NewSheet();
    const LONG hasMyTab = 1;
    // The work area is addressed by byte offset, so the value is copied in with memcpy and no
    // alignment is assumed. It is written before Open so that the page finds it from the start.
    std::memcpy(sheet.workArea() + sheet_context::kWorkAreaHasMyTab, &hasMyTab, sizeof hasMyTab);
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    size_t pageSwitches = 0;
    platform::SystemVersion older;  // a system whose help shows context-menu help
    older.major = 5;
    older.minor = 1;
    older.platformId = 2;
    platform::SetSystemVersion(older);
    // Drops help calls recorded earlier; the single call expected below must come from the
    // right-click.
    platform::TakeHelpCalls();
    platform::SetMessageObserver([&](const platform::MessageEvent& e) {
        // A sheet can be told to change pages by id or by index, so both messages count as a
        // switch.
        if (e.window == frame_ && (e.message == PSM_SETCURSELID || e.message == PSM_SETCURSEL)) ++pageSwitches;
    });
    // WM_CONTEXTMENU carries the clicked window in wParam and the screen position in lParam.
    SendMessageW(page, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(page, kFrontCover)), MAKELPARAM(10, 10));
    platform::SetMessageObserver({});
    EXPECT_EQ(pageSwitches, 0u);
    const auto calls = platform::TakeHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, static_cast<UINT>(HELP_CONTEXTMENU));
}

// Ten loaded per-page lists in the sheet's work area, each with two entries.
void LoadLists(Sheet& sheet)
{
    for (int i = 0; i < kInterSheetLists; ++i) {
        InterSheetList list{};
        // One digit is appended to the name, giving "Chapter 0" to "Chapter 9"; this holds for ten
        // lists at most.
        std::u16string name = u"Chapter " + std::u16string(1, static_cast<char16_t>(u'0' + i));
        std::memcpy(list.name, name.c_str(), (name.size() + 1) * 2);
        ISPerPage pages[2]{};
        list.pageCount = 2;
        list.pages = pages;
        // The list and its pages are locals that end with each pass, so the work area receives the
        // pointer returned here and not the address of the local list.
        InterSheetList* copy = Mdl_CopyInterSheetList(&list);
        ASSERT_NE(copy, nullptr);
        // The slots lie one pointer apart: with 8-byte pointers, list 3 is stored 24 bytes after
        // the first.
        std::memcpy(sheet.workArea() + sheet_context::kWorkAreaSheetLists + i * sizeof copy, &copy, sizeof copy);
    }
}

// Reads the pointer held in a slot, not a copy of the list. The result must not be freed by the
// caller, and it is stale once the page has closed.
InterSheetList* ListAt(Sheet& sheet, int index)
{
    InterSheetList* list = nullptr;
    std::memcpy(&list, sheet.workArea() + sheet_context::kWorkAreaSheetLists + index * sizeof list, sizeof list);
    return list;
}

TEST_F(CoverTest, ThePageFreesTheSheetsPerPageListsWhenItGoes)
{
    Sheet& sheet = NewSheet();
    LoadLists(sheet);
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    // Checked while the page is still open, so that the null pointers found later can be put down
    // to its closing and not to its opening.
    for (int i = 0; i < kInterSheetLists; ++i) EXPECT_NE(ListAt(sheet, i), nullptr) << i;
    Close();
    // The sanitizer build's leak check sees whether they were freed; the pointers are cleared so
    // that the sheet's own teardown does not free them again.
    for (int i = 0; i < kInterSheetLists; ++i) EXPECT_EQ(ListAt(sheet, i), nullptr) << i;
}

// A per-page entry that became invalid while the Cover Page was not shown (a staple position the
// finisher cannot reach for the binding edge) is checked again when the page is activated; the
// work area asks for that check only while the activation runs.
// The pixels of a combo row 200 x 16 drawn by `draw` on white.
std::vector<COLORREF> RowPixels(const std::function<void(const DRAWITEMSTRUCT&)>& draw, DRAWITEMSTRUCT item)
{
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, with its first row at the top.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 200, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 200, 16};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    item.hDC = dc;
    item.rcItem = all;
    draw(item);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 200; ++x) pixels.push_back(GetPixel(dc, x, y));
    // A bitmap cannot be deleted properly while it is selected into a device context, so the old
    // one is put back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// A choice the rules marked is drawn with its list's icon: the per-page lists with the information
// icon, the cover trays with the warning icon.
TEST_F(CoverTest, MarkedChoicesAreDrawnWithTheIconOfTheirList)
{
    Sheet& sheet = NewSheet();
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    const struct {
        int combo;
        int icon;
    } cases[] = {{kPerPageList, 32516}, {kFrontTray, 32515}, {kBackTray, 32515}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.combo);
        HWND combo = GetDlgItem(page, c.combo);
        ASSERT_NE(combo, nullptr);
        ASSERT_GT(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
        auto* choice = reinterpret_cast<OptionListItem*>(SendMessageW(combo, CB_GETITEMDATA, 0, 0));
        ASSERT_NE(choice, nullptr);
        // The choice belongs to the list behind the combo, so its mark is saved here and restored
        // once the page has drawn the row.
        const LONG mark = choice->flagged;
        choice->flagged = 1;
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.CtlID = static_cast<UINT>(c.combo);
        item.itemID = 0;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = combo;
        item.itemData = reinterpret_cast<ULONG_PTR>(choice);
        const auto drawn = RowPixels(
            [&](const DRAWITEMSTRUCT& row) {
                SendMessageW(page, WM_DRAWITEM, static_cast<WPARAM>(c.combo), reinterpret_cast<LPARAM>(&row));
            },
            item);
        // Builds the reference row with the same background and text, so that only the icon can
        // make a difference.
        const auto with = [&](int icon) {
            return RowPixels(
                [&](const DRAWITEMSTRUCT& row) {
                    Ui_FillItemBackground(&row);
                    Mdl_DrawIconTextItem(&row, icon, choice->name);
                },
                item);
        };
        choice->flagged = mark;
        // If both icons gave the same pixels, the comparison below would pass with the wrong one.
        EXPECT_NE(with(32515), with(32516)) << "the two icons look different";
        // Comparing inside EXPECT_TRUE keeps a failure from printing the pixel vectors.
        EXPECT_TRUE(drawn == with(c.icon));
    }
}

TEST_F(CoverTest, ActivationRechecksThePerPageLists)
{
    Sheet& sheet = NewSheet();
    ISPerPage entry{};
    entry.nPrintType = 1;
    entry.nPaperSource = 0x7FFF;
    entry.nStaple = 261;
    entry.nHolePunch = 255;
    entry.nEntryPaperNameIndex = -1;
    InterSheetList list{};
    list.pageCount = 1;
    list.pages = &entry;
    InterSheetList* copy = Mdl_CopyInterSheetList(&list);
    ASSERT_NE(copy, nullptr);
    // The list is put in the first slot before Open, so it is already there when the page is
    // activated. Its entry's mark is never set by the test, so a mark found later was made on the
    // way.
    std::memcpy(sheet.workArea() + sheet_context::kWorkAreaSheetLists, &copy, sizeof copy);
    sheet.oem().CoverMFP.bUsePerPageSet = 1;
    sheet.oem().CoverMFP.nPerPageList = 1;
    sheet.oem().nBinding = 16;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    // The mark is read through the work area because the page works on the sheet's list, not on
    // the local entry above.
    EXPECT_EQ(Cst_EntryMark(&ListAt(sheet, 0)->pages[0], kEntryConflictMark), 1);
    // The request for the check must be gone again once the page is open.
    EXPECT_EQ(Ui_WorkAreaField<LONG>(&sheet.page, sheet_context::kWorkAreaRecheck), 0);
}

// Opens two sheets at once and closes the first, to show that a page's tooltip is found through
// its own window and not through state shared between pages.
TEST_F(CoverTest, TwoSheetsEachKeepTheirPagesTooltip)
{
    Sheet& first = NewSheet();
    Sheet& second = NewSheet();
    HWND frame = nullptr;
    HWND one = Open(first);
    ASSERT_NE(one, nullptr);
    // After the swap the local holds the first frame and frame_ is null, so the first sheet can be
    // closed separately below.
    std::swap(frame, frame_);  // the second page gets a frame of its own
    HWND two = Open(second);
    ASSERT_NE(two, nullptr);
    HWND tipOne = Page_Tooltip(one), tipTwo = Page_Tooltip(two);
    ASSERT_NE(tipOne, nullptr);
    ASSERT_NE(tipTwo, nullptr);
    EXPECT_NE(tipOne, tipTwo);
    DestroyWindow(frame);  // the first sheet closes
    EXPECT_FALSE(IsWindow(tipOne));
    EXPECT_TRUE(IsWindow(tipTwo));
    EXPECT_EQ(Page_Tooltip(two), tipTwo);
    SetDlgItemInt(two, kFrontPage, 3, FALSE);
    second.oem().CoverMFP.bPIFCover = 1;
    // The surviving page must still work: with the front inserter on and 3 in its edit, the range
    // check lets the user leave.
    EXPECT_EQ(Notify(two, PSN_KILLACTIVE), FALSE);
}

// A step of an insert page's spin arrows is the page's: it writes the number, kept within the
// insert page range 1 to 20, into the edit itself and refuses the spin's own step; the edit's
// change stores it.
TEST_F(CoverTest, TheSpinArrowsOfAnInsertPageWriteTheEditThemselves)
{
    const struct {
        const char* name;
        int edit, spin;
        int shown, delta;
        UINT written;
    } cases[] = {
        {"front up", kFrontPage, kFrontPageSpin, 5, 1, 6},
        {"front up at the top", kFrontPage, kFrontPageSpin, 20, 1, 20},
        {"back down at the bottom", kBackPage, kBackPageSpin, 1, -1, 1},
        {"back down by three", kBackPage, kBackPageSpin, 7, -3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet& sheet = NewSheet();
        OEMDEV& s = sheet.oem();
        s.CoverMFP.bPIFCover = s.CoverMFP.bPIBCover = 1;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        SetDlgItemInt(page, c.edit, static_cast<UINT>(c.shown), FALSE);
        Command(page, c.edit, EN_CHANGE);
        NMUPDOWN step{};
        step.hdr.hwndFrom = GetDlgItem(page, c.spin);
        step.hdr.idFrom = static_cast<UINT_PTR>(c.spin);
        step.hdr.code = UDN_DELTAPOS;
        // In UDN_DELTAPOS iPos is the position before the step and iDelta the proposed change. A
        // nonzero answer stops the spin control from making the step itself.
        step.iPos = c.shown;
        step.iDelta = c.delta;
        EXPECT_NE(SendMessageW(page, WM_NOTIFY, static_cast<WPARAM>(c.spin), reinterpret_cast<LPARAM>(&step)), 0)
            << "the page took the step";
        EXPECT_EQ(GetDlgItemInt(page, c.edit, nullptr, FALSE), c.written);
        const SHORT stored = c.edit == kFrontPage ? s.CoverMFP.nPIFCoverNum : s.CoverMFP.nPIBCoverNum;
        // No EN_CHANGE is sent by the test after the step, so the stored number shows that the
        // page's own write to the edit reached the record.
        EXPECT_EQ(stored, static_cast<SHORT>(c.written));
        EXPECT_EQ(Ui_WorkAreaField<LONG>(&sheet.page, sheet_context::kWorkAreaConstraintFlags) & 1, 0)
            << "the step's mark lasts only until the edit's change";
        Close();
    }
}

}  // namespace
