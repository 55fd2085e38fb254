// Library entry of QELMAR_W, the settings import and export entry: the result-code texts are
// read from the description data beside the library when it is loaded and freed when it is
// unloaded.
#include "sibling.h"
#include "sprinst_forward.h"

DLLEXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        Drv_SetModuleInstance(instance);
        Sprinst_LoadErrorTexts(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        Sprinst_FreeErrorTexts();
    }
    return TRUE;
}
