// Who made the temporary files: a file made with FILE_ATTRIBUTE_TEMPORARY is noted, by its device,
// inode and place below the temporary folder (or, for one made elsewhere, such as a file written
// beside the one it is to replace, its whole Windows path), in a list of the process's own, "state/temp/<pid>-<random>.list", which the process holds locked while it
// lives (the system drops the lock however the process ends). A list whose lock can be taken is
// that of a process that has ended: the files it names that are still there, and the folders of
// the temporary folder that held them once empty, are removed with it. A list appears under its
// name only once it is locked, so a list just begun is never taken for an ended process's.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <sstream>
#include <string>

#include "kernel32/file_paths.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace platform {
namespace {

constexpr char16_t kTempFolder[] = u"C:\\Windows\\Temp";

struct OwnList {
    std::mutex lock;
    int fd = -1;       // the process's list, held locked; -1 until its first temporary file
    std::string name;  // its name in the state folder "temp"
    pid_t owner = 0;   // the process that made it (a child forked from it is not its owner)
};

OwnList& Own()
{
    static OwnList* own = [] {
        auto* list = new OwnList;
        OnSandboxReset([list] {
            std::lock_guard guard(list->lock);
            if (list->fd >= 0) close(list->fd);
            list->fd = -1;
            list->name.clear();
        });
        return list;
    }();
    return *own;
}

// The place of `hostPath` below the sandbox's temporary folder ("kp1f/kp000001.tmp"); empty when
// it is not below it.
std::string BelowTempFolder(const std::string& hostPath)
{
    std::string temp;
    if (!MapWindowsPath(kTempFolder, temp)) return "";
    temp += "/";
    if (hostPath.size() <= temp.size() || hostPath.compare(0, temp.size(), temp) != 0) return "";
    return hostPath.substr(temp.size());
}

// Opens the process's list, locked, under its final name `name`; -1 when the state folder takes none.
int OpenOwnList(std::string& name)
{
    std::random_device random;
    const std::string stem = std::to_string(getpid()) + "-" + std::to_string(random()) + std::to_string(random());
    name = stem + ".list";
    BeneathPath place;
    if (!OpenStateFile("temp", stem + ".new", place)) return -1;
    const int fd =
        openat(place.Folder(), place.Name().c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX) != 0 || renameat(place.Folder(), place.Name().c_str(), place.Folder(), name.c_str()) != 0) {
        unlinkat(place.Folder(), place.Name().c_str(), 0);
        close(fd);
        return -1;
    }
    return fd;
}

// Whether a noted place is a whole Windows path ("C:\\Forms\\logo.zlf.1234.new"), not one below the
// temporary folder (whose names never hold a colon).
bool IsWholePath(const std::string& place) { return place.size() > 3 && place[1] == ':' && place[2] == '\\'; }

// Removes what one ended process's list names: each file still the one it made, then its folder
// below the temporary folder when that is left empty.
void RemoveListed(const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        uintmax_t device = 0, inode = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "%" SCNuMAX " %" SCNuMAX " %n", &device, &inode, &used) != 2 || used <= 0)
            continue;
        const std::string place = line.substr(static_cast<size_t>(used));
        if (place.empty() || place.front() == '/' || place.find("..") != std::string::npos) continue;
        const bool whole = IsWholePath(place);
        std::u16string windowsPath =
            whole ? wstr::FromUtf8(place) : std::u16string(kTempFolder) + u"\\" + wstr::FromUtf8(place);
        for (char16_t& unit : windowsPath)
            if (unit == u'/') unit = u'\\';
        BeneathPath file;
        struct stat info {};
        if (!OpenBeneath(windowsPath, PathUse::Remove, file, nullptr) ||
            fstatat(file.Folder(), file.Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_dev != device || info.st_ino != inode)
            continue;
        unlinkat(file.Folder(), file.Name().c_str(), 0);
        if (const size_t slash = place.find('/'); !whole && slash != std::string::npos) {
            BeneathPath folder;
            const std::u16string folderPath =
                std::u16string(kTempFolder) + u"\\" + wstr::FromUtf8(place.substr(0, slash));
            if (OpenBeneath(folderPath, PathUse::Remove, folder, nullptr))
                unlinkat(folder.Folder(), folder.Name().c_str(), AT_REMOVEDIR);  // only when empty
        }
    }
}

// Reads a list from its start.
std::string ReadList(int fd)
{
    std::string text;
    char buffer[4096];
    off_t at = 0;
    for (ssize_t got; (got = pread(fd, buffer, sizeof buffer, at)) > 0; at += got)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

// At the process's end: what its list still names goes, and the list with it.
void EndOwnList()
{
    OwnList& own = Own();
    std::lock_guard guard(own.lock);
    if (own.fd < 0 || own.owner != getpid()) return;
    RemoveListed(ReadList(own.fd));
    BeneathPath place;
    if (OpenStateFile("temp", own.name, place)) unlinkat(place.Folder(), place.Name().c_str(), 0);
    close(own.fd);
    own.fd = -1;
}

}  // namespace

void NoteTemporaryFile(const BeneathPath& path, int descriptor)
{
    std::string place = BelowTempFolder(path.HostPath());
    if (place.empty()) {
        place = wstr::ToUtf8(HostToWindowsPath(path.HostPath()));
        if (!IsWholePath(place)) return;
    }
    struct stat info {};
    if (place.empty() || place.find('\n') != std::string::npos || fstat(descriptor, &info) != 0) return;
    OwnList& own = Own();
    std::lock_guard guard(own.lock);
    if (own.fd < 0) {
        own.fd = OpenOwnList(own.name);
        if (own.fd < 0) return;
        own.owner = getpid();
        static std::once_flag atEnd;
        std::call_once(atEnd, [] { std::atexit(EndOwnList); });
    }
    const std::string line = std::to_string(static_cast<uintmax_t>(info.st_dev)) + " " +
                             std::to_string(static_cast<uintmax_t>(info.st_ino)) + " " + place + "\n";
    const off_t end = lseek(own.fd, 0, SEEK_END);
    // A line cut short is not left to be misread.
    if (end >= 0 && pwrite(own.fd, line.data(), line.size(), end) != static_cast<ssize_t>(line.size()) &&
        ftruncate(own.fd, end) != 0)
        return;
}

void RemoveTemporaryFilesOfEndedProcesses()
{
    struct stat info {};
    if (lstat((SandboxRoot() + "/state/temp").c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    BeneathPath place;
    if (!OpenStateFile("temp", ".", place)) return;
    const int folderFd = openat(place.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = folderFd >= 0 ? fdopendir(folderFd) : nullptr;
    if (!folder) {
        if (folderFd >= 0) close(folderFd);
        return;
    }
    while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".list") != 0) continue;
        const int fd = openat(place.Folder(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            RemoveListed(ReadList(fd));
            unlinkat(place.Folder(), name.c_str(), 0);
        }
        close(fd);
    }
    closedir(folder);
}

}  // namespace platform
