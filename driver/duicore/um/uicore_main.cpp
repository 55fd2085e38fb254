// Library entry of QELMAR_C, the printer interface entry the spooler loads.
#include "sibling.h"

DLLEXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) Drv_SetModuleInstance(instance);
    return TRUE;
}
