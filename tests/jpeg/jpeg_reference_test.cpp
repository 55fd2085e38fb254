// The encoder's streams checked with libjpeg-turbo's tools: every stream decodes with
// `djpeg -strict`, grey scans equal cjpeg's bit for bit, colour decodes close to the source.
#include <gtest/gtest.h>

#include "jpeg_test_support.h"

namespace {

using namespace jpeg_test;

std::string Hex(const std::vector<uint8_t>& bytes, size_t at)
{
    char text[64];
    std::snprintf(text, sizeof text, "byte %zu of %zu: 0x%02X", at, bytes.size(), at < bytes.size() ? bytes[at] : 0);
    return text;
}

size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return at;
}

// Path: grey (one component, 8 x 8 MCU), accurate integer DCT, Annex K.1 scaled by quality,
// typical Huffman tables; the same path as `cjpeg -baseline -dct int`, so the coded data must be
// identical. Sizes cover whole blocks, right and bottom edges to replicate, and a single pixel.
TEST(JpegReferenceTest, GreyScanEqualsCjpegAtTheSameQuality)
{
    struct Case {
        uint32_t width, height;
        int quality;
    };
    const Case cases[] = {{64, 48, 75},  {61, 37, 50}, {1, 1, 90},   {200, 131, 95},
                          {33, 17, 100}, {40, 24, 1},  {123, 77, 10}};
    ScratchFolder scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " quality " << c.quality);
        const SourceImage image = MakeImage(c.width, c.height, 8, false, PhotoLikePixel);
        const std::vector<uint8_t> ours = EncodeOrFail(image, c.quality, 0);
        const std::vector<uint8_t> theirs =
            EncodeWithCjpeg(TopDownPixels(image), c.width, c.height, 1, c.quality, "", scratch);
        ASSERT_FALSE(theirs.empty()) << "cjpeg failed";
        const ParsedStream oursParsed = ParseStream(ours), theirsParsed = ParseStream(theirs);
        ASSERT_TRUE(oursParsed.wellFormed);
        ASSERT_TRUE(theirsParsed.wellFormed);
        const size_t at = FirstDifference(oursParsed.scan, theirsParsed.scan);
        EXPECT_EQ(oursParsed.scan, theirsParsed.scan)
            << "scans differ at " << Hex(oursParsed.scan, at) << " (cjpeg " << Hex(theirsParsed.scan, at) << ")";
        // The quantisation values written are cjpeg's too.
        ASSERT_NE(FindSegment(oursParsed, 0xDB), nullptr);
        ASSERT_NE(FindSegment(theirsParsed, 0xDB), nullptr);
        EXPECT_EQ(FindSegment(oursParsed, 0xDB)->body, FindSegment(theirsParsed, 0xDB)->body);
    }
}

// The four typical Huffman tables as cjpeg writes them for a colour image; cjpeg may spread them
// over several DHT segments, so the table bytes are compared in order.
TEST(JpegReferenceTest, HuffmanTablesEqualCjpegs)
{
    ScratchFolder scratch;
    const SourceImage image = MakeImage(16, 16, 24, false, PhotoLikePixel);
    const std::vector<uint8_t> theirs = EncodeWithCjpeg(TopDownPixels(image), 16, 16, 3, 75, "-sample 2x2", scratch);
    ASSERT_FALSE(theirs.empty()) << "cjpeg failed";
    std::vector<uint8_t> theirTables, ourTables;
    for (const Segment& segment : ParseStream(theirs).segments)
        if (segment.marker == 0xC4) theirTables.insert(theirTables.end(), segment.body.begin(), segment.body.end());
    const ParsedStream ours = ParseStream(EncodeOrFail(image, 75, 0));
    ASSERT_NE(FindSegment(ours, 0xC4), nullptr);
    ourTables = FindSegment(ours, 0xC4)->body;
    EXPECT_EQ(ourTables.size(), 416u);
    EXPECT_EQ(ourTables, theirTables);
}

// Every input format, every sampling, sizes with partial MCUs: djpeg decodes without a warning
// (-strict makes warnings fatal) to the declared size.
TEST(JpegReferenceTest, EveryStreamDecodesStrictly)
{
    struct Format {
        int bitsPerPixel;
        bool blueFirst;
    };
    const Format formats[] = {{8, false}, {16, false}, {16, true}, {24, false}, {24, true}, {32, false}, {32, true}};
    const uint32_t sizes[][2] = {{1, 1}, {17, 9}, {48, 32}, {35, 70}};
    ScratchFolder scratch;
    for (const Format& format : formats) {
        for (int sampling = 0; sampling <= 2; ++sampling) {
            for (const auto& size : sizes) {
                SCOPED_TRACE(testing::Message() << format.bitsPerPixel << " bits, blue first " << format.blueFirst
                                                << ", sampling " << sampling << ", " << size[0] << " x " << size[1]);
                const SourceImage image =
                    MakeImage(size[0], size[1], format.bitsPerPixel, format.blueFirst, PhotoLikePixel);
                const Decoded decoded = DecodeWithDjpeg(EncodeOrFail(image, 85, sampling), scratch);
                EXPECT_EQ(decoded.exitCode, 0) << decoded.messages;
                EXPECT_EQ(decoded.messages, "");
                EXPECT_EQ(decoded.width, size[0]);
                EXPECT_EQ(decoded.height, size[1]);
                EXPECT_EQ(decoded.channels, format.bitsPerPixel == 8 ? 1 : 3);
            }
        }
    }
}

// Colour images decode close to their source. The bounds leave room for the chroma averaging
// of the coarser samplings and for the 5-bit channels of 16-bit pixels.
TEST(JpegReferenceTest, ColourDecodesWithinPsnrBound)
{
    struct Case {
        int bitsPerPixel;
        int sampling;
        int quality;
        double minimumPsnr;
    };
    const Case cases[] = {{24, 2, 95, 38.0}, {24, 1, 90, 34.0}, {24, 0, 90, 33.0},
                          {32, 0, 75, 30.0}, {16, 2, 90, 34.0}, {24, 0, 50, 28.0}};
    ScratchFolder scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitsPerPixel << " bits, sampling " << c.sampling << ", quality "
                                        << c.quality);
        const SourceImage image = MakeImage(96, 80, c.bitsPerPixel, true, PhotoLikePixel);
        const Decoded decoded = DecodeWithDjpeg(EncodeOrFail(image, c.quality, c.sampling), scratch);
        ASSERT_EQ(decoded.exitCode, 0) << decoded.messages;
        const std::vector<uint8_t> source = TopDownPixels(image);
        const double psnr = Psnr(decoded.pixels, source);
        EXPECT_GE(psnr, c.minimumPsnr);

        // Within a quarter dB of what cjpeg makes of the same pixels at the same quality and sampling.
        const char* samplingArgument[] = {"-sample 2x2", "-sample 2x1", "-sample 1x1"};
        const Decoded reference = DecodeWithDjpeg(
            EncodeWithCjpeg(source, image.width, image.height, 3, c.quality, samplingArgument[c.sampling], scratch),
            scratch);
        ASSERT_EQ(reference.exitCode, 0) << reference.messages;
        EXPECT_GE(psnr, Psnr(reference.pixels, source) - 0.25);
    }
}

// A flat colour decodes to itself within rounding: the colour equations and the chroma tables
// are in the right places (a swapped Cb and Cr would turn red into blue).
TEST(JpegReferenceTest, FlatColoursKeepTheirHue)
{
    const Rgb colours[] = {{255, 0, 0},   {0, 255, 0},     {0, 0, 255}, {255, 255, 0},
                           {40, 90, 200}, {255, 255, 255}, {0, 0, 0}};
    ScratchFolder scratch;
    for (const Rgb colour : colours) {
        SCOPED_TRACE(testing::Message() << int{colour.red} << "," << int{colour.green} << "," << int{colour.blue});
        const SourceImage image = MakeImage(16, 16, 24, false, [&](uint32_t, uint32_t) { return colour; });
        const Decoded decoded = DecodeWithDjpeg(EncodeOrFail(image, 100, 0), scratch);
        ASSERT_EQ(decoded.exitCode, 0) << decoded.messages;
        ASSERT_EQ(decoded.pixels.size(), 16u * 16u * 3u);
        EXPECT_NEAR(decoded.pixels[0], colour.red, 4);
        EXPECT_NEAR(decoded.pixels[1], colour.green, 4);
        EXPECT_NEAR(decoded.pixels[2], colour.blue, 4);
    }
}

}  // namespace
