// Key file reader: the whole file is read into memory, checked record by record against the
// format in key_file.h, and wiped again. A file that breaks any rule gives no keys at all.
#include "key_file.h"

#include <charconv>
#include <string>
#include <vector>

#include "secret.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

// Bound for both entry points: ReadKeyFile checks the size before it allocates,
// Auth_ParseCipherKeys checks text handed to it directly. It also keeps the casts of the file size
// to size_t and DWORD lossless.
constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr size_t kMaxLineLength = 200;
constexpr std::string_view kFormatName = "qelmar-cipher-keys";
constexpr int kFormatVersion = 1;

// A std::string whose bytes are wiped when it goes away.
struct SecretText {
    std::string text;
    // Covers the bytes of the current buffer alone. ReadKeyFile sizes the string once, before any
    // key byte is in it; growing it later could move the text and leave an unwiped copy behind.
    ~SecretText() { Auth_WipeSecret(text.data(), text.size()); }
};

// Reads the whole file at `windowsPath` through the platform's file functions, refusing files
// above the size limit before reading them.
KeyFileStatus ReadKeyFile(LPCWSTR windowsPath, SecretText& out)
{
    if (!windowsPath) return KeyFileStatus::cannotRead;
    // OPEN_EXISTING makes a missing file an error instead of creating an empty one.
    HANDLE file = CreateFileW(windowsPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return KeyFileStatus::cannotRead;
    KeyFileStatus status = KeyFileStatus::ok;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        status = KeyFileStatus::cannotRead;
    } else if (static_cast<ULONGLONG>(size.QuadPart) > kMaxFileBytes) {
        status = KeyFileStatus::tooLarge;
    } else {
        // The string gets its final size before the read, so ReadFile writes straight into the
        // memory that SecretText wipes.
        out.text.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (!out.text.empty() &&
            (!ReadFile(file, out.text.data(), static_cast<DWORD>(out.text.size()), &read, nullptr) ||
             read != out.text.size()))
            status = KeyFileStatus::cannotRead;
    }
    // The failures after the open set `status` instead of returning, so that they still reach this
    // close.
    CloseHandle(file);
    return status;
}

// The fields are views into the caller's text, not copies, so no key bytes land in extra strings;
// they are valid while that text lives.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t position = 0;
    while (position < line.size()) {
        while (position < line.size() && (line[position] == ' ' || line[position] == '\t')) ++position;
        size_t start = position;
        while (position < line.size() && line[position] != ' ' && line[position] != '\t') ++position;
        // Trailing blanks leave `position` equal to `start`; without this test they would add an
        // empty field and upset the field counts that ParseRecord checks.
        if (position > start) fields.push_back(line.substr(start, position - start));
    }
    return fields;
}

// Accepts plain decimal digits within low..high, both ends included; signs are refused, leading
// zeros are not. `value` may already be changed when the result is false.
bool ParseNumber(std::string_view field, int64_t low, int64_t high, int64_t& value)
{
    // Ten digits are enough for 2147483647, and the largest ten-digit number, 9999999999, still
    // fits int64_t, so the range test below works on the true value.
    if (field.empty() || field.size() > 10) return false;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
    }
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size() && value >= low && value <= high;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Two digits make one byte, high half first: "1F" gives 1 << 4 | 15 = 31. `key` may be partly
// written on failure; the parser then wipes the tables as a whole.
bool ParseDesKey(std::string_view field, uint8_t key[8])
{
    if (field.size() != 16) return false;
    for (size_t i = 0; i < 8; ++i) {
        int high = HexDigit(field[2 * i]);
        int low = HexDigit(field[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        key[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

bool IsAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `allowed` sets the alphabet: IsAlphanumeric for table strings, IsDigit for the fallback. `out`
// gets exactly 20 characters and no terminator.
bool ParseKeyString(std::string_view field, bool (*allowed)(char), char out[kAesKeyStringLength])
{
    if (field.size() != kAesKeyStringLength) return false;
    for (size_t i = 0; i < kAesKeyStringLength; ++i) {
        if (!allowed(field[i])) return false;
        out[i] = field[i];
    }
    return true;
}

// Reads `count` numbers that must form a permutation of 0..count-1.
bool ParseOrder(const std::vector<std::string_view>& fields, uint8_t* order, size_t count)
{
    // Field 0 is the record name, hence count + 1.
    if (fields.size() != count + 1) return false;
    // Sized for the longer of the two orders, 20, so it also serves the DES order of 8.
    bool seen[kAesKeyStringLength] = {};
    for (size_t i = 0; i < count; ++i) {
        int64_t value = 0;
        // The range test must come before seen[value], which it keeps inside the array. `count`
        // distinct values below `count` can only be a permutation, so no key byte is dropped or
        // used twice.
        if (!ParseNumber(fields[i + 1], 0, static_cast<int64_t>(count) - 1, value) || seen[value]) return false;
        seen[value] = true;
        order[i] = static_cast<uint8_t>(value);
    }
    return true;
}

// Parses key id and sub id of a table entry; the new entry must keep its key id's run together
// and must not repeat a pair already read.
template <typename Entry>
bool ParseEntryIds(const std::vector<std::string_view>& fields, const Entry* entries, size_t count, Entry& entry)
{
    int64_t keyId = 0, subId = 0;
    // Reads fields 1 and 2 unchecked; the caller has verified the field count. Key ids start at 1,
    // which keeps them apart from kEndKeyId and from key id 0, which the AES functions take as
    // "use the given key string".
    if (!ParseNumber(fields[1], 1, INT32_MAX, keyId) || !ParseNumber(fields[2], 0, INT32_MAX, subId)) return false;
    entry.keyId = static_cast<int32_t>(keyId);
    entry.subId = static_cast<int32_t>(subId);
    for (size_t i = 0; i < count; ++i) {
        if (entries[i].keyId != entry.keyId) continue;
        if (entries[i].subId == entry.subId) return false;
        // With key ids 5, 5, 7 already read, another 5 fails at i = 1, because entry 2 has key id
        // 7. FindEntry stops at the end of the first run, so a later entry of the same id would
        // never be found.
        if (i + 1 < count && entries[i + 1].keyId != entry.keyId) return false;  // the run was closed
    }
    return true;
}

// What has been seen so far. The flags enforce single records and let the parser detect missing
// ones at the end; the entry counts live in the tables themselves.
struct ParseState {
    CipherKeyTables& tables;
    bool header = false, desOrder = false, aesOrder = false, desDefault = false, aesDefault = false;
    bool fallback = false, end = false;
};

// One record; false when it breaks the format.
bool ParseRecord(ParseState& state, const std::vector<std::string_view>& fields)
{
    CipherKeyTables& tables = state.tables;
    std::string_view kind = fields[0];
    if (!state.header) {
        int64_t version = 0;
        // Low and high bound are both kFormatVersion, so just that version passes. A second header
        // line later matches no record kind and is refused at the bottom.
        state.header = kind == kFormatName && fields.size() == 2 &&
                       ParseNumber(fields[1], kFormatVersion, kFormatVersion, version);
        return state.header;
    }
    if (state.end) return false;  // nothing may follow "end"
    // True on the first use of a flag, which it sets, and false on a repeat. The assignment inside
    // the condition is intended.
    auto once = [](bool& flag) { return !flag && (flag = true); };
    if (kind == "des-order") return once(state.desOrder) && ParseOrder(fields, tables.desOrder, 8);
    if (kind == "aes-order") return once(state.aesOrder) && ParseOrder(fields, tables.aesOrder, kAesKeyStringLength);
    if (kind == "des-default") {
        // The final entry count is not known yet, so the end entry waits in the extra slot at
        // index 64. Table entries fill at most indexes 0 to 63 and cannot overwrite it.
        DesKeyEntry& entry = tables.des[kMaxDesKeyEntries];
        entry.keyId = kEndKeyId;
        entry.subId = 0;
        return once(state.desDefault) && fields.size() == 2 && ParseDesKey(fields[1], entry.key);
    }
    if (kind == "aes-default") {
        AesKeyEntry& entry = tables.aes[kMaxAesKeyEntries];
        entry.keyId = kEndKeyId;
        entry.subId = 0;
        return once(state.aesDefault) && fields.size() == 2 &&
               ParseKeyString(fields[1], IsAlphanumeric, entry.keyString);
    }
    if (kind == "fallback") {
        return once(state.fallback) && fields.size() == 2 && ParseKeyString(fields[1], IsDigit, tables.fallbackKey);
    }
    if (kind == "des") {
        if (fields.size() != 4 || tables.desCount == kMaxDesKeyEntries) return false;
        // The entry is built in the first free slot and becomes part of the table when the count
        // goes up, after both parses succeeded.
        DesKeyEntry& entry = tables.des[tables.desCount];
        if (!ParseEntryIds(fields, tables.des, tables.desCount, entry) || !ParseDesKey(fields[3], entry.key))
            return false;
        ++tables.desCount;
        return true;
    }
    if (kind == "aes") {
        if (fields.size() != 4 || tables.aesCount == kMaxAesKeyEntries) return false;
        AesKeyEntry& entry = tables.aes[tables.aesCount];
        if (!ParseEntryIds(fields, tables.aes, tables.aesCount, entry) ||
            !ParseKeyString(fields[3], IsAlphanumeric, entry.keyString))
            return false;
        ++tables.aesCount;
        return true;
    }
    if (kind == "engine-aes" || kind == "engine-des") {
        const bool aes = kind == "engine-aes";
        size_t& count = aes ? tables.engineAesCount : tables.engineDesCount;
        // A name of 16 characters or more would leave no room for its NUL.
        if (fields.size() != 4 || count == kMaxEngineKeyEntries || fields[1].size() >= kEngineKeyNameChars)
            return false;
        EngineKeyEntry& entry = (aes ? tables.engineAes : tables.engineDes)[count];
        int64_t keyId = 0, subId = 0;
        if (!ParseNumber(fields[2], 1, INT32_MAX, keyId) || !ParseNumber(fields[3], 0, INT32_MAX, subId)) return false;
        // copy() writes no terminator; the NUL comes from the zero bytes that the wipe at the
        // start of the parse must leave in the tables.
        fields[1].copy(entry.name, fields[1].size());
        entry.keyId = static_cast<int32_t>(keyId);
        entry.subId = static_cast<int32_t>(subId);
        ++count;
        return true;
    }
    if (kind == "end") {
        int64_t desCount = 0, aesCount = 0;
        // The counts are compared with the entries read up to here: "end 2 3" passes after exactly
        // two des and three aes records.
        state.end = fields.size() == 3 && ParseNumber(fields[1], 0, kMaxDesKeyEntries, desCount) &&
                    ParseNumber(fields[2], 0, kMaxAesKeyEntries, aesCount) &&
                    static_cast<size_t>(desCount) == tables.desCount &&
                    static_cast<size_t>(aesCount) == tables.aesCount;
        return state.end;
    }
    return false;
}

// `tables` must not be null; both callers test that first.
KeyFileResult Fail(CipherKeyTables* tables, KeyFileStatus status, int line)
{
    Auth_WipeSecret(tables, sizeof *tables);
    return {status, line};
}

}  // namespace

KeyFileResult Auth_ParseCipherKeys(std::string_view text, CipherKeyTables* tables)
{
    if (!tables) return {KeyFileStatus::badFormat, 0};
    // Old keys go before anything is checked, and the entry counts have to start at zero for
    // ParseRecord to append correctly.
    Auth_WipeSecret(tables, sizeof *tables);
    if (text.size() > kMaxFileBytes) return Fail(tables, KeyFileStatus::tooLarge, 0);
    ParseState state{*tables};
    int lineNumber = 0;
    size_t position = 0;
    while (position < text.size()) {
        size_t newline = text.find('\n', position);
        size_t stop = newline == std::string_view::npos ? text.size() : newline;
        std::string_view line = text.substr(position, stop - position);
        // Steps over the newline. For a last line without one this gives text.size() + 1, which
        // ends the loop.
        position = stop + 1;
        ++lineNumber;
        // Must precede the character check, which refuses a CR anywhere else in the line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxLineLength) return Fail(tables, KeyFileStatus::badFormat, lineNumber);
        for (char c : line) {
            // Bytes from 0x80 up fail as well: they are negative where char is signed and above
            // '~' where it is not. Comment text is checked too, since "#" is cut off afterwards.
            if (c != '\t' && (c < ' ' || c > '~')) return Fail(tables, KeyFileStatus::badFormat, lineNumber);
        }
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string_view> fields = SplitFields(line);
        if (fields.empty()) continue;
        if (!ParseRecord(state, fields)) return Fail(tables, KeyFileStatus::badFormat, lineNumber);
    }
    // The header needs no test of its own, as `end` cannot be set before it. Tables without des or
    // aes entries are accepted; lookups then give the end entry.
    if (!state.desOrder || !state.aesOrder || !state.desDefault || !state.aesDefault || !state.fallback || !state.end)
        return Fail(tables, KeyFileStatus::badFormat, lineNumber + 1);
    // The end entries were parked at the last slot; they belong right behind the entries.
    tables->des[tables->desCount] = tables->des[kMaxDesKeyEntries];
    // FindEntry returns the count when nothing matches, so the default has to sit at that index:
    // with 37 entries, slot 64 is copied to slot 37. A full table copies the slot onto itself.
    tables->aes[tables->aesCount] = tables->aes[kMaxAesKeyEntries];
    return {KeyFileStatus::ok, 0};
}

KeyFileResult Auth_LoadCipherKeyFile(LPCWSTR windowsPath, CipherKeyTables* tables)
{
    if (!tables) return {KeyFileStatus::badFormat, 0};
    // Lives until the function returns, so the views taken during parsing stay valid and the bytes
    // are wiped on success and failure alike.
    SecretText file;
    KeyFileStatus status = ReadKeyFile(windowsPath, file);
    // A failed read also wipes the tables, so keys from an earlier load do not survive it.
    if (status != KeyFileStatus::ok) return Fail(tables, status, 0);
    return Auth_ParseCipherKeys(file.text, tables);
}
