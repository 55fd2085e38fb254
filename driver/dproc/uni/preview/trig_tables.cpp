// The angle tables that turn the watermark placeholder about its centre.
#include <cmath>

#include "preview/paper_draw.h"

namespace {

constexpr int kAngleSteps = 3601;

// 1,000 x sin and cos of (i / 10 + 0.5) degrees, truncated toward zero.
struct AngleTables {
    SHORT sine[kAngleSteps];
    SHORT cosine[kAngleSteps];
    AngleTables()
    {
        constexpr double kPi = 3.14159265358979323846;
        for (int i = 0; i < kAngleSteps; ++i) {
            const double radians = (i / 10.0 + 0.5) * kPi / 180.0;
            sine[i] = static_cast<SHORT>(std::trunc(1000.0 * std::sin(radians)));
            cosine[i] = static_cast<SHORT>(std::trunc(1000.0 * std::cos(radians)));
        }
    }
};

const AngleTables& Tables()
{
    static const AngleTables tables;
    return tables;
}

}  // namespace

const SHORT* Ui_SineTable() { return Tables().sine; }
const SHORT* Ui_CosineTable() { return Tables().cosine; }
