// Tab paper and inter-sheet pages driven by QELMAR_C's escapes: a tab caption is captured into a
// memory spool object of its own and printed with the sheet it belongs to ("TABPROCPOST" as a
// stored stream run on a sheet of its own, "TABPROC" written into its sheet at the sheet's end);
// an inter-sheet page is drawn straight or captured and printed before the next document page.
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

constexpr char kTabProc[] = "TABPROC";
constexpr char kTabProcPost[] = "TABPROCPOST";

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

// Copies the captured bytes through the output path (into the page being spooled, or out);
// FALSE when they could not be read.
BOOL WriteCaptured(RenderPdev* pdev, const SpoolSegment& segment, BYTE* buffer)
{
    ULONGLONG done = 0;
    BOOL ok = TRUE;
    while (done < segment.length && ok) {
        size_t got = 0;
        const ULONGLONG left = segment.length - done;
        ok = SpoolObj_ReadAt(segment.store, segment.start + done, buffer,
                             left < kReplayBufferSize ? left : kReplayBufferSize, &got) &&
             got > 0;
        if (ok) Xl_WriteBytes(pdev->xl, buffer, got);
        done += got;
    }
    return ok;
}

// Writes the captured bytes as the stored stream `name`; FALSE when they could not be read.
BOOL DefineStream(RenderPdev* pdev, const SpoolSegment& segment, const char* name)
{
    BYTE* buffer = static_cast<BYTE*>(Rnd_AllocZeroed(kReplayBufferSize));
    if (buffer == nullptr || !Xl_WriteBeginStoredStream(pdev->xl, name, segment.length)) {
        Rnd_Free(buffer);
        return FALSE;
    }
    const BOOL ok = WriteCaptured(pdev, segment, buffer);
    Xl_WriteEndStream(pdev->xl);
    Rnd_Free(buffer);
    return ok;
}

// A tab caption is printed only with the sheet it belongs to, never defined as a stream inside
// the page being drawn, which an interpreter refuses. Written straight, the capture is held in
// `held` until then (a later capture replaces it); in a spooled job it is recorded in the job's
// file for the page being recorded (`segments`, `count`), so that every copy of the replay prints
// it with that page. Takes the capture; FALSE when it could not be recorded.
BOOL KeepCapture(RenderPdev* pdev, SpoolObject* capture, void** held, void** segments, LONG* count)
{
    auto* job = static_cast<SpoolObject*>(pdev->jobSpool);
    if (pdev->spoolingOn == 0 || job == nullptr) {
        SpoolObj_Destroy(static_cast<SpoolObject*>(*held));
        *held = capture;
        return TRUE;
    }
    SpoolSegment segment;
    SpoolSeg_Init(&segment, pdev->pageSegmentCount + 1, capture, nullptr);
    SpoolSegment* grown = SpoolSeg_Append(static_cast<SpoolSegment*>(*segments), *count, &segment, job);
    SpoolObj_Destroy(capture);
    if (grown == nullptr) return FALSE;
    *segments = grown;
    ++*count;
    return TRUE;
}

// Takes the capture held for a job written straight.
SpoolObject* TakeHeld(void** held)
{
    auto* capture = static_cast<SpoolObject*>(*held);
    *held = nullptr;
    return capture;
}

// Prints the capture held for a job written straight with `print` (an empty one when none is
// held) and frees it.
void PrintHeld(RenderPdev* pdev, void** held, void (*print)(RenderPdev*, const SpoolSegment&))
{
    SpoolObject* capture = TakeHeld(held);
    SpoolSegment segment;
    SpoolSeg_Init(&segment, 0, capture, nullptr);
    print(pdev, segment);
    SpoolObj_Destroy(capture);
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
    // Fonts downloaded while recording exist only inside the capture: it removes them itself, so
    // that the page never removes a font the printer has not been given yet (the capture prints
    // later).
    Rnd_RemoveDownloadedFonts(pdev);
    SpoolObject* capture = EndCapture(pdev);
    BOOL ok = FALSE;
    if (std::strcmp(name, kTabProcPost) == 0) {
        ok = KeepCapture(pdev, capture, &pdev->tabPostCapture, &pdev->tabPostSegments, &pdev->tabPostSegmentCount);
    } else if (std::strcmp(name, kTabProc) == 0) {
        ok = KeepCapture(pdev, capture, &pdev->tabProcCapture, &pdev->tabProcSegments, &pdev->tabProcSegmentCount);
    } else {
        SpoolSegment segment;
        SpoolSeg_Init(&segment, 0, capture, nullptr);
        ok = DefineStream(pdev, segment, name);
        SpoolObj_Destroy(capture);
    }
    Xl_WriteOperator(pdev->xl, XlOperator::PopGS);
    Rnd_ResetPageGraphicsState(pdev);
    return ok;
}

void Rnd_EndTabProc(RenderPdev* pdev)
{
    if (pdev->tabFlags[kTabProcMark1] == 0 || pdev->tabFlags[kTabProcMark2] == 0) return;
    pdev->tabFlags[kTabProcMark1] = pdev->tabFlags[kTabProcMark2] = 0;
    // A spooled job holds no capture here (nothing is written): its replay writes the recorded
    // one into its sheet.
    PrintHeld(pdev, &pdev->tabProcCapture, Rnd_PrintTabProcCapture);
}

void Rnd_PrintTabProcCapture(RenderPdev* pdev, const SpoolSegment& capture)
{
    // The drawing gives the printer the fonts it uses and removes them: the sheet's own go first.
    Rnd_RemoveDownloadedFonts(pdev);
    BYTE* buffer = static_cast<BYTE*>(Rnd_AllocZeroed(kReplayBufferSize));
    if (buffer != nullptr) WriteCaptured(pdev, capture, buffer);
    Rnd_Free(buffer);
    // The drawing set the printer's graphics state behind the cache's back.
    Rnd_ResetPageGraphicsState(pdev);
}

void Rnd_EndTabProcPost(RenderPdev* pdev)
{
    if (pdev->tabFlags[kTabProcPostMark] == 0) return;
    pdev->tabFlags[kTabProcPostMark] = 0;
    // A spooled job holds no capture here: its replay prints the recorded one after its page.
    if (pdev->tabPostCapture != nullptr) PrintHeld(pdev, &pdev->tabPostCapture, Rnd_PrintTabPostSheet);
}

void Rnd_PrintTabPostSheet(RenderPdev* pdev, const SpoolSegment& capture)
{
    // Defined between the pages, where an interpreter takes a stream definition.
    if (!DefineStream(pdev, capture, kTabProcPost)) return;
    // The sheet takes the print type, orientation, media and copies of the sheet before it.
    OEMDEV& oem = pdev->currentBlock->oem;
    const XlPageState& last = pdev->xl.page;
    const BYTE duplex = oem.nDuplex, orientation = oem.nOrientation;
    const SHORT source = oem.nDefaultSource, media = oem.nMediaType;
    const WORD copies = oem.nCopies;
    const DWORD sides = last.nSideCount;
    oem.nDuplex = last.bLastDoubleSides;
    oem.nOrientation = pdev->latchedOrientation != 0 ? pdev->latchedOrientation : orientation;
    oem.nDefaultSource = static_cast<SHORT>(last.wLastInTray);
    oem.nMediaType = static_cast<SHORT>(last.wLastMediaType);
    oem.nCopies = last.wLastCopies;
    pdev->xl.page.fTabMode = 1;
    Xl_StartPage(pdev->xl);
    Rnd_RemoveDownloadedFonts(pdev);
    Xl_WriteExecStream(pdev->xl, kTabProcPost);
    Xl_WriteRemoveStream(pdev->xl, kTabProcPost);
    Xl_WriteEndPage(pdev->xl, oem.nCopies);
    Rnd_ResetPageGraphicsState(pdev);
    pdev->xl.page.fTabMode = 0;
    pdev->xl.page.nSideCount = sides;
    oem.nDuplex = duplex;
    oem.nOrientation = orientation;
    oem.nDefaultSource = source;
    oem.nMediaType = media;
    oem.nCopies = copies;
}

void Rnd_ReleaseTabCaptures(RenderPdev* pdev)
{
    SpoolObj_Destroy(TakeHeld(&pdev->tabPostCapture));
    SpoolObj_Destroy(TakeHeld(&pdev->tabProcCapture));
    SpoolSeg_FreeArray(static_cast<SpoolSegment*>(pdev->tabPostSegments));
    SpoolSeg_FreeArray(static_cast<SpoolSegment*>(pdev->tabProcSegments));
    pdev->tabPostSegments = pdev->tabProcSegments = nullptr;
    pdev->tabPostSegmentCount = pdev->tabProcSegmentCount = 0;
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
