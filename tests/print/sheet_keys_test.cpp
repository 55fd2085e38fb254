// The keyboard and the mouse on the real sheets and the dialogs they open, as a person uses them:
// a dialog opened from a button starts with the focus on its first control a person can use and
// takes the keys, Escape gives the focus back to that button, Tab goes through My Tab's panel in
// its place, and a copied radio button of My Tab clicked chooses its setting.
#include <algorithm>
#include <string>
#include <vector>

#include "sheet_script_fixture.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

using sheet_test::Act;
using sheet_test::CurrentPage;
using sheet_test::ScriptAct;
using SheetKeysTest = sheet_test::SheetScriptTest;

// A dialog opened with a click on its button starts with the focus inside it, Tab moves it on
// within the dialog, and Escape closes it and gives the focus back to the button, so that the
// keys go on where they were. The media type dialog of the printer properties answers FALSE to
// its WM_INITDIALOG without setting a focus of its own.
TEST_F(SheetKeysTest, ADialogOpenedFromAButtonTakesTheKeysAndEscapeGivesTheFocusBack)
{
    const struct {
        const char* name;
        bool printerProperties;
        std::vector<std::string> before;  // steps that bring the button within reach
        int button;
    } cases[] = {
        {"offset settings", false, {"page 2", "click 1018"}, 3051},
        {"image shift", false, {"page 3", "click 1291"}, 1212},
        {"media type", true, {}, 1847},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND opened = nullptr, started = nullptr, after = nullptr;
        bool startedInside = false, tabbedInside = false;
        std::vector<Act> acts;
        for (const std::string& step : c.before) acts.push_back(ScriptAct(step));
        acts.push_back([&](HWND sheet) {
            opened = GetDlgItem(CurrentPage(sheet), c.button);
            ScriptAct("click " + std::to_string(c.button))(sheet);
        });
        acts.push_back([&](HWND dialog) {
            started = GetFocus();
            startedInside = IsChild(dialog, started);
            ScriptAct("key tab")(dialog);
        });
        acts.push_back([&](HWND dialog) {
            tabbedInside = IsChild(dialog, GetFocus()) && GetFocus() != started;
            ScriptAct("key escape")(dialog);
        });
        acts.push_back([&](HWND) { after = GetFocus(); });
        PlayActs(c.printerProperties, acts);
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(startedInside) << "the dialog started with the focus inside it";
        EXPECT_TRUE(tabbedInside) << "Tab moved the focus on within the dialog";
        EXPECT_EQ(after, opened) << "Escape gave the focus back to the button";
    }
}

// A dialog starts on its first control a person can use, as its procedure left the controls: the
// offset dialog on the way of offsetting chosen (by copies or by sheets, whichever was chosen and
// kept), not on the first of the two, and the authentication dialog, whose fields are greyed while
// the printer asks for no authentication, on a control that is shown and not greyed.
TEST_F(SheetKeysTest, ADialogStartsOnItsFirstControlAPersonCanUse)
{
    constexpr int kByCopies = 3166, kBySheets = 3169;
    std::vector<int> offsetFocus;  // at each opening after the first
    bool usable = false, authenticationOpened = false;
    std::vector<Act> acts{ScriptAct("page 2"), ScriptAct("click 1014"), ScriptAct("click 1018")};
    for (const int choice : {kByCopies, kBySheets, kByCopies}) {
        acts.push_back(ScriptAct("click 3051"));
        acts.push_back([&, choice](HWND dialog) {
            offsetFocus.push_back(GetDlgCtrlID(GetFocus()));
            ScriptAct("click " + std::to_string(choice))(dialog);
        });
        acts.push_back(ScriptAct("ok"));
    }
    acts.push_back(ScriptAct("click 3051"));
    acts.push_back([&](HWND dialog) {
        offsetFocus.push_back(GetDlgCtrlID(GetFocus()));
        ScriptAct("cancel")(dialog);
    });
    acts.push_back(ScriptAct("click 2170"));
    acts.push_back([&](HWND dialog) {
        authenticationOpened = true;
        const HWND focus = GetFocus();
        usable = focus && GetParent(focus) == dialog && IsWindowVisible(focus) && IsWindowEnabled(focus);
    });
    PlayActs(false, acts);
    // The first opening starts on the default choice; each later one on the choice kept before.
    ASSERT_EQ(offsetFocus.size(), 4u);
    EXPECT_EQ(std::vector<int>(offsetFocus.begin() + 1, offsetFocus.end()),
              (std::vector<int>{kByCopies, kBySheets, kByCopies}));
    EXPECT_TRUE(offsetFocus[0] == kByCopies || offsetFocus[0] == kBySheets) << offsetFocus[0];
    ASSERT_TRUE(authenticationOpened);
    EXPECT_TRUE(usable) << "the focus rests on a control of the dialog that is shown and not greyed";
}

// Tab on My Tab goes from the Easy Set group into the panel of copied controls and only after them
// to the buttons under the panel (Settings..., Restore Defaults, Printer View).
TEST_F(SheetKeysTest, TabGoesThroughMyTabsPanelBeforeTheButtonsUnderIt)
{
    constexpr int kEasySetEdit = 1134, kSettings = 811, kRestoreDefaults = 1032, kPrinterView = 1130;
    constexpr int kLongestRound = 80;
    std::vector<int> order;  // the ids Tab rests on among the page's, 0 in the panel, -1 elsewhere
    HWND tabs = nullptr;
    std::vector<Act> acts{[&](HWND sheet) {
        tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        SendMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tabs), TRUE);
    }};
    for (int press = 0; press < kLongestRound; ++press)
        acts.push_back([&, press](HWND sheet) {
            const HWND focus = GetFocus();
            if (press > 0 && focus == tabs) return;
            const HWND page = CurrentPage(sheet);
            if (press > 0)
                order.push_back(GetParent(focus) == page ? GetDlgCtrlID(focus) : IsChild(page, focus) ? 0 : -1);
            platform::PostKeyPress(nullptr, VK_TAB);
        });
    PlayActs(false, acts);
    const auto at = [&](int id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
    const auto firstPanel = at(0);
    const auto lastPanel = order.rend() - std::find(order.rbegin(), order.rend(), 0) - 1;
    ASSERT_LT(firstPanel, static_cast<std::ptrdiff_t>(order.size())) << "Tab reached the panel";
    EXPECT_EQ(firstPanel, at(kEasySetEdit) + 1) << "the panel comes right after the Easy Set group";
    for (int id : {kSettings, kRestoreDefaults, kPrinterView}) {
        ASSERT_LT(at(id), static_cast<std::ptrdiff_t>(order.size())) << id;
        EXPECT_GT(at(id), lastPanel) << id << " comes after the panel's controls";
    }
}

// A copied radio button of My Tab clicked chooses its setting as the one of its page does: the zoom
// group, added to the top of My Tab's left column with the editing dialog, and then Manual or Auto
// clicked on My Tab, is the zoom that OK keeps.
TEST_F(SheetKeysTest, ACopiedRadioButtonOfMyTabClickedChoosesItsSetting)
{
    constexpr int kCatalogue = 822, kAddToLeft = 827, kUp = 830, kAutoZoom = 1227, kManualZoom = 1228;
    bool added = false;
    std::vector<Act> acts{
        ScriptAct("click 811"),
        [&](HWND dialog) {
            // The catalogue list stands in a frame over the catalogue's tabs; its zoom group is
            // clicked as a person clicks it.
            HWND list = nullptr;
            for (HWND frame = GetWindow(dialog, GW_CHILD); frame && !list; frame = GetWindow(frame, GW_HWNDNEXT))
                list = GetDlgItem(frame, kCatalogue);
            ASSERT_NE(list, nullptr);
            const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < count && !added; ++i) {
                WCHAR text[128] = {};
                SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                if (wstr::ToUtf8(text).rfind("Zoom", 0) != 0) continue;
                RECT item{};
                SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
                MapWindowPoints(list, dialog, &middle, 1);
                ScriptAct("click " + std::to_string(middle.x) + " " + std::to_string(middle.y))(dialog);
                ScriptAct("click " + std::to_string(kAddToLeft))(dialog);
                for (int up = 0; up < 4; ++up) ScriptAct("click " + std::to_string(kUp))(dialog);
                added = true;
            }
        },
        ScriptAct("ok"),
        ScriptAct("ok"),
    };
    PlayActs(false, acts);
    ASSERT_TRUE(added) << "the catalogue lists the zoom group";
    for (const int button : {kManualZoom, kAutoZoom}) {
        SCOPED_TRACE(button);
        qelprint::SheetOutcome outcome;
        std::vector<BYTE> accepted;
        ASSERT_TRUE(Play("click " + std::to_string(button) + "\nok\n", outcome, accepted));
        ASSERT_TRUE(outcome.accepted);
        EXPECT_EQ(Oem(accepted).bScaleAuto, button == kAutoZoom ? 1 : 0);
    }
}

// Digits typed into a number field with an up-down control stay as typed, the caret after them,
// in every dialog that has one: the up-down follows the typed number without writing its own text
// over it. Each field is reached with the mouse, its text selected with Home and Shift+End, and a
// number of its range typed over it. The printer, an 8840P with its perfect binder, has the post
// inserter installed, so that the fields they bring are in reach.
TEST_F(SheetKeysTest, DigitsTypedIntoAFieldWithAnUpDownStayAsTyped)
{
    const std::string model = "8840P";
    std::vector<BYTE> none;
    qelprint::SheetOutcome installed;
    ASSERT_TRUE(Play("page 1\nselect 1078 2\nselect 1081 1\nok\n", installed, none, true, model));
    ASSERT_TRUE(installed.accepted);
    struct Field {
        int id;
        const char* typed;
    };
    const struct {
        const char* name;
        bool printerProperties;
        std::vector<std::string> reach;  // steps that bring the fields within reach
        std::vector<Field> fields;
    } cases[] = {
        {"copies and zoom", false, {"page 2", "click 1228"}, {{1011, "12"}, {1033, "150"}}},
        {"offset, uncollated", false, {"page 2", "click 1018", "click 3051"}, {{3173, "12"}}},
        {"offset by copies", false, {"page 2", "click 1014", "click 1018", "click 3051", "click 3166"}, {{3167, "12"}}},
        {"offset by sheets", false, {"page 2", "click 1014", "click 1018", "click 3051", "click 3169"}, {{3170, "12"}}},
        {"binding margin",
         false,
         {"page 3", "select 1286 1", "click 1288", "click 1052", "click 1240", "click 1423"},
         {{1362, "12"}, {1365, "21"}}},
        {"binding margin in inches", false, {"page 3", "click 1288", "click 1052", "click 1241"}, {{1362, "0.5"}}},
        {"image shift",
         false,
         {"page 3", "select 1286 1", "click 1291", "click 1212", "click 1240"},
         {{1258, "-7.5"},
          {1269, "12.5"},
          {1366, "10"},
          {1368, "2.5"},
          {1265, "12.5"},
          {1363, "-10"},
          {1369, "10"},
          {1371, "2.5"}}},
        {"tab image shift", false, {"page 3", "click 2306", "click 2307"}, {{2325, "12.5"}}},
        {"sets per division", false, {"page 4", "click 1182"}, {{1184, "12"}}},
        {"spine width", false, {"page 4", "click 2304", "click 2305", "select 2311 3"}, {{2319, "12.5"}}},
        {"inserted covers", false, {"page 5", "click 1216", "click 1157"}, {{2290, "12"}, {2294, "20"}}},
        {"per-page inserted sheets",
         false,
         {"page 5", "click 1159", "click 1215", "click 1102", "click 1614", "type 3", "select 1609 2", "select 1610 9"},
         {{2300, "12"}}},
        {"tab paper",
         false,
         {"page 5", "click 1159", "click 1215", "click 1109"},
         {{1645, "12"}, {1650, "20"}, {1654, "10"}, {1656, "-10"}}},
        {"caption size",
         false,
         {"page 5", "click 1159", "click 1215", "click 1102", "click 1614", "type 3", "select 1609 1", "select 1610 1",
          "click 1146", "type Tab", "click 1620"},
         {{1672, "12"}}},
        {"watermark",
         false,
         {"page 6", "click 1208", "click 1255"},
         {{1443, "-12"}, {1447, "-12"}, {1344, "-120"}, {1689, "120"}}},
        {"page numbers", false, {"page 6", "click 2114", "click 2115"}, {{2240, "12"}}},
        {"page number format",
         false,
         {"page 6", "click 2114", "click 2115", "click 2550"},
         {{2555, "12"}, {2241, "99"}}},
        {"header and footer numbering", false, {"page 6", "click 1202", "click 1162", "click 1579"}, {{1714, "12"}}},
        {"density", false, {"page 7", "click 1295"}, {{2360, "-4"}}},
        {"custom paper in inches", true, {"page 2", "click 1232", "click 1549"}, {{1555, "8.5"}, {1559, "12.25"}}},
        {"custom paper in millimetres",
         true,
         {"page 2", "click 1232", "click 1549", "click 1240"},
         {{1555, "215.5"}, {1559, "300"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct Seen {
            int focused = 0;
            std::u16string text;
            DWORD from = 0, to = 0;
        };
        std::vector<Seen> seen(c.fields.size());
        std::vector<Act> acts;
        for (const std::string& step : c.reach) acts.push_back(ScriptAct(step));
        for (size_t f = 0; f < c.fields.size(); ++f) {
            for (const std::string& step : {"click " + std::to_string(c.fields[f].id), std::string("key home"),
                                            std::string("key shift+end"), "type " + std::string(c.fields[f].typed)})
                acts.push_back(ScriptAct(step));
            acts.push_back([&seen, f](HWND) {
                const HWND focus = GetFocus();
                seen[f].focused = GetDlgCtrlID(focus);
                WCHAR buffer[32] = {};
                GetWindowTextW(focus, buffer, 32);
                seen[f].text = buffer;
                SendMessageW(focus, EM_GETSEL, reinterpret_cast<WPARAM>(&seen[f].from),
                             reinterpret_cast<LPARAM>(&seen[f].to));
            });
        }
        // The rules' questions on the way are answered with their default buttons.
        platform::SetMessageBoxScript([](const platform::MessageBoxRecord&) { return 0; });
        PlayActs(c.printerProperties, acts, Options(model));
        platform::SetMessageBoxScript({});
        for (size_t f = 0; f < c.fields.size(); ++f) {
            const Field& field = c.fields[f];
            const size_t length = std::string(field.typed).size();
            EXPECT_EQ(seen[f].focused, field.id) << "the field took the keys";
            EXPECT_EQ(wstr::ToUtf8(seen[f].text), field.typed) << field.id;
            EXPECT_EQ(seen[f].from, length) << field.id << ": the caret stays after what was typed";
            EXPECT_EQ(seen[f].to, length) << field.id;
        }
    }
}

// In the tab paper dialog Up and Down typed in a field step it as its arrows do, held to the
// field's range, and the field shows its whole number left of the arrows: -10 mm for the text
// position, the lowest it takes.
TEST_F(SheetKeysTest, UpAndDownStepATabPaperFieldShownWholeBesideItsArrows)
{
    constexpr int kSpaceAbove = 1645, kTextPosition = 1656, kTextPositionArrows = 1658;
    std::u16string above, position;
    LONG room = 0, needed = 0;
    std::vector<Act> acts{ScriptAct("page 5"), ScriptAct("click 1159"), ScriptAct("click 1215"),
                          ScriptAct("click 1109"), ScriptAct("click 1645")};
    for (int up = 0; up < 2; ++up) acts.push_back(ScriptAct("key up"));
    acts.push_back(ScriptAct("click 1656"));
    for (int down = 0; down < 12; ++down) acts.push_back(ScriptAct("key down"));
    acts.push_back([&](HWND dialog) {
        WCHAR text[16] = {};
        GetDlgItemTextW(dialog, kSpaceAbove, text, 16);
        above = text;
        GetDlgItemTextW(dialog, kTextPosition, text, 16);
        position = text;
        // The part of the field the arrows leave, inside its border, against the text's width.
        HWND field = GetDlgItem(dialog, kTextPosition);
        RECT client{}, arrows{};
        GetClientRect(field, &client);
        GetWindowRect(GetDlgItem(dialog, kTextPositionArrows), &arrows);
        POINT arrowsLeft{arrows.left, arrows.top};
        ScreenToClient(field, &arrowsLeft);
        room = std::min(client.right, arrowsLeft.x) - 1;
        HDC dc = GetDC(field);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(field, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(dc, text, static_cast<int>(position.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(field, dc);
        needed = extent.cx + 1;
    });
    PlayActs(false, acts);
    EXPECT_EQ(wstr::ToUtf8(above), "17") << "15 mm stepped up twice";
    EXPECT_EQ(wstr::ToUtf8(position), "-10") << "0 stepped down twelve times stops at -10";
    EXPECT_GE(room, needed) << "the number is not cut under the arrows";
}

// The custom paper dialog of the printer's properties: the ninth paper added fills the list, and
// as Add greys the stop icon beside it shows and gives its tip when the mouse rests on it.
TEST_F(SheetKeysTest, TheNinthCustomPaperAddedShowsTheStopIconAtOnce)
{
    constexpr int kAdd = 1549, kName = 1553, kStop = 1548;
    bool addEnabled = true, tipShown = false;
    LONG iconWidth = 0;
    std::vector<Act> acts{ScriptAct("page 2"), ScriptAct("click 1232")};
    for (int paper = 1; paper <= 9; ++paper) {
        acts.push_back(ScriptAct("click " + std::to_string(kAdd)));
        acts.push_back(ScriptAct("click " + std::to_string(kName)));
        acts.push_back(ScriptAct("type Paper" + std::to_string(paper)));
    }
    acts.push_back([&](HWND dialog) {
        addEnabled = IsWindowEnabled(GetDlgItem(dialog, kAdd)) != FALSE;
        RECT icon{};
        GetWindowRect(GetDlgItem(dialog, kStop), &icon);
        iconWidth = icon.right - icon.left;
        ScriptAct("hover " + std::to_string(kStop))(dialog);
    });
    acts.push_back([&](HWND) { tipShown = platform::TooltipShowing(); });
    PlayActs(true, acts);
    EXPECT_FALSE(addEnabled);
    EXPECT_GT(iconWidth, 0) << "the stop icon stands beside Add";
    EXPECT_TRUE(tipShown) << "the stop icon gives its tip";
}

}  // namespace

namespace {

// Tab on Basics goes through the page's controls in the order its template lists them, the paper
// setting buttons of the right column after the controls above them and before Restore Defaults
// under it: every control it rests on comes later in this order than the one before.
TEST_F(SheetKeysTest, TabOnBasicsFollowsTheTemplatesOrder)
{
    constexpr int kPaperSetting = 1287, kAutoTrayPaperSetting = 1898, kRestoreDefaults = 1032;
    const std::vector<int> templateOrder = {1132,
                                            1133,
                                            1134,
                                            1020,
                                            1023,
                                            1000,
                                            1040,
                                            2500,
                                            1227,
                                            1228,
                                            1033,
                                            1006,
                                            3014,
                                            1003,
                                            1138,
                                            1285,
                                            2170,
                                            1011,
                                            1014,
                                            1018,
                                            3051,
                                            1193,
                                            kPaperSetting,
                                            kAutoTrayPaperSetting,
                                            kRestoreDefaults,
                                            1130,
                                            1201,
                                            3150,
                                            3010};
    std::vector<int> order;  // the page's controls Tab rests on, from the sheet's tabs round to them
    HWND tabs = nullptr;
    bool round = false;
    std::vector<Act> acts{ScriptAct("page 2"), [&](HWND sheet) {
                              tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
                              SendMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tabs), TRUE);
                          }};
    for (int press = 0; press < 60; ++press)
        acts.push_back([&, press](HWND sheet) {
            const HWND focus = GetFocus();
            if (round || (press > 0 && focus == tabs)) {
                round = true;
                return;
            }
            if (press > 0 && GetParent(focus) == CurrentPage(sheet)) order.push_back(GetDlgCtrlID(focus));
            platform::PostKeyPress(nullptr, VK_TAB);
        });
    PlayActs(false, acts);
    ASSERT_TRUE(round) << "Tab came back to the sheet's tabs";
    std::string rested;
    for (int id : order) rested += std::to_string(id) + " ";
    SCOPED_TRACE("Tab rested on " + rested);
    for (int id : {kPaperSetting, kAutoTrayPaperSetting, kRestoreDefaults})
        ASSERT_NE(std::find(order.begin(), order.end(), id), order.end()) << id << " is not reached";
    std::ptrdiff_t last = -1;
    for (int id : order) {
        const auto at = std::find(templateOrder.begin(), templateOrder.end(), id) - templateOrder.begin();
        ASSERT_LT(at, static_cast<std::ptrdiff_t>(templateOrder.size())) << id << " is not a control Tab stops at";
        EXPECT_GT(at, last) << id << " comes out of the template's order";
        last = at;
    }
}

}  // namespace
