// Track bars: the thumb rectangle the control reports is where the position lies in the range,
// and it is where the thumb is drawn; the parent's custom draw answers decide which stages and
// parts it hears of and which parts the control leaves to it.
#include <cstdint>
#include <utility>
#include <vector>

#include "gdi32/surface_dc.h"
#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

namespace {

class TrackBarTest : public testing_support::SandboxTest {};

// The pixel at (x, y) of a window's client area as its top-level window's pixels hold it.
uint32_t ClientPixel(HWND window, int x, int y)
{
    HWND top = GetAncestor(window, GA_ROOT);
    RECT frame{};
    GetWindowRect(top, &frame);
    POINT at{x, y};
    ClientToScreen(window, &at);
    HDC dc = GetWindowDC(top);
    auto surface = platform::gdi::SurfaceOfDC(dc);
    ReleaseDC(top, dc);
    return surface ? platform::gdi::SurfacePixel(*surface, at.x - frame.left, at.y - frame.top) : 0xFFFFFFFFu;
}

TEST_F(TrackBarTest, ThumbRectangleFollowsThePositionAndIsWhereTheThumbIsDrawn)
{
    const struct {
        DWORD style;
        int minimum, maximum, position;
        RECT thumb;
    } cases[] = {
        // 216 long: the channel runs from 8 to 208, 200 pixels for the range.
        {0, -10, 10, 0, {103, 3, 114, 21}},      {0, -10, 10, -10, {3, 3, 14, 21}},
        {0, -10, 10, 10, {203, 3, 214, 21}},     {0, 0, 100, 25, {53, 3, 64, 21}},
        {TBS_VERT, 0, 100, 25, {3, 53, 21, 64}},
    };
    HWND parent = ui_test::MakeParent();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " position " << c.position);
        const bool vertical = c.style & TBS_VERT;
        HWND bar = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE | c.style, 10, 10,
                                   vertical ? 24 : 216, vertical ? 216 : 24, parent, nullptr, nullptr, nullptr);
        ASSERT_NE(bar, nullptr);
        SendMessageW(bar, TBM_SETRANGE, FALSE, MAKELPARAM(static_cast<WORD>(c.minimum), static_cast<WORD>(c.maximum)));
        SendMessageW(bar, TBM_SETPOS, TRUE, c.position);
        RECT thumb{};
        SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        EXPECT_EQ(thumb.left, c.thumb.left);
        EXPECT_EQ(thumb.top, c.thumb.top);
        EXPECT_EQ(thumb.right, c.thumb.right);
        EXPECT_EQ(thumb.bottom, c.thumb.bottom);

        // Drawn: the thumb's raised edge is on its first and last pixel, the background beside them.
        UpdateWindow(parent);
        auto pixel = [&](int x, int y) { return ClientPixel(bar, x, y); };
        const uint32_t background = pixel(0, 0);
        ASSERT_NE(background, 0xFFFFFFFFu);
        if (vertical) {
            const int x = thumb.left + 1;
            EXPECT_NE(pixel(x, thumb.top), background);
            EXPECT_EQ(pixel(x, thumb.top - 1), background);
            EXPECT_NE(pixel(x, thumb.bottom - 1), background);
            EXPECT_EQ(pixel(x, thumb.bottom), background);
        } else {
            const int y = thumb.top + 1;
            EXPECT_NE(pixel(thumb.left, y), background);
            EXPECT_EQ(pixel(thumb.left - 1, y), background);
            EXPECT_NE(pixel(thumb.right - 1, y), background);
            EXPECT_EQ(pixel(thumb.right, y), background);
        }
        DestroyWindow(bar);
    }
    DestroyWindow(parent);
}

// The stages (and parts) a parent hears of, and the answers it gives: to CDDS_PREPAINT, and to
// CDDS_ITEMPREPAINT of each part.
struct DrawLog {
    std::vector<std::pair<DWORD, DWORD_PTR>> stages;
    LRESULT whole = 0;
    LRESULT part = 0;
};
DrawLog* g_drawLog = nullptr;

LRESULT CALLBACK CustomDrawParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && g_drawLog && reinterpret_cast<const NMHDR*>(lParam)->code == NM_CUSTOMDRAW) {
        const auto& draw = *reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
        g_drawLog->stages.emplace_back(draw.dwDrawStage, draw.dwItemSpec);
        return draw.dwDrawStage == CDDS_PREPAINT       ? g_drawLog->whole
               : draw.dwDrawStage == CDDS_ITEMPREPAINT ? g_drawLog->part
                                                       : 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(TrackBarTest, CustomDrawStagesAndPartsFollowTheParentsAnswers)
{
    using Stages = std::vector<std::pair<DWORD, DWORD_PTR>>;
    const struct {
        const char* name;
        LRESULT whole, part;
        Stages expected;
        bool thumbDrawn;
    } cases[] = {
        {"nothing asked", CDRF_DODEFAULT, 0, {{CDDS_PREPAINT, 0}}, true},
        {"parts",
         CDRF_NOTIFYITEMDRAW,
         CDRF_DODEFAULT,
         {{CDDS_PREPAINT, 0},
          {CDDS_ITEMPREPAINT, TBCD_CHANNEL},
          {CDDS_ITEMPREPAINT, TBCD_TICS},
          {CDDS_ITEMPREPAINT, TBCD_THUMB}},
         true},
        {"parts and after",
         CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT,
         CDRF_NOTIFYPOSTPAINT,
         {{CDDS_PREPAINT, 0},
          {CDDS_ITEMPREPAINT, TBCD_CHANNEL},
          {CDDS_ITEMPOSTPAINT, TBCD_CHANNEL},
          {CDDS_ITEMPREPAINT, TBCD_TICS},
          {CDDS_ITEMPOSTPAINT, TBCD_TICS},
          {CDDS_ITEMPREPAINT, TBCD_THUMB},
          {CDDS_ITEMPOSTPAINT, TBCD_THUMB},
          {CDDS_POSTPAINT, 0}},
         true},
        {"parts left to the parent",
         CDRF_NOTIFYITEMDRAW,
         CDRF_SKIPDEFAULT,
         {{CDDS_PREPAINT, 0},
          {CDDS_ITEMPREPAINT, TBCD_CHANNEL},
          {CDDS_ITEMPREPAINT, TBCD_TICS},
          {CDDS_ITEMPREPAINT, TBCD_THUMB}},
         false},
    };
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &CustomDrawParentProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_3DFACE + 1));
    wc.lpszClassName = u"TrackBarDrawParent";
    RegisterClassExW(&wc);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrawLog log;
        log.whole = c.whole;
        log.part = c.part;
        g_drawLog = &log;
        HWND parent = CreateWindowExW(0, u"TrackBarDrawParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr,
                                      nullptr, nullptr, nullptr);
        HWND bar = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE, 10, 10, 216, 24, parent, nullptr,
                                   nullptr, nullptr);
        SendMessageW(bar, TBM_SETPOS, TRUE, 50);
        UpdateWindow(parent);
        EXPECT_EQ(log.stages, c.expected);
        RECT thumb{};
        SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        // The thumb's raised face differs from the background around it only when drawn.
        EXPECT_EQ(ClientPixel(bar, thumb.left, thumb.top + 1) != ClientPixel(bar, 0, 0), c.thumbDrawn);
        g_drawLog = nullptr;
        DestroyWindow(parent);
    }
}

// A track bar with the focus is framed by a dotted line round its client area, which it repaints
// when it takes or loses the focus; without the focus its edges are plain.
TEST_F(TrackBarTest, AFocusMarkFramesTheTrackBarWhileItHasTheFocus)
{
    HWND parent = ui_test::MakeParent();
    HWND other = CreateWindowExW(0, u"Button", u"other", WS_CHILD | WS_VISIBLE, 300, 0, 60, 20, parent, nullptr,
                                 nullptr, nullptr);
    HWND bar = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, 0, 0, 216, 30, parent,
                               nullptr, nullptr, nullptr);
    // How often the colour changes along the top and the left edge of the client area.
    const auto changes = [&] {
        int n = 0;
        for (int x = 1; x < 200; ++x)
            n += (ClientPixel(bar, x, 0) & 0xFFFFFF) != (ClientPixel(bar, x - 1, 0) & 0xFFFFFF);
        for (int y = 1; y < 30; ++y)
            n += (ClientPixel(bar, 0, y) & 0xFFFFFF) != (ClientPixel(bar, 0, y - 1) & 0xFFFFFF);
        return n;
    };
    for (const bool focus : {true, false, true}) {
        SetFocus(focus ? bar : other);
        UpdateWindow(parent);
        if (focus) EXPECT_GT(changes(), 100) << "framed with the focus";
        else EXPECT_EQ(changes(), 0) << "plain without the focus";
    }
    DestroyWindow(parent);
}

}  // namespace
