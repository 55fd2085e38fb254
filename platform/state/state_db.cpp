// The sandbox's state database: one connection per process and sandbox, opened at first use and
// closed when the sandbox changes. The file is opened only when no link stands in its place; a
// file that is not a sound database is set aside and a fresh one made. A process that asked for
// it keeps the state in its own memory instead (a database no other connection sees).
#include "state/state_db.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sandbox/sandbox.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace platform::state {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  folded BLOB NOT NULL,"
    "  written INTEGER NOT NULL,"
    "  session INTEGER NOT NULL DEFAULT 0);"
    "CREATE UNIQUE INDEX IF NOT EXISTS reg_keys_by_name ON reg_keys(parent, folded, session);"
    "CREATE TABLE IF NOT EXISTS reg_values("
    "  key INTEGER NOT NULL,"
    "  folded BLOB NOT NULL,"
    "  seq INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY(key, folded));"
    "CREATE TABLE IF NOT EXISTS jobs("
    "  id INTEGER PRIMARY KEY,"
    "  printer TEXT NOT NULL,"
    "  document TEXT NOT NULL,"
    "  user TEXT NOT NULL,"
    "  file TEXT NOT NULL,"
    "  status INTEGER NOT NULL,"
    "  pages INTEGER NOT NULL DEFAULT 0,"
    "  size INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL);";

// How long a process waits for another's transaction before it gives up.
constexpr int kBusyTimeoutMs = 120000;

// Prepared statements not in use, by their SQL text (looked up without copying the text).
struct SqlHash {
    using is_transparent = void;
    size_t operator()(std::string_view sql) const { return std::hash<std::string_view>{}(sql); }
};
using KeptStatements = std::unordered_map<std::string, std::vector<sqlite3_stmt*>, SqlHash, std::equal_to<>>;

struct Connection {
    sqlite3* db = nullptr;
    uint64_t id = 0;  // tells a statement prepared on an earlier connection from one of this
    KeptStatements kept;
    std::string file;
    bool tried = false;  // an open was attempted in this sandbox (and failed when db is null)
    int64_t session = 0;
    bool memory = false;  // the database lives in this process's memory: no other connection
    int depth = 0;
    bool writing = false;
    bool open = false;            // an SQL transaction is open (a reading one in memory needs none)
    bool failed = false;          // an inner transaction failed: the outermost one rolls back
    bool suspect = false;         // a statement met a constraint error or damage: checked at the transaction's end
    int lastFailure = SQLITE_OK;  // what the last failed step, begin or commit met (primary code)
    int lastErrno = 0;            // and the system's error behind it, when there was one
    // The number DataVersion hands out, with what it was drawn for: the other connections'
    // commits (PRAGMA data_version) and this connection's own changes. 0: draw a new one.
    uint64_t version = 0;
    int64_t sharedVersion = 0;
    int64_t ownChanges = 0;
    bool versionChecked = false;  // in the current outermost reading transaction
};

bool g_memoryState = false;  // guarded by Lock()
uint64_t g_lastVersion = 0;

Connection& Current()
{
    static Connection* connection = new Connection;
    return *connection;
}

uint64_t g_lastConnectionId = 0;

// A statement of the connection for `sql`: a kept one, else freshly prepared; null when it
// cannot be prepared.
sqlite3_stmt* TakeStatement(Connection& c, const char* sql)
{
    auto found = c.kept.find(std::string_view(sql));
    if (found != c.kept.end() && !found->second.empty()) {
        sqlite3_stmt* statement = found->second.back();
        found->second.pop_back();
        return statement;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(c.db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

// Puts a statement back for the next use of its text: reset, so that it holds no read open, and
// with its bindings cleared, so that no value of this use is seen by the next.
void KeepStatement(Connection& c, const char* sql, sqlite3_stmt* statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    auto found = c.kept.find(std::string_view(sql));
    if (found == c.kept.end()) found = c.kept.emplace(sql, std::vector<sqlite3_stmt*>()).first;
    found->second.push_back(statement);
}

// The Windows error for what SQLite met (its primary result code and the system's error behind
// it). A write the file system refused for want of room (the disk, the quota or the file-size
// limit) is a full disk, whatever SQLite made of it.
DWORD ErrorOf(int code, int systemError, const std::string& file)
{
    bool noRoom = systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG;
    const bool io = code == SQLITE_IOERR || code == SQLITE_CANTOPEN;
    if (io && !noRoom) {
        // SQLite does not always keep the system's error: a file system without free blocks, or
        // a file-size limit the process runs under, leaves no room either.
        struct statvfs room;
        rlimit limit{};
        const std::string folder = file.substr(0, file.rfind('/'));
        noRoom = (statvfs(folder.c_str(), &room) == 0 && room.f_bavail == 0) ||
                 (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY);
    }
    if (code == SQLITE_FULL || (io && noRoom)) return ERROR_DISK_FULL;
    if (code == SQLITE_READONLY || (io && systemError == EROFS)) return ERROR_WRITE_PROTECT;
    return ERROR_CANTWRITE;
}

// Keeps what a failed step, begin or commit of the connection met, for WriteError.
void NoteFailure(Connection& c, int code)
{
    c.lastFailure = code & 0xFF;
    c.lastErrno = c.db ? sqlite3_system_errno(c.db) : 0;
}

// Runs one statement of the connection to its end (the transaction statements), kept for reuse.
// SQLITE_DONE when it ran; else what it failed with.
int ExecKept(Connection& c, const char* sql)
{
    sqlite3_stmt* statement = TakeStatement(c, sql);
    if (statement == nullptr) return SQLITE_ERROR;
    int code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {}
    KeepStatement(c, sql, statement);
    return code;
}

// Waits in short steps: many processes take turns quickly, none is put off for long.
int WaitBusy(void*, int attempt)
{
    return attempt < kBusyTimeoutMs ? (std::this_thread::sleep_for(std::chrono::milliseconds(1)), 1) : 0;
}

// A lock race that SQLite answers at once instead of waiting it out through the busy handler:
// "busy" where waiting inside SQLite could deadlock, "protocol" when the connection lost the race
// for the write-ahead log's index many times over (processes that begin and commit quickly, one
// of them held up long on a loaded machine). Another process's transaction ends it, so the step
// that met it is tried again, as a busy database is waited for.
bool LockRace(int code) { return code == SQLITE_BUSY || code == SQLITE_PROTOCOL; }

// Runs `step` (an SQLite result code) again in short steps while it meets a lock race and
// `mayRetry()` holds, within the busy time limit; its last result.
template <typename Step, typename MayRetry>
int RetryLockRace(Step&& step, MayRetry&& mayRetry)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        const int code = step();
        if (!LockRace(code) || !mayRetry() || std::chrono::steady_clock::now() >= deadline) return code;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A file that may be the database or one of its companions: absent or a plain file, no link.
bool PlainOrAbsent(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode) && info.st_nlink == 1;
}

bool SafeFiles(const std::string& file)
{
    return PlainOrAbsent(file) && PlainOrAbsent(file + "-wal") && PlainOrAbsent(file + "-shm") &&
           PlainOrAbsent(file + "-journal");
}

// Databases up to this size get the full check (indexes against their tables) at every open;
// larger ones the structure check, unless they are opened after a crash.
constexpr int64_t kFullCheckBytes = 16 << 20;

// One number a query answers; -1 when it cannot be read.
int64_t QueryNumber(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// SQLITE_CORRUPT, with the first fault in `fault`, unless the database checks out: `full` checks
// every index against its table (integrity_check), else only the structure (quick_check).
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

// The system's error behind the last open that failed (0: none), taken where the failure was met
// (a rollback after it may clear what SQLite keeps).
int g_openErrno = 0;

// The tables (made in the main file before it switches to its write-ahead log, so that the file
// always holds them) and a check, on a freshly opened connection. A file with pages but without
// the tables lost them with its write-ahead log. `afterCrash`: a log was left behind.
int SetUp(sqlite3* db, const std::string& file, bool afterCrash, std::string& fault)
{
    const auto failed = [db](int code) {
        g_openErrno = sqlite3_system_errno(db);
        return code;
    };
    int code = sqlite3_exec(db, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return failed(code);
    code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return failed(code);
    const int64_t tables = QueryNumber(db, "SELECT count(*) FROM sqlite_master");
    const int64_t pages = QueryNumber(db, "PRAGMA page_count");
    struct stat info;
    const bool holdsPages = file != ":memory:" && stat(file.c_str(), &info) == 0 && info.st_size > 0;
    if (tables == 0 && holdsPages) {
        fault = "its tables are missing: its write-ahead log was lost or cut";
        code = SQLITE_CORRUPT;
    }
    if (code == SQLITE_OK) code = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) {
        const int64_t bytes = pages * QueryNumber(db, "PRAGMA page_size");
        code = CheckDatabase(db, afterCrash || bytes <= kFullCheckBytes, fault);
    }
    if (code == SQLITE_OK) code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        failed(code);
        Exec(db, "ROLLBACK");
        return code;
    }
    code = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    return code == SQLITE_OK ? code : failed(code);
}

sqlite3* OpenFile(const std::string& file, int& code, std::string& fault)
{
    g_openErrno = 0;
    // A write-ahead log left behind by a process that did not close its connection (a crash).
    const bool afterCrash = file != ":memory:" && access((file + "-wal").c_str(), F_OK) == 0;
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | (file == ":memory:" ? 0 : SQLITE_OPEN_NOFOLLOW);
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

void CloseLocked(Connection& c)
{
    if (c.db) {
        for (auto& [sql, statements] : c.kept)
            for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
        c.kept.clear();
        // Keys that lived only as long as this connection go with it.
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(c.db, "DELETE FROM reg_keys WHERE session = ?", -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(statement, 1, c.session);
            sqlite3_step(statement);
        }
        sqlite3_finalize(statement);
        Exec(c.db, "DELETE FROM reg_values WHERE key NOT IN (SELECT id FROM reg_keys)");
        // A statement still in use closes the connection when it is finalized.
        sqlite3_close_v2(c.db);
    }
    c = Connection();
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

// Damaged state is not carried on: the file is kept for a look (with its log) and reported, and
// a new one is begun at the next use.
void SetAside(const std::string& file, const std::string& fault)
{
    std::rename(file.c_str(), (file + ".damaged").c_str());
    std::rename((file + "-wal").c_str(), (file + ".damaged-wal").c_str());
    unlink((file + "-shm").c_str());
    g_reports.push_back("the sandbox's state database " + file + " is damaged (" + fault + "); it was set aside as " +
                        file + ".damaged and a new one begun: printers, settings and the job list start afresh");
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

// Opens the sandbox's database file (made when missing; set aside and made anew when damaged).
sqlite3* OpenSandboxFile(Connection& c)
{
    std::string directory = StateDirectory("");
    if (directory.empty()) return nullptr;
    c.file = directory + "/state.db";
    if (!SafeFiles(c.file)) return nullptr;
    int code = SQLITE_OK;
    std::string fault;
    if (LogLostOrCut(c.file, fault)) SetAside(c.file, fault);
    // A database is made whole (its tables written) under the lock of "state.db.lock", and a file
    // found empty under it was no database being made: its contents were lost (a cut or a crash
    // of the file system). It is set aside and reported as any damaged database is.
    sqlite3* db = nullptr;
    bool tried = false;
    const int making = open((c.file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (making >= 0 && flock(making, LOCK_EX) == 0) {
        struct stat info;
        if (lstat(c.file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
            SetAside(c.file, "the file is empty: its contents were lost");
        // An existing database is opened without holding up the others.
        if (access(c.file.c_str(), F_OK) != 0) {
            db = OpenFile(c.file, code, fault);
            tried = true;
        }
    }
    if (making >= 0) close(making);
    if (!tried) db = OpenFile(c.file, code, fault);
    if (!db && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)) {
        SetAside(c.file, fault.empty() ? sqlite3_errstr(code) : fault);
        db = OpenFile(c.file, code, fault);
    }
    if (!db && (code == SQLITE_READONLY || code == SQLITE_CANTOPEN) && access(c.file.c_str(), F_OK) == 0)
        db = OpenReadOnly(c.file);
    if (!db) {
        // What kept the database from opening answers every change asked of the state.
        c.lastFailure = code & 0xFF;
        c.lastErrno = g_openErrno;
        const DWORD error = ErrorOf(c.lastFailure, c.lastErrno, c.file);
        const std::string cause = error == ERROR_DISK_FULL       ? "the disk is full"
                                  : error == ERROR_WRITE_PROTECT ? "the sandbox is read-only"
                                                                 : sqlite3_errstr(code);
        g_reports.push_back("the sandbox's state database " + c.file + " cannot be opened (" + cause + ")");
    }
    return db;
}

sqlite3* DbLocked()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OnSandboxReset([] {
            std::lock_guard guard(Lock());
            CloseLocked(Current());
            g_indexHook = nullptr;
            g_indexHookContext = nullptr;
        });
    });
    Connection& c = Current();
    if (c.db || c.tried) return c.db;
    c.tried = true;
    if (g_memoryState) {
        int code = SQLITE_OK;
        std::string fault;
        c.db = OpenFile(":memory:", code, fault);
        c.memory = true;
    } else {
        c.db = OpenSandboxFile(c);
    }
    if (c.db) {
        c.id = ++g_lastConnectionId;
        std::random_device random;
        c.session = (static_cast<int64_t>(random()) << 31 ^ random()) | 1;
    }
    return c.db;
}

// At process end (and when the platform library is unloaded) the connection is closed, so that
// SQLite moves the write-ahead log into the database file: the file alone then holds the state.
struct CloseAtEnd {
    ~CloseAtEnd()
    {
        std::unique_lock guard(Lock(), std::try_to_lock);
        if (guard.owns_lock()) CloseLocked(Current());
    }
} g_closeAtEnd;

}  // namespace

std::recursive_mutex& Lock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

Statement::Statement(const char* sql) : sql_(sql)
{
    std::lock_guard guard(Lock());
    if (DbLocked()) {
        Connection& c = Current();
        statement_ = TakeStatement(c, sql);
        connection_ = c.id;
    }
    failed_ = statement_ == nullptr;
}

Statement::~Statement()
{
    if (statement_ == nullptr) return;
    std::lock_guard guard(Lock());
    Connection& c = Current();
    if (c.db && c.id == connection_) KeepStatement(c, sql_, statement_);
    else sqlite3_finalize(statement_);
}

Statement& Statement::Bind(int index, int64_t value)
{
    if (statement_) sqlite3_bind_int64(statement_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view bytes)
{
    if (statement_)
        sqlite3_bind_blob(statement_, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindText(int index, std::string_view text)
{
    if (statement_) sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

bool Statement::Step()
{
    if (!statement_ || failed_) return false;
    int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code != SQLITE_DONE) {
        failed_ = true;
        std::lock_guard guard(Lock());
        NoteFailure(Current(), code);
    }
    // The platform's statements never break a constraint of a sound database: an index that no
    // longer matches its table does.
    if (code == SQLITE_CONSTRAINT || code == SQLITE_CORRUPT) {
        std::lock_guard guard(Lock());
        Current().suspect = true;
    }
    return false;
}

bool Statement::Run()
{
    while (Step()) {}
    return !failed_;
}

void Statement::Reset()
{
    if (statement_) sqlite3_reset(statement_);
}

int64_t Statement::Int(int column) const { return statement_ ? sqlite3_column_int64(statement_, column) : 0; }

std::string Statement::Bytes(int column) const
{
    if (!statement_) return {};
    const void* data = sqlite3_column_blob(statement_, column);
    int size = sqlite3_column_bytes(statement_, column);
    return data && size > 0 ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

namespace {

// Begins the outermost transaction; false when it cannot. A writing one that meets a lock race is
// begun again: a failed BEGIN leaves no transaction open, so nothing is held while it waits.
// While a statement of this connection still reads (not reset), its snapshot stays and waiting
// cannot help: then it fails at once.
bool Begin(Connection& c, bool write)
{
    if (!write) return ExecKept(c, "BEGIN DEFERRED") == SQLITE_DONE;
    const int code = RetryLockRace([&] { return ExecKept(c, "BEGIN IMMEDIATE"); },
                                   [&] { return sqlite3_txn_state(c.db, nullptr) == SQLITE_TXN_NONE; });
    if (code == SQLITE_DONE) return true;
    NoteFailure(c, code);
    if (!sqlite3_get_autocommit(c.db)) ExecKept(c, "ROLLBACK");
    return false;
}

}  // namespace

Transaction::Transaction(Kind kind) : guard_(Lock())
{
    Connection& c = Current();
    sqlite3* db = DbLocked();
    if (!db) return;
    if (c.depth > 0) {
        ok_ = kind == Kind::Read || c.writing;
        if (ok_) ++c.depth;
        return;
    }
    // A database in memory has no other connection: a reading transaction needs no snapshot.
    const bool open = kind == Kind::Write || !c.memory;
    if (open && !Begin(c, kind == Kind::Write)) return;
    c.depth = 1;
    c.writing = kind == Kind::Write;
    c.open = open;
    c.versionChecked = false;
    outermost_ = true;
    ok_ = true;
}

namespace {

// Ends the outermost transaction: commits it when asked and nothing failed, else rolls it back.
bool EndOutermost(Connection& c, bool commit)
{
    const bool failed = c.failed;
    // A writing transaction keeps the number handed out before it: what it changed (kept or rolled
    // back) shows in the connection's change count, which DataVersion compares, so one that changed
    // nothing (a key opened for writing that was already there) leaves what readers kept usable.
    c.depth = 0;
    c.writing = false;
    c.failed = false;
    const bool open = c.open;
    c.open = false;
    bool done = commit && !failed;
    // A COMMIT that meets a lock race leaves the transaction open with all its changes: it is
    // committed again. Once SQLite has rolled it back (no transaction open), nothing is retried
    // and the transaction failed.
    if (open && done) {
        const int code =
            RetryLockRace([&] { return ExecKept(c, "COMMIT"); }, [&] { return !sqlite3_get_autocommit(c.db); });
        done = code == SQLITE_DONE;
        if (!done) NoteFailure(c, code);
    }
    if (open && !done) ExecKept(c, "ROLLBACK");
    if (c.suspect && !c.memory) {
        // After a constraint error the whole database is checked, and set aside when damaged.
        c.suspect = false;
        std::string fault;
        if (CheckDatabase(c.db, true, fault) == SQLITE_CORRUPT) {
            const std::string file = c.file;
            CloseLocked(c);
            SetAside(file, fault);
            done = false;
        }
    }
    return done;
}

}  // namespace

bool Transaction::Commit()
{
    if (!ok_ || done_) return false;
    done_ = true;
    Connection& c = Current();
    if (!outermost_) {
        --c.depth;
        if (failed_) c.failed = true;
        return !failed_;
    }
    return EndOutermost(c, !failed_);
}

Transaction::~Transaction()
{
    if (!ok_ || done_) return;
    Connection& c = Current();
    if (!outermost_) {
        --c.depth;
        c.failed = true;
        return;
    }
    EndOutermost(c, false);
}

uint64_t DataVersion()
{
    std::lock_guard guard(Lock());
    Connection& c = Current();
    if (!c.db || c.depth == 0 || c.writing) return 0;
    if (c.versionChecked) return c.version;
    // Other connections' commits show in the snapshot this transaction reads (the pragma begins
    // it when nothing else has); this connection's own changes show in its change count.
    int64_t shared = 0;
    if (!c.memory) {
        sqlite3_stmt* statement = TakeStatement(c, "PRAGMA data_version");
        if (statement == nullptr) return 0;
        const bool read = sqlite3_step(statement) == SQLITE_ROW;
        if (read) shared = sqlite3_column_int64(statement, 0);
        KeepStatement(c, "PRAGMA data_version", statement);
        if (!read) return 0;
    }
    const int64_t own = sqlite3_total_changes64(c.db);
    if (c.version == 0 || shared != c.sharedVersion || own != c.ownChanges) {
        c.version = ++g_lastVersion;
        c.sharedVersion = shared;
        c.ownChanges = own;
    }
    c.versionChecked = true;
    return c.version;
}

DWORD WriteError()
{
    std::lock_guard guard(Lock());
    Connection& c = Current();
    DbLocked();
    if (!c.db && c.lastFailure != SQLITE_OK) return ErrorOf(c.lastFailure, c.lastErrno, c.file);
    if (!c.db) {
        // No database to write to: a sandbox whose state folder cannot be written (nor a database
        // made in it) is write-protected.
        std::string folder = StateDirectory("");
        if (folder.empty()) folder = SandboxRoot();
        if (!folder.empty() && access(folder.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES))
            return ERROR_WRITE_PROTECT;
        return ERROR_CANTWRITE;
    }
    return ErrorOf(c.lastFailure, c.lastErrno, c.file);
}

std::string DatabaseFile()
{
    std::lock_guard guard(Lock());
    DbLocked();
    return Current().file;
}

bool Available()
{
    std::lock_guard guard(Lock());
    return DbLocked() != nullptr;
}

int64_t SessionId()
{
    std::lock_guard guard(Lock());
    DbLocked();
    return Current().session;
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

void SetStateInMemory(bool inMemory)
{
    using namespace state;
    std::lock_guard guard(Lock());
    if (g_memoryState == inMemory) return;
    g_memoryState = inMemory;
    CloseLocked(Current());
}

}  // namespace platform
