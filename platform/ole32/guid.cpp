// GUID creation from the kernel's random source, shaped as random GUIDs are: version 4 in the
// high nibble of Data3, the variant bits 10 in the top of Data4[0].
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "win/ole32.h"

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid) return E_INVALIDARG;
    BYTE bytes[sizeof(GUID)];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return E_FAIL;
        filled += static_cast<size_t>(got);
    }
    std::memcpy(guid, bytes, sizeof bytes);
    guid->Data3 = static_cast<WORD>((guid->Data3 & 0x0FFF) | 0x4000);
    guid->Data4[0] = static_cast<BYTE>((guid->Data4[0] & 0x3F) | 0x80);
    return S_OK;
}
