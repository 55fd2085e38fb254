// Message boxes are windows: a caption, an icon, the text and the type's buttons, centred over
// their owner, answered by a person's keys and mouse, else by a queued answer, the script or the
// default button, and recorded. Help and shell calls are recorded, and only a web address reaches
// the address handler, as one argument.
#include <sys/stat.h>

#include <cstdio>
#include <functional>

#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "win/user32_paint.h"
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

// What a person does at a box: the keys go to the focused control (the default button when the box
// opens), a click lands where the mouse is.
enum class Act { Enter, Escape, Letter, Click, TabEnter };

void Do(HWND box, Act act, int what)
{
    switch (act) {
    case Act::Enter: platform::PressKey(GetFocus(), VK_RETURN); break;
    case Act::Escape: platform::PressKey(GetFocus(), VK_ESCAPE); break;
    case Act::Letter: platform::TypeText(GetFocus(), std::u16string(1, static_cast<char16_t>(what))); break;
    case Act::TabEnter:
        platform::PressKey(GetFocus(), VK_TAB);
        platform::PressKey(GetFocus(), VK_RETURN);
        break;
    case Act::Click: {
        RECT r{};
        GetWindowRect(GetDlgItem(box, what), &r);
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(box, &at);
        HWND target = platform::WindowUnderMouse(box, at);
        platform::ClickWindow(target, at.x, at.y);
        break;
    }
    }
}

TEST_F(MsgBoxTest, APersonAnswersWithEnterEscAccessKeysAndTheMouse)
{
    struct Case {
        UINT type;
        Act act;
        int what;    // the letter typed or the button clicked
        int answer;  // 0: the box stays open
    };
    const Case cases[] = {
        {MB_OK, Act::Enter, 0, IDOK},
        {MB_OK, Act::Escape, 0, IDOK},  // a lone OK is also the box's Cancel
        {MB_OKCANCEL, Act::Escape, 0, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, Act::Enter, 0, IDCANCEL},
        {MB_OKCANCEL, Act::Click, IDCANCEL, IDCANCEL},
        {MB_YESNO, Act::Enter, 0, IDYES},
        {MB_YESNO, Act::Letter, u'n', IDNO},
        {MB_YESNO, Act::Escape, 0, 0},  // no Cancel: Esc does nothing
        {MB_YESNO, Act::Click, IDNO, IDNO},
        {MB_YESNO, Act::TabEnter, 0, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, Act::Enter, 0, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, Act::Letter, u'Y', IDYES},
        {MB_YESNOCANCEL, Act::Escape, 0, IDCANCEL},
        {MB_RETRYCANCEL, Act::Letter, u'r', IDRETRY},
        {MB_RETRYCANCEL, Act::Escape, 0, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, Act::Enter, 0, IDRETRY},
        {MB_ABORTRETRYIGNORE, Act::Letter, u'i', IDIGNORE},
        {MB_ABORTRETRYIGNORE, Act::Click, IDABORT, IDABORT},
        {MB_ABORTRETRYIGNORE, Act::Escape, 0, 0},
    };
    HWND owner = ui_test::MakeParent();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", act " << static_cast<int>(c.act));
        int frames = 0;
        bool openAfterTheAct = false;
        platform::SetModalPresenter([&](HWND box) {
            if (++frames == 1) {
                Do(box, c.act, c.what);
                return;
            }
            // Still open: the person clicks the box's first button.
            openAfterTheAct = true;
            HWND first = GetWindow(box, GW_CHILD);
            while (first && !(GetWindowLongW(first, GWL_STYLE) & WS_GROUP)) first = GetWindow(first, GW_HWNDNEXT);
            Do(box, Act::Click, GetDlgCtrlID(first));
        });
        const int answer = MessageBoxW(owner, u"Settings changed.", u"Layout", c.type);
        platform::SetModalPresenter({});
        EXPECT_EQ(openAfterTheAct, c.answer == 0);
        if (c.answer) EXPECT_EQ(answer, c.answer);
        else EXPECT_EQ(answer, (c.type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDABORT);
    }
}

TEST_F(MsgBoxTest, TheBoxShowsCaptionIconTextAndButtonsCentredOverItsOwner)
{
    struct Case {
        UINT type;
        LPCWSTR icon;  // null: none
        std::vector<std::u16string> buttons;
        int defaultButton;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONWARNING, IDI_WARNING, {u"OK"}, IDOK},
        {MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2, IDI_INFORMATION, {u"OK", u"Cancel"}, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDI_QUESTION, {u"&Yes", u"&No"}, IDYES},
        {MB_YESNOCANCEL | MB_ICONERROR | MB_DEFBUTTON3, IDI_ERROR, {u"&Yes", u"&No", u"Cancel"}, IDCANCEL},
        {MB_RETRYCANCEL, nullptr, {u"&Retry", u"Cancel"}, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, nullptr, {u"&Abort", u"&Retry", u"&Ignore"}, IDRETRY},
    };
    // A page (a child) of a wide window raises the box: it belongs to the page's window.
    HWND owner = ui_test::MakeParent(900, 600);
    SetWindowPos(owner, nullptr, 300, 200, 900, 600, SWP_NOZORDER);
    HWND page =
        CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, owner, nullptr, nullptr, nullptr);
    const std::u16string text =
        u"The settings of the Finishing page cannot be used with the paper chosen on the Basics page. "
        u"Choose another paper or turn stapling off before you print.";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        int shown = 0;
        platform::SetMessageBoxObserver([&](const platform::MessageBoxRecord& record) {
            if (!record.window) return;
            ++shown;
            HWND box = record.window;
            EXPECT_TRUE(IsWindowVisible(box));
            EXPECT_FALSE(IsWindowEnabled(owner)) << "the owner takes no input while the box is open";
            EXPECT_EQ(GetWindow(box, GW_OWNER), owner);
            WCHAR caption[64] = {};
            GetWindowTextW(box, caption, 64);
            EXPECT_EQ(std::u16string(caption), u"Finishing");
            // The buttons left to right, the default one marked and focused.
            std::vector<std::pair<LONG, std::u16string>> row;
            for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                WCHAR name[16] = {}, label[32] = {};
                GetClassNameW(child, name, 16);
                if (!wstr::EqualI(wstr::View(name), u"Button")) continue;
                GetWindowTextW(child, label, 32);
                RECT r{};
                GetWindowRect(child, &r);
                row.emplace_back(r.left, label);
            }
            std::sort(row.begin(), row.end());
            std::vector<std::u16string> labels;
            for (const auto& [x, label] : row) labels.push_back(label);
            EXPECT_EQ(labels, c.buttons);
            HWND defaultButton = GetDlgItem(box, c.defaultButton);
            EXPECT_EQ(GetFocus(), defaultButton);
            EXPECT_EQ(GetWindowLongW(defaultButton, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
            // The icon of the type, left of the text.
            HWND icon = nullptr;
            HWND shownText = nullptr;
            for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) icon = child;
                WCHAR label[512] = {};
                GetWindowTextW(child, label, 512);
                if (std::u16string(label) == text) shownText = child;
            }
            EXPECT_EQ(icon != nullptr, c.icon != nullptr);
            if (icon && c.icon) {
                EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0)), LoadIconW(nullptr, c.icon));
            }
            ASSERT_NE(shownText, nullptr) << "the text is shown whole";
            RECT textRect{}, boxRect{}, ownerRect{};
            GetWindowRect(shownText, &textRect);
            GetWindowRect(box, &boxRect);
            GetWindowRect(owner, &ownerRect);
            if (icon) {
                RECT iconRect{};
                GetWindowRect(icon, &iconRect);
                EXPECT_LE(iconRect.right, textRect.left);
            }
            // Wrapped into lines narrower than the owner, the box centred over the owner.
            EXPECT_GT(textRect.bottom - textRect.top, 2 * 12);
            EXPECT_LT(boxRect.right - boxRect.left, (ownerRect.right - ownerRect.left) * 2 / 3);
            EXPECT_NEAR(boxRect.left + boxRect.right, ownerRect.left + ownerRect.right, 2);
            EXPECT_NEAR(boxRect.top + boxRect.bottom, ownerRect.top + ownerRect.bottom, 2);
        });
        EXPECT_EQ(MessageBoxW(page, text.c_str(), u"Finishing", c.type), c.defaultButton);
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    platform::SetMessageBoxObserver({});
}

TEST_F(MsgBoxTest, QueuedAnswersComeBeforeTheScriptAndTheDefault)
{
    struct Case {
        int queued;  // 0: none queued for this box
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {IDNO, MB_YESNO, IDNO},
        {IDRETRY, MB_YESNO | MB_DEFBUTTON2, IDNO},  // no Retry button: the default answers
        {IDCANCEL, MB_OKCANCEL, IDCANCEL},
        {0, MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},  // nothing queued: the default
        {IDIGNORE, MB_ABORTRETRYIGNORE, IDIGNORE},
    };
    HWND owner = ui_test::MakeParent();
    std::vector<std::pair<int, bool>> told;  // the answer, whether the window was open
    platform::SetMessageBoxObserver(
        [&](const platform::MessageBoxRecord& box) { told.emplace_back(box.answer, box.window != nullptr); });
    for (const Case& c : cases) {
        if (c.queued) platform::QueueMessageBoxAnswer(c.queued);
        EXPECT_EQ(MessageBoxW(owner, u"Overwrite?", u"Form", c.type), c.answer) << c.type;
    }
    ASSERT_EQ(told.size(), 2 * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(told[2 * i], std::make_pair(0, true)) << "each box is seen open first";
        EXPECT_EQ(told[2 * i + 1], std::make_pair(cases[i].answer, false));
    }
    // A queued answer comes before the script; the queue's leftovers can be dropped.
    platform::SetMessageBoxScript([](const platform::MessageBoxRecord&) { return IDYES; });
    platform::QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxW(owner, u"Overwrite?", u"Form", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(owner, u"Overwrite?", u"Form", MB_YESNO | MB_DEFBUTTON2), IDYES);
    platform::QueueMessageBoxAnswer(IDOK);
    platform::QueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(platform::DropMessageBoxAnswers(), 2u);
    EXPECT_EQ(MessageBoxW(owner, u"Overwrite?", u"Form", MB_YESNO | MB_DEFBUTTON2), IDYES);
    platform::SetMessageBoxObserver({});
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
