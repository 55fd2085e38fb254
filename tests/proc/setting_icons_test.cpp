// The settings icon panel: which pictures each cell draws, where (scaled into small cells), over
// which masks, and the hint texts of the cells' tooltips, read from the platform's record of
// drawing calls (picture ids, places, raster operations) and from the page's tooltip window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "auth/device_header_footers.h"
#include "cst/cst_display.h"
#include "cst_fixture.h"
#include "gdi32/surface_dc.h"
#include "model.h"
#include "preview/preview.h"
#include "preview/setting_icons.h"
#include "proc/proc_state.h"
#include "win/commctrl.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

// The model's panel switches, switched off for a case and put back afterwards.
class PanelSwitches {
public:
    PanelSwitches() : saved_(*g_modelRecord) {}
    ~PanelSwitches() { *g_modelRecord = saved_; }
    static void AllOff()
    {
        ModelRecord& m = *g_modelRecord;
        m.JobRetention = m.ImageShift = m.Chapter = m.DivideOutput = m.Folding = m.CenterStaple = m.Trim = 0;
        m.OHP_Interleave = m.Overlay = m.CopyProtect = m.UserAuthentication = m.AccountTrackSetting = 0;
        m.DateTimePage = m.HeaderFooterNumberIsHeaderFooter = m.Tandem = m.PerPageSetting = m.PICover = 0;
    }

private:
    ModelRecord saved_;
};

class SettingIconsTest : public cst_test::CstTest {
protected:
    // A sheet that outlives the test's pages (they are destroyed at tear-down).
    Sheet& NewSheet()
    {
        sheets_.push_back(std::make_unique<Sheet>());
        return *sheets_.back();
    }
    std::vector<std::unique_ptr<Sheet>> sheets_;

    void SetUp() override
    {
        cst_test::CstTest::SetUp();
        LoadRules("");
    }
    void TearDown() override
    {
        platform::gdi::RecordAllDrawing(false);
        cst_test::CstTest::TearDown();
    }
    struct Painted {
        std::vector<std::string> blits;  // the transfers, in order
        std::vector<std::u16string> tips;
        std::vector<RECT> tipAreas;
    };
    // Paints the panel of a page of `sheet` into a bitmap of the rectangle's size.
    Painted Paint(Sheet& sheet, const RECT& item)
    {
        HWND page = Page(200, sheet);
        HWND tooltip = Cst_CreateTooltipWindow(page);
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateBitmap(item.right, item.bottom, 1, 32, nullptr);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        platform::gdi::RecordAllDrawing(true);
        Ui_DrawSettingIcons(dc, &item, page, tooltip);
        Painted painted;
        for (const std::string& call : platform::gdi::TakeRecordedDrawing())
            if (call.rfind("StretchBlt", 0) == 0 || call.rfind("BitBlt", 0) == 0) painted.blits.push_back(call);
        platform::gdi::RecordAllDrawing(false);
        RECT panel{};
        Cst_GetCtrlRectInParent(page, 1123, &panel);
        const auto count = SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0);
        for (int i = 0; i < count; ++i) {
            WCHAR text[1024] = {};
            TTTOOLINFOW info{};
            info.cbSize = sizeof info;
            info.lpszText = text;
            SendMessageW(tooltip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&info));
            info.lpszText = text;
            SendMessageW(tooltip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&info));
            painted.tips.push_back(std::u16string(wstr::View(text)));
            OffsetRect(&info.rect, -panel.left, -panel.top);
            painted.tipAreas.push_back(info.rect);
        }
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        DestroyWindow(tooltip);
        return painted;
    }
    static std::u16string Tip(std::initializer_list<int> numbers)
    {
        std::u16string text;
        for (int n : numbers) {
            WCHAR line[300] = {};
            Ui_GetMessageText(MessageTable::ViewTip, n, line, 300);
            if (!text.empty()) text += u"\r\n";
            text += wstr::View(line);
        }
        return text;
    }
    // The mask and the picture of one icon drawn at (x, y) in its own 39 x 34 size.
    static std::vector<std::string> Icon(int x, int y, int picture, int mask)
    {
        const std::string at = "StretchBlt " + std::to_string(x) + " " + std::to_string(y) + " 39 34 0 0 39 34 ";
        return {at + "SRCAND bitmap " + std::to_string(mask), at + "SRCINVERT bitmap " + std::to_string(picture)};
    }
};

// A panel whose cells are 41 x 38 pixels: every icon keeps its size at its cell's corner.
constexpr RECT kPanel{0, 0, 213, 120};

// Without any of the switches the panel shows the covers and, in the overlay's place (row 1,
// column 3), the watermark, which a model without overlays shows there.
TEST_F(SettingIconsTest, ModelWithoutTheSwitchesShowsTheCoverCellAndTheWatermarkInTheOverlaysPlace)
{
    PanelSwitches switches;
    PanelSwitches::AllOff();
    Sheet& sheet = NewSheet();
    sheet.oem().bFrontCover = sheet.oem().bBackCover = 0;
    sheet.oem().bWmk = 0;
    const Painted painted = Paint(sheet, kPanel);
    std::vector<std::string> expected = Icon(3, 41, 871, 872);                         // row 1, column 0
    for (const std::string& blit : Icon(126, 41, 907, 906)) expected.push_back(blit);  // row 1, column 3
    expected.push_back("BitBlt 0 0 213 120 0 0 SRCCOPY");                              // composed once, then copied
    EXPECT_EQ(painted.blits, expected);
    ASSERT_EQ(painted.tips.size(), 2u);
    EXPECT_EQ(painted.tips[0], Tip({103, 108}));
    EXPECT_EQ(painted.tipAreas[0].left, 3);
    EXPECT_EQ(painted.tipAreas[0].top, 41);
    EXPECT_EQ(painted.tipAreas[0].right, 44);
    EXPECT_EQ(painted.tipAreas[0].bottom, 79);
    EXPECT_EQ(painted.tips[1], Tip({150}));
    EXPECT_EQ(painted.tipAreas[1].left, 126);
    EXPECT_EQ(painted.tipAreas[1].right, 167);
}

// On a model without overlays the watermark cell shows whether a watermark prints and whether it
// lies behind the page; the tips of a watermark in use name it.
TEST_F(SettingIconsTest, WithoutOverlaysTheWatermarkCellShowsTheWatermarkAndItsName)
{
    PanelSwitches switches;
    g_modelRecord->Overlay = 0;
    const struct {
        BYTE on, behind;
        int picture, hint;
    } cases[] = {{0, 1, 907, 150}, {1, 1, 909, 151}, {1, 0, 908, 152}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        Sheet& sheet = NewSheet();
        sheet.oem().bWmk = c.on;
        sheet.oem().WmkInfo.bBkGrnd = c.behind;
        std::memset(sheet.oem().WmkInfo.szWmkTitle, 0, sizeof sheet.oem().WmkInfo.szWmkTitle);
        std::memcpy(sheet.oem().WmkInfo.szWmkTitle, u"Draft", 5 * sizeof(WCHAR));
        const std::vector<IconCell> cells = Ui_SettingIconCells(&sheet.page);
        const auto cell =
            std::find_if(cells.begin(), cells.end(), [](const IconCell& x) { return x.row == 1 && x.column == 3; });
        ASSERT_NE(cell, cells.end());
        ASSERT_EQ(cell->layers.size(), 1u);
        EXPECT_EQ(cell->layers[0].picture, c.picture);
        EXPECT_EQ(cell->layers[0].mask, 906);
        EXPECT_EQ(cell->hints, std::vector<int>{c.hint});
        const Painted painted = Paint(sheet, kPanel);
        std::u16string expected = Tip({c.hint});
        if (const size_t at = expected.find(u"%s"); at != std::u16string::npos) expected.replace(at, 2, u"Draft");
        EXPECT_NE(std::find(painted.tips.begin(), painted.tips.end(), expected), painted.tips.end())
            << wstr::ToUtf8(expected);
    }
}

TEST_F(SettingIconsTest, OutputMethodStacksItsPicturesWithTandemUnderneath)
{
    struct Case {
        const char* name;
        int method;
        bool tandem;
        std::vector<std::pair<int, int>> pictures;  // bottom first, {picture, mask}
        std::initializer_list<int> hints;
    };
    const Case cases[] = {
        {"store in box", 3, false, {{803, 804}, {811, 812}}, {4}},
        {"store in box, tandem", 3, true, {{813, 814}, {803, 804}, {811, 812}}, {4, 7}},
        {"store and print", 9, false, {{803, 804}, {815, 816}}, {6}},
        {"sample print", 7, false, {{807, 808}}, {2}},
        {"unknown method", 99, false, {{803, 804}}, {1}},
    };
    for (const Case& c : cases) {
        PanelSwitches switches;
        PanelSwitches::AllOff();
        g_modelRecord->JobRetention = 1;
        g_modelRecord->Tandem = 1;
        Sheet& sheet = NewSheet();
        sheet.oem().nOutputMethod = static_cast<BYTE>(c.method);
        sheet.oem().bTandem = c.tandem;
        const Painted painted = Paint(sheet, kPanel);
        std::vector<std::string> expected;
        for (const auto& [picture, mask] : c.pictures)
            for (const std::string& call : Icon(3, 3, picture, mask)) expected.push_back(call);
        ASSERT_GE(painted.blits.size(), expected.size()) << c.name;
        EXPECT_EQ(std::vector<std::string>(painted.blits.begin(), painted.blits.begin() + expected.size()), expected)
            << c.name;
        ASSERT_EQ(painted.tips.size(), 3u) << c.name;  // and the cover and watermark cells'
        EXPECT_EQ(painted.tips[0], Tip(c.hints)) << c.name;
    }
}

TEST_F(SettingIconsTest, FoldingCellShowsModeTrimAndCentreStapleAndTipsOverItsIcon)
{
    struct Case {
        const char* name;
        bool centreStapleSwitch;
        std::function<void(OEMDEV&)> set;
        int picture;
        std::initializer_list<int> hints;
    };
    const Case cases[] = {
        {"fold 15 with trim",
         true,
         [](OEMDEV& o) {
             o.bFolding = 1;
             o.nFoldingMode = 15;
             o.bTrim = 1;
         },
         855,
         {65, 80, 91}},
        {"fold 15 with trim, no centre staple",
         false,
         [](OEMDEV& o) {
             o.bFolding = 1;
             o.nFoldingMode = 15;
             o.bTrim = 1;
         },
         855,
         {65, 91}},
        {"fold 15 without trim",
         true,
         [](OEMDEV& o) {
             o.bFolding = 1;
             o.nFoldingMode = 15;
         },
         853,
         {65, 80, 90}},
        {"centre staple and trim",
         true,
         [](OEMDEV& o) {
             o.bCenterStapleFold = 1;
             o.bTrim = 1;
         },
         839,
         {50, 81, 91}},
        {"nothing", true, [](OEMDEV&) {}, 833, {50, 80, 90}},
    };
    for (const Case& c : cases) {
        PanelSwitches switches;
        PanelSwitches::AllOff();
        g_modelRecord->Folding = g_modelRecord->Trim = 1;
        g_modelRecord->CenterStaple = c.centreStapleSwitch;
        Sheet& sheet = NewSheet();
        OEMDEV& oem = sheet.oem();
        oem.bFolding = oem.bTrim = oem.bCenterStapleFold = 0;
        c.set(oem);
        const Painted painted = Paint(sheet, kPanel);
        const std::vector<std::string> expected = Icon(167, 3, c.picture, c.picture + 1);  // row 0, column 4
        ASSERT_GE(painted.blits.size(), 2u) << c.name;
        EXPECT_EQ(std::vector<std::string>(painted.blits.begin(), painted.blits.begin() + 2), expected) << c.name;
        ASSERT_EQ(painted.tips.size(), 3u) << c.name;  // and the cover and watermark cells'
        EXPECT_EQ(painted.tips[0], Tip(c.hints)) << c.name;
        EXPECT_EQ(painted.tipAreas[0].right - painted.tipAreas[0].left, 39) << "the icon's area, not the cell's";
        EXPECT_EQ(painted.tipAreas[0].bottom - painted.tipAreas[0].top, 34) << c.name;
    }
}

TEST_F(SettingIconsTest, IconsLargerThanTheirCellAreScaledAndCentred)
{
    PanelSwitches switches;
    PanelSwitches::AllOff();
    Sheet& sheet = NewSheet();
    sheet.oem().bFrontCover = sheet.oem().bBackCover = 0;
    // Cells of 39 x 17: half size, 19 x 17, centred in cell (1, 0) at (3, 20) .. (42, 37).
    const Painted painted = Paint(sheet, RECT{0, 0, 201, 57});
    ASSERT_GE(painted.blits.size(), 2u);
    EXPECT_EQ(painted.blits[0], "StretchBlt 13 20 19 17 0 0 39 34 SRCAND bitmap 872");
    EXPECT_EQ(painted.blits[1], "StretchBlt 13 20 19 17 0 0 39 34 SRCINVERT bitmap 871");
}

TEST_F(SettingIconsTest, ShippedModelFillsEveryCellButTheTwoEmptyOnesFromTheSettings)
{
    Sheet& sheet = NewSheet();
    OEMDEV& oem = sheet.oem();
    oem.bImgShift = 1;
    oem.bOHP = 1;
    oem.nOHPMode = 2;
    oem.bCopyProtect = 1;
    oem.bCompositeMethod = 0;
    oem.DateTimePageNo.bDateTime = 1;
    oem.DateTimePageNo.bPageNo = 0;
    oem.bHeadFooter = 1;
    const std::vector<IconCell> cells = Ui_SettingIconCells(&sheet.page);
    struct Expected {
        int row, column, top;
        std::initializer_list<int> hints;
    };
    const Expected expected[] = {
        {0, 1, 819, {21}},    {0, 2, 821, {30}},    {0, 3, 825, {40}},    {1, 2, 900, {132}},
        {1, 4, 11108, {228}}, {2, 3, 11130, {231}}, {2, 4, 11138, {234}},
    };
    ASSERT_EQ(cells.size(), 13u);
    for (const IconCell& cell : cells)
        EXPECT_FALSE((cell.row == 1 && cell.column == 1) || (cell.row == 2 && cell.column == 0));
    for (const Expected& e : expected) {
        const auto found = std::find_if(cells.begin(), cells.end(),
                                        [&](const IconCell& c) { return c.row == e.row && c.column == e.column; });
        ASSERT_NE(found, cells.end()) << e.row << "," << e.column;
        EXPECT_EQ(found->layers.back().picture, e.top) << e.row << "," << e.column;
        EXPECT_EQ(found->hints, std::vector<int>(e.hints)) << e.row << "," << e.column;
    }
}

TEST_F(SettingIconsTest, EachCellKeepsOneTipThatARepaintReplaces)
{
    Sheet& sheet = NewSheet();
    HWND page = Page(200, sheet);
    HWND tooltip = Cst_CreateTooltipWindow(page);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(kPanel.right, kPanel.bottom, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    sheet.oem().bImgShift = 0;
    Ui_DrawSettingIcons(dc, &kPanel, page, tooltip);
    sheet.oem().bImgShift = 1;
    Ui_DrawSettingIcons(dc, &kPanel, page, tooltip);
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0),
              static_cast<LRESULT>(Ui_SettingIconCells(&sheet.page).size()));
    bool shiftOn = false, shiftOff = false;
    for (int i = 0; i < SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0); ++i) {
        WCHAR text[1024] = {};
        TTTOOLINFOW info{};
        info.cbSize = sizeof info;
        info.lpszText = text;
        SendMessageW(tooltip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&info));
        info.lpszText = text;
        SendMessageW(tooltip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&info));
        shiftOn = shiftOn || std::u16string(wstr::View(text)) == Tip({21});
        shiftOff = shiftOff || std::u16string(wstr::View(text)) == Tip({20});
    }
    EXPECT_TRUE(shiftOn);
    EXPECT_FALSE(shiftOff) << "the first paint's tip was replaced";
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyWindow(tooltip);
}

TEST_F(SettingIconsTest, HeaderFooterCellFollowsTheDeviceList)
{
    struct Case {
        const char* name;
        LONG received, noPresets;
        BYTE on, header, footer;
        int picture, hint;
    };
    const Case cases[] = {
        {"list not read, on", 0, 0, 1, 0, 0, 11138, 234},
        {"list not read, off", 0, 0, 0, 1, 1, 11132, 233},
        {"device without presets", 1, 1, 1, 1, 1, 11132, 229},
        {"header only", 1, 0, 1, 1, 0, 11136, 236},
        {"footer only", 1, 0, 1, 0, 1, 11134, 235},
        {"neither", 1, 0, 1, 0, 0, 11132, 233},
    };
    for (const Case& c : cases) {
        Sheet& sheet = NewSheet();
        std::memcpy(sheet.workArea() + sheet_context::kWorkAreaHeaderFooterListReceived, &c.received, 4);
        std::memcpy(sheet.workArea() + sheet_context::kWorkAreaHeaderFooterNoPresets, &c.noPresets, 4);
        sheet.oem().bHeadFooter = c.on;
        sheet.oem().bHFE_PrintHeader = c.header;
        sheet.oem().bHFE_PrintFooter = c.footer;
        const std::vector<IconCell> cells = Ui_SettingIconCells(&sheet.page);
        ASSERT_FALSE(cells.empty());
        const IconCell& cell = cells.back();
        EXPECT_EQ(cell.row * 10 + cell.column, 24) << c.name;
        EXPECT_EQ(cell.layers.back().picture, c.picture) << c.name;
        EXPECT_EQ(cell.hints, std::vector<int>{c.hint}) << c.name;
    }
}

// Once the device's list was read, the header/footer cell also counts the header and footer
// switches of the device preset the settings name; a preset the device does not have counts none.
TEST_F(SettingIconsTest, HeaderFooterCellReadsTheSwitchesOfTheDevicePresetItNames)
{
    DeviceHeaderFooterSetting* presets = Prn_DeviceHeaderFooterSettings();
    const DeviceHeaderFooterSetting kept = presets[2];
    const struct {
        BYTE present, header, footer;
        int picture, hint;
    } cases[] = {
        {1, 1, 0, 11136, 236},
        {1, 0, 1, 11134, 235},
        {1, 1, 1, 11138, 234},
        {0, 1, 1, 11132, 233},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        presets[2] = DeviceHeaderFooterSetting{};
        presets[2].present = c.present;
        presets[2].headerSwitches[3] = c.header;
        presets[2].footerSwitches[0] = c.footer;
        Sheet& sheet = NewSheet();
        const LONG received = 1;
        std::memcpy(sheet.workArea() + sheet_context::kWorkAreaHeaderFooterListReceived, &received, 4);
        sheet.oem().bHeadFooter = 1;
        sheet.oem().bHFE_PrintHeader = sheet.oem().bHFE_PrintFooter = 0;
        sheet.oem().nHFE_DevSetting = 3;
        const std::vector<IconCell> cells = Ui_SettingIconCells(&sheet.page);
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells.back().layers.back().picture, c.picture);
        EXPECT_EQ(cells.back().hints, std::vector<int>{c.hint});
    }
    presets[2] = kept;
}

// Each drawn cell shows its picture and the two empty cells stay white; with
// QELMAR_PREVIEW_PNG_DIR set the panels are also written there as PNGs for a person to look at.
TEST_F(SettingIconsTest, DrawnCellsShowTheirPicturesAndEmptyCellsStayWhite)
{
    struct Case {
        const char* name;
        std::function<void(OEMDEV&)> set;
    };
    const Case cases[] = {
        {"defaults", [](OEMDEV&) {}},
        {"all on",
         [](OEMDEV& o) {
             o.nOutputMethod = 3;
             o.bImgShift = o.bChapterMode = o.bPageLoop = 1;
             o.bFolding = 1;
             o.nFoldingMode = 15;
             o.bTrim = 1;
             o.bFrontCover = o.bBackCover = 1;
             o.nFrontCoverMode = o.nBackCoverMode = 1;
             o.CoverMFP.bPIFCover = 1;
             o.bOHP = 1;
             o.nOHPMode = 2;
             o.bCopyProtect = 1;
             o.DateTimePageNo.bDateTime = o.DateTimePageNo.bPageNo = 1;
             o.bHeadFooter = 1;
         }},
    };
    const RECT item{0, 0, 238, 122};  // control 1123 at the dialog font's size
    for (const Case& c : cases) {
        Sheet& sheet = NewSheet();
        c.set(sheet.oem());
        HWND page = Page(200, sheet);
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateBitmap(item.right, item.bottom, 1, 32, nullptr);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        Ui_DrawSettingIcons(dc, &item, page, nullptr);
        auto surface = platform::gdi::SurfaceOfDC(dc);
        ASSERT_NE(surface, nullptr);
        const int cw = (item.right - 6) / 5, ch = (item.bottom - 6) / 3;
        std::vector<bool> drawn(15, false);
        for (const IconCell& cell : Ui_SettingIconCells(&sheet.page)) drawn[cell.row * 5 + cell.column] = true;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 5; ++column) {
                bool inked = false;
                for (int y = 3 + row * ch + 1; y < 3 + (row + 1) * ch - 1 && !inked; ++y)
                    for (int x = 3 + column * cw + 1; x < 3 + (column + 1) * cw - 1 && !inked; ++x)
                        inked = platform::gdi::SurfacePixel(*surface, x, y) != 0xFFFFFF;
                EXPECT_EQ(inked, drawn[row * 5 + column]) << c.name << ": cell " << row << "," << column;
            }
        }
        if (const char* folder = std::getenv("QELMAR_PREVIEW_PNG_DIR"))
            platform::gdi::WriteSurfacePng(*surface, std::string(folder) + "/icon-panel-" + c.name + ".png");
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
}

}  // namespace
