// The download-manager tool: found through its App Paths registration in the 32-bit view, started
// as a program of its own when its file is there.
#include <string>

#include "proc_fixture.h"
#include "proc/proc_dlmanager.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

using proc_test::DriverFolder;
using proc_test::ProcTest;

// Checks how the download-manager tool's path is put together from a registry key and a file name,
// and what happens when the tool is started. Register writes the folder into a key's Path value,
// MakeFile puts a file on disk, and Path asks the code under test for the result. The steps inside
// a test build on each other, since keys and files made early are still there for the later
// expectations.
constexpr char16_t k32BitAppPaths[] = u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr char16_t k64BitAppPaths[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

void Register(const std::u16string& key, const std::u16string& folder)
{
    HKEY opened = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
        ERROR_SUCCESS);
    // The size of REG_SZ data is in bytes and counts the terminating null: the 17 characters of
    // C:\Tools\Kestavin give 18 * 2 = 36.
    ASSERT_EQ(RegSetValueExW(opened, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                             static_cast<DWORD>((folder.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(opened);
}

void MakeFile(const std::u16string& path)
{
    // CreateDirectoryW makes one level at a time, so the parent comes first. Its result is ignored
    // because the folder may already exist; a real failure surfaces in the assertion on the file.
    CreateDirectoryW(u"C:\\Tools", nullptr);
    CreateDirectoryW(u"C:\\Tools\\Kestavin", nullptr);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

std::u16string Path()
{
    WCHAR path[520];
    Ui_GetDLManagerPath(path);
    return path;
}

TEST_F(ProcTest, TheToolIsFoundThroughItsRegistrationInThe32BitView)
{
    DriverFolder folder;
    folder.dataSource = "layout description\nentry \"Country\" country { language 1033 }\n";  // no DLManagerSetting
    Install(folder);
    EXPECT_EQ(Path(), u"");
    EXPECT_FALSE(IsInstalledDLManager());

    // Only in the 64-bit view: not found.
    Register(std::u16string(k64BitAppPaths) + u"KESTAVIN.EXE", u"C:\\Tools\\Kestavin");
    EXPECT_EQ(Path(), u"");

    // The built-in name, with and without a trailing backslash on the folder.
    for (const char16_t* folderValue : {u"C:\\Tools\\Kestavin", u"C:\\Tools\\Kestavin\\"}) {
        // The second pass overwrites the same value, and the joined path must still hold a single
        // separator.
        Register(std::u16string(k32BitAppPaths) + u"KESTAVIN.EXE", folderValue);
        EXPECT_EQ(Path(), u"C:\\Tools\\Kestavin\\KESTAVIN.EXE");
    }
    // Registered, but the folder lacks the file: not installed, and nothing is started.
    EXPECT_FALSE(IsInstalledDLManager());
    // Empties the record of process starts, so the check below sees only what Ui_StartDLManager
    // adds.
    platform::TakeProcessStarts();
    EXPECT_FALSE(Ui_StartDLManager());
    EXPECT_TRUE(platform::TakeProcessStarts().empty());

    MakeFile(u"C:\\Tools\\Kestavin\\KESTAVIN.EXE");
    EXPECT_TRUE(IsInstalledDLManager());
    EXPECT_TRUE(Ui_StartDLManager());
    const auto starts = platform::TakeProcessStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].application, u"C:\\Tools\\Kestavin\\KESTAVIN.EXE");
    EXPECT_EQ(starts[0].commandLine, u"\"C:\\Tools\\Kestavin\\KESTAVIN.EXE\"");
    EXPECT_FALSE(starts[0].inheritHandles);
    EXPECT_EQ(starts[0].creationFlags, 0u);
    EXPECT_FALSE(starts[0].environment);
    EXPECT_EQ(starts[0].currentDirectory, u"");
}

TEST_F(ProcTest, TheDataNamesTheToolsFile)
{
    DriverFolder folder;
    folder.dataSource = "layout description\nentry \"DLManagerSetting\" keyvalue { \"DLFileName\" = \"DLMGR.EXE\" }\n";
    Install(folder);
    // Once the data names DLMGR.EXE, a registration under the built-in name no longer counts.
    Register(std::u16string(k32BitAppPaths) + u"KESTAVIN.EXE", u"C:\\Tools\\Kestavin");
    EXPECT_EQ(Path(), u"");
    Register(std::u16string(k32BitAppPaths) + u"DLMGR.EXE", u"C:\\Tools\\Kestavin");
    EXPECT_EQ(Path(), u"C:\\Tools\\Kestavin\\DLMGR.EXE");
}

}  // namespace
