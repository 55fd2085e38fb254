// Host-side control of the platform layer: where the sandbox lives, which Windows folders map to
// which host folders, and the loaded-module list. Used by the print tool and by tests, never by
// the driver libraries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace platform {

// The sandbox is a host folder that holds drive C: (as "drive_c") and the platform's stored state
// (registry hives, printers, jobs). Setting it drops every mount but the drive and forgets cached
// state, so a test starts from a fresh sandbox. The folder is created when missing.
// Default: $WINPLAT_SANDBOX, else $HOME/.winplat-sandbox.
bool SetSandboxRoot(const std::string& hostDir);
std::string SandboxRoot();
// Folder for the platform's own state files inside the sandbox ("<root>/state/<name>").
std::string StateDirectory(std::string_view name);

// Makes a Windows folder (such as the printer driver directory) show a host folder. Later
// mounts of the same folder replace earlier ones; the longest matching mount wins.
bool MountDirectory(std::u16string_view windowsDir, const std::string& hostDir);

// Windows path -> host path. Accepts "X:\..." with either separator. Fails (with the error code
// in `error`) for relative or host-form paths, unknown drives, and ".." that climbs above the
// mount's root; nothing outside the sandbox and the mounts can be named. Components that exist
// with another letter case are matched without regard to case.
bool MapWindowsPath(std::u16string_view windowsPath, std::string& hostPath, DWORD* error = nullptr);
// Host path -> Windows path: through the mounts, else "Z:" and the host path with backslashes.
std::u16string HostToWindowsPath(const std::string& hostPath);

// The system directory the platform's own modules and the search for bare names use.
constexpr char16_t kSystemDirectory[] = u"C:\\Windows\\System32";
// The spooler's printer driver directory, where an installed driver's libraries and data live.
constexpr char16_t kPrinterDriverDirectory[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";

struct LoadedModule {
    std::u16string path;  // Windows-form path
    int references;
    bool builtin;  // a module of the platform itself (a stand-in system library)
};
// Modules currently loaded, in the order their attach completed.
std::vector<LoadedModule> LoadedModules();
// Detaches and unloads every loaded module in the reverse of that order, as at process exit.
void UnloadAllModules();

}  // namespace platform
