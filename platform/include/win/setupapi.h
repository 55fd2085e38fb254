// Device installation services: the devices the machine registry lists under
// "SYSTEM\CurrentControlSet\Enum\<enumerator>\<device>\<instance>", each with its registry
// properties (values of that key) and its device key ("Device Parameters" below it).
#pragma once

#include "win/advapi32.h"

using HDEVINFO = void*;
constexpr DWORD DIGCF_DEFAULT = 0x00000001;
constexpr DWORD DIGCF_PRESENT = 0x00000002;
constexpr DWORD DIGCF_ALLCLASSES = 0x00000004;
constexpr DWORD DIGCF_PROFILE = 0x00000008;
constexpr DWORD DIGCF_DEVICEINTERFACE = 0x00000010;
constexpr DWORD SPDRP_DEVICEDESC = 0x00000000;
constexpr DWORD SPDRP_HARDWAREID = 0x00000001;
constexpr DWORD SPDRP_COMPATIBLEIDS = 0x00000002;
constexpr DWORD SPDRP_SERVICE = 0x00000004;
constexpr DWORD SPDRP_CLASS = 0x00000007;
constexpr DWORD SPDRP_CLASSGUID = 0x00000008;
constexpr DWORD SPDRP_DRIVER = 0x00000009;
constexpr DWORD SPDRP_MFG = 0x0000000B;
constexpr DWORD SPDRP_FRIENDLYNAME = 0x0000000C;
constexpr DWORD SPDRP_LOCATION_INFORMATION = 0x0000000D;
constexpr DWORD SPDRP_ENUMERATOR_NAME = 0x00000016;
constexpr DWORD DICS_FLAG_GLOBAL = 0x00000001;
constexpr DWORD DIREG_DEV = 0x00000001;
constexpr DWORD ERROR_INVALID_REG_PROPERTY = 0x209;
constexpr DWORD ERROR_INVALID_USER_BUFFER = 1784;
constexpr DWORD ERROR_NO_SUCH_DEVINST = 0xE000020B;
constexpr DWORD ERROR_INVALID_CLASS = 0xE0000209;

struct SP_DEVINFO_DATA {
    DWORD cbSize;  // sizeof(SP_DEVINFO_DATA)
    GUID ClassGuid;
    DWORD DevInst;
    ULONG_PTR Reserved;
};
static_assert(sizeof(SP_DEVINFO_DATA) == ABI_64_32(32, 28));

// The devices of one setup class (`classGuid`), or of all classes with DIGCF_ALLCLASSES, of one
// enumerator when `enumerator` names one; INVALID_HANDLE_VALUE on failure. None by default: the
// sandbox's registry lists no devices until a test adds one.
WINBASEAPI HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, LPCWSTR enumerator, HWND parent, DWORD flags);
// Device `index` of the list; FALSE with ERROR_NO_MORE_ITEMS past the last.
WINBASEAPI BOOL SetupDiEnumDeviceInfo(HDEVINFO list, DWORD index, SP_DEVINFO_DATA* device);
// A registry property of a device with its type; the size needed in `required` (also when the
// buffer is too small: ERROR_INSUFFICIENT_BUFFER). A property the device lacks: ERROR_INVALID_DATA.
WINBASEAPI BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO list, SP_DEVINFO_DATA* device, DWORD property, PDWORD type,
                                                  PBYTE buffer, DWORD size, PDWORD required);
// The device's own key ("Device Parameters"), opened with `access`; INVALID_HANDLE_VALUE when it
// has none.
WINBASEAPI HKEY SetupDiOpenDevRegKey(HDEVINFO list, SP_DEVINFO_DATA* device, DWORD scope, DWORD profile, DWORD keyType,
                                     REGSAM access);
WINBASEAPI BOOL SetupDiDestroyDeviceInfoList(HDEVINFO list);
