// The job layer's side of spooling: deciding at job start that pages are held back, taking each
// page's settings at its start, recording each finished page in the job's temporary file, the
// header and trailer sections, and releasing everything at job end, on failure and at disable.
// The job header section may carry secrets in clear (templates that ask for no cipher): it stays
// in a memory object of its own, never in the temporary file, and is wiped before it is freed.
#include "job/render_replay.h"
#include "job/render_tab_pages.h"

#include <cstring>

#include "oemdev_values.h"
#include "paint/render_text.h"
#include "place/render_geometry.h"
#include "place/render_place.h"

namespace {

DWORD JobNumber(const RenderPdev* pdev)
{
    return pdev->jobId != 0 ? pdev->jobId : static_cast<DWORD>(pdev->documentJobId);
}

SpoolObject* PageSpool(const RenderPdev* pdev) { return static_cast<SpoolObject*>(pdev->pageSpool); }
SpoolObject* JobSpool(const RenderPdev* pdev) { return static_cast<SpoolObject*>(pdev->jobSpool); }
SpoolSegment* Sections(const RenderPdev* pdev) { return static_cast<SpoolSegment*>(pdev->sectionSegments); }
SpoolSegment* Pages(const RenderPdev* pdev) { return static_cast<SpoolSegment*>(pdev->pageSegments); }

void DestroyWiped(SpoolObject* obj)
{
    SpoolObj_Wipe(obj);
    SpoolObj_Destroy(obj);
}

}  // namespace

bool Rnd_HasCreateFormRequest(const RenderPdev* pdev)
{
    const OEMDEV& oem = pdev->currentBlock->oem;
    const LONG dialog = Rnd_Model() != nullptr ? Rnd_Model()->Overlay_DlgType : 0;
    return (dialog == 1 && oem.bCreateForm != 0) || (dialog == 2 && oem.nOverlay_Switch_op == 1);
}

bool Rnd_HasPrintWithFormRequest(const RenderPdev* pdev)
{
    const OEMDEV& oem = pdev->currentBlock->oem;
    const LONG dialog = Rnd_Model() != nullptr ? Rnd_Model()->Overlay_DlgType : 0;
    const bool asked = (dialog == 1 && oem.bOverlay != 0) || (dialog == 2 && oem.nOverlay_Switch_op == 2);
    return asked && oem.nFormListPos != -1 && !Rnd_HasCreateFormRequest(pdev);
}

void Rnd_DecideSpooling(RenderPdev* pdev)
{
    const OEMDEV& oem = pdev->currentBlock->oem;
    const bool collatedCopies = Rnd_IsCollated(pdev) && oem.nCopies > 1;
    if (oem.bStopBlankPaper != 0 || Rnd_IsDriverBooklet(pdev) || Rnd_HasCreateFormRequest(pdev) ||
        Rnd_HasPrintWithFormRequest(pdev) || IsPosterLayout(oem) || collatedCopies) {
        pdev->spoolingOn = 1;
        pdev->jobSpooled = 1;
    }
    if (pdev->spoolingOn == 0) return;
    if (pdev->pageSpool == nullptr) pdev->pageSpool = SpoolObj_Create(JobNumber(pdev), SpoolKind::Memory);
    if (pdev->jobSpool == nullptr) pdev->jobSpool = SpoolObj_Create(JobNumber(pdev), SpoolKind::File);
    if (pdev->pageSpool != nullptr && pdev->jobSpool != nullptr) return;
    // Without both objects no page could be recorded and replayed: the job is printed straight,
    // one page per sheet, rather than sent without its page frames.
    Rnd_ReleaseSpoolState(pdev);
    pdev->spoolingOn = 0;
    pdev->jobSpooled = 0;
}

bool Rnd_IsCollated(const RenderPdev* pdev)
{
    const DModeBlock* block = pdev->currentBlock;
    return block->devmode.dmCollate == DMCOLLATE_TRUE || block->oem.bCollate != 0;
}

WORD Rnd_DocumentRepeats(const RenderPdev* pdev)
{
    const WORD copies = pdev->currentBlock->oem.nCopies;
    return Rnd_IsCollated(pdev) && copies > 1 && pdev->jobSpooled != 0 ? copies : 1;
}

WORD Rnd_PageCopies(const RenderPdev* pdev)
{
    return Rnd_DocumentRepeats(pdev) > 1 ? 1 : pdev->currentBlock->oem.nCopies;
}

void Rnd_BeginSpooledPage(RenderPdev* pdev)
{
    pdev->xl.gs.fPenWhite = 0;
    pdev->xl.gs.fBrushWhite = 0;
    PageSettings settings;
    Rnd_GetPageSettings(pdev, &settings);
    std::memcpy(pdev->pageSettings, &settings, sizeof settings);
    XlPageSettings page{};
    if (pdev->xl.host != nullptr && pdev->xl.host->GetPageSettings(page)) Xl_GetPageOrientation(pdev->xl, page);
    pdev->xl.page.bLastDoubleSides = settings.nDuplex;
    pdev->sheetPrintType = settings.nDuplex;
    if (Rnd_IsNupOrBooklet(pdev)) ++pdev->sheetPageCount;
}

void Rnd_CloseSection(RenderPdev* pdev, LONG kind)
{
    SpoolObject* page = PageSpool(pdev);
    if (page == nullptr || JobSpool(pdev) == nullptr) return;
    SpoolObject* target = JobSpool(pdev);
    if (kind == SectionKind::JobHeader) {
        target = SpoolObj_Create(JobNumber(pdev), SpoolKind::Memory);
        if (target == nullptr) return;  // the header stays in the page spool object and is dropped
    }
    SpoolSegment segment;
    SpoolSeg_Init(&segment, kind, page, nullptr);
    SpoolSegment* grown = SpoolSeg_Append(Sections(pdev), pdev->sectionSegmentCount, &segment, target);
    if (grown != nullptr) {
        pdev->sectionSegments = grown;
        ++pdev->sectionSegmentCount;
        if (grown[pdev->sectionSegmentCount - 1].kind == SectionKind::JobHeader) pdev->headerSection = 1;
    } else if (kind == SectionKind::JobHeader) {
        DestroyWiped(target);
    }
    if (kind == SectionKind::JobHeader) SpoolObj_Wipe(page);
    SpoolObj_Reset(page, 1);
}

void Rnd_EndSpooledPage(RenderPdev* pdev)
{
    const OEMDEV& oem = pdev->currentBlock->oem;
    SpoolObject* page = PageSpool(pdev);
    // Every replayed page must carry its own fonts: the page ends with them removed.
    if (pdev->jobSpooled != 0) Rnd_RemoveDownloadedFonts(pdev);
    if (oem.bStopBlankPaper != 0 && pdev->pageContent == 0 && pdev->xl.dwPageContent == 0) {
        SpoolObj_Reset(page, 1);  // a blank page disappears; no counter moves
        return;
    }
    const LONG pages = Rnd_GetNupLayout(pdev)->pages;
    if (!Rnd_IsNupOrBooklet(pdev) || pdev->sheetPageCount % pages == 0) {
        Rnd_AdvanceSideCounter(pdev);
        pdev->sheetPageOpen = 0;
        pdev->newSheet = 0;
    }
    const bool record =
        JobSpool(pdev) != nullptr && page != nullptr && !(Rnd_HasCreateFormRequest(pdev) && pdev->pageSegmentCount > 0);
    if (record) {
        PageSettings settings;
        std::memcpy(&settings, pdev->pageSettings, sizeof settings);
        SpoolSegment segment;
        SpoolSeg_Init(&segment, pdev->pageSegmentCount + 1, page, &settings);
        SpoolSegment* grown = SpoolSeg_Append(Pages(pdev), pdev->pageSegmentCount, &segment, JobSpool(pdev));
        if (grown != nullptr) {
            pdev->pageSegments = grown;
            ++pdev->pageSegmentCount;
        }
    }
    SpoolObj_Reset(page, 1);
}

void Rnd_AppendPendingToLastPage(RenderPdev* pdev)
{
    SpoolObject* page = PageSpool(pdev);
    SpoolObject* job = JobSpool(pdev);
    if (page == nullptr || job == nullptr || page->size == 0 || pdev->pageSegmentCount < 1) return;
    SpoolSegment& last = Pages(pdev)[pdev->pageSegmentCount - 1];
    // The job object is only ever appended to, so the last page's bytes end where it ends.
    if (last.store != job || last.start + last.length != job->size) return;
    const ULONGLONG added = page->size;
    if (!SpoolObj_CopyRange(page, 0, job, job->size, added)) return;
    last.length += added;
    SpoolObj_Reset(page, 1);
}

void Rnd_FinishSpooledJob(RenderPdev* pdev)
{
    // An aborted or failed document sends nothing more: there is nothing to replay it into.
    if (pdev->jobSpool != nullptr && (pdev->jobFlags & JobFlag::WriteFailed) == 0) {
        Rnd_CloseSection(pdev, SectionKind::Trailer);
        if (Rnd_HasCreateFormRequest(pdev)) Rnd_WriteFormFile(pdev, Pages(pdev));
        else Rnd_ReplayJob(pdev);
    }
    Rnd_ReleaseSpoolState(pdev);
    pdev->spoolingOn = 0;
    pdev->jobSpooled = 0;
    pdev->headerSection = 0;
    pdev->overlayStreamDefined = 0;
}

void Rnd_ReleaseSpoolState(RenderPdev* pdev)
{
    SpoolSegment* sections = Sections(pdev);
    for (LONG i = 0; i < pdev->sectionSegmentCount; ++i)
        if (sections[i].store != nullptr && sections[i].store != pdev->jobSpool) DestroyWiped(sections[i].store);
    SpoolSeg_FreeArray(sections);
    pdev->sectionSegments = nullptr;
    pdev->sectionSegmentCount = 0;
    SpoolSeg_FreeArray(Pages(pdev));
    pdev->pageSegments = nullptr;
    pdev->pageSegmentCount = 0;
    SpoolSeg_FreeArray(static_cast<SpoolSegment*>(pdev->interSheetSegments));
    pdev->interSheetSegments = nullptr;
    pdev->interSheetSegmentCount = 0;
    pdev->interSheetsReplayed = 0;
    Rnd_ReleaseTabCaptures(pdev);
    // The page object may hold the job header until its section is closed.
    DestroyWiped(PageSpool(pdev));
    pdev->pageSpool = nullptr;
    SpoolObj_Destroy(JobSpool(pdev));
    pdev->jobSpool = nullptr;
    DestroyWiped(static_cast<SpoolObject*>(pdev->parkedSpool));
    pdev->parkedSpool = nullptr;
    pdev->captureActive = 0;
}

void Rnd_MoveSpoolState(RenderPdev* from, RenderPdev* to)
{
    if (from == to) return;
    Rnd_ReleaseSpoolState(to);
    to->pageSpool = from->pageSpool;
    to->jobSpool = from->jobSpool;
    to->sectionSegments = from->sectionSegments;
    to->sectionSegmentCount = from->sectionSegmentCount;
    to->pageSegments = from->pageSegments;
    to->pageSegmentCount = from->pageSegmentCount;
    to->interSheetSegments = from->interSheetSegments;
    to->interSheetSegmentCount = from->interSheetSegmentCount;
    to->parkedSpool = from->parkedSpool;
    to->tabPostCapture = from->tabPostCapture;
    to->tabPostSegments = from->tabPostSegments;
    to->tabPostSegmentCount = from->tabPostSegmentCount;
    to->tabProcCapture = from->tabProcCapture;
    to->tabProcSegments = from->tabProcSegments;
    to->tabProcSegmentCount = from->tabProcSegmentCount;
    to->captureActive = from->captureActive;
    to->savedSpoolingOn = from->savedSpoolingOn;
    to->overlayStreamDefined = from->overlayStreamDefined;
    from->pageSpool = from->jobSpool = from->sectionSegments = from->pageSegments = from->parkedSpool = nullptr;
    from->interSheetSegments = from->tabPostCapture = from->tabPostSegments = nullptr;
    from->tabProcCapture = from->tabProcSegments = nullptr;
    from->tabPostSegmentCount = from->tabProcSegmentCount = 0;
    from->sectionSegmentCount = from->pageSegmentCount = from->interSheetSegmentCount = from->captureActive = 0;
}
