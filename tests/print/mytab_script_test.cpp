// My Tab on the real printing preferences of every model, played as a person's mouse would: its
// copied controls carry My Tab's own procedure and, where a rule greys a setting, the tooltip of
// its stop icon; both keep working together whatever is clicked or chosen on the panel.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "devmode_block.h"
#include "print_sheets.h"
#include "sheet_script_fixture.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/prsht.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using sheet_test::PanelControl;
using sheet_test::SheetScriptTest;

constexpr const char* kModels[] = {"8840", "8840P", "8471", "8471P"};
constexpr int kCollate = 1014;
constexpr int kLandscape = 1023;
constexpr int kStaple = 1026;
constexpr int kStapleStopIcon = 2197;
constexpr int kPanelScrollBar = 836;
constexpr short kEnvelopeC5 = 28;  // DMPAPER_ENV_C5

class MyTabScriptTest : public SheetScriptTest {
protected:
    // Opens the preferences for `options`, turns to My Tab and, at every idle of the sheet's modal
    // loop, lets `act` play a step on it until it answers false; then presses OK. A dialog or
    // message box a step opens is closed as a person would close it. False when the sheet did not
    // come back accepted.
    bool RunOnMyTab(const qelprint::JobOptions& options, const std::function<bool(HWND sheet, HWND page)>& act,
                    std::vector<BYTE>& accepted)
    {
        std::string error;
        EXPECT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
        qelprint::SheetRun run;
        HWND sheet = nullptr;
        std::vector<HWND> closing;  // the dialogs over the sheet told to close, as often as told
        int line = 0;
        run.present = [&](HWND dialog) {
            ++line;
            if (!sheet) {
                sheet = dialog;
                SendMessageW(sheet, PSM_SETCURSEL, 0, 0);
                return;
            }
            if (dialog != sheet) {
                // A message box takes its default button; a dialog its OK, or Cancel when it is
                // still open after that (its OK refused the values it holds).
                const bool refused = std::count(closing.begin(), closing.end(), dialog) > 0;
                closing.push_back(dialog);
                if (!GetDlgItem(dialog, IDCANCEL)) qelprint::PlaySheetStep(dialog, {"key", {"enter"}, line});
                else qelprint::PlaySheetStep(dialog, {refused ? "cancel" : "ok", {}, line});
                return;
            }
            HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            if (!act(sheet, page)) qelprint::PlaySheetStep(sheet, {"ok", {}, line});
        };
        qelprint::SheetOutcome outcome;
        if (!qelprint::RunSheet(options, run, outcome, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        return outcome.accepted && qelprint::LoadSheetSettings(options, accepted);
    }
};

// With an envelope the rules grey Staple on My Tab and its stop icon carries a tooltip. On every
// model, clicks on My Tab's Collate and Landscape take effect, and the stop icon's tip still shows
// its reason when the mouse rests on it afterwards.
TEST_F(MyTabScriptTest, ClicksOnMyTabAndTheTipOfARuleWorkTogetherOnEveryModel)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        qelprint::JobOptions options = Options(model);
        options.paper = "EnvelopeC5";
        const std::vector<qelprint::SheetStep> steps = {
            {"click", {std::to_string(kCollate)}, 1},
            {"click", {std::to_string(kLandscape)}, 2},
            // Twice a page down the panel, so that the Staple group shows.
            {"click", {std::to_string(kPanelScrollBar)}, 3},
            {"click", {std::to_string(kPanelScrollBar)}, 4},
        };
        size_t next = 0;
        std::u16string tip;
        bool stapleGreyed = false;
        std::vector<BYTE> accepted;
        const bool ok = RunOnMyTab(
            options,
            [&](HWND sheet, HWND page) {
                if (next < steps.size()) {
                    qelprint::PlaySheetStep(sheet, steps[next++]);
                    return true;
                }
                HWND staple = PanelControl(page, kStaple);
                stapleGreyed = staple && !IsWindowEnabled(staple);
                SYSTEMTIME now{};
                GetSystemTime(&now);
                platform::SetFixedClock(now, GetTickCount64());  // the tip's delay passes when asked
                qelprint::PlaySheetStep(sheet, {"hover", {std::to_string(kStapleStopIcon)}, 5});
                for (HWND popup : platform::PopupsOver(sheet)) {
                    WCHAR text[512] = {};
                    GetWindowTextW(popup, text, 512);
                    if (IsWindowVisible(popup)) tip = text;
                }
                platform::SetRealClock();
                return false;
            },
            accepted);
        ASSERT_TRUE(ok) << "the sheet came back accepted";
        EXPECT_TRUE(stapleGreyed) << "the rules grey Staple for an envelope";
        EXPECT_NE(tip.find(u"Stapling is not available for this media or paper size."), std::u16string::npos)
            << "the stop icon's tip: " << wstr::ToUtf8(tip);
        const auto* devmode = reinterpret_cast<const DEVMODEW*>(accepted.data());
        EXPECT_EQ(devmode->dmPaperSize, kEnvelopeC5);
        EXPECT_EQ(Oem(accepted).bCollate, 1) << "Collate clicked on";
        EXPECT_EQ(Oem(accepted).nOrientation, 2) << "landscape";
    }
}

// Every check box and radio button of My Tab's panel clicked, and every item of each of its lists
// chosen, one after another on one sheet, with an envelope and with A4: the sheet stays and OK
// keeps its settings.
TEST_F(MyTabScriptTest, EveryClickAndItemOfMyTabKeepsTheSheet)
{
    for (const char* model : kModels)
        for (const char* paper : {"EnvelopeC5", "A4"}) {
            SCOPED_TRACE(std::string(model) + " " + paper);
            qelprint::JobOptions options = Options(model);
            options.paper = paper;
            std::vector<qelprint::SheetStep> steps;
            bool listed = false;
            size_t next = 0;
            std::vector<BYTE> accepted;
            const bool ok = RunOnMyTab(
                options,
                [&](HWND sheet, HWND page) {
                    if (!listed) {
                        listed = true;
                        HWND panel = GetParent(PanelControl(page, kCollate));
                        for (HWND control = GetWindow(panel, GW_CHILD); control;
                             control = GetWindow(control, GW_HWNDNEXT)) {
                            if (!IsWindowVisible(control) || !IsWindowEnabled(control)) continue;
                            const std::string id = std::to_string(GetDlgCtrlID(control));
                            WCHAR name[32] = {};
                            GetClassNameW(control, name, 32);
                            const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
                            if (wstr::View(name) == u"ComboBox") {
                                const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
                                for (LRESULT item = 0; item < count; ++item)
                                    steps.push_back({"select", {id, std::to_string(item)}, 0});
                            } else if (wstr::View(name) == u"Button" &&
                                       (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_AUTORADIOBUTTON ||
                                        type == BS_RADIOBUTTON)) {
                                steps.push_back({"click", {id}, 0});
                            }
                        }
                        EXPECT_GT(steps.size(), 20u) << "My Tab's controls were found";
                    }
                    if (next >= steps.size()) return false;
                    qelprint::SheetStep step = steps[next++];
                    step.line = static_cast<int>(next);
                    qelprint::PlaySheetStep(sheet, step);
                    return true;
                },
                accepted);
            EXPECT_TRUE(ok);
            EXPECT_EQ(next, steps.size()) << "every step was played on the sheet";
        }
}

// A right click on a control of a document page offers the My Tab menu for the control's group
// where the page has its place among My Tab's pages (Layout, Finishing, Stamp/Composition,
// Other); "Add to My Tab (Left Column)" chosen from it, My Tab shows the control the next time
// the sheet opens. The Basics and Quality pages register no controls with My Tab and offer no
// such menu.
TEST_F(MyTabScriptTest, APagesRightClickMenuAddsTheControlsGroupToMyTab)
{
    constexpr UINT kAddLeft = 902;
    const struct {
        const char* page;  // the page's tab, 1 for the first
        int control;
        bool offered;
    } cases[] = {
        {"3", 1286, true},   // Layout: Print Type
        {"4", 1781, true},   // Finishing: Center Erase
        {"6", 1208, true},   // Watermarks/Forms: Watermark
        {"8", 1218, true},   // Other: Email Notification
        {"2", 1020, false},  // Basics: Portrait
        {"7", 1300, false},  // Quality: Image Compression
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        platform::TakeMenuShowings();
        qelprint::SheetOutcome outcome;
        std::vector<BYTE> accepted;
        ASSERT_TRUE(Play(std::string("page ") + c.page + "\nrclick " + std::to_string(c.control) +
                             "\nmenu My Tab\nmenu Add to My Tab (Left Column)\nok\n",
                         outcome, accepted));
        int offers = 0, chosen = 0;
        for (const platform::MenuShowing& shown : platform::TakeMenuShowings())
            if (std::count(shown.ids.begin(), shown.ids.end(), kAddLeft)) {
                ++offers;
                chosen += shown.chosen == kAddLeft;
            }
        EXPECT_EQ(offers, c.offered ? 1 : 0) << "the My Tab menu offered";
        EXPECT_EQ(chosen, c.offered ? 1 : 0) << "Add to My Tab (Left Column) chosen";
    }
    LookAt(0, [&](HWND, HWND page) {
        for (const auto& c : cases) {
            if (c.offered) {
                EXPECT_NE(PanelControl(page, c.control), nullptr) << c.control << " shows on My Tab";
            }
        }
    });
}

// The wheel scrolls My Tab's panel where no control under the mouse takes it: over the panel's
// scroll bar, over a radio button or a check box of the panel, or over the panel between its
// controls, a notch down moves it 30 pixels. A combo box under the mouse takes the wheel for its
// own selection and the panel stays.
TEST_F(MyTabScriptTest, TheWheelScrollsThePanelWhereNoControlUnderTheMouseTakesIt)
{
    constexpr int kPaperSize = 1000;
    constexpr int kPanelGap = 0;  // a point of the panel that no control covers
    const struct {
        int control;
        LONG scrolled;
    } cases[] = {{kPanelScrollBar, 30}, {kLandscape, 30}, {kCollate, 30}, {kPanelGap, 30}, {kPaperSize, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        LONG position = -1, moved = -1;
        bool played = false;
        std::vector<BYTE> accepted;
        const bool ok = RunOnMyTab(
            Options(),
            [&](HWND sheet, HWND page) {
                if (played) return false;
                played = true;
                HWND marker = PanelControl(page, kLandscape);
                HWND panel = GetParent(marker);
                RECT before{};
                GetWindowRect(marker, &before);
                if (c.control == kPanelGap) {
                    // The panel's left margin, beside its groups, half way down.
                    RECT frame{};
                    GetWindowRect(panel, &frame);
                    POINT point{frame.left + 4, (frame.top + frame.bottom) / 2};
                    POINT at = point;  // the target's client coordinates once it is found
                    HWND target = platform::MouseTarget(sheet, at);
                    EXPECT_EQ(target, panel) << "the mouse rests on the panel itself";
                    SetCursorPos(point.x, point.y);
                    platform::TurnWheel(target, -1);
                } else {
                    testing::internal::CaptureStderr();
                    qelprint::PlaySheetStep(sheet, {"wheel", {std::to_string(c.control), "1"}, 1});
                    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the wheel reached the control";
                }
                position = static_cast<LONG>(SendDlgItemMessageW(page, kPanelScrollBar, SBM_GETPOS, 0, 0));
                RECT after{};
                GetWindowRect(marker, &after);
                moved = before.top - after.top;
                return false;
            },
            accepted);
        EXPECT_TRUE(ok);
        EXPECT_EQ(position, c.scrolled) << "the scroll bar's position";
        EXPECT_EQ(moved, c.scrolled) << "the panel's controls moved up";
    }
}

// The Edit / Add button of My Tab's copied Watermark group opens the watermark dialog over the
// panel, where the Layout and Finishing pages have subclassed their copied Print Type (1286) and
// Output Tray (1179) combos for the tip of an item wider than the list; the dialog begins its own
// subclassing and ends it when it closes. On every model, with the dialog closed by OK or by
// Cancel, both combos keep their items and take a choice afterwards, the sheet lets the person
// leave My Tab, and OK keeps the choices.
TEST_F(MyTabScriptTest, CopiedCombosKeepWorkingAfterTheWatermarkDialog)
{
    constexpr int kPrintType = 1286, kOutputTray = 1179, kWatermark = 1208, kWatermarkEdit = 1255;
    constexpr LONG kDuplex = 2;  // the second Print Type item: "Duplex", value 2
    for (const char* model : kModels) {
        qelprint::SheetOutcome added;
        std::vector<BYTE> settings;
        ASSERT_TRUE(Play("page 6\nrclick 1208\nmenu My Tab\nmenu Add to My Tab (Left Column)\n"
                         "page 3\nrclick 1286\nmenu My Tab\nmenu Add to My Tab (Right Column)\n"
                         "page 4\nrclick 1179\nmenu My Tab\nmenu Add to My Tab (Right Column)\nok\n",
                         added, settings, false, model));
        ASSERT_TRUE(added.accepted && added.myTabStored) << model << ": My Tab takes the three groups";
        for (const char* close : {"ok", "cancel"}) {
            SCOPED_TRACE(std::string(model) + ", the dialog closed with " + close);
            std::vector<std::string> told;
            int stage = 0;
            int dialogs = 0;
            LRESULT items[2] = {-1, -1};
            LONG chosenTray = -1;
            int pageAfter = -1;
            HWND sheet = nullptr;
            qelprint::SheetRun run;
            run.present = [&](HWND dialog) {
                if (!sheet) sheet = dialog;
                if (dialog != sheet) {
                    // The watermark dialog: closed as the case says.
                    ++dialogs;
                    qelprint::PlaySheetStep(dialog, {close, {}, 0});
                    return;
                }
                HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                switch (stage++) {
                case 0: SendMessageW(sheet, PSM_SETCURSEL, 0, 0); return;
                case 1:
                    qelprint::PlaySheetStep(sheet, {"wheel", {std::to_string(kPanelScrollBar), "50"}, 1});
                    if (IsDlgButtonChecked(GetParent(PanelControl(page, kWatermark)), kWatermark) != BST_CHECKED)
                        qelprint::PlaySheetStep(sheet, {"click", {std::to_string(kWatermark)}, 2});
                    return;
                case 2: qelprint::PlaySheetStep(sheet, {"click", {std::to_string(kWatermarkEdit)}, 3}); return;
                case 3: {
                    HWND printType = PanelControl(page, kPrintType), tray = PanelControl(page, kOutputTray);
                    items[0] = printType ? SendMessageW(printType, CB_GETCOUNT, 0, 0) : -1;
                    items[1] = tray ? SendMessageW(tray, CB_GETCOUNT, 0, 0) : -1;
                    testing::internal::CaptureStderr();
                    qelprint::PlaySheetStep(sheet, {"select", {std::to_string(kPrintType), "1"}, 4});
                    qelprint::PlaySheetStep(sheet, {"select", {std::to_string(kOutputTray), "1"}, 5});
                    told.push_back(testing::internal::GetCapturedStderr());
                    const LRESULT data = tray ? SendMessageW(tray, CB_GETITEMDATA, 1, 0) : CB_ERR;
                    if (data != CB_ERR && data) chosenTray = reinterpret_cast<const OptionListItem*>(data)->id;
                    qelprint::PlaySheetStep(sheet, {"page", {"2"}, 6});
                    return;
                }
                case 4:
                    pageAfter = static_cast<int>(
                        SendMessageW(sheet, PSM_HWNDTOINDEX, SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), 0));
                    qelprint::PlaySheetStep(sheet, {"ok", {}, 7});
                    return;
                default: SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); return;
                }
            };
            const qelprint::JobOptions options = Options(model);
            qelprint::SheetOutcome outcome;
            std::string error;
            ASSERT_TRUE(qelprint::RunSheet(options, run, outcome, error)) << error;
            EXPECT_EQ(dialogs, 1) << "the watermark dialog opened once";
            EXPECT_GT(items[0], 1) << "Print Type keeps its items";
            EXPECT_GT(items[1], 1) << "Output Tray keeps its items";
            EXPECT_EQ(told, std::vector<std::string>{""}) << "both choices reached their combos";
            EXPECT_EQ(pageAfter, 1) << "the sheet let the person leave My Tab for Basics";
            std::vector<BYTE> accepted;
            ASSERT_TRUE(outcome.accepted && qelprint::LoadSheetSettings(options, accepted)) << "OK ended the sheet";
            EXPECT_EQ(Oem(accepted).nDuplex, kDuplex);
            EXPECT_EQ(Oem(accepted).nOutBin, chosenTray);
        }
    }
}

}  // namespace
