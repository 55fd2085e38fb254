// Library entry of QELMAR_W, the settings import and export entry.
#include "sibling.h"

DLLEXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) Drv_SetModuleInstance(instance);
    return TRUE;
}
