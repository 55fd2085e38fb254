// The description data file reader: opens an ".XPD" file (whole into memory when it can), reads
// byte ranges, finds entries by name, and reads item lists, typed records, strings and ranges.
// It checks every offset and count against the file before it uses them; what the records mean
// is left to the model builders. Each library compiles its own copy.
#pragma once

#include "win/types.h"
#include "xpd/xpd_records.h"

// Limits of the format.
constexpr DWORD kXpdPathChars = 260;         // stored path, cut at this many characters
constexpr DWORD kXpdStringChars = 290;       // longest ASCII or UTF-16 string of a file
constexpr DWORD kXpdStringCapacity = 291;    // ... with its terminator
constexpr DWORD kXpdReadError = 0xFFFFFFFF;  // Xpd_Read in file mode: a read failed

// One open file. Allocated zeroed by Xpd_Open, freed by Xpd_Close; used on one thread.
struct XpdFile {
    HANDLE file;  // open until Xpd_Close, also when the whole file is buffered (not once kept)
    union {
        WCHAR wide[kXpdPathChars];  // the path as the caller passed it, cut at 260
        char ansi[kXpdPathChars];
    } path;
    int pathIsWide;  // 1 UTF-16 path, 0 ANSI path
    BYTE* buffer;    // the whole file, or nullptr: every read then goes to the file
    DWORD size;      // file size, when it could be determined
    int sizeKnown;
    void* entryIndex;  // buffered files: entry names to offsets, made by the first lookup
};

// ---- Opening ----
// Opens the file for reading (shared read, existing files only) and loads it whole when it can.
// The second argument is kept for the callers' interface and ignored. nullptr only when the
// context cannot be allocated or the file cannot be opened.
XpdFile* Xpd_Open(LPCWSTR path, DWORD reserved);
XpdFile* Xpd_OpenA(LPCSTR path, DWORD reserved);
// Both path forms through one call: `pathIsWide` 1 takes a UTF-16 path, 0 an ANSI path.
XpdFile* Xpd_OpenPath(const void* path, int pathIsWide);
// As Xpd_Open, but never buffers: every read goes to the file. For tests and tools that check
// that both modes answer alike.
XpdFile* Xpd_OpenUnbuffered(LPCWSTR path);
// Closes the handle and frees the buffer and the context; nullptr is ignored.
void Xpd_Close(XpdFile* file);
// Keeps an open file as it was read: when the whole file is in memory, its entry index is built
// and its handle closed, so that it answers alike whatever later happens to the file, and any
// number of threads may read it at once. FALSE, with the file as it was, when it is read from the
// file itself (or the index cannot be built).
BOOL Xpd_KeepInMemory(XpdFile* file);

// ---- Byte access ----
// Copies up to `size` bytes from `offset`. Returns the count copied, 0 when the offset is at or
// beyond the end, and kXpdReadError when a read of the file fails (file mode only).
DWORD Xpd_Read(XpdFile* file, void* out, DWORD size, DWORD offset);
// TRUE unless a read failed; a read beyond the end is TRUE and writes nothing, a read that runs
// past the end writes the bytes up to it. Callers zero their output first.
BOOL Xpd_ReadBytes(XpdFile* file, DWORD offset, DWORD size, void* out);
BOOL Xpd_ReadU32(XpdFile* file, DWORD offset, DWORD* out);
// Reads a record of `size` bytes: FALSE when nothing could be read (offset 0, at or beyond the
// end, or a failed read, which leaves `out` unchanged); a record cut by the end of the file
// gives the bytes up to it.
BOOL Xpd_ReadRecord(XpdFile* file, DWORD offset, void* out, DWORD size);

// ---- Entries ----
// Offset of the entry header with that name (whole name, ASCII case ignored), 0 when absent.
// The walk is bounded: it ends at a next offset of 0 or at or beyond the directory limit, and
// after as many headers as fit below the limit, so a chain that points back ends as "absent".
DWORD Xpd_FindEntry(XpdFile* file, LPCSTR name);
// FALSE for offset 0 or when nothing could be read.
BOOL Xpd_ReadEntryHeader(XpdFile* file, DWORD offset, XpdEntryHeader* out);
// Typed records of the stated sizes; see Xpd_ReadRecord for the result.
BOOL Xpd_ReadItemList(XpdFile* file, DWORD offset, XpdItemList* out);
BOOL Xpd_ReadTextItem(XpdFile* file, DWORD offset, XpdTextItem* out);
BOOL Xpd_ReadOptionItem(XpdFile* file, DWORD offset, XpdOptionItem* out);
BOOL Xpd_ReadInTrayItem(XpdFile* file, DWORD offset, XpdTrayItem* out);
BOOL Xpd_ReadPaperSizeItem(XpdFile* file, DWORD offset, XpdPaperSizeItem* out);
BOOL Xpd_ReadOutPaperSizeItem(XpdFile* file, DWORD offset, XpdOutPaperSizeItem* out);
BOOL Xpd_ReadResolutionItem(XpdFile* file, DWORD offset, XpdResolutionItem* out);
BOOL Xpd_ReadTabPaperItem(XpdFile* file, DWORD offset, XpdTabPaperItem* out);

// An entry found and checked: its header and item list, with the item offset array known to lie
// within the file. Loaders use this before they allocate anything per item.
struct XpdEntry {
    DWORD offset;
    XpdEntryHeader header;
    XpdItemList items;
};
// FALSE when the entry is missing, its header or item list cannot be read, or its item offset
// array (count x 4 bytes, in 64-bit arithmetic) does not fit in the file: such an entry counts
// as missing. The count is then also at most the file size / 4.
BOOL Xpd_OpenEntry(XpdFile* file, LPCSTR name, XpdEntry* out);
// TRUE when the file could hold `count` distinct item records of `recordSize` bytes: a table
// builder checks this before it allocates one table item per file item, so that a malformed
// count never makes it allocate more than the file justifies.
BOOL Xpd_EntryFits(const XpdFile* file, const XpdEntry* entry, DWORD recordSize);
// Offset of item `index` from the entry's item offset array; FALSE beyond the count.
BOOL Xpd_ItemOffset(XpdFile* file, const XpdEntry* entry, DWORD index, DWORD* out);
// TRUE when `count` records of `recordSize` bytes at `offset` lie wholly within the file.
BOOL Xpd_Fits(const XpdFile* file, DWORD offset, DWORD count, DWORD recordSize);

// Walks an entry's text items in chain order, at most as many as its item list counts.
struct XpdTextWalk {
    DWORD next;
    DWORD remaining;
};
void Xpd_BeginTextWalk(const XpdEntry* entry, XpdTextWalk* walk);
// FALSE at the end of the walk or when an item cannot be read.
BOOL Xpd_NextTextItem(XpdFile* file, XpdTextWalk* walk, XpdTextItem* item);

// The pair list of "FeatureSetting", "DevInfo", "PaperSizeFigure": its descriptor is the first
// item. FALSE when the entry is missing or its pairs do not fit in the file.
BOOL Xpd_OpenPairList(XpdFile* file, const XpdEntry* entry, XpdListDescriptor* out);
// Pair `index`, key and value terminated within their 32 bytes; FALSE beyond the count.
BOOL Xpd_ReadPair(XpdFile* file, const XpdListDescriptor* list, DWORD index, XpdPair* out);
// The value of the last record keyed `key` (letter case ignored) of a key/value record entry
// ("RegistryKeySetting", ...), terminated within its 256 bytes, into `out`. FALSE when the entry
// or the key is missing or the records do not fit in the file.
BOOL Xpd_FindKeyValue(XpdFile* file, LPCSTR entryName, LPCSTR key, XpdKeyValueRecord* out);

// ---- Strings ----
// ASCII string at `offset` into `out` of `capacity` bytes: cut to capacity - 1 and terminated.
// FALSE (out set to the empty string) when the offset is 0, a read fails or no terminator lies
// within the first 291 bytes. Bytes beyond the end of the file read as zero.
BOOL Xpd_ReadString(XpdFile* file, DWORD offset, char* out, DWORD capacity);

// Walks the text items of the entry `name` and hands each, with its key, to `visit` until it
// returns false. FALSE when the entry is missing.
template <typename Visit>
BOOL Xpd_VisitTextItems(XpdFile* file, LPCSTR name, Visit visit)
{
    XpdEntry entry;
    if (!Xpd_OpenEntry(file, name, &entry)) return FALSE;
    XpdTextWalk walk;
    XpdTextItem item;
    Xpd_BeginTextWalk(&entry, &walk);
    while (Xpd_NextTextItem(file, &walk, &item)) {
        char key[kXpdStringCapacity];
        Xpd_ReadString(file, item.key, key, sizeof key);
        if (!visit(static_cast<const char*>(key), item)) break;
    }
    return TRUE;
}

// UTF-16 string at `offset` into `out` of `capacity` units: cut to capacity - 1 and terminated.
// FALSE for an empty text, offset 0 or a failed read, with `out` left untouched (a missing
// display text keeps the caller's built-in text). A text without terminator within 291 units is
// taken as its first 290.
BOOL Xpd_ReadWString(XpdFile* file, DWORD offset, WCHAR* out, DWORD capacity);

// ---- Values ----
// Reads the range record at `offset` (callers pass entry offset + 64): out[0] maximum, out[1]
// minimum, out[2] default. FALSE with `out` untouched when the record cannot be read.
BOOL Xpd_ReadRange(XpdFile* file, DWORD offset, LONG out[3]);
// The key of the entry's default item into `out` of `size` bytes (cleared first). FALSE when
// the entry, its default item or key is missing, or the key has size - 1 characters or more.
BOOL Xpd_GetDefaultItemKey(XpdFile* file, LPCSTR entryName, char* out, DWORD size);
// Decimal text to integer: leading spaces (only), one optional sign, digits up to the first
// other character; 0 without digits. Wraps on overflow.
int Xpd_ParseInt(LPCSTR text);
// Whole-string comparison of two ASCII names, letter case ignored; nullptr equals "".
bool Xpd_NameEquals(LPCSTR a, LPCSTR b);
