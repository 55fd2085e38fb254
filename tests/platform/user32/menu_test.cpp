// Menus from a menu template: shown with TrackPopupMenu, answered by the test's script, the
// choice sent to the owner (or returned), a disabled or unknown choice dropped, each showing
// recorded; shown as a popup window over its owner that a person's keys and mouse choose from,
// with sub-menus, grey items that never choose, and Escape or a click outside dismissing.
#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "user32/win.h"

#include <functional>

namespace {

class MenuTest : public testing_support::SandboxTest {};

void Word(std::vector<BYTE>& out, WORD v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}

void Text(std::vector<BYTE>& out, std::u16string_view text)
{
    for (char16_t c : text) Word(out, c);
    Word(out, 0);
}

// A context menu as a resource script would store it: one pop-up with three commands, the
// second greyed.
std::vector<BYTE> ContextMenu()
{
    std::vector<BYTE> out;
    Word(out, 0);  // version
    Word(out, 0);  // header size
    Word(out, MF_POPUP | MF_END);
    Text(out, u"Context");
    Word(out, 0);
    Word(out, 100);
    Text(out, u"What's This?");
    Word(out, MF_GRAYED);
    Word(out, 101);
    Text(out, u"Copy");
    Word(out, MF_END);
    Word(out, 102);
    Text(out, u"Default");
    return out;
}

TEST_F(MenuTest, ScriptChoosesAndTheOwnerHears)
{
    std::vector<BYTE> bytes = ContextMenu();
    HMENU menu = LoadMenuIndirectW(bytes.data());
    ASSERT_NE(menu, nullptr);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_EQ(GetMenuItemCount(popup), 3);
    EXPECT_EQ(GetMenuItemID(popup, 2), 102u);
    EXPECT_TRUE(GetMenuState(popup, 101, MF_BYCOMMAND) & MF_GRAYED);

    HWND owner = ui_test::MakeParent();
    struct Case {
        UINT scripted;
        UINT flags;
        BOOL returned;
        bool ownerHears;
    };
    const Case cases[] = {
        {100, 0, TRUE, true},
        {100, TPM_RETURNCMD, 100, false},
        {101, TPM_RETURNCMD, 0, false},  // greyed
        {555, TPM_RETURNCMD, 0, false},  // not in the menu
        {0, 0, TRUE, false},             // dismissed
    };
    for (const Case& c : cases) {
        platform::SetMenuScript([&](HMENU, HWND) { return c.scripted; });
        ui_test::Recorder recorder;
        recorder.Watch(owner);
        EXPECT_EQ(TrackPopupMenu(popup, c.flags, 10, 10, 0, owner, nullptr), c.returned) << c.scripted;
        std::vector<ui_test::Expected> expected;
        if (c.ownerHears) expected.push_back(ui_test::Command(owner, c.scripted, 0));
        ui_test::ExpectSequence(recorder, expected, "menu choice " + std::to_string(c.scripted));
    }
    std::vector<platform::MenuShowing> shown = platform::TakeMenuShowings();
    ASSERT_EQ(shown.size(), std::size(cases));
    EXPECT_EQ(shown[0].ids, (std::vector<UINT>{100, 101, 102}));
    EXPECT_EQ(shown[0].chosen, 100u);
    EXPECT_EQ(shown[2].chosen, 0u);
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_EQ(GetMenuItemCount(popup), -1) << "the pop-up outlived its menu";
}

// A point of the open menu window: `fraction` of the way down its items.
void ClickMenuAt(double fraction, bool inside = true)
{
    HWND menu = platform::KeyboardTarget();
    ASSERT_NE(menu, nullptr) << "no menu is open";
    RECT box;
    GetWindowRect(menu, &box);
    POINT at{box.left + 10, box.top + 4 + static_cast<LONG>((box.bottom - box.top - 8) * fraction)};
    if (!inside) at = POINT{box.right + 40, box.bottom + 40};
    HWND target = platform::MouseTarget(GetAncestor(GetWindow(menu, GW_OWNER), GA_ROOT), at);
    ASSERT_EQ(target, menu) << "the open menu holds the mouse";
    platform::MoveMouse(target, at.x, at.y);
    platform::ClickWindow(target, at.x, at.y);
}

void Key(int key) { platform::PressKey(platform::KeyboardTarget(), key); }

// The menu shown as a window and chosen from as a person does, at the idle of its loop; each
// row: what the person does, step by step, then what TrackPopupMenu answers.
TEST_F(MenuTest, PopupMenuIsChosenFromByKeysAndMouse)
{
    std::vector<BYTE> bytes = ContextMenu();
    HMENU menu = LoadMenuIndirectW(bytes.data());
    HMENU popup = GetSubMenu(menu, 0);
    HMENU outer = CreatePopupMenu();
    AppendMenuW(outer, MF_STRING, 200, u"&Help");
    AppendMenuW(outer, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&Context");
    HWND owner = ui_test::MakeParent();
    using Step = std::function<void()>;
    struct Case {
        const char* name;
        HMENU menu;
        std::vector<Step> steps;
        UINT chosen;
    };
    const Case cases[] = {
        {"Down, Enter", popup, {[] { Key(VK_DOWN); }, [] { Key(VK_RETURN); }}, 100},
        {"Down past the grey item, Enter",
         popup,
         {[] { Key(VK_DOWN); }, [] { Key(VK_DOWN); }, [] { Key(VK_DOWN); }, [] { Key(VK_RETURN); }},
         102},
        {"Enter on the grey item, then Escape",
         popup,
         {[] { Key(VK_DOWN); }, [] { Key(VK_DOWN); }, [] { Key(VK_RETURN); }, [] { Key(VK_ESCAPE); }},
         0},
        {"Up wraps to the last item", popup, {[] { Key(VK_UP); }, [] { Key(VK_RETURN); }}, 102},
        {"Escape", popup, {[] { Key(VK_ESCAPE); }}, 0},
        {"a mnemonic letter", outer, {[] { platform::TypeText(platform::KeyboardTarget(), u"h"); }}, 200},
        {"click the first item", popup, {[] { ClickMenuAt(0.0); }}, 100},
        {"click the last item", popup, {[] { ClickMenuAt(1.0); }}, 102},
        {"click the grey item, then outside", popup, {[] { ClickMenuAt(0.5); }, [] { ClickMenuAt(0, false); }}, 0},
        {"click outside", popup, {[] { ClickMenuAt(0, false); }}, 0},
        {"sub-menu by keys: Down past the separator, Right, Down, Enter",
         outer,
         {[] { Key(VK_DOWN); }, [] { Key(VK_DOWN); }, [] { Key(VK_RIGHT); }, [] { Key(VK_DOWN); }, [] { Key(VK_DOWN); },
          [] { Key(VK_RETURN); }},
         102},
        {"sub-menu opened and closed by keys, then Escape",
         outer,
         {[] { Key(VK_UP); }, [] { Key(VK_RIGHT); }, [] { Key(VK_LEFT); }, [] { Key(VK_ESCAPE); }},
         0},
        {"a script that gives up dismisses", popup, {}, 0},
    };
    for (const Case& c : cases) {
        size_t next = 0;
        HWND shown = nullptr;
        platform::SetModalScript([&](HWND over, int) {
            EXPECT_EQ(over, owner) << c.name;
            shown = platform::KeyboardTarget();
            if (next >= c.steps.size()) return false;
            c.steps[next++]();
            return true;
        });
        EXPECT_EQ(TrackPopupMenu(c.menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 20, 20, 0, owner, nullptr),
                  static_cast<BOOL>(c.chosen))
            << c.name;
        EXPECT_EQ(next, c.steps.size()) << c.name << ": the menu ended before the person was done";
        ASSERT_NE(shown, nullptr) << c.name;
        EXPECT_FALSE(IsWindow(shown)) << c.name << ": the menu window outlived the menu";
        EXPECT_EQ(platform::KeyboardTarget(), GetFocus()) << c.name;
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
    }
    platform::SetModalScript({});
    DestroyMenu(outer);
    DestroyMenu(menu);
}

// Without TPM_RETURNCMD the choice reaches the owner as WM_COMMAND and TrackPopupMenu answers
// TRUE; with TPM_NONOTIFY nothing is sent. The window shows over the owner while it runs, with
// the items' texts.
TEST_F(MenuTest, PopupMenuWindowShowsOverItsOwnerAndTellsTheOwner)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 300, u"&Add to My Tab");
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
    info.wID = 301;
    info.fState = MFS_CHECKED;
    info.dwTypeData = const_cast<LPWSTR>(u"Delete");
    ASSERT_TRUE(InsertMenuItemW(menu, 0, TRUE, &info));
    EXPECT_EQ(GetMenuItemID(menu, 0), 301u);
    EXPECT_TRUE(GetMenuState(menu, 301, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 301, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(EnableMenuItem(menu, 300, MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(menu, 300, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    HWND owner = ui_test::MakeParent();
    struct Case {
        UINT flags;
        BOOL returned;
        bool ownerHears;
    };
    for (const Case& c : {Case{0, TRUE, true}, Case{TPM_RETURNCMD, 300, false}, Case{TPM_NONOTIFY, TRUE, false}}) {
        ui_test::Recorder recorder;
        recorder.Watch(owner);
        recorder.Ignore({WM_SETFOCUS, WM_KILLFOCUS});
        RECT ownerBox{}, menuBox{};
        GetWindowRect(owner, &ownerBox);
        std::vector<HWND> popups;
        platform::SetModalScript([&](HWND, int) {
            popups = platform::PopupsOver(owner);
            if (popups.size() == 1) GetWindowRect(popups[0], &menuBox);
            return platform::ChooseMenuItem(u"add to my tab");
        });
        EXPECT_EQ(TrackPopupMenuEx(menu, c.flags, ownerBox.left + 30, ownerBox.top + 40, owner, nullptr), c.returned);
        ASSERT_EQ(popups.size(), 1u) << "the menu is a popup over its owner";
        EXPECT_EQ(menuBox.left, ownerBox.left + 30);
        EXPECT_EQ(menuBox.top, ownerBox.top + 40);
        std::vector<ui_test::Expected> expected;
        if (c.ownerHears) expected.push_back(ui_test::Command(owner, 300, 0));
        ui_test::ExpectSequence(recorder, expected, "flags " + std::to_string(c.flags));
        EXPECT_TRUE(platform::PopupsOver(owner).empty());
    }
    platform::SetModalScript({});
    DestroyMenu(menu);
}

TEST_F(MenuTest, CutShortTemplateIsRefusedAtEveryLength)
{
    const std::vector<BYTE> whole = ContextMenu();
    HMENU menu = platform::ui::ReadMenuTemplate(whole.data(), whole.size());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 1);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, 0)), 3);
    DestroyMenu(menu);
    // Each cut lands inside the header, a flag word, an id or a text; the bytes past the cut are
    // not there at all, so a read beyond it shows under the address sanitizer.
    for (size_t size = 0; size < whole.size(); ++size) {
        std::vector<BYTE> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        cut.shrink_to_fit();
        EXPECT_EQ(platform::ui::ReadMenuTemplate(cut.data(), cut.size()), nullptr)
            << size << " of " << whole.size() << " bytes";
    }
}

}  // namespace
