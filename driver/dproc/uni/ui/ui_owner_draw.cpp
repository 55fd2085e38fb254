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
