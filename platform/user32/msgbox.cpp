// Message boxes, help and shell calls. Nothing is shown: a message box is answered by the test's
// script (or its default button) and recorded; help and shell calls are recorded (a request for
// help answers with a box saying that no help is installed), and a web address opened with the
// shell goes to the configured address handler, if any.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "sandbox/sandbox.h"
#include "user32/win.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

struct Records {
    MessageBoxScript script;
    std::vector<MessageBoxRecord> boxes;
    std::vector<HelpCall> help;
    bool handlerSet = false;  // SetUrlHandler was called since the last reset
    std::string urlHandler;
};

Records& Recorded()
{
    static Records* records = [] {
        auto* made = new Records;
        OnSandboxReset([made] { *made = Records{}; });
        return made;
    }();
    return *records;
}

// The buttons of a box kind in their order; the default button is picked from these.
std::vector<int> Buttons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

constexpr uintptr_t kNoAssociation = 31;  // SE_ERR_NOASSOC: nothing could open the file

// The program that opens web addresses: the one a test or tool set, else $WINPLAT_URL_HANDLER.
std::string UrlHandler()
{
    if (Recorded().handlerSet) return Recorded().urlHandler;
    const char* fromEnvironment = std::getenv("WINPLAT_URL_HANDLER");
    return fromEnvironment ? fromEnvironment : "";
}

bool IsWebAddress(std::u16string_view file)
{
    return file.substr(0, 7) == u"http://" || file.substr(0, 8) == u"https://";
}

// Runs the handler with the address as its one argument, never through a shell, and waits for it
// (a handler hands the address on and returns). False when it cannot be started or fails.
bool RunUrlHandler(const std::string& handler, std::u16string_view address)
{
    std::string url;
    for (char16_t c : address) {
        if (c < 0x21 || c > 0x7E) return false;  // an address is printable ASCII without blanks
        url += static_cast<char>(c);
    }
    char* argv[] = {const_cast<char*>(handler.c_str()), url.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, handler.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// No help system is installed: a request that would show help says so in a message box, so that
// a person who asked for help is not left with nothing. Closing help (and the "What's this?" menu
// of a right click, which shows nothing by itself) raises no box.
void TellNoHelpInstalled(HWND window)
{
    MessageBoxW(window && IsWindow(window) ? window : nullptr, u"No help is installed for this printer driver.",
                u"Help", MB_OK | MB_ICONINFORMATION);
}

bool WinHelpShows(UINT command) { return command != HELP_QUIT && command != HELP_CONTEXTMENU; }

// HH_CLOSE_ALL, HH_INITIALIZE, HH_UNINITIALIZE and HH_PRETRANSLATEMESSAGE show nothing.
bool HtmlHelpShows(UINT command) { return command != 0x12 && command != 0x1C && command != 0x1D && command != 0xFD; }

}  // namespace
}  // namespace platform::ui

using platform::ui::Recorded;

WINBASEAPI int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    if (owner && !IsWindow(owner)) owner = nullptr;
    platform::MessageBoxRecord box;
    box.owner = owner;
    box.text = wstr::View(text);
    box.caption = caption ? std::u16string(wstr::View(caption)) : std::u16string(u"Error");
    box.type = type;
    std::vector<int> buttons = platform::ui::Buttons(type);
    size_t defaultButton = (type & MB_DEFMASK) >> 8;
    box.answer = buttons[defaultButton < buttons.size() ? defaultButton : 0];
    if (platform::MessageBoxScript script = Recorded().script) {
        int answer = script(box);
        // An answer the box has no button for is a fault of the script: keep the default.
        for (int b : buttons)
            if (b == answer) box.answer = answer;
    }
    Recorded().boxes.push_back(box);
    return box.answer;
}

WINBASEAPI int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    auto widen = [](LPCSTR s) {
        if (!s) return std::u16string();
        int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
        std::u16string w(static_cast<size_t>(n > 0 ? n : 1), u'\0');
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, s, -1, w.data(), n);
        w.resize(wstr::Length(w.c_str()));
        return w;
    };
    std::u16string wideText = widen(text), wideCaption = widen(caption);
    return MessageBoxW(owner, wideText.c_str(), caption ? wideCaption.c_str() : nullptr, type);
}

WINBASEAPI BOOL MessageBeep(UINT) { return TRUE; }

WINBASEAPI BOOL WinHelpW(HWND window, LPCWSTR helpFile, UINT command, ULONG_PTR data)
{
    platform::HelpCall call;
    call.kind = platform::HelpCall::Kind::WinHelp;
    call.window = window;
    call.file = wstr::View(helpFile);
    call.command = command;
    call.data = data;
    Recorded().help.push_back(call);
    if (platform::ui::WinHelpShows(command)) platform::ui::TellNoHelpInstalled(window);
    return TRUE;
}

WINBASEAPI HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data)
{
    platform::HelpCall call;
    call.kind = platform::HelpCall::Kind::HtmlHelp;
    call.window = caller;
    call.file = wstr::View(file);
    call.command = command;
    call.data = data;
    Recorded().help.push_back(call);
    if (platform::ui::HtmlHelpShows(command)) platform::ui::TellNoHelpInstalled(caller);
    return nullptr;
}

WINBASEAPI HINSTANCE ShellExecuteW(HWND window, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR, int show)
{
    platform::HelpCall call;
    call.kind = platform::HelpCall::Kind::ShellExecute;
    call.window = window;
    call.operation = wstr::View(operation);
    call.file = wstr::View(file);
    call.parameters = wstr::View(parameters);
    call.command = static_cast<UINT>(show);
    Recorded().help.push_back(call);
    const std::string handler = platform::ui::UrlHandler();
    if (!handler.empty() && call.operation == u"open" && platform::ui::IsWebAddress(call.file) &&
        !platform::ui::RunUrlHandler(handler, call.file))
        return reinterpret_cast<HINSTANCE>(platform::ui::kNoAssociation);
    // Above 32: the call succeeded.
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));
}

namespace platform {

void SetMessageBoxScript(MessageBoxScript script) { ui::Recorded().script = std::move(script); }

std::vector<MessageBoxRecord> TakeMessageBoxes()
{
    std::vector<MessageBoxRecord> taken;
    taken.swap(ui::Recorded().boxes);
    return taken;
}

void SetUrlHandler(std::string program)
{
    ui::Recorded().handlerSet = true;
    ui::Recorded().urlHandler = std::move(program);
}

std::vector<HelpCall> TakeHelpCalls()
{
    std::vector<HelpCall> taken;
    taken.swap(ui::Recorded().help);
    return taken;
}

}  // namespace platform
