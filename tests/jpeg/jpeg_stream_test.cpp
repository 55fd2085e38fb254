// The layout of the stream: marker segments in order with their lengths and fields, and the
// quantisation tables scaled by quality.
#include <gtest/gtest.h>

#include "jpeg_test_support.h"

namespace {

using namespace jpeg_test;

Rgb Grey128(uint32_t, uint32_t) { return {128, 128, 128}; }

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int value : values) bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

// Path: grey, one block of value 128 at quality 50: DC difference 0 and no AC, so the scan is
// the DC code 00, end of block 1010 and two fill bits: one byte 0x2B.
TEST(JpegStreamTest, FlatGreyBlockIsTheSmallestStream)
{
    const std::vector<uint8_t> stream = EncodeOrFail(MakeImage(8, 8, 8, false, Grey128), 50, 0);
    EXPECT_EQ(stream.size(), 327u);
    const ParsedStream parsed = ParseStream(stream);
    ASSERT_TRUE(parsed.wellFormed);
    EXPECT_EQ(parsed.scan, Bytes({0x2B}));

    std::vector<uint8_t> markers;
    for (const Segment& segment : parsed.segments) markers.push_back(segment.marker);
    EXPECT_EQ(markers, Bytes({0xD8, 0xE0, 0xC4, 0xDB, 0xC0, 0xDA, 0xD9}));
    EXPECT_EQ(parsed.segments[1].length, 16);
    EXPECT_EQ(parsed.segments[1].body, Bytes({'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
}

// The frame and scan headers and the table segments for grey and for each colour sampling.
TEST(JpegStreamTest, HeadersDescribeTheComponents)
{
    struct Case {
        const char* name;
        int bitsPerPixel, sampling;
        std::vector<uint8_t> frame;  // SOF0 body
        std::vector<uint8_t> scan;   // SOS body
        uint16_t dhtLength, dqtLength;
    };
    const Case cases[] = {
        {"grey", 8, 0, Bytes({8, 0, 13, 0, 21, 1, 1, 0x11, 0}), Bytes({1, 1, 0x00, 0, 63, 0}), 210, 67},
        {"2x2", 24, 0, Bytes({8, 0, 13, 0, 21, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}),
         Bytes({3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}), 418, 132},
        {"2x1", 24, 1, Bytes({8, 0, 13, 0, 21, 3, 1, 0x21, 0, 2, 0x11, 1, 3, 0x11, 1}),
         Bytes({3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}), 418, 132},
        {"1x1", 24, 2, Bytes({8, 0, 13, 0, 21, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1}),
         Bytes({3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}), 418, 132},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 21 x 13: the frame header carries height, then width.
        const ParsedStream parsed =
            ParseStream(EncodeOrFail(MakeImage(21, 13, c.bitsPerPixel, false, PhotoLikePixel), 80, c.sampling));
        ASSERT_TRUE(parsed.wellFormed);
        const Segment* frame = FindSegment(parsed, 0xC0);
        const Segment* scan = FindSegment(parsed, 0xDA);
        const Segment* huffman = FindSegment(parsed, 0xC4);
        const Segment* quant = FindSegment(parsed, 0xDB);
        ASSERT_TRUE(frame && scan && huffman && quant);
        EXPECT_EQ(frame->length, 2 + c.frame.size());
        EXPECT_EQ(frame->body, c.frame);
        EXPECT_EQ(scan->length, 2 + c.scan.size());
        EXPECT_EQ(scan->body, c.scan);
        EXPECT_EQ(huffman->length, c.dhtLength);
        EXPECT_EQ(quant->length, c.dqtLength);
    }
}

// The DQT values (zigzag order after the table byte) at the qualities with known results.
TEST(JpegStreamTest, QuantisationTablesScaleWithQuality)
{
    // Tables K.1 and K.2 in zigzag order: what quality 50 writes unchanged.
    const std::vector<uint8_t> luminance50 =
        Bytes({16, 11,  12, 14, 12, 10, 16,  14,  13,  14, 18, 17,  16,  19,  24,  40,  26, 24,  22,  22, 24, 49,
               35, 37,  29, 40, 58, 51, 61,  60,  57,  51, 56, 55,  64,  72,  92,  78,  64, 68,  87,  69, 55, 56,
               80, 109, 81, 87, 95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99});
    std::vector<uint8_t> chrominance50 = Bytes({17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99});
    chrominance50.resize(64, 99);

    auto tables = [](int quality) {
        const ParsedStream parsed = ParseStream(EncodeOrFail(MakeImage(8, 8, 24, false, Grey128), quality, 2));
        const Segment* quant = FindSegment(parsed, 0xDB);
        EXPECT_NE(quant, nullptr);
        return quant ? quant->body : std::vector<uint8_t>{};
    };
    const std::vector<uint8_t> at50 = tables(50);
    ASSERT_EQ(at50.size(), 130u);
    EXPECT_EQ(at50[0], 0x00);
    EXPECT_EQ(std::vector<uint8_t>(at50.begin() + 1, at50.begin() + 65), luminance50);
    EXPECT_EQ(at50[65], 0x01);
    EXPECT_EQ(std::vector<uint8_t>(at50.begin() + 66, at50.end()), chrominance50);

    const std::vector<uint8_t> at100 = tables(100), at1 = tables(1), at75 = tables(75);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(at100[1 + i], 1) << i;
        EXPECT_EQ(at100[66 + i], 1) << i;
        EXPECT_EQ(at1[1 + i], 255) << i;
        EXPECT_EQ(at1[66 + i], 255) << i;
        // Quality 75 halves the base values, rounding halves up: (b x 50 + 50) / 100.
        EXPECT_EQ(at75[1 + i], (luminance50[i] * 50 + 50) / 100) << i;
    }
    EXPECT_EQ(at75[1], 8);
}

}  // namespace
