// Colour conversion stage of the JPEG encoder: pixel input, conversion to Y, Cb, Cr, edge
// replication and chroma downsampling for one MCU at a time.
#include "jpeg_color.h"

#include "jpeg_code_path.h"
#include "jpeg_vector.h"

#include <algorithm>
#include <cstring>

namespace jpeg {
namespace {

// 24- and 32-bit pixels: the channels are bytes in the order `RedIndex`, 1, `BlueIndex`.
template <int BytesPerPixel, int RedIndex, int BlueIndex>
void LoadBytePixels(const uint8_t* pixels, int count, ChannelRun& run)
{
    if (count == 16) {  // a whole line: without the edge's index limit the loop vectorises
        for (int i = 0; i < 16; ++i) {
            const uint8_t* pixel = pixels + i * BytesPerPixel;
            run.red[i] = pixel[RedIndex];
            run.green[i] = pixel[1];
            run.blue[i] = pixel[BlueIndex];
        }
        return;
    }
    for (int i = 0; i < 16; ++i) {
        const uint8_t* pixel = pixels + (i < count ? i : count - 1) * BytesPerPixel;
        run.red[i] = pixel[RedIndex];
        run.green[i] = pixel[1];
        run.blue[i] = pixel[BlueIndex];
    }
}

// 16-bit pixels: a little-endian word of three 5-bit channels, bit 15 unused. Each channel is
// widened by a shift of 3 alone (31 becomes 248), so white is 248, 248, 248.
template <int RedShift, int BlueShift>
void LoadWordPixels(const uint8_t* pixels, int count, ChannelRun& run)
{
    for (int i = 0; i < 16; ++i) {
        const int at = 2 * (i < count ? i : count - 1);
        const unsigned word = pixels[at] | (pixels[at + 1] << 8);
        run.red[i] = static_cast<int16_t>(((word >> RedShift) & 0x1F) << 3);
        run.green[i] = static_cast<int16_t>(((word >> 5) & 0x1F) << 3);
        run.blue[i] = static_cast<int16_t>(((word >> BlueShift) & 0x1F) << 3);
    }
}

// The colour equations of ConvertRgb over a run of 16 lanes, written so that the compiler keeps
// each in 16-bit lanes: Y's sum stays below 2^16; for Cb and Cr the weighted sum x lies within
// +-32,640, and (x + 128) >> 8 is computed as ((x >> 1) + 64) >> 7, which is the same value
// without the sum 32,768 that would not fit.
void ConvertRunPortable(const int16_t* reds, const int16_t* greens, const int16_t* blues, uint8_t* y, uint8_t* cb,
                        uint8_t* cr)
{
    for (int i = 0; i < 16; ++i) {
        const int red = reds[i], green = greens[i], blue = blues[i];
        y[i] = static_cast<uint8_t>(static_cast<uint16_t>(77 * red + 150 * green + 29 * blue + 128) >> 8);
        const int16_t blueDifference = static_cast<int16_t>(128 * blue - 43 * red - 85 * green);
        const int16_t redDifference = static_cast<int16_t>(128 * red - 107 * green - 21 * blue);
        const int cbValue = (((blueDifference >> 1) + 64) >> 7) + 128;
        const int crValue = (((redDifference >> 1) + 64) >> 7) + 128;
        cb[i] = static_cast<uint8_t>(cbValue > 255 ? 255 : cbValue);
        cr[i] = static_cast<uint8_t>(crValue > 255 ? 255 : crValue);
    }
}

// Repeats the sample at `count - 1` up to `width`.
void ReplicateRight(uint8_t* line, int count, int width)
{
    std::memset(line + count, line[count - 1], static_cast<size_t>(width - count));
}

// Copies rows 8 x 8 out of a plane into a block.
void CopyBlock(const uint8_t* plane, int stride, uint8_t* block)
{
    for (int row = 0; row < 8; ++row) std::memcpy(block + row * 8, plane + row * stride, 8);
}

// 2x1: each output sample is the truncated mean of two horizontal neighbours of a 16 x 8 plane.
void AveragePairs(const uint8_t* plane, int stride, uint8_t* block)
{
    for (int row = 0; row < 8; ++row) {
        const uint8_t* line = plane + row * stride;
        for (int column = 0; column < 8; ++column)
            block[row * 8 + column] = static_cast<uint8_t>((line[2 * column] + line[2 * column + 1]) >> 1);
    }
}

// 2x2: each output sample is the truncated mean of a 2 x 2 group of a 16 x 16 plane.
void AverageGroups(const uint8_t* plane, int stride, uint8_t* block)
{
    for (int row = 0; row < 8; ++row) {
        const uint8_t* upper = plane + 2 * row * stride;
        const uint8_t* lower = upper + stride;
        for (int column = 0; column < 8; ++column)
            block[row * 8 + column] = static_cast<uint8_t>(
                (upper[2 * column] + upper[2 * column + 1] + lower[2 * column] + lower[2 * column + 1]) >> 2);
    }
}

}  // namespace

McuReader::McuReader(const uint8_t* source, uint32_t sourceBytes, PixelFormat format, const FrameLayout& layout)
    : source_(source), sourceBytes_(sourceBytes), format_(format), layout_(layout),
      bytesPerPixel_(BitsPerPixel(format) / 8), rowSize_(RowSize(layout.width, BitsPerPixel(format)))
{
    const bool blueFirst = format == PixelFormat::Bgr24 || format == PixelFormat::Bgrx32;
    redIndex_ = blueFirst ? 2 : 0;
    blueIndex_ = blueFirst ? 0 : 2;
    switch (ActiveCodePath()) {
#if defined(__x86_64__) || defined(__i386__)
    case CodePath::Avx2:
        convert_ = ConvertRunAvx2;
        convertPixels_ = ConvertPixelsAvx2;
        break;
    case CodePath::Sse2: convert_ = ConvertRunSse2; break;
#endif
    default: convert_ = ConvertRunPortable; break;
    }
}

int McuReader::BitsPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Grey8: return 8;
    case PixelFormat::Rgb555:
    case PixelFormat::Bgr555: return 16;
    case PixelFormat::Rgb24:
    case PixelFormat::Bgr24: return 24;
    case PixelFormat::Rgbx32:
    case PixelFormat::Bgrx32: return 32;
    }
    return 8;
}

uint64_t McuReader::RowSize(uint32_t width, int bitsPerPixel)
{
    return (uint64_t{width} * static_cast<uint64_t>(bitsPerPixel) + 31) / 32 * 4;
}

bool McuReader::Read(uint32_t mcuRow, uint32_t mcuColumn, McuBuffer& mcu, ResultCode& failure) const
{
    if (format_ == PixelFormat::Grey8) return ReadGrey(mcuRow, mcuColumn, mcu.blocks[0], failure);
    Planes planes;
    if (!ReadColour(mcuRow, mcuColumn, planes, failure)) return false;
    Downsample(planes, mcu);
    return true;
}

// The rows are bottom-up, so the MCU's top line is the highest in memory: line `line` of an MCU
// with `rowsLeft` image rows from its top down to the image's bottom lies at
// (rowsLeft - 1 - line) x row size. A grey MCU is a single 8 x 8 block.
bool McuReader::ReadGrey(uint32_t mcuRow, uint32_t mcuColumn, uint8_t* block, ResultCode& failure) const
{
    const uint64_t rowsLeft = layout_.height - uint64_t{mcuRow} * 8;
    const uint32_t firstColumn = mcuColumn * 8;
    const int count = static_cast<int>(std::min<uint32_t>(8, layout_.width - firstColumn));
    for (int line = 0; line < 8; ++line) {
        uint8_t* out = block + line * 8;
        if (static_cast<uint64_t>(line) >= rowsLeft) {
            std::memcpy(out, out - 8, 8);
            continue;
        }
        const uint64_t offset = (rowsLeft - 1 - line) * rowSize_ + firstColumn;
        if (offset >= sourceBytes_) {
            failure = 0;
            return false;
        }
        if (offset + static_cast<uint64_t>(count) > sourceBytes_) {
            failure = kFailBufferEnd;
            return false;
        }
        std::memcpy(out, source_ + offset, static_cast<size_t>(count));
        if (count < 8) ReplicateRight(out, count, 8);
    }
    return true;
}

// The lines of the MCU are split into channels first and converted after, so that the vector
// loads of the conversion find the channels stored long before rather than waiting on stores
// still under way.
bool McuReader::ReadColour(uint32_t mcuRow, uint32_t mcuColumn, Planes& planes, ResultCode& failure) const
{
    const int mcuWidth = layout_.mcuWidth;
    const uint64_t rowsLeft = layout_.height - uint64_t{mcuRow} * static_cast<uint32_t>(layout_.mcuHeight);
    const uint32_t firstColumn = mcuColumn * static_cast<uint32_t>(mcuWidth);
    const int count =
        static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(mcuWidth), layout_.width - firstColumn));
    const int lines = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(layout_.mcuHeight), rowsLeft));
    const bool wholeLines = count == 16 && convertPixels_ != nullptr && bytesPerPixel_ >= 3;
    ChannelRun runs[16];
    for (int line = 0; line < lines; ++line) {
        const uint64_t offset = (rowsLeft - 1 - line) * rowSize_ + uint64_t{firstColumn} * bytesPerPixel_;
        if (offset + static_cast<uint64_t>(count) * bytesPerPixel_ > sourceBytes_) {
            failure = kFailBufferEnd;
            return false;
        }
        if (wholeLines) {
            const int at = line * kPlaneStride;
            convertPixels_(source_ + offset, bytesPerPixel_, redIndex_, blueIndex_, planes.y + at, planes.cb + at,
                           planes.cr + at);
        } else {
            LoadLine(source_ + offset, count, runs[line]);
        }
    }
    for (int line = 0; line < lines && !wholeLines; ++line) {
        const int at = line * kPlaneStride;
        convert_(runs[line].red, runs[line].green, runs[line].blue, planes.y + at, planes.cb + at, planes.cr + at);
    }
    // Lines below the image's bottom repeat its last line.
    for (int line = lines; line < layout_.mcuHeight; ++line) {
        const int at = line * kPlaneStride;
        std::memcpy(planes.y + at, planes.y + at - kPlaneStride, static_cast<size_t>(mcuWidth));
        std::memcpy(planes.cb + at, planes.cb + at - kPlaneStride, static_cast<size_t>(mcuWidth));
        std::memcpy(planes.cr + at, planes.cr + at - kPlaneStride, static_cast<size_t>(mcuWidth));
    }
    return true;
}

// Splits `count` pixels (1 to 16) into channels and fills the run to 16 lanes with the last one.
void McuReader::LoadLine(const uint8_t* pixels, int count, ChannelRun& run) const
{
    switch (format_) {
    case PixelFormat::Rgb555: LoadWordPixels<0, 10>(pixels, count, run); break;
    case PixelFormat::Bgr555: LoadWordPixels<10, 0>(pixels, count, run); break;
    case PixelFormat::Rgb24: LoadBytePixels<3, 0, 2>(pixels, count, run); break;
    case PixelFormat::Bgr24: LoadBytePixels<3, 2, 0>(pixels, count, run); break;
    case PixelFormat::Rgbx32: LoadBytePixels<4, 0, 2>(pixels, count, run); break;
    case PixelFormat::Bgrx32: LoadBytePixels<4, 2, 0>(pixels, count, run); break;
    case PixelFormat::Grey8: break;  // read by ReadGrey
    }
}

// Y keeps every sample, cut into 8 x 8 blocks in raster order. Each chroma sample is the
// truncated mean of the plane samples it covers: a 2 x 2 group (2x2), a horizontal pair (2x1)
// or the sample itself (1x1).
void McuReader::Downsample(const Planes& planes, McuBuffer& mcu) const
{
    const int yBlocksAcross = layout_.mcuWidth / 8;
    const int yBlocksDown = layout_.mcuHeight / 8;
    int block = 0;
    for (int blockRow = 0; blockRow < yBlocksDown; ++blockRow)
        for (int blockColumn = 0; blockColumn < yBlocksAcross; ++blockColumn)
            CopyBlock(planes.y + blockRow * 8 * kPlaneStride + blockColumn * 8, kPlaneStride, mcu.blocks[block++]);

    const uint8_t* chromaPlanes[2] = {planes.cb, planes.cr};
    for (const uint8_t* plane : chromaPlanes) {
        uint8_t* out = mcu.blocks[block++];
        if (yBlocksAcross == 1) CopyBlock(plane, kPlaneStride, out);
        else if (yBlocksDown == 1) AveragePairs(plane, kPlaneStride, out);
        else AverageGroups(plane, kPlaneStride, out);
    }
}

}  // namespace jpeg
