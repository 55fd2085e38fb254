// Library entry of QELMAR_G, the graphics driver entry the graphics engine loads: the instance
// kept at attach, DrvEnableDriver, DrvQueryDriverInfo, DrvDisableDriver and the two stub exports.
// The forwarding table and the binding of the rendering core are in dexp_forward.cpp.
#include "dexp_forward.h"
#include "sibling.h"

DLLEXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) Drv_SetModuleInstance(instance);
    return TRUE;
}

// The engine's first call. An engine older than the DDI version this driver was written for, or a
// DRVENABLEDATA record smaller than ours, is refused with ERROR_BAD_DRIVER_LEVEL before anything
// is touched. Otherwise the engine always gets the full forwarding table; whether the rendering
// core could be bound shows only in what the forwarders answer.
DLLEXPORT BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded)
{
    if (iEngineVersion < kDexpDriverVersion || cj < sizeof(DRVENABLEDATA)) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return FALSE;
    }
    pded->iDriverVersion = kDexpDriverVersion;
    pded->c = kDexpForwardCount;
    pded->pdrvfn = Dexp_ForwardTable;
    Dexp_LoadRenderingCore();
    return TRUE;
}

// Answers only DRVQUERY_USERMODE: the driver runs in user mode (the DWORD 1). The needed size (4)
// is written for that mode whatever the buffer.
DLLEXPORT BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded)
{
    if (dwMode != DRVQUERY_USERMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcbNeeded = sizeof(DWORD);
    if (!pBuffer || cbBuf < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *static_cast<DWORD*>(pBuffer) = 1;
    return TRUE;
}

// Nothing to release: the rendering core stays loaded for the life of the process.
DLLEXPORT void DrvDisableDriver() {}

namespace {
// The body behind two exports that no library of the driver calls; it takes nothing and answers 0.
INT_PTR Dexp_ChildStub() { return 0; }
}  // namespace

DLLEXPORT INT_PTR GetFunctionTable() { return Dexp_ChildStub(); }
DLLEXPORT INT_PTR SetChildInfo() { return Dexp_ChildStub(); }
