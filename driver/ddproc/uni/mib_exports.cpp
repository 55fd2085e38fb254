// The MIB exports that ask the device nothing: the model check, the free functions and the
// read-only object texts.
#include "snmp_layer.h"
#include "win/errors.h"
#include "first_use.h"

DLLEXPORT BOOL MIB_IsModelOK(const void* anything)
{
    Ddd_EnsureDialogTables();
    if (!Dev_IsSnmpReady()) return FALSE;
    if (!anything) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

// One body serves both lists: each is a single local allocation.
namespace {
void FreeList(void* list)
{
    if (list) LocalFree(list);
}
}  // namespace
DLLEXPORT void MIB_FreeOverlayInfo(void* list) { FreeList(list); }
DLLEXPORT void MIB_FreeProfileInfo(void* list) { FreeList(list); }

DLLEXPORT const char* MIB_MrkSupReqInfo() { return ".1.3.6.1.2.1.43.11.1.1.8"; }
DLLEXPORT const char* MIB_OvlReqInfo() { return ".1.3.6.1.4.1.52906.1.1.1.1.6.12.1.1.3.1"; }
DLLEXPORT const char* MIB_CMProfReqInfo() { return ".1.3.6.1.4.1.52906.1.1.1.1.6.13.1.1.3.1"; }
