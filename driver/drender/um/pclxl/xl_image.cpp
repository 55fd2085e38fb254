// Image and raster-pattern writers. Each opening is one run; data blocks pass through as given,
// except the 1-bit pattern definition, which pads its rows to the printer's 32-bit raster rows.
#include "xl_image.h"

#include "xl_graphics_state.h"

#include <algorithm>
#include <vector>

namespace {

// Xl_HatchPattern indexes this table with style - 1 and hands out pointers into it, so the order
// of the rows is the order of the styles.
constexpr BYTE kHatchPatterns[6][8] = {
    {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F},
    {0x7E, 0xFC, 0xF9, 0xF3, 0xE7, 0xCF, 0x9F, 0x3F}, {0x3F, 0x9F, 0xCF, 0xE7, 0xF3, 0xF9, 0xFC, 0x7E},
    {0x00, 0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F}, {0x7E, 0x3C, 0x99, 0xC3, 0xC3, 0x99, 0x3C, 0x7E},
};

constexpr BYTE kFormat1Bit = 1;
constexpr BYTE kFormat4Bit = 2;

// 8 x 8 brush patterns are drawn 8 dots wide, or 32 when the printer's colour patterns are on.
WORD BitPatternSize(XlWriter& xl) { return xl.host->DocumentSettings().nColorPattern != 0 ? 32 : 8; }

// Builds the opening without sending it. Each value stands before the attribute that names it, and
// the operator closes the list, as the stream format requires. Xl_WriteBeginRastPattern adds the
// brush-cache update to it, while Xl_DefineBitPattern uses it alone.
XlRun BeginRastPatternRun(SHORT patternId, WORD sourceWidth, WORD sourceHeight, WORD destinationWidth,
                          WORD destinationHeight, BYTE colorDepth, BYTE colorMapping)
{
    return XlRun()
        .UByte(colorMapping)
        .Attr(XlAttribute::ColorMapping)
        .UByte(colorDepth)
        .Attr(XlAttribute::ColorDepth)
        .UInt16(sourceWidth)
        .Attr(XlAttribute::SourceWidth)
        .UInt16(sourceHeight)
        .Attr(XlAttribute::SourceHeight)
        .UInt16XY(destinationWidth, destinationHeight)
        .Attr(XlAttribute::DestinationSize)
        .SInt16(patternId)
        .Attr(XlAttribute::PatternDefineID)
        .UByte(XlByte(XlPatternPersistence::eSessionPattern))
        .Attr(XlAttribute::PatternPersistence)
        .Op(XlOperator::BeginRastPattern);
}

// The data header must be the last item and its count exact: the caller writes that many bytes
// straight after this run, and a printer would read a shortfall out of the operators that follow.
XlRun ReadBlockRun(XlOperator op, WORD startLine, WORD blockHeight, BYTE compressMode, DWORD byteCount)
{
    return XlRun()
        .UInt16(startLine)
        .Attr(XlAttribute::StartLine)
        .UInt16(blockHeight)
        .Attr(XlAttribute::BlockHeight)
        .UByte(compressMode)
        .Attr(XlAttribute::CompressMode)
        .Op(op)
        .DataHeader(byteCount);
}

// Takes a 64-bit value so that callers can subtract or multiply LONG and WORD sizes without
// overflow first: -5 becomes 0 and 80000 becomes 65535.
WORD ClampSize(LONGLONG value) { return static_cast<WORD>(std::clamp<LONGLONG>(value, 0, 0xFFFF)); }

}  // namespace

BYTE Xl_ColorDepthOfFormat(BYTE formatCode)
{
    if (formatCode == kFormat1Bit) return XlByte(XlColorDepth::e1Bit);
    if (formatCode == kFormat4Bit) return XlByte(XlColorDepth::e4Bit);
    return XlByte(XlColorDepth::e8Bit);
}

void Xl_WriteBeginImage(XlWriter& xl, WORD sourceWidth, WORD sourceHeight, BYTE formatCode, BYTE colorMapping,
                        const RECTL& destination)
{
    // The first operand is widened before the subtraction, since the distance between two LONG
    // edges may not fit a LONG. A reversed rectangle gives size 0.
    const WORD width = ClampSize(LONGLONG(destination.right) - destination.left);
    const WORD height = ClampSize(LONGLONG(destination.bottom) - destination.top);
    Xl_Emit(xl, XlRun()
                    .UByte(colorMapping)
                    .Attr(XlAttribute::ColorMapping)
                    .UByte(Xl_ColorDepthOfFormat(formatCode))
                    .Attr(XlAttribute::ColorDepth)
                    .UInt16(sourceWidth)
                    .Attr(XlAttribute::SourceWidth)
                    .UInt16(sourceHeight)
                    .Attr(XlAttribute::SourceHeight)
                    .UInt16XY(width, height)
                    .Attr(XlAttribute::DestinationSize)
                    .Op(XlOperator::BeginImage));
}

void Xl_WriteReadImage(XlWriter& xl, const BYTE* data, WORD startLine, WORD blockHeight, DWORD byteCount,
                       BYTE compressMode)
{
    // Tested before the header goes out, because a header without its bytes would break the
    // stream.
    if (data == nullptr) return;
    Xl_Emit(xl, ReadBlockRun(XlOperator::ReadImage, startLine, blockHeight, compressMode, byteCount));
    Xl_WriteBytes(xl, data, byteCount);
}

void Xl_WriteBeginRastPattern(XlWriter& xl, SHORT patternId, WORD sourceWidth, WORD sourceHeight, WORD destinationWidth,
                              WORD destinationHeight, BYTE formatCode, BYTE colorMapping)
{
    Xl_Emit(xl, BeginRastPatternRun(patternId, sourceWidth, sourceHeight, destinationWidth, destinationHeight,
                                    Xl_ColorDepthOfFormat(formatCode), colorMapping));
    // Only the kind is recorded, with no bytes to compare. Xl_IsDrawingVisible relies on this kind
    // to look the current pattern up among the white ones.
    Xl_CacheBrushSource(xl, XlKind::PatternDefined, nullptr, 0);
}

void Xl_BeginScaledRastPattern(XlWriter& xl, WORD sourceWidth, WORD sourceHeight, BYTE formatCode, BYTE colorMapping)
{
    // The factor of 4 matches BitPatternSize, which goes from 8 to 32 dots under the same setting.
    // A source 20000 dots wide would become 80000 and is clamped to 65535.
    const int factor = xl.host->DocumentSettings().nColorPattern != 0 ? 4 : 1;
    Xl_WriteBeginRastPattern(xl, static_cast<SHORT>(xl.gs.wPatternId), sourceWidth, sourceHeight,
                             ClampSize(LONGLONG(sourceWidth) * factor), ClampSize(LONGLONG(sourceHeight) * factor),
                             formatCode, colorMapping);
}

void Xl_WriteReadRastPattern(XlWriter& xl, const BYTE* data, WORD startLine, WORD blockHeight, DWORD byteCount,
                             BYTE compression)
{
    if (data == nullptr) return;
    // Only the encoder's own code is translated; any other value is written unchanged and so must
    // already be a CompressMode value.
    const BYTE mode = compression == kXlPatternDeltaRow ? XlByte(XlCompressMode::eDeltaRowCompression) : compression;
    Xl_Emit(xl, ReadBlockRun(XlOperator::ReadRastPattern, startLine, blockHeight, mode, byteCount));
    Xl_WriteBytes(xl, data, byteCount);
}

void Xl_WriteEndRastPattern(XlWriter& xl)
{
    // The brush selected is gs.wPatternId, whatever id the pattern was begun under. The two agree
    // after Xl_BeginScaledRastPattern; a caller of Xl_WriteBeginRastPattern has to pass that same
    // id.
    Xl_Emit(xl, XlRun()
                    .Op(XlOperator::EndRastPattern)
                    .SInt16(static_cast<SHORT>(xl.gs.wPatternId))
                    .Attr(XlAttribute::PatternSelectID)
                    .Op(XlOperator::SetBrushSource));
}

void Xl_DefineBitPattern(XlWriter& xl, SHORT patternId, const BYTE* bits, DWORD byteCount, WORD width, WORD height)
{
    // A height of 0 must leave here, as the row length is found by dividing by it.
    if (bits == nullptr || height == 0) return;
    // Raster rows reach the printer padded to 4 bytes; rows already that long need none.
    const DWORD rowBytes = byteCount / height;
    // The outer modulo turns a padding of 4 into 0 for rows already aligned. Rows of 1 byte get 3
    // more, so 8 bytes in 8 rows make a dataLength of 32; rows of 4 bytes get none.
    const DWORD padding = (4 - rowBytes % 4) % 4;
    const DWORD dataLength = (rowBytes + padding) * height;
    const WORD size = BitPatternSize(xl);
    // The pattern is drawn as a square of 8 or 32 dots, whatever its width and height in pixels.
    // The brush cache is left as it was.
    Xl_Emit(xl, BeginRastPatternRun(patternId, width, height, size, size, XlByte(XlColorDepth::e1Bit),
                                    XlByte(XlColorMapping::eIndexedPixel)));
    Xl_Emit(xl,
            ReadBlockRun(XlOperator::ReadRastPattern, 0, height, XlByte(XlCompressMode::eNoCompression), dataLength));
    std::vector<BYTE> padded;
    padded.reserve(dataLength);
    // Each source row is copied and followed by its zero bytes, which brings the buffer to exactly
    // dataLength.
    for (WORD row = 0; row < height; ++row) {
        padded.insert(padded.end(), bits + DWORD(row) * rowBytes, bits + DWORD(row + 1) * rowBytes);
        padded.insert(padded.end(), padding, BYTE{0});
    }
    Xl_WriteBytes(xl, padded.data(), padded.size());
    // Ends the definition without selecting it, unlike Xl_WriteEndRastPattern, so making it the
    // brush is left to the caller.
    Xl_WriteOperator(xl, XlOperator::EndRastPattern);
}

// The pointer leads to 8 bytes of static data, which the caller must not free.
const BYTE* Xl_HatchPattern(int style) { return style >= 1 && style <= 6 ? kHatchPatterns[style - 1] : nullptr; }
