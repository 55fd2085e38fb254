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

// The file of the state folder that `output` names by another name (a hard link); empty when none.
std::string StateFileNamed(const std::string& output, const std::filesystem::path& stateFolder)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(output, ec)) return "";
    for (auto entry = std::filesystem::recursive_directory_iterator(stateFolder, ec);
         !ec && entry != std::filesystem::recursive_directory_iterator(); entry.increment(ec)) {
        std::error_code same;
        if (entry->is_regular_file(same) && std::filesystem::equivalent(output, entry->path(), same))
            return entry->path().string();
    }
    return "";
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

std::string OutputConflict(const std::string& output, const std::string& stateFolder,
                           const std::vector<InputFile>& inputs)
{
    std::error_code ec;
    const std::filesystem::path place = std::filesystem::weakly_canonical(output, ec);
    const std::filesystem::path state = std::filesystem::weakly_canonical(stateFolder, ec);
    if (!stateFolder.empty() && !place.empty() && !state.empty() &&
        (Within(place, state) || !StateFileNamed(output, state).empty()))
        return output + " is in the sandbox's state folder " + state.string() +
               ", which holds its printers, settings and jobs; give another --output";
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
    if (exists && !S_ISREG(status.st_mode)) {
        // A device or a pipe takes the job as it comes.
        fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ >= 0) return true;
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // A link to a file is followed: the job takes the place of the file it names.
    std::error_code ec;
    struct stat link {};
    if (exists && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        path_ = std::filesystem::canonical(path, ec).string();
    if (ec) path_ = path;
    std::string name = path_ + ".partial-XXXXXX";
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        // A folder that takes no new file: the output itself is written, as a file in place.
        path_ = path;
        fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        regular_ = fd_ >= 0;
        if (fd_ < 0) error = "cannot write " + path + ": " + std::strerror(errno);
        return fd_ >= 0;
    }
    temporary_ = name;
    NamePartial(temporary_);
    // The job gets the mode of the file it replaces, or that of a new file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, exists ? (status.st_mode & 07777) : (0644 & ~mask));
    regular_ = true;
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
    if (std::rename(temporary_.c_str(), path_.c_str()) == 0) {
        g_partialNamed = 0;
        temporary_.clear();
        return true;
    }
    error = "cannot put the job in place of " + path_ + ": " + std::strerror(errno);
    return false;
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
