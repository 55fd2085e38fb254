// Focus, activation, capture, key and cursor state, and the simulated input tests give.
#include <array>

#include "sandbox/sandbox.h"
#include "user32/win.h"
#include "win/commctrl.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

struct InputState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    std::array<bool, 256> keys{};
    POINT cursor{0, 0};
    HCURSOR shape = nullptr;  // SetCursor: the cursor shape shown
};

InputState& Input()
{
    static InputState* state = [] {
        auto* made = new InputState;
        OnSandboxReset([made] { *made = InputState{}; });
        return made;
    }();
    return *state;
}

}  // namespace

void ForgetFocusAndCapture(HWND window)
{
    InputState& s = Input();
    if (s.focus == window || IsChild(window, s.focus)) s.focus = nullptr;
    if (s.capture == window) s.capture = nullptr;
    if (s.active == window) s.active = nullptr;
}

}  // namespace platform::ui

using platform::ui::Input;

WINBASEAPI HWND SetFocus(HWND window)
{
    using namespace platform::ui;
    InputState& s = Input();
    if (window) {
        Window* w = FindWindowRecord(window);
        if (!w || w->destroying) return nullptr;
    }
    HWND old = s.focus;
    if (old == window) return old;
    s.focus = window;
    if (old) SendTo(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The focus may have moved again while the old window let it go.
    if (window && s.focus == window) SendTo(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

WINBASEAPI HWND GetFocus() { return Input().focus; }

WINBASEAPI HWND GetActiveWindow() { return Input().active; }

WINBASEAPI HWND SetActiveWindow(HWND window)
{
    HWND old = Input().active;
    if (window && !platform::ui::FindWindowRecord(window)) return nullptr;
    Input().active = window;
    return old;
}

// One desktop and one user: the foreground window is the active one, and a program asking for
// the foreground always gets it.
WINBASEAPI BOOL SetForegroundWindow(HWND window)
{
    if (!window || !platform::ui::FindWindowRecord(window)) return FALSE;
    SetActiveWindow(window);
    return TRUE;
}

WINBASEAPI HWND GetForegroundWindow() { return Input().active; }

WINBASEAPI HWND SetCapture(HWND window)
{
    HWND old = Input().capture;
    Input().capture = platform::ui::PeekWindowRecord(window) ? window : nullptr;
    return old;
}

WINBASEAPI BOOL ReleaseCapture()
{
    Input().capture = nullptr;
    return TRUE;
}

WINBASEAPI HWND GetCapture() { return Input().capture; }

WINBASEAPI SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255) return 0;
    return Input().keys[static_cast<size_t>(virtualKey)] ? static_cast<SHORT>(0x8000) : 0;
}

WINBASEAPI SHORT GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

WINBASEAPI BOOL GetCursorPos(POINT* point)
{
    if (!point) return FALSE;
    *point = Input().cursor;
    return TRUE;
}

WINBASEAPI BOOL SetCursorPos(int x, int y)
{
    Input().cursor = POINT{x, y};
    return TRUE;
}

WINBASEAPI HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = Input().shape;
    Input().shape = cursor;
    return previous;
}

WINBASEAPI HCURSOR GetCursor() { return Input().shape; }

namespace platform {

void SetKeyDown(int virtualKey, bool down)
{
    if (virtualKey >= 0 && virtualKey <= 255) ui::Input().keys[static_cast<size_t>(virtualKey)] = down;
}

void PressKey(HWND window, int virtualKey)
{
    SetKeyDown(virtualKey, true);
    SendMessageW(window, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1);
    char16_t character = 0;
    if (virtualKey == VK_RETURN || virtualKey == VK_ESCAPE || virtualKey == VK_BACK || virtualKey == VK_TAB ||
        virtualKey == VK_SPACE)
        character = static_cast<char16_t>(virtualKey);
    if (character && IsWindow(window)) SendMessageW(window, WM_CHAR, character, 1);
    SetKeyDown(virtualKey, false);
    if (IsWindow(window))
        SendMessageW(window, WM_KEYUP, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(0xC0000001));
}

void TypeText(HWND window, std::u16string_view text)
{
    for (char16_t c : text) {
        if (!IsWindow(window)) return;
        SendMessageW(window, WM_CHAR, c, 1);
    }
}

void ClickWindow(HWND window, int clientX, int clientY)
{
    POINT screen{clientX, clientY};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    LPARAM at = MAKELPARAM(static_cast<WORD>(clientX), static_cast<WORD>(clientY));
    SetKeyDown(VK_LBUTTON, true);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SetKeyDown(VK_LBUTTON, false);
    // Button up goes to the window that captured the mouse, if any, in its own coordinates.
    HWND target = GetCapture() ? GetCapture() : window;
    POINT local = screen;
    ScreenToClient(target, &local);
    if (IsWindow(target))
        SendMessageW(target, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
}

void RightClickWindow(HWND window, int clientX, int clientY)
{
    POINT screen{clientX, clientY};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    const LPARAM at = MAKELPARAM(static_cast<WORD>(clientX), static_cast<WORD>(clientY));
    SetKeyDown(VK_RBUTTON, true);
    constexpr WPARAM kRightButtonDown = 0x0002;  // the button state of WM_RBUTTONDOWN
    SendMessageW(window, WM_RBUTTONDOWN, kRightButtonDown, at);
    SetKeyDown(VK_RBUTTON, false);
    if (IsWindow(window)) SendMessageW(window, WM_RBUTTONUP, 0, at);
}

namespace {

// Windows that let the mouse through to what lies under them, as the system's hit test does: a
// group box everywhere (to the controls it frames), a tab control away from its tabs (to the page
// shown in its body). `at` is in the window's client coordinates.
bool PassesTheMouseOn(HWND window, POINT at)
{
    WCHAR name[32] = {};
    GetClassNameW(window, name, 32);
    if (wstr::EqualI(wstr::View(name), u"Button"))
        return (GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
    if (!wstr::EqualI(wstr::View(name), u"SysTabControl32")) return false;
    const int count = static_cast<int>(SendMessageW(window, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT tab{};
        if (SendMessageW(window, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab)) &&
            at.x >= tab.left && at.x < tab.right && at.y >= tab.top && at.y < tab.bottom)
            return false;
    }
    return true;
}

}  // namespace

HWND WindowUnderMouse(HWND window, POINT& point)
{
    for (;;) {
        HWND hit = nullptr;
        POINT local{};
        for (HWND child = GetWindow(window, GW_CHILD); child && !hit; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
            RECT box{};
            GetWindowRect(child, &box);
            POINT at = point;
            MapWindowPoints(window, nullptr, &at, 1);
            if (at.x < box.left || at.x >= box.right || at.y < box.top || at.y >= box.bottom) continue;
            POINT inside = point;
            MapWindowPoints(window, child, &inside, 1);
            if (PassesTheMouseOn(child, inside)) continue;
            hit = child;
            local = inside;
        }
        if (!hit) return window;
        window = hit;
        point = local;
    }
}

}  // namespace platform
