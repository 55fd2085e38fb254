// The stored watermark lists: printer data for the printer-wide list, the user's key of the
// printer for the user's own list and the display order.
#include "ui/ui_watermark_store.h"

#include <cstring>
#include <string>
#include <vector>

#include "proc/proc_texts.h"
#include "text_format.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "proc/proc_state.h"

static_assert(sizeof(WatermarkInfo) == 449);
static_assert(sizeof(WatermarkOrderEntry) == 100);

namespace {

constexpr DWORD kRecordBytes = sizeof(WatermarkInfo);
constexpr DWORD kEntryBytes = sizeof(WatermarkOrderEntry);

struct ValueName {
    WCHAR text[24];
    LPWSTR get() { return text; }
};

ValueName RecordName(LONG number)
{
    ValueName name{};
    Txt_Format(name.text, 24, u"WaterMark%d", {TextFormatArg::Number(number)});
    return name;
}

ValueName OrderName(LONG number)
{
    ValueName name{};
    Txt_Format(name.text, 24, u"WMOrder%02d", {TextFormatArg::Number(number)});
    return name;
}

WCHAR g_countName[] = u"WMInfoCnt";

// "Software\<vendor>\<driver>\<printer>", the printer name without its leading backslashes.
std::u16string UserKeyPath(LPCWSTR printerName, LPCWSTR driverName)
{
    const WCHAR* printer = printerName ? printerName : u"";
    while (*printer == u'\\') ++printer;
    return std::u16string(u"Software\\") + Ui_TextSettings().vendorWord + u"\\" + (driverName ? driverName : u"") +
           u"\\" + printer;
}

HKEY OpenUserKey(LPCWSTR printerName, LPCWSTR driverName, const WCHAR* subKey, bool create)
{
    std::u16string path = UserKeyPath(printerName, driverName);
    if (subKey) path += std::u16string(u"\\") + subKey;
    HKEY key = nullptr;
    const LSTATUS status =
        create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
               : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    return status == ERROR_SUCCESS ? key : nullptr;
}

bool ReadPrinterCount(HANDLE printer, DWORD* count)
{
    DWORD type = 0, needed = 0, value = 0;
    if (GetPrinterDataW(printer, g_countName, &type, reinterpret_cast<BYTE*>(&value), sizeof value, &needed) !=
            ERROR_SUCCESS ||
        needed != sizeof value)
        return false;
    *count = value;
    return true;
}

bool ReadUserCount(HKEY key, DWORD* count)
{
    DWORD type = 0, size = sizeof(DWORD), value = 0;
    if (RegQueryValueExW(key, g_countName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        size != sizeof value)
        return false;
    *count = value;
    return true;
}

// Whether the `count` values named `name(first)`, `name(first + 1)` ... hold `bytes`-byte
// records equal to `records` (a stride of `bytes`), as `read` reads a value into a buffer and
// gives its size (0: none).
template <typename Read>
bool RecordsStored(const void* records, LONG count, DWORD bytes, ValueName (*name)(LONG), LONG first, Read read)
{
    std::vector<BYTE> value(bytes);
    for (LONG i = 0; i < count; ++i) {
        if (read(name(first + i).get(), value.data(), bytes) != bytes ||
            std::memcmp(value.data(), static_cast<const BYTE*>(records) + static_cast<size_t>(i) * bytes, bytes) != 0)
            return false;
    }
    return true;
}

// Reads a value of `key` as RecordsStored asks; 0 for a value that is not there or does not fit.
auto ValueReader(HKEY key)
{
    return [key](LPWSTR valueName, BYTE* buffer, DWORD size) -> DWORD {
        DWORD type = 0, got = size;
        return RegQueryValueExW(key, valueName, nullptr, &type, buffer, &got) == ERROR_SUCCESS ? got : 0;
    };
}

WatermarkInfo* AllocRecords(DWORD count)
{
    // A count past what a registry value can describe is refused rather than wrapped.
    if (count > 0xFFFF) return nullptr;
    return static_cast<WatermarkInfo*>(LocalAlloc(LPTR, (static_cast<SIZE_T>(count) + 1) * kRecordBytes));
}

// Clears the last unit of a packed UTF-16 field of `bytes` bytes.
void TerminateWide(void* field, size_t bytes)
{
    const WCHAR last = 0;
    std::memcpy(static_cast<BYTE*>(field) + bytes - sizeof last, &last, sizeof last);
}

int DefaultCount()
{
    const WatermarkInfo* table = Ui_DefaultWatermarks();
    int count = 0;
    while (count < kDefaultWatermarkCount && table[count].szWmkTitle[0]) ++count;
    return count;
}

}  // namespace

void Wm_TerminateRecord(WatermarkInfo* record)
{
    if (!record) return;
    record->szKey[sizeof record->szKey - 1] = 0;
    TerminateWide(record->szWmkTitle, sizeof record->szWmkTitle);
    TerminateWide(record->szWmkStr, sizeof record->szWmkStr);
    TerminateWide(record->szFontName, sizeof record->szFontName);
}

void Wm_WriteDefaultWatermarks(HANDLE printer)
{
    const int defaults = DefaultCount();
    // A printer that holds a list already keeps it, shorter than the built-in one or not: it may
    // be an administrator's choice, and setting the printer up again must not undo it.
    DWORD stored = 0;
    if (ReadPrinterCount(printer, &stored)) return;
    DWORD count = static_cast<DWORD>(defaults);
    SetPrinterDataW(printer, g_countName, REG_DWORD, reinterpret_cast<BYTE*>(&count), sizeof count);
    WatermarkInfo* table = Ui_DefaultWatermarks();
    for (int i = 0; i < defaults; ++i)
        SetPrinterDataW(printer, RecordName(i + 1).get(), REG_BINARY, reinterpret_cast<BYTE*>(&table[i]), kRecordBytes);
}

LONG Wm_LoadSharedList(HANDLE printer, WatermarkInfo** out)
{
    if (!out) return 0;
    *out = nullptr;
    DWORD count = 0;
    if (!ReadPrinterCount(printer, &count)) return 0;
    WatermarkInfo* records = AllocRecords(count);
    if (!records) return 0;
    for (DWORD i = 0; i < count; ++i) {
        DWORD type = 0, needed = 0;
        if (GetPrinterDataW(printer, RecordName(static_cast<LONG>(i) + 1).get(), &type,
                            reinterpret_cast<BYTE*>(&records[i]), kRecordBytes, &needed) != ERROR_SUCCESS ||
            needed != kRecordBytes) {
            LocalFree(records);
            return 0;
        }
        Wm_TerminateRecord(&records[i]);
    }
    *out = records;
    return static_cast<LONG>(count);
}

BOOL Wm_SaveSharedList(LPCWSTR printerName, const WatermarkInfo* records, LONG count)
{
    if (count < 0 || (count > 0 && !records)) return FALSE;
    std::u16string name = printerName ? printerName : u"";
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, &access)) return FALSE;
    DWORD old = 0;
    const bool hadList = ReadPrinterCount(printer, &old);
    // The sheets save every list at their OK, mostly as it was: a list equal to the stored one is
    // left as it is, with nothing written.
    const auto readRecord = [printer](LPWSTR valueName, BYTE* buffer, DWORD size) -> DWORD {
        DWORD type = 0, needed = 0;
        return GetPrinterDataW(printer, valueName, &type, buffer, size, &needed) == ERROR_SUCCESS ? needed : 0;
    };
    if (hadList && old == static_cast<DWORD>(count) &&
        RecordsStored(records, count, kRecordBytes, RecordName, 1, readRecord)) {
        ClosePrinter(printer);
        return TRUE;
    }
    if (hadList)
        for (DWORD i = 1; i <= old && i <= 0xFFFF; ++i)
            SetPrinterDataW(printer, RecordName(static_cast<LONG>(i)).get(), REG_BINARY, nullptr, 0);
    DWORD stored = static_cast<DWORD>(count);
    BOOL ok = SetPrinterDataW(printer, g_countName, REG_DWORD, reinterpret_cast<BYTE*>(&stored), sizeof stored) ==
              ERROR_SUCCESS;
    for (LONG i = 0; ok && i < count; ++i) {
        WatermarkInfo record = records[i];
        ok = SetPrinterDataW(printer, RecordName(i + 1).get(), REG_BINARY, reinterpret_cast<BYTE*>(&record),
                             kRecordBytes) == ERROR_SUCCESS;
    }
    ClosePrinter(printer);
    return ok;
}

LONG Wm_LoadUserList(LPCWSTR printerName, LPCWSTR driverName, WatermarkInfo** out)
{
    if (!out) return 0;
    *out = nullptr;
    HKEY key = OpenUserKey(printerName, driverName, nullptr, false);
    if (!key) return 0;
    DWORD count = 0;
    WatermarkInfo* records = ReadUserCount(key, &count) ? AllocRecords(count) : nullptr;
    for (DWORD i = 0; records && i < count; ++i) {
        DWORD type = 0, size = kRecordBytes;
        if (RegQueryValueExW(key, RecordName(static_cast<LONG>(i) + 1).get(), nullptr, &type,
                             reinterpret_cast<BYTE*>(&records[i]), &size) != ERROR_SUCCESS) {
            LocalFree(records);
            records = nullptr;
            break;
        }
        Wm_TerminateRecord(&records[i]);
    }
    RegCloseKey(key);
    if (!records) return 0;
    *out = records;
    return static_cast<LONG>(count);
}

BOOL Wm_SaveUserList(LPCWSTR printerName, LPCWSTR driverName, const WatermarkInfo* records, LONG count)
{
    if (count < 0 || (count > 0 && !records)) return FALSE;
    HKEY key = OpenUserKey(printerName, driverName, nullptr, true);
    if (!key) return FALSE;
    DWORD old = 0;
    const bool hadList = ReadUserCount(key, &old);
    // A list equal to the stored one is left as it is (see Wm_SaveSharedList).
    if (hadList && old == static_cast<DWORD>(count) &&
        RecordsStored(records, count, kRecordBytes, RecordName, 1, ValueReader(key))) {
        RegCloseKey(key);
        return TRUE;
    }
    if (hadList) {
        for (DWORD i = 1; i <= old && i <= 0xFFFF; ++i) RegDeleteValueW(key, RecordName(static_cast<LONG>(i)).get());
        RegDeleteValueW(key, g_countName);
    }
    BOOL ok = TRUE;
    for (LONG i = 0; ok && i < count; ++i)
        ok = RegSetValueExW(key, RecordName(i + 1).get(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&records[i]),
                            kRecordBytes) == ERROR_SUCCESS;
    if (ok) {
        const DWORD stored = static_cast<DWORD>(count);
        ok = RegSetValueExW(key, g_countName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof stored) ==
             ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

LONG Wm_LoadDisplayOrder(LPCWSTR printerName, LPCWSTR driverName, LONG sharedCount, const WatermarkInfo* shared,
                         LONG userCount, const WatermarkInfo* user, WatermarkOrderEntry** out)
{
    if (!out) return 0;
    *out = nullptr;
    if (!shared) sharedCount = 0;
    if (!user) userCount = 0;
    if (sharedCount < 0 || userCount < 0) return 0;
    const LONG n = sharedCount + userCount;
    auto* entries = static_cast<WatermarkOrderEntry*>(LocalAlloc(LPTR, static_cast<SIZE_T>(n) * kEntryBytes + 1));
    if (!entries) return 0;
    const auto names = [&](const WatermarkOrderEntry& entry) {
        const WatermarkInfo* list = entry.shared ? shared : user;
        const LONG count = entry.shared ? sharedCount : userCount;
        for (LONG i = 0; i < count; ++i)
            if (Ui_WatermarkOrderMatches(&entry, &list[i])) return true;
        return false;
    };
    LONG taken = 0;
    if (HKEY key = OpenUserKey(printerName, driverName, u"WMOrder", false)) {
        for (LONG number = 0; taken < n; ++number) {
            WatermarkOrderEntry entry{};
            DWORD type = 0, size = kEntryBytes;
            if (RegQueryValueExW(key, OrderName(number).get(), nullptr, &type, reinterpret_cast<BYTE*>(&entry),
                                 &size) != ERROR_SUCCESS)
                break;
            entry.key[sizeof entry.key - 1] = 0;
            entry.name[31] = 0;
            if (names(entry)) entries[taken++] = entry;
        }
        RegCloseKey(key);
    }
    const auto fill = [&](const WatermarkInfo* list, LONG count, LONG flag) {
        for (LONG i = 0; i < count && taken < n; ++i) {
            bool named = false;
            for (LONG e = 0; e < taken && !named; ++e)
                named = (entries[e].shared != 0) == (flag != 0) && Ui_WatermarkOrderMatches(&entries[e], &list[i]);
            if (!named) Ui_MakeWatermarkOrderEntry(&entries[taken++], &list[i], flag);
        }
    };
    if (taken < n) {
        fill(shared, sharedCount, 1);
        fill(user, userCount, 0);
    }
    if (taken == 0) {
        LocalFree(entries);
        return 0;
    }
    *out = entries;
    return taken;
}

BOOL Wm_SaveDisplayOrder(LPCWSTR printerName, LPCWSTR driverName, const WatermarkOrderEntry* entries, LONG count)
{
    if (count < 0 || (count > 0 && !entries)) return FALSE;
    HKEY key = OpenUserKey(printerName, driverName, u"WMOrder", true);
    if (!key) return FALSE;
    // An order equal to the stored one (no entry past it either) is left as it is.
    if (RecordsStored(entries, count, kEntryBytes, OrderName, 0, ValueReader(key)) &&
        RegQueryValueExW(key, OrderName(count).get(), nullptr, nullptr, nullptr, nullptr) == ERROR_FILE_NOT_FOUND) {
        RegCloseKey(key);
        return TRUE;
    }
    for (LONG number = 0; RegDeleteValueW(key, OrderName(number).get()) == ERROR_SUCCESS; ++number) {}
    BOOL ok = TRUE;
    for (LONG i = 0; ok && i < count; ++i)
        ok = RegSetValueExW(key, OrderName(i).get(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&entries[i]),
                            kEntryBytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

BOOL Prc_RegDefWMarkW(const WCHAR* printerName)
{
    Ui_EnsureAttachComplete();
    std::u16string name = printerName ? printerName : u"";
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, &access)) return FALSE;
    Wm_WriteDefaultWatermarks(printer);
    return ClosePrinter(printer);
}

BOOL Prc_RegDefWMarkA(const char* printerName)
{
    Ui_EnsureAttachComplete();
    std::string name = printerName ? printerName : "";
    PRINTER_DEFAULTSA access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterA(name.data(), &printer, &access)) return FALSE;
    Wm_WriteDefaultWatermarks(printer);
    return ClosePrinter(printer);
}
