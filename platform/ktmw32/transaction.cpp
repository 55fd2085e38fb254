// Kernel transactions over the sandbox's state database: each is one writing transaction of the
// state, held by the thread that made it (see ktmw32.h). The state transaction holds that thread's
// lock of the state, so it is kept in the thread's own table and never in the handle's object,
// which another thread may be the last to release.
#include "ktmw32/transaction.h"

#include <atomic>
#include <memory>

#include "kernel32/handles.h"
#include "state/state_db.h"
#include "win/errors.h"
#include "win/ktmw32.h"

namespace platform::ktm {
namespace {

// The calling thread's active transaction (a thread has one at most) and its id (0: none); one
// still here when the thread ends is rolled back.
thread_local std::unique_ptr<state::Transaction> tActive;
thread_local uint64_t tActiveId = 0;

std::atomic<uint64_t> nextId{1};

// Ends the calling thread's transaction `id`: committed when `commit`, else rolled back. False
// when it is not active on this thread or its commit failed.
bool End(uint64_t id, bool commit)
{
    if (!IsActive(id)) return false;
    std::unique_ptr<state::Transaction> transaction = std::move(tActive);
    tActiveId = 0;
    return !commit || transaction->Commit();  // one not committed rolls back as it goes
}

class TransactionObject : public KernelObject {
public:
    explicit TransactionObject(uint64_t id) : id(id) {}
    // Closing the handle rolls back what was not committed, on the thread that owns it; on
    // another thread the transaction ends with its own thread.
    ~TransactionObject() override { End(id, false); }
    const uint64_t id;
};

}  // namespace

uint64_t ActiveTransaction(HANDLE handle, DWORD& error)
{
    const auto object = FindHandleAs<TransactionObject>(handle);
    if (!object) {
        error = ERROR_INVALID_HANDLE;
        return 0;
    }
    if (!IsActive(object->id)) {
        error = ERROR_TRANSACTION_NOT_ACTIVE;
        return 0;
    }
    return object->id;
}

bool IsActive(uint64_t id) { return id != 0 && id == tActiveId; }

}  // namespace platform::ktm

namespace ktm = platform::ktm;

HANDLE CreateTransaction(LPSECURITY_ATTRIBUTES, GUID*, DWORD, DWORD, DWORD, DWORD, LPWSTR)
{
    // Two at once on one thread would nest in one state transaction: the inner one's commit
    // would keep nothing until the outer one's.
    if (ktm::tActive) {
        SetLastError(ERROR_TRANSACTION_REQUEST_NOT_VALID);
        return INVALID_HANDLE_VALUE;
    }
    auto transaction = std::make_unique<platform::state::Transaction>(
        platform::state::RegistryKind(platform::state::Transaction::Kind::Write));
    if (!transaction->Ok()) {
        SetLastError(platform::state::WriteError());
        return INVALID_HANDLE_VALUE;
    }
    ktm::tActive = std::move(transaction);
    ktm::tActiveId = ktm::nextId++;
    return platform::AddHandle(std::make_shared<ktm::TransactionObject>(ktm::tActiveId));
}

namespace {

BOOL EndTransaction(HANDLE handle, bool commit)
{
    DWORD error = ERROR_SUCCESS;
    const uint64_t id = ktm::ActiveTransaction(handle, error);
    if (id == 0) {
        SetLastError(error);
        return FALSE;
    }
    if (!ktm::End(id, commit)) {
        SetLastError(platform::state::WriteError());
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL CommitTransaction(HANDLE transaction) { return EndTransaction(transaction, true); }

BOOL RollbackTransaction(HANDLE transaction) { return EndTransaction(transaction, false); }
