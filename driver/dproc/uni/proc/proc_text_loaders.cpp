// The generic loaders of the user-interface texts: control-text tables, option display names,
// ordered option lists, range records and message tables. Each reads one entry of the open
// description data; a missing entry changes nothing and an empty text keeps the built-in one.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "win/wstr.h"
#include "xpd.h"

namespace {

bool IsTableEnd(const DlgDispStringRow* row) { return row->key[0] == 0; }

// A key with its ASCII letters in lower case: two keys name the same item when these are equal.
std::string FoldedKey(std::string_view key)
{
    std::string folded(key.size(), '\0');
    std::transform(key.begin(), key.end(), folded.begin(), wstr::LowerAscii);
    return folded;
}

// The display name of a list record of any size, replaced only when the data text is not empty.
void ReadRecordName(XpdFile* file, DWORD textOffset, void* record)
{
    WCHAR name[kOptionNameChars];
    Mdl_GetListRecordName(record, name);
    if (Xpd_ReadWString(file, textOffset, name, kOptionNameChars)) Mdl_SetListRecordName(record, name);
}

void* FindRecord(void* list, const char* key)
{
    for (int i = 0; void* record = Mdl_ListRecordAt(list, i); ++i)
        if (Xpd_NameEquals(Mdl_ListRecordKey(record), key)) return record;
    return nullptr;
}

}  // namespace

BOOL Xpd_LoadDlgDispStrings(XpdFile* file, LPCSTR entry, DlgDispStringRow* table)
{
    if (!table) return FALSE;
    // Each item's text goes to the first row of its key: the rows are found by key once, not
    // walked for every item.
    std::unordered_map<std::string, DlgDispStringRow*> rows;
    for (DlgDispStringRow* row = table; !IsTableEnd(row); ++row)
        rows.emplace(FoldedKey(std::string_view(row->key, strnlen(row->key, sizeof row->key))), row);
    return Xpd_VisitTextItems(file, entry, [&](const char* key, const XpdTextItem& item) {
        const auto found = rows.find(FoldedKey(key ? std::string_view(key) : std::string_view()));
        if (found != rows.end()) Xpd_ReadWString(file, item.text, found->second->text, kDisplayTextChars);
        return true;
    });
}

BOOL Xpd_LoadOptionNames(XpdFile* file, LPCSTR entry, void* list)
{
    if (!list) return FALSE;
    return Xpd_VisitTextItems(file, entry, [&](const char* key, const XpdTextItem& item) {
        if (void* record = key[0] ? FindRecord(list, key) : nullptr) ReadRecordName(file, item.text, record);
        return true;
    });
}

int Xpd_LoadOrderedOptionNames(XpdFile* file, LPCSTR entry, void* list)
{
    XpdEntry found;
    if (!list || !Xpd_OpenEntry(file, entry, &found)) return 1;
    const int size = Mdl_ListRecordSize(list);
    const DWORD count = std::min<DWORD>(static_cast<DWORD>(Mdl_ListCount(list)), found.items.count);
    // The records keep their own size: the list is walked by the size of its first record.
    std::vector<BYTE> work;
    try {
        work.assign(static_cast<size_t>(count + 1) * size, 0);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    DWORD appended = 0;
    for (DWORD i = 0; i < count; ++i) {
        DWORD offset = 0;
        XpdTextItem item;
        if (!Xpd_ItemOffset(file, &found, i, &offset) || !Xpd_ReadTextItem(file, offset, &item)) continue;
        char key[32];
        Xpd_ReadString(file, item.key, key, sizeof key);
        void* record = key[0] ? FindRecord(list, key) : nullptr;
        if (!record) continue;
        ReadRecordName(file, item.text, record);
        std::memcpy(work.data() + static_cast<size_t>(appended++) * size, record, size);
    }
    std::memcpy(list, work.data(), work.size());
    return 1;
}

BOOL Xpd_ReadRangeLimits(XpdFile* file, LPCSTR entry, LONG* minimum, LONG* maximum)
{
    const DWORD offset = Xpd_FindEntry(file, entry);
    if (!offset) return FALSE;
    LONG range[3] = {};
    const BOOL read = Xpd_ReadRange(file, offset + kXpdRangeOffset, range);
    *maximum = read ? range[0] : 0;
    *minimum = read ? range[1] : 0;
    return TRUE;
}

namespace {

// The number of a message item: the first run of digits in its key ("MSG0012" is 12); none gives
// 0; kMessageSlots or more for a number no slot holds.
int MessageNumber(const char* key)
{
    const char* digits = key;
    while (*digits && !std::isdigit(static_cast<unsigned char>(*digits))) ++digits;
    int number = 0;
    for (; std::isdigit(static_cast<unsigned char>(*digits)) && number <= kMessageSlots; ++digits)
        number = number * 10 + (*digits - '0');
    return number;
}

}  // namespace

BOOL Xpd_LoadMessageTable(XpdFile* file, LPCSTR entry, HGLOBAL table)
{
    // A table that could not be allocated is skipped; the entry is still reported present.
    auto* slots = table ? static_cast<WCHAR*>(GlobalLock(table)) : nullptr;
    const BOOL present = Xpd_VisitTextItems(file, entry, [&](const char* key, const XpdTextItem& item) {
        if (!slots) return false;
        if (const int number = MessageNumber(key); number < kMessageSlots)
            Xpd_ReadWString(file, item.text, slots + static_cast<size_t>(number) * kMessageChars, kMessageChars);
        return true;
    });
    if (slots) GlobalUnlock(table);
    return present;
}

BOOL Xpd_IndexMessageTable(XpdFile* file, LPCSTR entry, DWORD* texts)
{
    return Xpd_VisitTextItems(file, entry, [&](const char* key, const XpdTextItem& item) {
        // The text a slot of the loaded table would hold: the last one of its number that is not
        // empty (an empty text leaves the slot as it was).
        WCHAR text[kMessageChars];
        if (const int number = MessageNumber(key);
            number < kMessageSlots && Xpd_ReadWString(file, item.text, text, kMessageChars))
            texts[number] = item.text;
        return true;
    });
}
