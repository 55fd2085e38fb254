// The document, page and band entry points: they keep the document identifiers and the page
// counters of the PDEV, start and end the PCL XL job and its pages, and push the collected bytes
// to the spooler. A spooler write that fails makes the call that saw it return FALSE (and every
// later call that needs the spooler); the engine then ends the document.
#include "core/render_ddi.h"
#include "job/render_job.h"

namespace {

constexpr size_t kDocumentNameChars = 259;

void StartPageOfJob(RenderPdev* pdev)
{
    if (pdev->pagesSinceEnable == 1) {
        Rnd_StartJob(pdev);
        pdev->jobFlags |= JobFlag::Started;
    }
    Rnd_BeginPage(pdev);
    pdev->jobFlags |= JobFlag::PageOpen;
}

// Ends the page and sends what it left in the output buffer; FALSE when the spooler failed.
BOOL EndPageOfJob(RenderPdev* pdev)
{
    Rnd_EndPage(pdev);
    pdev->jobFlags = (pdev->jobFlags & ~JobFlag::PageOpen) | JobFlag::PageEnded;
    return Rnd_FlushOutputBuffer(pdev);
}

}  // namespace

BOOL DrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId)
{
    RenderPdev* pdev = Rnd_PdevOfSurface(surface);
    if (pdev == nullptr) return FALSE;
    if (documentName != nullptr) {
        size_t length = 0;
        while (length < kDocumentNameChars && documentName[length] != 0 && documentName[length] != u'\n') ++length;
        for (size_t i = 0; i < length; ++i) pdev->documentName[i] = documentName[i];
        for (size_t i = length; i <= kDocumentNameChars; ++i) pdev->documentName[i] = 0;
    }
    if (jobId != 0) pdev->documentJobId = static_cast<LONG>(jobId);
    pdev->jobId = jobId;
    return TRUE;
}

BOOL DrvStartPage(SURFOBJ* surface)
{
    RenderPdev* pdev = Rnd_PdevOfSurface(surface);
    if (pdev == nullptr) return FALSE;
    ++pdev->pagesSinceEnable;
    ++pdev->pagesInDocument;
    if (pdev->banding != 0) return TRUE;  // the page begins at the first DrvNextBand
    StartPageOfJob(pdev);
    pdev->currentBand = 0;
    pdev->bandOriginX = pdev->bands[0].originX;
    pdev->bandOriginY = pdev->bands[0].originY;
    return TRUE;
}

BOOL DrvSendPage(SURFOBJ* surface)
{
    RenderPdev* pdev = Rnd_PdevOfSurface(surface);
    if (pdev == nullptr) return FALSE;
    if (pdev->banding != 0) return TRUE;  // the last DrvNextBand ended the page
    return EndPageOfJob(pdev);
}

BOOL DrvEndDoc(SURFOBJ* surface, FLONG flags)
{
    RenderPdev* pdev = Rnd_PdevOfSurface(surface);
    if (pdev == nullptr) return FALSE;
    const bool aborted = flags == ED_ABORTDOC;
    // An aborted document sends nothing more; its job is still ended so that everything it
    // holds is released.
    if (aborted) pdev->jobFlags |= JobFlag::WriteFailed;
    pdev->documentJobId = 0;
    pdev->jobHeaderWritten = 0;
    if (pdev->jobFlags & JobFlag::Started) {
        Rnd_EndJob(pdev);
        pdev->jobFlags &= ~JobFlag::Started;
    }
    // A write the spooler refused fails the document also when it left nothing waiting (a replay
    // stops at it).
    const BOOL flushed = Rnd_FlushOutputBuffer(pdev) && (pdev->jobFlags & JobFlag::WriteFailed) == 0;
    pdev->pagesSinceEnable = 0;
    pdev->pagesInDocument = 0;
    pdev->jobFlags = 0;
    pdev->sheetPageCount = 0;
    pdev->sheetPageOpen = 0;
    return aborted ? TRUE : flushed;
}

BOOL DrvStartBanding(SURFOBJ* surface, POINTL* origin)
{
    RenderPdev* pdev = Rnd_PdevOfSurface(surface);
    if (pdev == nullptr) return FALSE;
    pdev->currentBand = 0;
    pdev->bandOriginX = pdev->bands[0].originX;
    pdev->bandOriginY = pdev->bands[0].originY;
    if (origin != nullptr) *origin = {pdev->bandOriginX, pdev->bandOriginY};
    return TRUE;
}

BOOL DrvNextBand(SURFOBJ* surface, POINTL* origin)
{
    RenderPdev* pdev = Rnd_PdevOfSurface(surface);
    if (pdev == nullptr) return FALSE;
    if (pdev->currentBand == 0) StartPageOfJob(pdev);
    const LONG next = pdev->currentBand + 1;
    if (next >= pdev->bandCount) {
        const BOOL sent = EndPageOfJob(pdev);
        pdev->currentBand = 0;
        if (origin != nullptr) *origin = {-1, -1};
        return sent;
    }
    pdev->currentBand = next;
    pdev->bandOriginX = pdev->bands[next].originX;
    pdev->bandOriginY = pdev->bands[next].originY;
    if (origin != nullptr) *origin = {pdev->bandOriginX, pdev->bandOriginY};
    return TRUE;
}
