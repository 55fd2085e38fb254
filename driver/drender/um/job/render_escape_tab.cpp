// Tab paper and inter-sheet pages driven by QELMAR_C's escapes: a tab stream is captured into a
// memory spool object of its own and defined as a stored stream ("TABPROC", "TABPROCPOST"); an
// inter-sheet page is drawn straight or captured and printed before the next document page.
#include "job/render_tab_pages.h"

#include <cstring>

#include "pclxl/xl_session.h"
#include "pclxl/xl_stream.h"
#include "job/render_replay.h"
#include "paint/render_text.h"

namespace {

DWORD JobNumber(const RenderPdev* pdev)
{
    return pdev->jobId != 0 ? pdev->jobId : static_cast<DWORD>(pdev->documentJobId);
}

// Tab flags: [0] TABPROC mark 1 (tab-text page), [1] TABPROC mark 2, [2] TABPROCPOST mark,
// [3] inter-sheet capture mode.
constexpr int kTabProcMark1 = 0;
constexpr int kTabProcMark2 = 1;
constexpr int kTabProcPostMark = 2;
constexpr int kCaptureMode = 3;

// Sets the page spool object aside and collects the following bytes in a new one.
BOOL StartCapture(RenderPdev* pdev)
{
    // One capture at a time, and none while a captured inter-sheet page waits.
    if (pdev->captureActive != 0 || pdev->parkedSpool != nullptr) return FALSE;
    SpoolObject* capture = SpoolObj_Create(JobNumber(pdev), SpoolKind::Memory);
    if (capture == nullptr) return FALSE;
    pdev->captureActive = 1;
    pdev->savedSpoolingOn = pdev->spoolingOn;
    pdev->spoolingOn = 1;
    pdev->parkedSpool = pdev->pageSpool;
    pdev->pageSpool = capture;
    return TRUE;
}

// Puts the page spool object back; returns the capture object.
SpoolObject* EndCapture(RenderPdev* pdev)
{
    auto* capture = static_cast<SpoolObject*>(pdev->pageSpool);
    pdev->captureActive = 0;
    pdev->pageSpool = pdev->parkedSpool;
    pdev->parkedSpool = nullptr;
    pdev->spoolingOn = pdev->savedSpoolingOn;
    return capture;
}

}  // namespace

BOOL Rnd_BeginSpoolSection(RenderPdev* pdev)
{
    if (pdev->captureActive != 0 || pdev->parkedSpool != nullptr) return FALSE;
    Rnd_RemoveDownloadedFonts(pdev);
    Xl_WriteOperator(pdev->xl, XlOperator::PushGS);
    Rnd_ResetPageGraphicsState(pdev);
    return StartCapture(pdev);
}

BOOL Rnd_DefineTabStream(RenderPdev* pdev, const char* name)
{
    if (pdev->captureActive == 0) return FALSE;
    // Fonts downloaded while recording exist only inside the stream: it removes them itself, so
    // that the page never removes a font the printer has not been given yet (the stream runs later).
    Rnd_RemoveDownloadedFonts(pdev);
    SpoolObject* capture = EndCapture(pdev);
    PageSettings settings;
    Rnd_GetPageSettings(pdev, &settings);
    SpoolSegment segment;
    SpoolSeg_Init(&segment, 0, capture, &settings);
    BYTE* buffer = static_cast<BYTE*>(Rnd_AllocZeroed(kReplayBufferSize));
    BOOL ok = FALSE;
    if (buffer != nullptr) {
        // Written through the restored output path: into the page being spooled, or out.
        if (Xl_WriteBeginStoredStream(pdev->xl, name, segment.length)) {
            ULONGLONG done = 0;
            ok = TRUE;
            while (done < segment.length && ok) {
                size_t got = 0;
                const ULONGLONG left = segment.length - done;
                ok =
                    SpoolObj_ReadAt(capture, done, buffer, left < kReplayBufferSize ? left : kReplayBufferSize, &got) &&
                    got > 0;
                if (ok) Xl_WriteBytes(pdev->xl, buffer, got);
                done += got;
            }
            Xl_WriteEndStream(pdev->xl);
        }
        Rnd_Free(buffer);
    }
    Xl_WriteOperator(pdev->xl, XlOperator::PopGS);
    Rnd_ResetPageGraphicsState(pdev);
    SpoolObj_Destroy(capture);
    return ok;
}

void Rnd_EndTabProc(RenderPdev* pdev)
{
    if (pdev->tabFlags[kTabProcMark1] == 0 || pdev->tabFlags[kTabProcMark2] == 0) return;
    Rnd_RemoveDownloadedFonts(pdev);
    Xl_WriteExecStream(pdev->xl, "TABPROC");
    Xl_WriteRemoveStream(pdev->xl, "TABPROC");
    pdev->tabFlags[kTabProcMark1] = pdev->tabFlags[kTabProcMark2] = 0;
}

void Rnd_EndTabProcPost(RenderPdev* pdev)
{
    if (pdev->tabFlags[kTabProcPostMark] == 0) return;
    OEMDEV& oem = pdev->currentBlock->oem;
    const BYTE duplex = oem.nDuplex, orientation = oem.nOrientation;
    const SHORT source = oem.nDefaultSource, media = oem.nMediaType;
    const WORD copies = oem.nCopies;
    const DWORD sides = pdev->xl.page.nSideCount;
    oem.nDuplex = pdev->sheetPrintType;
    oem.nOrientation = pdev->latchedOrientation != 0 ? pdev->latchedOrientation : orientation;
    oem.nDefaultSource = pdev->lastMediaSource;
    oem.nMediaType = pdev->lastMediaType;
    oem.nCopies = pdev->lastCopies;
    pdev->xl.page.fTabMode = 1;
    Xl_StartPage(pdev->xl);
    Xl_WriteExecStream(pdev->xl, "TABPROCPOST");
    Xl_WriteRemoveStream(pdev->xl, "TABPROCPOST");
    Xl_WriteEndPage(pdev->xl, pdev->lastCopies);
    Rnd_ResetPageGraphicsState(pdev);
    pdev->xl.page.fTabMode = 0;
    pdev->xl.page.nSideCount = sides;
    pdev->tabFlags[kTabProcPostMark] = 0;
    oem.nDuplex = duplex;
    oem.nOrientation = orientation;
    oem.nDefaultSource = source;
    oem.nMediaType = media;
    oem.nCopies = copies;
}

BOOL Rnd_BeginInterSheet(RenderPdev* pdev)
{
    const DWORD sides = pdev->xl.page.nSideCount;
    std::memcpy(pdev->interSheetState, &sides, sizeof sides);
    if (pdev->tabFlags[kCaptureMode] != 0) {
        Rnd_ResetPageGraphicsState(pdev);
        return StartCapture(pdev);
    }
    pdev->xl.page.fTabMode = 1;
    Xl_StartPage(pdev->xl);
    return TRUE;
}

void Rnd_EndInterSheet(RenderPdev* pdev)
{
    if (pdev->tabFlags[kCaptureMode] != 0) {
        if (pdev->captureActive == 0) return;
        // The captured page stays parked until the next document page prints it.
        SpoolObject* capture = EndCapture(pdev);
        pdev->parkedSpool = capture;
        return;
    }
    pdev->xl.page.fPageEndsSheet = 0;
    Xl_WriteEndPage(pdev->xl, Rnd_PageCopies(pdev));
    Rnd_ResetPageGraphicsState(pdev);
    pdev->xl.page.fTabMode = 0;
    std::memcpy(&pdev->xl.page.nSideCount, pdev->interSheetState, sizeof pdev->xl.page.nSideCount);
}

BOOL Rnd_FreeInterSheetList(RenderPdev* pdev)
{
    if (pdev->interSheetList == nullptr) return FALSE;
    Rnd_Free(pdev->interSheetList);
    pdev->interSheetList = nullptr;
    return TRUE;
}
