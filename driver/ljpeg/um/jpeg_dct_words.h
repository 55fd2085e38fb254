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

// The lane operations of the 128-bit form; jpeg_avx2.cpp supplies the same names on 256 bits,
// whose operations work within each 128-bit half, so that one register there holds a row of each
// of two blocks and the code below transforms both at once.
struct Words128 {
    using V = __m128i;
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V Slli16(V a, int bits) { return _mm_slli_epi16(a, bits); }
    static V Srai16(V a, int bits) { return _mm_srai_epi16(a, bits); }
    static V Set16(int16_t value) { return _mm_set1_epi16(value); }
    static V Set32(int32_t value) { return _mm_set1_epi32(value); }
    static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V Srai32(V a, int bits) { return _mm_srai_epi32(a, bits); }
    static V Madd(V a, V b) { return _mm_madd_epi16(a, b); }
    static V Packs32(V a, V b) { return _mm_packs_epi32(a, b); }
    static V UnpackLo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
    static V UnpackHi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
    static V UnpackLo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
    static V UnpackHi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
    static V UnpackLo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
    static V UnpackHi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
};

// The pair (first, second) repeated over the lanes, as multiply-add weights.
template <typename W>
inline typename W::V Pair(int16_t first, int16_t second)
{
    return W::Set32(static_cast<int32_t>(static_cast<uint16_t>(first)) | (int32_t{second} * 65536));
}

// (a x wa + b x wb + c x wc + d x wd + 2^(bits - 1)) >> bits per lane, from the interleaved
// pairs (a, b) and (c, d) in their low and high halves.
template <typename W>
inline typename W::V WeighFour(typename W::V abLow, typename W::V abHigh, typename W::V cdLow, typename W::V cdHigh,
                               const int16_t (&w)[4], int bits)
{
    using V = typename W::V;
    const V ab = Pair<W>(w[0], w[1]), cd = Pair<W>(w[2], w[3]), round = W::Set32(1 << (bits - 1));
    const V low = W::Add32(W::Madd(abLow, ab), W::Madd(cdLow, cd));
    const V high = W::Add32(W::Madd(abHigh, ab), W::Madd(cdHigh, cd));
    return W::Packs32(W::Srai32(W::Add32(low, round), bits), W::Srai32(W::Add32(high, round), bits));
}

// (a x wa + b x wb + 2^(bits - 1)) >> bits per lane.
template <typename W>
inline typename W::V WeighTwo(typename W::V a, typename W::V b, int16_t wa, int16_t wb, int bits)
{
    using V = typename W::V;
    const V weights = Pair<W>(wa, wb), round = W::Set32(1 << (bits - 1));
    const V low = W::Madd(W::UnpackLo16(a, b), weights);
    const V high = W::Madd(W::UnpackHi16(a, b), weights);
    return W::Packs32(W::Srai32(W::Add32(low, round), bits), W::Srai32(W::Add32(high, round), bits));
}

// One 1-D pass: d[k] holds value k of each lane's line.
template <typename W, bool FirstPass>
inline void Pass(typename W::V (&d)[8])
{
    using V = typename W::V;
    constexpr int rotatedBits = FirstPass ? kConstBits - kPass1Bits : kConstBits + kPass1Bits;
    const V t0 = W::Add16(d[0], d[7]), t7 = W::Sub16(d[0], d[7]);
    const V t1 = W::Add16(d[1], d[6]), t6 = W::Sub16(d[1], d[6]);
    const V t2 = W::Add16(d[2], d[5]), t5 = W::Sub16(d[2], d[5]);
    const V t3 = W::Add16(d[3], d[4]), t4 = W::Sub16(d[3], d[4]);

    const V t10 = W::Add16(t0, t3), t13 = W::Sub16(t0, t3);
    const V t11 = W::Add16(t1, t2), t12 = W::Sub16(t1, t2);
    if (FirstPass) {
        d[0] = W::Slli16(W::Add16(t10, t11), kPass1Bits);
        d[4] = W::Slli16(W::Sub16(t10, t11), kPass1Bits);
    } else {
        const V round = W::Set16(1 << (kPass1Bits - 1));
        d[0] = W::Srai16(W::Add16(W::Add16(t10, t11), round), kPass1Bits);
        d[4] = W::Srai16(W::Add16(W::Sub16(t10, t11), round), kPass1Bits);
    }
    // rotation = (t12 + t13) x c0541; d2 = rotation + t13 x c0765, d6 = rotation - t12 x c1847.
    d[2] = WeighTwo<W>(t13, t12, static_cast<int16_t>(kC0541 + kC0765), static_cast<int16_t>(kC0541), rotatedBits);
    d[6] = WeighTwo<W>(t13, t12, static_cast<int16_t>(kC0541), static_cast<int16_t>(kC0541 - kC1847), rotatedBits);

    const V t45Low = W::UnpackLo16(t4, t5), t45High = W::UnpackHi16(t4, t5);
    const V t67Low = W::UnpackLo16(t6, t7), t67High = W::UnpackHi16(t6, t7);
    d[7] = WeighFour<W>(t45Low, t45High, t67Low, t67High, kOdd[0], rotatedBits);
    d[5] = WeighFour<W>(t45Low, t45High, t67Low, t67High, kOdd[1], rotatedBits);
    d[3] = WeighFour<W>(t45Low, t45High, t67Low, t67High, kOdd[2], rotatedBits);
    d[1] = WeighFour<W>(t45Low, t45High, t67Low, t67High, kOdd[3], rotatedBits);
}

// Transposes the 8 x 8 words: m[i] lane j becomes m[j] lane i (within each 128-bit half).
template <typename W>
inline void Transpose(typename W::V (&m)[8])
{
    using V = typename W::V;
    const V a0 = W::UnpackLo16(m[0], m[1]), a1 = W::UnpackHi16(m[0], m[1]);
    const V a2 = W::UnpackLo16(m[2], m[3]), a3 = W::UnpackHi16(m[2], m[3]);
    const V a4 = W::UnpackLo16(m[4], m[5]), a5 = W::UnpackHi16(m[4], m[5]);
    const V a6 = W::UnpackLo16(m[6], m[7]), a7 = W::UnpackHi16(m[6], m[7]);
    const V b0 = W::UnpackLo32(a0, a2), b1 = W::UnpackHi32(a0, a2);
    const V b2 = W::UnpackLo32(a1, a3), b3 = W::UnpackHi32(a1, a3);
    const V b4 = W::UnpackLo32(a4, a6), b5 = W::UnpackHi32(a4, a6);
    const V b6 = W::UnpackLo32(a5, a7), b7 = W::UnpackHi32(a5, a7);
    m[0] = W::UnpackLo64(b0, b4);
    m[1] = W::UnpackHi64(b0, b4);
    m[2] = W::UnpackLo64(b1, b5);
    m[3] = W::UnpackHi64(b1, b5);
    m[4] = W::UnpackLo64(b2, b6);
    m[5] = W::UnpackHi64(b2, b6);
    m[6] = W::UnpackLo64(b3, b7);
    m[7] = W::UnpackHi64(b3, b7);
}

// Both passes over rows of samples already level-shifted: m[y] ends as row y of the result.
template <typename W>
inline void TransformWords(typename W::V (&m)[8])
{
    Transpose<W>(m);  // m[x]: sample x of every row
    Pass<W, true>(m);
    Transpose<W>(m);  // m[y]: row y's outputs, one column per lane
    Pass<W, false>(m);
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
    dct_words::TransformWords<dct_words::Words128>(m);
}

}  // namespace
}  // namespace jpeg
