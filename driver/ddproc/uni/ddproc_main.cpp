// Library entry of QELMAR_D, the device-dependent procedures, and the table through which the
// platform's resource calls find its bitmaps (compiled from device.rc at build time).
#include "device_shell.h"
#include "sibling.h"

#include "win/kernel32.h"

#include <iterator>

// The resource bytes (an embedded blob) and kModuleResources, a const table with internal linkage.
#include "resources.inc"

// Every reason answers TRUE: a missing template library or description data only disables the
// features that need them.
DLLEXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) Dev_ProcessAttach(instance);
    else if (reason == DLL_PROCESS_DETACH) Dev_ProcessDetach();
    return TRUE;
}

DLLEXPORT const MODULE_RESOURCE* ModuleResourceTable(ULONG* count)
{
    Ddd_EnsureDialogTables();
    *count = static_cast<ULONG>(std::size(kModuleResources));
    return kModuleResources;
}
