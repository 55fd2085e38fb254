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

namespace pclxl_test {
namespace {

// The encodings written out from the formats' rules one byte at a time, the yardstick the
// encoders' word and vector scans are held to.
Bytes ReferencePackBits(const Bytes& row)
{
    Bytes out;
    const size_t n = row.size();
    size_t i = 0;
    while (n > 0 && i < n - 1) {
        size_t length = 1;
        if (row[i + 1] == row[i]) {
            // A repeat: the bytes equal to byte i, up to 128 in all; the count byte is 1 - length.
            while (i + length < n && length < 128 && row[i + length] == row[i]) ++length;
            out.push_back(static_cast<uint8_t>(1 - static_cast<int>(length)));
            out.push_back(row[i]);
        } else {
            // A literal: each next byte that differs from the one before it, up to 128 in all.
            while (i + length < n && length < 128 && row[i + length] != row[i + length - 1]) ++length;
            out.push_back(static_cast<uint8_t>(length - 1));
            out.insert(out.end(), row.begin() + static_cast<ptrdiff_t>(i),
                       row.begin() + static_cast<ptrdiff_t>(i + length));
        }
        i += length;
    }
    if (n > 0 && i == n - 1) {
        out.push_back(0);
        out.push_back(row[i]);
    }
    return out;
}

// One command: (count - 1) in bits 7-5, the offset in bits 4-0 up to 30; from 31 on the field
// holds 31 and the rest follows as bytes added up, 255 announcing another byte.
void ReferenceCommand(Bytes& out, size_t count, size_t offset)
{
    out.push_back(static_cast<uint8_t>(((count - 1) << 5) | std::min<size_t>(offset, 31)));
    if (offset < 31) return;
    size_t rest = offset - 31;
    while (rest >= 255) {
        out.push_back(255);
        rest -= 255;
    }
    out.push_back(static_cast<uint8_t>(rest));
}

// Differing bytes gather into runs of at most 8, each sent with its offset from the end of the
// one before; the first row of an image is sent against no seed, every byte replaced.
Bytes ReferenceDeltaRow(const Bytes& row, const Bytes* seed)
{
    Bytes out;
    size_t previousEnd = 0;
    for (size_t i = 0; i < row.size();) {
        if (seed != nullptr && row[i] == (*seed)[i]) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < row.size() && i - start < 8 && (seed == nullptr || row[i] != (*seed)[i])) ++i;
        ReferenceCommand(out, i - start, start - previousEnd);
        out.insert(out.end(), row.begin() + static_cast<ptrdiff_t>(start), row.begin() + static_cast<ptrdiff_t>(i));
        previousEnd = i;
    }
    return out;
}

// Row shapes at the formats' limits and the scans' strides: all equal, all different, runs at
// either end, lengths around the 8-, 16- and 64-byte strides and the 80 bytes the 64-byte tiles
// need (64 and 16 after), runs over 128 and 255, pairs, and
// noisy gradients like a photograph's rows.
std::vector<std::pair<std::string, Bytes>> ReferenceRows()
{
    std::vector<std::pair<std::string, Bytes>> rows;
    std::mt19937 random(77);
    const size_t lengths[] = {1,   2,   3,   4,   7,   8,   9,   15,  16,  17,  31,  32,  33,
                              63,  64,  65,  79,  80,  81,  95,  96,  97,  98,  127, 128, 129,
                              130, 143, 144, 145, 161, 192, 193, 255, 256, 257, 300, 511, 1000};
    for (size_t length : lengths) {
        const std::string at = " of " + std::to_string(length);
        rows.push_back({"all equal" + at, Bytes(length, 0x11)});
        Bytes different(length);
        for (size_t i = 0; i < length; ++i) different[i] = static_cast<uint8_t>(i * 7 + 1);
        rows.push_back({"all different" + at, different});
        Bytes runAtStart = different, runAtEnd = different, runsAtBoth = different;
        for (size_t i = 0; i < length; ++i) {
            if (i < length / 2) runAtStart[i] = 0;
            if (i >= length / 2) runAtEnd[i] = 0xFF;
            if (i < 3 || i + 3 >= length) runsAtBoth[i] = 0x80;
        }
        rows.push_back({"run at the start" + at, runAtStart});
        rows.push_back({"run at the end" + at, runAtEnd});
        rows.push_back({"runs at both ends" + at, runsAtBoth});
        Bytes pairs(length), pairsAfterOne(length), photo(length);
        for (size_t i = 0; i < length; ++i) {
            pairs[i] = static_cast<uint8_t>(i / 2);
            pairsAfterOne[i] = static_cast<uint8_t>((i + 1) / 2);
            photo[i] = static_cast<uint8_t>(i / 40 + random() % 8);
        }
        rows.push_back({"pairs" + at, pairs});
        rows.push_back({"pairs after one byte" + at, pairsAfterOne});
        rows.push_back({"photo" + at, photo});
    }
    // Runs over the 128-byte repeat limit, between literals, at every alignment to the strides.
    for (size_t run : {127, 128, 129, 255, 256, 257, 383, 385}) {
        for (size_t before : {0, 1, 7, 8, 15, 16, 63, 64}) {
            Bytes row;
            for (size_t i = 0; i < before; ++i) row.push_back(static_cast<uint8_t>(0x20 + i));
            row.insert(row.end(), run, 0xEE);
            for (size_t i = 0; i < 70; ++i) row.push_back(static_cast<uint8_t>(i * 3));
            rows.push_back({std::to_string(before) + " + run of " + std::to_string(run), row});
        }
    }
    // Literals over the 128-byte limit with a repeated pair at each distance.
    for (size_t pairAt : {1, 62, 63, 64, 65, 95, 96, 127, 128, 129, 200}) {
        Bytes row(300);
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 5 + 3);
        row[pairAt] = row[pairAt - 1];
        rows.push_back({"literal with a pair at " + std::to_string(pairAt), row});
    }
    // Literals around the 64-byte tiles and the 128-byte limit next to repeats around the 8-byte
    // word (a repeat of 9 or more is taken whole) and the tile, then a photograph's noise: tiles
    // of one, two and many chunks, and chunks ending at a tile's last byte.
    for (size_t literal : {62, 63, 64, 65, 127, 128, 129}) {
        for (size_t repeat : {2, 8, 9, 10, 63, 64, 65}) {
            Bytes row;
            for (size_t i = 0; i < literal; ++i) row.push_back(static_cast<uint8_t>(i * 7 + 1));
            row.insert(row.end(), repeat, 0xEE);
            for (size_t i = 0; i < literal; ++i) row.push_back(static_cast<uint8_t>(i * 11 + 2));
            for (size_t i = 0; i < 100; ++i) row.push_back(static_cast<uint8_t>(i / 40 + random() % 8));
            rows.push_back({"literal of " + std::to_string(literal) + ", repeat of " + std::to_string(repeat), row});
        }
    }
    // A photograph's 24-bit row at 600 dpi, and random rows of all densities of repeats.
    Bytes wide(14880);
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint8_t>((i / 3) / 20 + random() % 8);
    rows.push_back({"photo row", wide});
    // Rows of 1,024 bytes and more are looked at in 8 places of 64 bytes before the scan is picked:
    // rows around that length of long repeats with strokes (text) or with a photograph's stretch
    // between the places looked at, and a photograph with a white margin.
    for (size_t length : {1023, 1024, 1025, 4096, 14880}) {
        Bytes text(length, 0xFF), mixed(length, 0xFF), margin(length);
        for (size_t i = 0; i < length; ++i) {
            if (i % 97 < 9) text[i] = static_cast<uint8_t>(i % 97 < 4 ? 0 : 0x40);
            if (i > length / 3 && i < length / 3 + 100) mixed[i] = static_cast<uint8_t>(random() % 8);
            margin[i] = i < length / 4 ? 0xFF : static_cast<uint8_t>(i / 60 + random() % 8);
        }
        const std::string at = " of " + std::to_string(length);
        rows.push_back({"text" + at, text});
        rows.push_back({"repeats with a photograph's stretch" + at, mixed});
        rows.push_back({"photograph with a margin" + at, margin});
    }
    // Long rows of repeats only, of lengths around the 128-byte limit (a repeat of 128 is tested
    // whole), the last ending at the row's end.
    for (size_t length : {1024, 1151, 4096}) {
        const size_t repeats[] = {127, 128, 129, 255, 256, 257, 300, 1};
        Bytes row;
        for (size_t k = 0; row.size() < length; ++k)
            row.insert(row.end(), std::min(repeats[k % 8], length - row.size()), static_cast<uint8_t>(k * 37));
        rows.push_back({"repeats of 127 to 300 of " + std::to_string(length), row});
    }
    for (int n = 0; n < 200; ++n) {
        Bytes row(1 + random() % 2000);
        const unsigned repeat = random() % 100;
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = i > 0 && random() % 100 < repeat ? row[i - 1] : static_cast<uint8_t>(random() % (n % 3 ? 256 : 2));
        rows.push_back({"random " + std::to_string(n), row});
    }
    return rows;
}

TEST(RowReferenceTest, PackBitsWritesTheReferenceBytes)
{
    for (const auto& [what, row] : ReferenceRows()) {
        const Bytes expected = ReferencePackBits(row);
        for (XlScan scan : {XlScan::Portable, XlScan::Vector}) {
            // Room for the bound, and the renderer's room for the raw row only.
            for (size_t capacity : {Xl_PackBitsBound(row.size()), row.size()}) {
                Bytes out(capacity + 40, 0x5A);
                const size_t size = Xl_PackBitsEncodeWith(scan, out.data(), capacity, row.data(), row.size());
                const std::string context = what + (scan == XlScan::Vector ? ", vector" : ", portable") +
                                            ", capacity " + std::to_string(capacity);
                if (expected.size() > capacity) {
                    EXPECT_EQ(size, kXlRowDoesNotFit) << context;
                } else {
                    ASSERT_EQ(size, expected.size()) << context;
                    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<ptrdiff_t>(size)), expected) << context;
                }
                // Nothing written past the capacity.
                EXPECT_EQ(Bytes(out.begin() + static_cast<ptrdiff_t>(capacity), out.end()), Bytes(40, 0x5A)) << context;
            }
        }
    }
}

TEST(RowReferenceTest, DeltaRowWritesTheReferenceBytes)
{
    std::mt19937 random(78);
    for (const auto& [what, seed] : ReferenceRows()) {
        // The first row; the seed unchanged; every byte changed; changes at either end; changes
        // at the run limit and the offset limits (31, 286, 541) apart; most bytes changed.
        std::vector<std::pair<std::string, Bytes>> rows = {{"unchanged", seed}};
        Bytes all = seed, ends = seed, most = seed;
        for (auto& b : all) b = static_cast<uint8_t>(b + 1);
        for (size_t i = 0; i < ends.size(); ++i)
            if (i < 9 || i + 9 >= ends.size()) ends[i] ^= 0x40;
        for (auto& b : most)
            if (random() % 8 != 0) b = static_cast<uint8_t>(b + 1 + random() % 7);
        rows.push_back({"every byte", all});
        rows.push_back({"both ends", ends});
        rows.push_back({"most bytes", most});
        // Rows of 80 bytes and more go 64 at a time: a stretch changed from either side of a
        // 64-byte boundary, then after a gap around the offset limit most bytes changed, so that
        // runs cross boundaries and offsets that need extension bytes come in between short ones.
        if (seed.size() >= 80) {
            for (size_t start : {0, 56, 63, 64, 65, 120}) {
                for (size_t span : {1, 8, 9, 72}) {
                    for (size_t gap : {30, 31, 32}) {
                        Bytes row = seed;
                        for (size_t i = start; i < start + span && i < row.size(); ++i) row[i] ^= 0x33;
                        for (size_t i = start + span + gap; i < row.size(); ++i)
                            if (random() % 8 != 0) row[i] = static_cast<uint8_t>(row[i] + 1 + random() % 7);
                        rows.push_back({std::to_string(span) + " changed from " + std::to_string(start) + ", " +
                                            std::to_string(gap) + " kept, most changed",
                                        row});
                    }
                }
            }
        }
        for (size_t gap : {1, 7, 8, 9, 16, 30, 31, 32, 285, 286, 287, 540, 541, 542}) {
            for (size_t run : {1, 8, 9, 17}) {
                Bytes row = seed;
                for (size_t i = gap; i < row.size(); i += gap + run)
                    for (size_t k = i; k < i + run && k < row.size(); ++k) row[k] ^= 0xFF;
                rows.push_back({"runs of " + std::to_string(run) + " " + std::to_string(gap) + " apart", row});
            }
        }
        for (const auto& [change, row] : rows) {
            const Bytes expected = ReferenceDeltaRow(row, &seed);
            const size_t capacity = Xl_DeltaRowBound(row.size());
            for (XlScan scan : {XlScan::Portable, XlScan::Vector}) {
                for (size_t room : {capacity, expected.size(), expected.size() - (expected.empty() ? 0 : 1)}) {
                    Bytes out(capacity + 40, 0x5A);
                    const size_t size =
                        Xl_DeltaRowEncodeWith(scan, row.data(), seed.data(), out.data(), room, row.size());
                    const std::string context = what + ", " + change + (scan == XlScan::Vector ? ", vector" : "") +
                                                ", room " + std::to_string(room);
                    if (expected.size() > room) {
                        EXPECT_EQ(size, kXlRowDoesNotFit) << context;
                    } else {
                        ASSERT_EQ(size, expected.size()) << context;
                        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<ptrdiff_t>(size)), expected) << context;
                    }
                    EXPECT_EQ(Bytes(out.begin() + static_cast<ptrdiff_t>(room), out.end()),
                              Bytes(capacity + 40 - room, 0x5A))
                        << context;
                }
            }
        }
        for (size_t room : {Xl_DeltaRowBound(seed.size()), ReferenceDeltaRow(seed, nullptr).size()}) {
            Bytes out(Xl_DeltaRowBound(seed.size()), 0);
            const size_t size = Xl_DeltaRowEncodeFirst(seed.data(), out.data(), room, seed.size());
            out.resize(size == kXlRowDoesNotFit ? 0 : size);
            EXPECT_EQ(out, ReferenceDeltaRow(seed, nullptr)) << what << ", first row, room " << room;
        }
    }
}

}  // namespace
}  // namespace pclxl_test
