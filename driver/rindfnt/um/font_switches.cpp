// The enable list of device-font families: items {face name, enabled} of the entry
// "XLUserDeviceFont" of QELMAR_D.XPD, which is opened beside the library by its ANSI path.
#include "font_library.h"

#include "sibling.h"
#include "win/kernel32.h"
#include "xpd.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr char kDataFileName[] = "QELMAR_D.XPD";
constexpr char kSwitchEntry[] = "XLUserDeviceFont";
constexpr DWORD kModulePathBytes = 260;

// The list held between InitXLFontData and TermXLFontData (nullptr: none; an empty list is held).
std::vector<XlFontSwitch>* switches = nullptr;

// ANSI path of QELMAR_D.XPD in the library's directory; empty when it does not fit.
std::string DataFilePath()
{
    char path[kModulePathBytes] = {};
    const DWORD length = GetModuleFileNameA(Drv_ModuleInstance(), path, kModulePathBytes);
    if (length == 0 || length >= kModulePathBytes) return {};
    char* slash = std::strrchr(path, '\\');
    if (!slash) return {};
    slash[1] = 0;
    if (std::strlen(path) + sizeof kDataFileName > kModulePathBytes) return {};
    return std::string(path) + kDataFileName;
}

}  // namespace

BOOL Res_LoadFontSwitches()
{
    if (switches) return TRUE;
    const std::string path = DataFilePath();
    XpdFile* file = path.empty() ? nullptr : Xpd_OpenA(path.c_str(), 0);
    if (!file) return FALSE;
    auto* list = new (std::nothrow) std::vector<XlFontSwitch>();
    XpdEntry entry = {};
    BOOL ok = list != nullptr;
    if (ok && Xpd_OpenEntry(file, kSwitchEntry, &entry)) {
        // Xpd_OpenEntry has checked that the item offset array fits the file, which bounds the count.
        try {
            list->reserve(entry.items.count);
            for (DWORD i = 0; i < entry.items.count; ++i) {
                DWORD offset = 0;
                XlFontSwitch item = {};
                if (Xpd_ItemOffset(file, &entry, i, &offset)) Xpd_ReadBytes(file, offset, sizeof item, &item);
                item.faceName[sizeof item.faceName - 1] = 0;
                list->push_back(item);
            }
        } catch (const std::bad_alloc&) {
            ok = FALSE;
        }
    }
    Xpd_Close(file);
    if (!ok) {
        delete list;
        return FALSE;
    }
    switches = list;
    return TRUE;
}

void Res_FreeFontSwitches()
{
    delete switches;
    switches = nullptr;
}

BOOL Res_IsFontEnabled(BOOL nameIsAnsi, const void* name)
{
    if (!switches) return TRUE;
    char buffer[32] = {};
    if (nameIsAnsi) {
        std::strncpy(buffer, static_cast<const char*>(name), sizeof buffer - 1);
    } else {
        // Names of the font table are 64 bytes without a terminator when they fill them.
        WCHAR wide[33] = {};
        std::memcpy(wide, name, 64);
        WideCharToMultiByte(CP_ACP, 0, wide, -1, buffer, sizeof buffer, nullptr, nullptr);
        buffer[sizeof buffer - 1] = 0;
    }
    for (const XlFontSwitch& item : *switches)
        if (lstrcmpiA(buffer, item.faceName) == 0) return item.enabled != 0;
    return TRUE;
}
