// Controller of the JPEG encoder: parameter checks, frame layout and the stream writer that
// runs the stages in stream order, collecting the failure value of the stage that stops it.
#include "jpeg_encoder.h"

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
        layout.components[0] = {1, static_cast<uint8_t>(layout.mcuWidth / 8), static_cast<uint8_t>(layout.mcuHeight / 8), 0};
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
    {
    }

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
            for (int i = 0; i < layout_.components[component].horizontalSampling * layout_.components[component].verticalSampling; ++i)
                blockComponent[block++] = component;

        McuBuffer mcu;
        alignas(64) int16_t coefficients[kBlockSize];
        for (uint32_t mcuRow = 0; mcuRow < layout_.mcuRows; ++mcuRow) {
            for (uint32_t mcuColumn = 0; mcuColumn < layout_.mcusPerRow; ++mcuColumn) {
                ResultCode readFailure = kOk;
                if (!reader_.Read(mcuRow, mcuColumn, mcu, readFailure)) return kFailScan | readFailure;
                for (int block = 0; block < layout_.blocksPerMcu; ++block) {
                    const int component = blockComponent[block];
                    quantizer_.TransformBlock(mcu.blocks[block], layout_.components[component].tableNumber, coefficients);
                    if (!huffman_.EncodeBlock(component, coefficients, sink_)) return kFailScan;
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

    const FrameLayout layout = MakeFrameLayout(params.width, params.height, params.bitsPerPixel == 8,
                                               static_cast<Sampling>(params.sampling));
    ByteSink sink = pass == kJpegSizePass ? ByteSink::Counting() : ByteSink::Memory(params.outputBuffer, params.outputSize);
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
