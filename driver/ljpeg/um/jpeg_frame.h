// The frame layout shared by the stages of the JPEG encoder: components with their sampling
// factors and table numbers, and the geometry of the minimum coded unit (MCU). The controller
// fills it once per call; the stages only read it.
#pragma once

#include <cstdint>

namespace jpeg {

constexpr int kBlockSize = 64;             // samples of one 8 x 8 block
constexpr int kMaxComponents = 3;          // Y, Cb, Cr
constexpr int kMaxBlocksPerMcu = 6;        // 2x2 sampling: four Y blocks, one Cb, one Cr
constexpr uint32_t kMaxDimension = 65535;  // the frame header holds width and height in 16 bits

struct Component {
    uint8_t id;                  // 1 Y, 2 Cb, 3 Cr
    uint8_t horizontalSampling;  // H of the frame header: blocks across one MCU
    uint8_t verticalSampling;    // V: blocks down one MCU
    uint8_t tableNumber;         // 0 (luminance) or 1 (chrominance) for the quantisation and both Huffman tables
};

struct FrameLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    int componentCount = 0;
    Component components[kMaxComponents] = {};
    int mcuWidth = 8;         // pixels, 8 or 16
    int mcuHeight = 8;        // pixels, 8 or 16
    uint32_t mcusPerRow = 0;  // width / MCU width, rounded up
    uint32_t mcuRows = 0;     // height / MCU height, rounded up
    int blocksPerMcu = 1;     // sum of H x V over the components

    uint64_t McuCount() const { return uint64_t{mcusPerRow} * mcuRows; }
};

// The chroma sampling codes of the parameter record.
enum class Sampling : uint8_t { Chroma2x2 = 0, Chroma2x1 = 1, Chroma1x1 = 2 };

// Lays out a frame of `width` x `height` (1 to 65,535 each): one component for grey, whose MCU is
// always one 8 x 8 block; otherwise Y at the sampling's factors and Cb, Cr at 1 x 1.
FrameLayout MakeFrameLayout(uint32_t width, uint32_t height, bool grey, Sampling sampling);

}  // namespace jpeg
