// Printers: installing one (host side), opening it with the access its defaults ask for, and the
// GetPrinter/SetPrinter levels. A printer is the key of its name below
// HKLM\SYSTEM\CurrentControlSet\Control\Print\Printers; its global DEVMODE is the value
// "Default DevMode" there and each user's own DEVMODE sits in that user's hive. Installing is one
// transaction: another process sees the printer whole (driver, DEVMODE, printer data) or not at
// all. Which host folder the driver directory shows is the host process's choice alone (see
// MountDirectory); nothing stored in the sandbox picks it.

#include "advapi32/ansi_text.h"
#include "advapi32/identity.h"
#include "sandbox/sandbox.h"
#include "state/state_db.h"
#include "winspool/spooler.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace platform::spooler {
namespace {

constexpr DWORD kSpecificRights = PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE | PRINTER_ACCESS_MANAGE_LIMITED;

bool ValidPrinterName(std::u16string_view name)
{
    if (name.empty() || name.size() > kMaxPrinterName) return false;
    for (char16_t c : name)
        if (c < 0x20 || c == u',') return false;
    return true;
}

DWORD RequestedAccess(DWORD desired, DWORD allowed)
{
    if (desired == 0) return PRINTER_ACCESS_USE;
    if (desired & MAXIMUM_ALLOWED) return allowed & kSpecificRights;
    DWORD access = desired & kSpecificRights;
    if (desired & (GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE)) access |= PRINTER_ACCESS_USE;
    if (desired & GENERIC_ALL) access |= PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;
    return access;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

std::vector<BYTE> UserDevMode(std::u16string_view printerName)
{
    RegKey perUser;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPerUserDevModeKey, 0, KEY_READ, perUser.out()) != ERROR_SUCCESS) return {};
    std::u16string value(printerName);
    return StoredDevMode(perUser.get(), value.c_str());
}

struct PrinterRecord {
    std::u16string name, port, driver, comment, location, share;
    DWORD attributes, status, priority, defaultPriority, startTime, untilTime, dsAction;
    std::vector<BYTE> globalDevMode, userDevMode;
};

PrinterRecord ReadPrinter(HKEY key, std::u16string_view name)
{
    PrinterRecord r;
    r.name = ReadText(key, u"Name");
    if (r.name.empty()) r.name = name;
    r.port = ReadText(key, u"Port");
    r.driver = ReadText(key, u"Printer Driver");
    r.comment = ReadText(key, u"Description");
    r.location = ReadText(key, u"Location");
    r.share = ReadText(key, u"Share Name");
    r.attributes = ReadNumber(key, u"Attributes", PRINTER_ATTRIBUTE_LOCAL);
    r.status = ReadNumber(key, u"Status", 0);
    r.priority = ReadNumber(key, u"Priority", 1);
    r.defaultPriority = ReadNumber(key, u"Default Priority", 0);
    r.startTime = ReadNumber(key, u"StartTime", 0);
    r.untilTime = ReadNumber(key, u"UntilTime", 0);
    r.dsAction = ReadNumber(key, u"DsAction", DSPRINT_UNPUBLISH);
    r.globalDevMode = StoredDevMode(key, u"Default DevMode");
    r.userDevMode = UserDevMode(r.name);
    return r;
}

BOOL PackPrinter(const PrinterRecord& r, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    auto devModeOf = [](Packer& p, const std::vector<BYTE>& bytes) {
        return bytes.empty() ? nullptr : static_cast<LPDEVMODEW>(p.Block(bytes));
    };
    switch (level) {
    case 1:
        return PackInto(buffer, size, needed, sizeof(PRINTER_INFO_1W), [&](Packer& p, BYTE* records) {
            PRINTER_INFO_1W info{};
            info.pDescription = p.Text(r.name + u"," + r.driver + u"," + r.location);
            info.pName = p.Text(r.name);
            info.pComment = p.Text(r.comment);
            PutRecord(records, 0, info);
        });
    case 2:
        return PackInto(buffer, size, needed, sizeof(PRINTER_INFO_2W), [&](Packer& p, BYTE* records) {
            PRINTER_INFO_2W info{};
            info.pPrinterName = p.Text(r.name);
            info.pShareName = p.Text(r.share);
            info.pPortName = p.Text(r.port);
            info.pDriverName = p.Text(r.driver);
            info.pComment = p.Text(r.comment);
            info.pLocation = p.Text(r.location);
            info.pDevMode = devModeOf(p, r.userDevMode.empty() ? r.globalDevMode : r.userDevMode);
            info.pSepFile = p.Text(u"");
            info.pPrintProcessor = p.Text(u"winprint");
            info.pDatatype = p.Text(u"RAW");
            info.pParameters = p.Text(u"");
            info.Attributes = r.attributes;
            info.Priority = r.priority;
            info.DefaultPriority = r.defaultPriority;
            info.StartTime = r.startTime;
            info.UntilTime = r.untilTime;
            info.Status = r.status;
            info.cJobs = UnfinishedJobs(r.name);
            PutRecord(records, 0, info);
        });
    case 4:
        return PackInto(buffer, size, needed, sizeof(PRINTER_INFO_4W), [&](Packer& p, BYTE* records) {
            PRINTER_INFO_4W info{};
            info.pPrinterName = p.Text(r.name);
            info.Attributes = r.attributes;
            PutRecord(records, 0, info);
        });
    case 5:
        return PackInto(buffer, size, needed, sizeof(PRINTER_INFO_5W), [&](Packer& p, BYTE* records) {
            PRINTER_INFO_5W info{};
            info.pPrinterName = p.Text(r.name);
            info.pPortName = p.Text(r.port);
            info.Attributes = r.attributes;
            info.DeviceNotSelectedTimeout = 15000;
            info.TransmissionRetryTimeout = 45000;
            PutRecord(records, 0, info);
        });
    case 7:
        return PackInto(buffer, size, needed, sizeof(PRINTER_INFO_7W), [&](Packer&, BYTE* records) {
            PRINTER_INFO_7W info{};
            info.dwAction = r.dsAction;
            PutRecord(records, 0, info);
        });
    case 8:
    case 9:
        return PackInto(buffer, size, needed, sizeof(PRINTER_INFO_8W), [&](Packer& p, BYTE* records) {
            PRINTER_INFO_8W info{};
            info.pDevMode = devModeOf(p, level == 8 ? r.globalDevMode : r.userDevMode);
            PutRecord(records, 0, info);
        });
    default: return Fail(ERROR_INVALID_LEVEL);
    }
}

bool DriverInstalled(std::u16string_view driverName)
{
    std::u16string path = std::u16string(kDriversKey) + u"\\" + std::u16string(driverName);
    RegKey driver;
    return !driverName.empty() &&
           RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, driver.out()) == ERROR_SUCCESS;
}

// The fields of PRINTER_INFO_2 that SetPrinter changes; the name is fixed.
DWORD ApplyLevel2(HKEY key, const PrinterRecord& current, const PRINTER_INFO_2W& info)
{
    if (info.pPrinterName && !wstr::EqualI(wstr::View(info.pPrinterName), current.name)) return ERROR_NOT_SUPPORTED;
    if (info.pDriverName && !DriverInstalled(wstr::View(info.pDriverName))) return ERROR_UNKNOWN_PRINTER_DRIVER;
    std::vector<BYTE> devMode = DevModeBytes(info.pDevMode);
    if (info.pDevMode && devMode.empty()) return ERROR_INVALID_PARAMETER;
    const std::pair<const char16_t*, LPWSTR> texts[] = {{u"Port", info.pPortName},
                                                        {u"Printer Driver", info.pDriverName},
                                                        {u"Description", info.pComment},
                                                        {u"Location", info.pLocation},
                                                        {u"Share Name", info.pShareName}};
    for (const auto& [value, text] : texts)
        if (text) WriteText(key, value, wstr::View(text));
    WriteNumber(key, u"Attributes", info.Attributes);
    WriteNumber(key, u"Priority", info.Priority);
    WriteNumber(key, u"Default Priority", info.DefaultPriority);
    WriteNumber(key, u"StartTime", info.StartTime);
    WriteNumber(key, u"UntilTime", info.UntilTime);
    if (!devMode.empty()) return WriteBytes(key, u"Default DevMode", devMode.data(), devMode.size());
    return ERROR_SUCCESS;
}

DWORD SetUserDevMode(std::u16string_view printerName, const void* devModePointer)
{
    RegKey perUser;
    if (LONG error = RegCreateKeyExW(HKEY_CURRENT_USER, kPerUserDevModeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                     perUser.out(), nullptr))
        return error;
    std::u16string value(printerName);
    if (!devModePointer) {
        RegDeleteValueW(perUser.get(), value.c_str());
        return ERROR_SUCCESS;
    }
    std::vector<BYTE> devMode = DevModeBytes(devModePointer);
    if (devMode.empty()) return ERROR_INVALID_PARAMETER;
    return WriteBytes(perUser.get(), value.c_str(), devMode.data(), devMode.size());
}

DWORD RunCommand(HKEY key, DWORD command, LPBYTE info)
{
    DWORD status = ReadNumber(key, u"Status", 0);
    switch (command) {
    case PRINTER_CONTROL_PAUSE: return WriteNumber(key, u"Status", status | PRINTER_STATUS_PAUSED);
    case PRINTER_CONTROL_RESUME: return WriteNumber(key, u"Status", status & ~PRINTER_STATUS_PAUSED);
    case PRINTER_CONTROL_PURGE: return ERROR_SUCCESS;
    case PRINTER_CONTROL_SET_STATUS:
        if (!info) return ERROR_INVALID_PARAMETER;
        std::memcpy(&status, info, sizeof(status));
        return WriteNumber(key, u"Status", status);
    default: return ERROR_INVALID_PARAMETER;
    }
}

}  // namespace

bool PrinterExists(std::u16string_view name)
{
    RegKey key;
    return ValidPrinterName(name) && OpenPrinterKey(name, u"", false, key) == ERROR_SUCCESS;
}

// Writes a driver's registration (replacing an earlier one of that name).
LONG RegisterDriver(const PrinterInstall& install)
{
    RegKey driver;
    std::u16string driverPath = std::u16string(kDriversKey) + u"\\" + install.driverName;
    if (LONG code = RegCreateKeyExW(HKEY_LOCAL_MACHINE, driverPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    driver.out(), nullptr))
        return code;
    LONG results[] = {
        WriteText(driver.get(), u"Driver", install.driverFile),
        WriteText(driver.get(), u"Data File", install.dataFile),
        WriteText(driver.get(), u"Configuration File", install.configFile),
        WriteText(driver.get(), u"Help File", install.helpFile),
        WriteTextList(driver.get(), u"Dependent Files", install.dependentFiles),
        WriteNumber(driver.get(), u"Version", 3),
        // Where the driver was installed from: a record for the host, never used to load it.
        WriteText(driver.get(), u"Host Directory", wstr::FromUtf8(install.driverHostDirectory)),
    };
    for (LONG result : results)
        if (result != ERROR_SUCCESS) return result;
    return ERROR_SUCCESS;
}

// Deletes a key with everything below it.
LONG DeleteTree(HKEY parent, const std::u16string& name);

DWORD AddPrinterLocked(const PrinterInstall& install, const std::vector<BYTE>& devMode)
{
    if (PrinterExists(install.name)) {
        if (!install.replaceExisting) return ERROR_PRINTER_ALREADY_EXISTS;
        RegKey printers;
        if (LONG code = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrintersKey, 0, KEY_ALL_ACCESS, printers.out()))
            return static_cast<DWORD>(code);
        if (LONG code = DeleteTree(printers.get(), PrinterKeyName(install.name))) return static_cast<DWORD>(code);
    }
    if (LONG code = RegisterDriver(install)) return static_cast<DWORD>(code);
    RegKey printer;
    std::u16string printerPath = std::u16string(kPrintersKey) + u"\\" + PrinterKeyName(install.name);
    if (LONG code = RegCreateKeyExW(HKEY_LOCAL_MACHINE, printerPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    printer.out(), nullptr))
        return static_cast<DWORD>(code);
    LONG results[] = {
        WriteText(printer.get(), u"Name", install.name),
        WriteText(printer.get(), u"Port", install.port),
        WriteText(printer.get(), u"Printer Driver", install.driverName),
        WriteNumber(printer.get(), u"Attributes", install.attributes),
        WriteNumber(printer.get(), u"Allowed Access", install.allowedAccess),
        devMode.empty() ? LONG{ERROR_SUCCESS}
                        : WriteBytes(printer.get(), u"Default DevMode", devMode.data(), devMode.size()),
    };
    for (LONG result : results)
        if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
    RegKey data;
    if (LONG code = RegCreateKeyExW(printer.get(), kPrinterDataKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, data.out(),
                                    nullptr))
        return static_cast<DWORD>(code);
    for (const PrinterDataValue& value : install.printerData) {
        RegKey key;
        std::u16string keyName = value.key.empty() ? std::u16string(kPrinterDataKey) : value.key;
        if (LONG code = RegCreateKeyExW(printer.get(), keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                        key.out(), nullptr))
            return static_cast<DWORD>(code);
        if (LONG code = RegSetValueExW(key.get(), value.name.c_str(), 0, value.type, value.bytes.data(),
                                       static_cast<DWORD>(value.bytes.size())))
            return static_cast<DWORD>(code);
    }
    return ERROR_SUCCESS;
}

LONG DeleteTree(HKEY parent, const std::u16string& name)
{
    {
        RegKey key;
        if (LONG code = RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, key.out())) return code;
        WCHAR child[256];
        for (;;) {
            DWORD length = std::size(child);
            if (RegEnumKeyExW(key.get(), 0, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            if (LONG code = DeleteTree(key.get(), std::u16string(child, length))) return code;
        }
    }
    return RegDeleteKeyW(parent, name.c_str());
}

bool InstallPrinter(const PrinterInstall& install, DWORD* error)
{
    auto fail = [&](DWORD code) {
        if (error) *error = code;
        return false;
    };
    std::lock_guard guard(Lock());
    if (!ValidPrinterName(install.name)) return fail(ERROR_INVALID_PRINTER_NAME);
    if (install.driverName.empty() || install.driverName.find(u'\\') != std::u16string::npos)
        return fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    std::vector<BYTE> devMode = DevModeBytes(install.devMode.data(), install.devMode.size());
    if (!install.devMode.empty() && devMode.empty()) return fail(ERROR_INVALID_PARAMETER);
    for (const PrinterDataValue& value : install.printerData)
        if (value.name.empty() || value.key.find(u'\\') == 0) return fail(ERROR_INVALID_PARAMETER);

    state::Transaction transaction(state::Transaction::Kind::Write);
    if (!transaction.Ok()) return fail(state::WriteError());
    if (DWORD code = AddPrinterLocked(install, devMode)) {
        transaction.Fail();
        transaction.Commit();
        return fail(code);
    }
    if (!transaction.Commit()) return fail(state::WriteError());
    if (!install.driverHostDirectory.empty()) MountDirectory(kPrinterDriverDirectory, install.driverHostDirectory);
    if (error) *error = ERROR_SUCCESS;
    return true;
}

bool UpdatePrinterDriver(const PrinterInstall& install, DWORD* error)
{
    std::lock_guard guard(Lock());
    if (install.driverName.empty() || install.driverName.find(u'\\') != std::u16string::npos) {
        if (error) *error = ERROR_UNKNOWN_PRINTER_DRIVER;
        return false;
    }
    state::Transaction transaction(state::Transaction::Kind::Write);
    LONG code = transaction.Ok() ? RegisterDriver(install) : static_cast<LONG>(state::WriteError());
    if (code != ERROR_SUCCESS) transaction.Fail();
    if (!transaction.Commit() && code == ERROR_SUCCESS) code = static_cast<LONG>(state::WriteError());
    if (error) *error = static_cast<DWORD>(code);
    return code == ERROR_SUCCESS;
}

std::string InstalledDriverDirectory(std::u16string_view driverName)
{
    std::u16string path = std::u16string(kDriversKey) + u"\\" + std::u16string(driverName);
    RegKey driver;
    if (driverName.empty() ||
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, driver.out()) != ERROR_SUCCESS)
        return {};
    return wstr::ToUtf8(ReadText(driver.get(), u"Host Directory"));
}

}  // namespace platform::spooler

namespace platform {
bool InstallPrinter(const PrinterInstall& install, DWORD* error) { return spooler::InstallPrinter(install, error); }
bool PrinterExists(std::u16string_view name) { return spooler::PrinterExists(name); }
bool UpdatePrinterDriver(const PrinterInstall& install, DWORD* error)
{
    return spooler::UpdatePrinterDriver(install, error);
}
std::string InstalledDriverDirectory(std::u16string_view driverName)
{
    return spooler::InstalledDriverDirectory(driverName);
}

namespace {
SetPrinterFault& CurrentSetPrinterFault()
{
    static auto* fault = new SetPrinterFault;
    return *fault;
}
}  // namespace

void SetSetPrinterFault(const SetPrinterFault& fault)
{
    static std::once_flag once;
    std::call_once(once, [] { OnSandboxReset([] { CurrentSetPrinterFault() = SetPrinterFault(); }); });
    std::lock_guard guard(spooler::Lock());
    CurrentSetPrinterFault() = fault;
}
}  // namespace platform

namespace spool = platform::spooler;

BOOL OpenPrinterW(LPWSTR printerName, HANDLE* printer, PRINTER_DEFAULTSW* defaults)
{
    if (!printer) return spool::Fail(ERROR_INVALID_PARAMETER);
    *printer = nullptr;
    std::lock_guard guard(spool::Lock());
    auto handle = std::make_shared<spool::PrinterHandle>();
    if (defaults && defaults->pDatatype && !wstr::EqualI(wstr::View(defaults->pDatatype), u"RAW"))
        return spool::Fail(ERROR_INVALID_DATATYPE);
    if (defaults && defaults->pDevMode) {
        handle->devMode = spool::DevModeBytes(defaults->pDevMode);
        if (handle->devMode.empty()) return spool::Fail(ERROR_INVALID_PARAMETER);
    }
    DWORD desired = defaults ? defaults->DesiredAccess : 0;
    if (!printerName || !*printerName) {
        // The print server itself: forms and driver queries.
        handle->access = desired ? desired : SERVER_ACCESS_ENUMERATE;
    } else if (spool::ParseTransceiverName(wstr::View(printerName), &handle->xcvPort)) {
        // A port monitor's transceiver: only XcvDataW works on it.
        handle->access = desired ? desired : SERVER_ACCESS_ENUMERATE;
    } else {
        std::u16string_view name = wstr::View(printerName);
        spool::RegKey key;
        if (!spool::ValidPrinterName(name) || spool::OpenPrinterKey(name, u"", false, key) != ERROR_SUCCESS)
            return spool::Fail(ERROR_INVALID_PRINTER_NAME);
        handle->name = spool::ReadText(key.get(), u"Name");
        if (handle->name.empty()) handle->name = name;
        DWORD allowed = spool::ReadNumber(key.get(), u"Allowed Access", PRINTER_ALL_ACCESS);
        handle->access = spool::RequestedAccess(desired, allowed);
        if (handle->access & ~allowed & spool::kSpecificRights) return spool::Fail(ERROR_ACCESS_DENIED);
        spool::EndAbandonedJobsOnce();
    }
    *printer = platform::AddHandle(handle);
    return TRUE;
}

BOOL OpenPrinterA(LPSTR printerName, HANDLE* printer, PRINTER_DEFAULTSA* defaults)
{
    std::u16string name = platform::AnsiToWide(printerName);
    std::u16string datatype = platform::AnsiToWide(defaults ? defaults->pDatatype : nullptr);
    PRINTER_DEFAULTSW wide{};
    if (defaults) {
        // An ANSI DEVMODE differs in its texts; its DEVMODE is not taken over.
        wide.pDatatype = defaults->pDatatype ? datatype.data() : nullptr;
        wide.DesiredAccess = defaults->DesiredAccess;
    }
    return OpenPrinterW(printerName ? name.data() : nullptr, printer, defaults ? &wide : nullptr);
}

BOOL ClosePrinter(HANDLE printer)
{
    std::lock_guard guard(spool::Lock());
    auto handle = spool::FindPrinter(printer, true);
    if (!handle) return FALSE;
    spool::EndOpenDocument(*handle);  // a failed last write stays in the job's record
    platform::RemoveHandle(printer);
    return TRUE;
}

BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD bufferSize, LPDWORD needed)
{
    std::lock_guard guard(spool::Lock());
    auto handle = spool::FindPrinter(printer);
    if (!handle) return FALSE;
    // The record holds the user's own DEVMODE: it is kept per user.
    static auto* kept = new spool::KeptRecords<spool::PrinterRecord>;
    std::shared_ptr<const spool::PrinterRecord> record;
    const std::u16string name = platform::EffectiveUserSid() + u'\0' + handle->name;
    DWORD error = kept->Get(name, record, [&](spool::PrinterRecord& out) -> DWORD {
        spool::RegKey key;
        if (spool::OpenPrinterKey(handle->name, u"", false, key) != ERROR_SUCCESS) return ERROR_INVALID_HANDLE;
        out = spool::ReadPrinter(key.get(), handle->name);
        return ERROR_SUCCESS;
    });
    if (error) return spool::Fail(error);
    return spool::PackPrinter(*record, level, buffer, bufferSize, needed);
}

BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command)
{
    std::lock_guard guard(spool::Lock());
    auto handle = spool::FindPrinter(printer);
    if (!handle) return FALSE;
    spool::RegKey key;
    if (spool::OpenPrinterKey(handle->name, u"", false, key) != ERROR_SUCCESS) return spool::Fail(ERROR_INVALID_HANDLE);
    // Each user may set an own default DEVMODE; everything else needs the right to administer.
    if (level != 9 && !(handle->access & PRINTER_ACCESS_ADMINISTER)) return spool::Fail(ERROR_ACCESS_DENIED);
    if ((level == 0) != (command != 0)) return spool::Fail(ERROR_INVALID_PARAMETER);
    if (level != 0 && !info) return spool::Fail(ERROR_INVALID_PARAMETER);
    if (const platform::SetPrinterFault& fault = platform::CurrentSetPrinterFault();
        fault.level != 0 && fault.level == level)
        return spool::Fail(fault.error);
    // The fields of one call change together or not at all.
    platform::state::Transaction transaction(platform::state::Transaction::Kind::Write);
    if (!transaction.Ok()) return spool::Fail(platform::state::WriteError());
    DWORD error = ERROR_SUCCESS;
    switch (level) {
    case 0: error = spool::RunCommand(key.get(), command, info); break;
    case 2: {
        PRINTER_INFO_2W record;
        std::memcpy(&record, info, sizeof(record));
        error = spool::ApplyLevel2(key.get(), spool::ReadPrinter(key.get(), handle->name), record);
        break;
    }
    case 7: {
        PRINTER_INFO_7W record;
        std::memcpy(&record, info, sizeof(record));
        error = spool::WriteNumber(key.get(), u"DsAction", record.dwAction);
        break;
    }
    case 8: {
        PRINTER_INFO_8W record;
        std::memcpy(&record, info, sizeof(record));
        std::vector<BYTE> devMode = spool::DevModeBytes(record.pDevMode);
        error = devMode.empty() ? ERROR_INVALID_PARAMETER
                                : spool::WriteBytes(key.get(), u"Default DevMode", devMode.data(), devMode.size());
        break;
    }
    case 9: {
        PRINTER_INFO_9W record;
        std::memcpy(&record, info, sizeof(record));
        error = spool::SetUserDevMode(handle->name, record.pDevMode);
        break;
    }
    default: error = ERROR_INVALID_LEVEL;
    }
    if (error != ERROR_SUCCESS) transaction.Fail();
    if (!transaction.Commit() && error == ERROR_SUCCESS) error = platform::state::WriteError();
    return error == ERROR_SUCCESS ? TRUE : spool::Fail(error);
}
