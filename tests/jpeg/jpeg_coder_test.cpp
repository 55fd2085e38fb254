// The DCT and the block coder: the transform against the definition, and blocks coded with the
// luminance codes of T.81 Tables K.3 and K.5, written out here bit by bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "jpeg_fdct.h"
#include "jpeg_frame.h"
#include "jpeg_huffman.h"
#include "jpeg_sink.h"

namespace {

// Bits as text ("0101..."), padded with 1 bits to a byte and stuffed after every 0xFF.
std::vector<uint8_t> PackBits(std::string bits)
{
    while (bits.size() % 8 != 0) bits += '1';
    std::vector<uint8_t> bytes;
    for (size_t at = 0; at < bits.size(); at += 8) {
        const uint8_t byte = static_cast<uint8_t>(std::stoi(bits.substr(at, 8), nullptr, 2));
        bytes.push_back(byte);
        if (byte == 0xFF) bytes.push_back(0x00);
    }
    return bytes;
}

// Codes blocks (coefficients given in zigzag order) of a grey frame and flushes.
std::vector<uint8_t> CodeBlocks(const std::vector<std::vector<int16_t>>& zigzagBlocks)
{
    const jpeg::FrameLayout layout = jpeg::MakeFrameLayout(8, 8, true, jpeg::Sampling::Chroma2x2);
    jpeg::HuffmanEncoder encoder(layout);
    std::vector<uint8_t> buffer(4096);
    jpeg::ByteSink sink = jpeg::ByteSink::Memory(buffer.data(), static_cast<uint32_t>(buffer.size()));
    for (const std::vector<int16_t>& zigzag : zigzagBlocks) {
        int16_t natural[jpeg::kBlockSize] = {};
        for (size_t k = 0; k < zigzag.size(); ++k) natural[jpeg::kZigzag[k]] = zigzag[k];
        EXPECT_TRUE(encoder.EncodeBlock(0, natural, sink));
    }
    EXPECT_TRUE(encoder.Flush(sink));
    buffer.resize(sink.Position());
    return buffer;
}

std::vector<int16_t> ZigzagBlock(int dc, std::initializer_list<std::pair<int, int>> acAtPosition)
{
    std::vector<int16_t> block(64, 0);
    block[0] = static_cast<int16_t>(dc);
    for (const auto& [position, value] : acAtPosition)
        block[static_cast<size_t>(position)] = static_cast<int16_t>(value);
    return block;
}

// Luminance codes used below: DC category 0 "00", 2 "011", 5 "110"; AC 0x00 (end of block)
// "1010", 0x01 "00", 0x02 "01", 0xF0 (sixteen zeros) "11111111001".
TEST(JpegCoderTest, BlocksCodeAsTheTypicalTablesSay)
{
    std::string allOnes;
    for (int k = 1; k < 64; ++k) allOnes += "001";
    const struct {
        const char* name;
        std::vector<std::vector<int16_t>> blocks;
        std::string bits;
    } cases[] = {
        {"DC only: DC code and end of block",
         {ZigzagBlock(0, {})},
         "00"
         "1010"},
        {"negative DC difference -2: low bits of -3",
         {ZigzagBlock(-2, {})},
         "011"
         "01"
         "1010"},
        {"negative AC -1: category 1, bit 0",
         {ZigzagBlock(0, {{1, -1}})},
         "00"
         "00"
         "0"
         "1010"},
        {"AC -3 at position 2 after one zero",
         {ZigzagBlock(0, {{2, -3}})},
         "00"
         "11011"
         "00"
         "1010"},
        {"run of 16 zeros: one 0xF0 then run 0",
         {ZigzagBlock(0, {{17, 1}})},
         "00"
         "11111111001"
         "00"
         "1"
         "1010"},
        {"run of 32 zeros: two 0xF0",
         {ZigzagBlock(0, {{33, 1}})},
         "00"
         "11111111001"
         "11111111001"
         "00"
         "1"
         "1010"},
        {"position 63 non-zero: no end of block", {ZigzagBlock(0, {})}, ""},
        {"DC predicted from the previous block",
         {ZigzagBlock(5, {}), ZigzagBlock(5, {})},
         "100"
         "101"
         "1010"
         "00"
         "1010"},
        {"a byte of ones in the data is stuffed",
         {ZigzagBlock(31, {{17, 1}})},
         "110"
         "11111"
         "11111111001"
         "00"
         "1"
         "1010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bits.empty()) {
            std::vector<int16_t> block(64, 1);
            block[0] = 0;
            EXPECT_EQ(CodeBlocks({block}), PackBits("00" + allOnes));
            continue;
        }
        EXPECT_EQ(CodeBlocks(c.blocks), PackBits(c.bits));
    }
}

// A coded block goes to the sink whole or not at all, and the pending bits stay for the next.
TEST(JpegCoderTest, BlockThatDoesNotFitWritesNothing)
{
    const jpeg::FrameLayout layout = jpeg::MakeFrameLayout(8, 8, true, jpeg::Sampling::Chroma2x2);
    jpeg::HuffmanEncoder encoder(layout);
    uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    jpeg::ByteSink sink = jpeg::ByteSink::Memory(buffer, 1);
    int16_t block[64] = {};
    block[jpeg::kZigzag[17]] = 1;  // 2 + 11 + 3 + 4 bits: two whole bytes
    EXPECT_FALSE(encoder.EncodeBlock(0, block, sink));
    EXPECT_EQ(buffer[0], 0xEE);
}

// Long streams fill the caller's buffer up to its last byte and never write past the stream's
// end, whether the buffer has room to spare or exactly enough: blocks near the end go through
// the coder's scratch array, the rest straight into the buffer. Block B has a byte of ones to
// stuff, block A 63 AC values of 1; in turns, their DC differences are +31 and -31.
TEST(JpegCoderTest, StreamFillsABufferOfExactlyItsSize)
{
    std::string allOnes;
    for (int k = 1; k < 64; ++k) allOnes += "001";
    const std::string bitsOfB = "110"
                                "11111"
                                "11111111001"
                                "00"
                                "1"
                                "1010";
    const std::string bitsOfA = "110"
                                "00000" +
                                allOnes;
    std::vector<int16_t> blockA(64, 1);
    blockA[0] = 0;
    const std::vector<int16_t> blockB = ZigzagBlock(31, {{17, 1}});
    std::vector<std::vector<int16_t>> blocks;
    std::string bits;
    for (int i = 0; i < 40; ++i) {
        blocks.push_back(blockB);
        blocks.push_back(blockA);
        bits += bitsOfB + bitsOfA;
    }
    const std::vector<uint8_t> expected = PackBits(bits);
    const jpeg::FrameLayout layout = jpeg::MakeFrameLayout(8, 8, true, jpeg::Sampling::Chroma2x2);
    const size_t exact = expected.size();
    for (const size_t capacity : {exact + 600, exact + 1, exact, exact - 1}) {
        SCOPED_TRACE(testing::Message() << "capacity " << capacity << " for " << exact << " bytes");
        std::vector<uint8_t> buffer(exact + 700, 0xEE);
        jpeg::ByteSink sink = jpeg::ByteSink::Memory(buffer.data(), static_cast<uint32_t>(capacity));
        jpeg::HuffmanEncoder encoder(layout);
        bool written = true;
        for (const std::vector<int16_t>& zigzag : blocks) {
            int16_t natural[jpeg::kBlockSize] = {};
            for (size_t k = 0; k < zigzag.size(); ++k) natural[jpeg::kZigzag[k]] = zigzag[k];
            written = written && encoder.EncodeBlock(0, natural, sink);
        }
        written = written && encoder.Flush(sink);
        if (capacity < exact) {
            EXPECT_FALSE(written);
            EXPECT_LE(sink.Position(), capacity);
            continue;
        }
        ASSERT_TRUE(written);
        ASSERT_EQ(sink.Position(), exact);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(exact)), expected);
        EXPECT_EQ(std::count(buffer.begin() + static_cast<ptrdiff_t>(exact), buffer.end(), 0xEE),
                  static_cast<ptrdiff_t>(buffer.size() - exact))
            << "bytes past the stream's end were written";
    }
}

double ReferenceDct(const uint8_t* samples, int u, int v)
{
    const double pi = std::acos(-1.0);
    double sum = 0.0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            sum += (samples[y * 8 + x] - 128.0) * std::cos((2 * x + 1) * u * pi / 16) *
                   std::cos((2 * y + 1) * v * pi / 16);
    const double cu = u == 0 ? 1.0 / std::sqrt(2.0) : 1.0, cv = v == 0 ? 1.0 / std::sqrt(2.0) : 1.0;
    return 0.25 * cu * cv * sum;
}

// The integer DCT gives 8 times the coefficients of the DCT's definition (T.81 A.3.3), within
// its fixed-point error.
TEST(JpegCoderTest, DctMatchesTheDefinitionTimesEight)
{
    uint8_t samples[64];
    uint32_t seed = 12345;
    for (int trial = 0; trial < 50; ++trial) {
        for (uint8_t& sample : samples) {
            seed = seed * 1664525u + 1013904223u;
            sample = static_cast<uint8_t>(seed >> 24);
        }
        int32_t output[64];
        jpeg::ForwardDct(samples, output);
        for (int v = 0; v < 8; ++v)
            for (int u = 0; u < 8; ++u)
                ASSERT_NEAR(output[v * 8 + u], 8.0 * ReferenceDct(samples, u, v), 8.0) << "u " << u << " v " << v;
    }
    uint8_t flat[64];
    std::fill(std::begin(flat), std::end(flat), 200);
    int32_t output[64];
    jpeg::ForwardDct(flat, output);
    EXPECT_EQ(output[0], 8 * 8 * (200 - 128));
    for (int i = 1; i < 64; ++i) EXPECT_EQ(output[i], 0) << i;
}

// Quantisation rounds to the nearest step with halves away from zero, for both signs.
TEST(JpegCoderTest, QuantisationRoundsHalvesAwayFromZero)
{
    const jpeg::DctQuantizer quantizer(50);  // DC divisor 16 x 8 = 128
    uint8_t samples[64];
    const struct {
        int sample;
        int expected;
    } cases[] = {{129, 1}, {128, 0}, {127, -1}, {132, 2}, {124, -2}, {255, 64}, {0, -64}};
    for (const auto& c : cases) {
        std::fill(std::begin(samples), std::end(samples), static_cast<uint8_t>(c.sample));
        int16_t coefficients[64];
        quantizer.TransformBlock(samples, 0, coefficients);
        // DCT DC = 64 x (s - 128); 64 / 128 = 0.5 rounds away from zero.
        EXPECT_EQ(coefficients[0], c.expected) << "sample " << c.sample;
    }
}

}  // namespace
