// The numbering dialogs of the Stamp/Composition page, opened from the page's buttons: Header /
// Footer Detail (template 143) and Numbering (template 193). What OK stores, what stops it (a
// start number out of range, a shown combo without a selection), hidden combos that keep their
// values, the range label of the data file, the filtering of typed letters, Default with and
// without a change, and Cancel.
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "cst/cst_conditions.h"
#include "model.h"
#include "page_fixture.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "docpages/page_stamp.h"
#include "proc/proc_state.h"
#include "win/commctrl.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

constexpr int kCheck = 1579, kType = 1706, kPages = 1708, kStart = 1714, kRange = 1716, kColour = 1039, kDensity = 2342,
              kDefault = 1032;

bool Shown(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE);
}
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

std::string Text(HWND dialog, int id)
{
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return wstr::ToUtf8(text);
}

class NumberingDialogTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
        model_ = *g_modelRecord;
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::SetMessageBoxScript({});
        platform::SetModalScript({});
        if (g_modelRecord) *g_modelRecord = model_;
        PageTest::TearDown();
    }
    Sheet& NewSheet() { return sheets_.emplace_back(); }
    // The model shows the header/footer group (dialog 143) or the numbering group (dialog 193).
    void UseNumberingGroup(bool numbering)
    {
        g_modelRecord->HeaderFooterNumberIsHeaderFooter = numbering ? 0 : 1;
        g_modelRecord->HeaderFooterNumberIsNumber = numbering ? 1 : 0;
    }
    // Opens the Stamp page on `sheet` and the dialog from `button`; `act` sees the open dialog,
    // then `finish` is pressed (0: none). The dialog's result, 0 when it was still open after.
    INT_PTR Run(Sheet& sheet, int button, const std::function<void(HWND)>& act, int finish)
    {
        HWND page = OpenPage(204, Prc_DocWOProc, sheet);
        EXPECT_NE(page, nullptr);
        if (!page) return -1;
        INT_PTR result = 0;
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int) {
            if (acted) {
                result = 0;
                return false;
            }
            acted = true;
            act(dialog);
            if (!finish) return false;
            result = finish;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(finish, BN_CLICKED), 0);
            return true;
        });
        Command(page, button, BN_CLICKED);
        platform::SetModalScript({});
        Close();
        return result;
    }
    INT_PTR RunHeaderFooter(Sheet& sheet, const std::function<void(HWND)>& act, int finish)
    {
        UseNumberingGroup(false);
        return Run(sheet, stamp::kHeaderFooterSetting, act, finish);
    }
    INT_PTR RunNumbering(Sheet& sheet, const std::function<void(HWND)>& act, int finish)
    {
        UseNumberingGroup(true);
        return Run(sheet, stamp::kNumberingSetting, act, finish);
    }
    void Type(HWND dialog, int edit, const char16_t* text)
    {
        SetDlgItemTextW(dialog, edit, text);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(edit, EN_CHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, edit)));
    }
    void Choose(HWND dialog, int combo, int index)
    {
        SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, combo)));
    }
    void Press(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    ModelRecord model_{};
    std::deque<Sheet> sheets_;
    std::vector<platform::MessageBoxRecord> boxes_;
};

// Unchecking the numbering greys out its controls and keeps their values; OK stores the switch
// and the choices made while it was on.
TEST_F(NumberingDialogTest, HeaderFooterUncheckedKeepsTheValuesAndDisablesTheControls)
{
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    s.bNumbering = 1;
    s.nNumberingType = 0;
    s.nNumberingMode = 0;
    s.nNumberingColor = 0;
    s.nNumberingStartNum = 5;
    const INT_PTR result = RunHeaderFooter(
        sheet,
        [&](HWND d) {
            EXPECT_EQ(Text(d, kStart), "5");
            Choose(d, kType, 1);    // "Type_WM" 1
            Choose(d, kPages, 1);   // "1stPageOnly" 1
            Choose(d, kColour, 2);  // "NumberingColor_Blue" 2
            Type(d, kStart, u"123");
            CheckDlgButton(d, kCheck, BST_UNCHECKED);
            Press(d, kCheck);
            for (int id : {kType, kPages, kStart, kColour}) EXPECT_FALSE(Enabled(d, id)) << id;
        },
        IDOK);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(s.bNumbering, 0);
    EXPECT_EQ(s.nNumberingType, 1);
    EXPECT_EQ(s.nNumberingMode, 1);
    EXPECT_EQ(s.nNumberingColor, 2);
    EXPECT_EQ(s.nNumberingStartNum, 123);
    EXPECT_TRUE(boxes_.empty());
}

// The start number of 143 is taken from 1 to 9999; outside, OK stays open without a message and
// the number stored before stays.
TEST_F(NumberingDialogTest, HeaderFooterStartNumberRange)
{
    struct Case {
        const char16_t* typed;
        INT_PTR result;
        SHORT stored;
    };
    const Case cases[] = {{u"1", IDOK, 1}, {u"9999", IDOK, 9999}, {u"0", 0, 7}, {u"-3", 0, 7}, {u"", 0, 7}};
    for (const Case& c : cases) {
        Sheet& sheet = NewSheet();
        sheet.oem().nNumberingStartNum = 7;
        boxes_.clear();
        HWND focused = nullptr, edit = nullptr;
        const INT_PTR result = RunHeaderFooter(
            sheet,
            [&](HWND d) {
                edit = GetDlgItem(d, kStart);
                Type(d, kStart, c.typed);
                Press(d, IDOK);
                focused = GetFocus();
            },
            c.result == IDOK ? IDOK : 0);
        const std::string typed = wstr::ToUtf8(reinterpret_cast<const WCHAR*>(c.typed));
        EXPECT_EQ(result, c.result) << typed;
        EXPECT_EQ(sheet.oem().nNumberingStartNum, c.stored) << typed;
        EXPECT_TRUE(boxes_.empty()) << typed;
        if (c.result != IDOK) {
            EXPECT_EQ(focused, edit) << typed;
        }
    }
}

// A shown combo without a selection stops OK with the focus on it; the model's hidden colour combo
// keeps whatever colour was stored, and the dialog ends.
TEST_F(NumberingDialogTest, HeaderFooterColourWithoutSelection)
{
    for (int id : {1, 2, 3, 4, 5, 6, 7}) {
        Sheet& sheet = NewSheet();
        sheet.oem().nNumberingColor = static_cast<BYTE>(id);
        g_modelRecord->NumberDlg_Color = 0;
        bool hidden = false;
        EXPECT_EQ(RunHeaderFooter(
                      sheet,
                      [&](HWND d) {
                          hidden = !Shown(d, kColour);
                          Type(d, kStart, u"44");
                      },
                      IDOK),
                  IDOK)
            << id;
        EXPECT_TRUE(hidden);
        EXPECT_EQ(sheet.oem().nNumberingColor, id);
        EXPECT_EQ(sheet.oem().nNumberingStartNum, 44) << id;  // OK ended the dialog
    }
    // Shown, a stored colour that no item has leaves the combo empty and blocks OK.
    g_modelRecord->NumberDlg_Color = 1;
    Sheet& sheet = NewSheet();
    sheet.oem().nNumberingColor = 7;
    sheet.oem().nNumberingStartNum = 3;
    HWND focused = nullptr, combo = nullptr;
    const INT_PTR result = RunHeaderFooter(
        sheet,
        [&](HWND d) {
            combo = GetDlgItem(d, kColour);
            Type(d, kStart, u"44");
            Press(d, IDOK);
            focused = GetFocus();
        },
        0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(focused, combo);
    EXPECT_EQ(sheet.oem().nNumberingColor, 7);
}

// 193 takes its range from the model: the label is the data file's format filled with the minimum
// and the maximum, and a number outside shows the range message with both.
TEST_F(NumberingDialogTest, NumberingRangeFromTheModel)
{
    g_modelRecord->NME_StartNumberMin = 1;
    g_modelRecord->NME_StartNumberMax = 500;
    Sheet& sheet = NewSheet();
    sheet.oem().nNumberingStartNum = 9;
    std::string label;
    HWND focused = nullptr, edit = nullptr;
    const INT_PTR result = RunNumbering(
        sheet,
        [&](HWND d) {
            label = Text(d, kRange);
            edit = GetDlgItem(d, kStart);
            Type(d, kStart, u"600");
            Press(d, IDOK);
            focused = GetFocus();
        },
        0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(label, "[1...500]");
    ASSERT_EQ(boxes_.size(), 1u);
    const std::string text = wstr::ToUtf8(reinterpret_cast<const WCHAR*>(boxes_[0].text.c_str()));
    EXPECT_NE(text.find("from 1 to 500"), std::string::npos) << text;
    EXPECT_NE(boxes_[0].type & MB_ICONWARNING, 0u);
    EXPECT_EQ(focused, edit);
    EXPECT_EQ(sheet.oem().nNumberingStartNum, 9);

    // 500 itself is taken.
    Sheet& second = NewSheet();
    EXPECT_EQ(RunNumbering(
                  second, [&](HWND d) { Type(d, kStart, u"500"); }, IDOK),
              IDOK);
    EXPECT_EQ(second.oem().nNumberingStartNum, 500);
}

// Letters typed into the start number leave the digits before them.
TEST_F(NumberingDialogTest, NumberingTypedLettersLeaveTheLeadingDigits)
{
    struct Case {
        const char16_t* typed;
        const char* shown;
    };
    const Case cases[] = {{u"12ab3", "12"}, {u"7x", "7"}, {u"x7", ""}, {u"42", "42"}};
    for (const Case& c : cases) {
        Sheet& sheet = NewSheet();
        std::string shown;
        RunNumbering(
            sheet,
            [&](HWND d) {
                Type(d, kStart, c.typed);
                shown = Text(d, kStart);
            },
            IDCANCEL);
        EXPECT_EQ(shown, c.shown);
    }
}

// The density combo shows the model's densities; a model without them hides it and keeps the
// stored density; the colour combo is never shown.
TEST_F(NumberingDialogTest, NumberingDensityAndHiddenColour)
{
    Sheet& sheet = NewSheet();
    sheet.oem().nNumberingDensity = 2;
    bool colourShown = true;
    const INT_PTR result = RunNumbering(
        sheet,
        [&](HWND d) {
            colourShown = Shown(d, kColour);
            EXPECT_TRUE(Shown(d, kDensity));
            EXPECT_EQ(SendDlgItemMessageW(d, kDensity, CB_GETCOUNT, 0, 0), 3);
            Choose(d, kDensity, 2);  // "NME_Density_Dark" 3
        },
        IDOK);
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(colourShown);
    EXPECT_EQ(sheet.oem().nNumberingDensity, 3);

    g_modelRecord->NME_DensityTable = nullptr;
    Sheet& bare = NewSheet();
    bare.oem().nNumberingDensity = 9;
    bool densityShown = true;
    EXPECT_EQ(RunNumbering(
                  bare, [&](HWND d) { densityShown = Shown(d, kDensity); }, IDOK),
              IDOK);
    EXPECT_FALSE(densityShown);
    EXPECT_EQ(bare.oem().nNumberingDensity, 9);
}

// Default takes the default numbering; only a Default that changed something runs an evaluation.
TEST_F(NumberingDialogTest, DefaultRunsAnEvaluationOnlyAfterAChange)
{
    for (bool numbering : {false, true}) {
        Sheet& sheet = NewSheet();
        const OEMDEV defaults = sheet.oem();
        BOOL evaluatedUnchanged = TRUE, evaluatedChanged = FALSE;
        SHORT afterDefault = 0;
        UseNumberingGroup(numbering);
        Run(
            sheet, numbering ? stamp::kNumberingSetting : stamp::kHeaderFooterSetting,
            [&](HWND d) {
                Cst_State().contextRecorded = FALSE;
                Press(d, kDefault);
                evaluatedUnchanged = Cst_State().contextRecorded;
                Choose(d, kPages, 1);
                sheet.oem().nNumberingStartNum = 77;
                Cst_State().contextRecorded = FALSE;
                Press(d, kDefault);
                evaluatedChanged = Cst_State().contextRecorded;
                afterDefault = sheet.oem().nNumberingStartNum;
            },
            IDCANCEL);
        EXPECT_FALSE(evaluatedUnchanged) << numbering;
        EXPECT_TRUE(evaluatedChanged) << numbering;
        EXPECT_EQ(afterDefault, defaults.nNumberingStartNum);
    }
}

// Cancel puts back the settings of the moment of opening, whatever the dialog stored meanwhile.
TEST_F(NumberingDialogTest, CancelRestoresTheSettings)
{
    Sheet& sheet = NewSheet();
    sheet.oem().bNumbering = 1;
    sheet.oem().nNumberingStartNum = 11;
    sheet.oem().nNumberingColor = 1;
    OEMDEV before{};
    EXPECT_EQ(RunHeaderFooter(
                  sheet,
                  [&](HWND d) {
                      before = sheet.oem();  // as the dialog opened
                      Type(d, kStart, u"222");
                      Choose(d, kColour, 2);
                      CheckDlgButton(d, kCheck, BST_UNCHECKED);
                      Press(d, kCheck);
                      EXPECT_EQ(sheet.oem().nNumberingStartNum, 222);
                  },
                  IDCANCEL),
              IDCANCEL);
    EXPECT_EQ(std::memcmp(&before, &sheet.oem(), sizeof before), 0);
    EXPECT_EQ(sheet.oem().nNumberingStartNum, 11);
    EXPECT_EQ(sheet.oem().nNumberingColor, 1);
    EXPECT_EQ(sheet.oem().bNumbering, 1);
}

}  // namespace
