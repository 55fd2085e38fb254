// The process-wide part of QELMAR_C, the printer interface entry: what it builds when loaded (the model
// and tables of QELMAR_D.XPD, the vendor word, the job identifier's lock) and frees when
// unloaded, its siblings, the system's version class and the user's Excel job-control flag.
#include <cstring>
#include <string>

#include "auth/dvcx_messages.h"
#include "devmode/user_registry.h"
#include "printer_facts.h"
#include "sibling.h"
#include "ui_encryption_data.h"
#include "uicore.h"
#include "win/advapi32.h"
#include "win/user32.h"
#include "win/wstr.h"
#include "xpd.h"

namespace {

constexpr WCHAR kUiLibrary[] = u"QELMAR_U.DLL";
constexpr WCHAR kDeviceLibrary[] = u"QELMAR_D.DLL";
constexpr WCHAR kModelDataFile[] = u"QELMAR_D.XPD";
constexpr DWORD kThemeAllParts = 7;  // non-client area, controls and web content themed

// Process-wide state, written only by attach and detach (under the loader's lock) and by the
// first call that loads QELMAR_U.
HMODULE uiLibrary = nullptr;
MediaListColumns* mediaListColumns = nullptr;
WCHAR vendorWord[kVendorWordUnits] = u"VARDEN TESSORA";
CRITICAL_SECTION jobIdLock;

void InitializeControls()
{
    InitCommonControls();
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

void ApplyVisualTheme()
{
    using SetThemeAppPropertiesProc = void (*)(DWORD flags);
    HMODULE theme = IsolationAwareLoadLibraryW(u"UxTheme.dll");
    if (!theme) return;
    if (auto setProperties = GetProcAddressAs<SetThemeAppPropertiesProc>(theme, "SetThemeAppProperties"))
        setProperties(kThemeAllParts);
    FreeLibrary(theme);
}

// The "VendorName" of "RegistryKeySetting" replaces the built-in word, cut to 127 units.
void ReadVendorWord(XpdFile* file)
{
    XpdKeyValueRecord record{};
    if (!Xpd_FindKeyValue(file, "RegistryKeySetting", "VendorName", &record)) return;
    // Converted whole (256 bytes give at most 256 units), then cut.
    WCHAR converted[sizeof record.value] = {};
    const int length = static_cast<int>(strnlen(record.value, sizeof record.value));
    if (MultiByteToWideChar(CP_ACP, 0, record.value, length, converted, sizeof record.value) <= 0) return;
    std::memset(vendorWord, 0, sizeof vendorWord);
    std::memcpy(vendorWord, converted, (kVendorWordUnits - 1) * sizeof(WCHAR));
}

// The per-user path "Software\<vendor>\<driver>\<printer>" of a printer handle.
bool UserPrinterKeyPath(HANDLE printer, std::u16string* path)
{
    WCHAR printerName[260] = {};
    if (!Udc_GetPrinterNameFromHandle(printer, printerName)) return false;
    BYTE buffer[1024] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverW(printer, nullptr, 1, buffer, sizeof buffer, &needed)) return false;
    const auto* driver = reinterpret_cast<const DRIVER_INFO_1W*>(buffer);
    if (!driver->pName) return false;
    std::u16string_view driverName = wstr::View(driver->pName).substr(0, 259);
    std::u16string_view name = wstr::View(printerName);
    while (!name.empty() && name.front() == u'\\') name.remove_prefix(1);
    *path =
        u"Software\\" + std::u16string(vendorWord) + u"\\" + std::u16string(driverName) + u"\\" + std::u16string(name);
    return path->size() < 520;
}

DWORD ModelDefaultExcelJobCtrl() { return Udc_Model() ? static_cast<DWORD>(Udc_Model()->DefaultExcelJobCtrl) : 0; }

}  // namespace

LPCWSTR Udc_VendorWord() { return vendorWord; }
MediaListColumns* Udc_MediaListColumns() { return mediaListColumns; }
CRITICAL_SECTION* Udc_JobIdLock() { return &jobIdLock; }

HMODULE Udc_GetUiLibrary()
{
    if (!uiLibrary) uiLibrary = Drv_LoadSibling(Drv_ModuleInstance(), kUiLibrary);
    return uiLibrary;
}

HMODULE Udc_LoadDeviceLibrary() { return Drv_LoadSibling(Drv_ModuleInstance(), kDeviceLibrary); }

BOOL Udc_LoadDescriptionData()
{
    WCHAR path[MAX_PATH];
    if (!Drv_SiblingPath(Drv_ModuleInstance(), kModelDataFile, path, MAX_PATH)) return FALSE;
    XpdFile* file = Xpd_Open(path, 0);
    if (!file) return FALSE;
    // The model, the built-in default DevOption (without a locale paper) and the device options.
    if (!Mdl_LoadModelFrom(file, nullptr) || !g_modelRecord) {
        Xpd_Close(file);
        return FALSE;
    }
    g_modelRecord->DefaultExcelJobCtrl = 0;
    ReadVendorWord(file);
    Mdl_SetVendorWord(vendorWord);
    Auth_ReadUiEncryptionEntry(file);
    Dvcx_LoadMessageTable(file);
    Mdl_FreeMediaListColumns(mediaListColumns);
    mediaListColumns = Mdl_CreateMediaListColumns(file, Udc_Model());
    Xpd_Close(file);
    return TRUE;
}

void Udc_FreeDescriptionData()
{
    Mdl_FreeMediaListColumns(mediaListColumns);
    mediaListColumns = nullptr;
    Dvcx_FreeMessageTable();
    Mdl_FreeModel();
    Mdl_ResetDefaultDevOption();
}

int Udc_GetOsVersionClass()
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) return -1;
    if (version.dwMajorVersion == 4) {
        if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) return 102;
        if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return version.dwMinorVersion == 0 ? 2 : 3;
        return -1;
    }
    if (version.dwMajorVersion == 5) {
        if (version.dwMinorVersion == 0) return 103;
        return version.dwMinorVersion == 2 ? 105 : 104;
    }
    return -1;
}

BOOL Udc_GetPrinterNameFromHandle(HANDLE printer, WCHAR name[260])
{
    std::memset(name, 0, 260 * sizeof(WCHAR));
    // The shared reading answers TRUE for a printer that gives no name; here that is no name.
    return Mdl_GetPrinterName(printer, name, 260) && name[0] != 0;
}

BOOL Udc_ReadExcelJobCtrl(HANDLE printer, DWORD* value)
{
    *value = ModelDefaultExcelJobCtrl();
    std::u16string path;
    if (!UserPrinterKeyPath(printer, &path)) return FALSE;
    HKEY key = nullptr;
    if (RegOpenKeyW(HKEY_CURRENT_USER, path.c_str(), &key) != ERROR_SUCCESS) return FALSE;
    DWORD stored = 0;
    DWORD size = sizeof stored;
    DWORD type = 0;
    const LSTATUS status =
        RegQueryValueExW(key, u"ExcelJobCtrl", nullptr, &type, reinterpret_cast<LPBYTE>(&stored), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return FALSE;
    *value = stored;
    return TRUE;
}

DWORD Udc_GetExcelJobCtrl(HANDLE printer)
{
    DWORD value = 0;
    Udc_ReadExcelJobCtrl(printer, &value);
    return value;
}

BOOL Udc_OpenPrinterUserKey(HANDLE printer, HKEY* key)
{
    *key = nullptr;
    std::u16string path;
    if (!UserPrinterKeyPath(printer, &path)) return FALSE;
    return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                           nullptr, key, nullptr) == ERROR_SUCCESS;
}

BOOL Udc_WriteExcelJobCtrl(HANDLE printer, DWORD value)
{
    HKEY key = nullptr;
    if (!Udc_OpenPrinterUserKey(printer, &key)) return FALSE;
    const LSTATUS status =
        RegSetValueExW(key, u"ExcelJobCtrl", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? TRUE : FALSE;
}

void Udc_ProcessAttach(HINSTANCE instance)
{
    Drv_SetModuleInstance(instance);
    InitializeControls();
    ApplyVisualTheme();
    Udc_LoadDescriptionData();  // the library also works without its data
    InitializeCriticalSection(&jobIdLock);
}

void Udc_ProcessDetach()
{
    Udc_FreeDescriptionData();
    if (uiLibrary) FreeLibrary(uiLibrary);
    uiLibrary = nullptr;
    DeleteCriticalSection(&jobIdLock);
}
