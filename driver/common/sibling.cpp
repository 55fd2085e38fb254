// Sibling paths and loading from the library's own directory or the system directory.
#include "sibling.h"

#include <string>

#include "win/wstr.h"

namespace {
HMODULE moduleInstance = nullptr;
}

HMODULE Drv_ModuleInstance() { return moduleInstance; }
void Drv_SetModuleInstance(HMODULE instance) { moduleInstance = instance; }

BOOL Drv_SiblingPath(HMODULE self, LPCWSTR fileName, LPWSTR out, DWORD capacity)
{
    if (!out || capacity == 0) return FALSE;
    out[0] = 0;
    WCHAR own[MAX_PATH];
    DWORD length = GetModuleFileNameW(self, own, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return FALSE;
    std::u16string_view path(own, length);
    size_t slash = path.find_last_of(u'\\');
    if (slash == std::u16string_view::npos) return FALSE;
    std::u16string_view name = wstr::View(fileName);
    size_t total = slash + 1 + name.size();
    if (name.empty() || total >= capacity) return FALSE;
    std::u16string result(path.substr(0, slash + 1));
    result += name;
    wstr::Copy(out, capacity, result);
    return TRUE;
}

HMODULE Drv_LoadSibling(HMODULE self, LPCWSTR fileName)
{
    WCHAR path[MAX_PATH];
    if (!Drv_SiblingPath(self, fileName, path, MAX_PATH)) return nullptr;
    return IsolationAwareLoadLibraryW(path);
}

HMODULE Drv_LoadSystemLibrary(LPCWSTR fileName)
{
    WCHAR folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::u16string path = std::u16string(folder, length) + u"\\" + fileName;
    return LoadLibraryW(path.c_str());
}
