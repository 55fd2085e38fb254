// A running job handed to a new PDEV (the application changed its DEVMODE between pages): the
// job and page state, the document's settings with only the page-level ones taken from the new
// DEVMODE, and the authentication fields the escapes wrote.
#include <cstddef>
#include <cstring>
#include <utility>

#include "oemdev_checksum.h"
#include "place/render_geometry.h"
#include "job/render_job.h"
#include "place/render_place.h"
#include "job/render_replay.h"

namespace {

// Binding positions that print on the same sheet edge count as equal: {0, 2}, {1, 3}, {4, 6},
// {5, 7}; from 8 on they must match.
bool SameBinding(BYTE a, BYTE b)
{
    if (a >= 8 || b >= 8) return a == b;
    return (a & ~2) == (b & ~2);
}

// Inclusive byte ranges of OEMDEV that hold the print-time authentication.
struct ByteRange {
    size_t first;
    size_t last;
};
constexpr ByteRange kAuthRanges[] = {{6856, 6856}, {6858, 7019}, {7020, 7100}, {7102, 7103}};
constexpr ByteRange kPopupAuthRanges[] = {{7104, 7116}, {7130, 7202}, {7204, 7205}, {1108, 1271},
                                          {1272, 1289}, {1290, 1362}, {1364, 1365}};

template <size_t N>
void CopyRanges(OEMDEV& target, const OEMDEV& source, const ByteRange (&ranges)[N])
{
    for (const ByteRange& range : ranges)
        std::memcpy(reinterpret_cast<BYTE*>(&target) + range.first,
                    reinterpret_cast<const BYTE*>(&source) + range.first, range.last - range.first + 1);
}

void CopyAuthFields(const RenderPdev* oldPdev, RenderPdev* newPdev)
{
    const OEMDEV& source = oldPdev->currentBlock->oem;
    OEMDEV& target = newPdev->currentBlock->oem;
    CopyRanges(target, source, kAuthRanges);
    if (oldPdev->currentBlock->devDMode.devOption.PopupAuthenticDlg != 0) CopyRanges(target, source, kPopupAuthRanges);
}

#define TAKE_FIELD(target, source, field)                                                                              \
    std::memcpy(reinterpret_cast<BYTE*>(&(target)) + offsetof(OEMDEV, field),                                          \
                reinterpret_cast<const BYTE*>(&(source)) + offsetof(OEMDEV, field), sizeof(OEMDEV::field))

// The document keeps the old settings; only the page-level ones come from the new DEVMODE.
void KeepDocumentSettings(const OEMDEV& oldOem, OEMDEV& newOem)
{
    OEMDEV fresh;
    std::memcpy(&fresh, &newOem, sizeof fresh);
    std::memcpy(&newOem, &oldOem, sizeof newOem);
    TAKE_FIELD(newOem, fresh, nOrientation);
    TAKE_FIELD(newOem, fresh, nPaperSize);
    TAKE_FIELD(newOem, fresh, sizPaper);
    TAKE_FIELD(newOem, fresh, nOutPaperSize);
    TAKE_FIELD(newOem, fresh, sizOutPaper);
    TAKE_FIELD(newOem, fresh, nScale);
    TAKE_FIELD(newOem, fresh, nDefaultSource);
    TAKE_FIELD(newOem, fresh, nMediaType);
    TAKE_FIELD(newOem, fresh, bNup);
    TAKE_FIELD(newOem, fresh, nNup);
    TAKE_FIELD(newOem, fresh, nPageLayout);
    TAKE_FIELD(newOem, fresh, bPageBorder);
    TAKE_FIELD(newOem, fresh, bRotate180);
    TAKE_FIELD(newOem, fresh, nDuplex);
    TAKE_FIELD(newOem, fresh, bBinding);
    TAKE_FIELD(newOem, fresh, nBinding);
    TAKE_FIELD(newOem, fresh, bBindingSame);
    TAKE_FIELD(newOem, fresh, byBindingUnit);
    TAKE_FIELD(newOem, fresh, nBindingUp);
    TAKE_FIELD(newOem, fresh, nBindingDown);
    TAKE_FIELD(newOem, fresh, nBindingUp_Inch);
    TAKE_FIELD(newOem, fresh, nBindingDown_Inch);
    TAKE_FIELD(newOem, fresh, nBindingMode);
    TAKE_FIELD(newOem, fresh, bImgShift);
    TAKE_FIELD(newOem, fresh, byImageShiftUnit);
    TAKE_FIELD(newOem, fresh, bWmk);
    TAKE_FIELD(newOem, fresh, wWmkListPos);
    TAKE_FIELD(newOem, fresh, WmkInfo);
}

#undef TAKE_FIELD

}  // namespace

int Rnd_SheetSettingsDiffer(const RenderPdev* a, const RenderPdev* b)
{
    const OEMDEV& oa = a->currentBlock->oem;
    const OEMDEV& ob = b->currentBlock->oem;
    LONG idA = 0, idB = 0;
    BookletPageGeometry ga{}, gb{};
    Rnd_GetPaperPjlName(Rnd_Model(), &oa, nullptr, &idA, &ga, nullptr);
    Rnd_GetPaperPjlName(Rnd_Model(), &ob, nullptr, &idB, &gb, nullptr);
    if (idA != idB || ga.pageWidth != gb.pageWidth || ga.pageLength != gb.pageLength) return 1;
    if (ob.nMediaType != 256 && oa.nMediaType != ob.nMediaType) return 1;
    if (oa.nDefaultSource != ob.nDefaultSource || oa.nDuplex != ob.nDuplex) return 1;
    return SameBinding(oa.nBinding, ob.nBinding) ? 0 : 1;
}

int Rnd_LayoutDiffers(const RenderPdev* a, const RenderPdev* b)
{
    const OEMDEV& oa = a->currentBlock->oem;
    const OEMDEV& ob = b->currentBlock->oem;
    if ((oa.bNup ? oa.nNup : 0) != (ob.bNup ? ob.nNup : 0)) return 1;
    // Page orders that differ only in their direction along the other edge place alike.
    auto sameLayout = [](BYTE x, BYTE y) { return x >= 4 || y >= 4 ? x == y : (x & 1) == (y & 1); };
    if (!sameLayout(oa.nPageLayout, ob.nPageLayout)) return 1;
    auto sameOrder = [](BYTE x, BYTE y) {
        const bool paired = x >= 1 && x <= 4 && y >= 1 && y <= 4;
        return paired ? ((x - 1) & 1) == ((y - 1) & 1) : x == y;
    };
    return sameOrder(oa.nBookletOrder, ob.nBookletOrder) ? 0 : 1;
}

void Rnd_CarryJobState(RenderPdev* oldPdev, RenderPdev* newPdev)
{
    const bool started = oldPdev->jobHeaderWritten != 0;
    if (!started && oldPdev->driverJobId[0] == '\0') return;
    const bool newHasJobId = newPdev->driverJobId[0] != '\0';
    if (!newHasJobId && started && oldPdev->spoolingOn != 0) Rnd_AppendPendingToLastPage(oldPdev);

    newPdev->sheetPageCount = oldPdev->sheetPageCount;
    newPdev->sheetPageOpen = oldPdev->sheetPageOpen;
    std::memcpy(newPdev->nupCells, oldPdev->nupCells, sizeof newPdev->nupCells);
    newPdev->nupCellWidth = oldPdev->nupCellWidth;
    newPdev->nupCellHeight = oldPdev->nupCellHeight;
    newPdev->nupScale = oldPdev->nupScale;
    newPdev->pageScale = oldPdev->pageScale;
    newPdev->nupScaledWidth = oldPdev->nupScaledWidth;
    newPdev->nupScaledHeight = oldPdev->nupScaledHeight;
    newPdev->nupCentreX = oldPdev->nupCentreX;
    newPdev->nupCentreY = oldPdev->nupCentreY;
    newPdev->nupOrder = oldPdev->nupOrder;
    newPdev->jpegModule = oldPdev->jpegModule;
    newPdev->spoolingOn = oldPdev->spoolingOn;
    newPdev->jobSpooled = oldPdev->jobSpooled;
    Rnd_MoveSpoolState(oldPdev, newPdev);
    newPdev->xl.page = oldPdev->xl.page;
    newPdev->sidesTotal = oldPdev->sidesTotal;
    newPdev->sideCounter = oldPdev->sideCounter;
    newPdev->firstOrientation = oldPdev->firstOrientation;
    newPdev->firstRotate180 = oldPdev->firstRotate180;
    newPdev->jobHeaderWritten = oldPdev->jobHeaderWritten;
    newPdev->headerSection = oldPdev->headerSection;
    newPdev->bindingLatch = oldPdev->bindingLatch;
    newPdev->newSheet = oldPdev->newSheet;
    newPdev->orientationLatched = oldPdev->orientationLatched;
    newPdev->latchedOrientation = oldPdev->latchedOrientation;
    newPdev->pageCopiesOverride = oldPdev->pageCopiesOverride;
    newPdev->tabIndex = oldPdev->tabIndex;
    std::memcpy(newPdev->tabFlags, oldPdev->tabFlags, sizeof newPdev->tabFlags);
    std::memcpy(newPdev->interSheetState, oldPdev->interSheetState, sizeof newPdev->interSheetState);
    std::memcpy(newPdev->driverJobId, oldPdev->driverJobId, sizeof newPdev->driverJobId);
    std::memcpy(newPdev->dateStamp, oldPdev->dateStamp, sizeof newPdev->dateStamp);
    newPdev->outputCancelled = oldPdev->outputCancelled;
    // The fonts the printer holds stay with the job: the new PDEV takes the list.
    std::swap(newPdev->downloadedFonts, oldPdev->downloadedFonts);
    newPdev->xl.font = oldPdev->xl.font;
    CopyAuthFields(oldPdev, newPdev);
    std::memcpy(&newPdev->currentBlock->devDMode.devOption, &oldPdev->currentBlock->devDMode.devOption,
                sizeof(DevOption));

    if (!newHasJobId && started) {
        KeepDocumentSettings(oldPdev->currentBlock->oem, newPdev->currentBlock->oem);
        const bool layout = Rnd_IsNupOrBooklet(oldPdev);
        const int sheetDiffers = Rnd_SheetSettingsDiffer(oldPdev, newPdev);
        const bool differs = sheetDiffers != 0 || (layout && Rnd_LayoutDiffers(oldPdev, newPdev) != 0);
        if (newPdev->spoolingOn != 0) {
            // The replay starts the new layout on a sheet of its own.
            if (layout && differs) newPdev->sheetPageCount = 0;
        } else if (!layout || differs) {
            newPdev->newSheet = sheetDiffers;
            const bool partlyFilled = layout && oldPdev->sheetPageOpen != 0 &&
                                      oldPdev->sheetPageCount % Rnd_GetNupLayout(oldPdev)->pages != 0;
            if (partlyFilled) {
                // The old layout's sheet ends here, with the old settings; its counters go on.
                Rnd_CloseSheet(oldPdev);
                newPdev->xl.page = oldPdev->xl.page;
                newPdev->sheetPageOpen = 0;
                std::memcpy(newPdev->tabFlags, oldPdev->tabFlags, sizeof newPdev->tabFlags);
            } else {
                // A sheet whose settings change starts on a new sheet; a pending blank back
                // side is counted.
                XlPageState& page = newPdev->xl.page;
                if (sheetDiffers != 0 && (page.nSideCount & 1) != 0) {
                    page.nCopySideCount += newPdev->currentBlock->oem.nCopies;
                    page.nSideCount += 1;
                }
                newPdev->newSheet = 0;
            }
            if (layout) newPdev->sheetPageCount = 0;
            newPdev->sidesTotal = static_cast<LONG>(newPdev->xl.page.nCopySideCount);
            newPdev->sideCounter = static_cast<LONG>(newPdev->xl.page.nSideCount);
        }
    }
    Oem_StoreChecksum(newPdev->currentBlock->oem);
}
