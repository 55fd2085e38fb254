// The platform's stand-in system libraries: each is a list of exports that resolve to platform
// functions, so a driver library can load "ADVAPI32.DLL" from the system directory and bind
// what it needs by name.
#include <cstring>

#include "kernel32/builtin_modules.h"
#include "win/advapi32.h"
#include "win/compstui.h"
#include "win/kernel32.h"
#include "win/netapi32.h"
#include "win/setupapi.h"
#include "win/shlwapi.h"
#include "win/uxtheme.h"
#include "win/wininet.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace platform {
namespace {

template <typename Fn>
FARPROC Proc(Fn fn)
{
    return reinterpret_cast<FARPROC>(fn);
}

const BuiltinExport kKernel32[] = {
    {"GetLastError", Proc(&GetLastError)},
    {"SetLastError", Proc(&SetLastError)},
    {"LoadLibraryW", Proc(&LoadLibraryW)},
    {"FreeLibrary", Proc(&FreeLibrary)},
    {"GetProcAddress", Proc(&GetProcAddress)},
    {"GetLocalTime", Proc(&GetLocalTime)},
    {"GetSystemTime", Proc(&GetSystemTime)},
};

const BuiltinExport kWinspool[] = {
    {"XcvDataW", Proc(&XcvDataW)},
    {"DocumentPropertiesW", Proc(&DocumentPropertiesW)},
};

const BuiltinExport kNetapi32[] = {
    {"Netbios", Proc(&Netbios)},
};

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

const BuiltinExport kCompstui[] = {
    {"CommonPropertySheetUIW", Proc(&CommonPropertySheetUIW)},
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

const BuiltinExport kSetupapi[] = {
    {"SetupDiGetClassDevsW", Proc(&SetupDiGetClassDevsW)},
    {"SetupDiEnumDeviceInfo", Proc(&SetupDiEnumDeviceInfo)},
    {"SetupDiGetDeviceRegistryPropertyW", Proc(&SetupDiGetDeviceRegistryPropertyW)},
    {"SetupDiOpenDevRegKey", Proc(&SetupDiOpenDevRegKey)},
    {"SetupDiDestroyDeviceInfoList", Proc(&SetupDiDestroyDeviceInfoList)},
};

// Libraries the driver only needs to be able to load (their functions are reached otherwise).
const BuiltinModule kModules[] = {
    {u"KERNEL32.DLL", kKernel32, std::size(kKernel32)},
    {u"ADVAPI32.DLL", kAdvapi32, std::size(kAdvapi32)},
    {u"NETAPI32.DLL", kNetapi32, std::size(kNetapi32)},
    {u"WINSPOOL.DRV", kWinspool, std::size(kWinspool)},
    {u"COMPSTUI.DLL", kCompstui, std::size(kCompstui)},
    {u"SHLWAPI.DLL", kShlwapi, std::size(kShlwapi)},
    {u"UXTHEME.DLL", kUxtheme, std::size(kUxtheme)},
    {u"WININET.DLL", kWininet, std::size(kWininet)},
    {u"SETUPAPI.DLL", kSetupapi, std::size(kSetupapi)},
    {u"WS2_32.DLL", nullptr, 0},
    {u"WSOCK32.DLL", nullptr, 0},
};

}  // namespace

const BuiltinModule* FindBuiltinModule(std::u16string_view fileName)
{
    for (const BuiltinModule& m : kModules)
        if (wstr::EqualI(m.name, fileName)) return &m;
    return nullptr;
}

FARPROC FindBuiltinExport(const BuiltinModule& module, const char* name)
{
    for (size_t i = 0; i < module.exportCount; ++i)
        if (std::strcmp(module.exports[i].name, name) == 0) return module.exports[i].proc;
    return nullptr;
}

}  // namespace platform
