// GUID creation from the kernel's random source, shaped as random GUIDs are: version 4 in the
// high nibble of Data3, the variant bits 10 in the top of Data4[0].
#include <cstring>

#include "win/bcrypt.h"
#include "win/ole32.h"

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid) return E_INVALIDARG;
    BYTE bytes[sizeof(GUID)];
    if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != STATUS_SUCCESS) return E_FAIL;
    std::memcpy(guid, bytes, sizeof bytes);
    guid->Data3 = static_cast<WORD>((guid->Data3 & 0x0FFF) | 0x4000);
    guid->Data4[0] = static_cast<BYTE>((guid->Data4[0] & 0x3F) | 0x80);
    return S_OK;
}
