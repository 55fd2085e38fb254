// The resource scripts of QELMAR_S and QELMAR_R compiled by Debian's resource compiler for
// Windows (binutils-mingw-w64) match, resource by resource, what the project's resource compiler
// built into the libraries: templates item by item, everything else byte for byte. That compiler
// stores predefined window classes as upper-case names where the project's stores their ordinals,
// so classes are compared by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <tuple>

#include "sandbox_fixture.h"
#include "template_items.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

using ResourceKey = std::tuple<int, int, int>;  // type, id, language

// The resources of a compiled .res file: a sequence of records (sizes, type, name, language,
// data), each 4-byte aligned, the first an empty one. Named types or ids are reported as -1.
std::map<ResourceKey, std::vector<uint8_t>> ReadRes(const std::vector<uint8_t>& file)
{
    std::map<ResourceKey, std::vector<uint8_t>> out;
    size_t at = 0;
    // Reads a little-endian word: bytes 09 04 give 0x0409.
    auto word = [&](size_t o) { return static_cast<int>(file[o] | file[o + 1] << 8); };
    // 32 bytes is the smallest header, with ordinals for both type and name, and also the size of
    // the empty first record.
    while (at + 32 <= file.size()) {
        uint32_t dataSize, headerSize;
        std::memcpy(&dataSize, &file[at], 4);
        std::memcpy(&headerSize, &file[at + 4], 4);
        // Both sizes come from the file, so they are checked before the data is copied. A bad
        // record fails the test and ends the walk, and the records read so far are still returned.
        if (headerSize < 24 || at + headerSize + dataSize > file.size()) {
            ADD_FAILURE() << "malformed record at " << at;
            break;
        }
        size_t field = at + 8;
        // Reads one field and moves `field` past it: 4 bytes for an ordinal, or the whole string
        // with its terminator for a name. The type is stored before the id, so the two calls below
        // must stay in that order.
        auto nameOrOrdinal = [&]() {
            if (word(field) == 0xFFFF) {
                int value = word(field + 2);
                field += 4;
                return value;
            }
            while (word(field) != 0) field += 2;
            field += 2;
            return -1;
        };
        int type = nameOrOrdinal();
        int id = nameOrOrdinal();
        // The two fields vary in length, so padding follows them up to a 4-byte boundary. Then
        // come a 4-byte data version, 2 bytes of memory flags and the language, hence + 6. With
        // two ordinals, `field` is at + 16 and the language is at + 22.
        field = (field + 3) & ~size_t{3};
        int language = word(field + 6);
        // The empty first record has no data and is left out here, so it doesn't count as a
        // resource.
        if (dataSize > 0)
            out[{type, id, language}] =
                std::vector<uint8_t>(file.begin() + at + headerSize, file.begin() + at + headerSize + dataSize);
        // The next record starts on a 4-byte boundary: a 32-byte header with 5 data bytes at 0
        // ends at 37, and the next begins at 40.
        at = (at + headerSize + dataSize + 3) & ~size_t{3};
    }
    return out;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    // A file that can't be opened gives an empty vector, which ReadRes turns into an empty map,
    // and Compare stops on that.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Runs the reference compiler over a script; its include folder holds the drawn pictures.
std::vector<uint8_t> CompileWithReference(const std::string& script, const std::string& drawn, const std::string& out)
{
    std::ostringstream command;
    // The single quotes keep paths with spaces whole in the shell. Code page 65001 is UTF-8, `-O
    // res` asks for a .res file, the format ReadRes walks, and 2>&1 sends the compiler's errors to
    // the test's output.
    command << "'" << QELMAR_WINDRES << "' --preprocessor=cpp -c 65001 -I '" << drawn << "' -i '" << script << "' -o '"
            << out << "' -O res 2>&1";
    int status = std::system(command.str().c_str());
    // EXPECT and not ASSERT, because the fatal assertions of GoogleTest work only in functions
    // that return void.
    EXPECT_EQ(status, 0) << command.str();
    return ReadFile(out);
}

// Checks the two sets of resources in both directions: the library's own table against the
// reference's keys, then each reference resource against what the Windows resource calls find in
// the library.
class WindresCompareTest : public testing_support::SandboxTest {
protected:
    // Compares every resource of the library with the reference compiler's; returns the count.
    void Compare(const char16_t* library, const std::string& script, const std::string& drawn, const std::string& out)
    {
        HMODULE module = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\" + library).c_str());
        ASSERT_NE(module, nullptr);
        auto reference = ReadRes(CompileWithReference(script, drawn, out));
        ASSERT_FALSE(reference.empty());

        // The library exports a table of its resources. It is needed to notice one that the
        // reference lacks, since the loop over the reference further down would never ask for it.
        auto tableOf = GetProcAddressAs<MODULE_RESOURCE_TABLE_PROC>(module, MODULE_RESOURCE_TABLE_EXPORT);
        ASSERT_NE(tableOf, nullptr);
        ULONG count = 0;
        const MODULE_RESOURCE* table = tableOf(&count);
        EXPECT_EQ(count, reference.size()) << "resource count";
        for (ULONG i = 0; i < count; ++i) {
            ResourceKey key{static_cast<int>(table[i].type), static_cast<int>(table[i].id), table[i].language};
            EXPECT_TRUE(reference.count(key))
                << "type " << table[i].type << " id " << table[i].id << " only in the library";
        }
        for (const auto& [key, bytes] : reference) {
            auto [type, id, language] = key;
            SCOPED_TRACE("type " + std::to_string(type) + " id " + std::to_string(id) + " language " +
                         std::to_string(language));
            // Type and id are passed as integers in place of name pointers, and the language is
            // given explicitly so that the entry is looked up under the same three-part key.
            HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(static_cast<WORD>(type)),
                                          MAKEINTRESOURCEW(static_cast<WORD>(id)), static_cast<WORD>(language));
            ASSERT_NE(found, nullptr) << "missing from the library";
            const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
            // The resource's memory belongs to the loaded module, so it is copied and used before
            // FreeLibrary.
            std::vector<uint8_t> mine(data, data + SizeofResource(module, found));
            // 5 is RT_DIALOG.
            if (type == 5) {
                CompareTemplates(mine, bytes);
            } else {
                // Comparing inside EXPECT_TRUE keeps a failure message to the two sizes instead of
                // printing the contents.
                EXPECT_TRUE(mine == bytes) << "bytes differ (" << mine.size() << " and " << bytes.size() << ")";
            }
        }
        FreeLibrary(module);
    }

    // Parses both templates with the same reader and compares the results. A fatal assertion here
    // returns from this function only, so Compare goes on to the next resource.
    static void CompareTemplates(const std::vector<uint8_t>& mine, const std::vector<uint8_t>& reference)
    {
        std::string error;
        auto a = test_templates::Read(mine.data(), mine.size(), &error);
        ASSERT_TRUE(a) << "library's template: " << error;
        auto b = test_templates::Read(reference.data(), reference.size(), &error);
        ASSERT_TRUE(b) << "reference template: " << error;
        EXPECT_EQ(a->extended, b->extended);
        EXPECT_EQ(a->style, b->style);
        EXPECT_EQ(a->exStyle, b->exStyle);
        EXPECT_EQ(a->helpId, b->helpId);
        // Position and size are compared as one list so that a failure shows the whole rectangle.
        EXPECT_EQ((std::vector<int>{a->x, a->y, a->cx, a->cy}), (std::vector<int>{b->x, b->y, b->cx, b->cy}));
        EXPECT_EQ(a->caption, b->caption);
        EXPECT_EQ(std::make_tuple(a->pointSize, a->weight, a->italic, a->charset, a->face),
                  std::make_tuple(b->pointSize, b->weight, b->italic, b->charset, b->face));
        // Fatal, because the loop indexes both lists with the first one's size.
        ASSERT_EQ(a->items.size(), b->items.size());
        for (size_t n = 0; n < a->items.size(); ++n) {
            const auto& x = a->items[n];
            const auto& y = b->items[n];
            SCOPED_TRACE("item " + std::to_string(n) + ", id " + std::to_string(y.id));
            EXPECT_EQ(x.id, y.id);
            // Styles are sets of bits, so a failure also shows them in hexadecimal.
            EXPECT_EQ(x.style, y.style) << std::hex << x.style << " and " << y.style;
            EXPECT_EQ(x.exStyle, y.exStyle);
            EXPECT_EQ(x.helpId, y.helpId);
            EXPECT_EQ((std::vector<int>{x.x, x.y, x.cx, x.cy}), (std::vector<int>{y.x, y.y, y.cx, y.cy}));
            // An ordinal 0x80 on one side and the name "Button" on the other both become "BUTTON"
            // and match.
            EXPECT_EQ(test_templates::ClassName(x.windowClass), test_templates::ClassName(y.windowClass));
            EXPECT_EQ(x.text.isOrdinal, y.text.isOrdinal);
            // Ordinal and name can both be compared whichever form is used: Read leaves the unused
            // one at its default, 0 or empty.
            EXPECT_EQ(x.text.ordinal, y.text.ordinal);
            EXPECT_EQ(x.text.name, y.text.name);
            EXPECT_EQ(x.extraBytes, y.extraBytes);
        }
    }
};

TEST_F(WindresCompareTest, DialogLibraryMatchesTheReferenceCompiler)
{
    // Each test gives its own output file, so the two don't overwrite each other's compiled
    // resources.
    Compare(u"QELMAR_S.DLL", QELMAR_DIALOG_SCRIPT, QELMAR_DIALOG_PICTURES,
            QELMAR_TEST_BINARY_DIR "/resources/dialogs.res");
}

TEST_F(WindresCompareTest, ImageLibraryMatchesTheReferenceCompiler)
{
    Compare(u"QELMAR_R.DLL", QELMAR_IMAGE_SCRIPT, QELMAR_IMAGE_PICTURES,
            QELMAR_TEST_BINARY_DIR "/resources/images.res");
}

}  // namespace
