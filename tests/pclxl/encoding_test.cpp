// The stream encoding: typed value writers in wire order, embedded-data headers, length checks
// with the sticky stream status, and the numeric helpers.
#include "writer_fixture.h"

#include <functional>

namespace pclxl_test {
namespace {

using EncodingTest = WriterTest;

// One row of the table below. The call is held as a callable so that writers with different
// argument lists can share one loop, and the expected stream is kept as hex text.
struct WriteCase {
    const char* what;
    std::function<void(XlWriter&)> write;
    const char* bytes;
};

// The cases share one writer, and TakeHex empties the sink after each call, so a case sees its own
// bytes alone. An array is its tag, a uint16 count and then the elements: {1, 0x0203} gives C9, C1
// 02 00, 01 00, 03 02.
TEST_F(EncodingTest, TypedWritersPutValuesLowByteFirst)
{
    // 0x0203 has two different bytes, so a swapped byte order would show; 1 alone would not tell
    // the count's order from the element's.
    const WORD elements16[] = {1, 0x0203};
    const SHORT signed16[] = {-1};
    const WriteCase cases[] = {
        {"MediaSource 1 as value and identifier",
         [](XlWriter& w) {
             Xl_WriteUByte(w, 1, false);
             Xl_WriteUByte(w, 0x26, true);
         },
         "C0 01 F8 26"},
        {"BeginSession at 600 dpi", [](XlWriter& w) { Xl_WriteBeginSession(w); },
         "D1 58 02 58 02 F8 89 C0 00 F8 86 C0 02 F8 8F 41"},
        {"empty ubyte_array", [](XlWriter& w) { Xl_WriteUByteArray(w, nullptr, 0); }, "C8 C1 00 00"},
        {"uint16", [](XlWriter& w) { Xl_WriteUInt16(w, 0x1234); }, "C1 34 12"},
        {"uint16_xy", [](XlWriter& w) { Xl_WriteUInt16XY(w, 1, 0x0100); }, "D1 01 00 00 01"},
        {"real32_xy", [](XlWriter& w) { Xl_WriteReal32XY(w, 1.0f, -2.0f); }, "D5 00 00 80 3F 00 00 00 C0"},
        {"uint16_array", [&](XlWriter& w) { Xl_WriteUInt16Array(w, elements16, 2); }, "C9 C1 02 00 01 00 03 02"},
        {"sint16_array", [&](XlWriter& w) { Xl_WriteSInt16Array(w, signed16, 1); }, "CB C1 01 00 FF FF"},
        {"string without its NUL", [](XlWriter& w) { Xl_WriteString(w, "P1"); }, "C8 C1 02 00 50 31"},
        {"operator", [](XlWriter& w) { Xl_WriteOperator(w, XlOperator::NewPath); }, "85"},
    };
    for (const WriteCase& c : cases) {
        c.write(xl);
        EXPECT_EQ(TakeHex(), ToHex(Hex(c.bytes))) << c.what;
    }
}

// A length that fits one byte takes the form FB with one length byte; from 256 on it takes FA with
// four bytes, low byte first. 255 and 256 stand on either side of that switch.
TEST(XlRunTest, EmbeddedDataHeaderChoosesItsLengthForm)
{
    const std::pair<DWORD, const char*> cases[] = {
        {0, "FB 00"}, {255, "FB FF"}, {256, "FA 00 01 00 00"}, {0x01020304, "FA 04 03 02 01"}};
    for (const auto& [length, bytes] : cases) {
        const XlRun run = XlRun().DataHeader(length);
        EXPECT_EQ(ToHex(Bytes(run.data(), run.data() + run.size())), bytes) << length;
    }
    // The long form is kept even for a length that would fit one byte; the font header blocks are
    // written this way.
    const XlRun longForm = XlRun().DataHeaderLong(100);
    EXPECT_EQ(ToHex(Bytes(longForm.data(), longForm.data() + longForm.size())), "FA 64 00 00 00");
}

// Being constexpr, a fixed run is checked while compiling: UByte gives C0 01 and Attr gives F8 26,
// four bytes together.
TEST(XlRunTest, FixedRunsAreBuiltAtCompileTime)
{
    constexpr XlRun run = XlRun().UByte(1).Attr(XlAttribute::MediaSource);
    static_assert(run.size() == 4 && run.data()[0] == 0xC0 && run.data()[3] == 0x26);
}

// An overfull run is dropped whole. Sending the part that fitted would leave the stream cut in the
// middle of a value.
TEST_F(EncodingTest, RunThatOutgrowsItsBufferIsNotSent)
{
    XlRun run;
    // Fills the buffer exactly, so the operator that follows is the byte without room.
    for (size_t i = 0; i < XlRun::kCapacity; ++i) run.Put(0);
    run.Op(XlOperator::NewPath);
    Xl_Emit(xl, run);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Xl_GetStreamStatus(xl), XlStreamStatus::ValueTooLong);
}

// The count field has 16 bits: 0x10000 would wrap to a count of 0, so the array is refused before
// its tag goes out.
TEST_F(EncodingTest, ArrayLongerThanItsCountFieldIsRefused)
{
    std::vector<BYTE> bytes(0x10000, 'a');
    Xl_WriteUByteArray(xl, bytes.data(), bytes.size());
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Xl_GetStreamStatus(xl), XlStreamStatus::ValueTooLong);

    // The status is sticky; without this call the Ok expected at the end could not be reached.
    Xl_ClearStreamStatus(xl);
    // A null array with a count above zero writes nothing and sets no fault, unlike null with
    // count 0, which writes an empty array.
    Xl_WriteUByteArray(xl, nullptr, 3);
    EXPECT_TRUE(Take().empty());
    Xl_WriteUByteArray(xl, bytes.data(), 0xFFFF);
    // Four bytes stand before the elements: the array tag, the uint16 tag and the two count bytes.
    EXPECT_EQ(Take().size(), 4u + 0xFFFF);
    EXPECT_EQ(Xl_GetStreamStatus(xl), XlStreamStatus::Ok);
}

TEST_F(EncodingTest, RefusedWriteIsStickyAndWritingGoesOn)
{
    // The refused operator is lost, not queued: once the sink accepts again, 86 comes out without
    // the 85 before it.
    sink.refuse = true;
    Xl_WriteOperator(xl, XlOperator::NewPath);
    sink.refuse = false;
    Xl_WriteOperator(xl, XlOperator::PaintPath);
    EXPECT_EQ(TakeHex(), "86");
    EXPECT_EQ(Xl_GetStreamStatus(xl), XlStreamStatus::SinkFailed);
    Xl_WriteUByteArray(xl, nullptr, 0x10000);  // a later fault keeps the first
    EXPECT_EQ(Xl_GetStreamStatus(xl), XlStreamStatus::SinkFailed);
}

// A comma or a leading space counts as zero but keeps its decimal place: "1,5" is 1*100 + 0*10 + 5
// = 105. The letter in "12a" adds 1 in the last place, giving 121.
TEST(XlHelpersTest, DecimalToIntTakesEveryPositionOfTheText)
{
    const std::pair<const char*, DWORD> cases[] = {
        {"1,5", 105}, {"12a", 121}, {" 7", 7}, {"", 0}, {"0000000001", 1}, {"4294967295", 4294967295u}, {"26", 26},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(Xl_DecimalToInt(text), value) << text;
    EXPECT_EQ(Xl_DecimalToInt(nullptr), 0u);
}

// More than ten characters are refused whatever their value, so "00000000001" fails although
// "0000000001" is 1. Ten characters fail when the value passes 4294967295.
TEST(XlHelpersTest, DecimalToIntRefusesWhatItCannotHold)
{
    for (const char* text : {"12345678901", "00000000001", "4294967296", "9999999999"}) {
        // Starts at 7 so that the zero found afterwards proves a failed call stores its result.
        DWORD value = 7;
        EXPECT_FALSE(Xl_TryDecimalToInt(text, value)) << text;
        EXPECT_EQ(value, 0u) << text;
        EXPECT_EQ(Xl_DecimalToInt(text), 0u) << text;
    }
}

// 31.999999 lies between the floats 31.99999809 and 32; the nearer is the lower one, but rounding
// up gives 32, 0x42000000. For negative input the magnitude is rounded and the sign bit added.
TEST(XlHelpersTest, MillionthsToReal32RoundsTheMagnitudeUp)
{
    const std::pair<LONG, DWORD> cases[] = {
        {0, 0x00000000},       {1000000, 0x3F800000},  {-1000000, 0xBF800000}, {500000, 0x3F000000},
        {1500000, 0x3FC00000}, {707106, 0x3F3504E7},   {999999, 0x3F7FFFF0},   {1414213, 0x3FB504EF},
        {100, 0x38D1B718},     {15999999, 0x417FFFFF}, {31999999, 0x42000000}, {127999999, 0x43000000},
    };
    for (const auto& [millionths, bits] : cases) EXPECT_EQ(Xl_MillionthsToReal32(millionths), bits) << millionths;
    // The magnitude of INT32_MIN does not fit a LONG, so this input checks that the sign survives.
    EXPECT_EQ(Xl_MillionthsToReal32(INT32_MIN) & 0x80000000u, 0x80000000u);
}

// 46341 squared twice is 4294976562, more than 32 bits hold, so the sum needs 64 bits. It lies
// just above 65536 squared, hence 65537.
TEST(XlHelpersTest, IntHypotIsTheCeilingOfTheLength)
{
    const std::tuple<LONG, LONG, DWORD> cases[] = {
        {3, 4, 5},
        {1, 1, 2},
        {0, -7, 7},
        {-7, 0, 7},
        {-3, -4, 5},
        {46341, 46341, 65537},
        {46340, 46340, 65535},
        {INT32_MIN, 0, 0x80000000u},
    };
    for (const auto& [a, b, k] : cases) EXPECT_EQ(Xl_IntHypot(a, b), k) << a << "," << b;
    // The result k is a ceiling when k*k reaches the sum of squares, 8e18, and (k-1)*(k-1) does
    // not. It is held in 64 bits so that these products do not wrap.
    const ULONGLONG big = Xl_IntHypot(2000000000, 2000000000);
    EXPECT_GE(big * big, 8000000000000000000ull);
    EXPECT_LT((big - 1) * (big - 1), 8000000000000000000ull);
}

TEST(XlHelpersTest, SwapBytes32ReversesTheBytes) { EXPECT_EQ(Xl_SwapBytes32(0x11223344), 0x44332211u); }

// Clamping each coordinate by itself would change the slope; here the ends move along the line
// until they are in the signed 16-bit range.
TEST(XlHelpersTest, LineBeyondTheDeviceRangeIsClippedNotBent)
{
    XlPoint16 from{}, to{};
    ASSERT_TRUE(Xl_ClipLineToDeviceRange({100, 200}, {300, 400}, from, to));
    EXPECT_EQ(from.x, 100);
    EXPECT_EQ(to.y, 400);

    // Along the line y = x / 10 the end is cut at the right edge, where y is 3277.
    ASSERT_TRUE(Xl_ClipLineToDeviceRange({0, 0}, {65530, 6553}, from, to));
    EXPECT_EQ(to.x, 32767);
    // The exact value is 3276.7, so a difference of one unit is allowed for rounding.
    EXPECT_NEAR(to.y, 3277, 1);

    ASSERT_TRUE(Xl_ClipLineToDeviceRange({-40000, 0}, {40000, 0}, from, to));
    EXPECT_EQ(from.x, -32768);
    EXPECT_EQ(to.x, 32767);

    // Both ends lie right of 32767, so no part of the line is left to draw.
    EXPECT_FALSE(Xl_ClipLineToDeviceRange({40000, 0}, {50000, 100}, from, to));
    EXPECT_EQ(Xl_ClampToSInt16(70000), 32767);
    EXPECT_EQ(Xl_ClampToSInt16(-70000), -32768);
}

}  // namespace
}  // namespace pclxl_test
