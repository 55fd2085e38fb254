// The Quality page driven through its procedure on template 205: the resolution controls that a
// single resolution hides, the lists read back on leaving (a combo without a selection keeps its
// field), a resolution change with the values its record gives, the enable state of the level,
// object, print-black and compression controls, and Default over hidden controls (notified only when
// something differed).
#include <cstring>
#include <deque>
#include <string>

#include "page_fixture.h"
#include "model.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "docpages/page_quality.h"
#include "proc/proc_state.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"
#include "win/prsht.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;
using namespace quality;

class QualityTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});  // the shipped data and rules
    }
    HWND Open(Sheet& sheet) { return OpenPage(205, Prc_DocQualityMonoProc, sheet); }
    void Choose(HWND page, int id, int index)
    {
        SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        Command(page, id, CBN_SELENDOK);
    }
    // A sheet that outlives the page windows made on it (they are destroyed in TearDown).
    Sheet& NewSheet() { return sheets_.emplace_back(); }
    std::deque<Sheet> sheets_;
};

bool Shown(HWND page, int id)
{
    HWND control = GetDlgItem(page, id);
    return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE);
}

bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }

TEST_F(QualityTest, ASingleResolutionHidesTheResolutionControls)
{
    ResolutionItem* table = g_modelRecord->ResolutionTable;
    ASSERT_GE(Mdl_CountItems(table), 2);
    for (bool single : {false, true}) {
        const char kept = table[1].key[0];
        if (single) table[1].key[0] = 0;  // the table ends after its first record
        HWND page = Open(NewSheet());
        ASSERT_NE(page, nullptr);
        for (int id : {kResolution, kResolutionLabel, kResolutionIcon}) EXPECT_EQ(Shown(page, id), !single) << id;
        Close();
        table[1].key[0] = kept;
    }
}

TEST_F(QualityTest, AResolutionChangeTakesTheRecordsValuesAndLeavingReadsEveryListBack)
{
    Sheet& sheet = NewSheet();
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    OEMDEV& s = sheet.oem();
    const ResolutionItem& fine = g_modelRecord->ResolutionTable[1];
    EXPECT_EQ(SendDlgItemMessageW(page, kResolution, CB_GETCOUNT, 0, 0),
              Mdl_CountItems(g_modelRecord->ResolutionTable));
    Choose(page, kResolution, 1);
    EXPECT_EQ(s.byResolution, fine.id);
    EXPECT_EQ(s.nResoH, fine.horizontalDpi);
    EXPECT_EQ(s.nResoV, fine.verticalDpi);
    EXPECT_EQ(s.nBitsPixel, fine.bitsPerPixel);

    // Leaving: a combo without a selection keeps its field; the page is always left.
    const BYTE smoothing = s.nSmoothing;
    SendDlgItemMessageW(page, kSmoothingLevel, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendDlgItemMessageW(page, kPrintBlackOption, CB_SETCURSEL, 2, 0);
    CheckDlgButton(page, kTonerSave, s.bTonerSave ? BST_UNCHECKED : BST_CHECKED);
    const BYTE tonerSave = s.bTonerSave;
    EXPECT_EQ(Notify(page, PSN_KILLACTIVE), FALSE);
    EXPECT_EQ(s.nSmoothing, smoothing);
    EXPECT_EQ(s.nPrintBlack, 1) << "the third print-black row, \"PrnBk_All\"";
    EXPECT_EQ(s.bTonerSave, tonerSave ? 0 : 1);
}

TEST_F(QualityTest, LevelObjectPrintBlackAndCompressionFollowTheirSwitches)
{
    OptionListItem* levels = g_modelRecord->Smoothing_opTable;
    ASSERT_GE(Mdl_CountItems(levels), 2);
    g_modelRecord->PrintWithBlack = 1;  // the driver's print-with-black controls are shown
    const struct {
        BYTE smoothing, thinning, printBlack, colorMode;
        bool singleLevel;
        bool smoothingLevel, thinningArea, printBlackOption, compression;
    } cases[] = {
        {0, 0, 0, 0, false, false, false, false, true},
        {1, 1, 1, 0, false, true, true, true, true},
        {1, 0, 0, 1, true, false, false, false, false},  // one level only: stays disabled
    };
    for (const auto& c : cases) {
        const char kept = levels[1].key[0];
        if (c.singleLevel) levels[1].key[0] = 0;
        Sheet& sheet = NewSheet();
        sheet.oem().bSmoothing = c.smoothing;
        sheet.oem().bThinning = c.thinning;
        sheet.oem().bPrintBlack = c.printBlack;
        sheet.oem().nColorMode = c.colorMode;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Enabled(page, kSmoothingLevel), c.smoothingLevel);
        EXPECT_EQ(Enabled(page, kThinningArea), c.thinningArea);
        EXPECT_EQ(Enabled(page, kPrintBlackOption), c.printBlackOption);
        EXPECT_EQ(Enabled(page, kCompression), c.compression);
        Close();
        levels[1].key[0] = kept;
    }
}

TEST_F(QualityTest, DefaultResetsHiddenFieldsAsWellAndNotifiesOnlyWhenSomethingDiffered)
{
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    const OEMDEV defaults = s;
    s.bDraftPrint = defaults.bDraftPrint ? 0 : 1;  // its check box is hidden on this model
    s.byResolution = 1;
    s.nResoH = s.nResoV = 1200;
    s.nJpegCompressRatio = 50;
    s.bPrintBlack = 1;
    s.nPrintBlack = 1;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(Shown(page, kDraft));
    size_t notices = 0;
    platform::SetMessageObserver([&](const platform::MessageEvent& e) {
        if (e.message == PSM_CHANGED && e.window == frame_) ++notices;
    });
    Command(page, kDefault, BN_CLICKED);
    const size_t firstNotices = notices;
    Command(page, kDefault, BN_CLICKED);  // nothing differs any more: no change notice
    platform::SetMessageObserver({});
    EXPECT_EQ(firstNotices, 1u);
    EXPECT_EQ(notices, firstNotices);
    EXPECT_EQ(s.bDraftPrint, defaults.bDraftPrint);
    EXPECT_EQ(s.byResolution, defaults.byResolution);
    EXPECT_EQ(s.nResoH, defaults.nResoH);
    EXPECT_EQ(s.nJpegCompressRatio, defaults.nJpegCompressRatio);
    EXPECT_EQ(s.nPrintBlack, defaults.nPrintBlack);
    EXPECT_EQ(IsDlgButtonChecked(page, kPrintBlack), defaults.bPrintBlack ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(SendDlgItemMessageW(page, kResolution, CB_GETCURSEL, 0, 0), defaults.byResolution);
}

// The resolution chosen here is named by the watermark's stop icon on the Stamp page.
TEST_F(QualityTest, TheChosenResolutionIsNamedByTheWatermarkIcon)
{
    Sheet& sheet = NewSheet();
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    const ResolutionItem& fine = g_modelRecord->ResolutionTable[1];
    Choose(page, kResolution, 1);
    const LONG kept[2] = {g_modelRecord->QualityResolutionH, g_modelRecord->QualityResolutionV};
    EXPECT_EQ(kept[0], fine.horizontalDpi);
    EXPECT_EQ(kept[1], fine.verticalDpi);

    HWND stamp = Page(204, sheet);
    ASSERT_NE(stamp, nullptr);
    DoConstraints(0, stamp, nullptr, 0, -1);
    const StopIconEntry* icon = Cst_FindStopIcon(2216);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->shown);
    const std::u16string dpi = std::u16string(wstr::FromAscii(std::to_string(fine.horizontalDpi))) + u" x " +
                               std::u16string(wstr::FromAscii(std::to_string(fine.verticalDpi))) + u" dpi";
    EXPECT_NE(std::u16string(icon->text).find(dpi), std::u16string::npos) << wstr::ToUtf8(icon->text);
}

}  // namespace
