// Page placement: where each application page lands on the physical sheet. The tables give the
// N-up layouts (pages per sheet, sheet orientation, columns and rows) and the order in which a
// sheet's cells are filled; the transforms turn them, with zoom, fit-to-paper, binding and image
// shifts, into SetPageOrigin, SetPageRotation and SetPageScale after BeginPage.
#pragma once

#include "place/render_geometry.h"

// ---- Tables (render_place_table.cpp; no PDEV) ----

struct NupLayout {
    LONG pages;
    LONG sheetForPortrait;  // sheet orientation (1 portrait, 2 landscape) of a portrait document
    LONG sheetForLandscape;
    LONG columnsLandscape;  // columns x rows on a landscape sheet
    LONG rowsLandscape;
    LONG columnsPortrait;  // columns x rows on a portrait sheet
    LONG rowsPortrait;
};

// Row of an N-up value 0-6 (other values: row 0), or the driver booklet row.
const NupLayout* Rnd_NupLayoutRow(int nupValue, bool driverBooklet);
// Columns and rows of a layout on a sheet of orientation `sheet` (anything but 1 is landscape).
void Rnd_LayoutGrid(const NupLayout* layout, BYTE sheet, LONG* columns, LONG* rows);
// The cell order for the k-th page of a sheet: N-up value 1-5 (or the booklet, as 2-up),
// `nPageLayout`, and the sheet orientation (used by 6-up only). Null for values that place nothing.
const BYTE* Rnd_NupPageOrder(int nupValue, bool driverBooklet, BYTE pageLayout, BYTE sheet);
// Binding position remapped for models whose "BindingEdge" is "4Bind" (fourBind true).
BYTE Rnd_MapBindingEdgeFor(bool fourBind, BYTE sheet, bool direction, BYTE position);
// Sign of the binding shift of an edge on the front side: -1/+1 along x or y; 0 for no shift.
void Rnd_BindingEdgeDirection(BYTE edge, LONG* signX, LONG* signY);
// Orders `count` (a multiple of 4) booklet entries for printing: each group of four takes the
// first two and the last two entries left, and each sheet side two consecutive entries. Orders
// 2 and 4 give first, last, before-last, second; any other order last, first, second, before-last.
struct SpoolSegment;
void Rnd_OrderBookletSheet(SpoolSegment* array, LONG count, BYTE binding, BYTE order);
// (dots x tenths + 253) / 254: a length in 0.1 mm at a resolution, rounded up.
LONG Rnd_TenthsToDots(LONG resolution, LONG tenths);

// ---- Transforms over a PDEV (render_place.cpp, render_place_shift.cpp) ----

const NupLayout* Rnd_GetNupLayout(const RenderPdev* pdev);
// Under an N-up or booklet layout the job carries the sheet's orientation in the settings'
// nOrientation from its start to its end (QELMAR_C and the job header see the sheet as it lies);
// these give the sheet's and the document's orientation of the current settings either way.
BYTE Rnd_GetSheetOrientation(const RenderPdev* pdev);
BYTE Rnd_GetDocumentOrientation(const RenderPdev* pdev);
// The document's orientation of a page whose settings were taken during the job.
BYTE Rnd_DocumentOrientationOf(const RenderPdev* pdev, BYTE orientation);
// Writes the sheet orientation into the settings (once for this PDEV's settings); at job end
// Rnd_RestoreDocumentOrientation gives the document's back.
void Rnd_WriteSheetOrientation(RenderPdev* pdev);
BYTE Rnd_RestoreDocumentOrientation(RenderPdev* pdev);
bool Rnd_IsNupOrBooklet(const RenderPdev* pdev);

// Opens an N-up or booklet sheet: latches the sheet orientation (once per job), the first page's
// orientation and binding, and writes BeginPage for the sheet as it lies, not as the page does.
void Rnd_BeginLayoutSheet(RenderPdev* pdev);
int Rnd_PlaceNupPage(RenderPdev* pdev, OEMDEV* dm, LONG pageIndex);
int Rnd_ComputeNupCells(RenderPdev* pdev, OEMDEV* dm);
int Rnd_BeginNupCell(RenderPdev* pdev, OEMDEV* dm, LONG pageIndex);
void Rnd_SetNupCellTransform(RenderPdev* pdev, LONG pageIndex);
int Rnd_DrawNupBorder(RenderPdev* pdev, OEMDEV* dm, LONG pageIndex);
void Rnd_SetPageTransform(RenderPdev* pdev, LONG pageIndex);
int Rnd_SetPageOrigin(RenderPdev* pdev, LONG pageIndex);

int Rnd_GetShiftOffsets(RenderPdev* pdev, LONG pageIndex, LONG* bindingX, LONG* bindingY, LONG* imageX, LONG* imageY);
int Rnd_GetBindingShift(RenderPdev* pdev, OEMDEV* dm, LONG* dx, LONG* dy);
int Rnd_GetReducedBindingShift(RenderPdev* pdev, LONG* dx, LONG* dy);
int Rnd_GetImageShift(RenderPdev* pdev, OEMDEV* dm, LONG* dx, LONG* dy);
// Millionths.
LONG Rnd_GetBindingShiftScale(RenderPdev* pdev);
void Rnd_GetFitScale(RenderPdev* pdev, LONG* sx, LONG* sy);
// The scale that fits the job's printable area into the output paper's printable area in
// `orientation` (the smaller of the two ratios), millionths.
LONG Rnd_FitScaleFor(RenderPdev* pdev, BYTE orientation);
// Percent.
LONG Rnd_GetOutPaperZoom(RenderPdev* pdev);
int Rnd_GetDocPaperSizeAndMargins(RenderPdev* pdev, SHORT paperId, LONG size[2], LONG margins[4]);
void Rnd_GetReducedPageGeometry(RenderPdev* pdev, LONG* x, LONG* y, LONG* width, LONG* height);
void Rnd_GetBookletCenterOrigin(RenderPdev* pdev, LONG* x, LONG* y);
BYTE Rnd_MapBindingEdge(BYTE sheet, bool direction, BYTE position);
