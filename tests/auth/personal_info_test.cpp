// The personal-information file reader: the password of section "PersonalInfo" from files of
// several shapes, and the Windows-1252 decoding of every byte.
#include <cstring>
#include <string>

#include "auth/personal_info.h"
#include "sandbox_fixture.h"
#include "win/kernel32.h"

namespace {

constexpr char16_t kFolder[] = u"C:\\Users\\Public\\Documents";
constexpr char16_t kFile[] = u"C:\\Users\\Public\\Documents\\personal.ini";

class PersonalInfoTest : public testing_support::SandboxTest {
protected:
    void Write(const std::string& bytes)
    {
        CreateDirectoryW(u"C:\\Users", nullptr);
        CreateDirectoryW(u"C:\\Users\\Public", nullptr);
        CreateDirectoryW(kFolder, nullptr);
        HANDLE file = CreateFileW(kFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        CloseHandle(file);
    }
};

struct FileCase {
    const char* what;
    std::string bytes;
    DWORD length;          // the result
    std::u16string value;  // `out` afterwards (it starts as "unchanged")
};

const FileCase kFiles[] = {
    {"plain key", "[PersonalInfo]\r\nUserName=anna\r\nZQUserKey=s3cret\r\n", 6, u"s3cret"},
    {"last line without CR LF", "[PersonalInfo]\r\nZQUserKey = s3cret", 6, u"s3cret"},
    {"blanks around key and value", "  [PersonalInfo]  \r\n\tZQUserKey \t=  pass word \t\r\n", 9, u"pass word"},
    {"quoted value keeps its inner blank", "[PersonalInfo]\r\nZQUserKey=\" pw \"\r\n", 4, u" pw "},
    {"unquoted value loses its blank", "[PersonalInfo]\r\nZQUserKey=pw \r\n", 2, u"pw"},
    {"a lone double quote is empty", "[PersonalInfo]\r\nZQUserKey=\"\r\n", 0, u""},
    {"other letter case", "[personalINFO]\r\nzquserkey=Mixed\r\n", 5, u"Mixed"},
    {"LF only: one single line", "[PersonalInfo]\nZQUserKey=s3cret\n", 0, u""},
    {"comment line before the key", "[PersonalInfo]\r\n; note\r\nZQUserKey=s3cret\r\n", 0, u""},
    {"empty line before the key", "[PersonalInfo]\r\n\r\nZQUserKey=s3cret\r\n", 0, u""},
    {"key in the next section", "[PersonalInfo]\r\nUserName=anna\r\n[Other]\r\nZQUserKey=s3cret\r\n", 0, u""},
    {"no such section", "[Other]\r\nZQUserKey=s3cret\r\n", 0, u"unchanged"},
    {"section line without closing bracket", "[PersonalInfo\r\nZQUserKey=s3cret\r\n", 0, u"unchanged"},
    {"first of two sections", "[PersonalInfo]\r\nZQUserKey=one\r\n[PersonalInfo]\r\nZQUserKey=two\r\n", 3, u"one"},
    {"text ends at a NUL byte", std::string("[PersonalInfo]\r\nZQUserKey=ab\0cd\r\n", 33), 2, u"ab"},
    {"lone CR stays in the line", "[PersonalInfo]\r\nZQUserKey=a\rb\r\n", 3, u"a\rb"},
};

TEST_F(PersonalInfoTest, UserKeyIsReadFromItsSectionOnly)
{
    for (const FileCase& c : kFiles) {
        Write(c.bytes);
        IniLineList list;
        ASSERT_EQ(Auth_LoadIniLines(&list, kFile, 1252), TRUE) << c.what;
        WCHAR out[64] = u"unchanged";
        EXPECT_EQ(Auth_ReadPersonalUserKey(&list, out, 64), c.length) << c.what;
        EXPECT_EQ(std::u16string(out), c.value) << c.what;
        Auth_DestroyIniLineList(&list);
        EXPECT_EQ(list.first, nullptr);
    }
}

TEST_F(PersonalInfoTest, ValueIsCutToTheCapacity)
{
    Write("[PersonalInfo]\r\nZQUserKey=abcdefgh\r\n");
    IniLineList list;
    ASSERT_EQ(Auth_LoadIniLines(&list, kFile, 1252), TRUE);
    WCHAR out[5] = {};
    EXPECT_EQ(Auth_ReadPersonalUserKey(&list, out, 5), 4u);
    EXPECT_EQ(std::u16string(out), u"abcd");
}

TEST_F(PersonalInfoTest, MissingOrEmptyFileLoadsNothing)
{
    IniLineList list;
    EXPECT_EQ(Auth_LoadIniLines(&list, u"C:\\Users\\Public\\Documents\\absent.ini", 1252), FALSE);
    Write("");
    EXPECT_EQ(Auth_LoadIniLines(&list, kFile, 1252), FALSE);
    EXPECT_EQ(list.first, nullptr);
}

TEST_F(PersonalInfoTest, LinesAreSplitAtEveryCrLfOnly)
{
    Write("a\r\n\r\nb\nc\r\n\r\n");
    IniLineList list;
    ASSERT_EQ(Auth_LoadIniLines(&list, kFile, 1252), TRUE);
    std::vector<std::u16string> lines;
    for (IniLineNode* n = list.first; n; n = n->next) lines.push_back(n->text);
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"a", u"", u"b\nc", u""}));
    ASSERT_NE(list.last, nullptr);
    EXPECT_EQ(list.last->next, nullptr);
    EXPECT_EQ(list.last->text[0], 0);
}

// Windows-1252 as an independent codec (Python's "cp1252") defines bytes 0x80-0x9F; the other
// bytes from 0xA0 are their Latin-1 code points. 0 marks the five bytes it leaves undefined.
constexpr char16_t kHighBytes[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

TEST_F(PersonalInfoTest, EveryDefinedByteDecodesAsWindows1252)
{
    std::string value;
    std::u16string expected;
    for (int b = 0x21; b < 0x100; ++b) {  // a leading blank would be trimmed
        if (b == '"' || b == '=' || b == '\r' || b == '\n') continue;
        const char16_t wide = b >= 0x80 && b < 0xA0 ? kHighBytes[b - 0x80] : static_cast<char16_t>(b);
        if (wide == 0) continue;
        value += static_cast<char>(b);
        expected += wide;
    }
    Write("[PersonalInfo]\r\nZQUserKey=" + value + "\r\n");
    IniLineList list;
    ASSERT_EQ(Auth_LoadIniLines(&list, kFile, 932), TRUE);  // the code page asked for does not matter
    WCHAR out[260] = {};
    Auth_ReadPersonalUserKey(&list, out, 260);
    EXPECT_EQ(std::u16string(out), expected);
    // Control bytes decode to themselves as well.
    Write(std::string("[PersonalInfo]\r\nZQUserKey=\x01\x1f\x7f\r\n"));
    Auth_DestroyIniLineList(&list);
    ASSERT_EQ(Auth_LoadIniLines(&list, kFile, 1252), TRUE);
    Auth_ReadPersonalUserKey(&list, out, 260);
    EXPECT_EQ(std::u16string(out), u"\x01\x1f\x7f");
}

}  // namespace
