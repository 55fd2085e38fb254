// The settings text document: parsing, formatting, files and values.
#include "settings_file/settings_text.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/errors.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

// Longer header names are cut to this length when parsed, and Format writes headers from the
// stored name, so the cut also shows in the saved text.
constexpr size_t kMaxName = 255;
// This bounds only the parsed key and value. The raw text of a line stays whole, so a loaded line
// over the limit is still written back unchanged.
constexpr size_t kMaxKeyOrValue = 1023;

using View = std::u16string_view;

// Only space and tab count, so a lone CR or LF inside a line is never trimmed away.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The result points into the caller's characters and must not outlive them.
View Trim(View text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Requires a non-null, zero-terminated text; callers check with Empty first or accept only
// non-null pointers.
size_t Length(LPCWSTR text)
{
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

bool Empty(LPCWSTR text) { return text == nullptr || text[0] == 0; }

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// A header's name, or false when the line is no header: after trimming it opens with "[" and
// has a "]" with at least one character between them.
bool HeaderName(View line, std::u16string& name)
{
    View trimmed = Trim(line);
    if (trimmed.size() < 3 || trimmed.front() != u'[') return false;
    size_t close = trimmed.find(u']', 1);
    // With the search starting at index 1, "[]" gives close == 1 and is refused, so a parsed
    // header never yields the empty name reserved for lines before the first header.
    if (close == View::npos || close < 2) return false;
    // Text after the first "]" is dropped: " [Main] x" yields "Main". Blanks inside the brackets
    // stay part of the name.
    name.assign(trimmed.substr(1, std::min(close - 1, kMaxName)));
    return true;
}

// Classifies one line and fills its key and value while raw keeps the exact text for writing back.
// The first "=" splits the line, so "a = b=c" gives key "a" and value "b=c". Without "=", the
// whole untrimmed line is the key and the value is empty. A line such as "=x" has no key and
// becomes Empty. The caller owns the result until AppendLine takes it.
SettingsLine* NewLine(std::u16string text)
{
    auto* line = new SettingsLine;
    line->raw = std::move(text);
    const View trimmed = Trim(line->raw);
    if (!trimmed.empty() && trimmed.front() == u';') {
        line->kind = SettingsLine::Comment;
        return line;
    }
    // The views are taken from line->raw, which stays put, and not from the parameter, whose text
    // has been moved out.
    const View all = line->raw;
    size_t equals = all.find(u'=');
    View key = equals == View::npos ? all : Trim(all.substr(0, equals));
    View value = equals == View::npos ? View{} : Trim(all.substr(equals + 1));
    line->key = key.substr(0, kMaxKeyOrValue);
    line->value = value.substr(0, kMaxKeyOrValue);
    line->kind = line->key.empty() ? SettingsLine::Empty : SettingsLine::Key;
    return line;
}

// Adds at the end of the list without looking for an equal name, so repeated headers in a file
// stay separate sections and keep their order.
SettingsSection* AppendSection(SettingsText* document, View name)
{
    auto* section = new SettingsSection;
    section->name.assign(name);
    section->prev = document->last;
    if (document->last) document->last->next = section;
    else document->first = section;
    document->last = section;
    return section;
}

// Takes `line` into the section (it is freed when it cannot be).
void AppendLine(SettingsSection* section, SettingsLine* line)
{
    if (line->kind == SettingsLine::Key) {
        try {
            // try_emplace keeps the first line of a repeated key. Later duplicates are still
            // linked below and written back, but lookups don't find them.
            section->keyLines.try_emplace(line->key, line);
        } catch (...) {
            delete line;
            throw;
        }
    }
    // Linking comes after the map entry because it can't throw: a line is either in both the map
    // and the list or freed.
    line->prev = section->last;
    if (section->last) section->last->next = line;
    else section->first = line;
    section->last = line;
}

// Compares names exactly and returns the first match, so the keys of a later section with the same
// name are not reached.
const SettingsSection* FindSection(const SettingsText* document, View name)
{
    for (const SettingsSection* s = document->first; s; s = s->next) {
        // The section before the first header has an empty name; names asked for are never empty.
        if (!s->name.empty() && s->name == name) return s;
    }
    return nullptr;
}

SettingsLine* FindLine(const SettingsSection* section, View key)
{
    const auto found = section->keyLines.find(key);
    return found == section->keyLines.end() ? nullptr : found->second;
}

// UTF-8 to UTF-16. Each byte that does not begin a well-formed sequence (a stray continuation
// byte, an overlong form, a surrogate, a value above U+10FFFF or a cut sequence) gives U+FFFD
// and the decoding goes on after the bytes taken so far.
std::u16string FromUtf8(const unsigned char* bytes, size_t size)
{
    std::u16string out;
    // No sequence gives more UTF-16 units than it has bytes (four bytes give two units), so the
    // buffer never has to grow.
    out.reserve(size);
    size_t i = 0;
    while (i < size) {
        unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int need = 0;
        char32_t cp = 0;
        // lo and hi bound the next continuation byte. Some lead bytes narrow them for the first
        // one: E0 and F0 raise lo to shut out overlong forms, ED lowers hi to shut out surrogates,
        // and F4 lowers hi to stop at U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            cp = lead & 0x07;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= size || bytes[j] < lo || bytes[j] > hi) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC. The
            // narrowed range holds only for the first continuation byte, so the full range is
            // restored afterwards.
            cp = (cp << 6) | (bytes[j] & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // j stands on the byte that broke the sequence, which is decoded again as a possible
            // start: E2 82 41 gives U+FFFD and then "A".
            i = j;
            continue;
        }
        if (cp >= 0x10000) {
            // Values above U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
            // upper ten bits give D83D and lower ten DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i = j;
    }
    return out;
}

// Rebuilds the text from the section names and the raw lines, so comments, blank lines and
// duplicate keys survive a load and save. The unnamed section gets no header.
std::u16string Format(const SettingsText* document)
{
    std::u16string out;
    const SettingsLine* lastWritten = nullptr;
    for (const SettingsSection* s = document->first; s; s = s->next) {
        if (!s->name.empty()) {
            out += u'[';
            out += s->name;
            out += u"]\r\n";
        }
        for (const SettingsLine* line = s->first; line; line = line->next) {
            out += line->raw;
            out += u"\r\n";
            lastWritten = line;
        }
        // A blank line separates sections only when the last line written is a key line. A section
        // that already ends in a blank line or a comment gets no more, so blank lines don't pile
        // up with repeated saves.
        if (s->next && lastWritten && lastWritten->kind == SettingsLine::Key) out += u"\r\n";
    }
    return out;
}

// On false the last error is set, which Es_SaveSettingsFile reads straight after the call.
bool WriteAll(HANDLE file, const void* data, size_t size)
{
    const auto* bytes = static_cast<const BYTE*>(data);
    while (size > 0) {
        // WriteFile takes a 32-bit count, so larger data goes out in pieces of at most 1 GiB.
        DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, bytes, chunk, &written, nullptr)) return false;
        // A successful call that wrote nothing would otherwise repeat this loop forever.
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

}  // namespace

// Returns an empty document that the caller releases with Es_FreeSettingsText, or null with the
// last error set.
SettingsText* Es_NewSettingsText()
{
    auto* document = new (std::nothrow) SettingsText;
    if (!document) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return document;
}

// count is in characters, and the text needs no terminator, though a zero character ends it early.
// Each line goes either to a new section or to the end of the current one. The caller frees the
// result with Es_FreeSettingsText.
SettingsText* Es_ParseSettingsText(LPCWSTR text, DWORD count)
{
    if (text == nullptr || count == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    View all(text, count);
    if (size_t zero = all.find(u'\0'); zero != View::npos) all = all.substr(0, zero);
    SettingsText* document = Es_NewSettingsText();
    if (!document) return nullptr;
    try {
        SettingsSection* current = nullptr;
        std::u16string name;
        auto take = [&](View line) {
            if (HeaderName(line, name)) {
                current = AppendSection(document, name);
                return;
            }
            // The unnamed section is created only when a line stands before the first header.
            if (!current) current = AppendSection(document, View{});
            AppendLine(current, NewLine(std::u16string(line)));
        };
        size_t start = 0;
        // Only CR LF ends a line; a lone CR or LF remains part of it.
        for (size_t end; (end = all.find(u"\r\n", start)) != View::npos; start = end + 2)
            take(all.substr(start, end - start));
        // Takes a last line without CR LF. A text that ends in CR LF has start == all.size() here
        // and gains no extra empty line.
        if (start < all.size()) take(all.substr(start));
    } catch (const std::bad_alloc&) {
        Es_FreeSettingsText(document);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return document;
}

// Reads the whole file, decodes it as UTF-8 and hands it to Es_ParseSettingsText. Null comes back
// with the last error set, also when the file holds no text.
SettingsText* Es_LoadSettingsFile(LPCWSTR path)
{
    if (Empty(path)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        // The error is saved first because CloseHandle may change it.
        DWORD error = GetLastError();
        CloseHandle(file);
        SetLastError(error);
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        CloseHandle(file);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    size_t done = 0;
    // A read may return less than asked, so the loop goes on from done until the size taken at
    // opening is reached. A file that has become shorter gives got == 0 and fails instead of
    // looping.
    while (done < bytes.size()) {
        DWORD chunk = bytes.size() - done > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size() - done);
        DWORD got = 0;
        if (!ReadFile(file, bytes.data() + done, chunk, &got, nullptr) || got == 0) {
            DWORD error = got == 0 ? ERROR_HANDLE_EOF : GetLastError();
            if (error == ERROR_SUCCESS) error = ERROR_HANDLE_EOF;
            CloseHandle(file);
            SetLastError(error);
            return nullptr;
        }
        done += got;
    }
    CloseHandle(file);
    // A UTF-8 byte order mark is skipped; otherwise it would become the first character and "["
    // would no longer open the first line.
    size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    std::u16string text;
    try {
        text = FromUtf8(bytes.data() + skip, bytes.size() - skip);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (size_t zero = text.find(u'\0'); zero != std::u16string::npos) text.resize(zero);
    // An empty file, one with only the byte order mark, or one starting with a zero byte ends here
    // as invalid data, before the parser would report a bad parameter for count 0.
    if (text.empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return Es_ParseSettingsText(text.data(), static_cast<DWORD>(text.size()));
}

// The buffer comes from GlobalAlloc, belongs to the caller and has no terminating zero. Its length
// is given in bytes, while Es_ParseSettingsText counts characters, so halve it before passing it
// there.
LPWSTR Es_FormatSettingsText(const SettingsText* document, DWORD* bytes)
{
    if (document == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string text;
    try {
        text = Format(document);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    size_t size = text.size() * sizeof(WCHAR);
    // The length is reported as a DWORD, so a larger text can't be described to the caller.
    if (size > 0xFFFFFFFFu) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // GlobalAlloc may refuse a zero size; an empty document still gets a (zero-length) buffer.
    auto* buffer = static_cast<LPWSTR>(GlobalAlloc(GMEM_FIXED, size ? size : sizeof(WCHAR)));
    if (!buffer) return nullptr;
    if (size) std::memcpy(buffer, text.data(), size);
    if (bytes) *bytes = static_cast<DWORD>(size);
    return buffer;
}

// Writes a temporary file beside the target and then renames it over the target. A failure while
// formatting, writing or closing leaves the existing file as it was.
BOOL Es_SaveSettingsFile(const SettingsText* document, LPCWSTR path)
{
    if (document == nullptr || Empty(path)) return Fail(ERROR_INVALID_PARAMETER);
    std::string body;
    std::u16string temp;
    try {
        body = "\xEF\xBB\xBF" + wstr::ToUtf8(Format(document));
        temp.assign(path);
        // The suffix keeps the temporary file in the target's directory, so the final move is a
        // rename within it. CREATE_ALWAYS replaces one left from an earlier run.
        temp += u".tmp~";
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    bool written = WriteAll(file, body.data(), body.size());
    DWORD error = written ? ERROR_SUCCESS : GetLastError();
    // A failing close also counts as a failed save, but it doesn't replace the error of an earlier
    // failed write.
    if (!CloseHandle(file) && written) {
        written = false;
        error = GetLastError();
    }
    if (written && !MoveFileExW(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
        written = false;
        error = GetLastError();
    }
    if (!written) {
        // The handle is closed by now, so the file can be deleted. Fail comes afterwards to report
        // the saved error and not one from the deletion.
        DeleteFileW(temp.c_str());
        return Fail(error);
    }
    return TRUE;
}

// Accepts null. The list owns the lines and keyLines only refers to them, so each line is deleted
// once, through the list.
void Es_FreeSettingsText(SettingsText* document)
{
    if (!document) return;
    for (SettingsSection* s = document->first; s;) {
        for (SettingsLine* line = s->first; line;) {
            SettingsLine* next = line->next;
            delete line;
            line = next;
        }
        SettingsSection* next = s->next;
        delete s;
        s = next;
    }
    delete document;
}

// The returned line belongs to the document, and Es_SetRawValue deletes it when it replaces that
// key. number receives the line's 1-based position, or 0 when nothing is found.
const SettingsLine* Es_FindKeyLine(const SettingsText* document, LPCWSTR section, LPCWSTR key, int* number)
{
    if (number) *number = 0;
    if (document == nullptr || Empty(section) || Empty(key)) return nullptr;
    const SettingsSection* found = FindSection(document, View(section, Length(section)));
    const SettingsLine* line = found ? FindLine(found, View(key, Length(key))) : nullptr;
    if (!line || !number) return line;
    int counted = 0;
    for (const SettingsSection* s = document->first; s; s = s->next) {
        if (!s->name.empty()) ++counted;
        for (const SettingsLine* l = s->first; l; l = l->next) {
            ++counted;
            // Comparing pointers, not keys, picks the very line the lookup found.
            if (l == line) {
                *number = counted;
                return line;
            }
        }
    }
    return line;
}

// count is in characters and includes the terminator. A missing section, missing key or empty
// value all give the default, or an empty text without one, and still return TRUE. A longer value
// is cut without an error.
BOOL Es_GetRawValue(const SettingsText* document, LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR out,
                    DWORD count)
{
    if (document == nullptr || out == nullptr || count == 0 || Empty(section) || Empty(key))
        return Fail(ERROR_INVALID_PARAMETER);
    const SettingsSection* s = FindSection(document, View(section, Length(section)));
    const SettingsLine* line = s ? FindLine(s, View(key, Length(key))) : nullptr;
    // The whole buffer is cleared, which also supplies the terminator, since at most count - 1
    // characters are copied.
    std::memset(out, 0, count * sizeof(WCHAR));
    View value = line && !line->value.empty() ? View(line->value)
                 : defaultValue               ? View(defaultValue, Length(defaultValue))
                                              : View{};
    value = value.substr(0, count - 1);
    if (!value.empty()) std::memcpy(out, value.data(), value.size() * sizeof(WCHAR));
    return TRUE;
}

// Replaces the key's line at its place or appends a new one, creating the section if needed. An
// empty value is refused, so this can't blank or remove a key.
BOOL Es_SetRawValue(SettingsText* document, LPCWSTR section, LPCWSTR key, LPCWSTR value)
{
    if (document == nullptr || Empty(section) || Empty(key) || Empty(value)) return Fail(ERROR_INVALID_PARAMETER);
    try {
        const size_t keyLength = Length(key), valueLength = Length(value);
        std::u16string text;
        text.reserve(keyLength + 1 + valueLength);
        text.append(key, keyLength);
        text += u'=';
        text.append(value, valueLength);
        View name(section, Length(section));
        // The finder is shared with the read-only functions; the document is not const here, so
        // its sections may be changed.
        auto* s = const_cast<SettingsSection*>(FindSection(document, name));
        if (!s) s = AppendSection(document, name);
        // The new line goes through the same splitting as a loaded one, so its stored key and
        // value are trimmed and cut alike.
        SettingsLine* fresh = NewLine(std::move(text));
        if (const auto found = s->keyLines.find(View(key, Length(key))); found != s->keyLines.end()) {
            // The entry is re-keyed to the new line's text before the old line goes.
            auto entry = s->keyLines.extract(found);
            SettingsLine* old = std::exchange(entry.mapped(), fresh);
            entry.key() = fresh->key;
            s->keyLines.insert(std::move(entry));
            // The new line takes over both neighbours, or the section's first or last pointer, so
            // the order in the file stays the same.
            fresh->prev = old->prev;
            fresh->next = old->next;
            if (old->prev) old->prev->next = fresh;
            else s->first = fresh;
            if (old->next) old->next->prev = fresh;
            else s->last = fresh;
            delete old;
        } else {
            AppendLine(s, fresh);
        }
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    return TRUE;
}

// Lenient reading: leading white space and one sign are accepted, and the first other character
// ends the number. "12abc" gives 12, while "abc" or a missing key gives 0 with TRUE.
// Es_ParseNumber is the strict counterpart.
BOOL Es_GetIntValue(const SettingsText* document, LPCWSTR section, LPCWSTR key, int* value)
{
    if (value == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    WCHAR text[64];
    if (!Es_GetRawValue(document, section, key, u"0", text, 64)) return FALSE;
    const WCHAR* p = text;
    while (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n' || *p == u'\v' || *p == u'\f') ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
    // Accumulate as a magnitude and stop growing once beyond every 32-bit value: the result
    // saturates at INT_MAX or INT_MIN rather than wrapping.
    long long magnitude = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        if (magnitude <= 0x80000000LL) magnitude = magnitude * 10 + (*p - u'0');
    }
    // A magnitude of 2147483648 is valid only as INT_MIN, and negating it as an int would
    // overflow, so it is tested first. "99999999999" stops growing at 9999999999 and gives
    // INT_MAX.
    if (negative) *value = magnitude >= 0x80000000LL ? INT_MIN : static_cast<int>(-magnitude);
    else *value = magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
    return TRUE;
}

// Accepts only an optional sign and decimal digits that fit a field of 1 to 4 bytes; one signed
// byte takes -128 to 127, one unsigned byte 0 to 255. On false, *value is untouched and no last
// error is set.
bool Es_ParseNumber(std::u16string_view text, size_t bytes, bool isSigned, long long* value)
{
    text = Trim(text);
    const bool negative = !text.empty() && text.front() == u'-';
    if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) text.remove_prefix(1);
    // Ten digits are enough for 4294967295 and can't overflow the 64-bit sum. Leading zeros count
    // towards the ten.
    if (text.empty() || text.size() > 10 || bytes < 1 || bytes > 4) return false;
    long long magnitude = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        magnitude = magnitude * 10 + (c - u'0');
    }
    const long long number = negative ? -magnitude : magnitude;
    const int bits = static_cast<int>(bytes) * 8;
    const long long low = isSigned ? -(1LL << (bits - 1)) : 0;
    const long long high = isSigned ? (1LL << (bits - 1)) - 1 : (1LL << bits) - 1;
    if (number < low || number > high) return false;
    *value = number;
    return true;
}

// The DWORD is written as a signed number, so 0xFFFFFFFF becomes "-1".
BOOL Es_SetIntValue(SettingsText* document, LPCWSTR section, LPCWSTR key, DWORD value)
{
    // The signed decimal text, written from the end of a buffer that holds any 32-bit value.
    WCHAR text[16] = {};
    // text[15] stays zero as the terminator. The longest text, "-2147483648", needs 11 of the 15
    // places before it.
    WCHAR* at = text + 15;
    const bool negative = static_cast<int>(value) < 0;
    // Unsigned negation is defined even for 0x80000000, where negating an int would overflow.
    DWORD magnitude = negative ? 0u - value : value;
    do {
        *--at = static_cast<WCHAR>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (negative) *--at = u'-';
    return Es_SetRawValue(document, section, key, at);
}

// Takes off the quotes and resolves the escapes written by Es_SetTextValue. A missing or empty
// value returns TRUE and leaves the field alone, so callers can preset a default. Text beyond
// count - 1 characters is cut.
BOOL Es_GetTextValue(const SettingsText* document, LPCWSTR section, LPCWSTR key, LPWSTR field, DWORD count)
{
    if (field == nullptr || count == 0) return Fail(ERROR_INVALID_PARAMETER);
    // Large enough for the longest stored value, so the closing quote is never lost in this copy.
    WCHAR raw[kMaxKeyOrValue + 1];
    if (!Es_GetRawValue(document, section, key, nullptr, raw, kMaxKeyOrValue + 1)) return FALSE;
    View value(raw, Length(raw));
    if (value.empty()) return TRUE;
    if (value.front() == u'"') {
        value.remove_prefix(1);
        // A text that opens a quote ends with the quote that closes it, one no backslash escapes:
        // a line cut short or typed without it holds no text to take.
        size_t backslashes = 0;
        while (value.size() > backslashes + 1 && value[value.size() - 2 - backslashes] == u'\\') ++backslashes;
        // An odd number of backslashes before the last quote means it is escaped: a\" has one and
        // is refused, a\\" has two and closes the text.
        if (value.empty() || value.back() != u'"' || backslashes % 2 != 0) return Fail(ERROR_INVALID_DATA);
        value.remove_suffix(1);
    }
    // The field is cleared only after the checks, so a refused value leaves the earlier content.
    std::memset(field, 0, count * sizeof(WCHAR));
    DWORD n = 0;
    for (size_t i = 0; i < value.size() && n < count - 1; ++i) {
        char16_t c = value[i];
        if (c != u'\\') {
            field[n++] = c;
            continue;
        }
        // Reached by an unquoted value ending in a single backslash, which is dropped.
        if (++i >= value.size()) break;
        switch (value[i]) {
        case u'"':
        case u'\'':
        case u'\\': field[n++] = value[i]; break;
        case u'n': field[n++] = u'\n'; break;
        case u'r': field[n++] = u'\r'; break;
        default: break;  // an unknown escape is dropped with its character
        }
    }
    return TRUE;
}

// CR and LF are escaped because CR LF would split the line on the next load. An empty text becomes
// two quotes, which Es_SetRawValue accepts as a value. With quotes and escapes the text must stay
// within 1023 characters, or the stored value loses its closing quote and Es_GetTextValue refuses
// it.
BOOL Es_SetTextValue(SettingsText* document, LPCWSTR section, LPCWSTR key, LPCWSTR text)
{
    if (text == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    std::u16string quoted;
    try {
        quoted += u'"';
        for (const WCHAR* p = text; *p; ++p) {
            switch (*p) {
            case u'\n': quoted += u"\\n"; break;
            case u'\r': quoted += u"\\r"; break;
            case u'"': quoted += u"\\\""; break;
            case u'\'': quoted += u"\\'"; break;
            case u'\\': quoted += u"\\\\"; break;
            default: quoted += *p; break;
            }
        }
        quoted += u'"';
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    return Es_SetRawValue(document, section, key, quoted.c_str());
}

// Unlike Es_GetTextValue, a missing or empty value empties the field. size is in bytes of the ANSI
// code page and includes the terminator.
BOOL Es_GetAnsiTextValue(const SettingsText* document, LPCWSTR section, LPCWSTR key, LPSTR field, DWORD size)
{
    if (field == nullptr || size == 0) return Fail(ERROR_INVALID_PARAMETER);
    // Must start zeroed, because Es_GetTextValue doesn't write to it when the key is missing.
    WCHAR wide[kMaxKeyOrValue + 1] = {};
    if (!Es_GetTextValue(document, section, key, wide, kMaxKeyOrValue + 1)) return FALSE;
    // The whole field is cleared first, so that no byte of an earlier, longer text stays behind.
    std::memset(field, 0, size);
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, field, static_cast<int>(size), nullptr, nullptr) == 0) {
        // Keep the field a terminated text even when the value did not fit.
        DWORD error = GetLastError();
        field[size - 1] = 0;
        return Fail(error ? error : ERROR_INSUFFICIENT_BUFFER);
    }
    return TRUE;
}

// Converts from the ANSI code page and leaves quoting to Es_SetTextValue.
BOOL Es_SetAnsiTextValue(SettingsText* document, LPCWSTR section, LPCWSTR key, LPCSTR text)
{
    if (text == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    // The length -1 makes both calls include the terminator in n, so wide ends in a zero at which
    // Es_SetTextValue stops.
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return FALSE;
    std::u16string wide;
    try {
        wide.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n) == 0) return FALSE;
    return Es_SetTextValue(document, section, key, wide.c_str());
}
