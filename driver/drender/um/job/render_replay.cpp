// The replay of a spooled job at its end: the job header section, the overlay form's stored
// stream, the recorded pages in runs (posters enlarged over several sheets through a stored
// stream, pages placed one or N per sheet), and the trailer section. Bytes are copied, never
// parsed, through one 65,536-byte buffer. A segment that cannot be read, or whose bytes the
// spooler no longer takes, stops the replay.
#include "job/render_replay.h"
#include "job/render_tab_pages.h"
#include "oemdev_values.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pclxl/xl_graphics_state.h"
#include "pclxl/xl_path.h"
#include "pclxl/xl_session.h"
#include "pclxl/xl_stream.h"
#include "place/render_geometry.h"
#include "place/render_place.h"

namespace {

SpoolSegment* Pages(const RenderPdev* pdev) { return static_cast<SpoolSegment*>(pdev->pageSegments); }
SpoolSegment* Sections(const RenderPdev* pdev) { return static_cast<SpoolSegment*>(pdev->sectionSegments); }

void SyncPageState(RenderPdev* pdev)
{
    pdev->sideCounter = static_cast<LONG>(pdev->xl.page.nSideCount);
    pdev->sidesTotal = static_cast<LONG>(pdev->xl.page.nCopySideCount);
    pdev->lastCopies = pdev->xl.page.wLastCopies;
}

// EndPage of a replayed sheet and the state every sheet end resets.
void EndSheet(RenderPdev* pdev, WORD copies)
{
    pdev->xl.page.fPageEndsSheet = static_cast<DWORD>(pdev->newSheet);
    pdev->xl.page.wCopiesOverride = pdev->pageCopiesOverride;
    Xl_WriteEndPage(pdev->xl, copies);
    SyncPageState(pdev);
    Rnd_ResetPageGraphicsState(pdev);
    pdev->sheetPageOpen = 0;
    pdev->newSheet = 0;
}

// A snapshot of the PDEV state and its DEVMODE block, to compare a page against the sheet.
struct PdevSnapshot {
    RenderPdev* copy = nullptr;
    explicit PdevSnapshot(const RenderPdev* pdev)
    {
        copy = static_cast<RenderPdev*>(Rnd_AllocZeroed(sizeof(RenderPdev)));
        if (copy == nullptr) return;
        std::memcpy(copy, pdev, sizeof(RenderPdev));
        copy->block = *pdev->currentBlock;
        copy->currentBlock = &copy->block;
    }
    ~PdevSnapshot() { Rnd_Free(copy); }
    PdevSnapshot(const PdevSnapshot&) = delete;
    PdevSnapshot& operator=(const PdevSnapshot&) = delete;
};

// 1 when page `k` needs another sheet than the state before it (the settings of page k stay
// applied); -1 when no memory was left for the comparison.
int PageStartsNewSheet(RenderPdev* pdev, LONG k)
{
    PdevSnapshot before(pdev);
    if (before.copy == nullptr) return -1;
    Rnd_UsePageSettings(pdev, &Pages(pdev)[k].settings);
    const int sheetDiffers = Rnd_SheetSettingsDiffer(before.copy, pdev);
    pdev->newSheet = sheetDiffers;
    const OEMDEV& a = before.copy->currentBlock->oem;
    const OEMDEV& b = pdev->currentBlock->oem;
    const bool layoutDiffers = (a.bNup ? a.nNup : 0) != (b.bNup ? b.nNup : 0);
    return sheetDiffers != 0 || layoutDiffers ? 1 : 0;
}

void WriteEmptyPath(XlWriter& xl) { Xl_WriteOperator(xl, XlOperator::NewPath); }

XlBox16 Box(LONG left, LONG top, LONG right, LONG bottom)
{
    return {Xl_ClampToSInt16(left), Xl_ClampToSInt16(top), Xl_ClampToSInt16(right), Xl_ClampToSInt16(bottom)};
}

void WriteOrigin(RenderPdev* pdev, LONG x, LONG y)
{
    pdev->xl.page.ptPageOriginX = Xl_ClampToSInt16(x);
    pdev->xl.page.ptPageOriginY = Xl_ClampToSInt16(y);
    Xl_WriteSetPageOrigin(pdev->xl);
}

void SelectColorSpace(RenderPdev* pdev)
{
    Xl_WriteSetColorSpace(pdev->xl, IsGrayscale(pdev->currentBlock->oem.nColorMode) ? 1 : 2, nullptr, 0);
}

int ReplayPosterSheets(RenderPdev* pdev, BYTE* buffer, WORD copies, LONG pageIndex);

// Before another copy of a two-sided document: a copy that ended on a front side gets a blank
// back, so that no sheet carries pages of two copies.
void StartCopyOnFrontSide(RenderPdev* pdev, WORD copies)
{
    if ((pdev->xl.page.nSideCount & 1) == 0 || pdev->xl.page.bLastDoubleSides == 1) return;
    Xl_StartPage(pdev->xl);
    EndSheet(pdev, copies);
}

}  // namespace

void Rnd_UsePageSettings(RenderPdev* pdev, const PageSettings* settings)
{
    DModeBlock* block = pdev->currentBlock;
    Rnd_ApplyPageSettings(&block->oem, settings);
    BYTE reserved[16];
    Rnd_GetDocumentGeometry(&pdev->sheetGeometry, reserved, block, Rnd_GetDocumentOrientation(pdev));
}

int Rnd_CopySegment(RenderPdev* pdev, const SpoolSegment* segment, BYTE* buffer, size_t bufferSize, SpoolObject* target)
{
    if (segment->store == nullptr) return 0;
    ULONGLONG done = 0;
    while (done < segment->length) {
        const ULONGLONG left = segment->length - done;
        const size_t piece = left < bufferSize ? static_cast<size_t>(left) : bufferSize;
        size_t got = 0;
        if (!SpoolObj_ReadAt(segment->store, segment->start + done, buffer, piece, &got) || got == 0) return 0;
        if (target != nullptr) {
            if (!SpoolObj_WriteAt(target, target->size, buffer, got)) return 0;
        } else if (!Rnd_BufferedWrite(pdev, buffer, got) || (pdev->jobFlags & JobFlag::WriteFailed) != 0) {
            // The spooler took no more (a cancelled job, a full disk): nothing is left to copy into.
            return 0;
        }
        done += got;
    }
    return 1;
}

int Rnd_DefineStoredStream(RenderPdev* pdev, const SpoolSegment* segment, const char* name, BYTE* buffer)
{
    if (!Xl_WriteBeginStoredStream(pdev->xl, name, segment->length)) return 0;
    if (segment->length != 0 && !Rnd_CopySegment(pdev, segment, buffer, kReplayBufferSize, nullptr)) return 0;
    Xl_WriteEndStream(pdev->xl);
    return 1;
}

void Rnd_ReplayJob(RenderPdev* pdev)
{
    pdev->spoolingOn = 0;
    OEMDEV& oem = pdev->currentBlock->oem;
    const LONG a = pdev->pageSegmentCount;
    if (a > 0) Rnd_UsePageSettings(pdev, &Pages(pdev)[0].settings);
    const bool booklet = Rnd_IsDriverBooklet(pdev);
    ReplayRange range{};
    Rnd_GetReplayRange(a, booklet, Rnd_HasDriverFrontCover(pdev) ? oem.nFrontCoverMode : 0,
                       Rnd_HasDriverBackCover(pdev) ? oem.nBackCoverMode : 0, &range);
    const LONG b = range.first, c = range.backMode, d = range.end;
    const WORD copies = Rnd_PageCopies(pdev);
    const WORD repeats = Rnd_DocumentRepeats(pdev);
    BYTE* buffer = static_cast<BYTE*>(Rnd_AllocZeroed(kReplayBufferSize));
    if (buffer == nullptr) return;
    LONG section = 0;
    bool ok = true;
    if (pdev->headerSection != 0 && pdev->sectionSegmentCount > 0) {
        ok = Rnd_CopySegment(pdev, &Sections(pdev)[0], buffer, kReplayBufferSize, nullptr) != 0;
        section = 1;
    }
    if (ok && Rnd_HasPrintWithFormRequest(pdev) &&
        Rnd_LoadRegisteredForm(pdev, static_cast<SpoolObject*>(pdev->pageSpool))) {
        SpoolSegment form;
        SpoolSeg_Init(&form, 0, static_cast<SpoolObject*>(pdev->pageSpool), nullptr);
        char name[16];
        std::snprintf(name, sizeof name, "O%d", oem.nFormListPos);
        if (Rnd_DefineStoredStream(pdev, &form, name, buffer)) pdev->overlayStreamDefined = 1;
    }
    if (ok && a > 0) {
        pdev->sheetPageCount = 0;
        pdev->lastMediaSource = pdev->lastMediaType = 0;
        pdev->sheetPrintType = pdev->printTypeSent = 0;
        pdev->orientationLatched = 0;
        pdev->xl.page.wSheetOrientation = 0;
        // Collated copies: the whole document again, each copy from a front side and counting
        // its sides from 0 as the first copy does, so that the sheets the page numbers choose
        // (tab and inserted sheets, overlays) come again in every copy.
        for (WORD copy = 0; ok && copy < repeats; ++copy) {
            if (copy > 0) {
                StartCopyOnFrontSide(pdev, copies);
                pdev->xl.page.nSideCount = 0;
            }
            pdev->interSheetsReplayed = 0;
            Rnd_UsePageSettings(pdev, &Pages(pdev)[0].settings);
            if (booklet && (oem.nFrontCoverMode != 0 || c != 0) && (Rnd_HasDriverFrontCover(pdev) || c != 0))
                ok = Rnd_ReplayBookletCovers(pdev, buffer, copies, a, c, b, d) != 0;
            if (ok) ok = Rnd_ReplayPages(pdev, buffer, copies, a, b, d) != 0;
        }
    }
    if (ok && section < pdev->sectionSegmentCount)
        Rnd_CopySegment(pdev, &Sections(pdev)[section], buffer, kReplayBufferSize, nullptr);
    if (a > 0) Rnd_UsePageSettings(pdev, &Pages(pdev)[0].settings);
    Rnd_Free(buffer);
}

int Rnd_ReplayPages(RenderPdev* pdev, BYTE* buffer, WORD copies, LONG count, LONG first, LONG end)
{
    SpoolSegment* pages = Pages(pdev);
    LONG i = first;
    while (i < end) {
        Rnd_UsePageSettings(pdev, &pages[i].settings);
        const bool booklet = Rnd_IsDriverBooklet(pdev);
        LONG j = i + 1;
        for (; j < end; ++j) {
            if (pages[j].settings.jobStarted == 0) continue;
            Rnd_UsePageSettings(pdev, &pages[j].settings);
            if (Rnd_IsDriverBooklet(pdev) != booklet) break;
        }
        pdev->sheetPageCount = 0;
        Rnd_UsePageSettings(pdev, &pages[i].settings);
        int ok = 0;
        if (!booklet) {
            ok = Rnd_ReplayRun(pdev, buffer, copies, i, j);
        } else {
            // A booklet starts on a front side.
            if (!Is(pdev->currentBlock->oem.nDuplex, PrintType::Simplex) && (pdev->xl.page.nSideCount & 1) != 0) {
                Xl_StartPage(pdev->xl);
                EndSheet(pdev, copies);
            }
            ok = Rnd_ReplayBooklet(pdev, buffer, copies, count, i, j);
        }
        if (!ok) return 0;
        i = j;
    }
    return 1;
}

int Rnd_ReplayRun(RenderPdev* pdev, BYTE* buffer, WORD copies, LONG first, LONG end)
{
    SpoolSegment* pages = Pages(pdev);
    XlWriter& xl = pdev->xl;
    const bool poster = IsPosterLayout(pdev->currentBlock->oem);
    if (poster) {
        XlPageSettings page{};
        if (xl.host->GetPageSettings(page)) Xl_GetPageOrientation(xl, page);
    }
    LONG i = first;
    while (i < end) {
        Rnd_UsePageSettings(pdev, &pages[i].settings);
        OEMDEV* dm = &pdev->currentBlock->oem;
        const bool layout = Rnd_IsNupOrBooklet(pdev);
        const LONG perSheet = Rnd_GetNupLayout(pdev)->pages;
        if (poster) {
            SpoolObj_Reset(static_cast<SpoolObject*>(pdev->pageSpool), 1);
            pdev->spoolingOn = 1;
        } else {
            Rnd_TabStepsBeforeSheet(pdev, copies, i);
            if (layout) Rnd_BeginLayoutSheet(pdev);
            else Xl_StartPage(xl);
            Rnd_TabStepsAfterBeginPage(pdev);
            if (dm->nFormLaying == 0) Rnd_ApplyOverlayIfDue(pdev);
            if (!layout) {
                pdev->sheetPageOpen = 1;
                Rnd_SetPageTransform(pdev, pdev->sheetPageCount);
            }
        }
        LONG k = i;
        const LONG limit = std::min(end, i + perSheet);
        for (; k < limit; ++k) {
            if (k > i) {
                const int differs = PageStartsNewSheet(pdev, k);
                if (differs != 0) {
                    pdev->sheetPageCount = 0;
                    if (differs < 0) return 0;
                    break;
                }
            }
            if (layout) {
                Rnd_PlaceNupPage(pdev, &pdev->currentBlock->oem, pdev->sheetPageCount);
                ++pdev->sheetPageCount;
            }
            SpoolObject* target = poster ? static_cast<SpoolObject*>(pdev->pageSpool) : nullptr;
            if (!Rnd_CopySegment(pdev, &pages[k], buffer, kReplayBufferSize, target)) {
                pdev->spoolingOn = 0;
                return 0;
            }
            if (layout) {
                if (pdev->currentBlock->oem.bNupBorder_ui != 0)
                    Rnd_DrawNupBorder(pdev, &pdev->currentBlock->oem, pdev->sheetPageCount);
                if (pdev->sheetPageCount % perSheet == 0) pdev->sheetPageOpen = 0;
            } else {
                pdev->sheetPageOpen = 0;
            }
            Rnd_ResetPageGraphicsState(pdev);
        }
        if (k == i + perSheet && k < end && PageStartsNewSheet(pdev, k) > 0) pdev->sheetPageCount = 0;
        Rnd_UsePageSettings(pdev, &pages[i].settings);
        if (poster) {
            if (!ReplayPosterSheets(pdev, buffer, copies, i)) return 0;
        } else {
            if (pdev->currentBlock->oem.nFormLaying == 1) Rnd_ApplyOverlayIfDue(pdev);
            Rnd_TabStepsBeforeEndPage(pdev, i, k);
            EndSheet(pdev, copies);
            Rnd_TabStepsAfterEndPage(pdev, copies, i);
            SyncPageState(pdev);
        }
        i = k;
    }
    return 1;
}

namespace {

int ReplayPosterSheets(RenderPdev* pdev, BYTE* buffer, WORD copies, LONG pageIndex)
{
    XlWriter& xl = pdev->xl;
    pdev->spoolingOn = 0;
    char name[16];
    std::snprintf(name, sizeof name, "P%ld", static_cast<long>(pageIndex) + 1);
    SpoolSegment collected;
    SpoolSeg_Init(&collected, pageIndex + 1, static_cast<SpoolObject*>(pdev->pageSpool),
                  &Pages(pdev)[pageIndex].settings);
    if (!Rnd_DefineStoredStream(pdev, &collected, name, buffer)) return 0;
    const OEMDEV& dm = pdev->currentBlock->oem;
    const LONG tiles = PosterSheetsPerSide(dm.nNup);
    LONG x = 0, y = 0, width = 0, height = 0;
    Rnd_GetReducedPageGeometry(pdev, &x, &y, &width, &height);
    const bool layout = Rnd_IsNupOrBooklet(pdev);
    for (LONG row = 0; row < tiles; ++row) {
        for (LONG column = 0; column < tiles; ++column) {
            Rnd_TabStepsBeforeSheet(pdev, copies, pageIndex);
            Xl_StartPage(xl);
            Rnd_TabStepsAfterBeginPage(pdev);
            if (dm.nFormLaying == 0) Rnd_ApplyOverlayIfDue(pdev);
            if (!layout) Rnd_SetPageTransform(pdev, pdev->sheetPageCount - 1);
            if (tiles > 1) Rnd_ExecPosterTile(pdev, pdev->sheetPageCount - 1, name, tiles, width, height, column, row);
            else Xl_WriteExecStream(xl, name);
            // The page's stream is removed on the sheet of its last tile, after its last use:
            // interpreters refuse RemoveStream between pages.
            if (row == tiles - 1 && column == tiles - 1) Xl_WriteRemoveStream(xl, name);
            Rnd_ResetPageGraphicsState(pdev);
            Rnd_DrawPosterMarginLines(pdev, x, y, width, height);
            if (dm.nFormLaying == 1) Rnd_ApplyOverlayIfDue(pdev);
            // The page's caption goes on its first sheet, its tab sheet follows its last.
            const bool firstTile = row == 0 && column == 0;
            Rnd_TabStepsBeforeEndPage(pdev, pageIndex, firstTile ? pageIndex + 1 : pageIndex);
            EndSheet(pdev, copies);
            const bool lastTile = row == tiles - 1 && column == tiles - 1;
            Rnd_TabStepsAfterEndPage(pdev, copies, lastTile ? pageIndex : kSheetWrittenStraight);
            SyncPageState(pdev);
            Rnd_ResetPageGraphicsState(pdev);
            Rnd_ResetPageGraphicsState(pdev);
        }
    }
    return 1;
}

}  // namespace

void Rnd_ExecPosterTile(RenderPdev* pdev, LONG pageIndex, const char* name, LONG tiles, LONG width, LONG height,
                        LONG column, LONG row)
{
    XlWriter& xl = pdev->xl;
    const OEMDEV& dm = pdev->currentBlock->oem;
    Xl_WriteOperator(xl, XlOperator::PushGS);
    LONG bx = 0, by = 0, ix = 0, iy = 0;
    Rnd_GetShiftOffsets(pdev, pageIndex, &bx, &by, &ix, &iy);
    Xl_WriteSetPageScale(xl, tiles * 1000000, tiles * 1000000);
    LONG originX = 0, originY = 0, cellW = width, cellH = height;
    if (dm.bScaleAuto != 0) {
        LONG sx = 1000000, sy = 1000000;
        Rnd_GetFitScale(pdev, &sx, &sy);
        const LONG o = std::max<LONG>(1, tiles * (sx / 100)), oy = std::max<LONG>(1, tiles * (sy / 100));
        originX = (bx + ix) * 10000 / o;
        originY = (by + iy) * 10000 / o;
        cellW = width * 10000 / o;
        cellH = height * 10000 / oy;
    } else {
        const LONG zoom = Rnd_GetOutPaperZoom(pdev);
        const LONG l = std::max<LONG>(1, tiles * (dm.nScale * 100 / zoom));
        originX = (bx + ix) * 100 / l;
        originY = (by + iy) * 100 / l;
        cellW = width * 100 / l;
        cellH = height * 100 / l;
    }
    WriteOrigin(pdev, -(column * cellW), -(row * cellH));
    Xl_WriteExecStream(xl, name);
    // The stream leaves the page's last pen, brush and raster operation behind, unknown to the
    // cache: the mask is filled only, never stroked.
    Rnd_ResetPageGraphicsState(pdev);
    Xl_WriteSetPenSource(xl, nullptr, true);
    Xl_WriteOperator(xl, XlOperator::SetClipToPage);
    SelectColorSpace(pdev);
    const BYTE white[3] = {255, 255, 255};
    Xl_WriteSetBrushSource(xl, white, 0, 0, 0, 0, false);
    Xl_SelectRop(xl, 0xF0);
    Xl_WriteSetFillMode(xl, 1);
    WriteEmptyPath(xl);
    // Even-odd fill: the whole enlarged page but the tile is painted white.
    const XlBox16 page = Box(0, 0, tiles * cellW - 1, tiles * cellH - 1);
    const XlBox16 tile = Box(column * cellW - originX, row * cellH - originY, column * cellW - originX + cellW - 1,
                             row * cellH - originY + cellH - 1);
    Xl_WriteRectanglePath(xl, &page);
    Xl_WriteRectanglePath(xl, &tile);
    Xl_WritePaintPath(xl);
    Xl_WriteOperator(xl, XlOperator::PopGS);
}

void Rnd_DrawPosterMarginLines(RenderPdev* pdev, LONG x, LONG y, LONG width, LONG height)
{
    if (pdev->currentBlock->oem.nPosterMarginLine == 0) return;
    XlWriter& xl = pdev->xl;
    Xl_WriteOperator(xl, XlOperator::PushGS);
    Xl_WriteOperator(xl, XlOperator::SetPageDefaultCTM);
    WriteOrigin(pdev, x, y);
    SelectColorSpace(pdev);
    Xl_WriteSetFillMode(xl, 0);
    const BYTE black[3] = {0, 0, 0};
    Xl_WriteSetPenSource(xl, black, false);
    Xl_SelectLineDash(xl, 2, nullptr, 0);
    Xl_WriteSetBrushSource(xl, nullptr, 0, 0, 0, 0, true);
    const XlBox16 frame = Box(0, 0, width - 1, height - 1);
    Xl_WriteRectangle(xl, &frame);
    Xl_WritePaintPath(xl);
    Xl_WriteOperator(xl, XlOperator::PopGS);
}

void Rnd_ApplyOverlayIfDue(RenderPdev* pdev)
{
    if (!Rnd_HasPrintWithFormRequest(pdev)) return;
    const OEMDEV& dm = pdev->currentBlock->oem;
    LONG p = static_cast<LONG>(pdev->xl.page.nSideCount);
    if (Is(dm.nDuplex, PrintType::Simplex)) p /= 2;
    p += 1;
    if (Rnd_HasDriverFrontCover(pdev) && dm.nFrontCoverMode == 1) p -= !Is(dm.nDuplex, PrintType::Simplex) ? 2 : 1;
    if (p <= 0) return;
    const bool due = dm.nOverlay == 2 || (dm.nOverlay == 3 && p == 1) || (dm.nOverlay == 4 && p % 2 == 0) ||
                     (dm.nOverlay == 5 && p % 2 == 1);
    if (due) Rnd_ExecOverlayStream(pdev);
}

void Rnd_ExecOverlayStream(RenderPdev* pdev)
{
    if (pdev->overlayStreamDefined == 0) return;
    XlWriter& xl = pdev->xl;
    const OEMDEV& dm = pdev->currentBlock->oem;
    Xl_WriteOperator(xl, XlOperator::PushGS);
    Xl_WriteOperator(xl, XlOperator::SetPageDefaultCTM);
    if (dm.nFormLaying == 1) Xl_WriteOperator(xl, XlOperator::SetClipToPage);
    Rnd_SetPageOrigin(pdev, pdev->sheetPageCount > 0 ? pdev->sheetPageCount - 1 : 0);
    Xl_WriteSetPageOrigin(xl);
    if (dm.nBindingMode == 1) {
        const LONG b = Rnd_GetBindingShiftScale(pdev);
        Xl_WriteSetPageScale(xl, b, b);
    }
    char name[16];
    std::snprintf(name, sizeof name, "O%d", dm.nFormListPos);
    Xl_WriteExecStream(xl, name);
    Xl_WriteOperator(xl, XlOperator::PopGS);
}
