// Library entry of QELMAR_X, the rendering core: the model data is loaded at process attach and
// the library refuses to load when QELMAR_D.XPD cannot be read; detach gives back the library's
// own reference.
#include "core/render_pdev.h"
#include "sibling.h"

DLLEXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        Drv_SetModuleInstance(instance);
        return Rnd_AcquireModelData();
    }
    if (reason == DLL_PROCESS_DETACH) Rnd_ReleaseModelData();
    return TRUE;
}
