// A printer device context: the graphics driver it draws through (the engine harness's driver
// session), the printer interface library whose document events run around the job, and the
// path being collected. Internal to gdi32/.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gdi32/font_faces.h"
#include "gdi32/gdi_objects.h"
#include "win/engine_harness.h"
#include "win/winddiui.h"

namespace platform::gdi {

struct PrinterJob {
    HANDLE printer = nullptr;  // opened by CreateDCW, closed by DeleteDC
    std::u16string printerName;
    HMODULE interfaceLibrary = nullptr;  // the printer's configuration library
    PFN_DrvDocumentEvent documentEvent = nullptr;
    engine::DriverSession session;
    DWORD jobId = 0;
    bool documentStarted = false;
    bool pageStarted = false;
    // The document event of a page start runs: what it draws reaches the driver ahead of the
    // page's DrvStartPage (the printer interface draws a sheet it inserts before the page then).
    bool pageStarting = false;
    int pagesStarted = 0;
    // BeginPath to EndPath: shapes and text go into `path` (device pixels); after EndPath the
    // path waits for a painting call.
    bool pathOpen = false;
    bool pathClosed = false;
    std::vector<engine::PathStep> path;
};

// The job of a printer context; null for another context.
std::shared_ptr<PrinterJob> PrinterJobOf(HDC dc);
HDC CreatePrinterDc(LPCWSTR printerName, const void* devMode);
// Adds a context of the printer job: no pixels of its own, its drawing goes to the driver.
HDC AddPrinterDc(std::shared_ptr<PrinterJob> job);
// Ends what is open (an unfinished document is aborted), sends DELETEDC and unloads the driver.
void ClosePrinterDc(HDC dc, PrinterJob& job);
int PrinterDeviceCaps(const PrinterJob& job, int index);

// Drawing on a printer context (gdi32/printer_draw.cpp), with the GDI lock held. Coordinates are
// device pixels of the printable area.
BOOL PrinterDrawFigure(Dc& dc, const std::vector<POINT>& points, bool closed, bool fill, bool stroke);
BOOL PrinterTextOut(Dc& dc, const RealizedFont& font, POINT at, LPCWSTR text, UINT count, const INT* dx);
// Paints and uses up the path closed by EndPath.
BOOL PrinterPaintPath(Dc& dc, bool fill, bool stroke);

}  // namespace platform::gdi
