// Kernel transactions of the platform layer: a group of registry changes that other processes see
// all at once, when the transaction commits, or never. Keys join a transaction when they are
// opened with it (RegOpenKeyTransactedW, RegCreateKeyTransactedW in advapi32.h).
//
// Over the sandbox's state database a transaction is one writing transaction of the calling
// thread: CreateTransaction waits while another process changes the state and then holds the
// state's write lock until the transaction ends, so transactions run one after the other and none
// fails for a conflict. A transaction belongs to the thread that made it: only that thread can
// commit it or roll it back, every registry call of that thread runs inside it meanwhile, and the
// process's other threads wait for it. It ends at CommitTransaction, at RollbackTransaction, when
// that thread closes its handle (what was not committed is rolled back) or when the thread ends.
// Keep it short: other processes wait for it.
#pragma once

#include "win/kernel32.h"
#include "win/types.h"

constexpr DWORD ERROR_INVALID_TRANSACTION = 6700;
constexpr DWORD ERROR_TRANSACTION_NOT_ACTIVE = 6701;
constexpr DWORD ERROR_TRANSACTION_REQUEST_NOT_VALID = 6702;

// A new transaction, or INVALID_HANDLE_VALUE with the last error: ERROR_TRANSACTION_REQUEST_NOT_VALID
// while the thread has one open already, or why the state could not be written (ERROR_WRITE_PROTECT, ERROR_DISK_FULL,
// ERROR_CANTWRITE). The security, unit of work, options, isolation, timeout and description
// arguments are accepted and not used.
WINBASEAPI HANDLE CreateTransaction(LPSECURITY_ATTRIBUTES attributes, GUID* unitOfWork, DWORD createOptions,
                                    DWORD isolationLevel, DWORD isolationFlags, DWORD timeout, LPWSTR description);
// Keeps every change made inside the transaction. FALSE with the last error when it is no active
// transaction of this thread (ERROR_INVALID_HANDLE, ERROR_TRANSACTION_NOT_ACTIVE), or when a
// change inside it was refused or the commit failed (then nothing was kept).
WINBASEAPI BOOL CommitTransaction(HANDLE transaction);
// Drops every change made inside the transaction; FALSE when it is no active transaction of this
// thread.
WINBASEAPI BOOL RollbackTransaction(HANDLE transaction);
