// The preview control's picture: the paper view (or the quality view on the Quality pages), or,
// when the sheet shows the printer view, the device library's printer picture over a canvas at
// least 600 pixels wide, moved by the control's scroll positions.
#include <algorithm>

#include "dib_palette.h"
#include "preview/preview_pane.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "ui/ui_common.h"

namespace {

constexpr int kDrawPrinterViewSlot = 0;  // QELMAR_D's "DrawPrinterView"
using DrawPrinterViewFunction = void (*)(HDC, RECT*, PrinterViewRequest*);

bool IsPrinterSheetPage(int pageKey) { return pageKey == 156 || pageKey == 157; }

struct QualityPicture {
    int colorMatch, picture, mask;
};
constexpr QualityPicture kQualityPictures[] = {
    {2, 389, 390}, {3, 393, 394}, {4, 383, 384}, {5, 401, 402},
    {6, 375, 376}, {7, 371, 372}, {8, 379, 380}, {9, 1084, 1085},
};
constexpr QualityPicture kDefaultQualityPicture{0, 371, 372};

// A bitmap resource of QELMAR_R as its packed DIB: the header with its colour table, then the bits.
struct PackedDib {
    const BITMAPINFO* info = nullptr;
    const void* bits = nullptr;
    int width = 0, height = 0;
};

bool LoadPackedDib(int id, PackedDib& out)
{
    HMODULE images = GetImgResInst();
    HRSRC found = images ? FindResourceW(images, MAKEINTRESOURCEW(id), RT_BITMAP) : nullptr;
    const DWORD size = found ? SizeofResource(images, found) : 0;
    const auto* bytes = found ? static_cast<const BYTE*>(LockResource(LoadResource(images, found))) : nullptr;
    if (!bytes || size < sizeof(BITMAPINFOHEADER)) return false;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > size || header->biBitCount == 0 ||
        header->biBitCount > 32 || header->biWidth <= 0 || header->biHeight == 0)
        return false;
    const DWORD colours =
        header->biClrUsed ? header->biClrUsed : (header->biBitCount <= 8 ? 1u << header->biBitCount : 0);
    const DWORD offset = header->biSize + colours * sizeof(RGBQUAD);
    const long long height = header->biHeight < 0 ? -static_cast<long long>(header->biHeight) : header->biHeight;
    const long long stride = (static_cast<long long>(header->biWidth) * header->biBitCount + 31) / 32 * 4;
    if (offset > size || stride * height > static_cast<long long>(size - offset)) return false;
    out.info = reinterpret_cast<const BITMAPINFO*>(bytes);
    out.bits = bytes + offset;
    out.width = header->biWidth;
    out.height = static_cast<int>(height);
    return true;
}

void DrawPrinterView(int pageKey, HWND page, HDC dc, const RECT* item, PageContext* context)
{
    const auto draw = reinterpret_cast<DrawPrinterViewFunction>(Mdl_DeviceSlot(kDrawPrinterViewSlot));
    if (!draw) return;
    PrinterViewRequest request{};
    // The scroll position moves the drawing from the origin in force (a control drawn into its
    // parent's picture has its own position there), which is put back afterwards.
    bool moved = false;
    POINT origin{};
    if (HWND control = Ui_GetPreviewControl(pageKey, page)) {
        SCROLLINFO horizontal{sizeof horizontal, SIF_POS, 0, 0, 0, 0, 0}, vertical = horizontal;
        GetScrollInfo(control, SB_HORZ, &horizontal);
        GetScrollInfo(control, SB_VERT, &vertical);
        moved = OffsetViewportOrgEx(dc, -horizontal.nPos, -vertical.nPos, &origin) != FALSE;
    }
    const RECT inner{item->left + 2, item->top + 2, item->right - 2, item->bottom - 2};
    Ui_BuildPrinterViewRequest(IsPrinterSheetPage(pageKey) ? 0 : 1, context, &request);
    RECT drawing{inner.left, inner.top, inner.left + std::max<LONG>(kPrinterCanvasWidth, inner.right - inner.left),
                 inner.bottom - inner.top < 0 ? inner.top : inner.bottom};
    draw(dc, &drawing, &request);
    if (moved) SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    Ui_DrawSunkenFrame(dc, item);
}

}  // namespace

void Ui_DrawPreview(int pageKey, HWND page, HDC dc, const RECT* item, PageContext* context, int flags)
{
    if (!dc || !item) return;
    const bool printerView =
        IsPrinterSheetPage(pageKey) || Ui_WorkAreaField<LONG>(context, sheet_context::kWorkAreaPrinterView);
    if (printerView) {
        DrawPrinterView(pageKey, page, dc, item, context);
        return;
    }
    const int fromSnapshot = flags == 0x10000 ? 1 : 0;
    if (pageKey == 105 || pageKey == 196) Ui_DrawQualityView(dc, item, context, fromSnapshot);
    else Ui_DrawPaperView(dc, item, context, fromSnapshot);
}

HPALETTE Ui_DrawQualityPicture(HDC dc, const OEMDEV* record, int x, int y)
{
    QualityPicture pair = kDefaultQualityPicture;
    for (const QualityPicture& row : kQualityPictures)
        if (record && row.colorMatch == record->nColorMatch) pair = row;
    PackedDib picture, mask;
    if (!LoadPackedDib(pair.picture, picture) || !LoadPackedDib(pair.mask, mask)) return nullptr;
    const int left = x - picture.width / 2, top = y - picture.height / 2;
    SetStretchBltMode(dc, COLORONCOLOR);
    // Each bitmap is drawn through a palette of its own colours, so that a display of 256
    // colours shows them; the picture's palette goes back to the caller for the final copy.
    const auto draw = [&](const PackedDib& dib, DWORD operation, bool keepPalette) {
        HPALETTE palette = Mdl_CreateDibPalette(dib.info);
        HPALETTE previous = palette ? SelectPalette(dc, palette, TRUE) : nullptr;
        if (palette) RealizePalette(dc);
        StretchDIBits(dc, left, top, dib.width, dib.height, 0, 0, dib.width, dib.height, dib.bits, dib.info,
                      DIB_RGB_COLORS, operation);
        if (!palette) return static_cast<HPALETTE>(nullptr);
        SelectPalette(dc, previous, TRUE);
        if (keepPalette) return palette;
        DeleteObject(palette);
        return static_cast<HPALETTE>(nullptr);
    };
    draw(mask, SRCAND, false);
    return draw(picture, SRCINVERT, true);
}

void Ui_DrawQualityView(HDC target, const RECT* item, const PageContext* context, int fromSnapshot)
{
    const OEMDEV* record = fromSnapshot ? Mdl_GetOEMDevViewCopy(context) : Mdl_GetOEMDev(context);
    const int w = item->right - item->left, h = item->bottom - item->top;
    HDC composed = CreateCompatibleDC(target);
    if (!composed) return;
    HBITMAP composedBits = CreateCompatibleBitmap(target, w, h);
    HGDIOBJ previous = SelectObject(composed, composedBits);
    HDC white = CreateCompatibleDC(target);
    HBITMAP whiteBits = CreateCompatibleBitmap(target, w, h);
    HGDIOBJ whitePrevious = SelectObject(white, whiteBits);
    HGDIOBJ brush = SelectObject(white, GetStockObject(WHITE_BRUSH));
    PatBlt(white, item->left, item->top, w, h, PATCOPY);
    SelectObject(white, brush);
    BitBlt(composed, 0, 0, w, h, white, 0, 0, SRCCOPY);
    SelectObject(white, whitePrevious);
    DeleteObject(whiteBits);
    DeleteDC(white);

    Ui_DrawSunkenFrame(composed, item);
    HPALETTE palette = Ui_DrawQualityPicture(composed, record, item->left + w / 2, item->top + h / 2);
    Ui_DrawSunkenFrame(composed, item);
    // The copy goes out through the picture's palette, in the foreground, which is put back after.
    HPALETTE before = palette ? SelectPalette(target, palette, FALSE) : nullptr;
    if (palette) RealizePalette(target);
    BitBlt(target, 0, 0, w, h, composed, 0, 0, SRCCOPY);
    SelectObject(composed, previous);
    DeleteObject(composedBits);
    DeleteDC(composed);
    if (!palette) return;
    SelectPalette(target, before, TRUE);
    RealizePalette(target);
    DeleteObject(palette);
}
