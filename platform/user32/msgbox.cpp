// Message boxes, help and shell calls. A message box is a modal window of its own: its caption,
// icon, wrapped text and buttons, centred over its owner, answered by a person (mouse, Enter, Esc,
// the buttons' access keys) or, headless, by a queued answer, the test's script or its default
// button, and recorded. Help and shell calls are recorded (a request for help answers with a box
// saying that no help is installed), and a web address opened with the shell goes to the
// configured address handler, if any.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <string>

#include "sandbox/sandbox.h"
#include "user32/controls.h"
#include "user32/dialog.h"
#include "user32/win.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

struct Records {
    MessageBoxScript script;
    std::deque<int> answers;  // queued for the next boxes
    MessageBoxObserver observer;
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

const char16_t* ButtonText(int id)
{
    switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return u"Cancel";
    case IDABORT: return u"&Abort";
    case IDRETRY: return u"&Retry";
    case IDIGNORE: return u"&Ignore";
    case IDYES: return u"&Yes";
    case IDNO: return u"&No";
    default: return u"";
    }
}

// The system icon a box type shows; null for none.
LPCWSTR IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return IDI_ERROR;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONWARNING: return IDI_WARNING;
    case MB_ICONINFORMATION: return IDI_INFORMATION;
    default: return nullptr;
    }
}

// The box's geometry in pixels: a margin round everything, the icon left of the text, which is
// wrapped at a width that keeps lines readable, and a row of equal buttons centred under both.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;  // between the icon and the text
constexpr int kMaxTextWidth = 420;
constexpr int kButtonWidth = 75, kButtonHeight = 23, kButtonGap = 6;
constexpr int kTextId = 0xFFFF, kIconId = 20;

struct BoxState : ControlState {
    std::vector<int> buttons;
    int escape = 0;  // what Esc and the close box answer: Cancel where there is one, a lone OK; 0: nothing
};

BoxState* BoxOf(HWND box) { return StateOf<BoxState>(box); }

// The box ends with `id` when it has that button; Cancel (Esc, the close box) answers what the box
// lets it; OK from the dialog keys (Enter) presses the button that has the focus.
void Answer(HWND box, int id)
{
    BoxState* state = BoxOf(box);
    if (!state) return;
    if (std::find(state->buttons.begin(), state->buttons.end(), id) != state->buttons.end()) {
        EndDialog(box, id);
        return;
    }
    if (id == IDCANCEL && state->escape) {
        EndDialog(box, state->escape);
    } else if (id == IDOK) {
        HWND focus = GetFocus();
        if (focus && GetParent(focus) == box) Answer(box, GetDlgCtrlID(focus));
    }
}

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_COMMAND) return FALSE;
    Answer(box, LOWORD(wParam));
    return TRUE;
}

HWND MakeChild(HWND box, const char16_t* className, const char16_t* text, DWORD style, int id, const RECT& r,
               HFONT font)
{
    HWND child =
        CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, box, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    if (child && font) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

// Makes the box's window, laid out for its text and placed centred over `owner` (the screen's
// middle without one), kept on the screen; hidden. Null when it cannot be made.
HWND MakeBox(const MessageBoxRecord& record, HWND owner, int defaultAnswer)
{
    HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME, kDialogClass, record.caption.c_str(),
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 10, 10, owner, nullptr,
                               nullptr, nullptr);
    Window* w = PeekWindowRecord(box);
    if (!w) return nullptr;
    w->isDialog = true;
    LOGFONTW face{};
    face.lfHeight = -12;  // 9 points
    face.lfWeight = FW_NORMAL;
    wstr::Copy(face.lfFaceName, LF_FACESIZE, u"Segoe UI");
    HFONT font = CreateFontIndirectW(&face);
    w->ownedFont = font;
    if (!FontBaseUnits(font, w->baseUnitX, w->baseUnitY)) FontBaseUnits(9, w->baseUnitX, w->baseUnitY);
    auto made = std::make_unique<BoxState>();
    BoxState& state = *made;
    w->state = std::move(made);
    state.buttons = Buttons(record.type);
    if (std::find(state.buttons.begin(), state.buttons.end(), IDCANCEL) != state.buttons.end()) state.escape = IDCANCEL;
    else if (state.buttons.size() == 1) state.escape = state.buttons[0];
    SetWindowLongPtrW(box, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&BoxProc));
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    // The text's size once wrapped, and the caption's, which the box must show whole.
    RECT text{0, 0, kMaxTextWidth, 0};
    RECT caption{0, 0, 0, 0};
    if (HDC dc = GetDC(box)) {
        HGDIOBJ old = SelectObject(dc, font);
        DrawTextW(dc, record.text.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        DrawTextW(dc, record.caption.c_str(), -1, &caption, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(box, dc);
    }
    const LPCWSTR iconName = IconOf(record.type);
    HICON icon = iconName ? LoadIconW(nullptr, iconName) : nullptr;
    const int textWidth = std::min<int>(kMaxTextWidth, text.right - text.left);
    const int textHeight = static_cast<int>(text.bottom - text.top);
    const int textLeft = kMargin + (icon ? kIconSize + kIconGap : 0);
    const int bodyHeight = std::max(textHeight, icon ? kIconSize : 0);
    const int count = static_cast<int>(state.buttons.size());
    const int rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    const int captionRoom = static_cast<int>(caption.right - caption.left) + 2 * kMargin + 24;  // with the close box
    const int clientWidth = std::max({textLeft + textWidth + kMargin, rowWidth + 2 * kMargin, captionRoom});
    const int rowTop = kMargin + bodyHeight + kMargin + 2;
    const int clientHeight = rowTop + kButtonHeight + kMargin;

    if (icon) {
        HWND shown = MakeChild(box, u"Static", u"", SS_ICON, kIconId,
                               RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize}, font);
        SendMessageW(shown, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    // A text shorter than the icon stands in the icon's middle.
    const int textTop = kMargin + (bodyHeight - textHeight) / 2;
    MakeChild(box, u"Static", record.text.c_str(), SS_LEFT | SS_NOPREFIX, kTextId,
              RECT{textLeft, textTop, textLeft + textWidth + 1, textTop + textHeight}, font);
    int x = (clientWidth - rowWidth) / 2;
    for (int id : state.buttons) {
        const DWORD style = WS_TABSTOP | (id == defaultAnswer ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                            (id == state.buttons.front() ? WS_GROUP : 0);
        if (!MakeChild(box, u"Button", ButtonText(id), style, id,
                       RECT{x, rowTop, x + kButtonWidth, rowTop + kButtonHeight}, font)) {
            DestroyWindow(box);
            return nullptr;
        }
        x += kButtonWidth + kButtonGap;
    }

    // Centred over the owner, kept on the screen.
    if (!(w = PeekWindowRecord(box))) return nullptr;
    const int width = clientWidth + w->clientInset.left + w->clientInset.right;
    const int height = clientHeight + w->clientInset.top + w->clientInset.bottom;
    RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT screen = over;
    if (owner) GetWindowRect(owner, &over);
    const int left = std::clamp<int>((over.left + over.right - width) / 2, 0, std::max<int>(0, screen.right - width));
    const int top = std::clamp<int>((over.top + over.bottom - height) / 2, 0, std::max<int>(0, screen.bottom - height));
    SetWindowPos(box, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return box;
}

// What answers a box that no person does: a queued answer, else the script's, else the default
// button; an answer the box has no button for leaves the default.
int PlannedAnswer(const MessageBoxRecord& record, const std::vector<int>& buttons, int defaultAnswer, bool& scripted)
{
    Records& r = Recorded();
    const auto fits = [&](int answer) { return std::find(buttons.begin(), buttons.end(), answer) != buttons.end(); };
    scripted = true;
    if (!r.answers.empty()) {
        const int queued = r.answers.front();
        r.answers.pop_front();
        if (fits(queued)) return queued;
        LogWarning("message box \"" + wstr::ToUtf8(record.caption) + "\" has no button for the queued answer " +
                   std::to_string(queued) + ": its default button answers");
        return defaultAnswer;
    }
    if (MessageBoxScript script = r.script) {
        const int answer = script(record);
        return fits(answer) ? answer : defaultAnswer;
    }
    scripted = false;
    return defaultAnswer;
}

// The top-level window a box stands over and keeps from input: its owner's, or, while that one
// is not shown yet (a dialog that raises the box from its WM_INITDIALOG, before the dialog
// manager shows it), the nearest shown window up its chain of owners (the sheet the dialog opens
// over), so that the box is seen where the person is looking rather than alone. The owner's own
// window when none up the chain is shown; null without an owner.
HWND BoxRoot(HWND owner)
{
    const HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND up = root;
    for (int depth = 0; up && depth < 32; ++depth) {  // bounded against a loop of owners
        if (IsWindowVisible(up)) return up;
        const HWND next = GetWindow(up, GW_OWNER);
        up = next ? GetAncestor(next, GA_ROOT) : nullptr;
    }
    return root;
}

void Tell(const MessageBoxRecord& record)
{
    if (MessageBoxObserver observer = Recorded().observer) observer(record);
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
    using namespace platform::ui;
    if (owner && !IsWindow(owner)) owner = nullptr;
    platform::MessageBoxRecord box;
    box.owner = owner;
    box.text = wstr::View(text);
    box.caption = caption ? std::u16string(wstr::View(caption)) : std::u16string(u"Error");
    box.type = type;
    const std::vector<int> buttons = Buttons(type);
    const size_t defaultIndex = (type & MB_DEFMASK) >> 8;
    const int defaultAnswer = buttons[defaultIndex < buttons.size() ? defaultIndex : 0];
    bool scripted = false;
    const int planned = PlannedAnswer(box, buttons, defaultAnswer, scripted);
    // A person answers only where nothing was planned for the box.
    const platform::ModalPresenter person = scripted ? nullptr : CurrentPresenter();

    // The box belongs to its owner's top-level window (BoxRoot), which it keeps from input while it
    // is open.
    HWND root = BoxRoot(owner);
    HWND window = MakeBox(box, root, defaultAnswer);
    if (!window) {
        LogWarning("message box \"" + wstr::ToUtf8(box.caption) + "\" could not be made: answered " +
                   std::to_string(planned));
        box.answer = planned;
        Recorded().boxes.push_back(box);
        Tell(box);
        return planned;
    }
    const bool rootWasEnabled = root && IsWindowEnabled(root);
    if (rootWasEnabled) EnableWindow(root, FALSE);
    const HWND focus = GetFocus(), active = GetActiveWindow();
    ShowWindow(window, SW_SHOW);
    SetActiveWindow(window);
    if (HWND first = GetDlgItem(window, defaultAnswer)) SetFocus(first);

    // Shown and drawn first; then the planned answer presses its button as a click would.
    bool shown = false;
    int presses = 0;
    INT_PTR result = planned;
    // The dialog manager takes the keys a person presses on the box: Enter presses the focused
    // button, Esc cancels, Tab and the arrows move along the row, a letter presses the button it
    // is the access key of.
    const ModalFrameScope frame(window);
    while (IsWindow(window) && !DialogHasEnded(window, result)) {
        bool quit = false;
        if (PumpModalMessage(window, quit)) {
            if (quit) break;
            continue;
        }
        if (!shown) {
            shown = true;
            box.window = window;
            Tell(box);
            box.window = nullptr;
        } else if (person) {
            person(window);
        } else if (presses++ == 0) {
            if (HWND button = GetDlgItem(window, planned)) SendMessageW(button, BM_CLICK, 0, 0);
        } else {
            EndDialog(window, planned);
        }
    }
    if (IsWindow(window)) DestroyWindow(window);
    if (rootWasEnabled && IsWindow(root)) EnableWindow(root, TRUE);
    if (active && IsWindow(active)) SetActiveWindow(active);
    if (focus && IsWindow(focus)) SetFocus(focus);
    box.answer = static_cast<int>(result);
    Recorded().boxes.push_back(box);
    Tell(box);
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

void QueueMessageBoxAnswer(int answer) { ui::Recorded().answers.push_back(answer); }

size_t DropMessageBoxAnswers()
{
    const size_t count = ui::Recorded().answers.size();
    ui::Recorded().answers.clear();
    return count;
}

void SetMessageBoxObserver(MessageBoxObserver observer) { ui::Recorded().observer = std::move(observer); }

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
