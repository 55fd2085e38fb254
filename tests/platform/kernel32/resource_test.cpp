// Resource lookup through a module's resource table: by type, id and language, the errors that
// say which of them missed, and the found bytes and size.
#include <gtest/gtest.h>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

// Finds resources in test libraries and checks the handle, the last error and the bytes behind it.
// The fixture mounts the folder of built libraries at kFixtureDir, loads one module before each
// test and frees it afterwards. Found handles go through LoadResource and LockResource to reach
// the data. Misses must report whether the type, the id or the language was lacking.
constexpr char16_t kFixtureDir[] = u"C:\\Fixtures";
constexpr WORD kJapanese = 0x0411;
constexpr WORD kEnglish = 0x0409;

class ResourceTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        // The mount comes before the load, which names the library by its mounted path.
        platform::MountDirectory(kFixtureDir, QELMAR_TESTLIB_DIR);
        module = LoadLibraryW(u"C:\\Fixtures\\TESTLIB_RES.DLL");
        // A fatal failure in SetUp keeps the test body from running, so the tests use module
        // without checking it.
        ASSERT_NE(module, nullptr) << GetLastError();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when module is still null.
        if (module) FreeLibrary(module);
        SandboxTest::TearDown();
    }
    HMODULE module = nullptr;
};

// String 513 of string block 33: slot 0 (string 512) is empty, so slot 1 counts from the second
// WORD.
std::u16string String513(HMODULE module, HRSRC found)
{
    const auto* words = static_cast<const char16_t*>(LockResource(LoadResource(module, found)));
    EXPECT_EQ(words[0], 0);
    // Block 33 starts at string (33 - 1) * 16 = 512. Each slot is a length followed by that many
    // characters without a NUL, so words[1] is 12 for "Japanese 513" and its text starts at words
    // + 2.
    return std::u16string(words + 2, words[1]);
}

TEST_F(ResourceTest, LanguageChoosesAmongEntriesOfOneTypeAndId)
{
    struct Case {
        const char* name;
        WORD language;
        const char16_t* first;  // nullptr: not found
    } cases[] = {
        {"exact Japanese", kJapanese, u"Japanese 513"},
        {"exact English", kEnglish, u"English 513"},
        {"neutral takes the first in the table", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), u"English 513"},
        {"neutral primary with a sublanguage", MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), u"English 513"},
        {"a language the module lacks", 0x0407, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        HRSRC found = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(33), c.language);
        if (!c.first) {
            EXPECT_EQ(found, nullptr);
            // The type and id exist, as the other rows show, so the miss belongs to the language.
            EXPECT_EQ(GetLastError(), ERROR_RESOURCE_LANG_NOT_FOUND);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(String513(module, found), c.first);
    }
}

// The error names the first level that misses. Dialog 100 exists in this module, so asking for 101
// passes the type and fails at the id. A type given as the text DIALOG does not match the numeric
// RT_DIALOG.
TEST_F(ResourceTest, MissesNameTheLevelThatFailed)
{
    struct Case {
        const char* name;
        LPCWSTR type;
        LPCWSTR id;
        DWORD error;
    } cases[] = {
        {"type the module lacks", RT_BITMAP, MAKEINTRESOURCEW(1), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"id the module lacks", RT_DIALOG, MAKEINTRESOURCEW(101), ERROR_RESOURCE_NAME_NOT_FOUND},
        {"id given as a name", RT_DIALOG, u"FIXTURE", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"type given as a name", u"DIALOG", MAKEINTRESOURCEW(100), ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(FindResourceW(module, c.id, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(ResourceTest, FoundResourceGivesItsBytesAndSizeWhileLoaded)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(100), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    DWORD size = SizeofResource(module, found);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(bytes, nullptr);
    // A classic template: style, extended style, one item, the rectangle 0, 0, 100 x 50.
    ASSERT_GE(size, 18u);
    // Values are put together low byte first. The item count follows two four-byte styles at
    // offset 8; x and y take 10 to 13, so the width is at 14 and the height at 16.
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 1);
    EXPECT_EQ(bytes[14] | bytes[15] << 8, 100);
    EXPECT_EQ(bytes[16] | bytes[17] << 8, 50);
    // A null handle, as left by a failed search, gives size 0 and no data.
    EXPECT_EQ(SizeofResource(module, nullptr), 0u);
    EXPECT_EQ(LoadResource(module, nullptr), nullptr);
}

TEST_F(ResourceTest, ModuleWithoutTableHasNoResources)
{
    HMODULE plain = LoadLibraryW(u"C:\\Fixtures\\TESTLIB_B.DLL");
    ASSERT_NE(plain, nullptr);
    SetLastError(0);
    EXPECT_EQ(FindResourceW(plain, MAKEINTRESOURCEW(1), RT_STRING), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    // The fixture frees just its own module, so this one is released here.
    FreeLibrary(plain);
}

}  // namespace
