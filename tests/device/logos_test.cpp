// The logos: QELMAR_D carries the product's logo 502 alone, so the document pages get no logo and
// the Version page a plain copy of 502; with a module that has the page logo and the masks (the
// pictures of QELMAR_R under those ids stand in for them) the full placement runs.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "gdi32/surface_dc.h"
#include "printer_picture.h"
#include "sibling.h"
#include "win/kernel32.h"
#include "win/user32.h"
#include "win/user32_paint.h"

namespace {

class LogoTest : public device_testing::DeviceLibraryTest {
protected:
    void SetUp() override
    {
        DeviceLibraryTest::SetUp();
        surface = platform::gdi::MakePixelSurface(400, 300, RGB(255, 255, 255));
        dc = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 400, 300});
        page = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 100, 100, 400, 300, nullptr, nullptr, nullptr, nullptr);
        Child(1074, 250, 200, 100, 20);
        Child(1301, 20, 40, 120, 30);
        Child(1007, 20, 150, 120, 30);
    }
    void TearDown() override
    {
        DestroyWindow(page);
        DeleteDC(dc);
        DeviceLibraryTest::TearDown();
    }
    void Child(int id, int x, int y, int width, int height)
    {
        CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, x, y, width, height, page,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    }
    RECT PlaceOf(int id)
    {
        RECT rect;
        GetWindowRect(GetDlgItem(page, id), &rect);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    std::shared_ptr<platform::gdi::PixelSurface> surface;
    HDC dc = nullptr;
    HWND page = nullptr;
};

TEST_F(LogoTest, TheLibraryDrawsNoPageLogoAndCopiesItsProductLogo)
{
    auto pageLogo = GetProcAddressAs<BOOL (*)(HDC, HWND, RECT*, int)>(device, "DrawLogoImage");
    auto versionLogo = GetProcAddressAs<BOOL (*)(HDC, HWND, int, int)>(device, "DrawLogoVersionTab");
    ASSERT_NE(pageLogo, nullptr);
    ASSERT_NE(versionLogo, nullptr);

    RECT client{0, 0, 400, 300};
    const RECT before = PlaceOf(1301);
    pageLogo(dc, page, &client, 6);
    EXPECT_TRUE(platform::gdi::TakeDrawingLog(*surface).empty());
    const RECT after = PlaceOf(1301);
    EXPECT_EQ(after.top, before.top) << "nothing moves when there is no logo";

    versionLogo(dc, page, 200, 150);
    HBITMAP logo = LoadBitmapW(device, MAKEINTRESOURCEW(502));
    ASSERT_NE(logo, nullptr);
    BITMAP info{};
    GetObjectW(logo, sizeof info, &info);
    DeleteObject(logo);
    const std::string expected = "BitBlt " + std::to_string(200 - info.bmWidth / 2) + " " +
                                 std::to_string(150 - info.bmHeight / 2) + " " + std::to_string(info.bmWidth) + " " +
                                 std::to_string(info.bmHeight) + " 0 0 SRCCOPY" + device_testing::LoggedBitmap(502);
    EXPECT_EQ(platform::gdi::TakeDrawingLog(*surface), std::vector<std::string>{expected});
    // The word-mark is on the page: some of its pixels are not white.
    int ink = 0;
    for (int y = 150 - info.bmHeight / 2; y < 150 + info.bmHeight / 2; ++y)
        for (int x = 200 - info.bmWidth / 2; x < 200 + info.bmWidth / 2; ++x)
            ink += platform::gdi::SurfacePixel(*surface, x, y) != RGB(255, 255, 255);
    EXPECT_GT(ink, 100);
}

TEST_F(LogoTest, WithImageAndMasksTheLogosAreDrawnMaskedAndPlaced)
{
    HMODULE images = LoadDriverLibrary(u"QELMAR_R.DLL");
    ASSERT_NE(images, nullptr);
    Drv_SetModuleInstance(images);
    HBITMAP image = LoadBitmapW(images, MAKEINTRESOURCEW(500));
    ASSERT_NE(image, nullptr);
    BITMAP info{};
    GetObjectW(image, sizeof info, &info);
    DeleteObject(image);

    // Quality page: 1301 keeps its size and left edge, its bottom on the top of 1007.
    Dev_DrawLogoImage(dc, page, 6);
    const RECT moved = PlaceOf(1301);
    EXPECT_EQ(moved.left, 20);
    EXPECT_EQ(moved.bottom, 150);
    EXPECT_EQ(moved.bottom - moved.top, 30);
    // The logo's right edge on 1074's right edge, its bottom 8 pixels above 1074.
    const std::string place = std::to_string(350 - info.bmWidth) + " " + std::to_string(200 - 8 - info.bmHeight) + " " +
                              std::to_string(info.bmWidth) + " " + std::to_string(info.bmHeight) + " 0 0 ";
    EXPECT_EQ(platform::gdi::TakeDrawingLog(*surface),
              (std::vector<std::string>{"BitBlt " + place + "SRCPAINT" + device_testing::LoggedBitmap(501),
                                        "BitBlt " + place + "SRCAND" + device_testing::LoggedBitmap(500)}));

    // Another page kind moves nothing.
    MoveWindow(GetDlgItem(page, 1301), 20, 40, 120, 30, FALSE);
    Dev_DrawLogoImage(dc, page, 2);
    EXPECT_EQ(PlaceOf(1301).top, 40);
    platform::gdi::TakeDrawingLog(*surface);

    // The Version page's logo over its mask.
    Dev_DrawLogoVersionTab(dc, 100, 100);
    const std::vector<std::string> version = device_testing::LayersOf(platform::gdi::TakeDrawingLog(*surface));
    EXPECT_EQ(version, (std::vector<std::string>{"503 SRCPAINT", "502 SRCAND"}));
}

}  // namespace
