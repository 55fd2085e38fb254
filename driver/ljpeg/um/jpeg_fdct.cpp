// Forward DCT and quantisation stage of the JPEG encoder.
#include "jpeg_fdct.h"

#include "jpeg_code_path.h"
#include "jpeg_vector.h"

namespace jpeg {

const uint8_t kZigzag[kBlockSize] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

namespace {

// T.81 Table K.1 (luminance) and Table K.2 (chrominance), natural order: the example tables that
// give good results at quality 50.
constexpr uint8_t kBaseTables[2][kBlockSize] = {
    {16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
     69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
     81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99},
    {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
     99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99},
};

// Quality 50 keeps the base tables; below it they grow as 50 / quality, above it they shrink
// linearly to all ones at 100 (scale in percent). Each value is rounded, kept within 1..255 so
// that it fits the 8-bit precision of a baseline DQT entry.
QuantTable ScaleTable(const uint8_t* base, int quality)
{
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    QuantTable table{};
    for (int i = 0; i < kBlockSize; ++i) {
        int value = (base[i] * scale + 50) / 100;
        value = value > 255 ? 255 : (value == 0 ? 1 : value);
        table.values[i] = static_cast<uint8_t>(value);
        table.divisors[i] = static_cast<uint16_t>(value * 8);
        // With a numerator below 2^17 and a divisor below 2^11, x * ceil(2^32 / d) / 2^32 exceeds
        // x / d by less than 2^-15, less than the 1 / d gap to the next integer: the quotient is exact.
        table.reciprocals[i] = static_cast<uint32_t>(((uint64_t{1} << 32) + table.divisors[i] - 1) / table.divisors[i]);
    }
    return table;
}

// Fixed-point constants of the DCT: the real factor times 2^13, rounded.
constexpr int kConstBits = 13;
constexpr int32_t Fix(double value) { return static_cast<int32_t>(value * (1 << kConstBits) + 0.5); }
constexpr int32_t kFix_0_298631336 = Fix(0.298631336);
constexpr int32_t kFix_0_390180644 = Fix(0.390180644);
constexpr int32_t kFix_0_541196100 = Fix(0.541196100);
constexpr int32_t kFix_0_765366865 = Fix(0.765366865);
constexpr int32_t kFix_0_899976223 = Fix(0.899976223);
constexpr int32_t kFix_1_175875602 = Fix(1.175875602);
constexpr int32_t kFix_1_501321110 = Fix(1.501321110);
constexpr int32_t kFix_1_847759065 = Fix(1.847759065);
constexpr int32_t kFix_1_961570560 = Fix(1.961570560);
constexpr int32_t kFix_2_053119869 = Fix(2.053119869);
constexpr int32_t kFix_2_562915447 = Fix(2.562915447);
constexpr int32_t kFix_3_072711026 = Fix(3.072711026);
static_assert(kFix_0_298631336 == 2446 && kFix_0_541196100 == 4433 && kFix_3_072711026 == 25172);

// The first pass keeps 2 extra bits of precision (results x 4); the second removes them again
// together with the 2^13 of the constants.
constexpr int kPass1Bits = 2;

constexpr int32_t Descale(int32_t value, int bits) { return (value + (int32_t{1} << (bits - 1))) >> bits; }

// One 1-D pass of the Loeffler-Ligtenberg-Moschytz DCT (the 12-multiply form) over eight values
// `stride` apart, in place. In the first pass the even outputs 0 and 4 are scaled up by the extra
// bits and the rotated outputs lose 13 - 2 bits; in the second, 0 and 4 lose the 2 bits and the
// rotated outputs 13 + 2. The scale of the result is 8 times T.81's DCT after both passes.
template <int Stride, bool FirstPass>
inline void DctPass(int32_t* data)
{
    constexpr int rotatedBits = FirstPass ? kConstBits - kPass1Bits : kConstBits + kPass1Bits;
    const int32_t s0 = data[0], s1 = data[Stride], s2 = data[2 * Stride], s3 = data[3 * Stride];
    const int32_t s4 = data[4 * Stride], s5 = data[5 * Stride], s6 = data[6 * Stride], s7 = data[7 * Stride];
    const int32_t t0 = s0 + s7, t7 = s0 - s7, t1 = s1 + s6, t6 = s1 - s6;
    const int32_t t2 = s2 + s5, t5 = s2 - s5, t3 = s3 + s4, t4 = s3 - s4;

    // Even part: a butterfly for outputs 0 and 4, one rotation by 6 pi / 16 for 2 and 6.
    const int32_t t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
    if (FirstPass) {
        data[0] = (t10 + t11) * (1 << kPass1Bits);
        data[4 * Stride] = (t10 - t11) * (1 << kPass1Bits);
    } else {
        data[0] = Descale(t10 + t11, kPass1Bits);
        data[4 * Stride] = Descale(t10 - t11, kPass1Bits);
    }
    const int32_t rotation = (t12 + t13) * kFix_0_541196100;
    data[2 * Stride] = Descale(rotation + t13 * kFix_0_765366865, rotatedBits);
    data[6 * Stride] = Descale(rotation - t12 * kFix_1_847759065, rotatedBits);

    // Odd part: the products of Figure 8 of the LLM paper, shared among outputs 1, 3, 5 and 7.
    int32_t z1 = t4 + t7, z2 = t5 + t6, z3 = t4 + t6, z4 = t5 + t7;
    const int32_t z5 = (z3 + z4) * kFix_1_175875602;
    const int32_t p4 = t4 * kFix_0_298631336, p5 = t5 * kFix_2_053119869;
    const int32_t p6 = t6 * kFix_3_072711026, p7 = t7 * kFix_1_501321110;
    z1 *= -kFix_0_899976223;
    z2 *= -kFix_2_562915447;
    z3 = z3 * -kFix_1_961570560 + z5;
    z4 = z4 * -kFix_0_390180644 + z5;
    data[7 * Stride] = Descale(p4 + z1 + z3, rotatedBits);
    data[5 * Stride] = Descale(p5 + z2 + z4, rotatedBits);
    data[3 * Stride] = Descale(p6 + z2 + z3, rotatedBits);
    data[1 * Stride] = Descale(p7 + z1 + z4, rotatedBits);
}

}  // namespace

// Rows first, each level-shifted by 128 (T.81 A.3.1) so the samples are centred on zero, then the
// columns of the row results.
void ForwardDct(const uint8_t* block, int32_t* output)
{
    for (int i = 0; i < kBlockSize; ++i) output[i] = block[i] - 128;
    for (int row = 0; row < 8; ++row) DctPass<1, true>(output + row * 8);
    for (int column = 0; column < 8; ++column) DctPass<8, false>(output + column);
}

DctQuantizer::DctQuantizer(int quality)
{
    tables_[0] = ScaleTable(kBaseTables[0], quality);
    tables_[1] = ScaleTable(kBaseTables[1], quality);
    switch (ActiveCodePath()) {
#if defined(__x86_64__) || defined(__i386__)
    case CodePath::Avx2:
        transform_ = TransformBlockAvx2;
        pair_ = TransformPairAvx2;
        break;
    case CodePath::Sse2: transform_ = TransformBlockSse2; break;
#endif
    default: transform_ = TransformBlockPortable; break;
    }
}

// q = (|c| + d / 2) / d with the sign of c: rounding to the nearest step, halves away from zero.
void TransformBlockPortable(const uint8_t* block, const QuantTable& table, int16_t* coefficients)
{
    alignas(64) int32_t transformed[kBlockSize];
    ForwardDct(block, transformed);
    for (int i = 0; i < kBlockSize; ++i) {
        const int32_t value = transformed[i];
        const uint32_t magnitude = static_cast<uint32_t>(value < 0 ? -value : value) + (table.divisors[i] >> 1);
        const int32_t quotient = static_cast<int32_t>((uint64_t{magnitude} * table.reciprocals[i]) >> 32);
        coefficients[i] = static_cast<int16_t>(value < 0 ? -quotient : quotient);
    }
}

}  // namespace jpeg
