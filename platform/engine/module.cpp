// Modules and resources: EngLoadModule maps a library for its resources, EngFindResource finds one
// by numeric type and id in the table the library exports as "ModuleResourceTable".
#include "engine/engine_objects.h"
#include "win/kernel32.h"

HANDLE EngLoadModule(LPWSTR pwsz)
{
    return LoadLibraryExW(pwsz, nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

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
    auto tableOf = GetProcAddressAs<MODULE_RESOURCE_TABLE_PROC>(static_cast<HMODULE>(h), MODULE_RESOURCE_TABLE_EXPORT);
    if (!tableOf) return nullptr;
    ULONG count = 0;
    const MODULE_RESOURCE* table = tableOf(&count);
    for (ULONG i = 0; table && i < count; ++i) {
        const MODULE_RESOURCE& entry = table[i];
        if (entry.type == static_cast<ULONG>(iType) && entry.id == static_cast<ULONG>(iName)) {
            if (pulSize) *pulSize = entry.size;
            return const_cast<void*>(entry.data);
        }
    }
    return nullptr;
}
