// Library entry of QELMAR_R, the image and string resources.
#include "sibling.h"

DLLEXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) Drv_SetModuleInstance(instance);
    return TRUE;
}
