// Buttons: a click is a press and a release inside; automatic check boxes and radio buttons
// change their state before the parent hears BN_CLICKED; a radio button unchecks the rest of
// its group only; a disabled button does nothing.
#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "win/platform_control.h"

namespace {

class ButtonTest : public testing_support::SandboxTest {};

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
    HWND landscape = Make(parent, 1023, BS_AUTORADIOBUTTON, 20);
    HWND autoZoom = Make(parent, 1227, BS_AUTORADIOBUTTON | WS_GROUP, 40);
    HWND manual = Make(parent, 1228, BS_AUTORADIOBUTTON, 60);
    HWND collate = Make(parent, 1014, BS_AUTOCHECKBOX | WS_GROUP, 80);
    CheckRadioButton(parent, 1020, 1023, 1020);
    CheckRadioButton(parent, 1227, 1228, 1227);

    ui_test::Recorder recorder;
    recorder.Watch(parent);
    recorder.Ignore({WM_SETFOCUS, WM_KILLFOCUS});
    platform::ClickWindow(landscape, 3, 3);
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
    const State states[] = {{portrait, BST_UNCHECKED}, {landscape, BST_CHECKED}, {autoZoom, BST_CHECKED},
                            {manual, BST_UNCHECKED}, {collate, BST_UNCHECKED}};
    for (const State& s : states) EXPECT_EQ(SendMessageW(s.button, BM_GETCHECK, 0, 0), s.check) << GetDlgCtrlID(s.button);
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
    SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(200, 3));  // released beside the button
    EnableWindow(button, FALSE);
    platform::ClickWindow(button, 3, 3);
    SendMessageW(button, BM_CLICK, 0, 0);
    ui_test::ExpectSequence(recorder, {}, "no click");
    EnableWindow(button, TRUE);
    SendMessageW(button, BM_CLICK, 0, 0);
    ui_test::ExpectSequence(recorder, {ui_test::Command(parent, 1133, BN_CLICKED)}, "BM_CLICK");
}

}  // namespace
