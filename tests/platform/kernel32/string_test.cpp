// UTF-16 helpers: bounded copies, case-insensitive comparison, UTF-8 conversion.
#include <gtest/gtest.h>

#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

// Checks the string helpers on fixed literals, without shared state. Copies are cut to leave room
// for the NUL, and comparisons fold ASCII letters alone. Malformed text turns into U+FFFD instead
// of stopping the conversion.
TEST(StringTest, BoundedCopiesCutAndAlwaysTerminate)
{
    WCHAR field[5];
    EXPECT_EQ(wstr::Copy(field, 5, u"abcdefgh"), 4u);
    EXPECT_EQ(wstr::View(field), u"abcd");
    lstrcpynW(field, u"xy", 5);
    EXPECT_EQ(wstr::View(field), u"xy");
    char ascii[3];
    wstr::CopyAscii(ascii, sizeof ascii, "PCLXL");
    EXPECT_STREQ(ascii, "PC");
}

TEST(StringTest, ComparisonIgnoresAsciiCaseOnly)
{
    EXPECT_EQ(lstrcmpiW(u"QELMAR_X.DLL", u"qelmar_x.dll"), 0);
    EXPECT_LT(lstrcmpiW(u"abc", u"ABD"), 0);
    EXPECT_FALSE(wstr::EqualI(u"\u00e9", u"\u00c9"));
    EXPECT_TRUE(wstr::EqualAsciiI("InTrayAuto", "INTRAYAUTO"));
}

TEST(StringTest, Utf8RoundTripsIncludingSurrogatesAndRejectsBadSequences)
{
    std::u16string text = u"Gr\u00fc\u00dfe \u6587\u5b57 \U0001F5A8";
    EXPECT_EQ(wstr::FromUtf8(wstr::ToUtf8(text)), text);
    EXPECT_EQ(wstr::FromUtf8("\xC0\xAF"), std::u16string(u"\uFFFD")) << "overlong form";
    // Each byte of the cut sequence gets its own replacement, E6 one and 96 another, whereas the
    // overlong pair above gives a single one.
    EXPECT_EQ(wstr::FromUtf8("a\xE6\x96"), std::u16string(u"a\uFFFD\uFFFD")) << "cut sequence";
    // EF BF BD is U+FFFD in UTF-8.
    EXPECT_EQ(wstr::ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD") << "lone surrogate";
}

}  // namespace
