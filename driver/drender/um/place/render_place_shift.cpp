// Shifts and scales of page placement: the binding margin (moved, or made by reducing the page),
// the image shift the driver prints itself, the zoom between document and output paper, the
// fit-to-paper scale, and the reduced page's place on the sheet. Binding widths are millimetres,
// paper sizes and margins 0.1 mm, results dots; scales are millionths.
#include "place/render_place.h"

#include <algorithm>
#include <cstring>

#include "model/paper_lookup.h"
#include "model/sheet_helpers.h"
#include "place/render_geometry.h"

namespace {

OEMDEV* Oem(RenderPdev* pdev) { return &pdev->currentBlock->oem; }

bool BackSide(const RenderPdev* pdev) { return (pdev->sideCounter & 1) != 0; }

LONG RightMargin(const PageGeometry& g) { return g.paperWidthDots - g.printableWidthDots - g.leftMarginDots; }
LONG BottomMargin(const PageGeometry& g) { return g.paperLengthDots - g.printableLengthDots - g.topMarginDots; }

// The sheet orientation the binding is measured on: the latched one under a layout.
BYTE BindingSheet(RenderPdev* pdev, const OEMDEV* dm)
{
    return Rnd_IsNupOrBooklet(pdev) ? pdev->latchedOrientation : dm->nOrientation;
}

// The binding edge code of the current settings (automatic binding resolved, then remapped).
BYTE BindingEdge(RenderPdev* pdev, const OEMDEV* dm)
{
    const BYTE sheet = BindingSheet(pdev, dm);
    BYTE position = Rnd_IsNupOrBooklet(pdev) ? pdev->bindingLatch.nBinding : dm->nBinding;
    if (position == kBindingAuto) {
        const SHORT paper = Mdl_ResolveOutputPaperId(Rnd_Model(), dm->nPaperSize, dm->nOutPaperSize);
        position = Rnd_GetAutoBindingPosition(Rnd_Model(), paper, sheet, dm);
    }
    // byte 7216 of the record: nonzero when landscape pages turn by 270 degrees.
    const bool direction = reinterpret_cast<const BYTE*>(dm)[7216] == 0;
    return Rnd_MapBindingEdge(sheet, direction, position);
}

LONG BindingWidthMm(const RenderPdev* pdev, const OEMDEV* dm)
{
    return BackSide(pdev) ? dm->nBindingDown : dm->nBindingUp;
}

}  // namespace

BYTE Rnd_MapBindingEdge(BYTE sheet, bool direction, BYTE position)
{
    const bool fourBind = Rnd_Model() != nullptr && Rnd_Model()->BindingEdge != 0;
    return Rnd_MapBindingEdgeFor(fourBind, sheet, direction, position);
}

int Rnd_GetShiftOffsets(RenderPdev* pdev, LONG pageIndex, LONG* bindingX, LONG* bindingY, LONG* imageX, LONG* imageY)
{
    OEMDEV* dm = Oem(pdev);
    if (!Rnd_IsNupOrBooklet(pdev)) {
        Rnd_GetBindingShift(pdev, dm, bindingX, bindingY);
        Rnd_GetImageShift(pdev, dm, imageX, imageY);
        return 1;
    }
    SheetBindingLatch& latch = pdev->bindingLatch;
    const LONG pages = Rnd_GetNupLayout(pdev)->pages;
    if (pageIndex % pages == 0) {
        latch.nBinding = dm->nBinding;
        latch.bBinding = dm->bBinding;
        latch.nBindingUp = dm->nBindingUp;
        latch.nBindingDown = dm->nBindingDown;
        latch.bImgShift = dm->bImgShift;
        latch.nBindingMode = dm->nBindingMode;
    }
    // Later cells of the sheet compute with the first cell's binding.
    auto* saved = static_cast<OEMDEV*>(Rnd_AllocZeroed(sizeof(OEMDEV)));
    if (saved == nullptr) return 0;
    std::memcpy(saved, dm, sizeof(OEMDEV));
    dm->nBinding = latch.nBinding;
    dm->bBinding = latch.bBinding;
    dm->nBindingUp = latch.nBindingUp;
    dm->nBindingDown = latch.nBindingDown;
    dm->bImgShift = latch.bImgShift;
    dm->nBindingMode = latch.nBindingMode;
    Rnd_GetBindingShift(pdev, dm, bindingX, bindingY);
    Rnd_GetImageShift(pdev, dm, imageX, imageY);
    std::memcpy(dm, saved, sizeof(OEMDEV));
    Rnd_Free(saved);
    return 1;
}

int Rnd_GetBindingShift(RenderPdev* pdev, OEMDEV* dm, LONG* dx, LONG* dy)
{
    *dx = *dy = 0;
    if (dm->bBinding == 0) return 1;
    if (dm->nBindingMode == 1) return Rnd_GetReducedBindingShift(pdev, dx, dy);
    const BYTE edge = BindingEdge(pdev, dm);
    const LONG w = Rnd_TenthsToDots(dm->nResoH, BindingWidthMm(pdev, dm) * 10);
    LONG signX = 0, signY = 0;
    Rnd_BindingEdgeDirection(edge, &signX, &signY);
    // A back side shifts the other way.
    const LONG side = BackSide(pdev) ? -1 : 1;
    *dx = signX * side * w;
    *dy = signY * side * w;
    return 1;
}

LONG Rnd_GetBindingShiftScale(RenderPdev* pdev)
{
    OEMDEV* dm = Oem(pdev);
    if (dm->bBinding == 0 || dm->nBindingMode != 1) return 1000000;
    const BYTE edge = BindingEdge(pdev, dm);
    LONG signX = 0, signY = 0;
    Rnd_BindingEdgeDirection(edge, &signX, &signY);
    const LONG cut = BindingWidthMm(pdev, dm) * 10;
    const LONG widthCut = signX != 0 ? cut : 0, lengthCut = signY != 0 ? cut : 0;
    PageGeometry g{};
    Rnd_ComputePageGeometry(&g, dm, BindingSheet(pdev, dm));
    if (g.printableWidth <= 0 || g.printableLength <= 0) return 1000000;
    const LONGLONG sx =
        (static_cast<LONGLONG>(g.printableWidth - widthCut) * 1000000 + g.printableWidth / 2) / g.printableWidth;
    const LONGLONG sy =
        (static_cast<LONGLONG>(g.printableLength - lengthCut) * 1000000 + g.printableLength / 2) / g.printableLength;
    return static_cast<LONG>(std::min(sx, sy));
}

int Rnd_GetReducedBindingShift(RenderPdev* pdev, LONG* dx, LONG* dy)
{
    OEMDEV* dm = Oem(pdev);
    *dx = *dy = 0;
    const LONG g100 = Rnd_GetBindingShiftScale(pdev) / 10000;
    const BYTE sheet = BindingSheet(pdev, dm);
    PageGeometry g{};
    Rnd_ComputePageGeometry(&g, dm, sheet);
    const LONG resW = sheet == 1 ? dm->nResoH : dm->nResoV, resL = sheet == 1 ? dm->nResoV : dm->nResoH;
    const LONG u = BindingWidthMm(pdev, dm) * 10;
    const LONG centreW = (g.printableWidthDots - g.printableWidthDots * g100 / 100) / 2;
    const LONG centreL = (g.printableLengthDots - g.printableLengthDots * g100 / 100) / 2;
    LONG signX = 0, signY = 0;
    Rnd_BindingEdgeDirection(BindingEdge(pdev, dm), &signX, &signY);
    // The margin lies on the binding edge: the front side moves away from it when it is on the
    // left or top (sign +1), the back side when it is on the right or bottom.
    const bool moves = BackSide(pdev) ? (signX < 0 || signY < 0) : (signX > 0 || signY > 0);
    if (signX != 0) {
        *dx = moves ? Rnd_TenthsToDots(resW, u) : 0;
        *dy = centreL;
    } else if (signY != 0) {
        *dy = moves ? Rnd_TenthsToDots(resL, u) : 0;
        *dx = centreW;
    }
    return 1;
}

int Rnd_GetImageShift(RenderPdev* pdev, OEMDEV* dm, LONG* dx, LONG* dy)
{
    *dx = *dy = 0;
    if (dm->bImgShift == 0 || Rnd_GetModelFlag(1) != 1) return 1;
    const ImageShiftSide& side = BackSide(pdev) ? dm->ImgShiftBackSide : dm->ImgShiftFronSide;
    *dx = Rnd_TenthsToDots(dm->nResoH, side.nX);
    *dy = Rnd_TenthsToDots(dm->nResoH, side.nY);
    if (side.byHShift == 0) *dx = -*dx;
    if (side.byVShift == 0) *dy = -*dy;
    return 1;
}

void Rnd_GetFitScale(RenderPdev* pdev, LONG* sx, LONG* sy)
{
    *sx = *sy = Rnd_FitScaleFor(pdev, Rnd_GetSheetOrientation(pdev));
}

LONG Rnd_FitScaleFor(RenderPdev* pdev, BYTE orientation)
{
    PageGeometry g{};
    Rnd_ComputePageGeometry(&g, Oem(pdev), orientation);
    const PageGeometry& d = pdev->sheetGeometry;
    LONG x = 1000000, y = 1000000;
    if (d.printableWidthDots > 0) x = g.printableWidthDots * 10000 / d.printableWidthDots * 100;
    if (d.printableLengthDots > 0) y = g.printableLengthDots * 10000 / d.printableLengthDots * 100;
    return std::min(x, y);
}

int Rnd_GetDocPaperSizeAndMargins(RenderPdev* pdev, SHORT paperId, LONG size[2], LONG margins[4])
{
    const OEMDEV* dm = Oem(pdev);
    const bool server = (paperId & 0x1000) != 0 || (paperId >= 512 && paperId <= 541);
    if (!server && paperId != 256) {
        const PaperSizeItem* item = Mdl_FindPaperSizeItem(Rnd_Model(), paperId);
        if (item != nullptr) {
            size[0] = item->width;
            size[1] = item->length;
            std::memcpy(margins, item->margins, 4 * sizeof(LONG));
            return 1;
        }
    }
    LONG dots[4] = {};
    Rnd_GetResolutionMargins(pdev->currentBlock, dm->nResoH, dots);
    for (int i = 0; i < 4; ++i) margins[i] = dm->nResoH > 0 ? (dots[i] * 2540 / dm->nResoH + 9) / 10 : 0;
    if (server) {
        size[0] = dm->sizServerPaper.cx;
        size[1] = dm->sizServerPaper.cy;
        return 1;
    }
    if (paperId == 256) {
        size[0] = dm->sizInUserDefPaperMM.cx;
        size[1] = dm->sizInUserDefPaperMM.cy;
        return 1;
    }
    return 0;
}

LONG Rnd_GetOutPaperZoom(RenderPdev* pdev)
{
    OEMDEV* dm = Oem(pdev);
    if (Rnd_IsOutputSizeAsPaper(Rnd_Model(), dm) || !Rnd_IsNupOrBooklet(pdev)) return 100;
    LONG docSize[2] = {}, docMargins[4] = {}, outSize[2] = {}, outMargins[4] = {};
    Rnd_GetDocPaperSizeAndMargins(pdev, dm->nPaperSize, docSize, docMargins);
    Rnd_GetPaperSizeAndMargins(Rnd_Model(), dm, outSize, outMargins);
    const LONG docW = docSize[0] - docMargins[0] - docMargins[2], docL = docSize[1] - docMargins[1] - docMargins[3];
    if (docW <= 0 || docL <= 0) return 100;
    const LONG zw = ((outSize[0] - outMargins[0] - outMargins[2]) * 1000 / docW + 5) / 10;
    const LONG zl = ((outSize[1] - outMargins[1] - outMargins[3]) * 1000 / docL + 5) / 10;
    const LONG z = std::min(zw, zl);
    const ModelRecord* model = Rnd_Model();
    if (model == nullptr || z < model->ZoomMin || z > model->ZoomMax || z <= 0) return 100;
    return z;
}

void Rnd_GetReducedPageGeometry(RenderPdev* pdev, LONG* x, LONG* y, LONG* width, LONG* height)
{
    OEMDEV* dm = Oem(pdev);
    const PageGeometry& d = pdev->sheetGeometry;
    LONG rx = d.leftMarginDots, ry = d.topMarginDots, rw = d.printableWidthDots, rh = d.printableLengthDots;
    if (!Rnd_IsNupOrBooklet(pdev) && d.printableWidthDots > 0 && d.printableLengthDots > 0) {
        PageGeometry g{};
        Rnd_ComputePageGeometry(&g, dm, dm->nOrientation);
        const LONG dw = g.printableWidthDots * 10000 / d.printableWidthDots * 100;
        const LONG dl = g.printableLengthDots * 10000 / d.printableLengthDots * 100;
        const LONG f = std::min(dw, dl) / 100;
        rw = static_cast<LONG>(static_cast<LONGLONG>(d.printableWidthDots) * f / 10000);
        rh = static_cast<LONG>(static_cast<LONGLONG>(d.printableLengthDots) * f / 10000);
        const LONG mx =
            static_cast<LONG>(static_cast<LONGLONG>(f) * std::max(g.leftMarginDots, RightMargin(g)) / 10000);
        const LONG my =
            static_cast<LONG>(static_cast<LONGLONG>(f) * std::max(g.topMarginDots, BottomMargin(g)) / 10000);
        rx = mx + (g.paperWidthDots - 2 * mx - rw) / 2;
        ry = my + (g.paperLengthDots - 2 * my - rh) / 2;
    }
    if (x) *x = rx;
    if (y) *y = ry;
    if (width) *width = rw;
    if (height) *height = rh;
}

void Rnd_GetBookletCenterOrigin(RenderPdev* pdev, LONG* x, LONG* y)
{
    OEMDEV* dm = Oem(pdev);
    const BYTE sheet = pdev->latchedOrientation;
    PageGeometry g{}, p{};
    BYTE reserved[16];
    Rnd_ComputePageGeometry(&g, dm, sheet);
    Rnd_GetDocumentGeometry(&p, reserved, pdev->currentBlock, sheet);
    LONG columns = 1, rows = 1;
    Rnd_LayoutGrid(Rnd_GetNupLayout(pdev), sheet, &columns, &rows);
    pdev->nupScaledWidth = dm->nScale * p.printableWidthDots / 100;
    pdev->nupScaledHeight = dm->nScale * p.printableLengthDots / 100;
    const LONG mx = std::max(RightMargin(g), g.leftMarginDots), my = std::max(BottomMargin(g), g.topMarginDots);
    *x = mx + ((g.paperWidthDots - 2 * mx) / columns - pdev->nupScaledWidth) / 2;
    *y = my + ((g.paperLengthDots - 2 * my) / rows - pdev->nupScaledHeight) / 2;
}
