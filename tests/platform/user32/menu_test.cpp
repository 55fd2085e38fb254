// Menus from a menu template: shown with TrackPopupMenu, answered by the test's script, the
// choice sent to the owner (or returned), a disabled or unknown choice dropped, each showing
// recorded.
#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "user32/win.h"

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
