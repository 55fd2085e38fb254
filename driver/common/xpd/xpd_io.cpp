// File access of the description data reader through the platform's file functions: files are
// opened read-only with shared read access (existing files only) and read at explicit positions.
#include "xpd/xpd_io.h"

#include "win/kernel32.h"

namespace xpd_io {
namespace {

HANDLE Checked(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }

}  // namespace

HANDLE OpenForRead(LPCWSTR path)
{
    if (!path) return nullptr;
    return Checked(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

HANDLE OpenForReadAnsi(LPCSTR path)
{
    if (!path) return nullptr;
    return Checked(
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool FileSize(HANDLE file, uint64_t* size)
{
    LARGE_INTEGER value{};
    if (!GetFileSizeEx(file, &value) || value.QuadPart < 0) return false;
    *size = static_cast<uint64_t>(value.QuadPart);
    return true;
}

bool Seek(HANDLE file, uint64_t offset)
{
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != FALSE;
}

int64_t ReadSome(HANDLE file, void* out, DWORD size)
{
    DWORD got = 0;
    if (!ReadFile(file, out, size, &got, nullptr)) return -1;
    return got;
}

void Close(HANDLE file)
{
    if (file) CloseHandle(file);
}

}  // namespace xpd_io
