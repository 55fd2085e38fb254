// The pictures of the paper view and the facts its layers derive from the settings.
#include <cstdint>

#include "model/model_record.h"
#include "oemdev_values.h"
#include "preview/paper_draw.h"
#include "proc/proc_state.h"
#include "ui/ui_common.h"
#include "win/user32_paint.h"

// Loads numbered bitmaps from the image resources, paints them, and derives from a record the
// facts by which the layers choose them. A PreviewPicture owns its bitmap from construction to
// destruction; a failed load leaves it without one, and drawing then does nothing. Ui_GetSheetFlag
// builds on Ui_GetPaperFacts, so the layers agree on what counts as poster, booklet or nup.
PreviewPicture::PreviewPicture(int id)
{
    HINSTANCE resources = GetImgResInst();
    if (!resources || id <= 0 || id > 0xFFFF) return;
    bitmap_ = LoadBitmapW(resources, MAKEINTRESOURCEW(static_cast<WORD>(id)));
    if (bitmap_) size_ = Ui_GetBitmapSize(bitmap_);
}

PreviewPicture::~PreviewPicture()
{
    if (bitmap_) DeleteObject(bitmap_);
}

void PreviewPicture::Draw(HDC dc, int x, int y, int width, int height, DWORD rop) const
{
    if (!bitmap_) return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ previous = SelectObject(memory, bitmap_);
    BitBlt(dc, x, y, width, height, memory, 0, 0, rop);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

// The order matters: the mask first blacks out the shape, then the XOR puts the picture's colours
// into the black. Where the mask is white and the picture black, the background survives.
void MaskedPicture::Draw(HDC dc, int x, int y) const
{
    if (!ok()) return;
    mask_.Draw(dc, x, y, SRCAND);
    picture_.Draw(dc, x, y, SRCINVERT);
}

void Ui_DrawMaskedAt(HDC dc, int pictureId, int x, int y)
{
    const MaskedPicture pair(pictureId);
    pair.Draw(dc, x, y);
}

PaperFacts Ui_GetPaperFacts(const OEMDEV* record)
{
    PaperFacts facts;
    if (!record) return facts;
    facts.poster = IsPosterLayout(*record);
    // A poster also uses nNup, so it is reported as nup 0 here.
    facts.nup = record->bNup && !facts.poster ? record->nNup : 0;
    facts.booklet = IsBookletPrintType(record->nDuplex);
    facts.driverBooklet = facts.booklet && Ui_Model() && Ui_Model()->BookletPrint == 1;
    facts.layoutTurn = record->bLayout && record->nLayoutMode <= 5;
    return facts;
}

int Ui_GetSheetFlag(const OEMDEV* record)
{
    if (!record) return 0;
    const PaperFacts facts = Ui_GetPaperFacts(record);
    const bool turning = facts.nup == 1 || facts.nup == 3;
    const bool portrait = Is(record->nOrientation, PageOrientation::Portrait);
    const bool landscape = Is(record->nOrientation, PageOrientation::Landscape);
    if (facts.booklet) return portrait != turning;
    if (facts.poster) return landscape;
    // Each != is an exclusive or, so two turns cancel out: portrait with nup 1 gives 1, and with a
    // layout turn as well 0 again.
    return (landscape != turning) != facts.layoutTurn;
}

bool Ui_IsLayoutSplit(const OEMDEV* record, int a)
{
    if (!record || !record->bLayout) return false;
    const BYTE mode = record->nLayoutMode;
    return mode < 2 || ((mode == 2 || mode == 3) && a == 1) || ((mode == 4 || mode == 5) && a == 0);
}

int Ui_MulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0) return -1;
    const int64_t product = static_cast<int64_t>(value) * numerator;
    // Adding half the divisor to the magnitude rounds halves away from zero: -5 * 1 / 2 gives -3.
    // The 64-bit product cannot overflow.
    const int64_t half = (denominator < 0 ? -static_cast<int64_t>(denominator) : denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t magnitude = ((product < 0 ? -product : product) + half) /
                              (denominator < 0 ? -static_cast<int64_t>(denominator) : denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}
