// The exports that hand out this driver's DEVMODE: conversion for the spooler (an application's
// DEVMODE, or the driver default) and the device capabilities, and the name and version of the
// calling program written into every DEVMODE that leaves this library.
#include <cstring>
#include <memory>
#include <string>

#include "uicore.h"
#include "uicore_proc.h"
#include "win/version.h"
#include "win/wstr.h"

namespace {

// Produces this driver's settings for callers outside it, each time by having Udc_BuildDModeBlock
// assemble them. Conversion and driver default open the printer by name and build straight into
// the caller's buffer, so its size is checked first. The capability query uses the caller's handle
// and a private full block, which QELMAR_U then evaluates. Recording the host program stands apart
// and fills fields of an OEMDEV it is handed.
constexpr DWORD CDM_CONVERT = 1;
constexpr DWORD CDM_DRIVER_DEFAULT = 4;
constexpr LONG kDevModeBytes = static_cast<LONG>(kDevModeWithExtraSize);
// One less than the 16 units of the host name field, which leaves room for the terminator.
constexpr size_t kHostNameUnits = 15;

HANDLE OpenByName(LPWSTR printerName, DWORD access)
{
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    // Access 0 passes no defaults at all, which lets the spooler choose the access, instead of
    // asking for a mask of 0.
    if (!OpenPrinterW(printerName, &printer, access ? &defaults : nullptr)) return nullptr;
    return printer;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// QELMAR_U registers the preset Easy Set entries once per printer.
void EnsureEasySetPresets(HANDLE printer, LPWSTR printerName)
{
    std::u16string name = u"SetEasySetPreset";
    DWORD registered = 0;
    DWORD type = 0;
    DWORD got = 0;
    const DWORD status =
        GetPrinterDataW(printer, name.data(), &type, reinterpret_cast<LPBYTE>(&registered), sizeof registered, &got);
    // A missing value, a read error and a stored 0 are treated alike: registration is requested
    // again. Without the export the default is built all the same.
    if (status == ERROR_SUCCESS && registered != 0) return;
    if (auto preset = Udc_BindUiProc<PrinterNameProc>("SetEasySetPreset")) preset(printerName);
}

BOOL ConvertApplicationDevMode(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* size)
{
    if (!in || !out || !size) return Fail(ERROR_INVALID_PARAMETER);
    // Checked before the printer is opened. Unlike the driver default, a short buffer here does
    // not get the needed size written back.
    if (*size < kDevModeBytes) return Fail(ERROR_INSUFFICIENT_BUFFER);
    HANDLE printer = OpenByName(printerName, 0);
    if (!printer) return Fail(ERROR_INVALID_PARAMETER);
    // The buffer has been checked for kDevModeBytes only, so the cast gives no right to the rest
    // of a DModeBlock.
    Udc_BuildDModeBlock(reinterpret_cast<DModeBlock*>(out), in, printer, printerName, DMB_MERGEIN | DMB_COPYOUT);
    ClosePrinter(printer);
    *size = kDevModeBytes;
    return TRUE;
}

BOOL MakeDriverDefault(LPWSTR printerName, DEVMODEW* out, LONG* size)
{
    if (!size) return Fail(ERROR_INVALID_PARAMETER);
    // Serves the usual two calls: the first, with a null or short buffer, fails but delivers the
    // needed size; the second passes a buffer of that size.
    if (*size < kDevModeBytes || !out) {
        *size = kDevModeBytes;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    HANDLE printer = OpenByName(printerName, 0);
    if (!printer) return Fail(ERROR_INVALID_PARAMETER);
    // Must precede the build, which can then pick up a freshly registered preset.
    EnsureEasySetPresets(printer, printerName);
    Udc_BuildDModeBlock(reinterpret_cast<DModeBlock*>(out), nullptr, printer, printerName, DMB_COPYOUT);
    // The presets' first record gave this default; later defaults come from the built-in settings.
    if (HANDLE administer = OpenByName(printerName, PRINTER_ACCESS_ADMINISTER)) {
        // Done after the build has used the record. A user without administer rights still gets
        // the default, and the record then stays unconsumed.
        Udc_ConsumeEasySetFirstOEMDev(administer);
        ClosePrinter(administer);
    }
    ClosePrinter(printer);
    *size = kDevModeBytes;
    return TRUE;
}

// Returns 0 for a program without version data or on any failure.
WORD ProductMajorVersion(LPCWSTR path)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) return 0;
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[size]);
    if (!data || !GetFileVersionInfoW(path, handle, size, data.get())) return 0;
    LPVOID fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.get(), u"\\", &fixed, &length) || !fixed || length < sizeof(VS_FIXEDFILEINFO)) return 0;
    VS_FIXEDFILEINFO info{};
    std::memcpy(&info, fixed, sizeof info);
    // The major number is the upper half: product version 16.3 is stored as 0x00100003 and yields
    // 16.
    return HIWORD(info.dwProductVersionMS);
}

}  // namespace

void Udc_RecordHostProgram(OEMDEV* record)
{
    WCHAR path[520] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, 519);
    std::u16string_view full(path, std::min<DWORD>(length, 519));
    const size_t slash = full.find_last_of(u"\\/");
    std::u16string_view fileName = slash == std::u16string_view::npos ? full : full.substr(slash + 1);
    // The last dot splits the name, so "a.b.exe" gives the stem "a.b" and the extension ".exe".
    const size_t dot = fileName.find_last_of(u'.');
    std::u16string_view stem = dot == std::u16string_view::npos ? fileName : fileName.substr(0, dot);
    std::u16string_view extension = dot == std::u16string_view::npos ? std::u16string_view() : fileName.substr(dot);
    std::u16string name(stem.substr(0, kHostNameUnits));
    // The stem has priority and the extension gets what is left: "spreadsheet1.exe" has a stem of
    // 12, so 3 units remain and "spreadsheet1.ex" is recorded.
    name += extension.substr(0, kHostNameUnits - name.size());
    // Copying the whole zero-filled field terminates the name and wipes any longer one left in the
    // record.
    WCHAR field[16] = {};
    std::memcpy(field, name.data(), name.size() * sizeof(WCHAR));
    std::memcpy(record->szHostApp, field, sizeof field);
    record->dwHostAppVersion = length ? ProductMajorVersion(path) : 0;
    record->byHostFlag = 0;
}

// The mode is compared as a whole value, not as bits, so 5 is rejected rather than doing both
// jobs.
DLLEXPORT BOOL DrvConvertDevMode(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode)
{
    if (mode == CDM_CONVERT) return ConvertApplicationDevMode(printerName, in, out, size);
    if (mode == CDM_DRIVER_DEFAULT) return MakeDriverDefault(printerName, out, size);
    return Fail(ERROR_INVALID_PARAMETER);
}

DLLEXPORT DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, void* output,
                                      DEVMODEW* devmode)
{
    constexpr DWORD kUnsupported = 0xFFFFFFFF;
    std::unique_ptr<DModeBlock> block(new (std::nothrow) DModeBlock);
    if (!block) return kUnsupported;
    std::memset(block.get(), 0, sizeof(DModeBlock));
    // DMB_FULLCOPY fits here because the target is a complete DModeBlock, whose three parts are
    // passed on separately below.
    if (!Udc_BuildDModeBlock(block.get(), devmode, printer, deviceName, DMB_FULLCOPY | DMB_MERGEIN))
        return kUnsupported;
    auto capabilities = Udc_BindUiProc<PrcDeviceCapabilitiesProc>("Prc_DeviceCapabilities");
    if (!capabilities) return kUnsupported;
    return capabilities(&block->devmode, &block->oem, &block->devDMode, nullptr, capability, output);
}
