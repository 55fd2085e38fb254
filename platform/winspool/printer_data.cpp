// Printer data: values of a printer's key kept for its driver. GetPrinterData and its relatives
// use the key "PrinterDriverData"; the Ex forms name a key below the printer's key. Reading needs
// any open handle, changing needs the right to administer the printer.
#include "winspool/spooler.h"
#include "win/wstr.h"

namespace platform::spooler {
namespace {

// A printer data value as read: the error of the read, else its type and bytes.
struct StoredValue {
    DWORD error = ERROR_SUCCESS;
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

DWORD GetData(HANDLE printer, std::u16string_view keyName, LPCWSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
              LPDWORD needed)
{
    std::lock_guard guard(Lock());
    auto handle = FindPrinter(printer);
    if (!handle) return ERROR_INVALID_HANDLE;
    if (!needed || keyName.empty()) return ERROR_INVALID_PARAMETER;
    static auto* kept = new KeptRecords<StoredValue>;
    // The record's name is built in one kept buffer (under the spooler's lock): drivers read
    // printer data at nearly every call.
    static auto* name = new std::u16string;
    name->assign(handle->name).append(1, u'\0').append(keyName).append(1, u'\0');
    if (valueName) name->append(wstr::View(valueName));
    std::shared_ptr<const StoredValue> value;
    kept->Get(*name, value, [&](StoredValue& read) -> DWORD {
        RegKey key;
        if (OpenPrinterKey(handle->name, keyName, false, key) != ERROR_SUCCESS) {
            read.error = ERROR_FILE_NOT_FOUND;
            return ERROR_SUCCESS;
        }
        DWORD valueSize = 0;
        read.error = RegQueryValueExW(key.get(), valueName, nullptr, &read.type, nullptr, &valueSize);
        if (read.error != ERROR_SUCCESS) return ERROR_SUCCESS;
        read.bytes.resize(valueSize);
        read.error = RegQueryValueExW(key.get(), valueName, nullptr, nullptr, read.bytes.data(), &valueSize);
        read.bytes.resize(valueSize);
        return ERROR_SUCCESS;
    });
    if (value->error != ERROR_SUCCESS) return value->error;
    *needed = static_cast<DWORD>(value->bytes.size());
    if (type) *type = value->type;
    if (!data || size < value->bytes.size()) return ERROR_MORE_DATA;
    if (!value->bytes.empty()) std::memcpy(data, value->bytes.data(), value->bytes.size());
    return ERROR_SUCCESS;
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
