// Folder listings with wildcards, in name order, with the Windows errors for empty results.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

// Lists a small prepared folder through FindFirstFileW and FindNextFileW and checks the names,
// their order, the entry data and the errors. The fixture builds the folder anew in SetUp, and
// List runs a whole search from first entry to close, so the table tests need only compare its
// result. Tests about entry data or handle state call the search functions directly, because List
// keeps neither.
class FindTest : public testing_support::SandboxTest {
protected:
    // The base runs first, as the folders are created inside its sandbox. Each file holds its own
    // name as content, which fixes its size: "c.log" has 5 bytes. A fatal failure here keeps the
    // test body from running.
    void SetUp() override
    {
        SandboxTest::SetUp();
        ASSERT_TRUE(CreateDirectoryW(u"C:\\list", nullptr));
        ASSERT_TRUE(CreateDirectoryW(u"C:\\list\\sub", nullptr));
        for (const char* name : {"a.txt", "B.TXT", "c.log", "readme"}) {
            std::string host;
            ASSERT_TRUE(platform::MapWindowsPath(u"C:\\list", host));
            std::ofstream(host + "/" + name) << name;
        }
    }

    // Every name the search returns, in order; empty with the error when FindFirstFileW fails.
    std::vector<std::u16string> List(const char16_t* pattern, DWORD* error = nullptr)
    {
        std::vector<std::u16string> names;
        WIN32_FIND_DATAW data;
        SetLastError(0);
        HANDLE search = FindFirstFileW(pattern, &data);
        if (search == INVALID_HANDLE_VALUE) {
            // Read straight after the failed call, before another call can change it. The caller's
            // variable is written only on this path.
            if (error) *error = GetLastError();
            return names;
        }
        // FindFirstFileW has already delivered the first entry, so the loop stores a name before
        // it asks for the next one.
        do {
            names.emplace_back(data.cFileName);
        } while (FindNextFileW(search, &data));
        // FindNextFileW returns FALSE for a real failure too; only this code means that the
        // listing is complete. It is checked before FindClose, which might change the last error.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(search));
        return names;
    }
};

using Names = std::vector<std::u16string>;

TEST_F(FindTest, WildcardsMatchWithoutRegardToCase)
{
    struct Case {
        const char16_t* pattern;
        Names expected;
    };
    // "*.*" also matches names without a dot, and "readme.*" matches "readme". The dot entries
    // come only with the two patterns that match everything. Order ignores case, so "B.TXT" stands
    // between "a.txt" and "c.log" although a capital B sorts before a small a by code. Names come
    // back in their stored case, not that of the pattern.
    const Case cases[] = {
        {u"C:\\list\\*", {u".", u"..", u"a.txt", u"B.TXT", u"c.log", u"readme", u"sub"}},
        {u"C:\\list\\*.*", {u".", u"..", u"a.txt", u"B.TXT", u"c.log", u"readme", u"sub"}},
        {u"C:\\list\\*.txt", {u"a.txt", u"B.TXT"}},
        {u"C:\\list\\?.LOG", {u"c.log"}},
        {u"C:\\list\\readme.*", {u"readme"}},
        {u"C:\\LIST\\A.TXT", {u"a.txt"}},
        {u"C:\\list\\sub", {u"sub"}},
    };
    for (const Case& c : cases) EXPECT_EQ(List(c.pattern), c.expected) << std::string(c.pattern, c.pattern + 14);
}

TEST_F(FindTest, EntriesCarrySizeAndAttributes)
{
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(u"C:\\list\\c.log", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The content written in SetUp is the name itself, and "c.log" has 5 characters.
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    // A FILETIME counts units of 100 ns from 1601, so its low half wraps after about 429 seconds
    // and a high half of zero would mean that no real time was filled in.
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    EXPECT_TRUE(FindClose(search));
    search = FindFirstFileW(u"C:\\list\\sub", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(FindClose(search));
}

TEST_F(FindTest, FailuresGiveWindowsErrors)
{
    struct Case {
        const char16_t* pattern;
        DWORD error;
    };
    // An existing folder without a match gives ERROR_FILE_NOT_FOUND; a folder that is missing, or
    // is really a file, gives ERROR_PATH_NOT_FOUND. Wildcards count only in the last part of the
    // path, so "li*" as a folder is an invalid name.
    const Case cases[] = {
        {u"C:\\list\\*.doc", ERROR_FILE_NOT_FOUND},    {u"C:\\missing\\*", ERROR_PATH_NOT_FOUND},
        {u"C:\\list\\a.txt\\*", ERROR_PATH_NOT_FOUND}, {u"C:\\..\\*", ERROR_ACCESS_DENIED},
        {u"C:\\li*\\a.txt", ERROR_INVALID_NAME},       {u"*.txt", ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        DWORD error = 0;
        EXPECT_TRUE(List(c.pattern, &error).empty());
        EXPECT_EQ(error, c.error) << std::string(c.pattern, c.pattern + 8);
    }
}

TEST_F(FindTest, HandlesAreCheckedAndClosedOnce)
{
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(u"C:\\list\\*", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindClose(search));
    SetLastError(0);
    // Once closed, the search must be refused by a second close and by a further step alike.
    EXPECT_FALSE(FindClose(search));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(FindNextFileW(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // A file handle is no search handle.
    HANDLE file = CreateFileW(u"C:\\list\\a.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindClose(file));
    // The close succeeds only if the refused FindClose left the file handle open.
    EXPECT_TRUE(CloseHandle(file));
}

}  // namespace
