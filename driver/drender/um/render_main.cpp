// Library entry of QELMAR_X, the rendering core.
#include "sibling.h"

DLLEXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) Drv_SetModuleInstance(instance);
    return TRUE;
}
