// The description data file reader: opening, byte-range reads, entry search, records, strings
// and ranges. Every offset and count from the file is checked in 64-bit arithmetic against the
// file before it is used; chains are walked a bounded number of steps.
#include "xpd/xpd_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "win/kernel32.h"
#include "win/wstr.h"
#include "xpd/xpd_io.h"

namespace {

enum class BufferMode { WholeFile, FileOnly };

// Reads the whole file into a fresh buffer, repeating until every byte is in or a read delivers
// nothing (the rest then stays zero). On a failing read the buffer is dropped: file mode.
void LoadWholeFile(XpdFile* file)
{
    uint64_t size = 0;
    if (!xpd_io::FileSize(file->file, &size) || size > 0xFFFFFFFFull) {
        xpd_io::Seek(file->file, 0);
        return;
    }
    file->size = static_cast<DWORD>(size);
    file->sizeKnown = 1;
    // The reads fill the buffer; only what they leave unfilled is cleared.
    BYTE* buffer = static_cast<BYTE*>(std::malloc(size ? size : 1));
    if (buffer && xpd_io::Seek(file->file, 0)) {
        uint64_t filled = 0;
        while (filled < size) {
            int64_t got = xpd_io::ReadSome(file->file, buffer + filled,
                                           static_cast<DWORD>(std::min<uint64_t>(size - filled, 1u << 20)));
            if (got < 0) {
                std::free(buffer);
                buffer = nullptr;
                break;
            }
            if (got == 0) break;
            filled += static_cast<uint64_t>(got);
        }
        if (buffer) std::memset(buffer + filled, 0, (size ? size : 1) - filled);
        file->buffer = buffer;
    } else {
        std::free(buffer);
    }
    xpd_io::Seek(file->file, 0);
}

XpdFile* OpenFile(const void* path, int pathIsWide, BufferMode mode)
{
    if (!path) return nullptr;
    XpdFile* file = static_cast<XpdFile*>(std::calloc(1, sizeof(XpdFile)));
    if (!file) return nullptr;
    file->pathIsWide = pathIsWide ? 1 : 0;
    if (pathIsWide) {
        wstr::Copy(file->path.wide, kXpdPathChars, wstr::View(static_cast<LPCWSTR>(path)));
        file->file = xpd_io::OpenForRead(static_cast<LPCWSTR>(path));
    } else {
        wstr::CopyAscii(file->path.ansi, kXpdPathChars, static_cast<LPCSTR>(path));
        file->file = xpd_io::OpenForReadAnsi(static_cast<LPCSTR>(path));
    }
    if (!file->file) {
        std::free(file);
        return nullptr;
    }
    if (mode == BufferMode::WholeFile) {
        LoadWholeFile(file);
    } else {
        uint64_t size = 0;
        if (xpd_io::FileSize(file->file, &size) && size <= 0xFFFFFFFFull) {
            file->size = static_cast<DWORD>(size);
            file->sizeKnown = 1;
        }
        xpd_io::Seek(file->file, 0);
    }
    return file;
}

// The highest offset an entry header may take: below the directory limit, and wholly within the
// file when its size is known.
uint64_t EffectiveLimit(const XpdFile* file, DWORD directoryLimit)
{
    uint64_t limit = directoryLimit;
    if (file->sizeKnown) limit = std::min<uint64_t>(limit, file->size);
    return limit;
}

}  // namespace

XpdFile* Xpd_Open(LPCWSTR path, DWORD) { return OpenFile(path, 1, BufferMode::WholeFile); }
XpdFile* Xpd_OpenA(LPCSTR path, DWORD) { return OpenFile(path, 0, BufferMode::WholeFile); }
XpdFile* Xpd_OpenPath(const void* path, int pathIsWide) { return OpenFile(path, pathIsWide, BufferMode::WholeFile); }
XpdFile* Xpd_OpenUnbuffered(LPCWSTR path) { return OpenFile(path, 1, BufferMode::FileOnly); }

namespace {

// Entry names (ASCII letters in lower case) to what Xpd_FindEntry answers for them.
using EntryIndex = std::unordered_map<std::string, DWORD>;

std::string LowerAscii(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

void Xpd_Close(XpdFile* file)
{
    if (!file) return;
    delete static_cast<EntryIndex*>(file->entryIndex);
    xpd_io::Close(file->file);
    std::free(file->buffer);
    std::free(file);
}

DWORD Xpd_Read(XpdFile* file, void* out, DWORD size, DWORD offset)
{
    if (!file || !out || size == 0) return 0;
    if (file->buffer) {
        if (offset >= file->size) return 0;
        DWORD count = std::min<DWORD>(file->size - offset, size);
        std::memcpy(out, file->buffer + offset, count);
        return count;
    }
    if (!xpd_io::Seek(file->file, offset)) return 0;
    DWORD total = 0;
    while (total < size) {
        int64_t got = xpd_io::ReadSome(file->file, static_cast<BYTE*>(out) + total, size - total);
        if (got < 0) return kXpdReadError;
        if (got == 0) break;
        total += static_cast<DWORD>(got);
    }
    return total;
}

BOOL Xpd_ReadBytes(XpdFile* file, DWORD offset, DWORD size, void* out)
{
    return Xpd_Read(file, out, size, offset) != kXpdReadError;
}

BOOL Xpd_ReadU32(XpdFile* file, DWORD offset, DWORD* out)
{
    BYTE bytes[4] = {};
    DWORD got = Xpd_Read(file, bytes, 4, offset);
    if (got == kXpdReadError) return FALSE;
    if (got == 4) *out = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<DWORD>(bytes[3]) << 24);
    else if (got > 0) {
        // A word cut by the end of the file: the bytes up to it, over the caller's value.
        BYTE* target = reinterpret_cast<BYTE*>(out);
        std::memcpy(target, bytes, got);
    }
    return TRUE;
}

BOOL Xpd_ReadRecord(XpdFile* file, DWORD offset, void* out, DWORD size)
{
    if (offset == 0 || !out) return FALSE;
    // Read into a scratch copy so that a failed file read leaves the caller's record unchanged.
    BYTE small[768];
    BYTE* scratch = size <= sizeof(small) ? small : static_cast<BYTE*>(std::malloc(size));
    if (!scratch) return FALSE;
    std::memcpy(scratch, out, size);
    DWORD got = Xpd_Read(file, scratch, size, offset);
    BOOL ok = got != 0 && got != kXpdReadError;
    if (ok) std::memcpy(out, scratch, size);
    if (scratch != small) std::free(scratch);
    return ok;
}

BOOL Xpd_ReadEntryHeader(XpdFile* file, DWORD offset, XpdEntryHeader* out)
{
    return Xpd_ReadRecord(file, offset, out, sizeof(*out));
}
BOOL Xpd_ReadItemList(XpdFile* file, DWORD offset, XpdItemList* out)
{
    return Xpd_ReadRecord(file, offset, out, sizeof(*out));
}
BOOL Xpd_ReadTextItem(XpdFile* file, DWORD offset, XpdTextItem* out)
{
    return Xpd_ReadRecord(file, offset, out, sizeof(*out));
}
BOOL Xpd_ReadOptionItem(XpdFile* file, DWORD offset, XpdOptionItem* out)
{
    return Xpd_ReadRecord(file, offset, out, sizeof(*out));
}
BOOL Xpd_ReadInTrayItem(XpdFile* file, DWORD offset, XpdTrayItem* out)
{
    return Xpd_ReadRecord(file, offset, out, sizeof(*out));
}
BOOL Xpd_ReadPaperSizeItem(XpdFile* file, DWORD offset, XpdPaperSizeItem* out)
{
    return Xpd_ReadRecord(file, offset, out, sizeof(*out));
}
BOOL Xpd_ReadOutPaperSizeItem(XpdFile* file, DWORD offset, XpdOutPaperSizeItem* out)
{
    return Xpd_ReadRecord(file, offset, out, sizeof(*out));
}
BOOL Xpd_ReadResolutionItem(XpdFile* file, DWORD offset, XpdResolutionItem* out)
{
    return Xpd_ReadRecord(file, offset, out, sizeof(*out));
}
BOOL Xpd_ReadTabPaperItem(XpdFile* file, DWORD offset, XpdTabPaperItem* out)
{
    return Xpd_ReadRecord(file, offset, out, sizeof(*out));
}

bool Xpd_NameEquals(LPCSTR a, LPCSTR b)
{
    // Both texts walked once, without measuring them first: the names compared while a model
    // loads mostly differ in their first letters.
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        const char x = wstr::LowerAscii(*a);
        if (x != wstr::LowerAscii(*b)) return false;
        if (x == 0) return true;
    }
}

namespace {

// Walks the directory chain and calls `visit` (name, answer) for each header in chain order until
// it returns true. The walk is bounded as Xpd_FindEntry states.
template <typename Visit>
void WalkDirectory(XpdFile* file, Visit visit)
{
    XpdFileHead head{};
    if (Xpd_Read(file, &head, sizeof(head), 0) != sizeof(head)) return;
    uint64_t limit = EffectiveLimit(file, head.directoryLimit);
    // Headers that do not overlap: at most this many fit below the limit. A longer walk must
    // revisit or overlap headers, which no well-formed file does.
    uint64_t maxSteps = limit / sizeof(XpdEntryHeader) + 1;
    DWORD offset = sizeof(XpdFileHead);
    for (uint64_t step = 0; step < maxSteps; ++step) {
        XpdEntryHeader header{};
        if (Xpd_Read(file, &header, sizeof(header), offset) != sizeof(header)) return;
        header.name[sizeof(header.name) - 1] = 0;
        if (visit(header.name, offset < head.directoryLimit ? offset : 0)) return;
        if (header.next == 0 || header.next >= limit) return;
        offset = header.next;
    }
}

// A file in memory is looked up many times at load: its chain is walked once into an index of the
// first header of each name, which answers as the walk would. Nullptr for a file that is not in
// memory, or without memory for the index.
const EntryIndex* BuiltEntryIndex(XpdFile* file)
{
    if (!file->buffer) return nullptr;
    try {
        if (!file->entryIndex) {
            auto index = std::make_unique<EntryIndex>();
            WalkDirectory(file, [&index](const char* entry, DWORD answer) {
                index->emplace(LowerAscii(entry), answer);
                return false;
            });
            file->entryIndex = index.release();
        }
        return static_cast<const EntryIndex*>(file->entryIndex);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

BOOL Xpd_KeepInMemory(XpdFile* file)
{
    if (!file || !BuiltEntryIndex(file)) return FALSE;
    xpd_io::Close(file->file);
    file->file = nullptr;
    return TRUE;
}

DWORD Xpd_FindEntry(XpdFile* file, LPCSTR name)
{
    if (!file || !name) return 0;
    // Without an index the chain is walked as for a file that is not buffered.
    if (const EntryIndex* index = BuiltEntryIndex(file)) {
        try {
            const auto found = index->find(LowerAscii(name));
            return found == index->end() ? 0 : found->second;
        } catch (const std::bad_alloc&) {
            // No memory for the name in lower case: the chain is walked instead.
        }
    }
    DWORD result = 0;
    WalkDirectory(file, [&](const char* entry, DWORD answer) {
        if (!Xpd_NameEquals(entry, name)) return false;
        result = answer;
        return true;
    });
    return result;
}

BOOL Xpd_Fits(const XpdFile* file, DWORD offset, DWORD count, DWORD recordSize)
{
    if (!file || !file->sizeKnown) return FALSE;
    uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) * recordSize;
    return end <= file->size;
}

BOOL Xpd_OpenEntry(XpdFile* file, LPCSTR name, XpdEntry* out)
{
    XpdEntry entry{};
    entry.offset = Xpd_FindEntry(file, name);
    if (!Xpd_ReadEntryHeader(file, entry.offset, &entry.header)) return FALSE;
    if (!Xpd_ReadItemList(file, entry.offset + kXpdItemListOffset, &entry.items)) return FALSE;
    if (entry.items.count != 0 && !Xpd_Fits(file, entry.items.itemArray, entry.items.count, sizeof(DWORD)))
        return FALSE;
    *out = entry;
    return TRUE;
}

BOOL Xpd_EntryFits(const XpdFile* file, const XpdEntry* entry, DWORD recordSize)
{
    return entry && Xpd_Fits(file, 0, entry->items.count, recordSize);
}

BOOL Xpd_ItemOffset(XpdFile* file, const XpdEntry* entry, DWORD index, DWORD* out)
{
    if (!entry || index >= entry->items.count) return FALSE;
    DWORD offset = 0;
    if (!Xpd_ReadU32(file, entry->items.itemArray + index * 4, &offset)) return FALSE;
    *out = offset;
    return TRUE;
}

void Xpd_BeginTextWalk(const XpdEntry* entry, XpdTextWalk* walk)
{
    walk->next = entry->header.firstTextItem;
    walk->remaining = entry->items.count;
}

BOOL Xpd_NextTextItem(XpdFile* file, XpdTextWalk* walk, XpdTextItem* item)
{
    if (walk->remaining == 0 || walk->next == 0) return FALSE;
    XpdTextItem read{};
    if (!Xpd_ReadTextItem(file, walk->next, &read)) return FALSE;
    --walk->remaining;
    walk->next = read.next;
    *item = read;
    return TRUE;
}

BOOL Xpd_OpenPairList(XpdFile* file, const XpdEntry* entry, XpdListDescriptor* out)
{
    DWORD first = 0;
    XpdListDescriptor list{};
    if (!Xpd_ItemOffset(file, entry, 0, &first) || !Xpd_ReadRecord(file, first, &list, sizeof(list))) return FALSE;
    if (list.count != 0 && !Xpd_Fits(file, list.records, list.count, sizeof(XpdPair))) return FALSE;
    *out = list;
    return TRUE;
}

BOOL Xpd_ReadPair(XpdFile* file, const XpdListDescriptor* list, DWORD index, XpdPair* out)
{
    if (!list || index >= list->count) return FALSE;
    XpdPair pair{};
    if (!Xpd_ReadRecord(file, list->records + index * static_cast<DWORD>(sizeof(XpdPair)), &pair, sizeof(pair)))
        return FALSE;
    pair.key[sizeof(pair.key) - 1] = 0;
    pair.value[sizeof(pair.value) - 1] = 0;
    *out = pair;
    return TRUE;
}

BOOL Xpd_FindKeyValue(XpdFile* file, LPCSTR entryName, LPCSTR key, XpdKeyValueRecord* out)
{
    XpdEntry entry{};
    DWORD itemOffset = 0;
    if (!out || !Xpd_OpenEntry(file, entryName, &entry) || !Xpd_ItemOffset(file, &entry, 0, &itemOffset)) return FALSE;
    XpdListDescriptor list{};
    if (!Xpd_ReadRecord(file, itemOffset, &list, sizeof list)) return FALSE;
    if (!Xpd_Fits(file, list.records, list.count, sizeof(XpdKeyValueRecord))) return FALSE;
    BOOL found = FALSE;
    for (DWORD i = 0; i < list.count; ++i) {
        XpdKeyValueRecord record{};
        if (!Xpd_ReadRecord(file, list.records + i * static_cast<DWORD>(sizeof record), &record, sizeof record))
            continue;
        record.key[sizeof record.key - 1] = 0;
        record.value[sizeof record.value - 1] = 0;
        if (!wstr::EqualAsciiI(record.key, key)) continue;
        *out = record;
        found = TRUE;
    }
    return found;
}

BOOL Xpd_ReadString(XpdFile* file, DWORD offset, char* out, DWORD capacity)
{
    if (!out || capacity == 0) return FALSE;
    out[0] = 0;
    if (offset == 0) return FALSE;
    // The string and its terminator must lie within the first 291 bytes; bytes beyond the end of
    // the file stay zero, so a string running into the end ends there.
    char work[kXpdStringCapacity] = {};
    if (Xpd_Read(file, work, sizeof(work), offset) == kXpdReadError) return FALSE;
    const char* end = static_cast<const char*>(std::memchr(work, 0, sizeof(work)));
    if (!end) return FALSE;
    wstr::CopyAscii(out, capacity, std::string_view(work, static_cast<size_t>(end - work)));
    return TRUE;
}

BOOL Xpd_ReadWString(XpdFile* file, DWORD offset, WCHAR* out, DWORD capacity)
{
    if (!out || capacity == 0 || offset == 0) return FALSE;
    BYTE bytes[kXpdStringCapacity * 2] = {};
    if (Xpd_Read(file, bytes, sizeof(bytes), offset) == kXpdReadError) return FALSE;
    WCHAR work[kXpdStringCapacity] = {};
    size_t length = 0;
    while (length < kXpdStringChars) {
        WCHAR unit = static_cast<WCHAR>(bytes[2 * length] | (bytes[2 * length + 1] << 8));
        if (unit == 0) break;
        work[length++] = unit;
    }
    if (length == 0) return FALSE;
    wstr::Copy(out, capacity, std::u16string_view(work, length));
    return TRUE;
}

BOOL Xpd_ReadRange(XpdFile* file, DWORD offset, LONG out[3])
{
    if (!out || offset == 0) return FALSE;
    // The record must be readable to its last field: the three 12-byte parts, then the values.
    BYTE part[12];
    for (DWORD at = 0; at < 36; at += 12) {
        DWORD got = Xpd_Read(file, part, sizeof(part), offset + at);
        if (got == 0 || got == kXpdReadError) return FALSE;
    }
    LONG values[3] = {};
    for (int i = 0; i < 3; ++i) {
        DWORD got = Xpd_Read(file, &values[i], sizeof(LONG), offset + 36 + 4 * i);
        if (got == 0 || got == kXpdReadError) return FALSE;
    }
    out[0] = values[1];
    out[1] = values[0];
    out[2] = values[2];
    return TRUE;
}

BOOL Xpd_GetDefaultItemKey(XpdFile* file, LPCSTR entryName, char* out, DWORD size)
{
    if (!out || size == 0) return FALSE;
    std::memset(out, 0, size);
    DWORD offset = Xpd_FindEntry(file, entryName);
    XpdEntryHeader header{};
    if (!Xpd_ReadEntryHeader(file, offset, &header)) return FALSE;
    XpdItemList items{};
    if (!Xpd_ReadItemList(file, offset + kXpdItemListOffset, &items)) return FALSE;
    XpdTextItem item{};
    if (!Xpd_ReadTextItem(file, items.defaultItem, &item)) return FALSE;
    char key[kXpdStringCapacity];
    if (!Xpd_ReadString(file, item.key, key, sizeof(key))) return FALSE;
    // A key of size - 1 characters or more is refused, so a buffer of `size` bytes returns keys of
    // at most size - 2 characters, as the callers of this reader have always been given.
    if (std::strlen(key) + 1 >= size) return FALSE;
    std::memcpy(out, key, std::strlen(key) + 1);
    return TRUE;
}

int Xpd_ParseInt(LPCSTR text)
{
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint32_t value = 0;  // unsigned, so that an overflow wraps instead of being undefined
    while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}
