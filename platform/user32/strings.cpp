// Strings of a module's string table: resource type RT_STRING, block id / 16 + 1, each block 16
// counted UTF-16 strings (a WORD length, then that many characters, no terminator). The block's
// bytes are checked against its size before any string is read.
#include <algorithm>
#include <cstring>

#include "win/kernel32.h"
#include "win/user32.h"

namespace {

constexpr UINT kStringsPerBlock = 16;

// The stored text of string id, or false when its block is missing or too short to hold it.
bool FindString(HINSTANCE instance, UINT id, const WCHAR** text, WORD* length)
{
    const WORD block = static_cast<WORD>(id / kStringsPerBlock + 1);
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(block), RT_STRING);
    if (!resource) return false;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
    const DWORD size = SizeofResource(instance, resource);
    if (!bytes) return false;
    DWORD offset = 0;
    for (UINT index = 0;; ++index) {
        if (size < 2 || offset > size - 2) return false;
        WORD count = 0;
        std::memcpy(&count, bytes + offset, sizeof count);
        offset += 2;
        if (count > (size - offset) / sizeof(WCHAR)) return false;
        if (index == id % kStringsPerBlock) {
            *text = reinterpret_cast<const WCHAR*>(bytes + offset);
            *length = count;
            return true;
        }
        offset += count * static_cast<DWORD>(sizeof(WCHAR));
    }
}

}  // namespace

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size)
{
    if (!buffer || size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WCHAR* text = nullptr;
    WORD length = 0;
    const bool found = FindString(instance, id, &text, &length);
    if (size == 0) {
        // The caller asked for the stored text itself; buffer holds room for one pointer.
        const WCHAR* stored = found ? text : nullptr;
        std::memcpy(buffer, &stored, sizeof stored);
        return found ? length : 0;
    }
    const int copied = found ? std::min<int>(length, size - 1) : 0;
    if (copied > 0) std::memcpy(buffer, text, static_cast<size_t>(copied) * sizeof(WCHAR));
    buffer[copied] = 0;
    if (!found) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return copied;
}
