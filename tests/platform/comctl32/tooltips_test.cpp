// Tooltips: a subclassed tool shows its tip after the initial delay on the platform's clock and
// hides it after the pop-up delay, when the mouse leaves, at a click or a key; the tip is a
// topmost popup over its owner's window, whatever style it was made with; a tab control's tips
// show over its tabs; text, place and state are readable; tracking tips go where they are put;
// every tip stays inside the window it shows over; a tool whose window goes is removed, and a
// tooltip's subclass of a tool window and the application's own subclasses nest in whatever order
// they come and go.
#include <functional>
#include <string>
#include <vector>

#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "win/commctrl.h"
#include "win/platform_control.h"

namespace {

class TooltipsTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        platform::SetFixedClock(kStart, 1000);
        parent_ = ui_test::MakeParent();
        button_ = CreateWindowExW(0, u"Button", u"Zoom", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, parent_,
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(1227)), nullptr, nullptr);
        tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent_,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(tip_, nullptr);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = parent_;
        tool.uId = reinterpret_cast<UINT_PTR>(button_);
        tool.lpszText = const_cast<LPWSTR>(u"Enlarges or reduces the page");
        ASSERT_TRUE(SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
        SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(200, 0));
        SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(3000, 0));
        SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 60);
    }
    void At(ULONGLONG tick)
    {
        platform::SetFixedClock(kStart, tick);
        platform::RunUntilIdle();
    }
    static constexpr SYSTEMTIME kStart{2026, 12, 0, 14, 9, 0, 0, 0};
    HWND parent_ = nullptr;
    HWND button_ = nullptr;
    HWND tip_ = nullptr;
};

TEST_F(TooltipsTest, TipShowsAfterTheInitialDelayAndPops)
{
    platform::MoveMouse(button_, 30, 5);
    At(1199);
    EXPECT_FALSE(IsWindowVisible(tip_)) << "shown before the initial delay";
    At(1200);
    ASSERT_TRUE(IsWindowVisible(tip_));
    WCHAR text[64];
    GetWindowTextW(tip_, text, 64);
    EXPECT_EQ(std::u16string(text), u"Enlarges or reduces the page");
    RECT r;
    GetWindowRect(tip_, &r);
    EXPECT_LE(r.right - r.left, 60) << "wider than the maximum tip width";
    EXPECT_GT(r.bottom - r.top, 20) << "a long text is wrapped onto more lines";
    EXPECT_EQ(r.left, 40);
    EXPECT_TRUE(SendMessageW(tip_, TTM_GETCURRENTTOOLW, 0, 0));
    At(4199);
    EXPECT_TRUE(IsWindowVisible(tip_));
    At(4200);
    EXPECT_FALSE(IsWindowVisible(tip_)) << "still shown after the pop-up delay";
    EXPECT_FALSE(SendMessageW(tip_, TTM_GETCURRENTTOOLW, 0, 0));
}

TEST_F(TooltipsTest, TrackingTipGoesWhereItIsPut)
{
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = parent_;
    tool.uId = 5;
    tool.lpszText = const_cast<LPWSTR>(u"A4");
    ASSERT_TRUE(SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
    SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(100, 50));
    SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    ASSERT_TRUE(IsWindowVisible(tip_));
    SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(120, 70));
    RECT r;
    GetWindowRect(tip_, &r);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 70);
    SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    EXPECT_FALSE(IsWindowVisible(tip_));
}

TEST_F(TooltipsTest, ToolsGoWithTheirWindowAndTipsWithTheirOwner)
{
    SendMessageW(button_, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    At(1200);
    ASSERT_TRUE(IsWindowVisible(tip_));
    DestroyWindow(button_);
    EXPECT_EQ(SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
    EXPECT_FALSE(IsWindowVisible(tip_));
    DestroyWindow(parent_);
    EXPECT_FALSE(IsWindow(tip_)) << "a tooltip outlived the dialog that owns it";
    At(99999);
    EXPECT_EQ(platform::RunUntilIdle(), 0);
}

// Each way a shown tip goes, and when: the mouse leaving the tool is seen within a tenth of a
// second; the tip is a popup over the tool's window until then.
TEST_F(TooltipsTest, TipHidesWhenTheMouseLeavesAClickOrAKey)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        ULONGLONG hiddenAt;  // the tick by which it is hidden
    };
    const Case cases[] = {
        {"the mouse leaves", [] { SetCursorPos(200, 150); }, 1300},
        {"the mouse moves within the tool", [this] { platform::MoveMouse(button_, 60, 15); }, 4200},
        {"a click on the tool", [this] { platform::ClickWindow(button_, 30, 5); }, 1200},
        {"a key", [this] { platform::PressKey(button_, VK_SPACE); }, 1200},
    };
    for (const Case& c : cases) {
        At(1000);
        ui_test::Recorder recorder;
        recorder.Watch(parent_);
        platform::MoveMouse(button_, 30, 5);
        At(1200);
        ASSERT_TRUE(IsWindowVisible(tip_)) << c.name;
        EXPECT_EQ(platform::PopupsOver(parent_), std::vector<HWND>{tip_}) << c.name;
        EXPECT_TRUE(platform::TooltipShowing());
        c.act();
        if (c.hiddenAt > 1200) {
            At(c.hiddenAt - 1);
            EXPECT_TRUE(IsWindowVisible(tip_)) << c.name << ": hidden too soon";
            At(c.hiddenAt);
        }
        EXPECT_FALSE(IsWindowVisible(tip_)) << c.name;
        EXPECT_TRUE(platform::PopupsOver(parent_).empty()) << c.name;
        EXPECT_FALSE(platform::TooltipShowing());
        // The tool's window hears the tip shown, then popped.
        std::vector<UINT> codes;
        for (const ui_test::Seen& seen : recorder.seen())
            if (seen.message == WM_NOTIFY) codes.push_back(seen.code);
        EXPECT_EQ(codes, (std::vector<UINT>{TTN_SHOW, TTN_POP})) << c.name;
    }
}

// A tooltip made without WS_POPUP (as a page may make one) is a topmost popup all the same, and
// a tab control shows its tabs' tips through it: the tab relays the mouse.
TEST_F(TooltipsTest, TabTipsShowAsATopmostPopup)
{
    HWND tab = CreateWindowExW(0, u"SysTabControl32", nullptr, WS_CHILD | WS_VISIBLE, 10, 50, 200, 100, parent_,
                               nullptr, nullptr, nullptr);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(u"Basics");
    SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, parent_, nullptr,
                               nullptr, nullptr);
    EXPECT_EQ(GetWindowLongW(tip, GWL_STYLE) & (WS_POPUP | WS_CHILD), static_cast<LONG>(WS_POPUP));
    EXPECT_TRUE(GetWindowLongW(tip, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT box{};
    SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&box));
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = tab;
    tool.uId = 0;
    tool.rect = box;
    tool.lpszText = const_cast<LPWSTR>(u"Paper, copies and orientation");
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
    SendMessageW(tab, TCM_SETTOOLTIPS, reinterpret_cast<WPARAM>(tip), 0);
    platform::MoveMouse(tab, box.left + 3, box.top + 3);
    At(1499);
    EXPECT_FALSE(IsWindowVisible(tip));
    At(1500);
    ASSERT_TRUE(IsWindowVisible(tip)) << "the tab's tip after the default delay";
    // Over the page below the tabs: no tool there, the tip goes.
    platform::MoveMouse(tab, box.left + 3, box.bottom + 30);
    EXPECT_FALSE(IsWindowVisible(tip));
}

// A subclass of a tool window set with GWLP_WNDPROC, as a page or an application sets one: it
// counts the clicks it sees and hands every message to the procedure it replaced.
int g_subclassClicks = 0;
WNDPROC g_subclassReplaced = nullptr;
LRESULT CALLBACK ClickCountingSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == BM_CLICK) ++g_subclassClicks;
    return CallWindowProcW(g_subclassReplaced, window, message, wParam, lParam);
}

TEST_F(TooltipsTest, TooltipLeavingKeepsThePagesSubclass)
{
    // The page subclasses the button after the tooltip did, then the tooltip goes first.
    g_subclassReplaced = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(button_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ClickCountingSubclass)));
    DestroyWindow(tip_);
    g_subclassClicks = 0;
    ui_test::Recorder recorder;
    recorder.Watch(parent_);
    recorder.Ignore({WM_SETFOCUS, WM_KILLFOCUS});
    SendMessageW(button_, BM_CLICK, 0, 0);
    EXPECT_EQ(g_subclassClicks, 1);
    ui_test::ExpectSequence(recorder, {ui_test::Command(parent_, 1227, BN_CLICKED)}, "the button still clicks");
    // And the page's own removal leaves the button's class procedure.
    SetWindowLongPtrW(button_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_subclassReplaced));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    GetClassInfoExW(nullptr, u"Button", &wc);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(button_, GWLP_WNDPROC)), wc.lpfnWndProc);
}

// Every tip stays inside the window it shows over, since that window is all a person sees: one
// shown at the mouse by the window's right edge moves left, a tracked one put past the edge moves
// back, one whose text is wider than the window is wrapped onto more lines, and a shown tip whose
// text grows takes the size that text needs.
TEST_F(TooltipsTest, EveryTipStaysInsideItsWindow)
{
    const std::u16string reason = u"Stapling is not available for this media or paper size.";
    const std::u16string longer = reason + u" " + reason + u" " + reason + u" " + reason;
    HWND edge = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 570, 200, 20, 20, parent_,
                                reinterpret_cast<HMENU>(static_cast<uintptr_t>(2197)), nullptr, nullptr);
    const struct {
        const char* name;
        std::u16string text;
        bool tracked;
        bool grows;  // shown with a short text, then given `text`
    } cases[] = {
        {"at the mouse by the right edge", reason, false, false},
        {"tracked past the right edge", reason, true, false},
        {"wider than the window", longer, false, false},
        {"its text grows while shown", longer, false, true},
    };
    RECT frame{};
    GetWindowRect(parent_, &frame);
    SIZE oneLine{}, wrapped{};
    ULONGLONG now = 1000;
    for (const auto& c : cases) {
        HWND tip =
            CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, parent_, nullptr, nullptr, nullptr);
        SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(200, 0));
        std::u16string text = c.grows ? u"Staple" : c.text;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | (c.tracked ? TTF_TRACK | TTF_ABSOLUTE : TTF_SUBCLASS);
        tool.hwnd = parent_;
        tool.uId = reinterpret_cast<UINT_PTR>(edge);
        tool.lpszText = text.data();
        ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
        if (c.tracked) {
            SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(frame.right - 10, 200));
            SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
        } else {
            platform::MoveMouse(edge, 10, 10);
            At(now += 200);
        }
        ASSERT_TRUE(IsWindowVisible(tip)) << c.name;
        if (c.grows) {
            text = c.text;
            tool.lpszText = text.data();
            SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        RECT box{};
        GetWindowRect(tip, &box);
        EXPECT_TRUE(box.left >= frame.left && box.right <= frame.right && box.top >= frame.top &&
                    box.bottom <= frame.bottom)
            << c.name << ": " << box.left << "," << box.top << " to " << box.right << "," << box.bottom;
        const SIZE size{box.right - box.left, box.bottom - box.top};
        if (c.text == reason && !c.tracked) oneLine = size;
        if (c.text == longer && !c.grows) {
            wrapped = size;
            EXPECT_GT(size.cy, oneLine.cy) << c.name << ": wrapped onto more lines";
        }
        if (c.grows) {
            EXPECT_TRUE(size.cx == wrapped.cx && size.cy == wrapped.cy) << c.name << ": sized for its text";
        }
        DestroyWindow(tip);
        SetCursorPos(frame.left + 5, frame.bottom - 5);
        At(now += 1000);
    }
}

TEST_F(TooltipsTest, ATooltipsSubclassAndAnApplicationsNestInEveryOrder)
{
    // "+T" adds a subclassing tool for the button and "-T" deletes it; "+A" sets the application's
    // procedure and "-A" puts back the one it replaced; "<A" takes the application's procedure
    // off while it is the current one and ">A" puts it on top of whatever is current, taking that
    // for the one it replaces (as a page lending its controls to another does around each message).
    const std::vector<std::vector<std::string>> cases = {
        {"+T", "+A", "-T", "-A"},
        {"+T", "+A", "-A", "-T"},
        {"+A", "+T", "-T", "-A"},
        {"+A", "+T", "-A", "-T"},
        {"+A", "+T", "-T", "+T"},
        {"+T", "+A", "-T", "+T", "-A"},
        {"+A", "<A", "+T", ">A", "-T", "+T", "<A", ">A"},
        {"+A", "<A", "+T", ">A", "-T", "+T", "-T", "+T", ">A"},
        {"+T", "+A", "<A", "-T", ">A", "+T", "<A", "-T", ">A", "-A"},
    };
    const auto own = reinterpret_cast<LONG_PTR>(&ClickCountingSubclass);
    ULONGLONG now = 1000;
    for (const std::vector<std::string>& steps : cases) {
        std::string name;
        for (const std::string& step : steps) name += step + " ";
        HWND button = CreateWindowExW(0, u"Button", u"Staple", WS_CHILD | WS_VISIBLE, 100, 10, 80, 20, parent_,
                                      reinterpret_cast<HMENU>(static_cast<uintptr_t>(1026)), nullptr, nullptr);
        HWND tip =
            CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, parent_, nullptr, nullptr, nullptr);
        ASSERT_NE(tip, nullptr);
        SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(200, 0));
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = parent_;
        tool.uId = reinterpret_cast<UINT_PTR>(button);
        tool.lpszText = const_cast<LPWSTR>(u"Not with envelopes");
        bool toolOn = false, appOn = false;
        for (const std::string& step : steps) {
            if (step == "+T") SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
            if (step == "-T") SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
            if (step == "+A")
                g_subclassReplaced = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(button, GWLP_WNDPROC, own));
            if (step == "-A" || (step == "<A" && GetWindowLongPtrW(button, GWLP_WNDPROC) == own))
                SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_subclassReplaced));
            if (step == ">A" && GetWindowLongPtrW(button, GWLP_WNDPROC) != own) {
                g_subclassReplaced = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(button, GWLP_WNDPROC));
                SetWindowLongPtrW(button, GWLP_WNDPROC, own);
            }
            if (step[1] == 'T') toolOn = step[0] == '+';
            if (step[1] == 'A') appOn = step[0] != '-';
        }
        // A click reaches the application's procedure once while it is on, and the button's own
        // procedure once in any case.
        g_subclassClicks = 0;
        ui_test::Recorder recorder;
        recorder.Watch(parent_);
        recorder.Ignore({WM_SETFOCUS, WM_KILLFOCUS});
        SendMessageW(button, BM_CLICK, 0, 0);
        EXPECT_EQ(g_subclassClicks, appOn ? 1 : 0) << name;
        ui_test::ExpectSequence(recorder, {ui_test::Command(parent_, 1026, BN_CLICKED)}, name.c_str());
        // The mouse over the button shows the tip while the tool is there, and only then.
        platform::MoveMouse(button, 10, 5);
        At(now += 200);
        EXPECT_EQ(IsWindowVisible(tip) != FALSE, toolOn) << name;
        DestroyWindow(tip);
        DestroyWindow(button);
        At(now += 1000);
    }
}

}  // namespace
