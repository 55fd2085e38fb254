// Em height, text angle (an arctangent by continued fraction, in integers) and glyph spacing.
#include "text_geometry.h"

#include "device_fonts.h"
#include "pclxl/xl_stream.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

POINTL EmVector(XFORMOBJ* xo, LONG emUnits)
{
    POINTL in{0, -emUnits}, out{0, 0};
    XFORMOBJ_bApplyXform(xo, XF_LTOFX, 1, &in, &out);
    return out;
}

// sin and cos x 1000 for every tenth of a degree, truncated toward zero.
struct TrigTables {
    std::array<SHORT, 3601> sine{}, cosine{};
    TrigTables()
    {
        const double pi = std::acos(-1.0);
        for (int i = 0; i <= 3600; ++i) {
            const double radians = i * pi / 1800.0;
            // A hair toward larger magnitude, so that exact values (sin 30 = 0.5) are not cut below.
            auto truncate = [](double v) { return SHORT(std::trunc(v * 1000.0 + (v < 0 ? -1e-7 : 1e-7))); };
            sine[i] = truncate(std::sin(radians));
            cosine[i] = truncate(std::cos(radians));
        }
    }
};

const TrigTables& Trig()
{
    static const TrigTables tables;
    return tables;
}

unsigned TableIndex(unsigned degrees)
{
    unsigned index = degrees * 10;
    return index > 3600 ? index % 3600 : index;
}

SHORT ClampShort(LONGLONG value)
{
    if (value > std::numeric_limits<SHORT>::max()) return std::numeric_limits<SHORT>::max();
    if (value < std::numeric_limits<SHORT>::min()) return std::numeric_limits<SHORT>::min();
    return SHORT(value);
}

// Advance of a glyph in whole device pixels, from the device-font query or the engine's glyph.
LONG GlyphAdvance(const SpacingFont& font, HGLYPH glyph)
{
    if (font.deviceFonts != nullptr) {
        GLYPHDATA data{};
        if (Xl_QueryDeviceFontData(font.deviceFonts, font.deviceFontCount, font.resolutionV, font.fo,
                                   QFD_GLYPHANDBITMAP, glyph, &data, nullptr, 0) == FD_ERROR)
            return 0;
        return data.fxD >> 4;
    }
    GLYPHDATA* data = nullptr;
    if (FONTOBJ_cGetGlyphs(font.fo, FO_GLYPHBITS, 1, &glyph, reinterpret_cast<PVOID*>(&data)) != 1 || data == nullptr)
        return 0;
    return data->fxD >> 4;
}

}  // namespace

int Xl_Sin1000(unsigned degrees) { return Trig().sine[TableIndex(degrees)]; }
int Xl_Cos1000(unsigned degrees) { return Trig().cosine[TableIndex(degrees)]; }

WORD Xl_GetEmHeight(XFORMOBJ* xo, LONG emUnits)
{
    const POINTL v = EmVector(xo, emUnits);
    return WORD(std::abs(LONG(Xl_IntHypot(v.x, v.y)) >> 4));
}

WORD Xl_GetTextAngle(XFORMOBJ* xo, LONG emUnits)
{
    const POINTL v = EmVector(xo, emUnits);
    const LONGLONG x = v.x, y = v.y;
    if (y == 0) return 270;
    LONGLONG r = x * 10000 / y;
    int q = 0;
    if (r > 10000) {
        r = 100000000 / r;
        q = 1;
    } else if (r < -10000) {
        r = 100000000 / r;
        q = -1;
    }
    // arctan(r / 10000) x 10000 by a continued fraction of eight terms.
    LONGLONG g = 0;
    for (LONGLONG n = 8; n >= 1; --n) g = n * n * r * r / (g + (2 * n + 1) * 10000);
    const LONGLONG h = r * 10000 / (g + 10000);
    LONGLONG d = q >= 0 ? h / 174 : (-15707 - h) / 174;
    if (q == 1) d = 90 - d;
    if (q == -1) {
        d += x > 0 && y < 0 ? 360 : 180;
    } else if (x > 0 && y > 0) {
        d += 180;
    } else if (x > 0 && y < 0) {
        d += 360;
    } else if (x < 0 && y > 0) {
        d += 180;
    }
    return WORD(d);
}

TextTransform Xl_GetTextTransform(XFORMOBJ* xo, LONG emUnits)
{
    XFORML m{};
    XFORMOBJ_iGetXform(xo, &m);
    const float e = float(emUnits) * 256.0f;
    auto term = [&](FLOATL value) { return LONG(LONGLONG(e * value) >> 8); };
    TextTransform t{term(m.eM11), term(m.eM12), term(m.eM21), term(m.eM22), 0};
    if ((t.t11 == 0 && t.t22 == 0) || (t.t11 == -1 && t.t22 == -1)) t.angle = t.t12 > 0 ? 270 : 90;
    else if ((t.t12 == 0 && t.t21 == 0) || (t.t12 == -1 && t.t21 == -1)) t.angle = t.t11 > 0 ? 0 : 180;
    else t.angle = Xl_GetTextAngle(xo, emUnits);
    return t;
}

std::vector<GLYPHPOS> Xl_StringGlyphs(STROBJ* so)
{
    std::vector<GLYPHPOS> glyphs;
    if (so == nullptr) return glyphs;
    if (so->pgp != nullptr) return std::vector<GLYPHPOS>(so->pgp, so->pgp + so->cGlyphs);
    STROBJ_vEnumStart(so);
    BOOL more = TRUE;
    while (more) {
        ULONG count = 0;
        GLYPHPOS* batch = nullptr;
        more = STROBJ_bEnum(so, &count, &batch);
        if (batch != nullptr) glyphs.insert(glyphs.end(), batch, batch + count);
        if (count == 0) break;
    }
    return glyphs;
}

std::vector<SHORT> Xl_GetTextSpacing(const SpacingFont& font, STROBJ* so, WORD angle)
{
    const std::vector<GLYPHPOS> glyphs = Xl_StringGlyphs(so);
    const size_t n = glyphs.size();
    std::vector<SHORT> spacing(2 * n, 0);
    if (n == 0) return spacing;
    constexpr FLONG kOwnAdvances = SO_ZERO_BEARINGS | SO_CHAR_INC_EQUAL_BM_BASE | SO_MAXEXT_EQUAL_BM_SIDE;
    if ((so->flAccel & kOwnAdvances) == kOwnAdvances) {
        const LONGLONG cosine = std::abs(Xl_Cos1000(angle));
        const LONGLONG sine = std::abs(Xl_Sin1000(angle));
        for (size_t i = 0; i < n; ++i) {
            const LONGLONG w = GlyphAdvance(font, glyphs[i].hg);
            if (w == 0) continue;
            LONGLONG x = w * cosine / 1000, y = w * sine / 1000;
            if (angle >= 90 && angle <= 270) x = -x;
            if (angle <= 180) y = -y;
            spacing[i] = ClampShort(x);
            spacing[n + i] = ClampShort(y);
        }
        return spacing;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        spacing[i] = ClampShort(LONGLONG(glyphs[i + 1].ptl.x) - glyphs[i].ptl.x);
        spacing[n + i] = ClampShort(LONGLONG(glyphs[i + 1].ptl.y) - glyphs[i].ptl.y);
    }
    return spacing;
}
