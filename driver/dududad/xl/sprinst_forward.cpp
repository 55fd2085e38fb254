#include "sprinst_forward.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "easyset/easyset_sprinst_texts.h"
#include "sibling.h"
#include "win/winspool.h"
#include "xpd/xpd_file.h"

namespace {

using SprinstProc = int (*)(LPCSTR, LPCSTR);

// QELMAR_U from the driver folder of the printer for the caller's platform; null on any failure.
HMODULE Sprinst_LoadUiLibrary(LPCSTR printerName)
{
    if (!printerName) return nullptr;
    char name[260] = {};
    std::strncpy(name, printerName, 259);
    HANDLE printer = nullptr;
    if (!OpenPrinterA(name, &printer, nullptr) || !printer) return nullptr;
    HMODULE library = nullptr;
    DWORD needed = 0;
    GetPrinterDriverA(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed >= sizeof(DRIVER_INFO_2A)) {
        std::vector<BYTE> buffer(needed);
        if (GetPrinterDriverA(printer, nullptr, 2, buffer.data(), needed, &needed)) {
            const auto* info = reinterpret_cast<const DRIVER_INFO_2A*>(buffer.data());
            if (info->pDriverPath) {
                // The drive and folder of the driver file, with the library's name after them.
                std::string folder(info->pDriverPath);
                const size_t cut = folder.find_last_of("\\/:");
                folder.resize(cut == std::string::npos ? 0 : cut + 1);
                library = LoadLibraryA((folder + "QELMAR_U.DLL").c_str());
            }
        }
    }
    ClosePrinter(printer);
    return library;
}

// What the library's call refused (a value of the settings file and its line), kept here so that
// this library's SPRINST_GetErrorMsg tells it as the library's own would; nothing from a library
// that does not say.
void KeepRefusal(HMODULE library)
{
    using RefusalProc = const char* (*)(int* code);
    Es_SetSprinstRefusal(0, "", "");
    auto refusal = reinterpret_cast<RefusalProc>(GetProcAddress(library, "Es_SprinstRefusal"));
    int code = 0;
    const std::string_view told = refusal ? refusal(&code) : "";
    const size_t tab = told.find('\t');
    if (tab != std::string_view::npos) Es_SetSprinstRefusal(code, told.substr(0, tab), told.substr(tab + 1));
}

int Forward(const char* exportName, LPCSTR printerName, LPCSTR path)
{
    HMODULE library = Sprinst_LoadUiLibrary(printerName);
    if (!library) return kSprinstNoUiLibrary;
    int result = kSprinstNoUiLibrary;
    if (auto proc = reinterpret_cast<SprinstProc>(GetProcAddress(library, exportName))) {
        result = proc(printerName, path);
        KeepRefusal(library);
    }
    FreeLibrary(library);
    return result;
}

}  // namespace

void Sprinst_LoadErrorTexts(HMODULE self)
{
    WCHAR path[MAX_PATH] = {};
    if (!Drv_SiblingPath(self, u"QELMAR_D.XPD", path, MAX_PATH)) return;
    if (XpdFile* file = Xpd_Open(path, 0)) {
        Es_LoadSprinstErrorTexts(file);
        Xpd_Close(file);
    }
}

void Sprinst_FreeErrorTexts() { Es_FreeSprinstErrorTexts(); }

int SPRINST_DefaultSetting(LPCSTR printerName, LPCSTR path)
{
    return Forward("SPRINST_DefaultSetting", printerName, path);
}
int SPRINST_FixSetting(LPCSTR printerName, LPCSTR path) { return Forward("SPRINST_FixSetting", printerName, path); }
int SPRINST_PersonalInfoImport(LPCSTR printerName, LPCSTR path)
{
    return Forward("SPRINST_PersonalInfoImport", printerName, path);
}
int SPRINST_SettingExport(LPCSTR printerName, LPCSTR path)
{
    return Forward("SPRINST_SettingExport", printerName, path);
}
int SPRINST_SettingImport(LPCSTR printerName, LPCSTR path)
{
    return Forward("SPRINST_SettingImport", printerName, path);
}
int SetChildInfo() { return 0; }
