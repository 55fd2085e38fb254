// Message boxes are answered by the script with one of the box's own buttons (or the default
// button without a script) and recorded; help and shell calls are recorded, nothing opens.
#include "message_sequence.h"
#include "sandbox_fixture.h"

namespace {

class MsgBoxTest : public testing_support::SandboxTest {};

TEST_F(MsgBoxTest, AnswersComeFromTheScriptOrTheDefaultButton)
{
    struct Case {
        UINT type;
        int scripted;  // 0: no script
        int answer;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONWARNING, 0, IDOK},
        {MB_YESNO | MB_DEFBUTTON2, 0, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, 0, IDCANCEL},
        {MB_OKCANCEL, IDCANCEL, IDCANCEL},
        {MB_YESNO, IDOK, IDYES},  // the box has no OK: the default stands
    };
    HWND owner = ui_test::MakeParent();
    for (const Case& c : cases) {
        if (c.scripted)
            platform::SetMessageBoxScript([&](const platform::MessageBoxRecord&) { return c.scripted; });
        else
            platform::SetMessageBoxScript(nullptr);
        EXPECT_EQ(MessageBoxW(owner, u"Paper size conflicts", u"Basics", c.type), c.answer) << c.type;
    }
    std::vector<platform::MessageBoxRecord> boxes = platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), std::size(cases));
    EXPECT_EQ(boxes[0].text, u"Paper size conflicts");
    EXPECT_EQ(boxes[0].caption, u"Basics");
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONWARNING);
    EXPECT_TRUE(platform::TakeMessageBoxes().empty());
}

TEST_F(MsgBoxTest, HelpAndShellCallsAreRecorded)
{
    HWND owner = ui_test::MakeParent();
    EXPECT_TRUE(WinHelpW(owner, u"C:\\drivers\\QELMAR.HLP", HELP_CONTEXTPOPUP, 1032));
    EXPECT_GT(reinterpret_cast<uintptr_t>(ShellExecuteW(owner, u"open", u"http://192.0.2.10/", nullptr, nullptr, SW_SHOWNORMAL)), 32u);
    std::vector<platform::HelpCall> calls = platform::TakeHelpCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, platform::HelpCall::Kind::WinHelp);
    EXPECT_EQ(calls[0].file, u"C:\\drivers\\QELMAR.HLP");
    EXPECT_EQ(calls[0].command, HELP_CONTEXTPOPUP);
    EXPECT_EQ(calls[0].data, 1032u);
    EXPECT_EQ(calls[1].kind, platform::HelpCall::Kind::ShellExecute);
    EXPECT_EQ(calls[1].operation, u"open");
    EXPECT_EQ(calls[1].file, u"http://192.0.2.10/");
}

}  // namespace
