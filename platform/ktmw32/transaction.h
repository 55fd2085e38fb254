// Internal to the platform: what the registry asks of the kernel transactions in ktmw32.h.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace platform::ktm {

// The id of the transaction behind `handle` when it is active on the calling thread; 0 otherwise,
// with `error` set (ERROR_INVALID_HANDLE for no transaction, ERROR_TRANSACTION_NOT_ACTIVE for one
// that ended or belongs to another thread).
uint64_t ActiveTransaction(HANDLE handle, DWORD& error);
// Whether the transaction `id` is still active on the calling thread.
bool IsActive(uint64_t id);

}  // namespace platform::ktm
