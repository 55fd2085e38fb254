// Pictures from modules: the hint bulb of QELMAR_R drawn as the hint area draws it (mask with
// SRCAND, picture with SRCINVERT), icons and cursors chosen by size, and crafted resources whose
// counts or sizes run past their bytes refused with ERROR_INVALID_DATA.
#include <gtest/gtest.h>

#include "gdi32/surface_dc.h"
#include "sandbox_fixture.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/user32_paint.h"

namespace {

class ResourceImagesTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        platform::MountDirectory(u"C:\\Fixtures", QELMAR_TESTLIB_DIR);
        images = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_R.DLL").c_str());
        fixture = LoadLibraryW(u"C:\\Fixtures\\TESTLIB_IMG.DLL");
        ASSERT_NE(images, nullptr) << GetLastError();
        ASSERT_NE(fixture, nullptr) << GetLastError();
    }
    void TearDown() override
    {
        if (images) FreeLibrary(images);
        if (fixture) FreeLibrary(fixture);
        SandboxTest::TearDown();
    }
    HMODULE images = nullptr;
    HMODULE fixture = nullptr;
};

BITMAP Describe(HBITMAP bitmap)
{
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    return info;
}

TEST_F(ResourceImagesTest, HintBulbShowsThroughItsMaskOverTheDialogFace)
{
    HBITMAP image = LoadBitmapW(images, MAKEINTRESOURCEW(410));
    HBITMAP mask = LoadBitmapW(images, MAKEINTRESOURCEW(411));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(Describe(image).bmBitsPixel, 32);
    EXPECT_EQ(Describe(mask).bmBitsPixel, 1);
    EXPECT_EQ(Describe(mask).bmWidth, 32);

    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    auto surface = platform::gdi::MakePixelSurface(40, 40, face);
    HDC window = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 40, 40});
    HDC memory = CreateCompatibleDC(window);
    HGDIOBJ old = SelectObject(memory, mask);
    BitBlt(window, 4, 4, 32, 32, memory, 0, 0, SRCAND);
    std::vector<COLORREF> maskPixels, imagePixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) maskPixels.push_back(GetPixel(memory, x, y));
    SelectObject(memory, image);
    BitBlt(window, 4, 4, 32, 32, memory, 0, 0, SRCINVERT);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) imagePixels.push_back(GetPixel(memory, x, y));

    int shown = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const size_t i = static_cast<size_t>(y * 32 + x);
            const COLORREF drawn = GetPixel(window, x + 4, y + 4);
            if (maskPixels[i] == RGB(255, 255, 255)) {
                EXPECT_EQ(drawn, face) << "background at " << x << "," << y;
            } else {
                EXPECT_EQ(drawn, imagePixels[i]) << "picture at " << x << "," << y;
                ++shown;
            }
        }
    EXPECT_GT(shown, 100) << "the bulb covers part of its square";
    // The log names the resource each copy came from.
    EXPECT_EQ(platform::gdi::TakeDrawingLog(*surface),
              (std::vector<std::string>{"BitBlt 4 4 32 32 0 0 SRCAND bitmap 411",
                                        "BitBlt 4 4 32 32 0 0 SRCINVERT bitmap 410"}));
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteDC(window);
    DeleteObject(image);
    DeleteObject(mask);
}

TEST_F(ResourceImagesTest, IconsAndCursorsComeInTheSizeAsked)
{
    struct Case {
        const char* what;
        UINT type;
        WORD id;
        int width, height;
        LONG expectedWidth;
        BOOL isIcon;
    };
    const Case cases[] = {
        {"bulb icon, default size", IMAGE_ICON, 145, 0, 0, 32, TRUE},
        {"document icon at 16", IMAGE_ICON, 135, 16, 16, 16, TRUE},
        {"document icon at 32", IMAGE_ICON, 135, 32, 32, 32, TRUE},
        {"chart icon nearest 100 wide", IMAGE_ICON, 140, 100, 60, 100, TRUE},
        {"hand cursor", IMAGE_CURSOR, 10032, 0, 0, 32, FALSE},
    };
    for (const Case& c : cases) {
        HANDLE loaded = LoadImageW(images, MAKEINTRESOURCEW(c.id), c.type, c.width, c.height, 0);
        ASSERT_NE(loaded, nullptr) << c.what << " error " << GetLastError();
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(static_cast<HICON>(loaded), &info)) << c.what;
        EXPECT_EQ(info.fIcon, c.isIcon) << c.what;
        EXPECT_EQ(Describe(info.hbmColor).bmWidth, c.expectedWidth) << c.what;
        EXPECT_EQ(Describe(info.hbmMask).bmBitsPixel, 1) << c.what;
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
        DestroyIcon(static_cast<HICON>(loaded));
    }
    // LoadIconW hands out one shared icon, which DestroyIcon leaves alone.
    HICON shared = LoadIconW(images, MAKEINTRESOURCEW(145));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(LoadIconW(images, MAKEINTRESOURCEW(145)), shared);
    DestroyIcon(shared);
    ICONINFO info{};
    EXPECT_TRUE(GetIconInfo(shared, &info));
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
}

TEST_F(ResourceImagesTest, IconMaskAndPictureCombineAsTheyAreStored)
{
    HICON icon = LoadIconW(fixture, MAKEINTRESOURCEW(10));
    ASSERT_NE(icon, nullptr) << GetLastError();
    auto surface = platform::gdi::MakePixelSurface(2, 2, RGB(240, 240, 240));
    HDC window = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 2, 2});
    ASSERT_TRUE(DrawIconEx(window, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    // Top row opaque black; bottom row transparent with a white picture: the background inverted.
    EXPECT_EQ(GetPixel(window, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(window, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(window, 0, 1), RGB(15, 15, 15));
    DeleteDC(window);

    HBITMAP bitmap = LoadBitmapW(fixture, MAKEINTRESOURCEW(1));
    ASSERT_NE(bitmap, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(memory, 1, 0), RGB(255, 255, 255));
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

TEST_F(ResourceImagesTest, RefusesPicturesThatRunPastTheirResource)
{
    struct Case {
        const char* what;
        UINT type;
        WORD id;
        DWORD error;
    };
    const Case cases[] = {
        {"bitmap rows missing", IMAGE_BITMAP, 2, ERROR_INVALID_DATA},
        {"bitmap header larger than the resource", IMAGE_BITMAP, 3, ERROR_INVALID_DATA},
        {"icon group counting more entries than it holds", IMAGE_ICON, 12, ERROR_INVALID_DATA},
        {"icon image without its mask", IMAGE_ICON, 13, ERROR_INVALID_DATA},
        {"missing bitmap", IMAGE_BITMAP, 99, ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadImageW(fixture, MAKEINTRESOURCEW(c.id), c.type, 0, 0, 0), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

}  // namespace
