// Library entry of QELMAR_S, the dialog templates, and the table through which the platform's
// resource calls find them (compiled from dialogs.rc at build time).
#include "sibling.h"

#include "win/kernel32.h"

#include <iterator>

// The resource bytes (an embedded blob) and kModuleResources, a const table with internal linkage.
#include "resources.inc"

DLLEXPORT BOOL DllInitialize(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) Drv_SetModuleInstance(instance);
    return TRUE;
}

DLLEXPORT const MODULE_RESOURCE* ModuleResourceTable(ULONG* count)
{
    *count = static_cast<ULONG>(std::size(kModuleResources));
    return kModuleResources;
}
