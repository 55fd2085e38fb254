// Random bytes from the kernel's random source.
#include <sys/random.h>

#include <cerrno>

#include "win/bcrypt.h"

// Fills the buffer from getrandom, looping because one call may deliver fewer bytes than asked; a
// size of zero succeeds at once.
WINBASEAPI NTSTATUS BCryptGenRandom(void* algorithm, BYTE* buffer, ULONG size, ULONG flags)
{
    if (algorithm || !(flags & BCRYPT_USE_SYSTEM_PREFERRED_RNG) || (!buffer && size)) return STATUS_INVALID_PARAMETER;
    size_t filled = 0;
    while (filled < size) {
        ssize_t got = getrandom(buffer + filled, size - filled, 0);
        // A signal interrupted the call; ask again.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return STATUS_UNSUCCESSFUL;
        filled += static_cast<size_t>(got);
    }
    return STATUS_SUCCESS;
}
