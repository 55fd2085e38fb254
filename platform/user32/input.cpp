// Focus, activation, capture, key and cursor state, and the simulated input tests give. Keys are
// posted to the queue as a person's are, so that a modal loop hands them to its dialog first; the
// key state follows them as the queue gives them out.
#include <algorithm>
#include <array>
#include <utility>

#include "sandbox/sandbox.h"
#include "user32/dialog.h"
#include "user32/win.h"
#include "win/commctrl.h"
#include "win/kernel32.h"

namespace platform::ui {
namespace {

struct InputState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    std::array<bool, 256> keys{};
    POINT cursor{0, 0};
    HCURSOR shape = nullptr;   // SetCursor: the cursor shape shown
    HWND keyTarget = nullptr;  // an open popup menu, which takes the keys while it runs
    LRESULT pressedPart = 1;   // where the left button was pressed (HTCLIENT, or a part of the frame)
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
    if (s.keyTarget == window) s.keyTarget = nullptr;
}

void SetKeyboardTarget(HWND window) { Input().keyTarget = window; }

namespace {

void SetKey(int virtualKey, bool down)
{
    if (virtualKey >= 0 && virtualKey <= 255) Input().keys[static_cast<size_t>(virtualKey)] = down;
}

// The left one of a modifier's two keys, which a person's press of the modifier is taken to be.
int LeftKeyOf(int virtualKey)
{
    switch (virtualKey) {
    case VK_SHIFT: return VK_LSHIFT;
    case VK_CONTROL: return VK_LCONTROL;
    case VK_MENU: return VK_LMENU;
    default: return 0;
    }
}

}  // namespace

void NoteKeyMessage(const MSG& message)
{
    bool down = false;
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: down = true; break;
    case WM_KEYUP:
    case WM_SYSKEYUP: break;
    default: return;
    }
    const int key = static_cast<int>(message.wParam);
    SetKey(key, down);
    if (const int left = LeftKeyOf(key)) SetKey(left, down);
}

// The keyboard is laid out as the common US one.
char16_t TypedCharacter(int virtualKey)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        if (control) return static_cast<char16_t>(virtualKey - 'A' + 1);
        return static_cast<char16_t>(shift ? virtualKey : virtualKey - 'A' + 'a');
    }
    if (control) return 0;
    if (virtualKey >= '0' && virtualKey <= '9')
        return shift ? u")!@#$%^&*("[virtualKey - '0'] : static_cast<char16_t>(virtualKey);
    switch (virtualKey) {
    case VK_SPACE:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_BACK: return static_cast<char16_t>(virtualKey);
    default: return 0;
    }
}

void RestoreFocusWithin(HWND root)
{
    Window* r = PeekWindowRecord(root);
    if (!r) return;
    const HWND focus = GetFocus();
    if (focus && IsWindowVisible(focus) && (focus == root || IsChild(root, focus))) return;
    const HWND last = r->focusWithin;
    if (last && IsWindow(last) && IsChild(root, last) && IsWindowVisible(last)) SetFocus(last);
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
    if (Window* root = window ? PeekWindowRecord(GetAncestor(window, GA_ROOT)) : nullptr) root->focusWithin = window;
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

void SetKeyDown(int virtualKey, bool down) { ui::SetKey(virtualKey, down); }

namespace {

// A key message's lParam: one press, Alt's context, and for a release the key's previous state
// and its transition.
LPARAM KeyParam(bool alt, bool up) { return static_cast<LPARAM>(1u | (alt ? 1u << 29 : 0u) | (up ? 3u << 30 : 0u)); }

void PostKeyDown(HWND window, int virtualKey, bool alt)
{
    ui::PostKeyboardMessage(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(virtualKey),
                            KeyParam(alt, false));
}

void PostKeyUp(HWND window, int virtualKey, bool alt)
{
    ui::PostKeyboardMessage(window, alt ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(virtualKey), KeyParam(alt, true));
}

}  // namespace

void PostKeyPress(HWND window, int virtualKey, unsigned modifiers)
{
    if (window && !IsWindow(window)) return;
    const bool shift = (modifiers & kShiftKey) != 0, control = (modifiers & kControlKey) != 0,
               alt = (modifiers & kAltKey) != 0 || GetKeyState(VK_MENU) < 0;
    if (shift) PostKeyDown(window, VK_SHIFT, false);
    if (control) PostKeyDown(window, VK_CONTROL, false);
    if (modifiers & kAltKey) PostKeyDown(window, VK_MENU, true);
    PostKeyDown(window, virtualKey, alt);
    PostKeyUp(window, virtualKey, alt);
    // Alt let go after another key is an ordinary release.
    if (modifiers & kAltKey) PostKeyUp(window, VK_MENU, false);
    if (control) PostKeyUp(window, VK_CONTROL, false);
    if (shift) PostKeyUp(window, VK_SHIFT, false);
}

void PostText(HWND window, std::u16string_view text)
{
    if (window && !IsWindow(window)) return;
    for (char16_t c : text) ui::PostKeyboardMessage(window, WM_CHAR, c, 1);
}

void PressKey(HWND window, int virtualKey)
{
    PostKeyPress(window, virtualKey);
    ui::RunPostedAsModalLoop();
}

void TypeText(HWND window, std::u16string_view text)
{
    PostText(window, text);
    ui::RunPostedAsModalLoop();
}

HWND KeyboardTarget()
{
    const ui::InputState& s = ui::Input();
    return s.keyTarget && IsWindow(s.keyTarget) ? s.keyTarget : s.focus;
}

namespace {

LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

// A point outside the client area asks the window what lies there (its frame, a scroll bar).
LRESULT NonClientPart(HWND window, int clientX, int clientY, POINT screen)
{
    RECT client{};
    GetClientRect(window, &client);
    if (clientX >= 0 && clientY >= 0 && clientX < client.right && clientY < client.bottom) return HTCLIENT;
    return SendMessageW(window, WM_NCHITTEST, 0, PointParam(screen));
}

}  // namespace

namespace {

// Whether the window's class asks to be told of double-clicks (CS_DBLCLKS).
bool TakesDoubleClicks(HWND window)
{
    const ui::Window* w = ui::PeekWindowRecord(window);
    return w && w->windowClass && (w->windowClass->style & CS_DBLCLKS);
}

}  // namespace

void PressMouse(HWND window, int clientX, int clientY, bool secondOfDouble)
{
    POINT screen{clientX, clientY};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    SetKeyDown(VK_LBUTTON, true);
    // A window holding the mouse takes the press wherever it lands, in its client coordinates
    // (a dropped list closes on a press outside it).
    const LRESULT part = GetCapture() == window ? HTCLIENT : NonClientPart(window, clientX, clientY, screen);
    ui::Input().pressedPart = part;
    if (part != HTCLIENT && IsWindow(window))
        SendMessageW(window, WM_NCLBUTTONDOWN, static_cast<WPARAM>(part), PointParam(screen));
    else if (IsWindow(window))
        SendMessageW(window, secondOfDouble && TakesDoubleClicks(window) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN,
                     MK_LBUTTON, PointParam(POINT{clientX, clientY}));
}

void MoveMouse(HWND window, int clientX, int clientY)
{
    POINT screen{clientX, clientY};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    if (ui::ScrollBarTracking()) {
        ui::ScrollBarTrackMove(screen);
        return;
    }
    // A move goes to the window that captured the mouse, if any, in its own coordinates.
    HWND target = GetCapture() ? GetCapture() : window;
    POINT local = screen;
    ScreenToClient(target, &local);
    if (IsWindow(target))
        SendMessageW(target, WM_MOUSEMOVE, GetKeyState(VK_LBUTTON) < 0 ? MK_LBUTTON : 0, PointParam(local));
}

void ReleaseMouse(HWND window, int clientX, int clientY)
{
    POINT screen{clientX, clientY};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    SetKeyDown(VK_LBUTTON, false);
    // A scroll bar held since the press takes the release.
    if (ui::ScrollBarTracking()) {
        ui::ScrollBarTrackRelease(screen);
        return;
    }
    // A press on the frame that nothing took is released there.
    const LRESULT part = std::exchange(ui::Input().pressedPart, HTCLIENT);
    if (part != HTCLIENT && !GetCapture()) {
        if (IsWindow(window)) SendMessageW(window, WM_NCLBUTTONUP, static_cast<WPARAM>(part), PointParam(screen));
        return;
    }
    // Button up goes to the window that captured the mouse, if any, in its own coordinates.
    HWND target = GetCapture() ? GetCapture() : window;
    POINT local = screen;
    ScreenToClient(target, &local);
    if (IsWindow(target)) SendMessageW(target, WM_LBUTTONUP, 0, PointParam(local));
}

void ClickWindow(HWND window, int clientX, int clientY)
{
    PressMouse(window, clientX, clientY);
    ReleaseMouse(window, clientX, clientY);
}

void DoubleClickWindow(HWND window, int clientX, int clientY)
{
    ClickWindow(window, clientX, clientY);
    if (!IsWindow(window)) return;
    PressMouse(window, clientX, clientY, true);
    ReleaseMouse(window, clientX, clientY);
}

void DragMouse(HWND window, POINT from, POINT to)
{
    PressMouse(window, from.x, from.y);
    MoveMouse(window, to.x, to.y);
    ReleaseMouse(window, to.x, to.y);
}

void TurnWheel(HWND window, int clientX, int clientY, int notches)
{
    POINT screen{clientX, clientY};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    TurnWheel(window, notches);
}

void TurnWheel(HWND window, int notches, bool tilt)
{
    POINT screen{};
    GetCursorPos(&screen);
    const int delta = std::clamp(notches, -200, 200) * WHEEL_DELTA;
    SendMessageW(window, tilt ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)),
                 PointParam(screen));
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
// group box everywhere (to the controls it frames), a static control that does not ask to be
// told of clicks (a frame drawn around other controls, a label), a tab control away from its tabs
// (to the page shown in its body). `at` is in the window's client coordinates.
bool PassesTheMouseOn(HWND window, POINT at)
{
    if (ui::IsWindowOfClass(window, u"Static")) return !(GetWindowLongW(window, GWL_STYLE) & SS_NOTIFY);
    if (ui::IsWindowOfClass(window, u"Button")) return (GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
    if (!ui::IsWindowOfClass(window, u"SysTabControl32")) return false;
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

namespace {

// The deepest enabled, shown window under `point` (in `window`'s client coordinates) among
// `window`'s children, the top of their z-order first, each one's own children before itself: a
// window that lets the mouse through still holds the controls inside it. Null when no child is
// there; `point` becomes the found window's client coordinates.
HWND ChildUnderMouse(HWND window, POINT& point)
{
    POINT at = point;
    MapWindowPoints(window, nullptr, &at, 1);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
        RECT box{};
        GetWindowRect(child, &box);
        if (at.x < box.left || at.x >= box.right || at.y < box.top || at.y >= box.bottom) continue;
        POINT inside = point;
        MapWindowPoints(window, child, &inside, 1);
        POINT deeper = inside;
        if (HWND inner = ChildUnderMouse(child, deeper)) {
            point = deeper;
            return inner;
        }
        if (PassesTheMouseOn(child, inside)) continue;
        point = inside;
        return child;
    }
    return nullptr;
}

}  // namespace

HWND WindowUnderMouse(HWND window, POINT& point)
{
    HWND hit = ChildUnderMouse(window, point);
    return hit ? hit : window;
}

HWND MouseTarget(HWND base, POINT& point)
{
    if (HWND capture = GetCapture()) {
        ScreenToClient(capture, &point);
        return capture;
    }
    const std::vector<HWND> popups = PopupsOver(base);
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        if (ui::IsWindowOfClass(*it, u"tooltips_class32")) continue;
        RECT box{};
        GetWindowRect(*it, &box);
        if (point.x < box.left || point.x >= box.right || point.y < box.top || point.y >= box.bottom) continue;
        if (!IsWindowEnabled(*it)) return nullptr;
        ScreenToClient(*it, &point);
        return WindowUnderMouse(*it, point);
    }
    RECT box{};
    GetWindowRect(base, &box);
    if (point.x < box.left || point.x >= box.right || point.y < box.top || point.y >= box.bottom ||
        !IsWindowEnabled(base))
        return nullptr;
    ScreenToClient(base, &point);
    return WindowUnderMouse(base, point);
}

}  // namespace platform
