// Turning points about a centre by whole degrees with fixed-point factors, so that the watermark
// of the user interface and the captions of the renderer turn alike: the cosine and sine of the
// angle times 1,000,000 cut toward zero, then divided by 100 (factors scaled by 10,000).
#pragma once

#include <cmath>

#include "win/types.h"

struct RotationFactors {
    LONG cosine;  // times 10,000
    LONG sine;
};

// `value` times 1,000,000 cut toward zero, as the exact value would be cut: the floating-point
// sine of 30 degrees is a hair under 0.5, which would cut to 499,999 instead of 500,000, so the
// product is moved a millionth away from zero first (no whole degree's exact product lies that
// close below a whole number unless it is one).
inline LONG Mdl_CutMillionths(double value)
{
    const double scaled = value * 1000000.0;
    return static_cast<LONG>(scaled + std::copysign(0.000001, scaled));
}

inline RotationFactors Mdl_RotationFactors(int degrees)
{
    static const auto table = [] {
        struct Table {
            LONG cosine[360];
            LONG sine[360];
        } t{};
        for (int i = 0; i < 360; ++i) {
            // Index i stands for angle i - 180.
            const double radians = (i - 180) * 3.14159265358979323846 / 180.0;
            t.cosine[i] = Mdl_CutMillionths(std::cos(radians));
            t.sine[i] = Mdl_CutMillionths(std::sin(radians));
        }
        return t;
    }();
    // Reduced first, so that no angle overflows.
    const int index = (degrees % 360 + 540) % 360;
    return RotationFactors{table.cosine[index] / 100, table.sine[index] / 100};
}

// (x, y) turned about (cx, cy) by `degrees`.
inline POINT Mdl_RotatePoint(LONG cx, LONG cy, int degrees, LONG x, LONG y)
{
    const RotationFactors r = Mdl_RotationFactors(degrees);
    const long long dx = x - cx, dy = y - cy;
    return POINT{static_cast<LONG>(cx + (dx * r.cosine + dy * r.sine) / 10000),
                 static_cast<LONG>(cy + (dy * r.cosine - dx * r.sine) / 10000)};
}
