// Colour conversion stage of the JPEG encoder: reads the pixels of one MCU from the caller's
// bottom-up rows, converts them to Y, Cb and Cr, replicates the right and bottom edges and
// downsamples the chroma into the MCU buffer. The DCT and coding are left to the later stages.
#pragma once

#include <cstdint>

#include "jpeg_codes.h"
#include "jpeg_frame.h"

namespace jpeg {

// The seven pixel readers: grey bytes, and each colour format in both channel orders.
enum class PixelFormat : uint8_t { Grey8, Rgb555, Bgr555, Rgb24, Bgr24, Rgbx32, Bgrx32 };

// The MCU buffer: the Y blocks in raster order within the MCU, then one Cb block, then one Cr
// block; each block 64 samples, row-major.
struct McuBuffer {
    alignas(64) uint8_t blocks[kMaxBlocksPerMcu][kBlockSize];
};

// Colour equations of JFIF (ITU-R BT.601 full range) in 8-bit fixed point: the weights are the
// BT.601 coefficients times 256, rounded (0.299 -> 77, 0.587 -> 150, 0.114 -> 29; 0.1687 -> 43,
// 0.3313 -> 85, 0.5 -> 128; 0.4187 -> 107, 0.0813 -> 21), plus 128 to round. The shift is
// arithmetic (towards minus infinity); pure blue gives Cb 256, limited to 255. Y never exceeds
// 255 nor Cb and Cr fall below 1, but the limits are kept as the equations state them. This is
// the reference form; the reader computes the same values 16 pixels at a time.
struct YCbCr {
    uint8_t y, cb, cr;
};
inline YCbCr ConvertRgb(int red, int green, int blue)
{
    auto limit = [](int value) { return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value)); };
    return {limit((77 * red + 150 * green + 29 * blue + 128) >> 8),
            limit(((128 * blue + 128 - 43 * red - 85 * green) >> 8) + 128),
            limit(((128 * red + 128 - 107 * green - 21 * blue) >> 8) + 128)};
}

// One MCU line of pixels split into channels. Lanes from the line's pixel count to the end
// repeat its last pixel, which replicates the right edge before the conversion.
struct ChannelRun {
    int16_t red[16], green[16], blue[16];
};

class McuReader {
public:
    // The source is `sourceBytes` bytes at `source`; no byte outside them is read.
    McuReader(const uint8_t* source, uint32_t sourceBytes, PixelFormat format, const FrameLayout& layout);

    static int BitsPerPixel(PixelFormat format);
    // ((width x bits per pixel + 31) / 32) x 4: rows padded to whole 32-bit words.
    static uint64_t RowSize(uint32_t width, int bitsPerPixel);

    // Fills `mcu` for the MCU at (mcuRow, mcuColumn). Returns false when a line of it lies
    // beyond the source bytes, with `failure` set to the value to add: kFailBufferEnd, or 0 for
    // a grey line that would start at or past the end.
    bool Read(uint32_t mcuRow, uint32_t mcuColumn, McuBuffer& mcu, ResultCode& failure) const;

private:
    // Planes of one MCU before downsampling, 16 samples per line whatever the MCU width.
    static constexpr int kPlaneStride = 16;
    struct Planes {
        alignas(64) uint8_t y[16 * kPlaneStride];
        alignas(64) uint8_t cb[16 * kPlaneStride];
        alignas(64) uint8_t cr[16 * kPlaneStride];
    };

    bool ReadGrey(uint32_t mcuRow, uint32_t mcuColumn, uint8_t* block, ResultCode& failure) const;
    bool ReadColour(uint32_t mcuRow, uint32_t mcuColumn, Planes& planes, ResultCode& failure) const;
    void LoadLine(const uint8_t* pixels, int count, ChannelRun& run) const;
    void Downsample(const Planes& planes, McuBuffer& mcu) const;

    const uint8_t* source_;
    uint64_t sourceBytes_;
    PixelFormat format_;
    // The colour equations of the code path in use on 16 lanes of channels.
    void (*convert_)(const int16_t* red, const int16_t* green, const int16_t* blue, uint8_t* y, uint8_t* cb,
                     uint8_t* cr);
    // Whole lines of 24- or 32-bit pixels straight from the source, where the code path has it.
    void (*convertPixels_)(const uint8_t* pixels, int bytesPerPixel, int redIndex, int blueIndex, uint8_t* y,
                           uint8_t* cb, uint8_t* cr) = nullptr;
    int redIndex_ = 0, blueIndex_ = 2;
    const FrameLayout& layout_;
    int bytesPerPixel_;
    uint64_t rowSize_;
};

}  // namespace jpeg
