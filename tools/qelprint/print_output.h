// The print command's output file and the end of a print a person stops: the job is written under
// a temporary name beside the output and takes the output's place only when it is whole, and a
// signal that asks the command to stop cancels the job at its next page. What the output may not
// be (the sandbox's own state, a file the print reads) is refused before anything is written, and
// a job its file system has no room for is told as such.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "print_setup.h"
#include "win/platform_control.h"

namespace qelprint {

// Why `output` cannot take a print's job: where it leads (through its links, or as another name of
// the same file) lies in a folder the sandbox `sandboxRoot` keeps (its state folder: the state
// database, its log and index, the spooled jobs; its drive C:, the driver's forms and the settings
// exported) or in the driver folder `driverFolder`, or it is one of `inputs` (the files the print
// reads, each with what to call it: {"the document being printed", path}); "" when it can.
// Nothing is written or removed.
struct InputFile {
    std::string what;
    std::string path;
};
std::string OutputConflict(const std::string& output, const std::string& sandboxRoot, const std::string& driverFolder,
                           const std::vector<InputFile>& inputs);

// Asks the command to stop, from a signal handler (only async-signal-safe work): the print in
// progress is cancelled at its next write to the spooler, or before it starts.
void RequestStop(int signal);
// The signal that asked the command to stop; 0 when none did.
int StopRequested();
// Removes the temporary file a job is being written into, from a signal handler that ends the
// command at once (async-signal-safe); nothing when no job is being written.
void RemovePartialOutput();
// What a stopped print tells: "stopped by SIGINT: the job was cancelled and no output was written".
std::string StoppedText();

// The file a job is written into. A plain file (or one still to be made) is written under a
// temporary name beside it ("NAME.partial-XXXXXX") and takes its place at Keep, so that the output
// is never a job cut short: until then an earlier file of that name is as it was, and a job that
// fails leaves it so. A link is written through: the file it leads to takes the job and the link
// stays. The job keeps the owner, group and mode of the file it replaces; a file with other names
// (hard links), or whose owner or group the command cannot give, keeps its own and has the whole
// job copied into it at Keep. A file the person may not write is refused. A device, a pipe or a
// FIFO is written as it is, with no rename; a FIFO is waited for until a reader opens it. The
// temporary file is removed when the object goes without Keep; only a process killed outright
// leaves it.
class JobOutput {
public:
    JobOutput() = default;
    JobOutput(const JobOutput&) = delete;
    JobOutput& operator=(const JobOutput&) = delete;
    ~JobOutput();
    // Opens the file for `path`; false with `error` ("cannot write PATH: why", or the stop that
    // ended the wait for a FIFO's reader).
    bool Open(const std::string& path, std::string& error);
    // The descriptor to write into, once; the caller owns it then.
    int TakeDescriptor();
    // The descriptor before it is taken (-1 after), to ask about its file system.
    int Descriptor() const { return fd_; }
    // The file the job is written into: the temporary file beside the output, or the output.
    const std::string& WrittenPath() const { return temporary_.empty() ? path_ : temporary_; }
    // Whether the job goes into a plain file (whose size can be told).
    bool RegularFile() const { return regular_; }
    // Puts the whole job in the output's place; false with `error` when that fails (then the
    // temporary file is removed).
    bool Keep(std::string& error);

private:
    // Opens `path_`, a device, a pipe or a FIFO (`fifo`), for writing as it is.
    bool OpenDevice(bool fifo, std::string& error);
    // Copies the temporary file's bytes into the output file itself.
    bool CopyInto(std::string& error);

    std::string path_;       // the file the job goes to: the output, or where its links lead
    std::string temporary_;  // the file written, beside the output; empty: the output itself
    int fd_ = -1;
    bool regular_ = false;
    bool copyInto_ = false;  // Keep copies the job into the output rather than renaming over it
};

// Why a job does not fit on the file system of its output `outputPath`, which had `free` bytes
// free when the job started and takes `room` of them for a job (the spooler keeps the rest free);
// `reached` the bytes the job had written when it was stopped (0 before it started). Collated
// copies that repeat the whole document are named as the cause of a long job.
std::string NoRoomText(const JobOptions& options, const std::string& outputPath, uint64_t free, uint64_t room,
                       uint64_t reached);
// Whether a job that had written `reached` bytes when its output's file system refused more used
// up the room `space` gave it, rather than meeting a disk another writer filled.
bool OutgrewRoom(const platform::OutputSpace& space, uint64_t reached);

}  // namespace qelprint
