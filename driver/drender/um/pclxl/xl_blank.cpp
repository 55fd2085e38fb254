// Blank-page tests of image rows, indexed rows and JPEG sources, the white-pattern list, and the
// monochrome reductions of colour bitmaps.
#include "xl_rows.h"

#include "xl_tags.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>

namespace {

// Decides whether image data would mark the paper, keeps the list of white patterns, and reduces
// colour bitmaps to 8-bit surfaces. The direct-colour tests, for rows and JPEG sources, check the
// depth first and then share one scan that reads eight bytes at a time and goes back to single
// pixels where bytes of 254 leave the answer open. Indexed rows are judged through their palette,
// so pixels are read only when white and other entries are mixed. Both reductions share one
// clipping loop and differ in how a colour becomes an output byte.
bool IsWhite8(BYTE value) { return value >= 254; }

// Read low byte first, so white is stored as the bytes FF 7F.
bool IsWhite16(const BYTE* pixel) { return (pixel[0] | (pixel[1] << 8)) == 0x7FFF; }

// Pure white and the near-white triples the printer prints as paper; (255, 254, 254) and
// (254, 255, 255) are not among them.
bool IsWhiteTriple(const BYTE* p)
{
    static constexpr BYTE kWhite[6][3] = {
        {255, 255, 255}, {254, 254, 254}, {255, 254, 255}, {254, 254, 255}, {255, 255, 254}, {254, 255, 254},
    };
    return std::any_of(std::begin(kWhite), std::end(kWhite),
                       [&](const BYTE(&w)[3]) { return p[0] == w[0] && p[1] == w[1] && p[2] == w[2]; });
}

// Tests `pixels` pixels of 16, 24 or 32 bits one at a time; an unknown depth counts as content.
bool EachPixelHasContent(const BYTE* row, size_t pixels, int bitsPerPixel)
{
    const size_t step = static_cast<size_t>(bitsPerPixel) / 8;
    for (size_t i = 0; i < pixels; ++i) {
        const BYTE* pixel = row + i * step;
        const bool white = bitsPerPixel == 16 ? IsWhite16(pixel) : IsWhiteTriple(pixel);
        if (!white) return true;
    }
    return false;
}

// Copies the bytes because a row or an offset into it need not be aligned for a 64-bit read.
uint64_t LoadWord(const BYTE* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

constexpr uint64_t kAllOnes = ~uint64_t{0};
// OR-ing this in turns a byte of 254 into 255 and leaves a lower one short of it: 0xFE becomes
// 0xFF, but 0xFD stays 0xFD. One comparison with kAllOnes then tests eight bytes.
constexpr uint64_t kLowBits = 0x0101010101010101ull;

// As EachPixelHasContent, eight bytes at a time. Every white value is made of bytes 254 and 255,
// so a byte below 254 is content at once; words of 255 only are white; a row with some 254 bytes
// and none lower is decided pixel by pixel.
bool PixelsHaveContent(const BYTE* row, size_t pixels, int bitsPerPixel)
{
    // The word constants below assume that the first byte in memory is the lowest; other machines
    // take the pixel loop.
    if constexpr (std::endian::native != std::endian::little) return EachPixelHasContent(row, pixels, bitsPerPixel);
    const size_t step = static_cast<size_t>(bitsPerPixel) / 8;
    const size_t bytes = pixels * step;
    size_t i = 0;
    if (bitsPerPixel == 16) {
        // One word holds four 16-bit pixels. They have a single white value, so a mismatch settles
        // the row.
        for (; i + 8 <= bytes; i += 8)
            if (LoadWord(row + i) != 0x7FFF7FFF7FFF7FFFull) return true;
    } else {
        // The fourth byte of a 32-bit pixel is not looked at.
        const uint64_t unused = bitsPerPixel == 32 ? 0xFF000000FF000000ull : 0;
        // Whether 254 is white depends on its neighbours: (254, 254, 255) is, (255, 254, 254) is
        // not. The loop just notes that one was seen and keeps looking for a byte that decides at
        // once.
        bool nearWhite = false;
        for (; i + 8 <= bytes; i += 8) {
            const uint64_t word = LoadWord(row + i) | unused;
            if ((word | kLowBits) != kAllOnes) return true;
            nearWhite = nearWhite || word != kAllOnes;
        }
        // The position of the 254 was not kept, so the whole row is checked again.
        if (nearWhite) return EachPixelHasContent(row, pixels, bitsPerPixel);
    }
    // Words can end inside a 24-bit pixel. With 3 pixels (9 bytes) the loop stops at i = 8, done
    // is 2, and the tail check restarts at byte 6, the start of the third pixel.
    const size_t done = i / step;
    return EachPixelHasContent(row + done * step, pixels - done, bitsPerPixel);
}

// True when a byte of the row is below 254, eight bytes at a time.
bool BytesHaveContent(const BYTE* row, size_t count)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
        if ((LoadWord(row + i) | kLowBits) != kAllOnes) return true;
    return std::any_of(row + i, row + count, [](BYTE b) { return !IsWhite8(b); });
}

bool IsDirectDepth(int bitsPerPixel) { return bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32; }

// Zero marks an unknown depth code, which Xl_IndexedRowHasContent takes as content.
int IndexBits(int depthCode)
{
    switch (depthCode) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 8;
    default: return 0;
    }
}

// The leftmost pixel sits in the highest bits: in a 4-bit row the byte 0x3A gives index 3, then
// 10.
unsigned PixelIndex(const BYTE* row, size_t i, int bits)
{
    if (bits == 8) return row[i];
    if (bits == 4) return (row[i / 2] >> ((i & 1) ? 0 : 4)) & 0x0F;
    return (row[i / 8] >> (7 - (i & 7))) & 1;
}

struct Rgb {
    BYTE red, green, blue;
};

Rgb ColorOf(DWORD color)
{
    return {static_cast<BYTE>(color), static_cast<BYTE>(color >> 8), static_cast<BYTE>(color >> 16)};
}

// Red goes in the low byte, the layout ColorOf takes apart: (0x40, 0x80, 0xFF) gives 0x00FF8040.
DWORD ColorValue(BYTE red, BYTE green, BYTE blue) { return red | (green << 8) | (DWORD(blue) << 16); }

enum class Reduction { Gray, PrintWithBlack };

// The colour of one source pixel, as the reduction sees it.
DWORD SourceColor(const BYTE* pixel, int bitsPerPixel, XlColorTranslate* translate, Reduction reduction)
{
    if (bitsPerPixel == 16) {
        const DWORD value = pixel[0] | (pixel[1] << 8);
        if (translate != nullptr) return translate->Translate(value);
        // 5 bits each of red, green, blue from the low bits up.
        return ColorValue(static_cast<BYTE>((value & 0x1F) * 8), static_cast<BYTE>(((value >> 5) & 0x1F) * 8),
                          static_cast<BYTE>(((value >> 10) & 0x1F) * 8));
    }
    // 24 and 32 bits: blue, green, red in the first three bytes.
    const DWORD asStored = ColorValue(pixel[2], pixel[1], pixel[0]);
    // For these depths the grey reduction works on the stored colour even when a translator is
    // given.
    if (reduction == Reduction::Gray || translate == nullptr) return asStored;
    // The translator gets the pixel's bytes in memory order, blue lowest, unlike asStored, where
    // red is lowest.
    DWORD value = pixel[0] | (pixel[1] << 8) | (DWORD(pixel[2]) << 16);
    if (bitsPerPixel == 32) value |= DWORD(pixel[3]) << 24;
    return translate->Translate(value);
}

// Clips the rectangle to the source, then writes one byte per pixel at the same row and column in
// the destination. Returns false, with nothing written, for an unsupported depth, missing bits or
// an empty rectangle.
bool Reduce(const XlSurface& source, SIZEL size, POINTL origin, XlColorTranslate* translate, XlSurface& destination,
            Reduction reduction)
{
    if (!IsDirectDepth(source.bitsPerPixel) || source.bits == nullptr || destination.bits == nullptr ||
        destination.bitsPerPixel != 8)
        return false;
    // 64-bit values keep the sums of origin and size below from overflowing.
    LONGLONG x = origin.x, y = origin.y, width = size.cx, height = size.cy;
    // A negative origin cuts off the part outside the bitmap: x = -10 with width 100 becomes x = 0
    // with width 90.
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    width = std::min<LONGLONG>(width, LONGLONG(source.width) - x);
    height = std::min<LONGLONG>(height, LONGLONG(source.height) - y);
    if (width <= 0 || height <= 0) return false;
    // The destination is not clipped against; a rectangle that does not fit it is refused before
    // the first write.
    if (x + width > destination.width || y + height > destination.height) return false;
    const size_t step = static_cast<size_t>(source.bitsPerPixel) / 8;
    for (LONGLONG row = y; row < y + height; ++row) {
        const BYTE* in = source.bits + row * source.stride;
        BYTE* out = destination.bits + row * destination.stride;
        for (LONGLONG column = x; column < x + width; ++column) {
            const DWORD color = SourceColor(in + column * step, source.bitsPerPixel, translate, reduction);
            if (reduction == Reduction::Gray) out[column] = Xl_GrayLevel(color);
            else out[column] = (color & 0xFFFFFF) == 0xFFFFFF ? 255 : 0;
        }
    }
    return true;
}

}  // namespace

// The weights add up to 100, so white stays exactly 255; pure red gives 30 * 255 / 100 = 76,
// rounded down.
BYTE Xl_GrayLevel(DWORD color)
{
    const Rgb c = ColorOf(color);
    return static_cast<BYTE>((30 * c.red + 59 * c.green + 11 * c.blue) / 100);
}

bool Xl_RowHasContent(const XlWriter& xl, const BYTE* row, size_t rowBytes, int bitsPerPixel, size_t rowBits)
{
    if (row == nullptr) return false;
    if (bitsPerPixel < 16) return BytesHaveContent(row, rowBytes);
    // A depth that cannot be judged counts as content, so its page is not taken for blank.
    if (!IsDirectDepth(bitsPerPixel)) return true;
    const size_t step = static_cast<size_t>(bitsPerPixel) / 8;
    // The shorter of the two lengths wins, which keeps padding bits out of the test and the scan
    // inside the row.
    return PixelsHaveContent(row, std::min(rowBits / bitsPerPixel, rowBytes / step), bitsPerPixel);
}

// Marks the white palette entries first and looks at the row's indices only if the palette alone
// does not decide.
bool Xl_IndexedRowHasContent(const XlWriter& xl, const BYTE* row, size_t rowBytes, BYTE colorSpace, const BYTE* palette,
                             size_t paletteBytes, int depthCode, size_t rowBits)
{
    // The page is already known to carry an image, so the scan could add nothing.
    if ((xl.dwPageContent & XlContent::Image) != 0) return true;
    const bool grey = colorSpace == XlByte(XlColorSpace::eGray);
    const size_t entrySize = grey ? 1 : 3;
    const size_t entries = palette == nullptr ? 0 : paletteBytes / entrySize;
    bool white[256] = {};
    size_t whiteCount = 0;
    for (size_t i = 0; i < entries && i < 256; ++i) {
        white[i] = grey ? IsWhite8(palette[i]) : IsWhiteTriple(palette + 3 * i);
        whiteCount += white[i];
    }
    // With an all-white palette the row is blank whatever its indices are; it is not read and may
    // be null.
    if (entries != 0 && whiteCount == entries) return false;
    // This also covers a missing or empty palette, which counts as content.
    if (whiteCount == 0) return true;
    const int bits = IndexBits(depthCode);
    if (bits == 0 || row == nullptr) return true;
    const size_t pixels = std::min(rowBits / bits, rowBytes * 8 / bits);
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned index = PixelIndex(row, i, bits);
        // An index past the end of the palette has no known colour and counts as content.
        if (index >= entries || !white[index]) return true;
    }
    return false;
}

bool Xl_JpegSourceHasContent(const XlWriter& xl, const XlPixelBlock& block, int bitsPerPixel)
{
    if (!IsDirectDepth(bitsPerPixel)) return true;
    if (block.bits == nullptr || block.width <= 0) return false;
    // Widened before the sign is dropped, since the lowest LONG has no positive counterpart.
    const size_t pitch = static_cast<size_t>(block.pitch < 0 ? -LONGLONG(block.pitch) : block.pitch);
    for (LONG y = 0; y < block.height; ++y)
        if (PixelsHaveContent(block.bits + y * pitch, static_cast<size_t>(block.width), bitsPerPixel)) return true;
    return false;
}

// Returns true when the list ends up as asked, including when it already was. It returns false for
// id 0, a full list or a failed allocation, and the list then stays as it was.
bool Xl_UpdateWhitePatternList(XlWriter& xl, SHORT patternId, bool add)
{
    if (patternId == 0) return false;
    WhitePatternList& list = xl.whitePatterns;
    SHORT* const end = list.ids + list.count;
    const bool listed = list.ids != nullptr && std::find(list.ids, end, patternId) != end;
    if (add == listed) return true;  // nothing to change
    // Removal gets here only for a listed id, so the count is at least 1 and cannot wrap.
    const size_t newCount = add ? size_t(list.count) + 1 : size_t(list.count) - 1;
    if (newCount > 0xFFFF) return false;
    SHORT* ids = nullptr;
    if (newCount != 0) {
        ids = new (std::nothrow) SHORT[newCount];
        if (ids == nullptr) return false;
        if (add) {
            std::copy(list.ids, end, ids);
            ids[newCount - 1] = patternId;
        } else {
            // An id is added only when absent, so it occurs once and exactly newCount ids are
            // copied.
            std::remove_copy(list.ids, end, ids, patternId);
        }
    }
    // The old array is released only now, after its ids have been copied; removing the last id
    // leaves a null pointer and count 0.
    delete[] list.ids;
    list.ids = ids;
    list.count = static_cast<WORD>(newCount);
    return true;
}

bool Xl_ConvertBitmapToGray(const XlSurface& source, SIZEL size, POINTL origin, XlColorTranslate* translate,
                            XlSurface& destination)
{
    return Reduce(source, size, origin, translate, destination, Reduction::Gray);
}

bool Xl_ConvertBitmapPrintWithBlack(const XlSurface& source, SIZEL size, POINTL origin, XlColorTranslate* translate,
                                    XlSurface& destination)
{
    return Reduce(source, size, origin, translate, destination, Reduction::PrintWithBlack);
}
