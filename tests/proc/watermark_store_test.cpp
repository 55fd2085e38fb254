// The stored watermark lists: seeding a printer with the built-in watermarks, the printer-wide
// list in printer data, the user's own list and the display order under the user's key, the
// sheet that loads them within its capacity and stores them again, and the font-name list.
#include <cstring>
#include <string>
#include <vector>

#include "proc_fixture.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_watermark_store.h"
#include "ui/ui_watermarks.h"
#include "win/advapi32.h"
#include "win/kernel32.h"

namespace {

using proc_test::DriverFolder;
using spool_test::kDriver;
using spool_test::kPrinter;

// Exercises the watermark store from both sides: tests plant raw printer data or registry values
// and load them through the store's functions, or save through those functions and read the raw
// values back. The store tests share a fixture that installs a driver folder and then opens the
// printer, so both must have succeeded before a value can be read or written. A stored list is a
// count value plus numbered records, and the count decides how many records are loaded. Loaded
// arrays belong to the caller, which releases them with LocalFree. Texts pass through small
// helpers that copy units bytewise, because 449-byte records in an array put fields at odd
// addresses.
std::u16string Text(const void* text, size_t units)
{
    std::u16string out;
    const BYTE* at = static_cast<const BYTE*>(text);
    for (size_t i = 0; i < units; ++i) {
        WCHAR c;
        std::memcpy(&c, at + i * sizeof c, sizeof c);
        if (!c) break;
        out += c;
    }
    return out;
}
// Takes the unit count from the field's own size, so the argument must be an array member; a
// pointer would give the size of the pointer instead.
#define TEXT_OF(field) Text((field), sizeof(field) / sizeof(WCHAR))

// Clears the whole field first, so no stale units follow a short text. A text as long as the field
// or longer fills it completely and leaves no terminator: the length is cut to the field's units,
// not to one less.
void SetText(void* field, size_t units, std::u16string_view text)
{
    std::memset(field, 0, units * sizeof(WCHAR));
    std::memcpy(field, text.data(), std::min(text.size(), units) * sizeof(WCHAR));
}
#define SET_TEXT(field, text) SetText((field), sizeof(field) / sizeof(WCHAR), (text))

// Builds a record whose title and printed text are the same, with the remaining fields zero. An
// empty key makes a record that the display order can find by its title only.
WatermarkInfo Record(const char* key, std::u16string_view title)
{
    WatermarkInfo record{};
    // Copying one byte less than the field keeps the last byte zero from the initialisation, so a
    // key that is too long is still terminated.
    std::strncpy(record.szKey, key, sizeof record.szKey - 1);
    SET_TEXT(record.szWmkTitle, title);
    SET_TEXT(record.szWmkStr, title);
    SET_TEXT(record.szFontName, u"Arial");
    record.nStyle = 1;
    record.wSize = 72;
    record.wFrame = 1;
    return record;
}

// Builds one display order entry: shared is 1 for a record of the printer-wide list and 0 for one
// of the user's own.
WatermarkOrderEntry Entry(const char* key, LONG shared, std::u16string_view name)
{
    WatermarkOrderEntry entry{};
    std::strncpy(entry.key, key, sizeof entry.key - 1);
    entry.shared = shared;
    SET_TEXT(entry.name, name);
    return entry;
}

class WatermarkStoreTest : public proc_test::ProcTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the driver, then the handle, since the printer is
        // opened on what the installation set up.
        ProcTest::SetUp();
        Install(DriverFolder{});
        printer_ = Open();
    }
    // Returns 0xFFFFFFFF when the value cannot be read, which keeps a missing count apart from a
    // stored count of 0, the mark of a list emptied on purpose.
    DWORD Count()
    {
        DWORD type = 0, needed = 0, value = 0;
        // A local array rather than a literal, because the printer data functions take the value
        // name as a pointer to writable text.
        WCHAR name[] = u"WMInfoCnt";
        if (GetPrinterDataW(printer_, name, &type, reinterpret_cast<BYTE*>(&value), sizeof value, &needed) !=
            ERROR_SUCCESS)
            return 0xFFFFFFFF;
        return value;
    }
    void SetCount(DWORD count)
    {
        WCHAR name[] = u"WMInfoCnt";
        // A failed assertion here leaves only this helper; the calling test goes on and records
        // the failure.
        ASSERT_EQ(SetPrinterDataW(printer_, name, REG_DWORD, reinterpret_cast<BYTE*>(&count), sizeof count), 0u);
    }
    // Writes the bytes as they are, whatever their size, so that tests can plant records the store
    // would not write itself.
    void SetRecord(int number, const void* bytes, DWORD size)
    {
        // Forms the name with a single digit, so number must be 1 to 9: 1 gives "WaterMark1",
        // while 10 would give "WaterMark:".
        std::u16string name = u"WaterMark" + std::u16string(1, static_cast<char16_t>(u'0' + number));
        ASSERT_EQ(
            SetPrinterDataW(printer_, name.data(), REG_BINARY, static_cast<BYTE*>(const_cast<void*>(bytes)), size), 0u);
    }
    // The size of a stored printer-wide record value; -1 when it cannot be read.
    long RecordSize(int number)
    {
        std::u16string name = u"WaterMark" + std::u16string(1, static_cast<char16_t>(u'0' + number));
        // Larger than a 449-byte record, so a value somewhat too long is still read and its true
        // size reported.
        std::vector<BYTE> buffer(1024);
        DWORD type = 0, needed = 0;
        if (GetPrinterDataW(printer_, name.data(), &type, buffer.data(), 1024, &needed) != ERROR_SUCCESS) return -1;
        return static_cast<long>(needed);
    }
    // Copies the records into a vector and frees the store's array at once, so tests need not
    // release anything. A failed load gives a null array with a count of 0, which makes an empty
    // vector.
    std::vector<WatermarkInfo> LoadShared()
    {
        WatermarkInfo* records = nullptr;
        const LONG count = Wm_LoadSharedList(printer_, &records);
        std::vector<WatermarkInfo> out(records, records + count);
        if (records) LocalFree(records);
        return out;
    }
    // Builds the expected path by hand, vendor word, driver, then printer, so that a change in
    // where the store keeps the user's values shows up. A sub name adds one more level, such as
    // WMOrder.
    std::u16string UserKey(const char16_t* sub = nullptr)
    {
        std::u16string path =
            u"Software\\" + std::u16string(Ui_TextSettings().vendorWord) + u"\\" + kDriver + u"\\" + kPrinter;
        if (sub) path += std::u16string(u"\\") + sub;
        return path;
    }
    HANDLE printer_ = nullptr;
};

// ---- Seeding ----

TEST_F(WatermarkStoreTest, SeedingWritesTheDefaultsOnlyToAPrinterWithoutAList)
{
    struct Case {
        const char* name;
        int storedCount;  // -1: no count value
        DWORD expectedCount;
        const char16_t* expectedFirstTitle;
    };
    // The shipped data lists three watermarks.
    const Case cases[] = {
        {"no list yet", -1, 3, u"Confidential"},
        {"an administrator's shorter list", 1, 1, u"Mine"},
        {"an emptied list", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WCHAR countName[] = u"WMInfoCnt";
        // Removes the count the previous case left behind. The result is not checked, since there
        // may be no value to delete.
        DeletePrinterDataW(printer_, countName);
        if (c.storedCount >= 0) {
            SetCount(static_cast<DWORD>(c.storedCount));
            const WatermarkInfo mine = Record("", u"Mine");
            // The record is written even when the count is 0, so that case proves the count alone
            // empties the list although WaterMark1 still holds data.
            SetRecord(1, &mine, sizeof mine);
        }
        std::u16string name = kPrinter;
        EXPECT_TRUE(Prc_RegDefWMarkW(name.c_str()));
        EXPECT_EQ(Count(), c.expectedCount);
        const std::vector<WatermarkInfo> loaded = LoadShared();
        ASSERT_EQ(loaded.size(), c.expectedCount);
        // The emptied list has no first record, and indexing the empty vector would be undefined.
        if (c.expectedFirstTitle) {
            EXPECT_EQ(TEXT_OF(loaded[0].szWmkTitle), c.expectedFirstTitle);
        }
    }
    EXPECT_FALSE(Prc_RegDefWMarkW(u"No Such Printer"));
    EXPECT_FALSE(Prc_RegDefWMarkA("No Such Printer"));
    // Exported under these names, for QELMAR_C to bind.
    EXPECT_NE(GetProcAddress(library_, "Prc_RegDefWMarkW"), nullptr);
    EXPECT_NE(GetProcAddress(library_, "Prc_RegDefWMarkA"), nullptr);
}

// Seeds by the narrow name and loads through the handle the fixture opened, so the test passes
// only if both reach the same printer.
TEST_F(WatermarkStoreTest, TheAnsiNameSeedsLikeTheWideOne)
{
    EXPECT_TRUE(Prc_RegDefWMarkA("Office Printer"));
    const std::vector<WatermarkInfo> loaded = LoadShared();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(std::string(loaded[2].szKey), "WM_003");
    EXPECT_EQ(TEXT_OF(loaded[2].szWmkTitle), u"Copy");
}

// ---- The printer-wide list ----

TEST_F(WatermarkStoreTest, ARecordOfAnyOtherSizeThan449BytesEmptiesTheWholeList)
{
    const WatermarkInfo good = Record("", u"Good");
    // One byte longer than a record, so that the 450-byte case reads inside the buffer; the
    // 448-byte case drops the record's last byte.
    std::vector<BYTE> bytes(450, 0);
    std::memcpy(bytes.data(), &good, sizeof good);
    // The right size comes last as the control: the same two values then load as 2 records, so the
    // empty results before it come from the size alone.
    for (DWORD size : {448u, 450u, 449u}) {
        SCOPED_TRACE(size);
        SetCount(2);
        SetRecord(1, &good, sizeof good);
        SetRecord(2, bytes.data(), size);
        // A non-null start value shows that a failed load itself sets the pointer to null rather
        // than leaving it untouched.
        WatermarkInfo* records = reinterpret_cast<WatermarkInfo*>(1);
        const LONG count = Wm_LoadSharedList(printer_, &records);
        // Record 1 is valid in each round, yet a wrong size in record 2 gives 0 and not 1: the
        // list is loaded whole or not at all.
        EXPECT_EQ(count, size == 449 ? 2 : 0);
        EXPECT_EQ(records != nullptr, size == 449);
        if (records) LocalFree(records);
    }
}

TEST_F(WatermarkStoreTest, ACountOfZeroLoadsAnEmptyListWithOneZeroedRecord)
{
    SetCount(0);
    WatermarkInfo* records = nullptr;
    EXPECT_EQ(Wm_LoadSharedList(printer_, &records), 0);
    // This tells an empty list from a failed load: both return 0, but here there is an array,
    // which the caller must still free.
    ASSERT_NE(records, nullptr);
    const WatermarkInfo zero{};
    EXPECT_EQ(std::memcmp(records, &zero, sizeof zero), 0);
    LocalFree(records);
}

// The printer-wide list keeps the values past the new count and stores them with no bytes. The
// user's list differs: there the surplus values are deleted.
TEST_F(WatermarkStoreTest, SavingTwoOverFiveEmptiesTheRecordsPastTheNewCount)
{
    std::vector<WatermarkInfo> five;
    for (int i = 0; i < 5; ++i) five.push_back(Record("", u"W" + std::u16string(1, static_cast<char16_t>(u'1' + i))));
    ASSERT_TRUE(Wm_SaveSharedList(kPrinter, five.data(), 5));
    ASSERT_EQ(Count(), 5u);
    const WatermarkInfo two[] = {Record("WM_001", u"A"), Record("", u"B")};
    ASSERT_TRUE(Wm_SaveSharedList(kPrinter, two, 2));
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(RecordSize(1), 449);
    EXPECT_EQ(RecordSize(2), 449);
    // A size of 0 means the value is still there but empty; a deleted value would give -1.
    for (int number = 3; number <= 5; ++number) EXPECT_EQ(RecordSize(number), 0) << number;
    const std::vector<WatermarkInfo> loaded = LoadShared();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(std::string(loaded[0].szKey), "WM_001");
    EXPECT_EQ(TEXT_OF(loaded[1].szWmkTitle), u"B");
}

TEST_F(WatermarkStoreTest, ARecordWithoutTerminatorsLoadsWithEveryTextEndedInItsField)
{
    WatermarkInfo full{};
    std::memset(full.szKey, 'K', sizeof full.szKey);
    // 200 units are more than the longest field holds, 129 units for the watermark text, so the
    // copies below fill their fields without reading past the string.
    const std::u16string longText(200, u'x');
    std::memcpy(full.szWmkTitle, longText.data(), sizeof full.szWmkTitle);
    std::memcpy(full.szWmkStr, longText.data(), sizeof full.szWmkStr);
    std::memcpy(full.szFontName, longText.data(), sizeof full.szFontName);
    full.wSize = 0x7878;
    SetCount(1);
    SetRecord(1, &full, sizeof full);
    const std::vector<WatermarkInfo> loaded = LoadShared();
    ASSERT_EQ(loaded.size(), 1u);
    // Loading gives up the last character for the terminator: 32 bytes of key leave 31, and the
    // 129 units of watermark text leave 128.
    EXPECT_EQ(std::strlen(loaded[0].szKey), 31u);
    EXPECT_EQ(TEXT_OF(loaded[0].szWmkTitle).size(), 31u);
    EXPECT_EQ(TEXT_OF(loaded[0].szWmkStr).size(), 128u);
    EXPECT_EQ(TEXT_OF(loaded[0].szFontName).size(), 31u);
    EXPECT_EQ(loaded[0].wSize, 0x7878);  // the fields after the texts as stored
}

// ---- The user's own list and the display order ----

TEST_F(WatermarkStoreTest, TheUsersListLivesUnderTheKeyOfThePrinterNameWithoutLeadingBackslashes)
{
    const WatermarkInfo mine[] = {Record("", u"Mine"), Record("", u"Other")};
    ASSERT_TRUE(Wm_SaveUserList(u"\\\\Office Printer", kDriver, mine, 2));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, UserKey().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, count = 0, size = sizeof count;
    EXPECT_EQ(RegQueryValueExW(key, u"WMInfoCnt", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(count, 2u);
    BYTE bytes[600];
    // The query overwrites size with the length it found, so it must be set to the buffer's size
    // again before each call.
    size = sizeof bytes;
    EXPECT_EQ(RegQueryValueExW(key, u"WaterMark2", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 449u);
    RegCloseKey(key);

    // A shorter list replaces it whole: the records past it go.
    ASSERT_TRUE(Wm_SaveUserList(kPrinter, kDriver, mine, 1));
    WatermarkInfo* records = nullptr;
    EXPECT_EQ(Wm_LoadUserList(kPrinter, kDriver, &records), 1);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(TEXT_OF(records[0].szWmkTitle), u"Mine");
    LocalFree(records);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, UserKey().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    size = sizeof bytes;
    // The value is gone altogether, not stored empty as in the printer-wide list.
    EXPECT_EQ(RegQueryValueExW(key, u"WaterMark2", nullptr, &type, bytes, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(WatermarkStoreTest, TheDisplayOrderKeepsEntriesThatStillNameARecordAndAppendsTheRest)
{
    // The administrator renamed the first built-in watermark: its entry still finds it by key.
    WatermarkInfo shared[] = {Record("WM_001", u"Renamed"), Record("WM_002", u"Two"), Record("", u"Team")};
    const WatermarkInfo user[] = {Record("", u"Mine"), Record("", u"Later")};
    const WatermarkOrderEntry stored[] = {
        Entry("", 0, u"Mine"),            // the user's, by name
        Entry("WM_009", 1, u"Gone"),      // deleted: dropped
        Entry("WM_001", 1, u"Old Name"),  // by key
        Entry("", 1, u"Mine"),            // the shared list has no "Mine": dropped
        Entry("WM_002", 0, u"Two"),       // a key names nothing in the user's list: dropped
    };
    ASSERT_TRUE(Wm_SaveDisplayOrder(kPrinter, kDriver, stored, 5));
    WatermarkOrderEntry* order = nullptr;
    // Of five stored entries two survive, the user's "Mine" and WM_001. WM_002, "Team" and "Later"
    // are then appended, giving 2 + 3 = 5, one entry for each of the 3 shared and 2 user records.
    const LONG count = Wm_LoadDisplayOrder(kPrinter, kDriver, 3, shared, 2, user, &order);
    // The result equals the number of entries stored, so the count alone would not show that three
    // were dropped and three added; the comparison below does.
    ASSERT_EQ(count, 5);
    ASSERT_NE(order, nullptr);
    struct Expected {
        const char* key;
        LONG shared;
        const char16_t* name;
    };
    // Kept entries as stored, then the shared records without an entry, then the user's.
    const Expected expected[] = {
        {"", 0, u"Mine"}, {"WM_001", 1, u"Old Name"}, {"WM_002", 1, u"Two"}, {"", 1, u"Team"}, {"", 0, u"Later"}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(order[i].key), expected[i].key);
        EXPECT_EQ(order[i].shared, expected[i].shared);
        EXPECT_EQ(TEXT_OF(order[i].name), expected[i].name);
    }
    LocalFree(order);

    // Saving fewer entries removes the stored ones past them.
    ASSERT_TRUE(Wm_SaveDisplayOrder(kPrinter, kDriver, stored, 2));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, UserKey(u"WMOrder").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    BYTE bytes[200];
    DWORD type = 0, size = sizeof bytes;
    // Order entries are numbered from 00 with two digits, unlike the records, which start at 1.
    // Two entries therefore occupy WMOrder00 and WMOrder01, and WMOrder02 is the first to go.
    EXPECT_EQ(RegQueryValueExW(key, u"WMOrder01", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 100u);
    size = sizeof bytes;
    EXPECT_EQ(RegQueryValueExW(key, u"WMOrder02", nullptr, &type, bytes, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    // No watermarks at all: no entries and no array.
    order = reinterpret_cast<WatermarkOrderEntry*>(1);
    // Two entries are still stored at this point; with no records to name, neither is returned.
    EXPECT_EQ(Wm_LoadDisplayOrder(kPrinter, kDriver, 0, shared, 0, user, &order), 0);
    EXPECT_EQ(order, nullptr);
}

// ---- The sheet ----

class SheetWatermarkTest : public WatermarkStoreTest {
protected:
    // Sheets are held by pointer, so a reference returned earlier stays valid when a later call
    // makes the vector grow.
    proc_test::TestSheet& NewSheet()
    {
        sheets_.push_back(std::make_unique<proc_test::TestSheet>(printer_));
        return *sheets_.back();
    }
    void TearDown() override
    {
        // The lists are released before the base fixture takes down its setup; the sheet objects
        // themselves live until the fixture is destroyed.
        for (auto& sheet : sheets_) Ui_FreeSheetWatermarks(&sheet->page);
        WatermarkStoreTest::TearDown();
    }
    std::vector<std::unique_ptr<proc_test::TestSheet>> sheets_;
};

// Offers 35 shared and 25 own records, five more than the sheet takes of each. The order needs no
// limit beyond the two: 30 + 20 = 50.
TEST_F(SheetWatermarkTest, ASheetTakesAtMost30Shared20OwnAnd50OrderEntries)
{
    std::vector<WatermarkInfo> shared, user;
    for (int i = 0; i < 35; ++i)
        shared.push_back(Record("", u"S" + std::u16string(1, static_cast<char16_t>(u'A' + i))));
    for (int i = 0; i < 25; ++i) user.push_back(Record("", u"U" + std::u16string(1, static_cast<char16_t>(u'A' + i))));
    ASSERT_TRUE(Wm_SaveSharedList(kPrinter, shared.data(), 35));
    ASSERT_TRUE(Wm_SaveUserList(kPrinter, kDriver, user.data(), 25));
    proc_test::TestSheet& sheet = NewSheet();
    Ui_LoadSheetWatermarks(&sheet.page);
    const SheetWatermarks lists = Ui_GetSheetWatermarks(&sheet.page);
    EXPECT_EQ(lists.sharedCount, 30);
    EXPECT_EQ(lists.userCount, 20);
    EXPECT_EQ(lists.orderCount, 50);
    EXPECT_EQ(TEXT_OF(lists.shared[29].szWmkTitle), u"S^");  // 'A' + 29
    // 'A' + 19 is 'T', the twentieth record, so the sheet keeps the first ones in stored order and
    // drops the tail.
    EXPECT_EQ(TEXT_OF(lists.user[19].szWmkTitle), u"UT");
    // Every entry names a record the sheet holds.
    for (LONG i = 0; i < lists.orderCount; ++i)
        EXPECT_NE(Ui_FindOrderedWatermark(&sheet.page, &lists.order[i]), nullptr) << i;
}

TEST_F(SheetWatermarkTest, AppliedEmptyListsStayEmptyAndDeletedWatermarksDoNotComeBack)
{
    std::u16string name = kPrinter;
    ASSERT_TRUE(Prc_RegDefWMarkW(name.c_str()));
    const WatermarkInfo mine = Record("", u"Mine");
    ASSERT_TRUE(Wm_SaveUserList(kPrinter, kDriver, &mine, 1));
    proc_test::TestSheet& first = NewSheet();
    Ui_LoadSheetWatermarks(&first.page);
    SheetWatermarks lists = Ui_GetSheetWatermarks(&first.page);
    ASSERT_EQ(lists.sharedCount, 3);
    ASSERT_EQ(lists.userCount, 1);
    ASSERT_EQ(lists.orderCount, 4);
    // Every watermark deleted, then the sheet applied.
    lists.sharedCount = lists.userCount = lists.orderCount = 0;
    Ui_SetSheetWatermarks(&first.page, lists);
    EXPECT_TRUE(Ui_SaveSheetWatermarks(&first.page));

    // A stored 0, not the 0xFFFFFFFF of a missing value. That difference is what stops the next
    // seeding from bringing the built-in watermarks back.
    EXPECT_EQ(Count(), 0u);
    // Setting the printer up again keeps the emptied list.
    EXPECT_TRUE(Prc_RegDefWMarkW(name.c_str()));
    // A new sheet has to read the store, so the zeros below cannot be left over from the first
    // sheet's memory.
    proc_test::TestSheet& second = NewSheet();
    Ui_LoadSheetWatermarks(&second.page);
    const SheetWatermarks reloaded = Ui_GetSheetWatermarks(&second.page);
    EXPECT_EQ(reloaded.sharedCount, 0);
    EXPECT_EQ(reloaded.userCount, 0);
    EXPECT_EQ(reloaded.orderCount, 0);
}

// Nothing is seeded here, so there is no count value, and loading falls back to the built-in list.
// With an explicit count of 0 the sheet would stay empty instead.
TEST_F(SheetWatermarkTest, APrinterThatNeverStoredAListShowsTheBuiltInWatermarks)
{
    proc_test::TestSheet& sheet = NewSheet();
    Ui_LoadSheetWatermarks(&sheet.page);
    const SheetWatermarks lists = Ui_GetSheetWatermarks(&sheet.page);
    ASSERT_EQ(lists.sharedCount, 3);
    EXPECT_EQ(std::string(lists.shared[0].szKey), "WM_001");
    EXPECT_EQ(lists.orderCount, 3);
}

// ---- Built-in watermarks without data ----

class BuiltInWatermarkTest : public proc_test::ProcTest {};

TEST_F(BuiltInWatermarkTest, WithoutAWatermarkEntryTheDefaultsAreTheSixRedBuiltIns)
{
    DriverFolder folder;
    // Data without a watermark entry, set before the installation, makes the defaults come from
    // the built-in table.
    folder.dataSource = "layout description\n";
    Install(folder);
    struct Row {
        const char* key;
        const char16_t* title;
        const char16_t* text;
        SHORT style;
        WORD size;
        SHORT angle;
        LONG x, y;
        WORD frame;
    };
    const Row rows[] = {
        {"WM_001", u"CONFIDENTIAL", u"Confidential", 1, 200, 0, 0, 0, 2},
        {"WM_002", u"TOP SECRET", u"Top Secret", 3, 48, 0, 28, -36, 3},
        {"WM_003", u"COPY", u"Copy", 3, 48, 0, 28, -36, 3},
        {"WM_004", u"DO NOT COPY", u"Do Not Copy", 3, 48, -45, 50, -50, 3},
        {"WM_005", u"DRAFT", u"Draft", 1, 114, 45, 0, 0, 1},
        {"WM_006", u"FINAL", u"Final", 1, 88, 45, 0, 0, 1},
    };
    const WatermarkInfo* table = Ui_DefaultWatermarks();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const WatermarkInfo& w = table[i];
        EXPECT_EQ(std::string(w.szKey), rows[i].key);
        EXPECT_EQ(TEXT_OF(w.szWmkTitle), rows[i].title);
        EXPECT_EQ(TEXT_OF(w.szWmkStr), rows[i].text);
        EXPECT_EQ(TEXT_OF(w.szFontName), u"Arial");
        // The unary plus turns the field into a plain value, so the comparison does not take a
        // reference to a field that may lie at an odd address: the second record starts 449 bytes
        // into the table.
        EXPECT_EQ(+w.nStyle, rows[i].style);
        EXPECT_EQ(+w.wSize, rows[i].size);
        EXPECT_EQ(+w.nAngle, rows[i].angle);
        EXPECT_EQ(+w.ptWmkPos.x, rows[i].x);
        EXPECT_EQ(+w.ptWmkPos.y, rows[i].y);
        EXPECT_EQ(+w.wFrame, rows[i].frame);
        // A COLORREF holds red in its lowest byte, so 0xFF is pure red. The braces make a copy for
        // the same reason as the plus signs.
        EXPECT_EQ(DWORD{w.crColor}, 0xFFu);
        EXPECT_EQ(+w.bBkGrnd, 1);
        EXPECT_EQ(+w.bFstPg, 0);
        EXPECT_EQ(+w.bMultiStamp, 0);
    }
    // An empty title in the seventh record marks the end of the table.
    EXPECT_EQ(table[6].szWmkTitle[0], 0);
    // The seeded printer gets the six.
    HANDLE printer = Open();
    std::u16string name = kPrinter;
    ASSERT_TRUE(Prc_RegDefWMarkW(name.c_str()));
    WatermarkInfo* records = nullptr;
    EXPECT_EQ(Wm_LoadSharedList(printer, &records), 6);
    if (records) LocalFree(records);
}

// ---- Font names ----

TEST(FontNameListTest, NamesAreKeptOncePerExactSpellingAndDestroyingEmptiesTheList)
{
    struct Case {
        std::vector<const char16_t*> added;
        int expected;
    };
    const Case cases[] = {
        {{u"Arial", u"Arial"}, 1},
        {{u"Arial", u"arial"}, 2},
        {{u"Arial", u"Courier New", u"Arial"}, 2},
    };
    for (const Case& c : cases) {
        FontNameList list;
        LOGFONTW font{};
        for (const char16_t* name : c.added) Wm_AddFontName(&list, name, &font);
        EXPECT_EQ(list.Count(), c.expected);
        EXPECT_EQ(std::u16string(list.First()->name), c.added[0]);  // in the order added
        // Destroying releases the entries but not the list object, which lives on the stack here.
        Wm_DestroyFontNameList(&list);
        EXPECT_EQ(list.First(), nullptr);
        Wm_AddFontName(&list, u"Arial", &font);  // usable again afterwards
        EXPECT_EQ(list.Count(), 1);
    }
}

}  // namespace
