// The print command's output file: refused where it would destroy what the print reads or the
// sandbox's own state, written under a temporary name until the job is whole, the room its file
// system has for the job, and the stop a signal asks for.
#include "print_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace qelprint {
namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

// The temporary file the job is written into while it is, for a stop that ends the command at
// once to remove from its signal handler (which can read nothing but a fixed buffer); empty when
// there is none.
char g_partialPath[4096];
volatile std::sig_atomic_t g_partialNamed = 0;

void NamePartial(const std::string& path)
{
    g_partialNamed = 0;
    if (path.size() >= sizeof g_partialPath) return;
    std::memcpy(g_partialPath, path.c_str(), path.size() + 1);
    g_partialNamed = 1;
}

// Whether `path` is `folder` or lies below it (both already in canonical form).
bool Within(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    auto [folderEnd, pathAt] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folderEnd == folder.end();
}

// The file of `folder` that `output` names by another name (a hard link); empty when none. Only a
// file with more than one name can be one.
std::string FileNamedIn(const std::string& output, const std::filesystem::path& folder)
{
    struct stat status {};
    if (stat(output.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink < 2) return "";
    std::error_code ec;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && entry != std::filesystem::recursive_directory_iterator(); entry.increment(ec)) {
        std::error_code same;
        if (entry->is_regular_file(same) && std::filesystem::equivalent(output, entry->path(), same))
            return entry->path().string();
    }
    return "";
}

// The file `path` names once its symbolic links are followed, whether that file exists or not: a
// dangling link names the file a write through it creates. `path` itself when it is no link, and
// when its links cannot be read or go round (opening it then says why).
std::string LinkTarget(const std::string& path)
{
    std::error_code ec;
    if (struct stat status{}; stat(path.c_str(), &status) == 0) {
        const std::filesystem::path file = std::filesystem::canonical(path, ec);
        return ec ? path : file.string();
    }
    constexpr int kMostLinks = 40;  // as many as the system follows in one path
    std::filesystem::path at = path;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        if (!std::filesystem::is_symlink(at, ec)) return at.string();
        const std::filesystem::path target = std::filesystem::read_symlink(at, ec);
        if (ec) return path;
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return path;
}

// A size as a person reads it: "512 bytes", "12.3 MB", "24.3 GB".
std::string SizeText(uint64_t bytes)
{
    char text[32];
    if (bytes < 1000 * 1000) std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else if (bytes < 1000ull * 1000 * 1000) std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    else std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
    return text;
}

}  // namespace

std::string OutputConflict(const std::string& output, const std::string& sandboxRoot, const std::string& driverFolder,
                           const std::vector<InputFile>& inputs)
{
    // The place the job would go: where the output's links lead.
    std::error_code ec;
    const std::filesystem::path place = std::filesystem::weakly_canonical(LinkTarget(output), ec);
    struct Kept {
        std::string folder;
        const char* what;
        const char* holds;
    };
    const Kept kept[] = {
        {sandboxRoot.empty() ? "" : sandboxRoot + "/state", "the sandbox's state folder",
         "its printers, settings and jobs"},
        {sandboxRoot.empty() ? "" : sandboxRoot + "/drive_c",
         "the sandbox's drive C:", "the driver's forms and exported settings"},
        {driverFolder, "the driver folder", "the driver's libraries and data"},
    };
    for (const Kept& k : kept) {
        std::error_code folderError;
        const std::filesystem::path folder = std::filesystem::weakly_canonical(k.folder, folderError);
        if (k.folder.empty() || folder.empty() || place.empty() ||
            (!Within(place, folder) && FileNamedIn(output, folder).empty()))
            continue;
        return output + " is in " + k.what + " " + folder.string() + ", which holds " + k.holds +
               "; give another --output";
    }
    for (const InputFile& input : inputs) {
        std::error_code same;
        if (!input.path.empty() && std::filesystem::equivalent(output, input.path, same))
            return output + " is " + input.what + "; give another --output";
    }
    return "";
}

void RequestStop(int signal) { g_stopSignal = signal; }

int StopRequested() { return g_stopSignal; }

void RemovePartialOutput()
{
    if (g_partialNamed) unlink(g_partialPath);
}

std::string StoppedText()
{
    const int signal = StopRequested();
    const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "";
    return std::string("stopped by ") + (*name ? name : "signal " + std::to_string(signal)) +
           ": the job was cancelled and no output was written";
}

JobOutput::~JobOutput()
{
    if (fd_ >= 0) close(fd_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
    g_partialNamed = 0;
}

bool JobOutput::Open(const std::string& path, std::string& error)
{
    path_ = path;
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) return OpenDevice(S_ISFIFO(status.st_mode), error);
    // A link is written through: the job goes where the link leads, and the link stays.
    const std::string target = LinkTarget(path);
    // A file the person may not write is refused as a shell's redirection refuses it, though its
    // folder would take the job beside it.
    if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = target;
    std::string name = target + ".partial-XXXXXX";
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        // A folder that takes no new file: the output itself is written, as a file in place.
        fd_ = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        regular_ = fd_ >= 0;
        if (fd_ < 0) error = "cannot write " + path + ": " + std::strerror(errno);
        return fd_ >= 0;
    }
    temporary_ = name;
    NamePartial(temporary_);
    regular_ = true;
    if (!exists) {
        // A new file gets the mode a new file gets.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd_, 0644 & ~mask);
        return true;
    }
    // The job takes the owner, group and mode of the file it replaces (the owner first: a change
    // of owner clears the set-id bits). A file with other names, or whose owner or group this
    // process cannot give, keeps its own: the job is copied into it once whole.
    const bool owned = fchown(fd_, status.st_uid, status.st_gid) == 0;
    fchmod(fd_, status.st_mode & 07777);
    copyInto_ = !owned || status.st_nlink > 1;
    return true;
}

bool JobOutput::OpenDevice(bool fifo, std::string& error)
{
    // A device or a pipe takes the job as it comes; a FIFO opens once a reader has opened it,
    // which the person is told, and a stop ends the wait.
    constexpr useconds_t kReaderPoll = 50000;
    bool told = false;
    for (;;) {
        fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
        if (fd_ >= 0 || !fifo || errno != ENXIO) break;
        if (StopRequested()) {
            error = StoppedText();
            return false;
        }
        if (!told)
            std::fprintf(stderr, "qelprint: waiting for a program to read the FIFO %s (Ctrl-C stops)\n", path_.c_str());
        told = true;
        usleep(kReaderPoll);
    }
    if (fd_ < 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    if (fifo) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return true;
}

int JobOutput::TakeDescriptor()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool JobOutput::Keep(std::string& error)
{
    if (temporary_.empty()) return true;
    if (copyInto_) {
        if (!CopyInto(error)) return false;
        unlink(temporary_.c_str());
        g_partialNamed = 0;
        temporary_.clear();
        return true;
    }
    if (std::rename(temporary_.c_str(), path_.c_str()) == 0) {
        g_partialNamed = 0;
        temporary_.clear();
        return true;
    }
    error = "cannot put the job in place of " + path_ + ": " + std::strerror(errno);
    return false;
}

bool JobOutput::CopyInto(std::string& error)
{
    const int from = open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = from < 0 ? -1 : open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    int why = to < 0 ? errno : 0;
    // Written over from the start and cut to the job's length after, so that the file system
    // needs room only for what the job adds to the file's size.
    off_t length = 0;
    std::vector<char> buffer(1 << 20);
    while (why == 0) {
        const ssize_t got = read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) why = errno;
        if (got <= 0) break;
        for (ssize_t done = 0; why == 0 && done < got;) {
            const ssize_t put = pwrite(to, buffer.data() + done, static_cast<size_t>(got - done), length + done);
            if (put < 0 && errno != EINTR) why = errno;
            if (put == 0) why = ENOSPC;
            if (put > 0) done += put;
        }
        length += got;
    }
    if (why == 0 && ftruncate(to, length) != 0) why = errno;
    if (to >= 0 && close(to) != 0 && why == 0) why = errno;
    if (from >= 0) close(from);
    if (why != 0) error = "cannot put the job in place of " + path_ + ": " + std::strerror(why);
    return why == 0;
}

bool OutgrewRoom(const platform::OutputSpace& space, uint64_t reached)
{
    // The spooler refuses a write whole: the job stops short of its room by less than the
    // largest write, some megabytes.
    constexpr uint64_t kLargestWrite = 16 << 20;
    return space.room != UINT64_MAX && reached + std::max(kLargestWrite, space.room / 10) >= space.room;
}

std::string NoRoomText(const JobOptions& options, const std::string& outputPath, uint64_t free, uint64_t room,
                       uint64_t reached)
{
    std::string text =
        "the job does not fit on the file system of " + outputPath + ": it has " + SizeText(free) + " free, ";
    if (reached == 0) text += "all of which stay free for the sandbox and the system";
    else
        text += "of which " + SizeText(free - room) + " stay free for the sandbox and the system, and the job was " +
                "stopped when it had written " + SizeText(reached);
    if (options.collate && options.copies > 1)
        text += " (each of the " + std::to_string(options.copies) + " collated copies repeats the whole document)";
    return text + "; free some room or give another --output";
}

}  // namespace qelprint
