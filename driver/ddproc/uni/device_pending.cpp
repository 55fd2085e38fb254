// Exports of QELMAR_D whose device conversation is not built yet: the USB status job. Each
// answers failure (0 or null) with ERROR_NOT_SUPPORTED, so that callers treat the device as not
// answering. Each stub goes as its body is built.
#include "device_tables.h"
#include "snmp_layer.h"
#include "win/errors.h"

namespace {

void* NoList()
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
}

}  // namespace

DLLEXPORT void* DDProc_GetPrinterStatus_USB(HANDLE) { return NoList(); }
// The sheet's resident profile lists are not kept in the work area yet: every sheet has none.
const ProfileRef* Ddd_SheetResidentProfiles(const PageContext*, ResidentKind, int* count) { if (count) *count = 0; return nullptr; }
