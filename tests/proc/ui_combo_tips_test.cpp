// The combo pre-filter through the messages a dialog's combos send: the extended interface, the
// selection kept across a cancelled or interrupted list, the item tip of the 100 ms timer, and the
// fit tip of a subclassed combo.
#include <cstring>
#include <string>
#include <vector>

#include "proc_fixture.h"
#include "template_builder.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/ui_control.h"

namespace {

using proc_test::ProcTest;
using proc_test::TestSheet;
using ui_test::TemplateBuilder;

// kCombo is the ordinary combo of most tests. kSides and kPerPageValues are the two ids whose tips
// are found by a different route, which the last tip tests before the subclass ones check.
constexpr int kCombo = 1053, kButton = 1054, kSimple = 1060, kDropDown = 1061, kEdit = 1062, kSides = 1286,
              kPerPageValues = 1610;

// Hands each message to the common procedure but drops its result. TRUE goes back for
// WM_INITDIALOG alone, which lets the system set the first focus; FALSE for the rest leaves them
// to the default dialog handling.
INT_PTR CALLBACK PageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stored before the common procedure runs, so that it already finds the sheet's page in
    // DWLP_USER while it handles WM_INITDIALOG itself.
    if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    return message == WM_INITDIALOG;
}

// Builds a live dialog for each test, its combo holding three items with the second selected.
// Tests drive it with messages and keys, then read the shared drop state, which lives outside the
// fixture.
class ComboTipTest : public ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        // The drop state is shared by all tests, so a list or timer left over from an earlier one
        // would otherwise count as open here. TearDown resets it again.
        Ui_ResetComboDropState();
        TemplateBuilder page(false, WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 320, 200, u"Page");
        page.Add({WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 10, 120, 80, kCombo, 0x85, u"", u""})
            .Add({WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 100, 50, 14, kButton, 0x80, u"", u"Go"})
            .Add({WS_CHILD | WS_VISIBLE | CBS_SIMPLE, 140, 10, 60, 40, kSimple, 0x85, u"", u""})
            .Add({WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 140, 60, 60, 80, kDropDown, 0x85, u"", u""})
            .Add({WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 220, 10, 60, 14, kEdit, 0x81, u"", u""})
            .Add({WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 220, 60, 60, 80, kSides, 0x85, u"", u""})
            .Add({WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 220, 100, 60, 80, kPerPageValues, 0x85, u"", u""});
        bytes_ = page.Bytes();
        dialog_ = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data()), nullptr,
                                             PageProc, reinterpret_cast<LPARAM>(&sheet_.page));
        ASSERT_NE(dialog_, nullptr);
        combo_ = GetDlgItem(dialog_, kCombo);
        for (const char16_t* item : {u"Off", u"Staple left", u"Staple right"})
            SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        // Tips are filed under item data, not under the index, so the two are kept apart: "Staple
        // right" has index 2 but data 12.
        for (int i = 0; i < 3; ++i) SendMessageW(combo_, CB_SETITEMDATA, i, 10 + i);
        SendMessageW(combo_, CB_SETCURSEL, 1, 0);
    }
    void TearDown() override
    {
        // The tip list is made of nodes on a test's own stack, gone by now. The head is cleared
        // before the window is destroyed, so that nothing running during the destruction can
        // follow it.
        Ui_ComboItemTips() = nullptr;
        Ui_ResetComboDropState();
        DestroyWindow(dialog_);
        ProcTest::TearDown();
    }
    int Selection(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }
    // The message is sent, not posted, so the dialog has handled the combo's notifications on
    // return and callers can read the drop state at once.
    void Drop(HWND combo)
    {
        SetFocus(combo);
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    }
    std::u16string TipText(HWND tip)
    {
        WCHAR text[300] = {};
        GetWindowTextW(tip, text, 300);
        return text;
    }

    // The dialog gets the address of this member's page as its creation parameter. It must stay
    // valid until TearDown destroys the window, which a member does and a local of SetUp would
    // not.
    TestSheet sheet_;
    std::vector<BYTE> bytes_;
    HWND dialog_ = nullptr;
    HWND combo_ = nullptr;
};

TEST_F(ComboTipTest, OpeningADialogGivesEveryComboTheExtendedInterface)
{
    for (int id : {kCombo, kSimple, kDropDown, kSides})
        EXPECT_TRUE(SendDlgItemMessageW(dialog_, id, CB_GETEXTENDEDUI, 0, 0)) << id;
    // An edit control does not know this combo message and answers 0.
    EXPECT_FALSE(SendDlgItemMessageW(dialog_, kEdit, CB_GETEXTENDEDUI, 0, 0));
}

TEST_F(ComboTipTest, ACancelledListGetsBackItsSelectionThroughAPostedMessage)
{
    std::vector<platform::MessageEvent> posted;
    // Counts just the posted CB_SETCURSEL, the form the restore takes here. The observer refers to
    // a local vector, so it is removed before the first ASSERT that could leave the test.
    platform::SetMessageObserver([&](const platform::MessageEvent& e) {
        if (e.window == combo_ && e.message == CB_SETCURSEL && e.delivery == platform::Delivery::Posted)
            posted.push_back(e);
    });
    Drop(combo_);
    // With the list open, the arrow moves the combo's real selection from 1 to 2. Escape closes
    // the list without undoing that, hence the need for a saved index.
    platform::PressKey(combo_, VK_DOWN);
    EXPECT_EQ(Selection(combo_), 2);
    platform::PressKey(combo_, VK_ESCAPE);
    EXPECT_FALSE(SendMessageW(combo_, CB_GETDROPPEDSTATE, 0, 0));
    // The restore waits in the queue until messages are run; reading the selection as final before
    // this would be too early.
    platform::RunUntilIdle();
    platform::SetMessageObserver({});
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 1u);
    EXPECT_EQ(Selection(combo_), 1);
    // -1 means that no selection is waiting to be restored, so a later close cannot put back an
    // old index.
    EXPECT_EQ(Ui_ComboDropState().savedSelection, -1);

    // A choice made with Enter stays.
    Drop(combo_);
    platform::PressKey(combo_, VK_DOWN);
    platform::PressKey(combo_, VK_RETURN);
    // Running the queue gives a wrongly posted restore the chance to arrive; without it the check
    // for 2 would pass even if index 1 were on its way.
    platform::RunUntilIdle();
    EXPECT_EQ(Selection(combo_), 2);
}

TEST_F(ComboTipTest, AnotherControlsCommandClosesTheOpenListAndRestoresItsSelection)
{
    Drop(combo_);
    platform::PressKey(combo_, VK_DOWN);
    ASSERT_EQ(Selection(combo_), 2);
    // A command of the same combo changes nothing.
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(kCombo, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo_));
    EXPECT_TRUE(SendMessageW(combo_, CB_GETDROPPEDSTATE, 0, 0));
    HWND button = GetDlgItem(dialog_, kButton);
    // The command is sent straight to the dialog, with no key or click reaching the combo, so it
    // must be the filter that closes the list. Unlike after Escape, the selection has to be back
    // without the test running the queue.
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(kButton, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    EXPECT_FALSE(SendMessageW(combo_, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Selection(combo_), 1);
    EXPECT_EQ(Ui_ComboDropState().openComboId, 0);
}

TEST_F(ComboTipTest, TheTimerShowsTheTipOfTheHighlightedItemWithItsLineBreak)
{
    // The doubled backslash puts two characters, a backslash and an n, into the text. The tip
    // shows a space and a line feed in their place, so "paper.\nChoose" becomes "paper. " and a
    // new line.
    WCHAR second[] = u"Not with this paper.\\nChoose plain paper.";
    WCHAR third[] = u"Staples on the right edge.";
    // The nodes are linked in the opposite order to the items: the selected item has data 11, and
    // its tip is the second node, so the search has to go past a node of the same combo.
    ComboItemTip tips[2] = {{kCombo, 12, third, nullptr}, {kCombo, 11, second, nullptr}};
    tips[0].next = &tips[1];
    Ui_ComboItemTips() = &tips[0];

    Drop(combo_);
    ASSERT_NE(Ui_ComboDropState().timer, 0u);
    // Calls the timer's procedure directly instead of waiting for the interval. The timer's id is
    // the combo's id.
    Ui_ComboTipTimerProc(dialog_, WM_TIMER, kCombo, 0);
    HWND tip = Ui_ComboDropState().itemTip;
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(TipText(tip), u"Not with this paper. \nChoose plain paper.");
    EXPECT_TRUE(IsWindowVisible(tip));
    RECT list{}, at{};
    GetWindowRect(FindWindowW(u"ComboLBox", nullptr), &list);
    GetWindowRect(tip, &at);
    // The tip touches the right edge of the list, level with the highlighted row. Item 1 is
    // highlighted, so the top lies one item height below the list's top.
    EXPECT_EQ(at.left, list.right);
    EXPECT_EQ(at.top, list.top + static_cast<LONG>(SendMessageW(combo_, CB_GETITEMHEIGHT, 0, 0)));

    // The highlight moves: the same tip shows the next item's text.
    platform::PressKey(combo_, VK_DOWN);
    Ui_ComboTipTimerProc(dialog_, WM_TIMER, kCombo, 0);
    // The window is reused for the new text, so the handle must not change while the highlight
    // moves between items that have tips.
    EXPECT_EQ(Ui_ComboDropState().itemTip, tip);
    EXPECT_EQ(TipText(tip), u"Staples on the right edge.");
    // An item without a tip hides it.
    SendMessageW(combo_, CB_SETCURSEL, 0, 0);
    // Item 0 has data 10, which neither node carries. The handle is cleared as well, not just the
    // window hidden.
    Ui_ComboTipTimerProc(dialog_, WM_TIMER, kCombo, 0);
    EXPECT_EQ(Ui_ComboDropState().itemTip, nullptr);

    // Closing the list stops the timer.
    SendMessageW(combo_, CB_SETCURSEL, 1, 0);
    // Brings the tip back first, so that the Escape below has both a visible tip and a running
    // timer to take down.
    Ui_ComboTipTimerProc(dialog_, WM_TIMER, kCombo, 0);
    ASSERT_NE(Ui_ComboDropState().itemTip, nullptr);
    platform::PressKey(combo_, VK_ESCAPE);
    EXPECT_EQ(Ui_ComboDropState().itemTip, nullptr);
    EXPECT_EQ(Ui_ComboDropState().timer, 0u);
    EXPECT_EQ(Ui_ComboDropState().droppedCombo, nullptr);
}

TEST_F(ComboTipTest, OnOldSystemsTheMousePointerFollowsTheKeyboardInADroppedList)
{
    // The major version decides: 4 follows on either platform id, 5 and later do not.
    const struct {
        DWORD major, platformId;
        bool follows;
    } systems[] = {{4, 1, true}, {4, 2, true}, {5, 2, false}, {10, 2, false}};
    for (const auto& system : systems) {
        SCOPED_TRACE(testing::Message() << system.major << " platform " << system.platformId);
        platform::SystemVersion version;
        version.major = system.major;
        version.minor = 0;
        version.platformId = system.platformId;
        platform::SetSystemVersion(version);
        SendMessageW(combo_, CB_SETCURSEL, 0, 0);
        Drop(combo_);
        RECT list{};
        GetWindowRect(FindWindowW(u"ComboLBox", nullptr), &list);
        // The pointer starts inside row 0, so a move to row 1 can be told from no move at all.
        SetCursorPos(list.left + 5, list.top + 1);
        platform::PressKey(combo_, VK_DOWN);  // CBN_SELCHANGE to the dialog
        POINT at{};
        GetCursorPos(&at);
        const LONG height = static_cast<LONG>(SendMessageW(combo_, CB_GETITEMHEIGHT, 0, 0));
        EXPECT_EQ(at.x, list.left + 5);
        // Down selects item 1, and the pointer lands a quarter into that row. With an item height
        // of 16 that is 16 + 4 = 20 below the list's top; x is left alone.
        EXPECT_EQ(at.y, system.follows ? list.top + height + height / 4 : list.top + 1);
        platform::PressKey(combo_, VK_ESCAPE);
        // Lets the restore posted after Escape arrive in this round rather than in the middle of
        // the next one.
        platform::RunUntilIdle();
    }
}

TEST_F(ComboTipTest, DoubleSidesTipsAreFiledUnderTheOptionValuesOfThePrintSides)
{
    HWND sides = GetDlgItem(dialog_, kSides);
    WCHAR texts[4][32] = {u"One side", u"Two sides", u"Booklet", u"Booklet, full size"};
    ComboItemTip tips[4];
    for (int i = 0; i < 4; ++i) {
        const PrintSideRow& row = Ui_PrintSideTable()[i];
        SendMessageW(sides, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"side"));
        // The combo's items carry the row's code while the tips below are filed under the row's
        // value, so a lookup by plain item data would not do: the code has to be turned into the
        // value through the same table.
        SendMessageW(sides, CB_SETITEMDATA, i, row.code);
        tips[i] = {kSides, row.value, texts[i], i < 3 ? &tips[i + 1] : nullptr};
    }
    Ui_ComboItemTips() = &tips[0];
    Drop(sides);
    for (int i = 0; i < 4; ++i) {
        // CB_SETCURSEL sends the dialog no selection notification, so it is the timer call after
        // it that looks up the new item.
        SendMessageW(sides, CB_SETCURSEL, i, 0);
        Ui_ComboTipTimerProc(dialog_, WM_TIMER, kSides, 0);
        ASSERT_NE(Ui_ComboDropState().itemTip, nullptr);
        EXPECT_EQ(TipText(Ui_ComboDropState().itemTip), texts[i]);
    }
}

// The "Setting Change" combo of the per-page settings dialog shows the entry paper's tip only
// while the setting kind chosen in that dialog is the entry paper (10); the constraint engine's
// tips are not used for it.
TEST_F(ComboTipTest, ThePerPageSettingComboShowsTheEntryPaperTipOnlyForTheEntryPaperKind)
{
    // Static so that the hook, a lambda without captures, can reach it. It is cleared because it
    // outlives a single run of the test.
    static std::vector<int> asked;
    asked.clear();
    Ui_SetEntryPaperTipHook([](HWND, int comboId, int index, WCHAR* out, int capacity) -> BOOL {
        // Packs both arguments into one number: combo 1610 with index 1 gives 16101.
        asked.push_back(comboId * 10 + index);
        const std::u16string text = u"Entry paper " + std::u16string(1, static_cast<char16_t>(u'0' + index));
        // The bound includes the text's length, so the terminating zero is copied too: 14
        // characters for "Entry paper 1".
        for (int i = 0; i < capacity && i <= static_cast<int>(text.size()); ++i) out[i] = text.c_str()[i];
        return TRUE;
    });
    HWND values = GetDlgItem(dialog_, kPerPageValues);
    for (const char16_t* item : {u"None", u"Heavy", u"Tab"})
        SendMessageW(values, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    WCHAR ruleText[] = u"Not with this tray.";
    // Filed for this very combo, so if the engine's list were consulted, its text would turn up in
    // the checks below.
    ComboItemTip rule{kPerPageValues, 0, ruleText, nullptr};
    Ui_ComboItemTips() = &rule;
    SendMessageW(values, CB_SETCURSEL, 1, 0);
    Drop(values);

    // With a kind other than 10 the hook must not even be asked, and the rule's tip must not step
    // in for it.
    Ui_PerPageSettingKind() = 3;
    Ui_ComboTipTimerProc(dialog_, WM_TIMER, kPerPageValues, 0);
    EXPECT_EQ(Ui_ComboDropState().itemTip, nullptr);
    EXPECT_TRUE(asked.empty());

    Ui_PerPageSettingKind() = 10;
    Ui_ComboTipTimerProc(dialog_, WM_TIMER, kPerPageValues, 0);
    ASSERT_NE(Ui_ComboDropState().itemTip, nullptr);
    EXPECT_EQ(TipText(Ui_ComboDropState().itemTip), u"Entry paper 1");
    EXPECT_EQ(asked, std::vector<int>{16101});
    SendMessageW(values, CB_SETCURSEL, 0, 0);  // the item the rule's tip is filed under
    Ui_ComboTipTimerProc(dialog_, WM_TIMER, kPerPageValues, 0);
    EXPECT_EQ(TipText(Ui_ComboDropState().itemTip), u"Entry paper 0");

    // TearDown does not reset these two, so the test puts them back itself.
    Ui_PerPageSettingKind() = 0;
    Ui_SetEntryPaperTipHook(nullptr);
}

TEST_F(ComboTipTest, TheSubclassedComboShowsTheWholeTextOfAnItemWiderThanItsList)
{
    SendMessageW(combo_, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(u"Two staples on the left edge of every set, with offset stacking"));
    ASSERT_TRUE(Ui_BeginComboSubclass(&sheet_.page, dialog_, 3));
    ASSERT_TRUE(Ui_SubclassCombo(&sheet_.page, dialog_, kCombo));
    EXPECT_FALSE(Ui_SubclassCombo(&sheet_.page, dialog_, 4999));  // no such control

    Drop(combo_);
    HWND list = FindWindowW(u"ComboLBox", nullptr);
    ASSERT_NE(list, nullptr);
    SendMessageW(combo_, CB_SETCURSEL, 3, 0);
    // A list sends this message to its combo when it is about to be drawn, and the subclass uses
    // it to check the highlighted item. Sending it by hand avoids depending on painting; the
    // selection must be set first.
    SendMessageW(combo_, WM_CTLCOLORLISTBOX, 0, reinterpret_cast<LPARAM>(list));
    // This tip's handle is kept in the sheet's work area, apart from the item tip in the drop
    // state.
    HWND tip = Ui_WorkAreaField<HWND>(&sheet_.page, sheet_context::kWorkAreaComboFitTip);
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(TipText(tip), u"Two staples on the left edge of every set, with offset stacking");
    RECT comboBox{}, at{}, listBox{};
    GetWindowRect(combo_, &comboBox);
    GetWindowRect(list, &listBox);
    GetWindowRect(tip, &at);
    // Placed beside the combo itself, where the item tip goes beside the list. The item has index
    // 3, so the top is three rows down.
    EXPECT_EQ(at.left, comboBox.right);
    EXPECT_EQ(at.top, listBox.top + 3 * static_cast<LONG>(SendMessageW(combo_, CB_GETITEMHEIGHT, 0, 0)));

    // A short item shows none; the combo still works through its own procedure.
    SendMessageW(combo_, CB_SETCURSEL, 0, 0);
    SendMessageW(combo_, WM_CTLCOLORLISTBOX, 0, reinterpret_cast<LPARAM>(list));
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(SendMessageW(combo_, CB_GETCOUNT, 0, 0), 4);

    Ui_EndComboSubclass(&sheet_.page, dialog_);
    EXPECT_EQ(Ui_WorkAreaField<HWND>(&sheet_.page, sheet_context::kWorkAreaComboFitTip), nullptr);
    EXPECT_EQ(Ui_WorkAreaField<ComboSubclassEntry*>(&sheet_.page, sheet_context::kWorkAreaComboSubclassTable), nullptr);
    EXPECT_NE(GetWindowLongPtrW(combo_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Ui_ComboSubclassProc));
    EXPECT_FALSE(Ui_SubclassCombo(&sheet_.page, dialog_, kCombo));  // no table any more
}

// A procedure another part of the sheet puts over a subclassed combo (as My Tab does over the
// controls it copies), handing every message on to the one it replaced.
WNDPROC g_under = nullptr;
// Relies on g_under holding the replaced procedure before the next message reaches the combo;
// SetWindowLongPtrW returns it at the moment of the swap.
LRESULT CALLBACK OverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(g_under, window, message, wParam, lParam);
}

// A procedure put on the combo before the subclass (as a page puts its own on a control it
// watches), counting the messages it sees.
WNDPROC g_beneathPrevious = nullptr;
int g_beneathSeen = 0;
LRESULT CALLBACK BeneathProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Counts one message alone, so the other traffic of subclassing and selecting does not disturb
    // the total.
    if (message == CB_GETCOUNT) ++g_beneathSeen;
    return CallWindowProcW(g_beneathPrevious, window, message, wParam, lParam);
}

// Whichever dialog ends the table (a dialog opened over the page begins a table of its own and so
// ends the page's), the combo keeps a working procedure: its own back where nothing was put over
// the subclass, else the subclass handing its messages on to the procedure the combo had, a
// procedure put there before the subclass included.
TEST_F(ComboTipTest, ACombosProcedureWorksAfterAnyDialogEndedItsTable)
{
    const struct {
        const char* name;
        bool otherDialog;
        bool procedureOver;
        bool procedureBeneath;
    } cases[] = {
        {"ended by its own dialog", false, false, false},
        {"ended by another dialog", true, false, false},
        {"ended by another dialog with a procedure over it", true, true, false},
        {"ended by another dialog with procedures over and beneath it", true, true, true},
    };
    const LONG_PTR own = GetWindowLongPtrW(combo_, GWLP_WNDPROC);
    TemplateBuilder other(false, WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 100, 60, u"Other");
    other.Add({WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 60, 80, 1350, 0x85, u"", u""});
    const std::vector<BYTE> otherBytes = other.Bytes();
    // Created on the same sheet page as the first dialog, so both share one work area and its
    // single place for a subclass table. That is why a table begun here ends the other one.
    HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(otherBytes.data()), nullptr,
                                             PageProc, reinterpret_cast<LPARAM>(&sheet_.page));
    ASSERT_NE(dialog, nullptr);
    const LONG_PTR otherOwn = GetWindowLongPtrW(GetDlgItem(dialog, 1350), GWLP_WNDPROC);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order of the layers matters. This one goes on before the subclass, which then takes
        // it for the combo's procedure; the one over it goes on after the subclass and so hides it
        // from a plain restore.
        if (c.procedureBeneath)
            g_beneathPrevious = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(combo_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BeneathProc)));
        g_beneathSeen = 0;
        ASSERT_TRUE(Ui_BeginComboSubclass(&sheet_.page, dialog_, 3));
        ASSERT_TRUE(Ui_SubclassCombo(&sheet_.page, dialog_, kCombo));
        if (c.procedureOver)
            g_under = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(combo_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OverProc)));
        if (c.otherDialog) {
            // The other dialog's own subclassing ends the page's table first.
            ASSERT_TRUE(Ui_BeginComboSubclass(&sheet_.page, dialog, 1));
            ASSERT_TRUE(Ui_SubclassCombo(&sheet_.page, dialog, 1350));
        }
        // Where the other dialog is used, the page's table was already ended by the other's Begin,
        // and this call ends the second table.
        Ui_EndComboSubclass(&sheet_.page, c.otherDialog ? dialog : dialog_);
        EXPECT_EQ(SendMessageW(combo_, CB_GETCOUNT, 0, 0), 3) << "the combo answers with its items";
        // The count was asked once since the reset, so exactly 1 also shows that the message did
        // not pass through the layer twice.
        EXPECT_EQ(g_beneathSeen, c.procedureBeneath ? 1 : 0) << "the procedure beneath the subclass sees it";
        SendMessageW(combo_, CB_SETCURSEL, 2, 0);
        EXPECT_EQ(Selection(combo_), 2) << "the combo takes a selection";
        // With nothing on top, ending the table can put the old procedure back. With OverProc on
        // top, that would cut it out of the chain, so the subclass stays underneath and passes
        // messages on.
        if (!c.procedureOver) {
            EXPECT_EQ(GetWindowLongPtrW(combo_, GWLP_WNDPROC), own) << "the combo's own procedure is back";
        } else {
            // Each procedure is taken off by putting back the one it replaced, the top one first.
            SetWindowLongPtrW(combo_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_under));
            SetWindowLongPtrW(combo_, GWLP_WNDPROC,
                              c.procedureBeneath ? reinterpret_cast<LONG_PTR>(&BeneathProc) : own);
            if (c.procedureBeneath)
                SetWindowLongPtrW(combo_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_beneathPrevious));
            // The cases share one combo, so each must leave it with its own procedure, or the next
            // would subclass on top of leftovers.
            EXPECT_EQ(GetWindowLongPtrW(combo_, GWLP_WNDPROC), own);
        }
        EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(dialog, 1350), GWLP_WNDPROC), otherOwn)
            << "the other dialog's combo has its own back";
        SendMessageW(combo_, CB_SETCURSEL, 1, 0);
    }
    // TearDown destroys the fixture's dialog alone.
    DestroyWindow(dialog);
}

}  // namespace
