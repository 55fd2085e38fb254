// Path mapping, error translation and stamps shared by the file functions.
#include "kernel32/file_paths.h"

#include <cerrno>
#include <filesystem>

#include "kernel32/clock.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace platform {

namespace {

// FALSE with the error Windows gives for a missing (invalid parameter) or empty (path not found)
// path.
bool PathGiven(LPCWSTR windowsPath)
{
    if (!windowsPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (*windowsPath == u'\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return true;
}

}  // namespace

bool MapPathOrFail(LPCWSTR windowsPath, std::string& hostPath, PathUse use)
{
    if (!PathGiven(windowsPath)) return false;
    DWORD error = ERROR_INVALID_NAME;
    if (!MapWindowsPathFor(wstr::View(windowsPath), use, hostPath, &error)) {
        SetLastError(error);
        return false;
    }
    return true;
}

bool OpenPathOrFail(LPCWSTR windowsPath, BeneathPath& path, PathUse use)
{
    if (!PathGiven(windowsPath)) return false;
    DWORD error = ERROR_INVALID_NAME;
    if (!OpenBeneath(wstr::View(windowsPath), use, path, &error)) {
        SetLastError(error);
        return false;
    }
    return true;
}

bool PinPathOrFail(LPCWSTR windowsPath, BeneathPath& path, std::string& pinned, PathUse use)
{
    if (!OpenPathOrFail(windowsPath, path, use)) return false;
    pinned = path.PinnedPath();
    return true;
}

DWORD ErrorFromErrno(int error, const std::string& hostPath)
{
    switch (error) {
    case ENOENT: {
        struct stat info;
        std::string parent = std::filesystem::path(hostPath).parent_path().string();
        bool folderExists = stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        return folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;  // the process's file-size limit, not the disk
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_ACCESS_DENIED;  // EACCES, EPERM, EISDIR, EROFS, ELOOP and the rest
    }
}

DWORD WriteErrorFromErrno(int error)
{
    if (error == ENOSPC || error == EDQUOT) return ERROR_DISK_FULL;
    return error == EFBIG ? ERROR_FILE_TOO_LARGE : ERROR_WRITE_FAULT;
}

BOOL FailFromErrno(const std::string& hostPath)
{
    SetLastError(ErrorFromErrno(errno, hostPath));
    return FALSE;
}

DWORD AttributesFromStat(const struct stat& info)
{
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

FILETIME FileTimeFromStamp(const struct timespec& stamp)
{
    ULONGLONG value = UnixTimeToFileTime(stamp.tv_sec, stamp.tv_nsec);
    return {static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(value >> 32)};
}

}  // namespace platform
