// Owner-drawn list and combo-box items with a picture from a vertical strip of QELMAR_R (pictures
// one under the other) and a text beside it. A mask is drawn with AND and its image with XOR over
// it, so the picture keeps the item's background where the mask is white.
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

HBITMAP LoadStrip(int id)
{
    HMODULE resources = Ui_ResourceLibrary();
    return resources && id ? LoadBitmapW(resources, MAKEINTRESOURCEW(static_cast<WORD>(id))) : nullptr;
}

int HorizontalBaseUnit() { return LOWORD(GetDialogBaseUnits()); }

// Copies a part of `bitmap` into the item's context at `to` with `rop`; black text and white
// background while it draws, so that monochrome masks map to black and white.
void DrawPart(HDC dc, HBITMAP bitmap, const RECT& from, const RECT& to, DWORD rop)
{
    HDC source = CreateCompatibleDC(dc);
    if (!source) return;
    HGDIOBJ previous = SelectObject(source, bitmap);
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF background = SetBkColor(dc, RGB(255, 255, 255));
    StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, source, from.left, from.top,
               from.right - from.left, from.bottom - from.top, rop);
    SetTextColor(dc, text);
    SetBkColor(dc, background);
    SelectObject(source, previous);
    DeleteDC(source);
}

// The item's text, transparent, in the colour of the item's state, at `x` and centred vertically
// by the font's height, cut with "..." at the item's right edge. The text colour stays set; the background mode is restored.
void DrawItemText(const DRAWITEMSTRUCT* item, int x, LPCWSTR text)
{
    if (!text) return;
    HDC dc = item->hDC;
    const int colour = (item->itemState & ODS_SELECTED)   ? COLOR_HIGHLIGHTTEXT
                       : (item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                          : COLOR_WINDOWTEXT;
    SetTextColor(dc, GetSysColor(colour));
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const RECT& box = item->rcItem;
    const int y = box.top + (box.bottom - box.top - metrics.tmHeight) / 2;
    // Within the item: a text too long for it (the edit part of a narrow combo) ends in "..."
    // before the combo's arrow.
    RECT room{x, y, box.right, y + metrics.tmHeight};
    if (room.right > room.left)
        DrawTextW(dc, text, static_cast<int>(wstr::Length(text)), &room,
                  DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetBkMode(dc, previousMode);
}

// Picture `index` of a strip pair (`size` high, `width` wide in the strip) into `to`.
void DrawStripPicture(HDC dc, HBITMAP image, HBITMAP mask, int index, int size, int width, const RECT& to)
{
    const RECT from{0, index * size, width, index * size + size};
    if (mask) DrawPart(dc, mask, from, to, SRCAND);
    DrawPart(dc, image, from, to, mask ? SRCINVERT : SRCAND);
}

}  // namespace

void Mdl_DrawStripBitmapItem(const DRAWITEMSTRUCT* item, int imageId, int maskId, int index, LPCWSTR text, int size,
                             int width)
{
    if (!item || size <= 0 || width < 0 || index < 0) return;
    const RECT& box = item->rcItem;
    const int unit = HorizontalBaseUnit();
    HBITMAP image = LoadStrip(imageId);
    HBITMAP mask = LoadStrip(maskId);
    if (image) {
        const int left = box.left + unit / 2;
        const int top = box.top + (box.bottom - box.top - size) / 2;
        DrawStripPicture(item->hDC, image, mask, index, size, width, RECT{left, top, left + size, top + size});
    }
    if (image) DeleteObject(image);
    if (mask) DeleteObject(mask);
    DrawItemText(item, box.left + unit + width, text);
}

void Mdl_DrawStripBitmapOverlayItem(const DRAWITEMSTRUCT* item, int imageId, int maskId, int index, LPCWSTR text,
                                    int overlayImageId, int overlayMaskId)
{
    if (!item || index < 0) return;
    constexpr int kSide = 32;
    const RECT& box = item->rcItem;
    const int unit = HorizontalBaseUnit();
    const int left = box.left + unit / 2;
    const int top = box.top + (box.bottom - box.top - kSide) / 2;
    const RECT to{left, top, left + kSide, top + kSide};
    HBITMAP image = LoadStrip(imageId);
    HBITMAP mask = LoadStrip(maskId);
    if (image && mask) {
        DrawStripPicture(item->hDC, image, mask, index, kSide, kSide, to);
        HBITMAP overlayImage = LoadStrip(overlayImageId);
        HBITMAP overlayMask = LoadStrip(overlayMaskId);
        if (overlayImage && overlayMask) DrawStripPicture(item->hDC, overlayImage, overlayMask, 0, kSide, kSide, to);
        if (overlayImage) DeleteObject(overlayImage);
        if (overlayMask) DeleteObject(overlayMask);
    }
    if (image) DeleteObject(image);
    if (mask) DeleteObject(mask);
    DrawItemText(item, box.left + unit + kSide, text);
}
