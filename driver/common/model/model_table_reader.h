// Reading one option table: allocate item count + 1 zeroed items, read each item's file record
// through the entry's item offset array and let the table's fill function copy what it needs.
// Internal to the model library.
#pragma once

#include <cstdlib>
#include <cstring>

#include "model/model_build.h"

namespace model_tables {

// The record an item of the entry points to, zeroed first (a record the file cuts short reads
// as zeros beyond the end).
template <typename Record>
Record ReadItemRecord(XpdFile* file, const XpdEntry& entry, DWORD index)
{
    Record record{};
    DWORD at = 0;
    if (Xpd_ItemOffset(file, &entry, index, &at)) Xpd_ReadRecord(file, at, &record, sizeof(record));
    return record;
}

// Key (at most 31 characters), display name (cut to the field, left empty when the file has
// none), id and icon of any item.
template <typename Item, size_t NameChars>
void FillHead(Item& item, XpdFile* file, DWORD keyOffset, DWORD textOffset, WCHAR (&name)[NameChars], LONG id,
              SHORT icon)
{
    Xpd_ReadString(file, keyOffset, item.key, sizeof(item.key));
    Xpd_ReadWString(file, textOffset, name, NameChars);
    item.id = id;
    item.icon = icon;
}

// The device value from the record's 128-byte text, terminated within the field.
inline void CopyDeviceValue(char (&out)[kDeviceValueChars], const char (&extra)[128])
{
    Mdl_CopyText(out, sizeof(out), std::string_view(extra, strnlen(extra, sizeof(extra))));
}

// Builds the table of entry `name`: nullptr when the entry is missing or memory runs out; an
// entry without items gives a table of the end item alone. `fill(item, record, index)` is
// called for every item after its size is set.
template <typename Item, typename Record, typename Fill>
Item* ReadTable(XpdFile* file, LPCSTR name, Fill fill)
{
    XpdEntry entry{};
    if (!Xpd_OpenEntry(file, name, &entry)) return nullptr;
    Item* table = static_cast<Item*>(std::calloc(entry.items.count + 1u, sizeof(Item)));
    if (!table) return nullptr;
    for (DWORD i = 0; i < entry.items.count; ++i) {
        table[i].size = sizeof(Item);
        fill(table[i], ReadItemRecord<Record>(file, entry, i), i);
    }
    table[entry.items.count].size = sizeof(Item);
    return table;
}

}  // namespace model_tables
