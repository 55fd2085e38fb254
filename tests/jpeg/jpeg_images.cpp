// Test images for the JPEG encoder, shared by the tests and the benchmarks.
#include "jpeg_images.h"

#include <cmath>

namespace jpeg_test {
namespace {

// Rows are padded up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes of which the last is padding. Widening `width` first keeps the product from
// wrapping at 32 bits.
uint64_t RowSize(uint32_t width, int bitsPerPixel) { return (uint64_t{width} * bitsPerPixel + 31) / 32 * 4; }

void StorePixel(uint8_t* at, int bitsPerPixel, bool blueFirst, Rgb rgb)
{
    switch (bitsPerPixel) {
    case 8: at[0] = rgb.red; break;
    case 16: {
        // Dropping the low three bits loses them for good: 255 is stored as 31, and LoadPixel
        // gives back 31 << 3 = 248.
        const unsigned red = rgb.red >> 3, green = rgb.green >> 3, blue = rgb.blue >> 3;
        const unsigned word = blueFirst ? (blue | green << 5 | red << 10) : (red | green << 5 | blue << 10);
        // The word is written low byte first whatever the host's byte order, and LoadPixel
        // reassembles it the same way.
        at[0] = static_cast<uint8_t>(word & 0xFF);
        at[1] = static_cast<uint8_t>(word >> 8);
        break;
    }
    default:
        at[0] = blueFirst ? rgb.blue : rgb.red;
        at[1] = rgb.green;
        at[2] = blueFirst ? rgb.red : rgb.blue;
        if (bitsPerPixel == 32) at[3] = 0x5A;  // the fourth byte is not read
        break;
    }
}

Rgb LoadPixel(const uint8_t* at, int bitsPerPixel, bool blueFirst)
{
    switch (bitsPerPixel) {
    case 8: return {at[0], at[0], at[0]};
    case 16: {
        const unsigned word = at[0] | at[1] << 8;
        const uint8_t low = static_cast<uint8_t>((word & 0x1F) << 3),
                      green = static_cast<uint8_t>(((word >> 5) & 0x1F) << 3);
        const uint8_t high = static_cast<uint8_t>(((word >> 10) & 0x1F) << 3);
        return blueFirst ? Rgb{high, green, low} : Rgb{low, green, high};
    }
    default: return blueFirst ? Rgb{at[2], at[1], at[0]} : Rgb{at[0], at[1], at[2]};
    }
}

}  // namespace

// The record points into `bytes` without copying, so the image must outlive it and `bytes` must
// not be reallocated while it is in use.
JpegEncodeParams SourceImage::Params(int quality, int sampling) const
{
    JpegEncodeParams params{};
    params.sourcePixels = bytes.data();
    params.sourceBytes = static_cast<UINT>(bytes.size());
    params.width = width;
    params.height = height;
    // The step is negative because the rows are stored bottom-up: -16 for 5 pixels at 24 bits. The
    // cast to a signed type comes before the negation.
    params.rowStep = -static_cast<INT>(RowSize(width, bitsPerPixel));
    params.bitsPerPixel = static_cast<WORD>(bitsPerPixel);
    params.quality = static_cast<BYTE>(quality);
    params.sampling = static_cast<BYTE>(sampling);
    params.colorOrder = blueFirst ? 1 : 0;
    return params;
}

SourceImage MakeImage(uint32_t width, uint32_t height, int bitsPerPixel, bool blueFirst, const PixelFunction& pixel)
{
    SourceImage image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bitsPerPixel;
    image.blueFirst = blueFirst;
    const uint64_t rowSize = RowSize(width, bitsPerPixel);
    // Zeroing the whole buffer gives the padding bytes a fixed value, since the loops below write
    // pixels only. A zero width or height leaves it empty.
    image.bytes.assign(rowSize * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        // With height 3, y = 0 lands at 2 * rowSize and y = 2 at offset 0.
        uint8_t* row = image.bytes.data() + (height - 1 - y) * rowSize;  // bottom-up
        for (uint32_t x = 0; x < width; ++x)
            StorePixel(row + x * (bitsPerPixel / 8), bitsPerPixel, blueFirst, pixel(x, y));
    }
    return image;
}

Rgb PhotoLikePixel(uint32_t x, uint32_t y)
{
    // Broad gradients, a soft radial highlight and fine deterministic grain, so that every
    // frequency band has something to code.
    const double fx = x / 97.0, fy = y / 61.0;
    const double light = 0.5 + 0.5 * std::sin(fx * 0.7) * std::cos(fy * 0.5);
    // Unsigned products wrap modulo 2^32, so the grain is the same on every run; the shift keeps
    // the top five bits.
    const unsigned grain = (x * 1103515245u + y * 12345u + (x ^ y) * 2654435761u) >> 27;  // 0..31
    auto channel = [&](double base) {
        // With the bases below (0.1 to 0.9) the sum stays between 20 + 0 - 16 = 4 and 180 + 40 +
        // 15 = 235. The clamp guards the cast, which is undefined for a double outside the byte
        // range.
        const double value = base * 200.0 + light * 40.0 + static_cast<double>(grain) - 16.0;
        return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
    };
    return {channel(0.5 + 0.4 * std::sin(fx * 0.3 + fy * 0.2)), channel(0.5 + 0.4 * std::cos(fy * 0.25)),
            channel(0.5 + 0.4 * std::sin((fx - fy) * 0.15))};
}

// Undoes MakeImage's row order and drops the padding. For 16-bit images the result holds the
// reduced channels, not the colours first given to MakeImage.
std::vector<uint8_t> TopDownPixels(const SourceImage& image)
{
    const int channels = image.bitsPerPixel == 8 ? 1 : 3;
    const uint64_t rowSize = RowSize(image.width, image.bitsPerPixel);
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t{image.width} * image.height * channels);
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.bytes.data() + (image.height - 1 - y) * rowSize;
        for (uint32_t x = 0; x < image.width; ++x) {
            const Rgb rgb = LoadPixel(row + x * (image.bitsPerPixel / 8), image.bitsPerPixel, image.blueFirst);
            pixels.push_back(rgb.red);
            if (channels == 3) {
                pixels.push_back(rgb.green);
                pixels.push_back(rgb.blue);
            }
        }
    }
    return pixels;
}

}  // namespace jpeg_test
