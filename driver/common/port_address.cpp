// Device addresses from printer ports, through the spooler's port monitors and the registry.
#include "port_address.h"

#include <string>
#include <vector>

#include "printer_facts.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

// Known port monitors and the value that holds a port's address, in the order they are asked.
struct MonitorValue {
    const char16_t* monitor;
    const char16_t* value;
};
constexpr MonitorValue kMonitors[] = {
    {u"Standard TCP/IP Port", u"IPAddress"}, {u"XRV Port", u"IPAddress"},    {u"Corlan Port", u"IPAddress"},
    {u"LPR Port", u"Server Name"},           {u"Corlan Port+", u"IPAddress"}, {u"Digital Network Port", u"TCP/IP Address"},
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
    if (XcvDataW(xcv, u"IPAddress", nullptr, 0, nullptr, 0, &needed, &status) && needed >= sizeof(WCHAR)) {
        std::vector<WCHAR> text(needed / sizeof(WCHAR) + 1, 0);
        if (XcvDataW(xcv, u"IPAddress", nullptr, 0, reinterpret_cast<PBYTE>(text.data()), needed, &needed, &status)) {
            *address = text.data();
            found = !address->empty();
        }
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
        const LSTATUS read = RegQueryValueExW(opened, monitor.value, nullptr, &type, reinterpret_cast<LPBYTE>(value), &bytes);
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

// The host of a port named by an address: "http://host/ipp..." (a port number stays with the
// host; another path gives none) or "\\host\queue".
bool HostOfPortName(std::u16string_view port, std::u16string* address)
{
    for (std::u16string_view scheme : {std::u16string_view(u"http://"), std::u16string_view(u"https://")}) {
        if (!StartsWithI(port, scheme)) continue;
        std::u16string_view rest = port.substr(scheme.size());
        const size_t slash = rest.find(u'/');
        if (slash != std::u16string_view::npos && !StartsWithI(rest.substr(slash), u"/ipp")) return false;
        *address = std::u16string(rest.substr(0, slash));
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

}  // namespace

BOOL Prn_ResolvePortAddress(LPCWSTR printerName, LPCWSTR server, LPCWSTR port, char* out, int size, int* length)
{
    if (!port || !port[0]) return FALSE;
    std::u16string address;
    if (AskMonitor(server, port, &address) || AskMonitorRegistry(port, &address)) return Deliver(address, out, size, length);
    // Port names are read only for queues that are connections to network printers.
    HANDLE printer = nullptr;
    if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return FALSE;
    const std::vector<BYTE> info = Mdl_ReadPrinterInfo(printer, 5);
    ClosePrinter(printer);
    if (info.empty()) return FALSE;
    const auto* record = reinterpret_cast<const PRINTER_INFO_5W*>(info.data());
    if (!(record->Attributes & PRINTER_ATTRIBUTE_NETWORK)) return FALSE;
    return HostOfPortName(wstr::View(port), &address) ? Deliver(address, out, size, length) : FALSE;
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
