// The paper view: the sheet with its layout, marks, stamps and label, composed from the pictures
// of QELMAR_R in a memory bitmap and copied to the pane in one step so that the many layers do not
// flicker. Drawing never changes the settings: the record is restored after every paint.
#include <cstdlib>
#include <cstring>

#include "preview/paper_draw.h"
#include "preview/preview.h"
#include "preview/preview_overrides.h"
#include "win/user32_paint.h"

namespace {

RECT Inner(const RECT& item) { return RECT{item.left + 2, item.top + 2, item.right - 2, item.bottom - 2}; }

// The label's font: the default interface font at 9 points, bold.
LOGFONTW LabelFont(HDC target)
{
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfHeight = -Ui_MulDiv(9, GetDeviceCaps(target, LOGPIXELSY), 72);
    font.lfWeight = 700;
    return font;
}

}  // namespace

void Ui_ComposePaperView(HDC dc, const RECT* item, PageContext* context, OEMDEV* record, int fromSnapshot,
                         const LOGFONTW* labelFont)
{
    const RECT inner = Inner(*item);
    Ui_DrawPaperBackground(dc, &inner, record);
    SetStretchBltMode(dc, COLORONCOLOR);
    RECT pageArea, sheet, frame;
    int a = 0;
    Ui_DrawSheetPicture(dc, &inner, record, &pageArea, &a, &sheet);
    Ui_DrawPageContent(dc, &pageArea, context, a, fromSnapshot);
    Ui_DrawOverlayMark(dc, &pageArea, record, a);
    Ui_DrawPageFrame(dc, &pageArea, record, a, &frame);
    Ui_DrawPageNumbers(dc, &frame, record, a);
    Ui_DrawWatermarkText(dc, &frame, record, a);
    Ui_DrawBookletHalf(dc, &inner, &sheet, record, a);
    Ui_DrawBindingEdge(dc, &pageArea, record, a);
    Ui_DrawPunchMarks(dc, &pageArea, record, a);
    Ui_DrawStapleMarks(dc, &pageArea, record, a);
    Ui_DrawDuplexEdge(dc, &pageArea, record, a);
    Ui_DrawBookletFinishIcon(dc, &sheet, record, a);
    Ui_DrawPaperLabel(dc, &inner, context, labelFont, fromSnapshot);
    Ui_DrawSunkenFrame(dc, item);
}

void Ui_DrawPaperView(HDC target, const RECT* item, PageContext* context, int fromSnapshot)
{
    OEMDEV* record = Ui_PaperViewRecord(context, fromSnapshot);
    if (!target || !item || !record) return;
    // The layers read the record with the old values of a change being tested; the record is put
    // back whole afterwards (the punch layer may also move nPunchNum).
    OEMDEV saved;
    std::memcpy(&saved, record, sizeof saved);
    if (Mdl_GetPageWorkArea(context)) Ui_ApplyPaperViewOverrides(context, record);
    const int width = std::abs(item->right - item->left), height = std::abs(item->bottom - item->top);
    HDC memory = CreateCompatibleDC(target);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(target, width, height) : nullptr;
    if (memory && bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        const LOGFONTW font = LabelFont(target);
        Ui_ComposePaperView(memory, item, context, record, fromSnapshot, &font);
        BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    std::memcpy(record, &saved, sizeof saved);
}

void Ui_DrawPaperPreview(const OEMDEV* settings, HDC dc, const RECT* item, PageContext* context, int full)
{
    if (!settings || !dc || !item) return;
    // The layers take a record they may adjust for one paint (the punch layer): work on a copy.
    OEMDEV record;
    std::memcpy(&record, settings, sizeof record);
    SetStretchBltMode(dc, COLORONCOLOR);
    RECT pageArea, sheet, frame{0, 0, 0, 0};
    int a = 0;
    Ui_DrawSheetPicture(dc, item, &record, &pageArea, &a, &sheet);
    if (full) {
        Ui_DrawPageContent(dc, &pageArea, context, a, 0);
        Ui_DrawPageFrame(dc, &pageArea, &record, a, &frame);
        Ui_DrawBindingEdge(dc, &pageArea, &record, a);
    }
    Ui_DrawPunchMarks(dc, &pageArea, &record, a);
    Ui_DrawStapleMarks(dc, &pageArea, &record, a);
    if (full) {
        Ui_DrawOverlayMark(dc, &pageArea, &record, a);
        Ui_DrawWatermarkText(dc, &frame, &record, a);
        Ui_DrawDuplexEdge(dc, &pageArea, &record, a);
        Ui_DrawSunkenFrame(dc, item);
    }
}
