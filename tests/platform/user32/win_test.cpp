// The window manager's own rules: the subclass chain survives installs and removals in any
// order, a destroyed window takes its messages and timers with it and every later call with its
// handle fails, and destruction reaches parent and children in the documented order.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "win/commctrl.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/ui_control.h"

namespace {

class WinTest : public testing_support::SandboxTest {};

// Subclass procedures that write their letter and pass the message on to what they were told
// they replaced, as every subclassing caller does.
std::string g_calls;
std::map<char, WNDPROC> g_replaced;

template <char Letter>
LRESULT Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER) g_calls += Letter;
    return CallWindowProcW(g_replaced[Letter], window, message, wParam, lParam);
}

LRESULT BaseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER) g_calls += '.';
    return DefWindowProcW(window, message, wParam, lParam);
}

WNDPROC ProcOf(char letter)
{
    switch (letter) {
    case 'A': return &Subclass<'A'>;
    case 'B': return &Subclass<'B'>;
    case 'C': return &Subclass<'C'>;
    default: return nullptr;
    }
}

HWND MakeWindow()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &BaseProc;
    wc.lpszClassName = u"SubclassBase";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, u"SubclassBase", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(WinTest, SubclassChainKeepsEveryProcedureWhateverTheOrder)
{
    // "+X" installs X over whatever is on top; "-X" puts back what X was told it replaced.
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        const char* calls;  // letters in call order; '.' is the class's procedure
    };
    const Case cases[] = {
        {"nested installs", {"+A", "+B"}, "BA."},
        {"removal in reverse order", {"+A", "+B", "-B", "-A"}, "."},
        {"the lower one leaves first", {"+A", "+B", "-A"}, "B."},
        {"both leave, lower first", {"+A", "+B", "-A", "-B"}, "."},
        {"a swap under a page's subclass", {"+A", "+B", "-A", "+C", "-B"}, "C."},
        {"middle of three leaves", {"+A", "+B", "+C", "-B"}, "CA."},
    };
    for (const Case& c : cases) {
        HWND window = MakeWindow();
        ASSERT_NE(window, nullptr);
        for (const std::string& step : c.steps) {
            char letter = step[1];
            if (step[0] == '+') {
                g_replaced[letter] = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProcOf(letter))));
            } else {
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_replaced[letter]));
            }
        }
        g_calls.clear();
        SendMessageW(window, WM_USER, 0, 0);
        EXPECT_EQ(g_calls, c.calls) << c.name;
        DestroyWindow(window);
    }
}

// A subclass entry (SetWindowSubclass) that writes its letter and hands the message on down the
// window's chain.
template <char Letter>
LRESULT SubclassEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_USER) g_calls += Letter;
    return DefSubclassProc(window, message, wParam, lParam);
}

// Subclass entries are found by their procedure and id alone: another id, or no procedure at all,
// removes nothing (the window's own procedure least of all), and GWLP_WNDPROC reads past them.
TEST_F(WinTest, SubclassEntriesAreRemovedByTheirProcedureAndIdAlone)
{
    HWND window = MakeWindow();
    ASSERT_TRUE(SetWindowSubclass(window, &SubclassEntry<'x'>, 1, 0));
    ASSERT_TRUE(SetWindowSubclass(window, &SubclassEntry<'y'>, 1, 0));
    EXPECT_FALSE(RemoveWindowSubclass(window, &SubclassEntry<'x'>, 2));
    EXPECT_FALSE(RemoveWindowSubclass(window, nullptr, 0));
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&BaseProc));
    g_calls.clear();
    SendMessageW(window, WM_USER, 0, 0);
    EXPECT_EQ(g_calls, "yx.");
    EXPECT_TRUE(RemoveWindowSubclass(window, &SubclassEntry<'x'>, 1));
    g_calls.clear();
    SendMessageW(window, WM_USER, 0, 0);
    EXPECT_EQ(g_calls, "y.");
    DestroyWindow(window);
}

TEST_F(WinTest, DestroyedWindowTakesItsMessagesAndTimersWithIt)
{
    SYSTEMTIME start{2026, 12, 0, 14, 9, 0, 0, 0};
    platform::SetFixedClock(start, 1000);
    HWND parent = ui_test::MakeParent();
    HWND child =
        CreateWindowExW(0, u"Static", u"x", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(SetTimer(child, 7, 100, nullptr), 0u);
    ASSERT_TRUE(PostMessageW(child, WM_USER, 1, 2));

    ui_test::Recorder recorder;
    recorder.Watch(parent);
    recorder.Watch(child);
    ASSERT_TRUE(DestroyWindow(parent));
    ui_test::ExpectSequence(recorder,
                            {ui_test::Sent(parent, WM_DESTROY), ui_test::Sent(child, WM_DESTROY),
                             ui_test::Sent(child, WM_NCDESTROY), ui_test::Sent(parent, WM_NCDESTROY)},
                            "destroying a parent with a child");

    platform::SetFixedClock(start, 5000);
    EXPECT_EQ(platform::RunUntilIdle(), 0) << "a posted message or timer of a destroyed window ran";

    struct Call {
        const char* name;
        BOOL succeeded;
    };
    SetLastError(0);
    const Call calls[] = {
        {"SendMessage", static_cast<BOOL>(SendMessageW(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"y")))},
        {"PostMessage", PostMessageW(child, WM_USER, 0, 0)},
        {"SetTimer", static_cast<BOOL>(SetTimer(child, 8, 100, nullptr))},
        {"SetWindowText", SetWindowTextW(child, u"z")},
        {"IsWindow", IsWindow(child)},
        {"ShowWindow", ShowWindow(parent, SW_SHOW)},
    };
    for (const Call& call : calls) EXPECT_FALSE(call.succeeded) << call.name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WinTest, TimersFireOnThePlatformClockOnly)
{
    SYSTEMTIME start{2026, 12, 0, 14, 9, 0, 0, 0};
    platform::SetFixedClock(start, 1000);
    HWND window = ui_test::MakeParent();
    platform::RunUntilIdle();  // the new window's first painting
    ui_test::Recorder recorder;
    recorder.Watch(window);
    ASSERT_NE(SetTimer(window, 3, 250, nullptr), 0u);

    EXPECT_EQ(platform::RunUntilIdle(), 0) << "fired before its time";
    platform::SetFixedClock(start, 1249);
    EXPECT_EQ(platform::RunUntilIdle(), 0) << "fired a millisecond early";
    platform::SetFixedClock(start, 1250);
    EXPECT_EQ(platform::RunUntilIdle(), 1);
    EXPECT_EQ(platform::RunUntilIdle(), 0) << "fired twice at one reading of the clock";
    platform::SetFixedClock(start, 1500);
    EXPECT_EQ(platform::RunUntilIdle(), 1);
    ASSERT_TRUE(KillTimer(window, 3));
    platform::SetFixedClock(start, 9000);
    EXPECT_EQ(platform::RunUntilIdle(), 0) << "a killed timer fired";
    ui_test::ExpectSequence(recorder,
                            {ui_test::Posted(window, WM_TIMER, ui_test::kWParam, 3),
                             ui_test::Posted(window, WM_TIMER, ui_test::kWParam, 3)},
                            "timer 3 every 250 ms");
}

TEST_F(WinTest, WindowDataSlotsAndGeometry)
{
    HWND parent = ui_test::MakeParent(300, 200);
    HWND child = CreateWindowExW(0, u"Static", u"", WS_CHILD, 10, 20, 30, 40, parent,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(1234)), nullptr, nullptr);
    EXPECT_EQ(GetDlgCtrlID(child), 1234);
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 1234);
    SetWindowLongPtrW(child, GWLP_USERDATA, 0x5A5A);
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_USERDATA), 0x5A5A);
    // Window data beyond what the class reserved is refused, never written.
    EXPECT_EQ(SetWindowLongPtrW(child, 0, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    RECT r;
    ASSERT_TRUE(GetWindowRect(child, &r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 60);
    POINT p{0, 0};
    MapWindowPoints(child, parent, &p, 1);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), child);
}

}  // namespace

namespace {

class WindowPlaceTest : public testing_support::SandboxTest {};

TEST_F(WindowPlaceTest, TopmostIsKeptUntilTheWindowIsPutAmongTheOthersAgain)
{
    HWND top = CreateWindowExW(0, u"Static", u"top", WS_POPUP, 10, 20, 100, 50, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, u"Static", u"child", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    auto topmost = [](HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    const struct {
        const char* name;
        HWND window;
        HWND after;
        UINT flags;
        bool topmost;
    } steps[] = {
        {"put on top of all", top, HWND_TOPMOST, SWP_NOMOVE | SWP_NOSIZE, true},
        {"a move that leaves the order", top, HWND_NOTOPMOST, SWP_NOZORDER | SWP_NOSIZE, true},
        {"put on top among the others", top, HWND_TOP, SWP_NOMOVE | SWP_NOSIZE, true},
        {"put among the others", top, HWND_NOTOPMOST, SWP_NOMOVE | SWP_NOSIZE, false},
        {"a child", child, HWND_TOPMOST, SWP_NOMOVE | SWP_NOSIZE, false},
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(SetWindowPos(step.window, step.after, 30, 40, 0, 0, step.flags)) << step.name;
        EXPECT_EQ(topmost(step.window), step.topmost) << step.name;
    }
    RECT r{};
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 30);  // moved once, by the step that kept the order
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 100);
    DestroyWindow(top);
}

// Children stand in a z-order, from the top: each new child below the others, SetWindowPos puts
// one at the top, at the bottom or right after a sibling (the order alone with SWP_NOZORDER kept,
// a window that is no sibling naming no place), and SetParent puts the window on top of its new
// siblings, or of its siblings again when the parent is the same. GetWindow walks that order.
TEST_F(WindowPlaceTest, ChildrenStandWhereSetWindowPosAndSetParentPutThem)
{
    HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    std::map<HWND, char> names;
    const auto make = [&](HWND in, char name) {
        HWND child = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 10, 10, in, nullptr, nullptr, nullptr);
        names[child] = name;
        return child;
    };
    HWND a = make(parent, 'a'), b = make(parent, 'b'), c = make(parent, 'c'), d = make(other, 'd');
    const auto order = [&] {
        std::string seen;
        for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) seen += names[w];
        return seen;
    };
    constexpr UINT kStay = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    const struct {
        const char* name;
        std::function<void()> act;
        const char* order;
    } steps[] = {
        {"made one after another", [] {}, "abc"},
        {"c to the top", [&] { SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, kStay); }, "cab"},
        {"c to the bottom", [&] { SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, kStay); }, "abc"},
        {"a after b", [&] { SetWindowPos(a, b, 0, 0, 0, 0, kStay); }, "bac"},
        {"no z-order change asked", [&] { SetWindowPos(c, HWND_TOP, 5, 5, 0, 0, kStay | SWP_NOZORDER); }, "bac"},
        {"after a window that is no sibling", [&] { SetWindowPos(c, d, 0, 0, 0, 0, kStay); }, "bac"},
        {"d moved in", [&] { SetParent(d, parent); }, "dbac"},
        {"c moved in again", [&] { SetParent(c, parent); }, "cdba"},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(order(), step.order) << step.name;
    }
    EXPECT_EQ(GetWindow(other, GW_CHILD), nullptr);
    DestroyWindow(parent);
    DestroyWindow(other);
}

// Of two overlapping siblings the top one takes the mouse and paints first, so that the one under
// it paints over it (the controls inside a group box over its face); moved to the top, the other
// one does.
TEST_F(WindowPlaceTest, TheTopOfOverlappingSiblingsTakesTheMouseAndPaintsFirst)
{
    HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    const auto button = [&](int x) {
        return CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 10, 60, 30, parent, nullptr,
                               nullptr, nullptr);
    };
    HWND first = button(10), second = button(40);
    for (HWND top : {first, second}) {
        SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        const HWND under = top == first ? second : first;
        POINT at{55, 20};  // inside both
        EXPECT_EQ(platform::WindowUnderMouse(parent, at), top);
        POINT screen{155, 120};
        EXPECT_EQ(WindowFromPoint(screen), top);
        std::vector<HWND> painted;
        platform::SetMessageObserver([&](const platform::MessageEvent& e) {
            if (e.message == WM_PAINT && (e.window == first || e.window == second)) painted.push_back(e.window);
        });
        RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        platform::RunUntilIdle();
        platform::SetMessageObserver({});
        EXPECT_EQ(painted, (std::vector<HWND>{top, under}));
    }
    DestroyWindow(parent);
}

// The mouse reaches the deepest control under it: a frame (a static control that lets the mouse
// through) still holds the list inside it, as the system's hit test looks at a window's children
// before the window itself; where the frame holds nothing, the mouse goes on to its parent, and a
// group box lets it through to the button it frames.
TEST_F(WindowPlaceTest, TheMouseReachesTheControlsInsideAFrameThatLetsItThrough)
{
    HWND parent =
        CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    const auto make = [](const char16_t* cls, DWORD style, int x, int y, int w, int h, HWND in) {
        return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, in, nullptr, nullptr, nullptr);
    };
    HWND frame = make(u"Static", SS_LEFT, 10, 10, 120, 100, parent);
    HWND list = make(u"ListBox", LBS_NOTIFY, 10, 20, 100, 60, frame);
    make(u"Button", BS_GROUPBOX, 150, 10, 120, 100, parent);
    HWND button = make(u"Button", BS_PUSHBUTTON, 170, 40, 60, 30, parent);
    const struct {
        const char* name;
        POINT at;  // in the parent's client area
        HWND reached;
    } cases[] = {
        {"the list inside the frame", {50, 50}, list},
        {"the frame where it holds nothing", {15, 15}, parent},
        {"the button inside the group box", {200, 55}, button},
        {"the group box beside the button", {160, 90}, parent},
    };
    for (const auto& c : cases) {
        POINT at = c.at;
        EXPECT_EQ(platform::WindowUnderMouse(parent, at), c.reached) << c.name;
    }
    DestroyWindow(parent);
}

TEST_F(WindowPlaceTest, TheWorkAreaIsTheScreen)
{
    RECT area{-1, -1, -1, -1};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(area.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
}

}  // namespace
