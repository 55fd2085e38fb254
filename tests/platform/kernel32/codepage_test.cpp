// Code pages: round trips over the generated 932 table and the single-byte pages, bytes compared
// with those Python's codecs produce, and the Windows contract of the conversion calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

#include "kernel32/cp932_table.inc"

// Reads two digits for each byte, so "93fa" gives 0x93 and 0xFA. The i + 1 bound drops an unpaired
// last digit instead of reading past the end.
std::string FromHex(std::string_view hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

std::string ToHex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Going through unsigned char matters: as a signed char, 0x93 would be negative and b >> 4
    // would index before the start of digits.
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// Asks for the size first, then converts into a buffer of exactly that size and expects both calls
// to agree. The length is passed explicitly, so embedded NULs are converted and no terminator is
// counted. A refused or empty input gives an empty string.
std::u16string Decode(UINT codePage, std::string_view bytes, DWORD flags = 0)
{
    int needed = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(needed), u'\0');
    if (needed > 0) {
        EXPECT_EQ(
            MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), needed),
            needed);
    }
    return out;
}

// Works in two calls like Decode. Both get usedDefault, so the caller sees the value left by the
// last one. The two optional pointers default to null because UTF-8 refuses either of them.
std::string Encode(UINT codePage, std::u16string_view text, DWORD flags = 0, BOOL* usedDefault = nullptr,
                   const char* defaultChar = nullptr)
{
    int needed = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     defaultChar, usedDefault);
    std::string out(static_cast<size_t>(needed), '\0');
    if (needed > 0) {
        EXPECT_EQ(WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), needed,
                                      defaultChar, usedDefault),
                  needed);
    }
    return out;
}

// Maps an index from 0 to 187 to a trail byte, skipping 0x7F, which is not one. Index 62 gives
// 0x7E, 63 gives 0x80 and 187 gives 0xFC.
unsigned TrailByte(size_t index) { return index < 63 ? 0x40 + index : 0x41 + index; }

class CodePageTest : public testing_support::SandboxTest {};

TEST_F(CodePageTest, Cp932PairsOfTheTableRoundTrip)
{
    size_t pairs = 0;
    for (size_t page = 0; page < std::size(kCp932Leads); ++page) {
        for (size_t index = 0; index < 188; ++index) {
            char16_t unit = kCp932Pages[page][index];
            // Zero marks a pair with no character assigned.
            if (unit == 0) continue;
            ++pairs;
            std::string pair{static_cast<char>(kCp932Leads[page]), static_cast<char>(TrailByte(index))};
            ASSERT_EQ(Decode(932, pair, MB_ERR_INVALID_CHARS), std::u16string(1, unit)) << ToHex(pair);
            // The encoder's choice may be another pair for the same character; it must decode back.
            BOOL usedDefault = TRUE;
            // usedDefault starts as TRUE, so the encoder has to clear it; a call that never wrote
            // the flag would fail the next check.
            std::string encoded = Encode(932, std::u16string(1, unit), 0, &usedDefault);
            ASSERT_FALSE(usedDefault) << ToHex(pair);
            ASSERT_EQ(Decode(932, encoded), std::u16string(1, unit)) << ToHex(pair) << " -> " << ToHex(encoded);
        }
    }
    // The exact count guards the loop itself, which would pass without checking anything if the
    // table were empty.
    EXPECT_EQ(pairs, 9604u);
}

TEST_F(CodePageTest, Cp932EncodesEveryCharacterToBytesThatDecodeBack)
{
    // The counter is 32 bits wide because a char16_t would wrap to 0 before reaching 0x10000.
    // Surrogates are skipped, as one alone is not a character.
    for (uint32_t unit = 1; unit < 0x10000; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF) continue;
        BOOL usedDefault = FALSE;
        std::u16string text(1, static_cast<char16_t>(unit));
        // Best-fit mapping would write bytes that decode to a similar but different character, as
        // with U+00AC, and the round trip would fail.
        std::string encoded = Encode(932, text, WC_NO_BEST_FIT_CHARS, &usedDefault);
        // The flag, not the text, tells a replacement from a real question mark: U+003F also
        // encodes to "?", but without the flag, and still has to decode back.
        if (usedDefault) {
            ASSERT_EQ(encoded, "?");
            continue;
        }
        ASSERT_EQ(Decode(932, encoded), text) << std::hex << unit;
    }
}

TEST_F(CodePageTest, SingleBytePagesRoundTripEveryByte)
{
    for (UINT codePage : {1252u, 437u, 42u}) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            std::string one(1, static_cast<char>(byte));
            BOOL usedDefault = TRUE;
            // Even bytes without a printable character must decode to some unit that encodes back
            // to the same byte.
            EXPECT_EQ(Encode(codePage, Decode(codePage, one), 0, &usedDefault), one) << codePage << " byte " << byte;
            EXPECT_FALSE(usedDefault);
        }
    }
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::string one(1, static_cast<char>(byte));
        // Entries of 0xFFFF are bytes that stand for no character by themselves, so there is
        // nothing to compare.
        if (kCp932SingleByte[byte] == 0xFFFF) continue;
        EXPECT_EQ(Decode(932, one), std::u16string(1, kCp932SingleByte[byte]));
        EXPECT_EQ(Encode(932, std::u16string(1, kCp932SingleByte[byte])), one);
    }
}

// Expected bytes produced with Python's codecs (str.encode), except where noted.
TEST_F(CodePageTest, MatchesPythonCodecs)
{
    struct Case {
        UINT codePage;
        std::u16string text;
        const char* hex;
    };
    // Each row is checked in both directions, so it can only hold characters whose encoding is the
    // very pair listed. The private-use row tests both ends of a range: U+E000 to U+E757 is 1880
    // units, which is ten lead bytes, F0 to F9, with 188 trail bytes each.
    const Case cases[] = {
        {932, u"日本語テキスト", "93fa967b8cea8365834c83588367"},
        {932, u"ＭＳ ゴシック", "826c827220835383568362834e"},
        {932, u"ＭＳ Ｐ明朝", "826c827220826f96be92a9"},
        {932, u"ｱｲｳﾞ", "b1b2b3de"},
        {932, u"①Ⅰ№", "874087548782"},
        {932, u"∵≒", "81e681e0"},
        {932, u"\u0080\uF8F0\uF8F1\uF8F3", "80a0fdff"},
        {932, u"\uE000\uE757", "f040f9fc"},
        {1252, u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ éÿ", "8082838485868788898a8b8c8e9192939495969798999a9b9c9e9f20e9ff"},
        {CP_UTF8, u"Grüße, 東京 😀", "4772c3bcc39f652c20e69db1e4baac20f09f9880"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToHex(Encode(c.codePage, c.text)), c.hex) << c.codePage;
        EXPECT_EQ(Decode(c.codePage, FromHex(c.hex)), c.text) << c.hex;
    }
}

// The rows 0xED/0xEE repeat IBM extension characters. Both forms decode; the encoder writes the
// IBM extension code 0xFA40-0xFC4B, as Windows does (Python's codec would write the 0xED/0xEE form).
TEST_F(CodePageTest, Cp932WritesIbmExtensionCodesForDuplicatedCharacters)
{
    // Two pairs give the same character but only one is ever written back, so these bytes cannot
    // round-trip. That is why the table test above compares characters and not bytes.
    EXPECT_EQ(Decode(932, FromHex("eee0")), u"髙");
    EXPECT_EQ(Decode(932, FromHex("fbfc")), u"髙");
    EXPECT_EQ(ToHex(Encode(932, u"髙﨑ⅰⅹ")), "fbfcfab1fa40fa49");
    EXPECT_EQ(Decode(932, FromHex("8790")), u"≒");  // NEC row 13 copy; the JIS code 81e0 is written
}

TEST_F(CodePageTest, Cp932BestFitCharactersAreRefusedOnRequest)
{
    BOOL usedDefault = TRUE;
    // A best-fit result does not count as use of the default character, so the flag must be
    // cleared here, while the same character is replaced and reported once best fit is turned off.
    EXPECT_EQ(ToHex(Encode(932, u"\u00AC\u00A3", 0, &usedDefault)), "81ca8192");  // as Python writes them
    EXPECT_FALSE(usedDefault);
    EXPECT_EQ(Encode(932, u"\u00AC", WC_NO_BEST_FIT_CHARS, &usedDefault), "?");
    EXPECT_TRUE(usedDefault);
}

TEST_F(CodePageTest, Cp932BadSequencesGiveTheDefaultCharacter)
{
    struct Case {
        const char* hex;
        std::u16string expected;
    };
    // What is consumed depends on the second byte. In 8540 it is a valid trail byte, so the pair
    // gives one replacement; in 810a it is below 0x40, so only 81 is replaced and 0A is decoded by
    // itself.
    const Case cases[] = {
        {"8540", u"\u30FB"},  // lead byte of an empty row
        {"41"
         "81",
         u"A\u30FB"},           // lead byte at the end
        {"810a", u"\u30FB\n"},  // a line end is no trail byte and survives
    };
    for (const Case& c : cases) {
        std::string bytes = FromHex(c.hex);
        EXPECT_EQ(Decode(932, bytes), c.expected) << c.hex;
        // Cleared first, so the error read below can only come from this call. The call merely
        // asks for the size, which shows that the input is validated even when nothing is written.
        SetLastError(0);
        EXPECT_EQ(
            MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0),
            0);
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION) << c.hex;
    }
}

TEST_F(CodePageTest, Utf8MalformedInputAndLoneSurrogates)
{
    // C3 needs a continuation byte and 28 is not one, so C3 alone is replaced and 28 is still
    // decoded as "(".
    EXPECT_EQ(Decode(CP_UTF8, FromHex("c328")), u"\uFFFD(");
    EXPECT_EQ(Decode(CP_UTF8, FromHex("c0af")), u"\uFFFD\uFFFD");          // overlong
    // After ED only 80 to 9F may follow, so A0 breaks the sequence at once and each of the three
    // bytes is replaced separately. In the same way F4 allows 80 to 8F, so 90 makes four
    // replacements below.
    EXPECT_EQ(Decode(CP_UTF8, FromHex("eda080")), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
    EXPECT_EQ(Decode(CP_UTF8, FromHex("f4908080")).size(), 4u);            // above U+10FFFF
    // The literal is split because a hex escape takes every hex digit after it, and the "b" would
    // become part of \xD800. The lone surrogate is written as U+FFFD, which is efbfbd.
    EXPECT_EQ(ToHex(Encode(CP_UTF8, u"a\xD800"
                                    "b")),
              "61efbfbd62");
    char16_t lone[] = {0xDC00};
    char out[8];
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 1, out, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST_F(CodePageTest, SymbolPageTakesBothPrivateUseAndPlainValues)
{
    // A byte from 0x20 up is placed at 0xF000 plus its value, so 0x41 becomes U+F041; the control
    // bytes below that keep their value.
    EXPECT_EQ(Decode(CP_SYMBOL, "A\xB7"), u"\uF041\uF0B7");
    // The lengths are given because both strings begin with a NUL, which would otherwise end them
    // at once.
    EXPECT_EQ(Decode(CP_SYMBOL, std::string("\0\x1F", 2)), std::u16string(u"\0\x1F", 2));
    EXPECT_EQ(Encode(CP_SYMBOL, u"\uF041A\u00B7"), "AA\xB7");
    BOOL usedDefault = FALSE;
    EXPECT_EQ(Encode(CP_SYMBOL, u"\u0100", 0, &usedDefault), "?");
    EXPECT_TRUE(usedDefault);
}

TEST_F(CodePageTest, TerminatedInputCountsTheNul)
{
    WCHAR wide[8];
    // A length of -1 means that the input is NUL-terminated, and the terminator is converted and
    // counted: three characters and the NUL make 4. The call for code page 932 below counts two
    // pairs and the NUL, 5 bytes.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "ab\x80", -1, wide, 8), 4);
    EXPECT_EQ(std::u16string(wide), u"ab€");
    char narrow[8];
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"日本", -1, narrow, 8, nullptr, nullptr), 5);
    EXPECT_EQ(ToHex(narrow), "93fa967b");
}

TEST_F(CodePageTest, ShortBufferFailsWithoutOverrun)
{
    WCHAR wide[3] = {u'x', u'x', u'x'};
    SetLastError(0);
    // Three units are needed and two are offered. The third element lies beyond the stated size
    // and has to keep its marker; what the first two hold after the failure is not checked.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, wide, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wide[2], u'x');
    char narrow[4] = "zzz";
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"日本", 2, narrow, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The literal's own terminator is the marker here. The text needs 4 bytes, and a fourth one
    // written past the stated size of 3 would be 7B, not zero.
    EXPECT_EQ(narrow[3], '\0');
}

TEST_F(CodePageTest, BadArgumentsGiveWindowsErrors)
{
    WCHAR wide[8];
    char narrow[8];
    BOOL used = FALSE;
    struct Case {
        const char* what;
        std::function<int()> call;
        DWORD error;
    };
    // Each row spoils one argument and keeps the others valid, so the error can be put down to
    // that argument. The lambdas capture the buffers by reference and run only in the loop below,
    // while those are still in scope.
    const Case cases[] = {
        {"unknown code page", [&] { return MultiByteToWideChar(1251, 0, "a", 1, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"null input", [&] { return MultiByteToWideChar(1252, 0, nullptr, 1, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"zero length", [&] { return MultiByteToWideChar(1252, 0, "a", 0, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"null output with size", [&] { return MultiByteToWideChar(1252, 0, "a", 1, nullptr, 8); },
         ERROR_INVALID_PARAMETER},
        {"utf-8 flags", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 8); },
         ERROR_INVALID_FLAGS},
        {"symbol flags", [&] { return MultiByteToWideChar(CP_SYMBOL, MB_PRECOMPOSED, "a", 1, wide, 8); },
         ERROR_INVALID_FLAGS},
        {"composite", [&] { return MultiByteToWideChar(1252, MB_COMPOSITE, "a", 1, wide, 8); }, ERROR_INVALID_FLAGS},
        {"wide null input", [&] { return WideCharToMultiByte(1252, 0, nullptr, 1, narrow, 8, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"utf-8 default char", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 8, "?", nullptr); },
         ERROR_INVALID_PARAMETER},
        {"utf-8 used flag", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 8, nullptr, &used); },
         ERROR_INVALID_PARAMETER},
        {"invalid-chars flag outside utf-8",
         [&] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, narrow, 8, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

TEST_F(CodePageTest, CallerDefaultCharacterIsUsedAndReported)
{
    BOOL usedDefault = FALSE;
    EXPECT_EQ(Encode(1252, u"a\u4E00b", 0, &usedDefault, "*"), "a*b");
    EXPECT_TRUE(usedDefault);
    // The default may itself be a double-byte character: both bytes replace the one unit that
    // cannot be encoded.
    EXPECT_EQ(ToHex(Encode(932, u"\u0100", 0, &usedDefault, "\x81\x45")), "8145");  // a double-byte default
    EXPECT_EQ(Encode(1252, u"\U0001F600", 0, &usedDefault), "?");                   // one default for a surrogate pair
}

TEST_F(CodePageTest, ActiveCodePageIsASettingResetWithTheSandbox)
{
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    // 0x82 is é in code page 437 but a low quotation mark in 1252, so this shows that CP_OEMCP
    // does not fall back to the ANSI page.
    EXPECT_EQ(Decode(CP_OEMCP, "\x82"), u"é");
    EXPECT_FALSE(IsDBCSLeadByte(0x81));

    // One call switches both the ANSI and the OEM page, and CP_ACP follows the setting from then
    // on.
    ASSERT_TRUE(platform::SetAnsiCodePage(932));
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(GetOEMCP(), 932u);
    EXPECT_TRUE(IsDBCSLeadByte(0x81));
    EXPECT_EQ(ToHex(Encode(CP_ACP, u"日本")), "93fa967b");
    // A page that is not supported is refused and leaves the current setting in place.
    EXPECT_FALSE(platform::SetAnsiCodePage(1251));
    EXPECT_EQ(GetACP(), 932u);

    // Setting the root again, even to the same directory, restores the default page, so 932 does
    // not stay active after this test.
    platform::SetSandboxRoot(sandbox_);
    EXPECT_EQ(GetACP(), 1252u);
}

TEST_F(CodePageTest, LeadBytesOfCodePage932)
{
    for (unsigned byte = 0; byte < 256; ++byte) {
        // Lead bytes form two ranges. The gap from A0 to DF holds single-byte characters, such as
        // B1 for a half-width katakana letter.
        bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        EXPECT_EQ(IsDBCSLeadByteEx(932, static_cast<BYTE>(byte)) != FALSE, lead) << byte;
        EXPECT_FALSE(IsDBCSLeadByteEx(1252, static_cast<BYTE>(byte)));
    }
    SetLastError(0);
    // FALSE alone is ambiguous, since it is also the valid answer for every byte of 1252; the last
    // error is what marks the page as unknown.
    EXPECT_FALSE(IsDBCSLeadByteEx(1251, 0x81));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
