#include "sandbox_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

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

bool CopyDriverWithFeatureValues(const std::string& copy, const std::vector<FeatureValueChange>& changes)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::copy(DriverDirectory(), copy, fs::copy_options::recursive, error);
    if (error) return false;
    const fs::path file = fs::path(copy) / "QELMAR_D.XPD";
    std::ifstream in(file, std::ios::binary);
    std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    for (const FeatureValueChange& change : changes) {
        // The compiled pair: the key's field, then the value's field within 64 bytes of it. A text
        // entry may carry the same name elsewhere; the pair is the occurrence with the value after it.
        const std::string name = std::string(change.key) + '\0';
        size_t field = std::string::npos;
        for (size_t key = data.find(name); key != std::string::npos && field == std::string::npos;
             key = data.find(name, key + 1)) {
            const size_t value = data.find(change.from, key);
            if (value != std::string::npos && value - key < 64) field = value;
        }
        const std::string to(change.to);
        const size_t length = std::string(change.from).size();
        if (field == std::string::npos || to.size() > length) return false;
        std::string text = to;
        text.resize(length, '\0');
        data.replace(field, length, text);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << data;
    return static_cast<bool>(out);
}

bool CopyDriverWithTabSetting(const std::string& copy, const char* value)
{
    return CopyDriverWithFeatureValues(copy, {{"PPS_TabPaperSetting", "TYPE2", value}});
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
