// Jobs: a document started on a printer handle becomes a job whose bytes go straight into a file,
// the DOC_INFO output file when one is named (a Windows path inside the sandbox), else a file the
// host handed over for it (SetNextJobOutput), else "state/spool/job-<id>.prn", created
// exclusively so that no job ever writes over another's. A driver writes its job in small pieces;
// they are gathered and reach the file in blocks (the bytes a job has taken are all in its file
// once the document ends, or is aborted in a file the host keeps).
// Jobs are remembered for the rest of the run (finished ones too, so GetJob and the host can
// still find them). Ids come from the sandbox's state database, one transaction each, and are
// never handed out twice while in use: every process using the sandbox draws from the same
// counter, a counter that was lost starts above every job file present (and a database begun anew
// above every id the one set aside shows, or the copy of the counter kept beside it), and past the
// last id the smallest id that no listed job and no job file uses comes next. The database also
// lists the jobs; those left spooling by a writer that is gone are ended as failed when the process
// first opens a printer.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>

#include "advapi32/ansi_text.h"
#include "advapi32/identity.h"
#include "kernel32/file_paths.h"
#include "sandbox/sandbox.h"
#include "state/state_db.h"
#include "state/state_file.h"
#include "winspool/spooler.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace platform::spooler {
namespace {

struct Job {
    DWORD id = 0;
    std::u16string printer, document, user, machine, datatype, statusText, driver;
    DWORD status = JOB_STATUS_SPOOLING;
    DWORD priority = 1;
    DWORD totalPages = 0;
    DWORD pagesPrinted = 0;
    uint64_t size = 0;
    DWORD writeError = 0;  // of the first write the file did not take
    SYSTEMTIME submitted{};
    std::vector<BYTE> devMode;
    std::string outputFile;
    BeneathPath outputPlace;  // a named output file's folder and name in the sandbox
    int fd = -1;
    int writerLock = -1;        // the lock file held while this process writes the job
    bool hostFile = false;      // the file was handed over by the host, which keeps it
    bool spoolFile = false;     // the file is the spool folder's own "job-<id>.prn"
    std::vector<BYTE> pending;  // bytes taken, not yet written to the file
    uint64_t room = 0;          // what the file system may still take, as last asked
    uint64_t sinceAsked = 0;    // bytes written since it was asked
};

// Writes smaller than this are gathered before they go to the file.
constexpr size_t kGatherBytes = 64 << 10;

// A file the host handed over for the next document.
struct HostOutput {
    int fd = -1;
    std::string path;
};

struct JobState {
    std::map<DWORD, std::shared_ptr<Job>> jobs;
    WritePrinterFault fault;
    DWORD writesSeen = 0;
    HostOutput nextOutput;
    bool abandonedEnded = false;  // the jobs of writers that are gone were ended at the first open
};

JobState& State()
{
    static JobState* state = new JobState;
    return *state;
}

// Closes the job's file; bytes not yet written are dropped.
void CloseFile(Job& job)
{
    if (job.fd >= 0) close(job.fd);
    job.fd = -1;
    job.pending = {};
}

// A job being written holds an exclusive lock on its lock file "job-<id>.lock" in the spool
// folder from before it is listed until its record is final: a job still listed as spooling whose
// lock can be taken was left by a process that is gone (the system drops a process's locks when
// it ends, however it ends).
std::string WriterLockName(DWORD id) { return "job-" + std::to_string(id) + ".lock"; }

// Takes the lock of job `id` for this process; -1 when it cannot be had, with why in `error`
// (ERROR_WRITE_PROTECT for a spool folder that cannot be written).
int TakeWriterLock(DWORD id, DWORD& error)
{
    error = ERROR_CANTWRITE;
    BeneathPath place;
    if (!OpenStateFile("spool", WriterLockName(id), place)) return -1;
    const int fd = openat(place.Folder(), place.Name().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        const int cause = errno;
        error = cause == EROFS || cause == EACCES || cause == EPERM ? ERROR_WRITE_PROTECT : WriteErrorFromErrno(cause);
        if (error == ERROR_WRITE_FAULT) error = ERROR_CANTWRITE;
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Drops this process's lock of a job whose record is final, and its lock file.
void ReleaseWriterLock(Job& job)
{
    if (job.writerLock < 0) return;
    BeneathPath place;
    if (OpenStateFile("spool", WriterLockName(job.id), place)) unlinkat(place.Folder(), place.Name().c_str(), 0);
    close(job.writerLock);
    job.writerLock = -1;
}

// Whether the process that wrote job `id` is gone: nobody holds the job's lock (or its lock file
// is missing, as for a job listed by an earlier run).
bool WriterGone(DWORD id)
{
    BeneathPath place;
    if (!OpenStateFile("spool", WriterLockName(id), place)) return false;
    const int fd = openat(place.Folder(), place.Name().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT;
    const bool gone = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);  // drops the lock just taken
    return gone;
}

void RegisterReset()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OnSandboxReset([] {
            std::lock_guard guard(Lock());
            for (auto& entry : State().jobs) {
                CloseFile(*entry.second);
                if (entry.second->writerLock >= 0) close(entry.second->writerLock);
            }
            if (State().nextOutput.fd >= 0) close(State().nextOutput.fd);
            State() = JobState();
        });
    });
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// The highest id among the job files "job-<id>.prn" of the spool folder; 0 when there are none.
uint64_t HighestJobFile(const std::string& spool)
{
    uint64_t highest = 0;
    DIR* folder = opendir(spool.c_str());
    if (!folder) return 0;
    while (dirent* entry = readdir(folder)) {
        std::string_view name = entry->d_name;
        if (name.size() <= 8 || name.substr(0, 4) != "job-" || name.substr(name.size() - 4) != ".prn") continue;
        std::string digits(name.substr(4, name.size() - 8));
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 10) continue;
        highest = std::max<uint64_t>(highest, std::strtoull(digits.c_str(), nullptr, 10));
    }
    closedir(folder);
    return highest;
}

// The largest job id: StartDoc hands the id back as a positive int.
constexpr uint64_t kLastJobId = 0x7FFFFFFF;

// The smallest id from `floor` up that no listed job and no job file uses; 0 when none is free.
uint64_t SmallestFreeJobId(const std::string& spool, uint64_t floor)
{
    while (floor <= kLastJobId) {
        state::Statement free("SELECT MIN(c) FROM (SELECT ?1 AS c UNION ALL SELECT id + 1 FROM jobs WHERE id >= ?1) "
                              "WHERE c <= ?2 AND c NOT IN (SELECT id FROM jobs)");
        free.Bind(1, static_cast<int64_t>(floor)).Bind(2, static_cast<int64_t>(kLastJobId));
        if (!free.Step()) return 0;
        const uint64_t candidate = static_cast<uint64_t>(free.Int(0));
        if (candidate == 0) return 0;
        if (access((spool + "/job-" + std::to_string(candidate) + ".prn").c_str(), F_OK) != 0) return candidate;
        floor = candidate + 1;
    }
    return 0;
}

// Takes the next job id and lists the job, in one transaction; 0 when the state cannot be
// written (`error` says why) or every id is in use. The id is above the counter, every listed job
// and every job file present; past the last id, ids go on from the smallest one free.
DWORD TakeJobId(Job& job, const std::string& spool, DWORD& error)
{
    error = ERROR_CANTWRITE;
    state::Transaction transaction(state::Transaction::Kind::Write);
    if (!transaction.Ok()) {
        error = state::WriteError();
        return 0;
    }
    uint64_t next = 1;
    state::Statement counter("SELECT value FROM counters WHERE name = ?");
    if (counter.BindText(1, state::kNextJobIdCounter).Step())
        next = std::max<uint64_t>(next, static_cast<uint64_t>(counter.Int(0)));
    state::Statement listed("SELECT COALESCE(MAX(id), 0) FROM jobs");
    if (listed.Step()) next = std::max<uint64_t>(next, static_cast<uint64_t>(listed.Int(0)) + 1);
    next = std::max<uint64_t>(next, HighestJobFile(spool) + 1);
    if (next > kLastJobId) next = SmallestFreeJobId(spool, 1);
    if (next == 0) return 0;
    // The lock is held before the job is listed, so no reader sees it listed without its writer.
    job.writerLock = TakeWriterLock(static_cast<DWORD>(next), error);
    if (job.writerLock < 0) return 0;
    state::Statement store("INSERT INTO counters(name, value) VALUES (?, ?) "
                           "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
    store.BindText(1, state::kNextJobIdCounter).Bind(2, static_cast<int64_t>(next + 1));
    state::Statement list("INSERT INTO jobs(id, printer, document, user, file, status) VALUES (?, ?, ?, ?, '', ?)");
    list.Bind(1, static_cast<int64_t>(next))
        .BindText(2, wstr::ToUtf8(job.printer))
        .BindText(3, wstr::ToUtf8(job.document));
    list.BindText(4, wstr::ToUtf8(job.user)).Bind(5, static_cast<int64_t>(job.status));
    const bool stored = store.Run() && list.Run();
    // Kept beside the database file too (none while the state is in memory), under the same write
    // lock, in the order the ids are taken: a database set aside unreadable does not take the last
    // id with it.
    if (const std::string file = state::DatabaseFile(); stored && !file.empty())
        state::KeepNextJobId(file, static_cast<int64_t>(next + 1));
    if (!stored || !transaction.Commit()) {
        error = state::WriteError();
        Job unlisted;
        unlisted.id = static_cast<DWORD>(next);
        unlisted.writerLock = std::exchange(job.writerLock, -1);
        ReleaseWriterLock(unlisted);
        return 0;
    }
    return static_cast<DWORD>(next);
}

// Takes a job that never started off the list (its id stays used).
void DropListedJob(DWORD id)
{
    state::Transaction transaction(state::Transaction::Kind::Write);
    if (!transaction.Ok()) return;
    state::Statement drop("DELETE FROM jobs WHERE id = ?");
    drop.Bind(1, static_cast<int64_t>(id));
    if (drop.Run()) transaction.Commit();
}

// Records a job's file, status, pages and size in the job list.
void UpdateListedJob(const Job& job)
{
    state::Transaction transaction(state::Transaction::Kind::Write);
    if (!transaction.Ok()) return;
    state::Statement update("UPDATE jobs SET file = ?, status = ?, pages = ?, size = ? WHERE id = ?");
    update.BindText(1, job.outputFile)
        .Bind(2, static_cast<int64_t>(job.status))
        .Bind(3, static_cast<int64_t>(job.totalPages));
    update.Bind(4, static_cast<int64_t>(job.size)).Bind(5, static_cast<int64_t>(job.id));
    if (update.Run()) transaction.Commit();
}

std::shared_ptr<Job> FindJob(DWORD id)
{
    auto it = State().jobs.find(id);
    return it == State().jobs.end() ? nullptr : it->second;
}

// The open document of a handle; ERROR_SPL_NO_STARTDOC when there is none.
std::shared_ptr<Job> OpenDocument(HANDLE printer, std::shared_ptr<PrinterHandle>* handleOut = nullptr)
{
    RegisterReset();
    auto handle = FindPrinter(printer);
    if (!handle) return nullptr;
    auto job = handle->documentJob ? FindJob(handle->documentJob) : nullptr;
    if (!job || job->fd < 0) {
        handle->documentJob = 0;
        SetLastError(ERROR_SPL_NO_STARTDOC);
        return nullptr;
    }
    if (handleOut) *handleOut = handle;
    return job;
}

std::u16string MachineName()
{
    WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = std::size(name);
    if (!GetComputerNameW(name, &size)) return u"";
    return u"\\\\" + std::u16string(name, size);
}

// Opens the file for a job's bytes; the error code when it cannot be made. A named output file
// is the caller's to replace; the spool folder's own job files are only ever made new.
DWORD OpenOutput(Job& job, LPCWSTR outputFile, const std::string& spool)
{
    HostOutput& handed = State().nextOutput;
    if (!(outputFile && *outputFile) && handed.fd >= 0) {
        job.fd = std::exchange(handed.fd, -1);
        job.outputFile = std::move(handed.path);
        job.hostFile = true;
        return ERROR_SUCCESS;
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    if (outputFile && *outputFile) {
        // Opened through its folder beneath the sandbox, so no link swapped in leads it outside.
        DWORD error = ERROR_INVALID_NAME;
        if (!OpenBeneath(wstr::View(outputFile), PathUse::Change, job.outputPlace, &error)) return error;
        job.outputFile = job.outputPlace.HostPath();
        job.fd = openat(job.outputPlace.Folder(), job.outputPlace.Name().c_str(), flags | O_TRUNC, 0644);
    } else {
        // Made exclusively in the spool folder, reached without following a link.
        if (!OpenStateFile("spool", "job-" + std::to_string(job.id) + ".prn", job.outputPlace))
            return ERROR_ACCESS_DENIED;
        job.outputFile = job.outputPlace.HostPath();
        job.fd = openat(job.outputPlace.Folder(), job.outputPlace.Name().c_str(), flags | O_EXCL, 0644);
        job.spoolFile = job.fd >= 0;
    }
    if (job.fd >= 0) return ERROR_SUCCESS;
    if (errno == EEXIST) return ERROR_FILE_EXISTS;
    return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
}

DWORD StartDocument(HANDLE printer, LPCWSTR document, LPCWSTR outputFile, LPCWSTR datatype)
{
    RegisterReset();
    auto handle = FindPrinter(printer);
    if (!handle) return ERROR_INVALID_HANDLE;
    if (!(handle->access & PRINTER_ACCESS_USE)) return ERROR_ACCESS_DENIED;
    if (handle->documentJob && FindJob(handle->documentJob) && FindJob(handle->documentJob)->fd >= 0)
        return ERROR_INVALID_PRINTER_STATE;
    if (datatype && !wstr::EqualI(wstr::View(datatype), u"RAW")) return ERROR_INVALID_DATATYPE;
    RegKey key;
    if (OpenPrinterKey(handle->name, u"", false, key) != ERROR_SUCCESS) return ERROR_INVALID_HANDLE;

    auto job = std::make_shared<Job>();
    job->printer = handle->name;
    job->document = wstr::View(document);
    job->user = EffectiveUserName();
    job->machine = MachineName();
    job->datatype = u"RAW";
    job->driver = ReadText(key.get(), u"Printer Driver");
    job->devMode = handle->devMode.empty() ? StoredDevMode(key.get(), u"Default DevMode") : handle->devMode;
    GetSystemTime(&job->submitted);
    std::string spool = StateDirectory("spool");
    if (spool.empty()) {
        state::ReportUnusableStateFolder("spool");
        return ERROR_ACCESS_DENIED;
    }
    // A job file left by a run whose state was lost takes its id out of use: the next id is tried.
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 8 && error == ERROR_FILE_EXISTS; ++attempt) {
        job->id = TakeJobId(*job, spool, error);
        if (job->id == 0) return error;
        error = OpenOutput(*job, outputFile, spool);
        if (error) {
            DropListedJob(job->id);
            ReleaseWriterLock(*job);
        }
        if (error == ERROR_FILE_EXISTS && outputFile && *outputFile) break;
    }
    if (error) return error;
    UpdateListedJob(*job);
    State().jobs[job->id] = job;
    handle->documentJob = job->id;
    return ERROR_SUCCESS;
}

// Bytes written before the room of the file system is asked again: other writers share it.
constexpr uint64_t kRoomRecheckBytes = 64 << 20;

// Makes room for `size` more bytes of the job: the file system's free space is asked again when
// the room last asked does not hold them, or after kRoomRecheckBytes. ERROR_DISK_FULL when it
// cannot take them and leave the part the spooler keeps free.
DWORD TakeRoom(Job& job, uint64_t size)
{
    if (size > job.room || job.sinceAsked + size > kRoomRecheckBytes) {
        job.room = platform::JobOutputSpace(job.fd).room;
        job.sinceAsked = 0;
    }
    if (size > job.room) return ERROR_DISK_FULL;
    job.room -= size;
    job.sinceAsked += size;
    return ERROR_SUCCESS;
}

DWORD WriteAll(int fd, const BYTE* data, DWORD size, DWORD& written)
{
    written = 0;
    while (written < size) {
        ssize_t n = write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return WriteErrorFromErrno(n < 0 ? errno : 0);
        written += static_cast<DWORD>(n);
    }
    return ERROR_SUCCESS;
}

// Writes bytes to the job's file, within the room the spooler leaves it (TakeRoom); `written`
// says how many went. A failure marks the job failed: the file misses bytes the job took.
DWORD WriteJobBytes(Job& job, const BYTE* data, DWORD size, DWORD& written)
{
    written = 0;
    DWORD error = TakeRoom(job, size);
    if (error == ERROR_SUCCESS) error = WriteAll(job.fd, data, size, written);
    if (error != ERROR_SUCCESS) {
        job.status |= JOB_STATUS_ERROR;
        if (job.writeError == 0) job.writeError = error;
    }
    return error;
}

// Writes the gathered bytes to the job's file.
DWORD FlushPending(Job& job)
{
    if (job.pending.empty()) return ERROR_SUCCESS;
    DWORD written = 0;
    const DWORD error = WriteJobBytes(job, job.pending.data(), static_cast<DWORD>(job.pending.size()), written);
    job.pending.clear();
    return error;
}

// Writes record `index` of a level 1 or 2 list: the job at `position` in its printer's queue.
void PackJobRecord(Packer& p, BYTE* records, size_t index, const Job& job, DWORD level, DWORD position)
{
    auto textOrNull = [&p](const std::u16string& text) { return text.empty() ? nullptr : p.Text(text); };
    if (level == 1) {
        JOB_INFO_1W info{};
        info.JobId = job.id;
        info.pPrinterName = p.Text(job.printer);
        info.pMachineName = p.Text(job.machine);
        info.pUserName = p.Text(job.user);
        info.pDocument = p.Text(job.document);
        info.pDatatype = p.Text(job.datatype);
        info.pStatus = textOrNull(job.statusText);
        info.Status = job.status;
        info.Priority = job.priority;
        info.Position = position;
        info.TotalPages = job.totalPages;
        info.PagesPrinted = job.pagesPrinted;
        info.Submitted = job.submitted;
        PutRecord(records, index, info);
        return;
    }
    JOB_INFO_2W info{};
    info.JobId = job.id;
    info.pPrinterName = p.Text(job.printer);
    info.pMachineName = p.Text(job.machine);
    info.pUserName = p.Text(job.user);
    info.pDocument = p.Text(job.document);
    info.pNotifyName = p.Text(job.user);
    info.pDatatype = p.Text(job.datatype);
    info.pPrintProcessor = p.Text(u"winprint");
    info.pParameters = p.Text(u"");
    info.pDriverName = p.Text(job.driver);
    info.pDevMode = job.devMode.empty() ? nullptr : static_cast<LPDEVMODEW>(p.Block(job.devMode));
    info.pStatus = textOrNull(job.statusText);
    info.Status = job.status;
    info.Priority = job.priority;
    info.Position = position;
    info.TotalPages = job.totalPages;
    info.Size = static_cast<DWORD>(std::min<uint64_t>(job.size, 0xFFFFFFFFu));
    info.Submitted = job.submitted;
    info.PagesPrinted = job.pagesPrinted;
    PutRecord(records, index, info);
}

size_t JobRecordSize(DWORD level) { return level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W); }

BOOL PackJob(const Job& job, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    if (level != 1 && level != 2) return Fail(ERROR_INVALID_LEVEL);
    return PackInto(buffer, size, needed, JobRecordSize(level),
                    [&](Packer& p, BYTE* records) { PackJobRecord(p, records, 0, job, level, 1); });
}

// Jobs listed as spooling by a process that is gone (killed while it wrote them) are marked
// failed: they are no longer spooling and will never print. Each is changed only while it is
// still listed as it was read, so a job its writer ended meanwhile keeps its end.
void MarkAbandonedJobsFailed()
{
    std::vector<std::pair<DWORD, DWORD>> abandoned;  // id and status as listed
    {
        state::Transaction transaction(state::Transaction::Kind::Read);
        if (!transaction.Ok()) return;
        state::Statement listed(state::kUnendedJobsQuery);
        while (listed.Step()) {
            const auto id = static_cast<DWORD>(listed.Int(0));
            if (!FindJob(id) && WriterGone(id)) abandoned.emplace_back(id, static_cast<DWORD>(listed.Int(1)));
        }
    }
    for (const auto& [id, status] : abandoned) {
        state::Transaction transaction(state::Transaction::Kind::Write);
        if (!transaction.Ok()) return;
        state::Statement mark("UPDATE jobs SET status = ? WHERE id = ? AND status = ?");
        mark.Bind(1, static_cast<int64_t>((status & ~JOB_STATUS_SPOOLING) | JOB_STATUS_ERROR))
            .Bind(2, static_cast<int64_t>(id))
            .Bind(3, static_cast<int64_t>(status));
        if (!mark.Run() || !transaction.Commit()) continue;
        BeneathPath place;
        if (OpenStateFile("spool", WriterLockName(id), place)) unlinkat(place.Folder(), place.Name().c_str(), 0);
    }
}

// The ids of the spool folder's job lock files "job-<id>.lock".
std::vector<DWORD> WriterLockIds()
{
    std::vector<DWORD> ids;
    BeneathPath place;
    if (!OpenStateFile("spool", ".", place)) return ids;
    const int fd = openat(place.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!folder) {
        if (fd >= 0) close(fd);
        return ids;
    }
    while (dirent* entry = readdir(folder)) {
        std::string_view name = entry->d_name;
        if (name.size() <= 9 || name.substr(0, 4) != "job-" || name.substr(name.size() - 5) != ".lock") continue;
        const std::string digits(name.substr(4, name.size() - 9));
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 10) continue;
        const uint64_t id = std::strtoull(digits.c_str(), nullptr, 10);
        if (id != 0 && id <= kLastJobId) ids.push_back(static_cast<DWORD>(id));
    }
    closedir(folder);
    return ids;
}

// Removes the lock files no process holds: left by a writer killed after its job's record was
// final (a job still listed as spooling is ended by MarkAbandonedJobsFailed first). Done under the
// state's write lock, inside which a writer makes and takes its job's lock (TakeJobId), so that a
// lock file just made is never taken for a stale one.
void RemoveStaleWriterLocks()
{
    std::vector<DWORD> stale;
    for (DWORD id : WriterLockIds())
        if (!FindJob(id) && WriterGone(id)) stale.push_back(id);
    if (stale.empty()) return;
    state::Transaction transaction(state::Transaction::Kind::Write);
    if (!transaction.Ok()) return;
    for (DWORD id : stale) {
        BeneathPath place;
        if (WriterGone(id) && OpenStateFile("spool", WriterLockName(id), place))
            unlinkat(place.Folder(), place.Name().c_str(), 0);
    }
}

// The jobs waiting in a printer's queue, oldest first, from the job list every process shares:
// those still being written or printed. A printed job leaves the queue unless the printer keeps
// printed jobs; a deleted one always leaves it. Jobs of this process come with all their fields;
// those of other processes with what the list keeps (the rest as their documents are started).
std::vector<std::shared_ptr<Job>> QueuedJobs(const std::u16string& printer)
{
    bool keepPrinted = false;
    {
        RegKey key;
        if (OpenPrinterKey(printer, u"", false, key) == ERROR_SUCCESS)
            keepPrinted = (ReadNumber(key.get(), u"Attributes", 0) & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) != 0;
    }
    MarkAbandonedJobsFailed();
    std::vector<std::shared_ptr<Job>> queue;
    state::Transaction transaction(state::Transaction::Kind::Read);
    if (!transaction.Ok()) return queue;
    state::Statement listed("SELECT id, printer, document, user, status, pages, size FROM jobs ORDER BY id");
    while (listed.Step()) {
        const std::u16string name = wstr::FromUtf8(listed.Bytes(1));
        if (!wstr::EqualI(name, printer)) continue;
        const auto id = static_cast<DWORD>(listed.Int(0));
        std::shared_ptr<Job> job = FindJob(id);
        if (!job) {
            job = std::make_shared<Job>();
            job->id = id;
            job->printer = name;
            job->document = wstr::FromUtf8(listed.Bytes(2));
            job->user = wstr::FromUtf8(listed.Bytes(3));
            job->status = static_cast<DWORD>(listed.Int(4));
            job->totalPages = static_cast<DWORD>(listed.Int(5));
            job->size = static_cast<uint64_t>(listed.Int(6));
            job->machine = MachineName();
            job->datatype = u"RAW";
            if (job->status & JOB_STATUS_PRINTED) job->pagesPrinted = job->totalPages;
        }
        if (job->status & JOB_STATUS_DELETED) continue;
        if ((job->status & JOB_STATUS_PRINTED) && !keepPrinted) continue;
        queue.push_back(std::move(job));
    }
    return queue;
}

// The job a handle names: it must belong to the handle's printer.
std::shared_ptr<Job> JobOfPrinter(HANDLE printer, DWORD jobId)
{
    RegisterReset();
    auto handle = FindPrinter(printer);
    if (!handle) return nullptr;
    auto job = FindJob(jobId);
    if (!job || !wstr::EqualI(job->printer, handle->name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return job;
}

DWORD RunJobCommand(Job& job, DWORD command)
{
    switch (command) {
    case 0: return ERROR_SUCCESS;
    case JOB_CONTROL_PAUSE: job.status |= JOB_STATUS_PAUSED; return ERROR_SUCCESS;
    case JOB_CONTROL_RESUME: job.status &= ~JOB_STATUS_PAUSED; return ERROR_SUCCESS;
    case JOB_CONTROL_RESTART: return ERROR_SUCCESS;
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
        // A job still being written stops taking bytes; a finished one is gone, from the job list
        // every process reads too, and with it the spool folder's file of it.
        if (job.fd >= 0) {
            job.status |= JOB_STATUS_DELETING;
            return ERROR_SUCCESS;
        }
        if (job.status & JOB_STATUS_DELETED) return ERROR_SUCCESS;
        job.status |= JOB_STATUS_DELETED;
        if (job.spoolFile && job.outputPlace.Folder() >= 0)
            unlinkat(job.outputPlace.Folder(), job.outputPlace.Name().c_str(), 0);
        UpdateListedJob(job);
        return ERROR_SUCCESS;
    default: return ERROR_INVALID_PARAMETER;
    }
}

// The fields SetJob changes from a level 1 or 2 record.
DWORD ApplyJobFields(Job& job, LPCWSTR document, LPCWSTR user, LPCWSTR statusText, DWORD priority, DWORD totalPages)
{
    if (priority > 99) return ERROR_INVALID_PARAMETER;
    if (document) job.document = wstr::View(document);
    if (user) job.user = wstr::View(user);
    if (statusText) job.statusText = wstr::View(statusText);
    if (priority) job.priority = priority;
    if (totalPages) job.totalPages = totalPages;
    return ERROR_SUCCESS;
}

}  // namespace

void CountPrintedPage(DWORD jobId)
{
    std::lock_guard guard(Lock());
    if (auto job = FindJob(jobId); job && job->fd >= 0) ++job->totalPages;
}

DWORD JobWriteError(DWORD jobId)
{
    std::lock_guard guard(Lock());
    auto job = FindJob(jobId);
    return job ? job->writeError : 0;
}

void EndAbandonedJobsOnce()
{
    RegisterReset();
    if (std::exchange(State().abandonedEnded, true)) return;
    MarkAbandonedJobsFailed();
    RemoveStaleWriterLocks();
    RemoveTemporaryFilesOfEndedProcesses();
}

void SetDocumentStopCheck(HANDLE printer, std::function<bool()> check)
{
    std::lock_guard guard(Lock());
    if (auto handle = FindPrinter(printer)) handle->stopAsked = std::move(check);
}

bool DocumentStopAsked(HANDLE printer)
{
    std::function<bool()> check;
    {
        std::lock_guard guard(Lock());
        if (auto handle = FindPrinter(printer)) check = handle->stopAsked;
    }
    return check && check();
}

DWORD UnfinishedJobs(std::u16string_view printerName)
{
    DWORD count = 0;
    for (const auto& entry : State().jobs)
        if (entry.second->fd >= 0 && wstr::EqualI(entry.second->printer, printerName)) ++count;
    return count;
}

// Ends a document without printing it: the host keeps its file with what the job wrote, a file
// of the job's own goes.
void DropDocument(PrinterHandle& handle, Job& job)
{
    if (job.hostFile) FlushPending(job);
    CloseFile(job);
    if (!job.hostFile) {
        if (job.outputPlace.Folder() >= 0) unlinkat(job.outputPlace.Folder(), job.outputPlace.Name().c_str(), 0);
        else unlink(job.outputFile.c_str());
    }
    job.status = JOB_STATUS_DELETED | (job.status & JOB_STATUS_ERROR);
    UpdateListedJob(job);
    ReleaseWriterLock(job);
    handle.documentJob = 0;
}

DWORD EndOpenDocument(PrinterHandle& handle)
{
    auto job = handle.documentJob ? FindJob(handle.documentJob) : nullptr;
    if (!job || job->fd < 0) {
        handle.documentJob = 0;
        return ERROR_SUCCESS;
    }
    // A file that does not take the last bytes holds a broken job: it goes as an aborted one.
    if (const DWORD error = FlushPending(*job)) {
        DropDocument(handle, *job);
        return error;
    }
    handle.documentJob = 0;
    CloseFile(*job);
    job->pagesPrinted = job->totalPages;
    job->status = (job->status & ~JOB_STATUS_SPOOLING) | JOB_STATUS_PRINTED;
    UpdateListedJob(*job);
    ReleaseWriterLock(*job);
    return ERROR_SUCCESS;
}

}  // namespace platform::spooler

namespace platform {

std::string JobOutputFile(DWORD jobId)
{
    std::lock_guard guard(spooler::Lock());
    auto job = spooler::FindJob(jobId);
    return job ? job->outputFile : std::string();
}

OutputSpace JobOutputSpace(int fd)
{
    // A device, a pipe or a FIFO takes the bytes without a file system's room behind them.
    struct stat file {};
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return {UINT64_MAX, UINT64_MAX};
    struct statvfs system {};
    if (fstatvfs(fd, &system) != 0) return {UINT64_MAX, UINT64_MAX};
    const uint64_t free = static_cast<uint64_t>(system.f_bavail) * system.f_frsize;
    const uint64_t kept =
        std::min<uint64_t>(kJobOutputReserve, static_cast<uint64_t>(system.f_blocks) * system.f_frsize / 20);
    return {free, free > kept ? free - kept : 0};
}

int SetNextJobOutput(int fd, std::string hostPath)
{
    std::lock_guard guard(spooler::Lock());
    spooler::RegisterReset();
    spooler::HostOutput& handed = spooler::State().nextOutput;
    const int untaken = handed.fd;
    handed.fd = fd;
    handed.path = fd >= 0 ? std::move(hostPath) : std::string();
    return untaken;
}

void SetWritePrinterFault(const WritePrinterFault& fault)
{
    std::lock_guard guard(spooler::Lock());
    spooler::RegisterReset();
    spooler::State().fault = fault;
    spooler::State().writesSeen = 0;
}

}  // namespace platform

namespace spool = platform::spooler;

DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo)
{
    std::lock_guard guard(spool::Lock());
    if (level != 1) return spool::Fail(ERROR_INVALID_LEVEL);
    if (!docInfo) return spool::Fail(ERROR_INVALID_PARAMETER);
    DOC_INFO_1W info;
    std::memcpy(&info, docInfo, sizeof(info));
    if (DWORD error = spool::StartDocument(printer, info.pDocName, info.pOutputFile, info.pDatatype))
        return spool::Fail(error);
    return spool::FindPrinter(printer)->documentJob;
}

DWORD StartDocPrinterA(HANDLE printer, DWORD level, LPBYTE docInfo)
{
    if (level != 1) return spool::Fail(ERROR_INVALID_LEVEL);
    if (!docInfo) return spool::Fail(ERROR_INVALID_PARAMETER);
    DOC_INFO_1A info;
    std::memcpy(&info, docInfo, sizeof(info));
    std::u16string document = platform::AnsiToWide(info.pDocName);
    std::u16string output = platform::AnsiToWide(info.pOutputFile);
    std::u16string datatype = platform::AnsiToWide(info.pDatatype);
    DOC_INFO_1W wide{info.pDocName ? document.data() : nullptr, info.pOutputFile ? output.data() : nullptr,
                     info.pDatatype ? datatype.data() : nullptr};
    return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&wide));
}

BOOL StartPagePrinter(HANDLE printer)
{
    std::lock_guard guard(spool::Lock());
    return spool::OpenDocument(printer) ? TRUE : FALSE;
}

BOOL EndPagePrinter(HANDLE printer)
{
    std::lock_guard guard(spool::Lock());
    auto job = spool::OpenDocument(printer);
    if (!job) return FALSE;
    ++job->totalPages;
    return TRUE;
}

BOOL WritePrinter(HANDLE printer, LPVOID buffer, DWORD bufferSize, LPDWORD written)
{
    const bool stop = spool::DocumentStopAsked(printer);
    std::lock_guard guard(spool::Lock());
    if (!written) return spool::Fail(ERROR_INVALID_PARAMETER);
    *written = 0;
    auto job = spool::OpenDocument(printer);
    if (!job) return FALSE;
    if (!buffer && bufferSize) return spool::Fail(ERROR_INVALID_PARAMETER);
    // A stop the document's owner asks for cancels the job: it takes no more bytes.
    if (stop && !(job->status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED))) {
        spool::RunJobCommand(*job, JOB_CONTROL_CANCEL);
        if (job->writeError == 0) job->writeError = ERROR_PRINT_CANCELLED;
    }
    if (job->status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) return spool::Fail(ERROR_PRINT_CANCELLED);
    const platform::WritePrinterFault& fault = spool::State().fault;
    DWORD size = bufferSize;
    if (fault.kind != platform::WritePrinterFault::Kind::None && ++spool::State().writesSeen > fault.afterWrites) {
        if (fault.kind == platform::WritePrinterFault::Kind::Fail) return spool::Fail(fault.error);
        size = std::min(size, fault.maxBytes);
    }
    const BYTE* bytes = static_cast<const BYTE*>(buffer);
    if (job->pending.size() + size > spool::kGatherBytes) {
        if (DWORD error = spool::FlushPending(*job)) return spool::Fail(error);
    }
    if (size < spool::kGatherBytes) {
        if (job->pending.capacity() == 0) job->pending.reserve(spool::kGatherBytes);
        job->pending.insert(job->pending.end(), bytes, bytes + size);
        job->size += size;
        *written = size;
        return TRUE;
    }
    DWORD count = 0;
    const DWORD error = spool::WriteJobBytes(*job, bytes, size, count);
    job->size += count;
    *written = count;
    return error == ERROR_SUCCESS ? TRUE : spool::Fail(error);
}

BOOL EndDocPrinter(HANDLE printer)
{
    std::lock_guard guard(spool::Lock());
    std::shared_ptr<spool::PrinterHandle> handle;
    if (!spool::OpenDocument(printer, &handle)) return FALSE;
    if (DWORD error = spool::EndOpenDocument(*handle)) return spool::Fail(error);
    return TRUE;
}

BOOL AbortPrinter(HANDLE printer)
{
    std::lock_guard guard(spool::Lock());
    std::shared_ptr<spool::PrinterHandle> handle;
    auto job = spool::OpenDocument(printer, &handle);
    if (!job) return FALSE;
    spool::DropDocument(*handle, *job);
    return TRUE;
}

BOOL GetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD bufferSize, LPDWORD needed)
{
    std::lock_guard guard(spool::Lock());
    auto job = spool::JobOfPrinter(printer, jobId);
    if (!job) return FALSE;
    return spool::PackJob(*job, level, buffer, bufferSize, needed);
}

// `count` jobs of the printer's queue from position `first` (0 is the first job), as level 1 or 2
// records; none past the queue's end.
BOOL EnumJobsW(HANDLE printer, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD bufferSize, LPDWORD needed,
               LPDWORD returned)
{
    std::lock_guard guard(spool::Lock());
    spool::RegisterReset();
    auto handle = spool::FindPrinter(printer);
    if (!handle) return FALSE;
    if (level != 1 && level != 2) return spool::Fail(ERROR_INVALID_LEVEL);
    if (!needed || !returned) return spool::Fail(ERROR_INVALID_PARAMETER);
    *returned = 0;
    const std::vector<std::shared_ptr<spool::Job>> queue = spool::QueuedJobs(handle->name);
    const size_t from = std::min<size_t>(first, queue.size());
    const size_t taken = std::min<size_t>(count, queue.size() - from);
    if (taken == 0) {
        *needed = 0;
        return TRUE;
    }
    const BOOL packed = spool::PackInto(
        buffer, bufferSize, needed, taken * spool::JobRecordSize(level), [&](spool::Packer& p, BYTE* records) {
            for (size_t i = 0; i < taken; ++i)
                spool::PackJobRecord(p, records, i, *queue[from + i], level, static_cast<DWORD>(from + i + 1));
        });
    if (packed) *returned = static_cast<DWORD>(taken);
    return packed;
}

BOOL SetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE info, DWORD command)
{
    std::lock_guard guard(spool::Lock());
    auto job = spool::JobOfPrinter(printer, jobId);
    if (!job) return FALSE;
    DWORD error = ERROR_SUCCESS;
    if (level == 1 || level == 2) {
        if (!info) return spool::Fail(ERROR_INVALID_PARAMETER);
        if (level == 1) {
            JOB_INFO_1W record;
            std::memcpy(&record, info, sizeof(record));
            error = spool::ApplyJobFields(*job, record.pDocument, record.pUserName, record.pStatus, record.Priority,
                                          record.TotalPages);
        } else {
            JOB_INFO_2W record;
            std::memcpy(&record, info, sizeof(record));
            error = spool::ApplyJobFields(*job, record.pDocument, record.pUserName, record.pStatus, record.Priority,
                                          record.TotalPages);
        }
    } else if (level != 0) {
        error = ERROR_INVALID_LEVEL;
    } else if (command == 0) {
        error = ERROR_INVALID_PARAMETER;
    }
    if (error == ERROR_SUCCESS) error = spool::RunJobCommand(*job, command);
    return error == ERROR_SUCCESS ? TRUE : spool::Fail(error);
}
