// The test reader itself: it must reject broken streams with a message that names the place and
// the fault, so that a passing writer test means something.
#include "writer_fixture.h"

namespace pclxl_test {
namespace {

// The decoder wants this line in front of the operators. The newline ends it and is not part of
// the header text that Decode returns.
const std::string kHeader = ") HP-PCL XL;2;1;\n";

// The header is copied as text while the operators are written in hex, so test bodies can be given
// without repeating the header.
Bytes Stream(const std::string& operators)
{
    Bytes bytes(kHeader.begin(), kHeader.end());
    const Bytes body = Hex(operators);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Session and data source around one page holding `page`.
std::string Framed(const std::string& page)
{
    // Three operators come before the page body: begin session (41), open data source (48) and
    // begin page (43). The body's first operation therefore has index 3. The tail 44 49 42 closes
    // the three in reverse order.
    return "D1 58 02 58 02 F8 89 C0 00 F8 86 41 C0 00 F8 88 C0 01 F8 82 48 C0 00 F8 28 43 " + page + " 44 49 42";
}

TEST(ReaderTest, DecodesAFramedPage)
{
    const pclxl::Stream stream = pclxl::Decode(Stream(Framed("C1 2C 01 F8 4B 7A")));
    ASSERT_TRUE(stream.ok());
    EXPECT_EQ(stream.header, ") HP-PCL XL;2;1;");
    EXPECT_TRUE(pclxl::CheckStream(stream).empty());
    // Index 3 is the first operation of the body. C1 2C 01 is a uint16, low byte first: 0x012C =
    // 300.
    EXPECT_EQ(stream.operations[3].Describe(), "SetPenWidth PenWidth=uint16:300");
}

// Each broken stream with the words its first message must contain.
TEST(ReaderTest, BrokenStreamsAreNamed)
{
    // These bodies stand without session or page because the faults already show while decoding.
    // An attribute id must follow exactly one value, so none and two are both errors; 9B FB 09
    // announces nine data bytes but one follows.
    const std::pair<std::string, const char*> decoding[] = {
        {"C1 2C", "runs past the end"},
        {"F8 4B 7A", "follows 0 values"},
        {"C1 01 00 C1 02 00 F8 4B 7A", "follows 2 values"},
        {"C1 01 00 FB 01 00", "embedded data does not follow"},
        {"FB 02 00 00", "embedded data does not follow"},
        {"9B FB 09 00", "runs past the end"},
        {"47", "unknown operator"},
        {"C1 01 00 F8 4B", "attributes without an operator"},
        {"C8 C3 01 00 41", "array count"},
        {"01", "unexpected byte"},
    };
    for (const auto& [body, message] : decoding) {
        const pclxl::Stream stream = pclxl::Decode(Stream(body));
        ASSERT_FALSE(stream.errors.empty()) << body;
        // Only the first message is compared, since one fault can lead to others after it.
        EXPECT_NE(stream.errors.front().find(message), std::string::npos) << body << ": " << stream.errors.front();
    }
    // Without the header line even a known operator byte is refused.
    EXPECT_FALSE(pclxl::Decode(Hex("41")).ok());
}

TEST(ReaderTest, StructureFaultsNameTheOperatorAndAttribute)
{
    // These bodies are well-formed bytes with faults in their structure. For example, two points
    // of 4 bytes need 8 data bytes, but FB 04 brings 4; and CharDataSize says 5 where FB 02 brings
    // 2. The last two rows do without Framed, because it would supply the page and the end of
    // session they must lack.
    const std::pair<std::string, const char*> cases[] = {
        {Framed("7A"), "SetPenWidth: required attribute PenWidth missing"},
        {Framed("C1 01 00 F8 4B C1 01 00 F8 2C 7A"), "attribute ROP3 does not belong"},
        {Framed("C0 00 F8 04 C0 01 F8 09 63"), "exactly one of"},
        {Framed("C0 00 F8 28 43"), "page begins"},
        {Framed("C8 C1 01 00 58 F8 8B 5E"), "stream 'X' is not defined"},
        {Framed("C8 C1 01 00 46 F8 A8 52 C1 01 00 F8 A2 C2 05 00 00 00 F8 A3 53 FB 02 00 00 54"),
         "CharDataSize 5 differs"},
        {Framed("C1 01 00 F8 A2 C2 02 00 00 00 F8 A3 53 FB 02 00 00"), "outside its block"},
        {Framed("C1 02 00 F8 4D C0 03 F8 50 9B FB 04 00 00 00 00"), "expected 8"},
        {Framed("C1 02 00 F8 4D C0 03 F8 50 9B"), "point data missing"},
        {"D1 58 02 58 02 F8 89 C0 00 F8 86 41 C1 01 00 F8 4B 7A 42", "must stand inside a page"},
        {"D1 58 02 58 02 F8 89 C0 00 F8 86 41", "without a closed session"},
    };
    for (const auto& [body, message] : cases) {
        const auto errors = pclxl::CheckStream(pclxl::Decode(Stream(body)));
        // The ASSERT leaves the test when the list is empty, so front() on the next line is
        // reached only with a message there.
        ASSERT_FALSE(errors.empty()) << message;
        EXPECT_NE(errors.front().find(message), std::string::npos) << errors.front();
    }
}

// Stored streams as an interpreter takes them: defined between pages, executed and removed only
// inside a page, never used after their removal.
TEST(ReaderTest, StoredStreamOperatorsStandWhereInterpretersAcceptThem)
{
    // Unlike Framed, this opens the session and data source but no page, so that a body can place
    // stored-stream operators between pages as well as inside them.
    const std::string session = "D1 58 02 58 02 F8 89 C0 00 F8 86 41 C0 00 F8 88 C0 01 F8 82 48 ";
    const std::string end = "49 42";
    // Stream "X": its header line and one SetPenWidth.
    const std::string define = "C8 C1 01 00 58 F8 8B 5B C2 16 00 00 00 F8 8C 5C FA 16 00 00 00 "
                               "29 20 48 50 2D 50 43 4C 20 58 4C 3B 32 3B 31 0A C1 2C 01 F8 4B 7A 5D ";
    // The stream is named by a one-element array holding 58, the letter X, as in define. Both
    // lengths in define are 0x16 = 22: 16 bytes of header line and 6 of SetPenWidth. They must
    // change together with that content.
    const std::string exec = "C8 C1 01 00 58 F8 8B 5E ";
    const std::string remove = "C8 C1 01 00 58 F8 8B 5F ";
    auto page = [](const std::string& body) { return "C0 00 F8 28 43 " + body + "44 "; };
    // A null message marks a sound stream. The first row shows that a stored stream outlives the
    // page it was first run on: it runs on two pages and is removed inside the second. The last
    // row runs it once more after the removal.
    const std::pair<std::string, const char*> cases[] = {
        {define + page(exec) + page(exec + remove), nullptr},
        {define + page(exec) + remove, "RemoveStream: must stand inside a page"},
        {page(define + exec), "BeginStream: must stand in the session"},
        {define + exec, "ExecStream: must stand inside a page"},
        {define + page(exec + remove + exec), "stream 'X' is not defined"},
    };
    for (const auto& [body, message] : cases) {
        const pclxl::Stream stream = pclxl::Decode(Stream(session + body + end));
        // The bodies must decode without error, so that what is reported below comes from
        // CheckStream. The text after << is evaluated only when the assertion fails, so front() is
        // not called on an empty list.
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        const auto errors = pclxl::CheckStream(stream);
        if (message == nullptr) {
            EXPECT_TRUE(errors.empty()) << errors.front();
            continue;
        }
        ASSERT_FALSE(errors.empty()) << message;
        EXPECT_NE(errors.front().find(message), std::string::npos) << errors.front();
    }
}

TEST(ReaderTest, RasterBlocksAreUnpackedAndCounted)
{
    // An 8 x 2 image of 8-bit grey: rows of 8 bytes.
    const std::string begin = "C0 00 F8 64 C0 02 F8 62 C1 08 00 F8 6C C1 02 00 F8 6B D1 08 00 02 00 F8 67 B0 ";
    const std::string read = "C1 00 00 F8 6D C1 02 00 F8 63 ";
    // In RLE, F9 is -7 and repeats the next byte 1 + 7 = 8 times, one full row. In DeltaRow, a
    // two-byte count precedes a row's commands, so 00 00 means unchanged; E8 asks for 8 bytes at
    // offset 8, beyond an 8-byte row. The last case sends 15 raw bytes where 2 x 8 = 16 are
    // needed.
    const std::pair<std::string, bool> cases[] = {
        {"C0 01 F8 65 B1 FB 04 F9 00 F9 11", true},      // RLE: two rows of eight
        {"C0 01 F8 65 B1 FB 02 F9 00", false},           // RLE: one row only
        {"C0 03 F8 65 B1 FB 04 00 00 00 00", true},      // DeltaRow: two unchanged rows
        {"C0 03 F8 65 B1 FB 05 02 00 E8 00 00", false},  // DeltaRow: a replacement past the row
        {"C0 00 F8 65 B1 FB 0F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", false},
    };
    for (const auto& [data, sound] : cases) {
        const auto errors = pclxl::CheckStream(pclxl::Decode(Stream(Framed(begin + read + data + " B2"))));
        // An unsound case that passes the check fails here with an empty list, so the message
        // tests for that before it calls front().
        EXPECT_EQ(errors.empty(), sound) << data << (errors.empty() ? "" : ": " + errors.front());
    }
}

TEST(ReaderTest, ComparisonNamesTheAttributeThatDiffers)
{
    // 2C 00 is 44, while the expectation below says 300. Only the value differs, so the message
    // must name the attribute and show both values.
    const auto ops = pclxl::DecodeFragment(Hex("C1 2C 00 F8 4B 7A")).operations;
    const auto result = pclxl::SameOperations({"SetPenWidth PenWidth=uint16:300"}, ops);
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("operation 0: SetPenWidth: attribute PenWidth expected PenWidth=uint16:300, written "
                           "PenWidth=uint16:44"),
              std::string::npos)
        << message;
    // The first operation now matches and the expected list is one longer than the written one.
    // The missing entry is reported at index 1 as (none).
    const auto missing = pclxl::SameOperations({"SetPenWidth PenWidth=uint16:44", "PaintPath"}, ops);
    EXPECT_NE(std::string(missing.message()).find("operation 1: operator PaintPath expected, (none) written"),
              std::string::npos);
}

}  // namespace
}  // namespace pclxl_test
