// Module loading over dlopen: Windows paths resolved through the sandbox, reference counts, the
// library entry function called after load (attach) and before unload (detach), and the
// platform's own stand-in system libraries offered as built-in modules. A system library name
// (a bare name, or a file in the system directory) is answered only by a built-in module, never
// by a file the sandbox holds.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>

#include "kernel32/builtin_modules.h"
#include "sandbox/sandbox.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

struct Module {
    std::u16string windowsPath;  // as GetModuleFileNameW reports it
    std::string hostPath;        // file that was opened; empty for built-in modules
    void* library = nullptr;     // dlopen handle; nullptr for built-in modules
    int file = -1;               // the library file as opened, kept while it is loaded; -1 for a
                                 // resident library, whose descriptor the loader keeps
    const platform::BuiltinModule* builtin = nullptr;
    DllEntryProc entry = nullptr;
    int references = 0;
    bool attaching = false;  // inside its attach call (loads of it then only count)
};

// A library the dynamic loader keeps after its last close (one marked so, or holding a symbol the
// loader must keep unique): the loader knows it by the descriptor path it was loaded under, so
// that descriptor stays open for the life of the process and the path never comes to name
// another file.
struct Resident {
    dev_t device;
    ino_t inode;
    int file;
};

struct Loader {
    std::recursive_mutex lock;
    std::vector<std::unique_ptr<Module>> modules;  // in the order their attach completed
    std::vector<Resident> resident;
};

Loader& TheLoader()
{
    static Loader loader;
    return loader;
}

// The module that stands for the program itself (GetModuleHandleW(nullptr)).
Module& ProgramModule()
{
    static Module program = [] {
        Module m;
        char buffer[4096];
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        m.hostPath = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("/program");
        return m;
    }();
    return program;
}

std::u16string_view BaseName(std::u16string_view path)
{
    size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

Module* FindByHandle(HMODULE handle)
{
    Loader& loader = TheLoader();
    for (auto& m : loader.modules)
        if (reinterpret_cast<HMODULE>(m.get()) == handle) return m.get();
    return nullptr;
}

Module* FindByWindowsPath(std::u16string_view path)
{
    for (auto& m : TheLoader().modules)
        if (wstr::EqualI(m->windowsPath, path)) return m.get();
    return nullptr;
}

Module* FindByBaseName(std::u16string_view name)
{
    for (auto& m : TheLoader().modules)
        if (wstr::EqualI(BaseName(m->windowsPath), name)) return m.get();
    return nullptr;
}

Module* FindByHostPath(const std::string& host)
{
    for (auto& m : TheLoader().modules)
        if (!m->hostPath.empty() && m->hostPath == host) return m.get();
    return nullptr;
}

HMODULE AsHandle(Module* m) { return reinterpret_cast<HMODULE>(m); }

bool HasDirectory(std::u16string_view name) { return name.find_first_of(u"\\/") != std::u16string_view::npos; }

// The path through which the dynamic loader reads an opened library file. It names the process by
// its id so that a symbolizer run as a child process can read it too.
std::string PinnedPath(int file) { return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(file); }

// Removes a module that failed or finished, closing its library.
void Discard(Module* m)
{
    Loader& loader = TheLoader();
    void* library = m->library;
    const int file = m->file;
    auto it = std::find_if(loader.modules.begin(), loader.modules.end(), [m](auto& p) { return p.get() == m; });
    if (it != loader.modules.end()) loader.modules.erase(it);
    if (library) dlclose(library);
    if (file < 0) return;
    // Still there after the close: the descriptor is kept so that its path keeps naming this file.
    if (void* kept = dlopen(PinnedPath(file).c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(kept);
        struct stat info;
        if (fstat(file, &info) == 0) {
            loader.resident.push_back({info.st_dev, info.st_ino, file});
            return;
        }
    }
    close(file);
}

HMODULE LoadBuiltin(const platform::BuiltinModule& builtin)
{
    std::u16string path = std::u16string(platform::kSystemDirectory) + u"\\" + builtin.name;
    if (Module* loaded = FindByWindowsPath(path)) {
        ++loaded->references;
        return AsHandle(loaded);
    }
    auto m = std::make_unique<Module>();
    m->windowsPath = path;
    m->builtin = &builtin;
    m->references = 1;
    Module* raw = m.get();
    TheLoader().modules.push_back(std::move(m));
    return AsHandle(raw);
}

// A library's entry function, found by the name it exports: "DllMain", or "DllInitialize" for the
// libraries that name their entry so.
DllEntryProc EntryOf(void* library)
{
    for (const char* name : {"DllMain", "DllInitialize"})
        if (void* entry = dlsym(library, name)) return reinterpret_cast<DllEntryProc>(entry);
    return nullptr;
}

// Opens the library file of a Windows path beneath the sandbox, no link followed at any step: a
// regular file, or -1 with the last error set.
int OpenLibraryFile(std::u16string_view windowsPath, platform::BeneathPath& place)
{
    DWORD error = 0;
    if (!platform::OpenBeneath(windowsPath, platform::PathUse::Read, place, &error)) {
        SetLastError(error == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_MOD_NOT_FOUND);
        return -1;
    }
    const int file = openat(place.Folder(), place.Name().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) {
        SetLastError(errno == ELOOP || errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_MOD_NOT_FOUND);
        return -1;
    }
    struct stat info;
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(file);
        SetLastError(ERROR_BAD_FORMAT);
        return -1;
    }
    return file;
}

// A file the dynamic loader still keeps from an earlier load: its descriptor, else -1.
int ResidentFile(int file)
{
    struct stat info;
    if (fstat(file, &info) != 0) return -1;
    for (const Resident& kept : TheLoader().resident)
        if (kept.device == info.st_dev && kept.inode == info.st_ino) return kept.file;
    return -1;
}

HMODULE LoadFromHost(std::u16string_view windowsPath)
{
    platform::BeneathPath place;
    int file = OpenLibraryFile(windowsPath, place);
    if (file < 0) return nullptr;
    const std::string& hostPath = place.HostPath();
    if (Module* loaded = FindByHostPath(hostPath)) {
        close(file);
        ++loaded->references;
        return AsHandle(loaded);
    }
    // The file opened above is the one loaded: the loader reads it through the descriptor, so no
    // folder swapped for a link after the open can put another file in its place. A file the
    // loader still keeps is reached again through the descriptor it was first loaded under.
    const int resident = ResidentFile(file);
    if (resident >= 0) {
        close(file);
        file = -1;
    }
    void* library = dlopen(PinnedPath(resident >= 0 ? resident : file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        if (file >= 0) close(file);
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    auto m = std::make_unique<Module>();
    m->windowsPath = platform::HostToWindowsPath(hostPath);
    m->hostPath = hostPath;
    m->library = library;
    m->file = file;
    m->entry = EntryOf(library);
    m->references = 1;
    Module* raw = m.get();
    TheLoader().modules.push_back(std::move(m));

    // The module is listed before its attach runs, so loads of it from inside the attach (by a
    // sibling it loads in turn) only add a reference.
    if (raw->entry) {
        raw->attaching = true;
        BOOL ok = raw->entry(AsHandle(raw), DLL_PROCESS_ATTACH, nullptr);
        raw->attaching = false;
        if (!ok) {
            raw->entry(AsHandle(raw), DLL_PROCESS_DETACH, nullptr);
            Discard(raw);
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
        // Keep the list in the order in which attaches completed, so that unloading everything
        // detaches a library before the siblings it loaded during its own attach.
        auto& modules = TheLoader().modules;
        auto it = std::find_if(modules.begin(), modules.end(), [raw](auto& p) { return p.get() == raw; });
        std::rotate(it, it + 1, modules.end());
    }
    return AsHandle(raw);
}

// True when `windowsPath` names a file right in the system directory, spelt as the system gives
// that directory (any letter case): such a path needs no look at the sandbox's files.
bool NamedInSystemDirectory(std::u16string_view windowsPath, std::u16string_view base)
{
    std::u16string_view folder = windowsPath.substr(0, windowsPath.size() - base.size());
    if (folder.empty()) return false;
    folder.remove_suffix(1);  // the separator before the name
    return wstr::EqualI(folder, platform::kSystemDirectory);
}

HMODULE LoadByWindowsPath(std::u16string_view windowsPath)
{
    std::u16string_view base = BaseName(windowsPath);
    // The system directory holds only the platform's own libraries: a name there is one of them
    // or nothing, whatever file the sandbox keeps under that name.
    auto systemLibrary = [&]() -> HMODULE {
        if (const platform::BuiltinModule* builtin = platform::FindBuiltinModule(base)) return LoadBuiltin(*builtin);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    };
    if (NamedInSystemDirectory(windowsPath, base)) return systemLibrary();
    std::string host;
    DWORD error = 0;
    if (!platform::MapWindowsPath(windowsPath, host, &error)) {
        SetLastError(error == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Other spellings of the system directory (dots, doubled separators) lead to the same folder.
    std::string systemHost;
    if (platform::MapWindowsPath(platform::kSystemDirectory, systemHost) &&
        wstr::EqualI(wstr::FromUtf8(std::filesystem::path(host).parent_path().string()), wstr::FromUtf8(systemHost)))
        return systemLibrary();
    return LoadFromHost(windowsPath);
}

// A bare name: a module already loaded under that name or a built-in library. No file is looked
// for: a bare name is a system library's, and those are the platform's own.
HMODULE LoadByBareName(std::u16string_view name)
{
    std::u16string fileName(name);
    if (fileName.find(u'.') == std::u16string::npos) fileName += u".DLL";
    if (Module* loaded = FindByBaseName(fileName)) {
        ++loaded->references;
        return AsHandle(loaded);
    }
    if (const platform::BuiltinModule* builtin = platform::FindBuiltinModule(fileName)) return LoadBuiltin(*builtin);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD CopyOut(std::u16string_view text, LPWSTR buffer, DWORD size)
{
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    wstr::Copy(buffer, size, text);
    if (text.size() >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard guard(TheLoader().lock);
    std::u16string_view name = wstr::View(fileName);
    return HasDirectory(name) ? LoadByWindowsPath(name) : LoadByBareName(name);
}

HMODULE LoadLibraryA(LPCSTR fileName)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string wide = wstr::FromAscii(fileName);
    return LoadLibraryW(wide.c_str());
}

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags)
{
    // Resource-only loads still run the entry function here; the driver's resource libraries
    // answer TRUE and do nothing else at attach.
    return LoadLibraryW(fileName);
}

BOOL FreeLibrary(HMODULE handle)
{
    Loader& loader = TheLoader();
    std::lock_guard guard(loader.lock);
    Module* m = FindByHandle(handle);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--m->references > 0 || m->attaching) return TRUE;
    if (m->entry) m->entry(handle, DLL_PROCESS_DETACH, nullptr);
    // The detach may have freed siblings; the module itself is still listed.
    Discard(m);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE handle, LPCSTR procName)
{
    Loader& loader = TheLoader();
    std::lock_guard guard(loader.lock);
    Module* m = FindByHandle(handle);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!procName || IS_INTRESOURCE(procName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    FARPROC proc = nullptr;
    if (m->builtin) {
        proc = platform::FindBuiltinExport(*m->builtin, procName);
    } else {
        void* symbol = dlsym(m->library, procName);
        proc = reinterpret_cast<FARPROC>(symbol);
    }
    if (!proc) SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    if (!moduleName) return reinterpret_cast<HMODULE>(&ProgramModule());
    std::lock_guard guard(TheLoader().lock);
    std::u16string_view name = wstr::View(moduleName);
    Module* m = HasDirectory(name) ? FindByWindowsPath(name) : FindByBaseName(name);
    if (!m && !HasDirectory(name) && name.find(u'.') == std::u16string_view::npos)
        m = FindByBaseName(std::u16string(name) + u".DLL");
    if (!m) SetLastError(ERROR_MOD_NOT_FOUND);
    return AsHandle(m);
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    if (!moduleName) return GetModuleHandleW(nullptr);
    std::u16string wide = wstr::FromAscii(moduleName);
    return GetModuleHandleW(wide.c_str());
}

DWORD GetModuleFileNameW(HMODULE handle, LPWSTR fileName, DWORD size)
{
    std::u16string path;
    {
        std::lock_guard guard(TheLoader().lock);
        if (!handle || handle == reinterpret_cast<HMODULE>(&ProgramModule())) {
            path = platform::HostToWindowsPath(ProgramModule().hostPath);
        } else if (Module* m = FindByHandle(handle)) {
            path = m->windowsPath;
        } else {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
    }
    return CopyOut(path, fileName, size);
}

DWORD GetModuleFileNameA(HMODULE handle, LPSTR fileName, DWORD size)
{
    std::u16string wide(MAX_PATH * 4, u'\0');
    DWORD n = GetModuleFileNameW(handle, wide.data(), static_cast<DWORD>(wide.size()));
    if (n == 0) return 0;
    wide.resize(n);
    std::string narrow;
    for (char16_t c : wide) narrow.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    wstr::CopyAscii(fileName, size, narrow);
    if (narrow.size() >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return static_cast<DWORD>(narrow.size());
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size)
{
    std::u16string_view dir = platform::kSystemDirectory;
    if (!buffer || size <= dir.size()) return static_cast<UINT>(dir.size() + 1);
    wstr::Copy(buffer, size, dir);
    return static_cast<UINT>(dir.size());
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size)
{
    std::u16string_view dir = u"C:\\Windows";
    if (!buffer || size <= dir.size()) return static_cast<UINT>(dir.size() + 1);
    wstr::Copy(buffer, size, dir);
    return static_cast<UINT>(dir.size());
}

HANDLE CreateActCtxW(const ACTCTXW* context)
{
    if (!context || context->cbSize < sizeof(ULONG) * 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return new int(1);
}

void ReleaseActCtx(HANDLE context)
{
    if (context && context != INVALID_HANDLE_VALUE) delete static_cast<int*>(context);
}

BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie)
{
    if (!cookie) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *cookie = reinterpret_cast<ULONG_PTR>(context);
    return TRUE;
}

BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie) { return TRUE; }

HMODULE IsolationAwareLoadLibraryW(LPCWSTR fileName) { return LoadLibraryW(fileName); }
HMODULE IsolationAwareLoadLibraryA(LPCSTR fileName) { return LoadLibraryA(fileName); }

namespace platform {

std::vector<LoadedModule> LoadedModules()
{
    std::lock_guard guard(TheLoader().lock);
    std::vector<LoadedModule> out;
    for (auto& m : TheLoader().modules) out.push_back({m->windowsPath, m->references, m->builtin != nullptr});
    return out;
}

void UnloadAllModules()
{
    Loader& loader = TheLoader();
    std::lock_guard guard(loader.lock);
    while (!loader.modules.empty()) {
        Module* last = loader.modules.back().get();
        last->references = 1;
        FreeLibrary(AsHandle(last));
    }
}

}  // namespace platform
