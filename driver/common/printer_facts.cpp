// Printer and system facts through the spooler, the registry and the system version.
#include "printer_facts.h"

#include <string>
#include <vector>

#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

constexpr DWORD kPlatformNt = 2;  // dwPlatformId of the NT family

bool ReadVersion(OSVERSIONINFOW* version)
{
    *version = OSVERSIONINFOW{};
    version->dwOSVersionInfoSize = sizeof *version;
    return GetVersionExW(version) != FALSE;
}

}  // namespace

std::vector<BYTE> Mdl_ReadPrinterInfo(HANDLE printer, DWORD level)
{
    DWORD needed = 0;
    GetPrinterW(printer, level, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!needed || !GetPrinterW(printer, level, buffer.data(), needed, &needed)) buffer.clear();
    return buffer;
}

BOOL Mdl_GetPrinterName(HANDLE printer, LPWSTR out, DWORD size)
{
    if (!out || size == 0) return FALSE;
    out[size - 1] = 0;
    const std::vector<BYTE> info = Mdl_ReadPrinterInfo(printer, 1);
    if (info.empty()) return FALSE;
    const auto* record = reinterpret_cast<const PRINTER_INFO_1W*>(info.data());
    wstr::Copy(out, size, record->pName ? wstr::View(record->pName) : std::u16string_view());
    return TRUE;
}

BOOL Mdl_GetPrinterDriverName(HANDLE printer, LPWSTR out, void*)
{
    if (!out) return FALSE;
    for (DWORD i = 0; i < MAX_PATH; ++i) out[i] = 0;
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 1, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!needed || !GetPrinterDriverW(printer, nullptr, 1, buffer.data(), needed, &needed)) return FALSE;
    const auto* driver = reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data());
    wstr::Copy(out, MAX_PATH, driver->pName ? wstr::View(driver->pName) : std::u16string_view());
    return TRUE;
}

std::u16string Mdl_PrinterKeyPath(HANDLE printer)
{
    const std::vector<BYTE> info = Mdl_ReadPrinterInfo(printer, 2);
    if (info.empty()) return {};
    const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    std::u16string name(record->pPrinterName ? wstr::View(record->pPrinterName) : std::u16string_view());
    if (name.size() > MAX_PATH - 1) name.resize(MAX_PATH - 1);
    for (char16_t& c : name)
        if (c == u'\\') c = u',';
    return u"System\\CurrentControlSet\\Control\\Print\\Printers\\" + name;
}

BOOL Mdl_IsPrinterConnection(HANDLE printer)
{
    const std::u16string path = Mdl_PrinterKeyPath(printer);
    if (path.empty()) return FALSE;
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key);
    if (status == ERROR_SUCCESS) RegCloseKey(key);
    return status == ERROR_FILE_NOT_FOUND;
}

BOOL Mdl_IsPrinterRawOnly(HANDLE printer)
{
    const std::vector<BYTE> info = Mdl_ReadPrinterInfo(printer, 2);
    if (info.empty()) return FALSE;
    return (reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY) != 0;
}

int Mdl_GetOsVersionClass()
{
    OSVERSIONINFOW version;
    if (!ReadVersion(&version)) return -1;
    if (version.dwMajorVersion == 4) return version.dwPlatformId == kPlatformNt ? kUiOsClassNt4 : -1;
    if (version.dwMajorVersion == 5)
        return version.dwMinorVersion <= 2 ? static_cast<int>(version.dwMinorVersion) + 1 : 4;
    return version.dwMajorVersion >= 6 ? 4 : -1;
}

BOOL Mdl_IsNT6OrLater()
{
    OSVERSIONINFOW version;
    return ReadVersion(&version) && version.dwPlatformId == kPlatformNt && version.dwMajorVersion > 5;
}
