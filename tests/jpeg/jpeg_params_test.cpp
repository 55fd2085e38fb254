// The parameter record of Jpeg_EncodeStart: refusals in their order, the two passes, and the
// bounds of the source and output buffers.
#include <gtest/gtest.h>

#include <cstring>

#include "jpeg_encoder.h"
#include "jpeg_test_support.h"

namespace {

using namespace jpeg_test;

Rgb Grey128(uint32_t, uint32_t) { return {128, 128, 128}; }

struct RefusalCase {
    const char* name;
    uint32_t width, height;
    int bitsPerPixel, quality, sampling, pass;
    jpeg::ResultCode expected;
};

// The first failing check decides: size, then quality and sampling, then bits per pixel, then pass.
TEST(JpegParamsTest, RefusalsInCheckOrderLeaveTheRecordUnchanged)
{
    const RefusalCase cases[] = {
        {"width 0", 0, 8, 24, 75, 0, 0, 0x2030},
        {"height 0", 8, 0, 24, 75, 0, 0, 0x2030},
        {"width 0 with every other field bad", 0, 8, 15, 0, 3, 2, 0x2030},
        {"width above 65,535", 65536, 8, 24, 75, 0, 0, 0x2030},
        {"height above 65,535", 8, 65536, 24, 75, 0, 0, 0x2030},
        {"quality 0", 8, 8, 24, 0, 0, 0, 0x2F00},
        {"quality 101", 8, 8, 24, 101, 0, 0, 0x2F00},
        {"sampling 3", 8, 8, 24, 75, 3, 0, 0x2F00},
        {"sampling 3 for 8 bits", 8, 8, 8, 75, 3, 0, 0x2F00},
        {"quality 0 before 15 bits", 8, 8, 15, 0, 0, 0, 0x2F00},
        {"15 bits", 8, 8, 15, 75, 0, 0, 0x21A0},
        {"0 bits", 8, 8, 0, 75, 0, 0, 0x21A0},
        {"15 bits before pass 2", 8, 8, 15, 75, 0, 2, 0x21A0},
        {"pass 2", 8, 8, 24, 75, 0, 2, 0x2F00},
        {"pass -1", 8, 8, 24, 75, 0, -1, 0x2F00},
    };
    std::vector<uint8_t> pixels(4096, 0x80);
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        JpegEncodeParams params{};
        params.sourcePixels = pixels.data();
        params.sourceBytes = static_cast<UINT>(pixels.size());
        params.outputSize = 1234;
        params.width = c.width;
        params.height = c.height;
        params.bitsPerPixel = static_cast<WORD>(c.bitsPerPixel);
        params.quality = static_cast<BYTE>(c.quality);
        params.sampling = static_cast<BYTE>(c.sampling);
        const JpegEncodeParams before = params;
        EXPECT_EQ(jpeg::EncodeImage(params, c.pass), c.expected);
        EXPECT_EQ(std::memcmp(&params, &before, sizeof params), 0) << "a refused call changed the record";
    }
}

// The extremes that are accepted: quality 1 and 100, the largest sampling code, a 1-pixel image.
TEST(JpegParamsTest, LimitsAreAccepted)
{
    const SourceImage image = MakeImage(1, 1, 24, false, Grey128);
    for (int quality : {1, 100}) {
        for (int sampling : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << " sampling " << sampling);
            EXPECT_FALSE(EncodeOrFail(image, quality, sampling).empty());
        }
    }
}

// Both passes read the whole source; the last byte they may need is the top row's last pixel,
// at (height - 1) x row size + width x bytes per pixel. One byte fewer fails; that many is enough.
TEST(JpegParamsTest, SourceMustHoldTheLastPixelOfTheTopRow)
{
    for (int bitsPerPixel : {8, 16, 24, 32}) {
        SCOPED_TRACE(testing::Message() << bitsPerPixel << " bits");
        // Width 5 pads every row but the 32-bit one, so the needed bytes may stop short of the end.
        const SourceImage image = MakeImage(5, 3, bitsPerPixel, false, PhotoLikePixel);
        const uint32_t rowSize = (5 * bitsPerPixel + 31) / 32 * 4;
        const uint32_t needed = 2 * rowSize + 5 * static_cast<uint32_t>(bitsPerPixel / 8);
        ASSERT_LE(needed, image.bytes.size());

        JpegEncodeParams params = image.Params(75, 0);
        params.sourceBytes = needed;
        const Encoded enough = EncodeTwoPass(params);
        EXPECT_EQ(enough.sizeResult, jpeg::kOk);
        EXPECT_EQ(enough.fillResult, jpeg::kOk);

        params.sourceBytes = needed - 1;
        for (int pass : {kJpegSizePass, kJpegFillPass}) {
            std::vector<uint8_t> output(4096);
            params.outputBuffer = output.data();
            params.outputSize = static_cast<UINT>(output.size());
            EXPECT_EQ(jpeg::EncodeImage(params, pass), 0x2085) << "pass " << pass;
            EXPECT_EQ(params.outputSize, 0u);
        }
    }
}

// A grey row that would start at or past the end of the source fails without the buffer value.
TEST(JpegParamsTest, GreyRowStartingPastTheSourceFails)
{
    const SourceImage image = MakeImage(8, 8, 8, false, Grey128);
    JpegEncodeParams params = image.Params(75, 0);
    params.sourceBytes = 7 * 8;  // the top row would start exactly at the end
    EXPECT_EQ(jpeg::EncodeImage(params, kJpegSizePass), 0x2080);
}

// Offsets are 64-bit: the largest image with a tiny source fails at its first read instead of
// wrapping round to an address inside (or outside) the buffer.
TEST(JpegParamsTest, LargestImageWithShortSourceFailsSafely)
{
    std::vector<uint8_t> pixels(1 << 16, 0x40);
    for (int bitsPerPixel : {8, 16, 24, 32}) {
        SCOPED_TRACE(testing::Message() << bitsPerPixel << " bits");
        JpegEncodeParams params{};
        params.sourcePixels = pixels.data();
        params.sourceBytes = static_cast<UINT>(pixels.size());
        params.width = 65535;
        params.height = 65535;
        params.bitsPerPixel = static_cast<WORD>(bitsPerPixel);
        params.quality = 75;
        const jpeg::ResultCode result = jpeg::EncodeImage(params, kJpegSizePass);
        EXPECT_EQ(result, bitsPerPixel == 8 ? 0x2080 : 0x2085);
        EXPECT_EQ(params.outputSize, 0u);
    }
}

// One pass's stream: a fill pass into a buffer of `capacity` bytes made right after a size pass
// of another image, so that nothing of a size pass of this image can stand in for the encoding.
std::vector<uint8_t> FillPassAlone(const SourceImage& image, int quality, int sampling, uint32_t capacity)
{
    const SourceImage other = MakeImage(16, 16, 8, false, Grey128);
    JpegEncodeParams sizing = other.Params(50, 0);
    EXPECT_EQ(jpeg::EncodeImage(sizing, kJpegSizePass), jpeg::kOk);
    std::vector<uint8_t> output(capacity);
    JpegEncodeParams params = image.Params(quality, sampling);
    params.outputBuffer = output.data();
    params.outputSize = capacity;
    EXPECT_EQ(jpeg::EncodeImage(params, kJpegFillPass), jpeg::kOk);
    output.resize(params.outputSize);
    return output;
}

// The two passes as a caller makes them (size, then fill) give the same stream as a fill pass
// made on its own, for each depth and sampling; and a fill pass after pixels, quality or
// sampling changed since the size pass gives the stream of what it is given now.
TEST(JpegParamsTest, TheTwoPassesGiveTheStreamOfTheImageTheFillPassIsGiven)
{
    const struct {
        int bitsPerPixel;
        bool blueFirst;
        int sampling;
    } cases[] = {{8, false, 0}, {16, true, 0}, {24, false, 0}, {24, true, 1}, {24, false, 2}, {32, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitsPerPixel << " bits, sampling " << c.sampling);
        SourceImage image = MakeImage(70, 37, c.bitsPerPixel, c.blueFirst, PhotoLikePixel);
        const std::vector<uint8_t> alone = FillPassAlone(image, 90, c.sampling, 1 << 20);
        ASSERT_FALSE(alone.empty());

        JpegEncodeParams params = image.Params(90, c.sampling);
        ASSERT_EQ(jpeg::EncodeImage(params, kJpegSizePass), jpeg::kOk);
        EXPECT_EQ(params.outputSize, alone.size());
        std::vector<uint8_t> output(params.outputSize);
        params.outputBuffer = output.data();
        ASSERT_EQ(jpeg::EncodeImage(params, kJpegFillPass), jpeg::kOk);
        EXPECT_EQ(output, alone);

        // Changed between the passes: one pixel byte in the middle, the quality, the sampling.
        for (int change = 0; change < 3; ++change) {
            SCOPED_TRACE(testing::Message() << "change " << change);
            SourceImage changed = image;
            JpegEncodeParams sized = changed.Params(90, c.sampling);
            ASSERT_EQ(jpeg::EncodeImage(sized, kJpegSizePass), jpeg::kOk);
            int quality = 90, sampling = c.sampling;
            if (change == 0) changed.bytes[changed.bytes.size() / 2] ^= 0x55;
            if (change == 1) quality = 60;
            if (change == 2) sampling = c.sampling == 0 ? 2 : 0;
            std::vector<uint8_t> filled(1 << 20);
            JpegEncodeParams fill = changed.Params(quality, sampling);
            fill.outputBuffer = filled.data();
            fill.outputSize = static_cast<UINT>(filled.size());
            ASSERT_EQ(jpeg::EncodeImage(fill, kJpegFillPass), jpeg::kOk);
            filled.resize(fill.outputSize);
            EXPECT_EQ(filled, FillPassAlone(changed, quality, sampling, 1 << 20));
        }
    }
}

// The fill pass never writes past its capacity. A buffer of exactly the size pass's count is
// filled; one byte less fails with output size 0 and the byte after the capacity untouched.
TEST(JpegParamsTest, FillPassKeepsWithinItsCapacity)
{
    for (int bitsPerPixel : {8, 24}) {
        SCOPED_TRACE(testing::Message() << bitsPerPixel << " bits");
        const SourceImage image = MakeImage(37, 21, bitsPerPixel, false, PhotoLikePixel);
        JpegEncodeParams params = image.Params(90, 0);
        ASSERT_EQ(jpeg::EncodeImage(params, kJpegSizePass), jpeg::kOk);
        const uint32_t needed = params.outputSize;

        std::vector<uint8_t> output(needed + 1, 0xEE);
        params.outputBuffer = output.data();
        params.outputSize = needed - 1;
        EXPECT_NE(jpeg::EncodeImage(params, kJpegFillPass), jpeg::kOk);
        EXPECT_EQ(params.outputSize, 0u);
        EXPECT_EQ(output[needed - 1], 0xEE);
        EXPECT_EQ(output[needed], 0xEE);

        params.outputSize = needed;
        EXPECT_EQ(jpeg::EncodeImage(params, kJpegFillPass), jpeg::kOk);
        EXPECT_EQ(params.outputSize, needed);
        EXPECT_EQ(output[needed], 0xEE);
    }
}

// Where the buffer runs out decides the failure value: the segment being written (with the
// buffer value), a coded block (scan value alone), the final padding byte (buffer and scan), or
// the start and end markers (buffer value alone). The grey 8 x 8 image of value 128 at quality
// 50 is 327 bytes: SOI 2, APP0 18, DHT 212, DQT 69, SOF0 13, SOS 10, one padding byte, EOI 2.
TEST(JpegParamsTest, FullBufferReportsTheStageThatRanOut)
{
    const SourceImage flat = MakeImage(8, 8, 8, false, Grey128);
    const struct {
        uint32_t capacity;
        jpeg::ResultCode expected;
    } cases[] = {{0, 0x2005},   {1, 0x2005},   {2, 0x2095},   {19, 0x2095},  {20, 0x2045},
                 {231, 0x2045}, {232, 0x2055}, {300, 0x2055}, {301, 0x2075}, {313, 0x2075},
                 {314, 0x2085}, {323, 0x2085}, {324, 0x2085}, {325, 0x2005}, {326, 0x2005}};
    for (const auto& c : cases) {
        std::vector<uint8_t> output(c.capacity + 1);
        JpegEncodeParams params = flat.Params(50, 0);
        params.outputBuffer = output.data();
        params.outputSize = c.capacity;
        EXPECT_EQ(jpeg::EncodeImage(params, kJpegFillPass), c.expected) << "capacity " << c.capacity;
    }

    // A coded block that does not fit: 0x2080, without the buffer value.
    const SourceImage busy = MakeImage(64, 64, 8, false, PhotoLikePixel);
    JpegEncodeParams params = busy.Params(95, 0);
    std::vector<uint8_t> output(400);
    params.outputBuffer = output.data();
    params.outputSize = 2 + 18 + 212 + 69 + 13 + 10 + 1;
    EXPECT_EQ(jpeg::EncodeImage(params, kJpegFillPass), 0x2080);
}

}  // namespace
