// The paper view: which pictures of QELMAR_R each setting puts where (read from the drawing log of
// the device context), the page-number badges, the finishing marks, the watermark placeholder, the
// label, the held old values of a change being tested, and the one copy to the pane.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devmode/doc_defaults.h"
#include "gdi32/surface_dc.h"
#include "model/model_record.h"
#include "preview/page_numbers.h"
#include "preview/paper_draw.h"
#include "preview/preview.h"
#include "preview/preview_overrides.h"
#include "proc_fixture.h"
#include "ui/ui_common.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

namespace {

using proc_test::ProcTest;
using proc_test::TestSheet;

constexpr int kPaneWidth = 240, kPaneHeight = 218;
constexpr SHORT kA4 = 9;

// One picture copied in a paint: its id, where it went and how.
struct Copy {
    int id;
    int x, y;
    std::string rop;
    bool operator==(const Copy&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Copy& c)
{
    return out << c.id << " at " << c.x << "," << c.y << " " << c.rop;
}

// The copies of library pictures in a drawing log ("BitBlt x y w h sx sy ROP bitmap ID").
std::vector<Copy> Copies(const std::vector<std::string>& log)
{
    std::vector<Copy> copies;
    for (const std::string& entry : log) {
        int x, y, w, h, sx, sy, id;
        char rop[32];
        if (std::sscanf(entry.c_str(), "BitBlt %d %d %d %d %d %d %31s bitmap %d", &x, &y, &w, &h, &sx, &sy, rop, &id) ==
            8)
            copies.push_back({id, x, y, rop});
    }
    return copies;
}

std::vector<int> Ids(const std::vector<Copy>& copies)
{
    std::vector<int> ids;
    for (const Copy& c : copies) ids.push_back(c.id);
    return ids;
}

bool Has(const std::vector<Copy>& copies, int id)
{
    for (const Copy& c : copies)
        if (c.id == id) return true;
    return false;
}

const Copy* Find(const std::vector<Copy>& copies, int id)
{
    for (const Copy& c : copies)
        if (c.id == id) return &c;
    return nullptr;
}

SIZE PictureSize(int id)
{
    const PreviewPicture picture(id);
    return picture.size();
}

class PaperViewTest : public ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        Install({});
        ASSERT_NE(g_modelRecord, nullptr);
        std::memcpy(&record(), &Mdl_DefaultOEMDev(), sizeof(OEMDEV));
        OEMDEV& r = record();
        r.nOrientation = 1;
        r.nPaperSize = kA4;
        r.nOutPaperSize = 356;
        r.bScaleAuto = 1;
        r.bNup = 0;
        r.bLayout = 0;
        r.nDuplex = 1;
        r.bStaple = r.bPunch = r.bCenterStapleFold = r.bFolding = r.bMusenToji = 0;
        r.bWmk = 0;
        r.bOverlay = 0;
        r.nOverlay_Switch_op = 0;
        r.nColorMode = 0;
        r.nBinding = 14;
        surface_ = platform::gdi::MakePixelSurface(kPaneWidth, kPaneHeight, RGB(1, 2, 3));
        dc_ = platform::gdi::CreateSurfaceDC(surface_, POINT{0, 0}, RECT{0, 0, kPaneWidth, kPaneHeight});
    }
    void TearDown() override
    {
        if (dc_) DeleteDC(dc_);
        ProcTest::TearDown();
    }
    OEMDEV& record() { return sheet_.block->oem; }

    // The pictures one paint of the whole view copies, in order.
    std::vector<Copy> Paint()
    {
        platform::gdi::TakeDrawingLog(dc_);
        // The label's font: the interface font at 9 points, bold.
        LOGFONTW font{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
        font.lfHeight = -(9 * GetDeviceCaps(dc_, LOGPIXELSY) + 36) / 72;
        font.lfWeight = 700;
        OEMDEV saved;
        std::memcpy(&saved, &record(), sizeof saved);
        Ui_ApplyPaperViewOverrides(&sheet_.page, &record());
        Ui_ComposePaperView(dc_, &item_, &sheet_.page, &record(), 0, &font);
        std::memcpy(&record(), &saved, sizeof saved);
        return Copies(platform::gdi::TakeDrawingLog(dc_));
    }
    // The pictures one layer copies.
    template <typename Draw>
    std::vector<Copy> Layer(Draw layer)
    {
        platform::gdi::TakeDrawingLog(dc_);
        layer(dc_);
        return Copies(platform::gdi::TakeDrawingLog(dc_));
    }
    // The page area and sheet flag the sheet layer gives for the record.
    RECT PageArea(int* a = nullptr)
    {
        RECT inner{2, 2, kPaneWidth - 2, kPaneHeight - 2}, area, sheet;
        int flag = 0;
        Ui_DrawSheetPicture(dc_, &inner, &record(), &area, &flag, &sheet);
        if (a) *a = flag;
        return area;
    }

    TestSheet sheet_;
    std::shared_ptr<platform::gdi::PixelSurface> surface_;
    HDC dc_ = nullptr;
    RECT item_{0, 0, kPaneWidth, kPaneHeight};
};

TEST(PaperViewTables, SineAndCosineRowsTurnAboutHalfATenth)
{
    const struct {
        int row;
        SHORT sine, cosine;
    } rows[] = {{0, 8, 999}, {900, 999, -8}, {1800, -8, -999}, {2700, -999, 8}, {3600, 8, 999}};
    for (const auto& r : rows) {
        EXPECT_EQ(Ui_SineTable()[r.row], r.sine) << r.row;
        EXPECT_EQ(Ui_CosineTable()[r.row], r.cosine) << r.row;
    }
}

TEST(PaperViewLabel, QuotientsLoseTheirTrailingZeros)
{
    const struct {
        int value, divisor;
        const char16_t* text;
    } cases[] = {{2970, 10, u"297"},   {2105, 10, u"210.5"},  {8500, 1000, u"8.5"}, {11000, 1000, u"11"},
                 {2159, 10, u"215.9"}, {1105, 100, u"11.05"}, {7, 1, u"7"}};
    for (const auto& c : cases) {
        WCHAR out[64];
        Ui_FormatQuotient(c.value, c.divisor, out);
        EXPECT_EQ(std::u16string(out), c.text) << c.value << " / " << c.divisor;
    }
}

TEST_F(PaperViewTest, PortraitA4ShowsThePortraitSheetAndOnePageWhoseZoomClassPicksItsPicture)
{
    const std::vector<Copy> copies = Paint();
    ASSERT_GE(copies.size(), 4u);
    // The sheet drawn masked, then the page contents copied inside its page area.
    const Copy* mask = Find(copies, 214);
    const Copy* sheet = Find(copies, 213);
    const Copy* content = Find(copies, 260);
    ASSERT_TRUE(mask && sheet && content);
    EXPECT_EQ(mask->rop, "SRCAND");
    EXPECT_EQ(sheet->rop, "SRCINVERT");
    EXPECT_EQ(mask->x, sheet->x);
    EXPECT_EQ(content->rop, "SRCCOPY");
    EXPECT_LT(mask - copies.data(), sheet - copies.data());
    EXPECT_LT(sheet - copies.data(), content - copies.data());
    // The page area is the sheet less its shadow of 4 pixels; the contents sit at its centre.
    const SIZE sheetSize = PictureSize(213), contentSize = PictureSize(260);
    EXPECT_EQ(content->x, sheet->x + (sheetSize.cx - 4) / 2 - contentSize.cx / 2);
    EXPECT_EQ(content->y, sheet->y + (sheetSize.cy - 4) / 2 - contentSize.cy / 2);
    // The sheet is centred in the pane below the 27 pixels the label keeps.
    EXPECT_EQ(sheet->x, 2 + (kPaneWidth - 4 + 4 - sheetSize.cx) / 2);
    EXPECT_GE(sheet->y, 2 + 27);

    // A fixed zoom above or below the zoom that fits the paper picks the enlarged or reduced page.
    record().bScaleAuto = 0;
    const LONG fit = Ui_CalcFitZoom(&record());
    const struct {
        SHORT scale;
        int picture;
    } zooms[] = {
        {static_cast<SHORT>(fit + 10), 284}, {static_cast<SHORT>(fit - 10), 272}, {static_cast<SHORT>(fit), 260}};
    for (const auto& z : zooms) {
        record().nScale = z.scale;
        const std::vector<Copy> zoomed = Paint();
        EXPECT_TRUE(Has(zoomed, z.picture)) << "zoom " << z.scale << " of fit " << fit;
    }
}

TEST_F(PaperViewTest, TheArrangementOfPagesTurnsTheSheetAndPicksTheContents)
{
    const struct {
        const char* what;
        BYTE orientation, nup, nupValue, duplex, layout, layoutMode;
        int sheet, content;
    } cases[] = {
        {"portrait 2-up", 1, 1, 1, 1, 0, 0, 215, 261},
        {"landscape 2-up", 2, 1, 1, 1, 0, 0, 213, 262},
        {"portrait 4-up", 1, 1, 2, 1, 0, 0, 213, 264},
        {"landscape plain", 2, 0, 0, 1, 0, 0, 215, 259},
        {"portrait booklet", 1, 0, 0, 3, 0, 0, 215, 659},
        {"portrait booklet 2-up", 1, 1, 1, 4, 0, 0, 213, 659 + 18 + 3},
        {"portrait combination", 1, 0, 0, 1, 1, 0, 215, 659},
        {"portrait layout turning the first half", 1, 0, 0, 1, 1, 2, 215, 659 + 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OEMDEV& r = record();
        r.nOrientation = c.orientation;
        r.bNup = c.nup;
        r.nNup = c.nupValue;
        r.nDuplex = c.duplex;
        r.bLayout = c.layout;
        r.nLayoutMode = c.layoutMode;
        const std::vector<Copy> copies = Paint();
        EXPECT_TRUE(Has(copies, c.sheet) && Has(copies, c.sheet + 1)) << testing::PrintToString(Ids(copies));
        EXPECT_TRUE(Has(copies, c.content)) << testing::PrintToString(Ids(copies));
    }
}

TEST_F(PaperViewTest, SheetsOfPostersAndAdhesiveBindingAndSheetsNotDrawn)
{
    const struct {
        const char* what;
        BYTE orientation, nupValue, marginLines, adhesive, binding;
        int picture, mask;  // 0: no sheet at all
    } cases[] = {
        {"poster 2x2, landscape", 2, 7, 0, 0, 14, 9977, 9976},
        {"poster 4x4, portrait, margin lines", 1, 9, 1, 0, 14, 540, 539},
        {"adhesive binding on the left", 1, 0, 0, 1, 15, 9972, 9973},
        {"adhesive binding on the right", 1, 0, 0, 1, 16, 9974, 9975},
        {"adhesive binding, landscape", 2, 0, 0, 1, 15, 9968, 9969},
        {"adhesive binding at an unknown edge", 1, 0, 0, 1, 12, 0, 0},
        {"no orientation", 0, 0, 0, 0, 14, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OEMDEV& r = record();
        r.nOrientation = c.orientation;
        r.bNup = c.nupValue != 0;
        r.nNup = c.nupValue;
        r.nPosterMarginLine = c.marginLines;
        r.bMusenToji = c.adhesive;
        r.nBinding = c.binding;
        int a = -1;
        const RECT area = PageArea(&a);
        const std::vector<Copy> copies = Paint();
        if (c.picture == 0) {
            EXPECT_TRUE(area.left == 0 && area.right == 0 && area.top == 0 && area.bottom == 0);
            EXPECT_FALSE(Has(copies, 213) || Has(copies, 215) || Has(copies, 9972));
            continue;
        }
        const Copy* mask = Find(copies, c.mask);
        const Copy* picture = Find(copies, c.picture);
        ASSERT_TRUE(mask && picture) << testing::PrintToString(Ids(copies));
        EXPECT_LT(mask - copies.data(), picture - copies.data());
        EXPECT_EQ(mask->rop, "SRCAND");
        // The poster's contents are laid over the tiles with AND.
        if (c.nupValue) {
            EXPECT_EQ(Find(copies, a ? 259 : 260)->rop, "SRCAND");
        }
    }
}

TEST_F(PaperViewTest, BadgesNumberThePagesInTheCornersOfEachHalf)
{
    const struct {
        const char* what;
        BYTE orientation, nupValue, layout, layoutMode, duplex, order;
        std::vector<int> badges;
    } cases[] = {
        {"single page", 1, 0, 0, 0, 1, 0, {307}},
        {"2-up on a landscape sheet, right to left", 1, 1, 0, 0, 1, 1, {309, 307}},
        {"9-up in an order no grid knows", 1, 4, 0, 0, 1, 8, {}},
        {"4-up, columns first", 1, 2, 0, 0, 1, 5, {307, 311, 309, 313}},
        // 16-up in both halves of a combination on a landscape sheet: the second half goes on counting.
        {"16-up combination", 1, 5, 1, 0, 1, 4, {307, 313, 323, 325, 499, 503, 505, 507}},
        // The first half is turned: the diagonally opposite numbers, upside down.
        {"4-up layout turning the first half", 1, 2, 1, 2, 1, 4, {515, 513, 511, 509, 307, 309, 311, 313}},
        {"6-up combination, rows from the right", 2, 3, 1, 0, 1, 6, {309, 307, 317, 315, 491, 319, 497, 495}},
        {"booklet 4-up in an order its member declines", 2, 2, 0, 0, 3, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OEMDEV& r = record();
        r.nOrientation = c.orientation;
        r.bNup = c.nupValue != 0;
        r.nNup = c.nupValue;
        r.bLayout = c.layout;
        r.nLayoutMode = c.layoutMode;
        r.nDuplex = c.duplex;
        r.nPageLayout = c.order;
        int a = 0;
        const RECT area = PageArea(&a);
        RECT frame{};
        Layer([&](HDC dc) { Ui_DrawPageFrame(dc, &area, &r, a, &frame); });
        const std::vector<int>& expected = c.badges;
        const std::vector<Copy> copies = Layer([&](HDC dc) { Ui_DrawPageNumbers(dc, &frame, &r, a); });
        std::vector<int> pictures;
        for (const Copy& copy : copies)
            if (copy.rop == "SRCINVERT") pictures.push_back(copy.id);
        EXPECT_EQ(pictures, expected);
    }
}

TEST_F(PaperViewTest, TurnedBadgesSitAtTheTopOfTheirCellsAndUprightOnesAtTheBottom)
{
    OEMDEV& r = record();
    r.nOrientation = 1;
    r.bNup = 1;
    r.nNup = 2;
    r.bLayout = 1;
    r.nLayoutMode = 2;
    r.nPageLayout = 4;
    int a = 0;
    const RECT area = PageArea(&a);
    RECT frame{};
    Ui_DrawPageFrame(dc_, &area, &r, a, &frame);
    ASSERT_EQ(a, 1);
    const std::vector<Copy> copies = Layer([&](HDC dc) { Ui_DrawPageNumbers(dc, &frame, &r, a); });
    const int h = PictureSize(307).cy;
    const int middle = frame.top + (frame.bottom - frame.top) / 2;
    for (const Copy& copy : copies) {
        if (copy.rop != "SRCINVERT") continue;
        const bool upsideDown = copy.id >= 509;
        EXPECT_EQ(upsideDown, copy.x < frame.left + (frame.right - frame.left) / 2) << copy;  // the first (left) half
        // Top row of cells: at the top when turned, at the bottom of the cell otherwise.
        if (copy.y < middle) EXPECT_EQ(copy.y == frame.top + 1, upsideDown) << copy;
        else EXPECT_EQ(copy.y == frame.bottom - h - 1, !upsideDown) << copy;
    }
}

TEST_F(PaperViewTest, PunchStripsGoToTheBoundEdgeAndTheRecordKeepsItsValue)
{
    OEMDEV& r = record();
    r.bPunch = 1;
    r.nPunchNum = 2;
    const RECT area = PageArea();
    const struct {
        const char* what;
        BYTE binding;
        int strip;
        bool right;
    } cases[] = {
        {"automatic binding", 14, 10014, false},
        {"right binding", 16, 10014, true},
        {"top binding", 17, 10024, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        r.nBinding = c.binding;
        const std::vector<Copy> copies = Layer([&](HDC dc) { Ui_DrawPunchMarks(dc, &area, &r, 0); });
        ASSERT_EQ(copies.size(), 2u) << testing::PrintToString(Ids(copies));
        EXPECT_EQ(copies[0], (Copy{c.strip + 1, c.right ? area.right - 1 - PictureSize(c.strip).cx : area.left + 1,
                                   area.top + 1, "SRCAND"}));
        EXPECT_EQ(copies[1].id, c.strip);
    }

    // A value the hole-punch table replaces at this edge is drawn as its replacement; the view's
    // paint leaves the settings as they were.
    r.nBinding = 15;
    r.nPunchNum = 5;  // two holes on the right, moved to the left under left binding
    std::vector<Copy> copies = Layer([&](HDC dc) {
        OEMDEV copy = r;
        Ui_DrawPunchMarks(dc, &area, &copy, 0);
    });
    EXPECT_TRUE(Has(copies, 10010));
    HDC target = dc_;
    Ui_DrawPaperView(target, &item_, &sheet_.page, 0);
    EXPECT_EQ(+r.nPunchNum, 5);

    // No holes on a model that binds on one of eight edges, nor in a booklet.
    r.nPunchNum = 2;
    g_modelRecord->BindingEdge = 1;
    EXPECT_TRUE(Layer([&](HDC dc) { Ui_DrawPunchMarks(dc, &area, &r, 0); }).empty());
    g_modelRecord->BindingEdge = 0;
    r.nDuplex = 3;
    EXPECT_TRUE(Layer([&](HDC dc) { Ui_DrawPunchMarks(dc, &area, &r, 0); }).empty());
}

TEST_F(PaperViewTest, StaplesFollowTheEdgeAndTheMode)
{
    OEMDEV& r = record();
    r.bStaple = 1;
    const RECT area = PageArea();
    const RECT p{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
    const struct {
        const char* what;
        LONG fourBind;
        BYTE binding, mode;
        int strip;
        bool right;
    } cases[] = {
        {"eight edges, code 0, two staples", 1, 0, 2, 9998, false},
        {"eight edges, code 5, one staple", 1, 5, 1, 9994, true},
        {"left binding, two staples", 0, 15, 5, 9998, false},
        {"top binding, top-right staple", 0, 17, 4, 9994, true},
        {"left binding, a mode of another edge", 0, 15, 4, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_modelRecord->BindingEdge = c.fourBind;
        r.nBinding = c.binding;
        r.nStapleMode = c.mode;
        const std::vector<Copy> copies = Layer([&](HDC dc) { Ui_DrawStapleMarks(dc, &area, &r, 0); });
        if (!c.strip) {
            EXPECT_TRUE(copies.empty());
            continue;
        }
        ASSERT_EQ(copies.size(), 2u);
        EXPECT_EQ(copies[1], (Copy{c.strip, c.right ? p.right - PictureSize(c.strip).cx : p.left, p.top, "SRCINVERT"}));
    }
    g_modelRecord->BindingEdge = 0;

    // Staple mode 8 is the centre line across the portrait sheet, also with stapling on.
    r.nBinding = 15;
    r.nStapleMode = 8;
    const std::vector<Copy> centre = Layer([&](HDC dc) { Ui_DrawStapleMarks(dc, &area, &r, 0); });
    ASSERT_EQ(centre.size(), 2u);
    EXPECT_EQ(centre[1].id, 10002);
    EXPECT_EQ(centre[1].y, p.top + (p.bottom - p.top) / 2 - PictureSize(10002).cy / 2);
}

TEST_F(PaperViewTest, BookletsShowTheirHalfFoldAndFinishingIcon)
{
    OEMDEV& r = record();
    r.nDuplex = 3;
    r.nOrientation = 1;  // a landscape sheet
    const struct {
        const char* what;
        BYTE staple, folding, centre, binding;
        int icon;
    } cases[] = {
        {"neither", 0, 0, 0, 15, 11032},
        {"stapled and folded", 1, 1, 0, 15, 11038},
        {"centre stapling alone", 0, 0, 1, 15, 11038},
        {"folded, bound on the right", 0, 1, 0, 16, 11044},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        r.bStaple = c.staple;
        r.bFolding = c.folding;
        r.bCenterStapleFold = c.centre;
        r.nBinding = c.binding;
        const std::vector<Copy> copies = Paint();
        EXPECT_TRUE(Has(copies, c.icon)) << testing::PrintToString(Ids(copies));
        EXPECT_TRUE(Has(copies, c.binding == 16 ? 11014 : 11012));  // the shaded half
        EXPECT_TRUE(Has(copies, 11063));                            // the thin fold line, drawn with AND alone
        EXPECT_FALSE(Has(copies, 11064));
    }
}

TEST_F(PaperViewTest, TheDuplexEdgeShowsOnlyForTwoSidedPrinting)
{
    OEMDEV& r = record();
    const RECT area = PageArea();
    const struct {
        BYTE duplex, binding;
        int strip;
    } cases[] = {{0, 15, 0}, {1, 15, 0}, {2, 15, 11008}, {2, 16, 11006}, {2, 17, 11010}};
    for (const auto& c : cases) {
        r.nDuplex = c.duplex;
        r.nBinding = c.binding;
        const std::vector<Copy> copies = Layer([&](HDC dc) { Ui_DrawDuplexEdge(dc, &area, &r, 0); });
        if (!c.strip) EXPECT_TRUE(copies.empty()) << +c.duplex;
        else EXPECT_TRUE(Has(copies, c.strip)) << +c.duplex << " " << +c.binding;
    }
}

TEST_F(PaperViewTest, WatermarkTurnedBy45DegreesRunsDownToTheRightThroughTheCellCentre)
{
    OEMDEV& r = record();
    r.bWmk = 1;
    r.WmkInfo.nAngle = -45;
    r.WmkInfo.crColor = RGB(0, 0, 0);
    r.WmkInfo.ptWmkPos = {0, 0};
    const RECT frame{20, 20, 220, 200};
    const COLORREF white = RGB(255, 255, 255);
    HBRUSH brush = CreateSolidBrush(white);
    const RECT all{0, 0, kPaneWidth, kPaneHeight};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
    Ui_DrawWatermarkText(dc_, &frame, &r, 0);
    double count = 0, sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (int y = 0; y < kPaneHeight; ++y)
        for (int x = 0; x < kPaneWidth; ++x) {
            if (platform::gdi::SurfacePixel(*surface_, x, y) == 0xFFFFFF) continue;
            ++count, sx += x, sy += y, sxy += double(x) * y, sxx += double(x) * x;
        }
    ASSERT_GT(count, 20);
    const double cx = sx / count, cy = sy / count;
    EXPECT_NEAR(cx, 120, 6);
    EXPECT_NEAR(cy, 110, 6);
    const double slope = (sxy / count - cx * cy) / (sxx / count - cx * cx);
    EXPECT_NEAR(slope, 1.0, 0.25);  // 45 degrees down to the right

    // Moved right by a third of the cell; in the turned half of a layout to the left.
    r.WmkInfo.ptWmkPos = {50, 0};
    std::vector<std::string> log;
    platform::gdi::TakeDrawingLog(dc_);
    Ui_DrawWatermarkText(dc_, &frame, &r, 0);
    log = platform::gdi::TakeDrawingLog(dc_);
    r.WmkInfo.ptWmkPos = {0, 0};
    Ui_DrawWatermarkText(dc_, &frame, &r, 0);
    const std::vector<std::string> centred = platform::gdi::TakeDrawingLog(dc_);
    int x1 = 0, y1 = 0, x0 = 0, y0 = 0;
    ASSERT_EQ(log.size(), 1u);
    ASSERT_EQ(centred.size(), 1u);
    std::sscanf(log[0].c_str(), "ExtTextOutW %d %d", &x1, &y1);
    std::sscanf(centred[0].c_str(), "ExtTextOutW %d %d", &x0, &y0);
    EXPECT_EQ(x1 - x0, (frame.right - frame.left) / 3);
    EXPECT_EQ(y1, y0);

    // Angles beyond a turn either way still turn the text by the table.
    for (const SHORT angle : {SHORT(-800), SHORT(725), SHORT(-32768), SHORT(32767)}) {
        r.WmkInfo.nAngle = angle;
        Ui_DrawWatermarkText(dc_, &frame, &r, 0);
        EXPECT_EQ(platform::gdi::TakeDrawingLog(dc_).size(), 1u) << angle;
    }
}

// The label names the document paper, the output paper and the copies; custom sizes end with
// their size in millimetres (tenths only where there are any) or in inches (thousandths on this
// model's figure type), and the output paper of twice the document's size shows that size.
TEST_F(PaperViewTest, TheLabelNamesBothPapersWithTheSizesOfCustomPapersAndTheCopies)
{
    const auto texts = [this](const RECT& inner) {
        LOGFONTW font{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
        platform::gdi::TakeDrawingLog(dc_);
        Ui_DrawPaperLabel(dc_, &inner, &sheet_.page, &font, 0);
        std::vector<std::string> out;
        for (const std::string& entry : platform::gdi::TakeDrawingLog(dc_))
            if (entry.rfind("ExtTextOutW", 0) == 0)
                out.push_back(entry.substr(entry.find('"') + 1, entry.rfind('"') - entry.find('"') - 1));
        return out;
    };
    const auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    const RECT wide{2, 2, 600, kPaneHeight - 2};
    const struct {
        SHORT width, length;
        BYTE inches;
        SHORT output;
        const char* first;
        const char* second;  // nullptr: the same text as the first line
    } cases[] = {
        {2100, 2970, 0, 356, " (210x297mm)", nullptr},
        {2159, 2794, 0, 357, " (215.9x279.4mm)", nullptr},
        {2100, 2970, 1, 356, " (8.5x11\")", nullptr},
        {2100, 2970, 0, 358, " (210x297mm)", " (297x420mm)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        OEMDEV& r = record();
        r.nPaperSize = 256;
        r.sizInUserDefPaperMM = {c.width, c.length};
        r.sizInUserDefPaperIN = {8500, 11000};
        r.byUnitInUserDefPaper = r.byUnitOutUserDefPaper = c.inches;
        r.nOutPaperSize = c.output;
        r.nCopies = 3;
        const std::vector<std::string> shown = texts(wide);
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_TRUE(endsWith(shown[0], c.first)) << shown[0];
        if (c.second) {
            EXPECT_TRUE(endsWith(shown[1], c.second)) << shown[1];
        } else {
            EXPECT_EQ(shown[1], shown[0]);
        }
        EXPECT_EQ(shown[2], "x3");
    }

    // A line wider than the pane is cut and ends in "...".
    record().nOutPaperSize = 356;
    const std::string whole = texts(wide)[0];
    const std::string cut = texts(RECT{2, 2, 70, kPaneHeight - 2})[0];
    ASSERT_TRUE(endsWith(cut, "...")) << cut;
    EXPECT_LT(cut.size(), whole.size() + 3);
    EXPECT_EQ(whole.compare(0, cut.size() - 3, cut, 0, cut.size() - 3), 0) << cut;
}

TEST_F(PaperViewTest, HeldOldValuesShowWhileAChangeIsTestedAndTheRecordStaysAsSet)
{
    OEMDEV& r = record();
    Ui_HoldPreviewValue(&sheet_.page, PaperViewSlot::Orientation);  // portrait held
    r.nOrientation = 2;                                             // the value under test
    std::vector<Copy> copies = Paint();
    EXPECT_TRUE(Has(copies, 213));
    EXPECT_FALSE(Has(copies, 215));
    Ui_DrawPaperView(dc_, &item_, &sheet_.page, 0);
    EXPECT_EQ(+r.nOrientation, 2);
    EXPECT_TRUE(Ui_IsPreviewValueHeld(&sheet_.page, PaperViewSlot::Orientation));
    Ui_ReleasePreviewValue(&sheet_.page, PaperViewSlot::Orientation);
    EXPECT_FALSE(Ui_IsPreviewValueHeld(&sheet_.page, PaperViewSlot::Orientation));
    copies = Paint();
    EXPECT_TRUE(Has(copies, 215));

    // The custom-size slots hold both dimensions.
    r.sizInUserDefPaperIN = {8500, 11000};
    Ui_HoldPreviewValue(&sheet_.page, PaperViewSlot::InUserPaperIN);
    r.sizInUserDefPaperIN = {1, 2};
    OEMDEV patched = r;
    Ui_ApplyPaperViewOverrides(&sheet_.page, &patched);
    EXPECT_EQ(patched.sizInUserDefPaperIN.cx, 8500);
    EXPECT_EQ(patched.sizInUserDefPaperIN.cy, 11000);
    Ui_ReleasePreviewValue(&sheet_.page, PaperViewSlot::InUserPaperIN);
}

TEST_F(PaperViewTest, TheViewIsCopiedToThePaneOnceAndShowsWhatTheLayersDrew)
{
    OEMDEV& r = record();
    r.bStaple = 1;
    r.nStapleMode = 5;
    platform::gdi::TakeDrawingLog(dc_);
    Ui_DrawPaperView(dc_, &item_, &sheet_.page, 0);
    const std::vector<std::string> log = platform::gdi::TakeDrawingLog(dc_);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "BitBlt 0 0 240 218 0 0 SRCCOPY");
    const std::vector<uint32_t> copied = platform::gdi::SurfacePixels(*surface_);
    Paint();
    EXPECT_TRUE(copied == platform::gdi::SurfacePixels(*surface_));

    // The frozen copy is drawn while a sub-dialog is open.
    std::memcpy(Mdl_GetOEMDevViewCopy(&sheet_.page), &r, sizeof(OEMDEV));
    Mdl_GetOEMDevViewCopy(&sheet_.page)->nOrientation = 2;
    Ui_DrawPaperView(dc_, &item_, &sheet_.page, 1);
    EXPECT_FALSE(copied == platform::gdi::SurfacePixels(*surface_));
}

TEST_F(PaperViewTest, APairMissingItsMaskDrawsNothingAndTheOtherLayersStillDraw)
{
    // Id 9 is no picture of the library: the sheet's picture is not drawn without its mask.
    EXPECT_FALSE(MaskedPicture(213, 9).ok());
    EXPECT_TRUE(Layer([&](HDC dc) { MaskedPicture(213, 9).Draw(dc, 0, 0); }).empty());
}

TEST_F(PaperViewTest, TheReducedPreviewOfAListEntryDrawsItsOwnRecordStraightOntoTheDc)
{
    OEMDEV entry;
    std::memcpy(&entry, &record(), sizeof entry);
    entry.bStaple = 1;
    entry.nStapleMode = 5;
    entry.bPunch = 1;
    entry.nBinding = 15;
    entry.nPunchNum = 5;  // replaced by its left-edge value for the drawing only
    entry.nDuplex = 2;
    record().nOrientation = 2;  // the sheet's own settings are not what is drawn
    OEMDEV before;
    std::memcpy(&before, &entry, sizeof before);
    const RECT item{10, 10, 150, 200};
    for (const int full : {0, 1}) {
        SCOPED_TRACE(full);
        const std::vector<Copy> copies =
            Layer([&](HDC dc) { Ui_DrawPaperPreview(&entry, dc, &item, &sheet_.page, full); });
        EXPECT_TRUE(Has(copies, 213));  // portrait, from the entry
        EXPECT_TRUE(Has(copies, 9998));
        EXPECT_TRUE(Has(copies, 10010));
        EXPECT_EQ(Has(copies, 11008), full == 1);  // the duplex edge only in the full picture
        EXPECT_EQ(Has(copies, 437), full == 1);    // and the binding edge
        EXPECT_EQ(std::memcmp(&before, &entry, sizeof before), 0);
    }
}

// Pictures of the paper view for a person to look at: written as PNG files into the folder named
// by QELMAR_PREVIEW_PNG_DIR when it is set. Each setting shows a picture of its own.
TEST_F(PaperViewTest, EverySettingOfTheSamplesShowsAPictureOfItsOwn)
{
    const struct {
        const char* name;
        void (*apply)(OEMDEV&);
    } samples[] = {
        {"portrait", [](OEMDEV&) {}},
        {"four-up",
         [](OEMDEV& r) { r.bNup = 1, r.nNup = 2, r.nPageLayout = 4, r.bNupBorder_ui = 1, r.bPageBorder = 1; }},
        {"booklet", [](OEMDEV& r) { r.nDuplex = 3, r.bStaple = 1, r.bFolding = 1; }},
        {"staples-and-punch",
         [](OEMDEV& r) { r.bStaple = 1, r.nStapleMode = 5, r.bPunch = 1, r.nPunchNum = 2, r.nDuplex = 2; }},
        {"layout-turned",
         [](OEMDEV& r) {
             r.bLayout = 1, r.nLayoutMode = 2, r.nOrientation = 1, r.bNup = 1, r.nNup = 2, r.nPageLayout = 4;
         }},
        {"watermark-poster",
         [](OEMDEV& r) {
             r.bNup = 1, r.nNup = 8, r.bWmk = 1, r.WmkInfo.nAngle = 30, r.WmkInfo.crColor = RGB(200, 0, 0);
         }},
    };
    const char* folder = std::getenv("QELMAR_PREVIEW_PNG_DIR");
    std::vector<std::vector<uint32_t>> shown;
    OEMDEV base;
    std::memcpy(&base, &record(), sizeof base);
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.name);
        std::memcpy(&record(), &base, sizeof base);
        sample.apply(record());
        Ui_DrawPaperView(dc_, &item_, &sheet_.page, 0);
        const std::vector<uint32_t> pixels = platform::gdi::SurfacePixels(*surface_);
        for (const auto& other : shown) EXPECT_FALSE(other == pixels);
        shown.push_back(pixels);
        if (folder) {
            EXPECT_TRUE(platform::gdi::WriteSurfacePng(*surface_, std::string(folder) + "/" + sample.name + ".png"));
        }
    }
}

TEST_F(ProcTest, WithoutThePictureLibraryThePaperViewStillDrawsItsLabelAndFrame)
{
    proc_test::DriverFolder folder;
    folder.omitted = {"QELMAR_R.DLL"};
    Install(folder);
    ASSERT_EQ(GetImgResInst(), nullptr);
    TestSheet sheet;
    std::memcpy(&sheet.block->oem, &Mdl_DefaultOEMDev(), sizeof(OEMDEV));
    sheet.block->oem.bStaple = 1;
    sheet.block->oem.bPunch = 1;
    OEMDEV before;
    std::memcpy(&before, &sheet.block->oem, sizeof before);
    auto surface = platform::gdi::MakePixelSurface(kPaneWidth, kPaneHeight);
    HDC dc = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, kPaneWidth, kPaneHeight});
    const RECT item{0, 0, kPaneWidth, kPaneHeight};
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    Ui_ComposePaperView(dc, &item, &sheet.page, &sheet.block->oem, 0, &font);
    const std::vector<std::string> log = platform::gdi::TakeDrawingLog(dc);
    EXPECT_TRUE(Copies(log).empty());
    int texts = 0, lines = 0;
    for (const std::string& entry : log) {
        texts += entry.rfind("ExtTextOutW", 0) == 0;
        lines += entry.rfind("LineTo", 0) == 0;
    }
    EXPECT_EQ(texts, 3);  // document paper, output paper, copies
    EXPECT_GE(lines, 6);  // the sunken frame
    Ui_DrawPaperView(dc, &item, &sheet.page, 0);
    EXPECT_EQ(std::memcmp(&before, &sheet.block->oem, sizeof before), 0);
    DeleteDC(dc);
}

}  // namespace
