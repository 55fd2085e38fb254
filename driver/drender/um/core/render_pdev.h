// The rendering core's PDEV, RenderPdev: the one block the engine gets back as its device handle
// and, at the same time, the job description QELMAR_C copies out whole. QELMAR_C reads fields at
// fixed byte offsets, so every field below is pinned to its offset at compile time; the gaps are
// reserved bytes that stay zero. The record is laid out with natural alignment (every pinned
// offset is a multiple of its field's alignment), so fields are read and written by name.
#pragma once

#include "devmode_block.h"
#include "model/model_record.h"
#include "model/model_values.h"
#include "oemdev_values.h"
#include "oemdev.h"
#include "pclxl/pclxl_writer.h"
#include "text/device_fonts.h"
#include "text/font_download.h"
#include "win/devmode.h"
#include "win/kernel32.h"
#include "win/winddi.h"

// ---- Page geometry: a paper as printed ----
struct PageGeometry {
    LONG paperWidth;  // 0.1 mm, as oriented on the sheet
    LONG paperLength;
    LONG printableWidth;  // 0.1 mm
    LONG printableLength;
    LONG paperWidthDots;
    LONG paperLengthDots;
    LONG printableWidthDots;
    LONG printableLengthDots;
    LONG leftMarginDots;
    LONG topMarginDots;
};
static_assert(sizeof(PageGeometry) == 40);

// ---- Device settings, filled once at enable time ----
struct DeviceSettings {
    DWORD orientation;  // 1 portrait, 2 landscape
    LONG resolutionH;
    LONG resolutionV;
    LONG resolutionHV;
    BYTE reserved_16[2984];
    DWORD copyCount;
    DWORD outputCapacity;  // bytes of the output buffer
    DWORD surfaceKind;     // 2: device-managed surface
    DWORD surfaceFormat;   // 2: 24 bits per pixel, RGB palette
    DWORD moduleFlags;     // 0x08: map QELMAR_F for device fonts
    DWORD drawFlags;       // 0x2002: blits are drawn by the renderer
    DWORD drawingSwitches;
    DWORD reserved_3028;
    DWORD spareBufferSizes[5];
};
PIN_FIELD(DeviceSettings, copyCount, 3000, 4);
PIN_FIELD(DeviceSettings, outputCapacity, 3004, 4);
PIN_FIELD(DeviceSettings, spareBufferSizes, 3032, 20);
static_assert(sizeof(DeviceSettings) == 3052);

// One band of the surface.
struct BandEntry {
    LONG originX;
    LONG originY;
    LONG extent[5];
    DWORD flags;  // bit 0: draw in this band
};
static_assert(sizeof(BandEntry) == 32);

// Job flags (RenderPdev::jobFlags).
namespace JobFlag {
constexpr DWORD Started = 0x1;
constexpr DWORD PageOpen = 0x2;
constexpr DWORD WriteFailed = 0x8;  // the spooler refused bytes, or the document was aborted
constexpr DWORD PageEnded = 0x10;
}  // namespace JobFlag

// The binding settings latched at the first cell of a sheet.
struct SheetBindingLatch {
    BYTE nBinding;
    BYTE bBinding;
    SHORT nBindingUp;
    SHORT nBindingDown;
    BYTE bImgShift;
    BYTE reserved_7[9];
    BYTE nBindingMode;
    BYTE reserved_17[3];
};
static_assert(sizeof(SheetBindingLatch) == 20);

class RenderCompanion;

struct RenderPdev {
    WORD signature;  // 0x8940
    WORD reserved_2;
    DWORD size;                // 35,984
    DModeBlock block;          // the job's DEVMODE block
    DModeBlock* currentBlock;  // points at `block`
    DeviceSettings settings;
    BYTE reserved_16124[4];
    WCHAR printerName[260];
    WCHAR logicalAddress[260];
    WCHAR documentName[260];
    BYTE reserved_17688[520];
    DWORD jobId;                    // as the last DrvStartDoc gave it (read by QELMAR_C)
    PageGeometry documentGeometry;  // at enable time
    PageGeometry surfaceGeometry;   // the surface was sized from this one
    PageGeometry sheetGeometry;     // current sheet (QELMAR_C reads its printable dots)
    BYTE reserved_18332[16];
    LONG surfaceParameters[6];  // min and max band count, row and band granularity, band order, flags
    LOGFONTW defaultFont;
    LOGFONTW ansiVariableFont;
    LOGFONTW ansiFixedFont;
    DWORD fontCount;
    DWORD textFlags;
    BYTE reserved_18656[32];
    HANDLE printer;
    HDEV engineDevice;
    HPALETTE palette;
    HSURF surface;
    HANDLE fontModule;           // QELMAR_F mapped with EngLoadModule
    RenderCompanion* companion;  // the byte sink and host the PCL XL writer calls back
    RenderPdev* self;            // DrvDisablePDEV frees the block through this
    DWORD reserved_18744;
    BYTE reserved_18748[1024];
    DWORD orientation;
    DWORD pagesSinceEnable;
    DWORD pagesInDocument;  // carried across DrvResetPDEV (read by QELMAR_C)
    DWORD reserved_19784;
    BYTE bandLayout[60];
    BandEntry bands[129];
    LONG bandCount;
    LONG currentBand;
    LONG bandOriginX;
    LONG bandOriginY;
    BYTE reserved_23992[8];
    LONG banding;
    LONG resolutionH;
    LONG resolutionV;
    LONG resolutionHV;
    DWORD copyCount;
    BYTE reserved_24020[4];
    BYTE* workBlock;  // the work-buffer block holding the output buffer
    BYTE reserved_24032[80];
    BYTE* outputBuffer;
    BYTE reserved_24120[44];
    DWORD outputCapacity;
    DWORD outputWaiting;
    DWORD jobFlags;  // JobFlag bits
    BYTE reserved_24176[16];
    BYTE reserved_24192[64];
    DWORD surfaceFormat;  // surface description
    DWORD reserved_24260;
    BYTE* surfaceBits;  // always null: the device surface has no bits
    LONG surfaceWidth;
    LONG surfaceHeight;
    LONG surfaceRowBytes;
    LONG surfaceBandHeight;
    BYTE reserved_24288[8];
    BYTE reserved_24296[2056];
    DEVHTINFO halftone;
    BYTE reserved_26484[12];
    XlWriter xl;                         // the PCL XL writer's state; its graphics-state cache at 26528
    DownloadedFontList downloadedFonts;  // the job's downloaded fonts, current font key and name
    BYTE reserved_afterFonts[26860 - 26496 - sizeof(XlWriter) - sizeof(DownloadedFontList)];
    BYTE pageSettings[516];  // the current page's snapshot
    LONG pageContent;
    BYTE pageState[20];
    DWORD watermarkDraw;
    DWORD tabMode;
    DWORD drawnOnPage;
    BYTE textOutputState[4];
    DWORD fontMemorySize;
    BYTE reserved_27420[4];
    WORD sheetPageCount;  // pages placed on the current sheet (read by QELMAR_C)
    BYTE reserved_27426[2];
    LONG sheetPageOpen;
    POINTL nupCells[16];  // origins of the N-up cells on the sheet (dots)
    LONG nupCellWidth;
    LONG nupCellHeight;
    LONG nupScale;        // millionths; the same value as pageScale
    LONG pageScale;       // millionths
    LONG nupScaledWidth;  // the placed page's size inside a cell
    LONG nupScaledHeight;
    LONG nupCentreX;  // centring offsets inside a cell
    LONG nupCentreY;
    const BYTE* nupOrder;  // cell order of the layout in use (a static table)
    LONG compressionMode;
    LONG jpegSampling;
    LONG jpegRatio;
    BYTE reserved_27612[4];
    HMODULE jpegModule;
    LONG spoolingOn;  // read by QELMAR_C
    LONG jobSpooled;
    void* pageSpool;
    void* jobSpool;
    void* sectionSegments;
    LONG sectionSegmentCount;
    BYTE reserved_27660[4];
    void* pageSegments;
    LONG pageSegmentCount;  // read by QELMAR_C
    SHORT lastMediaSource;
    SHORT lastMediaType;
    BYTE sheetPrintType;
    BYTE reserved_27681;
    WORD lastCopies;
    BYTE printTypeSent;
    BYTE reserved_27685[3];
    LONG sidesTotal;   // sides printed so far, copies included
    LONG sideCounter;  // nSideCount: two positions per sheet (read by QELMAR_C)
    SHORT pageOriginX;
    SHORT pageOriginY;
    BYTE firstOrientation;
    BYTE firstRotate180;
    BYTE jobHeaderWritten;  // the stream header of this job is out
    BYTE headerSection;
    SheetBindingLatch bindingLatch;  // binding settings of the sheet's first page
    LONG newSheet;
    LONG documentJobId;  // kept for the whole document (read by QELMAR_C)
    SHORT orientationLatched;
    BYTE latchedOrientation;
    BYTE sheetOrientationWritten;  // layout settings hold the sheet orientation in nOrientation
    BYTE bookletMixedOrientation;  // the booklet sheet's pages differ in orientation
    BYTE reserved_27737[7];
    DWORD tabIndex;
    BYTE reserved_27748[12];
    void* interSheetList;
    DWORD tabFlags[4];
    LONG captureActive;    // a tab stream or inter-sheet page is being captured
    LONG savedSpoolingOn;  // spooling flag saved across a capture
    void* parkedSpool;     // page spool object set aside during a capture
    BYTE interSheetState[4];
    WORD pageCopiesOverride;
    char driverJobId[27];
    BYTE reserved_27833[3];
    LONG overlayStreamDefined;
    DWORD outputCancelled;
    SHORT currentInputItem;      // middle-server answer the input-control lines read
    SHORT skippedInputControls;  // answers of kind 5, not sent
    LONGLONG formFile;           // -1 when none (read by QELMAR_C)
    char dateStamp[9];
    BYTE customPaperData[1976];
    BYTE reserved_29841;
    SHORT currentCustomPaper;  // custom paper the custom-paper lines read: 0 the document's, 1-29 list entries
    BYTE pjlDeviceFontState[60];
    DeviceFontEntry* deviceFonts;  // the device-font table, one entry per device font
    void* interSheetSegments;      // inter-sheet pages captured in a spooled job, kind = the page they precede
    LONG interSheetSegmentCount;
    LONG interSheetsReplayed;  // those printed so far in the copy being replayed
    void* tabPostCapture;      // the "TABPROCPOST" capture of a job written straight, until its sheet prints
    void* tabPostSegments;     // "TABPROCPOST" captures of a spooled job, kind = the recorded page they follow
    LONG tabPostSegmentCount;
    LONG tabProcSegmentCount;
    void* tabProcCapture;   // the "TABPROC" capture of a job written straight, until its sheet ends
    void* tabProcSegments;  // "TABPROC" captures of a spooled job, kind = the recorded page they were drawn at
    BYTE reserved_29968[856];
    WORD signature2;  // 0x8940
    BYTE reserved_30826[6];
    void* beginPageTemplates;
    void* pjlStartTemplates;
    void* pjlEndTemplates;
    void* colorCommandSets;
    BYTE reserved_30864[8];
    void* perPageList;   // working copy of the per-page list, or null
    SHORT perPageIndex;  // current entry of it
    BYTE reserved_30882[6];
    char** perPageRanges;     // page-range text of every entry
    BYTE* perPagePrintTypes;  // print type of every entry
    BYTE pjlJobData[608];
    BYTE interimUi[4472];
};

PIN_FIELD(RenderPdev, signature, 0, 2);
PIN_FIELD(RenderPdev, size, 4, 4);
PIN_FIELD(RenderPdev, block, 8, 13056);
PIN_FIELD(RenderPdev, currentBlock, 13064, 8);
PIN_FIELD(RenderPdev, settings, 13072, 3052);
PIN_FIELD(RenderPdev, printerName, 16128, 520);
PIN_FIELD(RenderPdev, logicalAddress, 16648, 520);
PIN_FIELD(RenderPdev, documentName, 17168, 520);
PIN_FIELD(RenderPdev, jobId, 18208, 4);
PIN_FIELD(RenderPdev, documentGeometry, 18212, 40);
PIN_FIELD(RenderPdev, surfaceGeometry, 18252, 40);
PIN_FIELD(RenderPdev, sheetGeometry, 18292, 40);
PIN_FIELD(RenderPdev, surfaceParameters, 18348, 24);
PIN_FIELD(RenderPdev, defaultFont, 18372, 92);
PIN_FIELD(RenderPdev, ansiVariableFont, 18464, 92);
PIN_FIELD(RenderPdev, ansiFixedFont, 18556, 92);
PIN_FIELD(RenderPdev, fontCount, 18648, 4);
PIN_FIELD(RenderPdev, textFlags, 18652, 4);
PIN_FIELD(RenderPdev, printer, 18688, 8);
PIN_FIELD(RenderPdev, engineDevice, 18696, 8);
PIN_FIELD(RenderPdev, palette, 18704, 8);
PIN_FIELD(RenderPdev, surface, 18712, 8);
PIN_FIELD(RenderPdev, fontModule, 18720, 8);
PIN_FIELD(RenderPdev, companion, 18728, 8);
PIN_FIELD(RenderPdev, self, 18736, 8);
PIN_FIELD(RenderPdev, orientation, 19772, 4);
PIN_FIELD(RenderPdev, pagesSinceEnable, 19776, 4);
PIN_FIELD(RenderPdev, pagesInDocument, 19780, 4);
PIN_FIELD(RenderPdev, bands, 19848, 4128);
PIN_FIELD(RenderPdev, bandCount, 23976, 4);
PIN_FIELD(RenderPdev, currentBand, 23980, 4);
PIN_FIELD(RenderPdev, bandOriginX, 23984, 4);
PIN_FIELD(RenderPdev, bandOriginY, 23988, 4);
PIN_FIELD(RenderPdev, banding, 24000, 4);
PIN_FIELD(RenderPdev, resolutionH, 24004, 4);
PIN_FIELD(RenderPdev, resolutionHV, 24012, 4);
PIN_FIELD(RenderPdev, copyCount, 24016, 4);
PIN_FIELD(RenderPdev, workBlock, 24024, 8);
PIN_FIELD(RenderPdev, outputBuffer, 24112, 8);
PIN_FIELD(RenderPdev, outputCapacity, 24164, 4);
PIN_FIELD(RenderPdev, outputWaiting, 24168, 4);
PIN_FIELD(RenderPdev, jobFlags, 24172, 4);
PIN_FIELD(RenderPdev, surfaceFormat, 24256, 4);
PIN_FIELD(RenderPdev, halftone, 26352, 132);
PIN_FIELD(RenderPdev, xl, 26496, sizeof(XlWriter));
static_assert(offsetof(RenderPdev, xl) + offsetof(XlWriter, gs) == 26528, "the graphics-state cache starts at 26528");
static_assert(offsetof(RenderPdev, xl) + sizeof(XlWriter) <= 26860, "the writer's state fits before the page settings");
static_assert(offsetof(RenderPdev, downloadedFonts) + sizeof(DownloadedFontList) <= 26860,
              "the downloaded-font list state follows the writer's state before the page settings");
PIN_FIELD(RenderPdev, pageSettings, 26860, 516);
PIN_FIELD(RenderPdev, pageContent, 27376, 4);
PIN_FIELD(RenderPdev, watermarkDraw, 27400, 4);
PIN_FIELD(RenderPdev, tabMode, 27404, 4);
PIN_FIELD(RenderPdev, drawnOnPage, 27408, 4);
PIN_FIELD(RenderPdev, fontMemorySize, 27416, 4);
PIN_FIELD(RenderPdev, sheetPageCount, 27424, 2);
PIN_FIELD(RenderPdev, sheetPageOpen, 27428, 4);
PIN_FIELD(RenderPdev, nupCells, 27432, 128);
PIN_FIELD(RenderPdev, nupCellWidth, 27560, 4);
PIN_FIELD(RenderPdev, nupScale, 27568, 4);
PIN_FIELD(RenderPdev, pageScale, 27572, 4);
PIN_FIELD(RenderPdev, nupScaledWidth, 27576, 4);
PIN_FIELD(RenderPdev, nupCentreX, 27584, 4);
PIN_FIELD(RenderPdev, nupOrder, 27592, 8);
PIN_FIELD(RenderPdev, compressionMode, 27600, 4);
PIN_FIELD(RenderPdev, jpegRatio, 27608, 4);
PIN_FIELD(RenderPdev, jpegModule, 27616, 8);
PIN_FIELD(RenderPdev, spoolingOn, 27624, 4);
PIN_FIELD(RenderPdev, jobSpooled, 27628, 4);
PIN_FIELD(RenderPdev, pageSpool, 27632, 8);
PIN_FIELD(RenderPdev, jobSpool, 27640, 8);
PIN_FIELD(RenderPdev, sectionSegments, 27648, 8);
PIN_FIELD(RenderPdev, sectionSegmentCount, 27656, 4);
PIN_FIELD(RenderPdev, pageSegments, 27664, 8);
PIN_FIELD(RenderPdev, pageSegmentCount, 27672, 4);
PIN_FIELD(RenderPdev, lastMediaSource, 27676, 2);
PIN_FIELD(RenderPdev, lastMediaType, 27678, 2);
PIN_FIELD(RenderPdev, sheetPrintType, 27680, 1);
PIN_FIELD(RenderPdev, lastCopies, 27682, 2);
PIN_FIELD(RenderPdev, printTypeSent, 27684, 1);
PIN_FIELD(RenderPdev, sidesTotal, 27688, 4);
PIN_FIELD(RenderPdev, sideCounter, 27692, 4);
PIN_FIELD(RenderPdev, pageOriginX, 27696, 2);
PIN_FIELD(RenderPdev, pageOriginY, 27698, 2);
PIN_FIELD(RenderPdev, firstOrientation, 27700, 1);
PIN_FIELD(RenderPdev, jobHeaderWritten, 27702, 1);
PIN_FIELD(RenderPdev, headerSection, 27703, 1);
PIN_FIELD(RenderPdev, firstRotate180, 27701, 1);
PIN_FIELD(RenderPdev, bindingLatch, 27704, 20);
PIN_FIELD(RenderPdev, newSheet, 27724, 4);
PIN_FIELD(RenderPdev, documentJobId, 27728, 4);
PIN_FIELD(RenderPdev, orientationLatched, 27732, 2);
PIN_FIELD(RenderPdev, latchedOrientation, 27734, 1);
PIN_FIELD(RenderPdev, bookletMixedOrientation, 27736, 1);
PIN_FIELD(RenderPdev, tabIndex, 27744, 4);
PIN_FIELD(RenderPdev, interSheetList, 27760, 8);
PIN_FIELD(RenderPdev, tabFlags, 27768, 16);
PIN_FIELD(RenderPdev, captureActive, 27784, 4);
PIN_FIELD(RenderPdev, savedSpoolingOn, 27788, 4);
PIN_FIELD(RenderPdev, parkedSpool, 27792, 8);
PIN_FIELD(RenderPdev, pageCopiesOverride, 27804, 2);
PIN_FIELD(RenderPdev, driverJobId, 27806, 27);
PIN_FIELD(RenderPdev, overlayStreamDefined, 27836, 4);
PIN_FIELD(RenderPdev, outputCancelled, 27840, 4);
PIN_FIELD(RenderPdev, currentInputItem, 27844, 2);
PIN_FIELD(RenderPdev, formFile, 27848, 8);
PIN_FIELD(RenderPdev, dateStamp, 27856, 9);
PIN_FIELD(RenderPdev, customPaperData, 27865, 1976);
PIN_FIELD(RenderPdev, currentCustomPaper, 29842, 2);
PIN_FIELD(RenderPdev, deviceFonts, 29904, 8);
PIN_FIELD(RenderPdev, interSheetSegments, 29912, 8);
PIN_FIELD(RenderPdev, tabPostCapture, 29928, 8);
PIN_FIELD(RenderPdev, tabPostSegments, 29936, 8);
PIN_FIELD(RenderPdev, tabPostSegmentCount, 29944, 4);
PIN_FIELD(RenderPdev, tabProcSegmentCount, 29948, 4);
PIN_FIELD(RenderPdev, tabProcCapture, 29952, 8);
PIN_FIELD(RenderPdev, tabProcSegments, 29960, 8);
PIN_FIELD(RenderPdev, signature2, 30824, 2);
PIN_FIELD(RenderPdev, beginPageTemplates, 30832, 8);
PIN_FIELD(RenderPdev, pjlStartTemplates, 30840, 8);
PIN_FIELD(RenderPdev, pjlEndTemplates, 30848, 8);
PIN_FIELD(RenderPdev, colorCommandSets, 30856, 8);
PIN_FIELD(RenderPdev, perPageList, 30872, 8);
PIN_FIELD(RenderPdev, perPageIndex, 30880, 2);
PIN_FIELD(RenderPdev, perPageRanges, 30888, 8);
PIN_FIELD(RenderPdev, perPagePrintTypes, 30896, 8);
PIN_FIELD(RenderPdev, interimUi, 31512, 4472);
static_assert(sizeof(RenderPdev) == 35984);

constexpr WORD kRenderPdevSignature = 0x8940;
constexpr DWORD kRenderPdevSize = sizeof(RenderPdev);

// ---- PDEV checks and life (render_pdev.cpp) ----

// TRUE for a non-null pointer whose two signatures and size word are right.
BOOL Rnd_IsValidPdev(const void* pdev);
// The PDEV of a surface's device handle, or null (ERROR_INVALID_PARAMETER set) when invalid.
RenderPdev* Rnd_PdevOfSurface(SURFOBJ* surface);
// The PDEV behind a DHPDEV, or null (ERROR_INVALID_PARAMETER set) when invalid.
RenderPdev* Rnd_PdevOfHandle(DHPDEV handle);

DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR logicalAddress, ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                     ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName, HANDLE printer);
void DrvCompletePDEV(DHPDEV pdev, HDEV hdev);
BOOL DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);
void DrvDisablePDEV(DHPDEV pdev);

// ---- The DEVMODE block (render_devmode.cpp) ----

// Field selectors of Rnd_GetPrinterInfo.
namespace PrinterInfoField {
constexpr int DriverName = 0;
constexpr int PrintProcessor = 4;
constexpr int DevMode = 10;
constexpr int PortName = 12;
constexpr int Attributes = 13;
constexpr int PrinterName = 14;
}  // namespace PrinterInfoField

// Copies one field of the printer's PRINTER_INFO_2 into `buffer` (cleared first).
BOOL Rnd_GetPrinterInfo(HANDLE printer, void* buffer, DWORD bufferSize, int selector);
// TRUE for a block of this driver: public sizes, stamp, OEMDEV identity and checksum.
BOOL Rnd_IsValidDevModeBlock(const DModeBlock* block);
// The printer's own block (stored DEVMODE and "Private DevMode" 01-04), rebuilt when invalid.
BOOL Rnd_ReadPrinterDevModeBlock(DModeBlock* block, HANDLE printer, LPCWSTR printerName);
// The job's block: the printer's settings, the application's private settings when they are this
// driver's, the application's public fields merged in, secure print when the printer forces it.
BOOL Rnd_PrepareDevModeBlock(DModeBlock* out, const DEVMODEW* application, HANDLE printer, LPCWSTR printerName);
// The renderer's merge of an application's public fields (read within its own dmSize) into the
// block's private record, then Rnd_UpdateCmnDModeArea. An application's collate request sets
// `bCollate`; `printer` answers whether an Excel job's duplex request is ignored.
void Rnd_MergeDMode(DModeBlock* block, const DEVMODEW* application, HANDLE printer, LPCWSTR printerName);
// The block's public fields from its private record; dmDuplex only when dmFields declares it,
// dmFields itself unchanged.
void Rnd_UpdateCmnDModeArea(DModeBlock* block, LPCWSTR printerName);
BOOL Rnd_UpdateCmnDuplex(DEVMODEW* devmode, const OEMDEV* record);
// Fills a block with the document defaults (Dm_ResetDocDMode) and the default DevDMode.
void Rnd_BuildDefaultDevModeBlock(DModeBlock* block, LPCWSTR deviceName);

// ---- Model data held for the life of the library and of every PDEV (render_entry.cpp) ----
BOOL Rnd_AcquireModelData();
void Rnd_ReleaseModelData();
// The process-wide model record, loaded with the library: every subject reads the model here.
// Null only before the library attached or after the model data was released.
inline const ModelRecord* Rnd_Model() { return g_modelRecord; }
// The same record for the steps that adjust it to the selected machine (its printable width).
inline ModelRecord* Rnd_WritableModel() { return g_modelRecord; }
// References held on the model data (the library's own and one per live PDEV).
LONG Rnd_ModelDataReferences();
// Id of the model's default input paper, -1 for none.
SHORT Rnd_DefaultPaperId();
// The document defaults of the user-interface library (its reset record for no printer), read at
// load; the compiled-in record with the locale paper when that library cannot be asked. A field
// of a job's record that the model does not take is given its value here.
const OEMDEV& Rnd_DefaultRecord();
// The vendor word at the start of per-user registry paths.
LPCWSTR Rnd_VendorWord();
// QELMAR_D.XPD as read whole at load, kept with the model data; null while there is none.
XpdFile* Rnd_ModelDataFile();
// QELMAR_X's own module.
HMODULE Rnd_ModuleInstance();

// ---- Helpers ----
void* Rnd_AllocZeroed(size_t bytes);
void Rnd_Free(void* block);
