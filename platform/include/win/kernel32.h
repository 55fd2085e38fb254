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
// Same size as the platform it stands in for; the lock itself lives behind the first field.
struct CRITICAL_SECTION {
    void* lock;
    LONG reserved[8];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
static_assert(sizeof(CRITICAL_SECTION) == 40);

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
