// Version resources of executable files. Host executables carry none; a test gives a file one
// with platform::SetFileVersionResource (platform_control.h).
#pragma once

#include "win/errors.h"
#include "win/types.h"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// Bytes a copy of the file's version resource needs; 0 (ERROR_RESOURCE_TYPE_NOT_FOUND, or the
// file's error) when it has none.
WINBASEAPI DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
WINBASEAPI BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, LPVOID data);
// Only the root block "\" (the VS_FIXEDFILEINFO) is offered.
WINBASEAPI BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);
