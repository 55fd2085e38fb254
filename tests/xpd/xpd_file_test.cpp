// The description data reader on small hand-made files: entry search, strings, ranges, default
// keys, the decimal parser, buffered and file mode, and malformed directories and counts.
#include <gtest/gtest.h>

#include <cstring>

#include "xpd_test_files.h"

namespace {

using xpd_test::Bytes;
using xpd_test::DirectoryImage;

// Builds small files byte by byte, opens them with the reader and compares its answers with values
// worked out by hand. DirectoryImage lays out the chained entry headers, the first at offset 8 and
// each next one 64 bytes on, and Finish completes the directory with a limit. Tests then patch
// records, offsets or links into the image's bytes, so such edits must come before WriteFile
// stores them and Open reads them back. Offsets are literal throughout, which means that moving
// one record requires changing each offset that points to it. The decimal parser needs no file and
// is tested without the fixture.
class XpdFileTest : public xpd_test::XpdTest {};

// Three entries, the second and third differing only in letter case.
DirectoryImage ThreeEntries()
{
    // The headers land at 8, 72 and 136. Tests below use 8 and 72 as literals, so the order and
    // number of entries matter to them.
    DirectoryImage image;
    image.AddEntry("PaperSize");
    image.AddEntry("MediaType");
    image.AddEntry("mediatype");
    image.Finish();
    return image;
}

TEST_F(XpdFileTest, FindEntryComparesWholeNamesIgnoringCase)
{
    DirectoryImage image = ThreeEntries();
    XpdFile* file = Open(WriteFile("find.xpd", image.bytes.data));
    struct Case {
        const char* wanted;
        DWORD expected;
    } cases[] = {
        {"PaperSize", 8},  {"papersize", 8}, {"MEDIATYPE", 72},  // the first of the two in chain order
        {"Paper", 0},                                            // a prefix of an entry name
        {"PaperSizeX", 0},                                       // longer than the entry name
        {"", 0},
    };
    // An expected 0 stands for not found, which cannot clash with a real entry because the first
    // one starts at 8.
    for (const Case& c : cases) EXPECT_EQ(Xpd_FindEntry(file, c.wanted), c.expected) << c.wanted;
    Xpd_Close(file);
}

TEST_F(XpdFileTest, EntryAtOrBeyondTheDirectoryLimitIsNotFound)
{
    DirectoryImage image = ThreeEntries();
    // An entry must start below the limit to count: 8 is below 72 and is found, while the entry at
    // exactly 72 is not.
    image.Finish(72);  // the limit is the second header's offset
    XpdFile* file = Open(WriteFile("limit.xpd", image.bytes.data));
    EXPECT_EQ(Xpd_FindEntry(file, "PaperSize"), 8u);
    EXPECT_EQ(Xpd_FindEntry(file, "MediaType"), 0u);
    Xpd_Close(file);

    // The header at 8 is examined whatever the limit says, but only returned below it.
    image.Finish(8);
    file = Open(WriteFile("limit8.xpd", image.bytes.data));
    EXPECT_EQ(Xpd_FindEntry(file, "PaperSize"), 0u);
    Xpd_Close(file);
}

TEST_F(XpdFileTest, ChainsThatPointBackOrToZeroEndTheSearch)
{
    struct Case {
        const char* what;
        uint32_t secondNext;
    } cases[] = {
        {"points to itself", 72},
        {"points back to the first", 8},
        {"next offset 0", 0},
    };
    for (const Case& c : cases) {
        DirectoryImage image = ThreeEntries();
        // Redirects the link of the second header, which also cuts off the third at 136. A search
        // that followed such a link without a check would circle between headers and never return.
        image.SetNext(72, c.secondNext);
        XpdFile* file = Open(WriteFile("loop.xpd", image.bytes.data));
        // A name that is absent forces the search along the whole chain to the bad link.
        // "MediaType" is matched at 72 before that link matters, so it must still be found.
        EXPECT_EQ(Xpd_FindEntry(file, "Missing"), 0u) << c.what;
        EXPECT_EQ(Xpd_FindEntry(file, "MediaType"), 72u) << c.what;
        Xpd_Close(file);
    }
}

TEST_F(XpdFileTest, FileShorterThanOneHeaderHasNoEntries)
{
    DirectoryImage image = ThreeEntries();
    // The first entry starts at 8 and the next would start at 72, so 59 bytes end inside the first
    // one.
    image.bytes.data.resize(59);
    XpdFile* file = Open(WriteFile("short.xpd", image.bytes.data));
    EXPECT_EQ(Xpd_FindEntry(file, "PaperSize"), 0u);
    XpdEntry entry{};
    EXPECT_FALSE(Xpd_OpenEntry(file, "PaperSize", &entry));
    Xpd_Close(file);
}

TEST_F(XpdFileTest, MissingFileGivesNoContext)
{
    EXPECT_EQ(Xpd_Open(u"C:\\nothing.xpd", 0), nullptr);
    EXPECT_EQ(Xpd_OpenA("C:\\nothing.xpd", 0), nullptr);
    // A null path is accepted and treated like a file that cannot be opened.
    EXPECT_EQ(Xpd_Open(nullptr, 0), nullptr);
}

TEST_F(XpdFileTest, BothPathFormsReadTheSameFile)
{
    DirectoryImage image = ThreeEntries();
    WriteFile("forms.xpd", image.bytes.data);
    // The second argument says which form the path has, 1 for wide and 0 for ANSI, and must agree
    // with the literal passed.
    XpdFile* wide = Xpd_OpenPath(u"C:\\forms.xpd", 1);
    XpdFile* ansi = Xpd_OpenPath("C:\\forms.xpd", 0);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(ansi, nullptr);
    EXPECT_EQ(wide->pathIsWide, 1);
    EXPECT_EQ(ansi->pathIsWide, 0);
    EXPECT_STREQ(ansi->path.ansi, "C:\\forms.xpd");
    EXPECT_EQ(Xpd_FindEntry(wide, "MediaType"), Xpd_FindEntry(ansi, "MediaType"));
    Xpd_Close(wide);
    Xpd_Close(ansi);
}

// Reads of every kind give the same answers from the buffer and from the file.
TEST_F(XpdFileTest, FileModeAnswersLikeTheBuffer)
{
    Bytes bytes;
    // Multiplying by 7 gives 100 different byte values, even after wrapping at 256, so a read from
    // a wrong offset cannot match by chance.
    for (size_t i = 0; i < 100; ++i) bytes.U8(i, static_cast<uint8_t>(i * 7 + 1));
    std::u16string path = WriteFile("modes.xpd", bytes.data);
    XpdFile* buffered = Open(path);
    XpdFile* unbuffered = Xpd_OpenUnbuffered(path.c_str());
    ASSERT_NE(unbuffered, nullptr);
    ASSERT_NE(buffered->buffer, nullptr);
    // A null buffer is what tells a context in file mode from a buffered one.
    EXPECT_EQ(unbuffered->buffer, nullptr);
    // The file has 100 bytes, so 20 wanted at offset 90 yield 10, and offset 100 yields none. In
    // the last case offset plus size wraps in 32 bits to 16, which a check on the sum alone would
    // take for a position inside the file.
    struct Case {
        DWORD offset;
        DWORD size;
        DWORD expected;
    } cases[] = {{0, 8, 8}, {90, 20, 10}, {99, 1, 1}, {100, 4, 0}, {5000, 4, 0}, {0xFFFFFFF0u, 32, 0}};
    for (const Case& c : cases) {
        // Both buffers start zeroed and are compared over their full 32 bytes, so a difference
        // beyond the delivered bytes shows as well.
        BYTE a[32] = {}, b[32] = {};
        EXPECT_EQ(Xpd_Read(buffered, a, c.size, c.offset), c.expected) << c.offset;
        EXPECT_EQ(Xpd_Read(unbuffered, b, c.size, c.offset), c.expected) << c.offset;
        EXPECT_EQ(std::memcmp(a, b, sizeof(a)), 0) << c.offset;
    }
    Xpd_Close(buffered);
    Xpd_Close(unbuffered);
}

TEST_F(XpdFileTest, ReadsBeyondTheEndDeliverNothing)
{
    Bytes bytes;
    bytes.U32(0, 0x11223344).U32(4, 0x55667788);
    XpdFile* file = Open(WriteFile("end.xpd", bytes.data));
    DWORD word = 0xCAFEF00D;
    EXPECT_TRUE(Xpd_ReadU32(file, 8, &word));  // beyond the end: success, nothing written
    EXPECT_EQ(word, 0xCAFEF00Du);
    EXPECT_TRUE(Xpd_ReadU32(file, 4, &word));
    EXPECT_EQ(word, 0x55667788u);
    // The sevens show which fields a call has written.
    XpdItemList list{7, 7, 7};
    EXPECT_FALSE(Xpd_ReadItemList(file, 8, &list));  // a fixed-size record needs some bytes
    EXPECT_EQ(list.count, 7u);
    EXPECT_TRUE(Xpd_ReadItemList(file, 4, &list));  // cut by the end: the bytes up to it
    // Four bytes remain from offset 4, and they fill just the first field, count. Success
    // therefore does not prove that the whole record was present.
    EXPECT_EQ(list.count, 0x55667788u);
    EXPECT_FALSE(Xpd_ReadRecord(file, 0, &list, sizeof(list)));  // offset 0 means none
    Xpd_Close(file);
}

TEST_F(XpdFileTest, AsciiStringsAreBoundedCutAndTerminated)
{
    Bytes bytes;
    bytes.Text(16, std::string(290, 'a'));          // 290 characters and the terminator
    bytes.Text(400, std::string(291, 'b'), false);  // 291 characters, terminator after them
    bytes.U8(400 + 291, 0);
    bytes.Text(800, "Tray");
    bytes.Text(900, "EndOfFile", false);  // runs into the end of the file
    XpdFile* file = Open(WriteFile("strings.xpd", bytes.data));

    char out[kXpdStringCapacity];
    EXPECT_TRUE(Xpd_ReadString(file, 16, out, sizeof(out)));
    EXPECT_EQ(std::strlen(out), 290u);
    EXPECT_FALSE(Xpd_ReadString(file, 400, out, sizeof(out)));
    // The buffer still held the 290 characters of the previous read, so an empty result shows that
    // a refused text also clears the destination.
    EXPECT_STREQ(out, "");
    // The end of the file serves as the terminator here.
    EXPECT_TRUE(Xpd_ReadString(file, 900, out, sizeof(out)));
    EXPECT_STREQ(out, "EndOfFile");
    EXPECT_FALSE(Xpd_ReadString(file, 0, out, sizeof(out)));

    // A small destination gets the start of the text, always terminated.
    char small[5];
    std::memset(small, 'x', sizeof(small));
    EXPECT_TRUE(Xpd_ReadString(file, 16, small, sizeof(small)));
    EXPECT_STREQ(small, "aaaa");
    char guarded[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    // Capacity includes the terminator: 3 bytes hold "Tr" and the zero.
    EXPECT_TRUE(Xpd_ReadString(file, 800, guarded, 3));
    EXPECT_STREQ(guarded, "Tr");
    EXPECT_EQ(guarded[3], 'x');  // nothing written past the capacity
    Xpd_Close(file);
}

TEST_F(XpdFileTest, WideStringsLeaveTheDestinationAloneWhenEmpty)
{
    Bytes bytes;
    bytes.Wide(16, u"Tray 1");
    bytes.U16(64, 0);                                   // an empty text
    bytes.Wide(100, std::u16string(300, u'w'), false);  // no terminator within 291 units
    // 300 units take 600 bytes, which puts the terminator at 700.
    bytes.U16(100 + 600, 0);
    XpdFile* file = Open(WriteFile("wide.xpd", bytes.data));

    // This lets a caller place a default text first and have it replaced only if the file supplies
    // one. The ASCII reader differs: it clears its destination on failure.
    WCHAR out[48] = u"built-in";
    EXPECT_FALSE(Xpd_ReadWString(file, 64, out, 48));
    EXPECT_EQ(std::u16string(out), u"built-in");
    EXPECT_FALSE(Xpd_ReadWString(file, 0, out, 48));
    EXPECT_EQ(std::u16string(out), u"built-in");
    EXPECT_TRUE(Xpd_ReadWString(file, 16, out, 48));
    EXPECT_EQ(std::u16string(out), u"Tray 1");
    WCHAR cut[4];
    EXPECT_TRUE(Xpd_ReadWString(file, 16, cut, 4));
    EXPECT_EQ(std::u16string(cut), u"Tra");
    // The destination is larger than the reader's own limit, so the cut to 290 units comes from
    // the reader. An ASCII text of excessive length is refused, whereas a wide one is shortened
    // and reported as success.
    WCHAR longText[kXpdStringCapacity + 20];
    EXPECT_TRUE(Xpd_ReadWString(file, 100, longText, kXpdStringCapacity + 20));
    EXPECT_EQ(std::u16string(longText).size(), 290u);
    Xpd_Close(file);
}

TEST_F(XpdFileTest, RangeReturnsMaximumMinimumDefault)
{
    DirectoryImage image;
    size_t zoom = image.AddEntry("Zoom");
    // The record starts 64 bytes into the entry and its last number ends at 44 + 4 = 48, hence 64
    // + 48 = 112.
    image.bytes.Resize(zoom + 112);
    // Stored as minimum, maximum, default; the reader swaps the first two, so 25, 400, 100 comes
    // back as 400, 25, 100.
    image.bytes.I32(zoom + 64 + 36, 25).I32(zoom + 64 + 40, 400).I32(zoom + 64 + 44, 100);
    image.Finish();
    XpdFile* file = Open(WriteFile("range.xpd", image.bytes.data));
    LONG out[3] = {-1, -1, -1};
    ASSERT_TRUE(Xpd_ReadRange(file, Xpd_FindEntry(file, "Zoom") + kXpdRangeOffset, out));
    EXPECT_EQ(out[0], 400);
    EXPECT_EQ(out[1], 25);
    EXPECT_EQ(out[2], 100);
    Xpd_Close(file);

    // A record whose default lies beyond the end of the file is not read.
    image.bytes.data.resize(zoom + 64 + 44);
    file = Open(WriteFile("range_cut.xpd", image.bytes.data));
    LONG untouched[3] = {7, 8, 9};
    EXPECT_FALSE(Xpd_ReadRange(file, static_cast<DWORD>(zoom + 64), untouched));
    EXPECT_EQ(untouched[0], 7);
    Xpd_Close(file);
}

TEST_F(XpdFileTest, DefaultItemKeyMustLeaveRoomInTheBuffer)
{
    // The buffer has 32 bytes. A key of 31 would just fit with its terminator, yet it is refused:
    // one more byte must stay free, so 30 is the longest accepted. An empty key counts as found.
    struct Case {
        size_t keyLength;
        bool found;
    } cases[] = {{0, true}, {29, true}, {30, true}, {31, false}, {40, false}};
    for (const Case& c : cases) {
        DirectoryImage image;
        size_t entry = image.AddEntry("MediaType");
        image.SetItems(entry, 1, 200, 196);
        image.Finish();
        // Traces the offsets the lookup follows: the item array at 196 points to the record at
        // 200, whose first field points to the key text at 300. SetItems named 200 as the default
        // item as well.
        image.bytes.U32(196, 200).U32(200, 300).Text(300, std::string(c.keyLength, 'k'));
        XpdFile* file = Open(WriteFile("default.xpd", image.bytes.data));
        char key[32];
        EXPECT_EQ(Xpd_GetDefaultItemKey(file, "MediaType", key, sizeof(key)) != FALSE, c.found) << c.keyLength;
        // The buffer is not initialised, so this also requires a refused key to leave a terminated
        // empty string.
        EXPECT_EQ(std::strlen(key), c.found ? c.keyLength : 0u);
        EXPECT_FALSE(Xpd_GetDefaultItemKey(file, "Missing", key, sizeof(key)));
        Xpd_Close(file);
    }
}

TEST_F(XpdFileTest, EntryWithoutDefaultItemHasNoDefaultKey)
{
    DirectoryImage image;
    size_t entry = image.AddEntry("Staple");
    // The third argument is the offset of the default item, and 0 means there is none.
    image.SetItems(entry, 0, 0, 0);
    image.Finish();
    XpdFile* file = Open(WriteFile("nodefault.xpd", image.bytes.data));
    // The "x" shows that a failed lookup clears the buffer.
    char key[32] = "x";
    EXPECT_FALSE(Xpd_GetDefaultItemKey(file, "Staple", key, sizeof(key)));
    EXPECT_STREQ(key, "");
    Xpd_Close(file);
}

TEST(XpdParseIntTest, ReadsDecimalTextAsTheDataFilesWriteIt)
{
    // Leading spaces are skipped but a tab is not, so "\t5" gives 0, unlike atoi. A digit must
    // follow the sign directly, and the first other character ends the number. 4294967297 is 2^32
    // + 1 and wraps to 1. The literal with \xE9 is split because the hex escape would otherwise
    // swallow the 3.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"  -12ab", -12},
        {"+7", 7},
        {"\t5", 0},
        {"", 0},
        {"abc", 0},
        {"99", 99},
        {"- 5", 0},
        {"2147483647", 2147483647},
        {"4294967297", 1},  // wraps without undefined behaviour
        {"12\xE9"
         "3",
         12},
    };
    for (const Case& c : cases) EXPECT_EQ(Xpd_ParseInt(c.text), c.expected) << c.text;
    EXPECT_EQ(Xpd_ParseInt(nullptr), 0);
}

// Counts that cannot fit in the file make the entry or list count as missing, before anything
// is allocated for them.
TEST_F(XpdFileTest, CountsBeyondTheFileMakeTheEntryMissing)
{
    // Offsets in the item array take 4 bytes each and the file has 120. Two of them from 80 end at
    // 88, while 40 would end at 240. The last two cases look harmless in 32-bit arithmetic:
    // 0x40000001 times 4 wraps to 4, and 0xFFFFFFFE plus 4 wraps to 2.
    struct Case {
        const char* what;
        uint32_t count;
        uint32_t array;
        bool opens;
    } cases[] = {
        {"fits", 2, 80, true},
        {"array runs past the end", 40, 80, false},
        {"count times four overflows 32 bits", 0x40000001u, 80, false},
        {"array offset near 4 GB", 1, 0xFFFFFFFEu, false},
    };
    for (const Case& c : cases) {
        DirectoryImage image;
        size_t entry = image.AddEntry("MediaType");
        image.SetItems(entry, c.count, 0, c.array);
        image.Finish();
        image.bytes.Resize(120);
        XpdFile* file = Open(WriteFile("counts.xpd", image.bytes.data));
        XpdEntry opened{};
        EXPECT_EQ(Xpd_OpenEntry(file, "MediaType", &opened) != FALSE, c.opens) << c.what;
        if (c.opens) {
            // Opening checks room for the offsets alone; this second check takes the record size.
            // Two records of 16 bytes need 32, two of 148 need 296.
            EXPECT_TRUE(Xpd_EntryFits(file, &opened, 16)) << c.what;
            EXPECT_FALSE(Xpd_EntryFits(file, &opened, 148)) << "two option records do not fit in 120 bytes";
        }
        Xpd_Close(file);
    }
}

TEST_F(XpdFileTest, TextWalkStopsAtTheItemCountWhenTheChainLoops)
{
    DirectoryImage image;
    size_t entry = image.AddEntry("Version");
    image.SetItems(entry, 3, 0, 100);
    // The walk starts from this offset and follows the links in the records, so the array at 100
    // does not steer it.
    image.SetFirstText(entry, 120);
    image.Finish();
    image.bytes.U32(100, 120).U32(104, 136).U32(108, 120);
    // The link to the next record lies 12 bytes into each one.
    image.bytes.U32(120 + 12, 136).U32(136 + 12, 120);  // 120 -> 136 -> 120 -> ...
    XpdFile* file = Open(WriteFile("walk.xpd", image.bytes.data));
    XpdEntry opened{};
    ASSERT_TRUE(Xpd_OpenEntry(file, "Version", &opened));
    XpdTextWalk walk;
    Xpd_BeginTextWalk(&opened, &walk);
    XpdTextItem item;
    int steps = 0;
    while (Xpd_NextTextItem(file, &walk, &item)) ++steps;
    // The visits are 120, 136 and 120 again; the item count of 3 ends the walk where the links
    // never would.
    EXPECT_EQ(steps, 3);
    Xpd_Close(file);
}

TEST_F(XpdFileTest, PairListChecksItsPairsAgainstTheFile)
{
    DirectoryImage image;
    size_t entry = image.AddEntry("FeatureSetting");
    image.SetItems(entry, 1, 0, 100);
    image.Finish();
    // The single item offset at 100 leads to the list record at 104, which holds the number of
    // pairs, 2, and at 112 the offset of the first pair, 128.
    image.bytes.U32(100, 104).U32(104, 2).U32(112, 128);
    // A pair takes 64 bytes, key and value 32 each: the first has its key at 128 and value at 160,
    // the second at 192 and 224, ending at 256.
    image.bytes.Text(128, std::string(32, 'K'), false).Text(160, "Enable");  // key fills its field
    image.bytes.Text(192, "Staple").Text(224, "Disable").Resize(256);
    XpdFile* file = Open(WriteFile("pairs.xpd", image.bytes.data));
    XpdEntry opened{};
    XpdListDescriptor list{};
    ASSERT_TRUE(Xpd_OpenEntry(file, "FeatureSetting", &opened));
    ASSERT_TRUE(Xpd_OpenPairList(file, &opened, &list));
    XpdPair pair;
    ASSERT_TRUE(Xpd_ReadPair(file, &list, 0, &pair));
    // The stored key has 32 characters and no terminator. It is cut to 31, so it does not run on
    // into the value "Enable" behind it.
    EXPECT_EQ(std::strlen(pair.key), 31u);
    ASSERT_TRUE(Xpd_ReadPair(file, &list, 1, &pair));
    EXPECT_STREQ(pair.key, "Staple");
    EXPECT_STREQ(pair.value, "Disable");
    // The index must stay below the number of pairs.
    EXPECT_FALSE(Xpd_ReadPair(file, &list, 2, &pair));
    Xpd_Close(file);

    // 1000 pairs of 64 bytes need 64000 in a file of 256. The entry still opens, as its one item
    // offset is unchanged, but the list is refused before a pair is read.
    image.bytes.U32(104, 1000);  // more pairs than the file holds
    file = Open(WriteFile("pairs_long.xpd", image.bytes.data));
    ASSERT_TRUE(Xpd_OpenEntry(file, "FeatureSetting", &opened));
    EXPECT_FALSE(Xpd_OpenPairList(file, &opened, &list));
    Xpd_Close(file);
}

}  // namespace
