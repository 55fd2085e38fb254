// Message boxes, help and shell calls. Nothing is shown or opened: a message box is answered
// by the test's script (or its default button) and recorded; help and shell calls are recorded.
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
    return nullptr;
}

WINBASEAPI HINSTANCE ShellExecuteW(HWND window, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR,
                                   int show)
{
    platform::HelpCall call;
    call.kind = platform::HelpCall::Kind::ShellExecute;
    call.window = window;
    call.operation = wstr::View(operation);
    call.file = wstr::View(file);
    call.parameters = wstr::View(parameters);
    call.command = static_cast<UINT>(show);
    Recorded().help.push_back(call);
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

std::vector<HelpCall> TakeHelpCalls()
{
    std::vector<HelpCall> taken;
    taken.swap(ui::Recorded().help);
    return taken;
}

}  // namespace platform
