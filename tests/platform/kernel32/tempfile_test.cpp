// The temporary folder and temporary file names in the Windows form.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

// Checks the temporary folder's path and the file names formed in it. SetUp stops the clock at a
// known tick count, which makes the generated numbers predictable. With number 0 the call looks
// for a free name and creates the file, so later calls move on to the next number; a given number
// just forms a name. Failures answer 0 and set the last error.
class TempFileTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ASSERT_TRUE(platform::SetFixedClock({2024, 3, 0, 15, 12, 0, 0, 0}, 0x12345));
    }
};

TEST_F(TempFileTest, TempPathIsAnExistingSandboxFolder)
{
    WCHAR path[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, path);
    EXPECT_EQ(std::u16string(path), u"C:\\Windows\\Temp\\");
    EXPECT_EQ(length, 16u);
    EXPECT_EQ(GetFileAttributesW(path), FILE_ATTRIBUTE_DIRECTORY);

    // Too small: the size needed with the NUL, and the buffer untouched.
    WCHAR small[16] = {u'x'};
    // The path has 16 characters, so 16 places do not hold its NUL and the answer is 17. On
    // success the count leaves the NUL out.
    EXPECT_EQ(GetTempPathW(16, small), 17u);
    EXPECT_EQ(small[0], u'x');
    char ansi[MAX_PATH];
    EXPECT_EQ(GetTempPathA(MAX_PATH, ansi), 16u);
    EXPECT_STREQ(ansi, "C:\\Windows\\Temp\\");
}

TEST_F(TempFileTest, UniqueNamesAreCreatedAndDoNotRepeat)
{
    WCHAR first[MAX_PATH], second[MAX_PATH];
    // The stopped tick count 0x12345 starts the numbers at 0x2345; only three prefix characters count.
    EXPECT_EQ(GetTempFileNameW(u"C:\\Windows\\Temp", u"qelmar", 0, first), 0x2345u);
    EXPECT_EQ(std::u16string(first), u"C:\\Windows\\Temp\\qel2345.TMP");
    EXPECT_NE(GetFileAttributesW(first), INVALID_FILE_ATTRIBUTES);
    // The first file now occupies 2345, so the number moves on. The folder's trailing backslash is
    // not doubled in the name.
    EXPECT_EQ(GetTempFileNameW(u"C:\\Windows\\Temp\\", u"qelmar", 0, second), 0x2346u);
    EXPECT_EQ(std::u16string(second), u"C:\\Windows\\Temp\\qel2346.TMP");

    char ansi[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA("C:\\Windows\\Temp", "qel", 0, ansi), 0x2347u);
    EXPECT_STREQ(ansi, "C:\\Windows\\Temp\\qel2347.TMP");
    // Another prefix is another name space: its first number is free.
    EXPECT_EQ(GetTempFileNameA("C:\\Windows\\Temp", "a", 0, ansi), 0x2345u);
}

TEST_F(TempFileTest, GivenNumberFormsTheNameOnly)
{
    WCHAR name[MAX_PATH];
    // The name takes the low 16 bits, ABCD, while the answer is the whole number.
    EXPECT_EQ(GetTempFileNameW(u"C:\\Windows\\Temp", u"ab", 0x1234ABCD, name), 0x1234ABCDu);
    EXPECT_EQ(std::u16string(name), u"C:\\Windows\\Temp\\abABCD.TMP");
    EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);
}

TEST_F(TempFileTest, BadFoldersFail)
{
    WCHAR name[MAX_PATH] = {};
    SetLastError(0);
    EXPECT_EQ(GetTempFileNameW(u"C:\\NoSuchFolder", u"x", 0, name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    SetLastError(0);
    // The path climbs above the drive's root and is refused. The host check below makes sure that
    // no file was created one level up.
    EXPECT_EQ(GetTempFileNameW(u"C:\\..", u"x", 0, name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(std::filesystem::exists(sandbox_ + "/x2345.TMP"));
    // The folder has 3 + 250 = 253 characters. A backslash, the prefix, at least one digit, ".TMP"
    // and the NUL need 8 more, which exceeds MAX_PATH, 260.
    std::u16string longFolder = u"C:\\" + std::u16string(250, u'd');
    SetLastError(0);
    EXPECT_EQ(GetTempFileNameW(longFolder.c_str(), u"x", 1, name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
    SetLastError(0);
    EXPECT_EQ(GetTempFileNameW(u"C:\\Windows\\Temp", u"x", 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
