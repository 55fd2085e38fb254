// The renderer's build of the per-user registry: a user key is only opened unless creation is
// asked for, a printer key path fits the caller's buffer, and a per-page list is found under the
// path the submitting computer stored it with.
#include <cstring>
#include <string>

#include "devmode/user_registry.h"
#include "sandbox_fixture.h"
#include "win/errors.h"
#include "win/platform_control.h"

namespace {

constexpr char16_t kDriverName[] = u"Test PCL XL Driver";

using UserRegistryRenderTest = testing_support::SandboxTest;

TEST_F(UserRegistryRenderTest, UserKeyIsCreatedOnlyWhenAskedFor)
{
    const char16_t subKey[] = u"Software\\VARDEN TESSORA\\Probe";
    HKEY key = nullptr;
    EXPECT_EQ(Mdl_CreateUserRegKey(nullptr, 0, subKey, &key), +ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    ASSERT_EQ(Mdl_CreateUserRegKey(nullptr, 1, subKey, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    key = nullptr;
    EXPECT_EQ(Mdl_CreateUserRegKey(nullptr, 0, subKey, &key), ERROR_SUCCESS);
    EXPECT_NE(key, nullptr);
    RegCloseKey(key);
    EXPECT_EQ(Mdl_CreateUserRegKey(nullptr, 0, subKey, nullptr), +ERROR_INVALID_PARAMETER);
}

TEST_F(UserRegistryRenderTest, KeyPathFitsTheCallersBuffer)
{
    struct Case {
        const char16_t* name;
        const char16_t* prefix;
        DWORD size;
        DWORD result;
        const char16_t* path;
    } cases[] = {
        {u"\\\\server\\P", nullptr, 9, ERROR_SUCCESS, u"server\\P"},  // eight characters and the end
        {u"\\\\server\\P", nullptr, 8, ERROR_INSUFFICIENT_BUFFER, nullptr},
        {u"P", u"HOST", 7, ERROR_SUCCESS, u"HOST\\P"},
        {u"P", u"HOST", 6, ERROR_INSUFFICIENT_BUFFER, nullptr},
        {u"P", nullptr, 0, ERROR_INSUFFICIENT_BUFFER, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size);
        WCHAR out[kKeyPathChars];
        std::fill(std::begin(out), std::end(out), u'#');
        EXPECT_EQ(Mdl_PrinterNameToKeyPath(c.name, c.prefix, out, c.size), c.result);
        if (c.path != nullptr) {
            EXPECT_EQ(std::u16string(out), c.path);
        }
        EXPECT_EQ(out[c.size], u'#');  // nothing written past the buffer
    }
}

// A user who printed from the computer CLIENT to the printer P that this computer (HOST) shares
// stored list 3 under HOST\P; a job submitted here from HOST itself, or with no submitting
// computer known, reads the list under P.
TEST_F(UserRegistryRenderTest, ListOfAJobFromAnotherComputerIsFoundUnderThisComputersName)
{
    platform::SetComputerName(u"HOST");
    auto store = [](const char16_t* keyPath, const char16_t* listName) {
        const std::u16string subKey =
            std::u16string(u"Software\\VARDEN TESSORA\\") + kDriverName + u"\\" + keyPath + u"\\InterSheetList3";
        HKEY key = nullptr;
        ASSERT_EQ(Mdl_CreateUserRegKey(nullptr, 1, subKey.c_str(), &key), ERROR_SUCCESS);
        RegSetValueExW(key, u"InterSheetListName", 0, REG_SZ, reinterpret_cast<const BYTE*>(listName),
                       static_cast<DWORD>((std::char_traits<char16_t>::length(listName) + 1) * 2));
        RegCloseKey(key);
    };
    store(u"HOST\\P", u"from CLIENT");
    store(u"P", u"local");
    struct Case {
        const char16_t* machine;
        const char16_t* listName;
    } cases[] = {{u"CLIENT", u"from CLIENT"}, {u"HOST", u"local"}, {nullptr, u"local"}, {u"", u"local"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine ? std::string(c.machine, c.machine + std::char_traits<char16_t>::length(c.machine))
                               : "none");
        InterSheetList* list = Mdl_LoadInterSheetList(nullptr, c.machine, nullptr, u"\\\\P", kDriverName, 3);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(std::u16string(list->name), c.listName);
        Mdl_FreeInterSheetList(list);
    }
    // Reading a list the user never stored creates nothing in the user's hive.
    InterSheetList* none = Mdl_LoadInterSheetList(nullptr, u"CLIENT", nullptr, u"Q", kDriverName, 4);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(+none->pageCount, 0);
    Mdl_FreeInterSheetList(none);
    HKEY key = nullptr;
    const std::u16string missing =
        std::u16string(u"Software\\VARDEN TESSORA\\") + kDriverName + u"\\HOST\\Q\\InterSheetList4";
    EXPECT_EQ(Mdl_CreateUserRegKey(nullptr, 0, missing.c_str(), &key), +ERROR_FILE_NOT_FOUND);
}

}  // namespace
