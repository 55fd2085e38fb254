// The window that shows the printing preferences to a person, opened through the sheet as the
// print command opens it, on SDL's offscreen video driver: where the window lies on displays of
// three sizes, for the sheet and for a dialog one of its pages opens over it; a person's mouse
// events reaching a combo box's dropped list, which takes them while it is open, a message box
// over the sheet, and My Tab's right-click menu; a person's keys reaching the sheet through its
// loop.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "print_sheets.h"
#include "sandbox_fixture.h"
#include "sheet_window.h"
#include "win/prsht.h"
#include "win/ui_control.h"
#include "win/user32_paint.h"

#if defined(__SANITIZE_ADDRESS__)
#define SHEET_WINDOW_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHEET_WINDOW_TEST_LEAK_CHECK 1
#endif
#endif
#ifdef SHEET_WINDOW_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace qelprint {

std::ostream& operator<<(std::ostream& out, const ScreenRect& r)
{
    return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

}  // namespace qelprint

namespace {

using qelprint::ScreenRect;

constexpr int kBasicsPage = 1;                 // index of the page with the paper-type button
constexpr int kDefaultPaperTypeButton = 3150;  // opens the default paper setting dialog

// What the window showed for one dialog: the dialog's window rectangle on the platform's screen
// (its frame included) and where the window was.
struct Shown {
    HWND dialog = nullptr;
    RECT box{};
    ScreenRect window;
};

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// A picture (`width` by `height`) that fits the area opens centred on it at its own size; one
// that does not opens at the area's top-left corner, scaled down whole to fit.
void ExpectPlaced(LONG width, LONG height, const ScreenRect& w, const ScreenRect& area)
{
    SCOPED_TRACE(testing::Message() << "picture " << width << "x" << height << ", window " << w);
    EXPECT_GE(w.x, area.x);
    EXPECT_GE(w.y, area.y);
    EXPECT_LE(w.x + w.width, area.x + area.width);
    EXPECT_LE(w.y + w.height, area.y + area.height);
    if (width <= area.width && height <= area.height) {
        EXPECT_EQ(w.width, width);
        EXPECT_EQ(w.height, height);
        EXPECT_EQ(w.x - area.x, (area.width - width) / 2);
        EXPECT_EQ(w.y - area.y, (area.height - height) / 2);
    } else {
        EXPECT_EQ(w.x, area.x);
        EXPECT_EQ(w.y, area.y);
        // As large as the area allows with the dialog's proportions, to a pixel.
        const double scale =
            std::min(static_cast<double>(area.width) / width, static_cast<double>(area.height) / height);
        EXPECT_NEAR(w.width, width * scale, 1.0);
        EXPECT_NEAR(w.height, height * scale, 1.0);
    }
}

class SheetWindowTest : public testing_support::SandboxTest {
protected:
    // The display libraries SDL's offscreen driver loads for each window keep blocks to the end of
    // the process and are unloaded before the leak check could name them, so the check passes over
    // what this suite allocates; the same sheets run headless, leak-checked, in the sheet tests.
    static void SetUpTestSuite()
    {
#ifdef SHEET_WINDOW_TEST_LEAK_CHECK
        __lsan_disable();
#endif
    }
    static void TearDownTestSuite()
    {
#ifdef SHEET_WINDOW_TEST_LEAK_CHECK
        __lsan_enable();
#endif
    }

    void SetUp() override
    {
        SandboxTest::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        options_.model = "8840P";
        std::string error;
        ASSERT_TRUE(qelprint::EnsurePrinter(options_, testing_support::DriverDirectory(), error)) << error;
    }
    void TearDown() override
    {
        SandboxTest::TearDown();
        qelprint::FreeModelData();
    }

    // Opens the printing preferences in `window`, shows Basics, opens the default paper setting
    // dialog from it, made taller than the sheet (as a dialog that reaches past the sheet), cancels
    // that and then the sheet; what the window showed at each step.
    std::vector<Shown> Play(qelprint::SheetWindow& window)
    {
        std::vector<Shown> shown;
        int step = 0;
        qelprint::SheetRun run;
        run.present = [&](HWND dialog) {
            if (step == 2 && !shown.empty()) {
                RECT frame{};
                GetWindowRect(dialog, &frame);
                SetWindowPos(dialog, nullptr, 0, 0, Width(frame), Height(shown[0].box) + 60,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            window.Present(dialog);
            RECT r{};
            GetWindowRect(dialog, &r);
            shown.push_back({dialog, r, window.Rectangle()});
            switch (step++) {
            case 0: SendMessageW(dialog, PSM_SETCURSEL, kBasicsPage, 0); break;
            case 1: {
                HWND page = reinterpret_cast<HWND>(SendMessageW(dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
                if (HWND button = page ? GetDlgItem(page, kDefaultPaperTypeButton) : nullptr)
                    platform::ClickWindow(button, 4, 4);
                break;
            }
            case 2: SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); break;
            default: SendMessageW(dialog, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); break;
            }
        };
        qelprint::SheetOutcome outcome;
        std::string error;
        EXPECT_TRUE(qelprint::RunSheet(options_, run, outcome, error)) << error;
        EXPECT_FALSE(outcome.accepted);
        return shown;
    }

    qelprint::JobOptions options_;
};

TEST_F(SheetWindowTest, OpensOnTheUsableAreaOfDisplaysOfThreeSizes)
{
    struct Display {
        const char* name;
        std::optional<ScreenRect> area;  // none: the offscreen driver's own display, as SDL reports it
        bool bothFit;                    // the sheet with the paper dialog over it fits the area
    } displays[] = {
        {"the video driver's own display", std::nullopt, true},
        // The sheet fits; with the taller paper dialog over it, it does not.
        {"1280 x 720 with a panel of 48 at the top", ScreenRect{0, 48, 1280, 672}, false},
        // Neither fits; the display lies right of another.
        {"800 x 600 right of a first display", ScreenRect{1920, 0, 800, 600}, false},
    };
    for (const Display& display : displays) {
        SCOPED_TRACE(display.name);
        qelprint::SheetWindow::UsableArea usable;
        if (display.area)
            usable = [&display](int, ScreenRect& area) {
                area = *display.area;
                return true;
            };
        qelprint::SheetWindow window(usable);
        std::string error;
        ASSERT_TRUE(window.Open(error)) << error;
        ScreenRect area = display.area.value_or(ScreenRect{});
        if (!display.area) {
            SDL_Rect bounds{};
            ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &bounds), 0) << SDL_GetError();
            area = {bounds.x, bounds.y, bounds.w, bounds.h};
        }
        EXPECT_EQ(window.Rectangle(), ScreenRect{}) << "shown before there is anything to show";

        const std::vector<Shown> shown = Play(window);
        ASSERT_GE(shown.size(), 4u);
        const Shown& sheet = shown[0];
        const Shown& dialog = shown[2];
        ASSERT_NE(dialog.dialog, sheet.dialog) << "the paper dialog did not open";
        ASSERT_TRUE(Height(dialog.box) > Height(sheet.box) && Width(dialog.box) < Width(sheet.box))
            << "this table expects the paper dialog narrower than the sheet and made taller";
        {
            SCOPED_TRACE("the sheet");
            ExpectPlaced(Width(sheet.box), Height(sheet.box), sheet.window, area);
        }
        {
            // The dialog is shown over the sheet: the picture holds the two whole.
            SCOPED_TRACE("the dialog its page opened, over the sheet");
            RECT both{};
            UnionRect(&both, &sheet.box, &dialog.box);
            const bool fits = Width(both) <= area.width && Height(both) <= area.height;
            ASSERT_EQ(fits, display.bothFit) << "the table's displays no longer test what they say";
            if (fits) {
                // The sheet stays where it was, the window grown by what the dialog adds, moved
                // back into the area by as little as needed.
                const ScreenRect& w = dialog.window;
                EXPECT_EQ(w.width, Width(both));
                EXPECT_EQ(w.height, Height(both));
                EXPECT_EQ(w.x, std::clamp<int>(sheet.window.x + both.left - sheet.box.left, area.x,
                                               area.x + area.width - Width(both)));
                EXPECT_EQ(w.y, std::clamp<int>(sheet.window.y + both.top - sheet.box.top, area.y,
                                               area.y + area.height - Height(both)));
            } else {
                ExpectPlaced(Width(both), Height(both), dialog.window, area);
            }
        }
        // Back to the sheet once the dialog closed: where it was, as large as it was.
        EXPECT_EQ(shown[3].dialog, sheet.dialog);
        EXPECT_EQ(shown[3].window, sheet.window);
    }
}

// A dialog a page opens stands centred over the sheet, as a message box does, and the window that
// shows it over the sheet stays the sheet's size when the dialog lies within the sheet: Edit Easy
// Set (its button) and the custom size dialog (the last paper of Original Document Size, chosen
// with End in the closed list).
TEST_F(SheetWindowTest, ADialogAPageOpensStandsCentredOverTheSheet)
{
    constexpr int kEasySetEdit = 1134, kPaperSize = 1000;
    const struct {
        const char* name;
        std::function<void(HWND page)> open;
    } cases[] = {
        {"Edit Easy Set", [](HWND page) { platform::ClickWindow(GetDlgItem(page, kEasySetEdit), 4, 4); }},
        {"custom size",
         [](HWND page) {
             SetFocus(GetDlgItem(page, kPaperSize));
             platform::PostKeyPress(nullptr, VK_END);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qelprint::SheetWindow window;
        std::string error;
        ASSERT_TRUE(window.Open(error)) << error;
        HWND sheet = nullptr, dialog = nullptr;
        RECT sheetBox{}, dialogBox{};
        ScreenRect sheetWindow, dialogWindow;
        int step = 0;
        qelprint::SheetRun run;
        run.present = [&](HWND shown) {
            window.Present(shown);
            if (!sheet) sheet = shown;
            if (shown != sheet) {
                dialog = shown;
                GetWindowRect(dialog, &dialogBox);
                dialogWindow = window.Rectangle();
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return;
            }
            switch (step++) {
            case 0: SendMessageW(sheet, PSM_SETCURSEL, kBasicsPage, 0); break;
            case 1:
                GetWindowRect(sheet, &sheetBox);
                sheetWindow = window.Rectangle();
                c.open(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)));
                break;
            default: SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); break;
            }
        };
        qelprint::SheetOutcome outcome;
        ASSERT_TRUE(qelprint::RunSheet(options_, run, outcome, error)) << error;
        ASSERT_NE(dialog, nullptr) << "no dialog opened";
        ASSERT_TRUE(Width(dialogBox) <= Width(sheetBox) && Height(dialogBox) <= Height(sheetBox))
            << "this test expects the dialog smaller than the sheet";
        // Centred to a pixel (an odd difference in size leaves one over).
        EXPECT_LE(std::abs((dialogBox.left - sheetBox.left) - (sheetBox.right - dialogBox.right)), 1);
        EXPECT_LE(std::abs((dialogBox.top - sheetBox.top) - (sheetBox.bottom - dialogBox.bottom)), 1);
        EXPECT_EQ(dialogWindow, sheetWindow) << "the window showed the dialog over the sheet, at the sheet's size";
    }
}

// Where a window lies in the sheet's picture (which includes the sheet's frame): its middle, or
// a point `fromRight` pixels left of its right edge.
SDL_Point PicturePoint(HWND sheet, HWND window, int fromRight = -1)
{
    RECT frame{}, box{};
    GetWindowRect(sheet, &frame);
    GetWindowRect(window, &box);
    const int x = fromRight < 0 ? (box.left + box.right) / 2 : box.right - fromRight;
    return SDL_Point{x - frame.left, (box.top + box.bottom) / 2 - frame.top};
}

void PushMouse(Uint32 type, SDL_Point at, Uint8 button = SDL_BUTTON_LEFT, Uint8 clicks = 1)
{
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = at.x;
        event.motion.y = at.y;
    } else {
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = clicks;
        event.button.x = at.x;
        event.button.y = at.y;
    }
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// A click of a button (the left one unless told): its press and its release at one point.
void PushClick(SDL_Point at, Uint8 button = SDL_BUTTON_LEFT)
{
    PushMouse(SDL_MOUSEBUTTONDOWN, at, button);
    PushMouse(SDL_MOUSEBUTTONUP, at, button);
}

// A person's mouse in the window: a click on the Basics page's paper size arrow drops the list
// over the sheet, the mouse moves down it and clicks Legal, then OK: the accepted settings, which
// the next job uses, carry Legal.
TEST_F(SheetWindowTest, APaperClickedInTheDroppedListWithTheMouseIsAccepted)
{
    constexpr int kPaperSize = 1000;
    qelprint::SheetWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(error)) << error;
    int step = 0;
    bool dropped = false;
    LRESULT chosen = -1, legal = -2;
    qelprint::SheetRun run;
    run.present = [&](HWND sheet) {
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        HWND combo = page ? GetDlgItem(page, kPaperSize) : nullptr;
        switch (step++) {
        case 0: SendMessageW(sheet, PSM_SETCURSEL, kBasicsPage, 0); break;
        case 1:
            ASSERT_NE(combo, nullptr);
            PushClick(PicturePoint(sheet, combo, 8));
            break;
        case 2: {
            dropped = SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
            COMBOBOXINFO info{};
            info.cbSize = sizeof info;
            SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
            legal = SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Legal"));
            RECT item{}, frame{}, list{};
            SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(legal), reinterpret_cast<LPARAM>(&item));
            MapWindowPoints(info.hwndList, nullptr, reinterpret_cast<POINT*>(&item), 2);
            GetWindowRect(sheet, &frame);
            GetWindowRect(info.hwndList, &list);
            ASSERT_LE(list.bottom, frame.bottom) << "the list lies inside the sheet's picture";
            const SDL_Point at{(item.left + item.right) / 2 - frame.left, (item.top + item.bottom) / 2 - frame.top};
            PushMouse(SDL_MOUSEMOTION, at);
            PushClick(at);
            break;
        }
        case 3:
            chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
            PushClick(PicturePoint(sheet, GetDlgItem(sheet, IDOK)));
            break;
        default: SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); break;
        }
        window.Present(sheet);
    };
    qelprint::SheetOutcome outcome;
    ASSERT_TRUE(qelprint::RunSheet(options_, run, outcome, error)) << error;
    EXPECT_TRUE(dropped) << "the click on the arrow dropped no list";
    EXPECT_EQ(chosen, legal) << "the click on Legal in the list";
    ASSERT_TRUE(outcome.accepted) << "the click on OK";
    std::vector<BYTE> accepted;
    ASSERT_TRUE(qelprint::LoadSheetSettings(options_, accepted));
    constexpr short kLegal = 5;  // DMPAPER_LEGAL
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(accepted.data())->dmPaperSize, kLegal);
}

// A key pressed and let go, as SDL tells it to the window.
void PushKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The text a key types, as SDL tells it apart from the key.
void PushText(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// A person's mouse and keys on the Copies field of Basics in the window: a click right of the
// number puts the caret after it, a double-click selects the number, and Ctrl+A all of it, each to
// be typed over.
TEST_F(SheetWindowTest, AClickADoubleClickAndControlAPlaceTheCaretInAFieldOfTheWindow)
{
    constexpr int kCopies = 1011;
    qelprint::SheetWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(error)) << error;
    int step = 0;
    std::vector<std::u16string> seen;
    qelprint::SheetRun run;
    run.present = [&](HWND sheet) {
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        HWND copies = page ? GetDlgItem(page, kCopies) : nullptr;
        if (step >= 2 && copies) {
            WCHAR text[16] = {};
            GetWindowTextW(copies, text, 16);
            seen.push_back(text);
        }
        switch (step++) {
        case 0: SendMessageW(sheet, PSM_SETCURSEL, kBasicsPage, 0); break;
        case 1:
            ASSERT_NE(copies, nullptr);
            PushClick(PicturePoint(sheet, copies, 3));
            PushText("0");
            break;
        case 2: {
            const SDL_Point at = PicturePoint(sheet, copies, 3);
            PushClick(at);
            PushMouse(SDL_MOUSEBUTTONDOWN, at, SDL_BUTTON_LEFT, 2);
            PushMouse(SDL_MOUSEBUTTONUP, at, SDL_BUTTON_LEFT, 2);
            PushText("7");
            break;
        }
        case 3: {
            PushKey(SDLK_a, KMOD_LCTRL);
            SDL_Event release{};  // Ctrl let go
            release.type = SDL_KEYUP;
            release.key.keysym.sym = SDLK_LCTRL;
            ASSERT_EQ(SDL_PushEvent(&release), 1);
            PushText("3");
            break;
        }
        default: SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); break;
        }
        window.Present(sheet);
    };
    qelprint::SheetOutcome outcome;
    ASSERT_TRUE(qelprint::RunSheet(options_, run, outcome, error)) << error;
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], u"10") << "a click right of 1, then 0";
    EXPECT_EQ(seen[1], u"7") << "a double-click on 10, then 7";
    EXPECT_EQ(seen[2], u"3") << "Ctrl+A on 7, then 3";
}

// A character typed with AltGr (right Alt, as SDL tells it) reaches the field as typed: "Müller"
// in the User Setting dialog's box file name, opened from Basics.
TEST_F(SheetWindowTest, ACharacterTypedWithAltGrReachesTheField)
{
    constexpr int kUserSetting = 1285, kBoxFileName = 1421;
    qelprint::SheetWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(error)) << error;
    int step = 0;
    std::u16string typed;
    qelprint::SheetRun run;
    run.present = [&](HWND shown) {
        HWND field = GetDlgItem(shown, kBoxFileName);
        switch (step++) {
        case 0: SendMessageW(shown, PSM_SETCURSEL, kBasicsPage, 0); break;
        case 1: {
            HWND page = reinterpret_cast<HWND>(SendMessageW(shown, PSM_GETCURRENTPAGEHWND, 0, 0));
            HWND button = GetDlgItem(page, kUserSetting);
            ASSERT_NE(button, nullptr);
            PostMessageW(page, WM_COMMAND, MAKEWPARAM(kUserSetting, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            break;
        }
        case 2: {
            ASSERT_NE(field, nullptr) << "the User Setting dialog is shown";
            // Tab passes the secure-print ID and the password, which take digits alone.
            PushKey(SDLK_TAB);
            PushKey(SDLK_TAB);
            PushText("M");
            SDL_Event press{};
            press.type = SDL_KEYDOWN;
            press.key.keysym.sym = SDLK_RALT;
            press.key.keysym.mod = KMOD_RALT;
            ASSERT_EQ(SDL_PushEvent(&press), 1);
            press.key.keysym.sym = SDLK_y;
            ASSERT_EQ(SDL_PushEvent(&press), 1);
            PushText("\xC3\xBC");
            press.type = SDL_KEYUP;
            ASSERT_EQ(SDL_PushEvent(&press), 1);
            press.key.keysym.sym = SDLK_RALT;
            press.key.keysym.mod = KMOD_NONE;
            ASSERT_EQ(SDL_PushEvent(&press), 1);
            PushText("ller");
            break;
        }
        case 3: {
            WCHAR text[32] = {};
            GetWindowTextW(field, text, 32);
            typed = text;
            SendMessageW(shown, WM_COMMAND, IDCANCEL, 0);
            break;
        }
        default: SendMessageW(shown, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); break;
        }
        window.Present(shown);
    };
    qelprint::SheetOutcome outcome;
    ASSERT_TRUE(qelprint::RunSheet(options_, run, outcome, error)) << error;
    EXPECT_EQ(typed, u"M\u00fcller");
}

// A person's keys in the window reach the sheet through its loop: Alt+N checks My Tab's "Do not
// show again"; then, told in one frame, Ctrl+Tab turns to Basics, Tab goes on to the orientation
// chosen (Easy Set, Edit; Save is greyed), Down chooses Landscape and Enter presses OK: the
// settings accepted, which the next job uses, are landscape.
TEST_F(SheetWindowTest, KeysPressedInTheWindowChooseAndPressOk)
{
    constexpr int kDontShow = 814;
    qelprint::SheetWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(error)) << error;
    int step = 0;
    bool checked = false;
    qelprint::SheetRun run;
    run.present = [&](HWND sheet) {
        switch (step++) {
        case 0: PushKey(SDLK_n, KMOD_LALT); break;
        case 1: {
            HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            for (HWND panel = GetWindow(page, GW_CHILD); panel && !checked; panel = GetWindow(panel, GW_HWNDNEXT))
                checked = GetDlgItem(panel, kDontShow) && IsDlgButtonChecked(panel, kDontShow) == BST_CHECKED;
            PushKey(SDLK_TAB, KMOD_LCTRL);
            for (int i = 0; i < 3; ++i) PushKey(SDLK_TAB);
            PushKey(SDLK_DOWN);
            PushKey(SDLK_RETURN);
            break;
        }
        default: SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); break;
        }
        window.Present(sheet);
    };
    qelprint::SheetOutcome outcome;
    ASSERT_TRUE(qelprint::RunSheet(options_, run, outcome, error)) << error;
    EXPECT_TRUE(checked) << "Alt+N";
    ASSERT_TRUE(outcome.accepted) << "Enter pressed OK";
    EXPECT_EQ(step, 2) << "the keys of one frame did it all";
    std::vector<BYTE> accepted;
    ASSERT_TRUE(qelprint::LoadSheetSettings(options_, accepted));
    constexpr short kLandscape = 2;  // DMORIENT_LANDSCAPE
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(accepted.data())->dmOrientation, kLandscape);
}

// A message box a page raises is shown in the window over the sheet, which stays where it was
// beneath it, and waits for the person: it is answered by a click on its button, told to the
// window as SDL tells a mouse button.
TEST_F(SheetWindowTest, AMessageBoxIsShownOverTheSheetAndAnsweredByAClick)
{
    constexpr int kLayoutPage = 2, kChapter = 1294;
    qelprint::SheetWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(error)) << error;
    int sheetFrames = 0, boxFrames = 0;
    ScreenRect boxWindow, sheetWindow;
    RECT sheetBox{}, boxBox{};
    qelprint::SheetRun run;
    run.present = [&](HWND dialog) {
        if (SendMessageW(dialog, PSM_GETTABCONTROL, 0, 0) == 0) {
            // The box: shown for two frames untouched, clicked on its OK button in the third. The
            // window's picture starts at the sheet's top-left corner, the box lying inside it.
            GetWindowRect(dialog, &boxBox);
            RECT ok{};
            GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
            if (++boxFrames == 3)
                PushClick(SDL_Point{(ok.left + ok.right) / 2 - sheetBox.left, (ok.top + ok.bottom) / 2 - sheetBox.top});
            else if (boxFrames > 20)  // the click missed: nobody else answers
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            window.Present(dialog);
            boxWindow = window.Rectangle();
            return;
        }
        window.Present(dialog);
        HWND page = reinterpret_cast<HWND>(SendMessageW(dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
        switch (sheetFrames++) {
        case 0: SendMessageW(dialog, PSM_SETCURSEL, kLayoutPage, 0); break;
        case 1:
            GetWindowRect(dialog, &sheetBox);
            sheetWindow = window.Rectangle();
            platform::ClickWindow(GetDlgItem(page, kChapter), 4, 4);
            break;
        case 2: SendMessageW(dialog, PSM_SETCURSEL, kLayoutPage + 1, 0); break;  // the empty chapter list
        default: SendMessageW(dialog, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); break;
        }
    };
    platform::TakeMessageBoxes();
    qelprint::SheetOutcome outcome;
    ASSERT_TRUE(qelprint::RunSheet(options_, run, outcome, error)) << error;
    const std::vector<platform::MessageBoxRecord> boxes = platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].answer, IDOK);
    EXPECT_EQ(boxFrames, 3) << "the box waited for the click, and the click answered it";
    ASSERT_TRUE(boxBox.left >= sheetBox.left && boxBox.top >= sheetBox.top && boxBox.right <= sheetBox.right &&
                boxBox.bottom <= sheetBox.bottom)
        << "this test expects the box over the sheet, inside it";
    EXPECT_EQ(boxWindow, sheetWindow) << "the window showed the box over the sheet, the sheet where it was";
}

// The shown popup menus over `sheet`, the first one opened first.
std::vector<HWND> MenusOver(HWND sheet)
{
    std::vector<HWND> menus;
    for (HWND popup : platform::PopupsOver(sheet)) {
        WCHAR name[16] = {};
        GetClassNameW(popup, name, 16);
        if (std::u16string_view(name) == u"#32768") menus.push_back(popup);
    }
    return menus;
}

// The middle of item `position` of a shown menu, in the picture of the sheet.
SDL_Point MenuItemPoint(HWND sheet, HMENU menu, int position)
{
    RECT item{}, frame{};
    EXPECT_TRUE(GetMenuItemRect(nullptr, menu, static_cast<UINT>(position), &item));
    GetWindowRect(sheet, &frame);
    return SDL_Point{(item.left + item.right) / 2 - frame.left, (item.top + item.bottom) / 2 - frame.top};
}

// My Tab's group of a control of its panel, edited in the window: a right click on the control
// opens the page's menu over the sheet, the mouse opens its My Tab sub-menu and a click on
// "Remove from My Tab" (command 906) chooses it; the panel no longer shows the control. Each
// step waits for what the one before brought up: events pushed while the window handles a
// press (the menu's loop runs inside it) reach it at its next frame.
TEST_F(SheetWindowTest, MyTabsRightClickMenuOpensInTheWindowAndAClickChoosesAnItem)
{
    constexpr UINT kRemove = 906;
    constexpr int kFramesAStep = 20;  // the most a step waits for its menu
    qelprint::SheetWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(error)) << error;
    enum class Step { RightClick, OpenSub, Choose, Look, Done } step = Step::RightClick;
    int waited = 0;
    int removed = -1;  // the control id right-clicked
    bool stillShown = true;
    std::string failed;
    qelprint::SheetRun run;
    run.present = [&](HWND sheet) {
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        const std::vector<HWND> menus = MenusOver(sheet);
        if (step != Step::Done && ++waited > kFramesAStep) {
            failed = "step " + std::to_string(static_cast<int>(step)) + " waited in vain";
            step = Step::Done;
        }
        switch (step) {
        case Step::RightClick: {
            // The first shown combo box of the panel, right-clicked in the picture.
            HWND target = nullptr;
            for (HWND panel = GetWindow(page, GW_CHILD); panel && !target; panel = GetWindow(panel, GW_HWNDNEXT))
                for (HWND control = GetWindow(panel, GW_CHILD); control && !target;
                     control = GetWindow(control, GW_HWNDNEXT)) {
                    WCHAR name[16] = {};
                    GetClassNameW(control, name, 16);
                    if (IsWindowVisible(control) && IsWindowEnabled(control) &&
                        std::u16string_view(name) == u"ComboBox")
                        target = control;
                }
            if (!target) break;
            removed = GetDlgCtrlID(target);
            PushClick(PicturePoint(sheet, target), SDL_BUTTON_RIGHT);
            step = Step::OpenSub, waited = 0;
            break;
        }
        case Step::OpenSub: {
            if (menus.size() != 1) break;
            const auto menu = reinterpret_cast<HMENU>(SendMessageW(menus[0], MN_GETHMENU, 0, 0));
            int sub = 0;
            while (sub < GetMenuItemCount(menu) && !GetSubMenu(menu, sub)) ++sub;
            if (sub == GetMenuItemCount(menu)) break;
            PushMouse(SDL_MOUSEMOTION, MenuItemPoint(sheet, menu, sub));
            step = Step::Choose, waited = 0;
            break;
        }
        case Step::Choose: {
            if (menus.size() != 2) break;
            const auto menu = reinterpret_cast<HMENU>(SendMessageW(menus[1], MN_GETHMENU, 0, 0));
            int item = 0;
            while (item < GetMenuItemCount(menu) && GetMenuItemID(menu, item) != kRemove) ++item;
            if (item == GetMenuItemCount(menu)) break;
            const SDL_Point at = MenuItemPoint(sheet, menu, item);
            PushMouse(SDL_MOUSEMOTION, at);
            PushClick(at);
            step = Step::Look, waited = 0;
            break;
        }
        case Step::Look:
            if (!menus.empty()) break;
            stillShown = false;
            for (HWND panel = GetWindow(page, GW_CHILD); panel; panel = GetWindow(panel, GW_HWNDNEXT))
                if (HWND control = GetDlgItem(panel, removed); control && IsWindowVisible(control)) stillShown = true;
            step = Step::Done;
            break;
        case Step::Done:
            // The sheet cancelled; a menu left open by a step that failed is dismissed first.
            if (!menus.empty()) PushClick(SDL_Point{1, 1});
            else SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            break;
        }
        window.Present(sheet);
    };
    platform::TakeMenuShowings();
    qelprint::SheetOutcome outcome;
    ASSERT_TRUE(qelprint::RunSheet(options_, run, outcome, error)) << error;
    ASSERT_EQ(failed, "") << "(steps: right click, sub-menu, choice, look)";
    const std::vector<platform::MenuShowing> menus = platform::TakeMenuShowings();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].chosen, kRemove) << "the click on the item chose it";
    EXPECT_FALSE(stillShown) << "My Tab still shows the control removed from it";
}

}  // namespace
