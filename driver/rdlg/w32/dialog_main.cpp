// Library entry of QELMAR_S, the dialog templates.
#include "sibling.h"

DLLEXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) Drv_SetModuleInstance(instance);
    return TRUE;
}
