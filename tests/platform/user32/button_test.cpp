// Buttons: a click is a press and a release inside; automatic check boxes and radio buttons
// change their state before the parent hears BN_CLICKED; a radio button unchecks the rest of
// its group only; a disabled button does nothing; a push button's custom draw stages follow the
// parent's answers.
#include <utility>
#include <vector>

#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "win/commctrl.h"
#include "win/platform_control.h"

namespace {

// Adds only a suite name to the sandbox fixture. The buttons are made as children of a test
// window, and the tests judge them by what that parent receives, through a Recorder or
// ButtonDrawParentProc, and by the state they report.
class ButtonTest : public testing_support::SandboxTest {};

// For a child window the menu argument carries the control id, hence the cast. Buttons are 14
// high, so callers that step `y` by 20 keep them from overlapping.
HWND Make(HWND parent, int id, DWORD style, int y)
{
    return CreateWindowExW(0, u"Button", u"b", WS_CHILD | WS_VISIBLE | style, 10, y, 80, 14, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

TEST_F(ButtonTest, RadioGroupsAndCheckBoxes)
{
    HWND parent = ui_test::MakeParent();
    // Two groups of automatic radio buttons (1020, 1023 | 1227, 1228) and a check box.
    HWND portrait = Make(parent, 1020, BS_AUTORADIOBUTTON | WS_GROUP, 0);
    // WS_GROUP opens a group that lasts until the next control with that style, so this button
    // belongs with `portrait`. Creation order therefore decides the groups, and the check box's
    // own WS_GROUP closes the second one.
    HWND landscape = Make(parent, 1023, BS_AUTORADIOBUTTON, 20);
    HWND autoZoom = Make(parent, 1227, BS_AUTORADIOBUTTON | WS_GROUP, 40);
    HWND manual = Make(parent, 1228, BS_AUTORADIOBUTTON, 60);
    HWND collate = Make(parent, 1014, BS_AUTOCHECKBOX | WS_GROUP, 80);
    // The starting choices are made before the recorder watches, so they cannot show up in the
    // expected sequence.
    CheckRadioButton(parent, 1020, 1023, 1020);
    CheckRadioButton(parent, 1227, 1228, 1227);

    ui_test::Recorder recorder;
    recorder.Watch(parent);
    recorder.Ignore({WM_SETFOCUS, WM_KILLFOCUS});
    platform::ClickWindow(landscape, 3, 3);
    // Two clicks turn the box on and off again: the parent hears both, and the final state is
    // unchecked.
    platform::ClickWindow(collate, 3, 3);
    platform::ClickWindow(collate, 3, 3);
    ui_test::ExpectSequence(recorder,
                            {ui_test::Command(parent, 1023, BN_CLICKED), ui_test::Command(parent, 1014, BN_CLICKED),
                             ui_test::Command(parent, 1014, BN_CLICKED)},
                            "clicks on a radio button and a check box");
    struct State {
        HWND button;
        UINT check;
    };
    const State states[] = {{portrait, BST_UNCHECKED},
                            {landscape, BST_CHECKED},
                            {autoZoom, BST_CHECKED},
                            {manual, BST_UNCHECKED},
                            {collate, BST_UNCHECKED}};
    // Only `portrait` loses its mark to the click on `landscape`; `autoZoom` keeps its own because
    // it is in the other group.
    for (const State& s : states)
        EXPECT_EQ(SendMessageW(s.button, BM_GETCHECK, 0, 0), s.check) << GetDlgCtrlID(s.button);
}

TEST_F(ButtonTest, PressReleasedOutsideOrDisabledDoesNotClick)
{
    HWND parent = ui_test::MakeParent();
    HWND button = Make(parent, 1133, BS_PUSHBUTTON, 0);
    ui_test::Recorder recorder;
    recorder.Watch(parent);
    recorder.Ignore({WM_SETFOCUS, WM_KILLFOCUS});
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_TRUE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // The button is 80 wide, so x = 200 lies outside it although the press began inside.
    SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(200, 3));  // released beside the button
    EnableWindow(button, FALSE);
    platform::ClickWindow(button, 3, 3);
    SendMessageW(button, BM_CLICK, 0, 0);
    // One empty sequence covers three attempts: the release outside, the mouse click while
    // disabled and BM_CLICK while disabled.
    ui_test::ExpectSequence(recorder, {}, "no click");
    EnableWindow(button, TRUE);
    // The same message now gets through, which shows that the silence before came from the
    // disabled state and not from a recorder that hears nothing.
    SendMessageW(button, BM_CLICK, 0, 0);
    ui_test::ExpectSequence(recorder, {ui_test::Command(parent, 1133, BN_CLICKED)}, "BM_CLICK");
}

// The stages a parent hears of a push button's custom draw, and its answer to CDDS_PREPAINT.
struct ButtonDrawLog {
    std::vector<DWORD> stages;
    std::vector<UINT> states;
    LRESULT answer = 0;
};
// A window procedure takes no argument of the test's own, so the current log is reached through
// this pointer. It refers to a local of the loop below and must be null whenever no log is alive.
ButtonDrawLog* g_buttonDraw = nullptr;

// Records every custom draw notice but gives the case's answer to CDDS_PREPAINT only; later stages
// get 0, which is CDRF_DODEFAULT. Other messages take the default path.
LRESULT CALLBACK ButtonDrawParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && g_buttonDraw && reinterpret_cast<const NMHDR*>(lParam)->code == NM_CUSTOMDRAW) {
        const auto& draw = *reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
        g_buttonDraw->stages.push_back(draw.dwDrawStage);
        g_buttonDraw->states.push_back(draw.uItemState);
        return draw.dwDrawStage == CDDS_PREPAINT ? g_buttonDraw->answer : 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ButtonTest, PushButtonCustomDrawStagesFollowTheParentsAnswer)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &ButtonDrawParentProc;
    wc.lpszClassName = u"ButtonDrawParent";
    RegisterClassExW(&wc);
    const struct {
        const char* name;
        LRESULT answer;
        DWORD style;
        std::vector<DWORD> stages;
        UINT state;  // of the notice
    } cases[] = {
        {"default drawing", CDRF_DODEFAULT, 0, {CDDS_PREPAINT}, 0},
        {"told after", CDRF_NOTIFYPOSTPAINT, 0, {CDDS_PREPAINT, CDDS_POSTPAINT}, 0},
        {"drawn by the parent", CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT, 0, {CDDS_PREPAINT}, 0},
        {"disabled", CDRF_DODEFAULT, WS_DISABLED, {CDDS_PREPAINT}, CDIS_DISABLED},
    };
    // CDRF_NOTIFYPOSTPAINT alone brings a second notice after the drawing. Joined with
    // CDRF_SKIPDEFAULT it brings none, since the button then stops after the first stage.
    for (const auto& c : cases) {
        ButtonDrawLog log;
        // The answer and the pointer are set before the windows exist, because visible windows may
        // be painted as soon as they are created.
        log.answer = c.answer;
        g_buttonDraw = &log;
        HWND parent = CreateWindowExW(0, u"ButtonDrawParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                      nullptr, nullptr, nullptr);
        CreateWindowExW(0, u"Button", u"Edit", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | c.style, 10, 10, 70, 24, parent,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(811)), nullptr, nullptr);
        // Makes the pending painting happen now, so the notices have arrived before the log is
        // checked.
        UpdateWindow(parent);
        EXPECT_EQ(log.stages, c.stages) << c.name;
        // Stops the test before states[0] would read from an empty vector.
        ASSERT_FALSE(log.states.empty()) << c.name;
        EXPECT_EQ(log.states[0], c.state) << c.name;
        // Cleared before the window is destroyed, so a late notice cannot write to the log, which
        // ends with this pass.
        g_buttonDraw = nullptr;
        DestroyWindow(parent);
    }
}

}  // namespace
