// Text conversions of PJL values: UTF-16 texts of the driver to UTF-8 or the active code page,
// cut to a value's room (UTF-8 only between characters), the cleaning of texts that come from
// outside the driver, and the user and host names of the job.
#include <cstring>
#include <string_view>
#include <vector>

#include "pjl.h"
#include "win/kernel32.h"
#include "win/winspool.h"

namespace {

constexpr DWORD kNameChars = 260;
constexpr size_t kHostNameChars = 17;
constexpr size_t kHostNameOffset = 12993;  // in the DModeBlock: the reserved tail of DevDMode

// Converts `count` units into `out` (zero-filled) and cuts the result to `size` bytes.
int ConvertWide(const WCHAR* text, unsigned count, char* out, int size, unsigned codePage)
{
    if (size > 0) std::memset(out, 0, static_cast<size_t>(size));
    if (count == 0 || size <= 0) return 1;
    std::vector<char> work(static_cast<size_t>(count) * 3 + 4);
    const int bytes = WideCharToMultiByte(codePage, 0, text, static_cast<int>(count), work.data(),
                                          static_cast<int>(work.size()), nullptr, nullptr);
    if (bytes <= 0) return 1;
    size_t copied =
        static_cast<size_t>(bytes) < static_cast<size_t>(size) ? static_cast<size_t>(bytes) : static_cast<size_t>(size);
    if (codePage == CP_UTF8)
        copied = Rnd_Utf8BoundaryLength(reinterpret_cast<const unsigned char*>(work.data()), copied);
    std::memcpy(out, work.data(), copied);
    return 1;
}

size_t WideLength(const WCHAR* text, size_t limit)
{
    size_t length = 0;
    while (length < limit && text[length] != 0) ++length;
    return length;
}

}  // namespace

size_t Rnd_Utf8BoundaryLength(const unsigned char* text, size_t length)
{
    if (length == 0) return 0;
    // Step back over continuation bytes to the lead byte of the last character and keep that
    // character only when all of its bytes are there.
    size_t lead = length - 1;
    size_t steps = 0;
    while (lead > 0 && (text[lead] & 0xC0) == 0x80 && steps < 3) {
        --lead;
        ++steps;
    }
    const unsigned char first = text[lead];
    size_t needed = 1;
    if ((first & 0xE0) == 0xC0) needed = 2;
    else if ((first & 0xF0) == 0xE0) needed = 3;
    else if ((first & 0xF8) == 0xF0) needed = 4;
    else if ((first & 0xC0) == 0x80) return length;  // no lead byte in reach: not UTF-8, keep it
    return length - lead >= needed ? length : lead;
}

size_t Rnd_CleanOutsideText(unsigned char* text, size_t length)
{
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = text[i];
        if (c < 0x20 || c == 0x7F) continue;
        if (c == '"') c = '\'';
        text[kept++] = c;
    }
    if (kept < length) std::memset(text + kept, 0, length - kept);
    return kept;
}

int Rnd_WideToAnsiText(const WCHAR* text, unsigned count, char* out, int size, unsigned codePage)
{
    return ConvertWide(text, count, out, size, codePage);
}

int Rnd_WideToUtf8Text(const WCHAR* text, unsigned count, char* out, int size)
{
    return ConvertWide(text, count, out, size, CP_UTF8);
}

int Rnd_WideToJobText(const WCHAR* text, size_t limit, int utf8, unsigned char* out, int size)
{
    const unsigned count = static_cast<unsigned>(WideLength(text, limit));
    char* target = reinterpret_cast<char*>(out);
    return utf8 ? Rnd_WideToUtf8Text(text, count, target, size)
                : Rnd_WideToAnsiText(text, count, target, size, GetACP());
}

BOOL Rnd_GetJobOwner(HANDLE printer, DWORD jobId, WCHAR out[260])
{
    std::memset(out, 0, kNameChars * sizeof(WCHAR));
    DWORD needed = 0;
    GetJobW(printer, jobId, 2, nullptr, 0, &needed);
    if (needed == 0) return FALSE;
    std::vector<BYTE> buffer(needed);
    if (!GetJobW(printer, jobId, 2, buffer.data(), needed, &needed)) return FALSE;
    const auto* info = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
    if (info->pUserName == nullptr) return FALSE;
    const size_t length = WideLength(info->pUserName, kNameChars - 1);
    std::memcpy(out, info->pUserName, length * sizeof(WCHAR));
    return TRUE;
}

int Rnd_GetUserNameText(HANDLE printer, char* out, int size, int kind, DWORD jobId)
{
    if (kind != 1 && kind != 2) return 1;
    WCHAR name[kNameChars] = {};
    DWORD length = kNameChars;
    const BOOL got = GetUserNameW(name, &length);
    // A job rendered by the spooler's service account is named after the user who printed it.
    const bool system = std::u16string_view(name) == u"system" || std::u16string_view(name) == u"SYSTEM";
    if (!got || length == 0 || system) Rnd_GetJobOwner(printer, jobId, name);
    const unsigned count = static_cast<unsigned>(WideLength(name, kNameChars));
    if (count == 0) return 1;
    if (kind == 1) return Rnd_WideToUtf8Text(name, count, out, size);
    return Rnd_WideToAnsiText(name, count, out, size, GetACP());
}

int Rnd_GetHostNameText(const RenderPdev* pdev, int size, char* out, int kind)
{
    if (kind != 1 && kind != 2) return 0;
    WCHAR name[kNameChars] = {};
    // The name sits at an odd address inside the block: copied, never read in place.
    std::memcpy(name, reinterpret_cast<const BYTE*>(pdev->currentBlock) + kHostNameOffset,
                kHostNameChars * sizeof(WCHAR));
    const unsigned count = static_cast<unsigned>(WideLength(name, kHostNameChars));
    if (count == 0) return 1;
    if (kind == 1) return Rnd_WideToUtf8Text(name, count, out, size);
    return Rnd_WideToAnsiText(name, count, out, size, GetACP());
}
