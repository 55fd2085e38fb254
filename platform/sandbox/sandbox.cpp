// The sandbox: maps Windows paths to host paths inside one host folder and its mounts, so that
// nothing the driver names can reach outside it. Below the sandbox folder (or a mount's folder)
// no link is followed: a path whose existing part holds a symbolic link is refused, and the
// folders of the platform's state are made one by one, each checked to be a plain folder.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <utility>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "sandbox/sandbox.h"
#include "win/errors.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace platform {
namespace {

struct Mount {
    std::vector<std::u16string> windowsComponents;  // "C:", "Windows", ...
    std::string hostDir;
    bool readOnly = false;  // the spooler's driver folder: nothing in it is changed from inside
};

struct SandboxState {
    std::mutex lock;
    std::string root;
    std::vector<Mount> mounts;
    std::vector<std::function<void()>> listeners;
    uint64_t generation = 0;  // counts changes of the root and the mounts
    // The last answer of HostToWindowsPath: modules ask for their own path at every call.
    std::string lastHostPath;
    std::u16string lastWindowsPath;
    uint64_t lastGeneration = ~uint64_t{0};
};

SandboxState& State()
{
    static SandboxState state;
    return state;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Splits and normalises a Windows path into components, the first being the drive ("C:").
// ".." may not climb above the drive. Returns false with an error for any other form.
bool SplitWindowsPath(std::u16string_view path, std::vector<std::u16string>& out, DWORD& error)
{
    out.clear();
    if (path.size() >= 4 && path.substr(0, 4) == u"\\\\?\\") path.remove_prefix(4);
    if (path.size() < 2 || path[1] != u':' || !((path[0] | 0x20) >= u'a' && (path[0] | 0x20) <= u'z')) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    out.push_back({static_cast<char16_t>(path[0] & ~0x20), u':'});
    size_t i = 2;
    while (i < path.size()) {
        while (i < path.size() && IsSeparator(path[i])) ++i;
        size_t start = i;
        while (i < path.size() && !IsSeparator(path[i])) ++i;
        std::u16string_view part = path.substr(start, i - start);
        if (part.empty() || part == u".") continue;
        if (part == u"..") {
            if (out.size() == 1) {
                error = ERROR_ACCESS_DENIED;
                return false;
            }
            out.pop_back();
            continue;
        }
        for (char16_t c : part) {
            if (c < 0x20 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|') {
                error = ERROR_INVALID_NAME;
                return false;
            }
        }
        out.emplace_back(part);
    }
    return true;
}

// Appends one component to a host folder, matching an existing entry without regard to case.
// `isLink` tells whether the entry found is a symbolic link.
std::string JoinCaseInsensitive(const std::string& dir, const std::u16string& component, bool& isLink)
{
    std::string name = wstr::ToUtf8(component);
    std::string exact = dir + "/" + name;
    struct stat st;
    isLink = false;
    if (lstat(exact.c_str(), &st) == 0) {
        isLink = S_ISLNK(st.st_mode);
        return exact;
    }
    if (DIR* d = opendir(dir.c_str())) {
        std::string found;
        while (dirent* e = readdir(d)) {
            if (wstr::EqualI(wstr::FromUtf8(e->d_name), component)) {
                found = dir + "/" + e->d_name;
                break;
            }
        }
        closedir(d);
        if (!found.empty()) {
            isLink = lstat(found.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
            return found;
        }
    }
    return exact;
}

// Makes (when missing) the folder `name` in `dir`; false unless it ends up a plain folder.
bool PlainFolder(const std::string& dir, const std::string& name)
{
    std::string path = dir + "/" + name;
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsDriverDirectory(const std::vector<std::u16string>& parts)
{
    std::vector<std::u16string> driver;
    DWORD error = 0;
    SplitWindowsPath(kPrinterDriverDirectory, driver, error);
    return parts.size() == driver.size() && std::equal(parts.begin(), parts.end(), driver.begin(),
                                                       [](const auto& a, const auto& b) { return wstr::EqualI(a, b); });
}

std::string DefaultRoot()
{
    if (const char* env = std::getenv("WINPLAT_SANDBOX"); env && *env) return env;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.winplat-sandbox";
}

// The folder `hostDir` leads to, its own links and those of the folders above it followed: the
// state and every path are opened without following links, which a root reached through one
// would then refuse. Links below the root stay refused. `hostDir` as given when it cannot be
// resolved.
std::string ResolvedRoot(const std::string& hostDir)
{
    std::error_code ec;
    std::string root = std::filesystem::canonical(hostDir, ec).string();
    if (ec) root = std::filesystem::absolute(hostDir, ec).lexically_normal().string();
    if (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

void EnsureRootLocked(SandboxState& s)
{
    if (!s.root.empty()) return;
    s.root = DefaultRoot();
    ++s.generation;
    std::error_code ec;
    std::filesystem::create_directories(s.root + "/drive_c", ec);
    if (!ec) s.root = ResolvedRoot(s.root);
}

// Why the folders of a sandbox at `hostDir` could not be made (`ec` the failure): a file where a
// folder must be, or the system's reason (a read-only file system, a name too long, no permission).
std::string SandboxFolderProblem(const std::string& hostDir, const std::error_code& ec)
{
    namespace fs = std::filesystem;
    if (ec == std::errc::not_a_directory || ec == std::errc::file_exists) {
        // The nearest existing part of the path that is not a folder.
        std::error_code ignored;
        for (fs::path part = fs::path(hostDir) / "drive_c"; !part.empty(); part = part.parent_path()) {
            const fs::file_status status = fs::symlink_status(part, ignored);
            if (fs::exists(status) && !fs::is_directory(status) &&
                !(fs::is_symlink(status) && fs::is_directory(fs::status(part, ignored))))
                return part.string() + " is a file, not a folder";
            if (part == part.parent_path()) break;
        }
    }
    std::string reason = ec.message();
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return "its folder " + hostDir + "/drive_c cannot be made: " + reason;
}

}  // namespace

bool SetSandboxRoot(const std::string& hostDir, std::string* why)
{
    std::vector<std::function<void()>> listeners;
    {
        SandboxState& s = State();
        std::lock_guard guard(s.lock);
        std::error_code ec;
        std::filesystem::create_directories(hostDir + "/drive_c", ec);
        if (ec) {
            if (why) *why = SandboxFolderProblem(hostDir, ec);
            return false;
        }
        s.root = ResolvedRoot(hostDir);
        s.mounts.clear();
        ++s.generation;
        listeners = s.listeners;
    }
    for (auto& listener : listeners) listener();
    return true;
}

std::string SandboxRoot()
{
    SandboxState& s = State();
    std::lock_guard guard(s.lock);
    EnsureRootLocked(s);
    return s.root;
}

std::string StateDirectory(std::string_view name)
{
    std::string dir = SandboxRoot();
    if (!PlainFolder(dir, "state")) return {};
    dir += "/state";
    if (name.empty()) return dir;
    if (name.find('/') != std::string_view::npos || name == "." || name == ".." || !PlainFolder(dir, std::string(name)))
        return {};
    return dir + "/" + std::string(name);
}

void OnSandboxReset(std::function<void()> listener)
{
    SandboxState& s = State();
    std::lock_guard guard(s.lock);
    s.listeners.push_back(std::move(listener));
}

bool MountDirectory(std::u16string_view windowsDir, const std::string& hostDir)
{
    std::vector<std::u16string> parts;
    DWORD error = 0;
    if (!SplitWindowsPath(windowsDir, parts, error)) return false;
    SandboxState& s = State();
    std::lock_guard guard(s.lock);
    EnsureRootLocked(s);
    std::string host = std::filesystem::absolute(hostDir).lexically_normal().string();
    if (host.size() > 1 && host.back() == '/') host.pop_back();
    auto same = [&](const Mount& m) {
        return m.windowsComponents.size() == parts.size() &&
               std::equal(parts.begin(), parts.end(), m.windowsComponents.begin(),
                          [](const auto& a, const auto& b) { return wstr::EqualI(a, b); });
    };
    s.mounts.erase(std::remove_if(s.mounts.begin(), s.mounts.end(), same), s.mounts.end());
    s.mounts.push_back({parts, host, IsDriverDirectory(parts)});
    ++s.generation;
    return true;
}

bool MapWindowsPath(std::u16string_view windowsPath, std::string& hostPath, DWORD* error)
{
    return MapWindowsPathFor(windowsPath, PathUse::Read, hostPath, error);
}

namespace {

// The host folder a Windows path starts from (the sandbox's drive or the longest mount that
// holds it), its components and how many of them the folder stands for. Fails with the error of
// a malformed path, an unknown drive or a change in the read-only driver folder.
bool SelectBase(std::u16string_view windowsPath, PathUse use, std::vector<std::u16string>& parts, std::string& base,
                size_t& used, DWORD* error)
{
    DWORD code = 0;
    if (!SplitWindowsPath(windowsPath, parts, code)) {
        if (error) *error = code;
        return false;
    }
    used = 0;
    bool readOnly = false;
    {
        SandboxState& s = State();
        std::lock_guard guard(s.lock);
        EnsureRootLocked(s);
        for (const Mount& m : s.mounts) {
            if (m.windowsComponents.size() > parts.size() || m.windowsComponents.size() <= used) continue;
            if (std::equal(m.windowsComponents.begin(), m.windowsComponents.end(), parts.begin(),
                           [](const auto& a, const auto& b) { return wstr::EqualI(a, b); })) {
                base = m.hostDir;
                used = m.windowsComponents.size();
                readOnly = m.readOnly;
            }
        }
        if (used == 0) {
            if (parts[0] != u"C:") {
                if (error) *error = ERROR_PATH_NOT_FOUND;
                return false;
            }
            base = s.root;
            parts[0] = u"drive_c";
            used = 0;
        }
    }
    if (readOnly && use != PathUse::Read) {
        if (error) *error = ERROR_ACCESS_DENIED;
        return false;
    }
    return true;
}

// Opens one folder below `folder` with no link followed: through openat2 confined beneath the
// folder where the kernel has it, else openat with O_NOFOLLOW (a link then fails as not a folder).
int OpenFolderBelow(int folder, const std::string& name)
{
    static std::atomic<bool> noOpenat2{false};
    if (!noOpenat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
        noOpenat2.store(true, std::memory_order_relaxed);
    }
    return openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

// The host name in `folder` of a component: the entry of that name, else the one that matches it
// without regard to case, else the name itself (for a file still to be made).
std::string HostNameIn(int folder, const std::u16string& component)
{
    std::string name = wstr::ToUtf8(component);
    struct stat info;
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return name;
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return name;
    DIR* d = fdopendir(listing);
    if (!d) {
        close(listing);
        return name;
    }
    std::string found = name;
    while (dirent* e = readdir(d)) {
        if (wstr::EqualI(wstr::FromUtf8(e->d_name), component)) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

}  // namespace

BeneathPath::BeneathPath(BeneathPath&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)), name_(std::move(other.name_)), hostPath_(std::move(other.hostPath_))
{}

BeneathPath& BeneathPath::operator=(BeneathPath&& other) noexcept
{
    if (this != &other) {
        if (folder_ >= 0) close(folder_);
        folder_ = std::exchange(other.folder_, -1);
        name_ = std::move(other.name_);
        hostPath_ = std::move(other.hostPath_);
    }
    return *this;
}

BeneathPath::~BeneathPath()
{
    if (folder_ >= 0) close(folder_);
}

std::string BeneathPath::PinnedPath() const { return "/proc/self/fd/" + std::to_string(folder_) + "/" + name_; }

bool OpenBeneath(std::u16string_view windowsPath, PathUse use, BeneathPath& out, DWORD* error)
{
    std::vector<std::u16string> parts;
    std::string base;
    size_t used = 0;
    if (!SelectBase(windowsPath, use, parts, base, used, error)) return false;
    auto fail = [&](DWORD code) {
        if (error) *error = code;
        return false;
    };
    // The sandbox's or the mount's own folder is the host's choice; below it nothing is followed.
    int folder = open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return fail(ERROR_PATH_NOT_FOUND);
    std::string host = base;
    std::string name = ".";
    for (size_t i = used; i < parts.size(); ++i) {
        name = HostNameIn(folder, parts[i]);
        if (i + 1 == parts.size()) break;
        const int next = OpenFolderBelow(folder, name);
        if (next < 0) {
            struct stat info;
            const bool exists = fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
            close(folder);
            return fail(!exists                                          ? ERROR_PATH_NOT_FOUND
                        : S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode) ? ERROR_ACCESS_DENIED
                                                                         : ERROR_PATH_NOT_FOUND);
        }
        close(folder);
        folder = next;
        host += "/" + name;
    }
    struct stat info;
    if (use != PathUse::Remove && name != "." && fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
        close(folder);
        return fail(ERROR_ACCESS_DENIED);
    }
    out = BeneathPath();
    out.folder_ = folder;
    out.name_ = name;
    out.hostPath_ = name == "." ? host : host + "/" + name;
    return true;
}

bool OpenStateFile(std::string_view folderName, std::string_view file, BeneathPath& out)
{
    std::string host = SandboxRoot();
    int folder = open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    for (const std::string& name : {std::string("state"), std::string(folderName)}) {
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
            close(folder);
            return false;
        }
        const int writable = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (writable >= 0) {
            mkdirat(writable, name.c_str(), 0777);
            close(writable);
        }
        const int next = OpenFolderBelow(folder, name);
        close(folder);
        if (next < 0) return false;
        folder = next;
        host += "/" + name;
    }
    out = BeneathPath();
    out.folder_ = folder;
    out.name_ = std::string(file);
    out.hostPath_ = host + "/" + std::string(file);
    return true;
}

bool MapWindowsPathFor(std::u16string_view windowsPath, PathUse use, std::string& hostPath, DWORD* error)
{
    std::vector<std::u16string> parts;
    std::string base;
    size_t used = 0;
    if (!SelectBase(windowsPath, use, parts, base, used, error)) return false;
    std::string host = base;
    for (size_t i = used; i < parts.size(); ++i) {
        bool isLink = false;
        host = JoinCaseInsensitive(host, parts[i], isLink);
        if (isLink) {
            if (error) *error = ERROR_ACCESS_DENIED;
            return false;
        }
    }
    hostPath = host;
    return true;
}

std::u16string HostToWindowsPath(const std::string& hostPath)
{
    SandboxState& s = State();
    std::lock_guard guard(s.lock);
    EnsureRootLocked(s);
    if (s.lastGeneration == s.generation && s.lastHostPath == hostPath) return s.lastWindowsPath;
    std::string path = std::filesystem::path(hostPath).lexically_normal().string();
    std::u16string best;
    size_t bestLength = 0;
    auto consider = [&](const std::vector<std::u16string>& win, const std::string& host) {
        if (host.size() <= bestLength && !best.empty()) return;
        if (path.compare(0, host.size(), host) != 0) return;
        if (path.size() != host.size() && path[host.size()] != '/') return;
        std::u16string out;
        for (size_t i = 0; i < win.size(); ++i) {
            if (i) out += u'\\';
            out += win[i];
        }
        if (win.size() == 1) out += u'\\';
        std::string rest = path.substr(host.size());
        for (char16_t c : wstr::FromUtf8(rest)) out += (c == u'/') ? u'\\' : c;
        if (out.size() > 3 && out.back() == u'\\') out.pop_back();
        size_t doubled;
        while ((doubled = out.find(u"\\\\")) != std::u16string::npos) out.erase(doubled, 1);
        best = out;
        bestLength = host.size();
    };
    consider({u"C:"}, s.root + "/drive_c");
    for (const Mount& m : s.mounts) consider(m.windowsComponents, m.hostDir);
    if (best.empty()) {
        best = u"Z:";
        for (char16_t c : wstr::FromUtf8(path)) best += (c == u'/') ? u'\\' : c;
    }
    s.lastHostPath = hostPath;
    s.lastWindowsPath = best;
    s.lastGeneration = s.generation;
    return best;
}

}  // namespace platform
