#include "message_sequence.h"

#include <cstdio>
#include <map>

namespace ui_test {
namespace {

std::string Name(UINT message)
{
    static const std::map<UINT, const char*> names = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_NOTIFY, "WM_NOTIFY"},
        {WM_TIMER, "WM_TIMER"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_VSCROLL, "WM_VSCROLL"},
        {WM_HSCROLL, "WM_HSCROLL"},
        {WM_NCHITTEST, "WM_NCHITTEST"},
        {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
        {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
        {WM_MOUSEHWHEEL, "WM_MOUSEHWHEEL"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_INITDIALOG, "WM_INITDIALOG"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_USER, "WM_USER"},
        {WM_MEASUREITEM, "WM_MEASUREITEM"},
        {WM_DRAWITEM, "WM_DRAWITEM"},
        {WM_HELP, "WM_HELP"},
        {WM_PAINT, "WM_PAINT"},
        {WM_NCPAINT, "WM_NCPAINT"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC"},
        {WM_CTLCOLORBTN, "WM_CTLCOLORBTN"},
    };
    auto it = names.find(message);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%04X", message);
    return it != names.end() ? it->second : buffer;
}

std::string CodeName(UINT message, UINT code)
{
    char buffer[32];
    if (message == WM_NOTIFY) std::snprintf(buffer, sizeof buffer, " code %d", static_cast<int>(code));
    else std::snprintf(buffer, sizeof buffer, " code %u", code);
    return buffer;
}

std::string Describe(HWND window, UINT message, platform::Delivery delivery, WPARAM wParam, LPARAM lParam, UINT code,
                     UINT id)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%p %s %s wParam=0x%llx lParam=0x%llx", static_cast<void*>(window),
                  delivery == platform::Delivery::Sent ? "sent  " : "posted", Name(message).c_str(),
                  static_cast<unsigned long long>(wParam), static_cast<unsigned long long>(lParam));
    std::string text = buffer;
    if (message == WM_COMMAND || message == WM_NOTIFY) text += CodeName(message, code) + " id " + std::to_string(id);
    return text;
}

bool Matches(const Expected& e, const Seen& s)
{
    if (e.window != s.window || e.message != s.message || e.delivery != s.delivery) return false;
    if ((e.fields & kWParam) && e.wParam != s.wParam) return false;
    if ((e.fields & kLParam) && e.lParam != s.lParam) return false;
    if ((e.fields & kCode) && e.code != s.code) return false;
    if ((e.fields & kId) && e.id != s.id) return false;
    return true;
}

}  // namespace

Recorder::Recorder()
    // Painting goes on whenever the queue runs to idle; scenarios about painting watch it.
    : ignored_{WM_PAINT,           WM_NCPAINT,     WM_ERASEBKGND,  WM_CTLCOLOREDIT,
               WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN, WM_CTLCOLORDLG, WM_CTLCOLORSCROLLBAR,
               WM_CTLCOLORSTATIC,  WM_PRINT,       WM_PRINTCLIENT}
{
    platform::SetMessageObserver([this](const platform::MessageEvent& event) {
        if (!watched_.count(event.window) || ignored_.count(event.message)) return;
        Seen seen{event.window, event.message, event.delivery, event.wParam, event.lParam, 0, 0};
        if (event.message == WM_COMMAND) {
            seen.code = HIWORD(static_cast<DWORD>(event.wParam));
            seen.id = LOWORD(static_cast<DWORD>(event.wParam));
        } else if (event.message == WM_NOTIFY && event.lParam) {
            const auto* header = reinterpret_cast<const NMHDR*>(event.lParam);
            seen.code = header->code;
            seen.id = static_cast<UINT>(header->idFrom);
        }
        seen_.push_back(seen);
    });
}

Recorder::~Recorder() { platform::SetMessageObserver(nullptr); }

void ExpectSequence(const Recorder& recorder, const std::vector<Expected>& expected, const std::string& scenario)
{
    const std::vector<Seen>& seen = recorder.seen();
    size_t e = 0, s = 0;
    bool ok = true;
    while (e < expected.size() || s < seen.size()) {
        if (e < expected.size() && s < seen.size() && Matches(expected[e], seen[s])) {
            ++e;
            ++s;
        } else if (e < expected.size() && (expected[e].fields & kOptional)) {
            ++e;
        } else {
            ok = false;
            break;
        }
    }
    if (ok) return;
    std::string listing = scenario + ": the message sequence differs\n  expected:\n";
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected& x = expected[i];
        listing += (i == e ? "  > " : "    ") +
                   Describe(x.window, x.message, x.delivery, x.wParam, x.lParam, x.code, x.id) +
                   ((x.fields & kOptional) ? " (optional)" : "") + "\n";
    }
    listing += "  actual:\n";
    for (size_t i = 0; i < seen.size(); ++i) {
        const Seen& x = seen[i];
        listing += (i == s ? "  > " : "    ") +
                   Describe(x.window, x.message, x.delivery, x.wParam, x.lParam, x.code, x.id) + "\n";
    }
    ADD_FAILURE() << listing;
}

namespace {

std::map<HWND, LRESULT>& NotifyAnswers()
{
    static std::map<HWND, LRESULT> answers;
    return answers;
}

LRESULT ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        auto it = NotifyAnswers().find(window);
        return it == NotifyAnswers().end() ? 0 : it->second;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND MakeParent(int width, int height)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = u"TestParent";
    RegisterClassExW(&wc);  // fails harmlessly when already registered in this sandbox
    HWND parent = CreateWindowExW(0, u"TestParent", u"parent", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                  nullptr, nullptr, nullptr);
    NotifyAnswers()[parent] = 0;
    return parent;
}

void SetNotifyAnswer(HWND parent, LRESULT answer) { NotifyAnswers()[parent] = answer; }

}  // namespace ui_test
