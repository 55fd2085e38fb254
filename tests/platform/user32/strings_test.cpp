// Strings of a module's string table: copying and cutting, the read-only pointer form, missing
// strings, and blocks whose counts run past their bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "sandbox_fixture.h"
#include "win/platform_control.h"
#include "win/user32.h"

namespace {

class StringsTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        platform::MountDirectory(u"C:\\Fixtures", QELMAR_TESTLIB_DIR);
        module = LoadLibraryW(u"C:\\Fixtures\\TESTLIB_RES.DLL");
        ASSERT_NE(module, nullptr) << GetLastError();
    }
    void TearDown() override
    {
        if (module) FreeLibrary(module);
        SandboxTest::TearDown();
    }
    HMODULE module = nullptr;
};

TEST_F(StringsTest, CopiesTerminatedAndCutToTheBuffer)
{
    struct Case {
        const char* name;
        UINT id;
        int size;
        int returned;
        const char16_t* text;
    } cases[] = {
        {"whole string", 1, 64, 12, u"Japanese one"},
        {"cut to size - 1", 1, 5, 4, u"Japa"},
        {"room for the terminator only", 1, 1, 0, u""},
        {"last slot of a block", 15, 64, 23, u"Last of the first block"},
        {"first slot of the next block", 16, 64, 25, u"First of the second block"},
        {"empty string", 2, 64, 0, u""},
        {"slot left empty in a present block", 3, 64, 0, u""},
        {"block the module lacks", 500, 64, 0, u""},
        {"count past the block's bytes", 1600, 64, 0, u""},
        {"block ending before the slot", 1628, 64, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WCHAR buffer[64];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(LoadStringW(module, c.id, buffer, c.size), c.returned);
        EXPECT_EQ(std::u16string(buffer), c.text);
        if (c.size < 64) {
            EXPECT_EQ(buffer[c.size], u'#') << "wrote past the given size";
        }
    }
}

TEST_F(StringsTest, SizeZeroGivesTheStoredTextItself)
{
    WCHAR slot[sizeof(const WCHAR*) / sizeof(WCHAR)] = {};
    EXPECT_EQ(LoadStringW(module, 15, slot, 0), 23);
    const WCHAR* stored = nullptr;
    std::memcpy(&stored, slot, sizeof stored);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::u16string(stored, 23), u"Last of the first block");

    EXPECT_EQ(LoadStringW(module, 500, slot, 0), 0);
    std::memcpy(&stored, slot, sizeof stored);
    EXPECT_EQ(stored, nullptr);
}

}  // namespace
