// The text-fit check: when it runs, and the lines it writes to the debugger output.
#include <string>
#include <vector>

#include "proc_fixture.h"
#include "ui/ui_fit_check.h"
#include "win/advapi32.h"
#include "win/gdi32.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/winspool.h"

namespace {

using proc_test::ProcTest;

// Checks the gate that turns the text-fit check on, the arithmetic and wording of its report
// lines, and the measuring of real controls. The mode comes from the printer's ClipTest value,
// written here as a DWORD, and reads as 0 unless the keys are held too. Reports go to the debugger
// output, which the tests collect with platform::TakeDebugOutput; each call also empties it, so
// every expectation covers just the calls since the one before.
void SetClipTest(HANDLE printer, DWORD value)
{
    WCHAR name[] = u"ClipTest";
    ASSERT_EQ(SetPrinterDataW(printer, name, REG_DWORD, reinterpret_cast<LPBYTE>(&value), sizeof value), ERROR_SUCCESS);
}

TEST_F(ProcTest, TheCheckRunsOnlyWithTheValueAndTheThreeLeftKeysHeld)
{
    HANDLE printer = Open();
    EXPECT_EQ(Ui_GetClipTestMode(printer), 0);
    // The simulated keys stay down until they are released, so the test lets go of all three
    // before it ends.
    platform::SetKeyDown(VK_LSHIFT, true);
    platform::SetKeyDown(VK_LCONTROL, true);
    platform::SetKeyDown(VK_LMENU, true);
    EXPECT_EQ(Ui_GetClipTestMode(printer), 0);  // no value
    SetClipTest(printer, 1);
    EXPECT_EQ(Ui_GetClipTestMode(printer), 1);
    // The stored number itself comes back as the mode, not just a yes or no.
    SetClipTest(printer, 4);
    EXPECT_EQ(Ui_GetClipTestMode(printer), 4);
    platform::SetKeyDown(VK_LMENU, false);  // only Shift and Ctrl
    EXPECT_EQ(Ui_GetClipTestMode(printer), 0);
    platform::SetKeyDown(VK_LSHIFT, false);
    platform::SetKeyDown(VK_LCONTROL, false);
}

TEST(UiFitCheck, ReportLinesSayWhetherTheTextFitsItsUsableWidth)
{
    // Drops lines left from before, since each row below expects exactly one line or none.
    platform::TakeDebugOutput();
    // Reports 1 and 2 write the short line, 3 and 4 add the figures; 2 and 4 stay silent when the
    // text fits. In the combo and list rows both margins come off: 150 - 23 - 40 = 87, and 95 % of
    // that is 82, so a text of 80 fits and one of 90 does not.
    const struct {
        int kind;
        const char16_t* label;
        int control, text, margin, extra;
        int report;
        const char16_t* line;  // nullptr: nothing written
    } cases[] = {
        // A push button of 100 pixels leaves 90; 95 % is 85.
        {kFitButton, u"", 100, 86, 10, 0, 1, u"Check!! \"Print\"\n"},
        {kFitButton, u"", 100, 85, 10, 0, 1, u"Ok      \"Print\"\n"},
        // A static text of 60: 57 would leave less than 4 pixels, so the limit is 56.
        {kFitStatic, u"", 60, 56, 0, 0, 1, u"Ok      \"Print\"\n"},
        {kFitStatic, u"", 60, 57, 0, 0, 3,
         u"Check!! \"Print\"        #[DisplayWidth: 56, CharWidth: 57, Ctrl: 60, Mrgn: 0, MrgnAdd: 0]#\n"},
        {kFitStatic, u"", 60, 56, 0, 0, 2, nullptr},
        {kFitStatic, u"", 60, 56, 0, 0, 4, nullptr},
        {kFitStatic, u"", 60, 57, 0, 0, 2, u"Check!! \"Print\"\n"},
        {kFitComboItem, u"Paper Size", 150, 80, 23, 40, 1, u"Ok        Paper Size -- \"Print\"\n"},
        {kFitListItem, u"Paper Size", 150, 90, 23, 40, 4,
         u"Check!!   Paper Size -- \"Print\"        #[DisplayWidth: 82, CharWidth: 90, Ctrl: 150, Mrgn: 23, MrgnAdd: "
         u"40]#\n"},
    };
    for (const auto& c : cases) {
        Ui_ClipTestReport(c.kind, c.label, c.control, c.text, c.margin, c.extra, u"Print", c.report);
        const auto lines = platform::TakeDebugOutput();
        ASSERT_EQ(lines.size(), c.line ? 1u : 0u) << c.control << " " << c.text << " report " << c.report;
        if (c.line) {
            EXPECT_EQ(lines[0], c.line);
        }
    }
    // The second argument picks the line, 1 for Start and 0 for Finish.
    Ui_ClipTestBanner(u"Layout Tab", 1);
    Ui_ClipTestBanner(u"Layout Tab", 0);
    EXPECT_EQ(platform::TakeDebugOutput(),
              (std::vector<std::u16string>{u"********** Layout Tab Start  ********************\n",
                                           u"********** Layout Tab Finish ********************\n"}));
}

TEST_F(ProcTest, ControlsAreMeasuredAsShownWithoutTheirMnemonicMarks)
{
    HWND dialog =
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr, nullptr, nullptr);
    // In a static control a doubled ampersand shows as one, and a single one only underlines the
    // next letter, so the measured text differs from the window text.
    const struct {
        int id;
        const char16_t* text;
        const char16_t* measured;
    } controls[] = {{1, u"Save && Close", u"Save & Close"}, {2, u"&Print", u"Print"}};
    // No font is sent to the controls, so the dialog's DC serves as it comes for working out the
    // expected width.
    HDC dc = GetDC(dialog);
    for (const auto& c : controls) {
        CreateWindowExW(0, u"STATIC", c.text, WS_CHILD | WS_VISIBLE, 0, 30 * c.id, 300, 20, dialog,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), nullptr, nullptr);
        SIZE size{};
        GetTextExtentPoint32W(dc, c.measured, static_cast<int>(std::char_traits<char16_t>::length(c.measured)), &size);
        Ui_ClipTestControl(dialog, c.id, kFitStatic, 3);
        const auto lines = platform::TakeDebugOutput();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(u"\"" + std::u16string(c.measured) + u"\""), std::u16string::npos);
        // The comma closes the number, so that an expected 30 cannot match the start of 30
        // followed by more digits. The text is plain ASCII and can be widened character by
        // character below.
        const std::string width = "CharWidth: " + std::to_string(size.cx) + ",";
        EXPECT_NE(lines[0].find(std::u16string(width.begin(), width.end())), std::u16string::npos);
    }
    ReleaseDC(dialog, dc);

    // Hidden controls are left out; combo items carry the label.
    HWND combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 100, 150, 80, dialog,
                                 reinterpret_cast<HMENU>(3), nullptr, nullptr);
    // The combo box has no CBS_SORT style, so the items keep this order and A4 is reported first.
    for (const char16_t* item : {u"A4", u"Letter"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    Ui_ClipTestComboItems(dialog, 3, u"Paper Size", 40, 1);
    const auto items = platform::TakeDebugOutput();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], u"Ok        Paper Size -- \"A4\"\n");
    ShowWindow(combo, SW_HIDE);
    Ui_ClipTestComboItems(dialog, 3, u"Paper Size", 40, 1);
    Ui_ClipTestControl(dialog, 3, kFitOther, 1);
    EXPECT_TRUE(platform::TakeDebugOutput().empty());
    // Destroying the dialog destroys its child controls with it.
    DestroyWindow(dialog);
}

}  // namespace
