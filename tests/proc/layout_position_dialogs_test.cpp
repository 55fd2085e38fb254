// The Layout page's print position dialog (template 163) and tab image shift dialog (2322), each
// opened from the page's button: the stored field after a sequence of clicks, typed texts and
// spin steps; Default; Cancel putting the whole record back; and the range
// the tab width is held to, from the data or built in.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model.h"
#include "page_fixture.h"
#include "detail/detail_dialogs.h"
#include "docpages/page_layout.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "win/commctrl.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

constexpr int kTopEdge = 1892, kCentre = 1893, kBackEdge = 1894;
constexpr int kTabEdit = 2325, kTabUpDown = 2326, kTabRange = 2327;
constexpr int kDefault = 1032;

std::string Text(HWND dialog, int id)
{
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return wstr::ToUtf8(text);
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

class PositionDialogsTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return answer_;
        });
    }
    void TearDown() override
    {
        platform::SetModalScript({});
        PageTest::TearDown();
    }
    // Opens the Layout page on `sheet` and the dialog from `button`; `act` sees the open dialog,
    // then `finish` is pressed. The dialog's result, or 0 when it was still open after.
    INT_PTR Run(Sheet& sheet, int button, const std::function<void(HWND)>& act, int finish)
    {
        HWND page = OpenPage(201, Prc_DocPaper2Proc, sheet);
        EXPECT_NE(page, nullptr);
        if (!page) return -1;
        INT_PTR result = 0;
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int) {
            if (acted) {  // still open after `finish`
                result = 0;
                return false;
            }
            acted = true;
            act(dialog);
            result = finish;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(finish, BN_CLICKED), 0);
            return true;
        });
        Command(page, button, BN_CLICKED);
        platform::SetModalScript({});
        Close();
        return result;
    }
    void Radio(HWND dialog, int id)
    {
        CheckRadioButton(dialog, kTopEdge, kBackEdge, id);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    void Type(HWND dialog, const char16_t* text)
    {
        SetDlgItemTextW(dialog, kTabEdit, text);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kTabEdit, EN_UPDATE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, kTabEdit)));
    }
    // One press of the up-down's upper (1) or lower (-1) arrow.
    void Spin(HWND dialog, int direction)
    {
        const LONG position = static_cast<LONG>(SendDlgItemMessageW(dialog, kTabUpDown, UDM_GETPOS32, 0, 0));
        NMUPDOWN change{};
        change.hdr.hwndFrom = GetDlgItem(dialog, kTabUpDown);
        change.hdr.idFrom = kTabUpDown;
        change.hdr.code = UDN_DELTAPOS;
        change.iPos = position;
        change.iDelta = direction;
        SendMessageW(dialog, WM_NOTIFY, kTabUpDown, reinterpret_cast<LPARAM>(&change));
        SendDlgItemMessageW(dialog, kTabUpDown, UDM_SETPOS32, 0, position + direction);
    }
    std::vector<platform::MessageBoxRecord> boxes_;
    int answer_ = IDYES;
};

// Each radio stores its position on OK; Cancel after a change puts the stored position back.
TEST_F(PositionDialogsTest, ThePrintPositionRadiosStoreTheirPositionAndCancelRestoresIt)
{
    LoadRules("");
    struct Case {
        BYTE start;
        int radio;
        int finish;
        BYTE stored;
    } cases[] = {
        {1, kTopEdge, IDOK, 0},
        {0, kCentre, IDOK, 1},
        {0, kBackEdge, IDOK, 2},
        {1, kBackEdge, IDCANCEL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        Sheet sheet;
        sheet.oem().nPrintPosition = c.start;
        sheet.oem().nDuplex = 2;  // an unrelated field the dialog's Cancel must not touch
        bool shownAtStart = false;
        const INT_PTR result = Run(
            sheet, layout::kPrintPosition,
            [&](HWND d) {
                shownAtStart = Checked(d, kTopEdge + c.start);
                sheet.oem().nDuplex = 1;  // changed while the dialog is open: Cancel puts 2 back
                Radio(d, c.radio);
            },
            c.finish);
        EXPECT_EQ(result, c.finish);
        EXPECT_TRUE(shownAtStart) << "the stored position is the checked radio";
        EXPECT_EQ(sheet.oem().nPrintPosition, c.stored);
        EXPECT_EQ(sheet.oem().nDuplex, c.finish == IDCANCEL ? 2 : 1);
    }
}

// Default after a change restores the default position and shows its radio.
TEST_F(PositionDialogsTest, DefaultRestoresTheDefaultPosition)
{
    LoadRules("");
    const BYTE defaultPosition = Mdl_DefaultOEMDev().nPrintPosition;
    Sheet sheet;
    sheet.oem().nPrintPosition = defaultPosition == 2 ? 0 : 2;
    BYTE afterDefault = 9;
    bool defaultShown = false;
    Run(
        sheet, layout::kPrintPosition,
        [&](HWND d) {
            Radio(d, defaultPosition == 1 ? kTopEdge : kCentre);
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(kDefault, BN_CLICKED), 0);
            afterDefault = sheet.oem().nPrintPosition;
            defaultShown = Checked(d, kTopEdge + defaultPosition);
        },
        IDOK);
    EXPECT_EQ(afterDefault, defaultPosition);
    EXPECT_TRUE(defaultShown);
    EXPECT_EQ(sheet.oem().nPrintPosition, defaultPosition);
}

// A stored position no radio stands for checks none, and OK without a choice keeps it.
TEST_F(PositionDialogsTest, APositionOutsideTheRadiosChecksNoneAndIsKept)
{
    LoadRules("");
    Sheet sheet;
    sheet.oem().nPrintPosition = 7;
    bool noneChecked = false;
    Run(
        sheet, layout::kPrintPosition,
        [&](HWND d) { noneChecked = !Checked(d, kTopEdge) && !Checked(d, kCentre) && !Checked(d, kBackEdge); }, IDOK);
    EXPECT_TRUE(noneChecked);
    EXPECT_EQ(sheet.oem().nPrintPosition, 7);
}

// Typed tab widths with the built-in range of 10.0 to 15.0 mm: a width inside is stored in tenths
// (towards zero) and OK closes; otherwise nothing is stored and OK warns with the range in whole
// millimetres and stays open.
TEST_F(PositionDialogsTest, TypedTabWidthsAreStoredInTenthsOnlyInsideTheRange)
{
    LoadRules("");
    struct Case {
        const char16_t* typed;
        SHORT stored;
        bool closes;
    } cases[] = {
        {u"12.34", 123, true}, {u"10", 100, true}, {u"15.0", 150, true}, {u"9.9", 125, false},
        {u"15.1", 125, false}, {u"", 125, false},  {u"-", 125, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wstr::ToUtf8(c.typed));
        boxes_.clear();
        Sheet sheet;
        sheet.oem().nTABWidth_mm = 125;
        std::string range;
        const INT_PTR result = Run(
            sheet, layout::kTabShiftSetting,
            [&](HWND d) {
                range = Text(d, kTabRange);
                Type(d, c.typed);
            },
            IDOK);
        EXPECT_EQ(range, "mm[10.0...15.0]");
        EXPECT_EQ(sheet.oem().nTABWidth_mm, c.stored);
        EXPECT_EQ(result, c.closes ? IDOK : 0);
        ASSERT_EQ(boxes_.size(), c.closes ? 0u : 1u);
        if (!c.closes) {
            const std::string text = wstr::ToUtf8(boxes_[0].text);
            EXPECT_NE(text.find("10 to 15"), std::string::npos) << text;
            // The field's name follows the range after a blank line, as its dialog labels it.
            EXPECT_NE(text.find("from 10 to 15.\n\n(Tab Width)"), std::string::npos) << text;
        }
    }
}

// The spin steps the width by 0.1 mm, writes it with one decimal and stops at the range's end;
// Cancel puts the stored width back.
TEST_F(PositionDialogsTest, TheSpinStepsTenthsAndStopsAtTheEnds)
{
    LoadRules("");
    struct Case {
        SHORT start;
        int direction, steps;
        int finish;
        const char* shown;
        SHORT stored;
    } cases[] = {
        {148, 1, 1, IDOK, "14.9", 149},
        {148, 1, 4, IDOK, "15.0", 150},
        {101, -1, 3, IDOK, "10.0", 100},
        {120, 1, 2, IDCANCEL, "12.2", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Sheet sheet;
        sheet.oem().nTABWidth_mm = c.start;
        std::string shown;
        Run(
            sheet, layout::kTabShiftSetting,
            [&](HWND d) {
                for (int i = 0; i < c.steps; ++i) Spin(d, c.direction);
                shown = Text(d, kTabEdit);
            },
            c.finish);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(sheet.oem().nTABWidth_mm, c.stored);
    }
}

// The tab width's range is the "TABImageShift" entry's, in tenths, or 10.0 to 15.0 mm without it;
// the spine width keeps its own entry, never the tab width field's rule.
TEST_F(PositionDialogsTest, TheTabWidthRangeComesFromItsOwnEntry)
{
    const std::string rules =
        "layout description\n"
        "entry \"TABImageShiftValue\" editrule {\n  min 3  max 7  default 5\n  unit 103\n  check 112\n}\n"
        "entry \"PBSpinWidth\" editrule {\n  min 1  max 30  default 1\n  unit 103\n  check 112\n}\n";
    struct Case {
        std::string extra;
        std::vector<LONG> tab;
        const char* label;
    } cases[] = {
        {"entry \"TABImageShift\" range { min 80  max 142  default 100 }\n", {80, 142}, "mm[8.0...14.2]"},
        {"", {100, 150}, "mm[10.0...15.0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        proc_test::DriverFolder folder;
        folder.dataSource = rules + c.extra;
        Install(folder);
        const LONG* tab = Ui_RangeLimits("TABImageShift");
        const LONG* spine = Ui_RangeLimits("PBSpinWidth");
        ASSERT_TRUE(tab && spine);
        EXPECT_EQ(std::vector<LONG>(tab, tab + 2), c.tab);
        EXPECT_EQ(std::vector<LONG>(spine, spine + 2), (std::vector<LONG>{1, 30}));
        Sheet sheet;
        sheet.oem().nTABWidth_mm = static_cast<SHORT>(c.tab[0]);
        std::string label;
        Run(
            sheet, layout::kTabShiftSetting, [&](HWND d) { label = Text(d, kTabRange); }, IDCANCEL);
        EXPECT_EQ(label, c.label);
        Detach();
    }
}

}  // namespace

namespace {

// The tab width's up-down stepped with its arrow key, as a person steps it: each step counts from
// where the last one left the width.
TEST_F(PositionDialogsTest, EachArrowKeyStepCountsFromTheLastOne)
{
    LoadRules("");
    Sheet sheet;
    sheet.oem().nTABWidth_mm = 120;
    std::vector<std::string> shown;
    Run(
        sheet, layout::kTabShiftSetting,
        [&](HWND d) {
            for (int key : {VK_UP, VK_UP, VK_UP, VK_DOWN}) {
                platform::PressKey(GetDlgItem(d, kTabUpDown), key);
                shown.push_back(Text(d, kTabEdit));
            }
        },
        IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"12.1", "12.2", "12.3", "12.2"}));
    EXPECT_EQ(sheet.oem().nTABWidth_mm, 122);
}

}  // namespace
