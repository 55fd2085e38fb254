// Message boxes are answered by the script with one of the box's own buttons (or the default
// button without a script) and recorded; help and shell calls are recorded, and only a web address
// reaches the address handler, as one argument.
#include <sys/stat.h>

#include <cstdio>
#include <functional>

#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "win/wstr.h"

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
        if (c.scripted) platform::SetMessageBoxScript([&](const platform::MessageBoxRecord&) { return c.scripted; });
        else platform::SetMessageBoxScript(nullptr);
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
    EXPECT_GT(reinterpret_cast<uintptr_t>(
                  ShellExecuteW(owner, u"open", u"http://192.0.2.10/", nullptr, nullptr, SW_SHOWNORMAL)),
              32u);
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

// No help system is installed: each request that would show help answers with a box saying so;
// closing help and the "What's this?" menu of a right click raise none.
TEST_F(MsgBoxTest, AHelpRequestSaysThatNoHelpIsInstalled)
{
    HWND owner = ui_test::MakeParent();
    constexpr UINT kHtmlHelpContext = 0x0F, kHtmlHelpCloseAll = 0x12;
    const struct {
        const char* name;
        std::function<void()> call;
        bool box;
    } cases[] = {
        {"html help context", [&] { HtmlHelpW(owner, u"C:\\drivers\\QELMAR__.CHM", kHtmlHelpContext, 1000); }, true},
        {"help context", [&] { WinHelpW(owner, u"C:\\drivers\\QELMAR__.HLP", HELP_CONTEXT, 1000); }, true},
        {"help on a control", [&] { WinHelpW(owner, u"C:\\drivers\\QELMAR__.HLP", HELP_WM_HELP, 0); }, true},
        {"html help closed", [&] { HtmlHelpW(nullptr, nullptr, kHtmlHelpCloseAll, 0); }, false},
        {"help closed", [&] { WinHelpW(owner, u"C:\\drivers\\QELMAR__.HLP", HELP_QUIT, 0); }, false},
        {"right-click menu", [&] { WinHelpW(owner, u"C:\\drivers\\QELMAR__.HLP", HELP_CONTEXTMENU, 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::TakeMessageBoxes();
        c.call();
        const std::vector<platform::MessageBoxRecord> boxes = platform::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
        if (!c.box) continue;
        EXPECT_EQ(boxes[0].owner, owner);
        EXPECT_EQ(boxes[0].caption, u"Help");
        EXPECT_NE(boxes[0].text.find(u"No help is installed"), std::u16string::npos);
        EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONINFORMATION);
    }
}

}  // namespace

namespace {

// A handler that writes how many arguments it got and the first one, each on a line.
std::string WriteRecordingHandler(const std::string& folder)
{
    const std::string script = folder + "/url-handler.sh", out = folder + "/url-handler.out";
    FILE* file = std::fopen(script.c_str(), "w");
    std::fprintf(file, "#!/bin/sh\nprintf '%%s\\n%%s\\n' \"$#\" \"$1\" > '%s'\n", out.c_str());
    std::fclose(file);
    chmod(script.c_str(), 0755);
    return script;
}

std::string ReadAll(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

}  // namespace

TEST_F(MsgBoxTest, WebAddressesGoToTheHandlerAsOneArgumentNeverThroughAShell)
{
    platform::SetUrlHandler(WriteRecordingHandler(sandbox_));
    const std::string out = sandbox_ + "/url-handler.out";
    struct Case {
        const char16_t* file;
        bool opened;  // the handler ran and the call succeeded
        const char* argument;
    };
    const Case cases[] = {
        {u"http://192.0.2.10/", true, "http://192.0.2.10/"},
        // Shell syntax stays text: one argument, nothing run.
        {u"http://$(touch${IFS}x)`id`;exit/", true, "http://$(touch${IFS}x)`id`;exit/"},
        {u"http://a b/", false, nullptr},          // a blank would end the address
        {u"C:\\Docs\\manual.pdf", true, nullptr},  // not a web address: only recorded
    };
    for (const Case& c : cases) {
        std::remove(out.c_str());
        const auto result =
            reinterpret_cast<uintptr_t>(ShellExecuteW(nullptr, u"open", c.file, nullptr, nullptr, SW_SHOW));
        EXPECT_EQ(result > 32, c.opened) << wstr::ToUtf8(c.file);
        EXPECT_EQ(ReadAll(out), c.argument ? std::string("1\n") + c.argument + "\n" : "") << wstr::ToUtf8(c.file);
    }
    platform::SetUrlHandler("/nonexistent/handler");
    EXPECT_LE(
        reinterpret_cast<uintptr_t>(ShellExecuteW(nullptr, u"open", u"http://printer/", nullptr, nullptr, SW_SHOW)),
        32u);
    EXPECT_EQ(platform::TakeHelpCalls().size(), std::size(cases) + 1);
}
