// Placing pages on the sheet: the N-up cells computed from the output paper and the document
// paper, the transform of each cell (origin, rotation for pages turned against the sheet, the
// 180-degree turn, scales), the borders around cells, and the transform of a page printed alone.
// All lengths are dots of the job's resolution; scales are millionths.
#include "place/render_place.h"

#include <algorithm>

#include "pclxl/xl_graphics_state.h"
#include "pclxl/xl_path.h"
#include "pclxl/xl_session.h"
#include "pclxl/xl_stream.h"
#include "place/render_geometry.h"
#include "oemdev_values.h"

namespace {

void WriteOrigin(RenderPdev* pdev, LONG x, LONG y)
{
    pdev->xl.page.ptPageOriginX = Xl_ClampToSInt16(x);
    pdev->xl.page.ptPageOriginY = Xl_ClampToSInt16(y);
    pdev->pageOriginX = pdev->xl.page.ptPageOriginX;
    pdev->pageOriginY = pdev->xl.page.ptPageOriginY;
    Xl_WriteSetPageOrigin(pdev->xl);
}

OEMDEV* Oem(RenderPdev* pdev) { return &pdev->currentBlock->oem; }

// Margins of the output geometry on the right and at the bottom.
LONG RightMargin(const PageGeometry& g) { return g.paperWidthDots - g.printableWidthDots - g.leftMarginDots; }
LONG BottomMargin(const PageGeometry& g) { return g.paperLengthDots - g.printableLengthDots - g.topMarginDots; }

int NupValue(const RenderPdev* pdev) { return Rnd_GetNupMode(pdev->currentBlock); }

bool IsRotatedLayout(const RenderPdev* pdev)
{
    const int nup = NupValue(pdev);
    return Rnd_IsDriverBooklet(pdev) || nup == 1 || nup == 3;
}

bool IsUprightLayout(const RenderPdev* pdev)
{
    const int nup = NupValue(pdev);
    return !Rnd_IsDriverBooklet(pdev) && (nup == 2 || nup == 4 || nup == 5);
}

// The N-up cells of a booklet sheet whose two pages differ in orientation follow the booklet
// order; false when the order leaves the cells as they are.
bool PlaceMixedBookletCells(RenderPdev* pdev, const PageGeometry& g)
{
    const BYTE order = Oem(pdev)->nBookletOrder;
    POINTL first{g.leftMarginDots, g.topMarginDots};
    POINTL second = first;
    if (Is(pdev->latchedOrientation, PageOrientation::Portrait)) {
        if (order != 1 && order != 4) return false;
        (order == 1 ? first : second).y += pdev->nupCellHeight;
    } else {
        if (order != 2 && order != 3) return false;
        (order == 3 ? first : second).x += pdev->nupCellWidth;
    }
    pdev->nupCells[0] = first;
    pdev->nupCells[1] = second;
    return true;
}

}  // namespace

const NupLayout* Rnd_GetNupLayout(const RenderPdev* pdev)
{
    return Rnd_NupLayoutRow(NupValue(pdev), Rnd_IsDriverBooklet(pdev));
}

bool Rnd_IsNupOrBooklet(const RenderPdev* pdev) { return NupValue(pdev) != 0 || Rnd_IsDriverBooklet(pdev); }

namespace {

// The layout row's sheet orientation for a document orientation. Every row maps portrait and
// landscape either to themselves or to each other, so the same map leads back.
BYTE MapOrientation(const RenderPdev* pdev, BYTE orientation)
{
    if (orientation != 1 && orientation != 2) return orientation;
    const NupLayout* layout = Rnd_GetNupLayout(pdev);
    return static_cast<BYTE>(orientation == 1 ? layout->sheetForPortrait : layout->sheetForLandscape);
}

}  // namespace

BYTE Rnd_GetSheetOrientation(const RenderPdev* pdev)
{
    const BYTE orientation = pdev->currentBlock->oem.nOrientation;
    if (pdev->sheetOrientationWritten != 0) return orientation;
    const NupLayout* layout = Rnd_GetNupLayout(pdev);
    return static_cast<BYTE>(orientation == 1 ? layout->sheetForPortrait : layout->sheetForLandscape);
}

BYTE Rnd_GetDocumentOrientation(const RenderPdev* pdev)
{
    return Rnd_DocumentOrientationOf(pdev, pdev->currentBlock->oem.nOrientation);
}

BYTE Rnd_DocumentOrientationOf(const RenderPdev* pdev, BYTE orientation)
{
    return pdev->sheetOrientationWritten != 0 ? MapOrientation(pdev, orientation) : orientation;
}

void Rnd_WriteSheetOrientation(RenderPdev* pdev)
{
    if (pdev->sheetOrientationWritten != 0) return;
    OEMDEV* dm = Oem(pdev);
    if (Rnd_IsNupOrBooklet(pdev)) dm->nOrientation = MapOrientation(pdev, dm->nOrientation);
    // From here on the settings, and the page settings taken from them, hold sheet orientations
    // under a layout (a page without layout keeps its own: its map is the identity).
    pdev->sheetOrientationWritten = 1;
}

BYTE Rnd_RestoreDocumentOrientation(RenderPdev* pdev)
{
    OEMDEV* dm = Oem(pdev);
    dm->nOrientation = Rnd_GetDocumentOrientation(pdev);
    pdev->sheetOrientationWritten = 0;
    return dm->nOrientation;
}

void Rnd_BeginLayoutSheet(RenderPdev* pdev)
{
    OEMDEV* dm = Oem(pdev);
    if (pdev->orientationLatched == 0) {
        pdev->latchedOrientation = Rnd_GetSheetOrientation(pdev);
        pdev->orientationLatched = 1;
    }
    pdev->firstOrientation = dm->nOrientation;
    pdev->bindingLatch.nBinding = dm->nBinding;
    const BYTE pageOrientation = dm->nOrientation;
    dm->nOrientation = pdev->latchedOrientation;
    Xl_StartPage(pdev->xl);
    dm->nOrientation = pageOrientation;
}

int Rnd_PlaceNupPage(RenderPdev* pdev, OEMDEV* dm, LONG pageIndex)
{
    const int nup = NupValue(pdev);
    if (nup >= 1 && nup <= 5) {
        pdev->nupOrder = Rnd_NupPageOrder(nup, false, dm->nPageLayout, pdev->latchedOrientation);
        Rnd_ComputeNupCells(pdev, dm);
        Rnd_BeginNupCell(pdev, dm, pageIndex);
    }
    if (Rnd_IsDriverBooklet(pdev)) {
        pdev->nupOrder = Rnd_NupPageOrder(1, true, dm->nPageLayout, pdev->latchedOrientation);
        Rnd_ComputeNupCells(pdev, dm);
        Rnd_BeginNupCell(pdev, dm, pageIndex);
    }
    return 1;
}

int Rnd_ComputeNupCells(RenderPdev* pdev, OEMDEV* dm)
{
    const BYTE sheet = pdev->latchedOrientation;
    PageGeometry g{}, p{};
    BYTE reserved[16];
    Rnd_ComputePageGeometry(&g, dm, sheet);
    Rnd_GetDocumentGeometry(&p, reserved, pdev->currentBlock, sheet);
    const LONG right = RightMargin(g), bottom = BottomMargin(g);
    const NupLayout* layout = Rnd_GetNupLayout(pdev);
    LONG columns = 1, rows = 1;
    Rnd_LayoutGrid(layout, sheet, &columns, &rows);
    pdev->nupCellWidth = (g.paperWidthDots - 2 * std::max(g.leftMarginDots, right)) / columns;
    pdev->nupCellHeight = (g.paperLengthDots - 2 * std::max(g.topMarginDots, bottom)) / rows;
    const LONG cellW = pdev->nupCellWidth, cellH = pdev->nupCellHeight;
    if (p.paperWidthDots > 0 && p.paperLengthDots > 0) {
        const bool rotated = IsRotatedLayout(pdev);
        if (rotated || IsUprightLayout(pdev)) {
            // A turned page lies across its cell: its length spans the cell's width.
            const LONG widthPrintable = p.paperWidthDots - right - g.leftMarginDots;
            const LONG lengthPrintable = p.paperLengthDots - bottom - g.topMarginDots;
            const LONG across = rotated ? p.paperLengthDots : p.paperWidthDots;
            const LONG down = rotated ? p.paperWidthDots : p.paperLengthDots;
            const LONG scale = std::min(cellW * 10000 / across * 100, cellH * 10000 / down * 100);
            pdev->nupScale = pdev->pageScale = scale;
            pdev->nupScaledWidth = static_cast<LONG>(static_cast<LONGLONG>(rotated ? lengthPrintable : widthPrintable) *
                                                     (scale / 100) / 10000);
            pdev->nupScaledHeight = static_cast<LONG>(
                static_cast<LONGLONG>(rotated ? widthPrintable : lengthPrintable) * (scale / 100) / 10000);
        }
    }
    pdev->nupCentreX = (cellW - pdev->nupScaledWidth) / 2;
    pdev->nupCentreY = (cellH - pdev->nupScaledHeight) / 2;
    if (Rnd_IsDriverBooklet(pdev) && pdev->bookletMixedOrientation != 0 && PlaceMixedBookletCells(pdev, g)) return 1;
    for (LONG i = 0; i < layout->pages && i < 16; ++i)
        pdev->nupCells[i] = {g.leftMarginDots + (i % columns) * cellW,
                             g.topMarginDots + ((i / columns) % rows) * cellH};
    return 1;
}

int Rnd_BeginNupCell(RenderPdev* pdev, OEMDEV* dm, LONG pageIndex)
{
    const LONG pages = Rnd_GetNupLayout(pdev)->pages;
    if (pageIndex % pages != 0) {
        Xl_WriteOperator(pdev->xl, XlOperator::SetPageDefaultCTM);
        Xl_WriteSetPageScale(pdev->xl, 1000000, 1000000);
    } else {
        pdev->sheetPageOpen = 1;
        pdev->firstOrientation = dm->nOrientation;
        pdev->firstRotate180 = dm->bRotate180;
        pdev->bindingLatch.nBinding = dm->nBinding;
    }
    Rnd_SetNupCellTransform(pdev, pageIndex);
    Xl_WriteSetPageScale(pdev->xl, pdev->nupScale, pdev->nupScale);
    if (dm->bScaleAuto == 0) {
        const LONG zoom = Rnd_GetOutPaperZoom(pdev);
        const LONG factor = dm->nScale * 100 / zoom * 10000;
        Xl_WriteSetPageScale(pdev->xl, factor, factor);
    }
    if (dm->nBindingMode == 1) {
        const LONG b = Rnd_GetBindingShiftScale(pdev);
        Xl_WriteSetPageScale(pdev->xl, b, b);
    }
    pdev->xl.gs.fClipToPage = 0;
    Xl_ResetClipToPage(pdev->xl);
    return 1;
}

void Rnd_SetNupCellTransform(RenderPdev* pdev, LONG pageIndex)
{
    const OEMDEV* dm = Oem(pdev);
    const LONG pages = Rnd_GetNupLayout(pdev)->pages;
    const LONG d = Rnd_GetBindingShiftScale(pdev) / 10000;
    const BYTE cell = pdev->nupOrder != nullptr ? pdev->nupOrder[pageIndex % pages] : 0;
    const POINTL origin0 = pdev->nupCells[0];
    LONG bx = 0, by = 0, ix = 0, iy = 0;
    Rnd_GetShiftOffsets(pdev, pageIndex, &bx, &by, &ix, &iy);
    const LONG x = (pdev->nupCells[cell].x + pdev->nupCentreX - origin0.x) * d / 100 + origin0.x + bx + ix;
    const LONG y = (pdev->nupCells[cell].y + pdev->nupCentreY - origin0.y) * d / 100 + origin0.y + by + iy;
    WriteOrigin(pdev, x, y);
    LONG m = d * pdev->nupScaledWidth / 100, o = d * pdev->nupScaledHeight / 100;
    const int nup = NupValue(pdev);
    const bool twoOrSix = !Rnd_IsDriverBooklet(pdev) && (nup == 1 || nup == 3);
    const bool turnsOpposite = Rnd_IsDriverBooklet(pdev) || nup == 2 || nup == 4 || nup == 5;
    // The cells of 2-up and 6-up lie across their sheet: a page of the document's orientation,
    // which the sheet's Orientation already turned, stands upright in its cell; only a page of
    // the sheet's own orientation lies across its cell and is turned. The square layouts turn
    // the pages whose orientation differs from the sheet's.
    const BYTE pageOrientation = Rnd_GetDocumentOrientation(pdev);
    const bool turned = twoOrSix ? pageOrientation == pdev->latchedOrientation
                                 : turnsOpposite && pageOrientation != pdev->latchedOrientation;
    if (turned) {
        const bool portraitPage = Is(pageOrientation, PageOrientation::Portrait);
        // 2-up and 6-up turn a portrait page by 90 degrees, the square layouts by -90.
        if (portraitPage == twoOrSix) {
            WriteOrigin(pdev, 0, o);
            Xl_WriteSetPageRotation(pdev->xl, 90);
        } else {
            WriteOrigin(pdev, m, 0);
            Xl_WriteSetPageRotation(pdev->xl, -90);
        }
        std::swap(m, o);
    }
    if ((dm->bRotate180 != 0) != (pdev->firstRotate180 != 0)) {
        WriteOrigin(pdev, m, o);
        Xl_WriteSetPageRotation(pdev->xl, 180);
    }
}

int Rnd_DrawNupBorder(RenderPdev* pdev, OEMDEV* dm, LONG pageIndex)
{
    XlWriter& xl = pdev->xl;
    const NupLayout* layout = Rnd_GetNupLayout(pdev);
    if (pdev->nupOrder == nullptr || pageIndex < 1) return 1;
    Xl_WriteOperator(xl, XlOperator::SetPageDefaultCTM);
    const BYTE e = pdev->nupOrder[(pageIndex - 1) % layout->pages];
    const POINTL origin0 = pdev->nupCells[0];
    const LONG left = pdev->nupCells[e].x - origin0.x, top = pdev->nupCells[e].y - origin0.y;
    const LONG right = left + pdev->nupCellWidth, bottom = top + pdev->nupCellHeight;
    LONG bx = 0, by = 0, ix = 0, iy = 0;
    Rnd_GetShiftOffsets(pdev, pageIndex - 1, &bx, &by, &ix, &iy);
    WriteOrigin(pdev, origin0.x + bx + ix, origin0.y + by + iy);
    const LONG b = Rnd_GetBindingShiftScale(pdev);
    Xl_WriteSetPageScale(xl, b, b);
    Xl_WriteSetColorSpace(xl, IsGrayscale(dm->nColorMode) ? 1 : 2, nullptr, 0);
    Xl_WriteSetBrushSource(xl, nullptr, 0, 0, 0, 0, true);
    Xl_SelectRop(xl, 0xF0);
    Xl_WriteOperator(xl, XlOperator::SetClipToPage);
    Xl_WriteSetFillMode(xl, 1);
    Xl_SelectLineDash(xl, 0, nullptr, 0);
    Xl_WriteSetPenWidth(xl, 2);
    const BYTE black[3] = {0, 0, 0};
    Xl_WriteSetPenSource(xl, black, false);
    if (dm->bPageBorder != 2) {
        const XlBox16 box{Xl_ClampToSInt16(left), Xl_ClampToSInt16(top), Xl_ClampToSInt16(right),
                          Xl_ClampToSInt16(bottom)};
        Xl_WriteRectangle(xl, &box);
        return 1;
    }
    // Only the separators toward neighbouring cells.
    LONG columns = 1, rows = 1;
    Rnd_LayoutGrid(layout, pdev->latchedOrientation, &columns, &rows);
    const LONG column = e % columns, row = (e / columns) % rows;
    const struct {
        bool drawn;
        LONG x0, y0, x1, y1;
    } edges[] = {{column > 0, left, top, left, bottom},
                 {column < columns - 1, right, top, right, bottom},
                 {row > 0, left, top, right, top},
                 {row < rows - 1, left, bottom, right, bottom}};
    bool any = false;
    for (const auto& edge : edges) {
        if (!edge.drawn) continue;
        Xl_WriteSetCursor(xl, edge.x0, edge.y0);
        const XlPoint16 end{Xl_ClampToSInt16(edge.x1), Xl_ClampToSInt16(edge.y1)};
        Xl_WriteLinePath(xl, 1, &end);
        any = true;
    }
    if (any) Xl_WritePaintPath(xl);
    return 1;
}

int Rnd_SetPageOrigin(RenderPdev* pdev, LONG pageIndex)
{
    OEMDEV* dm = Oem(pdev);
    const PageGeometry& doc = pdev->sheetGeometry;
    LONG x = doc.leftMarginDots, y = doc.topMarginDots;
    const bool samePaper = Rnd_IsOutputSizeAsPaper(Rnd_Model(), dm) != 0 ||
                           (dm->sizOutPaper.cx == doc.paperWidth && dm->sizOutPaper.cy == doc.paperLength);
    if (!samePaper && dm->bLayout == 0 && !Rnd_IsNupOrBooklet(pdev))
        Rnd_GetReducedPageGeometry(pdev, &x, &y, nullptr, nullptr);
    LONG bx = 0, by = 0, ix = 0, iy = 0;
    Rnd_GetShiftOffsets(pdev, pageIndex, &bx, &by, &ix, &iy);
    pdev->xl.page.ptPageOriginX = Xl_ClampToSInt16(x + bx + ix);
    pdev->xl.page.ptPageOriginY = Xl_ClampToSInt16(y + by + iy);
    return 1;
}

void Rnd_SetPageTransform(RenderPdev* pdev, LONG pageIndex)
{
    OEMDEV* dm = Oem(pdev);
    Rnd_SetPageOrigin(pdev, pageIndex);
    const bool booklet = IsBookletPrintType(dm->nDuplex) && Rnd_GetModelFlag(0) == 0;
    if (Rnd_Model() != nullptr && Rnd_Model()->BookletCentering == 1 && dm->bScaleAuto == 0 &&
        (booklet || dm->bMusenToji == 1)) {
        LONG x = 0, y = 0;
        Rnd_GetBookletCenterOrigin(pdev, &x, &y);
        pdev->xl.page.ptPageOriginX = Xl_ClampToSInt16(x);
        pdev->xl.page.ptPageOriginY = Xl_ClampToSInt16(y);
    }
    WriteOrigin(pdev, pdev->xl.page.ptPageOriginX, pdev->xl.page.ptPageOriginY);
    LONG sx = 1000000, sy = 1000000;
    if (dm->bScaleAuto != 0) {
        Rnd_GetFitScale(pdev, &sx, &sy);
    } else {
        const LONG zoom = Rnd_GetOutPaperZoom(pdev);
        sx = sy = dm->nScale * 100 / zoom * 10000;
    }
    Xl_WriteSetPageScale(pdev->xl, sx, sy);
    if (dm->nBindingMode == 1) {
        const LONG b = Rnd_GetBindingShiftScale(pdev);
        Xl_WriteSetPageScale(pdev->xl, b, b);
    }
    const bool poster = IsPosterLayout(*dm);
    if (!poster) {
        pdev->xl.gs.fClipToPage = 0;
        Xl_ResetClipToPage(pdev->xl);
    }
}
