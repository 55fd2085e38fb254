// The scroll bars of a window: shown and hidden by the range they are given, the client area
// giving way to them, and the messages a press on an arrow or a page area, a drag of the thumb and
// the wheel send the window; the track position while the thumb is held; and a list box's own bar,
// moved by the wheel, the bar and the keys.
#include <functional>

#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "win/platform_control.h"

namespace {

class ScrollTest : public testing_support::SandboxTest {};

using ui_test::Sent;

// The track position the window read (GetScrollInfo) when it was told SB_THUMBTRACK.
SCROLLINFO g_atTrack{};

LRESULT CALLBACK BarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_VSCROLL || message == WM_HSCROLL) && LOWORD(wParam) == SB_THUMBTRACK) {
        g_atTrack = SCROLLINFO{sizeof g_atTrack, SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(window, message == WM_VSCROLL ? SB_VERT : SB_HORZ, &g_atTrack);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A 100 x 200 child with both bars over 0..99, ten a page: each bar loses 17 pixels to the other
// at the corner and leaves a client area of 83 x 183.
HWND MakeBarWindow(HWND parent)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &BarWindowProc;
    wc.lpszClassName = u"ScrollTestWindow";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, u"ScrollTestWindow", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 200, parent, nullptr,
                                  nullptr, nullptr);
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    SetScrollInfo(window, SB_HORZ, &info, TRUE);
    return window;
}

void SetPosition(HWND window, int bar, int position)
{
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(window, bar, &info, TRUE);
}

ui_test::Expected Scroll(HWND window, UINT message, WORD code, int position = 0)
{
    return Sent(window, message, ui_test::kWParam | ui_test::kLParam, MAKEWPARAM(code, static_cast<WORD>(position)), 0);
}

TEST_F(ScrollTest, BarsShowWhileTheirRangeScrollsAndTheClientAreaGivesWayToThem)
{
    HWND parent = ui_test::MakeParent();
    HWND window =
        CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 200, parent, nullptr, nullptr, nullptr);
    struct Case {
        const char* name;
        UINT extraMask;
        int maximum;
        UINT page;
        bool shown;
    };
    const Case cases[] = {
        {"a range larger than the page", 0, 99, 10, true},
        {"every unit on one page", 0, 9, 10, false},
        {"an empty range", 0, 0, 0, false},
        {"a range again", 0, 199, 50, true},
        {"nothing to scroll, kept disabled", SIF_DISABLENOSCROLL, 9, 10, true},
    };
    for (const Case& c : cases) {
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | c.extraMask, 0, c.maximum, c.page, 0, 0};
        SetScrollInfo(window, SB_VERT, &info, TRUE);
        EXPECT_EQ((GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0, c.shown) << c.name;
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, c.shown ? 100 - GetSystemMetrics(SM_CXVSCROLL) : 100) << c.name;
        EXPECT_EQ(client.bottom, 200) << c.name;
    }
    ShowScrollBar(window, SB_BOTH, FALSE);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 100);
    ShowScrollBar(window, SB_HORZ, TRUE);
    GetClientRect(window, &client);
    EXPECT_EQ(client.bottom, 200 - GetSystemMetrics(SM_CYHSCROLL));
    POINT onBar{50, 195};  // below the client area, on the horizontal bar
    ClientToScreen(window, &onBar);
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(onBar.x, onBar.y)), HTHSCROLL);
}

TEST_F(ScrollTest, PressesDragsAndTheWheelSendTheScrollCodes)
{
    HWND parent = ui_test::MakeParent();
    HWND w = MakeBarWindow(parent);
    const int bar = 90;  // x of the vertical bar, in client coordinates (the client is 83 wide)
    struct Case {
        const char* name;
        int position;  // of both bars before the action
        std::function<void()> act;
        std::vector<ui_test::Expected> expected;
    };
    const auto press = [](HWND window) {
        return std::vector<ui_test::Expected>{Sent(window, WM_NCHITTEST), Sent(window, WM_NCLBUTTONDOWN),
                                              Sent(window, WM_SYSCOMMAND)};
    };
    const auto with = [](std::vector<ui_test::Expected> head, std::initializer_list<ui_test::Expected> tail) {
        head.insert(head.end(), tail);
        return head;
    };
    const Case cases[] = {
        {"up arrow", 45, [&] { platform::ClickWindow(w, bar, 5); },
         with(press(w), {Scroll(w, WM_VSCROLL, SB_LINEUP), Scroll(w, WM_VSCROLL, SB_ENDSCROLL)})},
        {"down arrow", 45, [&] { platform::ClickWindow(w, bar, 178); },
         with(press(w), {Scroll(w, WM_VSCROLL, SB_LINEDOWN), Scroll(w, WM_VSCROLL, SB_ENDSCROLL)})},
        {"above the thumb", 80, [&] { platform::ClickWindow(w, bar, 30); },
         with(press(w), {Scroll(w, WM_VSCROLL, SB_PAGEUP), Scroll(w, WM_VSCROLL, SB_ENDSCROLL)})},
        {"below the thumb", 5, [&] { platform::ClickWindow(w, bar, 150); },
         with(press(w), {Scroll(w, WM_VSCROLL, SB_PAGEDOWN), Scroll(w, WM_VSCROLL, SB_ENDSCROLL)})},
        // At mid-range the thumb sits in the middle of the track; dragged past an end it stops at
        // the range's end less the page (99 - 10 + 1) or at its start.
        {"thumb dragged to the bottom", 45,
         [&] {
             platform::DragMouse(w, {bar, 91}, {bar, 199});
         },
         with(press(w), {Scroll(w, WM_VSCROLL, SB_THUMBTRACK, 90), Scroll(w, WM_VSCROLL, SB_THUMBPOSITION, 90),
                         Scroll(w, WM_VSCROLL, SB_ENDSCROLL)})},
        {"thumb dragged to the top", 45,
         [&] {
             platform::DragMouse(w, {bar, 91}, {bar, -40});
         },
         with(press(w), {Scroll(w, WM_VSCROLL, SB_THUMBTRACK, 0), Scroll(w, WM_VSCROLL, SB_THUMBPOSITION, 0),
                         Scroll(w, WM_VSCROLL, SB_ENDSCROLL)})},
        {"left arrow", 45, [&] { platform::ClickWindow(w, 5, 190); },
         with(press(w), {Scroll(w, WM_HSCROLL, SB_LINELEFT), Scroll(w, WM_HSCROLL, SB_ENDSCROLL)})},
        {"right of the horizontal thumb", 5, [&] { platform::ClickWindow(w, 60, 190); },
         with(press(w), {Scroll(w, WM_HSCROLL, SB_PAGERIGHT), Scroll(w, WM_HSCROLL, SB_ENDSCROLL)})},
        // A notch scrolls three lines: towards the person down, away up, a tilt sideways.
        {"wheel a notch down",
         45,
         [&] { platform::TurnWheel(w, -1); },
         {Sent(w, WM_MOUSEWHEEL), Scroll(w, WM_VSCROLL, SB_LINEDOWN), Scroll(w, WM_VSCROLL, SB_LINEDOWN),
          Scroll(w, WM_VSCROLL, SB_LINEDOWN), Scroll(w, WM_VSCROLL, SB_ENDSCROLL)}},
        {"wheel a notch up",
         45,
         [&] { platform::TurnWheel(w, 1); },
         {Sent(w, WM_MOUSEWHEEL), Scroll(w, WM_VSCROLL, SB_LINEUP), Scroll(w, WM_VSCROLL, SB_LINEUP),
          Scroll(w, WM_VSCROLL, SB_LINEUP), Scroll(w, WM_VSCROLL, SB_ENDSCROLL)}},
        {"wheel tilted right",
         45,
         [&] { platform::TurnWheel(w, 1, true); },
         {Sent(w, WM_MOUSEHWHEEL), Scroll(w, WM_HSCROLL, SB_LINERIGHT), Scroll(w, WM_HSCROLL, SB_LINERIGHT),
          Scroll(w, WM_HSCROLL, SB_LINERIGHT), Scroll(w, WM_HSCROLL, SB_ENDSCROLL)}},
        {"a press in the client area is no scroll",
         45,
         [&] { platform::ClickWindow(w, 40, 40); },
         {Sent(w, WM_LBUTTONDOWN), Sent(w, WM_LBUTTONUP)}},
    };
    for (const Case& c : cases) {
        SetPosition(w, SB_VERT, c.position);
        SetPosition(w, SB_HORZ, c.position);
        platform::RunUntilIdle();
        ui_test::Recorder recorder;
        recorder.Watch(w);
        recorder.Watch(parent);
        c.act();
        ui_test::ExpectSequence(recorder, c.expected, c.name);
        EXPECT_EQ(GetCapture(), nullptr) << c.name << ": the release lets the mouse go";
    }
}

TEST_F(ScrollTest, TrackPositionFollowsTheHeldThumbAndThePositionStaysUntilTheWindowSetsIt)
{
    HWND parent = ui_test::MakeParent();
    HWND w = MakeBarWindow(parent);
    SetPosition(w, SB_VERT, 45);
    g_atTrack = SCROLLINFO{};
    platform::DragMouse(w, {90, 91}, {90, 199});
    EXPECT_EQ(g_atTrack.nTrackPos, 90) << "where the thumb is held";
    EXPECT_EQ(g_atTrack.nPos, 45) << "the window has not moved yet";
    SCROLLINFO after{sizeof after, SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(w, SB_VERT, &after);
    EXPECT_EQ(after.nTrackPos, after.nPos) << "no thumb is held any more";
    EXPECT_EQ(after.nPos, 45);
}

TEST_F(ScrollTest, DisabledArrowsAndADisabledWindowDoNotScroll)
{
    HWND parent = ui_test::MakeParent();
    HWND w = MakeBarWindow(parent);
    SetPosition(w, SB_VERT, 45);
    EnableScrollBar(w, SB_VERT, ESB_DISABLE_LTUP);
    ui_test::Recorder recorder;
    recorder.Watch(w);
    platform::ClickWindow(w, 90, 5);
    ui_test::ExpectSequence(
        recorder, {Sent(w, WM_NCHITTEST), Sent(w, WM_NCLBUTTONDOWN), Sent(w, WM_SYSCOMMAND), Sent(w, WM_NCLBUTTONUP)},
        "the disabled up arrow");
    recorder.Clear();
    platform::ClickWindow(w, 90, 178);
    ui_test::ExpectSequence(recorder,
                            {Sent(w, WM_NCHITTEST), Sent(w, WM_NCLBUTTONDOWN), Sent(w, WM_SYSCOMMAND),
                             Scroll(w, WM_VSCROLL, SB_LINEDOWN), Scroll(w, WM_VSCROLL, SB_ENDSCROLL)},
                            "the down arrow still scrolls");
    EnableScrollBar(w, SB_VERT, ESB_ENABLE_BOTH);
    EnableWindow(w, FALSE);
    recorder.Clear();
    platform::TurnWheel(w, -1);
    ui_test::ExpectSequence(recorder, {Sent(w, WM_MOUSEWHEEL)}, "the wheel over a disabled window");
}

// A list box with a bar, five items a page of 20: the bar shows only while the items overflow;
// the wheel, the bar and the keys move the items, and a key keeps the selected item in view.
TEST_F(ScrollTest, ListBoxScrollsByWheelBarAndKeys)
{
    HWND parent = ui_test::MakeParent();
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 10, 10,
                                120, 80, parent, nullptr, nullptr, nullptr);
    SendMessageW(list, LB_SETITEMHEIGHT, 0, 16);
    for (int i = 0; i < 3; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Paper"));
    EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0) << "three items fit";
    for (int i = 3; i < 20; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Paper"));
    EXPECT_NE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0) << "twenty overflow";
    RECT client{};
    GetClientRect(list, &client);
    const int bar = client.right + 5;
    struct Case {
        const char* name;
        int topBefore;
        std::function<void()> act;
        int top;  // -1: any top that shows the selection
        int selection;
    };
    const Case cases[] = {
        {"wheel a notch down", 0, [&] { platform::TurnWheel(list, -1); }, 3, -1},
        {"wheel two notches up", 6, [&] { platform::TurnWheel(list, 2); }, 0, -1},
        {"down arrow", 0, [&] { platform::ClickWindow(list, bar, 75); }, 1, -1},
        {"up arrow", 4, [&] { platform::ClickWindow(list, bar, 3); }, 3, -1},
        {"below the thumb", 0, [&] { platform::ClickWindow(list, bar, 60); }, 5, -1},
        {"thumb to the end", 0,
         [&] {
             platform::DragMouse(list, {bar, 20}, {bar, 200});
         },
         15, -1},
        {"End", 0, [&] { platform::PressKey(list, VK_END); }, -1, 19},
        {"Home", 15, [&] { platform::PressKey(list, VK_HOME); }, 0, 0},
        {"Page Down", 0, [&] { platform::PressKey(list, VK_NEXT); }, -1, 5},
        {"Down past the page", 0,
         [&] {
             SendMessageW(list, LB_SETCURSEL, 4, 0);
             SendMessageW(list, LB_SETTOPINDEX, 0, 0);
             platform::PressKey(list, VK_DOWN);
         },
         -1, 5},
    };
    for (const Case& c : cases) {
        SendMessageW(list, LB_SETCURSEL, 0, 0);
        SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(c.topBefore), 0);
        c.act();
        const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
        if (c.top >= 0) {
            EXPECT_EQ(top, c.top) << c.name;
        }
        if (c.selection >= 0) {
            EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), c.selection) << c.name;
            EXPECT_LE(top, c.selection) << c.name << ": the selection is in view";
            EXPECT_LT(c.selection, top + 5) << c.name << ": the selection is in view";
        }
        EXPECT_EQ(GetScrollPos(list, SB_VERT), top) << c.name << ": the bar shows where the list is";
    }
}

}  // namespace
