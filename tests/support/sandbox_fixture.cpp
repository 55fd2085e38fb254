#include "sandbox_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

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

bool CopyDriverWithTabSetting(const std::string& copy, const char* value)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::copy(DriverDirectory(), copy, fs::copy_options::recursive, error);
    if (error) return false;
    const fs::path file = fs::path(copy) / "QELMAR_D.XPD";
    std::ifstream in(file, std::ios::binary);
    std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    const size_t key = data.find(std::string("PPS_TabPaperSetting\0", 20));
    if (key == std::string::npos) return false;
    const size_t field = data.find("TYPE2", key);
    if (field == std::string::npos || field - key >= 64) return false;
    std::string text(value);
    text.resize(5, '\0');
    data.replace(field, 5, text);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << data;
    return static_cast<bool>(out);
}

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
