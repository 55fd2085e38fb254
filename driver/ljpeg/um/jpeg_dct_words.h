// The integer DCT of jpeg_fdct.cpp on eight 16-bit lanes, for the vector paths (jpeg_sse2.cpp,
// jpeg_avx2.cpp): one block in eight registers, each pass one line per lane. The sums and
// differences stay within 16 bits (the first pass's are at most 8 x 255, its outputs below 4,100;
// the second's sums at most 8 x 4,080 = 32,640), and each rotation is one multiply-add of 16-bit
// pairs into 32 bits. The products of DctPass are expanded into one weight per input (the same
// integers, distributed), so the results equal the portable pass's bit for bit.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace jpeg {
namespace {

namespace dct_words {

// Fixed-point constants of jpeg_fdct.cpp (the real factor times 2^13, rounded).
constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;
constexpr int32_t kC0298 = 2446, kC0390 = 3196, kC0541 = 4433, kC0765 = 6270, kC0899 = 7373, kC1175 = 9633;
constexpr int32_t kC1501 = 12299, kC1847 = 15137, kC1961 = 16069, kC2053 = 16819, kC2562 = 20995, kC3072 = 25172;

// Weights of (t4, t5, t6, t7) in the odd outputs 7, 5, 3 and 1 of DctPass: each output is
// p + z + z' with p, z1 .. z5 as there, written out per input.
constexpr int16_t kOdd[4][4] = {
    {kC0298 - kC0899 - kC1961 + kC1175, kC1175, kC1175 - kC1961, kC1175 - kC0899},  // 7
    {kC1175, kC2053 - kC2562 - kC0390 + kC1175, kC1175 - kC2562, kC1175 - kC0390},  // 5
    {kC1175 - kC1961, kC1175 - kC2562, kC3072 - kC2562 - kC1961 + kC1175, kC1175},  // 3
    {kC1175 - kC0899, kC1175 - kC0390, kC1175, kC1501 - kC0899 - kC0390 + kC1175},  // 1
};

inline __m128i Pair(int16_t first, int16_t second)
{
    return _mm_set_epi16(second, first, second, first, second, first, second, first);
}

// (a x wa + b x wb + c x wc + d x wd + 2^(bits - 1)) >> bits per lane, from the interleaved
// pairs (a, b) and (c, d) in their low and high halves.
inline __m128i WeighFour(__m128i abLow, __m128i abHigh, __m128i cdLow, __m128i cdHigh, const int16_t (&w)[4], int bits)
{
    const __m128i ab = Pair(w[0], w[1]), cd = Pair(w[2], w[3]), round = _mm_set1_epi32(1 << (bits - 1));
    const __m128i low = _mm_add_epi32(_mm_madd_epi16(abLow, ab), _mm_madd_epi16(cdLow, cd));
    const __m128i high = _mm_add_epi32(_mm_madd_epi16(abHigh, ab), _mm_madd_epi16(cdHigh, cd));
    return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(low, round), bits),
                           _mm_srai_epi32(_mm_add_epi32(high, round), bits));
}

// (a x wa + b x wb + 2^(bits - 1)) >> bits per lane.
inline __m128i WeighTwo(__m128i a, __m128i b, int16_t wa, int16_t wb, int bits)
{
    const __m128i weights = Pair(wa, wb), round = _mm_set1_epi32(1 << (bits - 1));
    const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights);
    const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights);
    return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(low, round), bits),
                           _mm_srai_epi32(_mm_add_epi32(high, round), bits));
}

// One 1-D pass: d[k] holds value k of each lane's line.
template <bool FirstPass>
inline void Pass(__m128i (&d)[8])
{
    constexpr int rotatedBits = FirstPass ? kConstBits - kPass1Bits : kConstBits + kPass1Bits;
    const __m128i t0 = _mm_add_epi16(d[0], d[7]), t7 = _mm_sub_epi16(d[0], d[7]);
    const __m128i t1 = _mm_add_epi16(d[1], d[6]), t6 = _mm_sub_epi16(d[1], d[6]);
    const __m128i t2 = _mm_add_epi16(d[2], d[5]), t5 = _mm_sub_epi16(d[2], d[5]);
    const __m128i t3 = _mm_add_epi16(d[3], d[4]), t4 = _mm_sub_epi16(d[3], d[4]);

    const __m128i t10 = _mm_add_epi16(t0, t3), t13 = _mm_sub_epi16(t0, t3);
    const __m128i t11 = _mm_add_epi16(t1, t2), t12 = _mm_sub_epi16(t1, t2);
    if (FirstPass) {
        d[0] = _mm_slli_epi16(_mm_add_epi16(t10, t11), kPass1Bits);
        d[4] = _mm_slli_epi16(_mm_sub_epi16(t10, t11), kPass1Bits);
    } else {
        const __m128i round = _mm_set1_epi16(1 << (kPass1Bits - 1));
        d[0] = _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(t10, t11), round), kPass1Bits);
        d[4] = _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(t10, t11), round), kPass1Bits);
    }
    // rotation = (t12 + t13) x c0541; d2 = rotation + t13 x c0765, d6 = rotation - t12 x c1847.
    d[2] = WeighTwo(t13, t12, static_cast<int16_t>(kC0541 + kC0765), static_cast<int16_t>(kC0541), rotatedBits);
    d[6] = WeighTwo(t13, t12, static_cast<int16_t>(kC0541), static_cast<int16_t>(kC0541 - kC1847), rotatedBits);

    const __m128i t45Low = _mm_unpacklo_epi16(t4, t5), t45High = _mm_unpackhi_epi16(t4, t5);
    const __m128i t67Low = _mm_unpacklo_epi16(t6, t7), t67High = _mm_unpackhi_epi16(t6, t7);
    d[7] = WeighFour(t45Low, t45High, t67Low, t67High, kOdd[0], rotatedBits);
    d[5] = WeighFour(t45Low, t45High, t67Low, t67High, kOdd[1], rotatedBits);
    d[3] = WeighFour(t45Low, t45High, t67Low, t67High, kOdd[2], rotatedBits);
    d[1] = WeighFour(t45Low, t45High, t67Low, t67High, kOdd[3], rotatedBits);
}

// Transposes the 8 x 8 words: m[i] lane j becomes m[j] lane i.
inline void Transpose(__m128i (&m)[8])
{
    const __m128i a0 = _mm_unpacklo_epi16(m[0], m[1]), a1 = _mm_unpackhi_epi16(m[0], m[1]);
    const __m128i a2 = _mm_unpacklo_epi16(m[2], m[3]), a3 = _mm_unpackhi_epi16(m[2], m[3]);
    const __m128i a4 = _mm_unpacklo_epi16(m[4], m[5]), a5 = _mm_unpackhi_epi16(m[4], m[5]);
    const __m128i a6 = _mm_unpacklo_epi16(m[6], m[7]), a7 = _mm_unpackhi_epi16(m[6], m[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    m[0] = _mm_unpacklo_epi64(b0, b4);
    m[1] = _mm_unpackhi_epi64(b0, b4);
    m[2] = _mm_unpacklo_epi64(b1, b5);
    m[3] = _mm_unpackhi_epi64(b1, b5);
    m[4] = _mm_unpacklo_epi64(b2, b6);
    m[5] = _mm_unpackhi_epi64(b2, b6);
    m[6] = _mm_unpacklo_epi64(b3, b7);
    m[7] = _mm_unpackhi_epi64(b3, b7);
}

}  // namespace dct_words

// The DCT of the 64 samples of `block` (row-major), level-shifted by 128: m[v] holds row v of the
// result (8 times T.81's coefficients), natural order.
inline void ForwardDctWords(const uint8_t* block, __m128i (&m)[8])
{
    const __m128i zero = _mm_setzero_si128(), shift = _mm_set1_epi16(128);
    for (int row = 0; row < 8; ++row)
        m[row] = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + row * 8)), zero), shift);
    dct_words::Transpose(m);  // m[x]: sample x of every row
    dct_words::Pass<true>(m);
    dct_words::Transpose(m);  // m[y]: row y's outputs, one column per lane
    dct_words::Pass<false>(m);
}

}  // namespace
}  // namespace jpeg
