// The logos QELMAR_D paints for QELMAR_U: a small one on the document pages (image 500 over mask
// 501) and the product's logo on the Version page (502, with mask 503 when there is one). This
// library carries 502 alone, so the pages show no logo and the Version page copies 502 as it is.
#include "printer_picture.h"
#include "sibling.h"
#include "win/user32.h"
#include "win/user32_paint.h"
#include "first_use.h"

namespace {

constexpr int kLogoImage = 500;
constexpr int kLogoMask = 501;
constexpr int kProductLogo = 502;
constexpr int kProductLogoMask = 503;

// Controls of the document pages that place the logo.
constexpr int kLogoAnchorControl = 1074;
constexpr int kMovedControl = 1301;  // on the Quality page: pushed up against 1007
constexpr int kMovedControlFloor = 1007;
constexpr int kQualityPageKind = 6;

HBITMAP LoadOwnBitmap(int id) { return LoadBitmapW(Drv_ModuleInstance(), MAKEINTRESOURCEW(id)); }

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

// A control's rectangle in the page's client coordinates; false when the page has no such control.
bool ControlRect(HWND page, int id, RECT& rect)
{
    HWND control = GetDlgItem(page, id);
    if (!control || !GetWindowRect(control, &rect)) return false;
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
    return true;
}

void Blit(HDC dc, int x, int y, SIZE size, HBITMAP bitmap, DWORD rop)
{
    HDC source = CreateCompatibleDC(dc);
    if (!source) return;
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, rop);
    SelectObject(source, old);
    DeleteDC(source);
}

}  // namespace

BOOL Dev_DrawLogoImage(HDC dc, HWND page, int pageKind)
{
    HBITMAP image = LoadOwnBitmap(kLogoImage);
    HBITMAP mask = LoadOwnBitmap(kLogoMask);
    if (!image || !mask) {
        if (image) DeleteObject(image);
        if (mask) DeleteObject(mask);
        return FALSE;
    }
    if (pageKind == kQualityPageKind) {
        RECT moved, floor;
        if (ControlRect(page, kMovedControl, moved) && ControlRect(page, kMovedControlFloor, floor))
            MoveWindow(GetDlgItem(page, kMovedControl), moved.left, floor.top - (moved.bottom - moved.top),
                       moved.right - moved.left, moved.bottom - moved.top, FALSE);
    }
    RECT anchor;
    if (ControlRect(page, kLogoAnchorControl, anchor)) {
        const SIZE size = BitmapSize(image);
        const int x = anchor.right - size.cx;
        const int y = anchor.top - 8 - size.cy;
        Blit(dc, x, y, size, mask, SRCPAINT);
        Blit(dc, x, y, size, image, SRCAND);
    }
    const BOOL freedImage = DeleteObject(image);
    const BOOL freedMask = DeleteObject(mask);
    return freedImage && freedMask;
}

BOOL Dev_DrawLogoVersionTab(HDC dc, int centreX, int centreY)
{
    HBITMAP logo = LoadOwnBitmap(kProductLogo);
    HBITMAP mask = LoadOwnBitmap(kProductLogoMask);
    BOOL freed = TRUE;
    if (logo) {
        const SIZE size = BitmapSize(logo);
        const int x = centreX - size.cx / 2;
        const int y = centreY - size.cy / 2;
        if (mask) {
            Blit(dc, x, y, size, mask, SRCPAINT);
            Blit(dc, x, y, size, logo, SRCAND);
        } else {
            Blit(dc, x, y, size, logo, SRCCOPY);
        }
        freed = DeleteObject(logo);
    }
    if (mask) freed = DeleteObject(mask) && freed;
    return freed;
}

DLLEXPORT BOOL DrawLogoImage(HDC dc, HWND page, RECT* /*clientArea*/, int pageKind)
{
    Ddd_EnsureDialogTables();
    return Dev_DrawLogoImage(dc, page, pageKind);
}

DLLEXPORT BOOL DrawLogoVersionTab(HDC dc, HWND /*window*/, int centreX, int centreY)
{
    Ddd_EnsureDialogTables();
    return Dev_DrawLogoVersionTab(dc, centreX, centreY);
}
