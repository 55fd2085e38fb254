// Shared parts of the spooler stand-in: the lock, printer handles, registry helpers and the
// packing of records with their texts into a caller's buffer.
#include <cstring>

#include "advapi32/ansi_text.h"
#include "winspool/spooler.h"
#include "win/wstr.h"

namespace platform::spooler {

// The mutex is recursive, so a function that already holds it can call another that takes it again
// on the same thread.
std::recursive_mutex& Lock()
{
    // Allocated once and never deleted, so code that still runs while statics are being destroyed
    // finds a usable lock. The first call creates it, and the language makes that creation
    // thread-safe.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

// The shared pointer keeps the object alive for the caller even if the handle is closed in the
// meantime. XcvDataW passes true for `allowServer`, so that a handle with an empty name is not
// turned away before its `xcvPort` is looked at.
std::shared_ptr<PrinterHandle> FindPrinter(HANDLE printer, bool allowServer)
{
    auto handle = FindHandleAs<PrinterHandle>(printer);
    if (!handle || (handle->IsServer() && !allowServer)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return handle;
}

// The key stays null when nothing was opened, and then there is nothing to close. Copying is
// deleted, so no two objects close the same key.
RegKey::~RegKey()
{
    if (key_) RegCloseKey(key_);
}

// A backslash separates levels in a registry path, so a raw connection name would point into
// nested keys. "\\srv\laser" becomes ",,srv,laser", a single level.
std::u16string PrinterKeyName(std::u16string_view printerName)
{
    std::u16string name(printerName);
    for (char16_t& c : name)
        if (c == u'\\') c = u',';
    return name;
}

// A printer whose own key does not open gives ERROR_INVALID_PRINTER_NAME whatever the registry
// answered, while a failure on the key below it gives the registry's own error. Callers can tell a
// missing printer from missing data by this.
LONG OpenPrinterKey(std::u16string_view printerName, std::u16string_view below, bool create, RegKey& key)
{
    if (printerName.empty()) return ERROR_INVALID_PRINTER_NAME;
    std::u16string path = std::u16string(kPrintersKey) + u"\\" + PrinterKeyName(printerName);
    if (below.empty() && !create) {
        // The printer's own key: one opening, as every handle of the printer asks for it.
        return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, key.out()) == ERROR_SUCCESS
                   ? ERROR_SUCCESS
                   : ERROR_INVALID_PRINTER_NAME;
    }
    // The printer's key is opened, never created, before the key below it. Creating the whole path
    // in one call would bring a printer into being that was never installed. This key closes on
    // return, and the one handed back in `key` stays open on its own.
    RegKey printerKey;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, printerKey.out()) != ERROR_SUCCESS)
        return ERROR_INVALID_PRINTER_NAME;
    // A view need not end in a null, and the registry calls need a terminated name.
    std::u16string subKey(below);
    if (create)
        return RegCreateKeyExW(printerKey.get(), subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(),
                               nullptr);
    return RegOpenKeyExW(printerKey.get(), subKey.c_str(), 0, KEY_ALL_ACCESS, key.out());
}

// The value's type is not checked. Whole UTF-16 units are kept, so 7 bytes give 3 units, and
// trailing nulls are cut whether or not the value was stored with one. A missing value and an
// empty one both come back as empty text.
std::u16string ReadText(HKEY key, const char16_t* value)
{
    std::vector<BYTE> bytes = ReadBytes(key, value);
    std::u16string text(bytes.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
}

// The fallback is returned for a missing value, one of another type, and one that is not exactly
// four bytes long.
DWORD ReadNumber(HKEY key, const char16_t* value, DWORD fallback)
{
    DWORD number = 0, size = sizeof(number), type = 0;
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(&number), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(number))
        return fallback;
    return number;
}

// Asks for the size first, then for the data. Any failure gives an empty vector, so callers cannot
// tell a missing value from an empty one.
std::vector<BYTE> ReadBytes(HKEY key, const char16_t* value)
{
    DWORD size = 0;
    if (RegQueryValueExW(key, value, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return {};
    // If the value grows between the two calls, the second one fails for lack of room and the
    // result is empty rather than cut short.
    std::vector<BYTE> bytes(size);
    if (RegQueryValueExW(key, value, nullptr, nullptr, bytes.data(), &size) != ERROR_SUCCESS) return {};
    // The second call stores the size it really wrote, so a value that shrank in between leaves no
    // zero bytes at the end.
    bytes.resize(size);
    return bytes;
}

// Splits at the nulls. "A", null, "BC", null, null is cut at 0 to 1 and at 2 to 4; at 5 the next
// null is found at once, which ends the list with two texts.
std::vector<std::u16string> ReadTextList(HKEY key, const char16_t* value)
{
    std::vector<BYTE> bytes = ReadBytes(key, value);
    std::u16string all(bytes.size() / 2, u'\0');
    if (!all.empty()) std::memcpy(all.data(), bytes.data(), all.size() * 2);
    std::vector<std::u16string> texts;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find(u'\0', start);
        // Without a closing null the last text runs to the end of the data, and `start` then
        // passes the size and stops the loop.
        if (end == std::u16string::npos) end = all.size();
        if (end == start) break;
        texts.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return texts;
}

// The size is in bytes and includes the terminator: "A4" is written as 6 bytes.
LONG WriteText(HKEY key, const char16_t* value, std::u16string_view text)
{
    std::u16string terminated(text);
    return RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(terminated.c_str()),
                          static_cast<DWORD>((terminated.size() + 1) * 2));
}

LONG WriteNumber(HKEY key, const char16_t* value, DWORD number)
{
    return RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
}

LONG WriteBytes(HKEY key, const char16_t* value, const void* data, size_t size)
{
    return RegSetValueExW(key, value, 0, REG_BINARY, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
}

// Each text gets its own null and one more closes the list, so an empty list is written as a
// single null. The texts must not be empty, because ReadTextList takes an empty one for the end of
// the list.
LONG WriteTextList(HKEY key, const char16_t* value, const std::vector<std::u16string>& texts)
{
    std::u16string all;
    for (const auto& text : texts) {
        all += text;
        all += u'\0';
    }
    all += u'\0';
    return RegSetValueExW(key, value, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(all.data()),
                          static_cast<DWORD>(all.size() * 2));
}

std::vector<BYTE> DevModeBytes(const void* devMode, size_t available)
{
    // The header must lie within `available` before any of its fields is read. With the default of
    // SIZE_MAX the caller vouches for the memory.
    if (!devMode || available < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) return {};
    // The fields are copied out because the bytes may come from a buffer with no particular
    // alignment.
    WORD size, extra;
    std::memcpy(&size, static_cast<const BYTE*>(devMode) + offsetof(DEVMODEW, dmSize), sizeof(size));
    std::memcpy(&extra, static_cast<const BYTE*>(devMode) + offsetof(DEVMODEW, dmDriverExtra), sizeof(extra));
    // The two WORDs are added as int, so the sum cannot wrap. With `size` 220 and `extra` 100 the
    // total is 320, which is refused when only 300 bytes are available.
    if (size < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || size + extra > 0x10000 || size + extra > available)
        return {};
    const BYTE* bytes = static_cast<const BYTE*>(devMode);
    return std::vector<BYTE>(bytes, bytes + size + extra);
}

// A missing value arrives as zero bytes and fails the first size test, so it gives an empty result
// like a damaged one.
std::vector<BYTE> StoredDevMode(HKEY key, const char16_t* value)
{
    std::vector<BYTE> stored = ReadBytes(key, value);
    return DevModeBytes(stored.data(), stored.size());
}

// Rounds the offset up to the alignment, then takes `size` bytes: with 13 used and an alignment of
// 8 the piece starts at 16. The offset is aligned, not the address, so measuring and writing give
// the same layout wherever the buffer lies.
void* Packer::Reserve(size_t size, size_t alignment)
{
    used_ = (used_ + alignment - 1) / alignment * alignment;
    void* at = buffer_ ? buffer_ + used_ : nullptr;
    used_ += size;
    return at;
}

WCHAR* Packer::Text(std::u16string_view text)
{
    auto* at = static_cast<WCHAR*>(Reserve((text.size() + 1) * sizeof(WCHAR), alignof(WCHAR)));
    if (at) {
        if (!text.empty()) std::memcpy(at, text.data(), text.size() * sizeof(WCHAR));
        // The terminator is written bytewise because the caller's buffer may start at an odd
        // address, where a WCHAR store would be unaligned.
        std::memset(at + text.size(), 0, sizeof(WCHAR));
    }
    return at;
}

// The text is converted before room is reserved, because its ANSI length can differ from its count
// of UTF-16 units.
char* Packer::AnsiText(std::u16string_view text)
{
    std::string ansi = WideToAnsi(text);
    auto* at = static_cast<char*>(Reserve(ansi.size() + 1, 1));
    if (at) std::memcpy(at, ansi.c_str(), ansi.size() + 1);
    return at;
}

// One more null follows the last text's own: "a" and "b" take 5 units, and an empty list takes 1.
WCHAR* Packer::TextList(const std::vector<std::u16string>& texts)
{
    std::u16string all;
    for (const auto& text : texts) all += text + u'\0';
    auto* at = static_cast<WCHAR*>(Reserve((all.size() + 1) * sizeof(WCHAR), alignof(WCHAR)));
    if (at) {
        if (!all.empty()) std::memcpy(at, all.data(), all.size() * sizeof(WCHAR));
        std::memset(at + all.size(), 0, sizeof(WCHAR));
    }
    return at;
}

char* Packer::AnsiTextList(const std::vector<std::u16string>& texts)
{
    std::string all;
    for (const auto& text : texts) all += WideToAnsi(text) + '\0';
    auto* at = static_cast<char*>(Reserve(all.size() + 1, 1));
    if (at) {
        if (!all.empty()) std::memcpy(at, all.data(), all.size());
        at[all.size()] = '\0';
    }
    return at;
}

void* Packer::Block(const std::vector<BYTE>& bytes)
{
    // DEVMODEs hold 32-bit fields: keep them aligned for callers that read them in place.
    void* at = Reserve(bytes.size(), 8);
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (at && !bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    return at;
}

}  // namespace platform::spooler
