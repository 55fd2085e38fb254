// Profile files as Windows answers them: values, defaults and the lists of section and key names,
// with their answers for a buffer too small; changes written whole and read back, also by
// Python's configparser; paths beneath the sandbox only.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

// Exercises the profile calls through files planted in or written to the sandbox, comparing the
// answered count, the buffer and, where it matters, the last error. The helpers turn Windows paths
// into host paths, so file bytes can be prepared and inspected without the profile calls
// themselves. Name lists, which hold NULs, pass through Listed to become comparable text. Reading
// is covered first, then rewriting, paths and links, and finally the exchange of files with
// Python's configparser in both directions.
class ProfileTest : public testing_support::SandboxTest {
protected:
    // A refused path is recorded with EXPECT, because gtest's ASSERT macros cannot be used in a
    // function that returns a value. The test therefore goes on after a failed mapping.
    std::string Host(std::u16string_view windowsPath)
    {
        std::string host;
        EXPECT_TRUE(platform::MapWindowsPath(windowsPath, host));
        return host;
    }
    void WriteHostFile(std::u16string_view windowsPath, const std::string& bytes)
    {
        // Binary mode keeps the mixed CR LF and LF endings as given. The temporary stream closes
        // at the end of the statement, so the file is complete before the next profile call.
        std::ofstream(Host(windowsPath), std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, which then fails the caller's
    // comparison.
    std::string ReadHostFile(std::u16string_view windowsPath)
    {
        std::ifstream in(Host(windowsPath), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
};

// A list answer ("a\0b\0\0") as "a|b|" up to the answered count.
std::u16string Listed(const WCHAR* buffer, DWORD count)
{
    // The count sets the length, because a string built from the pointer alone would stop at the
    // first NUL. The list's own final NUL lies outside the count and so gives no extra bar.
    std::u16string text(buffer, count);
    for (char16_t& c : text)
        if (c == 0) c = u'|';
    return text;
}

// The first section ends its lines with CR LF and the second with LF alone, so both endings are
// parsed. Blanks around the equals sign, a trailing blank after A4, both kinds of quotes and an
// empty value are there for the tables below.
constexpr char kSettings[] = "; settings of the tests\r\n"
                             "[Paper]\r\n"
                             "Size = A4 \r\n"
                             "Quoted=\"  spaced  \"\r\n"
                             "Single='x'\r\n"
                             "Empty=\r\n"
                             "\r\n"
                             "[PersonalInfo]\n"
                             "UserName=Pat\n"
                             "Company=Qel Works\n";

// The answered count leaves out the terminator: the quoted value loses its quotes but keeps its
// inner blanks, 2 + 6 + 2 = 10. A key with an empty value counts as found, so its default is not
// used. A missing key or section delivers the default and still sets ERROR_FILE_NOT_FOUND.
TEST_F(ProfileTest, ValuesAndDefaultsAnswerAsWindows)
{
    WriteHostFile(u"C:\\settings.ini", kSettings);
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char16_t* defaultValue;
        // The size told to the call, not the real one, which stays at 64. With 5, "Qel Works" is
        // cut to four characters and a NUL.
        DWORD size;
        DWORD result;
        std::u16string text;
        DWORD lastError;
    };
    const Case cases[] = {
        {u"Paper", u"Size", u"x", 64, 2, u"A4", ERROR_SUCCESS},
        {u"PAPER", u"size", u"x", 64, 2, u"A4", ERROR_SUCCESS},  // case ignored
        {u"Paper", u"Quoted", u"", 64, 10, u"  spaced  ", ERROR_SUCCESS},
        {u"Paper", u"Single", u"", 64, 1, u"x", ERROR_SUCCESS},
        {u"Paper", u"Empty", u"dflt", 64, 0, u"", ERROR_SUCCESS},
        {u"Paper", u"Missing", u"dflt  ", 64, 4, u"dflt", ERROR_FILE_NOT_FOUND},  // trailing blanks go
        {u"Paper", u"Missing", nullptr, 64, 0, u"", ERROR_FILE_NOT_FOUND},
        {u"Nowhere", u"Size", u"dflt", 64, 4, u"dflt", ERROR_FILE_NOT_FOUND},
        {u"PersonalInfo", u"Company", u"", 5, 4, u"Qel ", ERROR_SUCCESS},  // cut: size - 1
    };
    for (const Case& c : cases) {
        WCHAR buffer[64];
        // Filled with a character other than NUL, so that a terminator found later must have been
        // written by the call.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        // A value that no case expects: the ERROR_SUCCESS rows pass only if the call itself resets
        // the last error.
        SetLastError(12345);
        const DWORD result =
            GetPrivateProfileStringW(c.section, c.key, c.defaultValue, buffer, c.size, u"C:\\settings.ini");
        const std::u16string label = std::u16string(c.section) + u"/" + c.key;
        EXPECT_EQ(result, c.result) << std::string(label.begin(), label.end());
        EXPECT_EQ(std::u16string(buffer), c.text) << std::string(label.begin(), label.end());
        EXPECT_EQ(GetLastError(), c.lastError) << std::string(label.begin(), label.end());
    }
}

// A null key lists the keys of a section, and a null section as well lists the sections. The count
// includes the NUL after each name but not the one that ends the list: Paper gives 6 and
// PersonalInfo 13, together 19.
TEST_F(ProfileTest, NameListsAndTheirCutAnswers)
{
    WriteHostFile(u"C:\\settings.ini", kSettings);
    struct Case {
        const char16_t* section;  // null: the section names
        DWORD size;
        DWORD result;
        std::u16string listed;
    };
    const Case cases[] = {
        {nullptr, 64, 19, u"Paper|PersonalInfo|"},
        {nullptr, 9, 7, u"Paper|P"},  // cut: size - 2, both terminators kept
        {u"personalinfo", 64, 17, u"UserName|Company|"},
        {u"PersonalInfo", 14, 12, u"UserName|Com"},
        {u"Nowhere", 64, 0, u""},
    };
    for (const Case& c : cases) {
        WCHAR buffer[64];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        // The default is given but must not appear in a list: the unknown section answers 0 and an
        // empty buffer.
        const DWORD result = GetPrivateProfileStringW(c.section, nullptr, u"dflt", buffer, c.size, u"C:\\settings.ini");
        EXPECT_EQ(result, c.result) << c.size;
        EXPECT_EQ(Listed(buffer, result), c.listed) << c.size;
        // Two terminators end the list: the last text's and the list's, or both after a cut.
        EXPECT_EQ(buffer[result], 0) << c.size;
        // In a cut list neither terminator is counted: with size 9 the text fills places 0 to 6,
        // and places 7 and 8 hold the NULs. In a whole list the last name's NUL is already
        // counted, so it sits at result - 1. An empty list has just the one NUL checked above.
        if (result == c.size - 2) {
            EXPECT_EQ(buffer[result + 1], 0) << c.size;
        } else if (result > 0) {
            EXPECT_EQ(buffer[result - 1], 0) << c.size;
        }
    }
    // The caller that grows its buffer while the answer is size - 2 ends with every key.
    std::vector<char> ansi;
    DWORD got = 0;
    // Sizes 4, 8 and 16 answer 2, 6 and 14, each size - 2, so the buffer doubles. At 32 the answer
    // is 17 and the loop ends. It has no other bound, so an answer that stayed at size - 2 would
    // keep it running.
    for (DWORD size = 4;; size *= 2) {
        ansi.assign(size, '#');
        got = GetPrivateProfileStringA("PersonalInfo", nullptr, "", ansi.data(), size, "C:\\settings.ini");
        if (got != size - 2) break;
    }
    // The length 17 is given because the literal contains NULs: 8 + 1 for UserName and 7 + 1 for
    // Company.
    EXPECT_EQ(std::string(ansi.data(), got), std::string("UserName\0Company\0", 17));

    WCHAR lines[64];
    // The section call answers whole "key=value" lines in the same NUL-separated form, so Listed
    // serves here too.
    const DWORD count = GetPrivateProfileSectionW(u"PersonalInfo", lines, 64, u"C:\\settings.ini");
    EXPECT_EQ(Listed(lines, count), u"UserName=Pat|Company=Qel Works|");
}

// An absent file behaves like a missing key: the default is delivered and the last error set. The
// list form again ignores its default, and the integer form answers the number it was given.
TEST_F(ProfileTest, MissingFileAnswersTheDefault)
{
    WCHAR buffer[16];
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"dflt", buffer, 16, u"C:\\absent.ini"), 4u);
    EXPECT_EQ(std::u16string(buffer), u"dflt");
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, u"dflt", buffer, 16, u"C:\\absent.ini"), 0u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(GetPrivateProfileIntW(u"S", u"K", 77, u"C:\\absent.ini"), 77u);
}

// Reading stops at the first character that cannot continue the number, so 55zz gives 55, while
// 0x1F is taken as hexadecimal, 31. Text without a leading number gives 0, but an empty value
// gives the default 9, just as a missing key does.
TEST_F(ProfileTest, NumbersReadFromTheStartOfTheValue)
{
    WriteHostFile(u"C:\\numbers.ini", "[N]\nplain=42\nhex=0x1F\ntrailing=55zz\nnegative=-5\nempty=\nword=abc\n");
    struct Case {
        const char* key;
        // Unsigned like the call's answer: -5 comes back as 4294967291.
        UINT value;
    };
    const Case cases[] = {
        {"plain", 42}, {"hex", 31}, {"trailing", 55}, {"negative", static_cast<UINT>(-5)},
        {"empty", 9},  {"word", 0}, {"missing", 9},
    };
    for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileIntA("n", c.key, 9, "C:\\numbers.ini"), c.value) << c.key;
}

TEST_F(ProfileTest, UnicodeFilesAreReadAndKeptUnicode)
{
    // "[Stamp]\r\nText=Café 日本\r\n" in UTF-16 after its mark.
    const std::u16string text = u"[Stamp]\r\nText=Caf\u00e9 \u65e5\u672c\r\n";
    std::string bytes = "\xFF\xFE";
    // Low byte first, as the FF FE mark announces: U+65E5 becomes E5 65.
    for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    WriteHostFile(u"C:\\stamp.ini", bytes);
    WCHAR buffer[32];
    EXPECT_EQ(GetPrivateProfileStringW(u"stamp", u"text", u"", buffer, 32, u"C:\\stamp.ini"), 7u);
    EXPECT_EQ(std::u16string(buffer), u"Caf\u00e9 \u65e5\u672c");
    char ansi[32];
    // The count is still 7, since each of these characters becomes one byte, a question mark where
    // the code page has no match.
    EXPECT_EQ(GetPrivateProfileStringA("Stamp", "Text", "", ansi, 32, "C:\\stamp.ini"), 7u);
    EXPECT_STREQ(ansi, "Caf\xE9 ??");  // the ANSI code page (1252) has no kanji

    ASSERT_TRUE(WritePrivateProfileStringW(u"Stamp", u"Angle", u"45", u"C:\\stamp.ini"));
    const std::u16string expected = u"[Stamp]\r\nText=Caf\u00e9 \u65e5\u672c\r\nAngle=45\r\n";
    std::string expectedBytes = "\xFF\xFE";
    for (char16_t c : expected) expectedBytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    // Comparing the whole file shows that the mark is kept once, the old text is intact and the
    // new key is also stored as UTF-16.
    EXPECT_EQ(ReadHostFile(u"C:\\stamp.ini"), expectedBytes);
}

TEST_F(ProfileTest, ChangesRewriteOnlyTheirLines)
{
    WriteHostFile(u"C:\\settings.ini", kSettings);
    // The section and key are found regardless of case and keep the file's spelling. The line
    // "Size = A4 " becomes "Size=Letter", without the blanks around the equals sign.
    ASSERT_TRUE(WritePrivateProfileStringW(u"paper", u"SIZE", u"Letter", u"C:\\settings.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("PersonalInfo", "Phone", "555", "C:\\settings.ini"));
    // A null value removes the key's line.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Paper", u"Single", nullptr, u"C:\\settings.ini"));
    ASSERT_TRUE(WritePrivateProfileStringW(u"New", u"Key", u"Value", u"C:\\settings.ini"));
    // Removing a key that does not exist succeeds and changes nothing.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Paper", u"Missing", nullptr, u"C:\\settings.ini"));
    // Lines that were not addressed keep their text, quotes and comment included, but the LF
    // endings of PersonalInfo come out as CR LF. Phone joins the end of its section, and the new
    // section goes to the end of the file.
    EXPECT_EQ(ReadHostFile(u"C:\\settings.ini"), "; settings of the tests\r\n"
                                                 "[Paper]\r\n"
                                                 "Size=Letter\r\n"
                                                 "Quoted=\"  spaced  \"\r\n"
                                                 "Empty=\r\n"
                                                 "\r\n"
                                                 "[PersonalInfo]\r\n"
                                                 "UserName=Pat\r\n"
                                                 "Company=Qel Works\r\n"
                                                 "Phone=555\r\n"
                                                 "[New]\r\n"
                                                 "Key=Value\r\n");
    // A null key removes the section's header together with its keys.
    ASSERT_TRUE(WritePrivateProfileStringW(u"PERSONALINFO", nullptr, nullptr, u"C:\\settings.ini"));
    WCHAR buffer[64];
    // The profile call is an argument of Listed, so it has filled the buffer before Listed reads
    // it.
    EXPECT_EQ(Listed(buffer, GetPrivateProfileStringW(nullptr, nullptr, u"", buffer, 64, u"C:\\settings.ini")),
              u"Paper|New|");
    // Nothing but the file itself is left in its folder.
    size_t entries = 0;
    // Each entry with another extension adds 1, so a leftover work file of the rewriting would be
    // noticed.
    for (const auto& entry : std::filesystem::directory_iterator(Host(u"C:\\")))
        entries += entry.path().extension() != ".ini";
    EXPECT_EQ(entries, 0u);
}

TEST_F(ProfileTest, NewFilesAreAnsiAndBareNamesLiveInTheWindowsFolder)
{
    // The folder must exist before the write, and finding it already there is just as good.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(WritePrivateProfileStringW(u"Caf\u00e9", u"K", u"\u00e9t\u00e9", u"fresh.ini"));
    // A new file gets no byte-order mark even from the wide call: each é is the single byte E9.
    EXPECT_EQ(ReadHostFile(u"C:\\Windows\\fresh.ini"), "[Caf\xE9]\r\nK=\xE9t\xE9\r\n");
    char ansi[16];
    EXPECT_EQ(GetPrivateProfileStringA("Caf\xE9", "k", "", ansi, 16, "fresh.ini"), 3u);
    EXPECT_STREQ(ansi, "\xE9t\xE9");
    // A missing folder is not created for the file; the write fails instead.
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"K", u"V", u"C:\\NoFolder\\x.ini"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, u"C:\\x.ini"));
}

TEST_F(ProfileTest, LinksAndTheDriverFolderAreNotReachable)
{
    // The target is created by host path directly in sandbox_, and C:\linked.ini merely points to
    // it. Reading through the link must act as if the file were missing, and writing must fail.
    const std::string outside = sandbox_ + "/outside.ini";
    std::ofstream(outside) << "[S]\nK=secret\n";
    std::filesystem::create_symlink(outside, Host(u"C:\\linked.ini"));
    WCHAR buffer[16];
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"dflt", buffer, 16, u"C:\\linked.ini"), 4u);
    EXPECT_EQ(std::u16string(buffer), u"dflt");
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"K", u"changed", u"C:\\linked.ini"));
    // Read by host path, so the check sees the target itself after the refused write.
    std::ifstream in(outside);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(second, "K=secret");

    // Built from the platform's constant, so the test follows the folder if it moves. The refusal
    // is ERROR_ACCESS_DENIED, unlike the path error for a missing folder.
    std::u16string driverFile = std::u16string(platform::kPrinterDriverDirectory) + u"\\settings.ini";
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"K", u"V", driverFile.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// Status 0 needs both the interpreter and the two modules, so an installation without them also
// skips the tests.
bool HavePython() { return std::system("python3 -c 'import configparser, json' >/dev/null 2>&1") == 0; }

// The script is placed between single quotes in a shell command, so it must not contain a single
// quote itself. The exit status is not examined: a script that fails shows by its missing output
// or file.
std::string RunPython(const std::string& script)
{
    std::string output;
    FILE* pipe = popen(("python3 -c '" + script + "'").c_str(), "r");
    if (!pipe) return output;
    char chunk[512];
    while (size_t got = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
    pclose(pipe);
    return output;
}

// Sorted keys and ASCII escapes give the JSON one fixed form, so it can be compared as plain text.
TEST_F(ProfileTest, ConfigparserReadsWhatIsWritten)
{
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(WritePrivateProfileStringW(u"PersonalInfo", u"UserName", u"Pat Doe", u"C:\\info.ini"));
    // The literal is split because "d" is a hexadecimal digit and would otherwise be read as part
    // of the \xC9 escape.
    ASSERT_TRUE(WritePrivateProfileStringA("PersonalInfo", "Company",
                                           "Qel \xC9"
                                           "ditions",
                                           "C:\\info.ini"));
    ASSERT_TRUE(WritePrivateProfileStringW(u"FixSetting", u"Copies", u"3", u"C:\\info.ini"));
    // This must replace the first value despite the different case. A second section would show as
    // an extra entry in the JSON, because configparser tells section names apart by case.
    ASSERT_TRUE(WritePrivateProfileStringW(u"personalinfo", u"USERNAME", u"Sam Roe", u"C:\\info.ini"));
    ASSERT_TRUE(WritePrivateProfileStringW(u"FixSetting", u"Gone", u"1", u"C:\\info.ini"));
    ASSERT_TRUE(WritePrivateProfileStringW(u"FixSetting", u"Gone", nullptr, u"C:\\info.ini"));
    const std::string script =
        "import configparser, json, sys\n"
        "p = configparser.RawConfigParser()\n"
        "p.read(\"" +
        Host(u"C:\\info.ini") +
        "\", encoding=\"cp1252\")\n"
        "print(json.dumps({s: dict(p.items(s)) for s in p.sections()}, sort_keys=True, ensure_ascii=True))\n";
    // configparser gives keys in lower case.
    EXPECT_EQ(RunPython(script),
              "{\"FixSetting\": {\"copies\": \"3\"}, "
              "\"PersonalInfo\": {\"company\": \"Qel \\u00c9ditions\", \"username\": \"Sam Roe\"}}\n");
}

TEST_F(ProfileTest, ConfigparserFilesAreRead)
{
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    // configparser writes "key = value" lines; in UTF-16 its file starts with the byte-order mark.
    const std::string script = "import configparser\n"
                               "p = configparser.RawConfigParser()\n"
                               "p.optionxform = str\n"
                               "p[\"PersonalInfo\"] = {\"UserName\": \"Kim \\u00e9\\u65e5\", \"Company\": \"Qel\"}\n"
                               "p[\"FixSetting\"] = {\"Copies\": \"12\"}\n"
                               "with open(\"" +
                               Host(u"C:\\py.ini") + "\", \"w\", encoding=\"utf-16\") as f: p.write(f)\n";
    RunPython(script);
    // The script prints nothing, so its success is judged by the file. Python's utf-16 codec uses
    // the machine's byte order, and this check requires little-endian before the reads below.
    ASSERT_EQ(ReadHostFile(u"C:\\py.ini").substr(0, 2), "\xFF\xFE");
    WCHAR buffer[64];
    // Six characters: the blanks around the equals sign do not belong to the value, but the one
    // after Kim does.
    EXPECT_EQ(GetPrivateProfileStringW(u"PersonalInfo", u"UserName", u"", buffer, 64, u"C:\\py.ini"), 6u);
    EXPECT_EQ(std::u16string(buffer), u"Kim \u00e9\u65e5");
    EXPECT_EQ(GetPrivateProfileIntW(u"fixsetting", u"copies", 0, u"C:\\py.ini"), 12u);
    EXPECT_EQ(Listed(buffer, GetPrivateProfileStringW(u"PersonalInfo", nullptr, u"", buffer, 64, u"C:\\py.ini")),
              u"UserName|Company|");
}

}  // namespace
