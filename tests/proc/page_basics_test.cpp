// The Basics page driven through its procedure on template 200: the range labels built from the
// data (with a wrong placeholder printed as text), copies typed beyond the spin range, edits made
// while the page refills, manual zoom over a poster layout, Default with a fixed output method,
// and the refused and accepted changes of a control.
#include <cstring>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "model.h"
#include "docpages/page_basics.h"
#include "proc/proc_texts.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"
#include "win/prsht.h"

namespace {

using cst_test::Sheet;

constexpr WORD kCopies = 1011, kCopiesSpin = 1012, kCopiesRange = 1126, kZoomGroup = 1178, kZoomManual = 1228,
               kZoomAuto = 1227, kDefault = 1032;

// More than one copy forces collate on, with a question.
constexpr const char* kCopiesRules = R"(
rule restriction {
  target "Collate"
  value "Collate" = "CollateON"
  when "Copies" > "1"
  message 73
}
)";

std::u16string Text(HWND page, int id)
{
    WCHAR buffer[256] = {};
    GetDlgItemTextW(page, id, buffer, 256);
    return std::u16string(buffer);
}

class BasicsTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return answer_;
        });
    }
    void Load(const std::string& rules = "") { LoadRules(rules); }
    HWND Open(Sheet& sheet) { return OpenPage(200, Prc_DocPaper1Proc, sheet); }
    void Click(HWND page, int id) { Command(page, id, BN_CLICKED); }
    std::vector<platform::MessageBoxRecord> boxes_;
    int answer_ = IDYES;
};

TEST_F(BasicsTest, RangeLabelsAreFormattedFromTheDataWithTheModelLimits)
{
    Load();
    DlgDispStringRow* table = Ui_DlgTextTable("Property_1");
    ASSERT_NE(table, nullptr);
    DlgDispStringRow* zoomRow = nullptr;
    DlgDispStringRow* copiesRow = nullptr;
    for (DlgDispStringRow* row = table; row->key[0]; ++row) {
        if (std::strcmp(row->key, "Zoom") == 0) zoomRow = row;
        if (std::strcmp(row->key, "CopiesRange") == 0) copiesRow = row;
    }
    ASSERT_TRUE(zoomRow && copiesRow);
    const LONG zoomMin = g_modelRecord->ZoomMin, zoomMax = g_modelRecord->ZoomMax;
    struct Case {
        const char16_t* zoomText;
        LONG zoomMin, zoomMax;
        const char16_t* copiesText;
        const char16_t* zoomLabel;
        const char16_t* copiesLabel;
    } cases[] = {
        {u"Zoom [%d-%d%%]", zoomMin, zoomMax, u"[%d-%d]", u"Zoom [25-400%]", u"[1-9999]"},
        // A range of 0..0 in the data stands for 25..400; no range text gives the built-in format.
        {u"Zoom [%d-%d%%]", 0, 0, u"", u"Zoom [25-400%]", u"[1...9999]"},
        // A placeholder that does not take a number prints as it stands.
        {u"Zoom %s %d", zoomMin, zoomMax, u"%s copies %d%n", u"Zoom %s 25", u"%s copies 1%n"},
    };
    const DlgDispStringRow savedZoom = *zoomRow, savedCopies = *copiesRow;
    for (const Case& c : cases) {
        std::memset(zoomRow->text, 0, sizeof zoomRow->text);
        std::memset(copiesRow->text, 0, sizeof copiesRow->text);
        std::memcpy(zoomRow->text, c.zoomText, std::char_traits<char16_t>::length(c.zoomText) * 2);
        std::memcpy(copiesRow->text, c.copiesText, std::char_traits<char16_t>::length(c.copiesText) * 2);
        g_modelRecord->ZoomMin = c.zoomMin;
        g_modelRecord->ZoomMax = c.zoomMax;
        Sheet sheet;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(page, kZoomGroup), c.zoomLabel);
        EXPECT_EQ(Text(page, kCopiesRange), c.copiesLabel);
        Close();
    }
    *zoomRow = savedZoom;
    *copiesRow = savedCopies;
    g_modelRecord->ZoomMin = zoomMin;
    g_modelRecord->ZoomMax = zoomMax;
}

TEST_F(BasicsTest, CopiesBeyondTheSpinRangeStoreTheSpinPositionAndLeavingShowsTheRange)
{
    Load();
    // A limit the edit's four digits can pass.
    const SHORT copiesMax = g_modelRecord->CopiesMax;
    g_modelRecord->CopiesMax = 2000;
    Sheet sheet;
    sheet.oem().nCopies = 5;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    boxes_.clear();
    SetDlgItemTextW(page, kCopies, u"3000");
    const WORD position = LOWORD(SendDlgItemMessageW(page, kCopiesSpin, UDM_GETPOS, 0, 0));
    EXPECT_EQ(sheet.oem().nCopies, position);
    EXPECT_GE(position, 1);
    EXPECT_LE(position, 2000);
    EXPECT_EQ(sheet.block->devmode.dmCopies, static_cast<SHORT>(position));
    EXPECT_TRUE(boxes_.empty()) << "the range is shown only when the user leaves the page";

    // Read back on leaving: the range message with the two limits, and a failure.
    Ui_SetWorkAreaField<LONG>(&sheet.page, sheet_context::kWorkAreaValidating, 1);
    EXPECT_FALSE(basics::ReadCopies(page, &sheet.page));
    Ui_SetWorkAreaField<LONG>(&sheet.page, sheet_context::kWorkAreaValidating, 0);
    EXPECT_EQ(boxes_.size(), 1u);
    if (!boxes_.empty()) {
        EXPECT_NE(boxes_[0].text.find(u"from 1 to 2000"), std::u16string::npos);
        EXPECT_NE(boxes_[0].text.find(u"(Copies)"), std::u16string::npos);
    }
    EXPECT_EQ(Text(page, kCopies), u"3000") << "the field keeps its text";
    Close();
    g_modelRecord->CopiesMax = copiesMax;
}

TEST_F(BasicsTest, StartingThePageKeepsZoomAndCopiesAndShowsThem)
{
    Load();
    Sheet sheet;
    sheet.oem().bScaleAuto = 0;
    sheet.oem().nScale = 150;
    sheet.oem().nCopies = 3;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(sheet.oem().nScale, 150) << "the spins' set-up is not a user's edit";
    EXPECT_EQ(sheet.oem().nCopies, 3);
    EXPECT_EQ(Text(page, 1033), u"150");
    EXPECT_EQ(Text(page, kCopies), u"3");
    Close();
}

TEST_F(BasicsTest, AnEditWhileThePageRefillsIsNotChecked)
{
    Load(kCopiesRules);
    struct Case {
        bool refilling;
        size_t questions;
    } cases[] = {{true, 0}, {false, 1}};
    for (const Case& c : cases) {
        Sheet sheet;
        sheet.oem().nCopies = 1;
        sheet.oem().bCollate = 0;
        sheet.devOption().DisplayConstMsg = 1;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        boxes_.clear();
        Page_SetRefilling(page, c.refilling);
        SetDlgItemTextW(page, kCopies, u"3");
        Page_SetRefilling(page, false);
        EXPECT_EQ(sheet.oem().nCopies, 3);
        EXPECT_EQ(boxes_.size(), c.questions) << "refilling " << c.refilling;
        Close();
    }
}

TEST_F(BasicsTest, ManualZoomOverAPosterLayoutEndsThePosterOrStaysAutomatic)
{
    Load();
    struct Case {
        const char* what;
        bool askFirst;
        int answer;
        LONG nupBeforePoster;
        BYTE nupAfter;
        BYTE scaleAutoAfter;
        size_t questions;
    } cases[] = {
        {"no question", false, IDYES, 1, 0, 0, 0},
        {"question answered Yes", true, IDYES, 1, 0, 0, 1},
        {"question answered No", true, IDNO, 1, 1, 1, 1},
        {"no N-up kept from before the poster", false, IDYES, -1, 1, 0, 0},
    };
    const LONG poster = g_modelRecord->Poster;
    g_modelRecord->Poster = 1;
    for (const Case& c : cases) {
        Sheet sheet;
        sheet.oem().bNup = 1;
        sheet.oem().nNup = 8;
        sheet.oem().bScaleAuto = 1;
        sheet.devOption().DisplayConstMsg = c.askFirst ? 1 : 0;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        Page_SetLastNupBeforePoster(&sheet.page, c.nupBeforePoster);
        boxes_.clear();
        answer_ = c.answer;
        CheckRadioButton(page, kZoomAuto, kZoomManual, kZoomManual);
        Click(page, kZoomManual);
        EXPECT_EQ(sheet.oem().bNup, c.nupAfter) << c.what;
        EXPECT_EQ(sheet.oem().bScaleAuto, c.scaleAutoAfter) << c.what;
        EXPECT_EQ(IsDlgButtonChecked(page, kZoomAuto), c.scaleAutoAfter ? BST_CHECKED : BST_UNCHECKED) << c.what;
        EXPECT_EQ(boxes_.size(), c.questions) << c.what;
        Close();
    }
    g_modelRecord->Poster = poster;
    answer_ = IDYES;
}

TEST_F(BasicsTest, DefaultRestoresTheSettingsButAFixedOutputMethod)
{
    Load();
    struct Case {
        bool fixed;
        bool methodRestored;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        Sheet sheet;
        if (c.fixed) sheet.Fix(0, "OutputMethod", "Normal");
        const OEMDEV defaults = *Mdl_GetDefaultOEMDev(&sheet.page);
        sheet.oem().nCopies = 7;
        sheet.oem().bCollate = !defaults.bCollate;
        sheet.oem().nOrientation = defaults.nOrientation == 1 ? 2 : 1;
        const BYTE otherMethod = defaults.nOutputMethod == 3 ? 0 : 3;
        sheet.oem().nOutputMethod = otherMethod;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        size_t notices = 0;
        platform::SetMessageObserver([&](const platform::MessageEvent& e) {
            if (e.message == PSM_CHANGED && e.window == frame_) ++notices;
        });
        Click(page, kDefault);
        platform::SetMessageObserver({});
        EXPECT_EQ(sheet.oem().nCopies, defaults.nCopies);
        EXPECT_EQ(Text(page, kCopies), std::u16string(1, u'0' + defaults.nCopies));
        EXPECT_EQ(sheet.oem().bCollate, defaults.bCollate);
        EXPECT_EQ(sheet.oem().nOrientation, defaults.nOrientation);
        EXPECT_EQ(sheet.oem().nOutputMethod, c.methodRestored ? defaults.nOutputMethod : otherMethod)
            << "fixed " << c.fixed;
        EXPECT_GE(notices, 1u);
        Close();
    }
}

TEST_F(BasicsTest, ARefusedCopiesChangeRestoresTheFieldAndSendsNoNotice)
{
    Load(kCopiesRules);
    struct Case {
        int answer;
        WORD copies;
        size_t notices;
    } cases[] = {{IDNO, 1, 0}, {IDYES, 4, 1}};
    for (const Case& c : cases) {
        Sheet sheet;
        sheet.oem().nCopies = 1;
        sheet.oem().bCollate = 0;
        sheet.devOption().DisplayConstMsg = 1;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        answer_ = c.answer;
        size_t notices = 0;
        platform::SetMessageObserver([&](const platform::MessageEvent& e) {
            if (e.message == PSM_CHANGED && e.window == frame_) ++notices;
        });
        SetDlgItemTextW(page, kCopies, u"4");
        platform::SetMessageObserver({});
        EXPECT_EQ(sheet.oem().nCopies, c.copies);
        EXPECT_EQ(Text(page, kCopies), std::u16string(1, u'0' + c.copies));
        EXPECT_EQ(notices, c.notices);
        Close();
    }
    answer_ = IDYES;
}

}  // namespace

namespace {

TEST(BasicsInchSize, UserSizeInInchesIsRoundedAndHeldToTheModelLimits)
{
    // Limits 100.0 to 300.0 mm wide, 150.0 to 450.0 mm long.
    struct Case {
        LONG unitsPerInch;
        SizeI16 millimetres;
        SizeI32 stored;
        SizeI32 expected;
    } cases[] = {
        {100, {2100, 2970}, {0, 0}, {827, 1169}},            // to the nearest hundredth
        {100, {500, 5000}, {0, 0}, {394, 1771}},             // lower limit rounded up, upper rounded down
        {1000, {2159, 2794}, {8500, 11000}, {8500, 11000}},  // a stored value that gives back the size is kept
        {1000, {2159, 2794}, {8600, 11000}, {8500, 11000}},
        {1000, {3100, 1000}, {0, 0}, {11811, 5906}},
    };
    for (const Case& c : cases) {
        SizeI32 inches = c.stored;
        basics::FitUserSizeInInches(c.millimetres, &inches, c.unitsPerInch, 1000, 3000, 1500, 4500);
        EXPECT_EQ(inches.cx, c.expected.cx) << c.millimetres.cx;
        EXPECT_EQ(inches.cy, c.expected.cy) << c.millimetres.cy;
    }
}

}  // namespace
