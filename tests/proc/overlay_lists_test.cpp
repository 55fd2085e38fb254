// The user's overlay form lists: the header check of form files on disk, the host list that
// keeps only usable files and renumbers them when stored, and the device list with its
// "name,comment,location" values.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "form_registry.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_texts.h"
#include "proc_fixture.h"
#include "win/advapi32.h"

namespace {

using proc_test::DriverFolder;
using spool_test::kDriver;
using spool_test::kPrinter;
namespace fs = std::filesystem;

// A form file header as written by a job that records a form: "ZLF1", the version, the header
// size, the ANSI name at 16 and, for version 2, the UTF-16 name at 96.
std::vector<char> Header(int version, const std::string& ansiName, const std::u16string& wideName = u"")
{
    std::vector<char> bytes(version == 1 ? 96 : 224, 0);
    std::memcpy(bytes.data(), "ZLF1", 4);
    bytes[4] = static_cast<char>(version);
    bytes[6] = static_cast<char>(version == 1 ? 96 : 224);
    std::memcpy(bytes.data() + 16, ansiName.data(), std::min<size_t>(ansiName.size(), 63));
    if (version >= 2) std::memcpy(bytes.data() + 96, wideName.data(), std::min<size_t>(wideName.size(), 63) * 2);
    return bytes;
}

class OverlayListTest : public proc_test::ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        Install(DriverFolder{});
        fs::create_directories(fs::path(sandbox_) / "drive_c" / "forms");
    }
    // Writes `bytes` as C:\forms\<name> and gives its Windows path.
    std::u16string Write(const std::string& name, const std::vector<char>& bytes)
    {
        std::ofstream(fs::path(sandbox_) / "drive_c" / "forms" / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const std::string path = "C:\\forms\\" + name;
        return std::u16string(path.begin(), path.end());
    }
    HKEY Key()
    {
        const std::u16string path =
            u"Software\\" + std::u16string(Ui_TextSettings().vendorWord) + u"\\" + kDriver + u"\\" + kPrinter;
        HKEY key = nullptr;
        EXPECT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        return key;
    }
    void Store(const std::vector<std::u16string>& values)
    {
        HKEY key = Key();
        for (size_t i = 0; i < values.size(); ++i) {
            const std::u16string name = u"Form" + std::u16string(1, static_cast<char16_t>(u'1' + i));
            RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(values[i].c_str()),
                           static_cast<DWORD>((values[i].size() + 1) * 2));
        }
        const DWORD count = static_cast<DWORD>(values.size());
        RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
        RegCloseKey(key);
    }
    // "FormCount" and the values 1 to 9 as stored (empty for a missing value).
    std::pair<DWORD, std::vector<std::u16string>> Stored()
    {
        HKEY key = Key();
        DWORD type = 0, count = 0, size = sizeof count;
        RegQueryValueExW(key, u"FormCount", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size);
        std::vector<std::u16string> values;
        for (int i = 1; i <= 9; ++i) {
            const std::u16string name = u"Form" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            WCHAR value[600] = {};
            size = sizeof value - 2;
            if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
                ERROR_SUCCESS)
                value[0] = 0;
            values.push_back(value);
        }
        RegCloseKey(key);
        return {count, values};
    }
};

TEST_F(OverlayListTest, OnlyWholeHeadersOfVersionOneOrTwoInRegularFilesAreForms)
{
    std::vector<char> shortTwo = Header(2, "Short");
    shortTwo.resize(200);
    std::vector<char> badStart = Header(1, "Bad");
    badStart[3] = '2';
    struct Case {
        const char* name;
        std::vector<char> bytes;
        bool valid;
    };
    const Case cases[] = {
        {"one.zlf", Header(1, "Letterhead"), true},      {"two.zlf", Header(2, "", u"Wide Name"), true},
        {"three.zlf", Header(3, "Future"), false},       {"short.zlf", shortTwo, false},
        {"tiny.zlf", std::vector<char>(95, 'Z'), false}, {"start.zlf", badStart, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayFormHeader header{};
        EXPECT_EQ(Ovl_ReadFormHeader(Write(c.name, c.bytes).c_str(), &header) != FALSE, c.valid);
    }
    OverlayFormHeader header{};
    ASSERT_TRUE(Ovl_ReadFormHeader(u"C:\\forms\\two.zlf", &header));
    EXPECT_EQ(std::u16string(header.descriptionW), u"Wide Name");
    ASSERT_TRUE(Ovl_ReadFormHeader(u"C:\\forms\\one.zlf", &header));
    EXPECT_EQ(std::string(header.description), "Letterhead");
    // A version-1 header keeps the version-2 block zero.
    for (int i = 96; i < 224; ++i) EXPECT_EQ(header.block[i], 0) << i;
    // A folder and a missing file are not forms.
    EXPECT_FALSE(Ovl_ReadFormHeader(u"C:\\forms", &header));
    EXPECT_FALSE(Ovl_ReadFormHeader(u"C:\\forms\\gone.zlf", &header));
}

TEST_F(OverlayListTest, ADeletedFileLeavesTheListAndTheNextSaveRenumbers)
{
    const std::u16string first = Write("a.zlf", Header(1, "A"));
    const std::u16string second = Write("b.zlf", Header(2, "B"));
    const std::u16string third = Write("c.zlf", Header(1, "C"));
    Store({first, second, third, first});  // the same path twice gives two entries
    fs::remove(fs::path(sandbox_) / "drive_c" / "forms" / "b.zlf");
    FormList* list = Ovl_OpenFormList(kPrinter, kDriver);
    ASSERT_NE(list, nullptr);
    std::vector<std::u16string> paths;
    for (const FormListNode* node = list->first; node; node = node->next) paths.push_back(node->path);
    EXPECT_EQ(paths, (std::vector<std::u16string>{first, third, first}));
    EXPECT_EQ(Stored().first, 4u);  // opening changes nothing stored
    ASSERT_TRUE(Ovl_SaveFormList(list));
    const auto [count, values] = Stored();
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(values[0], first);
    EXPECT_EQ(values[1], third);
    EXPECT_EQ(values[2], first);
    EXPECT_EQ(values[3], u"");
    // Removing every form and saving leaves "FormCount" 0 and no values.
    while (list->first) ASSERT_TRUE(Ovl_RemoveFormNode(list, list->first));
    ASSERT_TRUE(Ovl_SaveFormList(list));
    EXPECT_EQ(Stored().first, 0u);
    EXPECT_EQ(Stored().second[0], u"");
    EXPECT_TRUE(Ovl_CloseFormList(list));
}

// A form a job registers while the sheet has the list open (the job's own last accessed form)
// stays registered when the sheet saves the list, after the list's own forms; where the save
// moves it, the job's last accessed number follows it, so the job still records into its file.
TEST_F(OverlayListTest, AFormAJobRegistersWhileTheListIsOpenStaysAndKeepsItsFile)
{
    struct Case {
        const char* name;
        bool removeFirst;  // the user removes the first form before the save
        DWORD lastAccessed;
    };
    for (const Case& c : {Case{"kept as is", false, 3}, Case{"first removed", true, 2}}) {
        SCOPED_TRACE(c.name);
        const std::u16string first = Write("a.zlf", Header(1, "A"));
        const std::u16string second = Write("b.zlf", Header(2, "B"));
        const std::u16string recorded = Write("job.zlf", Header(2, "Job"));
        Store({first, second});
        HKEY key = Key();
        RegDeleteValueW(key, u"Form3");
        RegDeleteValueW(key, u"FormLastAccessed");
        FormList* list = Ovl_OpenFormList(kPrinter, kDriver);
        ASSERT_NE(list, nullptr);
        // The job registers its form as the next one and makes it the last accessed.
        const DWORD number = Frm_RegisterPath(key, recorded);
        ASSERT_EQ(number, 3u);
        RegSetValueExW(key, u"FormLastAccessed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
        if (c.removeFirst) {
            ASSERT_TRUE(Ovl_RemoveFormNode(list, list->first));
        }
        ASSERT_TRUE(Ovl_SaveFormList(list));
        const auto [count, values] = Stored();
        const std::vector<std::u16string> expected =
            c.removeFirst ? std::vector<std::u16string>{second, recorded} : std::vector{first, second, recorded};
        EXPECT_EQ(count, expected.size());
        EXPECT_EQ(std::vector<std::u16string>(values.begin(), values.begin() + 3),
                  (c.removeFirst ? std::vector<std::u16string>{second, recorded, u""} : expected));
        DWORD last = 0, type = 0, size = sizeof last;
        EXPECT_EQ(RegQueryValueExW(key, u"FormLastAccessed", nullptr, &type, reinterpret_cast<BYTE*>(&last), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(last, c.lastAccessed);
        // A second save of the same list neither loses the job's form nor adds it twice.
        ASSERT_TRUE(Ovl_SaveFormList(list));
        EXPECT_EQ(Stored().first, expected.size());
        EXPECT_TRUE(Ovl_CloseFormList(list));
        RegCloseKey(key);
    }
}

TEST_F(OverlayListTest, DeviceValuesReadBackAsTheyWereWritten)
{
    Store({u"LOGO,Company logo,2", u"logo,Same in other case,2", u"LOGO,Other place,3", u"PLAIN", u"FORM,Note,x9",
           u"BADGE,,1", u"LOGO2,Name,with,commas,4"});
    DeviceFormList* list = Ovl_OpenDeviceFormList(kPrinter, kDriver);
    ASSERT_NE(list, nullptr);
    struct Expected {
        const char* name;
        const char* comment;
        LONG location;
    };
    const Expected expected[] = {
        {"LOGO", "Company logo", 2},
        {"LOGO", "Other place", 3},
        {"PLAIN", "", 0},
        {"FORM", "Note", 0},  // a location that is not a number is 0, not the one before
        {"BADGE", "", 1},
        {"LOGO2", "Name,with,commas", 4},
    };
    size_t i = 0;
    for (const DeviceFormEntry* e = list->first; e; e = e->next, ++i) {
        ASSERT_LT(i, std::size(expected));
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(std::string(e->name), expected[i].name);
        EXPECT_EQ(std::string(e->comment), expected[i].comment);
        EXPECT_EQ(e->formNumber, expected[i].location);
        EXPECT_EQ(e->registered, 1);
    }
    EXPECT_EQ(i, std::size(expected));
    EXPECT_EQ(Ovl_FindDeviceForm(list, "logo", 3), list->first->next);
    EXPECT_EQ(Ovl_AddDeviceForm(list, "Logo", 2), nullptr);  // name and place taken

    // Only registered entries are stored; "name,comment,location" in list order.
    list->first->next->registered = 0;
    DeviceFormEntry* added = Ovl_AddDeviceForm(list, "NEW", 5);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->registered, 0);
    ASSERT_TRUE(Ovl_SaveDeviceFormList(list));
    const auto [count, values] = Stored();
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(values[0], u"LOGO,Company logo,2");
    EXPECT_EQ(values[1], u"PLAIN,,0");
    EXPECT_EQ(values[2], u"FORM,Note,0");
    EXPECT_EQ(values[4], u"LOGO2,Name,with,commas,4");
    EXPECT_EQ(values[5], u"");
    // Nothing registered: "FormCount" 0 and every value gone.
    for (DeviceFormEntry* e = list->first; e; e = e->next) e->registered = 0;
    ASSERT_TRUE(Ovl_SaveDeviceFormList(list));
    EXPECT_EQ(Stored().first, 0u);
    for (const std::u16string& value : Stored().second) EXPECT_EQ(value, u"");
    EXPECT_TRUE(Ovl_CloseDeviceFormList(list));
}

}  // namespace
