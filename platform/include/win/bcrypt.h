// The system's random number generator for keys and other values that must not be guessed.
#pragma once

#include "win/types.h"

using NTSTATUS = LONG;
constexpr NTSTATUS STATUS_SUCCESS = 0;
constexpr NTSTATUS STATUS_INVALID_PARAMETER = static_cast<NTSTATUS>(0xC000000D);
constexpr NTSTATUS STATUS_UNSUCCESSFUL = static_cast<NTSTATUS>(0xC0000001);
constexpr ULONG BCRYPT_USE_SYSTEM_PREFERRED_RNG = 0x00000002;

// Fills `buffer` from the kernel's random source. Only the system-preferred generator (no
// algorithm handle, BCRYPT_USE_SYSTEM_PREFERRED_RNG) is offered.
WINBASEAPI NTSTATUS BCryptGenRandom(void* algorithm, BYTE* buffer, ULONG size, ULONG flags);
