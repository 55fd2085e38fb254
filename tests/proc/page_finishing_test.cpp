// The Finishing page driven through its procedure on template 202: the warning marks of the staple
// positions that conflict with the binding edge (redone by every page's activation refresh), the
// division count repaired when neither stapling nor divided output needs it, a count typed out of
// range (kept while typing, refused on leaving), the spin's steps at its bounds, the lists read
// back on leaving, Default, and the pictures of the fold list.
#include <deque>
#include <string>
#include <vector>

#include "cst/cst_work_area.h"
#include "model.h"
#include "model/sheet_helpers.h"
#include "page_fixture.h"
#include "docpages/page_finishing.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "ui/ui_page_slots.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/prsht.h"

namespace {

using cst_test::Sheet;
using namespace finishing;

// Each test prepares a sheet's settings, opens the page over it, sends the window messages a
// user's action would cause, and compares the settings with what the controls show. The page
// receives a pointer to the sheet, so settings a test wants seen at opening are written before
// Open, and the sheet must outlive the window. The staple records belong to the shared model
// record: the page flags them in place, and a test holding a pointer to one sees the flag change.
// Message boxes are answered and collected by a script, so a refusal can be counted instead of
// blocking the run.
std::u16string Text(HWND page, int id)
{
    // Zeroed first, so a control that is missing or empty gives an empty string. Text beyond 63
    // characters is cut, far above the few digits read here.
    WCHAR buffer[64] = {};
    GetDlgItemTextW(page, id, buffer, 64);
    return std::u16string(buffer);
}

// Gives the plain decimal form an edit should show, with no digit grouping: 9999 becomes u"9999".
// Widening one char at a time is enough because std::to_string yields only ASCII digits and a
// sign.
std::u16string Digits(int value)
{
    std::u16string digits;
    for (char ch : std::to_string(value)) digits.push_back(static_cast<char16_t>(ch));
    return digits;
}

// Returns the record inside the model's own table, not a copy, so a caller can keep the pointer
// and read the flag again after the page has changed it. Null when there is no table or no such
// key, which the tests assert against before use.
const FinishingOptionItem* StapleItem(const char* key)
{
    // The table carries no count: a record with an empty key ends it. The null test matters only
    // for the first step, when the model has no staple table.
    for (const FinishingOptionItem* item = g_modelRecord->StapleTable; item && item->key[0]; ++item)
        if (std::string(item->key) == key) return item;
    return nullptr;
}

class FinishingTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        LoadRules("");
        // Answers each box with OK at once and keeps its record. The boxes pile up over a whole
        // test, so a test that counts them clears boxes_ just before the action it judges.
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
    }
    // The page comes back already activated, since OpenPage sends PSN_SETACTIVE. Changes to the
    // sheet after this call are not part of what the page saw while opening.
    HWND Open(Sheet& sheet) { return OpenPage(202, Prc_DocFinishingProc_T2, sheet); }
    // The returned reference stays valid when further sheets are added, because a deque does not
    // move its elements when it grows at the end.
    Sheet& NewSheet() { return sheets_.emplace_back(); }
    // CheckDlgButton changes the box without sending BN_CLICKED, so the command is sent
    // separately. The state is set first so that a handler reading the box finds the new value.
    void Click(HWND page, int id, bool checked)
    {
        CheckDlgButton(page, id, checked ? BST_CHECKED : BST_UNCHECKED);
        Command(page, id, BN_CLICKED);
    }
    // Counts the sheet's change notices while `run` runs.
    template <typename Run>
    size_t Notices(Run run)
    {
        // Only PSM_CHANGED sent to the current frame counts. The page must therefore be open
        // before this is called, which also keeps any notice from its opening out of the count.
        size_t notices = 0;
        platform::SetMessageObserver([&](const platform::MessageEvent& e) {
            if (e.message == PSM_CHANGED && e.window == frame_) ++notices;
        });
        run();
        // The observer refers to the local counter, so it has to be gone before this function
        // returns.
        platform::SetMessageObserver({});
        return notices;
    }
    // Destroyed with the fixture, after TearDown has closed the last window, so a page still open
    // at the end of a test never outlives its sheet.
    std::deque<Sheet> sheets_;
    std::vector<platform::MessageBoxRecord> boxes_;
};

// A right binding marks both the left and the top position, a left binding only the top one, a top
// binding only the left one. The centre position is not marked in any row.
TEST_F(FinishingTest, StaplePositionsAgainstTheBindingEdgeShowTheWarningMark)
{
    const FinishingOptionItem* twoLeft = StapleItem("TwoStaplesLeft");
    const FinishingOptionItem* twoTop = StapleItem("TwoStaplesTop");
    const FinishingOptionItem* center = StapleItem("TwoStaplesCenter");
    ASSERT_TRUE(twoLeft && twoTop && center);
    // The model record is shared by the tests, so the value is kept here and written back after
    // the loop. Otherwise the last row's setting would decide the marks in later tests.
    const LONG fourEdges = g_modelRecord->BindingEdge;
    struct Case {
        BYTE binding;
        LONG fourEdgeFinisher;
        bool leftMarked, topMarked;
    } cases[] = {
        {kBindingRight, 0, true, true},   {kBindingLeft, 0, false, true}, {kBindingTop, 0, true, false},
        {kBindingRight, 1, false, false},  // a finisher that staples on every edge marks nothing
        {kBindingLeft, 0, false, true},    // after a right binding: the old marks are gone
    };
    for (const Case& c : cases) {
        g_modelRecord->BindingEdge = c.fourEdgeFinisher;
        Sheet& sheet = NewSheet();
        sheet.oem().nBinding = c.binding;
        // Stapling is off in all rows, so the expected marks also show that they do not depend on
        // stapling being switched on.
        sheet.oem().bStaple = 0;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        // The flag counts as set for any nonzero value. The binding is printed as an int because a
        // BYTE would be streamed as a character.
        EXPECT_EQ(twoLeft->flagged != 0, c.leftMarked) << int(c.binding);
        EXPECT_EQ(twoTop->flagged != 0, c.topMarked) << int(c.binding);
        EXPECT_EQ(center->flagged, 0);
        // The list shows the model's records themselves, so its drawing sees the marks.
        HWND combo = GetDlgItem(page, kStapleMode);
        bool listed = false;
        for (LRESULT i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i)
            listed |= SendMessageW(combo, CB_GETITEMDATA, i, 0) == reinterpret_cast<LRESULT>(twoLeft);
        EXPECT_TRUE(listed);
        // Needed in each round: OpenPage overwrites frame_, and a frame left open would no longer
        // be reachable for destruction.
        Close();
    }
    g_modelRecord->BindingEdge = fourEdges;
    Page_ClearFinishPosPictures();
}

// The pixels of a list item of `combo` drawn by the page for `record`.
std::vector<COLORREF> DrawnItem(HWND page, int combo, const void* record)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateBitmap(160, 16, 1, 32, nullptr);
    // The previous bitmap is kept because a bitmap cannot be deleted properly while it is selected
    // into a device context. The cleanup below puts it back first, then deletes the bitmap and the
    // context.
    HGDIOBJ old = SelectObject(dc, target);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(combo);
    item.itemID = 0;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = GetDlgItem(page, combo);
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 160, 16};
    // The record travels as item data, as it does for the real list entries, so a caller can have
    // a chosen record drawn without selecting it in the list.
    item.itemData = reinterpret_cast<ULONG_PTR>(record);
    // An owner-drawn control has its parent do the drawing, so the message goes to the page. No
    // repaint of the list is needed.
    SendMessageW(page, WM_DRAWITEM, static_cast<WPARAM>(combo), reinterpret_cast<LPARAM>(&item));
    std::vector<COLORREF> pixels;
    // Read row by row into 2560 values, which lets two drawings be compared with a plain vector
    // comparison.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 160; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The same record is drawn twice with nothing but its flag changed in between, so a difference in
// the pixels can come only from the mark.
TEST_F(FinishingTest, AMarkedStaplePositionIsDrawnWithTheWarningIcon)
{
    auto* twoLeft = const_cast<FinishingOptionItem*>(StapleItem("TwoStaplesLeft"));
    ASSERT_NE(twoLeft, nullptr);
    Sheet& sheet = NewSheet();
    sheet.oem().nBinding = kBindingRight;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(twoLeft->flagged, 0);
    // The mark is not stored as another icon: the record's icon number stays the ordinary one
    // while the flag is set.
    EXPECT_EQ(twoLeft->icon, kOptionIcon);
    const std::vector<COLORREF> marked = DrawnItem(page, kStapleMode, twoLeft);
    twoLeft->flagged = 0;
    const std::vector<COLORREF> plain = DrawnItem(page, kStapleMode, twoLeft);
    EXPECT_NE(marked, plain);
    Page_ClearFinishPosPictures();
}

// The order right, left, right makes the mark appear, vanish and appear again, so a refresh that
// could only set or only clear it would fail.
TEST_F(FinishingTest, TheActivationRefreshOfAnyPageRedoesTheMarksForItsBinding)
{
    const FinishingOptionItem* twoLeft = StapleItem("TwoStaplesLeft");
    ASSERT_NE(twoLeft, nullptr);
    Sheet& sheet = NewSheet();
    HWND page = Page(201, sheet);  // another page of the sheet refreshes the marks as well
    ASSERT_NE(page, nullptr);
    for (BYTE binding : {kBindingRight, kBindingLeft, kBindingRight}) {
        sheet.oem().nBinding = binding;
        EXPECT_TRUE(Ui_RefreshPageOnActivate(page, &sheet.page, 101, FALSE, TRUE, 0));
        EXPECT_EQ(twoLeft->flagged != 0, binding == kBindingRight) << int(binding);
    }
    Page_ClearFinishPosPictures();
}

// Each row gives the state before the click and the box that is then switched off. With stapling
// and division on and a count of 0, switching stapling off leaves the 0 alone; switching division
// off with 10000 brings back the default's count.
TEST_F(FinishingTest, TheDivisionCountIsRepairedOnlyWhenNothingNeedsIt)
{
    struct Case {
        int control;
        BYTE staple, pageLoop;
        SHORT count;
        bool repaired;
    } cases[] = {
        {kStaple, 1, 0, 0, true},      // staple off, division off: the default's count
        {kStaple, 1, 1, 0, false},     // division still on: the count stays
        {kStaple, 1, 0, 25, false},    // a count in range stays
        {kDivide, 0, 1, 0, true},      // division off
        {kDivide, 1, 1, 10000, true},  // division off with stapling on: still repaired
    };
    for (const Case& c : cases) {
        Sheet& sheet = NewSheet();
        // Copied by value before the sheet is altered, so the expected count cannot change along
        // with the sheet's settings.
        const OEMDEV defaults = *Mdl_GetDefaultOEMDev(&sheet.page);
        // Two of the repaired rows start from a count of 0. If the default were 0 as well, a
        // repair could not be told from a count left alone.
        ASSERT_NE(defaults.nPageLoopNum, 0);
        sheet.oem().bStaple = c.staple;
        sheet.oem().bPageLoop = c.pageLoop;
        sheet.oem().nPageLoopNum = c.count;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        const size_t notices = Notices([&] { Click(page, c.control, false); });
        const SHORT expected = c.repaired ? defaults.nPageLoopNum : c.count;
        EXPECT_EQ(sheet.oem().nPageLoopNum, expected) << c.control << " " << c.count;
        // The setting and the edit are compared with the same number, so a repair that reached
        // only one of them fails.
        EXPECT_EQ(Text(page, kDivideCount), Digits(expected));
        EXPECT_GE(notices, 1u);
        Close();
    }
}

// An unusable count has to survive in the settings for a while, since the user passes through such
// values when clearing or retyping the field. The refusal therefore belongs to PSN_KILLACTIVE and
// not to the edit's change.
TEST_F(FinishingTest, ACountOutOfRangeIsStoredWhileTypingAndRefusedOnLeaving)
{
    Sheet& sheet = NewSheet();
    sheet.oem().bPageLoop = 1;
    sheet.oem().nPageLoopNum = 5;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    // Four characters are just enough for the upper bound 9999, so five-digit counts cannot be
    // typed. Zero, an empty field and letters remain possible and are covered by the rows below.
    EXPECT_EQ(SendDlgItemMessageW(page, kDivideCount, EM_GETLIMITTEXT, 0, 0), 4);
    EXPECT_EQ(Text(page, kDivideRange), u"[1-9999]");
    boxes_.clear();
    SetDlgItemTextW(page, kDivideCount, u"0");
    EXPECT_EQ(sheet.oem().nPageLoopNum, 0);
    EXPECT_EQ(Text(page, kDivideCount), u"0");  // the spin did not replace what was typed
    EXPECT_TRUE(boxes_.empty());

    struct Case {
        const char16_t* typed;
        bool kept;
        // Compared only in the rows that let the page go. After a refusal the rows check the box
        // and the focus instead.
        SHORT stored;
    } cases[] = {{u"0", true, 0}, {u"", true, 0}, {u"12ab", true, 0}, {u"9999", false, 9999}, {u"1", false, 1}};
    for (const Case& c : cases) {
        SetDlgItemTextW(page, kDivideCount, c.typed);
        boxes_.clear();
        // The window keeps this value between messages. Without the reset, the refusal of "12ab"
        // would still be there when "9999" is judged.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
        // For PSN_KILLACTIVE a nonzero result tells the property sheet to stay on the page. The
        // text's length is printed because a UTF-16 string cannot be streamed.
        EXPECT_EQ(Notify(page, PSN_KILLACTIVE) != 0, c.kept) << Text(page, kDivideCount).size();
        EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT) != 0, c.kept);
        ASSERT_EQ(boxes_.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_NE(boxes_[0].text.find(u"1 to 9999"), std::u16string::npos);
            // The user is taken back to the field that has to be corrected.
            EXPECT_EQ(GetFocus(), GetDlgItem(page, kDivideCount));
        } else {
            EXPECT_EQ(sheet.oem().nPageLoopNum, c.stored);
        }
    }
}

// Each row writes a start number into the edit and presses one arrow, so the spin has to count
// from the typed number: 42 gives 41. At the bounds it neither wraps nor leaves the range, so 1
// stays 1.
TEST_F(FinishingTest, TheSpinStepsWithinItsRangeAndWritesPlainNumbers)
{
    Sheet& sheet = NewSheet();
    sheet.oem().bPageLoop = 1;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    HWND spin = GetDlgItem(page, kDivideSpin);
    RECT client{};
    GetClientRect(spin, &client);
    struct Case {
        const char16_t* start;
        bool up;
        const char16_t* shown;
        SHORT stored;
    } cases[] = {
        {u"9998", true, u"9999", 9999}, {u"9999", true, u"9999", 9999},  // at the top the bound is written again
        {u"999", true, u"1000", 1000},                                   // no digit grouping that would not read back
        {u"1", false, u"1", 1},         {u"42", false, u"41", 41},
    };
    for (const Case& c : cases) {
        SetDlgItemTextW(page, kDivideCount, c.start);
        // The upper half of the control is the up arrow and the lower half the down arrow. Row 1
        // lies in the first, and bottom - 1, the last row inside the client area, in the second.
        const LPARAM at = MAKELPARAM(1, c.up ? 1 : client.bottom - 1);
        SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, at);
        // The release ends the press; without it the arrow would stay held and could go on
        // stepping.
        SendMessageW(spin, WM_LBUTTONUP, 0, at);
        EXPECT_EQ(Text(page, kDivideCount), c.shown) << c.stored;
        EXPECT_EQ(sheet.oem().nPageLoopNum, c.stored);
        // UDM_GETPOS returns the position in the low word and an error flag in the high word, so
        // only the low word is compared.
        EXPECT_EQ(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), c.stored);
        // The change notice of the written number took the spin's mark with it.
        EXPECT_EQ(cst_work_area::Read(sheet.workArea(), cst_work_area::kFlags) & kFlagDivideFromSpin, 0);
    }
}

TEST_F(FinishingTest, LeavingKeepsThePageOnAShownListWithoutAChoice)
{
    struct Case {
        int combo;
        bool hidden;
        bool kept;
    } cases[] = {
        {kStapleMode, false, true},   {kOutTray, false, true},
        {kFoldMode, false, true},     {kOutTray, true, false},  // a list the model hides has nothing to read back
        {kArrangement, false, false},                           // never read back on leaving
    };
    for (const Case& c : cases) {
        Sheet& sheet = NewSheet();
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        const OEMDEV before = sheet.oem();
        if (c.hidden) ShowWindow(GetDlgItem(page, c.combo), SW_HIDE);
        // Clearing the selection by message sends no CBN_SELCHANGE, so the page has no notice of
        // the missing choice until it is asked to leave.
        SendDlgItemMessageW(page, c.combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
        EXPECT_EQ(Notify(page, PSN_KILLACTIVE) != 0, c.kept) << c.combo;
        EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT) != 0, c.kept) << c.combo;
        if (c.kept) {
            EXPECT_EQ(GetFocus(), GetDlgItem(page, c.combo));
        }
        // A list without a choice keeps its setting.
        EXPECT_EQ(sheet.oem().nStapleMode, before.nStapleMode);
        // All three settings are compared in each row, whichever list was cleared, so a -1 read
        // from the empty selection may not reach any of them.
        EXPECT_EQ(sheet.oem().nOutBin, before.nOutBin);
        EXPECT_EQ(sheet.oem().nFoldingMode, before.nFoldingMode);
        Close();
    }
}

// Two settings differ in the first row, yet a single notice is expected: the change is reported
// once for the whole record. The second row starts from the defaults and must stay silent.
TEST_F(FinishingTest, DefaultTakesTheDefaultSettingsAndNoticesOnlyAChange)
{
    struct Case {
        bool differs;
        size_t notices;
    } cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases) {
        Sheet& sheet = NewSheet();
        const OEMDEV defaults = *Mdl_GetDefaultOEMDev(&sheet.page);
        if (c.differs) {
            // Inverting the switch and adding 7 to the count guarantee a difference whatever the
            // model's defaults are.
            sheet.oem().bPerfectBinding = !defaults.bPerfectBinding;
            sheet.oem().nPageLoopNum = static_cast<SHORT>(defaults.nPageLoopNum + 7);
        }
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        const size_t notices = Notices([&] { Command(page, kDefault, BN_CLICKED); });
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(sheet.oem().bPerfectBinding, defaults.bPerfectBinding);
        EXPECT_EQ(sheet.oem().nPageLoopNum, defaults.nPageLoopNum);
        EXPECT_EQ(IsDlgButtonChecked(page, kPerfectBinding) == BST_CHECKED, defaults.bPerfectBinding != 0);
        EXPECT_EQ(Text(page, kDivideCount), Digits(defaults.nPageLoopNum));
        Close();
    }
}

// Ids 1 and 2 share one picture pair. The ids just outside the range, 0 and 16, and the negative
// -1 give the pair 178 and 180, so a lookup by id may not run past either end.
TEST_F(FinishingTest, FoldIdsOutsideTheKnownFoldsDrawThePlainDocument)
{
    struct Case {
        LONG id;
        int image, mask;
    } cases[] = {{1, 1002, 1003}, {2, 1002, 1003}, {3, 988, 979},  {8, 1006, 999},
                 {15, 996, 997},  {0, 178, 180},   {16, 178, 180}, {-1, 178, 180}};
    for (const Case& c : cases) {
        const FoldPicture picture = FoldPictureOf(c.id);
        EXPECT_EQ(picture.image, c.image) << c.id;
        EXPECT_EQ(picture.mask, c.mask) << c.id;
    }
}

}  // namespace
