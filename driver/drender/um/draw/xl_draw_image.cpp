// One source rectangle as a PCL XL image: the compression choice, the colour space with the
// palette of indexed sources, and the rows converted, compressed (PackBits with a raw fallback,
// DeltaRow, or JPEG through QELMAR_J) and sent in ReadImage blocks.
#include <algorithm>
#include <memory>
#include <new>

#include "jpeg_encode.h"
#include "xl_draw.h"

namespace {

constexpr BYTE kNone = XlByte(XlCompressMode::eNoCompression);
constexpr BYTE kRle = XlByte(XlCompressMode::eRLECompression);
constexpr BYTE kJpeg = XlByte(XlCompressMode::eJPEGCompression);
constexpr BYTE kDeltaRow = XlByte(XlCompressMode::eDeltaRowCompression);

// Source and output depth of a bitmap format, and the writer's format code.
struct ImageFormat {
    int sourceBits;
    int outputBits;
    BYTE formatCode;  // 1, 2, 3 indexed depths; 5 three bytes per pixel
};

bool FormatOf(ULONG format, ImageFormat& out)
{
    switch (format) {
    case BMF_1BPP: out = {1, 1, 1}; return true;
    case BMF_4BPP: out = {4, 4, 2}; return true;
    case BMF_8BPP: out = {8, 8, 3}; return true;
    case BMF_16BPP: out = {16, 24, 5}; return true;
    case BMF_24BPP: out = {24, 24, 5}; return true;
    case BMF_32BPP: out = {32, 24, 5}; return true;
    default: return false;
    }
}

const BYTE* RowAt(const SURFOBJ* surface, LONG y)
{
    return static_cast<const BYTE*>(surface->pvScan0) + static_cast<ptrdiff_t>(y) * surface->lDelta;
}

// Palette of an indexed image in the colour space: 2, 16 or 256 entries of 1 or 3 bytes.
WORD BuildPalette(XlDraw& draw, XLATEOBJ* xlate, int bits, bool grey, BYTE* out)
{
    const XlDrawSettings& s = draw.host.DrawSettings();
    const bool black = grey && s.bPrintBlack && s.nPrintBlack == 1 && !draw.xl.fWatermarkDraw;
    const ULONG entries = ULONG(1) << bits;
    WORD length = 0;
    for (ULONG i = 0; i < entries; ++i) {
        DWORD color = xlate == nullptr ? i * 0x010101 : 0xFFFFFF;
        if (xlate != nullptr && (xlate->flXlate & XO_TABLE)) {
            if (xlate->pulXlate != nullptr && i < xlate->cEntries) color = xlate->pulXlate[i];
        } else if (xlate != nullptr) {
            color = XLATEOBJ_iXlate(xlate, i);
        }
        if (grey) {
            BYTE level = xlate == nullptr ? BYTE(i) : Xl_GrayLevel(color);
            out[length++] = black ? Xl_PrintWithBlackLevel(level) : level;
        } else {
            out[length++] = BYTE(color);
            out[length++] = BYTE(color >> 8);
            out[length++] = BYTE(color >> 16);
        }
    }
    return length;
}

// ReadImage blocks of rows of one compression mode.
class ImageBlocks {
public:
    ImageBlocks(XlWriter& xl, BYTE* buffer, size_t rowsPerBlock) : xl_(xl), buffer_(buffer), rowsPerBlock_(rowsPerBlock)
    {}

    void Append(const BYTE* bytes, size_t count, BYTE mode)
    {
        if (rows_ > 0 && (rows_ == rowsPerBlock_ || mode != mode_)) Flush();
        std::copy(bytes, bytes + count, buffer_ + used_);
        used_ += count;
        mode_ = mode;
        ++rows_;
    }
    void Flush()
    {
        if (rows_ == 0) return;
        Xl_WriteReadImage(xl_, buffer_, static_cast<WORD>(written_), static_cast<WORD>(rows_),
                          static_cast<DWORD>(used_), mode_);
        written_ += rows_;
        rows_ = used_ = 0;
    }

private:
    XlWriter& xl_;
    BYTE* buffer_;
    size_t rowsPerBlock_;
    size_t rows_ = 0, used_ = 0, written_ = 0;
    BYTE mode_ = 0;
};

// The JPEG attempt: nothing is written unless the encoder succeeds; QELMAR_J is unloaded again.
int WriteJpegImage(XlDraw& draw, SURFOBJ* source, POINTL origin, LONG width, LONG height, int sourceBits,
                   const RECTL& destination, BYTE conversion)
{
    XlDrawHost& host = draw.host;
    const XlImageJob job = host.ImageJob();
    XlJpegEncodeProc encode = host.LoadJpegEncoder();
    if (encode == nullptr) {
        host.FreeJpegEncoder();
        return 0;
    }
    const LONG pitch = source->lDelta < 0 ? -source->lDelta : source->lDelta;
    std::unique_ptr<BYTE[]> copy;
    const BYTE* pixels = nullptr;
    LONG rowStep = pitch;
    if (width == source->sizlBitmap.cx && height == source->sizlBitmap.cy && source->lDelta < 0) {
        pixels = static_cast<const BYTE*>(source->pvBits);  // the whole bottom-up bitmap as it lies
    } else {
        rowStep = ((sourceBits * width + 31) / 32) * 4;
        copy.reset(new (std::nothrow) BYTE[size_t(rowStep) * height]());
        if (copy) {
            const size_t offset = size_t(origin.x) * sourceBits / 8;
            const size_t bytes = (size_t(width) * sourceBits + 7) / 8;
            for (LONG row = 0; row < height; ++row) {
                const BYTE* from = RowAt(source, origin.y + row) + offset;
                std::copy(from, from + bytes, copy.get() + size_t(height - 1 - row) * rowStep);
            }
            pixels = copy.get();
        }
    }
    int result = 0;
    if (pixels != nullptr) {
        JpegEncodeParams params{};
        params.sourcePixels = pixels;
        params.sourceBytes = static_cast<UINT>(size_t(height) * rowStep);
        params.width = static_cast<UINT>(width);
        params.height = static_cast<UINT>(height);
        params.rowStep = rowStep;
        params.bitsPerPixel = static_cast<WORD>(sourceBits);
        params.quality = static_cast<BYTE>(job.jpegQuality);
        params.sampling = static_cast<BYTE>(job.jpegSampling);
        params.colorOrder = sourceBits == 16 || (conversion & 4) ? 1 : 0;
        XlWriter& xl = draw.xl;
        if (draw.host.DrawSettings().bStopBlankPaper && !(xl.dwPageContent & XlContent::Image)) {
            const XlPixelBlock block{pixels, width, height, rowStep};
            if (Xl_JpegSourceHasContent(xl, block, sourceBits)) xl.dwPageContent |= XlContent::Image;
        }
        std::unique_ptr<BYTE[]> output;
        if (encode(&params, kJpegSizePass) == 0 && params.outputSize > 0) {
            output.reset(new (std::nothrow) BYTE[params.outputSize]());
            if (output) {
                params.outputBuffer = output.get();
                if (encode(&params, kJpegFillPass) == 0) {
                    Xl_WriteBeginImage(xl, static_cast<WORD>(width), static_cast<WORD>(height), 5,
                                       XlByte(XlColorMapping::eDirectPixel), destination);
                    Xl_WriteReadImage(xl, output.get(), 0, static_cast<WORD>(height), params.outputSize, kJpeg);
                    Xl_WriteOperator(xl, XlOperator::EndImage);
                    result = 1;
                }
            }
        }
    }
    host.FreeJpegEncoder();
    return result;
}

// One row of the source, from pixel `x0` on, as the image sends it: indexed rows shifted to
// start on a byte with the bits beyond the last pixel cleared, 24-bit rows copied, other depths
// converted to RGB through the translation.
void ReadImageRow(const BYTE* from, LONG x0, LONG width, const ImageFormat& format, XLATEOBJ* xlate, BYTE conversion,
                  BYTE* row)
{
    const size_t rowBits = size_t(width) * format.outputBits;
    const size_t plain = (rowBits + 7) / 8;
    if (format.sourceBits <= 8) {
        const size_t bitOffset = size_t(x0) * format.sourceBits;
        if (bitOffset % 8 != 0) Xl_ShiftRowBits(from + bitOffset / 8, row, rowBits, int(bitOffset % 8));
        else std::copy(from + bitOffset / 8, from + bitOffset / 8 + plain, row);
        // Bits beyond the last pixel are not the image's.
        if (rowBits % 8 != 0) row[plain - 1] &= BYTE(0xFF << (8 - rowBits % 8));
    } else if (conversion == 0) {
        std::copy(from + size_t(x0) * 3, from + size_t(x0) * 3 + plain, row);
    } else {
        Xl_ConvertRowToRgb(from + size_t(x0) * format.sourceBits / 8, row, xlate, conversion, format.sourceBits, width);
    }
}

// A padded row as PackBits, or raw when PackBits would not fit or gives nothing.
void AppendPackBitsRow(ImageBlocks& blocks, const BYTE* row, size_t padded, BYTE* compressed)
{
    const size_t count = Xl_PackBitsEncode(compressed, padded, row, padded);
    if (count == kXlRowDoesNotFit || count == 0) blocks.Append(row, padded, kNone);
    else blocks.Append(compressed, count, kRle);
}

// A row as DeltaRow against `seed` (null for the first row), behind its 16-bit length.
void AppendDeltaRow(ImageBlocks& blocks, const BYTE* row, const BYTE* seed, size_t plain, BYTE* compressed,
                    size_t compressedCapacity)
{
    const size_t capacity = compressedCapacity - 2;
    const size_t count = seed == nullptr ? Xl_DeltaRowEncodeFirst(row, compressed + 2, capacity, plain)
                                         : Xl_DeltaRowEncode(row, seed, compressed + 2, capacity, plain);
    compressed[0] = BYTE(count);
    compressed[1] = BYTE(count >> 8);
    blocks.Append(compressed, count + 2, kDeltaRow);
}

// The part of the source an image covers: the requested size from the source point, cut to the
// bitmap (a negative source point shortens it).
struct SourceArea {
    LONG x0, y0, width, height;
};

SourceArea ClipSource(const SURFOBJ* source, SIZEL size, POINTL sourcePoint)
{
    const LONG x0 = std::max<LONG>(sourcePoint.x, 0), y0 = std::max<LONG>(sourcePoint.y, 0);
    return {x0, y0, std::min<LONG>(size.cx + std::min<LONG>(sourcePoint.x, 0), source->sizlBitmap.cx - x0),
            std::min<LONG>(size.cy + std::min<LONG>(sourcePoint.y, 0), source->sizlBitmap.cy - y0)};
}

// The colour space an image is sent in, with the palette of an indexed source.
struct ImagePalette {
    BYTE colorSpace = 0;
    std::unique_ptr<BYTE[]> bytes;
    WORD length = 0;
};

// Sources of 8 bits or less always go indexed: as direct pixels in RGB their rows would be a
// third of the length the printer reads. Their palette is in the job's colour space (grey or
// RGB); without memory for it no colour space is sent. Deeper sources are RGB.
ImagePalette WriteColorSpace(XlDraw& draw, XLATEOBJ* xlate, const ImageFormat& format)
{
    ImagePalette palette;
    if (format.sourceBits > 8) {
        Xl_WriteSetColorSpace(draw.xl, XlByte(XlColorSpace::eRGB), nullptr, 0);
        return palette;
    }
    const bool grey = draw.host.DrawSettings().nColorMode == 1;
    palette.colorSpace = XlByte(grey ? XlColorSpace::eGray : XlColorSpace::eRGB);
    palette.bytes.reset(new (std::nothrow) BYTE[256 * 3]);
    if (palette.bytes) {
        palette.length = BuildPalette(draw, xlate, format.sourceBits, grey, palette.bytes.get());
        Xl_WriteSetColorSpace(draw.xl, palette.colorSpace, palette.bytes.get(), palette.length);
    }
    return palette;
}

// The buffers of the row loop: one row as sent (padded to 32 bits), the previous row as the
// DeltaRow seed, one compressed row, and a block of rows. Raw rows fit (65532 / P) / 2 to a
// block; compressed rows grow at most by the larger of PackBits' and DeltaRow's worst case.
struct RowBuffers {
    size_t rowBits = 0, padded = 0, plain = 0, rowsPerBlock = 0, compressedCapacity = 0;
    std::unique_ptr<BYTE[]> row, seed, compressed, block;

    bool Allocate(LONG width, int outputBits)
    {
        rowBits = size_t(width) * outputBits;
        padded = (rowBits + 31) / 32 * 4;
        plain = (rowBits + 7) / 8;
        rowsPerBlock = padded < 32767 ? (65532 / padded) / 2 : 1;
        compressedCapacity = std::max(padded * 6, Xl_DeltaRowBound(plain)) + 2;
        row.reset(new (std::nothrow) BYTE[padded]());
        seed.reset(new (std::nothrow) BYTE[padded]());
        compressed.reset(new (std::nothrow) BYTE[compressedCapacity]());
        block.reset(new (std::nothrow) BYTE[rowsPerBlock * compressedCapacity]());
        return row && seed && compressed && block;
    }
};

// Whether a row puts ink on the page, for the blank-page test.
bool RowHasContent(XlWriter& xl, const RowBuffers& buffers, const ImageFormat& format, const ImagePalette& palette)
{
    if (format.sourceBits <= 8 && palette.length > 0)
        return Xl_IndexedRowHasContent(xl, buffers.row.get(), buffers.padded, palette.colorSpace, palette.bytes.get(),
                                       palette.length, format.formatCode, buffers.rowBits);
    return Xl_RowHasContent(xl, buffers.row.get(), buffers.padded, format.outputBits, buffers.rowBits);
}

}  // namespace

bool Xl_DeltaRowAllowed(const XlImageJob& job) { return job.protocolClass >= 3 || job.protocolRevision != 0; }

BYTE Xl_ChooseCompression(const XlImageJob& job, LONG width, LONG height, bool noJpeg)
{
    BYTE mode;
    if (job.compressionMode == -1) {
        mode = kRle;
    } else if (job.compressionMode == 2) {
        // JPEG for images one block row high and 1280 pixels wide or more.
        const LONG blockRow = job.jpegSampling == 0 ? 16 : 8;
        if (job.jpegSampling < 0 || job.jpegSampling > 2) mode = kDeltaRow;
        else if (width < 1280) mode = kDeltaRow;
        else mode = height >= blockRow ? kJpeg : kRle;
    } else {
        mode = static_cast<BYTE>(job.compressionMode);
    }
    if (mode == kDeltaRow && !Xl_DeltaRowAllowed(job)) mode = kRle;
    if (noJpeg) mode = Xl_DeltaRowAllowed(job) ? kDeltaRow : kRle;
    return mode;
}

int Xl_WriteImage(XlDraw& draw, CLIPOBJ*, SURFOBJ* source, SIZEL size, POINTL sourcePoint, const RECTL& destination,
                  XLATEOBJ* xlate, bool noJpeg, bool gradient)
{
    XlWriter& xl = draw.xl;
    const XlImageJob job = draw.host.ImageJob();
    const SourceArea area = ClipSource(source, size, sourcePoint);
    BYTE mode = Xl_ChooseCompression(job, area.width, area.height, noJpeg);
    if (area.width < 1 || area.height < 1) return 1;
    ImageFormat format{};
    if (!FormatOf(source->iBitmapFormat, format)) return 0;
    const bool indexed = format.sourceBits <= 8;
    // A translation without a table gives an indexed source's palette through XLATEOBJ_iXlate.
    const BYTE conversion = indexed ? 0 : Xl_GetSourceConversion(xlate, format.sourceBits, gradient);

    // The image always starts at its destination's top-left corner, whatever the clip: the clip
    // in force (sent by the caller) cuts it on the page. A corner beyond the sint16 range is
    // reached in steps by SetCursor.
    const POINTL cursor{destination.left, destination.top};

    const ImagePalette palette = WriteColorSpace(draw, xlate, format);
    if (!indexed) {
        if (mode == kJpeg && source->lDelta < 0) {
            Xl_WriteSetCursor(xl, cursor.x, cursor.y);
            if (WriteJpegImage(draw, source, {area.x0, area.y0}, area.width, area.height, format.sourceBits,
                               destination, conversion))
                return 1;
        }
        // Direct colour is never sent uncompressed by choice.
        mode = Xl_DeltaRowAllowed(job) ? kDeltaRow : kRle;
    }
    // Rows are PackBits or DeltaRow; DeltaRow only where the printer's protocol has it.
    if (mode != kRle && !Xl_DeltaRowAllowed(job)) mode = kRle;

    RowBuffers buffers;
    if (!buffers.Allocate(area.width, format.outputBits)) return 0;

    Xl_WriteSetCursor(xl, cursor.x, cursor.y);
    Xl_WriteBeginImage(xl, static_cast<WORD>(area.width), static_cast<WORD>(area.height), format.formatCode,
                       XlByte(indexed ? XlColorMapping::eIndexedPixel : XlColorMapping::eDirectPixel), destination);
    const bool testBlank = draw.host.DrawSettings().bStopBlankPaper != 0;
    ImageBlocks blocks(xl, buffers.block.get(), buffers.rowsPerBlock);
    for (LONG index = 0; index < area.height; ++index) {
        ReadImageRow(RowAt(source, area.y0 + index), area.x0, area.width, format, xlate, conversion, buffers.row.get());
        if (testBlank && !(xl.dwPageContent & XlContent::Image) && RowHasContent(xl, buffers, format, palette))
            xl.dwPageContent |= XlContent::Image;
        if (mode == kRle) AppendPackBitsRow(blocks, buffers.row.get(), buffers.padded, buffers.compressed.get());
        else
            AppendDeltaRow(blocks, buffers.row.get(), index == 0 ? nullptr : buffers.seed.get(), buffers.plain,
                           buffers.compressed.get(), buffers.compressedCapacity);
        std::copy(buffers.row.get(), buffers.row.get() + buffers.padded, buffers.seed.get());
    }
    blocks.Flush();
    Xl_WriteOperator(xl, XlOperator::EndImage);
    return 1;
}
