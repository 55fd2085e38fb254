// The vector code paths (SSE2, AVX2) against the portable one, their reference: the same
// coefficients for blocks at the extremes of the DCT's range and the same stream for every
// pixel format, channel order, sampling and a span of qualities.
#include <gtest/gtest.h>

#include <random>

#include "jpeg_code_path.h"
#include "jpeg_fdct.h"
#include "jpeg_test_support.h"
#include "jpeg_vector.h"

namespace {

using namespace jpeg_test;

// Restores the best path when a test ends, whatever it chose.
struct CodePathGuard {
    ~CodePathGuard() { jpeg::SetCodePath(jpeg::BestCodePath()); }
};

std::vector<jpeg::CodePath> VectorPaths()
{
    std::vector<jpeg::CodePath> paths;
    for (jpeg::CodePath path : {jpeg::CodePath::Sse2, jpeg::CodePath::Avx2})
        if (jpeg::CodePathSupported(path)) paths.push_back(path);
    return paths;
}

const char* Name(jpeg::CodePath path)
{
    return path == jpeg::CodePath::Avx2 ? "AVX2" : path == jpeg::CodePath::Sse2 ? "SSE2" : "portable";
}

TEST(JpegCodePathTest, VectorTransformsGiveThePortableCoefficients)
{
#if defined(__x86_64__) || defined(__i386__)
    // Flat blocks at both ends, checkerboards and stripes (the largest AC terms), random blocks.
    std::vector<std::vector<uint8_t>> blocks = {std::vector<uint8_t>(64, 0), std::vector<uint8_t>(64, 255),
                                                std::vector<uint8_t>(64, 128)};
    std::vector<uint8_t> checker(64), stripes(64), ramp(64);
    for (int i = 0; i < 64; ++i) {
        checker[i] = ((i / 8 + i % 8) % 2) ? 255 : 0;
        stripes[i] = (i % 8 < 4) ? 0 : 255;
        ramp[i] = static_cast<uint8_t>(i * 4);
    }
    blocks.insert(blocks.end(), {checker, stripes, ramp});
    std::mt19937 random(5);
    for (int n = 0; n < 200; ++n) {
        std::vector<uint8_t> block(64);
        for (auto& sample : block) sample = static_cast<uint8_t>(random());
        blocks.push_back(block);
    }
    using Transform = void (*)(const uint8_t*, const jpeg::QuantTable&, int16_t*);
    const std::pair<jpeg::CodePath, Transform> paths[] = {{jpeg::CodePath::Sse2, jpeg::TransformBlockSse2},
                                                          {jpeg::CodePath::Avx2, jpeg::TransformBlockAvx2}};
    for (int quality : {1, 25, 50, 75, 95, 100}) {
        const jpeg::DctQuantizer quantizer(quality);
        for (int table = 0; table < 2; ++table) {
            for (size_t b = 0; b < blocks.size(); ++b) {
                int16_t expected[64], actual[64];
                jpeg::TransformBlockPortable(blocks[b].data(), quantizer.Table(table), expected);
                for (const auto& [path, transform] : paths) {
                    if (!jpeg::CodePathSupported(path)) continue;
                    transform(blocks[b].data(), quantizer.Table(table), actual);
                    EXPECT_EQ(std::vector<int16_t>(actual, actual + 64), std::vector<int16_t>(expected, expected + 64))
                        << Name(path) << ", quality " << quality << ", table " << table << ", block " << b;
                }
                // AVX2 also transforms two blocks at once, each with its own table: this block
                // with this table beside the next block with the other table.
                if (jpeg::CodePathSupported(jpeg::CodePath::Avx2)) {
                    const std::vector<uint8_t>& next = blocks[(b + 1) % blocks.size()];
                    int16_t nextExpected[64], nextActual[64];
                    jpeg::TransformBlockPortable(next.data(), quantizer.Table(1 - table), nextExpected);
                    jpeg::TransformPairAvx2(blocks[b].data(), quantizer.Table(table), actual, next.data(),
                                            quantizer.Table(1 - table), nextActual);
                    EXPECT_EQ(std::vector<int16_t>(actual, actual + 64), std::vector<int16_t>(expected, expected + 64))
                        << "AVX2 pair, first, quality " << quality << ", table " << table << ", block " << b;
                    EXPECT_EQ(std::vector<int16_t>(nextActual, nextActual + 64),
                              std::vector<int16_t>(nextExpected, nextExpected + 64))
                        << "AVX2 pair, second, quality " << quality << ", table " << 1 - table << ", block " << b + 1;
                }
            }
        }
    }
#else
    GTEST_SKIP() << "no vector paths on this processor family";
#endif
}

// Pure blue (Cb of 256, limited to 255), saturated colours and noise next to the photo-like
// picture; odd sizes so that edges are replicated.
Rgb HardPixel(uint32_t x, uint32_t y)
{
    static const Rgb kColours[] = {{0, 0, 255}, {255, 0, 0}, {0, 255, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 0}};
    if ((x / 5 + y / 3) % 3 == 0) return kColours[(x + y) % 6];
    const uint32_t noise = (x * 2654435761u) ^ (y * 40503u);
    if ((x + y) % 7 == 0) return {uint8_t(noise), uint8_t(noise >> 8), uint8_t(noise >> 16)};
    return PhotoLikePixel(x, y);
}

TEST(JpegCodePathTest, EveryPathWritesThePortableStream)
{
    const std::vector<jpeg::CodePath> paths = VectorPaths();
    if (paths.empty()) GTEST_SKIP() << "the processor has no vector path";
    CodePathGuard guard;
    struct Format {
        int bitsPerPixel;
        bool blueFirst;
    };
    const Format formats[] = {{8, false}, {16, false}, {16, true}, {24, false}, {24, true}, {32, false}, {32, true}};
    for (const Format& format : formats) {
        const SourceImage image = MakeImage(45, 29, format.bitsPerPixel, format.blueFirst, HardPixel);
        for (int sampling = 0; sampling <= 2; ++sampling) {
            for (int quality : {10, 75, 95, 100}) {
                ASSERT_TRUE(jpeg::SetCodePath(jpeg::CodePath::Portable));
                const std::vector<uint8_t> reference = EncodeOrFail(image, quality, sampling);
                for (jpeg::CodePath path : paths) {
                    ASSERT_TRUE(jpeg::SetCodePath(path));
                    EXPECT_EQ(EncodeOrFail(image, quality, sampling), reference)
                        << Name(path) << ": " << format.bitsPerPixel << " bpp"
                        << (format.blueFirst ? " blue first" : "") << ", sampling " << sampling << ", quality "
                        << quality;
                }
            }
        }
    }
}

}  // namespace
