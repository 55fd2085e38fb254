// The one list of result codes of the JPEG encoder: the refusals of the parameter check and the
// failure values that the stages add (bitwise OR) to the base code of a failed encoding.
#pragma once

#include <cstdint>

namespace jpeg {

using ResultCode = uint16_t;

// Returned by Jpeg_EncodeStart.
constexpr ResultCode kOk = 0x0000;
constexpr ResultCode kRefusedSize = 0x2030;             // width or height 0, or above 65,535
constexpr ResultCode kRefusedQualitySampling = 0x2F00;  // quality 0 or above 100, sampling above 2, unknown pass
constexpr ResultCode kRefusedBitsPerPixel = 0x21A0;     // not 8, 16, 24 or 32 bits per pixel
constexpr ResultCode kEncodeFailed = 0x2000;            // base of every failure during the encoding

// Failure values, each named for the stage that adds it to kEncodeFailed.
constexpr ResultCode kFailBufferEnd = 0x0005;  // a read or write would pass the end of its buffer
constexpr ResultCode kFailApp0 = 0x0090;       // JFIF APP0 segment
constexpr ResultCode kFailDht = 0x0040;        // Huffman table segment
constexpr ResultCode kFailDqt = 0x0050;        // quantisation table segment
constexpr ResultCode kFailSof0 = 0x0070;       // frame header
constexpr ResultCode kFailScan = 0x0080;       // scan header, pixel input and entropy-coded data

}  // namespace jpeg
