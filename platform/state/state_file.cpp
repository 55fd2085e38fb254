// The sandbox's state database file: its schema and the checks made at every open, a new one made
// whole beside its place before it takes the place, one that is damaged or of another system set
// aside with a report, and one that cannot be written opened to read only. Each open runs under
// the connection's lock (state_db.cpp).
#include "state/state_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "kernel32/file_paths.h"
#include "sandbox/sandbox.h"
#include "state/state_db.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winspool.h"

namespace platform::state {
namespace {

// Jobs listed as spooling and not ended (printed, deleted or failed): JOB_STATUS_SPOOLING set,
// JOB_STATUS_ERROR, JOB_STATUS_PRINTED and JOB_STATUS_DELETED clear. The job list keeps an index
// of them, which a query reaches only when its condition holds this term word for word.
#define UNENDED_JOB_TERM "status & 394 = 8"
static_assert((JOB_STATUS_SPOOLING | JOB_STATUS_ERROR | JOB_STATUS_PRINTED | JOB_STATUS_DELETED) == 394 &&
              JOB_STATUS_SPOOLING == 8);

// The tables and indexes of the state. SQLite keeps each one's statement in sqlite_master as
// "<create> <name><definition>" (without "IF NOT EXISTS"); a database is told to be this
// system's by those texts, so a definition never changes once databases hold it.
struct SchemaObject {
    const char* type;  // as sqlite_master names it
    const char* create;
    const char* name;
    const char* definition;
};
constexpr SchemaObject kSchema[] = {
    {"table", "CREATE TABLE", "reg_keys",
     "("
     "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
     "  parent INTEGER NOT NULL,"
     "  name BLOB NOT NULL,"
     "  folded BLOB NOT NULL,"
     "  written INTEGER NOT NULL,"
     "  session INTEGER NOT NULL DEFAULT 0)"},
    {"index", "CREATE UNIQUE INDEX", "reg_keys_by_name", " ON reg_keys(parent, folded, session)"},
    {"table", "CREATE TABLE", "reg_values",
     "("
     "  key INTEGER NOT NULL,"
     "  folded BLOB NOT NULL,"
     "  seq INTEGER NOT NULL,"
     "  name BLOB NOT NULL,"
     "  type INTEGER NOT NULL,"
     "  data BLOB NOT NULL,"
     "  PRIMARY KEY(key, folded))"},
    {"table", "CREATE TABLE", "jobs",
     "("
     "  id INTEGER PRIMARY KEY,"
     "  printer TEXT NOT NULL,"
     "  document TEXT NOT NULL,"
     "  user TEXT NOT NULL,"
     "  file TEXT NOT NULL,"
     "  status INTEGER NOT NULL,"
     "  pages INTEGER NOT NULL DEFAULT 0,"
     "  size INTEGER NOT NULL DEFAULT 0)"},
    {"table", "CREATE TABLE", "counters", "(name TEXT PRIMARY KEY, value INTEGER NOT NULL)"},
    {"index", "CREATE INDEX", "jobs_unended", " ON jobs(id) WHERE " UNENDED_JOB_TERM},
};

// What the user reads for an error ErrorOf gives.
std::string CauseText(DWORD error, int code)
{
    switch (error) {
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_FILE_TOO_LARGE: return "the file-size limit of the process is reached";
    case ERROR_WRITE_PROTECT: return "the sandbox is read-only";
    default: return sqlite3_errstr(code);
    }
}

// Waits in short steps: many processes take turns quickly, none is put off for long.
int WaitBusy(void*, int attempt)
{
    return attempt < kBusyTimeoutMs ? (std::this_thread::sleep_for(std::chrono::milliseconds(1)), 1) : 0;
}

// What is wrong with the place `path` of the state for a plain file (or, `folder`, for a folder):
// "is a symbolic link, ...", "is a named pipe, not a file", ...; empty when it is absent or what it
// should be. A link is never followed, and a file with other names could be reached from outside
// the sandbox through them.
std::string PlaceFault(const std::string& path, bool folder)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? "" : std::string("cannot be looked at (") + std::strerror(errno) + ")";
    const char* wanted = folder ? "a folder" : "a file";
    if (S_ISLNK(info.st_mode)) return "is a symbolic link, which the sandbox does not follow";
    if (S_ISDIR(info.st_mode)) return folder ? "" : "is a folder, not a file";
    if (S_ISREG(info.st_mode) && folder) return "is a file, not a folder";
    if (S_ISREG(info.st_mode))
        return info.st_nlink == 1 ? ""
                                  : "has " + std::to_string(info.st_nlink) +
                                        " names (hard links), which would reach it from outside the sandbox";
    const char* kind = S_ISFIFO(info.st_mode)                           ? "a named pipe"
                       : S_ISSOCK(info.st_mode)                         ? "a socket"
                       : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                                                                        : "no file";
    return std::string("is ") + kind + ", not " + wanted;
}

// Why the database `file` or one of its companions (log, index, journal) cannot be used as it
// stands: "it is a symbolic link, ..." or "its write-ahead log <path> is ..."; empty when each is
// absent or a plain file.
std::string UnsafeFiles(const std::string& file)
{
    if (std::string fault = PlaceFault(file, false); !fault.empty()) return "it " + fault;
    static constexpr std::pair<const char*, const char*> kCompanions[] = {
        {"-wal", "write-ahead log"}, {"-shm", "shared-memory index"}, {"-journal", "rollback journal"}};
    for (const auto& [suffix, name] : kCompanions)
        if (std::string fault = PlaceFault(file + suffix, false); !fault.empty())
            return std::string("its ") + name + " " + file + suffix + " " + fault;
    return "";
}

// A command makes its changes one small transaction each (a registry value is 2 or 3 pages of the
// log), some hundred of them when a sheet stores its settings. Left to SQLite's default (a
// checkpoint once the log holds 1,000 pages) the log grows to megabytes beside a database of some
// tens of pages, and a file-size limit or a nearly full disk is met by the log alone. Moved into
// the database every 16 pages, the log starts over from its beginning and stays about as large as
// the database. A checkpoint that readers hold up waits for the next change; nobody waits for it.
// The log is never cut shorter while the database is in use (no journal size limit): another
// process that read the index's frame count just before the log started over would take the
// shorter log for one cut short (`LogLostOrCut`) and set the whole state aside.
constexpr int kLogCheckpointPages = 16;

// Databases up to this size get the full check (indexes against their tables) at every open;
// larger ones the structure check, unless they are opened after a crash.
constexpr int64_t kFullCheckBytes = 16 << 20;

// One number a query answers (`text`, when given, bound as its parameter); -1 when it cannot be
// read.
int64_t QueryNumber(sqlite3* db, const char* sql, const char* text = nullptr)
{
    sqlite3_stmt* statement = nullptr;
    int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        (text == nullptr || sqlite3_bind_text(statement, 1, text, -1, SQLITE_STATIC) == SQLITE_OK) &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// What SetUp answers for a database of another system.
constexpr int kForeignDatabase = -1;

// What a database's sqlite_master holds, measured against the schema.
struct SchemaFinding {
    int64_t objects = 0;  // its tables, indexes, triggers and views, SQLite's own among them
    // The first one that is not this system's: one the schema does not make, or makes otherwise
    // (a table of other columns). SQLite's own ("sqlite_...": its sequence table, the indexes of
    // key constraints, its statistics) go with the schema's. Empty when there is none.
    std::string foreign;
    std::string missing;  // the statements that make what of the schema is missing
};

// Reads the database's sqlite_master into `finding`; what reading it met, SQLITE_OK when it read.
int ReadSchema(sqlite3* db, SchemaFinding& finding)
{
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master", -1, &statement, nullptr);
    const auto text = [&](int column) {
        const unsigned char* value = sqlite3_column_text(statement, column);
        return std::string(value ? reinterpret_cast<const char*>(value) : "");
    };
    bool present[std::size(kSchema)] = {};
    while (code == SQLITE_OK && (code = sqlite3_step(statement)) == SQLITE_ROW) {
        code = SQLITE_OK;
        ++finding.objects;
        const std::string type = text(0), name = text(1);
        if (name.rfind("sqlite_", 0) == 0 || !finding.foreign.empty()) continue;
        const SchemaObject* own = std::find_if(std::begin(kSchema), std::end(kSchema),
                                               [&](const SchemaObject& object) { return name == object.name; });
        if (own == std::end(kSchema) || type != own->type)
            finding.foreign = "it holds a " + type + " \"" + name + "\" of another system";
        else if (text(2) != std::string(own->create) + " " + own->name + own->definition)
            finding.foreign = "its " + type + " \"" + name + "\" is not defined as this system defines it";
        else present[own - kSchema] = true;
    }
    sqlite3_finalize(statement);
    for (size_t i = 0; i < std::size(kSchema); ++i)
        if (!present[i])
            finding.missing +=
                std::string(kSchema[i].create) + " IF NOT EXISTS " + kSchema[i].name + kSchema[i].definition + ";";
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// The system's error behind the last open that failed (0: none), taken where the failure was met
// (a rollback after it may clear what SQLite keeps).
int g_openErrno = 0;

// The tables (made in the main file before it switches to its write-ahead log, so that the file
// always holds them) and the checks, on a freshly opened connection: a file with pages but
// without the tables lost them with its write-ahead log; a damaged file answers SQLITE_CORRUPT,
// one of another system kForeignDatabase. `afterCrash`: a log was left behind.
int SetUp(sqlite3* db, const std::string& file, bool afterCrash, std::string& fault)
{
    const auto failed = [db](int code) {
        g_openErrno = sqlite3_system_errno(db);
        return code;
    };
    const std::string settings =
        "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=" + std::to_string(kLogCheckpointPages) + ";";
    int code = sqlite3_exec(db, settings.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return failed(code);
    code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return failed(code);
    SchemaFinding schema;
    code = ReadSchema(db, schema);
    const int64_t pages = QueryNumber(db, "PRAGMA page_count");
    struct stat info;
    const bool holdsPages = file != ":memory:" && stat(file.c_str(), &info) == 0 && info.st_size > 0;
    if (code == SQLITE_OK && schema.objects == 0 && holdsPages) {
        fault = "its tables are missing: its write-ahead log was lost or cut";
        code = SQLITE_CORRUPT;
    }
    if (code == SQLITE_OK) {
        const int64_t bytes = pages * QueryNumber(db, "PRAGMA page_size");
        code = CheckDatabase(db, afterCrash || bytes <= kFullCheckBytes, fault);
    }
    if (code == SQLITE_OK && !schema.foreign.empty()) {
        fault = schema.foreign;
        code = kForeignDatabase;
    }
    if (code == SQLITE_OK && !schema.missing.empty())
        code = sqlite3_exec(db, schema.missing.c_str(), nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        if (code != kForeignDatabase) failed(code);
        Exec(db, "ROLLBACK");
        return code;
    }
    code = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    return code == SQLITE_OK ? code : failed(code);
}

// Opens a database file, made when missing if `create`, and sets it up (see SetUp); null with
// what it met in `code` and `fault` when it cannot be used.
sqlite3* OpenFile(const std::string& file, bool create, int& code, std::string& fault)
{
    g_openErrno = 0;
    // A write-ahead log left behind by a process that did not close its connection (a crash).
    const bool afterCrash = file != ":memory:" && access((file + "-wal").c_str(), F_OK) == 0;
    sqlite3* db = nullptr;
    const int flags =
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | (file == ":memory:" ? 0 : SQLITE_OPEN_NOFOLLOW);
    code = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (code != SQLITE_OK) {
        g_openErrno = db ? sqlite3_system_errno(db) : 0;
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_handler(db, WaitBusy, nullptr);
    sqlite3_extended_result_codes(db, 0);
    // Processes that open a new database together race to switch it to WAL and to make its
    // tables, and every set-up reads through the log's index; a lock race SQLite does not wait
    // out fails the whole set-up, which is then tried again within the same limit as any wait.
    code = RetryLockRace(
        [&] {
            fault.clear();
            return SetUp(db, file, afterCrash, fault);
        },
        [] { return true; });
    if (code != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

std::vector<std::string> g_reports;  // guarded by Lock()

platform::StateIndexHook g_indexHook = nullptr;  // guarded by Lock()
void* g_indexHookContext = nullptr;

// A write-ahead log that a process ended without closing (a crash) left behind, then lost or cut:
// the shared-memory index still counts its frames, and the log file is gone or shorter than they
// need. Looked at under a shared lock on the index's "in use" byte; when that lock is not to be
// had, nothing is concluded. A process that closes the database last removes the index first and
// the log after it, keeping the frame count in the index: an index that is no longer in place
// when the log is found missing was closed in order while it was read, and nothing was lost. The
// fault in `fault`.
bool LogLostOrCut(const std::string& file, std::string& fault)
{
    const std::string indexFile = file + "-shm";
    const int index = open(indexFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (index < 0) return false;
    struct flock inUse {};
    inUse.l_type = F_RDLCK;
    inUse.l_whence = SEEK_SET;
    inUse.l_start = 128;  // the byte SQLite locks while a connection uses the index
    inUse.l_len = 1;
    bool lost = false;
    unsigned char header[48];
    if (fcntl(index, F_SETLK, &inUse) == 0 && pread(index, header, sizeof header, 0) == ssize_t(sizeof header) &&
        header[12] != 0) {
        uint32_t frames = 0;
        uint16_t pageSize = 0;
        std::memcpy(&frames, header + 16, sizeof frames);
        std::memcpy(&pageSize, header + 14, sizeof pageSize);
        const uint64_t page = pageSize == 1 ? 65536 : pageSize;
        if (g_indexHook) g_indexHook(g_indexHookContext);
        struct stat log;
        if (frames > 0 && stat((file + "-wal").c_str(), &log) != 0) {
            fault = "its write-ahead log is missing";
            lost = true;
        } else if (frames > 0 && uint64_t(log.st_size) < 32 + uint64_t(frames) * (24 + page)) {
            fault = "its write-ahead log is cut short";
            lost = true;
        }
        struct stat opened, named;
        if (lost && (fstat(index, &opened) != 0 || opened.st_nlink == 0 || stat(indexFile.c_str(), &named) != 0 ||
                     named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)) {
            fault.clear();
            lost = false;
        }
    }
    close(index);  // drops the lock
    return lost;
}

// The names a database `file` is set aside under: "<file>.damaged" for the first, then
// "<file>.damaged-2", "<file>.damaged-3" ..., so that no copy set aside replaces an earlier one.
std::string SetAsideName(const std::string& file, int number)
{
    return file + ".damaged" + (number > 1 ? "-" + std::to_string(number) : "");
}

// The copies of `file` set aside so far, by their number: the files "<file>.damaged[-N]" (their logs
// and journals are not copies of their own).
std::vector<std::string> SetAsideCopies(const std::string& file)
{
    std::vector<std::string> copies;
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
    const std::string prefix = file.substr(slash == std::string::npos ? 0 : slash + 1) + ".damaged";
    DIR* listing = opendir(folder.c_str());
    if (!listing) return copies;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        if (rest.empty() || (rest.size() > 1 && rest[0] == '-' &&
                             rest.find_first_not_of("0123456789", 1) == std::string::npos && rest.size() < 10))
            copies.push_back(folder + "/" + name);
    }
    closedir(listing);
    return copies;
}

// State that cannot be carried on (damaged, or of another system) is not used: the file is kept
// for a look under a name of its own (with its log and journal, which belong to it) and reported
// with that name, and a new one is begun at the next use. `finding` says what was found ("is
// damaged (...)").
void SetAside(const std::string& file, const std::string& finding)
{
    const std::string report = "the sandbox's state database " + file + " " + finding;
    // The first name free takes it; a process setting aside a copy at the same time takes another.
    std::string aside;
    int moved = -1;
    for (int number = 1; number < 10000 && moved != 0; ++number) {
        aside = SetAsideName(file, number);
        moved = renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS) && access(aside.c_str(), F_OK) != 0)
            moved = std::rename(file.c_str(), aside.c_str());
        if (moved != 0 && errno != EEXIST && errno != ENOTEMPTY && errno != EISDIR) break;
    }
    if (moved != 0) {
        g_reports.push_back(report + "; it cannot be set aside as " + aside + " (" + std::strerror(errno) + ")");
        return;
    }
    std::rename((file + "-wal").c_str(), (aside + "-wal").c_str());
    std::rename((file + "-journal").c_str(), (aside + "-journal").c_str());
    unlink((file + "-shm").c_str());
    g_reports.push_back(report + "; it was set aside as " + aside +
                        " and a new one begun: printers, settings and the job list start afresh");
}

// A database in a sandbox that cannot be written (its folder or file read-only): opened to read
// only, as a file nobody changes, so that what it holds can still be used and every write fails.
sqlite3* OpenReadOnly(const std::string& file)
{
    std::string uri = "file:";
    for (char ch : file) {
        if (ch == '%' || ch == '?' || ch == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(ch));
            uri += escaped;
        } else {
            uri += ch;
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr) !=
            SQLITE_OK ||
        QueryNumber(db, "SELECT count(*) FROM sqlite_master") <= 0) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Whether an empty database file never held state: beside it lies the rollback journal of its first
// transaction, begun on the empty file (the journal's header gives 0 as the database's size in
// pages before it), as a process killed while it made the database in place left it.
bool NeverHeldState(const std::string& file)
{
    const int journal = open((file + "-journal").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (journal < 0) return false;
    constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    unsigned char header[20];
    const bool first = pread(journal, header, sizeof header, 0) == ssize_t(sizeof header) &&
                       std::memcmp(header, kMagic, sizeof kMagic) == 0 && header[16] == 0 && header[17] == 0 &&
                       header[18] == 0 && header[19] == 0;
    close(journal);
    return first;
}

// The job id after every id the databases set aside beside `file` still show (their job-id
// counters and their listed jobs), so that a new database does not hand them out again; 0 when
// none can be read.
int64_t SetAsideNextJobId(const std::string& file)
{
    int64_t next = 0;
    for (const std::string& setAside : SetAsideCopies(file)) {
        struct stat info;
        if (lstat(setAside.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        sqlite3* db = OpenReadOnly(setAside);
        if (!db) continue;
        const int64_t counter = QueryNumber(db, "SELECT max(value) FROM counters WHERE name = ?", kNextJobIdCounter);
        const int64_t listed = QueryNumber(db, "SELECT max(id) + 1 FROM jobs");
        sqlite3_close(db);
        next = std::max({next, counter, listed});
    }
    return next;
}

// The file beside the database `file` that keeps the next job id too: a database set aside
// unreadable loses its counter, and a job printed into a file the host gave leaves no job file
// in the spool folder to start above.
std::string JobIdKeeper(const std::string& file) { return file + ".next-job-id"; }

// The next job id kept beside the database `file`; 0 when there is none to read.
int64_t KeptNextJobId(const std::string& file)
{
    const int keeper = open(JobIdKeeper(file).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (keeper < 0) return 0;
    char text[24] = {};
    const ssize_t got = pread(keeper, text, sizeof text - 1, 0);
    close(keeper);
    if (got <= 0) return 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end != text && (*end == '\n' || *end == '\0') && value > 0 ? value : 0;
}

// Moves the file `from` to `to` unless a file is there already (then `to` is left as it is and
// counts as moved); false with errno when it cannot. A file system that cannot refuse to replace
// has the file renamed over: under the making lock nobody else makes one.
bool MoveIntoPlace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 || errno == EEXIST) return true;
    return (errno == EINVAL || errno == ENOSYS) && std::rename(from.c_str(), to.c_str()) == 0;
}

// Makes the database whole beside its place ("<file>.new": its tables, the job-id counter above
// the ids a set-aside database shows, write-ahead log mode) and then moves it into place, so that
// the file never stands half made: a process killed while it makes one leaves only the file
// beside, made again by the next. Called under the making lock when there is no database; the
// companions of a database no longer there are left over and go. SQLITE_OK when the database is
// in place (made here, or by a process that does not take the lock meanwhile).
int MakeDatabase(const std::string& file, std::string& fault)
{
    const std::string made = file + ".new";
    const auto removeMade = [&] {
        for (const char* part : {"", "-journal", "-wal", "-shm"}) unlink((made + part).c_str());
    };
    removeMade();
    int code = SQLITE_OK;
    sqlite3* db = OpenFile(made, true, code, fault);
    if (!db) {
        removeMade();
        return code;
    }
    if (const int64_t next = std::max(SetAsideNextJobId(file), KeptNextJobId(file)); next > 1) {
        sqlite3_stmt* statement = nullptr;
        code = sqlite3_prepare_v2(db, "INSERT INTO counters(name, value) VALUES (?, ?)", -1, &statement, nullptr);
        if (code == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, kNextJobIdCounter, -1, SQLITE_STATIC);
            sqlite3_bind_int64(statement, 2, next);
            code = sqlite3_step(statement) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
            if (code != SQLITE_OK) g_openErrno = sqlite3_system_errno(db);
        }
        sqlite3_finalize(statement);
    }
    // The last connection's close moves the log into the file and removes the log.
    if (sqlite3_close(db) != SQLITE_OK || access((made + "-wal").c_str(), F_OK) == 0) code = SQLITE_IOERR;
    for (const char* part : {"-journal", "-wal", "-shm"}) unlink((file + part).c_str());
    if (code == SQLITE_OK && !MoveIntoPlace(made, file)) {
        g_openErrno = errno;
        code = SQLITE_CANTOPEN;
    }
    removeMade();
    return code;
}

// Sees that there is a database to open, under the lock of "state.db.lock", so that one process
// makes a new one while the others wait. An empty file found there lost its contents (a cut or a
// crash of the file system) and is set aside as damaged, unless it never held state: then it is
// simply begun. SQLITE_OK when the file is there to open.
int EnsureDatabase(const std::string& file, std::string& fault)
{
    int code = SQLITE_OK;
    const int making = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (making >= 0 && flock(making, LOCK_EX) == 0) {
        struct stat info;
        if (lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
            if (NeverHeldState(file)) {
                unlink(file.c_str());
                unlink((file + "-journal").c_str());
            } else {
                SetAsideDamaged(file, "the file is empty: its contents were lost");
            }
        }
        if (access(file.c_str(), F_OK) != 0) code = MakeDatabase(file, fault);
    }
    if (making >= 0) close(making);
    return code;
}

}  // namespace

const char* const kUnendedJobsQuery = "SELECT id, status FROM jobs WHERE " UNENDED_JOB_TERM;

DWORD ErrorOf(int code, int systemError, const std::string& file)
{
    if (const DWORD written = WriteErrorFromErrno(systemError); written != ERROR_WRITE_FAULT) return written;
    const bool io = code == SQLITE_IOERR || code == SQLITE_CANTOPEN;
    if ((io || code == SQLITE_FULL) && systemError == 0) {
        // SQLite does not always keep the system's error (a write refused or cut short for want
        // of room is SQLITE_FULL without one): a file system without free blocks, or a file-size
        // limit the process runs under, left no room. An error it kept names the cause itself.
        struct statvfs room;
        rlimit limit{};
        const std::string folder = file.substr(0, file.rfind('/'));
        if (statvfs(folder.c_str(), &room) == 0 && room.f_bavail == 0) return ERROR_DISK_FULL;
        if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return ERROR_FILE_TOO_LARGE;
    }
    if (code == SQLITE_FULL) return ERROR_DISK_FULL;
    if (code == SQLITE_READONLY || (io && systemError == EROFS)) return ERROR_WRITE_PROTECT;
    return ERROR_CANTWRITE;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

int CheckDatabase(sqlite3* db, bool full, std::string& fault)
{
    sqlite3_stmt* statement = nullptr;
    int code =
        sqlite3_prepare_v2(db, full ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)", -1, &statement, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement);
        if (code == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            const std::string answer = text ? reinterpret_cast<const char*>(text) : "";
            code = answer == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
            if (code != SQLITE_OK) fault = answer;
        }
    }
    sqlite3_finalize(statement);
    if (code != SQLITE_OK && code != SQLITE_BUSY && fault.empty()) fault = sqlite3_errstr(code);
    return code;
}

int MakeOwnRegistryTables(sqlite3* db)
{
    // Only what the process changes is kept, in memory with its journal: nobody else reads it, and
    // a file would only take each change to the disk. Keys made here are numbered far above the
    // shared ones, so that one number names one key in both.
    const int code = sqlite3_exec(
        db,
        "PRAGMA temp_store=MEMORY; BEGIN DEFERRED;"
        "CREATE TABLE temp.reg_view_keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name BLOB NOT NULL,"
        " folded BLOB NOT NULL, written INTEGER NOT NULL, session INTEGER NOT NULL DEFAULT 0);"
        "CREATE INDEX temp.reg_view_keys_by_name ON reg_view_keys(parent, folded);"
        "CREATE TABLE temp.reg_view_values(key INTEGER NOT NULL, folded BLOB NOT NULL, seq INTEGER NOT NULL,"
        " name BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, removed INTEGER NOT NULL,"
        " PRIMARY KEY(key, folded));"
        "CREATE TABLE temp.reg_view_removed(id INTEGER PRIMARY KEY);"
        "CREATE TABLE temp.reg_changes(seq INTEGER PRIMARY KEY, kind INTEGER NOT NULL, hive BLOB NOT NULL,"
        " path BLOB NOT NULL, name BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
        " volatile INTEGER NOT NULL);"
        "COMMIT;",
        nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        DropOwnRegistryTables(db);
    }
    return code;
}

void DropOwnRegistryTables(sqlite3* db)
{
    Exec(db, "DROP TABLE IF EXISTS temp.reg_changes");
    Exec(db, "DROP TABLE IF EXISTS temp.reg_view_removed");
    Exec(db, "DROP TABLE IF EXISTS temp.reg_view_values");
    Exec(db, "DROP TABLE IF EXISTS temp.reg_view_keys");
}

void SetAsideDamaged(const std::string& file, const std::string& fault)
{
    SetAside(file, "is damaged (" + fault + ")");
}

OpenedDatabase OpenSandboxDatabase()
{
    OpenedDatabase opened;
    std::string directory = StateDirectory("");
    if (directory.empty()) {
        ReportUnusableStateFolder("");
        return opened;
    }
    opened.file = directory + "/state.db";
    struct stat info;
    if (lstat(opened.file.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        SetAside(opened.file, "is a folder, not a database");
    if (const std::string unsafe = UnsafeFiles(opened.file); !unsafe.empty()) {
        // Refused as it stands: what it is, and where, is the user's to mend.
        g_reports.push_back("the sandbox's state database " + opened.file + " cannot be opened (" + unsafe + ")");
        return opened;
    }
    int code = SQLITE_OK;
    std::string fault;
    if (LogLostOrCut(opened.file, fault)) SetAsideDamaged(opened.file, fault);
    sqlite3*& db = opened.db;
    // A database found damaged or of another system is set aside, and the new one opened.
    for (int attempt = 0; attempt < 2 && !db; ++attempt) {
        code = EnsureDatabase(opened.file, fault);
        if (code == SQLITE_OK) db = OpenFile(opened.file, false, code, fault);
        if (db || attempt > 0) break;
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
            SetAsideDamaged(opened.file, fault.empty() ? sqlite3_errstr(code) : fault);
        else if (code == kForeignDatabase) SetAside(opened.file, "is not this system's (" + fault + ")");
        else if (!(code == SQLITE_CANTOPEN && access(opened.file.c_str(), F_OK) != 0)) break;
    }
    if (db) return opened;
    const DWORD error = ErrorOf(code & 0xFF, g_openErrno, opened.file);
    if (access(opened.file.c_str(), F_OK) == 0) {
        // A sandbox that cannot be written (read-only, or without room for the database's log)
        // is read as it stands; every change is refused, for want of room with that cause.
        const bool noRoom = error == ERROR_DISK_FULL || error == ERROR_FILE_TOO_LARGE;
        if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || noRoom) db = OpenReadOnly(opened.file);
        if (db && noRoom) opened.refusal = error;
    }
    if (!db) {
        // What kept the database from opening answers every change asked of the state.
        opened.failure = code & 0xFF;
        opened.systemError = g_openErrno;
        g_reports.push_back("the sandbox's state database " + opened.file + " cannot be opened (" +
                            CauseText(error, code) + ")");
    }
    return opened;
}

void KeepNextJobId(const std::string& file, int64_t next)
{
    const int keeper = open(JobIdKeeper(file).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (keeper < 0) return;
    // Written over in place at one length, so that a reader never meets a shorter number's tail.
    char text[24];
    const int length = std::snprintf(text, sizeof text, "%020lld\n", static_cast<long long>(next));
    struct stat info;
    if (fstat(keeper, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 && length > 0)
        pwrite(keeper, text, size_t(length), 0);
    close(keeper);
}

void ReportUnusableStateFolder(std::string_view name)
{
    const std::string state = SandboxRoot() + "/state";
    std::string fault = PlaceFault(state, true);
    std::string place = "the sandbox's state folder " + state;
    if (fault.empty() && !name.empty()) {
        place = "the sandbox's folder " + state + "/" + std::string(name);
        fault = PlaceFault(state + "/" + std::string(name), true);
    }
    if (fault.empty()) return;
    std::lock_guard guard(Lock());
    g_reports.push_back(place + " cannot be used (it " + fault + ")");
}

sqlite3* OpenMemoryDatabase()
{
    int code = SQLITE_OK;
    std::string fault;
    return OpenFile(":memory:", true, code, fault);
}

}  // namespace platform::state

namespace platform {

std::vector<std::string> TakeStateReports()
{
    std::lock_guard guard(state::Lock());
    return std::exchange(state::g_reports, {});
}

void SetStateIndexHook(StateIndexHook hook, void* context)
{
    std::lock_guard guard(state::Lock());
    state::g_indexHook = hook;
    state::g_indexHookContext = context;
}

}  // namespace platform
