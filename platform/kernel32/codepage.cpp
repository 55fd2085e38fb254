// Code-page conversions between 8-bit text and UTF-16: the ANSI code pages 1252 and 932, the OEM
// code page 437 that goes with 1252, the symbol code page 42 and UTF-8. A character a code page
// cannot hold becomes the default character; the only best-fit mappings are the six of code page
// 932 that its public mapping writes one way (see cp932_table.inc).
#include <atomic>
#include <climits>
#include <iterator>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kernel32/codepage.h"
#include "sandbox/sandbox.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

#include "kernel32/cp932_table.inc"

// Code page 1252, bytes 0x80-0x9F; the other bytes equal their Latin-1 code points. The five
// bytes the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls
// of the same value, as Windows maps them, so every byte survives a round trip.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Code page 437 (the OEM code page beside 1252), bytes 0x80-0xFF.
constexpr uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// What code page 932 gives for a pair it does not map (and for a lead byte without a valid
// trail byte): the katakana middle dot, the code page's own default character.
constexpr char16_t kCp932DefaultUnit = 0x30FB;

constexpr UINT kDefaultAnsiCodePage = 1252;
std::atomic<UINT> activeAnsiCodePage{kDefaultAnsiCodePage};

enum class CodePage { Cp1252, Cp437, Cp932, Symbol, Utf8 };

UINT OemCodePageFor(UINT ansiCodePage) { return ansiCodePage == 932 ? 932 : 437; }

bool Resolve(UINT codePage, CodePage& out)
{
    if (codePage == CP_ACP || codePage == CP_THREAD_ACP) codePage = activeAnsiCodePage.load();
    if (codePage == CP_OEMCP) codePage = OemCodePageFor(activeAnsiCodePage.load());
    switch (codePage) {
    case 1252: out = CodePage::Cp1252; return true;
    case 437: out = CodePage::Cp437; return true;
    case 932: out = CodePage::Cp932; return true;
    case CP_SYMBOL: out = CodePage::Symbol; return true;
    case CP_UTF8: out = CodePage::Utf8; return true;
    default: return false;
    }
}

bool IsCp932Trail(uint8_t byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }
size_t Cp932TrailIndex(uint8_t trail) { return trail < 0x7F ? trail - 0x40u : trail - 0x41u; }

// The UTF-16 unit of a Shift_JIS pair; 0 when the pair is unmapped.
char16_t Cp932PairToUnit(uint8_t lead, uint8_t trail)
{
    for (size_t page = 0; page < std::size(kCp932Leads); ++page) {
        if (kCp932Leads[page] == lead) return kCp932Pages[page][Cp932TrailIndex(trail)];
    }
    return 0;
}

// UTF-16 unit -> code page 932 code (one byte, or lead x 256 + trail); 0 marks "unmapped" for
// every unit but U+0000. Built once from the decoding tables and the encoder's choices.
const std::vector<uint16_t>& Cp932EncodeTable()
{
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> codes(0x10000, 0);
        for (unsigned byte = 0; byte < 256; ++byte) {
            if (kCp932SingleByte[byte] != 0xFFFF) codes[kCp932SingleByte[byte]] = static_cast<uint16_t>(byte);
        }
        for (size_t page = 0; page < std::size(kCp932Leads); ++page) {
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (!IsCp932Trail(static_cast<uint8_t>(trail))) continue;
                char16_t unit = kCp932Pages[page][Cp932TrailIndex(static_cast<uint8_t>(trail))];
                if (unit != 0 && codes[unit] == 0) codes[unit] = static_cast<uint16_t>(kCp932Leads[page] * 256 + trail);
            }
        }
        for (const Cp932EncodeChoice& choice : kCp932EncodeChoices) codes[choice.unit] = choice.code;
        return codes;
    }();
    return table;
}

// Decodes one character at `text[i]`, appends its UTF-16 units and advances `i`. Returns false
// when the bytes were invalid or unmapped (a replacement was appended).
bool DecodeOne(CodePage page, const uint8_t* text, size_t length, size_t& i, std::u16string& out)
{
    uint8_t byte = text[i++];
    switch (page) {
    case CodePage::Cp1252:
        out += (byte >= 0x80 && byte < 0xA0) ? kCp1252High[byte - 0x80] : char16_t(byte);
        return true;
    case CodePage::Cp437: out += byte >= 0x80 ? kCp437High[byte - 0x80] : char16_t(byte); return true;
    case CodePage::Symbol:
        // Control bytes stay controls (so a NUL still ends a text); the rest land in the
        // private-use block U+F020-U+F0FF where symbol fonts keep their glyphs.
        out += byte < 0x20 ? char16_t(byte) : char16_t(0xF000 + byte);
        return true;
    case CodePage::Cp932: {
        char16_t unit = kCp932SingleByte[byte];
        if (unit != 0xFFFF) {
            out += unit;
            return true;
        }
        if (i < length && IsCp932Trail(text[i])) {
            unit = Cp932PairToUnit(byte, text[i++]);
            out += unit != 0 ? unit : kCp932DefaultUnit;
            return unit != 0;
        }
        out += kCp932DefaultUnit;
        return false;
    }
    case CodePage::Utf8: break;
    }
    // UTF-8: a malformed sequence gives one U+FFFD for its longest valid prefix.
    if (byte < 0x80) {
        out += char16_t(byte);
        return true;
    }
    int more = byte >= 0xF0 && byte <= 0xF4   ? 3
               : byte >= 0xE0 && byte <= 0xEF ? 2
               : byte >= 0xC2 && byte <= 0xDF ? 1
                                              : -1;
    if (more < 0) {
        out += u'\uFFFD';
        return false;
    }
    uint32_t code = byte & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        uint8_t low = 0x80, high = 0xBF;
        if (k == 0 && byte == 0xE0) low = 0xA0;   // overlong
        if (k == 0 && byte == 0xED) high = 0x9F;  // surrogates
        if (k == 0 && byte == 0xF0) low = 0x90;   // overlong
        if (k == 0 && byte == 0xF4) high = 0x8F;  // above U+10FFFF
        if (i >= length || text[i] < low || text[i] > high) {
            out += u'\uFFFD';
            return false;
        }
        code = (code << 6) | (text[i++] & 0x3F);
    }
    if (code >= 0x10000) {
        out += char16_t(0xD800 + ((code - 0x10000) >> 10));
        out += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
        out += char16_t(code);
    }
    return true;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf8(uint32_t code, std::string& out)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Encodes the character at `text[i]` into the code page, advancing `i`. Returns false when the
// code page cannot hold it (nothing appended; a surrogate pair counts as one character).
bool EncodeOne(CodePage page, const char16_t* text, size_t length, size_t& i, std::string& out, bool bestFit)
{
    char16_t unit = text[i++];
    bool pair = IsHighSurrogate(unit) && i < length && IsLowSurrogate(text[i]);
    if (page == CodePage::Utf8) {
        if (pair) {
            AppendUtf8(0x10000 + ((unit - 0xD800u) << 10) + (text[i++] - 0xDC00u), out);
            return true;
        }
        bool lone = IsHighSurrogate(unit) || IsLowSurrogate(unit);
        AppendUtf8(lone ? 0xFFFD : unit, out);
        return !lone;
    }
    if (pair) {
        ++i;
        return false;
    }
    switch (page) {
    case CodePage::Cp1252:
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
            out += char(unit);
            return true;
        }
        for (size_t k = 0; k < std::size(kCp1252High); ++k) {
            if (kCp1252High[k] == unit) {
                out += char(0x80 + k);
                return true;
            }
        }
        return false;
    case CodePage::Cp437:
        if (unit < 0x80) {
            out += char(unit);
            return true;
        }
        for (size_t k = 0; k < std::size(kCp437High); ++k) {
            if (kCp437High[k] == unit) {
                out += char(0x80 + k);
                return true;
            }
        }
        return false;
    case CodePage::Symbol:
        // Both the private-use form and the plain byte value are taken back.
        if (unit <= 0xFF || (unit >= 0xF000 && unit <= 0xF0FF)) {
            out += char(unit & 0xFF);
            return true;
        }
        return false;
    case CodePage::Cp932: {
        uint16_t code = Cp932EncodeTable()[unit];
        for (const Cp932EncodeChoice& fit : kCp932BestFit) {
            if (code == 0 && bestFit && fit.unit == unit) code = fit.code;
        }
        if (code == 0 && unit != 0) return false;
        if (code > 0xFF) out += char(code >> 8);
        out += char(code & 0xFF);
        return true;
    }
    case CodePage::Utf8: break;
    }
    return false;
}

int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

}  // namespace

namespace platform {

bool SetAnsiCodePage(UINT codePage)
{
    static const bool resetRegistered = [] {
        OnSandboxReset([] { activeAnsiCodePage = kDefaultAnsiCodePage; });
        return true;
    }();
    (void)resetRegistered;
    if (codePage != 1252 && codePage != 932) return false;
    activeAnsiCodePage = codePage;
    return true;
}

std::u16string FromAnsiCodePage(std::string_view text)
{
    CodePage page = CodePage::Cp1252;
    Resolve(CP_ACP, page);
    std::u16string out;
    auto bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();) DecodeOne(page, bytes, text.size(), i, out);
    return out;
}

std::string ToAnsiCodePage(std::u16string_view text)
{
    CodePage page = CodePage::Cp1252;
    Resolve(CP_ACP, page);
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (!EncodeOne(page, text.data(), text.size(), i, out, false)) out += '?';
    }
    return out;
}

}  // namespace platform

UINT GetACP() { return activeAnsiCodePage.load(); }
UINT GetOEMCP() { return OemCodePageFor(activeAnsiCodePage.load()); }

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar)
{
    CodePage page;
    if (!Resolve(codePage, page)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return page == CodePage::Cp932 && kCp932SingleByte[testChar] == 0xFFFF;
}

BOOL IsDBCSLeadByte(BYTE testChar) { return IsDBCSLeadByteEx(CP_ACP, testChar); }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wideChar,
                        int wideCharLength)
{
    CodePage page;
    if (!Resolve(codePage, page)) return Fail(ERROR_INVALID_PARAMETER);
    if (!multiByte || multiByteLength == 0 || multiByteLength < -1 || wideCharLength < 0 ||
        (wideCharLength > 0 && !wideChar) ||
        (wideChar && static_cast<const void*>(wideChar) == static_cast<const void*>(multiByte))) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // UTF-8 takes only MB_ERR_INVALID_CHARS and the symbol code page no flag at all. Composite
    // (decomposed) output is not offered; glyph characters for controls are not distinguished.
    DWORD allowed = page == CodePage::Utf8     ? MB_ERR_INVALID_CHARS
                    : page == CodePage::Symbol ? 0
                                               : MB_PRECOMPOSED | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
    if ((flags & ~allowed) != 0) return Fail(ERROR_INVALID_FLAGS);

    size_t length = multiByteLength == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(multiByteLength);
    auto bytes = reinterpret_cast<const uint8_t*>(multiByte);
    std::u16string out;
    for (size_t i = 0; i < length;) {
        if (!DecodeOne(page, bytes, length, i, out) && (flags & MB_ERR_INVALID_CHARS)) {
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        }
    }
    if (out.size() > static_cast<size_t>(INT_MAX)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (wideCharLength == 0) return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(wideCharLength)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(wideChar, out.data(), out.size() * sizeof(char16_t));
    return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int wideCharLength, LPSTR multiByte,
                        int multiByteLength, LPCSTR defaultChar, BOOL* usedDefaultChar)
{
    CodePage page;
    if (!Resolve(codePage, page)) return Fail(ERROR_INVALID_PARAMETER);
    if (!wideChar || wideCharLength == 0 || wideCharLength < -1 || multiByteLength < 0 ||
        (multiByteLength > 0 && !multiByte) ||
        (multiByte && static_cast<const void*>(wideChar) == static_cast<const void*>(multiByte))) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (page == CodePage::Utf8) {
        if ((flags & ~WC_ERR_INVALID_CHARS) != 0) return Fail(ERROR_INVALID_FLAGS);
        if (defaultChar || usedDefaultChar) return Fail(ERROR_INVALID_PARAMETER);
    } else {
        // Composition checks are accepted without effect: the texts handed in are precomposed.
        DWORD allowed = page == CodePage::Symbol
                            ? 0
                            : WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;
        if ((flags & ~allowed) != 0) return Fail(ERROR_INVALID_FLAGS);
    }

    // The default character: the caller's (a double-byte one in code page 932), else '?'.
    std::string substitute = "?";
    if (defaultChar && defaultChar[0] != '\0') {
        substitute.assign(1, defaultChar[0]);
        if (page == CodePage::Cp932 && kCp932SingleByte[static_cast<uint8_t>(defaultChar[0])] == 0xFFFF &&
            defaultChar[1] != '\0') {
            substitute += defaultChar[1];
        }
    }
    size_t length =
        wideCharLength == -1 ? std::char_traits<char16_t>::length(wideChar) + 1 : static_cast<size_t>(wideCharLength);
    std::string out;
    bool usedDefault = false;
    for (size_t i = 0; i < length;) {
        if (EncodeOne(page, wideChar, length, i, out, !(flags & WC_NO_BEST_FIT_CHARS))) continue;
        if (page == CodePage::Utf8) {
            if (flags & WC_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
            continue;  // U+FFFD was written
        }
        out += substitute;
        usedDefault = true;
    }
    if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
    if (out.size() > static_cast<size_t>(INT_MAX)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (multiByteLength == 0) return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(multiByteLength)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(multiByte, out.data(), out.size());
    return static_cast<int>(out.size());
}
