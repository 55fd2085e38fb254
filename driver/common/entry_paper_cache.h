// The papers registered on the device under a name (entry papers) as the user's registry keeps
// them between sheets: the record of one paper, and the cache of the list (a count and the 257
// records with their check value) read whole or not at all. Filling the list from the device and
// showing it are the user-interface library's.
#pragma once

#include <cstddef>

#include "win/advapi32.h"
#include "win/types.h"

#pragma pack(push, 1)
// One paper registered on the device, as the sheet keeps it (a stored format).
struct EntryPaperRecord {
    BYTE reserved[40];
    LONG unavailable;
    LONG icon;
    WCHAR name[128];
    SHORT id;
    WCHAR number[16];
    SHORT mediaType;
    SHORT weight;
    SHORT color;
    BYTE prePunched;
    BYTE reserved2;
    SHORT trays[10];
    BYTE reserved3[2];
};
#pragma pack(pop)
static_assert(sizeof(EntryPaperRecord) == 368 && offsetof(EntryPaperRecord, id) == 304 &&
              offsetof(EntryPaperRecord, mediaType) == 338 && offsetof(EntryPaperRecord, prePunched) == 344);
// Record 0 is the "none" record; records 1 to 256 the registered papers.
constexpr int kEntryPaperRecords = 257;
constexpr int kMaxEntryPapers = kEntryPaperRecords - 1;                                   // 256
constexpr size_t kEntryPaperRecordBytes = kEntryPaperRecords * sizeof(EntryPaperRecord);  // 94,576
constexpr size_t kEntryPaperCacheBytes = kEntryPaperRecordBytes + 4;  // the records and their check value

// The values of the cache below the user's printer key: the count (REG_DWORD) and the records
// followed by their check value (REG_BINARY).
constexpr WCHAR kEntryPaperCountValue[] = u"EntryPaperNameNum";
constexpr WCHAR kEntryPaperListValue[] = u"EntryPaperNameList";

// The sum of the records' 32-bit little-endian words plus their size; 0 for no records.
DWORD Prn_EntryPaperCheckValue(const BYTE* records);

enum class EntryPaperCache {
    Read,        // `records` and `count` hold the cache
    Missing,     // there is no count: nothing was ever stored
    Unreadable,  // the list cannot be read (it is not there)
    Damaged,     // the list is of another size or fails its check value, or the count is beyond 256
};
// Reads the cache of the open user printer key `key` into `records` (kEntryPaperRecordBytes
// bytes) and `count`; both are left untouched unless it is Read.
EntryPaperCache Prn_ReadEntryPaperCache(HKEY key, BYTE* records, LONG* count);
