// Edit controls: the control's own text change and the user's typing both tell the parent
// EN_UPDATE then EN_CHANGE; what the style or the limit refuses tells it nothing but EN_MAXTEXT.
#include <functional>

#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "win/platform_control.h"

namespace {

class EditTest : public testing_support::SandboxTest {};

constexpr UINT kId = 1016;

HWND MakeEdit(HWND parent, DWORD style)
{
    return CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 100, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(kId)), nullptr, nullptr);
}

std::u16string TextOf(HWND window)
{
    WCHAR buffer[64];
    GetWindowTextW(window, buffer, 64);
    return buffer;
}

TEST_F(EditTest, OwnTextChangeAndTypingReportUpdateThenChange)
{
    using ui_test::Command;
    struct Case {
        const char* name;
        DWORD style;
        UINT limit;  // 0: none
        std::function<void(HWND)> act;
        std::u16string text;
        std::vector<WORD> codes;  // notification codes the parent hears, in order
    };
    const Case cases[] = {
        {"SetWindowText", 0, 0, [](HWND e) { SetWindowTextW(e, u"Chapter"); }, u"Chapter", {EN_UPDATE, EN_CHANGE}},
        {"SetWindowText to the same text", 0, 0, [](HWND e) { SetWindowTextW(e, u""); }, u"", {EN_UPDATE, EN_CHANGE}},
        {"typing two characters",
         0,
         0,
         [](HWND e) { platform::TypeText(e, u"12"); },
         u"12",
         {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}},
        {"a letter into a number field", ES_NUMBER, 0, [](HWND e) { platform::TypeText(e, u"a"); }, u"", {}},
        {"typing into a read-only field", ES_READONLY, 0, [](HWND e) { platform::TypeText(e, u"1"); }, u"", {}},
        {"typing past the limit",
         0,
         2,
         [](HWND e) { platform::TypeText(e, u"123"); },
         u"12",
         {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_MAXTEXT}},
        {"backspace on an empty field", 0, 0, [](HWND e) { platform::PressKey(e, VK_BACK); }, u"", {}},
        // The limit binds typing only: the control's own text is taken whole.
        {"SetWindowText past the limit",
         0,
         2,
         [](HWND e) { SetWindowTextW(e, u"12345"); },
         u"12345",
         {EN_UPDATE, EN_CHANGE}},
    };
    for (const Case& c : cases) {
        HWND parent = ui_test::MakeParent();
        HWND edit = MakeEdit(parent, c.style);
        if (c.limit) SendMessageW(edit, EM_LIMITTEXT, c.limit, 0);
        ui_test::Recorder recorder;
        recorder.Watch(parent);
        recorder.Ignore({WM_SETFOCUS, WM_KILLFOCUS});
        c.act(edit);
        std::vector<ui_test::Expected> expected;
        for (WORD code : c.codes) expected.push_back(Command(parent, kId, code));
        ui_test::ExpectSequence(recorder, expected, c.name);
        EXPECT_EQ(TextOf(edit), c.text) << c.name;
        DestroyWindow(parent);
    }
}

TEST_F(EditTest, OwnTextChangeIsNotAModification)
{
    HWND parent = ui_test::MakeParent();
    HWND edit = MakeEdit(parent, 0);
    platform::TypeText(edit, u"x");
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    SetWindowTextW(edit, u"reset");
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    // Replacing a selection in the middle keeps the rest.
    SendMessageW(edit, EM_SETSEL, 1, 3);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"EE"));
    EXPECT_EQ(TextOf(edit), u"rEEet");
    DWORD from = 0, to = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 3u);
    EXPECT_EQ(to, 3u);
}

}  // namespace

namespace {

// Enter breaks a multi-line edit's line with a carriage return and a line feed, and the caret
// keys and deletions take that break as one step; a single-line edit takes no break at all.
TEST_F(EditTest, EnterBreaksAMultiLineEditWithCarriageReturnAndLineFeed)
{
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(HWND)> act;
        std::u16string text;
    };
    auto type = [](HWND e, const char16_t* text) { platform::TypeText(e, text); };
    const Case cases[] = {
        {"Enter between two words", ES_MULTILINE,
         [&](HWND e) {
             type(e, u"AB");
             platform::PressKey(e, VK_RETURN);
             type(e, u"CD");
         },
         u"AB\r\nCD"},
        {"backspace after the break removes it whole", ES_MULTILINE,
         [&](HWND e) {
             type(e, u"AB");
             platform::PressKey(e, VK_RETURN);
             platform::PressKey(e, VK_BACK);
         },
         u"AB"},
        {"left over the break, then typing", ES_MULTILINE,
         [&](HWND e) {
             type(e, u"AB");
             platform::PressKey(e, VK_RETURN);
             type(e, u"C");
             platform::PressKey(e, VK_LEFT);
             platform::PressKey(e, VK_LEFT);
             type(e, u"x");
         },
         u"ABx\r\nC"},
        {"delete before the break removes it whole", ES_MULTILINE,
         [&](HWND e) {
             type(e, u"AB");
             platform::PressKey(e, VK_RETURN);
             type(e, u"C");
             platform::PressKey(e, VK_HOME);
             platform::PressKey(e, VK_RIGHT);
             platform::PressKey(e, VK_RIGHT);
             platform::PressKey(e, VK_DELETE);
         },
         u"ABC"},
        {"no break in a single-line edit", 0,
         [&](HWND e) {
             type(e, u"AB");
             platform::PressKey(e, VK_RETURN);
             type(e, u"CD");
         },
         u"ABCD"},
    };
    for (const Case& c : cases) {
        HWND parent = ui_test::MakeParent();
        HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 100, 60, parent,
                                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(kId)), nullptr, nullptr);
        SetFocus(edit);
        c.act(edit);
        EXPECT_EQ(TextOf(edit), c.text) << c.name;
        DestroyWindow(parent);
    }
}

}  // namespace
