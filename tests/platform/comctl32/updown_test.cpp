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

}  // namespace
