// Modules and resources: EngLoadModule maps a library for its resources, EngFindResource finds one
// by numeric type and id through the kernel's resource calls.
#include "engine/engine_objects.h"
#include "win/kernel32.h"

HANDLE EngLoadModule(LPWSTR pwsz) { return LoadLibraryExW(pwsz, nullptr, LOAD_LIBRARY_AS_DATAFILE); }

void EngFreeModule(HANDLE h)
{
    if (h) FreeLibrary(static_cast<HMODULE>(h));
}

PVOID EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize)
{
    if (pulSize) *pulSize = 0;
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Resource types and ids are 16-bit numbers.
    if (iName < 0 || iName > 0xFFFF || iType < 0 || iType > 0xFFFF) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto module = static_cast<HMODULE>(h);
    HRSRC resource =
        FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(iName)), MAKEINTRESOURCEW(static_cast<WORD>(iType)));
    if (!resource) return nullptr;
    if (pulSize) *pulSize = SizeofResource(module, resource);
    return LoadResource(module, resource);
}
