// The margin and shift detail dialogs, each opened from its button on its page: the binding
// margin (117) and image shift (136) of the Layout page, the offset (211) of the Basics page and
// perfect binding (2309) of the Finishing page. The stored settings after a sequence of clicks,
// typed texts and spin steps; the range messages; Cancel putting the record back; and the unit
// arithmetic on its own.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model.h"
#include "page_fixture.h"
#include "detail/margin_dialogs.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "docpages/page_basics.h"
#include "docpages/page_finishing.h"
#include "docpages/page_layout.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "win/commctrl.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

constexpr int kDefault = 1032;

// The buffer starts zeroed, so a control without text gives an empty string. At most 127
// characters are read, far more than the range texts and numbers compared here.
std::string Text(HWND dialog, int id)
{
    WCHAR text[128] = {};
    GetDlgItemTextW(dialog, id, text, 128);
    return wstr::ToUtf8(text);
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

class MarginDialogsTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Answering IDOK at once lets a range message return to the dialog without a person. The
        // text is kept so that a test can check both how many messages came and what they said.
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(wstr::ToUtf8(box.text));
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The script set in Run refers to that function's locals, so none may stay installed once
        // a test is over.
        platform::SetModalScript({});
        PageTest::TearDown();
    }
    // Opens page `pageTemplate` on `sheet` and the dialog from `button`; `act` sees the open
    // dialog, then `finish` is pressed. The dialog's result, or 0 when it was still open after.
    INT_PTR Run(Sheet& sheet, WORD pageTemplate, DLGPROC pageProc, int button, const std::function<void(HWND)>& act,
                int finish)
    {
        HWND page = OpenPage(pageTemplate, pageProc, sheet);
        EXPECT_NE(page, nullptr);
        // No case expects -1, so a page that fails to open also fails the comparison of the result
        // in the calling test.
        if (!page) return -1;
        INT_PTR result = 0;
        // Tells the first call of the script, which works the dialog, from a second one, which
        // comes when the finishing button did not close it.
        bool acted = false;
        // The script captures locals by reference and is called while the command below is still
        // running. Returning true lets the dialog go on. Returning false gives up on a dialog that
        // refused to close, which would otherwise wait for input without end.
        platform::SetModalScript([&](HWND dialog, int) {
            if (acted) {  // still open after `finish`
                result = 0;
                return false;
            }
            acted = true;
            act(dialog);
            // Set before the button message: if the dialog closes, the script is not called again
            // and this value stands. If a range message keeps it open, the second call replaces it
            // with 0.
            result = finish;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(finish, BN_CLICKED), 0);
            return true;
        });
        // The dialog runs inside this call, so its whole life is over when the call returns and
        // the script can be removed. A result of 0 would also come from a dialog that never
        // opened, which is why the cases expecting 0 check the message too.
        Command(page, button, BN_CLICKED);
        platform::SetModalScript({});
        Close();
        return result;
    }
    INT_PTR RunLayout(Sheet& sheet, int button, const std::function<void(HWND)>& act, int finish)
    {
        return Run(sheet, 201, Prc_DocPaper2Proc, button, act, finish);
    }
    // Works both kinds of button: with `first` and `last` it selects `id` within that radio group,
    // without them it toggles a check box. The state is changed before the dialog is told, because
    // a handler reading the button must find the new state.
    static void Click(HWND dialog, int id, int first = 0, int last = 0)
    {
        if (first) CheckRadioButton(dialog, first, last, id);
        else CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        // Changing a button's state from code sends no click notification, so the dialog gets it
        // here.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    // Text typed into an edit: the edit tells its parent of the change itself.
    static void Type(HWND dialog, int edit, const char16_t* text) { SetDlgItemTextW(dialog, edit, text); }
    // One press of an up-down's upper (1) or lower (-1) arrow key: the up-down steps as it does
    // for a person, telling the dialog first.
    static void Spin(HWND dialog, int upDown, int direction)
    {
        // Just the sign of `direction` counts; each call is one key press. Two steps need two
        // calls.
        platform::PressKey(GetDlgItem(dialog, upDown), direction > 0 ? VK_UP : VK_DOWN);
    }
    // Texts of the message boxes since the last clear. Tests that run several cases on one fixture
    // clear it per case, or an earlier case's message would be counted again.
    std::vector<std::string> boxes_;
};

// ---- Unit arithmetic ----

TEST(MarginUnits, BindingMarginsConvertBetweenMillimetresAndHundredthsOfAnInch)
{
    struct Case {
        // Whole millimetres against hundredths of an inch, rounded to the nearest. 13 mm is 51.18
        // hundredths and gives 51; back again, 51 hundredths are 12.95 mm and give 13. Each pair
        // has to survive both directions, so switching units does not let a margin drift.
        LONG mm, inch;
    } cases[] = {{13, 51}, {0, 0}, {30, 118}, {1, 4}, {50, 197}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mm);
        EXPECT_EQ(Dlg_BindingInchFromMm(c.mm), c.inch);
        EXPECT_EQ(Dlg_BindingMmFromInch(c.inch), c.mm);
    }
    struct RangeCase {
        // The upper limit is rounded down, unlike a single margin. 20 mm is 78.74 hundredths and
        // gives 78, because 79 would be 20.07 mm and past the limit. The lower limit of 5 mm is
        // 19.69 and gives 20, which also lies inside the range.
        LONG minimum, maximum, inchMinimum, inchMaximum;
    } ranges[] = {{0, 30, 0, 118}, {1, 30, 4, 118}, {5, 20, 20, 78}};
    for (const RangeCase& r : ranges) {
        // No expected limit is -1, so an output the function leaves unwritten is noticed.
        LONG low = -1, high = -1;
        Dlg_BindingInchRange(r.minimum, r.maximum, &low, &high);
        EXPECT_EQ(low, r.inchMinimum) << r.minimum;
        EXPECT_EQ(high, r.inchMaximum) << r.maximum;
    }
}

TEST(MarginUnits, ImageShiftsConvertWithHalvesAwayFromZero)
{
    struct Case {
        // Tenths of a millimetre against thousandths of an inch. 127 tenths are exactly half an
        // inch, 500. For -1 the result is -3.94, which rounds to -4, and -4 converts back to -1.02
        // tenths, so the sign and the value both return.
        LONG tenths, inch;
    } cases[] = {{127, 500}, {-127, -500}, {0, 0}, {1000, 3937}, {-1, -4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tenths);
        EXPECT_EQ(Dlg_ShiftInchFromTenths(c.tenths), c.inch);
        EXPECT_EQ(Dlg_ShiftTenthsFromInch(c.inch), c.tenths);
    }
    struct RangeCase {
        // The inch limits lie within the metric ones: 500 tenths are 1968.5 thousandths and give
        // 1968, not 1969. A value at an inch limit therefore does not exceed the metric limit.
        LONG minimum, maximum, inchMinimum, inchMaximum;
        // Texts for the same range in both units, one decimal for millimetres and three for
        // inches. A range of 0 to 0 gives an empty text.
        const char *millimetres, *inches;
    } ranges[] = {
        {-1000, 1000, -3937, 3937, "mm[-100.0...100.0]", "inch[-3.937...3.937]"},
        {0, 0, 0, 0, "", ""},
        {0, 500, 0, 1968, "mm[0.0...50.0]", "inch[0.000...1.968]"},
        {-5, 200, -18, 787, "mm[-0.5...20.0]", "inch[-0.018...0.787]"},
    };
    for (const RangeCase& r : ranges) {
        SCOPED_TRACE(r.millimetres);
        LONG low = -1, high = -1;
        Dlg_ShiftRangeToInch(&low, &high, r.minimum, r.maximum);
        EXPECT_EQ(low, r.inchMinimum);
        EXPECT_EQ(high, r.inchMaximum);
        // Starts with a character in it, so the empty text of the 0 to 0 range has to be written
        // by the function and cannot pass as an untouched buffer.
        WCHAR text[64] = {u'x'};
        Dlg_FormatShiftRange(FALSE, r.minimum, r.maximum, text, 64);
        EXPECT_EQ(wstr::ToUtf8(text), r.millimetres);
        // Uses the limits just converted, so this text depends on the range conversion as well as
        // on the formatting.
        Dlg_FormatShiftRange(TRUE, low, high, text, 64);
        EXPECT_EQ(wstr::ToUtf8(text), r.inches);
    }
}

// ---- Binding margin (117) ----

constexpr int kFrontEdit = 1362, kFrontUpDown = 1364, kFrontRange = 1347;
// kSame is the box that makes the back margin repeat the front one.
constexpr int kBackEdit = 1365, kBackRange = 1348, kSame = 1423;
// Each pair of radio buttons has neighbouring ids. Click passes the lower and the upper one as the
// ends of the group.
constexpr int kParallel = 1242, kStretch = 1243, kMillimetres = 1240, kInches = 1241;

// Sequences on the shipped model (both margins 0 to 30 mm) and the settings they leave.
TEST_F(MarginDialogsTest, BindingMarginSequencesStoreBothUnits)
{
    LoadRules("");
    struct Case {
        const char* name;
        // These three and the margins below are the record before the dialog opens. Unit 0 is
        // millimetres and 1 is inches; the `stored` fields further down are the record after it
        // closes.
        BYTE duplex, same, unit;
        SHORT front, back;
        std::function<void(HWND)> act;
        int finish;
        INT_PTR result;
        // The first two are millimetres, the other two hundredths of an inch. Both pairs are
        // written whichever unit is shown, so a case entered in millimetres still expects its inch
        // values.
        SHORT storedFront, storedBack, storedFrontInch, storedBackInch;
        BYTE storedUnit, storedSame, storedMode;
    };
    // The margin of 13 mm is used in both directions: shown in inches it is 0.51, and 0.51 typed
    // in inches is 12.95 mm, stored as 13. Where the back margin is left alone it has to keep its
    // starting value in both units.
    const Case cases[] = {
        {"typed millimetres", 2, 0, 0, 0, 0,
         [](HWND d) {
             // 13 mm gives 51 hundredths of an inch and 7 mm gives 28, from 27.56 rounded up.
             // Different values on the two sides show that neither edit writes the other side's
             // margin.
             Type(d, kFrontEdit, u"13");
             Type(d, kBackEdit, u"7");
         },
         IDOK, IDOK, 13, 7, 51, 28, 0, 0, 0},
        {"13 mm shows as 0.51 inch", 2, 0, 0, 13, 0, [](HWND d) { Click(d, kInches, kMillimetres, kInches); }, IDOK,
         IDOK, 13, 0, 51, 0, 1, 0, 0},
        {"0.51 inch typed is 13 mm", 2, 0, 1, 0, 0, [](HWND d) { Type(d, kFrontEdit, u"0.51"); }, IDOK, IDOK, 13, 0, 51,
         0, 1, 0, 0},
        {"same as front repeats the front text", 2, 1, 0, 0, 0, [](HWND d) { Type(d, kFrontEdit, u"12"); }, IDOK, IDOK,
         12, 12, 47, 47, 0, 1, 0},
        {"out of range at a unit switch stores the nearest limit", 2, 0, 0, 10, 0,
         [](HWND d) {
             // 45 is above the limit of 30 mm. The unit switch has to convert something, so it
             // settles on 30 mm and 118 hundredths, and OK then goes through without a message.
             Type(d, kFrontEdit, u"45");
             Click(d, kInches, kMillimetres, kInches);
         },
         IDOK, IDOK, 30, 0, 118, 0, 1, 0, 0},
        {"stretch mode", 2, 0, 0, 5, 5, [](HWND d) { Click(d, kStretch, kParallel, kStretch); }, IDOK, IDOK, 5, 5, 20,
         20, 0, 0, 1},
        {"spin steps one millimetre and stops at 30", 2, 0, 0, 29, 0,
         [](HWND d) {
             // Starting from 29, the first step reaches 30 and the second must leave it there.
             Spin(d, kFrontUpDown, 1);
             Spin(d, kFrontUpDown, 1);
         },
         IDOK, IDOK, 30, 0, 118, 0, 0, 0, 0},
        {"cancel after changes", 2, 0, 0, 4, 6,
         [](HWND d) {
             // The new margin, unit and mode must all be gone after Cancel. The inch values go
             // back to 16 and 24, which are the starting 4 and 6 mm converted.
             Type(d, kFrontEdit, u"20");
             Click(d, kInches, kMillimetres, kInches);
             Click(d, kStretch, kParallel, kStretch);
         },
         IDCANCEL, IDCANCEL, 4, 6, 16, 24, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        Sheet sheet;
        // A reference into the sheet's own record, so the checks below read what the dialog left
        // there after it closed.
        OEMDEV& s = sheet.oem();
        s.bBinding = 1;
        s.nDuplex = c.duplex;
        s.bBindingSame = c.same;
        s.byBindingUnit = c.unit;
        s.nBindingMode = 0;
        s.nBindingUp = c.front;
        s.nBindingDown = c.back;
        // The inch values are derived from the starting millimetres, so the record is consistent
        // before the dialog opens and an untouched side can be checked in both units.
        s.nBindingUp_Inch = static_cast<SHORT>(Dlg_BindingInchFromMm(c.front));
        s.nBindingDown_Inch = static_cast<SHORT>(Dlg_BindingInchFromMm(c.back));
        const INT_PTR result = RunLayout(sheet, layout::kMarginSetting, c.act, c.finish);
        EXPECT_EQ(result, c.result);
        // The text after << is evaluated just when the check fails, and then the vector has an
        // entry, so front() is not called on an empty one.
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        EXPECT_EQ(s.nBindingUp, c.storedFront);
        EXPECT_EQ(s.nBindingDown, c.storedBack);
        EXPECT_EQ(s.nBindingUp_Inch, c.storedFrontInch);
        EXPECT_EQ(s.nBindingDown_Inch, c.storedBackInch);
        EXPECT_EQ(s.byBindingUnit, c.storedUnit);
        EXPECT_EQ(s.bBindingSame, c.storedSame);
        EXPECT_EQ(s.nBindingMode, c.storedMode);
    }
}

// What the dialog shows: the ranges in each unit, the margin in the unit of the record, and on a
// one-sided print type the back side taken from the front and disabled; Cancel restores the
// earlier back margin.
TEST_F(MarginDialogsTest, BindingMarginShowsRangesAndFollowsTheFrontOnOneSidedPrinting)
{
    LoadRules("");
    Sheet sheet;
    OEMDEV& s = sheet.oem();
    s.bBinding = 1;
    // 1 is a one-sided print type here; the tests that need a back side use 2.
    s.nDuplex = 1;
    s.bBindingSame = 0;
    s.byBindingUnit = 0;
    s.nBindingUp = 13;
    s.nBindingUp_Inch = 51;
    // Differs from the front margin of 13, so both the copying while the dialog is open and the
    // return to 3 can be seen.
    s.nBindingDown = 3;
    s.nBindingDown_Inch = 12;
    std::vector<std::string> seen;
    // Both start as true, the opposite of what is expected, so they fail the test if the dialog is
    // never read.
    bool backEnabled = true, sameEnabled = true;
    SHORT backWhileOpen = 0;
    RunLayout(
        sheet, layout::kMarginSetting,
        [&](HWND d) {
            seen = {Text(d, kFrontRange), Text(d, kBackRange), Text(d, kFrontEdit), Text(d, kBackEdit)};
            backEnabled = Enabled(d, kBackEdit);
            sameEnabled = Enabled(d, kSame);
            // Read from the record, not from the field: the front margin is copied into the
            // settings as soon as the dialog opens, without waiting for OK.
            backWhileOpen = sheet.oem().nBindingDown;
            Click(d, kInches, kMillimetres, kInches);
            seen.push_back(Text(d, kFrontRange));
            seen.push_back(Text(d, kFrontEdit));
        },
        IDCANCEL);
    // In order: both ranges, both margins, then the front range and margin after the switch to
    // inches. The back field shows 13 although the record held 3. 30 mm becomes 1.18 and 13 mm
    // becomes 0.51.
    EXPECT_EQ(seen, (std::vector<std::string>{"mm [0...30]", "mm [0...30]", "13", "13", "inch [0.00...1.18]", "0.51"}));
    EXPECT_FALSE(backEnabled);
    EXPECT_FALSE(sameEnabled);
    EXPECT_EQ(backWhileOpen, 13);
    EXPECT_EQ(s.nBindingDown, 3);
    EXPECT_EQ(s.nBindingDown_Inch, 12);
    EXPECT_EQ(s.bBindingSame, 0);
}

// A margin outside its side's range at OK keeps the dialog open with that side's limits, in the
// unit shown; an empty margin does the same.
TEST_F(MarginDialogsTest, BindingMarginOutOfRangeNamesTheSidesOwnLimits)
{
    proc_test::DriverFolder folder;
    folder.ruleSource = "layout rules\n";
    // The two sides get different limits, 0 to 30 and 5 to 20, so a message with the other side's
    // numbers would be noticed. The inch message takes each limit as whole inches and two-digit
    // hundredths: 78 is printed as 0.78.
    folder.dataSource = "layout description\n"
                        "entry \"BindShift_Front\" editrule {\n  min 0  max 30  default 0\n  unit 103\n}\n"
                        "entry \"BindShift_Back\" editrule {\n  min 5  max 20  default 5\n  unit 103\n}\n"
                        "entry \"MessageStr\" text {\n  item \"MSG0001\" \"Driver\"\n"
                        "  item \"MSG0040\" \"Enter a margin from %d to %d mm.\"\n"
                        "  item \"MSG0041\" \"Enter a margin from %d.%02d to %d.%02d inches.\"\n}\n";
    Install(folder);
    struct Case {
        const char* name;
        BYTE unit;
        // One side is out of range per case and the other is valid, 10 mm or 0.50 inch, so the
        // message can come from one field alone. 0.80 inch is refused because the back maximum of
        // 20 mm is 0.78 inch.
        const char16_t *front, *back;
        const char* message;
    } cases[] = {
        {"back above its maximum", 0, u"10", u"25", "from 5 to 20 mm"},
        {"back below its minimum", 0, u"10", u"4", "from 5 to 20 mm"},
        {"front above its maximum", 0, u"31", u"10", "from 0 to 30 mm"},
        {"empty front", 0, u"", u"10", "from 0 to 30 mm"},
        {"back in inches", 1, u"0.50", u"0.80", "from 0.20 to 0.78 inches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        Sheet sheet;
        sheet.oem().bBinding = 1;
        sheet.oem().nDuplex = 2;
        sheet.oem().bBindingSame = 0;
        sheet.oem().byBindingUnit = c.unit;
        const INT_PTR result = RunLayout(
            sheet, layout::kMarginSetting,
            [&](HWND d) {
                Type(d, kFrontEdit, c.front);
                Type(d, kBackEdit, c.back);
            },
            IDOK);
        EXPECT_EQ(result, 0) << "the dialog stays open";
        // Stops the test when there is no message, since the next line reads the first entry.
        // Exactly one is expected, so a refusal is not reported twice.
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_NE(boxes_[0].find(c.message), std::string::npos) << boxes_[0];
    }
}

}  // namespace

namespace {

// ---- Image shift (136) ----

constexpr int kFrontH = 1258, kFrontHUpDown = 1259, kFrontHRange = 1257, kFrontV = 1269, kFrontI = 1366;
constexpr int kBackH = 1265, kBackV = 1363, kBackAuto = 1607;
// The first pair chooses whether the driver or the printer sets the shift. The other ids are the
// directions of the front side.
constexpr int kDriver = 1244, kPrinter = 1245, kFrontLeft = 1246, kFrontRight = 1247, kFrontUp = 1248,
              kFrontDown = 1249;
// The same ids as the unit buttons of the binding margin dialog; the dialog passed along decides
// which button is meant.
constexpr int kShiftMm = 1240, kShiftInch = 1241;

// Common start of the image shift tests: the driver's own setting, two-sided, millimetres, and no
// shift on either side. Two-sided matters because a one-sided type disables the back fields.
void ClearShifts(OEMDEV& s)
{
    s.bImgShift = 1;
    s.nDuplex = 2;
    s.nImgShiftSetting = 0;
    s.byImageShiftUnit = 0;
    s.bImgShiftBackAuto = 0;
    // Clears the whole side, including the inch values and the directions, which the cases compare
    // with 0.
    s.ImgShiftFronSide = ImageShiftSide{};
    s.ImgShiftBackSide = ImageShiftSide{};
}

// Sequences on the shipped model (shifts -20.0 to 20.0 mm, intervals and offsets 0 to 20.0 mm)
// and the values they store in both units.
TEST_F(MarginDialogsTest, ImageShiftSequencesStoreTenthsAndThousandths)
{
    LoadRules("");
    struct Case {
        const char* name;
        BYTE unit, backAuto;
        std::function<void(HWND)> act;
        int finish;
        // X values come from the horizontal fields and Y values from the vertical ones, in tenths
        // of a millimetre and, for the `Inch` twins, thousandths of an inch.
        SHORT frontX, frontXInch, frontY, frontYInch, backX, backXInch;
        // Directions are 0 for left or up and 1 for right or down. The last value is the unit the
        // record holds after the dialog closes.
        BYTE frontH, frontV, backH, backV, unitAfter;
    };
    // The first cases give 12.7 mm as 127 and 500, and half an inch as the same pair. 3.5 mm is 35
    // tenths or 137.8 thousandths, stored as 138; the letters typed after the number are ignored
    // and bring no message.
    const Case cases[] = {
        {"12.7 mm", 0, 0, [](HWND d) { Type(d, kFrontH, u"12.7"); }, IDOK, 127, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"-12.7 mm", 0, 0, [](HWND d) { Type(d, kFrontH, u"-12.7"); }, IDOK, -127, -500, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"0.500 inch", 1, 0, [](HWND d) { Type(d, kFrontV, u"0.5"); }, IDOK, 0, 0, 127, 500, 0, 0, 0, 0, 0, 0, 1},
        {"letters are cut off", 0, 0, [](HWND d) { Type(d, kFrontH, u"3.5mm"); }, IDOK, 35, 138, 0, 0, 0, 0, 0, 0, 0, 0,
         0},
        {"back follows front", 0, 1,
         [](HWND d) {
             // The back side takes the amount of 5.0 mm, which is 50 tenths and 197 thousandths.
             Type(d, kFrontH, u"5.0");
             // Right on the front becomes left on the back, so backH is 0 while frontH is 1. The
             // vertical direction clicked next is repeated unchanged, and both sides end with 1.
             Click(d, kFrontRight, kFrontLeft, kFrontRight);
             Click(d, kFrontDown, kFrontUp, kFrontDown);
         },
         IDOK, 50, 197, 0, 0, 50, 197, 1, 1, 0, 1, 0},
        {"spin steps a tenth", 0, 0,
         [](HWND d) {
             // Two steps from 0 are two tenths of a millimetre, or 7.87 thousandths of an inch,
             // stored as 8.
             Spin(d, kFrontHUpDown, 1);
             Spin(d, kFrontHUpDown, 1);
         },
         IDOK, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"unit switch keeps both values", 0, 0,
         [](HWND d) {
             // 12.7 mm is exactly 0.500 inch, so the switch must leave both stored values as they
             // were and change just the unit.
             Type(d, kFrontH, u"12.7");
             Click(d, kShiftInch, kShiftMm, kShiftInch);
         },
         IDOK, 127, 500, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {"cancel", 0, 0,
         [](HWND d) {
             Type(d, kFrontH, u"12.7");
             Click(d, kShiftInch, kShiftMm, kShiftInch);
         },
         IDCANCEL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        Sheet sheet;
        OEMDEV& s = sheet.oem();
        ClearShifts(s);
        s.byImageShiftUnit = c.unit;
        s.bImgShiftBackAuto = c.backAuto;
        const INT_PTR result = RunLayout(sheet, layout::kShiftSetting, c.act, c.finish);
        // Every value here is within its range, so the dialog must close with the button that was
        // pressed.
        EXPECT_EQ(result, c.finish);
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        EXPECT_EQ(s.ImgShiftFronSide.nX, c.frontX);
        EXPECT_EQ(s.ImgShiftFronSide.nX_Inch, c.frontXInch);
        EXPECT_EQ(s.ImgShiftFronSide.nY, c.frontY);
        EXPECT_EQ(s.ImgShiftFronSide.nY_Inch, c.frontYInch);
        EXPECT_EQ(s.ImgShiftBackSide.nX, c.backX);
        EXPECT_EQ(s.ImgShiftBackSide.nX_Inch, c.backXInch);
        EXPECT_EQ(s.ImgShiftFronSide.byHShift, c.frontH);
        EXPECT_EQ(s.ImgShiftFronSide.byVShift, c.frontV);
        EXPECT_EQ(s.ImgShiftBackSide.byHShift, c.backH);
        EXPECT_EQ(s.ImgShiftBackSide.byVShift, c.backV);
        EXPECT_EQ(s.byImageShiftUnit, c.unitAfter);
    }
}

// The range texts in each unit, and a value out of range at OK: its field's message with the
// limits of the unit shown, the dialog left open.
TEST_F(MarginDialogsTest, ImageShiftRangesAndRangeMessages)
{
    LoadRules("");
    struct Case {
        BYTE unit;
        // The edit that receives the bad value; the others stay at 0, which the shipped ranges
        // allow.
        int field;
        const char16_t* typed;
        // `range` is the text beside the front horizontal shift in all cases, also where another
        // field is tested. The first two values lie one smallest step outside: 20.1 against 20.0,
        // and -0.788 against -0.787. An interval may not be negative although a shift may, and an
        // empty field is refused like a number out of range.
        const char *range, *message;
    } cases[] = {
        {0, kFrontH, u"20.1", "mm[-20.0...20.0]", "image shift from -20 to 20 mm"},
        {1, kFrontH, u"-0.788", "inch[-0.787...0.787]", "image shift from -0.787 to 0.787 inches"},
        {0, kFrontI, u"-1", "mm[-20.0...20.0]", "pages interval from 0 to 20 mm"},
        {0, kBackV, u"", "mm[-20.0...20.0]", "image shift from -20 to 20 mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        boxes_.clear();
        Sheet sheet;
        ClearShifts(sheet.oem());
        sheet.oem().byImageShiftUnit = c.unit;
        std::string range;
        const INT_PTR result = RunLayout(
            sheet, layout::kShiftSetting,
            [&](HWND d) {
                // Read before typing, so it shows the range as the dialog opened with it.
                range = Text(d, kFrontHRange);
                Type(d, c.field, c.typed);
            },
            IDOK);
        EXPECT_EQ(range, c.range);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_NE(boxes_[0].find(c.message), std::string::npos) << boxes_[0];
    }
}

// Which controls take input: the printer's own setting leaves the unit, both sides and the
// back-auto box disabled; a one-sided print type or the back-auto box leaves the back side so.
TEST_F(MarginDialogsTest, ImageShiftEnablesBySourceSidesAndBackAuto)
{
    LoadRules("");
    struct Case {
        const char* name;
        BYTE setting, duplex, backAuto;
        // Expected state of the unit buttons, the front side, the back side and the back-auto box.
        // With the back following the front, the box itself stays enabled, or the choice could not
        // be undone.
        bool unit, front, back, box;
    } cases[] = {
        {"driver, two-sided", 0, 2, 0, true, true, true, true},
        {"printer's setting", 1, 2, 0, false, false, false, false},
        {"one-sided", 0, 1, 0, true, true, false, false},
        {"back follows front", 0, 2, 1, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sheet;
        ClearShifts(sheet.oem());
        sheet.oem().nImgShiftSetting = c.setting;
        sheet.oem().nDuplex = c.duplex;
        sheet.oem().bImgShiftBackAuto = c.backAuto;
        std::vector<bool> seen;
        RunLayout(
            sheet, layout::kShiftSetting,
            [&](HWND d) {
                // One control stands for each group: the inch button for the unit and the
                // horizontal shift for each side. The last entry checks that the button of the
                // starting setting source is selected.
                seen = {Enabled(d, kShiftInch), Enabled(d, kFrontH), Enabled(d, kBackH), Enabled(d, kBackAuto),
                        Checked(d, c.setting ? kPrinter : kDriver)};
            },
            IDCANCEL);
        EXPECT_EQ(seen, (std::vector<bool>{c.unit, c.front, c.back, c.box, true}));
    }
}

// ---- Offset (211) ----

constexpr int kByCopies = 3166, kCopiesEdit = 3167, kBySheets = 3169, kSortedSheetsEdit = 3170;
// kSheetsEdit is the count used without collating; kRelay is the box that makes that count follow
// the number of copies.
constexpr int kSheetsEdit = 3173, kRelay = 3175;

// Starting values for the offset dialog. `collate` decides which group applies. Within the
// collated group, `sortOn` 1 counts copies and 2 counts sheets. `relay` matters without collating,
// where the sheet count then takes `jobCopies`.
struct OffsetStart {
    BYTE collate, sortOn, relay;
    WORD copies, sortedSheets, sheets, jobCopies;
};

void SetOffsets(OEMDEV& s, const OffsetStart& o)
{
    s.bCollate = o.collate;
    s.bOffset_SortOn = o.sortOn;
    s.bOffset_SortOffCopiesRelay = o.relay;
    s.Offset_SortOnCopies = o.copies;
    s.Offset_SortOnSheets = o.sortedSheets;
    s.Offset_SortOffSheets = o.sheets;
    s.nCopies = static_cast<SHORT>(o.jobCopies);
}

// Counts typed into the group that applies are checked at OK against 1 to 9999 copies or 1 to
// 65535 sheets; the other group's count does not block OK.
TEST_F(MarginDialogsTest, OffsetCountsAreCheckedInTheGroupThatApplies)
{
    LoadRules("");
    struct Case {
        const char* name;
        OffsetStart start;
        // Works on the open dialog before OK is pressed. The counts at the end of the struct are
        // the record afterwards; a refused count leaves the earlier one there.
        std::function<void(HWND)> act;
        INT_PTR result;
        const char* message;
        BYTE sortOn;
        WORD copies, sortedSheets, sheets;
    };
    // The starting counts 2, 3 and 5 all differ, so a value stored in the wrong field shows up.
    // The last case has 7 copies for the job: after its click the uncollated sheet count must be
    // 7.
    const Case cases[] = {
        {"four copies", {1, 1, 0, 2, 3, 5, 1}, [](HWND d) { Type(d, kCopiesEdit, u"4"); }, IDOK, "", 1, 4, 3, 5},
        {"0 copies",
         {1, 1, 0, 2, 3, 5, 1},
         [](HWND d) { Type(d, kCopiesEdit, u"0"); },
         0,
         "copies from 1 to 9999",
         1,
         2,
         3,
         5},
        {"65535 sheets",
         {1, 1, 0, 2, 3, 5, 1},
         [](HWND d) {
             // The record starts with counting by copies, so sheets must be chosen for the typed
             // sheet count to be the one checked. This also changes sortOn to 2.
             Click(d, kBySheets, kByCopies, kBySheets);
             // The largest number a WORD can hold. The case after it types one more, which would
             // become 0 if it were stored in the WORD, and expects a message and the earlier count
             // of 3.
             Type(d, kSortedSheetsEdit, u"65535");
         },
         IDOK,
         "",
         2,
         2,
         65535,
         5},
        {"65536 sheets",
         {1, 2, 0, 2, 3, 5, 1},
         [](HWND d) { Type(d, kSortedSheetsEdit, u"65536"); },
         0,
         "sheets from 1 to 65535",
         2,
         2,
         3,
         5},
        {"an invalid sheet count does not block copies",
         {1, 1, 0, 2, 3, 5, 1},
         [](HWND d) { Type(d, kSortedSheetsEdit, u"0"); },
         IDOK,
         "",
         1,
         2,
         3,
         5},
        {"uncollated sheets",
         {0, 1, 0, 2, 3, 5, 1},
         [](HWND d) { Type(d, kSheetsEdit, u"12"); },
         IDOK,
         "",
         1,
         2,
         3,
         12},
        {"uncollated empty",
         {0, 1, 0, 2, 3, 5, 1},
         [](HWND d) { Type(d, kSheetsEdit, u""); },
         0,
         "sheets from 1 to 65535",
         1,
         2,
         3,
         5},
        {"every copy takes the copies", {0, 1, 0, 2, 3, 5, 7}, [](HWND d) { Click(d, kRelay); }, IDOK, "", 1, 2, 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        Sheet sheet;
        SetOffsets(sheet.oem(), c.start);
        int limit = 0;
        const INT_PTR result = Run(
            sheet, 200, Prc_DocPaper1Proc, basics::kOffsetSetting,
            [&](HWND d) {
                // Read before the case acts. Four digits are what the maximum of 9999 copies
                // needs.
                limit = static_cast<int>(SendDlgItemMessageW(d, kCopiesEdit, EM_GETLIMITTEXT, 0, 0));
                c.act(d);
            },
            IDOK);
        EXPECT_EQ(limit, 4) << "four digits of copies";
        EXPECT_EQ(result, c.result);
        // An empty message marks a case that OK accepts, and then no box at all may appear.
        if (c.message[0]) {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_NE(boxes_[0].find(c.message), std::string::npos) << boxes_[0];
        } else {
            EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        }
        EXPECT_EQ(sheet.oem().bOffset_SortOn, c.sortOn);
        EXPECT_EQ(sheet.oem().Offset_SortOnCopies, c.copies);
        EXPECT_EQ(sheet.oem().Offset_SortOnSheets, c.sortedSheets);
        EXPECT_EQ(sheet.oem().Offset_SortOffSheets, c.sheets);
    }
}

// Uncollated with an offset at every copy: the sheet count shows the copies and cannot be typed;
// Cancel puts the earlier count back.
TEST_F(MarginDialogsTest, OffsetAtEveryCopyShowsTheCopiesAndCancelRestores)
{
    LoadRules("");
    Sheet sheet;
    // No collating, counting by copies, relay on, then the counts 2, 3 and 5 and 9 copies for the
    // job. The 9 occurs nowhere else, so it can only have come from the number of copies.
    SetOffsets(sheet.oem(), {0, 1, 1, 2, 3, 5, 9});
    std::string shown;
    bool editable = true, copiesEditable = true;
    WORD whileOpen = 0;
    Run(
        sheet, 200, Prc_DocPaper1Proc, basics::kOffsetSetting,
        [&](HWND d) {
            shown = Text(d, kSheetsEdit);
            editable = Enabled(d, kSheetsEdit);
            copiesEditable = Enabled(d, kCopiesEdit);
            // The copies go into the record while the dialog is open, not just into the field, so
            // Cancel has a real change to take back.
            whileOpen = sheet.oem().Offset_SortOffSheets;
        },
        IDCANCEL);
    EXPECT_EQ(shown, "9");
    EXPECT_FALSE(editable);
    EXPECT_FALSE(copiesEditable) << "the collated group is off without collating";
    EXPECT_EQ(whileOpen, 9);
    EXPECT_EQ(sheet.oem().Offset_SortOffSheets, 5);
}

// ---- Perfect binding (2309) ----

constexpr int kCoverMode = 2311, kCoverTray = 2313, kCoverEntry = 3017, kCoverDuplex = 2314, kCoverTrim = 2316;
constexpr int kSpine = 2319, kSpineUpDown = 2320, kSpineRange = 2321;

// Selects by the item's id, not its position in the list. The selection comes first and the
// notification second, so that the handler finds the new item when it reads the combo.
void Choose(HWND dialog, int combo, LONG id)
{
    Page_SelectComboItem(dialog, combo, id);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, combo)));
}

// Reuses the scripts and helpers of the margin tests for the dialog on the Finishing page.
class PerfectBindingTest : public MarginDialogsTest {
protected:
    INT_PTR Open(Sheet& sheet, const std::function<void(HWND)>& act, int finish)
    {
        // Set before the page opens, so callers do not have to turn perfect binding on themselves.
        sheet.oem().bPerfectBinding = 1;
        return Run(sheet, 202, Prc_DocFinishingProc_T2, finishing::kPerfectBindingSetting, act, finish);
    }
};

// What the cover mode and tray leave to choose: a blank cover neither prints on both sides nor
// has a spine width; an inserter or binder tray takes no registered paper but keeps the one
// chosen.
TEST_F(PerfectBindingTest, CoverModeAndTrayEnableTheirControls)
{
    LoadRules("", proc_test::DeviceLibrary::Real);
    struct Case {
        // Mode 1 is the blank cover. Mode 2 can print on both sides but has no spine width either;
        // modes 3 and 4 have both. Trays 9 and 14 are the ones that take no registered paper.
        LONG mode, tray;
        bool duplex, spine, entry;
    } cases[] = {
        {1, 1, false, false, true}, {2, 1, true, false, true},  {3, 2, true, true, true},
        {4, 9, true, true, false},  {4, 14, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.tray));
        Sheet sheet;
        sheet.oem().nCoverMode = 4;
        sheet.oem().nCoverTray = 3;
        // A registered paper is referred to before any tray is chosen, so the check at the end can
        // show that disabling its control does not clear the reference.
        sheet.oem().TrayEntryNameSetInfo.PBTaryEntryName.nEntryNameIndex = 3;
        std::vector<bool> seen;
        Open(
            sheet,
            [&](HWND d) {
                Choose(d, kCoverMode, c.mode);
                Choose(d, kCoverTray, c.tray);
                seen = {Enabled(d, kCoverDuplex), Enabled(d, kSpine), Enabled(d, kSpineUpDown),
                        Enabled(d, kCoverEntry)};
            },
            IDOK);
        // The spine value appears twice because the edit and its up-down must be enabled and
        // disabled together.
        EXPECT_EQ(seen, (std::vector<bool>{c.duplex, c.spine, c.spine, c.entry}));
        EXPECT_EQ(sheet.oem().nCoverMode, c.mode);
        EXPECT_EQ(sheet.oem().nCoverTray, c.tray);
        EXPECT_EQ(sheet.oem().TrayEntryNameSetInfo.PBTaryEntryName.nEntryNameIndex, 3) << "the reference is kept";
    }
}

// The spine width with the shipped range of 1.0 to 30.0 mm: typed and stepped in tenths, held to
// the range at OK with the range message.
TEST_F(PerfectBindingTest, SpineWidthIsHeldToItsRange)
{
    LoadRules("", proc_test::DeviceLibrary::Real);
    struct Case {
        const char* name;
        // Tenths of a millimetre, like `stored`: 100 is 10.0 mm. `shown` is the field's text
        // before OK.
        SHORT start;
        std::function<void(HWND)> act;
        INT_PTR result;
        SHORT stored;
        const char* shown;
    };
    const Case cases[] = {
        {"30.0 accepted", 100, [](HWND d) { Type(d, kSpine, u"30.0"); }, IDOK, 300, "30.0"},
        {"0.5 refused", 100, [](HWND d) { Type(d, kSpine, u"0.5"); }, 0, 100, "0.5"},
        {"12.3 in tenths", 100, [](HWND d) { Type(d, kSpine, u"12.3"); }, IDOK, 123, "12.3"},
        {"the spin stops at 30.0", 298,
         [](HWND d) {
             // From 29.8 two steps reach 30.0, and the other two must change nothing.
             for (int i = 0; i < 4; ++i) Spin(d, kSpineUpDown, 1);
         },
         IDOK, 300, "30.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        Sheet sheet;
        // A mode that has a spine width; with modes 1 and 2 the field is disabled.
        sheet.oem().nCoverMode = 4;
        sheet.oem().nSpinWidth_mm = c.start;
        std::string range, shown;
        const INT_PTR result = Open(
            sheet,
            [&](HWND d) {
                range = Text(d, kSpineRange);
                c.act(d);
                // Taken before OK is pressed, so it shows what typing or stepping left in the
                // field. The refused 0.5 is still there while the record keeps 100.
                shown = Text(d, kSpine);
            },
            IDOK);
        EXPECT_EQ(range, "mm[1.0...30.0]");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(sheet.oem().nSpinWidth_mm, c.stored);
        if (c.result == IDOK) {
            EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        } else {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_NE(boxes_[0].find("spine width from 1 to 30 mm"), std::string::npos) << boxes_[0];
        }
    }
}

// Cancel after changing the mode, tray, both boxes and the spine width puts every one back.
TEST_F(PerfectBindingTest, CancelRestoresEveryCoverValue)
{
    LoadRules("", proc_test::DeviceLibrary::Real);
    Sheet sheet;
    OEMDEV& s = sheet.oem();
    // Mode 2 has its spine field disabled, so the test has to change the mode before it types a
    // width.
    s.nCoverMode = 2;
    s.nCoverTray = 1;
    s.bCoverDuplex = 0;
    s.bCoverTrim = 0;
    s.nSpinWidth_mm = 150;
    bool changed = false;
    Open(
        sheet,
        [&](HWND d) {
            Choose(d, kCoverMode, 4);
            Choose(d, kCoverTray, 14);
            Click(d, kCoverDuplex);
            Click(d, kCoverTrim);
            Type(d, kSpine, u"20.0");
            // Compared while the dialog is open. Without this, a dialog that ignored the changes
            // would pass the checks after Cancel. 20.0 mm is held as 200.
            changed = sheet.oem().nCoverMode == 4 && sheet.oem().nCoverTray == 14 && sheet.oem().bCoverDuplex == 1 &&
                      sheet.oem().bCoverTrim == 1 && sheet.oem().nSpinWidth_mm == 200;
        },
        IDCANCEL);
    EXPECT_TRUE(changed) << "each change reached the settings while the dialog was open";
    EXPECT_EQ(s.nCoverMode, 2);
    EXPECT_EQ(s.nCoverTray, 1);
    EXPECT_EQ(s.bCoverDuplex, 0);
    EXPECT_EQ(s.bCoverTrim, 0);
    EXPECT_EQ(s.nSpinWidth_mm, 150);
}

}  // namespace

namespace {

// A model without the image shift's model switches and ranges: the setting-source group and the
// back interval and both outside offsets are hidden, and the fields left take the built-in range
// of 0 to 250.0 mm.
TEST_F(MarginDialogsTest, ImageShiftWithoutModelSwitchesHidesTheirFields)
{
    proc_test::DriverFolder folder;
    folder.ruleSource = "layout rules\n";
    // Just the heading and no entries, so the dialog finds neither switches nor ranges and has to
    // fall back on its built-in ones.
    folder.dataSource = "layout description\n";
    Install(folder);
    Sheet sheet;
    ClearShifts(sheet.oem());
    std::vector<bool> shown;
    std::string range;
    const INT_PTR result = RunLayout(
        sheet, layout::kShiftSetting,
        [&](HWND d) {
            // kDriver stands for the setting-source group and 1366 is the front interval, the one
            // field of the five that stays visible.
            for (int id : {kDriver, 1366, 1368, 1369, 1371})
                shown.push_back(IsWindowVisible(GetDlgItem(d, id)) != FALSE);
            range = Text(d, kFrontHRange);
            // The upper end of the built-in range is itself valid: OK accepts it and stores 2500
            // tenths.
            Type(d, kFrontH, u"250.0");
        },
        IDOK);
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(range, "mm[0.0...250.0]");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(sheet.oem().ImgShiftFronSide.nX, 2500);
}

}  // namespace

namespace {

// Default in each dialog takes the sheet's default values of the dialog's settings (each metric
// value with its inch twin), whatever was chosen before.
TEST_F(MarginDialogsTest, DefaultTakesTheSheetsDefaultValues)
{
    LoadRules("", proc_test::DeviceLibrary::Real);
    // Fetched after the model is loaded, since the expected values below are computed from these
    // defaults.
    const OEMDEV& d = Mdl_DefaultOEMDev();
    struct Case {
        const char* name;
        WORD pageTemplate;
        DLGPROC pageProc;
        int button;
        // Moves the dialog's settings away from their defaults before the page opens.
        std::function<void(OEMDEV&)> change;
        // Reads the settings to compare, in the order of the matching row of `expected`.
        std::function<std::vector<LONG>(const OEMDEV&)> fields;
    };
    const Case cases[] = {
        {"binding margin", 201, Prc_DocPaper2Proc, layout::kMarginSetting,
         [](OEMDEV& s) {
             s.nDuplex = 2, s.nBindingMode = 1, s.bBindingSame = 0, s.nBindingUp = 21, s.nBindingDown = 22,
             s.byBindingUnit = 1;
         },
         [](const OEMDEV& s) {
             return std::vector<LONG>{s.nBindingMode,    s.bBindingSame,      s.nBindingUp,   s.nBindingDown,
                                      s.nBindingUp_Inch, s.nBindingDown_Inch, s.byBindingUnit};
         }},
        {"image shift", 201, Prc_DocPaper2Proc, layout::kShiftSetting,
         [](OEMDEV& s) {
             s.nDuplex = 2, s.byImageShiftUnit = 1, s.nImgShiftSetting = 1, s.ImgShiftFronSide.nX = 55;
             s.ImgShiftFronSide.byHShift = 1, s.ImgShiftBackSide.nY = -33, s.ImgShiftBackSide.byVShift = 1;
         },
         [](const OEMDEV& s) {
             return std::vector<LONG>{s.byImageShiftUnit,         s.nImgShiftSetting,          s.ImgShiftFronSide.nX,
                                      s.ImgShiftFronSide.nX_Inch, s.ImgShiftFronSide.byHShift, s.ImgShiftBackSide.nY,
                                      s.ImgShiftBackSide.nY_Inch, s.ImgShiftBackSide.byVShift};
         }},
        {"offset", 200, Prc_DocPaper1Proc, basics::kOffsetSetting,
         [](OEMDEV& s) {
             s.bCollate = 1, s.bOffset_SortOn = 2, s.bOffset_SortOnSheetsCopies = 1, s.bOffset_SortOffCopiesRelay = 1;
         },
         [](const OEMDEV& s) {
             return std::vector<LONG>{s.bOffset_SortOn, s.bOffset_SortOnSheetsCopies, s.bOffset_SortOffCopiesRelay};
         }},
        {"perfect binding", 202, Prc_DocFinishingProc_T2, finishing::kPerfectBindingSetting,
         [](OEMDEV& s) {
             // This table goes through Run, not Open, so perfect binding has to be turned on here.
             s.bPerfectBinding = 1, s.nCoverMode = 2, s.nCoverTray = 1, s.bCoverDuplex = 1, s.bCoverTrim = 1,
             s.nSpinWidth_mm = 250;
             s.TrayEntryNameSetInfo.PBTaryEntryName.nEntryNameIndex = 4;
         },
         [](const OEMDEV& s) {
             return std::vector<LONG>{s.nCoverMode,    s.nCoverTray,
                                      s.bCoverDuplex,  s.bCoverTrim,
                                      s.nSpinWidth_mm, s.TrayEntryNameSetInfo.PBTaryEntryName.nEntryNameIndex};
         }},
    };
    // One row per case, in the same order and with the same order of fields. The inch values are
    // converted from the default metric values, so Default must set each pair together. The last
    // row expects the registered paper to go back to 0.
    const std::vector<std::vector<LONG>> expected = {
        {d.nBindingMode, d.bBindingSame, d.nBindingUp, d.nBindingDown, Dlg_BindingInchFromMm(d.nBindingUp),
         Dlg_BindingInchFromMm(d.nBindingDown), d.byBindingUnit},
        {d.byImageShiftUnit, d.nImgShiftSetting, d.ImgShiftFronSide.nX, Dlg_ShiftInchFromTenths(d.ImgShiftFronSide.nX),
         d.ImgShiftFronSide.byHShift, d.ImgShiftBackSide.nY, Dlg_ShiftInchFromTenths(d.ImgShiftBackSide.nY),
         d.ImgShiftBackSide.byVShift},
        {d.bOffset_SortOn, d.bOffset_SortOnSheetsCopies, d.bOffset_SortOffCopiesRelay},
        {d.nCoverMode, d.nCoverTray, d.bCoverDuplex, d.bCoverTrim, d.nSpinWidth_mm, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        Sheet sheet;
        c.change(sheet.oem());
        // If a case started at the defaults, a Default button that did nothing would pass.
        ASSERT_NE(c.fields(sheet.oem()), expected[i]) << "the case starts away from the defaults";
        std::vector<LONG> afterDefault;
        Run(
            sheet, c.pageTemplate, c.pageProc, c.button,
            [&](HWND dlg) {
                // Pressed while the dialog is open; Run then ends it with Cancel.
                SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(kDefault, BN_CLICKED), 0);
                // The record has to be read here, because the Cancel that follows puts back the
                // values from before the dialog.
                afterDefault = c.fields(sheet.oem());
            },
            IDCANCEL);
        EXPECT_EQ(afterDefault, expected[i]);
    }
}

}  // namespace

namespace {

// The warning marks of the cover modes and trays, read from the items the combos hold: a device
// library that allows trays up to 34 and refuses every cover tray marks every printed cover mode
// (never the blank cover) and every tray; without the device's answer (highest tray 0) nothing is
// marked.
TEST_F(PerfectBindingTest, CoverModesAndTraysCarryTheDevicesRefusal)
{
    struct Case {
        proc_test::DeviceLibrary device;
        // One mark per item, in list order. The first mode is the blank cover, which stays 0 even
        // with the refusing device. The lengths count as well: four modes and nine trays are
        // expected.
        std::vector<LONG> modes, trays;
    } cases[] = {
        {proc_test::DeviceLibrary::All, {0, 1, 1, 1}, std::vector<LONG>(9, 1)},
        {proc_test::DeviceLibrary::None, {0, 0, 0, 0}, std::vector<LONG>(9, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device == proc_test::DeviceLibrary::All ? "refusing device" : "no device answer");
        // Loaded anew for each case, because the two cases need different device libraries; the
        // Detach at the end of the pass undoes it before the next one.
        LoadRules("", c.device);
        Sheet sheet;
        sheet.oem().nCoverMode = 4;
        sheet.oem().nCoverTray = 1;
        std::vector<LONG> modes, trays;
        Open(
            sheet,
            [&](HWND d) {
                for (auto [combo, out] : {std::pair{kCoverMode, &modes}, std::pair{kCoverTray, &trays}}) {
                    const LRESULT count = SendDlgItemMessageW(d, combo, CB_GETCOUNT, 0, 0);
                    for (LRESULT i = 0; i < count; ++i) {
                        // The item's data is a pointer to its entry in the option list. The mark
                        // is copied out while the dialog is open, so nothing refers to the entry
                        // afterwards.
                        const auto* item = reinterpret_cast<const OptionListItem*>(
                            SendDlgItemMessageW(d, combo, CB_GETITEMDATA, i, 0));
                        // An item without data is recorded as -1, which matches neither 0 nor 1
                        // and so fails the comparison instead of crashing the test.
                        out->push_back(item ? item->flagged : -1);
                    }
                }
            },
            IDCANCEL);
        EXPECT_EQ(modes, c.modes);
        EXPECT_EQ(trays, c.trays);
        Detach();
    }
}

}  // namespace
