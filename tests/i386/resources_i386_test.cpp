// The i386 resource libraries QELMAR_R and QELMAR_S give a 32-bit program the same resources as
// the x86-64 builds give theirs: every entry of the x86-64 library's table is found in the i386
// library through the resource calls, with the same size and bytes, and the tables are as long.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(in ? static_cast<size_t>(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

struct ResourceEntry {
    unsigned type, id, offset, size, language;
};

// The table the x86-64 library was compiled with: {type, id, bytes + offset, size, language}.
std::vector<ResourceEntry> HostTable(const std::string& path)
{
    const std::string text = ReadFile(path);
    const std::regex row(R"(\{(\d+), (\d+), \w+ \+ (\d+), (\d+), (\d+)\})");
    std::vector<ResourceEntry> entries;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
        entries.push_back({static_cast<unsigned>(std::stoul((*it)[1])), static_cast<unsigned>(std::stoul((*it)[2])),
                           static_cast<unsigned>(std::stoul((*it)[3])), static_cast<unsigned>(std::stoul((*it)[4])),
                           static_cast<unsigned>(std::stoul((*it)[5]))});
    return entries;
}

class ResourcesI386Test : public testing_support::SandboxTest {};

TEST_F(ResourcesI386Test, TheI386LibrariesGiveTheResourcesOfTheX8664Builds)
{
    const struct {
        const char16_t* library;
        const char* hostLibrary;
        const char* hostResources;  // the folder of the x86-64 build's compiled resources
    } cases[] = {
        {u"QELMAR_R.DLL", "/driver/QELMAR_R.DLL", "/driver/rindimg/resources"},
        {u"QELMAR_S.DLL", "/driver/QELMAR_S.DLL", "/driver/rdlg/w32/resources"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hostLibrary);
        const std::string host = QELMAR_HOST_BUILD_DIR;
        const std::string blob = ReadFile(host + c.hostResources + "/resources.bin");
        const std::vector<ResourceEntry> table = HostTable(host + c.hostResources + "/resources.inc");
        ASSERT_FALSE(blob.empty());
        ASSERT_FALSE(table.empty());
        // The bytes are those the x86-64 library carries.
        const std::string hostLibrary = ReadFile(host + c.hostLibrary);
        EXPECT_NE(memmem(hostLibrary.data(), hostLibrary.size(), blob.data(), blob.size()), nullptr);

        HMODULE library = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\" + c.library).c_str());
        ASSERT_NE(library, nullptr);
        auto tableProc =
            reinterpret_cast<MODULE_RESOURCE_TABLE_PROC>(GetProcAddress(library, MODULE_RESOURCE_TABLE_EXPORT));
        ASSERT_NE(tableProc, nullptr);
        ULONG count = 0;
        ASSERT_NE(tableProc(&count), nullptr);
        EXPECT_EQ(count, table.size());
        size_t same = 0;
        for (const ResourceEntry& e : table) {
            HRSRC found = FindResourceExW(library, MAKEINTRESOURCEW(static_cast<WORD>(e.type)),
                                          MAKEINTRESOURCEW(static_cast<WORD>(e.id)), static_cast<WORD>(e.language));
            ASSERT_NE(found, nullptr) << e.type << "/" << e.id;
            ASSERT_EQ(SizeofResource(library, found), e.size) << e.type << "/" << e.id;
            const void* bytes = LockResource(LoadResource(library, found));
            ASSERT_LE(e.offset + e.size, blob.size());
            if (std::memcmp(bytes, blob.data() + e.offset, e.size) == 0) ++same;
            else ADD_FAILURE() << "resource " << e.type << "/" << e.id << " differs";
        }
        EXPECT_EQ(same, table.size());
        FreeLibrary(library);
    }
}

}  // namespace
