// The fuzz targets' input file in a private sandbox.
#include "fuzz_input_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "win/platform_control.h"

namespace fuzz_xpd {
namespace {

std::string MakeSandbox()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "xpd-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    platform::SetSandboxRoot(pattern);
    std::filesystem::create_directories(std::filesystem::path(pattern) / "drive_c");
    return (std::filesystem::path(pattern) / "drive_c" / "input.xpd").string();
}

}  // namespace

const char16_t* WriteInput(const uint8_t* data, size_t size)
{
    static const std::string hostPath = MakeSandbox();
    FILE* out = std::fopen(hostPath.c_str(), "wb");
    if (!out) std::abort();
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
    return u"C:\\input.xpd";
}

XpdFile* OpenInMemory(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu) return nullptr;
    auto* file = static_cast<XpdFile*>(std::calloc(1, sizeof(XpdFile)));
    auto* buffer = static_cast<BYTE*>(std::malloc(size ? size : 1));
    if (!file || !buffer) std::abort();
    if (size) std::memcpy(buffer, data, size);
    file->buffer = buffer;
    file->size = static_cast<DWORD>(size);
    file->sizeKnown = 1;
    file->pathIsWide = 1;
    std::memcpy(file->path.wide, u"C:\\input.xpd", sizeof(u"C:\\input.xpd"));
    return file;
}

}  // namespace fuzz_xpd
