// The integer DCT's 1-D pass written once for the vector paths (jpeg_sse2.cpp, jpeg_avx2.cpp) over
// the lane operations each supplies: the arithmetic of DctPass in jpeg_fdct.cpp, line by line.
#pragma once

#include <cstdint>

namespace jpeg {
namespace {

// Fixed-point constants of jpeg_fdct.cpp (the real factor times 2^13, rounded).
constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;
constexpr int32_t kC0298 = 2446, kC0390 = 3196, kC0541 = 4433, kC0765 = 6270, kC0899 = 7373, kC1175 = 9633;
constexpr int32_t kC1501 = 12299, kC1847 = 15137, kC1961 = 16069, kC2053 = 16819, kC2562 = 20995, kC3072 = 25172;

// One 1-D pass over eight vectors of lanes (the eight values of each lane's line), written once
// for both widths through the operations of `V`.
template <typename V, bool FirstPass>
inline void Pass(typename V::Type* d)
{
    using T = typename V::Type;
    constexpr int rotatedBits = FirstPass ? kConstBits - kPass1Bits : kConstBits + kPass1Bits;
    auto descale = [](T value, int bits) { return V::Srai(V::Add(value, V::Set(1 << (bits - 1))), bits); };
    const T t0 = V::Add(d[0], d[7]), t7 = V::Sub(d[0], d[7]), t1 = V::Add(d[1], d[6]), t6 = V::Sub(d[1], d[6]);
    const T t2 = V::Add(d[2], d[5]), t5 = V::Sub(d[2], d[5]), t3 = V::Add(d[3], d[4]), t4 = V::Sub(d[3], d[4]);

    const T t10 = V::Add(t0, t3), t13 = V::Sub(t0, t3), t11 = V::Add(t1, t2), t12 = V::Sub(t1, t2);
    if (FirstPass) {
        d[0] = V::Slli(V::Add(t10, t11), kPass1Bits);
        d[4] = V::Slli(V::Sub(t10, t11), kPass1Bits);
    } else {
        d[0] = descale(V::Add(t10, t11), kPass1Bits);
        d[4] = descale(V::Sub(t10, t11), kPass1Bits);
    }
    const T rotation = V::Mul(V::Add(t12, t13), kC0541);
    d[2] = descale(V::Add(rotation, V::Mul(t13, kC0765)), rotatedBits);
    d[6] = descale(V::Sub(rotation, V::Mul(t12, kC1847)), rotatedBits);

    T z1 = V::Add(t4, t7), z2 = V::Add(t5, t6), z3 = V::Add(t4, t6), z4 = V::Add(t5, t7);
    const T z5 = V::Mul(V::Add(z3, z4), kC1175);
    const T p4 = V::Mul(t4, kC0298), p5 = V::Mul(t5, kC2053), p6 = V::Mul(t6, kC3072), p7 = V::Mul(t7, kC1501);
    z1 = V::Mul(z1, -kC0899);
    z2 = V::Mul(z2, -kC2562);
    z3 = V::Add(V::Mul(z3, -kC1961), z5);
    z4 = V::Add(V::Mul(z4, -kC0390), z5);
    d[7] = descale(V::Add(V::Add(p4, z1), z3), rotatedBits);
    d[5] = descale(V::Add(V::Add(p5, z2), z4), rotatedBits);
    d[3] = descale(V::Add(V::Add(p6, z2), z3), rotatedBits);
    d[1] = descale(V::Add(V::Add(p7, z1), z4), rotatedBits);
}

}  // namespace
}  // namespace jpeg
