// Test images for the JPEG encoder, shared by the tests and the benchmarks: pixel rows in each
// input format laid out as the renderer passes them, and a deterministic photo-like picture.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "jpeg_encode.h"

namespace jpeg_test {

struct Rgb {
    uint8_t red, green, blue;
};

// An image in the caller's layout: bottom-up rows padded to 32-bit words, as the renderer passes it.
struct SourceImage {
    std::vector<uint8_t> bytes;
    uint32_t width = 0;
    uint32_t height = 0;
    int bitsPerPixel = 24;
    bool blueFirst = false;

    // A record for this image (output buffer and size 0).
    JpegEncodeParams Params(int quality, int sampling) const;
};

// Pixel (x, y), y counted from the top; `pixel` gives each in RGB (grey images take the red).
using PixelFunction = std::function<Rgb(uint32_t x, uint32_t y)>;
SourceImage MakeImage(uint32_t width, uint32_t height, int bitsPerPixel, bool blueFirst, const PixelFunction& pixel);

// Smooth gradients with some texture, deterministic: a stand-in for a photograph.
Rgb PhotoLikePixel(uint32_t x, uint32_t y);

// The source's pixels top-down: grey bytes, or RGB triples.
std::vector<uint8_t> TopDownPixels(const SourceImage& image);

}  // namespace jpeg_test
