// SSE2 path of the colour conversion and of the DCT with quantisation (see jpeg_vector.h): the
// DCT on eight 16-bit lanes (jpeg_dct_words.h) and its quantisation on four 32-bit lanes, eight
// 16-bit lanes for the colour equations.
#include <emmintrin.h>

#include "jpeg_dct_words.h"
#include "jpeg_vector.h"

namespace jpeg {
namespace {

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
    __m128i m[8];
    ForwardDctWords(block, m);
    for (int row = 0; row < 8; ++row) {
        const int at = row * 8;
        // The row's words widened to 32 bits with their signs.
        const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(m[row], m[row]), 16);
        const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(m[row], m[row]), 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(coefficients + at),
                         _mm_packs_epi32(Quantize(low, table.divisors + at, table.reciprocals + at),
                                         Quantize(high, table.divisors + at + 4, table.reciprocals + at + 4)));
    }
}

}  // namespace jpeg
