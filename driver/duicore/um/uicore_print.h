// QELMAR_C at print time: the document events with the private escapes to the renderer, the job
// description they read, and the watermark drawn into pages. Internal to QELMAR_C.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "devmode/user_registry.h"
#include "devmode_block.h"
#include "driver_escape.h"
#include "win/gdi32.h"
#include "win/winspool.h"

// ---- The job description: the renderer's PDEV as DRVESC_GETJOBINFO copies it ----
namespace JobDescription {
constexpr size_t kBlock = 8;              // DModeBlock: DEVMODE, OEMDEV, DevDMode
constexpr size_t kJobId = 18208;          // spooler job id of the last DrvStartDoc
constexpr size_t kSheetGeometry = 18292;  // PageGeometry of the current sheet
constexpr size_t kPrintableWidthDots = kSheetGeometry + 24;
constexpr size_t kPrintableHeightDots = kSheetGeometry + 28;
constexpr size_t kPagesStarted = 19780;    // pages started in the document
constexpr size_t kSheetPageCount = 27424;  // WORD: pages laid out on the current sheet
constexpr size_t kSideCount = 27692;       // sides used so far
constexpr size_t kDocumentJobId = 27728;   // spooler job id kept while the document lasts
constexpr size_t kFormFile = 27848;        // LONGLONG: form file handle, -1 or 0 when none
}  // namespace JobDescription

// A fetched job description; empty when the renderer refused the request.
class JobInfo {
public:
    static JobInfo Fetch(HDC dc);
    bool Valid() const { return !bytes_.empty(); }
    const DModeBlock& Block() const
    {
        return *reinterpret_cast<const DModeBlock*>(bytes_.data() + JobDescription::kBlock);
    }
    const OEMDEV& Oem() const { return Block().oem; }
    const DevOption& Devices() const { return Block().devDMode.devOption; }
    template <typename T>
    T Read(size_t offset) const
    {
        T value{};
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        return value;
    }

private:
    std::vector<BYTE> bytes_;
};

// MulDiv as the platform's GDI does it: rounded, 64-bit intermediate; -1 for a zero divisor.
int Udc_MulDiv(int value, int numerator, int denominator);

// ---- Document events ----
extern "C" int DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, void* in, ULONG outSize, void* out);
// The answer for the event: DOCUMENTEVENT_FAILURE only at STARTDOCPRE when the authentication or
// the user-settings confirmation was cancelled, and at STARTDOCPOST when the output was cancelled
// (then the spooler job is cancelled), so that the application's StartDoc fails.
int Udc_HandleDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, void* in);
// The 9-byte date stamp "YYYYMMDD" of the local date.
void Udc_FormatDateStamp(char out[9]);
// The 118-byte header and the entries of a per-page list as one escape record; empty for none.
std::vector<BYTE> Udc_PackInterSheetList(const InterSheetList* list);
// True when the page with this job description gets the watermark.
bool Udc_PageGetsWatermark(const OEMDEV& oem, bool bookletSwitch, WORD sheetPageCount, LONG sideCount);
// Cancels spooler job `jobId` of the printer through a handle of its own.
void Udc_CancelSpoolerJob(HANDLE printer, DWORD jobId);

// The user's key of the printer, "Software\<vendor>\<driver>\<printer key path>" (created when
// missing); null when it cannot be had.
HKEY Udc_OpenUserPrinterKey(HANDLE printer);

// ---- Per-user job data ----
// The job's authentication record, packed from its private settings; stored passwords are copied
// in their stored form.
std::vector<BYTE> Udc_PackUserAuth(const OEMDEV& oem);
// The job's authentication and output settings record, packed from its private settings and
// completed by the user's stored output method, box name and box number of the printer (secure
// print where the printer forces it with these device options).
std::vector<BYTE> Udc_PackAuthSetting(const OEMDEV& oem, HANDLE printer, const DevOption* devices);
// At STARTDOCPRE, with the model's middle-server login: the user's accepted middle-server answers
// ("InterimUI") become the working copy ("InterimUITmp") the job logs in with; nothing when none
// are stored.
void Udc_TakeInterimAnswersForJob(HANDLE printer);
// At STARTDOCPRE: the user's stored authentication, account-track, secure-print, box and output
// values go to the renderer in one settings record (the output method secure print when the
// printer forces it); a value not stored keeps the job's own. Nothing without a job description.
// Always 1.
int Udc_SendStoredUserSettings(HANDLE printer, HDC dc);
// At STARTDOCPRE: what the job carries, saved under the user's printer key for the pages of the
// job's device contexts. The spooler job it belongs to is recorded at STARTDOCPOST.
void Udc_SaveJobUserData(HANDLE printer, HDC dc);
void Udc_RecordJobUserDataOwner(HANDLE printer, DWORD jobId);
// At the first page of a device context: the saved data put back into the renderer, only when it
// was saved for the spooler job the renderer prints.
void Udc_RestoreJobUserData(HANDLE printer, HDC dc, const JobInfo& job);

// ---- Overlay form jobs ----
constexpr WORD kFormHeaderBytes = 224;
// A job whose pages are recorded into a form file instead of printed.
bool Udc_IsOverlayFormJob(const OEMDEV& oem);
// The head of a form file: "ZLF1", version 2, the header size, the form's name (in the ANSI code
// page when every character converts, else in UTF-16), the output paper size, the colour and
// orientation kinds and the resolution of the job.
std::vector<BYTE> Udc_BuildFormHeader(LPCWSTR formName, const OEMDEV& oem);
// At the document start of a form job (after the spooler job `jobId` exists): the user's last
// form forgotten, QELMAR_U's GetFormFileName asked for a new form file, the file created with
// its header, then registered as the user's last form (in one registry transaction), and kept as
// the file the job's page starts hand to the renderer. false when the user cancelled or the file
// cannot be created, written or registered (a file the job made is removed again): the
// renderer's output and the spooler job are then cancelled. Without GetFormFileName the job goes
// on without a form file.
bool Udc_StartFormFile(HANDLE printer, HDC dc, const JobInfo& job, DWORD jobId);
// At a page start of a form job, while the renderer holds no form file and its output is not
// cancelled: the form file the job's document start created, opened and placed after its header,
// handed over. Nothing when the document start made none.
void Udc_CaptureFormFile(HANDLE printer, HDC dc, const JobInfo& job);
// At the end of a device context: the form file its job recorded into is forgotten.
void Udc_ForgetFormFile(HDC dc);

// ---- Watermark drawing ----
// Draws the job's watermark on a page of `pageWidth` x `pageHeight` device units; FALSE when
// nothing could be drawn (no TrueType face of its name, a failed text or frame).
BOOL Udc_DrawWatermark(HDC dc, const OEMDEV* dm, int pageWidth, int pageHeight);
// (x, y) turned about (cx, cy) by `angle` degrees counter-clockwise (y grows downward), in the
// integer arithmetic of the truncated trigonometry table.
POINT Udc_RotatePoint(int cx, int cy, int angle, int x, int y);
COLORREF Udc_WatermarkColor(COLORREF color, int colorMode);
POINT Udc_WatermarkCentre(int xPercent, int yPercent, int width, int height);
struct WatermarkTiling {
    int stepX = 0;
    int stepY = 0;
};
WatermarkTiling Udc_WatermarkTiling(int textWidth, int textHeight, int frame, int penWidth, int angle, int resoH,
                                    int resoV);
// The stamp centres of a tiled watermark, row by row.
std::vector<POINT> Udc_WatermarkTileCentres(const WatermarkTiling& tiling, int xPercent, int yPercent, int width,
                                            int height);
BOOL Udc_DrawWatermarkStamp(HDC dc, int cx, int cy, const void* stamp);

// ---- Tab captions drawn at the page events (the model's "PPS_TabPaperSetting" 1) ----
// The driver name of the printer's driver; empty when it cannot be had.
std::u16string Udc_DriverNameOf(HANDLE printer);
// At STARTPAGE and ENDPAGE: the captions of the tab sheets of the user's per-page list that
// belong to this page, drawn on the job's device context and recorded by the renderer.
void Udc_TabPaperPageEvent(HANDLE printer, HDC dc, int event);
// The captions of print type `printType` on page `page` at event `event`.
void Udc_PrintTabTexts(HDC dc, const InterSheetList* list, int event, long page, int printType);
// The user's per-page list `listNumber` as the job's submitter stored it, without the entries
// the list's checks marked as conflicting (those are not printed); null when it cannot be read.
InterSheetList* Udc_LoadJobInterSheetList(HANDLE printer, DWORD jobId, LPCWSTR vendor, LPCWSTR printerName,
                                          LPCWSTR driverName, int listNumber);
