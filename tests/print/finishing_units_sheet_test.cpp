// The Finishing page tells a person which unit a setting needs and which settings go together: the
// stop icons beside centre staple and fold, trim, the output tray and perfect binding stand where
// a unit is missing or another setting takes the place, greyed settings beside them, and the mouse
// resting on an icon shows its reason.
#include <sstream>
#include <string>
#include <vector>

#include "print_sheets.h"
#include "render_fixture.h"
#include "sheet_script_fixture.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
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

// The Per Page Setting dialog of a new norvik 8840 (the finisher and no other unit) takes the
// trays, staples and punching the printer has for an entry, and refuses the others with the
// reason, keeping the document's setting: the job's per-page command asks for nothing missing.
TEST_F(FinishingUnitsSheetTest, PerPageEntriesTakeOnlyWhatIsInstalled)
{
    // The setting lines of the dialog's list (1609), and the fields of the per-page command that
    // give an entry's tray, staple and punch.
    constexpr int kPaperSourceLine = 2, kStapleLine = 4, kPunchLine = 6;
    constexpr size_t kTrayField = 3, kStapleField = 9, kPunchField = 10;
    // A value is refused with the reason the Basics and Finishing pages give for it.
    const char* const kNoFeedUnit = "This tray needs the paper feed unit, which is not installed.";
    const struct {
        const char* what;
        int line, value;      // the line chosen and the place of the value chosen in 1610
        size_t field;         // the command's field that would ask for it
        const char* asked;    // what that field holds when the value is taken
        const char* refusal;  // null: taken
    } cases[] = {
        {"tray 2", kPaperSourceLine, 2, kTrayField, "TRAY2", nullptr},
        {"tray 3", kPaperSourceLine, 3, kTrayField, "TRAY3", kNoFeedUnit},
        {"tray 5", kPaperSourceLine, 5, kTrayField, "TRAY5", kNoFeedUnit},
        {"large capacity tray", kPaperSourceLine, 7, kTrayField, "LCT", "The large capacity tray is not installed."},
        {"post inserter tray 1", kPaperSourceLine, 9, kTrayField, "PITRAY1",
         "The post inserter trays need the post inserter, which is not installed."},
        {"corner staple", kStapleLine, 2, kStapleField, "LEFT1POINT", nullptr},
        {"centre staple", kStapleLine, 7, kStapleField, "CENTER",
         "Center Staple needs the saddle stitcher, which is not installed"},
        {"punching", kPunchLine, 2, kPunchField, "2", "Hole punching needs a punch unit, which is not installed."},
    };
    // Each case adds an entry for a page of its own to the list the sheet keeps (Per Page Setting is
    // turned on once).
    int page = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::TakeMessageBoxes();
        const std::string pageText = std::to_string(++page);
        qelprint::SheetOutcome outcome;
        std::vector<BYTE> accepted;
        ASSERT_TRUE(Play(std::string("page 5\n") + (page == 2 ? "click 1159\n" : "") +
                             "click 1215\nclick 1102\nclick 1614\ntype " + pageText + "\nselect 1609 " +
                             std::to_string(c.line) + "\nselect 1610 " + std::to_string(c.value) + "\nok\nok\n",
                         outcome, accepted));
        ASSERT_TRUE(outcome.accepted);
        const std::vector<platform::MessageBoxRecord> boxes = platform::TakeMessageBoxes();
        if (c.refusal) {
            ASSERT_EQ(boxes.size(), 1u) << "the refusal";
            EXPECT_EQ(wstr::ToUtf8(boxes[0].caption), "Printer Driver - Setting Not Available");
            EXPECT_NE(wstr::ToUtf8(boxes[0].text).find(c.refusal), std::string::npos) << wstr::ToUtf8(boxes[0].text);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // The per-page command of the case's entry: the one whose last field is its page.
        const std::string header = PrintedHeader(Options("8840"));
        std::vector<std::string> fields;
        for (size_t at = header.find("PERPAGESET"); at != std::string::npos && fields.empty();
             at = header.find("PERPAGESET", at + 1)) {
            const size_t open = header.find('"', at);
            std::istringstream command(header.substr(open + 1, header.find('"', open + 1) - open - 1));
            std::vector<std::string> entry;
            for (std::string field; std::getline(command, field, ',');) entry.push_back(field);
            if (!entry.empty() && entry.back() == pageText) fields = entry;
        }
        ASSERT_GT(fields.size(), c.field) << header;
        EXPECT_EQ(fields[c.field] == c.asked, c.refusal == nullptr) << fields[c.field];
    }
}

// An Easy Set saved with stapling on, chosen again after the finisher was taken away in the printer
// properties: the printer's rules turn stapling off, the person is told what was changed and why,
// and the settings accepted are no longer that Easy Set.
TEST_F(FinishingUnitsSheetTest, AnEasySetThePrinterCanNoLongerTakeIsToldAndUntitled)
{
    constexpr int kEasySetCombo = 1132;
    qelprint::SheetOutcome outcome;
    std::vector<BYTE> accepted;
    // Finishing page: Staple on (1026); Save (1133) as "Stapled"; the sheet's OK.
    ASSERT_TRUE(Play("page 4\nclick 1026\nclick 1133\ntype Stapled\nok\nok\n", outcome, accepted));
    ASSERT_TRUE(outcome.accepted);
    ASSERT_EQ(Oem(accepted).bStaple, 1);
    // Configure: device option 4 (Finisher), its first value (none).
    ASSERT_TRUE(Play("page 1\nselect 1078 3\nselect 1081 0\nok\n", outcome, accepted, true));
    int index = -1;
    LookAt(kFinishingPage, [&](HWND, HWND page) {
        const LRESULT count = SendDlgItemMessageW(page, kEasySetCombo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count && index < 0; ++i) {
            WCHAR item[64] = {};
            SendDlgItemMessageW(page, kEasySetCombo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                reinterpret_cast<LPARAM>(item));
            if (std::u16string(item) == u"Stapled") index = static_cast<int>(i);
        }
    });
    ASSERT_GE(index, 0) << "the Easy Set saved";
    platform::TakeMessageBoxes();
    ASSERT_TRUE(Play("page 4\nselect 1132 " + std::to_string(index) + "\nok\n", outcome, accepted));
    ASSERT_TRUE(outcome.accepted);
    const std::vector<platform::MessageBoxRecord> boxes = platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "what was changed";
    const std::string text = wstr::ToUtf8(boxes[0].text);
    for (const char* said : {"Easy Set \"Stapled\"", "Staple: Stapling needs the finisher, which is not installed."})
        EXPECT_NE(text.find(said), std::string::npos) << said << " in: " << text;
    EXPECT_EQ(Oem(accepted).bStaple, 0);
    EXPECT_EQ(Oem(accepted).szEasySetName[0], 0) << "no longer the Easy Set";
}

}  // namespace
}  // namespace finishing_units_sheet_test
