/*
 * Keeps a user's forms as numbered registry values beside a count and the number last used.
 * Registering a path opens a transaction, looks the path up among the counted entries, appends it
 * if it is new, and records its number as last used. Saving a whole list and taking a registration
 * back work on a key the caller has already joined to a transaction, because each changes several
 * values that must agree. Lookups stop at the count or at the number limit, so an entry above the
 * count is not found.
 */
#include "form_registry.h"

#include <algorithm>
#include <string>

#include "win/ktmw32.h"
#include "win/wstr.h"

namespace {
// Room for 259 characters and the terminator, (259 + 1) * 2 = 520, which is what Frm_WriteEntry
// stores at its default limit.
constexpr DWORD kPathBytes = 520;
// Numbers beyond this are not looked at: no list of forms is that long.
constexpr DWORD kNumberMax = 0xFFFF;

bool WriteNumber(HKEY key, const char16_t* name, DWORD number)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number) ==
           ERROR_SUCCESS;
}

}  // namespace

std::u16string Frm_ValueName(DWORD number) { return u"Form" + wstr::FromAscii(std::to_string(number)); }

namespace {

// The text registered as form `number` when it is a text of at most `bytes` bytes; empty otherwise.
std::u16string ReadEntry(HKEY key, DWORD number, DWORD bytes)
{
    // One zero unit more than the query may fill, so a value stored without a terminator still
    // ends inside the buffer. A value larger than the size offered makes the query fail and reads
    // as empty; it is not cut.
    std::u16string value(bytes / 2 + 1, u'\0');
    DWORD type = 0, size = bytes;
    if (RegQueryValueExW(key, Frm_ValueName(number).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()),
                         &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return std::u16string(wstr::View(value.c_str()));
}

// The longest entry a list keeps when it is written again (a longer one is cut there).
constexpr DWORD kEntryBytes = 1040;

}  // namespace

std::u16string Frm_ReadPath(HKEY key, DWORD number) { return ReadEntry(key, number, kPathBytes); }

LONG Frm_ReadCount(HKEY key, DWORD* count)
{
    DWORD value = 0, size = sizeof value, type = 0;
    *count = 0;
    const LONG read = RegQueryValueExW(key, u"FormCount", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (read != ERROR_SUCCESS) return read;
    // A REG_DWORD value can be stored with fewer than four bytes, so the size is checked as well
    // as the type.
    if (type != REG_DWORD || size != sizeof value) return ERROR_INVALID_DATA;
    *count = value;
    return ERROR_SUCCESS;
}

bool Frm_WriteEntry(HKEY key, DWORD number, const std::u16string& text, size_t limit)
{
    // Without a NUL in the text, find gives npos and the limit decides. A text of 300 characters
    // is cut to 259 and stored as 520 bytes, just what Frm_ReadPath accepts.
    const std::u16string value = text.substr(0, std::min(limit, text.find(u'\0')));
    // Written with its terminator, so that a reader with a buffer of the value's size gets a
    // terminated text.
    return RegSetValueExW(key, Frm_ValueName(number).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
}

bool Frm_FinishList(HKEY key, DWORD count, DWORD old)
{
    if (!WriteNumber(key, u"FormCount", count)) return false;
    // With count 3 and old 5, Form4 and Form5 go. The number limit keeps a damaged old count from
    // making this loop run for billions of steps.
    for (DWORD n = count + 1; n <= old && n <= kNumberMax; ++n) RegDeleteValueW(key, Frm_ValueName(n).c_str());
    return true;
}

DWORD Frm_FindPath(HKEY key, const std::u16string& path)
{
    DWORD count = 0;
    if (Frm_ReadCount(key, &count) != ERROR_SUCCESS) return 0;
    for (DWORD n = 1; n <= count && n <= kNumberMax; ++n)
        if (wstr::EqualI(Frm_ReadPath(key, n), path)) return n;
    return 0;
}

bool Frm_ChangeInTransaction(HKEY key, const std::function<bool(HKEY key)>& change)
{
    HANDLE transaction = CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
    if (transaction == INVALID_HANDLE_VALUE) return false;
    HKEY joined = nullptr;
    // The empty subkey name opens the same key again, joined to the transaction. Only work done
    // through this handle belongs to it, so the callback must use its argument and not the outer
    // key.
    bool changed = RegOpenKeyTransactedW(key, u"", 0, KEY_ALL_ACCESS, &joined, transaction, nullptr) == ERROR_SUCCESS;
    if (changed) {
        changed = change(joined);
        RegCloseKey(joined);
    }
    changed = changed && CommitTransaction(transaction);
    CloseHandle(transaction);  // rolls back what was not committed
    return changed;
}

DWORD Frm_RegisterPathIn(HKEY joined, const std::u16string& path)
{
    DWORD count = 0;
    const LONG read = Frm_ReadCount(joined, &count);
    // A missing count leaves 0, and the first form becomes number 1. Any other error stops here,
    // since going on with 0 could overwrite Form1.
    if (read != ERROR_SUCCESS && read != ERROR_FILE_NOT_FOUND) return 0;
    DWORD number = Frm_FindPath(joined, path);
    if (number == 0) {
        number = count + 1;
        if (!Frm_WriteEntry(joined, number, path) || !WriteNumber(joined, u"FormCount", number)) return 0;
    }
    return WriteNumber(joined, u"FormLastAccessed", number) ? number : 0;
}

DWORD Frm_RegisterPath(HKEY key, const std::u16string& path)
{
    DWORD number = 0;
    const bool registered = Frm_ChangeInTransaction(key, [&](HKEY joined) {
        number = Frm_RegisterPathIn(joined, path);
        return number != 0;
    });
    // The callback sets the number before the commit, so it counts only when the commit succeeded
    // too.
    return registered ? number : 0;
}

bool Frm_SaveList(HKEY joined, const std::vector<std::u16string>& list,
                  const std::vector<std::u16string>& registeredAtOpen)
{
    // Forms added meanwhile are collected before anything is written, because the list reuses
    // their numbers. Example: the sheet opened with A and B, a job added C as Form3, and the sheet
    // saves only A. Form1 becomes A, Form2 becomes C, a last used number of 3 becomes 2, and Form3
    // is removed.
    DWORD old = 0;
    Frm_ReadCount(joined, &old);
    // The form such a job records into is found by its number, which follows the entry.
    struct Added {
        DWORD number;
        std::u16string path;
    };
    std::vector<Added> added;
    auto among = [](const std::vector<std::u16string>& paths, std::u16string_view path) {
        return std::any_of(paths.begin(), paths.end(), [&](const std::u16string& p) { return wstr::EqualI(p, path); });
    };
    // One the list holds already (it was read after the form was registered) is not written twice.
    for (DWORD n = 1; n <= old && n <= kNumberMax; ++n) {
        std::u16string path = ReadEntry(joined, n, kEntryBytes);
        if (!path.empty() && !among(registeredAtOpen, path) && !among(list, path))
            added.push_back({n, std::move(path)});
    }
    DWORD count = 0;
    for (const std::u16string& path : list)
        if (!Frm_WriteEntry(joined, ++count, path)) return false;
    // Read once and left unchanged in the loop: when forms 3 and 4 move to 4 and 5, a last used 3
    // becomes 4 and is not moved again with the old form 4.
    DWORD lastAccessed = 0, type = 0, size = sizeof lastAccessed;
    const bool hasLast = RegQueryValueExW(joined, u"FormLastAccessed", nullptr, &type,
                                          reinterpret_cast<BYTE*>(&lastAccessed), &size) == ERROR_SUCCESS &&
                         type == REG_DWORD;
    for (const Added& form : added) {
        if (!Frm_WriteEntry(joined, ++count, form.path)) return false;
        if (hasLast && lastAccessed == form.number && count != form.number)
            WriteNumber(joined, u"FormLastAccessed", count);
    }
    return Frm_FinishList(joined, count, old);
}

bool Frm_IsListValue(std::u16string_view name)
{
    if (wstr::EqualI(name, u"FormCount") || wstr::EqualI(name, u"FormLastAccessed")) return true;
    if (name.size() <= 4 || !wstr::EqualI(name.substr(0, 4), u"Form")) return false;
    return std::all_of(name.begin() + 4, name.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

bool Frm_UnregisterPath(HKEY key, DWORD number, const std::u16string& path, bool hadCount)
{
    // The list may have been rewritten since, so the number is trusted only while it still holds
    // this path.
    if (number == 0 || !wstr::EqualI(Frm_ReadPath(key, number), path)) return true;
    if (RegDeleteValueW(key, Frm_ValueName(number).c_str()) != ERROR_SUCCESS) return false;
    DWORD count = 0;
    // Taking back 3 of 3 lowers the count to 2; taking back 2 of 3 leaves the count at 3 and a gap
    // that reads as empty.
    if (Frm_ReadCount(key, &count) != ERROR_SUCCESS || count != number) return true;
    const DWORD lowered = number - 1;
    if (lowered == 0 && !hadCount) return RegDeleteValueW(key, u"FormCount") == ERROR_SUCCESS;
    return WriteNumber(key, u"FormCount", lowered);
}
