// Exports of QELMAR_D whose device conversation is not built yet: the USB status job. Each
// answers failure (0 or null) with ERROR_NOT_SUPPORTED, so that callers treat the device as not
// answering. Each stub goes as its body is built.
#include "snmp_layer.h"
#include "win/errors.h"

namespace {

BOOL NotYet()
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}
void* NoList()
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
}

}  // namespace

DLLEXPORT void* DDProc_GetPrinterStatus_USB(HANDLE) { return NoList(); }
DLLEXPORT void DDProc_DeletePrinterStatus_USB(void*) {}
DLLEXPORT BOOL DDProc_IsSupportModel_USB(HANDLE, void*) { return NotYet(); }
DLLEXPORT BOOL DDProc_OptionRequest_USB(HANDLE, void*, int, void*) { return NotYet(); }
DLLEXPORT BOOL DDProc_InputTrayStatus_USB(HANDLE, void*, int, void*) { return NotYet(); }
