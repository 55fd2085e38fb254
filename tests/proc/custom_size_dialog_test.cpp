// The custom size dialog (template 151), opened by choosing the custom size in the Basics page's
// paper combo: the sizes stored in tenths of a millimetre and in inch units after typing, unit
// switches, OK and Cancel, on an ordinary model and on one with fine units; the range texts and
// messages; and the unit arithmetic on its own.
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "model.h"
#include "model/setting_domains.h"
#include "page_fixture.h"
#include "detail/detail_dialogs.h"
#include "docpages/page_basics.h"
#include "proc/proc_state.h"
#include "win/commctrl.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

constexpr int kPaperCombo = 1000;
constexpr int kWidthEdit = 1336, kLengthEdit = 1337, kWidthRange = 1273, kLengthRange = 1411;
constexpr int kMillimetres = 1240, kInches = 1241;

std::string Text(HWND dialog, int id)
{
    WCHAR text[80] = {};
    GetDlgItemTextW(dialog, id, text, 80);
    return wstr::ToUtf8(text);
}

// The conversions between tenths of a millimetre and inch units, each case one row.
TEST(CustomSizeUnits, ConversionsRoundAsTheDialogShowsThem)
{
    struct Case {
        const char* what;
        LONG value, k, expected;
        LONG (*convert)(LONG, LONG);
    } cases[] = {
        {"210.0 mm in thousandths", 2100, 1000, 8268, Mdl_InchFromMetric},
        {"210.0 mm in hundredths", 2100, 100, 827, Mdl_InchFromMetric},
        {"8.27 inch in tenths", 827, 100, 2101, Mdl_MetricFromInch},
        {"8.268 inch in tenths", 8268, 1000, 2100, Mdl_MetricFromInch},
        {"139.4 mm minimum rounds up", 1394, 100, 549, Mdl_InchMinimum},
        {"431.8 mm maximum rounds down", 4318, 100, 1700, Mdl_InchMaximum},
        {"431.9 mm maximum rounds down", 4319, 100, 1700, Mdl_InchMaximum},
    };
    for (const Case& c : cases) EXPECT_EQ(c.convert(c.value, c.k), c.expected) << c.what;
    EXPECT_EQ(Dlg_WholeMillimetres(1394), 139);
    EXPECT_EQ(Dlg_WholeMillimetres(4318), 432);
}

class CustomSizeTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        LoadRules("");
        model_ = *g_modelRecord;
        g_modelRecord->UserPaper_WidthMin = 1394;
        g_modelRecord->UserPaper_WidthMax = 4318;
        g_modelRecord->UserPaper_LengthMin = 1394;
        g_modelRecord->UserPaper_LengthMax = 4870;
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::SetModalScript({});
        if (g_modelRecord) *g_modelRecord = model_;
        PageTest::TearDown();
    }
    // Opens the Basics page on `sheet`, chooses the custom size (the combo's last item) and plays
    // `act` on the dialog, then `finish`; the dialog's result, 0 when it stayed open.
    INT_PTR Run(Sheet& sheet, const std::function<void(HWND)>& act, int finish)
    {
        HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
        EXPECT_NE(page, nullptr);
        if (!page) return -1;
        INT_PTR result = 0;
        bool acted = false;
        opened_ = false;
        platform::SetModalScript([&](HWND dialog, int) {
            if (acted) {
                result = 0;
                return false;
            }
            acted = opened_ = true;
            act(dialog);
            result = finish;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(finish, BN_CLICKED), 0);
            return true;
        });
        const LRESULT last = SendDlgItemMessageW(page, kPaperCombo, CB_GETCOUNT, 0, 0) - 1;
        SendDlgItemMessageW(page, kPaperCombo, CB_SETCURSEL, static_cast<WPARAM>(last), 0);
        Command(page, kPaperCombo, CBN_SELENDOK);
        platform::SetModalScript({});
        Close();
        EXPECT_TRUE(opened_) << "the custom size opened the dialog";
        return result;
    }
    void Type(HWND dialog, int edit, const char16_t* text)
    {
        SetDlgItemTextW(dialog, edit, text);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(edit, EN_CHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, edit)));
    }
    void Unit(HWND dialog, int radio)
    {
        CheckRadioButton(dialog, kMillimetres, kInches, radio);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, radio)));
    }
    Sheet& NewSheet(SHORT width, SHORT length, LONG widthInch, LONG lengthInch, BYTE unit)
    {
        Sheet& sheet = sheets_.emplace_back();
        sheet.oem().sizInUserDefPaperMM = {width, length};
        sheet.oem().sizInUserDefPaperIN = {widthInch, lengthInch};
        sheet.oem().byUnitInUserDefPaper = unit;
        return sheet;
    }
    ModelRecord model_{};
    std::deque<Sheet> sheets_;
    std::vector<platform::MessageBoxRecord> boxes_;
    bool opened_ = false;
};

// Millimetres on an ordinary model: the rounded limits are shown and typed as the exact ones.
TEST_F(CustomSizeTest, RoundedMillimetreLimitsStandForTheExactLimits)
{
    g_modelRecord->PaperSizeFigureMFP = 0;
    struct Case {
        const char16_t* width;
        SHORT storedWidth;
        LONG storedInch;
    } cases[] = {{u"432", 4318, 1700}, {u"139", 1394, 549}, {u"210", 2100, 827}};
    for (const Case& c : cases) {
        SCOPED_TRACE(wstr::ToUtf8(c.width));
        Sheet& sheet = NewSheet(2970, 4200, 1169, 1654, 0);
        std::string range;
        const INT_PTR result = Run(
            sheet,
            [&](HWND d) {
                range = Text(d, kWidthRange);
                Type(d, kWidthEdit, c.width);
            },
            IDOK);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(range, "mm [139...432]");
        EXPECT_EQ(+sheet.oem().sizInUserDefPaperMM.cx, c.storedWidth);
        EXPECT_EQ(+sheet.oem().sizInUserDefPaperIN.cx, c.storedInch);
        EXPECT_EQ(+sheet.oem().sizInUserDefPaperMM.cy, 4200) << "the length is as shown";
    }
}

// An empty or out-of-range width at OK keeps the dialog open with the range message, whose limits
// show the exact millimetres beside the rounded ones.
TEST_F(CustomSizeTest, AWidthOutsideTheRangeAtOkShowsTheRangeMessage)
{
    g_modelRecord->PaperSizeFigureMFP = 0;
    for (const char16_t* typed : {u"", u"100", u"433"}) {
        SCOPED_TRACE(wstr::ToUtf8(typed));
        boxes_.clear();
        Sheet& sheet = NewSheet(2100, 2970, 827, 1169, 0);
        const INT_PTR result = Run(
            sheet, [&](HWND d) { Type(d, kWidthEdit, typed); }, IDOK);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(boxes_.size(), 1u);
        const std::string text = wstr::ToUtf8(boxes_[0].text);
        EXPECT_NE(text.find("139(139.4)"), std::string::npos) << text;
        EXPECT_NE(text.find("432(431.8)"), std::string::npos) << text;
    }
}

// Switching to inches and pressing OK without typing keeps both stored sizes exactly; typing in
// inches stores the typed hundredths and their millimetres.
TEST_F(CustomSizeTest, InchesKeepTheStoredSizesUntilTyped)
{
    g_modelRecord->PaperSizeFigureMFP = 0;
    {
        Sheet& sheet = NewSheet(2101, 2972, 827, 1170, 0);
        std::string width;
        Run(
            sheet,
            [&](HWND d) {
                Unit(d, kInches);
                width = Text(d, kWidthEdit);
            },
            IDOK);
        EXPECT_EQ(width, "8.27");
        EXPECT_EQ(sheet.oem().byUnitInUserDefPaper, 1);
        EXPECT_EQ(+sheet.oem().sizInUserDefPaperMM.cx, 2101);
        EXPECT_EQ(+sheet.oem().sizInUserDefPaperMM.cy, 2972);
        EXPECT_EQ(+sheet.oem().sizInUserDefPaperIN.cx, 827);
        EXPECT_EQ(+sheet.oem().sizInUserDefPaperIN.cy, 1170);
    }
    {
        Sheet& sheet = NewSheet(2101, 2972, 827, 1170, 0);
        std::string range;
        Run(
            sheet,
            [&](HWND d) {
                Unit(d, kInches);
                range = Text(d, kWidthRange);
                Type(d, kWidthEdit, u"8.5");
            },
            IDOK);
        EXPECT_EQ(range, "inch [5.49...17.00]");
        EXPECT_EQ(+sheet.oem().sizInUserDefPaperIN.cx, 850);
        EXPECT_EQ(+sheet.oem().sizInUserDefPaperMM.cx, 2159);
        EXPECT_EQ(+sheet.oem().sizInUserDefPaperIN.cy, 1170) << "the length text parses back to its value";
    }
}

// Fine units: millimetres with one decimal, inches in thousandths.
TEST_F(CustomSizeTest, FineUnitsStoreTenthsAndThousandths)
{
    g_modelRecord->PaperSizeFigureMFP = 1;
    Sheet& sheet = NewSheet(2970, 4200, 11693, 16535, 0);
    std::string range, shown;
    Run(
        sheet,
        [&](HWND d) {
            range = Text(d, kLengthRange);
            shown = Text(d, kLengthEdit);
            Type(d, kWidthEdit, u"210.0");
        },
        IDOK);
    EXPECT_EQ(range, "mm [139.4...487.0]");
    EXPECT_EQ(shown, "420.0");
    EXPECT_EQ(+sheet.oem().sizInUserDefPaperMM.cx, 2100);
    EXPECT_EQ(+sheet.oem().sizInUserDefPaperIN.cx, 8268);
}

// Cancel after typing and unit switches puts the whole record back.
TEST_F(CustomSizeTest, CancelRestoresTheRecord)
{
    g_modelRecord->PaperSizeFigureMFP = 0;
    Sheet& sheet = NewSheet(2100, 2970, 827, 1169, 0);
    const SHORT paper = sheet.oem().nPaperSize;
    const INT_PTR result = Run(
        sheet,
        [&](HWND d) {
            Type(d, kWidthEdit, u"300");
            Unit(d, kInches);
            Type(d, kLengthEdit, u"12.5");
            Unit(d, kMillimetres);
        },
        IDCANCEL);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(+sheet.oem().sizInUserDefPaperMM.cx, 2100);
    EXPECT_EQ(+sheet.oem().sizInUserDefPaperMM.cy, 2970);
    EXPECT_EQ(+sheet.oem().sizInUserDefPaperIN.cx, 827);
    EXPECT_EQ(+sheet.oem().sizInUserDefPaperIN.cy, 1169);
    EXPECT_EQ(sheet.oem().byUnitInUserDefPaper, 0);
    EXPECT_EQ(sheet.oem().nPaperSize, paper);
}

// A width greater than the length is refused only where the model asks for it.
TEST_F(CustomSizeTest, AWidthGreaterThanTheLengthFollowsTheModelSwitch)
{
    g_modelRecord->PaperSizeFigureMFP = 0;
    for (LONG rule : {0, 1}) {
        SCOPED_TRACE(rule);
        boxes_.clear();
        g_modelRecord->Paper_L_LargerThan_W = rule;
        Sheet& sheet = NewSheet(2100, 2970, 827, 1169, 0);
        const INT_PTR result = Run(
            sheet, [&](HWND d) { Type(d, kWidthEdit, u"300"); }, IDOK);
        EXPECT_EQ(result, rule ? 0 : IDOK);
        EXPECT_EQ(boxes_.size(), rule ? 1u : 0u);
    }
}

}  // namespace
