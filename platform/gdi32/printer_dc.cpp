// Printer device contexts: opening the printer with its graphics driver and printer interface
// library, the document and page calls with the document events around them, escapes to the
// driver, and closing. What the drawing calls become is in printer_draw.cpp.
#include "gdi32/printer_dc.h"

#include <cstring>
#include <functional>

#include "win/errors.h"
#include "winspool/spooler.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace platform::gdi {
namespace {

// Runs a print job through three partners: the spooler's printer handle, the graphics driver's
// session, and an optional interface library that hears of document events. CreatePrinterDc opens
// them and ties them to a context in a PrinterJob, which the later calls fetch with PrinterJobOf.
// StartDocW, StartPage, EndPage and EndDoc must come in that order, enforced by the job's
// documentStarted and pageStarted flags. Failures in those calls return SP_ERROR with the reason
// in the last error, and a broken or cancelled document is dropped with AbortPrinter.
constexpr int SP_ERROR = -1;
constexpr int DT_RASPRINTER = 2;

// The printer's driver record (level 2): its graphics driver and configuration library paths.
bool ReadDriverPaths(HANDLE printer, std::u16string& driverPath, std::u16string& configPath)
{
    // The first call has no buffer and serves to learn the size; its failure is expected, and a
    // size still at zero means there is no record to read.
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return false;
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    if (!info->pDriverPath) return false;
    // The strings lie inside buffer, so they are copied out before it is freed. A missing
    // configuration file becomes an empty path, which makes CreatePrinterDc skip the interface
    // library.
    driverPath = info->pDriverPath;
    configPath = info->pConfigFile ? info->pConfigFile : u"";
    return true;
}

// The printer's own DEVMODE (level 2), empty when it has none.
std::vector<BYTE> PrinterDevMode(HANDLE printer)
{
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    if (!info->pDevMode) return {};
    const auto* bytes = reinterpret_cast<const BYTE*>(info->pDevMode);
    // The DEVMODE lies inside buffer and is followed by the driver's private data, so both sizes
    // are added to copy it whole.
    return std::vector<BYTE>(bytes, bytes + info->pDevMode->dmSize + info->pDevMode->dmDriverExtra);
}

// Called through the handler that CreatePrinterDc registers; context is the raw PrinterJob pointer
// given there.
int Escape(void* context, int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output)
{
    auto* job = static_cast<PrinterJob*>(context);
    return static_cast<int>(job->session.Escape(static_cast<ULONG>(escape), static_cast<ULONG>(inputSize),
                                                const_cast<char*>(input), static_cast<ULONG>(outputSize), output));
}

// The printer interface library's answer to a document event; success when it has none.
int DocumentEvent(PrinterJob& job, HDC dc, int event, ULONG inSize, void* in)
{
    // Covers both a printer with no interface library and a library that does not export
    // DrvDocumentEvent.
    if (!job.documentEvent) return DOCUMENTEVENT_SUCCESS;
    return job.documentEvent(job.printer, dc, event, inSize, in, 0, nullptr);
}

// Sets the error and returns the failure value together, so that callers can write it as one
// return statement.
int Failed(DWORD error)
{
    SetLastError(error);
    return SP_ERROR;
}

// Why the driver failed a step that sends the job: a write the job's file did not take (a full
// disk) whenever there was one, since the driver stops sending after it; else the last error the
// driver left, else an invalid parameter.
int DriverStepFailed(const PrinterJob& job)
{
    // Callers clear the last error before the driver step, so that a nonzero value found here
    // comes from that step and not from earlier work.
    DWORD error = platform::spooler::JobWriteError(job.jobId);
    if (error == ERROR_SUCCESS) error = GetLastError();
    return Failed(error != ERROR_SUCCESS ? error : ERROR_INVALID_PARAMETER);
}

}  // namespace

// Returns a shared pointer, so the job outlives the lock and stays valid for the caller even if
// the context goes away meanwhile. A handle of another kind of context gives null.
std::shared_ptr<PrinterJob> PrinterJobOf(HDC handle)
{
    GdiGuard guard(GdiLock());
    Dc* dc = FindDc(handle);
    return dc && dc->kind == DcKind::Printer ? dc->printer : nullptr;
}

// Opens the printer, then the interface library, then the driver, and makes the context last, so a
// failure on the way has no context to undo. Without a DEVMODE from the caller the printer's own
// is used, and when that is missing too the driver gets null.
HDC CreatePrinterDc(LPCWSTR printerName, const void* devMode)
{
    if (!printerName || !*printerName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto job = std::make_shared<PrinterJob>();
    job->printerName = printerName;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(job->printerName.data(), &job->printer, &defaults)) return nullptr;
    // Undoes whatever has been opened so far. The error comes in as an argument and is set last,
    // because the closing calls may change the last error.
    auto fail = [&](DWORD error) -> HDC {
        job->session.Close();
        if (job->interfaceLibrary) FreeLibrary(job->interfaceLibrary);
        ClosePrinter(job->printer);
        SetLastError(error);
        return nullptr;
    };
    std::u16string driverPath, configPath;
    if (!ReadDriverPaths(job->printer, driverPath, configPath)) return fail(ERROR_INVALID_PRINTER_NAME);
    std::vector<BYTE> devmode;
    if (devMode) {
        const auto* given = static_cast<const DEVMODEW*>(devMode);
        const auto* bytes = static_cast<const BYTE*>(devMode);
        // The length comes from the structure itself: dmSize 220 with dmDriverExtra 100 copies 320
        // bytes. Both fields must therefore be right in what the caller passes.
        devmode.assign(bytes, bytes + given->dmSize + given->dmDriverExtra);
    } else {
        devmode = PrinterDevMode(job->printer);
    }
    if (!configPath.empty()) {
        // The printer's interface library runs the document events (the job's identifier, the
        // watermark): a printer whose library cannot be loaded gives no device context.
        job->interfaceLibrary = LoadLibraryW(configPath.c_str());
        if (!job->interfaceLibrary) {
            const DWORD error = GetLastError();
            return fail(error ? error : ERROR_MOD_NOT_FOUND);
        }
        job->documentEvent = GetProcAddressAs<PFN_DrvDocumentEvent>(job->interfaceLibrary, "DrvDocumentEvent");
    }
    const auto* pdm = devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data());
    // Each step needs the one before it, and the chain stops at the first that fails, so the last
    // error is read before any clean-up runs.
    if (!job->session.Load(driverPath) || !job->session.EnablePdev(pdm, job->printerName, job->printer) ||
        !job->session.EnableSurface()) {
        const DWORD error = GetLastError();
        return fail(error ? error : ERROR_INVALID_PARAMETER);
    }
    HDC handle = AddPrinterDc(job);
    if (!handle) return fail(ERROR_NOT_ENOUGH_MEMORY);
    // The handler gets a raw pointer that does not keep the job alive; ClosePrinterDc removes the
    // handler for that reason.
    SetDcEscapeHandler(handle, &Escape, job.get());
    return handle;
}

void ClosePrinterDc(HDC dc, PrinterJob& job)
{
    // Must come first, while the handle still leads to this job: AbortDoc looks the job up again
    // from the context.
    if (job.documentStarted) AbortDoc(dc);
    DocumentEvent(job, dc, DOCUMENTEVENT_DELETEDC, 0, nullptr);
    SetDcEscapeHandler(dc, nullptr, nullptr);
    job.session.Close();
    // The library is unloaded after its last event, and the function pointer into it is cleared
    // with it, so a later event is answered with success and does not jump into unloaded code.
    if (job.interfaceLibrary) FreeLibrary(job.interfaceLibrary);
    job.interfaceLibrary = nullptr;
    job.documentEvent = nullptr;
    // Closed last, since the events and the driver session were both given this handle.
    if (job.printer) ClosePrinter(job.printer);
    job.printer = nullptr;
}

// Most answers come from the GDIINFO the driver filled in; the technology and raster capabilities
// are fixed here. An index not listed gives 0.
int PrinterDeviceCaps(const PrinterJob& job, int index)
{
    const GDIINFO& gdi = job.session.GdiInfo();
    switch (index) {
    case DRIVERVERSION: return static_cast<int>(gdi.ulVersion);
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZSIZE: return static_cast<int>(gdi.ulHorzSize);
    case VERTSIZE: return static_cast<int>(gdi.ulVertSize);
    case HORZRES: return static_cast<int>(gdi.ulHorzRes);
    case VERTRES: return static_cast<int>(gdi.ulVertRes);
    case BITSPIXEL: return static_cast<int>(gdi.cBitsPixel);
    case PLANES: return static_cast<int>(gdi.cPlanes);
    case NUMCOLORS: return static_cast<int>(gdi.ulNumColors);
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP;
    case LOGPIXELSX: return static_cast<int>(gdi.ulLogPixelsX);
    case LOGPIXELSY: return static_cast<int>(gdi.ulLogPixelsY);
    case PHYSICALWIDTH: return static_cast<int>(gdi.szlPhysSize.cx);
    case PHYSICALHEIGHT: return static_cast<int>(gdi.szlPhysSize.cy);
    case PHYSICALOFFSETX: return static_cast<int>(gdi.ptlPhysOffset.x);
    case PHYSICALOFFSETY: return static_cast<int>(gdi.ptlPhysOffset.y);
    default: return 0;
    }
}

}  // namespace platform::gdi

namespace platform::engine {

// Reports failure through the error text and leaves it untouched on success. The job must have a
// page open, because the drawing goes to that page.
bool DrawPageOnPrinterDc(HDC dc, const DocPage& page, std::string& error)
{
    auto job = gdi::PrinterJobOf(dc);
    if (!job) {
        error = "not a printer device context";
        return false;
    }
    if (!job->pageStarted) {
        error = "no page started";
        return false;
    }
    // StartPage has already raised the count, so it equals the number of the open page: after the
    // second StartPage this draws on page 2.
    if (!job->session.DrawPage(page, job->pagesStarted)) {
        error = job->session.FailedCall() + ": " + job->session.Error();
        return false;
    }
    return true;
}

}  // namespace platform::engine

using namespace platform::gdi;

// Opens the document in the spooler first, because the driver's StartDoc needs the job number. A
// failure at a later step undoes the earlier ones, and the result on success is that job number.
WINBASEAPI int StartDocW(HDC dc, const DOCINFOW* info)
{
    auto job = PrinterJobOf(dc);
    if (!job) return Failed(ERROR_INVALID_HANDLE);
    if (job->documentStarted || !info) return Failed(ERROR_INVALID_PARAMETER);
    const DOCINFOW* given = info;
    // This event takes the address of a pointer to the DOCINFOW, so the size passed is that of a
    // pointer. An answer other than DOCUMENTEVENT_FAILURE lets the document go on.
    if (DocumentEvent(*job, dc, DOCUMENTEVENT_STARTDOCPRE, sizeof given, &given) == DOCUMENTEVENT_FAILURE)
        return Failed(ERROR_CANCELLED);
    std::u16string name = info->lpszDocName ? info->lpszDocName : u"";
    std::u16string output = info->lpszOutput ? info->lpszOutput : u"";
    DOC_INFO_1W record{name.data(), output.empty() ? nullptr : output.data(), nullptr};
    const DWORD jobId = StartDocPrinterW(job->printer, 1, reinterpret_cast<BYTE*>(&record));
    // The last error is left as the spooler call set it.
    if (jobId == 0) return SP_ERROR;
    if (!job->session.StartDoc(name, jobId)) {
        AbortPrinter(job->printer);
        return Failed(ERROR_INVALID_PARAMETER);
    }
    job->jobId = jobId;
    // Set before the event below, so calls the library makes on this context during it find the
    // document open.
    job->documentStarted = true;
    job->pagesStarted = 0;
    // A copy goes to the library, so writing to it cannot change the job's own number.
    DWORD id = jobId;
    if (DocumentEvent(*job, dc, DOCUMENTEVENT_STARTDOCPOST, sizeof id, &id) == DOCUMENTEVENT_FAILURE) {
        job->documentStarted = false;
        job->session.EndDoc(true);
        AbortPrinter(job->printer);
        return Failed(ERROR_CANCELLED);
    }
    return static_cast<int>(jobId);
}

WINBASEAPI int StartPage(HDC dc)
{
    auto job = PrinterJobOf(dc);
    if (!job) return Failed(ERROR_INVALID_HANDLE);
    if (!job->documentStarted || job->pageStarted) return Failed(ERROR_INVALID_PARAMETER);
    job->pageStarting = true;
    const int started = DocumentEvent(*job, dc, DOCUMENTEVENT_STARTPAGE, 0, nullptr);
    // Cleared before the answer is looked at, so a cancelled page does not leave the flag set.
    job->pageStarting = false;
    if (started == DOCUMENTEVENT_FAILURE) return Failed(ERROR_CANCELLED);
    SetLastError(ERROR_SUCCESS);
    // Pages count from 1, and the counter moves once the driver has accepted the page: a failed
    // first page leaves it at 0, and the next try is page 1 again.
    if (!job->session.StartPage(job->pagesStarted + 1)) return DriverStepFailed(*job);
    ++job->pagesStarted;
    job->pageStarted = true;
    return 1;
}

WINBASEAPI int EndPage(HDC dc)
{
    auto job = PrinterJobOf(dc);
    if (!job) return Failed(ERROR_INVALID_HANDLE);
    if (!job->pageStarted) return Failed(ERROR_INVALID_PARAMETER);
    // Sent while the page still counts as started, so the library can draw on it one last time.
    DocumentEvent(*job, dc, DOCUMENTEVENT_ENDPAGE, 0, nullptr);
    // Cleared before sending, so a page that fails to send is closed all the same and a second
    // EndPage is refused.
    job->pageStarted = false;
    SetLastError(ERROR_SUCCESS);
    if (!job->session.SendPage(job->pagesStarted)) return DriverStepFailed(*job);
    // Reached just for pages the driver sent, so failed ones do not enter the spooler's count.
    platform::spooler::CountPrintedPage(job->jobId);
    return 1;
}

// Closes an open page, ends the driver's document and then the spooler's. The job is finished if
// the driver ended it, no write was missed and no stop was asked for; otherwise it is aborted.
WINBASEAPI int EndDoc(HDC dc)
{
    auto job = PrinterJobOf(dc);
    if (!job) return Failed(ERROR_INVALID_HANDLE);
    if (!job->documentStarted) return Failed(ERROR_INVALID_PARAMETER);
    if (job->pageStarted) EndPage(dc);
    DocumentEvent(*job, dc, DOCUMENTEVENT_ENDDOCPRE, 0, nullptr);
    job->documentStarted = false;
    SetLastError(ERROR_SUCCESS);
    bool ended = job->session.EndDoc(false);
    const DWORD writeError = platform::spooler::JobWriteError(job->jobId);
    // Kept in a variable because AbortPrinter and the closing event may change the last error.
    // With a missed write of ERROR_DISK_FULL, that is what the caller sees, whatever the driver
    // said.
    DWORD error = ended ? ERROR_SUCCESS : writeError != ERROR_SUCCESS ? writeError : GetLastError();
    // A job whose file missed a write is broken even when the driver ended it (the write that
    // failed left nothing waiting); a stop asked for after the driver's last write still cancels
    // the job before it is whole.
    if (ended && writeError != ERROR_SUCCESS) {
        ended = false;
        error = writeError;
    } else if (ended && platform::spooler::DocumentStopAsked(job->printer)) {
        ended = false;
        error = ERROR_PRINT_CANCELLED;
    }
    if (!ended) {
        AbortPrinter(job->printer);
    } else if (!EndDocPrinter(job->printer)) {
        // The job's last bytes did not go into its file (a full disk): the document failed.
        ended = false;
        error = GetLastError();
    }
    // Sent for failed documents too, so the library can finish its own work either way.
    DocumentEvent(*job, dc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr);
    return ended ? 1 : Failed(error != ERROR_SUCCESS ? error : ERROR_INVALID_PARAMETER);
}

WINBASEAPI int AbortDoc(HDC dc)
{
    auto job = PrinterJobOf(dc);
    if (!job) return Failed(ERROR_INVALID_HANDLE);
    if (!job->documentStarted) return Failed(ERROR_INVALID_PARAMETER);
    DocumentEvent(*job, dc, DOCUMENTEVENT_ABORTDOC, 0, nullptr);
    // Both flags are cleared, so an open page goes with the document and a new StartDocW is
    // accepted.
    job->documentStarted = false;
    job->pageStarted = false;
    job->session.EndDoc(true);
    AbortPrinter(job->printer);
    return 1;
}

WINBASEAPI int SetAbortProc(HDC dc, ABORTPROC proc)
{
    auto job = PrinterJobOf(dc);
    if (!job) return Failed(ERROR_INVALID_HANDLE);
    std::function<bool()> check;
    // The two sides have opposite senses: an abort procedure returns nonzero to go on, while the
    // check returns true to stop, hence the negation. A null procedure passes an empty function.
    if (proc) check = [dc, proc] { return !proc(dc, 0); };
    platform::spooler::SetDocumentStopCheck(job->printer, std::move(check));
    return 1;
}
