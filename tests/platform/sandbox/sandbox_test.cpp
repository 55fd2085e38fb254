// Path mapping: drive C inside the sandbox, mounts, letter case, and paths that would leave it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sandbox_fixture.h"
#include "win/errors.h"
#include "win/platform_control.h"

namespace {

using SandboxPathTest = testing_support::SandboxTest;

TEST_F(SandboxPathTest, WindowsPathsMapIntoTheSandboxAndBack)
{
    std::string host;
    // Dot parts are resolved within the path: `.` is dropped and `job` is cancelled by the `..`
    // after it, which leaves Temp and a.txt.
    ASSERT_TRUE(platform::MapWindowsPath(u"C:\\Temp\\.\\job\\..\\a.txt", host));
    EXPECT_EQ(host, sandbox_ + "/drive_c/Temp/a.txt");
    EXPECT_EQ(platform::HostToWindowsPath(host), u"C:\\Temp\\a.txt");

    // Forward slashes and any letter case are accepted on the way in, but the way back gives one
    // fixed spelling, so a round trip need not return the text it began with.
    ASSERT_TRUE(platform::MapWindowsPath(u"c:/windows/system32/SPOOL/drivers/x64/3/qelmar_x.dll", host));
    EXPECT_EQ(host, testing_support::DriverDirectory() + "/QELMAR_X.DLL") << "mount, with the file's own case";
    EXPECT_EQ(platform::HostToWindowsPath(host), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QELMAR_X.DLL");
}

// Asks for the same host path again after each change of mounts or root, so an answer remembered
// from before the change would fail here.
TEST_F(SandboxPathTest, AHostPathIsMappedAfreshWhenTheMountsOrTheRootChange)
{
    // The name begins with the whole text of the sandbox root, so a plain prefix comparison would
    // wrongly count this folder as inside.
    const std::string folder = sandbox_ + "-elsewhere";
    std::filesystem::create_directories(folder);
    const std::string host = folder + "/tool.dll";
    EXPECT_EQ(platform::HostToWindowsPath(host).substr(0, 2), u"Z:") << "outside the sandbox and its mounts";
    ASSERT_TRUE(platform::MountDirectory(u"C:\\Tools", folder));
    EXPECT_EQ(platform::HostToWindowsPath(host), u"C:\\Tools\\tool.dll");
    ASSERT_TRUE(platform::SetSandboxRoot(folder));
    EXPECT_EQ(platform::HostToWindowsPath(host).substr(0, 2), u"Z:") << "a new root starts without mounts";
    EXPECT_EQ(platform::HostToWindowsPath(folder + "/drive_c/tool.dll"), u"C:\\tool.dll");
    // The root goes back to the fixture's sandbox before the folder is deleted, so the platform is
    // not left with a root that no longer exists.
    ASSERT_TRUE(platform::SetSandboxRoot(sandbox_));
    std::filesystem::remove_all(folder);
}

TEST_F(SandboxPathTest, PathsThatWouldLeaveTheSandboxAreRefused)
{
    struct Case {
        std::u16string path;
        DWORD error;
    } cases[] = {
        {u"C:\\..\\etc\\passwd", ERROR_ACCESS_DENIED},
        {u"C:\\a\\..\\..\\b", ERROR_ACCESS_DENIED},
        {u"/etc/passwd", ERROR_INVALID_NAME},
        {u"relative\\file.txt", ERROR_INVALID_NAME},
        {u"Z:\\etc\\passwd", ERROR_PATH_NOT_FOUND},
        {u"C:\\a:stream", ERROR_INVALID_NAME},
        {u"", ERROR_INVALID_NAME},
    };
    // Climbing is judged by depth: in C:\a\..\..\b the first `..` cancels `a` and the second would
    // rise above the drive. The error starts at 0, which no row expects, so a refusal that sets no
    // error fails too.
    for (const Case& c : cases) {
        std::string host;
        DWORD error = 0;
        EXPECT_FALSE(platform::MapWindowsPath(c.path, host, &error)) << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(error, c.error) << std::string(c.path.begin(), c.path.end());
    }
}

TEST_F(SandboxPathTest, ExistingEntriesAreMatchedWithoutRegardToCase)
{
    std::filesystem::create_directories(sandbox_ + "/drive_c/Data/Forms");
    std::ofstream(sandbox_ + "/drive_c/Data/Forms/Letter.ZLF") << "x";
    std::string host;
    // Folder names and the file name all differ in case from the disk. The result must carry the
    // disk's spelling, since a host file system that minds case would not find the caller's.
    ASSERT_TRUE(platform::MapWindowsPath(u"C:\\DATA\\forms\\letter.zlf", host));
    EXPECT_EQ(host, sandbox_ + "/drive_c/Data/Forms/Letter.ZLF");
}

}  // namespace
