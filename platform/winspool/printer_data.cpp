// Printer data: values of a printer's key kept for its driver. GetPrinterData and its relatives
// use the key "PrinterDriverData"; the Ex forms name a key below the printer's key. Reading needs
// any open handle, changing needs the right to administer the printer.
#include "winspool/spooler.h"
#include "win/wstr.h"

namespace platform::spooler {
namespace {

DWORD GetData(HANDLE printer, std::u16string_view keyName, LPCWSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
              LPDWORD needed)
{
    std::lock_guard guard(Lock());
    auto handle = FindPrinter(printer);
    if (!handle) return ERROR_INVALID_HANDLE;
    if (!needed || keyName.empty()) return ERROR_INVALID_PARAMETER;
    RegKey key;
    if (OpenPrinterKey(handle->name, keyName, false, key) != ERROR_SUCCESS) return ERROR_FILE_NOT_FOUND;
    DWORD valueType = REG_NONE, valueSize = 0;
    if (LONG error = RegQueryValueExW(key.get(), valueName, nullptr, &valueType, nullptr, &valueSize)) return error;
    *needed = valueSize;
    if (type) *type = valueType;
    if (!data || size < valueSize) return ERROR_MORE_DATA;
    DWORD copied = size;
    return RegQueryValueExW(key.get(), valueName, nullptr, nullptr, data, &copied);
}

// Opens the printer's data key for a change, after checking the handle may change it.
DWORD OpenForChange(HANDLE printer, std::u16string_view keyName, bool create, RegKey& key)
{
    auto handle = FindPrinter(printer);
    if (!handle) return ERROR_INVALID_HANDLE;
    if (!(handle->access & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
    if (keyName.empty()) return ERROR_INVALID_PARAMETER;
    LONG error = OpenPrinterKey(handle->name, keyName, create, key);
    return error == ERROR_INVALID_PRINTER_NAME ? ERROR_INVALID_HANDLE : static_cast<DWORD>(error);
}

DWORD SetData(HANDLE printer, std::u16string_view keyName, LPCWSTR valueName, DWORD type, LPBYTE data, DWORD size)
{
    std::lock_guard guard(Lock());
    RegKey key;
    if (DWORD error = OpenForChange(printer, keyName, true, key)) return error;
    return RegSetValueExW(key.get(), valueName, 0, type, data, size);
}

DWORD DeleteData(HANDLE printer, std::u16string_view keyName, LPCWSTR valueName)
{
    std::lock_guard guard(Lock());
    RegKey key;
    if (DWORD error = OpenForChange(printer, keyName, false, key)) return error;
    return RegDeleteValueW(key.get(), valueName);
}

}  // namespace
}  // namespace platform::spooler

namespace spool = platform::spooler;

DWORD GetPrinterDataW(HANDLE printer, LPWSTR valueName, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed)
{
    return spool::GetData(printer, spool::kPrinterDataKey, valueName, type, data, size, needed);
}

DWORD GetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
                        LPDWORD needed)
{
    return spool::GetData(printer, wstr::View(keyName), valueName, type, data, size, needed);
}

DWORD SetPrinterDataW(HANDLE printer, LPWSTR valueName, DWORD type, LPBYTE data, DWORD size)
{
    return spool::SetData(printer, spool::kPrinterDataKey, valueName, type, data, size);
}

DWORD SetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, DWORD type, LPBYTE data, DWORD size)
{
    return spool::SetData(printer, wstr::View(keyName), valueName, type, data, size);
}

DWORD DeletePrinterDataW(HANDLE printer, LPWSTR valueName)
{
    return spool::DeleteData(printer, spool::kPrinterDataKey, valueName);
}

DWORD DeletePrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName)
{
    return spool::DeleteData(printer, wstr::View(keyName), valueName);
}
