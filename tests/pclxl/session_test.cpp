// Session frame, page end with its side counters, page transform, stored streams, templates and
// vendor-unique operators.
#include "writer_fixture.h"

namespace pclxl_test {
namespace {

using SessionTest = WriterTest;

TEST_F(SessionTest, SessionFrameBytes)
{
    // Take and TakeHex empty the sink, so each expectation covers only the bytes written since the
    // one before it.
    Xl_WriteStreamHeader(xl, 2, 1);
    EXPECT_EQ(TakeHex(),
              ToHex(Bytes{')', ' ', 'H', 'P', '-', 'P', 'C', 'L', ' ', 'X', 'L', ';', '2', ';', '1', ';', '\n'}));
    Xl_WriteBeginSession(xl);
    Xl_WriteOpenDataSource(xl);
    // The fixture starts the writer at 600 by 600, and 600 is 0x0258, so the low byte comes first
    // and "58 02" appears twice.
    EXPECT_EQ(TakeHex(), "D1 58 02 58 02 F8 89 C0 00 F8 86 C0 02 F8 8F 41 C0 00 F8 88 C0 01 F8 82 48");
    Xl_WriteCloseDataSource(xl);
    Xl_WriteEndSession(xl);
    EXPECT_EQ(TakeHex(), "49 42");
}

TEST_F(SessionTest, PageTransformBytes)
{
    // A negative origin goes out as 16-bit two's complement: -5 is 0xFFFB and gives FB FF, while
    // 300 is 0x012C and gives 2C 01.
    xl.page.ptPageOriginX = -5;
    xl.page.ptPageOriginY = 300;
    Xl_WriteSetPageOrigin(xl);
    EXPECT_EQ(TakeHex(), "D3 FB FF 2C 01 F8 2A 75");
    Xl_WriteSetPageRotation(xl, 90);
    EXPECT_EQ(TakeHex(), "C3 5A 00 F8 29 76");
    // The scale arguments are millionths and are sent as 32-bit floats: 1000000 becomes 1.0
    // (0x3F800000) and 500000 becomes 0.5 (0x3F000000), low byte first.
    Xl_WriteSetPageScale(xl, 1000000, 500000);
    EXPECT_EQ(TakeHex(), "D5 00 00 80 3F 00 00 00 3F F8 2B 77");
}

TEST_F(SessionTest, StreamOperatorsNameTheirStream)
{
    Xl_WriteExecStream(xl, "P1");
    EXPECT_EQ(TakeHex(), "C8 C1 02 00 50 31 F8 8B 5E");
    Xl_WriteRemoveStream(xl, "P1");
    EXPECT_EQ(TakeHex(), "C8 C1 02 00 50 31 F8 8B 5F");
    // The length sent is the body plus the 16-byte header that this call writes itself: 4 + 16 =
    // 20, or 0x14. It appears twice, once as the operand of the definition and once in front of
    // the data.
    ASSERT_TRUE(Xl_WriteBeginStoredStream(xl, "P1", 4));
    const std::string header = ") HP-PCL XL;2;1\n";
    EXPECT_EQ(TakeHex(), "C8 C1 02 00 50 31 F8 8B 5B C2 14 00 00 00 F8 8C 5C FA 14 00 00 00 " +
                             ToHex(Bytes(header.begin(), header.end())));
    Xl_WriteEndStream(xl);
    EXPECT_EQ(TakeHex(), "5D");
}

TEST_F(SessionTest, StoredStreamTooLongForItsLengthIsRefused)
{
    // Adding the 16-byte header to 0xFFFFFFF0 gives exactly 2^32, the first total that no longer
    // fits 32 bits. The refusal has to come before the name is written, or half a definition would
    // stay in the job.
    EXPECT_FALSE(Xl_WriteBeginStoredStream(xl, "P1", 0xFFFFFFF0u));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Xl_GetStreamStatus(xl), XlStreamStatus::ValueTooLong);
}

// Sides each EndPage adds: one-sided pages fill a sheet (and skip a pending back side), a page
// that ends its sheet completes it, any other page takes one face.
TEST_F(SessionTest, EndPageAdvancesTheSideCounters)
{
    struct Case {
        const char* what;
        DWORD sidesBefore;
        // 1 stands for a one-sided page and 2 for a duplex page, as the case texts show.
        BYTE doubleSides;
        DWORD pageEndsSheet;
        DWORD sidesAfter;
    };
    // Completing a sheet moves the count to the next even number. A one-sided page first rounds an
    // odd count up, then adds 2: 1 becomes 2, then 4. A duplex page that ends its sheet goes from
    // 1 to 2, but from 2 to 4 because its back stays empty.
    const Case cases[] = {
        {"one-sided on a front", 0, 1, 0, 2},
        {"one-sided after two", 2, 1, 0, 4},
        {"one-sided after a duplex face", 1, 1, 0, 4},
        {"duplex front", 0, 2, 0, 1},
        {"duplex ending its sheet on a back", 1, 2, 1, 2},
        {"duplex ending its sheet on a front", 2, 2, 1, 4},
    };
    for (const Case& c : cases) {
        xl.page.nSideCount = c.sidesBefore;
        // Starting from zero leaves only this page's share, which is the sides added times the 3
        // copies; going from 1 to 4 sides must give 9.
        xl.page.nCopySideCount = 0;
        xl.page.bLastDoubleSides = c.doubleSides;
        xl.page.fPageEndsSheet = c.pageEndsSheet;
        Xl_WriteEndPage(xl, 3);
        EXPECT_EQ(xl.page.nSideCount, c.sidesAfter) << c.what;
        EXPECT_EQ(xl.page.nCopySideCount, 3 * (c.sidesAfter - c.sidesBefore)) << c.what;
        EXPECT_EQ(xl.page.wLastCopies, 3) << c.what;
        EXPECT_EQ(TakeHex(), "C1 03 00 F8 31 44") << c.what;
    }
    // The override changes only the count sent to the printer; wLastCopies still keeps the 5 that
    // the caller asked for.
    xl.page.wCopiesOverride = 2;
    Xl_WriteEndPage(xl, 5);
    EXPECT_EQ(TakeHex(), "C1 02 00 F8 31 44");
    EXPECT_EQ(xl.page.wLastCopies, 5);
}

TEST_F(SessionTest, VendorUniqueTexts)
{
    // Each "tag_value/" part becomes the tag byte and its value, and 46 closes the operator. 194
    // is 0xC2 with a 32-bit number, so 12345 (0x3039) gives 39 30 00 00; 248 is 0xF8 with one
    // byte, so 145 gives 91; 200 is 0xC8 with a counted string. An unknown tag or an unended value
    // is dropped and the operator still goes out, but a number that is too large stops everything,
    // 46 included.
    const std::pair<const char*, const char*> cases[] = {
        {"VDU/", "46"},
        {"VDU/194_12345/248_145/", "C2 39 30 00 00 F8 91 46"},
        {"VDU/200_AB/", "C8 C1 02 00 41 42 46"},
        {"VDU/199_7/", "46"},  // a tag this writer does not send
        {"VDU/194_5", "46"},   // no slash ends the value
        {"VDU/194_1/200_/", "C2 01 00 00 00 C8 C1 00 00 46"},
        {"VDU/248_1234567890123456789012345678901/", ""},  // a 31-character number beyond 32 bits
    };
    for (const auto& [text, bytes] : cases) {
        Xl_WriteVendorUnique(xl, text);
        EXPECT_EQ(TakeHex(), bytes) << text;
    }
}

TEST_F(SessionTest, VendorUniqueBeyondItsLimitsIsRefusedWhole)
{
    // These two lengths sit on either side of the limit: 31 characters are accepted and 32 are
    // refused.
    const std::string value31(31, 'x'), value32(32, 'x');
    EXPECT_TRUE(Xl_WriteVendorUnique(xl, ("VDU/200_" + value31 + "/").c_str()));
    // The 4 bytes are C8, C1 and the 16-bit count; the last one is the operator.
    EXPECT_EQ(Take().size(), 4u + 31 + 1);
    // The valid 194_1 at the start of the first two texts must leave no bytes behind. A four-digit
    // tag is refused, unlike the unknown 199, which is skipped, and 12345678901 is above the
    // 32-bit maximum of 4294967295.
    for (const std::string& text :
         {"VDU/194_1/200_" + value32 + "/", std::string("VDU/194_1/1944_2/"), std::string("VDU/194_12345678901/")}) {
        EXPECT_FALSE(Xl_WriteVendorUnique(xl, text.c_str())) << text;
        EXPECT_TRUE(Take().empty()) << text;
    }
}

TEST(VendorUniqueTextTest, RecognisesTheMarker)
{
    EXPECT_TRUE(Xl_IsVendorUniqueText("VDU/"));
    EXPECT_TRUE(Xl_IsVendorUniqueText("VDU/194_1/"));
    EXPECT_FALSE(Xl_IsVendorUniqueText("VDU"));
    EXPECT_FALSE(Xl_IsVendorUniqueText("vdu/194_1/"));
    EXPECT_FALSE(Xl_IsVendorUniqueText(nullptr));
}

TEST(CustomPaperTest, MediaSizeCodes)
{
    // The pairs pin both ends of each range: 512 to 520 fit paper - 461, 521 to 530 fit paper -
    // 381, and 531 to 540 fit paper - 331. 541 has a code of its own, and papers outside, such as
    // 9 and 542, get 50.
    const std::pair<int, int> cases[] = {{9, 50},    {512, 51},  {520, 59}, {521, 140}, {530, 149},
                                         {531, 200}, {540, 209}, {541, 80}, {542, 50}};
    for (const auto& [paper, code] : cases) EXPECT_EQ(Xl_CustomPaperMediaSize(paper), code) << paper;
}

TEST_F(SessionTest, TemplatesAreFoundByExactName)
{
    // The lookups receive no element count, so the zeroed last item, with its empty key, marks the
    // end of the list; the empty second table row does the same for the table.
    BeginPageTemplateItem items[3] = {};
    std::strcpy(items[0].key, "Tray1");
    std::strcpy(items[0].value, "4");
    std::strcpy(items[1].key, "tray2");
    const BeginPageTemplate table[2] = {{"BP_InTray", items}, {}};
    EXPECT_EQ(Xl_FindTemplateList("BP_InTray", xl), nullptr);  // no table yet
    xl.beginPageTemplates = table;
    // The result is the caller's own array, not a copy, so the items must live as long as the
    // result is used.
    EXPECT_EQ(Xl_FindTemplateList("BP_InTray", xl), items);
    EXPECT_EQ(Xl_FindTemplateList("BP_Intray", xl), nullptr);
    EXPECT_EQ(Xl_FindTemplateItem(items, "Tray1"), 0);
    EXPECT_EQ(Xl_FindTemplateItem(items, "tray2"), 1);
    EXPECT_EQ(Xl_FindTemplateItem(items, "Tray2"), -1);
    EXPECT_EQ(Xl_FindTemplateItem(nullptr, "Tray1"), -1);
}

TEST_F(SessionTest, OrientationFollowsTheFirstPageUnderLayouts)
{
    // Without a layout the value is orientation - 1, plus 2 when the page is rotated: landscape
    // rotated gives 1 + 2 = 3.
    const std::tuple<BYTE, BYTE, BYTE> cases[] = {{1, 0, 0}, {1, 1, 2}, {2, 0, 1}, {2, 1, 3}};
    for (const auto& [orientation, rotated, value] : cases) {
        XlPageSettings page{};
        page.nOrientation = orientation;
        page.bRotate180 = rotated;
        EXPECT_EQ(Xl_GetPageOrientation(xl, page), value);
        EXPECT_EQ(xl.page.wSheetOrientation, orientation);
    }
    host.nupMode = 2;
    // The loop above leaves 2 here; clearing it lets the portrait page count as the first one. The
    // landscape page after it must then still get 0.
    xl.page.wSheetOrientation = 0;
    XlPageSettings portrait{}, landscape{};
    portrait.nOrientation = 1;
    landscape.nOrientation = 2;
    EXPECT_EQ(Xl_GetPageOrientation(xl, portrait), 0);
    EXPECT_EQ(Xl_GetPageOrientation(xl, landscape), 0);
    EXPECT_EQ(xl.page.bFirstOrientation, 1);
}

}  // namespace
}  // namespace pclxl_test
