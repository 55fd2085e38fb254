// The harness's driver session: loading and enabling the driver, its PDEV and surface, the
// document and page frame, and the orderly unwinding after a failure. The drawing of a page's
// items is in harness_draw.cpp.
#include <algorithm>

#include "engine/engine_objects.h"
#include "win/engine_harness.h"
#include "win/wstr.h"

namespace platform::engine {
namespace {

// Bands a page may take before the harness gives up on a driver that never ends the page.
constexpr int kMaxBandsPerPage = 65536;

// Reads the calling thread's last error, so it has to be called before another system call can
// replace the value.
std::string LastErrorText() { return " (last error " + std::to_string(GetLastError()) + ")"; }

std::string OnPage(int pageNumber) { return " on page " + std::to_string(pageNumber); }

}  // namespace

DriverSession::DriverSession() = default;

// Close copes with a session stopped at any stage, so a caller may simply drop one that failed.
DriverSession::~DriverSession() { Close(); }

// Records the failure and returns false, so that a caller can report and leave in one statement. A
// later failure replaces an earlier one.
bool DriverSession::Fail(std::string call, std::string what)
{
    failedCall_ = std::move(call);
    error_ = std::move(what);
    return false;
}

PFN DriverSession::Entry(ULONG index) const { return DeviceFunction(device_, index); }

// Asks the driver for the metrics of one of its own faces, numbered from 1 to cFonts. The record
// remains the driver's; null covers a missing PDEV, a number out of range, no DrvQueryFont and an
// unusable record.
const IFIMETRICS* DriverSession::DeviceFont(ULONG face) const
{
    if (!pdev_ || face < 1 || face > devInfo_.cFonts) return nullptr;
    auto query = Function<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
    ULONG_PTR id = 0;
    const IFIMETRICS* metrics = query ? query(pdev_, 0, face, &id) : nullptr;
    // A record too short to hold its own fields or its family name is not used.
    if (!metrics || metrics->cjThis < sizeof(IFIMETRICS) || metrics->dpwszFamilyName <= 0 ||
        static_cast<ULONG>(metrics->dpwszFamilyName) >= metrics->cjThis)
        return nullptr;
    return metrics;
}

bool DriverSession::Banded() const
{
    platform::engine::Surface* surface = SurfaceFromObject(surface_);
    return surface && surface->banding;
}

// A failure part way leaves the module, and perhaps the enabled driver, in the members for Close
// to undo. Until then a second Load is refused.
bool DriverSession::Load(std::u16string_view driverPath)
{
    if (module_) return Fail("LoadLibraryW", "a driver is loaded already");
    std::u16string path(driverPath);
    module_ = LoadLibraryW(path.c_str());
    if (!module_) return Fail("LoadLibraryW", "cannot load " + wstr::ToUtf8(path) + LastErrorText());

    // This entry is optional: a driver without it goes on unchecked, but one that has it must
    // answer 1.
    if (auto query = GetProcAddressAs<PFN_DrvQueryDriverInfo>(module_, "DrvQueryDriverInfo")) {
        DWORD mode = 0, needed = 0;
        if (!query(DRVQUERY_USERMODE, &mode, sizeof mode, &needed) || mode != 1)
            return Fail("DrvQueryDriverInfo", "the driver does not report itself as a user-mode driver");
    }
    auto enable = GetProcAddressAs<PFN_DrvEnableDriver>(module_, "DrvEnableDriver");
    if (!enable) return Fail("DrvEnableDriver", "the driver library exports no DrvEnableDriver");
    DRVENABLEDATA data{};
    if (!enable(DDI_DRIVER_VERSION_NT5_01, sizeof data, &data))
        return Fail("DrvEnableDriver", "DrvEnableDriver failed" + LastErrorText());
    // Set before the function table is checked, so that Close calls DrvDisableDriver even when an
    // entry turns out to be missing.
    driverEnabled_ = true;
    device_ = CreateDevice(data.pdrvfn, data.c);
    // The entries listed here are called later without a null test, so a new unconditional call
    // needs its index added. Optional ones, such as DrvResetPDEV, DrvEscape and the banding pair,
    // are tested where they are used.
    for (ULONG index :
         {INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV, INDEX_DrvDisablePDEV, INDEX_DrvEnableSurface,
          INDEX_DrvDisableSurface, INDEX_DrvStartDoc, INDEX_DrvStartPage, INDEX_DrvSendPage, INDEX_DrvEndDoc})
        if (!DeviceFunction(device_, index))
            return Fail("DrvEnableDriver",
                        "the driver's function table has no entry for INDEX " + std::to_string(index));
    return true;
}

bool DriverSession::EnablePdev(const DEVMODEW* devmode, std::u16string_view deviceName, HANDLE printer)
{
    if (!device_ || pdev_) return Fail("DrvEnablePDEV", "no driver enabled, or a PDEV exists already");
    if (devmode) {
        // A DEVMODE is its public part followed by the driver's private bytes: 220 and 100 make
        // 320. The caller must supply that many. The session keeps a copy, as the driver is handed
        // a writable pointer.
        size_t size = size_t{devmode->dmSize} + devmode->dmDriverExtra;
        devmode_.assign(reinterpret_cast<const BYTE*>(devmode), reinterpret_cast<const BYTE*>(devmode) + size);
    } else {
        devmode_.clear();
    }
    deviceName_ = deviceName;
    printer_ = printer;
    gdiInfo_ = GDIINFO{};
    devInfo_ = DEVINFO{};
    std::fill(std::begin(patterns_), std::end(patterns_), nullptr);
    auto* pdm = devmode_.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode_.data());
    DHPDEV pdev = Function<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV)(pdm, nullptr, HS_DDI_MAX, patterns_, sizeof gdiInfo_,
                                                                   reinterpret_cast<ULONG*>(&gdiInfo_), sizeof devInfo_,
                                                                   &devInfo_, device_, deviceName_.data(), printer_);
    if (!pdev) return Fail("DrvEnablePDEV", "DrvEnablePDEV gave no PDEV" + LastErrorText());
    // Kept before the remaining checks, so that a PDEV refused for lacking a resolution or a
    // palette is still disabled, by Close or by ResetPdev.
    pdev_ = pdev;
    FindDevice(device_)->dhpdev = pdev;
    Function<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(pdev, device_);
    if (gdiInfo_.ulLogPixelsX == 0 || gdiInfo_.ulLogPixelsY == 0)
        return Fail("DrvEnablePDEV", "the driver's GDIINFO gives no resolution");
    if (!FindPalette(devInfo_.hpalDefault)) return Fail("DrvEnablePDEV", "the driver's DEVINFO gives no palette");
    return true;
}

bool DriverSession::EnableSurface()
{
    if (!pdev_ || surfaceHandle_) return Fail("DrvEnableSurface", "no PDEV, or a surface exists already");
    HSURF handle = Function<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(pdev_);
    if (!handle) return Fail("DrvEnableSurface", "DrvEnableSurface gave no surface" + LastErrorText());
    // The handle and the object are stored together once the lock succeeds, and the lock is held
    // until the surface is disabled. Code elsewhere may therefore test either member.
    SURFOBJ* so = EngLockSurface(handle);
    if (!so) return Fail("DrvEnableSurface", "DrvEnableSurface gave a surface the engine does not know");
    surfaceHandle_ = handle;
    surface_ = so;
    return true;
}

// Changes the DEVMODE in the middle of a document. The new PDEV is made while the old one still
// exists, because DrvResetPDEV takes both. Until that call succeeds, any failure returns to the
// old PDEV and its surface.
bool DriverSession::ResetPdev(const DEVMODEW* devmode)
{
    if (!surface_ || !documentStarted_) return Fail("DrvResetPDEV", "no document in progress");
    DHPDEV oldPdev = pdev_;
    SURFOBJ* oldSurface = surface_;
    std::vector<BYTE> oldDevmode = devmode_;
    GDIINFO oldGdiInfo = gdiInfo_;
    DEVINFO oldDevInfo = devInfo_;
    // Gives up the new PDEV (when one was made) and goes on with the old one.
    auto keepOld = [&] {
        // pdev_ is null here when EnablePdev failed before the driver gave a PDEV. The return
        // value is false so that callers can return this call directly, and the recorded error is
        // left alone.
        if (pdev_) Function<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(pdev_);
        pdev_ = oldPdev;
        devmode_ = std::move(oldDevmode);
        gdiInfo_ = oldGdiInfo;
        devInfo_ = oldDevInfo;
        FindDevice(device_)->dhpdev = oldPdev;
        return false;
    };
    // A copy, because EnablePdev assigns its argument to deviceName_ and should not be given a
    // view of that same string.
    std::u16string deviceName = deviceName_;
    // EnablePdev refuses to run while a PDEV is set; the old one is held in oldPdev meanwhile.
    pdev_ = nullptr;
    if (!EnablePdev(devmode, deviceName, printer_)) return keepOld();
    auto reset = Function<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
    // The comma runs Fail first, for its message, and then returns the false of keepOld.
    if (!reset) return Fail("DrvResetPDEV", "the driver offers no DrvResetPDEV"), keepOld();
    if (!reset(oldPdev, pdev_)) return Fail("DrvResetPDEV", "DrvResetPDEV failed" + LastErrorText()), keepOld();
    // From here there is no way back to the old PDEV. Its surface goes before the PDEV it was made
    // on, and the cleared members let EnableSurface pass its own check.
    EngUnlockSurface(oldSurface);
    Function<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(oldPdev);
    Function<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(oldPdev);
    surfaceHandle_ = nullptr;
    surface_ = nullptr;
    return EnableSurface();
}

bool DriverSession::StartDoc(std::u16string_view documentName, DWORD jobId)
{
    if (!surface_ || documentStarted_) return Fail("DrvStartDoc", "no surface, or a document is in progress");
    // A copy, since a view need not end in a null character, which the driver expects, and gives
    // only read access.
    std::u16string name(documentName);
    if (!Function<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(surface_, name.data(), jobId))
        return Fail("DrvStartDoc", "DrvStartDoc failed" + LastErrorText());
    // Set only on success, so Close does not end a document that the driver never began.
    documentStarted_ = true;
    return true;
}

bool DriverSession::StartPage(int pageNumber)
{
    if (!documentStarted_) return Fail("DrvStartPage", "no document in progress");
    if (!Function<PFN_DrvStartPage>(INDEX_DrvStartPage)(surface_))
        return Fail("DrvStartPage", "DrvStartPage failed" + OnPage(pageNumber) + LastErrorText());
    return true;
}

// For callers that frame the page themselves with StartPage and SendPage. A banded surface is
// refused, since it needs the items drawn again for each band, as PrintPage does.
bool DriverSession::DrawPage(const DocPage& page, int pageNumber)
{
    if (!documentStarted_) return Fail("DrvStartPage", "no document in progress");
    if (Banded()) return Fail("DrvStartBanding", "drawing as it goes on a banded surface" + OnPage(pageNumber));
    return DrawItems(page, pageNumber, POINTL{0, 0});
}

bool DriverSession::SendPage(int pageNumber)
{
    if (!documentStarted_) return Fail("DrvSendPage", "no document in progress");
    if (!Function<PFN_DrvSendPage>(INDEX_DrvSendPage)(surface_))
        return Fail("DrvSendPage", "DrvSendPage failed" + OnPage(pageNumber) + LastErrorText());
    ++pagesSent_;
    return true;
}

bool DriverSession::PrintPage(const DocPage& page, int pageNumber)
{
    if (!StartPage(pageNumber)) return false;
    if (Banded()) {
        auto startBanding = Function<PFN_DrvStartBanding>(INDEX_DrvStartBanding);
        auto nextBand = Function<PFN_DrvNextBand>(INDEX_DrvNextBand);
        if (!startBanding || !nextBand)
            return Fail("DrvStartBanding", "a banded surface without DrvStartBanding and DrvNextBand");
        POINTL origin{};
        if (!startBanding(surface_, &origin))
            return Fail("DrvStartBanding", "DrvStartBanding failed" + OnPage(pageNumber) + LastErrorText());
        // All items are drawn once per band, each time with the origin the driver gave last.
        // Origins (0, 0), (0, 800) and then (-1, -1) mean two passes, because the last pair ends
        // the page and is not drawn.
        for (int band = 0;; ++band) {
            if (band == kMaxBandsPerPage)
                return Fail("DrvNextBand", "DrvNextBand did not end the page after 65536 bands" + OnPage(pageNumber));
            if (!DrawItems(page, pageNumber, origin)) return false;
            ++bands_;
            if (!nextBand(surface_, &origin))
                return Fail("DrvNextBand", "DrvNextBand failed" + OnPage(pageNumber) + LastErrorText());
            if (origin.x == -1 && origin.y == -1) break;
        }
    } else if (!DrawItems(page, pageNumber, POINTL{0, 0})) {
        return false;
    }
    return SendPage(pageNumber);
}

bool DriverSession::EndDoc(bool abort)
{
    if (!documentStarted_) return Fail("DrvEndDoc", "no document in progress");
    // Cleared before the call, so that Close does not end the document a second time when
    // DrvEndDoc fails.
    documentStarted_ = false;
    const BOOL ended = Function<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(surface_, abort ? ED_ABORTDOC : 0);
    // The fonts stay alive until the driver has finished with the document.
    ReleaseFonts();
    if (!ended) return Fail("DrvEndDoc", "DrvEndDoc failed" + LastErrorText());
    return true;
}

// Passes the driver's answer through unchanged. Without DrvEscape it returns 0 and records the
// failure.
ULONG DriverSession::Escape(ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    auto escape = Function<PFN_DrvEscape>(INDEX_DrvEscape);
    if (!escape) {
        Fail("DrvEscape", "the driver offers no DrvEscape");
        return 0;
    }
    return escape(surface_, code, inSize, in, outSize, out);
}

void DriverSession::DisableSurfaceAndPdev()
{
    if (surface_) {
        EngUnlockSurface(surface_);
        Function<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(pdev_);
        surface_ = nullptr;
        surfaceHandle_ = nullptr;
    }
    if (pdev_) {
        Function<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(pdev_);
        pdev_ = nullptr;
    }
}

// Undoes the set-up in reverse order. Each stage is tested and then cleared, so this works after a
// partial start and when called again. The library goes last, because the driver's functions
// called before it live there.
void DriverSession::Close()
{
    // A document still open at this point was not finished by EndDoc, so it is ended as aborted.
    if (documentStarted_) {
        documentStarted_ = false;
        Function<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(surface_, ED_ABORTDOC);
    }
    ReleaseFonts();
    DisableSurfaceAndPdev();
    if (driverEnabled_) {
        if (auto disable = Function<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver)) disable();
        driverEnabled_ = false;
    }
    if (device_) {
        DeleteDevice(device_);
        device_ = nullptr;
    }
    if (module_) {
        FreeLibrary(module_);
        module_ = nullptr;
    }
}

namespace {

// Load to Close over pages from `next`, which answers the next page, or null at the end (error
// empty) or at a fault in the document (error set).
PrintReport PrintPages(std::string_view documentName, const std::function<const DocPage*(std::string&)>& next,
                       const PrintJob& job, const PageProgress& progress)
{
    PrintReport report;
    DriverSession session;
    const DEVMODEW* devmode = nullptr;
    if (!job.devmode.empty()) {
        devmode = reinterpret_cast<const DEVMODEW*>(job.devmode.data());
        // The size of the fixed structure is tested first; only then may dmSize and dmDriverExtra
        // be read from the buffer.
        if (job.devmode.size() < sizeof(DEVMODEW) ||
            job.devmode.size() < size_t{devmode->dmSize} + devmode->dmDriverExtra) {
            report.failedCall = "DrvEnablePDEV";
            report.error = "the DEVMODE is shorter than its dmSize and dmDriverExtra say";
            return report;
        }
    }
    std::u16string name = job.documentName.empty() ? wstr::FromUtf8(documentName) : job.documentName;
    // Stops at the first step that fails, and the session keeps that step's message for the
    // report.
    bool ok = session.Load(job.driverPath) && session.EnablePdev(devmode, job.deviceName, job.printer) &&
              session.EnableSurface() && session.StartDoc(name, job.jobId);
    std::string documentError;
    for (int number = 1; ok; ++number) {
        const DocPage* page = next(documentError);
        if (page == nullptr) break;
        ok = session.PrintPage(*page, number);
        if (ok && progress) progress(session.PagesSent());
    }
    // A fault in the document is not the driver's failure: the job is aborted, and below the
    // document's message goes into the report with no failed call named.
    if (ok && !documentError.empty()) {
        session.EndDoc(true);
        ok = false;
    }
    // After a failed page EndDoc is skipped, and Close aborts the document instead. The report is
    // filled before that.
    ok = ok && session.EndDoc(false);
    report.ok = ok;
    report.failedCall = documentError.empty() ? session.FailedCall() : "";
    report.error = documentError.empty() ? session.Error() : documentError;
    report.pagesSent = session.PagesSent();
    report.drawingCalls = session.DrawingCalls();
    report.bands = session.Bands();
    report.gdiInfo = session.GdiInfo();
    report.devInfo = session.DevInfo();
    session.Close();
    return report;
}

}  // namespace

PrintReport PrintDocument(const Document& document, const PrintJob& job)
{
    // Steps through pages already in memory, so the error text stays empty and null simply means
    // the end.
    size_t index = 0;
    auto next = [&](std::string&) { return index < document.pages.size() ? &document.pages[index++] : nullptr; };
    return PrintPages(document.name, next, job, {});
}

PrintReport PrintDocument(DocumentReader& reader, const PrintJob& job, const PageProgress& progress)
{
    // One page object is reused for the whole document. The pointer handed out holds its contents
    // until the next call, which suits PrintPages, as it finishes a page before asking for
    // another.
    DocPage page;
    auto next = [&](std::string& error) { return reader.NextPage(page, error) ? &page : nullptr; };
    return PrintPages(reader.Name(), next, job, progress);
}

}  // namespace platform::engine
