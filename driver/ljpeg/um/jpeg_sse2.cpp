// SSE2 path of the colour conversion and of the DCT with quantisation (see jpeg_vector.h): four
// 32-bit lanes for the DCT, eight 16-bit lanes for the colour equations.
#include <emmintrin.h>

#include "jpeg_dct_pass.h"
#include "jpeg_vector.h"

namespace jpeg {
namespace {

// ---- SSE2: four lanes ----

struct Sse2 {
    using Type = __m128i;
    static __m128i Add(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
    static __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
    static __m128i Set(int32_t value) { return _mm_set1_epi32(value); }
    static __m128i Srai(__m128i a, int bits) { return _mm_srai_epi32(a, bits); }
    static __m128i Slli(__m128i a, int bits) { return _mm_slli_epi32(a, bits); }
    // The low 32 bits of each product, as a 32-bit multiply gives them (SSE2 multiplies only the
    // even lanes into 64 bits: the odd lanes are shifted down and multiplied apart).
    static __m128i Mul(__m128i a, int32_t constant)
    {
        const __m128i c = _mm_set1_epi32(constant);
        const __m128i even = _mm_mul_epu32(a, c);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), c);
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                  _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }
};

void Transpose4(__m128i& a, __m128i& b, __m128i& c, __m128i& d)
{
    const __m128i ab0 = _mm_unpacklo_epi32(a, b), ab1 = _mm_unpackhi_epi32(a, b);
    const __m128i cd0 = _mm_unpacklo_epi32(c, d), cd1 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(ab0, cd0);
    b = _mm_unpackhi_epi64(ab0, cd0);
    c = _mm_unpacklo_epi64(ab1, cd1);
    d = _mm_unpackhi_epi64(ab1, cd1);
}

// m[row][half]: columns 4 x half to 4 x half + 3 of a row. Transposes the 8 x 8 in place as four
// 4 x 4 blocks, the two off the diagonal trading places.
void Transpose8(__m128i (&m)[8][2])
{
    for (int rh = 0; rh < 2; ++rh)
        for (int ch = 0; ch < 2; ++ch)
            Transpose4(m[4 * rh][ch], m[4 * rh + 1][ch], m[4 * rh + 2][ch], m[4 * rh + 3][ch]);
    for (int i = 0; i < 4; ++i) {
        const __m128i t = m[i][1];
        m[i][1] = m[4 + i][0];
        m[4 + i][0] = t;
    }
}

// q = (|c| + d / 2) x ceil(2^32 / d) / 2^32 with the sign of c, four lanes.
__m128i Quantize(__m128i value, const uint16_t* divisors, const uint32_t* reciprocals)
{
    const __m128i sign = _mm_srai_epi32(value, 31);
    const __m128i half = _mm_srli_epi32(
        _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(divisors)), _mm_setzero_si128()), 1);
    const __m128i magnitude = _mm_add_epi32(_mm_sub_epi32(_mm_xor_si128(value, sign), sign), half);
    const __m128i reciprocal = _mm_loadu_si128(reinterpret_cast<const __m128i*>(reciprocals));
    const __m128i even = _mm_srli_epi64(_mm_mul_epu32(magnitude, reciprocal), 32);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(magnitude, 32), _mm_srli_epi64(reciprocal, 32));
    const __m128i quotient = _mm_or_si128(even, _mm_and_si128(odd, _mm_set_epi32(-1, 0, -1, 0)));
    return _mm_sub_epi32(_mm_xor_si128(quotient, sign), sign);
}

// The colour equations on eight 16-bit lanes, in the same 16-bit arithmetic as ConvertRun.
void ConvertEight(__m128i red, __m128i green, __m128i blue, __m128i& y, __m128i& cb, __m128i& cr)
{
    auto weigh = [](__m128i channel, int16_t weight) { return _mm_mullo_epi16(channel, _mm_set1_epi16(weight)); };
    const __m128i luma = _mm_add_epi16(_mm_add_epi16(weigh(red, 77), weigh(green, 150)),
                                       _mm_add_epi16(weigh(blue, 29), _mm_set1_epi16(128)));
    y = _mm_srli_epi16(luma, 8);
    const __m128i blueDifference = _mm_sub_epi16(_mm_sub_epi16(weigh(blue, 128), weigh(red, 43)), weigh(green, 85));
    const __m128i redDifference = _mm_sub_epi16(_mm_sub_epi16(weigh(red, 128), weigh(green, 107)), weigh(blue, 21));
    auto chroma = [](__m128i difference) {
        const __m128i rounded = _mm_srai_epi16(_mm_add_epi16(_mm_srai_epi16(difference, 1), _mm_set1_epi16(64)), 7);
        return _mm_add_epi16(rounded, _mm_set1_epi16(128));
    };
    cb = chroma(blueDifference);
    cr = chroma(redDifference);
}

}  // namespace

// Values stay within 1..255 before the pack, except Cb and Cr of 256, which the unsigned
// saturation of the pack limits to 255 as ConvertRun does.
void ConvertRunSse2(const int16_t* red, const int16_t* green, const int16_t* blue, uint8_t* y, uint8_t* cb, uint8_t* cr)
{
    __m128i out[2][3];
    for (int half = 0; half < 2; ++half) {
        auto load = [&](const int16_t* channel) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(channel + 8 * half));
        };
        ConvertEight(load(red), load(green), load(blue), out[half][0], out[half][1], out[half][2]);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y), _mm_packus_epi16(out[0][0], out[1][0]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cb), _mm_packus_epi16(out[0][1], out[1][1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cr), _mm_packus_epi16(out[0][2], out[1][2]));
}

void TransformBlockSse2(const uint8_t* block, const QuantTable& table, int16_t* coefficients)
{
    __m128i m[8][2];
    const __m128i zero = _mm_setzero_si128(), shift = _mm_set1_epi16(128);
    for (int row = 0; row < 8; ++row) {
        // Eight samples widened to 16 bits, level-shifted by 128 (T.81 A.3.1), then to 32 bits.
        const __m128i samples = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + row * 8)), zero), shift);
        const __m128i signs = _mm_srai_epi16(samples, 15);
        m[row][0] = _mm_unpacklo_epi16(samples, signs);
        m[row][1] = _mm_unpackhi_epi16(samples, signs);
    }
    Transpose8(m);  // m[k][h]: element k of rows 4h to 4h + 3
    for (int h = 0; h < 2; ++h) {
        __m128i line[8];
        for (int k = 0; k < 8; ++k) line[k] = m[k][h];
        Pass<Sse2, true>(line);
        for (int k = 0; k < 8; ++k) m[k][h] = line[k];
    }
    Transpose8(m);  // back: m[row][h], columns in lanes
    for (int h = 0; h < 2; ++h) {
        __m128i line[8];
        for (int k = 0; k < 8; ++k) line[k] = m[k][h];
        Pass<Sse2, false>(line);
        for (int k = 0; k < 8; ++k) m[k][h] = line[k];
    }
    for (int row = 0; row < 8; ++row) {
        const int at = row * 8;
        const __m128i low = Quantize(m[row][0], table.divisors + at, table.reciprocals + at);
        const __m128i high = Quantize(m[row][1], table.divisors + at + 4, table.reciprocals + at + 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(coefficients + at), _mm_packs_epi32(low, high));
    }
}

}  // namespace jpeg
