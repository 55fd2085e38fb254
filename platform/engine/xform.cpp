// Transform objects: the world-to-device transform of a drawing call. XFORMOBJ_iGetXform gives the
// matrix and its kind; XFORMOBJ_bApplyXform maps points forward or back, rounding to the nearest.
#include <cmath>
#include <type_traits>

#include "engine/engine_objects.h"
#include "win/kernel32.h"

namespace platform::engine {
namespace {

constexpr ULONG kXformMagic = 0x4D524658;  // "XFRM"
static_assert(std::is_standard_layout_v<Xform>, "the XFORMOBJ must be the first member of Xform");

LONG RoundToLong(double value)
{
    if (!(value > -2147483648.0)) return LONG(-2147483647 - 1);
    if (!(value < 2147483647.0)) return 2147483647;
    return static_cast<LONG>(std::lround(value));
}

// Maps (x, y) through the matrix or its inverse; false when the inverse does not exist.
bool Map(const XFORML& m, bool inverse, double x, double y, double& outX, double& outY)
{
    if (!inverse) {
        outX = m.eM11 * x + m.eM21 * y + m.eDx;
        outY = m.eM12 * x + m.eM22 * y + m.eDy;
        return true;
    }
    double determinant = double(m.eM11) * m.eM22 - double(m.eM12) * m.eM21;
    if (determinant == 0) return false;
    double dx = x - m.eDx, dy = y - m.eDy;
    outX = (m.eM22 * dx - m.eM21 * dy) / determinant;
    outY = (m.eM11 * dy - m.eM12 * dx) / determinant;
    return true;
}

}  // namespace

std::unique_ptr<Xform> MakeXform(const XFORML& matrix)
{
    auto xform = std::make_unique<Xform>();
    xform->magic = kXformMagic;
    xform->matrix = matrix;
    return xform;
}

Xform* XformFromObject(XFORMOBJ* xo)
{
    auto* xform = reinterpret_cast<Xform*>(xo);
    return xform && xform->magic == kXformMagic ? xform : nullptr;
}

}  // namespace platform::engine

using namespace platform::engine;

ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform)
{
    Xform* xform = XformFromObject(pxo);
    if (!xform) return DDI_ERROR;
    const XFORML& m = xform->matrix;
    if (pxform) *pxform = m;
    if (m.eM12 != 0 || m.eM21 != 0) return GX_GENERAL;
    if (m.eM11 != 1 || m.eM22 != 1) return GX_SCALE;
    if (m.eDx != 0 || m.eDy != 0) return GX_OFFSET;
    return GX_IDENTITY;
}

BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut)
{
    Xform* xform = XformFromObject(pxo);
    if (!xform || iMode > XF_INV_FXTOL || (cPoints && (!pvIn || !pvOut))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool inverse = iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL;
    // 28.4 fixed point: the input of XF_INV_FXTOL and the output of XF_LTOFX count 16 per pixel.
    double inScale = iMode == XF_INV_FXTOL ? 1.0 / 16 : 1.0;
    double outScale = iMode == XF_LTOFX ? 16.0 : 1.0;
    // POINTL and POINTFIX are both two LONGs; in and out may be the same array.
    const auto* in = static_cast<const POINTL*>(pvIn);
    auto* out = static_cast<POINTL*>(pvOut);
    for (ULONG i = 0; i < cPoints; ++i) {
        double x, y;
        if (!Map(xform->matrix, inverse, in[i].x * inScale, in[i].y * inScale, x, y)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        out[i] = {RoundToLong(x * outScale), RoundToLong(y * outScale)};
    }
    return TRUE;
}
