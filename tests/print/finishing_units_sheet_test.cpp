// The Finishing page tells a person which unit a setting needs and which settings go together: the
// stop icons beside centre staple and fold, trim, the output tray and perfect binding stand where
// a unit is missing or another setting takes the place, greyed settings beside them, and the mouse
// resting on an icon shows its reason.
#include <string>
#include <vector>

#include "print_sheets.h"
#include "render_fixture.h"
#include "sheet_script_fixture.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace finishing_units_sheet_test {
namespace {

using sheet_test::SheetScriptTest;

constexpr int kFinishingPage = 3;
constexpr int kStaple = 1026, kPunch = 1029, kFold = 1037, kCenterStaple = 1780, kTrim = 1044, kPerfectBinding = 2304;
constexpr int kStapleIcon = 2197, kPunchIcon = 2198, kFoldIcon = 2199, kCenterStapleIcon = 2200, kTrimIcon = 2202,
              kOutputTrayIcon = 2204, kPerfectBindingIcon = 2303;

// The tip shown when the mouse rests on control `id` of the sheet's page; empty when none shows.
std::u16string TipOf(HWND sheet, int id)
{
    // The mouse leaves the last icon first, so that its tip goes.
    RECT face{};
    GetClientRect(sheet, &face);
    platform::MoveMouse(sheet, 4, face.bottom - 4);
    Sleep(150);  // on the fixed clock: moves it on at once
    platform::RunUntilIdle();
    qelprint::PlaySheetStep(sheet, {"hover", {std::to_string(id)}, 1});
    if (!platform::TooltipShowing()) return {};
    HWND tip = nullptr;
    for (HWND popup : platform::PopupsOver(sheet)) tip = popup;
    WCHAR text[1024] = {};
    if (tip) GetWindowTextW(tip, text, 1024);
    return text;
}

struct Icon {
    int icon;
    int control;  // greyed beside it; 0: the control stays enabled
    std::vector<std::u16string> reasons;
};

class FinishingUnitsSheetTest : public SheetScriptTest {
protected:
    // Opens the Finishing page of `options` and checks each icon: shown, its control greyed, its tip
    // naming every reason.
    void Check(const qelprint::JobOptions& options, const std::vector<Icon>& icons)
    {
        LookAt(
            kFinishingPage,
            [&](HWND sheet, HWND page) {
                SYSTEMTIME now{};
                GetSystemTime(&now);
                platform::SetFixedClock(now, GetTickCount64());  // the tooltips' delays pass when asked
                for (const Icon& icon : icons) {
                    SCOPED_TRACE(icon.icon);
                    HWND window = GetDlgItem(page, icon.icon);
                    ASSERT_NE(window, nullptr);
                    EXPECT_TRUE(IsWindowVisible(window) && IsWindowEnabled(window)) << "the stop icon stands";
                    if (icon.control) {
                        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, icon.control)));
                    }
                    const std::u16string tip = TipOf(sheet, icon.icon);
                    for (const std::u16string& reason : icon.reasons)
                        EXPECT_NE(tip.find(reason), std::u16string::npos)
                            << wstr::ToUtf8(reason) << " in: " << wstr::ToUtf8(tip);
                }
                platform::SetRealClock();
            },
            options);
    }
};

// A new norvik 8840 has neither saddle stitcher, stacker nor perfect binder: centre staple and
// fold and trim are greyed, the output tray's icon names each tray whose unit is missing, and
// perfect binding is no setting of this model.
TEST_F(FinishingUnitsSheetTest, MissingUnitsAreNamedBesideTheirSettings)
{
    Check(Options("8840"),
          {{kCenterStapleIcon, kCenterStaple, {u"Centre staple and fold needs the saddle stitcher"}},
           {kTrimIcon, kTrim, {u"Trimming needs the saddle stitcher"}},
           {kOutputTrayIcon,
            0,
            {u"The stacker trays need the large capacity stacker", u"The second stacker tray needs two",
             u"The booklet tray needs the saddle stitcher", u"The perfect binder tray needs the perfect binder"}},
           {kPerfectBindingIcon, kPerfectBinding, {u"The norvik 8840 and 8471 take no perfect binder"}}});
}

// Perfect binding on a norvik 8840P greys stapling, punching and folding, each icon saying why.
TEST_F(FinishingUnitsSheetTest, PerfectBindingGreysWhatItCannotGoWith)
{
    qelprint::JobOptions options = Options("8840P");
    options.settings = {{"bPerfectBinding", "1"}};
    Check(options, {{kStapleIcon, kStaple, {u"Stapling cannot be used with perfect binding."}},
                    {kPunchIcon, kPunch, {u"Hole punching cannot be used with perfect binding."}},
                    {kFoldIcon, kFold, {u"Folding cannot be used with perfect binding."}}});
}

}  // namespace
}  // namespace finishing_units_sheet_test
