// The kernel services of the platform layer: last error, modules, memory, synchronisation and the
// UTF-16 string functions. One list of what the stand-in for the kernel library offers.
#pragma once

#include "win/errors.h"
#include "win/types.h"

// ---- Last error (per thread) ----
WINBASEAPI DWORD GetLastError();
WINBASEAPI void SetLastError(DWORD error);

// ---- Modules ----
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;
constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;

// Entry function every library of the driver exports; the loader calls it after loading the
// library (DLL_PROCESS_ATTACH, a FALSE answer refuses the load) and before unloading it.
using DllEntryProc = BOOL (*)(HINSTANCE instance, DWORD reason, LPVOID reserved);

WINBASEAPI HMODULE LoadLibraryW(LPCWSTR fileName);
WINBASEAPI HMODULE LoadLibraryA(LPCSTR fileName);
WINBASEAPI HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
WINBASEAPI BOOL FreeLibrary(HMODULE module);
WINBASEAPI FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
WINBASEAPI HMODULE GetModuleHandleW(LPCWSTR moduleName);
WINBASEAPI HMODULE GetModuleHandleA(LPCSTR moduleName);
WINBASEAPI DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
WINBASEAPI DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
WINBASEAPI UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
WINBASEAPI UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);

// Fetches a function of a loaded module by its exported name, typed; nullptr when missing.
template <typename Fn>
Fn GetProcAddressAs(HMODULE module, LPCSTR procName)
{
    return reinterpret_cast<Fn>(GetProcAddress(module, procName));
}

// ---- Activation contexts ----
// Side-by-side contexts carry no meaning on this platform; the calls keep their contract (a
// context can be created, activated and released, and a load inside it is an ordinary load).
struct ACTCTXW {
    ULONG cbSize;
    DWORD dwFlags;
    LPCWSTR lpSource;
    USHORT wProcessorArchitecture;
    WORD wLangId;
    LPCWSTR lpAssemblyDirectory;
    LPCWSTR lpResourceName;
    LPCWSTR lpApplicationName;
    HMODULE hModule;
};
constexpr DWORD ACTCTX_FLAG_RESOURCE_NAME_VALID = 0x008;
constexpr DWORD ACTCTX_FLAG_HMODULE_VALID = 0x080;
WINBASEAPI HANDLE CreateActCtxW(const ACTCTXW* context);
WINBASEAPI void ReleaseActCtx(HANDLE context);
WINBASEAPI BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie);
WINBASEAPI BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie);
// The wrapper around library loading that activates the calling module's context for the load.
WINBASEAPI HMODULE IsolationAwareLoadLibraryW(LPCWSTR fileName);
WINBASEAPI HMODULE IsolationAwareLoadLibraryA(LPCSTR fileName);

// ---- Memory ----
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
constexpr DWORD HEAP_NO_SERIALIZE = 0x00000001;
constexpr DWORD HEAP_GENERATE_EXCEPTIONS = 0x00000004;
constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

WINBASEAPI HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
WINBASEAPI HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
WINBASEAPI HGLOBAL GlobalFree(HGLOBAL memory);
WINBASEAPI LPVOID GlobalLock(HGLOBAL memory);
WINBASEAPI BOOL GlobalUnlock(HGLOBAL memory);
WINBASEAPI SIZE_T GlobalSize(HGLOBAL memory);
WINBASEAPI HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
WINBASEAPI HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags);
WINBASEAPI HLOCAL LocalFree(HLOCAL memory);
WINBASEAPI LPVOID LocalLock(HLOCAL memory);
WINBASEAPI BOOL LocalUnlock(HLOCAL memory);
WINBASEAPI SIZE_T LocalSize(HLOCAL memory);
WINBASEAPI HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
WINBASEAPI BOOL HeapDestroy(HANDLE heap);
WINBASEAPI HANDLE GetProcessHeap();
WINBASEAPI LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
WINBASEAPI LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID memory, SIZE_T bytes);
WINBASEAPI BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID memory);
WINBASEAPI SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID memory);

// ---- Synchronisation ----
// Same size as the platform it stands in for (40 bytes in a 64-bit process, 24 in a 32-bit one);
// the lock itself lives behind the first field.
struct CRITICAL_SECTION {
    void* lock;
    LONG reserved[sizeof(void*) == 8 ? 8 : 5];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
static_assert(sizeof(CRITICAL_SECTION) == ABI_64_32(40, 24));

WINBASEAPI void InitializeCriticalSection(LPCRITICAL_SECTION section);
WINBASEAPI BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
WINBASEAPI void DeleteCriticalSection(LPCRITICAL_SECTION section);
WINBASEAPI void EnterCriticalSection(LPCRITICAL_SECTION section);
WINBASEAPI void LeaveCriticalSection(LPCRITICAL_SECTION section);
WINBASEAPI LONG InterlockedIncrement(LONG volatile* value);
WINBASEAPI LONG InterlockedDecrement(LONG volatile* value);
WINBASEAPI LONG InterlockedExchange(LONG volatile* target, LONG value);
WINBASEAPI DWORD GetCurrentThreadId();
WINBASEAPI DWORD GetCurrentProcessId();
WINBASEAPI HANDLE GetCurrentProcess();
WINBASEAPI HANDLE GetCurrentThread();
WINBASEAPI void Sleep(DWORD milliseconds);
WINBASEAPI BOOL CloseHandle(HANDLE object);

// ---- UTF-16 strings ----
WINBASEAPI int lstrlenW(LPCWSTR text);
WINBASEAPI int lstrlenA(LPCSTR text);
WINBASEAPI LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int maxChars);
WINBASEAPI LPSTR lstrcpynA(LPSTR destination, LPCSTR source, int maxChars);
WINBASEAPI int lstrcmpW(LPCWSTR a, LPCWSTR b);
WINBASEAPI int lstrcmpiW(LPCWSTR a, LPCWSTR b);
WINBASEAPI int lstrcmpA(LPCSTR a, LPCSTR b);
WINBASEAPI int lstrcmpiA(LPCSTR a, LPCSTR b);

// ---- Error codes of the file, code page and identity functions ----
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

using LCID = DWORD;
using LANGID = WORD;
using LCTYPE = DWORD;

// ---- Code pages ----
constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_SYMBOL = 42;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_COMPOSITE = 0x00000002;
constexpr DWORD MB_USEGLYPHCHARS = 0x00000004;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_DISCARDNS = 0x00000010;
constexpr DWORD WC_SEPCHARS = 0x00000020;
constexpr DWORD WC_DEFAULTCHAR = 0x00000040;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD WC_COMPOSITECHECK = 0x00000200;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

// Lengths of -1 take the input up to and including its NUL. An output size of 0 asks for the
// size needed. Results count units written (or needed); 0 means failure (see GetLastError).
WINBASEAPI int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wideChar,
                                   int wideCharLength);
WINBASEAPI int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int wideCharLength, LPSTR multiByte,
                                   int multiByteLength, LPCSTR defaultChar, BOOL* usedDefaultChar);
WINBASEAPI UINT GetACP();
WINBASEAPI UINT GetOEMCP();
WINBASEAPI BOOL IsDBCSLeadByte(BYTE testChar);
WINBASEAPI BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

// ---- Files ----
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;
static_assert(sizeof(LARGE_INTEGER) == 8);

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD GENERIC_EXECUTE = 0x20000000;
constexpr DWORD GENERIC_ALL = 0x10000000;
constexpr DWORD FILE_READ_DATA = 0x0001;
constexpr DWORD FILE_WRITE_DATA = 0x0002;
constexpr DWORD FILE_APPEND_DATA = 0x0004;

constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;
constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x00000004;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

// Share modes are accepted and not enforced; overlapped I/O is not offered (an OVERLAPPED
// argument is refused with ERROR_INVALID_PARAMETER).
WINBASEAPI HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                              DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
WINBASEAPI HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                              DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
WINBASEAPI BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
WINBASEAPI BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                          LPOVERLAPPED overlapped);
WINBASEAPI DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod);
WINBASEAPI BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distanceToMove, PLARGE_INTEGER newFilePointer,
                                 DWORD moveMethod);
WINBASEAPI DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
WINBASEAPI BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize);
WINBASEAPI BOOL FlushFileBuffers(HANDLE file);
WINBASEAPI BOOL SetEndOfFile(HANDLE file);
WINBASEAPI BOOL DeleteFileW(LPCWSTR fileName);
// Fails with ERROR_ALREADY_EXISTS when the name exists. Security descriptors are not modelled:
// any descriptor given is taken as granting access to the creator only (host mode 0700).
WINBASEAPI BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES security);
WINBASEAPI BOOL RemoveDirectoryW(LPCWSTR pathName);
WINBASEAPI DWORD GetFileAttributesW(LPCWSTR fileName);
WINBASEAPI BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
WINBASEAPI BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
static_assert(sizeof(WIN32_FIND_DATAW) == 592);
PIN_FIELD(WIN32_FIND_DATAW, ftCreationTime, 4, 8);
PIN_FIELD(WIN32_FIND_DATAW, ftLastWriteTime, 20, 8);
PIN_FIELD(WIN32_FIND_DATAW, nFileSizeHigh, 28, 4);
PIN_FIELD(WIN32_FIND_DATAW, nFileSizeLow, 32, 4);
PIN_FIELD(WIN32_FIND_DATAW, cFileName, 44, 520);
PIN_FIELD(WIN32_FIND_DATAW, cAlternateFileName, 564, 28);

// Patterns use * and ? in the last component only. Entries come in name order; "." and ".."
// are listed for folders below a drive's root, as Windows lists them.
WINBASEAPI HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);
WINBASEAPI BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData);
WINBASEAPI BOOL FindClose(HANDLE findFile);

// ---- Processes and debug output ----
// No Windows program runs on this platform: CreateProcessW records the start (see
// platform::TakeProcessStarts) and answers as a started process with no handles to close.
// OutputDebugStringW keeps the text for the host (platform::TakeDebugOutput).
struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
};
struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
WINBASEAPI BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                               LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                               LPVOID environment, LPCWSTR currentDirectory, STARTUPINFOW* startupInfo,
                               PROCESS_INFORMATION* processInformation);
WINBASEAPI void OutputDebugStringW(LPCWSTR text);

// ---- Profile files ----
// A file name without a folder is one in the Windows folder; a null one is "win.ini". Sections and
// keys are found ignoring case. A null section lists the section names, a null key the section's
// key names (each ended by a null, the list by one more; cut to the buffer, answering size - 2).
// A value cut to the buffer answers size - 1. Writing a null value removes the key, a null key
// the section.
WINBASEAPI DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                                          LPCWSTR fileName);
WINBASEAPI DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                                          LPCSTR fileName);
WINBASEAPI UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
WINBASEAPI UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
WINBASEAPI DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName);
WINBASEAPI BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
WINBASEAPI BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// ---- Temporary files ----
WINBASEAPI DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);
WINBASEAPI DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);
// `tempFileName` must hold MAX_PATH units. With `unique` 0 a free number is found and the
// (empty) file created; otherwise the name is only formed from the low 16 bits of `unique`.
WINBASEAPI UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName);
WINBASEAPI UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName);

// ---- Time ----
struct TIME_ZONE_INFORMATION {
    LONG Bias;
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172);
PIN_FIELD(TIME_ZONE_INFORMATION, StandardDate, 68, 16);
PIN_FIELD(TIME_ZONE_INFORMATION, StandardBias, 84, 4);
PIN_FIELD(TIME_ZONE_INFORMATION, DaylightBias, 168, 4);

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

WINBASEAPI void GetSystemTime(SYSTEMTIME* systemTime);
WINBASEAPI void GetLocalTime(SYSTEMTIME* systemTime);
WINBASEAPI void GetSystemTimeAsFileTime(FILETIME* fileTime);
WINBASEAPI BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
WINBASEAPI BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
WINBASEAPI BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
WINBASEAPI DWORD GetTickCount();
WINBASEAPI ULONGLONG GetTickCount64();
WINBASEAPI DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION timeZoneInformation);

// ---- Locale ----
constexpr LCID LOCALE_NEUTRAL = 0x0000;
constexpr LCID LOCALE_INVARIANT = 0x007F;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr LCTYPE LOCALE_ICOUNTRY = 0x00000005;
constexpr LCTYPE LOCALE_IDEFAULTCOUNTRY = 0x0000000A;
constexpr LCTYPE LOCALE_IMEASURE = 0x0000000D;
constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x00001001;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x00001004;
constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x00000059;
constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x0000005A;
constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;
constexpr LCTYPE LOCALE_USE_CP_ACP = 0x40000000;
constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;

inline LANGID LANGIDFROMLCID(LCID locale) { return static_cast<LANGID>(locale & 0xFFFF); }

WINBASEAPI LCID GetUserDefaultLCID();
WINBASEAPI LCID GetSystemDefaultLCID();
WINBASEAPI LANGID GetUserDefaultLangID();
WINBASEAPI LANGID GetSystemDefaultLangID();
WINBASEAPI LANGID GetUserDefaultUILanguage();
WINBASEAPI LANGID GetSystemDefaultUILanguage();
WINBASEAPI LCID GetThreadLocale();
// `dataLength` counts units (bytes for the A form); 0 asks for the size needed, with its NUL.
// LOCALE_RETURN_NUMBER with a numeric field writes a DWORD (2 units) instead of text.
WINBASEAPI int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int dataLength);
WINBASEAPI int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int dataLength);

// ---- User, computer and system version ----
constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
constexpr DWORD UNLEN = 256;

// `size` is the buffer's size in units. User name: on success the length with its NUL; when the
// buffer is too small ERROR_INSUFFICIENT_BUFFER and the size needed. Computer name: on success the
// length without its NUL; when too small ERROR_BUFFER_OVERFLOW and the size needed with the NUL.
WINBASEAPI BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
WINBASEAPI BOOL GetUserNameA(LPSTR buffer, LPDWORD size);
WINBASEAPI BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
WINBASEAPI BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
using LPOSVERSIONINFOA = OSVERSIONINFOA*;
static_assert(sizeof(OSVERSIONINFOW) == 276 && sizeof(OSVERSIONINFOEXW) == 284);
static_assert(sizeof(OSVERSIONINFOA) == 148 && sizeof(OSVERSIONINFOEXA) == 156);
PIN_FIELD(OSVERSIONINFOW, dwPlatformId, 16, 4);
PIN_FIELD(OSVERSIONINFOW, szCSDVersion, 20, 256);
PIN_FIELD(OSVERSIONINFOEXW, wServicePackMajor, 276, 2);
PIN_FIELD(OSVERSIONINFOEXW, wSuiteMask, 280, 2);
PIN_FIELD(OSVERSIONINFOEXW, wProductType, 282, 1);
PIN_FIELD(OSVERSIONINFOEXA, wServicePackMajor, 148, 2);
PIN_FIELD(OSVERSIONINFOEXA, wProductType, 154, 1);

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_SERVER = 3;

// The caller sets dwOSVersionInfoSize to the size of the record it passes (the plain or the EX
// form); any other size fails with ERROR_INSUFFICIENT_BUFFER.
WINBASEAPI BOOL GetVersionExW(LPOSVERSIONINFOW versionInformation);
WINBASEAPI BOOL GetVersionExA(LPOSVERSIONINFOA versionInformation);

// ==== Resources ====
// A library of this platform offers resources by exporting "ModuleResourceTable"
// (MODULE_RESOURCE_TABLE_PROC): it returns its table and writes the entry count. Entries are found
// by numeric type, id and language; the data stays valid while the module is loaded. The bytes
// are in the Windows resource formats (dialog templates, menus, string blocks of 16, DIBs without
// their file header, icon and cursor directories). A language of 0 is neutral.
struct MODULE_RESOURCE {
    ULONG type;
    ULONG id;
    const void* data;
    ULONG size;
    WORD language;
};
using MODULE_RESOURCE_TABLE_PROC = const MODULE_RESOURCE* (*)(ULONG* count);
constexpr char MODULE_RESOURCE_TABLE_EXPORT[] = "ModuleResourceTable";

inline LPCWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(id)); }
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)

constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD LANG_JAPANESE = 0x11;
constexpr WORD SUBLANG_NEUTRAL = 0x00;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr WORD MAKELANGID(WORD primary, WORD sub) { return static_cast<WORD>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(WORD language) { return static_cast<WORD>(language & 0x3FF); }

// Finds a resource by numeric type and id (names given as strings are not offered: the call fails
// with ERROR_RESOURCE_NAME_NOT_FOUND). A null module means the program. FindResourceW takes the
// first entry of the type and id in the table's order; FindResourceExW takes the entry of exactly
// that language, or with a neutral language (primary 0) the first of any language. Failures:
// ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND, ERROR_RESOURCE_LANG_NOT_FOUND.
WINBASEAPI HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
WINBASEAPI HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
// The found resource's bytes, read-only, valid while the module stays loaded; nullptr for a null
// resource. LockResource returns its argument; FreeResource does nothing and returns FALSE.
WINBASEAPI HGLOBAL LoadResource(HMODULE module, HRSRC resource);
WINBASEAPI LPVOID LockResource(HGLOBAL data);
WINBASEAPI BOOL FreeResource(HGLOBAL data);
// The found resource's size in bytes; 0 for a null resource.
WINBASEAPI DWORD SizeofResource(HMODULE module, HRSRC resource);
// ==== end of resources ====
