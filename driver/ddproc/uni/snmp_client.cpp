// The built-in client's session: open, request and close. The socket layer of the platform is
// not part of this build yet, so a session cannot be opened and every query reports failure.
#include "snmp_layer.h"
#include "win/errors.h"

SnmpSessionHandle Dev_SnmpOpen(LPCSTR, LPCSTR, int, int)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
}

int Dev_SnmpRequest(SnmpSessionHandle, BYTE, SnmpVarBindList*, LONG*, LONG*)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

BOOL Dev_SnmpClose(SnmpSessionHandle) { return TRUE; }
