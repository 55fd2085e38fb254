// Feeds Jpeg_EncodeStart's checks and encoder arbitrary records. The input's first 20 bytes give
// width, height (each 16 bits plus a flag that pushes it past 65,535), bits per pixel, quality,
// sampling, colour order, pass and the fill pass's capacity; the rest are the source pixels, in
// a heap block of exactly that size so that any read or write past a buffer is caught.
// Checks: a refusal leaves the record unchanged, a failure leaves output size 0, and a size pass
// that succeeds is followed by a fill pass that writes exactly that many bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "jpeg_encoder.h"

namespace {

uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

void Require(bool condition)
{
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kHeader = 20;
    if (size < kHeader) return 0;
    std::vector<uint8_t> source(data + kHeader, data + size);
    const uint8_t flags = data[4];

    JpegEncodeParams params{};
    params.sourcePixels = source.empty() ? nullptr : source.data();
    params.sourceBytes = static_cast<UINT>(source.size());
    params.width = Read16(data) + ((flags & 1) ? 65536u : 0u);
    params.height = Read16(data + 2) + ((flags & 2) ? 65536u : 0u);
    params.bitsPerPixel = Read16(data + 5);
    params.quality = data[7];
    params.sampling = data[8];
    params.colorOrder = data[9];
    const int pass = static_cast<int8_t>(data[10]);
    const uint32_t capacity = Read16(data + 11);
    // Runs stay short whatever the size: every MCU coded needs its own top-line bytes in the
    // source, so the encoder stops after at most about as many MCUs as the input has bytes.

    std::vector<uint8_t> output(capacity);
    params.outputBuffer = output.empty() ? nullptr : output.data();
    params.outputSize = capacity;
    const JpegEncodeParams before = params;
    const jpeg::ResultCode result = jpeg::EncodeImage(params, pass);
    if (jpeg::ValidateParams(before, pass) != jpeg::kOk) {
        Require(std::memcmp(&params, &before, sizeof params) == 0);
        return 0;
    }
    if (result != jpeg::kOk) {
        Require(params.outputSize == 0 && (result & 0xFF00) == jpeg::kEncodeFailed);
        return 0;
    }
    if (pass == kJpegSizePass) {
        std::vector<uint8_t> stream(params.outputSize);
        JpegEncodeParams fill = before;
        fill.outputBuffer = stream.data();
        fill.outputSize = static_cast<UINT>(stream.size());
        Require(jpeg::EncodeImage(fill, kJpegFillPass) == jpeg::kOk && fill.outputSize == stream.size());
        Require(stream.size() >= 4 && stream[0] == 0xFF && stream[1] == 0xD8 && stream[stream.size() - 2] == 0xFF &&
                stream.back() == 0xD9);
    }
    return 0;
}
