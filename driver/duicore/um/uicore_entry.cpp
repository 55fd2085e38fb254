// Library entry of QELMAR_C, the printer interface entry the spooler, the property-sheet library
// and printing applications load.
#include "uicore.h"

DLLEXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) Udc_ProcessAttach(instance);
    if (reason == DLL_PROCESS_DETACH) Udc_ProcessDetach();
    return TRUE;  // also without the description data: every user of it gives up its step
}
