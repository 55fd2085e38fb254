// The graphics engine's side of printing a document: drives a graphics driver library through its
// DDI functions in the order the engine uses for an application that prints. Host-side only.
//
// Order of calls: LoadLibraryW(driver), DrvQueryDriverInfo (when exported), DrvEnableDriver,
// DrvEnablePDEV, DrvCompletePDEV, DrvEnableSurface, DrvStartDoc, then per page DrvStartPage, the
// drawing calls (or, on a surface the driver marked for banding, DrvStartBanding and per band the
// drawing calls and DrvNextBand until it answers (-1, -1)), DrvSendPage; then DrvEndDoc,
// DrvDisableSurface, DrvDisablePDEV, DrvDisableDriver and FreeLibrary.
//
// Drawing: document lengths (points) become device pixels with the resolution and the printable
// area's offset that the driver reported in GDIINFO (x = points x ulLogPixelsX / 72 -
// ptlPhysOffset.x, less the band origin); paths are given in 28.4 fixed point with an identity
// world transform. Colours become device colours through the driver's palette (DEVINFO
// hpalDefault). A path with a fill and a stroke goes to DrvStrokeAndFillPath, else DrvFillPath
// or DrvStrokePath (hatch and pattern fills with a brush the driver realizes); an image to
// DrvBitBlt (same size) or DrvStretchBlt; a gradient to DrvGradientFill; every call needs the
// driver to have hooked it (EngAssociateSurface), as the engine draws only into bitmaps.
// Text runs: the engine realizes a run's face at its size and angle once and keeps the
// realization (one FONTOBJ, one iUniq) until the document ends, as engines do; DrvDestroyFont
// comes then. A face name the engine does not know gets a substitute face.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/engine_document.h"
#include "win/kernel32.h"
#include "win/winddi.h"

namespace platform::engine {

struct Font;
struct RealizedFonts;

// One driver, one PDEV and its surface, one document at a time. Every step returns false on
// failure and then FailedCall() names the DDI function (or engine step) that failed and Error()
// says what happened, with the page number where there is one. Steps must come in the order
// above; a step out of order fails. The destructor (or Close) ends an unfinished document with
// ED_ABORTDOC and disables and unloads whatever was enabled.
class DriverSession {
public:
    DriverSession();
    ~DriverSession();
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;

    // Loads the driver library by its Windows path and enables the driver.
    bool Load(std::u16string_view driverPath);
    // DrvEnablePDEV with a copy of `devmode` (dmSize + dmDriverExtra bytes are read; null passes no
    // DEVMODE), the printer's name and handle; then DrvCompletePDEV. Fails when the driver gives no
    // PDEV, no resolution or no palette.
    bool EnablePdev(const DEVMODEW* devmode, std::u16string_view deviceName, HANDLE printer);
    // DrvEnableSurface; the surface must be one the engine made (EngCreateDeviceSurface or
    // EngCreateBitmap).
    bool EnableSurface();
    // A new PDEV for `devmode` that takes over from the current one, as for an application's
    // ResetDC between pages: DrvEnablePDEV, DrvCompletePDEV, DrvResetPDEV (old, new), then the old
    // surface and PDEV are disabled and the new surface enabled. When DrvResetPDEV fails the new
    // PDEV is disabled and the old one stays.
    bool ResetPdev(const DEVMODEW* devmode);
    bool StartDoc(std::u16string_view documentName, DWORD jobId);
    // DrvStartPage, the page's drawing (per band on a banded surface), DrvSendPage.
    // `pageNumber` (from 1) is only used in error texts.
    bool PrintPage(const DocPage& page, int pageNumber);
    // The same page frame in three steps, for a caller that draws as it goes (a printer device
    // context): DrvStartPage; the items of `page` drawn at once (any number of times, each with
    // the items drawn so far left as they are; not on a banded surface); DrvSendPage.
    bool StartPage(int pageNumber);
    bool DrawPage(const DocPage& page, int pageNumber);
    bool SendPage(int pageNumber);
    bool EndDoc(bool abort = false);
    // DrvEscape on the surface (or with no surface before EnableSurface); the driver's answer.
    ULONG Escape(ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
    // The metrics of device font `face` (1 to DevInfo().cFonts) as DrvQueryFont gives them; null
    // without a PDEV, for another face, or when the driver has no such call.
    const IFIMETRICS* DeviceFont(ULONG face) const;
    void Close();

    const std::string& FailedCall() const { return failedCall_; }
    const std::string& Error() const { return error_; }
    const GDIINFO& GdiInfo() const { return gdiInfo_; }
    const DEVINFO& DevInfo() const { return devInfo_; }
    HMODULE Module() const { return module_; }
    DHPDEV Pdev() const { return pdev_; }
    SURFOBJ* Surface() const { return surface_; }
    bool Banded() const;
    int PagesSent() const { return pagesSent_; }
    int DrawingCalls() const { return drawingCalls_; }
    int Bands() const { return bands_; }

private:
    bool Fail(std::string call, std::string what);
    // The driver's function of an INDEX, null when its table has none.
    PFN Entry(ULONG index) const;
    template <typename Fn>
    Fn Function(ULONG index) const
    {
        return FromPfn<Fn>(Entry(index));
    }
    bool DrawItems(const DocPage& page, int pageNumber, POINTL bandOrigin);
    // One item's drawing: its clip, the page's conversions and where it stands in the document
    // (harness_draw.cpp). Each returns false with the failed call recorded.
    struct ItemCall;
    bool DrawItem(ItemCall& call, const PathItem& path);
    bool DrawItem(ItemCall& call, const ImageItem& image);
    bool DrawItem(ItemCall& call, const GradientItem& gradient);
    bool DrawItem(ItemCall& call, const TextItem& text);
    // The driver hooked the call and offers it (the engine cannot draw it itself yet).
    bool Hooked(const ItemCall& call, FLONG hook, ULONG index, const char* name);
    // Counts a drawing call; false with the call recorded when it failed.
    bool Called(const ItemCall& call, BOOL result, const char* name);
    // The document's realization of a text run's font at `emPixels`; null with `why` set when the
    // face has no file and no substitute, or the file cannot be realized.
    Font* RealizeFont(const TextItem& text, double emPixels, std::string& why);
    // DrvDestroyFont for every realization, which then goes.
    void ReleaseFonts();
    void DisableSurfaceAndPdev();

    HMODULE module_ = nullptr;
    HDEV device_ = nullptr;
    DHPDEV pdev_ = nullptr;
    HSURF surfaceHandle_ = nullptr;
    SURFOBJ* surface_ = nullptr;
    std::vector<BYTE> devmode_;
    std::u16string deviceName_;
    HANDLE printer_ = nullptr;
    HSURF patterns_[HS_DDI_MAX] = {};
    GDIINFO gdiInfo_{};
    DEVINFO devInfo_{};
    bool driverEnabled_ = false;
    bool documentStarted_ = false;
    int pagesSent_ = 0;
    int drawingCalls_ = 0;
    int bands_ = 0;
    std::string failedCall_;
    std::string error_;
    std::unique_ptr<RealizedFonts> fonts_;
};

// What printing a whole document gave.
struct PrintReport {
    bool ok = false;
    std::string failedCall;  // the DDI function or step that failed, e.g. "DrvEnablePDEV"
    std::string error;       // e.g. "DrvStartPage failed on page 2"
    int pagesSent = 0;       // pages whose DrvSendPage succeeded
    int drawingCalls = 0;
    int bands = 0;  // bands drawn on a banded surface, 0 otherwise
    GDIINFO gdiInfo{};
    DEVINFO devInfo{};
};

struct PrintJob {
    std::u16string driverPath;    // Windows path of the graphics driver library
    std::vector<BYTE> devmode;    // the DEVMODE with its private part; empty passes none
    std::u16string deviceName;    // the printer's name, given to DrvEnablePDEV
    HANDLE printer = nullptr;     // the printer's handle, given to DrvEnablePDEV
    std::u16string documentName;  // empty: the document's name
    DWORD jobId = 0;              // the spooler job id, given to DrvStartDoc
};

// Draws a document page's items on a printer device context between its StartPage and EndPage,
// as an application's own drawing of the page reaches the graphics driver. False with `error`
// set for a context that is no printer context, outside a page, or when the driver fails.
bool DrawPageOnPrinterDc(HDC dc, const DocPage& page, std::string& error);

// Called after each page the driver took, with the count of pages sent so far.
using PageProgress = std::function<void(int pagesSent)>;

// Prints every page of `document` through the driver, from Load to Close. A failure ends the
// document with ED_ABORTDOC, disables what was enabled, and is described in the report.
PrintReport PrintDocument(const Document& document, const PrintJob& job);

// As above, with the pages read one at a time from `reader` and printed as they come, so that
// memory holds one page. A fault in the document ends the job with ED_ABORTDOC like a failed
// call; the report then has no failedCall and the reader's "<file>:<line>: expected ..." error.
PrintReport PrintDocument(DocumentReader& reader, const PrintJob& job, const PageProgress& progress = {});

}  // namespace platform::engine
