// The two property sheets of QELMAR_C (printing preferences and printer properties): the sheet
// context each sheet keeps in a private heap, its page table and the page thunks that hand every
// message to QELMAR_U's page procedures. The pages themselves belong to QELMAR_U and QELMAR_S.
#pragma once

#include <cstddef>

#include "sheet_context.h"
#include "uicore.h"
#include "win/compstui.h"
#include "win/winddiui.h"

constexpr DWORD kSheetContextSize = 235000;
constexpr int kMaxSheetPages = 20;
constexpr size_t kPageTitleUnits = 48;  // 47 characters and the terminator
constexpr LONG kFullDevModeSize = 9216;

constexpr WORD kSheetKindDocument = 0;
constexpr WORD kSheetKindPrinter = 0x0100;

enum SheetMode : LONG {
    kSheetModeDocument = 0,     // an application's document settings
    kSheetModeAdvanced = 1,     // DM_ADVANCED
    kSheetModeUserDefault = 2,  // the user's printing defaults
    kSheetModePrinter = 3,      // printer properties
};

constexpr DWORD kPageHasHelp = 1;
constexpr DWORD kPageHasTemplateLibrary = 4;

constexpr WORD kMyTabTemplate = 800;
constexpr WORD kMyTabIcon = 920;

#pragma pack(push, 1)
struct PageEntry {
    DLGPROC procedure;  // the thunk bound to one QELMAR_U export
    LONG templateId;
    BYTE reserved_12[4];
    HINSTANCE templateLibrary;
    DWORD flags;  // kPageHasHelp, kPageHasTemplateLibrary
    WCHAR title[kPageTitleUnits];
    BYTE reserved_124[4];
};
static_assert(sizeof(PageEntry) == 128);

// The places that QELMAR_U's page accessors read are those of sheet_context.h.
struct SheetContext {
    WORD kind;
    BYTE reserved_2[6];
    SheetContext* self;
    DWORD size;
    LONG pageCount;
    PageEntry pages[kMaxSheetPages];
    BYTE reserved_2584[568];
    HANDLE printer;
    WCHAR printerName[260];
    BYTE reserved_3680[2080];
    DWORD permission;
    BYTE reserved_5764[4];
    LONG mode;
    BYTE reserved_5772[4];
    DModeBlock* working;
    HANDLE heap;
    DModeBlock block;
    LONG_PTR compstuiPages[kMaxSheetPages];
    PFNCOMPROPSHEET pfnComPropSheet;
    HANDLE hComPropSheet;
    HMODULE templateLibrary;  // QELMAR_S while the sheet runs
    BYTE reserved_19032[16592];
    OEMDEV viewCopy;
    LONG subDialogOpen;
    BYTE reserved_44612[12];
    OEMDEV defaultRecord;
    OEMDEV backup;
    BYTE reserved_62592[8];
    LONG pluginMode;  // always 0 in this layout
    BYTE reserved_62604[178];
    BYTE workArea[sheet_context::kPageWorkAreaSize];
    BYTE reserved_228130[2];
    BYTE acquiredDevInfo[sheet_context::kAcquiredDevInfoSize];
    BYTE reserved_231436[3556];
    SheetContext* lastSelf;
};
#pragma pack(pop)
static_assert(offsetof(SheetContext, printer) == sheet_context::kPrinter);
static_assert(offsetof(SheetContext, permission) == sheet_context::kPermission);
static_assert(offsetof(SheetContext, mode) == sheet_context::kMode);
static_assert(offsetof(SheetContext, working) == sheet_context::kDModeBlock);
static_assert(offsetof(SheetContext, block) % 8 == 0);
static_assert(offsetof(SheetContext, viewCopy) == sheet_context::kViewCopy);
static_assert(offsetof(SheetContext, subDialogOpen) == sheet_context::kSubDialogOpen);
static_assert(offsetof(SheetContext, defaultRecord) == sheet_context::kDefaultRecord);
static_assert(offsetof(SheetContext, backup) == sheet_context::kBackup);
static_assert(offsetof(SheetContext, pluginMode) == sheet_context::kPluginMode);
static_assert(offsetof(SheetContext, workArea) == sheet_context::kPageWorkArea);
static_assert(offsetof(SheetContext, acquiredDevInfo) == sheet_context::kAcquiredDevInfo);
static_assert(offsetof(SheetContext, lastSelf) == kSheetContextSize - sizeof(void*));
static_assert(sizeof(SheetContext) == kSheetContextSize);

// Exactly one header is given; nullptr without one or when the heap or its block cannot be had.
SheetContext* Udc_CreateSheetContext(const DOCUMENTPROPERTYHEADER* doc, const DEVICEPROPERTYHEADER* dev);
// Frees the device list buffers and destroys the private heap, and with it the context.
void Udc_DestroySheetContext(SheetContext* context);
// The context behind a sheet callback's UserData when its self pointers and size are whole.
SheetContext* Udc_CheckedSheetContext(ULONG_PTR userData);
// The page table of `mode` (the My Tab mode of the model decides the document sheet), with
// titles and the has-help flag.
void Udc_BuildPageTable(SheetContext* context, LPCWSTR printerName, LONG mode);
void Udc_SetPageTitles(PageEntry* pages, int count);
// Clears the sheet's records and work area (freeing what the area holds) and sets its My Tab
// fields; `create`: the sheet is new, in memory allocated zeroed, and gets its device lists.
void Udc_ResetSheetWorkState(SheetContext* context, bool create);
// Every message of a page: the export `exportName` of QELMAR_U answers it (FALSE, the dialog
// manager's default handling, when it is missing).
INT_PTR Udc_PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LPCSTR exportName);
// Runs a whole sheet through compstui's CommonPropertySheetUIW; -1 when compstui or the function
// is missing.
LONG Udc_RunCommonPropertySheet(HWND parent, PFNPROPSHEETUI callback, LPARAM header, LONG* result);
// The My Tab mode of the model record for the printer: 1 My Tab and the document pages, 2 My Tab
// alone, 0 the document pages alone.
int Udc_MyTabMode(HANDLE printer, LPCWSTR printerName);
// Copies `text` into a page title of 48 units: a longer text is cut after 47 units, or after 46
// when the 47th would split a surrogate pair.
void Udc_CopyPageTitle(WCHAR title[kPageTitleUnits], LPCWSTR text);

extern "C" {
DLLEXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
DLLEXPORT LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
DLLEXPORT LONG DrvDocumentProperties(HWND parent, HANDLE printer, LPWSTR deviceName, DEVMODEW* out, DEVMODEW* in,
                                     DWORD fMode);
DLLEXPORT LONG DrvAdvancedDocumentProperties(HWND parent, HANDLE printer, LPWSTR deviceName, DEVMODEW* out,
                                             DEVMODEW* in);
DLLEXPORT BOOL PrinterProperties(HWND parent, HANDLE printer);
}
