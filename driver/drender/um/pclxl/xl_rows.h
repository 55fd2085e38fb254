// Byte-level work behind raster images and patterns: the PackBits and DeltaRow row encoders,
// the blank-page tests of rows, palettes and JPEG sources with the list of all-white raster
// patterns, and the reductions of colour bitmaps to 8-bit grey for monochrome printing. Nothing
// here writes to the stream.
#pragma once

#include "xl_writer.h"

// An encoder's answer when its output would not fit the capacity given: the caller sends the
// row another way (for PackBits given the raw length as capacity: raw).
constexpr size_t kXlRowDoesNotFit = static_cast<size_t>(-1);

// How the encoders and blank tests scan rows: 16 bytes at a time with SSE2 vectors (the encoders
// 64 at a time on processors with AVX-512 byte compression, found at run time), or 8 at a time
// in portable machine words. Both give the same bytes; the vector scan is used where the build
// has it, the portable one elsewhere and as the reference. Asked for the vector scan, the
// encoders look at a few places of a long row first and take the word scan for rows of long
// repeats (PackBits) or of scattered changes (DeltaRow), where it is as fast.
enum class XlScan { Portable, Vector };
XlScan Xl_BestScan();

// PackBits (eRLECompression): runs of a count byte and data. 0 for a null row or length 0.
size_t Xl_PackBitsBound(size_t length);
size_t Xl_PackBitsEncode(BYTE* out, size_t capacity, const BYTE* row, size_t length);
size_t Xl_PackBitsEncodeWith(XlScan scan, BYTE* out, size_t capacity, const BYTE* row, size_t length);

// DeltaRow (eDeltaRowCompression) commands of one row, without the 2-byte row count the caller
// writes in front. The first row of an image or pattern replaces every byte; later rows only
// the bytes that differ from the seed row (an unchanged row encodes to 0 bytes).
size_t Xl_DeltaRowBound(size_t length);
size_t Xl_DeltaRowEncodeFirst(const BYTE* row, BYTE* out, size_t capacity, size_t length);
size_t Xl_DeltaRowEncode(const BYTE* row, const BYTE* seed, BYTE* out, size_t capacity, size_t length);
size_t Xl_DeltaRowEncodeWith(XlScan scan, const BYTE* row, const BYTE* seed, BYTE* out, size_t capacity, size_t length);

// Blank-page tests: true when a pixel is not white. White is an 8-bit value of 254 or 255, the
// 16-bit pixel 0x7FFF, and six near-white RGB triples for 24 and 32 bits. Pixel counts are
// bounded by the row's bytes; an unknown depth counts as content.
bool Xl_RowHasContent(const XlWriter& xl, const BYTE* row, size_t rowBytes, int bitsPerPixel, size_t rowBits);
// Indexed rows: the palette decides first (all white: no content, none white: content); only a
// mixed palette makes the pixels (depth code 1 = 1 bit, 2 = 4 bits, 3 = 8 bits) be looked at.
// Content already on the page (image bit) answers true at once.
bool Xl_IndexedRowHasContent(const XlWriter& xl, const BYTE* row, size_t rowBytes, BYTE colorSpace, const BYTE* palette,
                             size_t paletteBytes, int depthCode, size_t rowBits);

// A block of pixels as the JPEG encoder takes it: rows |pitch| bytes apart from `bits`.
struct XlPixelBlock {
    const BYTE* bits;
    LONG width;
    LONG height;
    LONG pitch;
};
bool Xl_JpegSourceHasContent(const XlWriter& xl, const XlPixelBlock& block, int bitsPerPixel);

// Adds or removes a raster-pattern id of the white-pattern list (replacing the array whole).
// False for id 0 or when the new array cannot be allocated (the list stays as it was).
bool Xl_UpdateWhitePatternList(XlWriter& xl, SHORT patternId, bool add);

// A bitmap surface: the first scan line at `bits`, rows `stride` bytes apart (negative for
// bottom-up surfaces).
struct XlSurface {
    BYTE* bits;
    LONG width;
    LONG height;
    LONG stride;
    int bitsPerPixel;
};

// The colour translation of the source (the graphics engine's translation object).
class XlColorTranslate {
public:
    virtual ~XlColorTranslate() = default;
    virtual DWORD Translate(DWORD pixel) = 0;  // colour with red in bits 0-7
};

// Reduce the rectangle of `size` at `origin` (clipped to the source) of a 16-, 24- or 32-bit
// source into the 8-bit destination at the same coordinates: grey levels, or print with black
// (255 for pure white, 0 for every other colour). False when the clipped rectangle is empty, the
// source depth is another, or the destination is not an 8-bit surface covering it.
bool Xl_ConvertBitmapToGray(const XlSurface& source, SIZEL size, POINTL origin, XlColorTranslate* translate,
                            XlSurface& destination);
bool Xl_ConvertBitmapPrintWithBlack(const XlSurface& source, SIZEL size, POINTL origin, XlColorTranslate* translate,
                                    XlSurface& destination);
// Grey level of a colour (red in bits 0-7, green 8-15, blue 16-23).
BYTE Xl_GrayLevel(DWORD color);
