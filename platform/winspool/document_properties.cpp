// DocumentPropertiesW: the spooler's way for an application to reach a printer's own settings.
// The printer's interface library (its driver's configuration file) is loaded for the call and
// answers through its DrvDocumentProperties; the spooler decides nothing about the settings.
#include <string>
#include <vector>

#include "win/kernel32.h"
#include "win/user32.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

using DrvDocumentPropertiesProc = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);

// The full path of the printer's configuration file; empty when the driver cannot be read.
std::u16string ConfigFileOf(HANDLE printer)
{
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return {};
    const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    return driver->pConfigFile ? std::u16string(wstr::View(driver->pConfigFile)) : std::u16string();
}

}  // namespace

WINBASEAPI LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                                    DWORD fMode)
{
    HANDLE opened = nullptr;
    if (!printer) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        if (!deviceName || !OpenPrinterW(deviceName, &opened, &defaults)) return -1;
        printer = opened;
    }
    LONG answer = -1;
    const std::u16string configFile = ConfigFileOf(printer);
    HMODULE library = configFile.empty() ? nullptr : LoadLibraryW(configFile.c_str());
    if (auto properties =
            library ? GetProcAddressAs<DrvDocumentPropertiesProc>(library, "DrvDocumentProperties") : nullptr) {
        answer = properties(window, printer, deviceName, output, input, fMode);
        // With the sheet shown, an accepted sheet is IDOK and a cancelled one IDCANCEL.
        if ((fMode & DM_PROMPT) && answer >= 0) answer = answer == 1 ? IDOK : IDCANCEL;
    } else if (!configFile.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
    }
    if (library) FreeLibrary(library);
    if (opened) ClosePrinter(opened);
    return answer;
}
