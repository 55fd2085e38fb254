// The row conversions of 16-, 24- and 32-bit sources into the red, green, blue bytes an image
// sends. The plain ones (red and blue exchanged, a 32-bit pixel's fourth byte dropped) take whole
// blocks of pixels as SSSE3 or AVX2 byte shuffles where the processor has them, and the row's end
// pixel by pixel; translated sources go through the engine's translation a pixel at a time. Which
// conversion a source gets is decided in xl_draw_blit.cpp.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "xl_draw.h"

// The shuffles are compiled for their instruction sets function by function and chosen at run
// time, so the library still runs on any x86-64 processor.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define XL_RGB_SHUFFLE 1
#define XL_RGB_SSSE3 __attribute__((target("ssse3")))
#define XL_RGB_AVX2 __attribute__((target("avx2")))
#endif

namespace {

// Red and blue exchanged from pixel `x` to `width`, `step` source bytes a pixel.
void SwapPixels(const BYTE* source, BYTE* target, int step, size_t x, size_t width)
{
    source += x * size_t(step);
    target += x * 3;
    if constexpr (std::endian::native == std::endian::little) {
        // A pixel as one 4-byte move with its first and third bytes exchanged, the fourth byte
        // left for the next pixel to overwrite; the last pixel goes byte by byte, so that nothing
        // is read or written past the rows.
        for (; x + 1 < width; ++x, source += step, target += 3) {
            uint32_t pixel;
            std::memcpy(&pixel, source, sizeof pixel);
            pixel = ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
            std::memcpy(target, &pixel, sizeof pixel);
        }
    }
    for (; x < width; ++x, source += step, target += 3)
        target[0] = source[2], target[1] = source[1], target[2] = source[0];
}

// The first three bytes of each 32-bit pixel from pixel `x` to `width`.
void DropFourthPixels(const BYTE* source, BYTE* target, size_t x, size_t width)
{
    source += x * 4;
    target += x * 3;
    for (; x < width; ++x, source += 4, target += 3)
        target[0] = source[0], target[1] = source[1], target[2] = source[2];
}

#if defined(XL_RGB_SHUFFLE)
// Byte patterns of one 16-byte lane. Swapping 24-bit pixels a lane at a time takes five pixels
// (15 bytes) and leaves the sixteenth byte where it is, for the next block to write again; the
// AVX2 blocks take four pixels (12 bytes) a lane and keep the lane's last four bytes. Packing
// 32-bit pixels takes four into the lane's first 12 bytes, swapped or as they are; the last four
// bytes (zero) are overwritten by the next block.
alignas(16) constexpr BYTE kSwap24[16] = {2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15};
alignas(16) constexpr BYTE kSwap24Of12[16] = {2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15};
alignas(16) constexpr BYTE kSwap32[16] = {2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 0x80, 0x80, 0x80, 0x80};
alignas(16) constexpr BYTE kDrop32[16] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0x80, 0x80, 0x80, 0x80};

bool HasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

__m128i LoadPattern(const BYTE (&pattern)[16]) { return _mm_load_si128(reinterpret_cast<const __m128i*>(pattern)); }

// Each block below reads and writes more bytes than it moves on, so a block runs only while its
// whole read and write lie inside the row; the functions return the pixels done, and the rest
// goes pixel by pixel. Two blocks a turn keep the shuffle unit busy.

XL_RGB_SSSE3 void Swap24Lane(const BYTE* source, BYTE* target, __m128i pattern)
{
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_shuffle_epi8(pixels, pattern));
}

// Five pixels a block: 16 bytes read and written, 15 moved on.
XL_RGB_SSSE3 size_t Swap24Ssse3(const BYTE* source, BYTE* target, size_t width)
{
    const __m128i pattern = LoadPattern(kSwap24);
    const size_t bytes = width * 3;
    size_t at = 0;
    for (; at + 31 <= bytes; at += 30) {
        Swap24Lane(source + at, target + at, pattern);
        Swap24Lane(source + at + 15, target + at + 15, pattern);
    }
    if (at + 16 <= bytes) Swap24Lane(source + at, target + at, pattern), at += 15;
    return at / 3;
}

// Eight pixels a block: 32 bytes read, the lanes given bytes 0-15 and 12-27, four pixels of each
// swapped, the two twelves joined and 32 bytes written (24 of them the block's).
XL_RGB_AVX2 __m256i Swap24Block(const BYTE* source, __m256i pattern)
{
    const __m256i spread = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i joined = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    const __m256i swapped = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(pixels, spread), pattern);
    return _mm256_permutevar8x32_epi32(swapped, joined);
}

XL_RGB_AVX2 size_t Swap24Avx2(const BYTE* source, BYTE* target, size_t width)
{
    const __m256i pattern = _mm256_broadcastsi128_si256(LoadPattern(kSwap24Of12));
    const size_t bytes = width * 3;
    size_t at = 0;
    for (; at + 56 <= bytes; at += 48) {
        const __m256i first = Swap24Block(source + at, pattern), second = Swap24Block(source + at + 24, pattern);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + at), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + at + 24), second);
    }
    if (at + 32 <= bytes) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + at), Swap24Block(source + at, pattern));
        at += 24;
    }
    return at / 3;
}

// Four pixels a block: 16 bytes read, 16 written (12 of them the block's).
XL_RGB_SSSE3 size_t Pack32Ssse3(const BYTE* source, BYTE* target, size_t width, const BYTE (&patternBytes)[16])
{
    const __m128i pattern = LoadPattern(patternBytes);
    size_t x = 0;
    for (; 3 * x + 28 <= 3 * width; x += 8) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * x));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * x + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 3 * x), _mm_shuffle_epi8(first, pattern));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 3 * x + 12), _mm_shuffle_epi8(second, pattern));
    }
    if (3 * x + 16 <= 3 * width) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 3 * x), _mm_shuffle_epi8(pixels, pattern));
        x += 4;
    }
    return x;
}

// Eight pixels a block: 32 bytes read, the two lanes' twelves joined, 32 bytes written (24 of
// them the block's).
XL_RGB_AVX2 __m256i Pack32Block(const BYTE* source, __m256i pattern)
{
    const __m256i joined = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, pattern), joined);
}

XL_RGB_AVX2 size_t Pack32Avx2(const BYTE* source, BYTE* target, size_t width, const BYTE (&patternBytes)[16])
{
    const __m256i pattern = _mm256_broadcastsi128_si256(LoadPattern(patternBytes));
    size_t x = 0;
    for (; 3 * x + 56 <= 3 * width; x += 16) {
        const __m256i first = Pack32Block(source + 4 * x, pattern), second = Pack32Block(source + 4 * x + 32, pattern);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 3 * x), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 3 * x + 24), second);
    }
    if (3 * x + 32 <= 3 * width) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 3 * x), Pack32Block(source + 4 * x, pattern));
        x += 8;
    }
    return x;
}
#endif

// Pixels the blocks of the instruction set convert from the row's start (none without one).
size_t SwapBlocks(XlRowShuffle shuffle, const BYTE* source, BYTE* target, int step, size_t width)
{
#if defined(XL_RGB_SHUFFLE)
    if (step == 3) {
        if (shuffle == XlRowShuffle::Avx2) return Swap24Avx2(source, target, width);
        if (shuffle == XlRowShuffle::Ssse3) return Swap24Ssse3(source, target, width);
    } else if (step == 4) {
        if (shuffle == XlRowShuffle::Avx2) return Pack32Avx2(source, target, width, kSwap32);
        if (shuffle == XlRowShuffle::Ssse3) return Pack32Ssse3(source, target, width, kSwap32);
    }
#else
    (void)shuffle, (void)source, (void)target, (void)step, (void)width;
#endif
    return 0;
}

size_t DropFourthBlocks(XlRowShuffle shuffle, const BYTE* source, BYTE* target, size_t width)
{
#if defined(XL_RGB_SHUFFLE)
    if (shuffle == XlRowShuffle::Avx2) return Pack32Avx2(source, target, width, kDrop32);
    if (shuffle == XlRowShuffle::Ssse3) return Pack32Ssse3(source, target, width, kDrop32);
#else
    (void)shuffle, (void)source, (void)target, (void)width;
#endif
    return 0;
}

}  // namespace

XlRowShuffle Xl_BestRowShuffle()
{
#if defined(XL_RGB_SHUFFLE)
    if (HasAvx2()) return XlRowShuffle::Avx2;
    if (HasSsse3()) return XlRowShuffle::Ssse3;
#endif
    return XlRowShuffle::Portable;
}

void Xl_ConvertRowToRgb(const BYTE* source, BYTE* target, XLATEOBJ* xlate, BYTE code, int sourceBits, LONG width)
{
    Xl_ConvertRowToRgbWith(Xl_BestRowShuffle(), source, target, xlate, code, sourceBits, width);
}

void Xl_ConvertRowToRgbWith(XlRowShuffle shuffle, const BYTE* source, BYTE* target, XLATEOBJ* xlate, BYTE code,
                            int sourceBits, LONG width)
{
    shuffle = std::min(shuffle, Xl_BestRowShuffle());
    const size_t pixels = width > 0 ? size_t(width) : 0;
    // One loop a conversion, chosen once for the row.
    const int step = sourceBits / 8;
    if (sourceBits == 16) {
        for (size_t x = 0; x < pixels; ++x, source += step, target += 3) {
            const DWORD pixel = source[0] | (DWORD(source[1]) << 8);
            if (xlate != nullptr) {
                const DWORD color = XLATEOBJ_iXlate(xlate, pixel);
                target[0] = BYTE(color), target[1] = BYTE(color >> 8), target[2] = BYTE(color >> 16);
            } else {
                target[0] = BYTE((pixel & 0x1F) * 8), target[1] = BYTE(((pixel >> 5) & 0x1F) * 8);
                target[2] = BYTE(((pixel >> 10) & 0x1F) * 8);
            }
        }
    } else if (code & 4) {
        SwapPixels(source, target, step, SwapBlocks(shuffle, source, target, step, pixels), pixels);
    } else if (code & 8) {
        if (step == 3) std::memmove(target, source, pixels * 3);
        else if (step == 4) DropFourthPixels(source, target, DropFourthBlocks(shuffle, source, target, pixels), pixels);
        else
            for (size_t x = 0; x < pixels; ++x, source += step, target += 3)
                target[0] = source[0], target[1] = source[1], target[2] = source[2];
    } else {
        for (size_t x = 0; x < pixels; ++x, source += step, target += 3) {
            DWORD pixel = source[0] | (DWORD(source[1]) << 8) | (DWORD(source[2]) << 16);
            if (step == 4) pixel |= DWORD(source[3]) << 24;
            const DWORD color = xlate != nullptr ? XLATEOBJ_iXlate(xlate, pixel) : pixel;
            target[0] = BYTE(color), target[1] = BYTE(color >> 8), target[2] = BYTE(color >> 16);
        }
    }
}
