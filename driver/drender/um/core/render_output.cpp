// The output buffer and the spooler sink: every byte of a job reaches WritePrinter here. Small
// writes collect in the PDEV's 512-byte buffer so the spooler is not called for every operator;
// writes larger than the buffer go straight through. A spooler write that fails, or that reports
// success with nothing written, marks the document failed (job flag 8): from then on nothing more
// is sent, and the calls that needed the spooler report FALSE. Nothing loops without progress.
#include <cstring>

#include "core/render_page.h"
#include "core/render_spool.h"
#include "win/winspool.h"

namespace {

// Sends `count` bytes to the spooler in as many writes as it takes; FALSE (and job flag 8) at the
// first write that fails or makes no progress.
BOOL SendToSpooler(RenderPdev* pdev, const BYTE* bytes, size_t count)
{
    while (count > 0 && (pdev->jobFlags & JobFlag::WriteFailed) == 0) {
        const DWORD chunk = count > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!WritePrinter(pdev->printer, const_cast<BYTE*>(bytes), chunk, &written) || written == 0 ||
            written > chunk) {
            pdev->jobFlags |= JobFlag::WriteFailed;
            break;
        }
        bytes += written;
        count -= written;
    }
    return (pdev->jobFlags & JobFlag::WriteFailed) == 0;
}

}  // namespace

BOOL Rnd_FlushOutputBuffer(RenderPdev* pdev)
{
    if (pdev->outputWaiting == 0) return TRUE;
    const DWORD waiting = pdev->outputWaiting;
    pdev->outputWaiting = 0;
    if (pdev->outputCancelled != 0) return TRUE;  // cancelled output is dropped silently
    if (pdev->outputBuffer == nullptr) return (pdev->jobFlags & JobFlag::WriteFailed) == 0;
    return SendToSpooler(pdev, pdev->outputBuffer, waiting);
}

BOOL Rnd_BufferedWrite(RenderPdev* pdev, const BYTE* bytes, size_t count)
{
    if (count == 0) return TRUE;
    const DWORD capacity = pdev->outputBuffer != nullptr ? pdev->outputCapacity : 0;
    if (count > capacity) {
        if (pdev->outputWaiting != 0) Rnd_FlushOutputBuffer(pdev);
        if (pdev->outputCancelled != 0) return TRUE;
        return SendToSpooler(pdev, bytes, count);
    }
    // The buffer never fills up: it is flushed as soon as an append would fill it.
    if (pdev->outputWaiting + count >= capacity) Rnd_FlushOutputBuffer(pdev);
    std::memcpy(pdev->outputBuffer + pdev->outputWaiting, bytes, count);
    pdev->outputWaiting += static_cast<DWORD>(count);
    return TRUE;
}

int Rnd_WriteOutput(RenderPdev* pdev, const char* bytes, int count)
{
    if (count < 0) return 0;
    auto* page = static_cast<SpoolObject*>(pdev->pageSpool);
    if (pdev->spoolingOn != 0 && page != nullptr) {
        if (count == 0) return 1;
        return SpoolObj_WriteAt(page, page->size, bytes, static_cast<size_t>(count));
    }
    return Rnd_BufferedWrite(pdev, reinterpret_cast<const BYTE*>(bytes), static_cast<size_t>(count)) ? 1 : 0;
}
