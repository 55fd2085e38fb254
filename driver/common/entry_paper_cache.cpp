// The cache of the registered papers in the user's registry: its check value and its reading.
#include "entry_paper_cache.h"

#include <cstring>
#include <vector>

DWORD Prn_EntryPaperCheckValue(const BYTE* records)
{
    if (!records) return 0;
    DWORD sum = 0;
    for (size_t at = 0; at < kEntryPaperRecordBytes; at += 4) {
        const DWORD word = DWORD(records[at]) | DWORD(records[at + 1]) << 8 | DWORD(records[at + 2]) << 16 |
                           DWORD(records[at + 3]) << 24;
        sum += word;
    }
    return sum + static_cast<DWORD>(kEntryPaperRecordBytes);
}

EntryPaperCache Prn_ReadEntryPaperCache(HKEY key, BYTE* records, LONG* count)
{
    DWORD stored = 0, size = sizeof stored;
    if (RegQueryValueExW(key, kEntryPaperCountValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&stored), &size) !=
            ERROR_SUCCESS ||
        size != sizeof stored)
        return EntryPaperCache::Missing;
    std::vector<BYTE> cache(kEntryPaperCacheBytes);
    size = static_cast<DWORD>(cache.size());
    const LSTATUS status = RegQueryValueExW(key, kEntryPaperListValue, nullptr, nullptr, cache.data(), &size);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return EntryPaperCache::Unreadable;
    DWORD check = 0;
    std::memcpy(&check, cache.data() + kEntryPaperRecordBytes, sizeof check);
    // The count is not covered by the check value: a count outside 0..256 makes the cache bad too.
    if (status != ERROR_SUCCESS || size != kEntryPaperCacheBytes || check != Prn_EntryPaperCheckValue(cache.data()) ||
        stored > static_cast<DWORD>(kMaxEntryPapers))
        return EntryPaperCache::Damaged;
    std::memcpy(records, cache.data(), kEntryPaperRecordBytes);
    *count = static_cast<LONG>(stored);
    return EntryPaperCache::Read;
}
