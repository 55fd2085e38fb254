// The settings text document: how text is split into sections and lines, how it is written back,
// how values are read and stored, and the UTF-8 files.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sandbox_fixture.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "settings_file/settings_text.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

// Frees through the library that made the document. Without it, a test that stops at a failed
// ASSERT would leak.
struct DocumentDeleter {
    void operator()(SettingsText* d) const { Es_FreeSettingsText(d); }
};
using Document = std::unique_ptr<SettingsText, DocumentDeleter>;

// Passes the view's own length, which lets a case hold a zero in the middle of its text. Null
// comes back when the parser refuses, so callers check before they use the document.
Document Parse(std::u16string_view text)
{
    return Document(Es_ParseSettingsText(text.data(), static_cast<DWORD>(text.size())));
}

// The formatted text belongs to the caller and is released with GlobalFree once copied. Its size
// is given in bytes, so it is divided by the size of WCHAR to get characters. A failed format is
// recorded as a test failure and yields an empty string.
std::u16string Format(const SettingsText* document)
{
    DWORD bytes = 0;
    LPWSTR text = Es_FormatSettingsText(document, &bytes);
    EXPECT_NE(text, nullptr);
    if (!text) return {};
    std::u16string out(text, bytes / sizeof(WCHAR));
    GlobalFree(text);
    return out;
}

// The document as "[name]" per section followed by one "kind<key><value>" per line, kind C
// comment, K key line, E empty line.
std::u16string Dump(const SettingsText* document)
{
    // The unnamed section for lines before the first header prints as "[]". That cannot be
    // confused with a real header, because a "[]" line in the text is parsed as a key line.
    std::u16string out;
    for (const SettingsSection* s = document->first; s; s = s->next) {
        out += u"[" + s->name + u"]";
        for (const SettingsLine* line = s->first; line; line = line->next) {
            out += line->kind == SettingsLine::Comment ? u" C" : line->kind == SettingsLine::Key ? u" K" : u" E";
            out.append(u"<").append(line->key).append(u"><").append(line->value).append(u">");
        }
    }
    return out;
}

// Keeps the low byte of each character so that failures print readably. Texts that differ in the
// high byte alone would compare equal, so use it for ASCII and compare the wide strings themselves
// otherwise.
std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// The dump member is the expected result in the notation of Dump above.
struct ParseCase {
    const char* what;
    std::u16string_view text;
    std::u16string_view dump;
};

// Blanks are trimmed around a key and its value when the line has "=", but a line without one is
// kept whole as the key, blanks included. An empty key makes the line kind E, even when a value
// follows the "=". Lines end at CR LF alone, so a single LF or CR becomes part of the value.
const ParseCase kParseCases[] = {
    {"key line before the first header", u"k1=v1\r\n[S]\r\nk2=v2", u"[] K<k1><v1>[S] K<k2><v2>"},
    {"blanks around key and value, inner =", u"[S]\r\n \tkey  = \tva=lue \t\r\n", u"[S] K<key><va=lue>"},
    {"line without =", u"[S]\r\n no equals \r\n", u"[S] K< no equals ><>"},
    {"line that begins with =", u"[S]\r\n=value\r\n", u"[S] E<><value>"},
    {"blanks and = only", u"[S]\r\n  =  \r\n", u"[S] E<><>"},
    {"empty line", u"[S]\r\n\r\nk=1\r\n", u"[S] E<><> K<k><1>"},
    {"comment after blanks", u"[S]\r\n \t; note=1\r\n", u"[S] C<><>"},
    {"blanks inside the brackets", u"[ a b ]\r\nk=1\r\n", u"[ a b ] K<k><1>"},
    {"[] is a key line", u"[]\r\n", u"[] K<[]><>"},
    {"[ without ] is a key line", u"[open\r\n", u"[] K<[open><>"},
    {"text after ] dropped, header trimmed", u"  [S] tail\t\r\nk=1\r\n", u"[S] K<k><1>"},
    {"lone LF stays in the line", u"[S]\r\na=1\nb=2\r\n", u"[S] K<a><1\nb=2>"},
    {"lone CR stays in the line", u"[S]\r\na=1\rb\r\n", u"[S] K<a><1\rb>"},
    {"repeated section names", u"[S]\r\nk=1\r\n[S]\r\nk=2\r\n", u"[S] K<k><1>[S] K<k><2>"},
    {"text ends at its first zero", std::u16string_view(u"[S]\r\nk=1\r\n\0[T]\r\n", 17), u"[S] K<k><1>"},
    {"last line without CR LF", u"[S]\r\nk=1", u"[S] K<k><1>"},
};

TEST(SettingsTextParse, SplitsSectionsAndLinesByTheTextRules)
{
    for (const ParseCase& c : kParseCases) {
        Document d = Parse(c.text);
        ASSERT_NE(d, nullptr) << c.what;
        EXPECT_EQ(Narrow(Dump(d.get())), Narrow(c.dump)) << c.what;
    }
}

TEST(SettingsTextParse, CutsKeyValueAndNameButNotTheRawText)
{
    // The three lengths lie above the limits of 255 characters for a name and 1023 for a key or
    // value. The raw line keeps 1100 + 1 + 1100 = 2201 characters, counting the "=".
    std::u16string key(1100, u'k'), value(1100, u'v'), name(300, u'n');
    std::u16string text = u"[" + name + u"]\r\n" + key + u"=" + value + u"\r\n";
    Document d = Parse(text);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->first->name.size(), 255u);
    EXPECT_EQ(d->first->first->key.size(), 1023u);
    EXPECT_EQ(d->first->first->value.size(), 1023u);
    EXPECT_EQ(d->first->first->raw.size(), 2201u);
}

TEST(SettingsTextParse, RefusesNullOrEmptyText)
{
    SetLastError(0);
    // The null pointer comes with a length of 5 and the valid pointer below with a length of 0, so
    // each condition is shown to be refused by itself.
    EXPECT_EQ(Es_ParseSettingsText(nullptr, 5), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(Es_ParseSettingsText(u"[S]", 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Pairs a source text with what the writer must make of it after parsing.
struct FormatCase {
    const char* what;
    std::u16string_view text;
    std::u16string_view formatted;
};

// An empty line is added between sections when the earlier one ends in a key line or has no lines
// at all. After a comment or an empty line nothing is added, nor at the end of the text. Headers
// are rebuilt from the name, so " [S] x" becomes "[S]", while a key line keeps its blanks.
const FormatCase kFormatCases[] = {
    {"one empty line between sections, none at the end", u"[A]\r\na=1\r\n[B]\r\nb=2",
     u"[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n"},
    {"head lines written without a header", u"k1=v1\r\n[S]\r\nk2=v2\r\n", u"k1=v1\r\n\r\n[S]\r\nk2=v2\r\n"},
    {"no extra line after a comment or an empty line", u"[A]\r\n;c\r\n[B]\r\nb=1\r\n\r\n[C]\r\n",
     u"[A]\r\n;c\r\n[B]\r\nb=1\r\n\r\n[C]\r\n"},
    {"section without lines after a key line", u"[A]\r\na=1\r\n[B]\r\n[C]\r\nc=1\r\n",
     u"[A]\r\na=1\r\n\r\n[B]\r\n\r\n[C]\r\nc=1\r\n"},
    {"header rewritten as [name]", u" [S] x\r\nk = v \r\n", u"[S]\r\nk = v \r\n"},
    {"lone LF and CR kept", u"[S]\r\na=1\nb\rc\r\n", u"[S]\r\na=1\nb\rc\r\n"},
};

TEST(SettingsTextFormat, WritesLinesBackWithTheSeparatingEmptyLines)
{
    for (const FormatCase& c : kFormatCases) {
        Document d = Parse(c.text);
        ASSERT_NE(d, nullptr) << c.what;
        // An added separator is read back as an ordinary empty line, after which no other is
        // added. That is why repeated saving does not make the file grow.
        std::u16string formatted = Format(d.get());
        EXPECT_EQ(Narrow(formatted), Narrow(c.formatted)) << c.what;
        // What the writer wrote reads back to the same text, byte for byte.
        Document again = Parse(formatted);
        ASSERT_NE(again, nullptr) << c.what;
        EXPECT_EQ(Format(again.get()), formatted) << c.what;
    }
}

TEST(SettingsTextFormat, EmptyDocumentIsEmptyText)
{
    Document d(Es_NewSettingsText());
    // Starts at 99 to prove the size is really written. An empty document still gives a non-null
    // text that must be freed, so null can be kept for failure.
    DWORD bytes = 99;
    LPWSTR text = Es_FormatSettingsText(d.get(), &bytes);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(bytes, 0u);
    GlobalFree(text);
}

// A document in which values, comments, blanks and repeated names come together.
const char16_t kMixed[] =
    u"; exported settings\r\nhead=1\r\n\r\n[DRIVERINFO]\r\nName=\"A \\\"b\\\" c\"\r\n  Spaced  =  x  \r\n\r\n"
    u"[OEMDEV]\r\nnCopies=3\r\n; tray\r\nPTInfoAuto.szKey=\"\"\r\nnoequals\r\n[OEMDEV]\r\nnCopies=9\r\n";

TEST(SettingsTextValues, FirstSectionAndFirstKeyCount)
{
    Document d = Parse(kMixed);
    ASSERT_NE(d, nullptr);
    int copies = -1;
    // The document has two OEMDEV sections, with 3 and 9 copies. Reading gives 3 from the first,
    // and the store below changes that one and leaves the 9 alone.
    ASSERT_TRUE(Es_GetIntValue(d.get(), u"OEMDEV", u"nCopies", &copies));
    EXPECT_EQ(copies, 3);
    ASSERT_TRUE(Es_SetIntValue(d.get(), u"OEMDEV", u"nCopies", 4));
    std::u16string text = Format(d.get());
    EXPECT_NE(text.find(u"[OEMDEV]\r\nnCopies=4\r\n; tray"), std::u16string::npos);
    EXPECT_NE(text.find(u"[OEMDEV]\r\nnCopies=9\r\n"), std::u16string::npos);
    // The head section cannot be addressed, not even by an empty name.
    WCHAR out[8] = u"x";
    // With a null default the raw read reports failure when nothing is found, which makes it the
    // call that can tell a missing key from an empty one.
    EXPECT_FALSE(Es_GetRawValue(d.get(), u"", u"head", nullptr, out, 8));
    int head = -1;
    // A missing key is no failure for the integer read: it returns TRUE and stores 0 over the -1.
    // It also shows that the head line is not counted as part of the section after it.
    ASSERT_TRUE(Es_GetIntValue(d.get(), u"DRIVERINFO", u"head", &head));
    EXPECT_EQ(head, 0);
    // Names compare exactly.
    ASSERT_TRUE(Es_GetIntValue(d.get(), u"oemdev", u"nCopies", &head));
    EXPECT_EQ(head, 0);
    // The source line is "  Spaced  =  x  ", so this checks that the blanks are gone from both the
    // key that is looked up and the value returned.
    ASSERT_TRUE(Es_GetRawValue(d.get(), u"DRIVERINFO", u"Spaced", nullptr, out, 8));
    EXPECT_EQ(std::u16string(out), u"x");
}

TEST(SettingsTextValues, StoresAppendKeysAndSectionsAtTheEnd)
{
    Document d = Parse(u"[A]\r\na=1\r\n; end\r\n[B]\r\nb=1\r\n");
    // The new key goes behind the last line of its section, here the comment, and not behind the
    // last key. Section A then ends in a key line, so the writer adds an empty line that a closing
    // comment would not have had.
    ASSERT_TRUE(Es_SetIntValue(d.get(), u"A", u"z", 7));
    ASSERT_TRUE(Es_SetIntValue(d.get(), u"C", u"c", 8));
    EXPECT_EQ(Narrow(Format(d.get())), "[A]\r\na=1\r\n; end\r\nz=7\r\n\r\n[B]\r\nb=1\r\n\r\n[C]\r\nc=8\r\n");
}

// A key written twice in a section is read from its first line, and every store replaces that
// line, also after the line was replaced before and after keys were appended behind it.
TEST(SettingsTextValues, RepeatedKeyReadsAndStoresItsFirstLine)
{
    Document d = Parse(u"[D]\r\nk=1\r\nother=0\r\nk=2\r\n");
    int value = -1;
    ASSERT_TRUE(Es_GetIntValue(d.get(), u"D", u"k", &value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(Es_SetIntValue(d.get(), u"D", u"k", 5));
    // The key is appended between two stores of k, so the second store must still find the first
    // line, although that line was replaced and the section has grown. The later k=2 is never
    // touched.
    ASSERT_TRUE(Es_SetIntValue(d.get(), u"D", u"added", 6));
    ASSERT_TRUE(Es_SetIntValue(d.get(), u"D", u"k", 7));
    ASSERT_TRUE(Es_GetIntValue(d.get(), u"D", u"k", &value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(Narrow(Format(d.get())), "[D]\r\nk=7\r\nother=0\r\nk=2\r\nadded=6\r\n");
}

TEST(SettingsTextValues, StoreRefusesMissingNamesAndEmptyValues)
{
    Document d(Es_NewSettingsText());
    struct {
        // Each row has one bad argument, null or empty, and the other two good, so every refusal
        // can be traced to a single cause.
        LPCWSTR section, key, value;
    } const bad[] = {{nullptr, u"k", u"1"}, {u"", u"k", u"1"},     {u"S", nullptr, u"1"},
                     {u"S", u"", u"1"},     {u"S", u"k", nullptr}, {u"S", u"k", u""}};
    for (const auto& b : bad) {
        SetLastError(0);
        EXPECT_FALSE(Es_SetRawValue(d.get(), b.section, b.key, b.value));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The arguments are checked before anything is created: even the rows that name section S
    // leave no empty section behind.
    EXPECT_EQ(d->first, nullptr);
}

// The raw text is a whole line, not just a value, so that a case can also name another key and
// test a missing one.
struct IntReadCase {
    const char* raw;  // the line in section [S]; key k
    int value;
};

// Reading stops at the first character that is no digit, so "12ab" gives 12 and "ab" gives 0. The
// cases just inside and just outside the 32-bit range show where saturation starts: 2147483647 is
// read as it is, and 2147483648 gives the same result.
const IntReadCase kIntReads[] = {
    {"k=123", 123},
    {"k=-45", -45},
    {"k=+6", 6},
    {"k=12ab", 12},
    {"k=ab", 0},
    {"k=", 0},
    {"other=5", 0},
    {"k=2147483647", INT_MAX},
    {"k=-2147483648", INT_MIN},
    // Beyond 32 bits the value saturates instead of wrapping.
    {"k=2147483648", INT_MAX},
    {"k=4294967297", INT_MAX},
    {"k=-2147483649", INT_MIN},
    {"k=99999999999999999999999", INT_MAX},
    {"k=-99999999999999999999999", INT_MIN},
};

TEST(SettingsTextValues, IntegersReadAsDecimalAndSaturate)
{
    for (const IntReadCase& c : kIntReads) {
        std::string line = std::string("[S]\r\n") + c.raw + "\r\n";
        Document d = Parse(std::u16string(line.begin(), line.end()));
        // The 77 is no expected result, so a case that expects 0 fails if the function leaves the
        // variable alone.
        int value = 77;
        ASSERT_TRUE(Es_GetIntValue(d.get(), u"S", u"k", &value)) << c.raw;
        EXPECT_EQ(value, c.value) << c.raw;
    }
    // A document without sections also reads as 0 with success, so callers cannot learn from this
    // function whether a value was there.
    Document empty(Es_NewSettingsText());
    int value = 77;
    ASSERT_TRUE(Es_GetIntValue(empty.get(), u"S", u"k", &value));
    EXPECT_EQ(value, 0);
}

// A number of 0 selects the text branch, so an integer 0 cannot be expressed as a case in this
// table.
struct WriteCase {
    const char* what;
    DWORD number;
    std::u16string_view text;  // stored as text when number is 0
    std::u16string_view line;
};

// Integers are passed as DWORD but written as signed: 0xFFFFFFFF becomes -1 and 0x80000000 becomes
// -2147483648, both of which the reader's range holds. Texts are quoted, with backslash escapes
// for quotes, apostrophes, backslashes, LF and CR, so a line break in a text cannot split its line
// in the file.
const WriteCase kWrites[] = {
    {"positive", 5, {}, u"k=5"},
    {"32-bit all ones is -1", 0xFFFFFFFFu, {}, u"k=-1"},
    {"2^31 written negative", 0x80000000u, {}, u"k=-2147483648"},
    {"plain text quoted", 0, u"abc", u"k=\"abc\""},
    {"empty text", 0, u"", u"k=\"\""},
    {"escapes", 0, u"a\"b'c\\d\ne\rf", u"k=\"a\\\"b\\'c\\\\d\\ne\\rf\""},
    {"= and ; stay", 0, u"x=y;z", u"k=\"x=y;z\""},
};

TEST(SettingsTextValues, WritesIntegersAndQuotedTexts)
{
    for (const WriteCase& c : kWrites) {
        Document d(Es_NewSettingsText());
        // Copied into a string because the setter takes a zero-terminated pointer, which a view
        // does not promise.
        std::u16string text(c.text);
        BOOL ok = c.number ? Es_SetIntValue(d.get(), u"S", u"k", c.number)
                           : Es_SetTextValue(d.get(), u"S", u"k", text.c_str());
        ASSERT_TRUE(ok) << c.what;
        EXPECT_EQ(Narrow(Format(d.get())), "[S]\r\n" + Narrow(c.line) + "\r\n") << c.what;
        if (c.number == 0) {
            // Filled beforehand so that the empty text case proves something: a stored empty text
            // must clear the field, whereas a missing key would leave it as it was.
            WCHAR field[64] = u"unchanged";
            ASSERT_TRUE(Es_GetTextValue(d.get(), u"S", u"k", field, 64)) << c.what;
            EXPECT_EQ(std::u16string(field), text) << c.what;
        }
    }
}

// The raw member is what stands after the "=" in a file, before any decoding.
struct TextReadCase {
    const char* what;
    std::u16string_view raw;
    const char16_t* field;  // null: refused
};

// A text that opens a quote and does not close it (the closing quote missing or escaped) is no
// text: the read fails with ERROR_INVALID_DATA and the field keeps what it held.
const TextReadCase kTextReads[] = {
    {"opening quote only", u"\"abc", nullptr},
    {"closing quote only is kept", u"abc\"", u"abc\""},
    {"unknown escape dropped with its character", u"\"a\\qb\"", u"ab"},
    {"backslash at the end", u"\"x\\", nullptr},
    {"closing quote escaped", u"\"x\\\"", nullptr},
    {"escaped backslash before the closing quote", u"\"x\\\\\"", u"x\\"},
    {"lone quote", u"\"", nullptr},
    {"empty quotes", u"\"\"", u""},
    {"unquoted with escapes", u"a\\nb", u"a\nb"},
};

TEST(SettingsTextValues, DecodesTextValues)
{
    for (const TextReadCase& c : kTextReads) {
        Document d(Es_NewSettingsText());
        std::u16string raw(c.raw);
        // Stored through the raw setter, which adds no quotes or escapes. The text setter would
        // produce well-formed values and the malformed cases could not be built.
        ASSERT_TRUE(Es_SetRawValue(d.get(), u"S", u"k", raw.c_str())) << c.what;
        WCHAR field[16];
        // The marker fills the field so that the refused cases can show that not even the first
        // character was written.
        std::fill(std::begin(field), std::end(field), u'#');
        if (!c.field) {
            EXPECT_FALSE(Es_GetTextValue(d.get(), u"S", u"k", field, 16)) << c.what;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.what;
            EXPECT_EQ(field[0], u'#') << c.what;
            continue;
        }
        // Whether the closing quote counts depends on the backslashes before it: in "x\\" the
        // first backslash escapes the second, so the quote closes the text and the result is x
        // followed by one backslash.
        ASSERT_TRUE(Es_GetTextValue(d.get(), u"S", u"k", field, 16)) << c.what;
        EXPECT_EQ(Narrow(field), Narrow(c.field)) << c.what;
    }
}

TEST(SettingsTextValues, LongTextIsCutToTheField)
{
    Document d(Es_NewSettingsText());
    std::u16string forty(40, u'w');
    ASSERT_TRUE(Es_SetTextValue(d.get(), u"S", u"k", forty.c_str()));
    // The field has one element more than the size passed below. That last element holds a marker,
    // which would be lost if the function wrote beyond the 32 characters it was given.
    WCHAR field[33];
    field[32] = u'#';
    ASSERT_TRUE(Es_GetTextValue(d.get(), u"S", u"k", field, 32));
    // A size of 32 includes the terminating zero, so 31 of the 40 characters remain.
    EXPECT_EQ(std::u16string(field), std::u16string(31, u'w'));
    EXPECT_EQ(field[32], u'#');
    char ansi[8];
    SetLastError(0);
    // The narrow read does not cut like the wide one: a text too long for the buffer is an error.
    EXPECT_FALSE(Es_GetAnsiTextValue(d.get(), u"S", u"k", ansi, 8));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(SettingsTextValues, MissingTextKeepsWideFieldButEmptiesAnsiField)
{
    Document d(Es_NewSettingsText());
    WCHAR wide[8] = u"keep";
    char ansi[8] = "clear";
    // Both reads succeed although the key is missing, but they treat the field differently. The
    // wide read leaves the caller's default in place, the narrow one empties it, so a default for
    // a narrow field has to be set after the call.
    ASSERT_TRUE(Es_GetTextValue(d.get(), u"S", u"k", wide, 8));
    ASSERT_TRUE(Es_GetAnsiTextValue(d.get(), u"S", u"k", ansi, 8));
    EXPECT_EQ(std::u16string(wide), u"keep");
    EXPECT_STREQ(ansi, "");
    // The byte E9 must become U+00E9 in the document and the same byte again when read back, with
    // the quotes escaped in between.
    ASSERT_TRUE(Es_SetAnsiTextValue(d.get(), u"S", u"a", "Tr\xE9s \"q\""));
    EXPECT_NE(Format(d.get()).find(u"a=\"Tr\u00E9s \\\"q\\\"\""), std::u16string::npos);
    // The text has 8 characters and needs 9 bytes with its zero, so the 8-byte buffer above would
    // be refused.
    char wider[16];
    ASSERT_TRUE(Es_GetAnsiTextValue(d.get(), u"S", u"a", wider, 16));
    EXPECT_STREQ(wider, "Tr\xE9s \"q\"");
}

// ---- Files

class SettingsFileTest : public testing_support::SandboxTest {
protected:
    // Turns a Windows path into the path on the host, so the tests can look at files without going
    // through the code they check. A failed mapping is recorded as a test failure but does not
    // stop the test.
    std::string Host(std::u16string_view path)
    {
        std::string host;
        EXPECT_TRUE(platform::MapWindowsPath(path, host));
        return host;
    }
    // Opened as binary so that CR LF and the byte-order mark arrive unchanged. A file that cannot
    // be opened reads as an empty string, which then fails the comparison in the test.
    std::string ReadBytes(std::u16string_view path)
    {
        std::ifstream in(Host(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Opening the stream empties an existing file, so loops can reuse one path. The stream closes
    // when the function returns, before the library opens the file.
    void WriteBytes(std::u16string_view path, const std::string& bytes)
    {
        std::ofstream out(Host(path), std::ios::binary);
        out << bytes;
    }
};

TEST_F(SettingsFileTest, SavedFileIsBomAndUtf8WithCrLf)
{
    Document d(Es_NewSettingsText());
    // The three characters take two, three and four bytes in UTF-8. The last is a surrogate pair
    // in UTF-16 and must come out as the single sequence F0 9F 98 80, not as two three-byte ones.
    ASSERT_TRUE(Es_SetTextValue(d.get(), u"S", u"name", u"\u00E9\u4E2D\U0001F600"));
    ASSERT_TRUE(Es_SetIntValue(d.get(), u"T", u"n", 1));
    ASSERT_TRUE(Es_SaveSettingsFile(d.get(), u"C:\\out.ini"));
    EXPECT_EQ(ReadBytes(u"C:\\out.ini"),
              "\xEF\xBB\xBF[S]\r\nname=\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"\r\n\r\n[T]\r\nn=1\r\n");
    // Only the file itself is left: the temporary file it was written under is gone.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Host(u"C:\\")))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(std::count(names.begin(), names.end(), "out.ini"), 1);
    // The search text ends in a dot, so it misses out.ini itself and matches names that carry a
    // further suffix.
    for (const std::string& n : names) EXPECT_EQ(n.find("out.ini."), std::string::npos) << n;
}

TEST_F(SettingsFileTest, LoadThenSaveGivesTheSameBytes)
{
    // The sample is already in the form the writer produces: it has the byte-order mark and an
    // empty line before [B]. Without them both would be added on saving and the bytes would
    // differ. The blanks around the "=" and the single LF after x check that lines are written
    // back as they were.
    const std::string bytes = "\xEF\xBB\xBF; c\r\n[A]\r\nk = \"\xC3\xA9\" \r\n\r\n[B]\r\nx\ny=1\r\n";
    WriteBytes(u"C:\\in.ini", bytes);
    Document d(Es_LoadSettingsFile(u"C:\\in.ini"));
    ASSERT_NE(d, nullptr);
    // Saved over the file it was loaded from, so the test also covers replacing an existing file.
    ASSERT_TRUE(Es_SaveSettingsFile(d.get(), u"C:\\in.ini"));
    EXPECT_EQ(ReadBytes(u"C:\\in.ini"), bytes);
}

struct LoadCase {
    const char* what;
    std::string bytes;
    std::u16string_view value;  // of [S] k
};

// The number of replacement characters is part of the expectation. A lead byte followed by "("
// gives one and keeps the "(", the overlong pair gives two, the encoded surrogate three, and a
// sequence cut off by the end of the file one. The stray byte case is split into two literals
// because "\xFFb" would be read as a single escape.
const LoadCase kLoads[] = {
    {"without byte-order mark", "[S]\r\nk=\xC3\xA9\r\n", u"\u00E9"},
    {"stray byte",
     "[S]\r\nk=a\xFF"
     "b\r\n",
     u"a\uFFFDb"},
    {"cut sequence", "[S]\r\nk=\xC3(\r\n", u"\uFFFD("},
    {"overlong form", "[S]\r\nk=\xC0\xAF\r\n", u"\uFFFD\uFFFD"},
    {"surrogate", "[S]\r\nk=\xED\xA0\x80\r\n", u"\uFFFD\uFFFD\uFFFD"},
    {"cut at the end", "[S]\r\nk=x\xE4\xB8", u"x\uFFFD"},
    {"four bytes", "\xEF\xBB\xBF[S]\r\nk=\xF0\x9F\x98\x80\r\n", u"\U0001F600"},
};

TEST_F(SettingsFileTest, LoadDecodesUtf8AndReplacesInvalidBytes)
{
    for (const LoadCase& c : kLoads) {
        WriteBytes(u"C:\\load.ini", c.bytes);
        Document d(Es_LoadSettingsFile(u"C:\\load.ini"));
        ASSERT_NE(d, nullptr) << c.what;
        WCHAR out[16] = {};
        ASSERT_TRUE(Es_GetRawValue(d.get(), u"S", u"k", nullptr, out, 16)) << c.what;
        // Compared as wide strings, since Narrow would drop the high byte that tells these
        // characters apart.
        EXPECT_EQ(std::u16string(out), std::u16string(c.value)) << c.what;
    }
}

TEST_F(SettingsFileTest, EmptyMissingOrBomOnlyFilesDoNotLoad)
{
    // A file with nothing but the byte-order mark has no text left once the mark is taken off, so
    // it is treated like an empty one.
    for (const char* bytes : {"", "\xEF\xBB\xBF"}) {
        WriteBytes(u"C:\\empty.ini", bytes);
        EXPECT_EQ(Es_LoadSettingsFile(u"C:\\empty.ini"), nullptr);
    }
    SetLastError(0);
    // A missing file and an empty path both give null, and the error code is what lets a caller
    // tell them apart.
    EXPECT_EQ(Es_LoadSettingsFile(u"C:\\missing.ini"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    SetLastError(0);
    EXPECT_EQ(Es_LoadSettingsFile(u""), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(SettingsFileTest, FailedSaveLeavesNoFile)
{
    Document d(Es_NewSettingsText());
    ASSERT_TRUE(Es_SetIntValue(d.get(), u"S", u"k", 1));
    // The folder does not exist, so the save has to report failure and leave an error code for the
    // caller.
    EXPECT_FALSE(Es_SaveSettingsFile(d.get(), u"C:\\no such folder\\out.ini"));
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
}

// A file this store writes is read the same by a common reader of such files: Python's
// configparser with "=" only, ";" comments, no interpolation, strict and case kept.
TEST_F(SettingsFileTest, WrittenFileReadsTheSameInConfigParser)
{
    // The comparison needs an outside program, so without python3 the test is skipped and not
    // failed.
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    // The line before the first header has to be a comment here: configparser rejects a key that
    // stands outside a section.
    Document d = Parse(u"; exported\r\n[DRIVERINFO]\r\nModel=\"X\"\r\n");
    ASSERT_TRUE(Es_SetIntValue(d.get(), u"DRIVERINFO", u"Version", 3));
    ASSERT_TRUE(Es_SetIntValue(d.get(), u"OEMDEV", u"nCopies", 0xFFFFFFFFu));
    // The text holds "=", ";" and a comma to check that the line is split at its first "=" and
    // that the rest is not taken for a comment.
    ASSERT_TRUE(Es_SetTextValue(d.get(), u"OEMDEV", u"szChapterPage", u"1-3, 5=6 ; x"));
    ASSERT_TRUE(Es_SetTextValue(d.get(), u"OEMDEV", u"SubTTFontName[0]", u"\u00C9t\u00E9"));
    ASSERT_TRUE(Es_SetIntValue(d.get(), u"OEMDEV", u"bPassthruOff", 0));
    ASSERT_TRUE(Es_SaveSettingsFile(d.get(), u"C:\\py.ini"));

    const std::string script = Host(u"C:\\read.py");
    {
        // The inner block closes the stream, so the script is completely on disk before python3 is
        // started.
        std::ofstream py(script);
        // The script first asserts the byte-order mark and that no LF stands without its CR, then
        // writes one "section|key|value" line for each key. In strict mode a repeated section or
        // key is an error, and optionxform = str stops the parser from turning keys into lower
        // case.
        py << "import configparser, sys\n"
              "raw = open(sys.argv[1], 'rb').read()\n"
              "assert raw.startswith(b'\\xef\\xbb\\xbf'), 'no byte-order mark'\n"
              "body = raw[3:]\n"
              "assert body.endswith(b'\\r\\n') and b'\\n' not in body.replace(b'\\r\\n', b''), 'line ends'\n"
              "p = configparser.ConfigParser(interpolation=None, strict=True, delimiters=('=',),\n"
              "                              comment_prefixes=(';',), inline_comment_prefixes=None)\n"
              "p.optionxform = str\n"
              "p.read(sys.argv[1], encoding='utf-8-sig')\n"
              "out = open(sys.argv[2], 'w', encoding='utf-8', newline='\\n')\n"
              "for s in p.sections():\n"
              "    for k, v in p.items(s, raw=True):\n"
              "        out.write(s + '|' + k + '|' + v + '\\n')\n";
    }
    const std::string result = Host(u"C:\\triples.txt");
    const std::string command = "python3 '" + script + "' '" + Host(u"C:\\py.ini") + "' '" + result + "'";
    // A failed assertion or a parse error makes python3 exit with a nonzero code, which stops the
    // test here before a missing or incomplete result is read.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(result, std::ios::binary);
    std::string triples(std::istreambuf_iterator<char>(in), {});
    // configparser does not remove quotes, so the values are expected with theirs. 0xFFFFFFFF
    // appears as -1, and the accented letters appear as UTF-8 bytes because the script writes its
    // result in that encoding.
    EXPECT_EQ(triples, "DRIVERINFO|Model|\"X\"\n"
                       "DRIVERINFO|Version|3\n"
                       "OEMDEV|nCopies|-1\n"
                       "OEMDEV|szChapterPage|\"1-3, 5=6 ; x\"\n"
                       "OEMDEV|SubTTFontName[0]|\"\xC3\x89t\xC3\xA9\"\n"
                       "OEMDEV|bPassthruOff|0\n");
}

}  // namespace
