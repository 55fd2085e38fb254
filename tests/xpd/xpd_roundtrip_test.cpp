// Compile, then read back with the driver's reader: every record kind of the description layout
// lands at the offsets the reader takes it from.
#include <gtest/gtest.h>

#include <cstring>

#include "xpd_test_files.h"

namespace {

// Tests fetch items by zero-based position within their entry, so a new item belongs after the
// existing ones: "UserPaper" is item 1 of "PaperSize" only because "A4" stands before it. Runs
// such as margins 42 43 44 45 use different numbers, so a value taken from a neighbouring offset
// fails its comparison.
const char* kEveryKind = R"src(layout description
strings { IDS_A4 = "A4 (210 \u{00D7} 297 mm)" }
entry "Version" text {
  item "Ver_Basic" "7"
  item "Ver_UISetup" { text "4" value "ascii value" }
}
entry "MediaWeight" option {
  default "Weight92_130"
  item "Weight62_71" { name "62-71 g/m2" id 260 device "WEIGHT62_71" }
  item "Weight92_130" { name "92-130 g/m2" id 262 device "WEIGHT92_130" }
}
entry "InTray" tray {
  default "InTray1"
  item "InTray1" { name "Tray 1" id 257 present 1 device "TRAY1" }
}
entry "Collate" tray { item "CollateON" { id 1 value 5 text1 "ON" text2 "COLLATE" } }
entry "PaperSize" paper {
  default "A4"
  item "A4" {
    name IDS_A4  alt "A4"  id 9  size 2100 x 2970
    margins 42 43 44 45
    pdl "A4,WIDEA4"
    bookletbase "A5"  bookletid 11  bookletpage 1480 x 2100  bookletpdl "A5"
    tableA 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18
    pair -1 -2
    extra 5 6 7 8
    reversebinding 1  value3 33
    tableC 18 17 16 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1
    switch Resolution {
      case 600 { margins 99 100 101 102 }
      case 1200 { margins 198 199 200 201 }
    }
  }
  item "UserPaper" { id 256 size 950 x 1390 max 3300 x 4870 }
}
entry "OutPaperSize" outpaper { item "A3" { name "A3" alt "A3 alt" id 8 size 2970 x 4200 values 3 4 } }
entry "Resolution" resolution { item "Dpi1200x1200" { name "1200 dpi" dpi 1200 x 600 combined 1200 bits 8 } }
entry "TabPaperPaperSize" tabpaper { item "A4TAB" { name "A4 Tab" id 9 layout 2230 2970 2100 } }
entry "MachineInfo" machine {
  switch OpMachine {
    case "OpMachine1" { "PrintRate" = "85" "FontMemorySize" = "16384" }
    case "OpMachine2" { }
  }
}
entry "Country" country { language 1033 }
entry "FeatureSetting" pairs { Staple = Enable "ChapterMaxCnt" = 45 }
entry "Zoom" range { min 25 max 400 default 100 }
entry "RegistryKeySetting" keyvalue { "VendorName" = "VARDEN TESSORA" }
entry "Torlume" shop { item "Shop" { text "Consumables" value "https://shop.example" shop 1 } }
entry "Watermark" watermark {
  default "WM_001"
  item "WM_001" { title "Confidential" text "CONFIDENTIAL" face "Arial" style 3 size 72 color 0x808080 angle 45 position -10 20 frame 2 flags 1 0 1 }
}
entry "DeviceOption" deviceoption { item "OpMachine" { name "Printer Model" } }
)src";

class XpdRoundTripTest : public xpd_test::XpdTest {
protected:
    // A fatal failure here makes gtest skip the test body, which is why the tests use file_
    // without checking it again.
    void SetUp() override
    {
        xpd_test::XpdTest::SetUp();
        file_ = Open(CompileToFile("every.xpd", kEveryKind));
        ASSERT_NE(file_, nullptr);
    }
    // Undoes SetUp in reverse: the file is closed before the base fixture tears down.
    void TearDown() override
    {
        Xpd_Close(file_);
        xpd_test::XpdTest::TearDown();
    }
    // Offset of item `index` of an entry that must exist.
    DWORD Item(const char* entryName, DWORD index)
    {
        // EXPECT is used because gtest's ASSERT returns without a value and so fits only void
        // functions. After a failure the test runs on with whatever offset is left, and the
        // message names the entry.
        XpdEntry entry{};
        EXPECT_TRUE(Xpd_OpenEntry(file_, entryName, &entry)) << entryName;
        DWORD offset = 0;
        EXPECT_TRUE(Xpd_ItemOffset(file_, &entry, index, &offset)) << entryName;
        return offset;
    }
    std::string Ascii(DWORD offset)
    {
        // The buffer starts zeroed and the result of the read is not checked, so a read that
        // writes nothing gives an empty string.
        char text[kXpdStringCapacity] = {};
        Xpd_ReadString(file_, offset, text, sizeof(text));
        return text;
    }
    std::u16string Wide(DWORD offset)
    {
        // The capacity here is a count of characters, while Ascii passes a size in bytes; for char
        // the two are the same number.
        WCHAR text[kXpdStringCapacity] = {};
        Xpd_ReadWString(file_, offset, text, kXpdStringCapacity);
        return text;
    }
    XpdFile* file_ = nullptr;
};

TEST_F(XpdRoundTripTest, TextItemsAreListedAndChained)
{
    XpdEntry entry{};
    ASSERT_TRUE(Xpd_OpenEntry(file_, "Version", &entry));
    EXPECT_EQ(entry.items.count, 2u);
    XpdTextWalk walk;
    Xpd_BeginTextWalk(&entry, &walk);
    XpdTextItem item;
    ASSERT_TRUE(Xpd_NextTextItem(file_, &walk, &item));
    EXPECT_EQ(Ascii(item.key), "Ver_Basic");
    EXPECT_EQ(Wide(item.text), u"7");
    // The short form, a key followed by one string, sets only the text. Its value offset stays 0,
    // which means no value.
    EXPECT_EQ(item.value, 0u);
    ASSERT_TRUE(Xpd_NextTextItem(file_, &walk, &item));
    EXPECT_EQ(Ascii(item.value), "ascii value");
    // The walk takes no count from the caller, so the chain itself has to end after the second
    // item, in agreement with items.count.
    EXPECT_FALSE(Xpd_NextTextItem(file_, &walk, &item));
}

TEST_F(XpdRoundTripTest, OptionAndTrayRecords)
{
    XpdOptionItem option{};
    // Index 1 is the second item, "Weight92_130"; reading it also shows that the reader steps
    // correctly over the first record.
    ASSERT_TRUE(Xpd_ReadOptionItem(file_, Item("MediaWeight", 1), &option));
    EXPECT_EQ(Ascii(option.key), "Weight92_130");
    EXPECT_EQ(Wide(option.text), u"92-130 g/m2");
    EXPECT_EQ(option.id, 262);
    // The device string is stored inside the record, whereas key and text are offsets that have to
    // be resolved through the file.
    EXPECT_STREQ(option.extra, "WEIGHT92_130");
    char key[32];
    ASSERT_TRUE(Xpd_GetDefaultItemKey(file_, "MediaWeight", key, sizeof(key)));
    EXPECT_STREQ(key, "Weight92_130");

    XpdTrayItem tray{};
    ASSERT_TRUE(Xpd_ReadInTrayItem(file_, Item("InTray", 0), &tray));
    EXPECT_EQ(tray.id, 257);
    // "present 1" lands in the same field that "value 5" fills for "Collate" below.
    EXPECT_EQ(tray.value, 1);
    EXPECT_STREQ(tray.extra, "TRAY1");
    ASSERT_TRUE(Xpd_ReadInTrayItem(file_, Item("Collate", 0), &tray));
    EXPECT_EQ(tray.value, 5);
    EXPECT_STREQ(tray.extra, "ON");
    // text1 and text2 share the extra array: the first starts at byte 0 and the second at byte 64,
    // each with its own terminator.
    EXPECT_STREQ(tray.extra + 64, "COLLATE");
    EXPECT_EQ(tray.text, 0u);  // no display name
}

TEST_F(XpdRoundTripTest, PaperSizeRecordWithEveryBlock)
{
    XpdPaperSizeItem paper{};
    ASSERT_TRUE(Xpd_ReadPaperSizeItem(file_, Item("PaperSize", 0), &paper));
    EXPECT_EQ(Wide(paper.text), u"A4 (210 \u00D7 297 mm)");
    EXPECT_EQ(Wide(paper.altText), u"A4");
    EXPECT_EQ(paper.id, 9);
    EXPECT_EQ(paper.width, 2100);
    EXPECT_EQ(paper.length, 2970);
    EXPECT_EQ(paper.tableAPresent, 1);
    // The last of the 18 numbers is checked, so a table that was cut short or shifted would show.
    EXPECT_EQ(paper.tableA[17], 18);
    EXPECT_EQ(paper.valuePairPresent, 1);
    EXPECT_EQ(paper.valuePair[1], -2);
    EXPECT_EQ(paper.marginsPresent, 1);
    EXPECT_EQ(paper.margins[3], 45);
    EXPECT_EQ(paper.resolutionMarginsPresent, 1);
    // Cases keep their source order: 600 goes to slot 0 and 1200 to slot 1. Slot 2 has no case and
    // reads as resolution 0.
    EXPECT_EQ(paper.resolutionMargins[1].resolution, 1200);
    EXPECT_EQ(paper.resolutionMargins[1].margins[3], 201);
    EXPECT_EQ(paper.resolutionMargins[2].resolution, 0);
    EXPECT_EQ(paper.extraValuesPresent, 1);
    EXPECT_EQ(paper.extraValues[2], 7);
    EXPECT_STREQ(paper.pdlName, "A4,WIDEA4");
    EXPECT_EQ(paper.bindingSideReversed, 1);
    EXPECT_EQ(paper.value3, 33);
    EXPECT_STREQ(paper.bookletBaseKey, "A5");
    EXPECT_EQ(paper.bookletValue, 11);
    EXPECT_EQ(paper.bookletPageWidth, 1480);
    EXPECT_EQ(paper.bookletPageLength, 2100);
    EXPECT_STREQ(paper.bookletPdlName, "A5");
    EXPECT_EQ(paper.tableCPresent, 1);
    // tableC counts down where tableA counts up, so its first element is 18 and not 1; reading one
    // table in place of the other would fail.
    EXPECT_EQ(paper.tableC[0], 18);

    // The struct still holds the A4 values, among them marginsPresent 1 and a text offset. The
    // zeros expected below therefore prove that the read replaces them with what "UserPaper"
    // leaves out.
    ASSERT_TRUE(Xpd_ReadPaperSizeItem(file_, Item("PaperSize", 1), &paper));
    EXPECT_EQ(paper.id, 256);
    EXPECT_EQ(paper.maxWidth, 3300);
    EXPECT_EQ(paper.maxLength, 4870);
    EXPECT_EQ(paper.marginsPresent, 0);
    EXPECT_EQ(paper.text, 0u);
}

TEST_F(XpdRoundTripTest, OutPaperResolutionAndTabPaperRecords)
{
    XpdOutPaperSizeItem out{};
    ASSERT_TRUE(Xpd_ReadOutPaperSizeItem(file_, Item("OutPaperSize", 0), &out));
    EXPECT_EQ(out.id, 8);
    EXPECT_EQ(out.width, 2970);
    EXPECT_EQ(out.length, 4200);
    EXPECT_EQ(Wide(out.altText), u"A3 alt");
    EXPECT_EQ(out.value1, 3);
    EXPECT_EQ(out.value2, 4);

    XpdResolutionItem resolution{};
    ASSERT_TRUE(Xpd_ReadResolutionItem(file_, Item("Resolution", 0), &resolution));
    // The two directions differ on purpose of the check, 1200 against 600, although the item is
    // called "Dpi1200x1200"; equal numbers would hide a swap.
    EXPECT_EQ(resolution.horizontal, 1200);
    EXPECT_EQ(resolution.vertical, 600);
    EXPECT_EQ(resolution.combined, 1200);
    EXPECT_EQ(resolution.bitsPerPixel, 8);  // kept as written; the model builder corrects it

    XpdTabPaperItem tab{};
    ASSERT_TRUE(Xpd_ReadTabPaperItem(file_, Item("TabPaperPaperSize", 0), &tab));
    EXPECT_EQ(tab.id, 9);
    EXPECT_EQ(tab.layout[2], 2100);
}

TEST_F(XpdRoundTripTest, MachineCountryPairsAndRange)
{
    XpdMachineInfoItem machine{};
    ASSERT_TRUE(Xpd_ReadRecord(file_, Item("MachineInfo", 0), &machine, sizeof(machine)));
    EXPECT_STREQ(machine.name, "OpMachine1");
    ASSERT_EQ(machine.valueCount, 2u);
    XpdMachineInfoValue value{};
    // values is the file offset of the first record and the records lie back to back, so adding
    // one record size reaches the second, "FontMemorySize".
    ASSERT_TRUE(Xpd_ReadRecord(file_, machine.values + sizeof(value), &value, sizeof(value)));
    EXPECT_STREQ(value.key, "FontMemorySize");
    EXPECT_STREQ(value.value, "16384");
    // A case with empty braces still produces an item, with a value count of 0.
    ASSERT_TRUE(Xpd_ReadRecord(file_, Item("MachineInfo", 1), &machine, sizeof(machine)));
    EXPECT_EQ(machine.valueCount, 0u);

    XpdCountryItem country{};
    ASSERT_TRUE(Xpd_ReadRecord(file_, Item("Country", 0), &country, sizeof(country)));
    EXPECT_EQ(country.langId, 1033);

    XpdEntry entry{};
    XpdListDescriptor list{};
    XpdPair pair{};
    ASSERT_TRUE(Xpd_OpenEntry(file_, "FeatureSetting", &entry));
    ASSERT_TRUE(Xpd_OpenPairList(file_, &entry, &list));
    ASSERT_EQ(list.count, 2u);
    ASSERT_TRUE(Xpd_ReadPair(file_, &list, 1, &pair));
    EXPECT_STREQ(pair.key, "ChapterMaxCnt");
    // Pair values are kept as text even when the source gives a bare number, so 45 has to be
    // parsed back.
    EXPECT_EQ(Xpd_ParseInt(pair.value), 45);

    LONG range[3];
    // A range has no items: its three numbers sit at a fixed distance from the start of the entry,
    // so the offset comes from Xpd_FindEntry and not from Item.
    ASSERT_TRUE(Xpd_ReadRange(file_, Xpd_FindEntry(file_, "Zoom") + kXpdRangeOffset, range));
    // The stored order is maximum, minimum, default, unlike the source, which gives min 25 first
    // and then max 400.
    EXPECT_EQ(range[0], 400);
    EXPECT_EQ(range[1], 25);
    EXPECT_EQ(range[2], 100);
}

TEST_F(XpdRoundTripTest, KeyValueShopWatermarkAndDeviceOptionRecords)
{
    XpdListDescriptor list{};
    // The item of a keyvalue entry is itself a list descriptor; its records field gives the offset
    // of the first key/value record.
    ASSERT_TRUE(Xpd_ReadRecord(file_, Item("RegistryKeySetting", 0), &list, sizeof(list)));
    XpdKeyValueRecord record{};
    ASSERT_TRUE(Xpd_ReadRecord(file_, list.records, &record, sizeof(record)));
    EXPECT_STREQ(record.key, "VendorName");
    EXPECT_STREQ(record.value, "VARDEN TESSORA");

    XpdShopItem shop{};
    ASSERT_TRUE(Xpd_ReadRecord(file_, Item("Torlume", 0), &shop, sizeof(shop)));
    EXPECT_EQ(Wide(shop.text.text), u"Consumables");
    EXPECT_EQ(Ascii(shop.text.value), "https://shop.example");
    // Only the low byte is compared, so the upper bytes of shopSwitch do not affect this check.
    EXPECT_EQ(shop.shopSwitch & 0xFF, 1u);

    XpdWatermarkItem mark{};
    ASSERT_TRUE(Xpd_ReadRecord(file_, Item("Watermark", 0), &mark, sizeof(mark)));
    EXPECT_EQ(Wide(mark.title), u"Confidential");
    EXPECT_EQ(Wide(mark.faceName), u"Arial");
    EXPECT_EQ(mark.style, 3);
    EXPECT_EQ(mark.size, 72);
    EXPECT_EQ(mark.color, 0x808080u);
    EXPECT_EQ(mark.angle, 45);
    // A negative position must come back with its sign, so x is checked with -10 and y with a
    // positive number.
    EXPECT_EQ(mark.x, -10);
    EXPECT_EQ(mark.y, 20);
    EXPECT_EQ(mark.frame, 2);
    EXPECT_EQ(mark.flags[2], 1);

    XpdDeviceOptionItem option{};
    ASSERT_TRUE(Xpd_ReadRecord(file_, Item("DeviceOption", 0), &option, sizeof(option)));
    EXPECT_EQ(Ascii(option.key), "OpMachine");
    EXPECT_EQ(Wide(option.text), u"Printer Model");
}

}  // namespace
