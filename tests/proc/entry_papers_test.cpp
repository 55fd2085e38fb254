// Entry papers: the registry cache and its check value, the map of enabled entries, the device's
// list read through the QELMAR_D stand-in (changed or not, trays, over-long lists), the combos of
// the Basics page and the entry-paper list dialog opened from that page.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "docpages/page_basics.h"
#include "papers/entry_papers.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_modal.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

// The first id is a button on the Basics page. The refresh button and the list view below are
// looked up in the dialog which that button opens, so messages for them go to the dialog window.
constexpr int kEntryNameSelectButton = 3010;
constexpr int kRefresh = 3146, kListView = 3008;

// One paper as the device reports it.
DeviceEntryPaperName DevicePaper(const char* number, const char16_t* name, const char* media, const char* weight,
                                 const char* colour, const char* punch)
{
    // The zeroing is what ends the strings: strncpy adds no terminator when the source fills its
    // limit, and the name loop copies characters only.
    DeviceEntryPaperName d{};
    std::strncpy(d.number, number, 15);
    for (int i = 0; name[i] && i < 127; ++i) d.name[i] = name[i];
    std::strncpy(d.mediaType, media, 31);
    std::strncpy(d.weight, weight, 31);
    std::strncpy(d.colour, colour, 31);
    std::strncpy(d.prePunched, punch, 31);
    return d;
}

// The stored name is read through Mdl_GetWideField into a local buffer of 128 characters and cut
// at its terminator, so names can be compared as ordinary strings.
std::u16string Name(const EntryPaperRecord& record)
{
    WCHAR name[128];
    Mdl_GetWideField(record.name, 128, name);
    return std::u16string(wstr::View(name));
}

// Each test gets an installed printer with an open handle, the device library's two scripting
// functions and a log of message boxes. A test puts the handle into a Sheet with UsePrinter, gives
// the sheet a list with Fill, tells the device what to answer with Report, and then calls the code
// under test.
class EntryPaperTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The rules and the scripted device library are loaded first, because the function lookups
        // below go through Mdl_DeviceLibrary().
        LoadRules("", proc_test::DeviceLibrary::ScriptedRules);
        platform::PrinterInstall install;
        install.name = u"Entry Paper Printer";
        install.port = u"IP_192.0.2.7";
        install.driverName = u"Entry Paper Driver";
        install.driverFile = u"QELMAR_G.DLL";
        install.dataFile = u"QELMAR_D.XPD";
        install.configFile = u"QELMAR_C.DLL";
        DWORD error = 0;
        ASSERT_TRUE(platform::InstallPrinter(install, &error)) << error;
        std::u16string name = install.name;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        setPapers_ = reinterpret_cast<SetPapers>(GetProcAddress(Mdl_DeviceLibrary(), "StandIn_SetEntryPapers"));
        setTray_ = reinterpret_cast<SetTray>(GetProcAddress(Mdl_DeviceLibrary(), "StandIn_SetTrayHolds"));
        // The tests call through these pointers without checking them again, so a missing export
        // has to stop the test here.
        ASSERT_NE(setPapers_, nullptr);
        ASSERT_NE(setTray_, nullptr);
        setTray_(nullptr, nullptr);
        // Every message box is recorded and answered with OK. Tests can therefore assert on the
        // number and text of the boxes, or that none was shown.
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::SetModalScript({});
        // The handle is still null if an assertion in SetUp returned before OpenPrinterW, and
        // TearDown runs in that case too. It is closed before the base class takes down its own
        // part.
        if (printer_) ClosePrinter(printer_);
        PageTest::TearDown();
    }
    // Writes the handle at its offset in the sheet's raw bytes. The cache functions receive only
    // the page, so this is how they reach the printer whose registry key HasValue inspects. The
    // sheet only borrows the handle; TearDown closes it.
    void UsePrinter(Sheet& sheet)
    {
        std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer_, sizeof printer_);
    }
    // With the defaults the device answers and its model is supported; answer 0 or modelOk 0 plays
    // the two failures. Several callers pass a temporary vector, so the bytes are valid only
    // during this call.
    void Report(const std::vector<DeviceEntryPaperName>& papers, int answer = 1, int modelOk = 1)
    {
        setPapers_(reinterpret_cast<const unsigned char*>(papers.data()), static_cast<int>(papers.size()), answer,
                   modelOk);
    }
    // The sheet's list filled as the device `papers` give it, every entry enabled.
    void Fill(Sheet& sheet, const std::vector<DeviceEntryPaperName>& papers)
    {
        BYTE* list = Prn_SheetEntryPapers(&sheet.page);
        std::vector<DeviceEntryPaperName> copy = papers;
        Prn_ConvertDeviceEntryPapers(copy.data(), Prn_EntryPaperRecords(list), static_cast<int>(papers.size()));
        const LONG count = static_cast<LONG>(papers.size());
        // The list begins with a LONG count and the records follow it. The conversion is handed
        // only the records, so the count has to be written separately.
        std::memcpy(list, &count, sizeof count);
        Prn_EnableEntryPapers(sheet.oem().abEntryPaperEnable, count);
    }
    // Asks for the size only, with no data buffer, which is enough to tell whether the value
    // exists. A key that cannot be opened also counts as "not there".
    bool HasValue(const char16_t* name)
    {
        HKEY key = nullptr;
        if (!Prn_OpenPrinterUserKey(printer_, &key)) return false;
        DWORD size = 0;
        const bool found = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
        RegCloseKey(key);
        return found;
    }
    using SetPapers = void (*)(const unsigned char*, int, int, int);
    using SetTray = void (*)(const char*, const char16_t*);
    HANDLE printer_ = nullptr;
    SetPapers setPapers_ = nullptr;
    SetTray setTray_ = nullptr;
    std::vector<platform::MessageBoxRecord> boxes_;
};

// The two papers differ in every field, and only the first is pre-punched. Their ids come from
// their position, so they become entries 1 and 2; for example, "Thick1" becomes media type 259 and
// "Weight72_91" weight 261.
const std::vector<DeviceEntryPaperName> kTwoPapers = {
    DevicePaper("1", u"Heavy Cover", "Thick1", "Weight72_91", "White", "Punch_ON"),
    DevicePaper("2", u"Letterhead Blue", "Letterhead", "Weight50_61", "Blue", "Punch_OFF"),
};

TEST_F(EntryPaperTest, TheCheckValueSumsTheRecordWordsPlusTheirByteCount)
{
    // An all-zero block leaves only the byte count in the result: 94576 bytes, which is 257
    // records of 368 bytes or 23,644 words of four bytes.
    std::vector<BYTE> records(kEntryPaperRecordBytes, 0);
    EXPECT_EQ(Prn_EntryPaperCheckValue(records.data()), 94576u);
    records[4] = 0x01;                           // word 1 = 1
    records[kEntryPaperRecordBytes - 1] = 0x80;  // the last word = 0x80000000
    EXPECT_EQ(Prn_EntryPaperCheckValue(records.data()), 94576u + 1u + 0x80000000u);
    // Each such word counts as -1 modulo 2^32, so the sum is 94576 - 23644 = 70932.
    std::fill(records.begin(), records.end(), 0xFF);  // 23,644 words of 0xFFFFFFFF wrap
    EXPECT_EQ(Prn_EntryPaperCheckValue(records.data()), static_cast<DWORD>(94576u - 23644u));
    // A null pointer gives 0, which differs from the 94576 of an empty but present block.
    EXPECT_EQ(Prn_EntryPaperCheckValue(nullptr), 0u);
}

// Each case saves a good cache, spoils one thing in the registry and loads into a second sheet. A
// wrong check value, a wrong length or a count above 256 fails the load and removes both values. A
// missing count also fails the load, but the record block stays.
TEST_F(EntryPaperTest, TheCacheLoadsWhatWasSavedAndABadCacheIsDeleted)
{
    enum class Damage { None, CheckValue, OneByteLonger, OneWordShorter, Count257, CountMissing };
    const struct {
        const char* what;
        Damage damage;
        bool loads;
        bool deleted;
    } cases[] = {
        {"sound", Damage::None, true, false},
        {"check value off by one", Damage::CheckValue, false, true},
        {"one byte too long", Damage::OneByteLonger, false, true},
        {"four bytes too short", Damage::OneWordShorter, false, true},
        {"a count of 257", Damage::Count257, false, true},
        {"no count", Damage::CountMissing, false, false},
    };
    for (const auto& c : cases) {
        Sheet saved;
        UsePrinter(saved);
        Fill(saved, kTwoPapers);
        ASSERT_TRUE(Prn_SaveEntryPaperCache(&saved.page)) << c.what;
        HKEY key = nullptr;
        ASSERT_TRUE(Prn_OpenPrinterUserKey(printer_, &key));
        // The buffer has one byte to spare, so a value saved one byte too long would show up in
        // the size check instead of failing the query.
        std::vector<BYTE> value(kEntryPaperCacheBytes + 1);
        DWORD size = static_cast<DWORD>(value.size());
        ASSERT_EQ(RegQueryValueExW(key, u"EntryPaperNameList", nullptr, nullptr, value.data(), &size), ERROR_SUCCESS);
        ASSERT_EQ(size, kEntryPaperCacheBytes) << "records and a check value";
        // Drops the spare byte, so that the push_back below makes the value exactly one byte too
        // long.
        value.resize(size);
        switch (c.damage) {
        // The check value follows directly after the records, so this flips its lowest bit and
        // leaves the records themselves intact.
        case Damage::CheckValue: value[kEntryPaperRecordBytes] ^= 1; break;
        case Damage::OneByteLonger: value.push_back(0); break;
        // Cutting the value back to the records removes the four bytes of the check value.
        case Damage::OneWordShorter: value.resize(kEntryPaperRecordBytes); break;
        default: break;
        }
        // The block is written back in every case, so the sound case also shows that an unmodified
        // rewrite still loads.
        RegSetValueExW(key, u"EntryPaperNameList", 0, REG_BINARY, value.data(), static_cast<DWORD>(value.size()));
        if (c.damage == Damage::Count257) {
            // One more than the 256 entries a list can hold, while the block and its check value
            // stay correct. Only the range check on the count can reject this case.
            const DWORD count = 257;
            RegSetValueExW(key, u"EntryPaperNameNum", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                           sizeof count);
        }
        if (c.damage == Damage::CountMissing) RegDeleteValueW(key, u"EntryPaperNameNum");
        RegCloseKey(key);

        Sheet loaded;
        UsePrinter(loaded);
        // A leftover count shows that a failed load resets the list to 0 entries. Had the count
        // been 0 beforehand, a load that never touched it would pass as well.
        LONG stale = 5;
        std::memcpy(Prn_SheetEntryPapers(&loaded.page), &stale, sizeof stale);
        EXPECT_EQ(Prn_LoadEntryPaperCache(&loaded.page) != FALSE, c.loads) << c.what;
        const BYTE* list = Prn_SheetEntryPapers(&loaded.page);
        EXPECT_EQ(Prn_EntryPaperCount(list), c.loads ? 2 : 0) << c.what;
        if (c.loads) {
            EXPECT_EQ(Name(Prn_EntryPaperRecords(Prn_SheetEntryPapers(&loaded.page))[2]), u"Letterhead Blue");
        }
        EXPECT_EQ(HasValue(u"EntryPaperNameList"), !c.deleted) << c.what;
        // In the excluded case the test itself deleted the count, so its absence says nothing
        // about the loader.
        if (c.damage != Damage::CountMissing) {
            EXPECT_EQ(HasValue(u"EntryPaperNameNum"), !c.deleted) << c.what;
        }
    }
}

// Entry n has its bit in byte (n - 1) / 8, with mask 0x80 >> ((n - 1) % 8). For id 2 that is byte
// 0, mask 0x40; for id 256 it is byte 31, mask 0x01.
TEST_F(EntryPaperTest, TheEnabledMapHoldsOneBitPerEntryFromTheHighBit)
{
    BYTE map[32] = {};
    map[31] = 0x01;  // id 256
    map[0] = 0x40;   // id 2
    const struct {
        LONG id;
        // Id 0 stands for no entry paper and counts as enabled although it has no bit. Id 257 lies
        // past the map and gives -1, which a caller testing only for non-zero would take as
        // enabled.
        int expected;
    } tests[] = {{0, 1}, {1, 0}, {2, 1}, {255, 0}, {256, 1}, {257, -1}};
    for (const auto& t : tests) EXPECT_EQ(Prn_IsEntryPaperEnabled(map, t.id), t.expected) << "id " << t.id;

    BYTE none[32] = {};
    // Enabling zero entries succeeds and leaves the map clear.
    EXPECT_EQ(Prn_EnableEntryPapers(none, 0), 1);
    for (BYTE b : none) EXPECT_EQ(b, 0);
    BYTE nine[32] = {};
    // Nine entries fill the eight bits of byte 0 and the top bit of byte 1.
    EXPECT_EQ(Prn_EnableEntryPapers(nine, 9), 1);
    EXPECT_EQ(nine[0], 0xFF);
    EXPECT_EQ(nine[1], 0x80);
    EXPECT_EQ(nine[2], 0x00);
    // The map has 32 bytes and the 33rd is a guard. A count of 300 returns 0, yet all 256 bits are
    // set and the guard is not touched.
    BYTE all[33] = {};
    EXPECT_EQ(Prn_EnableEntryPapers(all, 300), 0);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(all[i], 0xFF) << "byte " << i;
    EXPECT_EQ(all[32], 0) << "nothing past the map";
}

// The id is the position in the device's list, counted from 1, and not the device's number: paper
// "17" becomes entry 1 and keeps "17" only as text. The keys are written in other letter case here
// to show that the lookup ignores it.
TEST_F(EntryPaperTest, DevicePapersTakeTheModelsIdsByKeyIgnoringCase)
{
    const std::vector<DeviceEntryPaperName> device = {
        DevicePaper("17", u"Heavy Cover", "thick1", "WEIGHT72_91", "White", "Punch_ON"),
        DevicePaper("18", u"Odd", "NoSuchType", "", "Teal", "Punch_OFF"),
    };
    // Record 0 is not used for a paper, so two papers land in records 1 and 2.
    std::vector<EntryPaperRecord> records(kEntryPaperRecords);
    Prn_ConvertDeviceEntryPapers(device.data(), records.data(), 2);
    EXPECT_EQ(records[1].id, 1);
    EXPECT_EQ(Name(records[1]), u"Heavy Cover");
    WCHAR number[16];
    Mdl_GetWideField(records[1].number, 16, number);
    EXPECT_EQ(std::u16string(wstr::View(number)), u"17");
    EXPECT_EQ(records[1].mediaType, 259);
    EXPECT_EQ(records[1].weight, 261);
    EXPECT_EQ(records[1].color, 258);
    EXPECT_EQ(records[1].prePunched, 1);
    EXPECT_EQ(records[2].id, 2);
    EXPECT_EQ(records[2].mediaType, 0) << "an unknown key leaves the code 0";
    EXPECT_EQ(records[2].weight, 0);
    EXPECT_EQ(records[2].color, 0);
    // This 0 is the regular code for "Punch_OFF", whereas the zeros above come from keys that were
    // not found.
    EXPECT_EQ(records[2].prePunched, 0);
}

// Both sides are converted to records before they are compared, so differences are judged by codes
// and names. A change in the number text alone does not count, nor does a name that differs only
// in letter case.
TEST_F(EntryPaperTest, AListChangesByCountNameOrCodesButNotByNumberText)
{
    std::vector<EntryPaperRecord> sheet(kEntryPaperRecords);
    std::vector<DeviceEntryPaperName> base = kTwoPapers;
    Prn_ConvertDeviceEntryPapers(base.data(), sheet.data(), 2);
    const struct {
        const char* what;
        std::vector<DeviceEntryPaperName> device;
        bool changed;
    } cases[] = {
        {"same", kTwoPapers, false},
        {"other number texts",
         {DevicePaper("31", u"Heavy Cover", "Thick1", "Weight72_91", "White", "Punch_ON"), kTwoPapers[1]},
         false},
        {"name in other case",
         {DevicePaper("1", u"HEAVY COVER", "Thick1", "Weight72_91", "White", "Punch_ON"), kTwoPapers[1]},
         false},
        {"other name",
         {DevicePaper("1", u"Heavy Covers", "Thick1", "Weight72_91", "White", "Punch_ON"), kTwoPapers[1]},
         true},
        {"other media type",
         {DevicePaper("1", u"Heavy Cover", "Thick2", "Weight72_91", "White", "Punch_ON"), kTwoPapers[1]},
         true},
        {"other weight",
         {DevicePaper("1", u"Heavy Cover", "Thick1", "Weight92_130", "White", "Punch_ON"), kTwoPapers[1]},
         true},
        {"other colour",
         {DevicePaper("1", u"Heavy Cover", "Thick1", "Weight72_91", "Pink", "Punch_ON"), kTwoPapers[1]},
         true},
        {"not pre-punched",
         {DevicePaper("1", u"Heavy Cover", "Thick1", "Weight72_91", "White", "Punch_OFF"), kTwoPapers[1]},
         true},
        {"one fewer", {kTwoPapers[0]}, true},
    };
    for (const auto& c : cases) {
        // A new zeroed block for each case keeps records of the previous case from taking part in
        // the comparison.
        std::vector<EntryPaperRecord> fresh(kEntryPaperRecords);
        std::vector<DeviceEntryPaperName> device = c.device;
        Prn_ConvertDeviceEntryPapers(device.data(), fresh.data(), static_cast<int>(device.size()));
        // The counts are passed next to the records because the record blocks do not carry them.
        // With one device paper against two on the sheet, the difference in count alone makes the
        // list changed.
        EXPECT_EQ(Prn_IsEntryPaperListChanged(fresh.data(), sheet.data(), static_cast<LONG>(device.size()), 2) != FALSE,
                  c.changed)
            << c.what;
    }
}

TEST_F(EntryPaperTest, TheQuietUpdateReplacesOnlyAChangedListAndReadsItsTrays)
{
    Sheet sheet;
    UsePrinter(sheet);
    // Fill does not write the registry cache, so a cache value found later can only come from the
    // update.
    Fill(sheet, kTwoPapers);
    // The device reports the same papers under other numbers: nothing changes, nothing is written.
    Report({DevicePaper("8", u"Heavy Cover", "Thick1", "Weight72_91", "White", "Punch_ON"),
            DevicePaper("9", u"Letterhead Blue", "Letterhead", "Weight50_61", "Blue", "Punch_OFF")});
    // The device does hold a paper in this tray. The tray slot that stays 0 below therefore shows
    // that an unchanged list skips the tray reading too.
    setTray_("InTray1", u"Heavy Cover");
    // The result is TRUE for an unchanged list as well: it tells that the device was asked
    // successfully, not that anything was replaced.
    EXPECT_TRUE(Prn_QueryEntryPapersQuietly(nullptr, &sheet.page));
    // This pointer is used again after the next update, which works because the new list is
    // written into the same place in the sheet.
    EntryPaperRecord* records = Prn_EntryPaperRecords(Prn_SheetEntryPapers(&sheet.page));
    WCHAR number[16];
    Mdl_GetWideField(records[1].number, 16, number);
    EXPECT_EQ(std::u16string(wstr::View(number)), u"1");
    EXPECT_EQ(records[1].trays[0], 0);
    EXPECT_FALSE(HasValue(u"EntryPaperNameList"));

    // A third paper: the list is replaced, its trays read and the cache written.
    setTray_("InTray2", u"Heavy Cover");
    setTray_("InTrayLCT", u"Plain Stock");
    std::vector<DeviceEntryPaperName> three = kTwoPapers;
    three.push_back(DevicePaper("3", u"Plain Stock", "Plain", "Weight72_91", "White", "Punch_OFF"));
    Report(three);
    EXPECT_TRUE(Prn_QueryEntryPapersQuietly(nullptr, &sheet.page));
    EXPECT_EQ(Prn_EntryPaperCount(Prn_SheetEntryPapers(&sheet.page)), 3);
    // The tray codes fill the slots from the front, 257 for InTray1 and 258 for InTray2, and the
    // first 0 slot ends them.
    EXPECT_EQ(records[1].trays[0], 257);
    EXPECT_EQ(records[1].trays[1], 258);
    EXPECT_EQ(records[1].trays[2], 0);
    EXPECT_EQ(records[3].trays[0], 1000);
    EXPECT_TRUE(HasValue(u"EntryPaperNameList"));
    WCHAR trays[341];
    // The trays are looked up by the paper's name, and their display names are joined with a comma
    // and a space.
    Prn_FormatEntryPaperTrays(&sheet.page, u"Heavy Cover", trays);
    EXPECT_EQ(std::u16string(wstr::View(trays)), u"Tray 1, Tray 2");

    // A device that does not answer leaves the list alone.
    Report({}, 0);
    EXPECT_FALSE(Prn_QueryEntryPapersQuietly(nullptr, &sheet.page));
    EXPECT_EQ(Prn_EntryPaperCount(Prn_SheetEntryPapers(&sheet.page)), 3);
    EXPECT_TRUE(boxes_.empty()) << "the quiet update shows no message";
}

// The device offers 300 papers, more than the sheet has room for. The first 256 are kept in their
// order, the rest are dropped, and the update still reports success.
TEST_F(EntryPaperTest, ADeviceListLongerThanTheSheetsRoomIsCutAt256)
{
    Sheet sheet;
    UsePrinter(sheet);
    std::vector<DeviceEntryPaperName> many;
    for (int i = 0; i < 300; ++i) {
        const std::u16string name = u"Paper " + wstr::FromAscii(std::to_string(i + 1));
        many.push_back(
            DevicePaper(std::to_string(i + 1).c_str(), name.c_str(), "Plain", "Weight72_91", "White", "Punch_OFF"));
    }
    Report(many);
    const LONG guard = 0x5A5A5A5A;
    // The address just behind the list: four bytes of count plus the whole record block. The guard
    // has to be written before the update runs, so that an overrun would change it.
    BYTE* after = Prn_SheetEntryPapers(&sheet.page) + 4 + kEntryPaperRecordBytes;
    std::memcpy(after, &guard, sizeof guard);
    EXPECT_TRUE(Prn_QueryEntryPapersQuietly(nullptr, &sheet.page));
    EXPECT_EQ(Prn_EntryPaperCount(Prn_SheetEntryPapers(&sheet.page)), 256);
    // Index 256 is the last valid one, since entries start at index 1.
    EXPECT_EQ(Name(Prn_EntryPaperRecords(Prn_SheetEntryPapers(&sheet.page))[256]), u"Paper 256");
    LONG check = 0;
    std::memcpy(&check, after, sizeof check);
    EXPECT_EQ(check, guard) << "nothing written past the 257 records";
}

// Item 0 is "None" and the enabled entries follow in list order. When the chosen entry is disabled
// it is missing from the items and the selection falls back to item 0.
TEST_F(EntryPaperTest, TheBasicsComboOffersNoneAndTheEnabledEntries)
{
    const struct {
        const char* what;
        std::vector<DeviceEntryPaperName> papers;
        BYTE disable;  // bit to clear in byte 0 of the map
        SHORT chosen;
        std::vector<std::u16string> items;
        int selected;
    } cases[] = {
        {"no entries", {}, 0, 0, {u"None"}, 0},
        {"two entries, the second chosen", kTwoPapers, 0, 2, {u"None", u"Heavy Cover", u"Letterhead Blue"}, 2},
        {"the chosen entry disabled", kTwoPapers, 0x40, 2, {u"None", u"Heavy Cover"}, 0},
    };
    for (const auto& c : cases) {
        Sheet sheet;
        UsePrinter(sheet);
        Fill(sheet, c.papers);
        // The mask 0x40 clears the bit of entry 2. A mask of 0 leaves the map as Fill set it.
        sheet.oem().abEntryPaperEnable[0] &= static_cast<BYTE>(~c.disable);
        sheet.oem().TrayEntryNameSetInfo.InTaryEntryName.nEntryNameIndex = c.chosen;
        // A stored choice must carry the codes of its record and not just the index, because a
        // reference whose media type differs from the record's is not valid. Copying them makes
        // the disabled bit the only reason for losing the choice in the last case.
        if (c.chosen) {
            const EntryPaperRecord& r = Prn_EntryPaperRecords(Prn_SheetEntryPapers(&sheet.page))[c.chosen];
            auto& ref = sheet.oem().TrayEntryNameSetInfo.InTaryEntryName;
            ref.nValueMediaType = r.mediaType;
            ref.nValueMediaWeight = r.weight;
            ref.nValueMediaColor = r.color;
            ref.nValueMediaPunch = r.prePunched;
        }
        // The page is opened only after the sheet is complete, since the combo's items and
        // selection are checked as they stand right after opening.
        HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
        ASSERT_NE(page, nullptr) << c.what;
        const LRESULT count = SendDlgItemMessageW(page, kEntryPaperCombo, CB_GETCOUNT, 0, 0);
        ASSERT_EQ(count, static_cast<LRESULT>(c.items.size())) << c.what;
        for (LRESULT i = 0; i < count; ++i) {
            WCHAR text[128] = {};
            SendDlgItemMessageW(page, kEntryPaperCombo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                reinterpret_cast<LPARAM>(text));
            EXPECT_EQ(std::u16string(wstr::View(text)), c.items[static_cast<size_t>(i)]) << c.what;
        }
        EXPECT_EQ(SendDlgItemMessageW(page, kEntryPaperCombo, CB_GETCURSEL, 0, 0), c.selected) << c.what;
        Close();
    }
}

TEST_F(EntryPaperTest, ChoosingNoneClearsTheReferenceButKeepsItsTray)
{
    Sheet sheet;
    UsePrinter(sheet);
    Fill(sheet, kTwoPapers);
    HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
    ASSERT_NE(page, nullptr);
    EntryPaperRef reference{};
    // A tray code set beforehand shows below that clearing the paper does not clear its tray.
    reference.nValueTray = 258;
    // CB_SETCURSEL sends the page no notification, so the reference changes only through the
    // direct call that follows.
    SendDlgItemMessageW(page, kEntryPaperCombo, CB_SETCURSEL, 1, 0);
    ASSERT_TRUE(Prn_GetEntryPaperComboSel(page, kEntryPaperCombo, &reference));
    EXPECT_EQ(reference.nEntryNameIndex, 1);
    EXPECT_EQ(reference.nValueMediaType, 259);
    EXPECT_EQ(reference.nValueMediaPunch, 1);
    EXPECT_EQ(std::u16string(wstr::View(reference.szValueEntryName)), u"Heavy Cover");
    EXPECT_TRUE(Prn_IsEntryPaperRefValid(Mdl_GetPageWorkArea(&sheet.page), &reference));
    EntryPaperRef moved = reference;
    // The record holds 259. Although the index and name still match, the differing media type is
    // enough to make the reference invalid.
    moved.nValueMediaType = 261;
    EXPECT_FALSE(Prn_IsEntryPaperRefValid(Mdl_GetPageWorkArea(&sheet.page), &moved))
        << "the entry has another media type now";

    SendDlgItemMessageW(page, kEntryPaperCombo, CB_SETCURSEL, 0, 0);
    ASSERT_TRUE(Prn_GetEntryPaperComboSel(page, kEntryPaperCombo, &reference));
    EXPECT_EQ(reference.nEntryNameIndex, 0);
    EXPECT_EQ(reference.szValueEntryName[0], 0);
    EXPECT_EQ(reference.nValueMediaType, 0);
    EXPECT_EQ(reference.nValueMediaWeight, 0);
    EXPECT_EQ(reference.nValueMediaColor, 0);
    EXPECT_EQ(reference.nValueMediaPunch, 0);
    EXPECT_EQ(reference.nValueTray, 258);
    // Index -1 removes the selection. The function must then return FALSE without writing, which
    // the index 2 set next makes visible.
    SendDlgItemMessageW(page, kEntryPaperCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    reference.nEntryNameIndex = 2;
    EXPECT_FALSE(Prn_GetEntryPaperComboSel(page, kEntryPaperCombo, &reference));
    EXPECT_EQ(reference.nEntryNameIndex, 2) << "no selection leaves the reference alone";
    Close();
}

// The item index decides the text: -1 gives no tip, item 0 the general explanation and item 1 the
// details of the first entry.
TEST_F(EntryPaperTest, TheItemTipNamesTheEntrysNumberAndMedia)
{
    Sheet sheet;
    UsePrinter(sheet);
    Fill(sheet, kTwoPapers);
    HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
    ASSERT_NE(page, nullptr);
    WCHAR tip[512] = {};
    EXPECT_FALSE(Prn_GetEntryPaperTip(page, kEntryPaperCombo, -1, tip, 512));
    ASSERT_TRUE(Prn_GetEntryPaperTip(page, kEntryPaperCombo, 0, tip, 512));
    EXPECT_EQ(std::u16string(wstr::View(tip)),
              u"Select an entry paper name. \nNone: the job selects the paper by size and type.");
    ASSERT_TRUE(Prn_GetEntryPaperTip(page, kEntryPaperCombo, 1, tip, 512));
    const std::u16string text(wstr::View(tip));
    for (const char16_t* line :
         {u"No.: 1\n", u"Paper Type: Thick 1\n", u"Paper Color: White\n", u"Pre-Punched: Pre-Punched"})
        EXPECT_NE(text.find(line), std::u16string::npos) << wstr::ToUtf8(text);
    // Four line breaks make five lines because the last one has no break after it. This also
    // covers the line that the texts above do not look for.
    EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 4) << "five lines";
    Close();
}

// The combo pre-filter of the page shows the details of the entry paper highlighted in the
// dropped entry-paper combo, beside the list; item 0 (no entry paper) has its own text.
TEST_F(EntryPaperTest, TheDroppedComboShowsTheHighlightedEntrysDetailsBesideTheList)
{
    Sheet sheet;
    UsePrinter(sheet);
    Fill(sheet, kTwoPapers);
    HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
    ASSERT_NE(page, nullptr);
    HWND combo = GetDlgItem(page, kEntryPaperCombo);
    ASSERT_NE(combo, nullptr);
    ASSERT_GE(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SetFocus(combo);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);  // CBN_DROPDOWN reaches the page
    // Dropping the list must record this combo in the shared drop state, which the timer procedure
    // and the checks below work with.
    ASSERT_EQ(Ui_ComboDropState().droppedCombo, combo);
    // Reads the tip window's text afresh on each call and gives an empty string while there is no
    // tip window.
    const auto tipText = [] {
        WCHAR text[512] = {};
        if (HWND tip = Ui_ComboDropState().itemTip) GetWindowTextW(tip, text, 512);
        return std::u16string(wstr::View(text));
    };
    // The timer procedure is called directly, so the test does not depend on waiting for a real
    // timer message.
    Ui_ComboTipTimerProc(page, WM_TIMER, kEntryPaperCombo, 0);
    const std::u16string first = tipText();
    for (const char16_t* line :
         {u"No.: 1\n", u"Paper Type: Thick 1\n", u"Paper Color: White\n", u"Pre-Punched: Pre-Punched"})
        EXPECT_NE(first.find(line), std::u16string::npos) << wstr::ToUtf8(first);
    EXPECT_TRUE(IsWindowVisible(Ui_ComboDropState().itemTip));
    // The highlight moves while the list stays open; the next timer call has to replace the text
    // of the tip.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    Ui_ComboTipTimerProc(page, WM_TIMER, kEntryPaperCombo, 0);
    EXPECT_EQ(tipText(), u"Select an entry paper name. \nNone: the job selects the paper by size and type.");
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);  // CBN_CLOSEUP
    // Closing the list must leave neither a tip window nor a running timer in the shared state.
    EXPECT_EQ(Ui_ComboDropState().itemTip, nullptr);
    EXPECT_EQ(Ui_ComboDropState().timer, 0u);
    Close();
}

// Each combo has its own bit in a record's unavailable field: 1 for the entry paper, 2 for the
// front cover, 4 for the back cover and 8 for the perfect binding cover. Only the bit belonging to
// the combo being marked is checked in each row.
TEST_F(EntryPaperTest, APrePunchedEntryIsNeverAPerfectBindingCover)
{
    Sheet sheet;
    UsePrinter(sheet);
    Fill(sheet, kTwoPapers);  // entry 1 is pre-punched
    auto refuse = reinterpret_cast<void (*)(int, int)>(GetProcAddress(Mdl_DeviceLibrary(), "StandIn_RefuseEntryPaper"));
    ASSERT_NE(refuse, nullptr);
    refuse(0, 0);
    refuse(258, 0);
    const EntryPaperRecord* records = Prn_EntryPaperRecords(Prn_SheetEntryPapers(&sheet.page));
    // With tray 257 only the perfect binding combo rules out an entry, and only the pre-punched
    // one. With tray 258, set up as refused above, both entries are unavailable whatever their
    // punching.
    const struct {
        int combo;
        int tray;
        LONG bit;
        bool first, second;
    } cases[] = {
        {kPbCoverEntryCombo, 257, 8, true, false},    {kEntryPaperCombo, 257, 1, false, false},
        {kEntryPaperCombo, 258, 1, true, true},       {kFrontCoverEntryCombo, 258, 2, true, true},
        {kBackCoverEntryCombo, 257, 4, false, false},
    };
    for (const auto& c : cases) {
        // The marks are written into the sheet's own records, so the const pointer taken above
        // sees the new values after each call.
        Prn_MarkEntryPaperAvailability(nullptr, &sheet.page, c.tray, c.combo, FALSE);
        EXPECT_EQ((records[1].unavailable & c.bit) != 0, c.first) << c.combo << " tray " << c.tray;
        EXPECT_EQ((records[2].unavailable & c.bit) != 0, c.second) << c.combo << " tray " << c.tray;
        EXPECT_EQ(LONG{records[2].icon}, kEntryPaperIcon);
    }
    WCHAR none[48];
    Prn_EntryPaperNoneText(none);
    EXPECT_EQ(std::u16string(wstr::View(none)), u"None");
}

class EntryPaperDialogTest : public EntryPaperTest {
protected:
    // Opens the list dialog from the Basics page's button, lets `act` work on it, then presses
    // `finish`; the number of rows and columns the dialog showed at opening.
    void Run(HWND page, const std::function<void(HWND)>& act, int finish, int* rows = nullptr, int* columns = nullptr)
    {
        // The script may be called more than once. This flag makes the reading of the counts,
        // `act` and the closing button happen a single time.
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int) {
            if (acted) return false;
            acted = true;
            HWND list = GetDlgItem(dialog, kListView);
            // The rows are counted before `act` runs, so a refresh made there does not affect the
            // number handed back.
            if (rows) *rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
            // A list view has no message for its number of columns, so they are counted in its
            // header control.
            HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
            if (columns) *columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
            act(dialog);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(finish, BN_CLICKED), 0);
            return true;
        });
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kEntryNameSelectButton, BN_CLICKED), 0);
        // The script refers to local variables of this function and must be removed before they go
        // out of scope.
        platform::SetModalScript({});
        // Fails if the button opened no dialog, in which case `act` would never have run.
        EXPECT_TRUE(acted);
    }
};

TEST_F(EntryPaperDialogTest, TheListShowsSevenColumnsAndOneRowPerEnabledEntry)
{
    const struct {
        const char* what;
        std::vector<DeviceEntryPaperName> papers;
        // The bit to clear in byte 0 of the map; 0x80 is entry 1.
        BYTE disable;
        int rows;
    } cases[] = {
        {"no entries", {}, 0, 0},
        {"two entries", kTwoPapers, 0, 2},
        {"the first disabled", kTwoPapers, 0x80, 1},
    };
    for (const auto& c : cases) {
        Sheet sheet;
        UsePrinter(sheet);
        Fill(sheet, c.papers);
        sheet.oem().abEntryPaperEnable[0] &= static_cast<BYTE>(~c.disable);
        HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
        ASSERT_NE(page, nullptr);
        // Starting at -1 keeps a dialog that never opened from passing as one with zero rows.
        int rows = -1, columns = -1;
        Run(
            page, [](HWND) {}, IDOK, &rows, &columns);
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(columns, 7) << c.what;
        Close();
    }
}

// The refresh works on the list at once, but the choice made on the page is settled only when the
// dialog closes. OK keeps the shorter list and drops a paper that is gone; Cancel restores the
// list, the enabled map and the choice.
TEST_F(EntryPaperDialogTest, ARefreshThatDropsTheChosenPaperClearsItOnOkAndCancelPutsItBack)
{
    for (int finish : {IDOK, IDCANCEL}) {
        Sheet sheet;
        UsePrinter(sheet);
        Fill(sheet, kTwoPapers);
        HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
        ASSERT_NE(page, nullptr);
        SendDlgItemMessageW(page, kEntryPaperCombo, CB_SETCURSEL, 2, 0);
        // Setting the selection by message does not notify the page, so the notification is sent
        // by hand. The page then stores index 2 in the sheet, which the next assertion confirms
        // before the dialog is opened.
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kEntryPaperCombo, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, kEntryPaperCombo)));
        ASSERT_EQ(sheet.oem().TrayEntryNameSetInfo.InTaryEntryName.nEntryNameIndex, 2);
        // The device now holds only the first paper.
        Report({kTwoPapers[0]});
        int rowsAfter = -1;
        Run(
            page,
            [&](HWND dialog) {
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kRefresh, BN_CLICKED), 0);
                // Read inside the dialog, after the refresh and before the closing button, because
                // the list view is gone once the dialog has closed.
                rowsAfter = static_cast<int>(SendDlgItemMessageW(dialog, kListView, LVM_GETITEMCOUNT, 0, 0));
            },
            finish);
        EXPECT_EQ(rowsAfter, 1) << "the refresh shows the device's list";
        const auto& reference = sheet.oem().TrayEntryNameSetInfo.InTaryEntryName;
        const BYTE* list = Prn_SheetEntryPapers(&sheet.page);
        if (finish == IDOK) {
            EXPECT_EQ(reference.nEntryNameIndex, 0) << "OK drops the paper the device no longer has";
            EXPECT_EQ(Prn_EntryPaperCount(list), 1);
            // The combo on the page is refilled too: "None" and the one paper left make two items.
            EXPECT_EQ(SendDlgItemMessageW(page, kEntryPaperCombo, CB_GETCOUNT, 0, 0), 2);
        } else {
            EXPECT_EQ(reference.nEntryNameIndex, 2) << "Cancel keeps the choice";
            EXPECT_EQ(Prn_EntryPaperCount(list), 2) << "Cancel puts the list back";
            EXPECT_EQ(Name(Prn_EntryPaperRecords(Prn_SheetEntryPapers(&sheet.page))[2]), u"Letterhead Blue");
            EXPECT_EQ(Prn_IsEntryPaperEnabled(sheet.oem().abEntryPaperEnable, 2), 1);
            EXPECT_EQ(SendDlgItemMessageW(page, kEntryPaperCombo, CB_GETCURSEL, 0, 0), 2);
        }
        // A successful refresh shows no message, even though it removes the chosen paper.
        EXPECT_TRUE(boxes_.empty());
        Close();
    }
}

// Both failures must show exactly one message and leave the list at two entries, even though the
// dialog is then closed with OK.
TEST_F(EntryPaperDialogTest, ARefreshTheDeviceRefusesIsReportedAndChangesNothing)
{
    const struct {
        const char* what;
        int answer, modelOk;
        const char16_t* message;
    } cases[] = {
        // The address asked is named, and where it is set.
        {"no answer", 0, 1, u"its address (printer properties, Configure page, Acquisition Settings)."},
        {"model not supported", 1, 0, u"not supported"},
    };
    for (const auto& c : cases) {
        Sheet sheet;
        UsePrinter(sheet);
        Fill(sheet, kTwoPapers);
        HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
        ASSERT_NE(page, nullptr);
        // The device is given a list of one paper on purpose. Were it taken over in spite of the
        // failure, the row count would be 1 instead of 2.
        Report({kTwoPapers[0]}, c.answer, c.modelOk);
        boxes_.clear();
        int rowsAfter = -1;
        Run(
            page,
            [&](HWND dialog) {
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kRefresh, BN_CLICKED), 0);
                rowsAfter = static_cast<int>(SendDlgItemMessageW(dialog, kListView, LVM_GETITEMCOUNT, 0, 0));
            },
            IDOK);
        EXPECT_EQ(rowsAfter, 2) << c.what;
        EXPECT_EQ(Prn_EntryPaperCount(Prn_SheetEntryPapers(&sheet.page)), 2) << c.what;
        // This has to be an ASSERT, because the next line reads the first box.
        ASSERT_EQ(boxes_.size(), 1u) << c.what;
        EXPECT_NE(boxes_[0].text.find(c.message), std::u16string::npos) << wstr::ToUtf8(boxes_[0].text);
        Close();
    }
}

}  // namespace
