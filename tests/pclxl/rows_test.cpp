// PackBits and DeltaRow encoders: the worked examples, their capacity limit, and round trips
// through the test reader at the edges of both formats and on random rows.
#include "writer_fixture.h"

#include <random>

namespace pclxl_test {
namespace {

Bytes PackBits(const Bytes& row)
{
    Bytes out(Xl_PackBitsBound(row.size()));
    const size_t size = Xl_PackBitsEncode(out.data(), out.size(), row.data(), row.size());
    EXPECT_NE(size, kXlRowDoesNotFit);
    out.resize(size);
    return out;
}

Bytes DeltaRow(const Bytes& row, const Bytes* seed)
{
    Bytes out(Xl_DeltaRowBound(row.size()));
    const size_t size = seed == nullptr
                            ? Xl_DeltaRowEncodeFirst(row.data(), out.data(), out.size(), row.size())
                            : Xl_DeltaRowEncode(row.data(), seed->data(), out.data(), out.size(), row.size());
    EXPECT_NE(size, kXlRowDoesNotFit);
    out.resize(size);
    return out;
}

Bytes Repeat(size_t count, uint8_t value) { return Bytes(count, value); }

TEST(PackBitsTest, WorkedExamples)
{
    const std::pair<Bytes, const char*> cases[] = {
        {{0x41}, "00 41"},
        {Repeat(128, 7), "81 07"},
        {Repeat(129, 7), "81 07 00 07"},
        {{'A', 'B', 'C', 'C', 'C', 'D'}, "02 41 42 43 FF 43 00 44"},
        {{1, 1}, "FF 01"},
        {{1, 2}, "01 01 02"},
    };
    for (const auto& [row, bytes] : cases) EXPECT_EQ(ToHex(PackBits(row)), bytes) << ToHex(row);
    uint8_t out[4];
    EXPECT_EQ(Xl_PackBitsEncode(out, sizeof out, nullptr, 3), 0u);
    EXPECT_EQ(Xl_PackBitsEncode(out, sizeof out, out, 0), 0u);
}

// A row that would grow beyond the capacity (the raw length, for the caller's fallback) is
// not written past it.
TEST(PackBitsTest, OutputBeyondTheCapacityIsRefused)
{
    const Bytes distinct = {1, 2, 3, 4};
    Bytes out(8, 0xEE);
    EXPECT_EQ(Xl_PackBitsEncode(out.data(), 4, distinct.data(), 4), kXlRowDoesNotFit);
    EXPECT_EQ(out[4], 0xEE);
    const Bytes same = {5, 5, 5, 5};
    EXPECT_EQ(Xl_PackBitsEncode(out.data(), 2, same.data(), 4), 2u);
}

// Edge lengths around the 128-byte run limit, for runs, literals and mixtures.
TEST(PackBitsTest, RoundTripsAtTheRunLimits)
{
    for (size_t length : {1, 2, 3, 127, 128, 129, 130, 255, 256, 257, 385}) {
        std::vector<Bytes> rows = {Repeat(length, 0xAA), Bytes(length), Bytes(length), Bytes(length), Bytes(length)};
        for (size_t i = 0; i < length; ++i) {
            rows[1][i] = static_cast<uint8_t>(i);
            rows[2][i] = static_cast<uint8_t>(i / 2);                  // pairs
            rows[3][i] = static_cast<uint8_t>(i % 131 < 129 ? 9 : i);  // a run of 129, then literals
            rows[4][i] = static_cast<uint8_t>((i + 1) / 2);            // pairs after one byte: the worst case
        }
        for (const Bytes& row : rows) {
            const Bytes packed = PackBits(row);
            EXPECT_LE(packed.size(), Xl_PackBitsBound(length));
            EXPECT_EQ(pclxl::UnpackBits(packed.data(), packed.size(), length), row) << "length " << length;
        }
    }
}

TEST(PackBitsTest, RoundTripsOnRandomRows)
{
    std::mt19937 random(1234);
    for (int n = 0; n < 500; ++n) {
        Bytes row(1 + random() % 700);
        const unsigned runChance = random() % 4;
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = i > 0 && random() % 4 < runChance ? row[i - 1] : static_cast<uint8_t>(random() % 4);
        const Bytes packed = PackBits(row);
        ASSERT_EQ(pclxl::UnpackBits(packed.data(), packed.size(), row.size()), row) << "row " << n;
    }
}

TEST(DeltaRowTest, WorkedExamples)
{
    Bytes seed(20, 0), row(20);
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i + 1);
    const std::string expected = "E0 01 02 03 04 05 06 07 08 E0 09 0A 0B 0C 0D 0E 0F 10 60 11 12 13 14";
    EXPECT_EQ(ToHex(DeltaRow(row, nullptr)), expected);
    EXPECT_EQ(ToHex(DeltaRow(row, &seed)), expected);
    EXPECT_TRUE(DeltaRow(row, &row).empty());
    const Bytes zeros(3, 0);
    EXPECT_EQ(ToHex(DeltaRow(zeros, nullptr)), "40 00 00 00");  // the first row sends zeros too
}

// Offsets before a replaced byte: 30 fits the command, 31 and more need extension bytes.
TEST(DeltaRowTest, OffsetExtensions)
{
    const std::pair<size_t, const char*> cases[] = {
        {30, "1E"},        {31, "1F 00"},     {285, "1F FE"},       {286, "1F FF 00"},
        {300, "1F FF 0E"}, {540, "1F FF FE"}, {541, "1F FF FF 00"},
    };
    for (const auto& [offset, command] : cases) {
        Bytes seed(offset + 1, 0), row(offset + 1, 0);
        row[offset] = 0x5A;
        EXPECT_EQ(ToHex(DeltaRow(row, &seed)), std::string(command) + " 5A") << offset;
    }
}

TEST(DeltaRowTest, OutputBeyondTheCapacityIsRefused)
{
    const Bytes row(20, 1), seed(20, 0);
    Bytes out(30, 0xEE);
    EXPECT_EQ(Xl_DeltaRowEncode(row.data(), seed.data(), out.data(), 10, row.size()), kXlRowDoesNotFit);
    EXPECT_EQ(out[10], 0xEE);
    EXPECT_EQ(Xl_DeltaRowEncodeFirst(row.data(), out.data(), 23, row.size()), 23u);
}

void ExpectDeltaRoundTrip(const Bytes& seed, const Bytes& row, const std::string& what)
{
    const Bytes commands = DeltaRow(row, &seed);
    EXPECT_LE(commands.size(), Xl_DeltaRowBound(row.size())) << what;
    Bytes decoded = seed;
    std::string error;
    ASSERT_TRUE(pclxl::ApplyDeltaRow(commands.data(), commands.size(), decoded, error)) << what << ": " << error;
    EXPECT_EQ(decoded, row) << what;
}

TEST(DeltaRowTest, RoundTripsAtTheRunAndOffsetLimits)
{
    for (size_t run : {1, 7, 8, 9, 16, 17}) {
        for (size_t offset : {0, 30, 31, 32, 285, 286, 287, 540, 541, 542, 800}) {
            Bytes seed(offset + run + 5, 0x33), row = seed;
            for (size_t i = 0; i < run; ++i) row[offset + i] = 0xC4;
            ExpectDeltaRoundTrip(seed, row, "run " + std::to_string(run) + " at " + std::to_string(offset));
        }
    }
    const Bytes row(37, 9), empty(37, 0);
    ExpectDeltaRoundTrip(empty, row, "every byte");
}

TEST(DeltaRowTest, RoundTripsOnRandomRowsAsABlock)
{
    // An image block of rows, each preceded by its count, decoded against the previous row.
    std::mt19937 random(99);
    const size_t width = 4960 / 8;  // one A4 row at 600 dpi, 1 bit per pixel
    Bytes block, previous(width, 0), seed(width, 0);
    std::vector<Bytes> rows;
    for (int n = 0; n < 200; ++n) {
        Bytes row = previous;
        const unsigned density = random() % 100;
        for (auto& b : row)
            if (random() % 100 < density) b = static_cast<uint8_t>(random());
        const Bytes commands = n == 0 ? DeltaRow(row, nullptr) : DeltaRow(row, &previous);
        block.push_back(static_cast<uint8_t>(commands.size()));
        block.push_back(static_cast<uint8_t>(commands.size() >> 8));
        block.insert(block.end(), commands.begin(), commands.end());
        rows.push_back(row);
        previous = row;
    }
    std::string error;
    const auto decoded = pclxl::DecodeDeltaRowBlock(block, width, rows.size(), seed, error);
    ASSERT_TRUE(decoded.has_value()) << error;
    EXPECT_EQ(*decoded, rows);
}

// The rows both scans are compared on: runs of every length around the 8- and 16-byte strides
// and the 128-byte PackBits limit, alternating bytes, photograph-like and random bytes, and rows
// that differ from their seed at DeltaRow's run and offset limits or in most bytes.
std::vector<std::pair<std::string, Bytes>> ScanCorpus()
{
    std::vector<std::pair<std::string, Bytes>> rows;
    std::mt19937 random(2024);
    for (size_t length : {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 33, 127, 128, 129, 130, 255, 256, 257}) {
        rows.push_back({"run of " + std::to_string(length), Repeat(length, 0xAB)});
        Bytes alternating(length);
        for (size_t i = 0; i < length; ++i) alternating[i] = static_cast<uint8_t>(i);
        rows.push_back({"literal of " + std::to_string(length), alternating});
        // A literal, then a run of this length, then a literal: run edges at every alignment.
        for (size_t before : {0, 1, 5, 8, 13}) {
            Bytes mixed;
            for (size_t i = 0; i < before; ++i) mixed.push_back(static_cast<uint8_t>(0x10 + i));
            mixed.insert(mixed.end(), length, 0xEE);
            mixed.push_back(0x01);
            mixed.push_back(0x02);
            rows.push_back({std::to_string(before) + " + run " + std::to_string(length), mixed});
        }
    }
    // Photograph-like: a slow gradient with noise, so that neighbours are equal about one time in 8.
    for (size_t length : {80, 81, 96, 97, 200, 1000, 14880}) {
        Bytes row(length);
        for (size_t i = 0; i < length; ++i) row[i] = static_cast<uint8_t>(i / 60 + random() % 8);
        rows.push_back({"photo of " + std::to_string(length), row});
    }
    for (int n = 0; n < 64; ++n) {
        Bytes row(1 + random() % 3000);
        const unsigned repeat = random() % 100;
        for (size_t i = 0; i < row.size(); ++i)
            row[i] =
                i > 0 && random() % 100 < repeat ? row[i - 1] : static_cast<uint8_t>(random() % (n % 4 == 0 ? 3 : 256));
        rows.push_back({"random " + std::to_string(n), row});
    }
    return rows;
}

TEST(RowScanTest, VectorAndPortableScansWriteTheSamePackBits)
{
    for (const auto& [what, row] : ScanCorpus()) {
        for (size_t capacity : {row.size(), Xl_PackBitsBound(row.size())}) {
            Bytes vector(capacity + 1, 0x5A), portable(capacity + 1, 0x5A);
            const size_t a = Xl_PackBitsEncodeWith(XlScan::Vector, vector.data(), capacity, row.data(), row.size());
            const size_t b = Xl_PackBitsEncodeWith(XlScan::Portable, portable.data(), capacity, row.data(), row.size());
            EXPECT_EQ(a, b) << what << ", capacity " << capacity;
            EXPECT_EQ(vector, portable) << what << ", capacity " << capacity;
        }
    }
}

TEST(RowScanTest, VectorAndPortableScansWriteTheSameDeltaRows)
{
    std::mt19937 random(7);
    for (const auto& [what, seed] : ScanCorpus()) {
        // Changes at the run limit (8) and offset limits (31, 286 = 31 + 255) from the last change.
        std::vector<Bytes> rows = {seed};
        for (size_t gap : {0, 1, 7, 8, 9, 30, 31, 32, 285, 286, 287, 541}) {
            Bytes row = seed;
            for (size_t i = gap; i < row.size(); i += gap + 1 + random() % 9)
                row[i] = static_cast<uint8_t>(row[i] ^ 0xFF);
            rows.push_back(row);
        }
        Bytes row = seed;
        for (auto& b : row) b = static_cast<uint8_t>(b + 1);
        rows.push_back(row);
        // Most bytes changed, one in about 8 kept: runs end every few bytes.
        row = seed;
        for (auto& b : row)
            if (random() % 8 != 0) b = static_cast<uint8_t>(b + 1 + random() % 7);
        rows.push_back(row);
        for (const Bytes& changed : rows) {
            const size_t capacity = Xl_DeltaRowBound(changed.size());
            Bytes vector(capacity, 0x5A), portable(capacity, 0x5A);
            const size_t a = Xl_DeltaRowEncodeWith(XlScan::Vector, changed.data(), seed.data(), vector.data(), capacity,
                                                   changed.size());
            const size_t b = Xl_DeltaRowEncodeWith(XlScan::Portable, changed.data(), seed.data(), portable.data(),
                                                   capacity, changed.size());
            EXPECT_EQ(a, b) << what;
            EXPECT_EQ(vector, portable) << what;
            // And what both write decodes to the row.
            if (a != kXlRowDoesNotFit) ExpectDeltaRoundTrip(seed, changed, what);
        }
    }
}

}  // namespace
}  // namespace pclxl_test
