// The sandbox's state database: one connection per process and sandbox, opened at first use
// (state_file.cpp opens the file) and closed when the sandbox changes, its prepared statements and
// its transactions. A process that asked for it keeps the state in its own memory instead (a
// database no other connection sees).
#include "state/state_db.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sandbox/sandbox.h"
#include "state/state_file.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace platform::state {
namespace {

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
    bool ownOnly = false;         // the outermost transaction writes only the connection's own tables
    bool open = false;            // an SQL transaction is open (a reading one in memory needs none)
    bool failed = false;          // an inner transaction failed: the outermost one rolls back
    bool suspect = false;         // a statement met a constraint error or damage: checked at the transaction's end
    int lastFailure = SQLITE_OK;  // what the last failed step, begin or commit met (primary code)
    int lastErrno = 0;            // and the system's error behind it, when there was one
    // The number RegistryVersion hands out, with what it was drawn for: the other connections'
    // commits (PRAGMA data_version) and this connection's own changes. 0: draw a new one.
    uint64_t version = 0;
    int64_t sharedVersion = 0;
    int64_t ownChanges = 0;
    bool versionChecked = false;  // in the current outermost reading transaction
    // The cause every change is refused with (0: what the change meets): a database read as it
    // stands for want of room to write it.
    DWORD refusal = 0;
};

bool g_memoryState = false;  // guarded by Lock()
bool g_ownRegistry = false;  // guarded by Lock(): the registry's tables are the connection's own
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

void CloseLocked(Connection& c)
{
    if (c.db) {
        for (auto& [sql, statements] : c.kept)
            for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
        c.kept.clear();
        // Keys that lived only as long as this connection go with it (the connection's own tables
        // go with it anyway).
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(c.db, "DELETE FROM main.reg_keys WHERE session = ?", -1, &statement, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_int64(statement, 1, c.session);
            sqlite3_step(statement);
        }
        sqlite3_finalize(statement);
        Exec(c.db, "DELETE FROM main.reg_values WHERE key NOT IN (SELECT id FROM main.reg_keys)");
        // A statement still in use closes the connection when it is finalized.
        sqlite3_close_v2(c.db);
    }
    c = Connection();
}

sqlite3* DbLocked()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OnSandboxReset([] {
            std::lock_guard guard(Lock());
            CloseLocked(Current());
            g_ownRegistry = false;
            SetStateIndexHook(nullptr, nullptr);
        });
    });
    Connection& c = Current();
    if (c.db || c.tried) return c.db;
    c.tried = true;
    if (g_memoryState) {
        c.db = OpenMemoryDatabase();
        c.memory = true;
    } else {
        OpenedDatabase opened = OpenSandboxDatabase();
        c.db = opened.db;
        c.file = std::move(opened.file);
        c.refusal = opened.refusal;
        c.lastFailure = opened.failure;
        c.lastErrno = opened.systemError;
    }
    // A process that keeps its registry changes to itself does so on every connection: one that
    // cannot have its own tables is not used, so that nothing it writes reaches the shared ones.
    if (c.db && g_ownRegistry && MakeOwnRegistryTables(c.db) != SQLITE_OK) {
        sqlite3_close_v2(c.db);
        c.db = nullptr;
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
    const bool reading = kind == Kind::Read;
    if (c.depth > 0) {
        // A change of the shared tables cannot join one that took no lock for them.
        ok_ = reading || (c.writing && (kind == Kind::Own || !c.ownOnly));
        if (ok_) ++c.depth;
        return;
    }
    // A database in memory has no other connection: reading it needs no snapshot.
    const bool open = !reading || !c.memory;
    if (open && !Begin(c, kind == Kind::Write)) return;
    c.depth = 1;
    c.writing = !reading;
    c.ownOnly = kind == Kind::Own;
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
    // back) shows in the connection's change count, which RegistryVersion compares, so one that changed
    // nothing (a key opened for writing that was already there) leaves what readers kept usable.
    c.depth = 0;
    c.writing = false;
    c.ownOnly = false;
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
            SetAsideDamaged(file, fault);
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

uint64_t RegistryVersion()
{
    std::lock_guard guard(Lock());
    Connection& c = Current();
    if (!c.db || c.depth == 0 || c.writing) return 0;
    if (c.versionChecked) return c.version;
    // Other connections' commits show in the snapshot this transaction reads (the pragma begins
    // it when nothing else has); this connection's own changes, to the shared tables or to its own,
    // show in its change count.
    int64_t shared = c.sharedVersion;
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
    if (c.refusal) return c.refusal;
    if (!c.db && c.lastFailure == SQLITE_OK) {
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

bool UseOwnRegistryTables(bool own)
{
    std::lock_guard guard(Lock());
    Connection& c = Current();
    DbLocked();
    if (g_ownRegistry == own) return true;
    if (c.depth > 0) return false;
    g_ownRegistry = own;
    if (c.db) {
        if (own && MakeOwnRegistryTables(c.db) != SQLITE_OK) {
            g_ownRegistry = false;
            return false;
        }
        if (!own) DropOwnRegistryTables(c.db);
    }
    // The rows read before may be shadowed now, or were: nothing kept is used again.
    c.version = 0;
    return true;
}

bool OwnRegistryTables()
{
    std::lock_guard guard(Lock());
    return g_ownRegistry;
}

Transaction::Kind RegistryKind(Transaction::Kind kind)
{
    return kind == Transaction::Kind::Write && OwnRegistryTables() ? Transaction::Kind::Own : kind;
}

int64_t SessionId()
{
    std::lock_guard guard(Lock());
    DbLocked();
    return Current().session;
}

}  // namespace platform::state

namespace platform {

void SetStateInMemory(bool inMemory)
{
    using namespace state;
    std::lock_guard guard(Lock());
    if (g_memoryState == inMemory) return;
    g_memoryState = inMemory;
    CloseLocked(Current());
}

}  // namespace platform
