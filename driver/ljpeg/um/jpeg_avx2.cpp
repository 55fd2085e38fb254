// AVX2 path of the colour conversion and of the DCT with quantisation (see jpeg_vector.h): the
// DCT on eight 16-bit lanes (jpeg_dct_words.h) and its quantisation on eight 32-bit lanes,
// sixteen 16-bit lanes for the colour equations. Built with AVX2 code
// generation; called only after the processor was found to have it.
#include <immintrin.h>

#include "jpeg_dct_words.h"
#include "jpeg_vector.h"

namespace jpeg {
namespace {

// The colour equations on sixteen 16-bit lanes, as ConvertRunSse2 does on eight.
void ConvertLanes(__m256i r, __m256i g, __m256i b, uint8_t* y, uint8_t* cb, uint8_t* cr)
{
    auto weigh = [](__m256i channel, int16_t weight) { return _mm256_mullo_epi16(channel, _mm256_set1_epi16(weight)); };
    const __m256i luma = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(weigh(r, 77), weigh(g, 150)),
                                                            _mm256_add_epi16(weigh(b, 29), _mm256_set1_epi16(128))),
                                           8);
    auto chroma = [](__m256i difference) {
        const __m256i rounded =
            _mm256_srai_epi16(_mm256_add_epi16(_mm256_srai_epi16(difference, 1), _mm256_set1_epi16(64)), 7);
        return _mm256_add_epi16(rounded, _mm256_set1_epi16(128));
    };
    const __m256i blueChroma = chroma(_mm256_sub_epi16(_mm256_sub_epi16(weigh(b, 128), weigh(r, 43)), weigh(g, 85)));
    const __m256i redChroma = chroma(_mm256_sub_epi16(_mm256_sub_epi16(weigh(r, 128), weigh(g, 107)), weigh(b, 21)));
    // Sixteen lanes packed into the low half: packus works within 128-bit halves.
    auto store = [](uint8_t* out, __m256i lanes) {
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lanes, lanes), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    };
    store(y, luma);
    store(cb, blueChroma);
    store(cr, redChroma);
}

// Byte shuffles that gather one channel of 16 pixels of `BytesPerPixel` bytes out of the
// 16-byte pieces of the run: entry [channel][piece][i] picks pixel i's byte of that channel when
// it lies in that piece, and is 0x80 (a zero) otherwise.
template <int BytesPerPixel>
struct Gathers {
    alignas(16) uint8_t index[3][BytesPerPixel][16];
};
template <int BytesPerPixel>
constexpr Gathers<BytesPerPixel> MakeGathers()
{
    Gathers<BytesPerPixel> gathers{};
    for (int channel = 0; channel < 3; ++channel)
        for (int piece = 0; piece < BytesPerPixel; ++piece)
            for (int i = 0; i < 16; ++i) {
                const int at = i * BytesPerPixel + channel - piece * 16;
                gathers.index[channel][piece][i] = at >= 0 && at < 16 ? static_cast<uint8_t>(at) : 0x80;
            }
    return gathers;
}
constexpr Gathers<3> kGathers3 = MakeGathers<3>();
constexpr Gathers<4> kGathers4 = MakeGathers<4>();

// The 16 bytes of channel `channel` of the run in `pieces`, widened to 16-bit lanes.
template <int BytesPerPixel>
__m256i GatherChannel(const __m128i (&pieces)[BytesPerPixel], const Gathers<BytesPerPixel>& gathers, int channel)
{
    __m128i bytes = _mm_setzero_si128();
    for (int piece = 0; piece < BytesPerPixel; ++piece)
        bytes = _mm_or_si128(bytes, _mm_shuffle_epi8(pieces[piece], _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                                        gathers.index[channel][piece]))));
    return _mm256_cvtepu8_epi16(bytes);
}

template <int BytesPerPixel>
void ConvertPixels(const uint8_t* pixels, int redIndex, int blueIndex, const Gathers<BytesPerPixel>& gathers,
                   uint8_t* y, uint8_t* cb, uint8_t* cr)
{
    __m128i pieces[BytesPerPixel];
    for (int piece = 0; piece < BytesPerPixel; ++piece)
        pieces[piece] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * piece));
    ConvertLanes(GatherChannel(pieces, gathers, redIndex), GatherChannel(pieces, gathers, 1),
                 GatherChannel(pieces, gathers, blueIndex), y, cb, cr);
}

}  // namespace

void ConvertRunAvx2(const int16_t* red, const int16_t* green, const int16_t* blue, uint8_t* y, uint8_t* cb, uint8_t* cr)
{
    auto load = [](const int16_t* channel) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(channel)); };
    ConvertLanes(load(red), load(green), load(blue), y, cb, cr);
}

void ConvertPixelsAvx2(const uint8_t* pixels, int bytesPerPixel, int redIndex, int blueIndex, uint8_t* y, uint8_t* cb,
                       uint8_t* cr)
{
    if (bytesPerPixel == 3) ConvertPixels(pixels, redIndex, blueIndex, kGathers3, y, cb, cr);
    else ConvertPixels(pixels, redIndex, blueIndex, kGathers4, y, cb, cr);
}

namespace {

// The lane operations of jpeg_dct_words.h on 256 bits: each works within the 128-bit halves.
struct Words256 {
    using V = __m256i;
    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V Slli16(V a, int bits) { return _mm256_slli_epi16(a, bits); }
    static V Srai16(V a, int bits) { return _mm256_srai_epi16(a, bits); }
    static V Set16(int16_t value) { return _mm256_set1_epi16(value); }
    static V Set32(int32_t value) { return _mm256_set1_epi32(value); }
    static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V Srai32(V a, int bits) { return _mm256_srai_epi32(a, bits); }
    static V Madd(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V Packs32(V a, V b) { return _mm256_packs_epi32(a, b); }
    static V UnpackLo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    static V UnpackHi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    static V UnpackLo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
    static V UnpackHi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
    static V UnpackLo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
    static V UnpackHi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
};

// Quantises the eight rows of DCT words of one block into `coefficients`, eight 32-bit lanes at
// a time: q = (|c| + d / 2) x ceil(2^32 / d) / 2^32 with the sign of c.
void QuantizeRows(const __m128i (&words)[8], const QuantTable& table, int16_t* coefficients)
{
    const __m256i lowHalf = _mm256_set_epi32(-1, 0, -1, 0, -1, 0, -1, 0);
    for (int row = 0; row < 8; row += 2) {
        __m256i quotients[2];
        for (int i = 0; i < 2; ++i) {
            const int at = (row + i) * 8;
            const __m256i value = _mm256_cvtepi16_epi32(words[row + i]);
            const __m256i half = _mm256_srli_epi32(
                _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.divisors + at))), 1);
            const __m256i magnitude = _mm256_add_epi32(_mm256_abs_epi32(value), half);
            const __m256i reciprocal = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table.reciprocals + at));
            const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(magnitude, reciprocal), 32);
            const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(magnitude, 32), _mm256_srli_epi64(reciprocal, 32));
            quotients[i] = _mm256_sign_epi32(_mm256_or_si256(even, _mm256_and_si256(odd, lowHalf)), value);
        }
        // packs works within 128-bit halves: the 64-bit quarters are put back in row order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(quotients[0], quotients[1]), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(coefficients + row * 8), packed);
    }
}

}  // namespace

void TransformBlockAvx2(const uint8_t* block, const QuantTable& table, int16_t* coefficients)
{
    __m128i words[8];
    ForwardDctWords(block, words);
    QuantizeRows(words, table, coefficients);
}

// Two blocks at once: row r of the first in the low half of m[r], of the second in the high half.
void TransformPairAvx2(const uint8_t* first, const QuantTable& firstTable, int16_t* firstCoefficients,
                       const uint8_t* second, const QuantTable& secondTable, int16_t* secondCoefficients)
{
    __m256i m[8];
    const __m256i shift = _mm256_set1_epi16(128);
    for (int row = 0; row < 8; ++row) {
        const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first + row * 8));
        const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second + row * 8));
        // Eight samples of each block widened to 16 bits, level-shifted by 128 (T.81 A.3.1).
        m[row] = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi64(low, high)), shift);
    }
    dct_words::TransformWords<Words256>(m);
    __m128i words[8];
    for (int row = 0; row < 8; ++row) words[row] = _mm256_castsi256_si128(m[row]);
    QuantizeRows(words, firstTable, firstCoefficients);
    for (int row = 0; row < 8; ++row) words[row] = _mm256_extracti128_si256(m[row], 1);
    QuantizeRows(words, secondTable, secondCoefficients);
}

}  // namespace jpeg
