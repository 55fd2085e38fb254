// Focus, activation, capture, key and cursor state, and the simulated input tests give.
#include <array>

#include "sandbox/sandbox.h"
#include "user32/win.h"
#include "win/kernel32.h"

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
    if (IsWindow(window)) SendMessageW(window, WM_KEYUP, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(0xC0000001));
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

}  // namespace platform
