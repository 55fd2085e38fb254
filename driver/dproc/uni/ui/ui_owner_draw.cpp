// Bitmap sizes for the pages' owner drawing (the item background and focus frame are shared
// with the device library, in the common dialog helpers).
#include "ui/ui_common.h"

#include "win/gdi32.h"
#include "win/user32_paint.h"

SIZE Ui_GetBitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || GetObjectW(bitmap, sizeof info, &info) != static_cast<int>(sizeof info)) return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

void Ui_DrawSunkenFrame(HDC dc, const RECT* r)
{
    if (!dc || !r) return;
    HPEN shadow = CreatePen(PS_SOLID, 4, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ previous = SelectObject(dc, shadow);
    for (int pass = 0; pass < 2; ++pass) {
        MoveToEx(dc, r->right - pass, r->top, nullptr);
        LineTo(dc, r->left - pass, r->top);
        LineTo(dc, r->left - pass, r->bottom);
    }
    HPEN light = CreatePen(PS_SOLID, 4, GetSysColor(COLOR_3DLIGHT));
    SelectObject(dc, light);
    MoveToEx(dc, r->left, r->bottom, nullptr);
    LineTo(dc, r->right, r->bottom);
    LineTo(dc, r->right, r->top);
    SelectObject(dc, previous);
    DeleteObject(shadow);
    DeleteObject(light);
}
