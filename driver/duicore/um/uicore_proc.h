// QELMAR_U's exports as QELMAR_C calls them, bound by name through the kept QELMAR_U handle.
#pragma once

#include "uicore.h"

using PrcResetDocDModeProc = int (*)(DEVMODEW* devmode, OEMDEV* record, void* reserved, LPCWSTR printerName);
using PrcResetDevDModeProc = int (*)(DevDMode* devDMode, void* reserved, LPCWSTR printerName);
using PrcUpdateCmnDModeAreaProc = void (*)(DEVMODEW* devmode, OEMDEV* record, DevDMode* devDMode, void* reserved,
                                           LPCWSTR printerName);
using PrcMergeDModeProc = void (*)(DEVMODEW* dst, OEMDEV* record, void* reserved, const DEVMODEW* in,
                                   LPCWSTR printerName, const DevOption* devOption);
using PrcNormalizeDModeProc = void (*)(DEVMODEW* devmode, OEMDEV* record, void* reserved, LPCWSTR printerName);
using PrcDeviceCapabilitiesProc = DWORD (*)(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devDMode,
                                            void* reserved, WORD capability, void* output);
using PrinterNameProc = void (*)(LPWSTR printerName);
using PrinterHandleProc = void (*)(HANDLE printer);

// The export `name` of QELMAR_U; nullptr when QELMAR_U or the export is missing.
template <typename Fn>
Fn Udc_BindUiProc(LPCSTR name)
{
    HMODULE library = Udc_GetUiLibrary();
    return library ? GetProcAddressAs<Fn>(library, name) : nullptr;
}
