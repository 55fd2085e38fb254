// Locale ids and fields for the table of locales, with the Windows buffer contract.
#include <gtest/gtest.h>

#include <string>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

// Reads locale fields and compares them with the texts expected for five locale ids, then checks
// that the user, system and UI defaults follow the platform settings. The fixture adds nothing to
// the sandbox base. Field serves the tests that expect an answer; those about buffer sizes, flags
// and errors call the function directly, since they need its return value.
class LocaleTest : public testing_support::SandboxTest {};

// Returns a copy of the text up to its NUL. The 64 is a count of characters, not bytes, and a
// failed query is recorded without stopping the test.
std::u16string Field(LCID locale, LCTYPE type)
{
    WCHAR buffer[64] = {};
    int length = GetLocaleInfoW(locale, type, buffer, 64);
    EXPECT_GT(length, 0) << std::hex << locale << " " << type;
    return buffer;
}

TEST_F(LocaleTest, FieldsOfTheKnownLocales)
{
    struct Case {
        LCID locale;
        std::u16string country, codePage, language, region, measure, english;
    };
    // The two English locales share language and code page, so country, region and measure must
    // tell them apart. The measure is "1" for US units and "0" for metric.
    const Case cases[] = {
        {0x0409, u"1", u"1252", u"en", u"US", u"1", u"English"},
        {0x0809, u"44", u"1252", u"en", u"GB", u"0", u"English"},
        {0x0411, u"81", u"932", u"ja", u"JP", u"0", u"Japanese"},
        {0x0407, u"49", u"1252", u"de", u"DE", u"0", u"German"},
        {0x040C, u"33", u"1252", u"fr", u"FR", u"0", u"French"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Field(c.locale, LOCALE_ICOUNTRY), c.country);
        EXPECT_EQ(Field(c.locale, LOCALE_IDEFAULTCOUNTRY), c.country);
        EXPECT_EQ(Field(c.locale, LOCALE_IDEFAULTANSICODEPAGE), c.codePage);
        EXPECT_EQ(Field(c.locale, LOCALE_SISO639LANGNAME), c.language);
        EXPECT_EQ(Field(c.locale, LOCALE_SISO3166CTRYNAME), c.region);
        EXPECT_EQ(Field(c.locale, LOCALE_IMEASURE), c.measure);
        EXPECT_EQ(Field(c.locale, LOCALE_SENGLANGUAGE), c.english);
    }
}

TEST_F(LocaleTest, DefaultsFollowTheSettings)
{
    EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
    EXPECT_EQ(Field(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME), u"US");
    // Three different ids, so that a getter reading the wrong setting gives a visibly wrong
    // answer.
    platform::SetUserLocale(0x0411);
    platform::SetSystemLocale(0x0407);
    platform::SetUILanguage(0x040C);
    EXPECT_EQ(GetUserDefaultLCID(), 0x0411u);
    // The thread's locale follows the user locale, as no other was set for the thread.
    EXPECT_EQ(GetThreadLocale(), 0x0411u);
    EXPECT_EQ(GetUserDefaultLangID(), 0x0411);
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0407u);
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0407);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x040C);
    // One UI language setting answers both the user and the system query.
    EXPECT_EQ(GetSystemDefaultUILanguage(), 0x040C);
    EXPECT_EQ(Field(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), u"81");
    EXPECT_EQ(Field(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY), u"49");

    // Setting the sandbox root again, even to the same folder, puts all three settings back to
    // 0x0409.
    platform::SetSandboxRoot(sandbox_);
    EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0409u);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0409);
}

TEST_F(LocaleTest, BufferContract)
{
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SENGLANGUAGE, nullptr, 0), 8);  // "English" and its NUL
    // Room for the seven letters of "English" but not for the NUL, so the call must fail instead
    // of returning text without an end.
    WCHAR small[7] = {u'x'};
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SENGLANGUAGE, small, 7), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    char ansi[8];
    // The count includes the NUL in the ANSI form too: two letters and one more.
    EXPECT_EQ(GetLocaleInfoA(0x0411, LOCALE_SISO639LANGNAME, ansi, 8), 3);
    EXPECT_STREQ(ansi, "ja");

    DWORD number = 0;
    // With LOCALE_RETURN_NUMBER the buffer receives a binary DWORD, but its size is still counted
    // in WCHARs: 4 bytes are 2 of them, both for the size passed and for the result.
    EXPECT_EQ(GetLocaleInfoW(0x0809, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&number), 2), 2);
    EXPECT_EQ(number, 44u);
}

TEST_F(LocaleTest, UnknownLocalesAndFieldsFail)
{
    WCHAR buffer[16];
    struct Case {
        LCID locale;
        LCTYPE type;
        DWORD error;
    };
    // The last row asks for a language name as a number, which a text field cannot give.
    const Case cases[] = {
        {0x0419, LOCALE_ICOUNTRY, ERROR_INVALID_PARAMETER},  // not in the table
        {0x0409, 0x0000FFFF, ERROR_INVALID_FLAGS},
        {0x0409, LOCALE_SENGLANGUAGE | LOCALE_RETURN_NUMBER, ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetLocaleInfoW(c.locale, c.type, buffer, 16), 0);
        EXPECT_EQ(GetLastError(), c.error) << std::hex << c.locale << " " << c.type;
    }
    SetLastError(0);
    // A null buffer is allowed only with size 0, the query for the needed length; with 16 it is an
    // error.
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_ICOUNTRY, nullptr, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
