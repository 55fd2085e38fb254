// Internal to the platform: the sandbox's state database. One SQLite file per sandbox
// ("<root>/state/state.db", write-ahead log) holds the registry hives (printers, their data,
// drivers and forms live there), the job list and the job-id counter, so that any number of
// processes can use one sandbox at once. Every read-modify-write runs in one transaction; a
// process waits for another's transaction (busy timeout) rather than failing.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "win/types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::state {

// The counter (a row of the counters table) that holds the next job id to hand out.
inline constexpr char kNextJobIdCounter[] = "NextJobId";
// The jobs listed as spooling and not ended (printed, deleted or failed), with their id and status,
// read through the job list's index of them: a query as cheap as the list of such jobs is short.
extern const char* const kUnendedJobsQuery;

// Guards this process's connection; held for the whole of a transaction.
std::recursive_mutex& Lock();

// A prepared statement of the current connection. Statements are kept per connection by their SQL
// text: one is prepared at its first use, and when a Statement goes out of scope it is reset, its
// bindings cleared and it is kept for the next use of the same text. The kept ones are finalized
// when the connection closes (a sandbox reset included).
class Statement {
public:
    explicit Statement(const char* sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();
    explicit operator bool() const { return statement_ != nullptr; }

    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, std::string_view bytes);  // as a BLOB
    Statement& BindText(int index, std::string_view text);
    // Steps once: true while a row is there. A failure sets Failed().
    bool Step();
    // Steps to the end; false when the statement failed.
    bool Run();
    void Reset();
    int64_t Int(int column) const;
    std::string Bytes(int column) const;
    bool Failed() const { return failed_; }

private:
    sqlite3_stmt* statement_ = nullptr;
    const char* sql_ = nullptr;
    uint64_t connection_ = 0;  // the connection it was prepared on
    bool failed_ = false;
};

// One transaction on the sandbox's database. Transactions of one thread nest: the outermost one
// begins and commits; inner ones join it. A writing transaction takes the database's write lock
// at its start (so it never has to upgrade a read snapshot); a reading one sees one snapshot.
// Writing inside a reading outer transaction is refused (Ok() false). A transaction of kind Own
// changes only the connection's own tables (see UseOwnRegistryTables) while it reads the shared
// ones in one snapshot: it takes no lock of the shared database for writing, and a Write cannot
// join it.
class Transaction {
public:
    enum class Kind { Read, Write, Own };
    explicit Transaction(Kind kind);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();  // rolls back an outermost transaction that was not committed
    bool Ok() const { return ok_; }
    // Commits the outermost transaction; false when it could not (then nothing was kept).
    bool Commit();
    // Marks the transaction failed: the outermost one rolls back.
    void Fail() { failed_ = true; }

private:
    std::unique_lock<std::recursive_mutex> guard_;
    bool ok_ = false;
    bool outermost_ = false;
    bool done_ = false;
    bool failed_ = false;
};

// A number for the registry's rows the current reading transaction sees. The same number comes
// again only while neither this connection (in the shared tables or its own) nor another process
// has changed the database in between, so rows read under one number may be kept and used again
// while RegistryVersion still gives it. 0 inside a writing transaction and outside any
// transaction: nothing read there may be kept.
uint64_t RegistryVersion();

// The Windows error for a change the database refused: ERROR_WRITE_PROTECT when the sandbox
// cannot be written (its database opened to read only, or its state folder read-only),
// ERROR_DISK_FULL when the disk or the database's limit left no room for it,
// ERROR_FILE_TOO_LARGE when the file-size limit the process runs under did, else
// ERROR_CANTWRITE. Taken from what the last failed step, begin or commit of this process met, or
// from what kept the database from being opened for writing.
DWORD WriteError();

// The host path of the database file of the current sandbox (empty while the state is kept in
// memory).
std::string DatabaseFile();
// True when the database could be opened (made when missing; set aside as "<file>.damaged", or
// "<file>.damaged-N" beside earlier copies, and made anew when it is not a sound database of this
// system, reported through TakeStateReports). A database is not sound when a check finds a fault
// (the full check at an open after a crash and for a small file, and after any constraint error) or
// when its file has pages but no tables (they were in a write-ahead log that was lost or cut); it
// is not this system's when it holds a table, index, trigger or view the schema does not make as it
// stands, or when a folder stands in its place. A new database is made whole beside its place and
// then moved there; its job ids go on above those the set-aside databases show and the copy of the
// counter kept beside it. A database that cannot be written (a read-only sandbox, no room for its
// log) is opened to read only. The connection is closed at process end, so the file alone holds the
// state after a clean end.
bool Available();
// Gives the connection registry tables of its own (`own`: see MakeOwnRegistryTables), where the
// registry keeps what the process changes while every read finds the shared tables as they are
// now beneath it, or drops them again with every change made to them. They go with the
// connection (on a new connection, such as a database begun anew, they are made again, empty).
// False when they cannot be made, or inside a transaction; nothing changes then. Ended with the
// sandbox (SetSandboxRoot).
bool UseOwnRegistryTables(bool own);
bool OwnRegistryTables();
// The kind a transaction of `kind` on the registry's tables takes: while the connection has tables
// of its own, Own for Write, as the process's own changes lock nothing of the shared state; `kind`
// itself otherwise.
Transaction::Kind RegistryKind(Transaction::Kind kind);
// The id of this process's connection, for keys that live only as long as it.
int64_t SessionId();

}  // namespace platform::state
