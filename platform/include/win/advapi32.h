// The registry and security services of the platform layer: keys and values kept in the sandbox
// (one file per hive), users with security identifiers, process and thread tokens.
#pragma once

#include "win/errors.h"
#include "win/kernel32.h"
#include "win/types.h"

constexpr DWORD ERROR_NONE_MAPPED = 1332;
constexpr DWORD ERROR_UNSUPPORTED_TYPE = 1630;
constexpr DWORD ERROR_NOACCESS = 998;

// ---- Registry ----
// Predefined keys carry the same values as on the platform the driver was written for.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(0x80000000u))))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(0x80000001u))))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(0x80000002u))))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(0x80000003u))))

using REGSAM = DWORD;
using LSTATUS = LONG;

constexpr DWORD DELETE = 0x00010000;
constexpr DWORD READ_CONTROL = 0x00020000;
constexpr DWORD WRITE_DAC = 0x00040000;
constexpr DWORD WRITE_OWNER = 0x00080000;
constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD STANDARD_RIGHTS_REQUIRED = 0x000F0000;
constexpr DWORD STANDARD_RIGHTS_READ = READ_CONTROL;
constexpr DWORD STANDARD_RIGHTS_WRITE = READ_CONTROL;
constexpr DWORD STANDARD_RIGHTS_EXECUTE = READ_CONTROL;
constexpr DWORD MAXIMUM_ALLOWED = 0x02000000;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0000;
constexpr DWORD REG_OPTION_VOLATILE = 0x0001;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Type filters and flags of RegGetValueW.
constexpr DWORD RRF_RT_REG_NONE = 0x00000001;
constexpr DWORD RRF_RT_REG_SZ = 0x00000002;
constexpr DWORD RRF_RT_REG_EXPAND_SZ = 0x00000004;
constexpr DWORD RRF_RT_REG_BINARY = 0x00000008;
constexpr DWORD RRF_RT_REG_DWORD = 0x00000010;
constexpr DWORD RRF_RT_REG_MULTI_SZ = 0x00000020;
constexpr DWORD RRF_RT_REG_QWORD = 0x00000040;
constexpr DWORD RRF_RT_DWORD = RRF_RT_REG_BINARY | RRF_RT_REG_DWORD;
constexpr DWORD RRF_RT_QWORD = RRF_RT_REG_BINARY | RRF_RT_REG_QWORD;
constexpr DWORD RRF_RT_ANY = 0x0000FFFF;
constexpr DWORD RRF_NOEXPAND = 0x10000000;
constexpr DWORD RRF_ZEROONFAILURE = 0x20000000;

WINBASEAPI LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
WINBASEAPI LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
WINBASEAPI LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
WINBASEAPI LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                   REGSAM desired, const SECURITY_ATTRIBUTES* security, PHKEY result,
                                   LPDWORD disposition);
WINBASEAPI LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                                   REGSAM desired, const SECURITY_ATTRIBUTES* security, PHKEY result,
                                   LPDWORD disposition);
// Open or create a key inside a kernel transaction (ktmw32.h): what is read and changed through it
// belongs to that transaction, and the key works only while the transaction is active on the
// calling thread (ERROR_TRANSACTION_NOT_ACTIVE after it ended). The extended parameter is not used.
WINBASEAPI LSTATUS RegOpenKeyTransactedW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result,
                                         HANDLE transaction, PVOID extendedParameter);
WINBASEAPI LSTATUS RegCreateKeyTransactedW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                           REGSAM desired, const SECURITY_ATTRIBUTES* security, PHKEY result,
                                           LPDWORD disposition, HANDLE transaction, PVOID extendedParameter);
WINBASEAPI LSTATUS RegCloseKey(HKEY key);
WINBASEAPI LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                    LPDWORD dataSize);
WINBASEAPI LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                    LPDWORD dataSize);
WINBASEAPI LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                  DWORD dataSize);
WINBASEAPI LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                  DWORD dataSize);
WINBASEAPI LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);
WINBASEAPI LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);
WINBASEAPI LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
WINBASEAPI LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved,
                                 LPWSTR keyClass, LPDWORD classLength, FILETIME* lastWriteTime);
WINBASEAPI LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                                 LPDWORD type, LPBYTE data, LPDWORD dataSize);
WINBASEAPI LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                                    LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                                    LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                                    FILETIME* lastWriteTime);
// Reads a value of `key` or of its `subKey`, checked against the RRF_RT_* types in `flags`; texts
// come back terminated. REG_EXPAND_SZ texts are returned as stored (nothing is expanded).
WINBASEAPI LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, LPDWORD type, PVOID data,
                                LPDWORD dataSize);

// ---- Security identifiers and tokens ----
using PSID = void*;

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
// Binary form of an identifier: revision 1, the count of sub-authorities, the 48-bit authority
// (big-endian) and the 32-bit sub-authorities; 8 + 4 * count bytes.
struct SID {
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    DWORD SubAuthority[1];
};
constexpr BYTE SID_REVISION = 1;
constexpr BYTE SID_MAX_SUB_AUTHORITIES = 15;
constexpr DWORD SECURITY_MAX_SID_SIZE = 8 + 4 * SID_MAX_SUB_AUTHORITIES;

struct SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
};
struct TOKEN_USER {
    SID_AND_ATTRIBUTES User;
};
static_assert(sizeof(SID_AND_ATTRIBUTES) == ABI_64_32(16, 8) && sizeof(TOKEN_USER) == ABI_64_32(16, 8));
PIN_FIELD(SID_AND_ATTRIBUTES, Attributes, ABI_64_32(8, 4), 4);

enum TOKEN_INFORMATION_CLASS : DWORD {
    TokenUser = 1,
    TokenGroups = 2,
    TokenPrivileges = 3,
    TokenOwner = 4,
};

constexpr DWORD TOKEN_ASSIGN_PRIMARY = 0x0001;
constexpr DWORD TOKEN_DUPLICATE = 0x0002;
constexpr DWORD TOKEN_IMPERSONATE = 0x0004;
constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD TOKEN_QUERY_SOURCE = 0x0010;
constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
constexpr DWORD TOKEN_READ = STANDARD_RIGHTS_READ | TOKEN_QUERY;
constexpr DWORD TOKEN_ALL_ACCESS = 0xF01FF;

WINBASEAPI BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token);
// Fails with ERROR_NO_TOKEN when the thread is not impersonating anyone.
WINBASEAPI BOOL OpenThreadToken(HANDLE thread, DWORD desiredAccess, BOOL openAsSelf, HANDLE* token);
WINBASEAPI BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS informationClass, LPVOID information,
                                    DWORD informationLength, LPDWORD returnLength);
// The calling thread acts as the token's user until RevertToSelf.
WINBASEAPI BOOL ImpersonateLoggedOnUser(HANDLE token);
WINBASEAPI BOOL RevertToSelf();

// The text ("S-1-5-21-...") is allocated with LocalAlloc; the caller frees it with LocalFree.
WINBASEAPI BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* stringSid);
// The binary identifier is allocated with LocalAlloc; the caller frees it with LocalFree.
WINBASEAPI BOOL ConvertStringSidToSidW(LPCWSTR stringSid, PSID* sid);
WINBASEAPI DWORD GetLengthSid(PSID sid);

// Security descriptors. The platform's file system knows one kind of access control: a folder or
// file for its owner alone. A descriptor text is taken when its access list ("D:") grants rights
// only to the owner ("OW" or "CO" trustees), e.g. "D:P(A;OICI;FA;;;OW)"; any other text fails with
// ERROR_INVALID_PARAMETER. The descriptor is allocated with LocalAlloc; the caller frees it with
// LocalFree. CreateDirectoryW honours it with a folder of mode 0700.
using PSECURITY_DESCRIPTOR = void*;
constexpr DWORD SDDL_REVISION_1 = 1;
WINBASEAPI BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                                     PSECURITY_DESCRIPTOR* descriptor, PULONG size);
WINBASEAPI BOOL IsValidSid(PSID sid);
WINBASEAPI BOOL EqualSid(PSID sid1, PSID sid2);
