// A stand-in for QELMAR_U in a printer's x86 driver folder: each settings function records its
// name and the caller's two strings in the sandbox's registry and answers the code a test stored
// there under the function's name (-1 when none). Its attach and detach are counted there too, so a
// test sees the library loaded and freed around each call.
#include <cstring>

#include "win/advapi32.h"
#include "win/kernel32.h"

namespace {

constexpr char16_t kStandInKey[] = u"Software\\Sprinst Stand-in";

HKEY OpenKey()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kStandInKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return nullptr;
    return key;
}

DWORD ReadNumber(HKEY key, const char* name, DWORD fallback)
{
    DWORD value = 0, type = 0, size = sizeof(value);
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return fallback;
    return value;
}

void WriteNumber(HKEY key, const char* name, DWORD value)
{
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// The caller's string byte for byte, without its terminator; a null pointer is stored as no value.
void WriteString(HKEY key, const char* name, const char* text)
{
    if (!text) {
        RegDeleteValueA(key, name);
        return;
    }
    RegSetValueExA(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(std::strlen(text)));
}

void Count(const char* name)
{
    if (HKEY key = OpenKey()) {
        WriteNumber(key, name, ReadNumber(key, name, 0) + 1);
        RegCloseKey(key);
    }
}

int Answer(const char* function, LPCSTR printer, LPCSTR path)
{
    HKEY key = OpenKey();
    if (!key) return -1;
    WriteString(key, "Function", function);
    WriteString(key, "Printer", printer);
    WriteString(key, "Path", path);
    WriteNumber(key, "Calls", ReadNumber(key, "Calls", 0) + 1);
    const int code = static_cast<int>(ReadNumber(key, function, static_cast<DWORD>(-1)));
    RegCloseKey(key);
    return code;
}

}  // namespace

DLLEXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) Count("Attached");
    if (reason == DLL_PROCESS_DETACH) Count("Detached");
    return TRUE;
}

DLLEXPORT int SPRINST_DefaultSetting(LPCSTR printer, LPCSTR path)
{
    return Answer("SPRINST_DefaultSetting", printer, path);
}
DLLEXPORT int SPRINST_FixSetting(LPCSTR printer, LPCSTR path) { return Answer("SPRINST_FixSetting", printer, path); }
DLLEXPORT int SPRINST_PersonalInfoImport(LPCSTR printer, LPCSTR path)
{
    return Answer("SPRINST_PersonalInfoImport", printer, path);
}
DLLEXPORT int SPRINST_SettingExport(LPCSTR printer, LPCSTR path)
{
    return Answer("SPRINST_SettingExport", printer, path);
}
DLLEXPORT int SPRINST_SettingImport(LPCSTR printer, LPCSTR path)
{
    return Answer("SPRINST_SettingImport", printer, path);
}
