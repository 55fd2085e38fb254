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

// What a path is mapped for: a change (create, write, delete, rename) is refused inside the
// spooler's driver folder.
enum class PathUse { Read, Change };
// MapWindowsPath for a use: ERROR_ACCESS_DENIED for a change in the driver folder, and for a
// path whose existing part below the sandbox or mount folder is a symbolic link.
bool MapWindowsPathFor(std::u16string_view windowsPath, PathUse use, std::string& hostPath, DWORD* error);

}  // namespace platform
