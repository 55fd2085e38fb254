// What the spooler tells the printer interface about printers: installation, connections,
// removal and upgrade, and its questions whether a job may print and which colour profile to
// use. The one real task is the set-up of a newly installed printer.
#include <cstring>
#include <memory>
#include <string>

#include "uicore.h"
#include "auth/auth_settings.h"
#include "cipher/secret.h"
#include "uicore_acquire.h"
#include "uicore_print_auth.h"
#include "uicore_proc.h"
#include "win/advapi32.h"

namespace {

constexpr int PRINTER_EVENT_ADD_CONNECTION = 1;
constexpr int PRINTER_EVENT_DELETE_CONNECTION = 2;
constexpr int PRINTER_EVENT_INITIALIZE = 3;
constexpr int PRINTER_EVENT_DELETE = 4;
constexpr int PRINTER_EVENT_CACHE_REFRESH = 5;
constexpr int PRINTER_EVENT_CACHE_DELETE = 6;
constexpr int kOsClassNt4 = 102;

HANDLE OpenWithAllAccess(LPCWSTR printerName)
{
    if (!printerName) return nullptr;
    std::u16string name = printerName;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    return OpenPrinterW(name.data(), &printer, &defaults) ? printer : nullptr;
}

DWORD ReadDword(HANDLE printer, LPCWSTR valueName, DWORD* value)
{
    std::u16string name = valueName;
    DWORD type = 0;
    DWORD got = 0;
    return GetPrinterDataW(printer, name.data(), &type, reinterpret_cast<LPBYTE>(value), sizeof *value, &got);
}

DWORD WriteDword(HANDLE printer, LPCWSTR valueName, DWORD value)
{
    std::u16string name = valueName;
    return SetPrinterDataW(printer, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&value), sizeof value);
}

// Default watermarks, preset Easy Set entries and the random key data, each when QELMAR_U has it.
void RunSettingsSetup(LPWSTR printerName)
{
    if (!Udc_GetUiLibrary()) return;
    if (auto watermarks = Udc_BindUiProc<PrinterNameProc>("Prc_RegDefWMarkW")) watermarks(printerName);
    if (auto presets = Udc_BindUiProc<PrinterNameProc>("SetEasySetPreset")) presets(printerName);
    if (auto keyInfo = Udc_BindUiProc<PrinterHandleProc>("SetUIAesKeyInfo")) {
        if (HANDLE printer = OpenWithAllAccess(printerName)) {
            keyInfo(printer);
            ClosePrinter(printer);
        }
    }
}

// The printer-wide device record from the defaults, stored as the printer's four chunks.
void StoreDefaultDeviceRecord(HANDLE printer, LPCWSTR printerName)
{
    std::unique_ptr<DModeBlock> block(new (std::nothrow) DModeBlock);
    if (!block) return;
    std::memset(block.get(), 0, sizeof(DModeBlock));
    _UdcResetSelfDMode(block.get(), printer, printerName);
    block->stamp = kDevModeBlockStamp;
    // With automatic acquisition on, the device's own options and tray media go in first.
    Udc_AcquireAtInitialize(printerName, block.get());
    Udc_LoadDeviceEncryptionKey(printer, block.get());
    Udc_WritePrivateDevMode(block.get(), printer);
}

void MarkUserModeDriver(HANDLE printer)
{
    std::u16string name = u"SPLUserModePrinterDriver";
    const char16_t text[8] = {u'Q', u'E', u'L', u'M', u'A', u'R', u'_', u'Y'};
    BYTE bytes[sizeof text];
    std::memcpy(bytes, text, sizeof bytes);
    SetPrinterDataW(printer, name.data(), REG_SZ, bytes, sizeof bytes);
}

}  // namespace

DLLEXPORT int _UduPrinterEventInitialize(LPWSTR printerName)
{
    RunSettingsSetup(printerName);
    HANDLE printer = OpenWithAllAccess(printerName);
    if (!printer) return 1;
    StoreDefaultDeviceRecord(printer, printerName);
    if (Udc_GetOsVersionClass() == kOsClassNt4) MarkUserModeDriver(printer);
    ClosePrinter(printer);
    return 1;
}

BOOL Udc_IsPrinterInitialized(LPCWSTR printerName)
{
    HANDLE printer = OpenWithAllAccess(printerName);
    if (!printer) return TRUE;
    DWORD value = 0;
    DWORD status = ReadDword(printer, u"InitializeData", &value);
    if (status == ERROR_FILE_NOT_FOUND) {
        status = WriteDword(printer, u"InitializeData", 0);
        if (status == ERROR_SUCCESS) status = ReadDword(printer, u"InitializeData", &value);
    }
    ClosePrinter(printer);
    if (status != ERROR_SUCCESS) return TRUE;
    return value != 0 ? TRUE : FALSE;
}

BOOL Udc_SetPrinterInitialized(LPCWSTR printerName)
{
    HANDLE printer = OpenWithAllAccess(printerName);
    if (!printer) return FALSE;
    const DWORD status = WriteDword(printer, u"InitializeData", 1);
    ClosePrinter(printer);
    return status == ERROR_SUCCESS ? TRUE : FALSE;
}

DLLEXPORT BOOL DrvPrinterEvent(LPWSTR printerName, int event, DWORD, LPARAM)
{
    switch (event) {
    case PRINTER_EVENT_ADD_CONNECTION:
    case PRINTER_EVENT_DELETE_CONNECTION:
    case PRINTER_EVENT_CACHE_REFRESH:
    case PRINTER_EVENT_CACHE_DELETE: return TRUE;
    // Nothing to undo, the spooler removes the printer's data itself; the answer is FALSE without
    // an error code.
    case PRINTER_EVENT_DELETE: return FALSE;
    case PRINTER_EVENT_INITIALIZE: {
        const int result = _UduPrinterEventInitialize(printerName);
        Udc_SetPrinterInitialized(printerName);
        return result;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}

DLLEXPORT BOOL DrvUpgradePrinter(DWORD level, LPBYTE info)
{
    if (level == 1 && info) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

DLLEXPORT BOOL DevQueryPrint(HANDLE, DEVMODEW*, DWORD* resourceId)
{
    if (resourceId) *resourceId = 0;
    return TRUE;
}

DLLEXPORT BOOL DevQueryPrintEx(void*) { return TRUE; }

DLLEXPORT BOOL DrvQueryColorProfile(HANDLE, DEVMODEW*, ULONG, void*, ULONG*, ULONG*)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

DLLEXPORT void ReadRegDMode() {}

DLLEXPORT int SetChildInfo() { return 0; }
