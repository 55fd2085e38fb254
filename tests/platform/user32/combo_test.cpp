// Combo boxes: the order of notifications of a selection made by keys, mouse and wheel, with and
// without the extended interface the driver's pages switch on (CBN_DROPDOWN, CBN_SELCHANGE,
// CBN_SELENDOK or CBN_SELENDCANCEL, CBN_CLOSEUP); selections made by messages tell nothing; the
// dropped list holds the mouse, follows it and scrolls; owner-drawn combos measure through their
// owner, keep item data and draw the dropped list's items through it.
#include <functional>

#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "win/gdi32.h"
#include "win/platform_control.h"

namespace {

class ComboTest : public testing_support::SandboxTest {};

constexpr UINT kId = 1138;

HWND MakeCombo(HWND parent, DWORD style = CBS_DROPDOWNLIST)
{
    HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, 120, 150,
                                 parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kId)), nullptr, nullptr);
    for (const char16_t* item : {u"Normal", u"Secure", u"Store", u"Proof"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    return combo;
}

HWND ListOf(HWND combo)
{
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info.hwndList;
}

void ClickItem(HWND combo, int index)
{
    HWND list = ListOf(combo);
    RECT r;
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    platform::ClickWindow(list, r.left + 2, r.top + 2);
}

// The mouse moved over an item of the dropped list, which holds the mouse.
void MoveOverItem(HWND combo, int index)
{
    HWND list = ListOf(combo);
    RECT r;
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    ASSERT_EQ(GetCapture(), list) << "the dropped list holds the mouse";
    platform::MoveMouse(list, r.left + 2, r.top + 2);
}

// A click on the combo's parent beside the combo, which reaches the list holding the mouse.
void ClickOutside(HWND combo)
{
    HWND list = ListOf(combo);
    POINT beside{300, 5};
    MapWindowPoints(GetParent(combo), list, &beside, 1);
    platform::ClickWindow(GetCapture() ? GetCapture() : list, beside.x, beside.y);
}

TEST_F(ComboTest, SelectionNotificationOrderByKeysAndMouse)
{
    using ui_test::Command;
    struct Case {
        const char* name;
        bool extendedUi;
        std::function<void(HWND)> act;
        std::vector<WORD> codes;  // what the parent hears, in order
        int selection;            // afterwards
        bool dropped;
    };
    const Case cases[] = {
        {"Up in the closed combo",
         false,
         [](HWND c) { platform::PressKey(c, VK_UP); },
         {CBN_SELENDOK, CBN_SELCHANGE},
         0,
         false},
        {"Down in the closed combo",
         false,
         [](HWND c) { platform::PressKey(c, VK_DOWN); },
         {CBN_SELENDOK, CBN_SELCHANGE},
         2,
         false},
        {"Home at the first item already",
         false,
         [](HWND c) {
             SendMessageW(c, CB_SETCURSEL, 0, 0);
             platform::PressKey(c, VK_HOME);
         },
         {},
         0,
         false},
        {"Down drops the extended combo",
         true,
         [](HWND c) { platform::PressKey(c, VK_DOWN); },
         {CBN_DROPDOWN},
         1,
         true},
        {"dropped by keys, two moves, Enter",
         true,
         [](HWND c) {
             for (int key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) platform::PressKey(c, key);
         },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
         3,
         false},
        {"dropped by keys, a move, Escape",
         true,
         [](HWND c) {
             for (int key : {VK_DOWN, VK_DOWN, VK_ESCAPE}) platform::PressKey(c, key);
         },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP},
         2,
         false},
        {"mouse: drop, then an item",
         true,
         [](HWND c) {
             platform::ClickWindow(c, 5, 5);
             ClickItem(c, 3);
         },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
         3,
         false},
        {"mouse: drop, point at items, click an item",
         false,
         [](HWND c) {
             platform::ClickWindow(c, 5, 5);
             MoveOverItem(c, 0);
             MoveOverItem(c, 3);
             ClickItem(c, 2);
         },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
         2,
         false},
        {"mouse: drop, point at an item, click outside",
         false,
         [](HWND c) {
             platform::ClickWindow(c, 5, 5);
             MoveOverItem(c, 3);
             ClickOutside(c);
         },
         {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP},
         1,
         false},
        {"F4 drops, a move, F4 takes it",
         false,
         [](HWND c) {
             for (int key : {VK_F4, VK_DOWN, VK_F4}) platform::PressKey(c, key);
         },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
         2,
         false},
        {"Alt+Down drops, Escape cancels",
         false,
         [](HWND c) {
             platform::SetKeyDown(VK_MENU, true);
             platform::PressKey(c, VK_DOWN);
             platform::SetKeyDown(VK_MENU, false);
             platform::PressKey(c, VK_ESCAPE);
         },
         {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP},
         1,
         false},
        {"Alt+Down drops, a move, Alt+Up takes it",
         false,
         [](HWND c) {
             platform::SetKeyDown(VK_MENU, true);
             platform::PressKey(c, VK_DOWN);
             platform::SetKeyDown(VK_MENU, false);
             platform::PressKey(c, VK_UP);
             platform::SetKeyDown(VK_MENU, true);
             platform::PressKey(c, VK_UP);
             platform::SetKeyDown(VK_MENU, false);
         },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
         0,
         false},
        {"wheel down a notch on the closed combo",
         false,
         [](HWND c) { platform::TurnWheel(c, 5, 5, -1); },
         {CBN_SELENDOK, CBN_SELCHANGE},
         2,
         false},
        {"wheel on the dropped list scrolls it, telling nothing",
         false,
         [](HWND c) {
             platform::ClickWindow(c, 5, 5);
             platform::TurnWheel(ListOf(c), 5, 5, -1);
         },
         {CBN_DROPDOWN},
         1,
         true},
        {"mouse: drop, then the selected item",
         false,
         [](HWND c) {
             platform::ClickWindow(c, 5, 5);
             ClickItem(c, 1);
         },
         {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP},
         1,
         false},
        {"mouse: drop and click the combo again",
         false,
         [](HWND c) {
             platform::ClickWindow(c, 5, 5);
             platform::ClickWindow(c, 5, 5);
         },
         {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP},
         1,
         false},
        {"CB_SETCURSEL", false, [](HWND c) { SendMessageW(c, CB_SETCURSEL, 2, 0); }, {}, 2, false},
    };
    for (const Case& c : cases) {
        HWND parent = ui_test::MakeParent();
        HWND combo = MakeCombo(parent);
        SendMessageW(combo, CB_SETCURSEL, 1, 0);
        SendMessageW(combo, CB_SETEXTENDEDUI, c.extendedUi, 0);
        SetFocus(combo);
        ui_test::Recorder recorder;
        recorder.Watch(parent);
        recorder.Ignore({WM_SETFOCUS, WM_KILLFOCUS});
        c.act(combo);
        std::vector<ui_test::Expected> expected;
        for (WORD code : c.codes) expected.push_back(Command(parent, kId, code));
        ui_test::ExpectSequence(recorder, expected, c.name);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.selection) << c.name;
        EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0, c.dropped) << c.name;
        EXPECT_EQ(IsWindowVisible(ListOf(combo)) != 0, c.dropped) << c.name;
        DestroyWindow(parent);
    }
}

TEST_F(ComboTest, DroppedListIsAComboLBoxBelowTheCombo)
{
    HWND parent = ui_test::MakeParent();
    HWND combo = MakeCombo(parent);
    HWND list = ListOf(combo);
    WCHAR name[32];
    GetClassNameW(list, name, 32);
    EXPECT_EQ(std::u16string(name), u"ComboLBox");
    // Four items: the list is only as tall as they are.
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    RECT few;
    GetWindowRect(list, &few);
    EXPECT_EQ(few.bottom - few.top, 4 * SendMessageW(list, LB_GETITEMHEIGHT, 0, 0) + 2) << "four items and the border";
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    // More items than fit: the list takes the height the combo was made with.
    for (int i = 0; i < 20; ++i) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Thick"));
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    RECT comboRect, listRect, dropped;
    GetWindowRect(combo, &comboRect);
    GetWindowRect(list, &listRect);
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(listRect.top, comboRect.bottom);
    EXPECT_EQ(listRect.left, comboRect.left);
    // The combo with its list covers the height it was made with; the list shows whole items
    // only, so it ends less than an item above that.
    EXPECT_EQ(dropped.bottom - dropped.top, 150);
    const LONG item = static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ((listRect.bottom - listRect.top - 2) % item, 0) << "whole items and the border";
    EXPECT_LE(listRect.bottom, dropped.bottom);
    EXPECT_GT(listRect.bottom + item, dropped.bottom);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    // With CBS_NOINTEGRALHEIGHT the list fills that height, the last item cut by its end.
    HWND cut = MakeCombo(parent, CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT);
    for (int i = 0; i < 20; ++i) SendMessageW(cut, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Thick"));
    SendMessageW(cut, CB_SHOWDROPDOWN, TRUE, 0);
    GetWindowRect(ListOf(cut), &listRect);
    SendMessageW(cut, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(listRect.bottom, dropped.bottom);
    DestroyWindow(cut);
    // The list goes with its combo, and with the combo's parent.
    DestroyWindow(combo);
    EXPECT_FALSE(IsWindow(list));
    HWND second = MakeCombo(parent);
    HWND secondList = ListOf(second);
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(secondList));
}

// A dropped width wider than the room right of the combo: the list moves left to end at the
// window's right edge, as a list is kept on its screen; with room it stands under the combo.
TEST_F(ComboTest, AWideDroppedListStaysInsideItsWindow)
{
    HWND parent = ui_test::MakeParent(600, 400);
    RECT frame{};
    GetWindowRect(parent, &frame);
    const struct {
        int x, droppedWidth;
        bool underCombo;  // else at the window's right edge
    } cases[] = {{10, 300, true}, {400, 300, false}, {400, 150, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        HWND combo = MakeCombo(parent);
        MoveWindow(combo, c.x, 10, 120, 150, TRUE);
        SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(c.droppedWidth), 0);
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        RECT field{}, list{};
        GetWindowRect(combo, &field);
        GetWindowRect(ListOf(combo), &list);
        EXPECT_EQ(list.right - list.left, c.droppedWidth);
        if (c.underCombo) {
            EXPECT_EQ(list.left, field.left) << "under the combo";
        } else {
            EXPECT_EQ(list.right, frame.right) << "at the window's right edge";
        }
        EXPECT_LE(list.right, frame.right);
        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        DestroyWindow(combo);
    }
    DestroyWindow(parent);
}

TEST_F(ComboTest, MovedComboKeepsItsFieldHeightAndTakesTheNewHeightAsItsOpenList)
{
    HWND parent = ui_test::MakeParent();
    HWND combo = MakeCombo(parent);
    RECT made;
    GetWindowRect(combo, &made);
    const LONG field = made.bottom - made.top;
    ASSERT_LT(field, 150);
    // Each step: where the combo goes, then the field it shows and the combo with its list open,
    // in the parent's client coordinates.
    const struct {
        int x, y, width, height;
        bool move;  // MoveWindow, else SetWindowPos with SWP_NOSIZE
        RECT dropped;
    } steps[] = {
        {30, 40, 160, 200, true, {30, 40, 190, 240}},
        {50, 60, 0, 0, false, {50, 60, 210, 260}},
        {50, 60, 160, field, true, {50, 60, 210, 260}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.height);
        if (step.move) MoveWindow(combo, step.x, step.y, step.width, step.height, TRUE);
        else SetWindowPos(combo, nullptr, step.x, step.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        RECT shown, dropped;
        GetWindowRect(combo, &shown);
        EXPECT_EQ(shown.bottom - shown.top, field);
        SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        POINT origin{0, 0};
        ClientToScreen(parent, &origin);
        EXPECT_EQ(dropped.left - origin.x, step.dropped.left);
        EXPECT_EQ(dropped.top - origin.y, step.dropped.top);
        EXPECT_EQ(dropped.bottom - dropped.top, step.dropped.bottom - step.dropped.top);
    }
    // The open list fills the rest of the last height below the field when its items need it.
    for (int i = 0; i < 20; ++i) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Thick"));
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    RECT list;
    GetWindowRect(ListOf(combo), &list);
    EXPECT_EQ(list.bottom - list.top, 200 - field);
    DestroyWindow(parent);
}

LRESULT CALLBACK MeasuringParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MEASUREITEM) {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        m->itemHeight = m->itemID == static_cast<UINT>(-1) ? 20 : 18;
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ComboTest, OwnerDrawnComboMeasuresThroughItsOwnerAndKeepsItemData)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &MeasuringParent;
    wc.lpszClassName = u"MeasuringParent";
    RegisterClassExW(&wc);
    HWND parent =
        CreateWindowExW(0, u"MeasuringParent", u"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    ui_test::Recorder recorder;
    recorder.Watch(parent);
    HWND combo =
        CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 0, 0, 100,
                        100, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kId)), nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    ui_test::ExpectSequence(recorder, {ui_test::Sent(parent, WM_MEASUREITEM), ui_test::Sent(parent, WM_MEASUREITEM)},
                            "an owner-drawn combo is made");
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 18);
    // Without CBS_HASSTRINGS an item is its data.
    EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, 0x1111), 0);
    EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, 0x2222), 1);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 0x2222);
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 0, 0x3333), TRUE);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 0, 0), 0x3333);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 5, 0), CB_ERR);
    DestroyWindow(parent);
}

// A list dropped near the bottom of the screen opens above its combo; the wheel scrolls it by
// three items a notch, and the keys scroll it so that the selection stays in view.
TEST_F(ComboTest, DroppedListOpensAboveWhenTheScreenEndsAndScrolls)
{
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    HWND parent = ui_test::MakeParent();
    HWND combo = MakeCombo(parent);
    for (int i = 0; i < 40; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>((u"Paper " + std::u16string(1, u'A' + i % 26)).c_str()));
    MoveWindow(combo, 10, area.bottom - 40, 120, 150, TRUE);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    platform::ClickWindow(combo, 5, 5);
    HWND list = ListOf(combo);
    RECT comboRect, listRect;
    GetWindowRect(combo, &comboRect);
    GetWindowRect(list, &listRect);
    EXPECT_EQ(listRect.bottom, comboRect.top) << "no room below: the list opens above";
    EXPECT_LE(listRect.top, comboRect.top);
    EXPECT_EQ((listRect.bottom - listRect.top - 2) % SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 0)
        << "whole items and the border";
    RECT inside;
    GetClientRect(list, &inside);
    const int visible = static_cast<int>(inside.bottom / SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_LT(visible, 44) << "the items do not all fit";
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
    platform::TurnWheel(list, 5, 5, -2);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 6);
    platform::TurnWheel(list, 5, 5, 1);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 3);
    platform::PressKey(combo, VK_END);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 43);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 44 - visible) << "scrolled to its end";
    platform::TurnWheel(list, 5, 5, -5);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 44 - visible) << "scrolled past its end";
    platform::PressKey(combo, VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(GetCapture(), nullptr) << "the closed list still holds the mouse";
    DestroyWindow(parent);
}

// A list dropped for the first time shows its items from the first, scrolled only as far as shows
// the item chosen while it was closed (by the program or by a key), and its bar's thumb stands where
// the list does.
TEST_F(ComboTest, TheFirstDropShowsTheListFromItsFirstItemAsFarAsTheChosenOne)
{
    const struct {
        const char* name;
        int chosen;
        bool byKey;  // Down pressed in the closed combo from the item before, else CB_SETCURSEL
    } cases[] = {
        {"the second item, set by the program", 1, false},
        {"the second item, chosen by Down", 1, true},
        {"the last item, set by the program", 43, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND parent = ui_test::MakeParent();
        HWND combo = MakeCombo(parent);
        for (int i = 0; i < 40; ++i)
            SendMessageW(combo, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>((u"Paper " + std::u16string(1, u'A' + i % 26)).c_str()));
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(c.byKey ? c.chosen - 1 : c.chosen), 0);
        if (c.byKey) {
            SetFocus(combo);
            platform::PressKey(combo, VK_DOWN);
        }
        ASSERT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.chosen);
        platform::ClickWindow(combo, 5, 5);
        HWND list = ListOf(combo);
        ASSERT_TRUE(IsWindowVisible(list));
        RECT inside;
        GetClientRect(list, &inside);
        const int visible = static_cast<int>(inside.bottom / SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        ASSERT_LT(visible, 44) << "the items do not all fit";
        const int top = c.chosen < visible ? 0 : c.chosen - visible + 1;
        EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), top);
        SCROLLINFO bar{sizeof bar, SIF_POS};
        ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &bar));
        EXPECT_EQ(bar.nPos, top) << "the thumb stands where the list does";
        platform::PressKey(combo, VK_ESCAPE);
        DestroyWindow(parent);
    }
}

struct DrawnItem {
    UINT itemId;
    UINT state;
    UINT type;
};
std::vector<DrawnItem> g_drawn;

LRESULT CALLBACK DrawingParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 18;
        return TRUE;
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        g_drawn.push_back({item->itemID, item->itemState, item->CtlType});
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The dropped list of an owner-drawn combo asks the combo's owner to draw its items, the
// highlighted one selected and with the focus, the others plain.
TEST_F(ComboTest, OwnerDrawnDroppedListDrawsItsItemsThroughTheOwner)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DrawingParent;
    wc.lpszClassName = u"DrawingParent";
    RegisterClassExW(&wc);
    HWND parent = CreateWindowExW(0, u"DrawingParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND combo = CreateWindowExW(
        0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 10, 10,
        120, 150, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kId)), nullptr, nullptr);
    for (const char16_t* item : {u"Normal", u"Secure", u"Store"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    platform::RunUntilIdle();
    platform::ClickWindow(combo, 5, 5);
    g_drawn.clear();
    platform::RunUntilIdle();
    std::vector<UINT> states(3, 0xFFFF);
    for (const DrawnItem& d : g_drawn)
        if (d.itemId < 3 && !(d.state & ODS_COMBOBOXEDIT)) {
            EXPECT_EQ(d.type, static_cast<UINT>(ODT_COMBOBOX));
            states[d.itemId] = d.state & (ODS_SELECTED | ODS_FOCUS);
        }
    EXPECT_EQ(states, (std::vector<UINT>{0, ODS_SELECTED | ODS_FOCUS, 0}));
    DestroyWindow(parent);
}

// The dropped list is a popup of the combo's window: the picture of the window under it shows
// it, and a mouse over it reaches it.
TEST_F(ComboTest, DroppedListIsAPopupOverItsWindow)
{
    HWND parent = ui_test::MakeParent();
    HWND combo = MakeCombo(parent);
    HWND list = ListOf(combo);
    EXPECT_TRUE(platform::PopupsOver(parent).empty());
    platform::ClickWindow(combo, 5, 5);
    EXPECT_EQ(platform::PopupsOver(parent), std::vector<HWND>{list});
    RECT box;
    GetWindowRect(list, &box);
    ReleaseCapture();  // as when a person's click lands where nothing holds the mouse
    POINT at{box.left + 5, box.top + 5};
    EXPECT_EQ(platform::MouseTarget(parent, at), list);
    EXPECT_EQ(at.x, 4) << "in the list's client area, inside its border";
    EXPECT_EQ(at.y, 4);
    DestroyWindow(parent);
}

// The colours a combo's dropped list asks for while it paints (WM_CTLCOLORLISTBOX, naming the
// list) reach the combo, where a page's subclass of it sees the list drop, and through it the
// combo's parent, whose brush paints the list.
TEST_F(ComboTest, DroppedListAsksItsCombosParentForItsColoursThroughTheCombo)
{
    static HBRUSH brush = nullptr;
    brush = CreateSolidBrush(RGB(0xC0, 0xE0, 0xF0));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CTLCOLORLISTBOX) return reinterpret_cast<LRESULT>(brush);
        return DefWindowProcW(window, message, wParam, lParam);
    };
    wc.lpszClassName = u"ColouringParent";
    RegisterClassExW(&wc);
    HWND parent = CreateWindowExW(0, u"ColouringParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND combo = MakeCombo(parent);
    HWND list = ListOf(combo);
    platform::RunUntilIdle();
    std::vector<HWND> asked;
    platform::SetMessageObserver([&](const platform::MessageEvent& event) {
        if (event.message == WM_CTLCOLORLISTBOX && reinterpret_cast<HWND>(event.lParam) == list)
            asked.push_back(event.window);
    });
    platform::ClickWindow(combo, 5, 5);
    ASSERT_TRUE(IsWindowVisible(list));
    platform::RunUntilIdle();
    platform::SetMessageObserver({});
    ASSERT_GE(asked.size(), 2u) << "the dropped list asked nobody for its colours";
    EXPECT_EQ(asked[0], combo);
    EXPECT_EQ(asked[1], parent);
    RECT client{};
    GetClientRect(list, &client);
    HDC dc = GetDC(list);
    EXPECT_EQ(GetPixel(dc, client.right - 4, 3), RGB(0xC0, 0xE0, 0xF0))
        << "the list is painted with the parent's brush";
    ReleaseDC(list, dc);
    DestroyWindow(parent);
    DeleteObject(brush);
}

}  // namespace
