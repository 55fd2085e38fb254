// Operations on named files and folders in the sandbox: delete, create and remove folders,
// attributes, move and copy. Every name's folder is opened beneath the sandbox first, and the
// operation reaches the name through that open folder, never following a link.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "kernel32/file_paths.h"
#include "win/platform_control.h"
#include "win/kernel32.h"

namespace {

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// The sandbox's drive C: itself is never removed.
bool IsDriveRoot(const std::string& hostPath)
{
    std::string root;
    return platform::MapWindowsPath(u"C:\\", root) && root == hostPath;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Copies the bytes of `source` into `target`, created (exclusively when `failIfExists`) or
// truncated, and gives it the source's write time. On failure the partial target is removed.
BOOL CopyContents(const std::string& source, const std::string& target, bool failIfExists)
{
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return platform::FailFromErrno(source);
    struct stat info;
    if (fstat(in, &info) != 0) {
        close(in);
        return Fail(ERROR_READ_FAULT);
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (failIfExists ? O_EXCL : O_TRUNC);
    int out = open(target.c_str(), flags, info.st_mode & 0777);
    if (out < 0) {
        int error = errno;
        close(in);
        errno = error;
        return platform::FailFromErrno(target);
    }
    char buffer[65536];
    DWORD failure = ERROR_SUCCESS;
    for (;;) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failure = ERROR_READ_FAULT;
        if (got <= 0) break;
        for (ssize_t done = 0; done < got && failure == ERROR_SUCCESS;) {
            ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) failure = put < 0 && errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
            else done += put;
        }
        if (failure != ERROR_SUCCESS) break;
    }
    if (failure == ERROR_SUCCESS) {
        const struct timespec stamps[2] = {info.st_atim, info.st_mtim};
        futimens(out, stamps);
    }
    close(in);
    close(out);
    if (failure != ERROR_SUCCESS) {
        unlink(target.c_str());
        return Fail(failure);
    }
    return TRUE;
}

}  // namespace

BOOL DeleteFileW(LPCWSTR fileName)
{
    platform::BeneathPath pathPlace;
    std::string path;
    if (!platform::PinPathOrFail(fileName, pathPlace, path, platform::PathUse::Remove)) return FALSE;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (unlink(path.c_str()) != 0) return platform::FailFromErrno(path);
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES security)
{
    platform::BeneathPath pathPlace;
    std::string path;
    if (!platform::PinPathOrFail(pathName, pathPlace, path, platform::PathUse::Change)) return FALSE;
    // A security descriptor stands for one that grants access to the creator only.
    const bool ownerOnly = security != nullptr && security->lpSecurityDescriptor != nullptr;
    if (mkdir(path.c_str(), ownerOnly ? 0700 : 0777) != 0) {
        if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
        if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
        return platform::FailFromErrno(path);
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName)
{
    platform::BeneathPath pathPlace;
    std::string path;
    if (!platform::PinPathOrFail(pathName, pathPlace, path, platform::PathUse::Change)) return FALSE;
    if (IsDriveRoot(pathPlace.HostPath())) return Fail(ERROR_ACCESS_DENIED);
    if (rmdir(path.c_str()) != 0) {
        if (errno == ENOTDIR) return Fail(ERROR_DIRECTORY);
        if (errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
        return platform::FailFromErrno(path);
    }
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName)
{
    platform::BeneathPath pathPlace;
    std::string path;
    if (!platform::PinPathOrFail(fileName, pathPlace, path)) return INVALID_FILE_ATTRIBUTES;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        platform::FailFromErrno(path);
        return INVALID_FILE_ATTRIBUTES;
    }
    return platform::AttributesFromStat(info);
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags)
{
    constexpr DWORD kKnownFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
    // Moves at the next restart have no meaning for a process that is its own system.
    if (flags & ~kKnownFlags) return Fail(ERROR_INVALID_PARAMETER);
    platform::BeneathPath sourcePlace, targetPlace;
    std::string source, target;
    if (!platform::PinPathOrFail(existingFileName, sourcePlace, source, platform::PathUse::Change) ||
        !platform::PinPathOrFail(newFileName, targetPlace, target, platform::PathUse::Change))
        return FALSE;
    struct stat sourceInfo, targetInfo;
    if (lstat(source.c_str(), &sourceInfo) != 0) return platform::FailFromErrno(source);
    if (lstat(target.c_str(), &targetInfo) == 0 && !SameFile(sourceInfo, targetInfo)) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
        // A folder is never replaced, and a folder never replaces a file.
        if (S_ISDIR(targetInfo.st_mode) || S_ISDIR(sourceInfo.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    }
    if (rename(source.c_str(), target.c_str()) == 0) return TRUE;
    if (errno != EXDEV) return platform::FailFromErrno(target);
    // Between a mount and the sandbox drive: copy and delete when the caller allows it.
    if (!(flags & MOVEFILE_COPY_ALLOWED)) return Fail(ERROR_NOT_SAME_DEVICE);
    if (S_ISDIR(sourceInfo.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (!CopyContents(source, target, false)) return FALSE;
    if (unlink(source.c_str()) != 0) return platform::FailFromErrno(source);
    return TRUE;
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists)
{
    platform::BeneathPath sourcePlace, targetPlace;
    std::string source, target;
    if (!platform::PinPathOrFail(existingFileName, sourcePlace, source) ||
        !platform::PinPathOrFail(newFileName, targetPlace, target, platform::PathUse::Change))
        return FALSE;
    struct stat sourceInfo, targetInfo;
    if (lstat(source.c_str(), &sourceInfo) != 0) return platform::FailFromErrno(source);
    if (S_ISDIR(sourceInfo.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (lstat(target.c_str(), &targetInfo) == 0) {
        if (failIfExists) return Fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(targetInfo.st_mode)) return Fail(ERROR_ACCESS_DENIED);
        // Copying a file onto itself would truncate it before reading: refused, data kept.
        if (SameFile(sourceInfo, targetInfo)) return Fail(ERROR_SHARING_VIOLATION);
    }
    return CopyContents(source, target, failIfExists);
}
