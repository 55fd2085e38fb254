// The per-sheet context that QELMAR_C allocates for a property sheet and that every page of
// QELMAR_U and QELMAR_D reaches through the lParam of its page record: the places of the fields
// the pages read. The context is a block of bytes; fields are read and written by offset.
#pragma once

#include <cstddef>
#include <cstring>

#include "win/types.h"

namespace sheet_context {

constexpr size_t kSize = 235000;
constexpr size_t kLayoutTag = 0;          // BYTE: 0 for this layout
constexpr size_t kPrinter = 3152;         // HANDLE
constexpr size_t kPermission = 5760;      // LONG: nonzero when the user may change this sheet's settings
constexpr size_t kMode = 5768;            // LONG: document 0 plain, 1 advanced, 2 user default; 3 printer sheet
constexpr size_t kDModeBlock = 5776;      // DModeBlock*: the working block
constexpr size_t kViewCopy = 35624;       // OEMDEV the previews draw from while a sub-dialog is open
constexpr size_t kSubDialogOpen = 44608;  // LONG
constexpr size_t kDefaultRecord = 44624;  // OEMDEV: the default settings offered by the pages
constexpr size_t kBackup = 53608;         // OEMDEV: restored when a sub-dialog is cancelled
constexpr size_t kPluginMode = 62600;     // LONG: left 0 by QELMAR_C
constexpr size_t kPageWorkArea = 62782;   // 165,348 bytes
constexpr size_t kPageWorkAreaSize = 165348;
constexpr size_t kWorkAreaDeviceAddress = 200;  // char[64] within the work area
constexpr size_t kWorkAreaSheetLists = 4534;    // ten pointers to the loaded per-page lists
// The constraint engine's fields (the pages set the flags; the engine reads them at each call).
constexpr size_t kWorkAreaPaperListsBuilt = 4620;  // LONG: the sheet's paper lists are built
constexpr size_t kWorkAreaRecheck = 4624;          // LONG: the pages ask for a recheck of the per-page lists
constexpr size_t kWorkAreaConstraintFlags = 4628;  // LONG: 0x80 set before the engine writes a number field
constexpr size_t kWorkAreaFixSettings = 4648;      // FixSettingList: the administrator-fixed settings
// SHORT each: the document and output paper sizes as they were before the Basics page's last
// change of either (the staple and punch change checks compare with them).
constexpr size_t kWorkAreaPreviousPaperSize = 4912;
constexpr size_t kWorkAreaPreviousOutPaperSize = 4914;
// LONG: the cover page enables its transparency-interleaving check box only while this is set
// (the constraint engine sets it at each evaluation).
constexpr size_t kWorkAreaOhpInterleaveEnabled = 4916;
constexpr size_t kWorkAreaEntryPapers = 60000;  // LONG count, then the 257 registered-paper records
constexpr size_t kWorkAreaEntryPapersSize = 4 + 257 * 368;
// What the entry-paper list dialog keeps for its Cancel (pointers unaligned: copy them): the
// count when it opened, a copy of the 257 records and of the settings' entry-paper references.
constexpr size_t kWorkAreaEntryPapersKeptCount = 154600;  // LONG
constexpr size_t kWorkAreaEntryPapersKept = 154604;       // BYTE*
constexpr size_t kWorkAreaEntryRefsKept = 154612;         // BYTE*
// The Configure page's copy of the job-encryption key as typed (at most 20 characters).
constexpr size_t kWorkAreaTypedEncryptionKey = 154620;  // char[21]
// What the Configure page's last acquisition found (handles unaligned: copy them).
constexpr size_t kWorkAreaDeviceReachable = 154644;            // LONG: the device can be asked
constexpr size_t kWorkAreaDeviceOnUsb = 154648;                // LONG: the printer is on a USB port
constexpr size_t kWorkAreaUsbStatus = 154652;                  // void*: QELMAR_D's USB status record
constexpr size_t kWorkAreaDeviceKeyKnown = 154660;             // LONG: the device's encryption key was read
constexpr size_t kWorkAreaDeviceKeyKind = 154664;              // SHORT: 1 factory default, 2 user defined, 3 unknown
constexpr size_t kWorkAreaDeviceKeyText = 154666;              // char[21]
constexpr size_t kWorkAreaDeviceCustomPapersPending = 154688;  // LONG: the device's papers are written on Apply
constexpr size_t kWorkAreaDeviceCustomPapersRead = 154692;     // LONG: the device's paper table was read for the sheet
// The sheet's paper lists (pointers unaligned: copy them).
constexpr size_t kWorkAreaCustomPaperData = 5000;    // CustomPaperData (1,976 bytes): the sheet's copy
constexpr size_t kWorkAreaPaperList = 6976;          // PaperListEntry*
constexpr size_t kWorkAreaPaperListCount = 6984;     // LONG
constexpr size_t kWorkAreaOutPaperList = 6988;       // PaperListEntry*
constexpr size_t kWorkAreaOutPaperListCount = 6996;  // LONG
// Set by QELMAR_C when the sheet starts (the rest of the work area belongs to the pages).
constexpr size_t kWorkAreaExcelJobCtrl = 8;               // LONG: the user's Excel job-control flag
constexpr size_t kWorkAreaHeaderFooterListSize = 12;      // DWORD
constexpr size_t kWorkAreaHeaderFooterList = 16;          // BYTE*: the device header/footer list buffer
constexpr size_t kWorkAreaOverlayListSize = 24;           // DWORD
constexpr size_t kWorkAreaOverlayList = 28;               // BYTE*: the device overlay list buffer
constexpr size_t kWorkAreaHeaderFooterListReceived = 36;  // LONG
constexpr size_t kWorkAreaOverlayListReceived = 40;       // LONG
// The page framework's fields within the work area (pointers and handles unaligned: copy them);
// QELMAR_C sets the two My Tab fields when the sheet starts.
constexpr size_t kWorkAreaHasMyTab = 160000;            // LONG: the sheet includes the My Tab page
constexpr size_t kWorkAreaMyTabOnly = 160004;           // LONG: the sheet shows My Tab alone
constexpr size_t kWorkAreaMyTabRecord = 160008;         // MyTabRecord*, null until My Tab was created
constexpr size_t kWorkAreaComboSubclassCount = 160016;  // LONG
constexpr size_t kWorkAreaComboSubclassTable = 160024;  // ComboSubclassEntry*
constexpr size_t kWorkAreaComboFitTip = 160032;         // HWND
constexpr size_t kWorkAreaDefaultPaperOpen = 160040;    // LONG: the Default Paper Setting dialog runs
constexpr size_t kWorkAreaMyTabSlotLists = 160048;      // six MyTabCtrlRect* of the registered pages
// The preview pane's fields: the view each sheet shows, the device address of "Printer Info",
// the subclassed preview controls with the printer view's shared scroll positions, and the
// override slots of the previews (preview/preview_overrides.h).
constexpr size_t kWorkAreaPrinterView = 161000;            // LONG: 1 = the printer view is shown
constexpr size_t kWorkAreaDeviceAddressFetched = 161004;   // LONG: the device address was read
constexpr size_t kWorkAreaPreviewSubclassCount = 161008;   // LONG: entries used, at most 31
constexpr size_t kWorkAreaPreviewScrollSet = 161012;       // LONG: the scroll positions were set
constexpr size_t kWorkAreaPreviewScrollX = 161016;         // LONG
constexpr size_t kWorkAreaPreviewScrollY = 161020;         // LONG
constexpr size_t kWorkAreaPrinterViewOverrides = 161024;   // 9 slots of 5 bytes
constexpr size_t kWorkAreaPaperViewOverrides = 161072;     // 18 slots of 9 bytes
constexpr size_t kWorkAreaPreviewSubclassTable = 161240;   // 31 entries {page, control, procedure}
constexpr size_t kWorkAreaHeaderFooterNoPresets = 161984;  // LONG: the device list has no presets
// The document pages' fields.
constexpr size_t kWorkAreaValidating = 162000;               // LONG: a page is reading its controls back on leaving
constexpr size_t kWorkAreaLastNupBeforePoster = 162004;      // LONG: the N-up before a poster was chosen, + 1 (0: none)
constexpr size_t kWorkAreaAutoTrayForDefaultPaper = 162008;  // LONG: the Default Paper Setting dialog edits tray 7
// What the printer told the sheet when its device information was read (set by the page that
// reads it; 0 until then). The hint area asks for a read while these are 0.
// The middle-server login's fields: the sheet's copy of the answers (InterimUI, 4,472 bytes) and
// the "UpdateCount" last seen when that copy was loaded.
constexpr size_t kWorkAreaInterimAnswers = 50000;
constexpr size_t kWorkAreaInterimUpdateCount = 54480;   // LONG
constexpr size_t kWorkAreaDeviceInfoAcquired = 163500;  // LONG: the device information was asked for
constexpr size_t kWorkAreaDeviceOptionsRead = 163504;   // LONG: the installed options came back
// Three LONGs: the custom papers, the trays and the media types the printer reported.
constexpr size_t kWorkAreaDevicePaperCounts = 163508;
// The Stamp/Composition page's fields (pointers unaligned: copy them): the sheet's watermark
// lists (display order, printer-wide, the user's own), the watermark preview and the font list
// with the number of Stamp pages that use them, the watermark dialog's custom colours, the overlay
// form lists, the form the overlay dialog starts from and the device overlay rows.
constexpr size_t kWorkAreaWatermarkOrderCount = 162300;   // LONG
constexpr size_t kWorkAreaWatermarkOrder = 162304;        // WatermarkOrderEntry*
constexpr size_t kWorkAreaSharedWatermarkCount = 162312;  // LONG
constexpr size_t kWorkAreaSharedWatermarks = 162316;      // WatermarkInfo*
constexpr size_t kWorkAreaUserWatermarkCount = 162324;    // LONG
constexpr size_t kWorkAreaUserWatermarks = 162328;        // WatermarkInfo*
constexpr size_t kWorkAreaWatermarkPreview = 162336;      // WatermarkPreview*
constexpr size_t kWorkAreaStampPageCount = 162344;        // LONG: Stamp pages that use the two below
constexpr size_t kWorkAreaFontNameList = 162348;          // FontNameList*
constexpr size_t kWorkAreaWatermarkListsOwned = 162356;   // LONG: the Stamp page loaded the watermark lists
constexpr size_t kWorkAreaCustomColors = 162360;          // COLORREF[16]
constexpr size_t kWorkAreaFormList = 162424;              // FormList*
constexpr size_t kWorkAreaDeviceFormList = 162432;        // DeviceFormList*
constexpr size_t kWorkAreaCurrentForm = 162440;           // void*: the form the overlay dialog starts from
constexpr size_t kWorkAreaDevOverlayRows = 162448;        // DevOverlayRow[100]*
// The page start checks: each LONG is set once its check ran for the sheet.
constexpr size_t kWorkAreaSecurePromptDone = 162900;  // LONG: the secure-print ID was asked for
constexpr size_t kWorkAreaAuthWarningDone = 162904;   // LONG: the incomplete-user warning was given
constexpr size_t kWorkAreaFormListsOwned = 162456;    // LONG: the Stamp page opened the form list
constexpr size_t kWorkAreaFormListChanged = 162460;   // LONG: the overlay dialog imported or deleted a form
constexpr size_t kWorkAreaDevOverlayHandover =
    162464;  // LONG: the overlay number handed to and from the device file list
// My Tab's fields (pointers and handles unaligned: copy them).
constexpr size_t kWorkAreaMyTabTooltip = 162700;  // HWND: the My Tab page's tooltip window
constexpr size_t kWorkAreaMyTabWaiting = 162708;  // HWND: the waiting box while the panel is rebuilt
// An object the sheet owns, made by a library the sheet's pages run in and released with the
// sheet: the object and the function that releases it (pointers unaligned: copy them).
struct SheetOwnedObject {
    void* object;
    void (*release)(void*);
};
// The page-stamp dialogs: who opened the date and time format dialog (BYTE: 1 copy protection,
// 2 the date stamp).
constexpr size_t kWorkAreaDateTimeFormatCaller = 164200;
// The copy-protection editor: the print-item box the user unchecked last (LONG, -1: none) and who
// opened the distribution number dialog (BYTE, 1: copy protection).
constexpr size_t kWorkAreaLastUncheckedPrintItem = 164220;
constexpr size_t kWorkAreaDistributionNumberCaller = 164224;
// SheetOwnedObject: the sheet's constraint engine, made at its first evaluation.
constexpr size_t kWorkAreaConstraintEngine = 163600;
// The Easy Set selector's fields (pointers and handles unaligned: copy them).
constexpr size_t kWorkAreaEasySetList = 164000;         // EasySetList*: the sheet's sets
constexpr size_t kWorkAreaSideListsStorer = 164008;     // HWND: the first page that applied the sheet
constexpr size_t kWorkAreaAuthValuesLoaded = 164016;    // LONG: the authentication values were read
constexpr size_t kWorkAreaInterimAnswersRead = 164020;  // LONG: the interim answers were read once
// Three printer-resident profile lists (RGB source, simulation, destination): ProfileRef* each,
// then their three DWORD counts.
constexpr size_t kWorkAreaResidentProfiles = 164036;
constexpr size_t kWorkAreaResidentProfileCounts = 164060;
constexpr size_t kAcquiredDevInfo = 228132;  // 3,304 bytes
constexpr size_t kAcquiredDevInfoSize = 3304;

static_assert(kPageWorkArea + kPageWorkAreaSize == kAcquiredDevInfo - 2);
static_assert(kWorkAreaFixSettings + 4 + 4 * 64 <= kWorkAreaPreviousPaperSize);
static_assert(kWorkAreaOhpInterleaveEnabled + 4 <= kWorkAreaCustomPaperData);
static_assert(kWorkAreaOutPaperListCount + 4 <= kWorkAreaEntryPapers);
static_assert(kWorkAreaEntryPapers + kWorkAreaEntryPapersSize <= kWorkAreaEntryPapersKeptCount);
static_assert(kWorkAreaEntryRefsKept + sizeof(void*) <= kWorkAreaTypedEncryptionKey);
static_assert(kWorkAreaTypedEncryptionKey + 21 <= kWorkAreaDeviceReachable);
static_assert(kWorkAreaDeviceCustomPapersRead + 4 <= kWorkAreaHasMyTab);
static_assert(kWorkAreaMyTabSlotLists + 6 * sizeof(void*) <= kWorkAreaPrinterView);
static_assert(kWorkAreaPrinterViewOverrides + 9 * 5 <= kWorkAreaPaperViewOverrides);
static_assert(kWorkAreaPaperViewOverrides + 18 * 9 <= kWorkAreaPreviewSubclassTable);
static_assert(kWorkAreaPreviewSubclassTable + 31 * 3 * sizeof(void*) <= kWorkAreaHeaderFooterNoPresets);
static_assert(kWorkAreaHeaderFooterNoPresets + 4 <= kWorkAreaValidating);
static_assert(kWorkAreaAutoTrayForDefaultPaper + 4 <= kPageWorkAreaSize);
static_assert(kWorkAreaAutoTrayForDefaultPaper + 4 <= kWorkAreaDeviceInfoAcquired);
static_assert(kWorkAreaDevicePaperCounts + 3 * 4 <= 163600);
static_assert(kWorkAreaDevOverlayRows + sizeof(void*) <= 162500);
static_assert(kWorkAreaMyTabWaiting + sizeof(void*) <= kWorkAreaSecurePromptDone);
static_assert(kWorkAreaAuthWarningDone + 4 <= kWorkAreaDeviceInfoAcquired);
static_assert(kAcquiredDevInfo + kAcquiredDevInfoSize <= kSize);
static_assert(kWorkAreaDevicePaperCounts + 3 * 4 <= kWorkAreaConstraintEngine);
static_assert(kWorkAreaConstraintEngine + sizeof(SheetOwnedObject) <= kPageWorkAreaSize);
static_assert(kWorkAreaConstraintEngine + sizeof(SheetOwnedObject) <= kWorkAreaEasySetList);
static_assert(kWorkAreaResidentProfileCounts + 3 * 4 <= kPageWorkAreaSize);

// Releases the object kept at `offset` of the work area and clears its place.
inline void ReleaseOwnedObject(BYTE* workArea, size_t offset)
{
    if (!workArea) return;
    SheetOwnedObject owned;
    std::memcpy(&owned, workArea + offset, sizeof owned);
    std::memset(workArea + offset, 0, sizeof owned);
    if (owned.object && owned.release) owned.release(owned.object);
}

}  // namespace sheet_context
