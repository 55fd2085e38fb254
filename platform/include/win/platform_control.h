// Host-side control of the platform layer: where the sandbox lives, which Windows folders map to
// which host folders, and the loaded-module list. Used by the print tool and by tests, never by
// the driver libraries.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace platform {

// The sandbox is a host folder that holds drive C: (as "drive_c") and the platform's stored state
// (registry hives, printers, jobs). Setting it drops every mount but the drive and forgets cached
// state, so a test starts from a fresh sandbox. The folder is created when missing.
// Default: $WINPLAT_SANDBOX, else $HOME/.winplat-sandbox. False when the folder cannot be made,
// with why in `why` when given (a file in its place, a read-only file system, a name too long).
bool SetSandboxRoot(const std::string& hostDir, std::string* why = nullptr);
std::string SandboxRoot();
// Folder for the platform's own state files inside the sandbox ("<root>/state/<name>").
std::string StateDirectory(std::string_view name);
// Keeps the sandbox's state (registry, printers, forms, the job list and job ids) in this
// process's memory rather than in the sandbox's database file, for a process that alone works in
// its sandbox and needs nothing kept after it ends (a fuzz target). The state held so far is
// dropped; each sandbox set later starts with an empty one. Job files still land in the
// sandbox's spool folder. Default: off (the database file, shared with other processes).
void SetStateInMemory(bool inMemory);
// What happened to the sandbox's state that the user should hear of, oldest first (such as a
// damaged database set aside); taking them clears the record.
std::vector<std::string> TakeStateReports();

// Makes a Windows folder (such as the printer driver directory) show a host folder. Later
// mounts of the same folder replace earlier ones; the longest matching mount wins. Only the host
// process mounts: nothing stored in the sandbox picks a host folder. The spooler's driver
// directory is read-only from inside: files in it are not created, written, moved or deleted.
bool MountDirectory(std::u16string_view windowsDir, const std::string& hostDir);

// Windows path -> host path. Accepts "X:\..." with either separator. Fails (with the error code
// in `error`) for relative or host-form paths, unknown drives, and ".." that climbs above the
// mount's root; nothing outside the sandbox and the mounts can be named. Components that exist
// with another letter case are matched without regard to case. A path whose existing part below
// the sandbox (or the mount's folder) is a symbolic link is refused (ERROR_ACCESS_DENIED).
bool MapWindowsPath(std::u16string_view windowsPath, std::string& hostPath, DWORD* error = nullptr);
// Host path -> Windows path: through the mounts, else "Z:" and the host path with backslashes.
std::u16string HostToWindowsPath(const std::string& hostPath);

// The system directory the platform's own modules and the search for bare names use.
constexpr char16_t kSystemDirectory[] = u"C:\\Windows\\System32";
// The spooler's printer driver directory, where an installed driver's libraries and data live:
// the folder of the process's own environment (kPrinterEnvironment), fixed when it is built.
#if defined(__i386__)
constexpr char16_t kPrinterDriverDirectory[] = u"C:\\Windows\\System32\\spool\\drivers\\W32X86\\3";
#else
constexpr char16_t kPrinterDriverDirectory[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";
#endif

struct LoadedModule {
    std::u16string path;  // Windows-form path
    int references;
    bool builtin;  // a module of the platform itself (a stand-in system library)
};
// Modules currently loaded, in the order their attach completed.
std::vector<LoadedModule> LoadedModules();
// Detaches and unloads every loaded module in the reverse of that order, as at process exit.
void UnloadAllModules();

// ---- Code pages, clock, locale and identity ----
// Settings a test makes so that conversions, stamps and locale defaults are repeatable. Every
// one of them returns to its default when SetSandboxRoot is called.

// The active ANSI code page (CP_ACP): 1252 (default) or 932; false for any other. The OEM code
// page follows it (437 with 1252, 932 with 932).
bool SetAnsiCodePage(UINT codePage);

// TrueType families font enumeration reports after the platform's own (a program sees them as
// installed; they draw with the nearest packaged face). None by default.
void SetExtraFontFamilies(std::vector<std::u16string> names);

// The display's colour depth: 32 bits per pixel (the default) or 8, a palette display (any other
// value is taken as 32). On an 8-bit display GetDeviceCaps of a window's or the screen's context
// answers BITSPIXEL 8 with RC_PALETTE, and a picture copied onto a window shows each pixel in the
// nearest colour of the system palette, as realising a palette left it.
void SetDisplayBitsPerPixel(int bits);

// The clock. By default it runs in real time; a fixed clock stands at `utc` (and the tick count
// at `tickCount` milliseconds) until changed. False for a SYSTEMTIME that names no valid time.
bool SetFixedClock(const SYSTEMTIME& utc, ULONGLONG tickCount = 0);
void SetRealClock();
// With a fixed clock, Sleep returns at once and moves the clock (and the tick count) on by the
// time asked; then `hook`, when set, is called with that time, so that a test can change the
// world between two tries of a caller that waits. Cleared by SetSandboxRoot.
using SleepHook = void (*)(void* context, DWORD milliseconds);
void SetSleepHook(SleepHook hook, void* context);
// Called when the sandbox's state database is opened, right after the write-ahead log's index
// was read and before the log itself is looked at, so that a test can close another connection
// at that moment as a process ending at the same time does. Cleared by SetSandboxRoot.
using StateIndexHook = void (*)(void* context);
void SetStateIndexHook(StateIndexHook hook, void* context);
// Local time = UTC + `minutes` (default 0). Reported by GetTimeZoneInformation as its bias.
void SetLocalTimeOffset(LONG minutes);

// Locale ids (LCID) of the user and the system, and the user interface language (LANGID);
// default 0x0409 (en-US) for all three.
void SetUserLocale(DWORD locale);
void SetSystemLocale(DWORD locale);
void SetUILanguage(WORD language);

// The computer name (default "QELMARHOST"). The user name GetUserNameW reports is the user the
// thread acts as (see the users and impersonation of the security section).
void SetComputerName(std::u16string_view name);

// The system version GetVersionEx reports (default 10.0 build 19045, NT platform, workstation).
struct SystemVersion {
    DWORD major = 10;
    DWORD minor = 0;
    DWORD build = 19045;
    DWORD platformId = 2;        // VER_PLATFORM_WIN32_NT
    std::u16string servicePack;  // szCSDVersion, at most 127 characters kept
    WORD servicePackMajor = 0;
    WORD servicePackMinor = 0;
    WORD suiteMask = 0x0100;  // VER_SUITE_SINGLEUSERTS
    BYTE productType = 1;     // VER_NT_WORKSTATION
};
void SetSystemVersion(const SystemVersion& version);

// ---- Users and impersonation ----
// Users are named by the text of their security identifier ("S-1-5-21-...-1001"). The list and
// the process user are kept in the sandbox; a fresh sandbox knows one user, "PrintUser", who is
// the process user. HKEY_CURRENT_USER is the hive of the calling thread's effective user.

// Defines a user, or renames the user with that identifier; false for an empty name or a
// malformed identifier.
bool DefineUser(std::u16string_view name, std::u16string_view sid);
// Makes a defined user the process user; false for an unknown identifier.
bool SetProcessUser(std::u16string_view sid);
std::u16string ProcessUserSid();
// The calling thread acts as a defined user (OpenThreadToken then gives that user's token)
// until RevertImpersonation; false for an unknown identifier.
bool ImpersonateUser(std::u16string_view sid);
void RevertImpersonation();

// ---- A registry of the process's own ----
// From BeginPrivateRegistry what this process changes in the registry (printer data, forms and
// every other key the registry holds) is kept in the process and reaches neither the sandbox's
// store nor any other process; what it reads is its own change where it made one, else the
// sandbox's registry as it is at that read, changes of other processes included. The view ends
// with EndPrivateRegistry, with SetSandboxRoot, or with the process, however it ends: what was not
// published is gone. The job list and the job ids stay shared. Keys opened in a view work only
// while it lasts. A view begun as not `publishable` keeps no record of its changes (none is
// counted, none published), which spares each change that work. False when the view cannot be had
// (nothing changes then); a view already open stays as it was begun.
bool BeginPrivateRegistry(bool publishable = true);
bool PrivateRegistryActive();
// The number of changes made in the view so far: keys made and removed, values set and removed
// (0 without a view).
size_t PrivateRegistryChanges();
// Values a view's publishing leaves to its caller: the changes of the values of `key` (a key
// opened in the view) that `holds` names are not made again; `merge` runs instead, in the same
// transaction once the other changes are made, and reads and changes the sandbox's store as it is
// then (false: none of the view's changes is kept).
struct PrivateRegistryMerge {
    HKEY key = nullptr;
    std::function<bool(std::u16string_view name)> holds;
    std::function<bool()> merge;
};
// Ends the view. The changes after the first `publishFrom` are then made in the sandbox's store,
// in the order they were made and all in one transaction (a value or key removed meanwhile by
// another process is left as it is), but for the values `merges` take; with the default, none
// (and no merge runs). ERROR_SUCCESS, or the error that kept them out, and then none of them was
// kept.
DWORD EndPrivateRegistry(size_t publishFrom = static_cast<size_t>(-1),
                         const std::vector<PrivateRegistryMerge>& merges = {});

// ---- Spooler ----
// Printers, their drivers, data and forms are kept in the sandbox's machine registry, so a
// printer installed once keeps its settings between runs.
// A value stored with a new printer: `key` below the printer's key (empty: "PrinterDriverData").
struct PrinterDataValue {
    std::u16string key;
    std::u16string name;
    DWORD type = 3;  // REG_BINARY
    std::vector<BYTE> bytes;
};
struct PrinterInstall {
    std::u16string name;        // at most 220 units; no commas
    std::u16string port;        // such as u"FILE:" or u"IP_192.0.2.10"
    std::u16string driverName;  // no backslashes
    // Host folder with the driver's files, mounted as kPrinterDriverDirectory for this process and
    // recorded with the driver (later runs mount their own folder). Empty: mounts are left alone.
    std::string driverHostDirectory;
    // File names inside the driver directory, as GetPrinterDriver reports them with full paths.
    std::u16string driverFile;
    std::u16string dataFile;
    std::u16string configFile;
    std::u16string helpFile;
    std::vector<std::u16string> dependentFiles;
    DWORD attributes = 0x00000040;              // PRINTER_ATTRIBUTE_LOCAL
    DWORD allowedAccess = 0x000F000C;           // the most OpenPrinter grants: PRINTER_ALL_ACCESS
    std::vector<BYTE> devMode;                  // the printer's initial DEVMODE with its private part; may be empty
    std::vector<PrinterDataValue> printerData;  // the printer's initial printer data
    bool replaceExisting = false;               // a printer of that name is removed with all its settings first
};
// Registers the driver (replacing an earlier registration of that driver name) and adds the
// printer with its printer data, all in one transaction: other processes see all of it or none.
// False with `error` set for a bad name or when the printer exists already and is not to be
// replaced (ERROR_PRINTER_ALREADY_EXISTS); then nothing is changed.
bool InstallPrinter(const PrinterInstall& install, DWORD* error = nullptr);
bool PrinterExists(std::u16string_view name);
// Registers the driver of `install` again (its files and host folder), as a driver upgrade does;
// printers and their settings are kept.
bool UpdatePrinterDriver(const PrinterInstall& install, DWORD* error = nullptr);
// The host folder the driver was last installed from ("" when unknown).
std::string InstalledDriverDirectory(std::u16string_view driverName);
// A value of a driver's registration ("Driver", "Data File", "Configuration File", "Help File")
// or an entry of its "Dependent Files" list that is not a plain file name, such as
// "..\\evil.dll". The spooler reports no files of such a driver (GetPrinterDriver fails with
// ERROR_INVALID_NAME), so nothing outside the driver directory is loaded in its name. False when
// every value is plain or the driver is unknown.
struct DriverFileFault {
    std::u16string valueName;
    std::u16string value;
};
bool FindDriverFileFault(std::u16string_view driverName, DriverFileFault& fault);

// Host path of the file that holds a job's bytes; empty for an unknown job.
std::string JobOutputFile(DWORD jobId);

// Hands the spooler a file the host opened for writing (the print command's output), so that a
// job is written once, where it is wanted: the next document started in this process that names
// no output file writes its bytes into `fd` instead of a job file of the spool folder. The job is
// listed and answered for as any other, with `hostPath` as its file; the spooler owns the
// descriptor once a document has taken it and closes it when the job ends. An aborted job leaves
// the host's file where it is: it is the host's to remove. Returns the descriptor handed before
// that no document took (-1 when there is none), which is the caller's again; give -1 to take it
// back. Dropped (and closed) by SetSandboxRoot.
int SetNextJobOutput(int fd, std::string hostPath);

// A job never fills the file system its bytes go to: the spooler keeps a twentieth of the file
// system's size free, at most kJobOutputReserve, for the sandbox's own state and the system, and
// a write that would take it fails with ERROR_DISK_FULL as on a full disk.
constexpr uint64_t kJobOutputReserve = 64 << 20;
struct OutputSpace {
    uint64_t free;  // bytes the file system has free
    uint64_t room;  // of them, what a job may take; UINT64_MAX for both when it cannot be asked
};
// The space of the file system of an open file `fd`; a device, a pipe or a FIFO has no room to
// ask (UINT64_MAX for both), and the spooler writes into it without a check.
OutputSpace JobOutputSpace(int fd);

// Makes WritePrinter misbehave, for tests of how callers handle it. After `afterWrites` calls
// that behave normally, each call either fails (FALSE, `error`, nothing written) or writes at
// most `maxBytes` and reports that count with TRUE. Reset by Kind::None and by SetSandboxRoot.
struct WritePrinterFault {
    enum class Kind { None, Fail, Short };
    Kind kind = Kind::None;
    DWORD afterWrites = 0;
    DWORD maxBytes = 0;
    DWORD error = 29;  // ERROR_WRITE_FAULT
};
void SetWritePrinterFault(const WritePrinterFault& fault);
// Makes every SetPrinterW call of `level` fail with `error` (nothing stored), for tests of how
// callers handle a refused store; level 0 lets every call through. Reset by SetSandboxRoot.
struct SetPrinterFault {
    DWORD level = 0;
    DWORD error = 1013;  // ERROR_CANTWRITE
};
void SetSetPrinterFault(const SetPrinterFault& fault);

// The text a port's monitor answers for `dataName` through XcvDataW ("IPAddress", "DeviceID");
// an empty text removes the value. Forgotten at a sandbox reset.
void SetPortTransceiverValue(std::u16string_view port, std::u16string_view dataName, std::u16string_view text);

// ---- NetBIOS, version resources, broadcasts and device-context escapes ----
// The NetBIOS adapters Netbios answers for (default: none). NCBENUM lists their LANA numbers in
// the order given; NCBRESET fails (NRC_SYSTEM) for an adapter whose `resetFails` is set, and
// NCBASTAT fails (NRC_BRIDGE) for one whose `statusFails` is set or for an unknown LANA.
struct NetbiosAdapter {
    BYTE lana = 0;
    BYTE address[6] = {};
    bool resetFails = false;
    bool statusFails = false;
};
void SetNetbiosAdapters(const std::vector<NetbiosAdapter>& adapters);
// Calls Netbios has answered since the last SetNetbiosAdapters (or sandbox reset).
int NetbiosCallCount();

// Gives the file at the Windows path `path` a version resource with these product and file
// version words (compared without regard to case); an empty path forgets every one.
void SetFileVersionResource(std::u16string_view path, DWORD productVersionMS, DWORD productVersionLS);

// The broadcasts SendMessageTimeoutW made to HWND_BROADCAST, oldest first; taking them clears the
// record. A printer name passed as lParam is recorded as text (WM_DEVMODECHANGE).
struct BroadcastMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    std::u16string text;
    UINT flags = 0;
    UINT timeout = 0;
};
std::vector<BroadcastMessage> TakeBroadcastMessages();

// The handler ExtEscape hands the escapes of `dc` to; a null handler removes it.
using EscapeHandler = int (*)(void* context, int escape, int inputSize, const char* input, int outputSize,
                              char* output);
void SetDcEscapeHandler(HDC dc, EscapeHandler handler, void* context);

// Processes the driver asked to start (CreateProcessW), oldest first; taking them clears the record.
struct ProcessStart {
    std::u16string application;  // lpApplicationName, empty for none
    std::u16string commandLine;
    BOOL inheritHandles = FALSE;
    DWORD creationFlags = 0;
    bool environment = false;  // an environment block was passed
    std::u16string currentDirectory;
};
std::vector<ProcessStart> TakeProcessStarts();
// Texts written with OutputDebugStringW, oldest first; taking them clears the record.
std::vector<std::u16string> TakeDebugOutput();

}  // namespace platform
