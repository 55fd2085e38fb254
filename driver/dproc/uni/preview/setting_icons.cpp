// The settings icon panel (control 1123): a 5 x 3 grid of 39 x 34 pictures of QELMAR_R, each
// with its mask, composed in a memory bitmap and copied once; each cell's tooltip names the hints
// of its feature's current setting.
#include <algorithm>

#include "cst/cst_display.h"
#include "preview/preview.h"
#include "preview/setting_icons.h"
#include "win/user32_paint.h"
#include "ui/ui_common.h"

namespace {

constexpr int kColumns = 5, kRows = 3;

// The icon fills the cell scaled down (proportions kept, centred) when it is larger than the cell;
// otherwise it keeps its size at the cell's top-left corner. `cell` becomes the drawn area.
void DrawIconInCell(HDC dc, RECT* cell, HBITMAP picture, HBITMAP mask)
{
    const SIZE size = Ui_GetBitmapSize(picture);
    if (size.cx <= 0 || size.cy <= 0) return;
    const int cellWidth = cell->right - cell->left, cellHeight = cell->bottom - cell->top;
    int width = size.cx, height = size.cy, x = cell->left, y = cell->top;
    if (size.cx > cellWidth || size.cy > cellHeight) {
        const double scale =
            std::min(static_cast<double>(cellHeight) / size.cy, static_cast<double>(cellWidth) / size.cx);
        width = static_cast<int>(size.cx * scale);
        height = static_cast<int>(size.cy * scale);
        x = cell->left + cellWidth / 2 - width / 2;
        y = cell->top + cellHeight / 2 - height / 2;
    }
    *cell = RECT{x, y, x + width, y + height};
    HDC source = CreateCompatibleDC(dc);
    if (!source) return;
    HGDIOBJ previous = SelectObject(source, mask);
    const SIZE maskSize = Ui_GetBitmapSize(mask);
    if (maskSize.cx > 0) StretchBlt(dc, x, y, width, height, source, 0, 0, maskSize.cx, maskSize.cy, SRCAND);
    SelectObject(source, picture);
    StretchBlt(dc, x, y, width, height, source, 0, 0, size.cx, size.cy, SRCINVERT);
    SelectObject(source, previous);
    DeleteDC(source);
}

// Draws the cell's pictures bottom first and answers the area the last one was drawn in (the
// cell itself when none could be drawn).
RECT DrawCell(HDC dc, const RECT& cell, const IconCell& content)
{
    HINSTANCE images = GetImgResInst();
    RECT drawn = cell;
    for (const IconLayer& layer : content.layers) {
        HBITMAP picture = images ? LoadBitmapW(images, MAKEINTRESOURCEW(layer.picture)) : nullptr;
        HBITMAP mask = images ? LoadBitmapW(images, MAKEINTRESOURCEW(layer.mask)) : nullptr;
        if (picture && mask) {
            drawn = cell;
            DrawIconInCell(dc, &drawn, picture, mask);
        }
        if (picture) DeleteObject(picture);
        if (mask) DeleteObject(mask);
    }
    return drawn;
}

}  // namespace

void Ui_DrawSettingIcons(HDC target, const RECT* item, HWND page, HWND tooltip)
{
    if (!target || !item) return;
    const PageContext* context = Mdl_GetPageContext(page);
    const RECT r = *item;
    const int width = std::abs(r.right - r.left), height = std::abs(r.bottom - r.top);
    HDC composed = CreateCompatibleDC(target);
    if (!composed) return;
    HBITMAP bitmap = CreateCompatibleBitmap(target, std::max(width, 1), std::max(height, 1));
    HGDIOBJ previous = SelectObject(composed, bitmap);
    FillRect(composed, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    const int x0 = r.left + 3, y0 = r.top + 3;
    const int cellWidth = (r.right - r.left - 6) / kColumns, cellHeight = (r.bottom - r.top - 6) / kRows;
    for (const IconCell& content : Ui_SettingIconCells(context)) {
        const RECT cell{x0 + content.column * cellWidth, y0 + content.row * cellHeight,
                        x0 + (content.column + 1) * cellWidth, y0 + (content.row + 1) * cellHeight};
        const RECT drawn = DrawCell(composed, cell, content);
        const RECT& area = content.tipOverIcon ? drawn : cell;
        Cst_AddPreviewTooltip(page, tooltip, &area, content.hints.data(), static_cast<int>(content.hints.size()));
    }

    Ui_DrawSunkenFrame(composed, &r);
    BitBlt(target, 0, 0, width, height, composed, 0, 0, SRCCOPY);
    SelectObject(composed, previous);
    DeleteObject(bitmap);
    DeleteDC(composed);
}
