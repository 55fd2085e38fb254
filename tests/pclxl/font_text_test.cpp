// Font download blocks, characters, character attributes with their cache, and Text with its
// spacing arrays and blank-page test.
#include "writer_fixture.h"

#include <cmath>

namespace pclxl_test {
namespace {

using FontTest = WriterTest;

// The length goes out twice: as the uint16 attribute C1 64 00 and, after the operator 50, in the
// long data header FA 64 00 00 00. The font's byte count takes the 100 header bytes without these.
TEST_F(FontTest, FontHeaderBlock)
{
    const Bytes header(100, 0xAB);
    Xl_WriteReadFontHeader(xl, header.data(), header.size());
    // Eleven bytes as hex are two digits and a space each, less the last space: 32 characters.
    EXPECT_EQ(TakeHex().substr(0, 3 * 11 - 1), "C1 64 00 F8 A7 50 FA 64 00 00 00");
    EXPECT_EQ(xl.font.dwFontBytes, 100u);
}

// FontHeaderLength is a uint16, so a block holds at most 65535 bytes and 70000 splits into 65535
// and 4465.
TEST_F(FontTest, LongFontHeaderGoesOutInSeveralBlocks)
{
    Bytes header(70000);
    // Neighbouring bytes differ, so a byte lost or repeated where the blocks meet would show in
    // the joined data.
    for (size_t i = 0; i < header.size(); ++i) header[i] = static_cast<uint8_t>(i * 7);
    // Xl_WriteReadFontHeader writes just the ReadFontHeader blocks; the begin and end operators
    // around them are the caller's part.
    Xl_WriteString(xl, "F1");
    Xl_Emit(xl,
            XlRun().Attr(XlAttribute::FontName).UByte(0).Attr(XlAttribute::FontFormat).Op(XlOperator::BeginFontHeader));
    Xl_WriteReadFontHeader(xl, header.data(), header.size());
    Xl_WriteOperator(xl, XlOperator::EndFontHeader);
    const pclxl::Stream stream = pclxl::DecodeFragment(Take());
    EXPECT_TRUE(pclxl::CheckPageFragment(stream).empty());
    ASSERT_EQ(stream.operations.size(), 4u);
    EXPECT_EQ(stream.operations[1].Number("FontHeaderLength"), 65535);
    EXPECT_EQ(stream.operations[2].Number("FontHeaderLength"), 70000 - 65535);
    Bytes joined = stream.operations[1].data;
    joined.insert(joined.end(), stream.operations[2].data.begin(), stream.operations[2].data.end());
    EXPECT_EQ(joined, header);
    EXPECT_EQ(xl.font.dwFontBytes, 70000u);
}

// The first character opens BeginChar for the font and the second goes on under it, so BeginChar
// appears once. EndChar is left to the caller. Each CharDataSize is 30: ten header bytes and 20
// glyph bytes.
TEST_F(FontTest, TrueTypeCharacters)
{
    const Bytes glyph(20, 0x11);
    XlTrueTypeCharHeader header{{0x00, 0x10}, {0x04, 0x00}, 0, 0, 0x0123};
    Xl_WriteChar(xl, "F1", glyph.data(), 20, 65, &header, nullptr, false);
    // A default character goes out with code 65535 in place of the 66 passed, and the last two
    // header bytes become zero instead of 01 23.
    header.defaultCharacter = 1;
    Xl_WriteChar(xl, "F1", glyph.data(), 20, 66, &header, nullptr, false);
    Xl_WriteOperator(xl, XlOperator::EndChar);
    const pclxl::Stream stream = pclxl::DecodeFragment(Take());
    EXPECT_TRUE(pclxl::CheckPageFragment(stream).empty());
    EXPECT_TRUE(pclxl::SameOperations({"BeginChar FontName=ubyte_array:'F1'",
                                       "ReadChar CharCode=uint16:65 CharDataSize=uint32:30 data:30",
                                       "ReadChar CharCode=uint16:65535 CharDataSize=uint32:30 data:30", "EndChar"},
                                      stream.operations));
    // Numbers inside the character data go high byte first, unlike the stream around them. 00 1C
    // is 28, the 30 bytes less the first two.
    EXPECT_EQ(ToHex(Bytes(stream.operations[1].data.begin(), stream.operations[1].data.begin() + 10)),
              "01 01 00 1C 00 10 04 00 01 23");
    EXPECT_EQ(ToHex(Bytes(stream.operations[2].data.begin() + 8, stream.operations[2].data.begin() + 10)), "00 00");
    // 3 + 13 + 5 + 10 + 20 per character.
    EXPECT_EQ(xl.font.dwFontBytes, 2u * 51);
}

// Ten pixels take two source bytes, while the width of 32 needs four, so each row gets two zero
// bytes: FF C0 becomes FF C0 00 00. The size passed, 8, is that of the padded rows, not of the
// four source bytes; with the ten header bytes CharDataSize is 18.
TEST_F(FontTest, BitmapRowsArePaddedToThePrintersWidth)
{
    const Bytes bits = {0xFF, 0xC0, 0x80, 0x40};  // two rows of ten pixels
    const XlBitmapCharHeader header{-1, 2, 32, 2, 10};
    Xl_WriteChar(xl, "F1", bits.data(), 8, 0x41, nullptr, &header, true);
    const pclxl::Stream stream = pclxl::DecodeFragment(Take());
    ASSERT_EQ(stream.operations.size(), 2u);
    EXPECT_EQ(ToHex(stream.operations[1].data), "00 00 FF FF 00 02 00 20 00 02 FF C0 00 00 80 40 00 00");
    EXPECT_EQ(stream.operations[1].Number("CharDataSize"), 18);

    // Sixteen source pixels need two bytes where a width of 8 leaves one. The character is refused
    // before any byte is sent.
    const XlBitmapCharHeader narrow{0, 0, 8, 2, 16};  // rows wider than the printer's: refused
    Xl_WriteChar(xl, "F1", bits.data(), 4, 0x42, nullptr, &narrow, true);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Xl_GetStreamStatus(xl), XlStreamStatus::ValueTooLong);
}

TEST_F(FontTest, RemoveFont)
{
    Xl_WriteRemoveFont(xl, "F1");
    EXPECT_EQ(TakeHex(), "C8 C1 02 00 46 31 F8 A8 55");
}

// An unchanged attribute sends nothing, with one dependency: sending a scale makes the cached
// angle invalid, so the same angle must go out again after it. The nine calls before the first
// check leave five operators.
TEST_F(FontTest, CharacterAttributesAreCached)
{
    Xl_WriteSetCharAngle(xl, 90);
    Xl_WriteSetCharScale(xl, 1.0f, 1.0f);
    Xl_WriteSetCharScale(xl, 1.0f, 1.0f);
    Xl_WriteSetCharAngle(xl, 90);  // the scale forgot the angle
    Xl_WriteSetCharAngle(xl, 90);
    Xl_WriteSetCharShear(xl, 0.0f, 0.0f);  // the reset state
    Xl_WriteSetCharShear(xl, 0.5f, 0.0f);
    Xl_WriteSetCharBoldValue(xl, 0.25f);
    Xl_WriteSetCharBoldValue(xl, 0.25f);
    EXPECT_TRUE(pclxl::SameOperations({"SetCharAngle CharAngle=sint16:90", "SetCharScale CharScale=real32_xy:1,1",
                                       "SetCharAngle CharAngle=sint16:90", "SetCharShear CharShear=real32_xy:0.5,0",
                                       "SetCharBoldValue CharBoldValue=real32:0.25"},
                                      TakeOperations()));
    // NaN compares unequal to itself, so it never matches the cache and both calls send.
    Xl_WriteSetCharBoldValue(xl, NAN);
    Xl_WriteSetCharBoldValue(xl, NAN);
    EXPECT_EQ(TakeOperations().size(), 2u);
    // With true the reset marks the character attributes as unknown, so a zero shear, skipped
    // above as the reset state, now has to be sent.
    Xl_ResetGraphicsState(xl, true);
    Xl_WriteSetCharShear(xl, 0.0f, 0.0f);
    EXPECT_EQ(TakeOperations().size(), 1u);
}

// The last argument counts characters, not bytes. A spacing array is left out when it is null or
// when its entries within that count are all zero.
TEST_F(FontTest, TextAndItsSpacingArrays)
{
    const char text[] = "AB";
    // The first entry of some is zero, so with a count of 1 it passes for an all-zero array; with
    // 2 its 30 is seen and the array is sent.
    const SHORT zero[] = {0, 0}, some[] = {0, 30};
    Xl_WriteText(xl, false, false, false, text, some, some, 1);
    Xl_WriteText(xl, false, false, false, text, zero, some, 2);
    const WORD wide[] = {0x3042, 0x3044};
    Xl_WriteText(xl, true, false, false, wide, some, nullptr, 2);
    const auto ops = TakeOperations();
    EXPECT_TRUE(pclxl::SameOperations({"Text TextData=ubyte_array:'A'",
                                       "Text TextData=ubyte_array:'AB' YSpacingData=sint16_array:[0,30]",
                                       "Text TextData=uint16_array:[12354,12356] XSpacingData=sint16_array:[0,30]"},
                                      ops));
    EXPECT_EQ(xl.dwPageContent, 0u);  // "SaveBlankPaper" off
}

// With the blank-paper setting on, text marks the page when a code is not blank or the caller says
// it is content. Which codes are blank depends on the form: tab is blank in 8-bit text but not in
// 16-bit text, and 0x8140 just in double-byte text.
TEST_F(FontTest, TextMarksThePageUnlessBlank)
{
    host.settings.bStopBlankPaper = 1;
    struct Case {
        const char* what;
        bool wide, content, doubleByte;
        std::vector<WORD> codes;
        bool marks;
    };
    const Case cases[] = {
        {"three spaces", false, false, false, {0x20, 0x20, 0x20}, false},
        {"control blanks", false, false, false, {0x09, 0x0A, 0x0D}, false},
        {"a letter", false, false, false, {0x20, 0x41}, true},
        {"blank text that says it is content", false, true, false, {0x20}, true},
        {"16-bit tab", true, false, false, {0x0009}, true},
        {"16-bit space and CR", true, false, false, {0x0020, 0x000D}, false},
        {"full-width space, single-byte text", true, false, false, {0x8140}, true},
        {"full-width space, double-byte text", true, false, true, {0x8140, 0x0D0A}, false},
    };
    for (const Case& c : cases) {
        // The mark stays once set, so it is cleared before each case.
        xl.dwPageContent = 0;
        // Narrows the codes to one byte each for the 8-bit cases; the 16-bit cases pass the codes
        // themselves.
        std::vector<BYTE> bytes(c.codes.begin(), c.codes.end());
        const void* text = c.wide ? static_cast<const void*>(c.codes.data()) : bytes.data();
        Xl_WriteText(xl, c.wide, c.content, c.doubleByte, text, nullptr, nullptr, static_cast<WORD>(c.codes.size()));
        EXPECT_EQ(xl.dwPageContent == XlContent::Text, c.marks) << c.what;
    }
    // A white brush outweighs both the letter and the content argument: nothing visible is
    // printed, so the page stays unmarked.
    xl.dwPageContent = 0;
    xl.gs.fBrushWhite = 1;
    Xl_WriteText(xl, false, true, false, "A", nullptr, nullptr, 1);
    EXPECT_EQ(xl.dwPageContent, 0u);
}

}  // namespace
}  // namespace pclxl_test
