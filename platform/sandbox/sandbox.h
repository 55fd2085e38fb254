// Internal to the platform: listeners that drop cached state when the sandbox changes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace platform {

// Registers a function the platform calls after SetSandboxRoot, so that cached state (registry
// hives, printers) is read again from the new sandbox.
void OnSandboxReset(std::function<void()> listener);

// What a path is mapped for: a change (create, write, rename) is refused inside the spooler's
// driver folder; so is a removal (delete a file), which may also name a link: the link goes, never
// what it names.
enum class PathUse { Read, Change, Remove };
// MapWindowsPath for a use: ERROR_ACCESS_DENIED for a change in the driver folder, and for a
// path whose existing part below the sandbox or mount folder is a symbolic link.
bool MapWindowsPathFor(std::u16string_view windowsPath, PathUse use, std::string& hostPath, DWORD* error);

// A Windows path opened beneath the sandbox: the folder that holds its last component, reached
// from the sandbox's (or the mount's) folder one component at a time without following a link at
// any step, and that component's host name. Operations on the path go through the folder's
// descriptor (openat, unlinkat, mkdirat, renameat...) with the last component never followed, so
// a folder swapped for a link while they run cannot lead them outside.
class BeneathPath {
public:
    BeneathPath() = default;
    BeneathPath(BeneathPath&& other) noexcept;
    BeneathPath& operator=(BeneathPath&& other) noexcept;
    BeneathPath(const BeneathPath&) = delete;
    BeneathPath& operator=(const BeneathPath&) = delete;
    ~BeneathPath();

    int Folder() const { return folder_; }
    // The last component as named on the host ("." for the sandbox's or a mount's own folder).
    const std::string& Name() const { return name_; }
    // The host path, for messages and for host callers that need a path.
    const std::string& HostPath() const { return hostPath_; }
    // A path the host resolves through the opened folder ("/proc/self/fd/N/name"), for calls that
    // take only a path; valid while this object lives.
    std::string PinnedPath() const;

private:
    friend bool OpenBeneath(std::u16string_view, PathUse, BeneathPath&, DWORD*);
    friend bool OpenStateFile(std::string_view, std::string_view, BeneathPath&);
    int folder_ = -1;
    std::string name_;
    std::string hostPath_;
};

// Opens the folder of `windowsPath` beneath the sandbox for a use. Fails as MapWindowsPathFor
// does, and with ERROR_PATH_NOT_FOUND when a folder on the way is missing (ERROR_ACCESS_DENIED
// when it is a link or not a folder); a last component that is a link is refused too.
bool OpenBeneath(std::u16string_view windowsPath, PathUse use, BeneathPath& out, DWORD* error);

// The file `file` of the platform's state folder `folder` ("<root>/state/<folder>"), its folders
// made when missing and opened one by one from the sandbox's folder without following a link.
// False when a folder cannot be made or is not a plain folder.
bool OpenStateFile(std::string_view folder, std::string_view file, BeneathPath& out);

}  // namespace platform
