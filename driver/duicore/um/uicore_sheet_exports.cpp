// The sheet exports of QELMAR_C: the compstui callbacks of the document and printer sheets (INIT
// adds the pages, SET_RESULT writes back what the user accepted, DESTROY ends the context) and the
// calls that run a whole sheet (DrvDocumentProperties, PrinterProperties).
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "oemdev_checksum.h"
#include "sibling.h"
#include "uicore_acquire.h"
#include "uicore_print_auth.h"
#include "uicore_sheets.h"
#include "win/advapi32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

constexpr size_t kLibraryPathUnits = 512;
constexpr WCHAR kTemplateLibraryName[] = u"QELMAR_S.DLL";
constexpr size_t kLibraryNameUnits = 12;
constexpr ULONG_PTR kSheetIconId = 64062;  // an icon of compstui's own
constexpr WORD kSheetHeaderFlags = PSUIHDRF_NOAPPLYNOW;
constexpr DWORD kAdvancedFMode = DM_ADVANCED | DM_PROMPT | DM_COPY;
// What SET_RESULT copies into the caller's DEVMODE: the public part, the private record at 224
// and the stamp with the word after it. Bytes 220 to 223 stay the caller's.
constexpr size_t kPublicBytes = 220;
constexpr size_t kRecordOffset = 224;
constexpr size_t kStampOffset = 9208;
constexpr size_t kStampBytes = 8;

// QELMAR_S, this library's own path with its twelve-character name replaced; nullptr when it
// cannot be loaded.
HMODULE LoadTemplateLibrary()
{
    WCHAR path[kLibraryPathUnits] = {};
    const DWORD length = GetModuleFileNameW(Drv_ModuleInstance(), path, kLibraryPathUnits);
    if (length < kLibraryNameUnits || length >= kLibraryPathUnits) return nullptr;
    std::memcpy(path + length - kLibraryNameUnits, kTemplateLibraryName, kLibraryNameUnits * sizeof(WCHAR));
    HMODULE library = IsolationAwareLoadLibraryW(path);
    return reinterpret_cast<uintptr_t>(library) > 32 ? library : nullptr;
}

// Loads QELMAR_S into the context and its pages, and binds QELMAR_U for the thunks.
void PrepareLibraries(SheetContext* context)
{
    context->templateLibrary = LoadTemplateLibrary();
    if (context->templateLibrary)
        for (int i = 0; i < context->pageCount; ++i) {
            context->pages[i].templateLibrary = context->templateLibrary;
            context->pages[i].flags |= kPageHasTemplateLibrary;
        }
    Udc_GetUiLibrary();
    std::memset(context->acquiredDevInfo, 0, sizeof context->acquiredDevInfo);
}

// What the pages compare the settings with: the selections and tray media the device gave.
void RecordAcquired(SheetContext* context, const DevOption& acquired)
{
    BYTE* record = context->acquiredDevInfo;
    const int32_t done = 1;
    const int32_t count = acquired.OptionCount;
    std::memcpy(record, &done, 4);
    std::memcpy(record + 4, &count, 4);
    const int32_t slots = count < 0 ? 0 : (count > kDevOptionSlots ? kDevOptionSlots : count);
    std::memcpy(record + 8, acquired.Option, static_cast<size_t>(slots) * sizeof(LONG));
    std::memcpy(record + 8 + kDevOptionSlots * sizeof(LONG), acquired.TrayMedia, sizeof acquired.TrayMedia);
}

// Acquires the device's values into a copy of the working DevOption; on success they are
// recorded as acquired and replace the working ones (the document sheet) or, for the printer
// sheet, replace and are stored only when something was found.
void AcquireForSheet(SheetContext* context, HMODULE device, LPCWSTR printerName, bool printerSheet)
{
    DevOption& working = context->working->devDMode.devOption;
    if (!working.AutoAcquisition || !device) return;
    std::unique_ptr<DevOption> local(new (std::nothrow) DevOption);
    if (local) {
        std::memcpy(local.get(), &working, sizeof working);
        int changed = 0, found = 0;
        if (Udc_AcquireDeviceInfo(1, device, printerName, local.get(), printerSheet ? &changed : nullptr,
                                  printerSheet ? &found : nullptr, printerSheet ? 1 : 0) == kAcquireDone) {
            RecordAcquired(context, *local);
            if (!printerSheet) {
                std::memcpy(&working, local.get(), sizeof working);
            } else if (changed || found) {
                std::memcpy(&working, local.get(), sizeof working);
                Udc_UpdatePublicDevMode(context->working, context->printer, printerName);
                Udc_WritePrivateDevMode(context->working, context->printer);
                Udc_BroadcastDevModeChange(context->printerName);
            }
        }
    }
}

void EndSheet(SheetContext* context)
{
    if (context->templateLibrary) FreeLibrary(context->templateLibrary);
    Udc_DestroySheetContext(context);
}

// Adds every page of the table through compstui. False, with the context destroyed, when
// compstui refuses one.
bool AddPages(SheetContext* context, PROPSHEETUI_INFO* info)
{
    context->pfnComPropSheet = info->pfnComPropSheet;
    context->hComPropSheet = info->hComPropSheet;
    for (int i = 0; i < context->pageCount; ++i) {
        const PageEntry& entry = context->pages[i];
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_HASHELP;
        if (entry.title[0]) page.dwFlags |= PSP_USETITLE;
        page.hInstance = entry.templateLibrary;
        page.pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(entry.templateId));
        if (entry.templateId == kMyTabTemplate) {
            page.dwFlags |= PSP_USEHICON;
            if (entry.templateLibrary) page.hIcon = LoadIconW(entry.templateLibrary, MAKEINTRESOURCEW(kMyTabIcon));
        }
        page.pszTitle = entry.title;
        page.pfnDlgProc = entry.procedure;
        page.lParam = reinterpret_cast<LPARAM>(context);
        HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
        const LONG_PTR added = handle && context->pfnComPropSheet
                                   ? context->pfnComPropSheet(context->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                                              reinterpret_cast<LPARAM>(handle), 0)
                                   : 0;
        if (!added) {
            if (handle) DestroyPropertySheetPage(handle);
            EndSheet(context);
            return false;
        }
        context->compstuiPages[i] = added;
    }
    info->Result = 0;
    info->UserData = reinterpret_cast<ULONG_PTR>(context);
    return true;
}

// The sheet's caption names its printer: "<printer> Printing Preferences" for the document sheet,
// "<printer> Properties" for the printer sheet (the host adds " Properties" to a title it is
// asked to). The title stays valid until the next header of this thread; the host copies it
// before it asks again.
LONG FillInfoHeader(LPARAM lParam, const SheetContext* context, bool printerSheet)
{
    auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
    if (!header) return -1;
    thread_local std::u16string title;
    title = context ? std::u16string(wstr::View(context->printerName)) : std::u16string();
    if (!printerSheet) title += title.empty() ? u"Printing Preferences" : u" Printing Preferences";
    header->Flags = printerSheet ? kSheetHeaderFlags | PSUIHDRF_PROPTITLE : kSheetHeaderFlags;
    header->pTitle = title.c_str();
    header->hInst = Drv_ModuleInstance();
    header->IconID = kSheetIconId;
    return 1;
}

// Writes the working settings into the caller's DEVMODE (public part, private record, stamp) with
// a fresh checksum of the private record.
void WriteBackDocument(SheetContext* context, const DOCUMENTPROPERTYHEADER* header)
{
    Udc_UpdatePublicDevMode(context->working, context->printer, header->pszPrinterName);
    auto* out = reinterpret_cast<BYTE*>(header->pdmOut);
    const auto* working = reinterpret_cast<const BYTE*>(context->working);
    std::memcpy(out, working, kPublicBytes);
    std::memcpy(out + kRecordOffset, working + kRecordOffset, sizeof(OEMDEV));
    std::memcpy(out + kStampOffset, working + kStampOffset, kStampBytes);
    OEMDEV record;
    std::memcpy(&record, out + kRecordOffset, sizeof record);
    Oem_StoreChecksum(record);
    std::memcpy(out + kRecordOffset, &record, sizeof record);
}

// The printer-wide settings stored, applications told, and the printer published again.
void WriteBackPrinter(SheetContext* context, const DEVICEPROPERTYHEADER* header)
{
    Udc_UpdatePublicDevMode(context->working, context->printer, header->pszPrinterName);
    Udc_WritePrivateDevMode(context->working, context->printer);
    Udc_BroadcastDevModeChange(context->printerName);
    PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
    SetPrinterW(context->printer, 7, reinterpret_cast<LPBYTE>(&publish), 0);
}

LONG SetResult(PROPSHEETUI_INFO* info, LPARAM lParam, bool writeBack, SheetContext* context,
               void (*write)(SheetContext*, LPARAM))
{
    const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
    if (!result) return -1;
    if (writeBack && result->Result == CPSUI_OK) write(context, info->lParamInit);
    info->Result = static_cast<ULONG_PTR>(result->Result);
    return 1;
}

// The query without a sheet: the full size, or the printer's settings merged with the input.
LONG AnswerDocumentQuery(DOCUMENTPROPERTYHEADER* header)
{
    header->cbOut = kFullDevModeSize;
    if (header->fMode == 0 || !header->pdmOut) return kFullDevModeSize;
    if (header->fMode & (DM_UPDATE | DM_COPY))
        Udc_BuildDModeBlock(reinterpret_cast<DModeBlock*>(header->pdmOut), header->pdmIn, header->hPrinter,
                            header->pszPrinterName, DMB_MERGEIN | DMB_COPYOUT);
    return 1;
}

// The printer has a DEVMODE of its own before its sheet opens: the working one when it has none.
void EnsurePrinterDevMode(SheetContext* context, HANDLE printer)
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    const DWORD level = GetVersionExW(&version) && version.dwMajorVersion < 5 ? 2 : 8;
    DWORD needed = 0;
    GetPrinterW(printer, level, nullptr, 0, &needed);
    std::string buffer(std::max<DWORD>(needed, sizeof(PRINTER_INFO_2W)), '\0');
    auto* bytes = reinterpret_cast<LPBYTE>(buffer.data());
    if (!needed || !GetPrinterW(printer, level, bytes, needed, &needed)) return;
    DEVMODEW** devmode = level == 2 ? &reinterpret_cast<PRINTER_INFO_2W*>(bytes)->pDevMode
                                    : &reinterpret_cast<PRINTER_INFO_8W*>(bytes)->pDevMode;
    if (*devmode) return;
    *devmode = &context->working->devmode;
    SetPrinterW(printer, level, bytes, 0);
}

// A printer whose set-up has not run yet is set up when its sheet first opens.
void EnsurePrinterSetUp(HANDLE printer, const DEVICEPROPERTYHEADER* header)
{
    WCHAR name[260] = {};
    if (!Udc_GetPrinterNameFromHandle(printer, name) && header->pszPrinterName)
        wstr::Copy(name, 260, wstr::View(header->pszPrinterName).substr(0, 259));
    if (!name[0] || Udc_IsPrinterInitialized(name)) return;
    _UduPrinterEventInitialize(name);
    Udc_SetPrinterInitialized(name);
}

void WriteDocument(SheetContext* context, LPARAM header)
{
    WriteBackDocument(context, reinterpret_cast<const DOCUMENTPROPERTYHEADER*>(header));
}

void WritePrinter(SheetContext* context, LPARAM header)
{
    WriteBackPrinter(context, reinterpret_cast<const DEVICEPROPERTYHEADER*>(header));
}

}  // namespace

DLLEXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam)
{
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info ? info->lParamInit : lParam);
    if (!header) return -1;
    if (!info) return AnswerDocumentQuery(header);

    SheetContext* context = info->Reason == PROPSHEETUI_REASON_INIT ? Udc_CreateSheetContext(header, nullptr)
                                                                    : Udc_CheckedSheetContext(info->UserData);
    if (!Udc_CheckedSheetContext(reinterpret_cast<ULONG_PTR>(context))) return -1;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        PrepareLibraries(context);
        if (HMODULE device = Udc_LoadDeviceLibrary()) {
            AcquireForSheet(context, device, header->pszPrinterName, false);
            Udc_RequestDeviceLists(context, header->pszPrinterName, Udc_GetUiLibrary(), device);
            FreeLibrary(device);
        }
        {
            HKEY key = nullptr;
            if (Udc_OpenPrinterUserKey(header->hPrinter, &key)) {
                // The pages read the entry-paper names from the device again.
                const DWORD update = 1;
                RegSetValueExW(key, u"EntryPaperNameUpdateFlag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&update),
                               sizeof update);
                RegCloseKey(key);
            }
        }
        return AddPages(context, info) ? 1 : -1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: return FillInfoHeader(lParam, context, false);
    case PROPSHEETUI_REASON_SET_RESULT:
        return SetResult(info, lParam, header->pdmOut && (header->fMode & (DM_UPDATE | DM_COPY)), context,
                         &WriteDocument);
    case PROPSHEETUI_REASON_DESTROY: EndSheet(context); return 1;
    default: return -1;
    }
}

DLLEXPORT LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam)
{
    if (!info || !info->lParamInit) return -1;
    auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
    SheetContext* context = nullptr;
    if (info->Reason == PROPSHEETUI_REASON_INIT) {
        context = Udc_CreateSheetContext(nullptr, header);
        if (context && header->hPrinter) {
            EnsurePrinterDevMode(context, header->hPrinter);
            EnsurePrinterSetUp(header->hPrinter, header);
        }
    } else {
        context = Udc_CheckedSheetContext(info->UserData);
    }
    if (!Udc_CheckedSheetContext(reinterpret_cast<ULONG_PTR>(context))) return -1;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        PrepareLibraries(context);
        if (context->working->devDMode.devOption.AutoAcquisition) {
            if (HMODULE device = Udc_LoadDeviceLibrary()) {
                AcquireForSheet(context, device, header->pszPrinterName, true);
                FreeLibrary(device);
            }
            // The device's job-encryption key, asked with the user's stored login, into the
            // settings the sheet edits.
            Udc_LoadDeviceEncryptionKey(context->printer, context->working);
        }
        return AddPages(context, info) ? 1 : -1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: return FillInfoHeader(lParam, context, true);
    case PROPSHEETUI_REASON_SET_RESULT: return SetResult(info, lParam, true, context, &WritePrinter);
    case PROPSHEETUI_REASON_DESTROY: EndSheet(context); return 1;
    default: return -1;
    }
}

DLLEXPORT LONG DrvDocumentProperties(HWND parent, HANDLE printer, LPWSTR deviceName, DEVMODEW* out, DEVMODEW* in,
                                     DWORD fMode)
{
    if (fMode == 0) return kFullDevModeSize;
    if (((fMode & DM_OUT_BUFFER) && !out) || ((fMode & DM_IN_BUFFER) && !in)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer, deviceName, in, out, 0, fMode};
    if (!(fMode & DM_PROMPT)) {
        header.cbOut = kFullDevModeSize;
        return DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header));
    }
    LONG result = 0;
    if (Udc_RunCommonPropertySheet(parent, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result) < 0)
        return -1;
    return result;
}

DLLEXPORT LONG DrvAdvancedDocumentProperties(HWND parent, HANDLE printer, LPWSTR deviceName, DEVMODEW* out,
                                             DEVMODEW* in)
{
    return DrvDocumentProperties(parent, printer, deviceName, out, in, kAdvancedFMode);
}

DLLEXPORT BOOL PrinterProperties(HWND parent, HANDLE printer)
{
    DEVICEPROPERTYHEADER header{sizeof header, 0, printer, nullptr};
    // Writing printer data is the test of the right to change the printer's settings.
    DWORD permission = 1;
    std::u16string name = u"Permission";
    if (SetPrinterDataW(printer, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&permission), sizeof permission) !=
        ERROR_SUCCESS)
        header.Flags |= DPS_NOPERMISSION;
    LONG result = 0;
    if (Udc_RunCommonPropertySheet(parent, &DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result) < 0)
        return FALSE;
    return result > 0 ? TRUE : FALSE;
}
