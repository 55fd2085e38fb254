// Controller of the JPEG encoder: parameter checks, frame layout and the stream writer that
// runs the stages in stream order, collecting the failure value of the stage that stops it.
#include "jpeg_encoder.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "jpeg_code_path.h"
#include "jpeg_color.h"
#include "jpeg_fdct.h"
#include "jpeg_frame.h"
#include "jpeg_huffman.h"
#include "jpeg_markers.h"
#include "jpeg_sink.h"

namespace jpeg {

FrameLayout MakeFrameLayout(uint32_t width, uint32_t height, bool grey, Sampling sampling)
{
    FrameLayout layout;
    layout.width = width;
    layout.height = height;
    if (grey) {
        layout.componentCount = 1;
        layout.components[0] = {1, 1, 1, 0};
    } else {
        layout.componentCount = 3;
        layout.mcuWidth = sampling == Sampling::Chroma1x1 ? 8 : 16;
        layout.mcuHeight = sampling == Sampling::Chroma2x2 ? 16 : 8;
        layout.components[0] = {1, static_cast<uint8_t>(layout.mcuWidth / 8),
                                static_cast<uint8_t>(layout.mcuHeight / 8), 0};
        layout.components[1] = {2, 1, 1, 1};
        layout.components[2] = {3, 1, 1, 1};
    }
    layout.blocksPerMcu = 0;
    for (int i = 0; i < layout.componentCount; ++i)
        layout.blocksPerMcu += layout.components[i].horizontalSampling * layout.components[i].verticalSampling;
    layout.mcusPerRow = (width + static_cast<uint32_t>(layout.mcuWidth) - 1) / static_cast<uint32_t>(layout.mcuWidth);
    layout.mcuRows = (height + static_cast<uint32_t>(layout.mcuHeight) - 1) / static_cast<uint32_t>(layout.mcuHeight);
    return layout;
}

namespace {

PixelFormat ChoosePixelFormat(int bitsPerPixel, bool blueFirst)
{
    switch (bitsPerPixel) {
    case 16: return blueFirst ? PixelFormat::Bgr555 : PixelFormat::Rgb555;
    case 24: return blueFirst ? PixelFormat::Bgr24 : PixelFormat::Rgb24;
    case 32: return blueFirst ? PixelFormat::Bgrx32 : PixelFormat::Rgbx32;
    default: return PixelFormat::Grey8;
    }
}

// One image in one pass: the stages in stream order over one sink.
class StreamWriter {
public:
    StreamWriter(const JpegEncodeParams& params, const FrameLayout& layout, ByteSink& sink)
        : layout_(layout), sink_(sink), reader_(params.sourcePixels, params.sourceBytes,
                                                ChoosePixelFormat(params.bitsPerPixel, params.colorOrder == 1), layout),
          quantizer_(params.quality), huffman_(layout), markers_(layout, sink)
    {}

    // kOk, or the failure values of the step that stopped the stream (without kEncodeFailed).
    ResultCode Write()
    {
        if (!markers_.WriteStartOfImage()) return kFailBufferEnd;
        if (!markers_.WriteJfifHeader()) return kFailBufferEnd | kFailApp0;
        if (!markers_.WriteHuffmanTables()) return kFailBufferEnd | kFailDht;
        if (!markers_.WriteQuantTables(quantizer_)) return kFailBufferEnd | kFailDqt;
        if (!markers_.WriteFrameHeader()) return kFailBufferEnd | kFailSof0;
        if (!markers_.WriteScanHeader()) return kFailBufferEnd | kFailScan;
        const ResultCode scan = WriteScan();
        if (scan != kOk) return scan;
        if (!markers_.WriteEndOfImage()) return kFailBufferEnd;
        return kOk;
    }

private:
    // The MCUs in raster order; within each, the blocks of the MCU buffer in component order.
    ResultCode WriteScan()
    {
        int blockComponent[kMaxBlocksPerMcu];
        for (int component = 0, block = 0; component < layout_.componentCount; ++component)
            for (int i = 0;
                 i < layout_.components[component].horizontalSampling * layout_.components[component].verticalSampling;
                 ++i)
                blockComponent[block++] = component;

        McuBuffer mcu;
        alignas(64) int16_t coefficients[2][kBlockSize];
        for (uint32_t mcuRow = 0; mcuRow < layout_.mcuRows; ++mcuRow) {
            for (uint32_t mcuColumn = 0; mcuColumn < layout_.mcusPerRow; ++mcuColumn) {
                ResultCode readFailure = kOk;
                if (!reader_.Read(mcuRow, mcuColumn, mcu, readFailure)) return kFailScan | readFailure;
                // The blocks two at a time (the vector path transforms a pair at once), coded in order.
                for (int block = 0; block < layout_.blocksPerMcu; block += 2) {
                    const int count = block + 1 < layout_.blocksPerMcu ? 2 : 1;
                    const int first = blockComponent[block];
                    if (count == 2) {
                        const int second = blockComponent[block + 1];
                        quantizer_.TransformPair(mcu.blocks[block], layout_.components[first].tableNumber,
                                                 coefficients[0], mcu.blocks[block + 1],
                                                 layout_.components[second].tableNumber, coefficients[1]);
                    } else {
                        quantizer_.TransformBlock(mcu.blocks[block], layout_.components[first].tableNumber,
                                                  coefficients[0]);
                    }
                    for (int i = 0; i < count; ++i)
                        if (!huffman_.EncodeBlock(blockComponent[block + i], coefficients[i], sink_)) return kFailScan;
                }
            }
        }
        if (!huffman_.Flush(sink_)) return kFailBufferEnd | kFailScan;
        return kOk;
    }

    const FrameLayout& layout_;
    ByteSink& sink_;
    McuReader reader_;
    DctQuantizer quantizer_;
    HuffmanEncoder huffman_;
    MarkerWriter markers_;
};

// The stream a size pass made, kept for the fill pass of the same image that follows it, so
// that the two calls a caller makes for one image encode it once.
struct KeptStream {
    bool valid = false;         // a stream waits for its fill pass
    JpegEncodeParams params{};  // what was encoded; the output fields are not part of it
    CodePath path = CodePath::Portable;
    uint64_t digest = 0;  // of the source bytes
    size_t size = 0;
    // The buffer, kept from image to image while the library stays loaded, so that its pages are
    // not set aside and handed back for every image.
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t capacity = 0;
};

std::mutex& KeptLock()
{
    static std::mutex lock;
    return lock;
}

KeptStream& Kept()
{
    static KeptStream kept;
    return kept;
}

// Streams are kept for images of up to this many source bytes (the buffer is set aside at that
// size plus room for the markers; only the pages the stream fills are used).
constexpr uint64_t kKeepLimit = uint64_t{96} << 20;
constexpr uint64_t kMarkerRoom = 64 << 10;

bool SameImage(const JpegEncodeParams& a, const JpegEncodeParams& b)
{
    return a.sourcePixels == b.sourcePixels && a.sourceBytes == b.sourceBytes && a.width == b.width &&
           a.height == b.height && a.rowStep == b.rowStep && a.bitsPerPixel == b.bitsPerPixel &&
           a.quality == b.quality && a.sampling == b.sampling && (a.colorOrder == 1) == (b.colorOrder == 1);
}

// A digest of the source bytes, eight at a time in eight lanes (independent chains, so that the
// multiplications overlap): a change of any one word always changes it, so pixels changed
// between the two passes are encoded afresh.
uint64_t SourceDigest(const uint8_t* bytes, size_t size)
{
    constexpr uint64_t kOdd = 0x9E3779B97F4A7C15ull;
    constexpr int kLanes = 8;
    uint64_t lanes[kLanes] = {1, 2, 3, 4, 5, 6, 7, 8};
    size_t i = 0;
    for (; i + 8 * kLanes <= size; i += 8 * kLanes) {
        for (int lane = 0; lane < kLanes; ++lane) {
            uint64_t word;
            std::memcpy(&word, bytes + i + 8 * lane, sizeof word);
            lanes[lane] = (lanes[lane] ^ word) * kOdd;
            lanes[lane] ^= lanes[lane] >> 29;
        }
    }
    uint64_t tail = size;
    for (; i < size; ++i) tail = (tail ^ bytes[i]) * kOdd;
    uint64_t digest = tail;
    for (uint64_t lane : lanes) digest = (digest ^ (lane >> 32)) * kOdd + lane;
    return digest;
}

// Size pass: encodes into a buffer that is kept for the fill pass; false (nothing kept) when the
// image is too large to keep or its stream does not come out, and the pass is made as before.
bool EncodeAndKeep(JpegEncodeParams& params, const FrameLayout& layout)
{
    if (params.sourcePixels == nullptr || params.sourceBytes > kKeepLimit) return false;
    const uint64_t channels = params.bitsPerPixel == 8 ? 1 : 3;
    const uint64_t capacity =
        uint64_t(layout.mcusPerRow) * layout.mcuWidth * layout.mcuRows * layout.mcuHeight * channels + kMarkerRoom;
    if (capacity > kKeepLimit + kMarkerRoom) return false;
    std::lock_guard<std::mutex> guard(KeptLock());
    KeptStream& kept = Kept();
    kept.valid = false;
    if (kept.capacity < capacity) {
        kept.bytes.reset();
        kept.capacity = 0;
        kept.bytes.reset(new (std::nothrow) uint8_t[capacity]);
        if (!kept.bytes) return false;
        kept.capacity = capacity;
    }
    ByteSink sink = ByteSink::Memory(kept.bytes.get(), static_cast<uint32_t>(capacity));
    if (StreamWriter(params, layout, sink).Write() != kOk) return false;
    kept.valid = true;
    kept.params = params;
    kept.path = ActiveCodePath();
    kept.digest = SourceDigest(params.sourcePixels, params.sourceBytes);
    kept.size = static_cast<size_t>(sink.Position());
    params.outputSize = static_cast<UINT>(kept.size);
    return true;
}

// Fill pass: copies the kept stream when it was made from this image with these parameters and
// fits the caller's buffer; the kept stream is used once.
bool FillFromKept(JpegEncodeParams& params)
{
    std::lock_guard<std::mutex> guard(KeptLock());
    KeptStream& kept = Kept();
    if (!kept.valid || !SameImage(kept.params, params) || kept.path != ActiveCodePath() ||
        params.outputSize < kept.size || params.outputBuffer == nullptr)
        return false;
    if (SourceDigest(params.sourcePixels, params.sourceBytes) != kept.digest) return false;
    std::memcpy(params.outputBuffer, kept.bytes.get(), kept.size);
    params.outputSize = static_cast<UINT>(kept.size);
    kept.valid = false;
    return true;
}

}  // namespace

ResultCode ValidateParams(const JpegEncodeParams& params, int pass)
{
    if (params.width == 0 || params.height == 0 || params.width > kMaxDimension || params.height > kMaxDimension)
        return kRefusedSize;
    if (params.quality == 0 || params.quality > 100 || params.sampling > static_cast<uint8_t>(Sampling::Chroma1x1))
        return kRefusedQualitySampling;
    if (params.bitsPerPixel != 8 && params.bitsPerPixel != 16 && params.bitsPerPixel != 24 && params.bitsPerPixel != 32)
        return kRefusedBitsPerPixel;
    if (pass != kJpegSizePass && pass != kJpegFillPass) return kRefusedQualitySampling;
    return kOk;
}

ResultCode EncodeImage(JpegEncodeParams& params, int pass)
{
    const ResultCode refusal = ValidateParams(params, pass);
    if (refusal != kOk) return refusal;

    const FrameLayout layout =
        MakeFrameLayout(params.width, params.height, params.bitsPerPixel == 8, static_cast<Sampling>(params.sampling));
    if (pass == kJpegSizePass ? EncodeAndKeep(params, layout) : FillFromKept(params)) return kOk;
    ByteSink sink =
        pass == kJpegSizePass ? ByteSink::Counting() : ByteSink::Memory(params.outputBuffer, params.outputSize);
    const ResultCode failure = StreamWriter(params, layout, sink).Write();
    if (failure != kOk) {
        params.outputSize = 0;
        return kEncodeFailed | failure;
    }
    // Both sinks stop at 2^32 - 1 bytes, so the count fits the 32-bit field.
    params.outputSize = static_cast<UINT>(sink.Position());
    return kOk;
}

}  // namespace jpeg
