// Internal to the platform: the sandbox's state database file, and what the connection's code
// shares with it. Opening the file (its checks, a new one made whole before it takes the file's
// place, one that is damaged or of another system set aside), the errors a full disk or a limit
// give, and the waits for other processes' locks. The connection, its statements and its
// transactions are state_db.cpp's.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "win/types.h"

namespace platform::state {

// How long a process waits for another's transaction before it gives up.
constexpr int kBusyTimeoutMs = 120000;

// A lock race that SQLite answers at once instead of waiting it out through the busy handler:
// "busy" where waiting inside SQLite could deadlock, "protocol" when the connection lost the race
// for the write-ahead log's index many times over (processes that begin and commit quickly, one
// of them held up long on a loaded machine). Another process's transaction ends it, so the step
// that met it is tried again, as a busy database is waited for.
inline bool LockRace(int code) { return code == SQLITE_BUSY || code == SQLITE_PROTOCOL; }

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

// The Windows error for what SQLite met (its primary result code and the system's error behind
// it). A write refused for want of room is named by what left none: ERROR_DISK_FULL for the disk,
// the quota or the database's own limit, ERROR_FILE_TOO_LARGE for the file-size limit the process
// runs under.
DWORD ErrorOf(int code, int systemError, const std::string& file);

// Runs a statement to its end; false when it fails.
bool Exec(sqlite3* db, const char* sql);

// SQLITE_CORRUPT, with the first fault in `fault`, unless the database checks out: `full` checks
// every index against its table (integrity_check), else only the structure (quick_check).
int CheckDatabase(sqlite3* db, bool full, std::string& fault);

// Sets aside the database `file` found damaged with `fault`: it is kept (with its log) as
// "<file>.damaged", or "<file>.damaged-2", "-3" ... when earlier copies are there, and reported with
// that name through TakeStateReports, and a new one is begun at the next open.
void SetAsideDamaged(const std::string& file, const std::string& fault);

// Gives the connection registry tables of its own, kept in its temporary database and empty at
// first: "reg_view_keys", keys made in the process's own view; "reg_view_values", values set
// (removed 0) or removed (removed 1) there, on its own keys or the shared ones; "reg_view_removed",
// shared keys removed there; and "reg_changes", the changes, one row each in the order made (seq),
// for the registry to publish. Everything else is read from the shared tables as they are. Nothing
// of the shared database is copied, changed or locked for writing. SQLITE_OK when they were made;
// nothing is left of them otherwise.
int MakeOwnRegistryTables(sqlite3* db);
// Drops them: statements name the shared tables again.
void DropOwnRegistryTables(sqlite3* db);

// What opening the sandbox's database gave. Used under Lock().
struct OpenedDatabase {
    sqlite3* db = nullptr;  // null when it could not be opened (reported through TakeStateReports)
    std::string file;       // its host path; empty when the sandbox has no state folder
    // The cause every change is refused with (0: what the change meets): a database that cannot
    // be written for want of room, opened to read only.
    DWORD refusal = 0;
    int failure = 0;      // what kept it from opening: SQLite's primary result code, 0 when none
    int systemError = 0;  // and the system's error behind it
};
// Opens the current sandbox's database file: made when missing; set aside and made anew when it
// is damaged, of another system or a folder; read as it stands when it cannot be written.
OpenedDatabase OpenSandboxDatabase();
// Keeps `next`, the next job id to hand out, in a file beside the database `file` as well; a
// database begun anew starts its ids there at least. Called under the database's write lock, so
// that processes keep their ids in the order they took them. A file that cannot be written is left.
void KeepNextJobId(const std::string& file, int64_t next);
// Tells the user, through TakeStateReports, what stands where the sandbox's state folder (or its
// folder `name`, such as "spool") should be, when that is no folder the sandbox may use: a file, a
// symbolic link, a named pipe. Nothing is told when the folder is there or nothing is.
void ReportUnusableStateFolder(std::string_view name);
// A database of this process's own, in memory, set up as a file is; null when it cannot be made.
sqlite3* OpenMemoryDatabase();

}  // namespace platform::state
