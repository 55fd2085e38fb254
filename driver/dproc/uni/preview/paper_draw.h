// What the layers of the paper view share: the pictures of QELMAR_R loaded by id and drawn in
// their three ways, the facts every layer derives from the settings in the same way, and the
// layers themselves in the order the composer calls them.
#pragma once

#include "oemdev.h"
#include "proc/proc_context.h"
#include "win/gdi32.h"
#include "win/user32.h"

// ---- Pictures ----
// One bitmap of QELMAR_R, loaded for one layer and deleted with it. Empty (ok() false) when the
// resource or the library is missing.
class PreviewPicture {
public:
    explicit PreviewPicture(int id);
    ~PreviewPicture();
    PreviewPicture(const PreviewPicture&) = delete;
    PreviewPicture& operator=(const PreviewPicture&) = delete;
    bool ok() const { return bitmap_ != nullptr; }
    SIZE size() const { return size_; }
    // Copies the whole picture to (x, y) of `dc` with `rop`.
    void Draw(HDC dc, int x, int y, DWORD rop) const { Draw(dc, x, y, size_.cx, size_.cy, rop); }
    // Copies its top-left `width` x `height` pixels.
    void Draw(HDC dc, int x, int y, int width, int height, DWORD rop) const;

private:
    HBITMAP bitmap_ = nullptr;
    SIZE size_{0, 0};
};

// A picture and its monochrome mask: the mask with SRCAND, then the picture with SRCINVERT.
class MaskedPicture {
public:
    MaskedPicture(int pictureId, int maskId) : picture_(pictureId), mask_(maskId) {}
    explicit MaskedPicture(int pictureId) : MaskedPicture(pictureId, pictureId + 1) {}
    bool ok() const { return picture_.ok() && mask_.ok(); }
    SIZE size() const { return picture_.size(); }
    void Draw(HDC dc, int x, int y) const;

private:
    PreviewPicture picture_;
    PreviewPicture mask_;
};

// Draws the pair (mask = picture + 1) at (x, y); nothing when either is missing.
void Ui_DrawMaskedAt(HDC dc, int pictureId, int x, int y);

// ---- Facts every layer derives from the settings ----
struct PaperFacts {
    int nup = 0;  // N: 1 2-up .. 5 16-up; 0 for none and for posters
    bool poster = false;
    bool booklet = false;        // nDuplex 3 or 4
    bool driverBooklet = false;  // a booklet the driver imposes ("BookletPrint" "Driver")
    bool layoutTurn = false;     // L: a two-up layout of kind 0 to 5
};
PaperFacts Ui_GetPaperFacts(const OEMDEV* record);
// S: the layout divides the sheet into two halves.
bool Ui_IsLayoutSplit(const OEMDEV* record, int a);
// The sheet flag a (1 = the sheet is drawn landscape) as the sheet layer decides it.
int Ui_GetSheetFlag(const OEMDEV* record);

// value x numerator / denominator, rounded half away from zero; -1 for a zero denominator.
int Ui_MulDiv(int value, int numerator, int denominator);

// ---- The angle tables of the watermark layer (3,601 entries, tenths of a degree) ----
const SHORT* Ui_SineTable();
const SHORT* Ui_CosineTable();

// Draws every layer of the paper view, in order, straight onto `dc` from `record` (already
// patched with the held values); Ui_DrawPaperView runs it on its memory bitmap.
void Ui_ComposePaperView(HDC dc, const RECT* item, PageContext* context, OEMDEV* record, int fromSnapshot,
                         const LOGFONTW* labelFont);

// ---- Layers, in the composer's order ----
void Ui_DrawPaperBackground(HDC dc, const RECT* inner, const OEMDEV* record);
void Ui_DrawSheetPicture(HDC dc, const RECT* inner, const OEMDEV* record, RECT* pageArea, int* a, RECT* sheet);
void Ui_DrawPageContent(HDC dc, const RECT* pageArea, PageContext* context, int a, int fromSnapshot);
void Ui_DrawOverlayMark(HDC dc, const RECT* pageArea, const OEMDEV* record, int a);
void Ui_DrawPageFrame(HDC dc, const RECT* pageArea, const OEMDEV* record, int a, RECT* frame);
void Ui_DrawPageNumbers(HDC dc, const RECT* frame, const OEMDEV* record, int a);
void Ui_DrawWatermarkText(HDC dc, const RECT* frame, const OEMDEV* record, int a);
void Ui_DrawBookletHalf(HDC dc, const RECT* inner, const RECT* sheet, const OEMDEV* record, int a);
void Ui_DrawBindingEdge(HDC dc, const RECT* pageArea, const OEMDEV* record, int a);
void Ui_DrawPunchMarks(HDC dc, const RECT* pageArea, OEMDEV* record, int a);
void Ui_DrawStapleMarks(HDC dc, const RECT* pageArea, const OEMDEV* record, int a);
void Ui_DrawDuplexEdge(HDC dc, const RECT* pageArea, const OEMDEV* record, int a);
void Ui_DrawBookletFinishIcon(HDC dc, const RECT* sheet, const OEMDEV* record, int a);
void Ui_DrawPaperLabel(HDC dc, const RECT* inner, PageContext* context, const LOGFONTW* font, int fromSnapshot);

// The record a layer that takes the page context reads: the frozen view copy or the working one.
OEMDEV* Ui_PaperViewRecord(PageContext* context, int fromSnapshot);

// ---- Label helpers ----
// `value` / `divisor` as a decimal text without trailing zeros ("210.5", "11").
void Ui_FormatQuotient(int value, int divisor, WCHAR out[64]);
// The paper's name of `kind` (1 document name, 4 main name, 2 and 3 output names) into out[260];
// *unit: nonzero when the paper's size is shown in inches.
void Ui_GetPaperNameAndUnit(int paperId, PageContext* context, WCHAR out[260], int kind, BYTE* unit);
// Shortens `text` to at most `available` pixels, ending it with "...".
void Ui_FitTextWithEllipsis(HDC dc, WCHAR* text, int length, int fullWidth, int available);
