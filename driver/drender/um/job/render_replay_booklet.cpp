// Booklets the driver imposes itself: the pages of a run padded with blank cells to a multiple of
// four, put in sheet order (two pages per sheet side, the outer sheet first), printed two-up on
// each side; and the cover sheet that carries the front and back cover pages.
#include "job/render_replay.h"

#include <cstring>

#include "model/sheet_helpers.h"
#include "pclxl/xl_session.h"
#include "place/render_geometry.h"
#include "place/render_place.h"

namespace {

SpoolSegment* Pages(const RenderPdev* pdev) { return static_cast<SpoolSegment*>(pdev->pageSegments); }

SpoolSegment* NewArray(LONG count)
{
    return static_cast<SpoolSegment*>(Rnd_AllocZeroed(static_cast<size_t>(count) * sizeof(SpoolSegment)));
}

SpoolSegment BlankCell(const PageSettings& settings)
{
    SpoolSegment blank;
    SpoolSeg_Init(&blank, 0, nullptr, &settings);
    return blank;
}

void EndSide(RenderPdev* pdev, WORD copies)
{
    pdev->xl.page.fPageEndsSheet = static_cast<DWORD>(pdev->newSheet);
    pdev->xl.page.wCopiesOverride = pdev->pageCopiesOverride;
    Xl_WriteEndPage(pdev->xl, copies);
    pdev->sideCounter = static_cast<LONG>(pdev->xl.page.nSideCount);
    pdev->sidesTotal = static_cast<LONG>(pdev->xl.page.nCopySideCount);
    Rnd_ResetPageGraphicsState(pdev);
    pdev->sheetPageOpen = 0;
    pdev->newSheet = 0;
}

}  // namespace

bool Rnd_HasDriverFrontCover(const RenderPdev* pdev)
{
    return pdev->currentBlock->oem.bFrontCover != 0 && Rnd_GetModelFlag(2) != 0;
}

bool Rnd_HasDriverBackCover(const RenderPdev* pdev)
{
    return pdev->currentBlock->oem.bBackCover != 0 && Rnd_GetModelFlag(3) != 0;
}

int Rnd_ReplayBooklet(RenderPdev* pdev, BYTE* buffer, WORD copies, LONG count, LONG first, LONG end)
{
    const LONG pages = end - first;
    if (pages <= 0) return 1;
    const LONG padded = pages % 4 == 0 ? pages : pages + 4 - pages % 4;
    SpoolSegment* array = NewArray(padded);
    if (array == nullptr) return 0;
    std::memcpy(array, Pages(pdev) + first, static_cast<size_t>(pages) * sizeof(SpoolSegment));
    for (LONG i = pages; i < padded; ++i) array[i] = BlankCell(Pages(pdev)[end - 1].settings);
    const OEMDEV& oem = pdev->currentBlock->oem;
    Rnd_OrderBookletSheet(array, padded, oem.nBinding, oem.nBookletOrder);
    // A run inside a larger job is turned when its first page lies against the cover sheet.
    const bool partial = first > 0 || end < count;
    const bool flip = partial && array[0].settings.nOrientation != Pages(pdev)[0].settings.nOrientation &&
                      (Rnd_HasDriverFrontCover(pdev) || Rnd_HasDriverBackCover(pdev));
    const int ok = Rnd_ReplayBookletSheets(pdev, buffer, copies, array, padded, flip);
    Rnd_Free(array);
    return ok;
}

int Rnd_ReplayBookletCovers(RenderPdev* pdev, BYTE* buffer, WORD copies, LONG count, LONG backMode, LONG front,
                            LONG end)
{
    const OEMDEV& oem = pdev->currentBlock->oem;
    if (oem.nFrontCoverMode == 0 && backMode == 0) return 1;
    const SHORT tray = oem.nFrontCoverMode != 0 ? oem.nFrontCoverTray : oem.nBackCoverTray;
    SpoolSegment* pages = Pages(pdev);
    const LONG wanted[4] = {front > 0 ? 0 : -1, front >= 2 ? 1 : -1, end < count - 1 ? count - 2 : -1,
                            end < count ? count - 1 : -1};
    SpoolSegment cells[4];
    for (int i = 0; i < 4; ++i) {
        cells[i] = wanted[i] >= 0 ? pages[wanted[i]] : BlankCell(pages[0].settings);
        cells[i].settings.nDefaultSource = tray;
        cells[i].settings.nDuplex = 3;
    }
    Rnd_OrderBookletSheet(cells, 4, oem.nBinding, oem.nBookletOrder);
    return Rnd_ReplayBookletSheets(pdev, buffer, copies, cells, 4, false);
}

int Rnd_ReplayBookletSheets(RenderPdev* pdev, BYTE* buffer, WORD copies, SpoolSegment* ordered, LONG count, bool flip)
{
    const BYTE firstOrientation = ordered[0].settings.nOrientation;
    pdev->bookletMixedOrientation = 0;
    for (LONG s = 0; s + 1 < count; s += 2)
        if (ordered[s].settings.nOrientation != firstOrientation) pdev->bookletMixedOrientation = 1;
    for (LONG s = 0; s + 1 < count; s += 2) {
        Rnd_UsePageSettings(pdev, &ordered[s].settings);
        OEMDEV* dm = &pdev->currentBlock->oem;
        PageSettings side = ordered[s].settings;
        const BYTE sheet = Mdl_GetSheetOrientation(Rnd_Model(), Rnd_DocumentOrientationOf(pdev, firstOrientation), dm);
        bool turned = (pdev->xl.page.nSideCount & 1) != 0 && Mdl_IsLongEdgeBinding(Rnd_Model(), sheet, dm) != 0;
        if (flip || side.bRotate180 != 0) turned = !turned;
        side.bRotate180 = turned ? 1 : 0;
        side.nOrientation = sheet;  // BeginPage describes the sheet as it lies
        Rnd_UsePageSettings(pdev, &side);
        Xl_StartPage(pdev->xl);
        const bool booklet = Rnd_IsDriverBooklet(pdev);
        if (!booklet) {
            pdev->sheetPageOpen = 1;
            Rnd_SetPageTransform(pdev, pdev->sheetPageCount);
        }
        pdev->latchedOrientation = sheet;
        for (LONG e = s; e < s + 2; ++e) {
            if (ordered[e].store != nullptr) Rnd_UsePageSettings(pdev, &ordered[e].settings);
            if (booklet) {
                Rnd_PlaceNupPage(pdev, &pdev->currentBlock->oem, pdev->sheetPageCount);
                ++pdev->sheetPageCount;
            }
            if (ordered[e].store != nullptr) {
                if (!Rnd_CopySegment(pdev, &ordered[e], buffer, kReplayBufferSize, nullptr)) return 0;
                if (booklet && pdev->currentBlock->oem.bBookletBorder != 0)
                    Rnd_DrawNupBorder(pdev, &pdev->currentBlock->oem, pdev->sheetPageCount);
            }
            if (!booklet || pdev->sheetPageCount % 2 == 0) pdev->sheetPageOpen = 0;
            Rnd_ResetPageGraphicsState(pdev);
        }
        EndSide(pdev, copies);
    }
    return 1;
}
