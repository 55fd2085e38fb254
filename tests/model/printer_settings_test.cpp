// Printer data of the settings model through the spooler: "DD-FixSetting" with the secure-print
// rules, and the device's custom papers "M-CustomPaperData" (built, trays recorded, written and
// read back). Stored values of the wrong size are refused and stored counts clamped.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "spool_fixture.h"
#include "win/advapi32.h"

namespace {

// Every test runs on a printer handle opened before its body. The model's device paper data is
// shared by the whole process, so it is cleared after each test as part of the fixture's duty.
class PrinterSettingsTest : public spool_test::SpoolerTest {
protected:
    void SetUp() override
    {
        SpoolerTest::SetUp();
        printer_ = Open();
    }
    void TearDown() override
    {
        // Papers built by one test stay in this data until something overwrites them. Without the
        // clearing, a later test would start with names and trays it never set. This comes before
        // the base class tears down.
        std::memset(Mdl_DeviceCustomPaperData(), 0, sizeof(DeviceCustomPaperData));
        SpoolerTest::TearDown();
    }
    // Writes a raw registry value to the printer, as the spooler would hold it, so that tests can
    // plant values the model itself would not write. The name is copied and the data cast because
    // the call takes non-const pointers. A failed assertion leaves only this helper, not the
    // calling test.
    void Store(const char16_t* name, const void* data, DWORD size)
    {
        std::u16string valueName = name;
        ASSERT_EQ(
            SetPrinterDataW(printer_, valueName.data(), REG_BINARY, static_cast<LPBYTE>(const_cast<void*>(data)), size),
            ERROR_SUCCESS);
    }
    HANDLE printer_ = nullptr;
};

// The count is given apart from the keys so that a list can claim more or fewer entries than it
// holds. The copy is unchecked: pass at most four keys, each short enough for the key field with
// its terminator.
FixSettingList FixedList(LONG count, std::vector<const char*> keys)
{
    FixSettingList list{};
    list.count = count;
    for (size_t i = 0; i < keys.size(); ++i) std::strcpy(list.entry[i].key, keys[i]);
    return list;
}

TEST_F(PrinterSettingsTest, FixSettingListOfExactlyTheStoredSize)
{
    FixSettingList list{};
    // The count starts at a non-zero value so that the 0 expected after the failed read must come
    // from the read itself.
    list.count = 3;
    EXPECT_FALSE(Mdl_ReadFixSettingList(printer_, &list)) << "no value stored";
    // The unary plus makes a temporary from the field. EXPECT_EQ binds its arguments by reference,
    // and this way it never refers to the field inside the structure.
    EXPECT_EQ(+list.count, 0);
    FixSettingList stored = FixedList(9, {"SelectColor", "OutputMethod"});
    std::memset(stored.entry[2].key, 'K', sizeof(stored.entry[2].key));  // no terminator
    Store(u"DD-FixSetting", &stored, sizeof(stored));
    ASSERT_TRUE(Mdl_ReadFixSettingList(printer_, &list));
    EXPECT_EQ(+list.count, 4) << "a stored count above 4 reads as 4";
    EXPECT_STREQ(list.entry[1].key, "OutputMethod");
    EXPECT_EQ(std::strlen(list.entry[2].key), 31u) << "terminated within the field";
    // One byte below and one above the size that is accepted, so a check for "at least" or "at
    // most" the right size would fail one of the two rounds.
    std::vector<BYTE> shorter(259), longer(261);
    for (std::vector<BYTE>* value : {&shorter, &longer}) {
        // 259 bytes fit both buffers, and they carry the same content that was just accepted. The
        // size is thus the one reason for the refusal.
        std::memcpy(value->data(), &stored, 259);
        Store(u"DD-FixSetting", value->data(), static_cast<DWORD>(value->size()));
        EXPECT_FALSE(Mdl_ReadFixSettingList(printer_, &list)) << value->size();
        EXPECT_EQ(+list.count, 0);
    }
    EXPECT_FALSE(Mdl_ReadFixSettingList(nullptr, &list));
}

TEST_F(PrinterSettingsTest, FixedSettingsByKey)
{
    // Three keys under a count of 2: "Staple" is present but out of reach until the count is
    // raised. The odd spelling of the second key shows that keys compare without regard to letter
    // case.
    FixSettingList list = FixedList(2, {"SelectColor", "outputMETHOD", "Staple"});
    EXPECT_TRUE(Mdl_IsFixedSetting(&list, "OutputMethod"));
    EXPECT_TRUE(Mdl_IsFixedSetting(&list, "selectcolor"));
    EXPECT_FALSE(Mdl_IsFixedSetting(&list, "Staple")) << "beyond the count";
    list.count = 100;
    EXPECT_TRUE(Mdl_IsFixedSetting(&list, "Staple")) << "a count above 4 reads 4 entries";
    // A negative count reads as an empty list, even though the key stands in the first entry.
    list.count = -1;
    EXPECT_FALSE(Mdl_IsFixedSetting(&list, "SelectColor"));
    EXPECT_FALSE(Mdl_IsFixedSetting(nullptr, "SelectColor"));
    EXPECT_FALSE(Mdl_IsFixedSetting(&list, nullptr));
}

TEST_F(PrinterSettingsTest, SecurePrintForcedForThePrinter)
{
    ModelRecord model{};
    model.FixSecurePrint = 1;
    DevOption devOption{};
    devOption.FixSecurePrint = 1;
    EXPECT_TRUE(Mdl_IsSecurePrintForcedForPrinter(&model, &devOption, nullptr, printer_)) << "no fixed settings stored";
    // A stored list that fixes "OutputMethod" lifts the forced secure print, while one that fixes
    // only another key leaves it in force, as does having no list at all.
    FixSettingList stored = FixedList(1, {"OutputMethod"});
    Store(u"DD-FixSetting", &stored, sizeof(stored));
    EXPECT_FALSE(Mdl_IsSecurePrintForcedForPrinter(&model, &devOption, nullptr, printer_));
    stored = FixedList(1, {"SelectColor"});
    Store(u"DD-FixSetting", &stored, sizeof(stored));
    EXPECT_TRUE(Mdl_IsSecurePrintForcedForPrinter(&model, &devOption, nullptr, printer_));
}

// Takes the length before the width. A name too long for the field is cut, and the zeroed
// structure supplies its terminator.
DeviceCustomPaper Paper(const char* name, LONG length, LONG width, LONG order)
{
    DeviceCustomPaper paper{};
    std::strncpy(paper.name, name, sizeof(paper.name) - 1);
    paper.length = length;
    paper.width = width;
    paper.displayOrder = order;
    return paper;
}

std::vector<std::string> Names(const DeviceCustomPaperData& data)
{
    std::vector<std::string> names;
    for (LONG i = 0; i < data.count; ++i) names.push_back(data.entry[i].name);
    return names;
}

TEST_F(PrinterSettingsTest, DeviceCustomPapersInDisplayOrder)
{
    DeviceCustomPaper papers[kDeviceCustomPapers] = {};
    papers[0] = Paper("", 0, 0, 2);  // unused, but its order seeds the range
    papers[1] = Paper("Banner", 12000, 2970, 5);
    papers[2] = Paper("Postcard", 1480, 1000, 2);
    // Left out of the result because "Postcard" already has order 2. The second "Banner" below is
    // dropped too, since its name is taken; the one with the lower order, 5, stays.
    papers[3] = Paper("Same order, later", 1, 1, 2);
    papers[4] = Paper("Banner", 1, 1, 7);
    papers[5] = Paper(std::string(60, 'N').c_str(), 100, 200, 3);
    // The difference between these two orders does not fit in a LONG, so sorting must not rely on
    // subtracting orders or on stepping through each value between them.
    papers[6] = Paper("Far away", 300, 400, INT_MAX);
    papers[7] = Paper("Far below", 300, 400, INT_MIN);
    EXPECT_EQ(Mdl_BuildDeviceCustomPaperData(papers), 0);
    const DeviceCustomPaperData& data = *Mdl_DeviceCustomPaperData();
    EXPECT_EQ(Names(data),
              (std::vector<std::string>{"Far below", "Postcard", std::string(51, 'N'), "Banner", "Far away"}));
    EXPECT_EQ(+data.count2, +data.count);
    EXPECT_EQ(+data.entry[1].width, 1000) << "width from +132, length from +128";
    EXPECT_EQ(+data.entry[1].length, 1480);
    // Ids are handed out by sorted position, starting at 521, and not by the slot in the input:
    // entry 4 gets 521 + 4 = 525.
    EXPECT_EQ(+data.entry[0].paperId, 521);
    EXPECT_EQ(+data.entry[4].paperId, 525);
    EXPECT_EQ(+data.entry[3].used, 1);
    // Building from null empties the shared data. The reference taken above sees this without
    // being fetched again.
    Mdl_BuildDeviceCustomPaperData(nullptr);
    EXPECT_EQ(+data.count, 0);
}

TEST_F(PrinterSettingsTest, TraysOfDeviceCustomPapers)
{
    DeviceCustomPaper papers[kDeviceCustomPapers] = {};
    papers[0] = Paper("Banner", 12000, 2970, 1);
    Mdl_BuildDeviceCustomPaperData(papers);
    // Trays run from 1 to 20, so 0 and 21 are the nearest values outside the range.
    EXPECT_FALSE(Mdl_AddDeviceCustomPaperTray(0, "Banner"));
    EXPECT_FALSE(Mdl_AddDeviceCustomPaperTray(21, "Banner"));
    EXPECT_FALSE(Mdl_AddDeviceCustomPaperTray(3, ""));
    EXPECT_FALSE(Mdl_AddDeviceCustomPaperTray(3, "banner")) << "names compare exactly";
    // Trays fill the slots in the order they are added, so tray 10 ends up in slot 9 and the next
    // one finds no room.
    for (int tray = 1; tray <= 10; ++tray) EXPECT_TRUE(Mdl_AddDeviceCustomPaperTray(tray, "Banner"));
    EXPECT_EQ(Mdl_DeviceCustomPaperData()->entry[0].trays[9], 10);
    EXPECT_FALSE(Mdl_AddDeviceCustomPaperTray(11, "Banner")) << "ten slots used";
    // A second entry of the same name takes the trays the first has no room for.
    DeviceCustomPaperData& data = *Mdl_DeviceCustomPaperData();
    // The copy brings the ten used slots along, so they are cleared to give the second entry room.
    // The count must rise to 2 as well, or the search would stop at the first entry.
    data.entry[1] = data.entry[0];
    std::memset(data.entry[1].trays, 0, sizeof(data.entry[1].trays));
    data.count = 2;
    EXPECT_TRUE(Mdl_AddDeviceCustomPaperTray(20, "Banner"));
    EXPECT_EQ(+data.entry[1].trays[0], 20);
}

TEST_F(PrinterSettingsTest, DeviceCustomPaperDataRoundTripAndBadValues)
{
    DeviceCustomPaper papers[kDeviceCustomPapers] = {};
    papers[0] = Paper("Banner", 12000, 2970, 1);
    papers[1] = Paper("Postcard", 1480, 1000, 2);
    Mdl_BuildDeviceCustomPaperData(papers);
    Mdl_AddDeviceCustomPaperTray(4, "Postcard");
    ASSERT_TRUE(Mdl_WriteDeviceCustomPaperData(printer_));
    DeviceCustomPaperData read{};
    ASSERT_EQ(Mdl_ReadDeviceCustomPaperData(printer_, &read), 0);
    // Compares the structures byte for byte, so the tray recorded for "Postcard" and the fields no
    // other check looks at must survive the round trip too.
    EXPECT_EQ(std::memcmp(&read, Mdl_DeviceCustomPaperData(), sizeof(read)), 0);
    EXPECT_EQ(Mdl_ReadDeviceCustomPaperData(nullptr, &read), -1);
    EXPECT_EQ(Mdl_ReadDeviceCustomPaperData(printer_, nullptr), -1);
    // Counts beyond the 20 entries are clamped and names terminated.
    DeviceCustomPaperData stored = read;
    // The two counts are clamped separately: 1000 becomes 20 and -5 becomes 0. Neither is
    // corrected from the other.
    stored.count = 1000;
    stored.count2 = -5;
    std::memset(stored.entry[0].name, 'X', sizeof(stored.entry[0].name));
    Store(u"M-CustomPaperData", &stored, sizeof(stored));
    ASSERT_EQ(Mdl_ReadDeviceCustomPaperData(printer_, &read), 0);
    EXPECT_EQ(+read.count, 20);
    EXPECT_EQ(+read.count2, 0);
    EXPECT_EQ(std::strlen(read.entry[0].name), 51u);
    // A value of another size is refused: the counts read 0, the rest stays.
    Store(u"M-CustomPaperData", &stored, 2000);
    EXPECT_EQ(Mdl_ReadDeviceCustomPaperData(printer_, &read), -1);
    EXPECT_EQ(+read.count, 0);
    EXPECT_EQ(+read.reserved, 0);
    // This is the width of "Postcard" from the previous successful read, which shows that a
    // refused value does not wipe the entries.
    EXPECT_EQ(+read.entry[1].width, 1000);
}

}  // namespace
