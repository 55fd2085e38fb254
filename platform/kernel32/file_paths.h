// Internal to the platform: what the file functions share: Windows paths mapped into the sandbox
// with the Windows error on failure, host errors as Windows errors, and host stamps as FILETIME.
#pragma once

#include <sys/stat.h>

#include <string>

#include "sandbox/sandbox.h"
#include "win/kernel32.h"

namespace platform {

// Maps a Windows path into the sandbox. On failure sets the last error (ERROR_INVALID_NAME,
// ERROR_ACCESS_DENIED or ERROR_PATH_NOT_FOUND; ERROR_INVALID_PARAMETER for nullptr) and
// returns false; nothing outside the sandbox can come back, no link below it is followed, and a
// path mapped for a change is never one in the spooler's driver folder.
bool MapPathOrFail(LPCWSTR windowsPath, std::string& hostPath, PathUse use = PathUse::Read);
// Opens the folder of a Windows path beneath the sandbox (see OpenBeneath), with the same errors
// as MapPathOrFail set on failure; the file operation then goes through that folder.
bool OpenPathOrFail(LPCWSTR windowsPath, BeneathPath& path, PathUse use = PathUse::Read);
// As OpenPathOrFail, with `pinned` the host path through the opened folder (valid while `path`
// lives), for the calls that take a path.
bool PinPathOrFail(LPCWSTR windowsPath, BeneathPath& path, std::string& pinned, PathUse use = PathUse::Read);

// The Windows error for a failed host call on `hostPath`: a missing file is ERROR_FILE_NOT_FOUND
// when its folder exists and ERROR_PATH_NOT_FOUND when it does not.
DWORD ErrorFromErrno(int error, const std::string& hostPath);
// The Windows error for a write the file did not take (`error` the host's, 0 when none was given):
// ERROR_DISK_FULL for no room on the disk or in the quota, ERROR_FILE_TOO_LARGE for the file-size
// limit the process runs under, else ERROR_WRITE_FAULT.
DWORD WriteErrorFromErrno(int error);

// Sets the last error from errno for `hostPath` and returns FALSE.
BOOL FailFromErrno(const std::string& hostPath);

// A file just made with FILE_ATTRIBUTE_TEMPORARY, below the temporary folder or elsewhere in the
// sandbox, is noted as the process's own (temp_owners.cpp), removed at its end if still there
// under its name, or by a later process when it is killed.
void NoteTemporaryFile(const BeneathPath& path, int descriptor);
// Removes the temporary files noted by processes that have ended (never a live one's).
void RemoveTemporaryFilesOfEndedProcesses();

// Attributes of a host file: directory, read-only (no write permission for its owner), else normal.
DWORD AttributesFromStat(const struct stat& info);
FILETIME FileTimeFromStamp(const struct timespec& stamp);

}  // namespace platform
