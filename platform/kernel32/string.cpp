// UTF-16 string functions of the kernel stand-in and the wstr helpers they are built on.
#include <strings.h>

#include <cstring>

#include "win/kernel32.h"
#include "win/wstr.h"

namespace wstr {

// Counts units up to the NUL, so a surrogate pair counts as two. Null gives 0, the same as an
// empty string.
size_t Length(const WCHAR* text)
{
    if (!text) return 0;
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// The bound is tested before the unit is read, so text without a NUL is read for at most
// `capacity` units. The result then equals `capacity`.
size_t LengthBounded(const WCHAR* text, size_t capacity)
{
    if (!text) return 0;
    size_t n = 0;
    while (n < capacity && text[n]) ++n;
    return n;
}

// Cuts the source to fit and ends it with a NUL: with capacity 4, "abcdef" is stored as "abc" and
// 3 is returned. Capacity 0 has to leave early, because `capacity - 1` would wrap to a huge size
// and even the NUL would have no room.
size_t Copy(WCHAR* destination, size_t capacity, std::u16string_view source)
{
    if (!destination || capacity == 0) return 0;
    size_t n = source.size() < capacity - 1 ? source.size() : capacity - 1;
    // memmove lets the source overlap the destination. An empty view may hold a null pointer, so
    // it is not passed on.
    if (n) std::memmove(destination, source.data(), n * sizeof(WCHAR));
    destination[n] = 0;
    return n;
}

size_t CopyAscii(char* destination, size_t capacity, std::string_view source)
{
    if (!destination || capacity == 0) return 0;
    size_t n = source.size() < capacity - 1 ? source.size() : capacity - 1;
    if (n) std::memmove(destination, source.data(), n);
    destination[n] = 0;
    return n;
}

// Folds A-Z only; other letters keep their case, so U+00C9 and U+00E9 stay different.
static char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Orders by folded unit, then the shorter text first. Folding goes to lower case, which places "_"
// (0x5F) before the letters: "a_" sorts before "AB", as 0x5F is less than 0x62.
int CompareI(std::u16string_view a, std::u16string_view b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        char16_t x = FoldAscii(a[i]), y = FoldAscii(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualI(std::u16string_view a, std::u16string_view b) { return a.size() == b.size() && CompareI(a, b) == 0; }

bool EqualAsciiI(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::u16string UpperAscii(std::u16string_view text)
{
    std::u16string upper(text);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return upper;
}

// Malformed input never fails; it becomes U+FFFD. Each byte yields at most one unit (four bytes
// give two), so the reserved size is enough.
std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        size_t extra;
        // The lead byte's high bits tell how many continuation bytes follow, and its low bits
        // start the code point. A stray continuation byte matches no case and is replaced alone.
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t k = 1; k <= extra; ++k) {
            if (i + k >= text.size()) {
                ok = false;
                break;
            }
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so the byte that broke the sequence is read again as a
            // possible lead: C3 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        i += extra + 1;
        // Smallest code point for each count of continuation bytes. Anything lower is an overlong
        // form: C0 80 decodes to 0, below 0x80, and the whole sequence becomes one U+FFFD.
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits (0x3D) give D83D and lower ten bits (0x200)
            // give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// The reverse of FromUtf8. The reserve is only a starting size, since one unit can take three
// bytes.
std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A high surrogate counts only with a low one right after it; D83D DE00 joins to U+1F600.
        // An unpaired half becomes U+FFFD below, so the output stays valid UTF-8.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Widens byte by byte without decoding. The unsigned cast keeps 0xE9 as U+00E9 where a signed char
// would extend to 0xFFE9.
std::u16string FromAscii(std::string_view text)
{
    std::u16string out(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<unsigned char>(text[i]);
    return out;
}

}  // namespace wstr

int lstrlenW(LPCWSTR text) { return static_cast<int>(wstr::Length(text)); }
int lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

// Null source stores an empty string. With no destination or no room, nothing is written and the
// destination is returned as it came.
LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int maxChars)
{
    if (!destination || maxChars <= 0) return destination;
    // Reads at most `maxChars - 1` units, leaving one for the NUL, so a longer source need not be
    // terminated within that range.
    size_t n = wstr::LengthBounded(source, static_cast<size_t>(maxChars - 1));
    wstr::Copy(destination, static_cast<size_t>(maxChars), std::u16string_view(source ? source : u"", n));
    return destination;
}

LPSTR lstrcpynA(LPSTR destination, LPCSTR source, int maxChars)
{
    if (!destination || maxChars <= 0) return destination;
    size_t n = source ? strnlen(source, static_cast<size_t>(maxChars - 1)) : 0;
    wstr::CopyAscii(destination, static_cast<size_t>(maxChars), std::string_view(source ? source : "", n));
    return destination;
}

// Compares unit values with case kept, and reduces the result to -1, 0 or 1.
int lstrcmpW(LPCWSTR a, LPCWSTR b)
{
    return wstr::View(a).compare(wstr::View(b)) < 0 ? -1 : (wstr::View(a) == wstr::View(b) ? 0 : 1);
}
int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return wstr::CompareI(wstr::View(a), wstr::View(b)); }
// Null compares as an empty string. Only the sign of the result has meaning, as with strcmp.
int lstrcmpA(LPCSTR a, LPCSTR b) { return std::strcmp(a ? a : "", b ? b : ""); }
int lstrcmpiA(LPCSTR a, LPCSTR b) { return strcasecmp(a ? a : "", b ? b : ""); }
