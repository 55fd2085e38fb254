// Recorded drawing: a picture recorded once and played into a rectangle gives the pixels of the
// same picture drawn there directly, at the scale the rectangle sets; the objects it drew with
// may be gone by then, and the target keeps its own settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gdi32/surface_dc.h"
#include "sandbox_fixture.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

using platform::gdi::CreateSurfaceDC;
using platform::gdi::MakePixelSurface;
using platform::gdi::SurfacePixels;

class MetafileTest : public testing_support::SandboxTest {};

// The test picture at scale k with its top left corner at `o`: a framed filled rectangle, a thick
// line, a hatched triangle, an ellipse without outline, a filled band, text, a pixel and a 4 x 4
// picture. Every object it makes is deleted before it returns.
void DrawPicture(HDC dc, int k, POINT o)
{
    auto X = [&](int x) { return o.x + x * k; };
    auto Y = [&](int y) { return o.y + y * k; };
    HPEN frame = CreatePen(PS_SOLID, 1 * k, RGB(0, 0, 128));
    HBRUSH red = CreateSolidBrush(RGB(200, 30, 30));
    HGDIOBJ oldPen = SelectObject(dc, frame);
    HGDIOBJ oldBrush = SelectObject(dc, red);
    Rectangle(dc, X(10), Y(10), X(60), Y(40));

    HPEN thick = CreatePen(PS_SOLID, 3 * k, RGB(0, 120, 0));
    SelectObject(dc, thick);
    MoveToEx(dc, X(70), Y(10), nullptr);
    LineTo(dc, X(120), Y(45));

    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 200));
    SelectObject(dc, hatch);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    const POINT triangle[3] = {{X(130), Y(40)}, {X(180), Y(40)}, {X(155), Y(5)}};
    Polygon(dc, triangle, 3);

    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, red);
    Ellipse(dc, X(10), Y(50), X(50), Y(90));

    RECT band{X(60), Y(80), X(180), Y(90)};
    HBRUSH yellow = CreateSolidBrush(RGB(240, 220, 0));
    FillRect(dc, &band, yellow);

    HFONT font = CreateFontW(-14 * k, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(90, 0, 90));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, X(60), Y(55), u"Qel 42", 6);

    SetPixel(dc, X(185), Y(90), RGB(0, 0, 0));

    HDC pictureDc = CreateCompatibleDC(dc);
    HBITMAP picture = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ oldPicture = SelectObject(pictureDc, picture);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) SetPixel(pictureDc, x, y, (x + y) % 2 ? RGB(255, 128, 0) : RGB(0, 128, 255));
    StretchBlt(dc, X(140), Y(50), 4 * k * 5, 4 * k * 5, pictureDc, 0, 0, 4, 4, SRCCOPY);
    SelectObject(pictureDc, oldPicture);
    DeleteDC(pictureDc);
    DeleteObject(picture);

    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    for (HGDIOBJ made : {static_cast<HGDIOBJ>(frame), static_cast<HGDIOBJ>(red), static_cast<HGDIOBJ>(thick),
                         static_cast<HGDIOBJ>(hatch), static_cast<HGDIOBJ>(yellow), static_cast<HGDIOBJ>(font)})
        EXPECT_TRUE(DeleteObject(made));
}

// The picture's frame: 192 x 96 pixels of the 96 dpi screen, in 0.01 mm.
constexpr RECT kFrame{0, 0, 5080, 2540};

HENHMETAFILE RecordPicture()
{
    HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, &kFrame, u"test picture");
    EXPECT_NE(recorder, nullptr);
    DrawPicture(recorder, 1, POINT{0, 0});
    HENHMETAFILE recorded = CloseEnhMetaFile(recorder);
    EXPECT_NE(recorded, nullptr);
    return recorded;
}

TEST_F(MetafileTest, PlayedPictureMatchesThePictureDrawnDirectly)
{
    struct Case {
        const char* name;
        int scale;
        POINT origin;
    };
    const Case cases[] = {
        {"same size at the corner", 1, {0, 0}},
        {"same size moved", 1, {37, 21}},
        {"twice the size", 2, {5, 9}},
    };
    HENHMETAFILE recorded = RecordPicture();
    for (const Case& c : cases) {
        auto direct = MakePixelSurface(420, 220, RGB(255, 255, 255));
        auto played = MakePixelSurface(420, 220, RGB(255, 255, 255));
        HDC directDc = CreateSurfaceDC(direct, POINT{0, 0}, RECT{0, 0, 420, 220});
        HDC playedDc = CreateSurfaceDC(played, POINT{0, 0}, RECT{0, 0, 420, 220});
        DrawPicture(directDc, c.scale, c.origin);
        const RECT into{c.origin.x, c.origin.y, c.origin.x + 192 * c.scale, c.origin.y + 96 * c.scale};
        ASSERT_TRUE(PlayEnhMetaFile(playedDc, recorded, &into)) << c.name;
        const std::vector<uint32_t> want = SurfacePixels(*direct), got = SurfacePixels(*played);
        size_t differing = 0, first = want.size();
        for (size_t i = 0; i < want.size(); ++i)
            if (want[i] != got[i]) {
                ++differing;
                first = std::min(first, i);
            }
        EXPECT_EQ(differing, 0u) << c.name << ": first at " << first % 420 << "," << first / 420;
        // The picture was drawn at all (the comparison would pass for two blank surfaces).
        EXPECT_NE(want[(c.origin.y + 25 * c.scale) * 420 + c.origin.x + 35 * c.scale], 0xFFFFFFu) << c.name;
        DeleteDC(directDc);
        DeleteDC(playedDc);
    }
    EXPECT_TRUE(DeleteEnhMetaFile(recorded));
}

TEST_F(MetafileTest, PlayingLeavesTheTargetsSettings)
{
    HENHMETAFILE recorded = RecordPicture();
    auto surface = MakePixelSurface(200, 100, RGB(255, 255, 255));
    HDC dc = CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 200, 100});
    HPEN pen = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SetTextColor(dc, RGB(7, 8, 9));
    SetBkMode(dc, OPAQUE);
    const RECT into{0, 0, 192, 96};
    ASSERT_TRUE(PlayEnhMetaFile(dc, recorded, &into));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetTextColor(dc), RGB(7, 8, 9));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(pen)) << "the played calls left no selection of it behind";
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteEnhMetaFile(recorded));
}

TEST_F(MetafileTest, HandlesAnswerAsWindows)
{
    auto surface = MakePixelSurface(10, 10, RGB(255, 255, 255));
    HDC dc = CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 10, 10});
    const RECT into{0, 0, 10, 10};
    EXPECT_EQ(CloseEnhMetaFile(dc), nullptr) << "not a recording context";
    HENHMETAFILE recorded = RecordPicture();
    EXPECT_TRUE(DeleteEnhMetaFile(recorded));
    EXPECT_FALSE(PlayEnhMetaFile(dc, recorded, &into));
    EXPECT_FALSE(DeleteEnhMetaFile(recorded));
    // Without a frame the drawing's own bounds are mapped onto the rectangle.
    HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    PatBlt(recorder, 100, 200, 50, 50, BLACKNESS);
    HENHMETAFILE square = CloseEnhMetaFile(recorder);
    ASSERT_TRUE(PlayEnhMetaFile(dc, square, &into));
    const std::vector<uint32_t> pixels = SurfacePixels(*surface);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), 100) << "the square fills the whole target";
    EXPECT_TRUE(DeleteEnhMetaFile(square));
    DeleteDC(dc);
}

}  // namespace
