// Pixel input: the formats and channel orders, the colour equations, edge replication and the
// chroma downsampling into the MCU buffer.
#include <gtest/gtest.h>

#include "jpeg_color.h"
#include "jpeg_test_support.h"

namespace {

using namespace jpeg_test;

// Reads MCU (0, 0) of `image` at `sampling`.
jpeg::McuBuffer ReadFirstMcu(const SourceImage& image, int sampling)
{
    static const jpeg::PixelFormat formats[2][4] = {
        {jpeg::PixelFormat::Grey8, jpeg::PixelFormat::Rgb555, jpeg::PixelFormat::Rgb24, jpeg::PixelFormat::Rgbx32},
        {jpeg::PixelFormat::Grey8, jpeg::PixelFormat::Bgr555, jpeg::PixelFormat::Bgr24, jpeg::PixelFormat::Bgrx32}};
    const jpeg::FrameLayout layout = jpeg::MakeFrameLayout(image.width, image.height, image.bitsPerPixel == 8,
                                                           static_cast<jpeg::Sampling>(sampling));
    const jpeg::McuReader reader(image.bytes.data(), static_cast<uint32_t>(image.bytes.size()),
                                 formats[image.blueFirst ? 1 : 0][image.bitsPerPixel / 8 - 1], layout);
    jpeg::McuBuffer mcu{};
    jpeg::ResultCode failure = 0;
    EXPECT_TRUE(reader.Read(0, 0, mcu, failure));
    return mcu;
}

// Known conversions, each read through a 1 x 1 image at 2x2 sampling: the MCU is 256 copies of
// the pixel, so every sample of the four Y blocks and of the Cb and Cr blocks holds its value.
TEST(JpegPixelsTest, SinglePixelFillsTheWholeMcuWithItsConversion)
{
    const struct {
        Rgb rgb;
        int bitsPerPixel;
        jpeg::YCbCr expected;
    } cases[] = {
        {{255, 255, 255}, 24, {255, 128, 128}}, {{0, 0, 0}, 24, {0, 128, 128}},
        {{0, 0, 255}, 24, {29, 255, 107}},  // Cb limited from 256
        {{255, 0, 0}, 24, {77, 85, 255}},       {{0, 0, 255}, 32, {29, 255, 107}},
        {{255, 255, 255}, 16, {248, 128, 128}},  // 5-bit channels widen to 248
        {{255, 0, 0}, 16, {75, 86, 252}},
    };
    for (const auto& c : cases) {
        for (bool blueFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.bitsPerPixel << " bits, blue first " << blueFirst << ", RGB "
                                            << int{c.rgb.red} << "," << int{c.rgb.green} << "," << int{c.rgb.blue});
            const SourceImage image =
                MakeImage(1, 1, c.bitsPerPixel, blueFirst, [&](uint32_t, uint32_t) { return c.rgb; });
            const jpeg::McuBuffer mcu = ReadFirstMcu(image, 0);
            for (int i = 0; i < 64; ++i) {
                for (int block = 0; block < 4; ++block)
                    ASSERT_EQ(mcu.blocks[block][i], c.expected.y) << "Y block " << block;
                ASSERT_EQ(mcu.blocks[4][i], c.expected.cb) << "Cb sample " << i;
                ASSERT_EQ(mcu.blocks[5][i], c.expected.cr) << "Cr sample " << i;
            }
        }
    }
}

// The encoder's conversion against the equations for a grid of colours that includes every
// extreme (0 to 4, 251 to 255) and the clamped corners, read at 1x1 sampling so each sample is one pixel.
TEST(JpegPixelsTest, ConversionFollowsTheEquationsOverAColourGrid)
{
    std::vector<int> levels = {0, 1, 2, 3, 4, 127, 128, 129, 251, 252, 253, 254, 255};
    for (int level = 17; level < 255; level += 17) levels.push_back(level);
    const uint32_t count = static_cast<uint32_t>(levels.size());
    auto colour = [&](uint32_t x, uint32_t y) {
        return Rgb{static_cast<uint8_t>(levels[x % count]), static_cast<uint8_t>(levels[x / count]),
                   static_cast<uint8_t>(levels[y])};
    };
    const SourceImage image = MakeImage(count * count, count, 24, true, colour);
    const jpeg::FrameLayout layout = jpeg::MakeFrameLayout(image.width, image.height, false, jpeg::Sampling::Chroma1x1);
    const jpeg::McuReader reader(image.bytes.data(), static_cast<uint32_t>(image.bytes.size()),
                                 jpeg::PixelFormat::Bgr24, layout);
    for (uint32_t mcuRow = 0; mcuRow < layout.mcuRows; ++mcuRow) {
        for (uint32_t mcuColumn = 0; mcuColumn < layout.mcusPerRow; ++mcuColumn) {
            jpeg::McuBuffer mcu{};
            jpeg::ResultCode failure = 0;
            ASSERT_TRUE(reader.Read(mcuRow, mcuColumn, mcu, failure));
            for (uint32_t i = 0; i < 64; ++i) {
                const uint32_t x = std::min(mcuColumn * 8 + i % 8, image.width - 1),
                               y = std::min(mcuRow * 8 + i / 8, image.height - 1);
                const Rgb rgb = colour(x, y);
                const jpeg::YCbCr expected = jpeg::ConvertRgb(rgb.red, rgb.green, rgb.blue);
                ASSERT_EQ(mcu.blocks[0][i], expected.y)
                    << int{rgb.red} << "," << int{rgb.green} << "," << int{rgb.blue};
                ASSERT_EQ(mcu.blocks[1][i], expected.cb)
                    << int{rgb.red} << "," << int{rgb.green} << "," << int{rgb.blue};
                ASSERT_EQ(mcu.blocks[2][i], expected.cr)
                    << int{rgb.red} << "," << int{rgb.green} << "," << int{rgb.blue};
            }
        }
    }
}

// A 20 x 20 image at 2x2 sampling: MCU (0, 0) is whole, so its blocks are the image's samples;
// the downsampled chroma is the truncated mean of each 2 x 2 group. Checked against the
// equations directly for every sample.
TEST(JpegPixelsTest, DownsamplingAveragesEachGroup)
{
    const SourceImage image = MakeImage(20, 20, 24, false, PhotoLikePixel);
    for (int sampling = 0; sampling <= 2; ++sampling) {
        SCOPED_TRACE(testing::Message() << "sampling " << sampling);
        const int across = sampling == 2 ? 1 : 2, down = sampling == 0 ? 2 : 1;
        const jpeg::McuBuffer mcu = ReadFirstMcu(image, sampling);
        auto converted = [](uint32_t x, uint32_t y) {
            const Rgb rgb = PhotoLikePixel(x, y);
            return jpeg::ConvertRgb(rgb.red, rgb.green, rgb.blue);
        };
        for (int row = 0; row < 8 * down; ++row)
            for (int column = 0; column < 8 * across; ++column)
                ASSERT_EQ(mcu.blocks[(row / 8) * across + column / 8][(row % 8) * 8 + column % 8],
                          converted(column, row).y)
                    << "Y at " << column << "," << row;
        const int chromaBlock = across * down;
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                int cb = 0, cr = 0;
                for (int dy = 0; dy < down; ++dy) {
                    for (int dx = 0; dx < across; ++dx) {
                        const jpeg::YCbCr value = converted(column * across + dx, row * down + dy);
                        cb += value.cb;
                        cr += value.cr;
                    }
                }
                ASSERT_EQ(mcu.blocks[chromaBlock][row * 8 + column], cb / (across * down)) << column << "," << row;
                ASSERT_EQ(mcu.blocks[chromaBlock + 1][row * 8 + column], cr / (across * down)) << column << "," << row;
            }
        }
    }
}

// An image whose size is not a multiple of the MCU codes like the image padded by repeating its
// last column and last row: the two scans are identical.
TEST(JpegPixelsTest, EdgesRepeatTheLastColumnAndRow)
{
    const struct {
        int bitsPerPixel, sampling;
        uint32_t width, height, paddedWidth, paddedHeight;
    } cases[] = {{8, 0, 13, 5, 16, 8}, {24, 0, 13, 21, 16, 32}, {24, 1, 30, 3, 32, 8}, {32, 2, 1, 9, 8, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitsPerPixel << " bits, sampling " << c.sampling << ", " << c.width
                                        << " x " << c.height);
        const SourceImage image = MakeImage(c.width, c.height, c.bitsPerPixel, false, PhotoLikePixel);
        const SourceImage padded =
            MakeImage(c.paddedWidth, c.paddedHeight, c.bitsPerPixel, false, [&](uint32_t x, uint32_t y) {
                return PhotoLikePixel(std::min(x, c.width - 1), std::min(y, c.height - 1));
            });
        EXPECT_EQ(ParseStream(EncodeOrFail(image, 80, c.sampling)).scan,
                  ParseStream(EncodeOrFail(padded, 80, c.sampling)).scan);
    }
}

// The same colours red first and blue first, and as 24 or 32 bits, give the same stream.
TEST(JpegPixelsTest, ChannelOrderAndPixelWidthDoNotChangeTheStream)
{
    for (int sampling = 0; sampling <= 2; ++sampling) {
        SCOPED_TRACE(testing::Message() << "sampling " << sampling);
        const std::vector<uint8_t> reference = EncodeOrFail(MakeImage(27, 19, 24, false, PhotoLikePixel), 85, sampling);
        EXPECT_EQ(EncodeOrFail(MakeImage(27, 19, 24, true, PhotoLikePixel), 85, sampling), reference);
        EXPECT_EQ(EncodeOrFail(MakeImage(27, 19, 32, false, PhotoLikePixel), 85, sampling), reference);
        EXPECT_EQ(EncodeOrFail(MakeImage(27, 19, 32, true, PhotoLikePixel), 85, sampling), reference);
        EXPECT_EQ(EncodeOrFail(MakeImage(27, 19, 16, true, PhotoLikePixel), 85, sampling),
                  EncodeOrFail(MakeImage(27, 19, 16, false, PhotoLikePixel), 85, sampling));
    }
}

// A grey image has one 8 x 8 MCU whatever the sampling code says.
TEST(JpegPixelsTest, GreyIgnoresTheSamplingCode)
{
    const SourceImage image = MakeImage(19, 11, 8, false, PhotoLikePixel);
    const std::vector<uint8_t> reference = EncodeOrFail(image, 70, 0);
    EXPECT_EQ(EncodeOrFail(image, 70, 1), reference);
    EXPECT_EQ(EncodeOrFail(image, 70, 2), reference);
}

// A 1 x 1 image at 2x2 sampling codes one 16 x 16 MCU of copies of its pixel: the scan equals
// that of a 16 x 16 image of that colour.
TEST(JpegPixelsTest, SinglePixelCodesAsAFullMcu)
{
    auto colour = [](uint32_t, uint32_t) { return Rgb{200, 30, 90}; };
    EXPECT_EQ(ParseStream(EncodeOrFail(MakeImage(1, 1, 24, false, colour), 75, 0)).scan,
              ParseStream(EncodeOrFail(MakeImage(16, 16, 24, false, colour), 75, 0)).scan);
}

}  // namespace
