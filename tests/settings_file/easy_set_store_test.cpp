// Easy Set records and their stores: the stored header's bytes, chunks of shared sets in printer
// data, private sets and the display order in the user's key, the walk over stored records and
// reading a set back into settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devmode/user_registry.h"
#include "settings_file/easy_set_store.h"
#include "spool_fixture.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

EasySetRecord* Record(std::u16string_view name, size_t bodyChars, char16_t fill = u'x')
{
    EasySetHeader header{};
    std::memcpy(header.magic, "ZQES", 4);
    header.versionnum = 1;
    std::memcpy(header.name, name.data(), name.size() * 2);
    std::u16string body(bodyChars, fill);
    return Es_MakeRecord(header, body.data(), static_cast<DWORD>(body.size() * 2));
}

struct ListOwner {
    EasySetList list{};
    ~ListOwner() { Es_FreeSets(&list); }
    void Add(EasySetRecord* r, int isPrivate) { ASSERT_TRUE(Es_AppendSet(&list, r, isPrivate)); }
    std::vector<std::u16string> Names() const
    {
        std::vector<std::u16string> names;
        for (const EasySetRecord* r = list.first; r; r = r->next)
            names.push_back(std::u16string(wstr::View(r->header.name)) + (r->isPrivate ? u"/p" : u"/s"));
        return names;
    }
};

class EasySetStoreTest : public spool_test::SpoolerTest {
protected:
    std::vector<BYTE> Data(const char16_t* name, DWORD* type = nullptr)
    {
        std::u16string n = name;
        DWORD needed = 0, t = 0;
        if (GetPrinterDataW(Open(), n.data(), &t, nullptr, 0, &needed) != ERROR_MORE_DATA) return {};
        std::vector<BYTE> bytes(needed);
        EXPECT_EQ(GetPrinterDataW(Open(), n.data(), &t, bytes.data(), needed, &needed),
                  static_cast<DWORD>(ERROR_SUCCESS));
        if (type) *type = t;
        return bytes;
    }
    DWORD Count(const char16_t* name = u"EasySetDataCnt")
    {
        std::vector<BYTE> bytes = Data(name);
        DWORD value = 0xFFFFFFFF;
        if (bytes.size() == 4) std::memcpy(&value, bytes.data(), 4);
        return value;
    }
    LPCWSTR Vendor() const { return Mdl_VendorWord(); }
};

TEST_F(EasySetStoreTest, StoredHeaderHasItsFieldsAtTheirOffsets)
{
    ListOwner owner;
    EasySetRecord* r = Record(u"Office", 3, u'b');
    r->header.restoreFlags[4] = 1;
    r->header.iconNumber = 0x1234;
    owner.Add(r, 0);
    ASSERT_TRUE(Es_SaveSharedSets(&owner.list, Open()));
    DWORD type = 0;
    const std::vector<BYTE> chunk = Data(u"EasySetData0001", &type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    ASSERT_EQ(chunk.size(), 780u + 6u);
    EXPECT_EQ(std::string(chunk.begin(), chunk.begin() + 4), "ZQES");
    EXPECT_EQ(chunk[4], 1);
    EXPECT_EQ(chunk[8], 'O');
    EXPECT_EQ(chunk[10], 'f');
    EXPECT_EQ(chunk[760 + 4], 1);
    EXPECT_EQ(chunk[772], 0x34);
    EXPECT_EQ(chunk[773], 0x12);
    EXPECT_EQ(chunk[776], 6);
    EXPECT_EQ(chunk[780], 'b');
    EXPECT_EQ(Count(), 1u);
}

TEST_F(EasySetStoreTest, ChunksFollowTheStoreSizeAndLeftoversGo)
{
    // One record whose stored form is 20,000 bytes: 780 header bytes and 19,220 body bytes.
    ListOwner big;
    big.Add(Record(u"Big", 9610), 0);
    HANDLE printer = Open();
    ASSERT_TRUE(Es_SaveSharedSets(&big.list, printer));
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(Data(u"EasySetData0001").size(), 16384u);
    EXPECT_EQ(Data(u"EasySetData0002").size(), 3616u);

    ListOwner small;
    small.Add(Record(u"Small", 0), 0);
    ASSERT_TRUE(Es_SaveSharedSets(&small.list, printer));
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Data(u"EasySetData0001").size(), 780u);
    EXPECT_TRUE(Data(u"EasySetData0002").empty());

    ListOwner none;
    ASSERT_TRUE(Es_SaveSharedSets(&none.list, printer));
    EXPECT_EQ(Count(), 0u);
    EXPECT_TRUE(Data(u"EasySetData0001").empty());

    // Read back: the big set is whole again.
    ASSERT_TRUE(Es_SaveSharedSets(&big.list, printer));
    ListOwner loaded;
    ASSERT_TRUE(Es_LoadSharedSets(&loaded.list, printer));
    ASSERT_NE(loaded.list.first, nullptr);
    EXPECT_EQ(loaded.list.first->header.bodyLength, 19220u);
    EXPECT_EQ(std::memcmp(loaded.list.first->body, big.list.first->body, 19220), 0);
    EXPECT_EQ(loaded.list.first, loaded.list.last);
}

TEST_F(EasySetStoreTest, DefaultAndPrivateSetsStayOutOfTheSharedStore)
{
    ListOwner owner;
    EasySetRecord* def = Record(u"Default", 1);
    def->isDefault = 1;
    owner.Add(def, 0);
    def->isDefault = 1;
    owner.Add(Record(u"Shared", 1), 0);
    owner.Add(Record(u"Mine", 1), 1);
    HANDLE printer = Open();
    ASSERT_TRUE(Es_SaveSharedSets(&owner.list, printer));
    ASSERT_TRUE(Es_SavePrivateSets(&owner.list, Vendor(), spool_test::kPrinter, spool_test::kDriver));
    ListOwner loaded;
    ASSERT_TRUE(Es_LoadSharedSets(&loaded.list, printer));
    ASSERT_TRUE(Es_LoadPrivateSets(&loaded.list, Vendor(), spool_test::kPrinter, spool_test::kDriver));
    EXPECT_EQ(loaded.Names(), (std::vector<std::u16string>{u"Shared/s", u"Mine/p"}));
}

TEST_F(EasySetStoreTest, WalkStopsAtTheFirstBadRecordAndKeepsThoseBefore)
{
    EasySetRecord* good = Record(u"Good", 2);
    std::vector<BYTE> stored(reinterpret_cast<BYTE*>(&good->header), reinterpret_cast<BYTE*>(&good->header) + 780);
    stored.insert(stored.end(), reinterpret_cast<BYTE*>(good->body), reinterpret_cast<BYTE*>(good->body) + 4);
    LocalFree(good);
    const struct {
        const char* what;
        void (*spoil)(EasySetHeader&);
    } cases[] = {
        {"body runs past the bytes read", [](EasySetHeader& h) { h.bodyLength = 0x7FFFFFF0; }},
        {"wrong magic", [](EasySetHeader& h) { h.magic[0] = 'X'; }},
        {"wrong version", [](EasySetHeader& h) { h.versionnum = 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EasySetRecord* bad = Record(u"Bad", 2);
        c.spoil(bad->header);
        std::vector<BYTE> bytes = stored;
        bytes.insert(bytes.end(), reinterpret_cast<BYTE*>(&bad->header), reinterpret_cast<BYTE*>(&bad->header) + 780);
        bytes.insert(bytes.end(), 4, 0);
        bytes.insert(bytes.end(), stored.begin(), stored.end());  // a good record after the bad one is not reached
        LocalFree(bad);
        HANDLE printer = Open();
        std::u16string chunk = u"EasySetData0001", count = u"EasySetDataCnt";
        DWORD one = 1;
        ASSERT_EQ(SetPrinterDataW(printer, chunk.data(), REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
                  0u);
        ASSERT_EQ(SetPrinterDataW(printer, count.data(), REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), 0u);
        ListOwner loaded;
        ASSERT_TRUE(Es_LoadSharedSets(&loaded.list, printer));
        EXPECT_EQ(loaded.Names(), (std::vector<std::u16string>{u"Good/s"}));
    }
}

TEST_F(EasySetStoreTest, FailedStoreLeavesTheStoredSetsAndSaysSo)
{
    ListOwner before;
    before.Add(Record(u"Kept", 5), 0);
    ASSERT_TRUE(Es_SaveSharedSets(&before.list, Open()));
    const std::vector<BYTE> chunk = Data(u"EasySetData0001");
    HANDLE readOnly = Open(PRINTER_ACCESS_USE);
    ListOwner after;
    after.Add(Record(u"New", 9000), 0);
    EXPECT_FALSE(Es_SaveSharedSets(&after.list, readOnly));
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Data(u"EasySetData0001"), chunk);
    EXPECT_TRUE(Data(u"EasySetData0002").empty());
}

TEST_F(EasySetStoreTest, OrderPutsNamedSetsFirstAndTellsSharedFromPrivate)
{
    ListOwner owner;
    owner.Add(Record(u"Default", 0), 0);
    owner.Add(Record(u"Same", 0), 0);
    owner.Add(Record(u"Other", 0), 0);
    owner.Add(Record(u"Same", 0), 1);
    // The order as stored by an earlier sheet: the private "Same", a set that is gone, the
    // shared "Same".
    ListOwner earlier;
    earlier.Add(Record(u"Same", 0), 1);
    earlier.Add(Record(u"Gone", 0), 0);
    earlier.Add(Record(u"Same", 0), 0);
    ASSERT_TRUE(Es_SaveOrder(&earlier.list, Vendor(), spool_test::kPrinter, spool_test::kDriver));

    HKEY key = nullptr;
    const std::u16string path = u"Software\\" + std::u16string(wstr::View(Vendor())) + u"\\" + spool_test::kDriver +
                                u"\\" + spool_test::kPrinter;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    WCHAR text[64] = {};
    DWORD size = sizeof text, type = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"EasySetOrder01", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::u16string(wstr::View(text)), u"1,Same");
    EXPECT_EQ(size, 14u);

    EasySetOrderTable table{};
    Es_LoadOrder(&table, Vendor(), spool_test::kPrinter, spool_test::kDriver);
    EXPECT_EQ(table.count, 3);
    Es_ApplyOrder(&owner.list, &table);
    EXPECT_EQ(owner.Names(), (std::vector<std::u16string>{u"Same/p", u"Same/s", u"Default/s", u"Other/s"}));
    EXPECT_EQ(owner.list.last->next, nullptr);
    EXPECT_EQ(owner.list.first->prev, nullptr);
    EXPECT_EQ(Es_FindSet(&owner.list, u"Same", 1), owner.list.first);
    EXPECT_EQ(Es_FindSet(&owner.list, u"Same", 0), owner.list.first->next);
    EXPECT_EQ(Es_FindSet(&owner.list, u"same", 0), nullptr);
}

TEST_F(EasySetStoreTest, AShorterOrderDropsTheOldEntriesBeyondIt)
{
    ListOwner three;
    for (const char16_t* n : {u"A", u"B", u"C"}) three.Add(Record(n, 0), 0);
    ASSERT_TRUE(Es_SaveOrder(&three.list, Vendor(), spool_test::kPrinter, spool_test::kDriver));
    ListOwner one;
    one.Add(Record(u"C", 0), 0);
    ASSERT_TRUE(Es_SaveOrder(&one.list, Vendor(), spool_test::kPrinter, spool_test::kDriver));
    EasySetOrderTable table{};
    Es_LoadOrder(&table, Vendor(), spool_test::kPrinter, spool_test::kDriver);
    ASSERT_EQ(table.count, 1);
    EXPECT_EQ(std::u16string(wstr::View(table.entry[0].name)), u"C");
}

TEST_F(EasySetStoreTest, SetOfTheSettingsFollowsKindAndName)
{
    ListOwner owner;
    owner.Add(Record(u"Default", 0), 0);
    owner.Add(Record(u"Same", 0), 0);
    owner.Add(Record(u"Same", 0), 1);
    const struct {
        BYTE kind;
        const char16_t* name;
        int index;  // -1: none
    } cases[] = {{0, u"", 0}, {1, u"Same", 1}, {2, u"Same", 2}, {3, u"Same", -1}, {1, u"Gone", -1}, {2, u"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        OEMDEV record{};
        record.byEasySetKind = c.kind;
        std::memcpy(record.szEasySetName, c.name, (std::char_traits<char16_t>::length(c.name) + 1) * 2);
        const EasySetRecord* want = nullptr;
        if (c.index >= 0) {
            want = owner.list.first;
            for (int i = 0; i < c.index; ++i) want = want->next;
        }
        EXPECT_EQ(Es_FindSetOfSettings(&owner.list, &record, u"Default"), want);
    }
}

TEST_F(EasySetStoreTest, RecordFromAFileTakesItsHeaderAndClearsTheChoices)
{
    const std::u16string text = u"[DriverInfo]\r\nmodel=\"Test PCL XL Driver\"\r\nversionnum=1\r\nlanguage=\"en\"\r\n"
                                u"[EasySetName]\r\nname=\"From file\"\r\ncomment=\"Line\"\r\n[OEMDEV]\r\nnCopies=3\r\n";
    SettingsText* document = Es_ParseSettingsText(text.data(), static_cast<DWORD>(text.size()));
    ASSERT_NE(document, nullptr);
    EasySetRecord* record = Es_RecordFromText(document);
    Es_FreeSettingsText(document);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record->header.magic, 4), "ZQES");
    EXPECT_EQ(record->header.versionnum, 1u);
    EXPECT_EQ(std::u16string(wstr::View(record->header.name)), u"From file");
    EXPECT_EQ(std::u16string(wstr::View(record->header.language)), u"en");
    EXPECT_EQ(record->header.defaultSet, 0);

    // Read back into a record: the body gives the private settings.
    OEMDEV oem{};
    SettingsImage* image = Es_LoadEasySetImage(Open(), record, &oem);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(oem.nCopies, 0);  // copies are restored only with restore flag 1
    Es_FreeSettingsImageLists(image);
    GlobalFree(image);
    record->header.restoreFlags[1] = 1;
    image = Es_LoadEasySetImage(Open(), record, &oem);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(oem.nCopies, 3);
    Es_FreeSettingsImageLists(image);
    GlobalFree(image);
    LocalFree(record);
}

TEST_F(EasySetStoreTest, MonochromeDriverReadsEverySetAsMonochrome)
{
    platform::PrinterInstall install;
    install.name = u"Mono Printer";
    install.port = u"IP_192.0.2.11";
    install.driverName = u"Test PCL XL Mono";
    install.driverHostDirectory = testing_support::DriverDirectory();
    install.driverFile = u"QELMAR_G.DLL";
    install.dataFile = u"QELMAR_D.XPD";
    install.configFile = u"QELMAR_C.DLL";
    ASSERT_TRUE(platform::InstallPrinter(install));
    const std::u16string text = u"[OEMDEV]\r\nnColorMode=0\r\n";
    SettingsText* document = Es_ParseSettingsText(text.data(), static_cast<DWORD>(text.size()));
    EasySetRecord* record = Es_RecordFromText(document);
    Es_FreeSettingsText(document);
    ASSERT_NE(record, nullptr);
    for (const char16_t* printer : {spool_test::kPrinter, u"Mono Printer"}) {
        OEMDEV oem{};
        oem.nColorMode = 5;
        SettingsImage* image = Es_LoadEasySetImage(Open(PRINTER_ALL_ACCESS, printer), record, &oem);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(oem.nColorMode, printer == spool_test::kPrinter ? 0 : 1) << wstr::ToUtf8(printer);
        Es_FreeSettingsImageLists(image);
        GlobalFree(image);
    }
    LocalFree(record);
}

}  // namespace
