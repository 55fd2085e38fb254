// The sheets of the four shipped models as a person meets them: each printer installed as the
// print command installs it (so every sheet has its My Tab page), the sheet opened through the
// spooler and played step by step at the idles of its modal loops.
#include <functional>
#include <string>
#include <vector>

#include "print_sheets.h"
#include "render_fixture.h"
#include "win/commctrl.h"
#include "win/prsht.h"
#include "win/ui_control.h"
#include "win/user32.h"
#include "win/wstr.h"

namespace {

using Step = std::function<void(HWND dialog)>;

const char* const kModels[] = {"8840", "8840P", "8471", "8471P"};

constexpr int kBasicsPage = 1, kLayoutPage = 2, kCoverPage = 4;

class RealSheetTest : public RenderTest {
protected:
    // Opens the model's printing preferences (or printer properties) on a new printer and plays
    // `steps`, one at each idle of the innermost modal loop; then cancels what is still open.
    void Play(const std::string& model, bool printerProperties, const std::vector<Step>& steps)
    {
        const qelprint::JobOptions options = Options(model);
        std::string error;
        ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
        qelprint::SheetRun run;
        run.printerProperties = printerProperties;
        size_t next = 0;
        run.present = [&](HWND dialog) {
            if (next < steps.size()) steps[next++](dialog);
            else Cancel(dialog);
        };
        qelprint::SheetOutcome outcome;
        ASSERT_TRUE(qelprint::RunSheet(options, run, outcome, error)) << error;
        EXPECT_EQ(next, steps.size()) << "every step was played";
    }
    static bool IsSheet(HWND dialog) { return SendMessageW(dialog, PSM_GETTABCONTROL, 0, 0) != 0; }
    static void Cancel(HWND dialog)
    {
        if (IsSheet(dialog)) SendMessageW(dialog, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        else SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    static HWND Page(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
    static Step ShowPage(int index)
    {
        return [index](HWND sheet) { SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0); };
    }
    static void Click(HWND dialog, int id)
    {
        HWND control = GetDlgItem(dialog, id);
        ASSERT_NE(control, nullptr) << id;
        RECT r{};
        GetClientRect(control, &r);
        platform::ClickWindow(control, r.right / 2, r.bottom / 2);
    }
    // A choice in a combo box made with the mouse, told to its page as the mouse tells it.
    static void Choose(HWND page, int id, int index)
    {
        HWND combo = GetDlgItem(page, id);
        const auto notify = [&](WORD code) {
            SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(combo));
        };
        notify(CBN_DROPDOWN);
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        notify(CBN_SELCHANGE);
        notify(CBN_SELENDOK);
        notify(CBN_CLOSEUP);
    }
    static LRESULT Count(HWND page, int id) { return SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0); }
    static LRESULT Selection(HWND page, int id) { return SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0); }
    static std::u16string SelectedText(HWND page, int id)
    {
        const LRESULT index = Selection(page, id);
        if (index < 0) return u"";
        WCHAR text[128] = {};
        SendDlgItemMessageW(page, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
};

// The entry-paper combos of Basics (3014) and Cover Page (3020, 3023) list at least the item for
// no entry paper and have one selected as soon as their page is shown.
TEST_F(RealSheetTest, EntryPaperCombosAreFilledOnEverySheet)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        const auto filled = [](int id) {
            return [id](HWND sheet) {
                HWND page = Page(sheet);
                ASSERT_NE(GetDlgItem(page, id), nullptr) << id;
                EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, id))) << id;
                EXPECT_GE(Count(page, id), 1) << id;
                EXPECT_GE(Selection(page, id), 0) << id;
            };
        };
        const auto both = [&](HWND sheet) {
            filled(3020)(sheet);
            filled(3023)(sheet);
        };
        Play(model, false, {ShowPage(kBasicsPage), filled(3014), ShowPage(kCoverPage), both});
    }
}

// Acquisition Setting (154) from the Configure page of a new printer: with "Printer of the port"
// chosen the greyed-out manual address is not in use, so OK takes the choice without a word; with
// the manual address chosen and left empty, OK warns and the dialog stays open.
TEST_F(RealSheetTest, AcquisitionSettingChecksTheAddressOnlyWhenItIsInUse)
{
    constexpr int kAcquisitionButton = 1858, kFromPort = 1852, kManual = 1855, kAddress = 1857;
    const struct {
        const char* name;
        int source;
        bool closed;
        size_t boxes;
    } cases[] = {
        {"printer of the port", kFromPort, true, 0},
        {"manual address, empty", kManual, false, 1},
    };
    for (const char* model : kModels) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(model) + ": " + c.name);
            platform::TakeMessageBoxes();
            Play(model, true,
                 {[](HWND sheet) { Click(Page(sheet), kAcquisitionButton); },
                  [&](HWND dialog) {
                      ASSERT_FALSE(IsSheet(dialog)) << "the dialog opened";
                      Click(dialog, c.source);
                      SetDlgItemTextW(dialog, kAddress, u"");
                      EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kAddress)) != FALSE, c.source == kManual);
                      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                  },
                  [&](HWND shown) { EXPECT_EQ(IsSheet(shown), c.closed); }});
            EXPECT_EQ(platform::TakeMessageBoxes().size(), c.boxes);
        }
    }
}

// With "Pages per Sheet" off the N-up list (1025) stays disabled whatever Print Type (1286) is
// chosen; checking the box enables it.
TEST_F(RealSheetTest, NupListFollowsItsCheckBoxAfterAPrintTypeChange)
{
    constexpr int kNup = 1779, kNupList = 1025, kPrintType = 1286;
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        Play(model, false, {ShowPage(kLayoutPage), [](HWND sheet) {
                                HWND page = Page(sheet);
                                ASSERT_EQ(IsDlgButtonChecked(page, kNup), BST_UNCHECKED);
                                const LRESULT types = Count(page, kPrintType);
                                ASSERT_GE(types, 2);
                                for (LRESULT i = 0; i < types; ++i) {
                                    Choose(page, kPrintType, static_cast<int>(i));
                                    if (IsDlgButtonChecked(page, kNup) == BST_UNCHECKED)
                                        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kNupList))) << "type " << i;
                                }
                                Choose(page, kPrintType, 0);
                                Click(page, kNup);
                                EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kNupList)));
                            }});
    }
}

// A new printer's sheet, its Restore Defaults and the factory Easy Set give one set of defaults:
// the sheet opens on its factory Easy Set (not "Untitled"), and Restore Defaults keeps the paper
// and collation it opened with.
TEST_F(RealSheetTest, ANewPrinterOpensOnTheDefaultsRestoreDefaultsGives)
{
    constexpr int kEasySet = 1132, kPaperSize = 1000, kCollate = 1014, kRestoreDefaults = 1032;
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        std::u16string paper;
        UINT collate = 0;
        const auto opened = [&](HWND sheet) {
            HWND page = Page(sheet);
            paper = SelectedText(page, kPaperSize);
            collate = IsDlgButtonChecked(page, kCollate);
            EXPECT_FALSE(paper.empty());
            EXPECT_NE(wstr::ToUtf8(SelectedText(page, kEasySet)), "Untitled") << "opened";
            Click(page, kRestoreDefaults);
        };
        const auto restored = [&](HWND sheet) {
            HWND page = Page(sheet);
            EXPECT_EQ(wstr::ToUtf8(SelectedText(page, kPaperSize)), wstr::ToUtf8(paper));
            EXPECT_EQ(IsDlgButtonChecked(page, kCollate), collate);
            EXPECT_NE(wstr::ToUtf8(SelectedText(page, kEasySet)), "Untitled") << "after Restore Defaults";
        };
        Play(model, false, {ShowPage(kBasicsPage), opened, restored});
    }
}

}  // namespace
