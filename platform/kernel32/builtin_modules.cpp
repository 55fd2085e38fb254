// The platform's stand-in system libraries: each is a list of exports that resolve to platform
// functions, so a driver library can load "ADVAPI32.DLL" from the system directory and bind
// what it needs by name.
#include <cstring>

#include "kernel32/builtin_modules.h"
#include "win/advapi32.h"
#include "win/commdlg.h"
#include "win/compstui.h"
#include "win/kernel32.h"
#include "win/netapi32.h"
#include "win/setupapi.h"
#include "win/shlwapi.h"
#include "win/uxtheme.h"
#include "win/wininet.h"
#include "win/winsock2.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace platform {
namespace {

// Answers two lookups over constant tables: a file name leads to a module record, and that record
// plus an export name leads to a function pointer. Each library has its own array of name and
// pointer pairs, and one module table ties each array to its file name and entry count. A caller
// therefore runs FindBuiltinModule first, checks for null, and hands the record to
// FindBuiltinExport. The lookups change nothing and set no error code; a miss is just a null
// pointer.
template <typename Fn>
FARPROC Proc(Fn fn)
{
    // The cast drops the signature, so whoever receives the pointer must cast it back to the
    // function's real type before calling it. Fn is deduced from the argument, which is why an
    // overloaded function needs a static_cast at its table row to pick one overload.
    return reinterpret_cast<FARPROC>(fn);
}

// Only names listed here can be found: "GetPrivateProfileSectionW" resolves, while
// "GetPrivateProfileSectionA" gives null because it has no row.
const BuiltinExport kKernel32[] = {
    {"GetLastError", Proc(&GetLastError)},
    {"SetLastError", Proc(&SetLastError)},
    {"LoadLibraryW", Proc(&LoadLibraryW)},
    {"FreeLibrary", Proc(&FreeLibrary)},
    {"GetProcAddress", Proc(&GetProcAddress)},
    {"GetLocalTime", Proc(&GetLocalTime)},
    {"GetSystemTime", Proc(&GetSystemTime)},
    {"GetPrivateProfileStringW", Proc(&GetPrivateProfileStringW)},
    {"GetPrivateProfileStringA", Proc(&GetPrivateProfileStringA)},
    {"GetPrivateProfileIntW", Proc(&GetPrivateProfileIntW)},
    {"GetPrivateProfileIntA", Proc(&GetPrivateProfileIntA)},
    {"GetPrivateProfileSectionW", Proc(&GetPrivateProfileSectionW)},
    {"WritePrivateProfileStringW", Proc(&WritePrivateProfileStringW)},
    {"WritePrivateProfileStringA", Proc(&WritePrivateProfileStringA)},
};

// Being declared in winspool.h is not enough to be found by name; OpenPrinterW, for one, has no
// row here.
const BuiltinExport kWinspool[] = {
    {"XcvDataW", Proc(&XcvDataW)},
    {"DocumentPropertiesW", Proc(&DocumentPropertiesW)},
};

const BuiltinExport kNetapi32[] = {
    {"Netbios", Proc(&Netbios)},
};

// Keys opened or created through these rows are released with RegCloseKey, so it has to stay
// beside them.
const BuiltinExport kAdvapi32[] = {
    {"ConvertSidToStringSidW", Proc(&ConvertSidToStringSidW)},
    {"ConvertStringSidToSidW", Proc(&ConvertStringSidToSidW)},
    {"OpenProcessToken", Proc(&OpenProcessToken)},
    {"OpenThreadToken", Proc(&OpenThreadToken)},
    {"GetTokenInformation", Proc(&GetTokenInformation)},
    {"RegOpenKeyExW", Proc(&RegOpenKeyExW)},
    {"RegCreateKeyExW", Proc(&RegCreateKeyExW)},
    {"RegQueryValueExW", Proc(&RegQueryValueExW)},
    {"RegSetValueExW", Proc(&RegSetValueExW)},
    {"RegCloseKey", Proc(&RegCloseKey)},
};

#if !defined(QELMAR_PLATFORM_BASE)
// The user interface's libraries; the platform's base (the 32-bit build) has none of them.
const BuiltinExport kCompstui[] = {
    {"CommonPropertySheetUIW", Proc(&CommonPropertySheetUIW)},
};
#endif

// clang-format off
// Windows Sockets 1.1 and 2: WSOCK32.DLL offers the calls of the first version by the same names.
#define WINSOCK_COMMON_EXPORTS \
    {"WSAStartup", Proc(&WSAStartup)}, \
    {"WSACleanup", Proc(&WSACleanup)}, \
    {"WSAGetLastError", Proc(&WSAGetLastError)}, \
    {"WSASetLastError", Proc(&WSASetLastError)}, \
    {"socket", Proc(&socket)}, \
    {"closesocket", Proc(&closesocket)}, \
    {"bind", Proc(&bind)}, \
    {"connect", Proc(&connect)}, \
    {"listen", Proc(&listen)}, \
    {"accept", Proc(&accept)}, \
    {"shutdown", Proc(&shutdown)}, \
    {"send", Proc(&send)}, \
    {"sendto", Proc(&sendto)}, \
    {"recv", Proc(&recv)}, \
    {"recvfrom", Proc(&recvfrom)}, \
    {"getsockname", Proc(&getsockname)}, \
    {"getpeername", Proc(&getpeername)}, \
    {"setsockopt", Proc(&setsockopt)}, \
    {"getsockopt", Proc(&getsockopt)}, \
    {"ioctlsocket", Proc(static_cast<int (*)(SOCKET, long, ULONG*)>(&ioctlsocket))}, \
    {"select", Proc(static_cast<int (*)(int, fd_set*, fd_set*, fd_set*, const timeval*)>(&select))}, \
    {"__WSAFDIsSet", Proc(&__WSAFDIsSet)}, \
    {"gethostbyname", Proc(&gethostbyname)}, \
    {"inet_addr", Proc(&inet_addr)}, \
    {"inet_ntoa", Proc(&inet_ntoa)}, \
    {"htons", Proc(&htons)}, \
    {"ntohs", Proc(&ntohs)}, \
    {"htonl", Proc(&htonl)}, \
    {"ntohl", Proc(&ntohl)}

// The shared list ends without a comma, so the one after the macro is needed before further rows.
const BuiltinExport kWs2_32[] = {
    WINSOCK_COMMON_EXPORTS,
    {"getaddrinfo", Proc(&getaddrinfo)},
    {"freeaddrinfo", Proc(&freeaddrinfo)},
};

// Built from the same rows as kWs2_32, so "socket" resolves to the same function through either
// library.
const BuiltinExport kWsock32[] = {
    WINSOCK_COMMON_EXPORTS,
};
// clang-format on
#undef WINSOCK_COMMON_EXPORTS

#if !defined(QELMAR_PLATFORM_BASE)
// This array and its row in kModules sit under the same condition; changing one guard alone would
// leave the row naming an undeclared array.
const BuiltinExport kComdlg32[] = {
    {"GetOpenFileNameW", Proc(&GetOpenFileNameW)},
    {"GetSaveFileNameW", Proc(&GetSaveFileNameW)},
    {"CommDlgExtendedError", Proc(&CommDlgExtendedError)},
};

const BuiltinExport kShlwapi[] = {
    {"ColorRGBToHLS", Proc(&ColorRGBToHLS)},
    {"ColorHLSToRGB", Proc(&ColorHLSToRGB)},
};

const BuiltinExport kUxtheme[] = {
    {"EnableThemeDialogTexture", Proc(&EnableThemeDialogTexture)},
};

const BuiltinExport kWininet[] = {
    {"InternetCrackUrlW", Proc(&InternetCrackUrlW)},
};

// SetupDiGetClassDevsW yields the device list that the other calls work on, and
// SetupDiDestroyDeviceInfoList releases it.
const BuiltinExport kSetupapi[] = {
    {"SetupDiGetClassDevsW", Proc(&SetupDiGetClassDevsW)},
    {"SetupDiEnumDeviceInfo", Proc(&SetupDiEnumDeviceInfo)},
    {"SetupDiGetDeviceRegistryPropertyW", Proc(&SetupDiGetDeviceRegistryPropertyW)},
    {"SetupDiOpenDevRegKey", Proc(&SetupDiOpenDevRegKey)},
    {"SetupDiDestroyDeviceInfoList", Proc(&SetupDiDestroyDeviceInfoList)},
};
#endif

// Libraries the driver only needs to be able to load (their functions are reached otherwise).
const BuiltinModule kModules[] = {
    {u"KERNEL32.DLL", kKernel32, std::size(kKernel32)},
    {u"ADVAPI32.DLL", kAdvapi32, std::size(kAdvapi32)},
    {u"NETAPI32.DLL", kNetapi32, std::size(kNetapi32)},
    {u"WINSPOOL.DRV", kWinspool, std::size(kWinspool)},
#if !defined(QELMAR_PLATFORM_BASE)
    {u"COMPSTUI.DLL", kCompstui, std::size(kCompstui)},
    {u"COMDLG32.DLL", kComdlg32, std::size(kComdlg32)},
#endif
    {u"WS2_32.DLL", kWs2_32, std::size(kWs2_32)},
    {u"WSOCK32.DLL", kWsock32, std::size(kWsock32)},
#if !defined(QELMAR_PLATFORM_BASE)
    {u"SHLWAPI.DLL", kShlwapi, std::size(kShlwapi)},
    {u"UXTHEME.DLL", kUxtheme, std::size(kUxtheme)},
    {u"WININET.DLL", kWininet, std::size(kWininet)},
    {u"SETUPAPI.DLL", kSetupapi, std::size(kSetupapi)},
#endif
    {u"WS2_32.DLL", nullptr, 0},
    {u"WSOCK32.DLL", nullptr, 0},
};

}  // namespace

// The result points into a static table: it stays valid for the whole run and must not be freed.
const BuiltinModule* FindBuiltinModule(std::u16string_view fileName)
{
    // The whole name must match apart from ASCII case: "advapi32.dll" is found, but "ADVAPI32" or
    // a name with a directory is not. The scan stops at the first match, so row order decides
    // between equal names.
    for (const BuiltinModule& m : kModules)
        if (wstr::EqualI(m.name, fileName)) return &m;
    return nullptr;
}

// The name must be a NUL-terminated text, since it goes straight to strcmp; null or an ordinal in
// its place is not handled.
FARPROC FindBuiltinExport(const BuiltinModule& module, const char* name)
{
    // Unlike file names, export names are compared with case: "socket" matches and "Socket" does
    // not. With a count of 0 the loop never runs, so a null exports pointer is not read.
    for (size_t i = 0; i < module.exportCount; ++i)
        if (std::strcmp(module.exports[i].name, name) == 0) return module.exports[i].proc;
    return nullptr;
}

}  // namespace platform
