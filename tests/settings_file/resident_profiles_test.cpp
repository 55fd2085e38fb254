// The printer-resident profile lists of the current user: where they are kept, how counts and
// missing entries load, what a shorter store leaves behind, and the display text of an entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "devmode/user_registry.h"
#include "model/model_record.h"
#include "settings_file/resident_profiles.h"
#include "spool_fixture.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

using Loader = void (*)(HANDLE, ResidentProfileEntry**, DWORD*);
using Saver = void (*)(HANDLE, const ResidentProfileEntry*, DWORD);

// One row for each kind of profile list: its load and save functions and the registry names they
// must use. An entry's value name is the prefix followed by its index, such as "RGBSc0".
struct KindCase {
    const char* what;
    Loader load;
    Saver save;
    const char16_t* subKey;
    const char16_t* countValue;
    const char16_t* entryPrefix;
};

// The names are spelled out here and not taken from the code under test, so a change to a stored
// name, which would lose the lists users already have, makes the tests fail.
const KindCase kKinds[] = {
    {"rgb source", Es_LoadResidentRgbSourceProfiles, Es_SaveResidentRgbSourceProfiles, u"RGB Source Profiles",
     u"RGBScNum", u"RGBSc"},
    {"simulation", Es_LoadResidentSimulationProfiles, Es_SaveResidentSimulationProfiles, u"Simulation Profiles",
     u"ICCSmNum", u"ICCSm"},
    {"destination", Es_LoadResidentDestinationProfiles, Es_SaveResidentDestinationProfiles, u"Destination Profiles",
     u"DESTiNum", u"DESTi"},
};

// Gives an entry that differs in every member for each n used here. Entry(2) holds "Profile C",
// "DL2", type 3 and 0xA2 in the first reserved byte. Above 9 the download name goes on to the
// characters after '9', so Entry(12) has "DL<"; it only has to be distinct.
ResidentProfileEntry Entry(int n)
{
    ResidentProfileEntry entry{};
    const std::u16string name = u"Profile " + std::u16string(1, static_cast<char16_t>(u'A' + n));
    const std::u16string download = u"DL" + std::u16string(1, static_cast<char16_t>(u'0' + n));
    // The + 1 copies the terminator too, and the factor 2 turns units into bytes.
    std::memcpy(entry.szProfileName, name.c_str(), (name.size() + 1) * 2);
    std::memcpy(entry.szDownloadName, download.c_str(), (download.size() + 1) * 2);
    entry.dwSrcType = static_cast<DWORD>(n + 1);
    entry.reserved[0] = static_cast<BYTE>(0xA0 + n);  // the last four bytes travel unchanged
    return entry;
}

// Each TEST_P below runs once for every row of kKinds and reaches its row through GetParam().
class ResidentProfileTest : public spool_test::SpoolerTest, public ::testing::WithParamInterface<KindCase> {
protected:
    // The key path built by hand from the vendor word, the driver name and the printer name.
    std::u16string KeyPath(const char16_t* printer = spool_test::kPrinter) const
    {
        return u"Software\\" + std::u16string(wstr::View(Mdl_VendorWord())) + u"\\" + spool_test::kDriver + u"\\" +
               printer + u"\\Printer Resident\\" + GetParam().subKey + u"\\";
    }
    // RegCreateKeyExW also creates the levels above the key. ASSERT cannot be used in a function
    // that returns a value, so a failure gives null and the callers assert on that. The caller
    // closes the key.
    HKEY CreateKey()
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    // The whole struct is stored as one binary value, so its memory layout is also the stored
    // format.
    static void Put(HKEY key, const std::u16string& name, const ResidentProfileEntry& entry)
    {
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&entry), sizeof entry),
                  ERROR_SUCCESS);
    }
    static void PutCount(HKEY key, const char16_t* name, DWORD count)
    {
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count),
                  ERROR_SUCCESS);
    }
    // Owns the list that a loader hands out and frees it with LocalFree, which accepts null. Do
    // not copy a Loaded: both copies would free the same block.
    struct Loaded {
        ResidentProfileEntry* list = nullptr;
        DWORD count = 0;
        ~Loaded() { LocalFree(list); }
    };
};

// Two digits for each byte, high half first. Comparing these strings covers every byte of an
// entry, the reserved ones included, and a failure prints both sides readably.
std::string Hex(const ResidentProfileEntry& e)
{
    const auto* p = reinterpret_cast<const unsigned char*>(&e);
    std::string out;
    for (size_t i = 0; i < sizeof e; ++i) out += "0123456789abcdef"[p[i] >> 4], out += "0123456789abcdef"[p[i] & 15];
    return out;
}

TEST_P(ResidentProfileTest, NoKeyGivesAZeroedListOfTwelveAndLeavesTheCount)
{
    Loaded loaded;
    GetParam().load(Open(), &loaded.list, &loaded.count);
    ASSERT_NE(loaded.list, nullptr);
    // An entry takes 172 bytes: two names of 41 UTF-16 units (82 bytes each), the 4-byte type and
    // 4 reserved bytes. The list has room for twelve even when nothing is stored.
    EXPECT_EQ(LocalSize(loaded.list), 12 * 172u);
    for (DWORD i = 0; i < 12; ++i) EXPECT_EQ(Hex(loaded.list[i]), Hex(ResidentProfileEntry{})) << i;
    EXPECT_EQ(loaded.count, 0u);
}

TEST_P(ResidentProfileTest, MissingEntryStaysZeroedAndTheWalkGoesOn)
{
    HKEY key = CreateKey();
    ASSERT_NE(key, nullptr);
    // The count says 3 but "1" is never stored. The third entry must stay at index 2 and not move
    // up into the gap.
    PutCount(key, GetParam().countValue, 3);
    Put(key, std::u16string(GetParam().entryPrefix) + u"0", Entry(0));
    Put(key, std::u16string(GetParam().entryPrefix) + u"2", Entry(2));
    RegCloseKey(key);
    Loaded loaded;
    GetParam().load(Open(), &loaded.list, &loaded.count);
    ASSERT_NE(loaded.list, nullptr);
    EXPECT_EQ(loaded.count, 3u);
    EXPECT_EQ(Hex(loaded.list[0]), Hex(Entry(0)));
    EXPECT_EQ(Hex(loaded.list[1]), Hex(ResidentProfileEntry{}));
    EXPECT_EQ(Hex(loaded.list[2]), Hex(Entry(2)));
}

TEST_P(ResidentProfileTest, ShorterStoreLeavesOldValuesButLoadsByTheNewCount)
{
    ResidentProfileEntry five[5];
    for (int i = 0; i < 5; ++i) five[i] = Entry(i);
    // Entries 7 and 8 differ from the first five, so it shows that indexes 0 and 1 were
    // overwritten.
    ResidentProfileEntry two[2] = {Entry(7), Entry(8)};
    HANDLE printer = Open();
    GetParam().save(printer, five, 5);
    GetParam().save(printer, two, 2);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    // The second save rewrites entries 0 and 1 and the count but deletes nothing, so values 2 to 4
    // still hold the first save.
    for (int i = 2; i < 5; ++i) {
        ResidentProfileEntry stored{};
        // The size is set anew for each value, because RegQueryValueExW replaces it with the
        // number of bytes it returned.
        DWORD size = sizeof stored, type = 0;
        const std::u16string name = std::u16string(GetParam().entryPrefix) + static_cast<char16_t>(u'0' + i);
        ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
        EXPECT_EQ(Hex(stored), Hex(Entry(i)));
    }
    RegCloseKey(key);

    Loaded loaded;
    GetParam().load(printer, &loaded.list, &loaded.count);
    ASSERT_NE(loaded.list, nullptr);
    EXPECT_EQ(loaded.count, 2u);
    EXPECT_EQ(Hex(loaded.list[0]), Hex(Entry(7)));
    EXPECT_EQ(Hex(loaded.list[1]), Hex(Entry(8)));
    // Entry(2) is still in the store, yet index 2 is zero: the load goes by the count and not by
    // the values it could find.
    EXPECT_EQ(Hex(loaded.list[2]), Hex(ResidentProfileEntry{}));
}

TEST_P(ResidentProfileTest, StoredCountAboveTwelveFillsTheTwelveEntriesOnly)
{
    HKEY key = CreateKey();
    ASSERT_NE(key, nullptr);
    // The count of 40 is cut to the 12 entries the list holds. A thirteenth value is stored too,
    // so a loader that ran past the end would find data to copy there.
    PutCount(key, GetParam().countValue, 40);
    for (int i = 0; i < 13; ++i)
        Put(key, std::u16string(GetParam().entryPrefix) + wstr::FromUtf8(std::to_string(i)), Entry(i));
    RegCloseKey(key);
    Loaded loaded;
    GetParam().load(Open(), &loaded.list, &loaded.count);
    ASSERT_NE(loaded.list, nullptr);
    EXPECT_EQ(loaded.count, 12u);
    EXPECT_EQ(Hex(loaded.list[11]), Hex(Entry(11)));
}

// Test names may hold only letters, digits and underscores, so "rgb source" becomes "rgb_source".
INSTANTIATE_TEST_SUITE_P(Kinds, ResidentProfileTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

class ResidentProfileSharedPrinterTest : public spool_test::SpoolerTest {};

TEST_F(ResidentProfileSharedPrinterTest, LeadingBackslashesOfThePrinterNameAreDropped)
{
    platform::PrinterInstall install;
    install.name = u"\\\\server\\Shared Printer";
    install.port = u"IP_192.0.2.12";
    install.driverName = spool_test::kDriver;
    install.driverHostDirectory = testing_support::DriverDirectory();
    install.driverFile = u"QELMAR_G.DLL";
    install.dataFile = u"QELMAR_D.XPD";
    install.configFile = u"QELMAR_C.DLL";
    DWORD error = 0;
    // Whether such a name can be installed depends on the environment, so a refusal skips the test
    // and does not fail it.
    if (!platform::InstallPrinter(install, &error)) GTEST_SKIP() << "the sandbox takes no such printer name: " << error;
    HANDLE printer = Open(PRINTER_ALL_ACCESS, u"\\\\server\\Shared Printer");
    ASSERT_NE(printer, nullptr);
    const ResidentProfileEntry one = Entry(4);
    Es_SaveResidentSimulationProfiles(printer, &one, 1);
    // Only the two leading backslashes go. The one between server and printer stays and acts as a
    // key separator, so "server" and "Shared Printer" become two levels of the path.
    const std::u16string path = u"Software\\" + std::u16string(wstr::View(Mdl_VendorWord())) + u"\\" +
                                spool_test::kDriver +
                                u"\\server\\Shared Printer\\Printer Resident\\Simulation Profiles\\";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD count = 0, size = sizeof count;
    EXPECT_EQ(RegQueryValueExW(key, u"ICCSmNum", nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(count, 1u);
    RegCloseKey(key);
}

TEST(ResidentProfileName, FormatsNamesAndTheLocationOfTheStorageKind)
{
    // Two locations whose ids are not their positions, so that a lookup by position shows.
    OptionValueItemWide table[3] = {};
    // Kind 1 must find the second row and kind 5 the first. The third row of the table stays
    // zeroed.
    const struct {
        const char* key;
        LONG id;
        const char16_t* name;
    } rows[] = {{"Prof_HDD", 5, u"Hard Disk"}, {"Prof_Device", 1, u"Printer"}};
    for (int i = 0; i < 2; ++i) {
        table[i].size = sizeof(OptionValueItemWide);
        std::strcpy(table[i].key, rows[i].key);
        table[i].id = rows[i].id;
        std::memcpy(table[i].name, rows[i].name, (std::char_traits<char16_t>::length(rows[i].name) + 1) * 2);
    }
    // Zeroed apart from the location table. That table is a local array, so this model must not
    // remain current after the test.
    auto* model = static_cast<ModelRecord*>(std::calloc(1, sizeof(ModelRecord)));
    model->Prof_LocationTable = table;
    // The formatter gets no model argument and looks at this global, which other tests share.
    // Everything up to the restore uses EXPECT, since a failed ASSERT would return with the global
    // still pointing here.
    ModelRecord* saved = g_modelRecord;
    g_modelRecord = model;

    // The download name comes first, then the profile name in brackets, then the location. An
    // empty profile name drops the brackets as well. Kind 9 matches no row, so the text ends with
    // the space before the location.
    const struct {
        const char16_t* profile;
        const char16_t* download;
        DWORD kind;
        const char16_t* text;
    } cases[] = {
        {u"Office RGB", u"ORGB", 1, u"ORGB (Office RGB) Printer"},
        {u"Office RGB", u"ORGB", 5, u"ORGB (Office RGB) Hard Disk"},
        {u"", u"ORGB", 5, u"ORGB Hard Disk"},
        {u"Office RGB", u"ORGB", 9, u"ORGB (Office RGB) "},
    };
    for (const auto& c : cases) {
        ResidentProfileEntry entry{};
        std::memcpy(entry.szProfileName, c.profile, (std::char_traits<char16_t>::length(c.profile) + 1) * 2);
        std::memcpy(entry.szDownloadName, c.download, (std::char_traits<char16_t>::length(c.download) + 1) * 2);
        entry.dwSrcType = c.kind;
        WCHAR out[kResidentProfileTextChars];
        // Filled with '#' so that a missing terminator shows up as extra characters in the
        // comparison.
        std::fill(std::begin(out), std::end(out), u'#');
        EXPECT_TRUE(Dlg_FormatResidentProfileName(&entry, out));
        EXPECT_EQ(std::u16string(wstr::View(out)), std::u16string(c.text)) << wstr::ToUtf8(c.text);
    }
    // Names that fill their fields without terminator are read to the field's end.
    ResidentProfileEntry full{};
    std::fill(std::begin(full.szProfileName), std::end(full.szProfileName), u'P');
    std::fill(std::begin(full.szDownloadName), std::end(full.szDownloadName), u'D');
    full.dwSrcType = 5;
    WCHAR out[kResidentProfileTextChars];
    EXPECT_TRUE(Dlg_FormatResidentProfileName(&full, out));
    EXPECT_EQ(std::u16string(wstr::View(out)),
              std::u16string(41, u'D') + u" (" + std::u16string(41, u'P') + u") Hard Disk");
    EXPECT_FALSE(Dlg_FormatResidentProfileName(nullptr, out));

    // Restored before the free, so that the global never points to released memory.
    g_modelRecord = saved;
    std::free(model);
}

}  // namespace
