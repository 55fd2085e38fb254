#include "sandbox_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "win/platform_control.h"

namespace testing_support {

std::string MakeFreshSandbox()
{
    const char* base = std::getenv("QELMAR_SANDBOX_BASE");
    std::string root = base && *base ? base : QELMAR_SANDBOX_BASE_DEFAULT;
    std::filesystem::create_directories(root);
    std::string pattern = root + "/sb-XXXXXX";
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    platform::SetSandboxRoot(pattern);
    return pattern;
}

std::string DriverDirectory() { return QELMAR_DRIVER_DIR; }

void SandboxTest::SetUp()
{
    sandbox_ = MakeFreshSandbox();
    platform::MountDirectory(platform::kPrinterDriverDirectory, DriverDirectory());
}

void SandboxTest::TearDown()
{
    platform::UnloadAllModules();
    std::error_code ec;
    std::filesystem::remove_all(sandbox_, ec);
}

}  // namespace testing_support
