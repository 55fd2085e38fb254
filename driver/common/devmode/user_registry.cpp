// The per-user key and the per-page lists stored under it. QELMAR_X's build (Mdl_IsRendererRegistry
// answers TRUE) reads the submitting user's lists and never creates a key there; QELMAR_U's and
// QELMAR_C's create the keys they open.
#include "devmode/user_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model.h"
#include "sheet_context.h"
#include "sibling.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

// Part of the path of the settings keys built below, shared by the whole process. Settings are
// found again only under the word they were stored with, so a change must come before the first
// key is opened.
WCHAR g_vendorWord[256] = u"VARDEN TESSORA";

// Expands a pattern with one integer. The result is widened byte by byte, so patterns must be
// plain ASCII, and it is cut at 63 characters.
std::u16string Format(const char* pattern, int number)
{
    char text[64] = {};
    std::snprintf(text, sizeof(text), pattern, number);
    return std::u16string(text, text + std::strlen(text));
}

// Turns "\\server\printer" into "server\printer". The inner backslash stays, which makes server
// and printer two levels of a key path. A null name gives an empty string.
std::u16string SkipBackslashes(LPCWSTR name)
{
    std::u16string_view view = name ? name : u"";
    while (!view.empty() && view.front() == u'\\') view.remove_prefix(1);
    return std::u16string(view);
}

// The text of one value, read whole into `out` of `capacity` bytes; false when it cannot be read.
bool ReadValue(HKEY key, const std::u16string& name, void* out, DWORD capacity)
{
    DWORD type = 0;
    DWORD size = capacity;
    // A value larger than `capacity` makes the query fail, but a shorter one succeeds and leaves
    // the rest of `out` as it was. Callers therefore clear their buffers first. The type of the
    // value is not compared.
    return RegQueryValueExW(key, name.c_str(), nullptr, &type, static_cast<BYTE*>(out), &size) == ERROR_SUCCESS;
}

bool WriteValue(HKEY key, const std::u16string& name, DWORD type, const void* data, DWORD size)
{
    return RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

// Printer name (level 1, leading backslashes removed) and driver name of a printer handle.
bool PrinterAndDriverNames(HANDLE printer, std::u16string* printerName, std::u16string* driverName)
{
    DWORD needed = 0;
    GetPrinterW(printer, 1, nullptr, 0, &needed);
    // The buffer is at least as large as the fixed structure, so it is never empty. Whether the
    // size query gave anything is checked on the next line, before the second call.
    std::vector<BYTE> info(std::max<DWORD>(needed, sizeof(PRINTER_INFO_1W)));
    if (!needed || !GetPrinterW(printer, 1, info.data(), static_cast<DWORD>(info.size()), &needed)) return false;
    *printerName = SkipBackslashes(reinterpret_cast<PRINTER_INFO_1W*>(info.data())->pName);
    needed = 0;
    GetPrinterDriverW(printer, nullptr, 1, nullptr, 0, &needed);
    std::vector<BYTE> driver(std::max<DWORD>(needed, sizeof(DRIVER_INFO_1W)));
    if (!needed || !GetPrinterDriverW(printer, nullptr, 1, driver.data(), static_cast<DWORD>(driver.size()), &needed))
        return false;
    LPCWSTR name = reinterpret_cast<DRIVER_INFO_1W*>(driver.data())->pName;
    *driverName = std::u16string(name ? name : u"").substr(0, 259);
    return true;
}

// The prefix under which this computer finds a printer for a job submitted from `machineName`:
// this computer's name when the two differ (compared exactly), else none.
std::u16string LocalPrefixFor(LPCWSTR machineName)
{
    if (machineName == nullptr || machineName[0] == 0) return {};
    // 15 characters and a terminator are the longest NetBIOS computer name.
    WCHAR local[16] = {};
    DWORD size = 16;
    if (!GetComputerNameW(local, &size)) return {};
    local[15] = 0;
    return std::u16string_view(machineName) == std::u16string_view(local) ? std::u16string() : std::u16string(local);
}

// Opens Software\word\driver\printer below HKEY_CURRENT_USER and does not create it. Returns
// nullptr when the names cannot be read or the key does not exist. The caller closes the key.
HKEY OpenCurrentUserPrinterKey(HANDLE printer)
{
    std::u16string printerName;
    std::u16string driverName;
    if (!printer || !PrinterAndDriverNames(printer, &printerName, &driverName)) return nullptr;
    std::u16string path = u"Software\\" + std::u16string(g_vendorWord) + u"\\" + driverName + u"\\" + printerName;
    HKEY key = nullptr;
    return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

LPCWSTR Mdl_VendorWord() { return g_vendorWord; }

// Null or empty leaves the current word in place. A longer word is cut at 255 characters, so that
// the terminator still fits.
void Mdl_SetVendorWord(LPCWSTR word)
{
    if (!word || !word[0]) return;
    size_t n = 0;
    while (n < 255 && word[n]) {
        g_vendorWord[n] = word[n];
        ++n;
    }
    g_vendorWord[n] = 0;
}

void Mdl_ComposeSidText(const SID* sid, LPWSTR out, size_t capacity)
{
    std::string text = "S-1-";
    const BYTE* authority = sid->IdentifierAuthority.Value;
    char part[32] = {};
    // An authority that needs more than 32 bits is written as twelve hexadecimal digits, a smaller
    // one in decimal. The bytes are stored highest first, so 0,0,0,0,0,5 gives "S-1-5".
    if (authority[0] || authority[1]) {
        std::snprintf(part, sizeof(part), "0x%02hx%02hx%02hx%02hx%02hx%02hx", static_cast<unsigned short>(authority[0]),
                      static_cast<unsigned short>(authority[1]), static_cast<unsigned short>(authority[2]),
                      static_cast<unsigned short>(authority[3]), static_cast<unsigned short>(authority[4]),
                      static_cast<unsigned short>(authority[5]));
    } else {
        const unsigned long value = static_cast<unsigned long>(authority[2]) << 24 |
                                    static_cast<unsigned long>(authority[3]) << 16 |
                                    static_cast<unsigned long>(authority[4]) << 8 | authority[5];
        std::snprintf(part, sizeof(part), "%lu", value);
    }
    text += part;
    for (BYTE i = 0; i < sid->SubAuthorityCount; ++i) {
        DWORD sub = 0;
        // The sub-authorities start at byte 8, behind one byte of revision, one of count and six
        // of authority. Each adds a part such as "-21".
        std::memcpy(&sub, reinterpret_cast<const BYTE*>(sid) + 8 + 4 * i, 4);
        std::snprintf(part, sizeof(part), "-%lu", static_cast<unsigned long>(sub));
        text += part;
    }
    if (capacity == 0) return;
    // A buffer that is too small gets a cut but terminated text, without any sign to the caller,
    // so the capacity must be worked out beforehand.
    const size_t n = std::min(text.size(), capacity - 1);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<WCHAR>(text[i]);
    out[n] = 0;
}

// Looks the system function up at run time. On success the caller owns `*text` and releases it
// with LocalFree. On failure the reason is in the last error.
BOOL Mdl_ConvertSidToText(PSID sid, LPWSTR* text)
{
    HMODULE library = Drv_LoadSystemLibrary(u"ADVAPI32.DLL");
    if (!library) return FALSE;
    using ConvertFn = BOOL (*)(PSID, LPWSTR*);
    auto convert = reinterpret_cast<ConvertFn>(GetProcAddress(library, "ConvertSidToStringSidW"));
    BOOL ok = convert ? convert(sid, text) : FALSE;
    // Saved before the library is released, because FreeLibrary may change the last error. It is
    // put back afterwards, or replaced by ERROR_PROC_NOT_FOUND when the function is missing.
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    FreeLibrary(library);
    SetLastError(convert ? error : ERROR_PROC_NOT_FOUND);
    return ok;
}

// `*size` counts characters including the terminator, going in as the room in `out` and coming
// back as the room needed. It is updated before the buffer is judged, so a caller told
// ERROR_INSUFFICIENT_BUFFER can enlarge and call again.
DWORD Mdl_GetTokenUserSidText(HANDLE token, LPWSTR out, DWORD* size)
{
    if (!size) return ERROR_INVALID_PARAMETER;
    DWORD needed = 0;
    // Called without a buffer just to learn the size, so its failure is expected; only a size of 0
    // counts as an error.
    GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
    if (needed == 0) return GetLastError();
    std::vector<BYTE> info(needed);
    if (!GetTokenInformation(token, TokenUser, info.data(), needed, &needed)) return GetLastError();
    PSID sid = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
    if (!IsValidSid(sid)) return GetLastError();
    std::u16string text;
    LPWSTR converted = nullptr;
    if (Mdl_ConvertSidToText(sid, &converted) && converted) {
        text = converted;
        LocalFree(converted);
    } else {
        const SID* binary = static_cast<const SID*>(sid);
        // 11 characters hold a dash and the ten digits of the largest 32-bit number. The 29 cover
        // the prefix, the longest authority (18 characters together) and the terminator. Five
        // sub-authorities give 84.
        std::vector<WCHAR> composed(29 + 11 * static_cast<size_t>(binary->SubAuthorityCount));
        Mdl_ComposeSidText(binary, composed.data(), composed.size());
        text = composed.data();
    }
    const DWORD wanted = static_cast<DWORD>(text.size() + 1);
    const DWORD given = *size;
    *size = wanted;
    if (!out || given < wanted) return ERROR_INSUFFICIENT_BUFFER;
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return ERROR_SUCCESS;
}

// Reaches the key through the user's own branch of HKEY_USERS, named by the SID of the token.
// HKEY_CURRENT_USER may stand for the account of the process while a thread is impersonating, so
// it is just the fallback.
LONG Mdl_CreateUserRegKey(const void*, DWORD mode, LPCWSTR subKey, HKEY* key)
{
    if (!key) return ERROR_INVALID_PARAMETER;
    const std::u16string sub = subKey ? subKey : u"";
    // Only the renderer's build with mode 0 opens without creating; every other combination
    // creates a missing key.
    const bool create = !Mdl_IsRendererRegistry() || mode != 0;
    auto reach = [&](HKEY root, const std::u16string& path) -> LONG {
        if (!create) return RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS, key);
        return RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key,
                               nullptr);
    };
    HANDLE token = nullptr;
    bool haveToken = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token) != FALSE;
    // The process token is used only when the thread has none of its own. Any other failure to
    // open the thread's token must not silently select the process's account by this route, so it
    // leads to the fallback at the end.
    if (!haveToken && GetLastError() == ERROR_NO_TOKEN)
        haveToken = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) != FALSE;
    if (haveToken) {
        // Room for the longest identifier text (15 sub-authorities), so that it is read at once.
        constexpr DWORD kSidTextUnits = 184;
        DWORD size = kSidTextUnits;
        std::vector<WCHAR> text(size);
        DWORD result = Mdl_GetTokenUserSidText(token, text.data(), &size);
        if (result == ERROR_INSUFFICIENT_BUFFER && size > text.size()) {
            text.resize(size);
            result = Mdl_GetTokenUserSidText(token, text.data(), &size);
        }
        CloseHandle(token);
        if (result == ERROR_SUCCESS) {
            std::u16string path = text.data();
            if (!sub.empty()) path += u"\\" + sub;
            return reach(HKEY_USERS, path);
        }
    }
    return reach(HKEY_CURRENT_USER, sub);
}

// Writes the part of a key path that stands for the printer. A plain name is used with an optional
// computer prefix, while a "CSR|server\printer" name is resolved through the machine's registry.
// The result is a Windows error code, and `out` is meaningful only with ERROR_SUCCESS.
DWORD Mdl_PrinterNameToKeyPath(LPCWSTR printerName, LPCWSTR prefix, LPWSTR out, DWORD outSize)
{
    if (!printerName || !out) return ERROR_INVALID_PARAMETER;
    // Only the renderer's build goes by `outSize`. In the others `out` must have room for
    // kKeyPathChars characters, whatever size is passed.
    const size_t capacity = Mdl_IsRendererRegistry() ? outSize : kKeyPathChars;
    const std::u16string name = SkipBackslashes(printerName);
    std::u16string path;
    if (name.rfind(u"CSR|", 0) != 0) {
        const std::u16string pre = prefix ? prefix : u"";
        // A name that already begins with the prefix and a backslash is not prefixed again. With
        // prefix "PC1", "PC1\Laser" stays as it is and "Laser" becomes "PC1\Laser".
        if (pre.empty() || name.rfind(pre + u"\\", 0) == 0) {
            if (name.size() + 1 > capacity) return ERROR_INSUFFICIENT_BUFFER;
            path = name;
        } else {
            // The 2 covers the joining backslash and the terminator.
            if (pre.size() + name.size() + 2 > capacity) return ERROR_INSUFFICIENT_BUFFER;
            path = pre + u"\\" + name;
        }
        std::copy(path.begin(), path.end(), out);
        out[path.size()] = 0;
        return ERROR_SUCCESS;
    }
    const std::u16string rest = name.substr(4);
    const size_t slash = rest.find(u'\\');
    if (slash == std::u16string::npos) return ERROR_INVALID_PARAMETER;
    const std::u16string server = rest.substr(0, slash);
    const std::u16string printer = rest.substr(slash + 1);
    if (server.size() + 2 > capacity) return ERROR_INSUFFICIENT_BUFFER;
    const std::u16string keyPath =
        u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\Client Side Rendering Print "
        u"Provider\\Servers\\" +
        server + u"\\Printers\\" + printer;
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key);
    if (opened != ERROR_SUCCESS) return static_cast<DWORD>(opened);
    std::copy(server.begin(), server.end(), out);
    out[server.size()] = u'\\';
    WCHAR* value = out + server.size() + 1;
    // Counts bytes, not characters, and leaves out what the server name and backslash have used. A
    // capacity of 100 and a server name of 3 leave 200 - 8 = 192 bytes.
    DWORD bytes = static_cast<DWORD>(2 * capacity - 2 * (server.size() + 1));
    DWORD type = 0;
    const LONG read = RegQueryValueExW(key, u"Printer Driver", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
    RegCloseKey(key);
    // Registry text may be stored without a terminator, so the last place of the buffer is closed
    // in any case.
    out[capacity - 1] = 0;
    return static_cast<DWORD>(read);
}

// The unnamed arguments are ignored, and the word in the path comes from g_vendorWord. List 2 lies
// under Software\word\driver\printer\InterSheetList2. The caller closes the key.
HKEY Mdl_OpenInterSheetListKey(const void*, LPCWSTR machineName, LPCWSTR, LPCWSTR printerName, LPCWSTR driverName,
                               int listNumber)
{
    WCHAR path[kKeyPathChars] = {};
    const std::u16string name = SkipBackslashes(printerName);
    // Only the renderer's build adds a computer prefix, for a job submitted under another machine
    // name.
    const std::u16string prefix = Mdl_IsRendererRegistry() ? LocalPrefixFor(machineName) : std::u16string();
    if (Mdl_PrinterNameToKeyPath(name.c_str(), prefix.empty() ? nullptr : prefix.c_str(), path, kKeyPathChars) !=
        ERROR_SUCCESS)
        return nullptr;
    const std::u16string subKey = u"Software\\" + std::u16string(g_vendorWord) + u"\\" +
                                  (driverName ? driverName : u"") + u"\\" + path +
                                  Format("\\InterSheetList%d", listNumber);
    HKEY key = nullptr;
    return Mdl_CreateUserRegKey(nullptr, 0, subKey.c_str(), &key) == ERROR_SUCCESS ? key : nullptr;
}

// Returns nullptr only when memory runs out. A missing key gives an empty, zeroed list, so callers
// need not tell a new user from one without pages. The result is released with
// Mdl_FreeInterSheetList.
InterSheetList* Mdl_LoadInterSheetList(const void*, LPCWSTR machineName, LPCWSTR vendorWord, LPCWSTR printerName,
                                       LPCWSTR driverName, int listNumber)
{
    auto* list = static_cast<InterSheetList*>(GlobalAlloc(GPTR, sizeof(InterSheetList)));
    if (!list) return nullptr;
    HKEY key = Mdl_OpenInterSheetListKey(nullptr, machineName, vendorWord, printerName, driverName, listNumber);
    if (!key) return list;
    WCHAR name[17] = {};
    ReadValue(key, u"InterSheetListName", name, sizeof(name));
    name[16] = 0;  // a stored name of 17 characters or more is cut, never left open
    std::memcpy(list->name, name, sizeof(name));
    LONG count = 0;
    if (!ReadValue(key, u"ISPageListNum", &count, sizeof(count))) count = 0;
    // The stored number sizes the allocation below, so it is limited before use.
    count = std::clamp<LONG>(count, 0, kMaxInterSheetPages);
    list->pageCount = 0;
    if (count > 0) {
        auto* pages = static_cast<ISPerPage*>(GlobalAlloc(GPTR, sizeof(ISPerPage) * static_cast<size_t>(count)));
        if (!pages) {
            GlobalFree(list);
            RegCloseKey(key);
            return nullptr;
        }
        LONG read = 0;
        for (; read < count; ++read) {
            ISPerPage page{};
            // Reading stops at the first page that cannot be read, and pageCount becomes the
            // number read until then. With a count of 5 and no ISPageListData3, two pages remain.
            // The values are numbered from 1, the array from 0.
            if (!ReadValue(key, Format("ISPageListData%u", read + 1), &page, sizeof(page))) break;
            // Closes the text fields, whose stored bytes may lack a terminator.
            page.szPageNumber[32] = page.szTabText[300] = page.szFontName[31] = page.szUserMediaName[127] = 0;
            std::memcpy(&pages[read], &page, sizeof(page));
        }
        list->pages = pages;
        list->pageCount = read;
    }
    TabPaper tab{};
    if (ReadValue(key, u"TabSettingData1", &tab, sizeof(tab))) list->tab1 = tab;
    // Cleared again so that a shorter second value is not completed with bytes of the first.
    tab = {};
    if (ReadValue(key, u"TabSettingData2", &tab, sizeof(tab))) list->tab2 = tab;
    RegCloseKey(key);
    return list;
}

BOOL Mdl_SaveInterSheetList(const void*, LPCWSTR machineName, LPCWSTR vendorWord, LPCWSTR printerName,
                            LPCWSTR driverName, int listNumber, const InterSheetList* list)
{
    if (!list) return FALSE;
    HKEY key = Mdl_OpenInterSheetListKey(nullptr, machineName, vendorWord, printerName, driverName, listNumber);
    if (!key) return FALSE;
    WCHAR name[17] = {};
    std::memcpy(name, list->name, sizeof(name));
    name[16] = 0;
    size_t length = 0;
    while (name[length]) ++length;
    const LONG stored = list->pageCount;  // read by value: the record is packed
    // A list without a page array is stored as empty, whatever its count says.
    const LONG count = std::clamp<LONG>(stored, 0, list->pages ? kMaxInterSheetPages : 0);
    // The size of a REG_SZ value is in bytes and includes the terminator, hence (length + 1) * 2.
    bool ok = WriteValue(key, u"InterSheetListName", REG_SZ, name, static_cast<DWORD>((length + 1) * 2));
    for (LONG i = 0; ok && i < count; ++i)
        ok = WriteValue(key, Format("ISPageListData%u", i + 1), REG_BINARY, &list->pages[i], sizeof(ISPerPage));
    // The count follows the pages, so a failure while writing them leaves the earlier count in
    // place. Pages of a longer earlier list stay in the key, but loading stops at the count.
    ok = ok && WriteValue(key, u"ISPageListNum", REG_DWORD, &count, sizeof(count));
    const TabPaper tab1 = list->tab1;
    const TabPaper tab2 = list->tab2;
    ok = ok && WriteValue(key, u"TabSettingData1", REG_BINARY, &tab1, sizeof(tab1));
    ok = ok && WriteValue(key, u"TabSettingData2", REG_BINARY, &tab2, sizeof(tab2));
    RegCloseKey(key);
    return ok ? TRUE : FALSE;
}

InterSheetList* Mdl_CopyInterSheetList(const InterSheetList* list)
{
    if (!list) return nullptr;
    auto* copy = static_cast<InterSheetList*>(GlobalAlloc(GPTR, sizeof(InterSheetList)));
    if (!copy) return nullptr;
    std::memcpy(copy, list, sizeof(InterSheetList));
    // The block copy also took over the pointer to the source's pages. It is cleared at once, so
    // that the two lists never share an array that both would free.
    copy->pages = nullptr;
    const LONG stored = list->pageCount;
    const LONG count = list->pages ? std::max<LONG>(stored, 0) : 0;
    if (count > 0) {
        copy->pages = static_cast<ISPerPage*>(GlobalAlloc(GPTR, sizeof(ISPerPage) * static_cast<size_t>(count)));
        if (!copy->pages) {
            GlobalFree(copy);
            return nullptr;
        }
        std::memcpy(copy->pages, list->pages, sizeof(ISPerPage) * static_cast<size_t>(count));
    }
    copy->pageCount = count;
    return copy;
}

// Releases the page array before the record that points to it. Both come from GlobalAlloc in the
// functions above, so a list passed in must be allocated the same way.
void Mdl_FreeInterSheetList(InterSheetList* list)
{
    if (!list) return;
    if (list->pages) GlobalFree(list->pages);
    GlobalFree(list);
}

void Mdl_DeleteInterSheetPage(InterSheetList* list, int index)
{
    if (!list || !list->pages || index < 0 || index >= list->pageCount) return;
    ISPerPage* pages = list->pages;
    // Moves the later pages down by one, keeping their order: with 5 pages and index 1, three are
    // moved, and for the last page none. The array keeps its size and only the count shrinks.
    std::memmove(&pages[index], &pages[index + 1],
                 sizeof(ISPerPage) * static_cast<size_t>(list->pageCount - index - 1));
    list->pageCount = list->pageCount - 1;
}

// Compacts the array in place and keeps the order of the remaining pages. With conflict flags 0,
// 1, 0 the third page moves to the second place and the count becomes 2.
void Mdl_DropConflictingPages(InterSheetList* list)
{
    if (!list || !list->pages) return;
    const LONG count = list->pageCount;  // a copy: the list's fields are packed
    LONG kept = 0;
    for (LONG i = 0; i < count; ++i) {
        if (list->pages[i].fgConflict != 0) continue;
        if (kept != i) std::memcpy(&list->pages[kept], &list->pages[i], sizeof(ISPerPage));
        ++kept;
    }
    list->pageCount = kept;
}

void Mdl_FreeSheetInterSheetLists(BYTE* workArea)
{
    if (!workArea) return;
    for (int i = 0; i < kInterSheetLists; ++i) {
        BYTE* slot = workArea + sheet_context::kWorkAreaSheetLists + i * sizeof(InterSheetList*);
        InterSheetList* list = nullptr;
        // The slot is a position in a byte area with no promise of pointer alignment, so the
        // pointer is copied out and back bytewise.
        std::memcpy(&list, slot, sizeof list);
        if (!list) continue;
        Mdl_FreeInterSheetList(list);
        list = nullptr;
        // The cleared pointer is written back, so a second call on the same work area skips this
        // slot instead of freeing the list twice.
        std::memcpy(slot, &list, sizeof list);
    }
}

// The user's stored value wins. The model's default answers when the key or the value cannot be
// read, and 0 when there is no model.
int Mdl_ReadExcelJobCtrl(HANDLE printer, LPCWSTR)
{
    const int fallback = g_modelRecord ? g_modelRecord->DefaultExcelJobCtrl : 0;
    HKEY key = OpenCurrentUserPrinterKey(printer);
    if (!key) return fallback;
    DWORD value = 0;
    const bool read = ReadValue(key, u"ExcelJobCtrl", &value, sizeof(value));
    RegCloseKey(key);
    return read ? static_cast<int>(value) : fallback;
}

// The key is opened but not created, so the result is FALSE when this printer has no key for the
// user yet. The model's default is not touched.
BOOL Mdl_WriteExcelJobCtrl(HANDLE printer, int value, LPCWSTR)
{
    HKEY key = OpenCurrentUserPrinterKey(printer);
    if (!key) return FALSE;
    const DWORD stored = static_cast<DWORD>(value);
    const bool ok = WriteValue(key, u"ExcelJobCtrl", REG_DWORD, &stored, sizeof(stored));
    RegCloseKey(key);
    return ok ? TRUE : FALSE;
}
