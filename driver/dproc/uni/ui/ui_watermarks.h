// The sheet's watermark state that the pages and the watermark dialog share: the three watermark
// lists of the work area (display order, printer-wide, the user's own), the bookkeeping that keeps
// the current watermark of a settings record in step with them, the watermark preview's drawing
// state and the list of TrueType faces offered for the watermark font. Storing the lists is left
// to the watermark dialog; drawing the preview to the preview pane.
#pragma once

#include "oemdev.h"
#include "proc/proc_context.h"
#include "ui/ui_common.h"
#include "win/gdi32.h"

// ---- The sheet's watermark lists ----
struct SheetWatermarks {
    LONG orderCount = 0;
    WatermarkOrderEntry* order = nullptr;
    LONG sharedCount = 0;
    WatermarkInfo* shared = nullptr;
    LONG userCount = 0;
    WatermarkInfo* user = nullptr;
};
SheetWatermarks Ui_GetSheetWatermarks(const PageContext* context);
void Ui_SetSheetWatermarks(const PageContext* context, const SheetWatermarks& lists);
// When the sheet has no display-order list yet: the stored printer-wide list (the first 30), the
// user's own list (the first 20) and the display order over both (the first 50), each record after
// the face check. A printer that never stored a printer-wide list (no count at all) shows the
// built-in watermarks in its place. The lists made here are freed by Ui_FreeSheetWatermarks;
// lists that another part of the library put there are left alone.
void Ui_LoadSheetWatermarks(const PageContext* context);
// Stores the sheet's lists: the printer-wide one only for a user who may administer the printer
// and not from the printing preferences of a printer connection; the user's own list and the
// display order always. FALSE when a store failed.
BOOL Ui_SaveSheetWatermarks(const PageContext* context);
void Ui_FreeSheetWatermarks(const PageContext* context);
// The sheet's lists as arrays the sheet owns at its full capacity (kSheetSharedWatermarks,
// kSheetUserWatermarks and kSheetWatermarkOrder entries), for a caller that fills them in place up
// to that capacity and then sets the counts. Lists the sheet does not own yet are copied (as far
// as they fit) into new ones; their arrays are left to whoever put them there.
SheetWatermarks Ui_OwnSheetWatermarks(const PageContext* context);
// The first record of the list that `entry` names (printer-wide or the user's) that matches it;
// null when none does.
const WatermarkInfo* Ui_FindOrderedWatermark(const PageContext* context, const WatermarkOrderEntry* entry);

// Keeps `WmkInfo` and `wWmkListPos` of `record` in step with the sheet's lists: with the watermark
// on, the first display-order entry whose list holds a record equal to the current one (after the
// face check of both; the background, first-page and repeat flags are not compared) becomes the
// position; otherwise the record at the position (0 when the position is past the list) is taken.
// Nothing changes when the list is empty or no record matches.
void Ui_SyncCurrentWatermark(const PageContext* context, OEMDEV* record);

// ---- The watermark preview ----
struct WatermarkPreview {
    LONG pageWidth;  // 0.1 mm
    LONG pageLength;
    LONG pageWidthHundredths;  // 1/100 inch
    LONG pageLengthHundredths;
    LONG pageWidthPoints;
    LONG pageLengthPoints;
    LONG reserved[6];      // cleared with every page geometry
    WatermarkInfo record;  // text, font, colour, position and frame drawn
    WCHAR text[64];        // the first 63 characters of the text: what centres the text
    LOGFONTW font;         // the watermark's font (face, weight, italic, size, escapement)
    COLORREF colour;
    LONG x, y;  // position in percent of half the page
    LONG frame;
    RECT previewRect;  // where the paper was drawn last, in control pixels
};
// The sheet's preview; null when no Stamp page has made one.
WatermarkPreview* Ui_GetWatermarkPreview(const PageContext* context);
// The page fields from a page of `width` x `length` (0.1 mm).
void Wm_SetPreviewPage(WatermarkPreview* preview, LONG width, LONG length);
// Text, font, colour, position and frame of the record; nothing for a null preview or record.
// The font is the display's family of the record's face (the default GUI font when it has none)
// with the record's face, weight and italic by style, size in points and angle.
void Wm_SetPreviewFromRecord(WatermarkPreview* preview, const WatermarkInfo* record);
// Only the weight and italic of the preview's font from a style (1 to 4; others change nothing).
void Wm_SetPreviewStyle(WatermarkPreview* preview, SHORT style);

// Cosine and sine of `angle` degrees (-180 to 180) times 10,000, from the tables of millionths
// truncated toward zero and then to ten-thousandths.
void Wm_AngleCosSin(LONG angle, LONG* cosine, LONG* sine);
// Where a paper of w x h lands in a control of `client`: its longer side fitted to 8/10 of the
// control's matching side (portrait by the length, landscape and square by the width), centred.
RECT Wm_FitPreviewPaper(const RECT& client, LONG w, LONG h);
// The grey the preview shows `colour` in; transparent text is lighter (each channel c / 2 + 125).
COLORREF Wm_PreviewTextColour(COLORREF colour, BOOL transparent);
// The text origin of one copy of `width` x `height` centred at (x, y) turned by `angle`.
POINT Wm_CopyOrigin(LONG x, LONG y, LONG width, LONG height, LONG angle);
// The centres of the tiled copies over a page of Pw x Pl points, row by row.
struct WatermarkTile {
    LONG x, y;
};
int Wm_TileCentres(const WatermarkInfo& mark, LONG textWidth, LONG textHeight, LONG pageWidth, LONG pageLength,
                   WatermarkTile* out, int capacity);
// Draws the current watermark `mark` in page coordinates (points) of a page of Pw x Pl, with the
// preview's font and colour; FALSE when the text metrics cannot be read.
BOOL Wm_DrawWatermarkOnPage(HDC dc, const WatermarkPreview* preview, const WatermarkInfo& mark, LONG pageWidth,
                            LONG pageLength);
// The preview control's drawing: the paper fitted into the control, the overlay corner marks when
// `record` prints an overlay, and the watermark of `record` on it.
void Wm_DrawPreview(const DRAWITEMSTRUCT* item, WatermarkPreview* preview, const OEMDEV* record);

// ---- The faces offered for the watermark font ----
class FontNameList {
public:
    struct Node {
        WCHAR name[65];  // full name, at most 64 characters
        LOGFONTW font;
        Node* next;
    };
    FontNameList() = default;
    FontNameList(const FontNameList&) = delete;
    FontNameList& operator=(const FontNameList&) = delete;
    virtual ~FontNameList();
    const Node* First() const { return head_; }
    int Count() const;
    // Appends a face unless its full name (cut to 64 characters) is in the list already.
    void Add(LPCWSTR fullName, const LOGFONTW& font);
    // Frees every node; the list is empty afterwards.
    void Clear();

private:
    Node* head_ = nullptr;
};
void Wm_AddFontName(FontNameList* list, LPCWSTR fullName, const LOGFONTW* font);
void Wm_DestroyFontNameList(FontNameList* list);
FontNameList* Ui_GetFontNameList(const PageContext* context);
// The sheet's font list, made from the TrueType faces of `dc` (names not starting with "@", "&"
// or "$") when the sheet has none yet; nullptr without a work area.
FontNameList* Ui_EnsureFontNameList(const PageContext* context, HDC dc);
// Frees the sheet's font list for a dialog that is done with it, unless a Stamp page still holds it.
void Ui_ReleaseFontNameList(const PageContext* context);

// ---- What a Stamp page window holds of the sheet ----
// At a Stamp page's start: the font list (the TrueType faces of `dc` whose names do not start with
// "@", "&" or "$") and the preview are made by the first page that finds none; the custom colours
// become white; the page is counted. At its end the count drops and the last page frees them, so
// that a page closed first (the page or its copy in My Tab) never leaves the other with a freed
// list or preview. The count (Ui_StampPageCount) also tells the page when to free its own rows.
void Ui_AttachStampPage(const PageContext* context, HDC dc);
void Ui_DetachStampPage(const PageContext* context);
LONG Ui_StampPageCount(const PageContext* context);
