// The owner-draw steps the pages share: the focus frame, the item background and bitmap sizes.
#include "ui/ui_common.h"

#include "win/gdi32.h"
#include "win/user32_paint.h"

void Ui_DrawItemFocus(const DRAWITEMSTRUCT* item)
{
    if (item) DrawFocusRect(item->hDC, &item->rcItem);
}

void Ui_FillItemBackground(const DRAWITEMSTRUCT* item)
{
    if (!item) return;
    const bool greyed = (item->itemState & ODS_DISABLED) && item->CtlType != ODT_LISTBOX;
    const int index = (item->itemState & ODS_SELECTED) ? (greyed ? COLOR_INACTIVECAPTION : COLOR_HIGHLIGHT)
                                                       : (greyed ? COLOR_BTNFACE : COLOR_WINDOW);
    HBRUSH brush = CreateSolidBrush(GetSysColor(index));
    FillRect(item->hDC, &item->rcItem, brush);
    DeleteObject(brush);
}

SIZE Ui_GetBitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || GetObjectW(bitmap, sizeof info, &info) != static_cast<int>(sizeof info)) return {0, 0};
    return {info.bmWidth, info.bmHeight};
}
