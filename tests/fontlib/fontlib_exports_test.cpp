// The family list of QELMAR_F's exports: its entries, the enable list of QELMAR_D.XPD and the
// bounds of GetXLFontData.
#include "fontlib_fixture.h"

#include <cstring>

namespace {

TEST_F(FontLibTest, WideListingHasAllFamiliesWithoutAnEnableList)
{
    const Exports f = LoadInstalled();
    EXPECT_EQ(f.count(), 0) << "no list before InitXLFontData";
    ASSERT_TRUE(f.init(0));
    const std::vector<Listed> list = ReadList(f, false);
    ASSERT_EQ(list.size(), 32u);
    // Numbers start at 1 and have no gaps here, which lets the checks below use number - 1 as the
    // position.
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].number, short(i + 1));
    struct Expected {
        int number;
        std::u16string name;
        short charset;
    } expected[] = {{1, u"ITC AvantGarde Book", 0},
                    {5, u"Arial", 0},
                    {11, u"Courier", 0},
                    {20, u"Symbol", 2},
                    {21, u"Symbol PS", 2},
                    {28, u"ITC Zapf Dingbats", 2},
                    {29, u"HGGothic-Bold", 128},
                    {32, u"HGPMincho-Light", 128}};
    for (const Expected& e : expected) {
        EXPECT_EQ(list[e.number - 1].wideName, e.name) << e.number;  // symbol names masked from U+F0xx
        EXPECT_EQ(list[e.number - 1].charset, e.charset) << e.number;
    }
    f.term();
    EXPECT_EQ(f.count(), 0);
}

TEST_F(FontLibTest, NarrowListingGivesTheSameNamesInAnsi)
{
    const Exports f = LoadInstalled();
    ASSERT_TRUE(f.init(0));
    const std::vector<Listed> wide = ReadList(f, false);
    // The character width is chosen at initialization, so the list is ended and built anew for the
    // narrow names. The wide entries are copies and outlive it.
    f.term();
    ASSERT_TRUE(f.init(1));
    const std::vector<Listed> narrow = ReadList(f, true);
    f.term();
    ASSERT_EQ(narrow.size(), wide.size());
    for (size_t i = 0; i < narrow.size(); ++i) {
        // Widens each byte to one UTF-16 unit, which gives equal strings as long as the names are
        // plain ASCII.
        EXPECT_EQ(std::u16string(narrow[i].ansiName.begin(), narrow[i].ansiName.end()), wide[i].wideName);
        EXPECT_EQ(narrow[i].charset, wide[i].charset);
        EXPECT_EQ(narrow[i].number, wide[i].number);
    }
}

TEST_F(FontLibTest, EnableListLeavesOutSwitchedOffFamilies)
{
    struct Case {
        const char* name;
        std::vector<FontSwitchItem> items;
        // Families left out of the list. The others keep their numbers: without Arial, 4 is
        // followed by 6, so number and position no longer match.
        std::vector<short> missing;
    } cases[] = {
        {"family switched off, case ignored", {{"arial", 0}, {"Courier", 1}}, {5}},
        {"two families", {{"Symbol", 0}, {"HGGothic-Bold", 0}}, {20, 29}},
        {"item naming no family", {{"No Such Font", 0}}, {}},
        {"empty list", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing the address of an empty vector still writes a data file with no items; a null
        // pointer would write no file at all.
        const Exports f = LoadWithSwitches(&c.items);
        ASSERT_TRUE(f.init(0));
        std::vector<short> numbers;
        for (const Listed& entry : ReadList(f, false)) numbers.push_back(entry.number);
        std::vector<short> expected;
        for (short n = 1; n <= 32; ++n)
            if (std::find(c.missing.begin(), c.missing.end(), n) == c.missing.end()) expected.push_back(n);
        EXPECT_EQ(numbers, expected);
        f.term();
        // Unloading comes before the folder is removed. The next case copies the library to the
        // same path, which fails if the file is still there, and must load it afresh to read its
        // own switches.
        platform::UnloadAllModules();
        std::filesystem::remove_all(std::filesystem::path(sandbox_) / "fontlib");
    }
}

TEST_F(FontLibTest, NoDataFileGivesNoList)
{
    // Unlike an empty list, a missing data file makes initialization fail.
    const Exports f = LoadWithSwitches(nullptr);
    EXPECT_FALSE(f.init(0));
    EXPECT_EQ(f.count(), 0);
}

TEST_F(FontLibTest, GetXLFontDataKeepsToItsBounds)
{
    const Exports f = LoadInstalled();
    ASSERT_TRUE(f.init(0));
    const short count = f.count();
    // Marker values, like the 0x5A fill below, that show whether the call wrote anything.
    short number = -7, charset = -7;
    char name[64];
    std::memset(name, 0x5A, sizeof name);
    // Entries are indexed from 0, so the count itself is the first index past the end.
    EXPECT_FALSE(f.data(UINT(count), &number, name, sizeof name, &charset));
    EXPECT_EQ(number, -7);
    EXPECT_EQ(charset, -7);
    EXPECT_EQ(name[0], 0x5A) << "nothing written past the end of the list";

    EXPECT_TRUE(f.data(0, &number, name, 10, &charset));  // "ITC AvantGarde Book" in UTF-16
    // Ten bytes hold five UTF-16 units, "ITC A", each with its low byte first.
    EXPECT_EQ(std::memcmp(name, "I\0T\0C\0 \0A\0", 10), 0);
    EXPECT_EQ(name[10], 0x5A) << "ten bytes and no terminator";
    // 0x10004 cut to 16 bits is 4, the fifth entry, whose number is 5. Null name and charset
    // pointers are accepted even with a size of 64.
    EXPECT_TRUE(f.data(0x10000 + 4, &number, nullptr, 64, nullptr)) << "the index counts as 16 bits";
    EXPECT_EQ(number, 5);
    std::memset(name, 0x5A, sizeof name);
    // With no room for the name nothing is written to the buffer, yet the call succeeds.
    EXPECT_TRUE(f.data(1, nullptr, name, 0x10000, nullptr)) << "a size of 65536 counts as 0";
    EXPECT_EQ(name[0], 0x5A);
    f.term();
}

}  // namespace
