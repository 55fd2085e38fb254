// Paper questions asked again and again by pages, DEVMODE operations and the renderer: the model
// paper of an id, the paper actually printed on for an output-paper choice, its size, and where
// the pages sit on a booklet sheet. Lengths in tenths of a millimetre.
#pragma once

#include "model/model_record.h"
#include "oemdev.h"
#include "win/types.h"

// Paper ids besides the model's own.
constexpr LONG kCustomPaperId = 256;     // size in the OEMDEV's user-defined fields
constexpr LONG kFirstUserPaperId = 512;  // papers the user registered, to 541
constexpr LONG kLastUserPaperId = 541;
constexpr LONG kServerFormBit = 0x1000;   // a form of the print server
constexpr LONG kOutputSameAsPaper = 356;  // 356 and 357: the output paper is the document paper
constexpr LONG kOutputSameAsPaper2 = 357;
constexpr LONG kOutputPaperTwice = 358;  // the sheet that holds two document pages

// TRUE for custom, user and server sizes, whose dimensions live in the OEMDEV.
bool Mdl_IsRecordSizedPaper(LONG paperId);

// Where the pages of a booklet sit: the page size and, from the paper item, its margins.
struct BookletPageGeometry {
    LONG pageWidth;
    LONG pageLength;
    LONG margins[4];
    ResolutionMargins resolutionMargins[6];
    LONG extraValues[4];
    LONG marginsPresent;
    LONG resolutionMarginsPresent;
    LONG extraValuesPresent;
};
PIN_FIELD(BookletPageGeometry, resolutionMargins, 24, 120);
PIN_FIELD(BookletPageGeometry, extraValuesPresent, 168, 4);
static_assert(sizeof(BookletPageGeometry) == 172);

// The first item of the model's paper table with that id; nullptr when none (or no model).
PaperSizeItem* Mdl_FindPaperSizeItem(const ModelRecord* model, LONG paperId);
// The paper serving as booklet sheet of `paperId` (the item naming it as booklet base); the id
// itself for custom, user and server sizes; 0 when there is none.
SHORT Mdl_FindBookletSheetId(const ModelRecord* model, LONG paperId);
// The paper printed on: the document paper for 356 and 357, its booklet sheet (or itself) for 358.
SHORT Mdl_ResolveOutputPaperId(const ModelRecord* model, SHORT paperId, SHORT outputPaperId);
// Width and length of the record's output paper, with g_modelRecord; FALSE for a model paper the
// table lacks. A custom, user or server output of 358 gives the two pages side by side, turned.
BOOL Mdl_GetOutputPaperSize(const void* ignored, const OEMDEV* record, LONG out[2]);
// Booklet page geometry of `paperId` (cleared first when given); FALSE when the paper has no
// booklet sheet, or for a record-sized paper when the model has no custom size (id 256).
BOOL Mdl_FillBookletPageGeometry(const ModelRecord* model, LONG paperId, BOOL useOutputSize, const OEMDEV* record,
                                 const void* ignored1, const void* ignored2, BookletPageGeometry* out);
// ... of the record's paper when its pages are reduced onto a booklet sheet (a printer-made
// booklet, a combination layout or adhesive binding); FALSE otherwise, also for a booklet without
// reduction, whose pages keep their size on a sheet twice as large. Uses g_modelRecord.
BOOL Mdl_GetBookletPageGeometry(const void* ignored, const OEMDEV* record, const void* ignored1, const void* ignored2,
                                BookletPageGeometry* out);
// Whether the record's paper makes a booklet of print type `booklet` (3 "Booklet" or 4
// "Booklet_Noreduction", the paper table decides): a booklet reduces two pages onto the sheet the
// job prints on, which must name a booklet page (a booklet base); a booklet without reduction, or
// a booklet on the sheet twice the paper (output paper 358), keeps the page's size on a sheet
// twice as large, which the table must have for the page's paper. Custom, user and server sizes
// make both. FALSE for any other print type or without a record.
BOOL Mdl_PaperMakesBooklet(const ModelRecord* model, const OEMDEV* record, LONG booklet);
