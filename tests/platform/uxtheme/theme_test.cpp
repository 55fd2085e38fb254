// The dialog texture call, reached as a dialog reaches it (UXTHEME.DLL loaded by name and the
// function bound): accepted, and the dialog looks as it did.
#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"
#include "win/uxtheme.h"

namespace {

using TextureProc = HRESULT (*)(HWND, DWORD);

class ThemeTest : public testing_support::SandboxTest {};

TEST_F(ThemeTest, TheTabTextureIsAcceptedAndChangesNothing)
{
    HMODULE module = LoadLibraryW(u"uxtheme.dll");
    ASSERT_NE(module, nullptr);
    auto texture = GetProcAddressAs<TextureProc>(module, "EnableThemeDialogTexture");
    ASSERT_NE(texture, nullptr);
    HWND page =
        CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    UpdateWindow(page);
    HDC dc = GetDC(page);
    const COLORREF before = GetPixel(dc, 30, 20);
    ReleaseDC(page, dc);
    EXPECT_EQ(texture(page, ETDT_ENABLETAB), S_OK);
    InvalidateRect(page, nullptr, TRUE);
    UpdateWindow(page);
    dc = GetDC(page);
    EXPECT_EQ(GetPixel(dc, 30, 20), before);
    EXPECT_EQ(before, GetSysColor(COLOR_3DFACE));
    ReleaseDC(page, dc);
    DestroyWindow(page);
    FreeLibrary(module);
}

}  // namespace
