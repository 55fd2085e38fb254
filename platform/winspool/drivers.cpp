// Printer drivers: what GetPrinterDriver reports of a printer's driver (its files with full paths
// in the driver directory) and where that directory is.
#include "winspool/spooler.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace platform::spooler {
namespace {

struct DriverRecord {
    std::u16string name, driverFile, dataFile, configFile, helpFile, monitor;
    std::vector<std::u16string> dependentFiles;
};

std::u16string InDriverDirectory(const std::u16string& file)
{
    return file.empty() ? file : std::u16string(kPrinterDriverDirectory) + u"\\" + file;
}

// The values of a driver's registration that name its files in the driver directory.
constexpr const char16_t* kDriverFileValues[] = {u"Driver", u"Data File", u"Configuration File", u"Help File"};

// A file name alone: no folder, drive or stream part, and not "." or "..". Stored data names a
// driver file only by such a name, which is then looked up in the driver directory.
bool IsPlainFileName(std::u16string_view name)
{
    if (name == u"." || name == u"..") return false;
    for (char16_t c : name)
        if (c < 0x20 || c == u'\\' || c == u'/' || c == u':') return false;
    return true;
}

// The first file value of an open driver key that is not a plain file name, or else the first
// such entry of its "Dependent Files" list; false when none is.
bool FindDriverFileFault(HKEY driver, DriverFileFault& fault)
{
    for (const char16_t* value : kDriverFileValues) {
        std::u16string text = ReadText(driver, value);
        if (!IsPlainFileName(text)) {
            fault = {value, std::move(text)};
            return true;
        }
    }
    for (std::u16string& entry : ReadTextList(driver, u"Dependent Files")) {
        if (!IsPlainFileName(entry)) {
            fault = {u"Dependent Files", std::move(entry)};
            return true;
        }
    }
    return false;
}

// The driver of an open printer; ERROR_UNKNOWN_PRINTER_DRIVER when it is not registered.
DWORD ReadDriver(HANDLE printer, std::u16string_view environment, std::shared_ptr<const DriverRecord>& out)
{
    auto handle = FindPrinter(printer);
    if (!handle) return ERROR_INVALID_HANDLE;
    if (!environment.empty() && !wstr::EqualI(environment, kPrinterEnvironment)) return ERROR_UNKNOWN_PRINTER_DRIVER;
    static auto* kept = new KeptRecords<DriverRecord>;
    return kept->Get(handle->name, out, [&](DriverRecord& read) -> DWORD {
        RegKey printerKey;
        if (OpenPrinterKey(handle->name, u"", false, printerKey) != ERROR_SUCCESS) return ERROR_INVALID_HANDLE;
        read.name = ReadText(printerKey.get(), u"Printer Driver");
        std::u16string path = std::u16string(kDriversKey) + u"\\" + read.name;
        RegKey driver;
        if (read.name.empty() ||
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, driver.out()) != ERROR_SUCCESS)
            return ERROR_UNKNOWN_PRINTER_DRIVER;
        // A value that points outside the driver directory makes the registration unusable: no
        // path is built from it, so no file elsewhere can be loaded as the driver's.
        DriverFileFault fault;
        if (FindDriverFileFault(driver.get(), fault)) return ERROR_INVALID_NAME;
        read.driverFile = InDriverDirectory(ReadText(driver.get(), u"Driver"));
        read.dataFile = InDriverDirectory(ReadText(driver.get(), u"Data File"));
        read.configFile = InDriverDirectory(ReadText(driver.get(), u"Configuration File"));
        read.helpFile = InDriverDirectory(ReadText(driver.get(), u"Help File"));
        read.monitor = ReadText(driver.get(), u"Monitor");
        read.dependentFiles = ReadTextList(driver.get(), u"Dependent Files");
        return ERROR_SUCCESS;
    });
}

// DRIVER_INFO_1/2/3 in their wide (`Text`) or ANSI (`AnsiText`) form: the two forms share one
// layout with a different text type.
template <typename Info1, typename Info2, typename Info3, typename TextOf, typename ListOf>
BOOL PackDriver(const DriverRecord& d, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, TextOf text, ListOf list)
{
    auto fillCommon = [&](Packer& p, auto& info) {
        info.cVersion = 3;
        info.pName = text(p, d.name);
        info.pEnvironment = text(p, kPrinterEnvironment);
        info.pDriverPath = text(p, d.driverFile);
        info.pDataFile = text(p, d.dataFile);
        info.pConfigFile = text(p, d.configFile);
    };
    switch (level) {
    case 1:
        return PackInto(buffer, size, needed, sizeof(Info1), [&](Packer& p, BYTE* records) {
            Info1 info{};
            info.pName = text(p, d.name);
            PutRecord(records, 0, info);
        });
    case 2:
        return PackInto(buffer, size, needed, sizeof(Info2), [&](Packer& p, BYTE* records) {
            Info2 info{};
            fillCommon(p, info);
            PutRecord(records, 0, info);
        });
    case 3:
        return PackInto(buffer, size, needed, sizeof(Info3), [&](Packer& p, BYTE* records) {
            Info3 info{};
            fillCommon(p, info);
            info.pHelpFile = text(p, d.helpFile);
            info.pDependentFiles = list(p, d.dependentFiles);
            info.pMonitorName = text(p, d.monitor);
            info.pDefaultDataType = text(p, u"RAW");
            PutRecord(records, 0, info);
        });
    default: SetLastError(ERROR_INVALID_LEVEL); return FALSE;
    }
}

}  // namespace
}  // namespace platform::spooler

namespace platform {

bool FindDriverFileFault(std::u16string_view driverName, DriverFileFault& fault)
{
    std::u16string path = std::u16string(spooler::kDriversKey) + u"\\" + std::u16string(driverName);
    spooler::RegKey driver;
    if (driverName.empty() ||
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, driver.out()) != ERROR_SUCCESS)
        return false;
    return spooler::FindDriverFileFault(driver.get(), fault);
}

}  // namespace platform

namespace spool = platform::spooler;

BOOL GetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD bufferSize, LPDWORD needed)
{
    std::lock_guard guard(spool::Lock());
    std::shared_ptr<const spool::DriverRecord> driver;
    if (DWORD error = spool::ReadDriver(printer, wstr::View(environment), driver)) {
        SetLastError(error);
        return FALSE;
    }
    return spool::PackDriver<DRIVER_INFO_1W, DRIVER_INFO_2W, DRIVER_INFO_3W>(
        *driver, level, buffer, bufferSize, needed,
        [](spool::Packer& p, std::u16string_view text) { return p.Text(text); },
        [](spool::Packer& p, const std::vector<std::u16string>& list) { return p.TextList(list); });
}

BOOL GetPrinterDriverA(HANDLE printer, LPSTR environment, DWORD level, LPBYTE buffer, DWORD bufferSize, LPDWORD needed)
{
    std::lock_guard guard(spool::Lock());
    std::shared_ptr<const spool::DriverRecord> driver;
    std::u16string wideEnvironment = environment ? wstr::FromAscii(environment) : std::u16string();
    if (DWORD error = spool::ReadDriver(printer, wideEnvironment, driver)) {
        SetLastError(error);
        return FALSE;
    }
    return spool::PackDriver<DRIVER_INFO_1A, DRIVER_INFO_2A, DRIVER_INFO_3A>(
        *driver, level, buffer, bufferSize, needed,
        [](spool::Packer& p, std::u16string_view text) { return p.AnsiText(text); },
        [](spool::Packer& p, const std::vector<std::u16string>& list) { return p.AnsiTextList(list); });
}

BOOL GetPrinterDriverDirectoryW(LPWSTR serverName, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD bufferSize,
                                LPDWORD needed)
{
    auto fail = [](DWORD error) {
        SetLastError(error);
        return FALSE;
    };
    if (serverName && *serverName) return fail(ERROR_INVALID_NAME);
    if (environment && !wstr::EqualI(wstr::View(environment), kPrinterEnvironment))
        return fail(ERROR_INVALID_ENVIRONMENT);
    if (level != 1) return fail(ERROR_INVALID_LEVEL);
    if (!needed) return fail(ERROR_INVALID_PARAMETER);
    std::u16string_view directory = platform::kPrinterDriverDirectory;
    *needed = static_cast<DWORD>((directory.size() + 1) * sizeof(WCHAR));
    if (!buffer || bufferSize < *needed) return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, directory.data(), directory.size() * sizeof(WCHAR));
    std::memset(buffer + directory.size() * sizeof(WCHAR), 0, sizeof(WCHAR));
    return TRUE;
}
