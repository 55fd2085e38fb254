// Up-down controls: each step asks the parent with UDN_DELTAPOS first; an accepted step moves the
// position, writes it into the buddy edit and reports WM_VSCROLL; a refused one changes nothing.
#include <functional>

#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

class UpDownTest : public testing_support::SandboxTest {};

constexpr UINT kEdit = 1011;
constexpr UINT kSpin = 1012;

std::u16string TextOf(HWND window)
{
    WCHAR buffer[32];
    GetWindowTextW(window, buffer, 32);
    return buffer;
}

TEST_F(UpDownTest, StepsAskTheParentFirst)
{
    using ui_test::Command;
    using ui_test::Notify;
    using ui_test::Sent;
    struct Case {
        const char* name;
        LRESULT parentAnswer;  // to UDN_DELTAPOS: nonzero refuses
        int start;
        bool up;
        int position;  // afterwards
        bool moved;
    };
    const Case cases[] = {
        {"accepted step up", 0, 1, true, 2, true},
        {"refused step up", TRUE, 1, true, 1, false},
        {"step down at the lower end", 0, 1, false, 1, false},
        {"accepted step down", 0, 9999, false, 9998, true},
    };
    for (const Case& c : cases) {
        HWND parent = ui_test::MakeParent();
        HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_NUMBER, 10, 10, 60, 20, parent,
                                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(kEdit)), nullptr, nullptr);
        HWND spin = CreateWindowExW(
            0, UPDOWN_CLASSW, u"Spin1",
            WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
            0, 0, 15, 20, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kSpin)), nullptr, nullptr);
        ASSERT_NE(spin, nullptr);
        ASSERT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), edit) << "the automatic buddy";
        SendMessageW(spin, UDM_SETRANGE32, 1, 9999);
        SendMessageW(spin, UDM_SETPOS32, 0, c.start);
        ui_test::SetNotifyAnswer(parent, c.parentAnswer);
        ui_test::Recorder recorder;
        recorder.Watch(parent);
        recorder.Ignore({WM_SETFOCUS, WM_KILLFOCUS});
        RECT client;
        GetClientRect(spin, &client);
        platform::ClickWindow(spin, 2, c.up ? 1 : client.bottom - 1);
        std::vector<ui_test::Expected> expected = {Notify(parent, UDN_DELTAPOS)};
        if (c.moved) {
            expected.push_back(Command(parent, kEdit, EN_UPDATE));
            expected.push_back(Command(parent, kEdit, EN_CHANGE));
            expected.push_back(Sent(parent, WM_VSCROLL, ui_test::kWParam | ui_test::kLParam,
                                    MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(c.position)),
                                    reinterpret_cast<LPARAM>(spin)));
        }
        expected.push_back(
            Sent(parent, WM_VSCROLL, ui_test::kWParam, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(c.position))));
        ui_test::ExpectSequence(recorder, expected, c.name);
        EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), c.position) << c.name;
        // The buddy shows the position whether or not the step was taken.
        EXPECT_EQ(TextOf(edit), wstr::FromAscii(std::to_string(c.position))) << c.name;
        DestroyWindow(parent);
    }
}

// The buddy of an up-down control: a position set while a person types in it leaves a text that
// already reads as that position alone (and the caret in it), and another text is replaced; Up and
// Down typed in it step the control with UDS_ARROWKEYS and move the caret's line otherwise; joined
// to the control again (UDM_SETBUDDY after UDS_AUTOBUDDY) it gives up its side once.
TEST_F(UpDownTest, TheBuddyKeepsWhatIsTypedAndStepsWithTheArrowKeys)
{
    const struct {
        const char* name;
        DWORD style;
        const char16_t* typed;  // into the buddy, its caret then at the end
        int position;           // set by UDM_SETPOS32 afterwards
        const char16_t* text;   // of the buddy afterwards
        DWORD caret;
        int key;  // then pressed in the buddy, 0: none
        int after;
    } cases[] = {
        {"a typed number kept", UDS_SETBUDDYINT, u"12", 12, u"12", 2, 0, 12},
        {"a negative number kept", UDS_SETBUDDYINT, u"-10", -10, u"-10", 3, 0, -10},
        {"leading zeros kept", UDS_SETBUDDYINT, u"007", 7, u"007", 3, 0, 7},
        {"digits grouped or not", UDS_SETBUDDYINT, u"1200", 1200, u"1200", 4, 0, 1200},
        {"another number replaced", UDS_SETBUDDYINT, u"12", 13, u"13", 0, 0, 13},
        {"Up steps with arrow keys", UDS_SETBUDDYINT | UDS_ARROWKEYS, u"12", 12, u"13", 0, VK_UP, 13},
        {"Down steps with arrow keys", UDS_SETBUDDYINT | UDS_ARROWKEYS, u"-10", -10, u"-11", 0, VK_DOWN, -11},
        {"no step without arrow keys", UDS_SETBUDDYINT, u"12", 12, u"12", 2, VK_UP, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND parent = ui_test::MakeParent();
        HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, parent,
                                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(kEdit)), nullptr, nullptr);
        HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, u"",
                                    WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | c.style, 0, 0, 15, 20,
                                    parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kSpin)), nullptr, nullptr);
        SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
        RECT box{};
        GetWindowRect(edit, &box);
        EXPECT_EQ(box.right - box.left, 60 - 15 + 2) << "the buddy gave up the control's width once";
        SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(-100), 5000);
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        for (char16_t ch : std::u16string_view(c.typed)) SendMessageW(edit, WM_CHAR, ch, 0);
        SendMessageW(spin, UDM_SETPOS32, 0, c.position);
        if (c.key) platform::PressKey(edit, c.key);
        EXPECT_EQ(TextOf(edit), c.text);
        DWORD from = 0, to = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        EXPECT_EQ(from, c.caret);
        EXPECT_EQ(to, c.caret);
        EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), c.after);
        DestroyWindow(parent);
    }
}

}  // namespace
