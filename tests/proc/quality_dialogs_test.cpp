// The Quality page's option controls and its Color Adjustment dialog (template 197), opened from
// the page's button: which adjustments each model type shows and how the dialog closes up around
// them, the range labels, typed values that are and are not taken, the slider, Default, OK's range
// warning, Cancel and a sheet the user may not change.
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "cst/cst_control_table.h"
#include "model.h"
#include "model/option_lists.h"
#include "page_fixture.h"
#include "docpages/page_quality.h"
#include "docpages/quality_controls.h"
#include "proc/proc_state.h"
#include "win/commctrl.h"
#include "win/ui_control.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

constexpr int kDensityEdit = 2360, kDensitySlider = 2363, kDensityLabel = 2357, kDensityCentre = 2362;
constexpr int kBrightnessEdit = 1453, kBrightnessSlider = 1733, kBrightnessLabel = 1452, kBrightnessCentre = 2364;
constexpr int kContrastEdit = 1459, kContrastLabel = 1458, kContrastCentre = 2365;
constexpr int kDefault = 1032, kHelp = 9;

const int kDensityGroup[] = {2357, 2363, 2358, 2359, 2362, 2360, 2361, 2366};
const int kBrightnessGroup[] = {1452, 1733, 1456, 1457, 2364, 1453, 1454, 1455};
const int kContrastGroup[] = {1458, 1734, 1462, 1463, 2365, 1459, 1460, 1461};

bool Shown(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE);
}
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

RECT Rect(HWND dialog, int id)
{
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string Text(HWND dialog, int id)
{
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return wstr::ToUtf8(text);
}

class ColorAdjustTest : public page_test::PageTest {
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
    // Opens the Quality page on `sheet` and the dialog from its button; `act` sees the open dialog,
    // then `finish` is pressed (0: none). The dialog's result, or 0 when it was still open after.
    INT_PTR Run(Sheet& sheet, const std::function<void(HWND)>& act, int finish)
    {
        HWND page = OpenPage(205, Prc_DocQualityMonoProc, sheet);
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
        Command(page, quality::kColorAdjustment, BN_CLICKED);
        platform::SetModalScript({});
        Close();
        return result;
    }
    void Type(HWND dialog, int edit, const char16_t* text)
    {
        SetDlgItemTextW(dialog, edit, text);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(edit, EN_CHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, edit)));
    }
    ModelRecord model_{};
    std::deque<Sheet> sheets_;
    std::vector<platform::MessageBoxRecord> boxes_;
};

// Type 2 shows density alone, type 1 brightness over contrast, any other type all three; the rows
// left out close up and the dialog loses their height.
TEST_F(ColorAdjustTest, TheModelsTypeChoosesTheRowsAndTheDialogClosesUp)
{
    // The full dialog: its row pitch and where the buttons sit.
    g_modelRecord->Dlg_ColorAdjustType = 3;
    LONG okTop = 0, height = 0;
    LONG centreBottom[3] = {};
    RECT densityLabel{}, brightnessLabel{}, densitySlider{}, brightnessSlider{}, contrastCentre{};
    Run(
        NewSheet(),
        [&](HWND d) {
            okTop = Rect(d, IDOK).top;
            densityLabel = Rect(d, kDensityLabel);
            centreBottom[0] = Rect(d, kDensityCentre).bottom;
            centreBottom[1] = Rect(d, kBrightnessCentre).bottom;
            centreBottom[2] = Rect(d, kContrastCentre).bottom;
            brightnessLabel = Rect(d, kBrightnessLabel);
            densitySlider = Rect(d, kDensitySlider);
            brightnessSlider = Rect(d, kBrightnessSlider);
            contrastCentre = Rect(d, kContrastCentre);
            RECT frame{};
            GetWindowRect(d, &frame);
            height = frame.bottom - frame.top;
            for (const int* group : {kDensityGroup, kBrightnessGroup, kContrastGroup})
                for (int i = 0; i < 7; ++i) EXPECT_TRUE(Shown(d, group[i])) << group[i];
            EXPECT_FALSE(Shown(d, 2366)) << "the density percent label never shows";
        },
        IDCANCEL);
    ASSERT_GT(centreBottom[2], centreBottom[1]);

    const struct {
        LONG type;
        bool density, brightness, contrast;
        int lastRow;  // the row whose centre label ends the shown rows
    } cases[] = {{2, true, false, false, 0}, {1, false, true, true, 1}, {0, true, true, true, 2}};
    for (const auto& c : cases) {
        g_modelRecord->Dlg_ColorAdjustType = c.type;
        Run(
            NewSheet(),
            [&](HWND d) {
                for (int i = 0; i < 7; ++i) {
                    EXPECT_EQ(Shown(d, kDensityGroup[i]), c.density) << c.type << " " << kDensityGroup[i];
                    EXPECT_EQ(Shown(d, kBrightnessGroup[i]), c.brightness) << c.type << " " << kBrightnessGroup[i];
                    EXPECT_EQ(Shown(d, kContrastGroup[i]), c.contrast) << c.type << " " << kContrastGroup[i];
                }
                if (!c.density) {
                    EXPECT_FALSE(Enabled(d, kDensityEdit)) << c.type;
                }
                if (!c.brightness) {
                    EXPECT_FALSE(Enabled(d, kBrightnessEdit)) << c.type;
                }
                const LONG gap = centreBottom[2] - centreBottom[c.lastRow];
                EXPECT_EQ(Rect(d, IDOK).top, okTop - gap) << c.type;
                RECT frame{};
                GetWindowRect(d, &frame);
                EXPECT_EQ(frame.bottom - frame.top, height - gap) << c.type;
                if (c.type == 1) {
                    // Brightness takes the top row, contrast the second; the centre labels keep their
                    // own left edge, the other controls take their counterpart's.
                    EXPECT_EQ(Rect(d, kBrightnessLabel).top, densityLabel.top);
                    EXPECT_EQ(Rect(d, kContrastLabel).top, brightnessLabel.top);
                    EXPECT_EQ(Rect(d, kBrightnessSlider).top, densitySlider.top);
                    EXPECT_EQ(Rect(d, kBrightnessSlider).left, densitySlider.left);
                    EXPECT_EQ(Rect(d, 1734).top, brightnessSlider.top);
                    EXPECT_EQ(Rect(d, kContrastCentre).left, contrastCentre.left);
                    EXPECT_EQ(Rect(d, kContrastCentre).bottom, centreBottom[1]);
                }
            },
            IDCANCEL);
    }
}

TEST_F(ColorAdjustTest, TheRangeLabelsShowTheModelsRange)
{
    g_modelRecord->Dlg_ColorAdjustType = 0;
    const struct {
        LONG minimum, maximum;
        const char *low, *high;
    } cases[] = {{-15, 15, "-15", "+15"}, {0, 10, "0", "+10"}, {-5, 1, "-5", "+1"}};
    for (const auto& c : cases) {
        g_modelRecord->ColAdj_BrightnessMin = c.minimum;
        g_modelRecord->ColAdj_BrightnessMax = c.maximum;
        Run(
            NewSheet(),
            [&](HWND d) {
                EXPECT_EQ(Text(d, 1456), c.low);
                EXPECT_EQ(Text(d, 1457), c.high);
                EXPECT_EQ(SendDlgItemMessageW(d, kBrightnessSlider, TBM_GETRANGEMIN, 0, 0), c.minimum);
                EXPECT_EQ(SendDlgItemMessageW(d, kBrightnessSlider, TBM_GETRANGEMAX, 0, 0), c.maximum);
            },
            IDCANCEL);
    }
}

// The "0" label stands under the slider's place of 0, wherever 0 lies in the range: mid-scale for
// -15..+15, a step from the right end for the density's -5..+1; the labels of the range's ends
// neither cover it nor lie across it.
TEST_F(ColorAdjustTest, TheZeroLabelStandsOverTheSlidersZero)
{
    g_modelRecord->Dlg_ColorAdjustType = 2;
    const struct {
        LONG minimum, maximum;
    } cases[] = {{-5, 1}, {-15, 15}, {-1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
        g_modelRecord->Dnst_DensityMin = c.minimum;
        g_modelRecord->Dnst_DensityMax = c.maximum;
        Sheet& sheet = NewSheet();
        sheet.oem().nMonoDensity = static_cast<int8_t>(c.maximum);
        Run(
            sheet,
            [&](HWND d) {
                HWND slider = GetDlgItem(d, kDensitySlider);
                SendMessageW(slider, TBM_SETPOS, FALSE, 0);
                RECT thumb{}, label{};
                SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
                MapWindowPoints(slider, nullptr, reinterpret_cast<POINT*>(&thumb), 2);
                GetWindowRect(GetDlgItem(d, kDensityCentre), &label);
                EXPECT_EQ(Text(d, kDensityCentre), "0");
                EXPECT_NEAR((label.left + label.right) / 2, (thumb.left + thumb.right) / 2, 1);
                for (int end : {2358, 2359}) {
                    RECT box{}, common{};
                    GetWindowRect(GetDlgItem(d, end), &box);
                    EXPECT_FALSE(IntersectRect(&common, &label, &box)) << end;
                }
            },
            IDCANCEL);
    }
}

// A typed text is taken only when it is a whole number in the range (-15..+15 here); the slider
// follows what is taken.
TEST_F(ColorAdjustTest, OnlyANumberInRangeIsStoredAndMovesTheSlider)
{
    g_modelRecord->Dlg_ColorAdjustType = 1;
    g_modelRecord->ColAdj_BrightnessMin = -15;
    g_modelRecord->ColAdj_BrightnessMax = 15;
    const struct {
        const char16_t* typed;
        int stored;  // from a start of 5
    } cases[] = {{u"-", 5}, {u"-3", -3}, {u"15", 15}, {u"16", 5}, {u"-16", 5}, {u"", 5}, {u"3-", 5}, {u"0", 0}};
    for (const auto& c : cases) {
        Sheet& sheet = NewSheet();
        sheet.oem().nMonoBrightness = 5;
        Run(
            sheet,
            [&](HWND d) {
                Type(d, kBrightnessEdit, c.typed);
                EXPECT_EQ(sheet.oem().nMonoBrightness, c.stored) << wstr::ToUtf8(c.typed);
                EXPECT_EQ(SendDlgItemMessageW(d, kBrightnessSlider, TBM_GETPOS, 0, 0), c.stored)
                    << wstr::ToUtf8(c.typed);
            },
            IDCANCEL);
    }
}

TEST_F(ColorAdjustTest, TheSliderSetsTheValueAndOkKeepsIt)
{
    g_modelRecord->Dlg_ColorAdjustType = 2;
    g_modelRecord->Dnst_DensityMin = -5;
    g_modelRecord->Dnst_DensityMax = 1;
    Sheet& sheet = NewSheet();
    sheet.oem().nMonoDensity = 0;
    const INT_PTR result = Run(
        sheet,
        [&](HWND d) {
            SendDlgItemMessageW(d, kDensitySlider, TBM_SETPOS, TRUE, -4);
            SendMessageW(d, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                         reinterpret_cast<LPARAM>(GetDlgItem(d, kDensitySlider)));
            EXPECT_EQ(Text(d, kDensityEdit), "-4");
        },
        IDOK);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(sheet.oem().nMonoDensity, -4);
}

// OK checks the edits the type shows: the first out of range is reported with the range and the
// dialog stays open; density is not checked for a model of type 1.
TEST_F(ColorAdjustTest, OkReportsTheFirstEditOutOfRangeAndStaysOpen)
{
    g_modelRecord->Dlg_ColorAdjustType = 1;
    g_modelRecord->ColAdj_BrightnessMin = -15;
    g_modelRecord->ColAdj_BrightnessMax = 15;
    g_modelRecord->ColAdj_ContrastMin = -10;
    g_modelRecord->ColAdj_ContrastMax = 10;
    Sheet& sheet = NewSheet();
    HWND focused = nullptr, contrastEdit = nullptr;
    const INT_PTR result = Run(
        sheet,
        [&](HWND d) {
            SetDlgItemTextW(d, kDensityEdit, u"x");  // hidden for this type: never checked
            SetDlgItemTextW(d, kContrastEdit, u"12");
            contrastEdit = GetDlgItem(d, kContrastEdit);
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            focused = GetFocus();
        },
        0);
    EXPECT_EQ(result, 0) << "the dialog stayed open";
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find(u"-10"), std::u16string::npos) << wstr::ToUtf8(boxes_[0].text);
    EXPECT_NE(boxes_[0].text.find(u"10"), std::u16string::npos);
    EXPECT_NE(boxes_[0].text.find(u"Contrast"), std::u16string::npos) << wstr::ToUtf8(boxes_[0].text);
    EXPECT_TRUE(boxes_[0].type & MB_ICONWARNING);
    EXPECT_EQ(focused, contrastEdit);
}

// Default takes the three values of the default settings and nothing else; Cancel puts back every
// setting as it was when the dialog opened.
TEST_F(ColorAdjustTest, DefaultResetsTheThreeValuesOnlyAndCancelRestoresAll)
{
    g_modelRecord->Dlg_ColorAdjustType = 0;
    Sheet& sheet = NewSheet();
    const OEMDEV defaults = sheet.oem();
    sheet.oem().nMonoDensity = static_cast<int8_t>(defaults.nMonoDensity - 1);
    sheet.oem().nMonoBrightness = static_cast<int8_t>(defaults.nMonoBrightness + 3);
    sheet.oem().nMonoContrast = static_cast<int8_t>(defaults.nMonoContrast - 2);
    sheet.oem().bTonerSave = defaults.bTonerSave ? 0 : 1;
    const OEMDEV before = sheet.oem();
    EXPECT_EQ(Run(
                  sheet,
                  [&](HWND d) {
                      SendMessageW(d, WM_COMMAND, MAKEWPARAM(kDefault, BN_CLICKED), 0);
                      EXPECT_EQ(sheet.oem().nMonoDensity, defaults.nMonoDensity);
                      EXPECT_EQ(sheet.oem().nMonoBrightness, defaults.nMonoBrightness);
                      EXPECT_EQ(sheet.oem().nMonoContrast, defaults.nMonoContrast);
                      EXPECT_EQ(sheet.oem().bTonerSave, before.bTonerSave) << "not one of the three";
                      EXPECT_EQ(Text(d, kBrightnessEdit), std::to_string(defaults.nMonoBrightness));
                  },
                  IDCANCEL),
              IDCANCEL);
    EXPECT_EQ(std::memcmp(&sheet.oem(), &before, sizeof before), 0);
}

TEST_F(ColorAdjustTest, AReadOnlySheetShowsTheValuesWithEveryGroupDisabled)
{
    g_modelRecord->Dlg_ColorAdjustType = 0;
    Sheet& sheet = NewSheet();
    const LONG none = 0;
    std::memcpy(sheet.bytes.data() + sheet_context::kPermission, &none, sizeof none);
    sheet.oem().nMonoContrast = -2;
    Run(
        sheet,
        [&](HWND d) {
            for (const int* group : {kDensityGroup, kBrightnessGroup, kContrastGroup})
                for (int i = 0; i < 8; ++i) EXPECT_FALSE(Enabled(d, group[i])) << group[i];
            EXPECT_EQ(Text(d, kContrastEdit), "-2");
            for (int id : {IDCANCEL, kHelp}) EXPECT_TRUE(Enabled(d, id)) << id;
        },
        IDCANCEL);
}

// ---- The page's option controls ----

class QualityControlsTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
    }
    std::deque<Sheet> sheets_;
};

// A stored value no item carries leaves no selection; reading a combo without a selection stores
// nothing and says so; a control the dialog lacks is left alone and reads as success.
TEST_F(QualityControlsTest, SetAndGetFollowTheItemsIds)
{
    Sheet& sheet = sheets_.emplace_back();
    HWND page = OpenPage(205, Prc_DocQualityMonoProc, sheet);
    ASSERT_NE(page, nullptr);
    PageContext* context = &sheet.page;
    OEMDEV& s = sheet.oem();
    const struct {
        int combo;
        BYTE OEMDEV::*field;
        void (*set)(HWND, PageContext*);
        BOOL (*get)(HWND, PageContext*);
        const char* list;
    } cases[] = {
        {1307, &OEMDEV::nColorPattern, Dlg_SetPatternCtrl, Dlg_GetPatternCtrl, "Pattern"},
        {1300, &OEMDEV::nCompressMode, Dlg_SetImageCompressionCtrl, Dlg_GetImageCompressionCtrl, "ImageCompression"},
        {2356, &OEMDEV::nPrintBlack, Dlg_SetPrintWithBlackOpCtrl, Dlg_GetPrintWithBlackOpCtrl, "PrintWithBlack_op"},
    };
    Dlg_FillPatternCtrl(page);
    Dlg_FillImageCompressionCtrl(page, context);
    for (const auto& c : cases) {
        void* list = Mdl_FindFeatureList(c.list);
        ASSERT_NE(list, nullptr) << c.list;
        ASSERT_GE(SendDlgItemMessageW(page, c.combo, CB_GETCOUNT, 0, 0), 2) << c.list;
        // The last row of the list, by its id.
        int last = 0;
        while (Cst_ItemAt(list, last + 1)) ++last;
        const BYTE id = static_cast<BYTE>(Cst_ItemId(Cst_ItemAt(list, last)));
        s.*c.field = id;
        c.set(page, context);
        EXPECT_EQ(SendDlgItemMessageW(page, c.combo, CB_GETCURSEL, 0, 0), last) << c.list;
        s.*c.field = 0;
        EXPECT_TRUE(c.get(page, context));
        EXPECT_EQ(s.*c.field, id) << c.list;

        s.*c.field = 200;  // no row carries it
        c.set(page, context);
        EXPECT_EQ(SendDlgItemMessageW(page, c.combo, CB_GETCURSEL, 0, 0), CB_ERR) << c.list;
        EXPECT_FALSE(c.get(page, context)) << c.list;
        EXPECT_EQ(s.*c.field, 200) << c.list;

        HWND other = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(c.get(other, context)) << c.list;
        EXPECT_EQ(s.*c.field, 200) << c.list;
        DestroyWindow(other);
    }
}

TEST_F(QualityControlsTest, CheckBoxesAndTheResolutionsValues)
{
    Sheet& sheet = sheets_.emplace_back();
    HWND page = OpenPage(205, Prc_DocQualityMonoProc, sheet);
    ASSERT_NE(page, nullptr);
    PageContext* context = &sheet.page;
    OEMDEV& s = sheet.oem();
    for (BYTE value : {BYTE(0), BYTE(1), BYTE(7)}) {
        s.bPrintBlack = value;
        Dlg_SetPrintWithBlackCtrl(page, context);
        EXPECT_EQ(IsDlgButtonChecked(page, 2355), value ? BST_CHECKED : BST_UNCHECKED);
        s.bPrintBlack = 9;
        EXPECT_TRUE(Dlg_GetPrintWithBlackCtrl(page, context));
        EXPECT_EQ(s.bPrintBlack, value ? 1 : 0);
    }
    const ResolutionItem& fine = g_modelRecord->ResolutionTable[1];
    SendDlgItemMessageW(page, 1013, CB_SETCURSEL, 1, 0);
    s.nResoH = s.nResoV = s.nBitsPixel = 0;
    EXPECT_TRUE(Dlg_GetResolutionCtrl(page, context));
    EXPECT_EQ(s.byResolution, fine.id);
    EXPECT_EQ(s.nResoH, fine.horizontalDpi);
    EXPECT_EQ(s.nResoV, fine.verticalDpi);
    EXPECT_EQ(s.nBitsPixel, fine.bitsPerPixel);
    SendDlgItemMessageW(page, 1013, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_FALSE(Dlg_GetResolutionCtrl(page, context));
    EXPECT_EQ(s.byResolution, fine.id);
}

}  // namespace
