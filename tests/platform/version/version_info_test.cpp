// Version resources: none for a host file, the product version a test gave a file (its path
// compared without regard to case), and only the root block offered.
#include <vector>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/version.h"

namespace {

class VersionInfoTest : public testing_support::SandboxTest {};

TEST_F(VersionInfoTest, FileWithoutVersionResource)
{
    DWORD handle = 5;
    EXPECT_EQ(GetFileVersionInfoSizeW(u"C:\\Program Files\\Office\\EXCEL.EXE", &handle), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_EQ(handle, 0u);
}

TEST_F(VersionInfoTest, VersionResourceGivenByTheTest)
{
    platform::SetFileVersionResource(u"C:\\Program Files\\Office\\EXCEL.EXE", 0x000F0002, 0x00030004);
    const WCHAR path[] = u"c:\\program files\\office\\excel.exe";
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> data(size);
    EXPECT_FALSE(GetFileVersionInfoW(path, handle, size - 1, data.data()));
    ASSERT_TRUE(GetFileVersionInfoW(path, handle, size, data.data()));

    LPVOID fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), u"\\", &fixed, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info->dwProductVersionMS, 0x000F0002u);
    EXPECT_EQ(info->dwProductVersionLS, 0x00030004u);
    EXPECT_FALSE(VerQueryValueW(data.data(), u"\\StringFileInfo\\040904B0\\ProductName", &fixed, &length));

    platform::SetSandboxRoot(sandbox_);
    EXPECT_EQ(GetFileVersionInfoSizeW(path, &handle), 0u);
}

}  // namespace
