// Device addresses from printer ports, through the spooler's port monitors and the registry.
#include "port_address.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "printer_facts.h"
#include "sibling.h"
#include "model/device_options.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/setupapi.h"
#include "win/wininet.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

// Known port monitors and the value that holds a port's address, in the order they are asked.
struct MonitorValue {
    const char16_t* monitor;
    const char16_t* value;
};
constexpr MonitorValue kMonitors[] = {
    {u"Standard TCP/IP Port", u"IPAddress"},
    {u"XRV Port", u"IPAddress"},
    {u"Corlan Port", u"IPAddress"},
    {u"LPR Port", u"Server Name"},
    {u"Corlan Port+", u"IPAddress"},
    {u"Digital Network Port", u"TCP/IP Address"},
    {u"HP Standard TCP/IP Port", u"IPAddress"},
};
constexpr const char16_t* kMonitorsKey = u"System\\CurrentControlSet\\Control\\Print\\Monitors";
constexpr DWORD kMonitorValueBytes = 512;
constexpr size_t kMonitorKeyChars = 1023;

// Hands an address to the caller by the output contract.
BOOL Deliver(std::u16string_view address, char* out, int size, int* length)
{
    if (address.empty()) return FALSE;
    const std::u16string text(address);
    const int needed = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return FALSE;
    if (!out || size < needed) {
        if (length) *length = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return TRUE;
    }
    const int written = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out, size, nullptr, nullptr);
    if (length) *length = written;
    return written > 0;
}

constexpr size_t kHostChars = 259;  // a WSD host is cut to this many characters
constexpr DWORD kWindows8Minor = 2;

bool VersionAtLeast(DWORD major, DWORD minor)
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) return false;
    return version.dwMajorVersion > major || (version.dwMajorVersion == major && version.dwMinorVersion >= minor);
}

}  // namespace

namespace {

// The host of "host", "host:port", "[literal]" or "[literal]:port": cut at a ":" outside square
// brackets and without one pair of enclosing brackets. A bare IPv6 literal, with more than one
// ":" outside brackets, has no port and stays whole.
std::u16string_view HostWithoutPort(std::u16string_view text)
{
    size_t colon = std::u16string_view::npos;
    int colons = 0;
    bool bracketed = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'[') bracketed = true;
        else if (text[i] == u']') bracketed = false;
        else if (text[i] == u':' && !bracketed && colons++ == 0) colon = i;
    }
    if (colons == 1) text = text.substr(0, colon);
    if (text.size() >= 2 && text.front() == u'[' && text.back() == u']') text = text.substr(1, text.size() - 2);
    return text;
}

// Where the authority of an address begins (after the first "//", else at the start) and where
// its path begins (the address's end without one): at the first "/" after the authority's user
// part, which ends at its last "@". A password ("user:password@"; a user name holds none of "/",
// "@", "[") may hold "/" and "@" itself, so when the text before the first "/" begins with a user
// name and ":" and an "@" comes after that "/", the user part runs to the last "@". An address
// whose path holds an "@" behind "user:password@host" is read the same way: its user part is then
// longer than typed, never shorter, so no part of a password is taken for the host or the path.
// A text before the first "/" that is "host:port" (digits only after the ":") holds no user part:
// an "@" in the path of "http://10.0.0.5:80/print@floor2" stays in the path.
void AuthorityBounds(std::u16string_view address, size_t& start, size_t& end)
{
    constexpr size_t npos = std::u16string_view::npos;
    const size_t scheme = address.find(u"//");
    start = scheme == npos ? 0 : scheme + 2;
    end = std::min(address.find(u'/', start), address.size());
    const std::u16string_view head = address.substr(start, end - start);
    const size_t colon = head.find(u':');
    if (end == address.size() || colon == npos || colon == 0 || head.substr(0, colon).find_first_of(u"@[") != npos)
        return;
    const std::u16string_view port = head.substr(colon + 1);
    if (!port.empty() && port.find_first_not_of(u"0123456789") == npos) return;
    const size_t at = address.rfind(u'@');
    if (at != npos && at > end) end = std::min(address.find(u'/', at), address.size());
}

}  // namespace

DeviceAddressParts Prn_SplitDeviceAddress(std::u16string_view address)
{
    size_t start = 0, end = 0;
    AuthorityBounds(address, start, end);
    std::u16string_view authority = address.substr(start, end - start);
    DeviceAddressParts parts;
    const size_t at = authority.rfind(u'@');
    parts.hadUserPart = at != std::u16string_view::npos;
    if (parts.hadUserPart) authority = authority.substr(at + 1);
    parts.host = HostWithoutPort(authority);
    parts.withoutUser.reserve(address.size());
    parts.withoutUser.append(address.substr(0, start)).append(authority).append(address.substr(end));
    return parts;
}

namespace {

// The host of a URL as the internet library of the system directory cracks it (escapes decoded);
// false when the library, its function or the cracking fails.
bool HostCrackedBySystem(std::u16string_view url, std::u16string& host)
{
    HMODULE library = Drv_LoadSystemLibrary(u"wininet.dll");
    if (!library) return false;
    using CrackProc = BOOL (*)(LPCWSTR, DWORD, DWORD, URL_COMPONENTSW*);
    auto crack = reinterpret_cast<CrackProc>(GetProcAddress(library, "InternetCrackUrlW"));
    bool cracked = false;
    if (crack) {
        const std::u16string text(url);
        WCHAR buffer[kHostChars + 1] = {};
        URL_COMPONENTSW parts{};
        parts.dwStructSize = sizeof parts;
        parts.lpszHostName = buffer;
        parts.dwHostNameLength = kHostChars + 1;
        cracked = crack(text.c_str(), 0, ICU_DECODE, &parts) != FALSE;
        if (cracked) host.assign(buffer, wstr::Length(buffer));
    }
    FreeLibrary(library);
    return cracked;
}

}  // namespace

// The host of a URL: cracked by the system's internet library, else read by hand; at most the
// host buffer's characters less its terminator.
std::u16string Prn_HostOfUrl(std::u16string_view url)
{
    std::u16string host;
    if (!HostCrackedBySystem(url, host)) host = Prn_SplitDeviceAddress(url).host;
    if (host.size() > kHostChars) host.resize(kHostChars);
    return host;
}

namespace {

// A text value of a registry key, read size first; empty when missing.
std::u16string ReadText(HKEY key, const char16_t* name)
{
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || bytes < sizeof(WCHAR))
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
    std::vector<WCHAR> text(bytes / sizeof(WCHAR) + 1, 0);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &bytes) != ERROR_SUCCESS)
        return {};
    return text.data();
}

std::u16string ReadKeyText(const std::u16string& path, const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    std::u16string text = ReadText(key, name);
    RegCloseKey(key);
    return text;
}

// The names of a key's subkeys, in order.
std::vector<std::u16string> SubkeyNames(const std::u16string& path, bool* opened)
{
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    *opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (!*opened) return names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256] = {};
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (name[0]) names.emplace_back(name);
    }
    RegCloseKey(key);
    return names;
}

std::u16string Lower(std::u16string_view text)
{
    std::u16string lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return lower;
}

// The device identifier the port's monitor gives (size first, then the text).
std::u16string DeviceId(HANDLE xcv)
{
    DWORD needed = 0, status = 0;
    if (!XcvDataW(xcv, u"DeviceID", nullptr, 0, nullptr, 0, &needed, &status) || needed < sizeof(WCHAR)) return {};
    std::vector<WCHAR> text(needed / sizeof(WCHAR) + 1, 0);
    if (!XcvDataW(xcv, u"DeviceID", nullptr, 0, reinterpret_cast<PBYTE>(text.data()), needed, &needed, &status))
        return {};
    return text.data();
}

// The host of a Web Services for Devices port: from the location the device enumerator keeps for
// the device identifier (Windows 8 and later), or from the "UMB" devices (Windows Vista and 7).
bool WsdAddress(HANDLE xcv, std::u16string* address)
{
    if (!VersionAtLeast(6, 0)) return false;
    const std::u16string id = DeviceId(xcv);
    if (id.empty()) return false;
    const std::u16string enumKey = u"SYSTEM\\CurrentControlSet\\Enum\\";
    const auto hostOf = [&](const std::u16string& location) {
        if (location.empty()) return false;
        *address = Prn_HostOfUrl(location);
        return !address->empty();
    };
    if (VersionAtLeast(6, kWindows8Minor))
        return hostOf(ReadKeyText(enumKey + u"SWD\\DAFWSDProvider\\" + id, u"LocationInformation"));
    bool opened = false;
    const std::u16string umb = enumKey + id + u"\\UMB";
    for (const std::u16string& name : SubkeyNames(umb, &opened)) {
        const std::u16string path = umb + u"\\" + name;
        if (Lower(ReadKeyText(path, u"Class")) != u"wsdprintdevice") continue;
        if (hostOf(ReadKeyText(path, u"LocationInformation"))) return true;
    }
    if (!opened) return false;
    const std::u16string root = enumKey + u"IPBusEnumRoot\\UMB";
    const std::u16string wanted = Lower(id);
    for (const std::u16string& name : SubkeyNames(root, &opened)) {
        if (Lower(name).find(wanted) == std::u16string::npos) continue;
        if (hostOf(ReadKeyText(root + u"\\" + name, u"LocationInformation"))) return true;
    }
    return false;
}

// Asks the port's monitor for "IPAddress" (size first, then the text).
bool AskMonitor(LPCWSTR server, LPCWSTR port, std::u16string* address)
{
    std::u16string name;
    if (server && server[0]) name = std::u16string(wstr::View(server)) + u"\\";
    name += u",XcvPort ";
    name += wstr::View(port);
    PRINTER_DEFAULTSW defaults{};
    defaults.DesiredAccess = SERVER_ACCESS_ADMINISTER;
    HANDLE xcv = nullptr;
    if (!OpenPrinterW(name.data(), &xcv, &defaults) && !OpenPrinterW(name.data(), &xcv, nullptr)) return false;
    DWORD needed = 0, status = 0;
    bool found = false;
    const bool sized = XcvDataW(xcv, u"IPAddress", nullptr, 0, nullptr, 0, &needed, &status) && needed >= sizeof(WCHAR);
    if (sized) {
        std::vector<WCHAR> text(needed / sizeof(WCHAR) + 1, 0);
        if (XcvDataW(xcv, u"IPAddress", nullptr, 0, reinterpret_cast<PBYTE>(text.data()), needed, &needed, &status)) {
            *address = text.data();
            found = !address->empty();
        }
    } else {
        // A monitor without an IP address (a Web Services for Devices port): the device's location.
        found = WsdAddress(xcv, address);
    }
    ClosePrinter(xcv);
    return found;
}

// The first address value of a known monitor that can be read for the port.
bool AskMonitorRegistry(LPCWSTR port, std::u16string* address)
{
    for (const MonitorValue& monitor : kMonitors) {
        std::u16string key = kMonitorsKey;
        key += u"\\";
        key += monitor.monitor;
        key += u"\\Ports\\";
        key += wstr::View(port);
        if (key.size() > kMonitorKeyChars) continue;
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) continue;
        WCHAR value[kMonitorValueBytes / sizeof(WCHAR) + 1] = {};
        DWORD bytes = kMonitorValueBytes;
        DWORD type = 0;
        const LSTATUS read =
            RegQueryValueExW(opened, monitor.value, nullptr, &type, reinterpret_cast<LPBYTE>(value), &bytes);
        RegCloseKey(opened);
        if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || !value[0]) continue;
        *address = value;
        return true;
    }
    return false;
}

bool StartsWithI(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && wstr::EqualI(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool Prn_HostOfPortName(std::u16string_view port, std::u16string* address)
{
    for (std::u16string_view scheme : {std::u16string_view(u"http://"), std::u16string_view(u"https://")}) {
        if (!StartsWithI(port, scheme)) continue;
        size_t start = 0, end = 0;
        AuthorityBounds(port, start, end);
        if (end < port.size() && !StartsWithI(port.substr(end), u"/ipp")) return false;
        *address = Prn_SplitDeviceAddress(port).host;
        return !address->empty();
    }
    if (StartsWithI(port, u"\\\\")) {
        const std::u16string_view rest = port.substr(2);
        const size_t end = rest.find(u'\\');
        if (end == std::u16string_view::npos) return false;
        *address = std::u16string(rest.substr(0, end));
        return !address->empty();
    }
    return false;
}

BOOL Prn_ResolvePortAddress(LPCWSTR printerName, LPCWSTR server, LPCWSTR port, char* out, int size, int* length)
{
    if (!port || !port[0]) return FALSE;
    std::u16string address;
    if (AskMonitor(server, port, &address) || AskMonitorRegistry(port, &address))
        return Deliver(address, out, size, length);
    // Port names are read only for queues that are connections to network printers.
    HANDLE printer = nullptr;
    if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return FALSE;
    const std::vector<BYTE> info = Mdl_ReadPrinterInfo(printer, 5);
    ClosePrinter(printer);
    if (info.empty()) return FALSE;
    const auto* record = reinterpret_cast<const PRINTER_INFO_5W*>(info.data());
    if (!(record->Attributes & PRINTER_ATTRIBUTE_NETWORK)) return FALSE;
    return Prn_HostOfPortName(wstr::View(port), &address) ? Deliver(address, out, size, length) : FALSE;
}

BOOL Prn_GetPrinterPortAddress(LPCWSTR printerName, char* out, int size, int* length)
{
    HANDLE printer = nullptr;
    if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return FALSE;
    const std::vector<BYTE> server = Mdl_ReadPrinterInfo(printer, 4);
    const std::vector<BYTE> ports = Mdl_ReadPrinterInfo(printer, 5);
    ClosePrinter(printer);
    if (server.empty() || ports.empty()) return FALSE;
    const auto* level4 = reinterpret_cast<const PRINTER_INFO_4W*>(server.data());
    const auto* level5 = reinterpret_cast<const PRINTER_INFO_5W*>(ports.data());
    return Prn_ResolvePortAddress(printerName, level4->pServerName, level5->pPortName, out, size, length);
}

namespace {

constexpr int kAddressBytes = 64;
constexpr DWORD kVistaMajorVersion = 6;

using GetPrinterIPAddressProc = BOOL (*)(LPCWSTR, const DevOption*, char*, DWORD, UINT*);

bool IsVistaOrLater()
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExW(&version) && version.dwMajorVersion >= kVistaMajorVersion;
}

// The USB queue's answer: whether the device may be asked now.
int UsbQueueCode(HANDLE printer)
{
    int status = 0, attributes = 0, jobs = 0;
    // A queue whose state cannot be read counts as ready.
    if (!Prn_GetQueueState(printer, &status, &attributes, &jobs)) return 0;
    if (!(attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI)) return 5;
    if ((attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) || (status & PRINTER_STATUS_OFFLINE)) return 6;
    if (status & PRINTER_STATUS_PAUSED) return 7;
    if (jobs) return 8;
    return 0;
}

}  // namespace

int Prn_QueryDeviceAddress(int checkQueue, HMODULE deviceLibrary, LPCWSTR printerName, const DevOption* devOption,
                           int* isUsb, char address[64])
{
    if (!deviceLibrary || !printerName || !devOption) return 1;
    auto ask = reinterpret_cast<GetPrinterIPAddressProc>(GetProcAddress(deviceLibrary, "DDProc_GetPrinterIPAddress"));
    if (!ask) return 2;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return 3;
    if (address) std::memset(address, 0, kAddressBytes);
    if (isUsb) *isUsb = 0;
    char found[kAddressBytes + 1] = {};
    UINT needed = 0;
    int code = 4;
    if (ask(printerName, devOption, found, kAddressBytes, &needed)) {
        found[kAddressBytes] = 0;
        if (address) std::memcpy(address, found, std::min<size_t>(std::strlen(found), kAddressBytes - 1));
        code = 0;
    } else if (checkQueue && IsVistaOrLater() && Prn_IsPrinterOnUsbPort(printer)) {
        code = UsbQueueCode(printer);
        if (code == 0 && isUsb) *isUsb = 1;
    }
    ClosePrinter(printer);
    return code;
}

namespace {

// Whether a device's enumerator is "USBPRINT"; the name is read with a buffer grown to the size
// the system asks for.
bool IsUsbPrintingDevice(HDEVINFO devices, SP_DEVINFO_DATA& device)
{
    std::vector<BYTE> name(64);
    DWORD type = 0, needed = 0;
    while (!SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_ENUMERATOR_NAME, &type, name.data(),
                                              static_cast<DWORD>(name.size()), &needed)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= name.size()) return false;
        name.resize(needed);
    }
    name.resize(name.size() + sizeof(WCHAR), 0);  // a terminator the value may lack
    std::u16string text(name.size() / sizeof(WCHAR), u'\0');
    std::memcpy(text.data(), name.data(), text.size() * sizeof(WCHAR));
    text.resize(wstr::Length(text.c_str()));
    return wstr::EqualI(text, u"USBPRINT");
}

// Whether the device key holds a text value "PortName" equal to the port, without regard to case.
bool DeviceKeyNamesPort(HDEVINFO devices, SP_DEVINFO_DATA& device, LPCWSTR portName)
{
    HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE || !key) return false;
    bool names = false;
    for (DWORD index = 0; !names; ++index) {
        WCHAR valueName[256];
        DWORD nameChars = 256, type = 0;
        BYTE data[(MAX_PATH + 1) * sizeof(WCHAR)] = {};
        DWORD bytes = sizeof data - sizeof(WCHAR);
        const LONG result = RegEnumValueW(key, index, valueName, &nameChars, nullptr, &type, data, &bytes);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || type != REG_SZ || !wstr::EqualI(wstr::View(valueName), u"PortName")) continue;
        std::u16string port(bytes / sizeof(WCHAR), u'\0');
        std::memcpy(port.data(), data, port.size() * sizeof(WCHAR));
        port.resize(wstr::Length(port.c_str()));
        names = wstr::EqualI(port, wstr::View(portName));
    }
    RegCloseKey(key);
    return names;
}

}  // namespace

BOOL Prn_IsPrinterOnUsbPort(HANDLE printer)
{
    const std::vector<BYTE> info = Mdl_ReadPrinterInfo(printer, 5);
    if (info.empty()) return FALSE;
    const auto* record = reinterpret_cast<const PRINTER_INFO_5W*>(info.data());
    return record->pPortName ? Prn_IsUsbPrintPort(record->pPortName) : FALSE;
}

BOOL Prn_IsUsbPrintPort(LPCWSTR portName)
{
    if (!portName) return FALSE;
    // Every device, present or not, of every class: a USB printing device whose device key names
    // this port.
    HDEVINFO devices = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
    if (devices == INVALID_HANDLE_VALUE) return FALSE;
    BOOL found = FALSE;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; !found && SetupDiEnumDeviceInfo(devices, index, &device); ++index)
        found = IsUsbPrintingDevice(devices, device) && DeviceKeyNamesPort(devices, device, portName);
    SetupDiDestroyDeviceInfoList(devices);
    return found;
}

BOOL Prn_GetQueueState(HANDLE printer, int* status, int* attributes, int* jobsWaiting)
{
    const std::vector<BYTE> info = Mdl_ReadPrinterInfo(printer, 2);
    if (info.empty()) return FALSE;
    const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (status) *status = static_cast<int>(record->Status);
    if (attributes) *attributes = static_cast<int>(record->Attributes);
    if (jobsWaiting) {
        // A first job exists when asking for it without room answers that room is missing.
        DWORD needed = 0, returned = 0;
        const BOOL listed = EnumJobsW(printer, 0, 1, 1, nullptr, 0, &needed, &returned);
        *jobsWaiting = !listed && GetLastError() == ERROR_INSUFFICIENT_BUFFER ? 1 : 0;
    }
    return TRUE;
}

void Prn_GetAcquisitionAddress(HANDLE printer, const DevOption* devOption, char out[260], const void*)
{
    if (!out) return;
    std::memset(out, 0, 260);
    if (!devOption) return;
    if (devOption->CustomAcquisition == 0) {
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        if (needed == 0) return;
        std::vector<BYTE> info(needed);
        if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) return;
        const LPCWSTR name = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pPrinterName;
        char address[260] = {};
        int length = 0;
        if (!name || !Prn_GetPrinterPortAddress(name, address, sizeof address, &length) || length <= 0 ||
            length >= static_cast<int>(sizeof address))
            return;
        std::memcpy(out, address, static_cast<size_t>(length));
    } else if (devOption->CustomAcquisition == 2) {
        const std::u16string host = Prn_HostOfManualAddress(devOption);
        if (WideCharToMultiByte(CP_ACP, 0, host.c_str(), -1, out, 259, nullptr, nullptr) <= 0) std::memset(out, 0, 260);
        out[259] = 0;
    }
}

std::u16string Prn_HostOfManualAddress(const DevOption* devOption)
{
    if (!devOption) return {};
    WCHAR manual[65] = {};
    std::memcpy(manual, devOption->IPAddress, sizeof devOption->IPAddress);
    return Prn_SplitDeviceAddress(wstr::View(manual)).host;
}
