// Test support for the description data readers.
#include "xpd_test_files.h"

#include <filesystem>
#include <fstream>

#include "compiler.h"

namespace xpd_test {

Bytes& Bytes::Resize(size_t size)
{
    if (data.size() < size) data.resize(size, 0);
    return *this;
}

Bytes& Bytes::U32(size_t at, uint32_t value)
{
    Resize(at + 4);
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return *this;
}

Bytes& Bytes::U16(size_t at, uint16_t value)
{
    Resize(at + 2);
    data[at] = static_cast<uint8_t>(value);
    data[at + 1] = static_cast<uint8_t>(value >> 8);
    return *this;
}

Bytes& Bytes::U8(size_t at, uint8_t value)
{
    Resize(at + 1);
    data[at] = value;
    return *this;
}

Bytes& Bytes::Text(size_t at, const std::string& text, bool terminate)
{
    Resize(at + text.size() + (terminate ? 1 : 0));
    for (size_t i = 0; i < text.size(); ++i) data[at + i] = static_cast<uint8_t>(text[i]);
    if (terminate) data[at + text.size()] = 0;
    return *this;
}

Bytes& Bytes::Wide(size_t at, const std::u16string& text, bool terminate)
{
    for (size_t i = 0; i < text.size(); ++i) U16(at + 2 * i, text[i]);
    if (terminate) U16(at + 2 * text.size(), 0);
    return *this;
}

size_t DirectoryImage::AddEntry(const std::string& name, size_t at)
{
    if (at == 0) at = entries.empty() ? 8 : entries.back() + 64;
    bytes.Resize(at + 64);
    bytes.Text(at, name);
    entries.push_back(at);
    return at;
}

void DirectoryImage::SetItems(size_t entry, uint32_t count, uint32_t defaultItem, uint32_t array)
{
    bytes.U32(entry + 52, count).U32(entry + 56, defaultItem).U32(entry + 60, array);
}

void DirectoryImage::Finish(uint32_t limit)
{
    if (limit == 0) limit = entries.empty() ? 8 : static_cast<uint32_t>(entries.back() + 64);
    for (size_t i = 0; i < entries.size(); ++i) {
        bytes.U32(entries[i] + 48, i + 1 < entries.size() ? static_cast<uint32_t>(entries[i + 1]) : limit);
    }
    bytes.U32(0, static_cast<uint32_t>(bytes.Size())).U32(4, limit);
}

std::u16string XpdTest::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::filesystem::path folder = std::filesystem::path(sandbox_) / "drive_c";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    std::u16string path = u"C:\\";
    for (char c : name) path += static_cast<char16_t>(c);
    return path;
}

std::u16string XpdTest::CompileToFile(const std::string& name, const std::string& source)
{
    return WriteFile(name, xpdc::CompileText(name + ".xpds", source).bytes);
}

XpdFile* XpdTest::Open(const std::u16string& path)
{
    XpdFile* file = Xpd_Open(path.c_str(), 0);
    EXPECT_NE(file, nullptr) << "cannot open the test file";
    return file;
}

}  // namespace xpd_test
