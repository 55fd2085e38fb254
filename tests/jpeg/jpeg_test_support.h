// Helpers of the JPEG encoder tests: the two-pass call, a splitter of the stream into its
// segments, and the reference tools of libjpeg-turbo (djpeg, cjpeg) run as separate processes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jpeg_codes.h"
#include "jpeg_encode.h"
#include "jpeg_images.h"

namespace jpeg_test {

// Both passes as the renderer makes them: pass 0, a zeroed buffer of that size, pass 1.
struct Encoded {
    jpeg::ResultCode sizeResult = 0;
    jpeg::ResultCode fillResult = 0;
    uint32_t sizePassBytes = 0;
    std::vector<uint8_t> stream;  // the written bytes, resized to the fill pass's output size
};
Encoded EncodeTwoPass(JpegEncodeParams params);
// Both passes; the stream, or an empty vector with a test failure when either pass failed.
std::vector<uint8_t> EncodeOrFail(const SourceImage& image, int quality, int sampling);

// A marker segment of the stream: its marker code and the bytes after its length field.
struct Segment {
    uint8_t marker = 0;
    uint16_t length = 0;  // the length field (0 for SOI and EOI)
    std::vector<uint8_t> body;
};
struct ParsedStream {
    std::vector<Segment> segments;  // in stream order, SOI to EOI
    std::vector<uint8_t> scan;      // the entropy-coded data between SOS and EOI
    bool wellFormed = false;
};
ParsedStream ParseStream(const std::vector<uint8_t>& stream);
const Segment* FindSegment(const ParsedStream& parsed, uint8_t marker);

// ---- libjpeg-turbo's tools ----
// A scratch folder of its own for one test, removed at destruction.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct Decoded {
    int exitCode = -1;
    std::string messages;  // everything djpeg wrote to stderr
    uint32_t width = 0, height = 0;
    int channels = 0;             // 1 (PGM) or 3 (PPM)
    std::vector<uint8_t> pixels;  // top-down, interleaved
};
// Decodes `stream` with `djpeg -strict` (warnings are fatal) into PNM.
Decoded DecodeWithDjpeg(const std::vector<uint8_t>& stream, const ScratchFolder& scratch);

// Encodes top-down grey (channels 1) or RGB (3) samples with `cjpeg -baseline -dct int -quality
// q` plus `extraArguments`; returns the stream, empty on failure.
std::vector<uint8_t> EncodeWithCjpeg(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, int channels,
                                     int quality, const std::string& extraArguments, const ScratchFolder& scratch);

// Peak signal-to-noise ratio in dB between two runs of 8-bit samples of equal length.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace jpeg_test
