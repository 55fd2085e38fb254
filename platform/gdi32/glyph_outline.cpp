// Outline metrics and glyph outlines of the selected font, from the face's TrueType outlines
// through FreeType: GetGlyphOutlineW in its native form (lines and quadratic B-splines in 16.16
// fixed point, y growing upward) and GetOutlineTextMetricsW.
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "gdi32/font_faces.h"
#include "win/errors.h"
#include "win/kernel32.h"

namespace platform::gdi {
namespace {

double FromFixed(const FIXED& f) { return f.value + f.fract / 65536.0; }

FIXED ToFixed(double value)
{
    const long long scaled = std::llround(value * 65536.0);
    FIXED f;
    f.value = static_cast<SHORT>(scaled >> 16);  // rounded down, as the 16.16 form keeps it
    f.fract = static_cast<WORD>(scaled & 0xFFFF);
    return f;
}

struct NativePoint {
    double x;
    double y;
    bool on;
};

// Appends one contour's records: the header, then runs of lines and of quadratic B-splines
// (control points, the last point of a run on the curve), ending back at the start point.
void AppendContour(std::vector<BYTE>& out, const std::vector<NativePoint>& points)
{
    const size_t n = points.size();
    if (n == 0) return;
    std::vector<NativePoint> walk(points);
    size_t first = 0;
    while (first < n && !walk[first].on) ++first;
    if (first == n) {
        // No point on the curve: the implied point between the last and the first is the start.
        walk.insert(walk.begin(),
                    NativePoint{(points[n - 1].x + points[0].x) / 2, (points[n - 1].y + points[0].y) / 2, true});
        first = 0;
    }
    const size_t m = walk.size();
    const NativePoint start = walk[first];
    auto put = [&](const void* data, size_t size) {
        const BYTE* bytes = static_cast<const BYTE*>(data);
        out.insert(out.end(), bytes, bytes + size);
    };
    auto fx = [](const NativePoint& p) { return POINTFX{ToFixed(p.x), ToFixed(p.y)}; };
    const size_t headerAt = out.size();
    TTPOLYGONHEADER header{0, TT_POLYGON_TYPE, fx(start)};
    put(&header, sizeof header);
    WORD currentType = 0;
    size_t recordAt = 0;
    auto addPoint = [&](WORD type, const NativePoint& p) {
        if (type != currentType) {
            recordAt = out.size();
            const WORD head[2] = {type, 0};
            put(head, sizeof head);
            currentType = type;
        }
        const POINTFX point = fx(p);
        put(&point, sizeof point);
        WORD count;
        std::memcpy(&count, out.data() + recordAt + 2, 2);
        ++count;
        std::memcpy(out.data() + recordAt + 2, &count, 2);
    };
    for (size_t k = 1; k <= m; ++k) {
        const NativePoint& p = walk[(first + k) % m];
        if (!p.on) {
            addPoint(TT_PRIM_QSPLINE, p);
            continue;
        }
        if (currentType == TT_PRIM_QSPLINE) {
            addPoint(TT_PRIM_QSPLINE, p);  // the run's end on the curve
            currentType = 0;
        } else if (k < m) {
            addPoint(TT_PRIM_LINE, p);  // the line back to the start is implied by the contour
        }
    }
    const DWORD size = static_cast<DWORD>(out.size() - headerAt);
    std::memcpy(out.data() + headerAt, &size, sizeof size);
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

// What a glyph's answer in native form is made for: the glyph at the font's face, size and
// escapement, and the caller's matrix.
struct NativeKey {
    GlyphKey glyph;
    std::array<BYTE, sizeof(MAT2)> matrix;

    NativeKey(const RealizedFont& font, char16_t ch, const MAT2& m) : glyph(UprightGlyphKey(font, ch)), matrix{}
    {
        glyph.angle10 = std::lround(font.escapement * 10);
        std::memcpy(matrix.data(), &m, sizeof m);
    }
    bool operator<(const NativeKey& o) const { return std::tie(glyph, matrix) < std::tie(o.glyph, o.matrix); }
};

// A glyph's answer in native form: its records and metrics.
struct NativeGlyph {
    GLYPHMETRICS metrics{};
    std::vector<BYTE> records;
};

// Makes the answer for a glyph; false when it cannot be loaded.
bool MakeNativeGlyph(const RealizedFont& font, char16_t ch, const MAT2& matrix, NativeGlyph& out)
{
    const std::vector<OutlineContour>* contours = GlyphOutline(font, ch);
    if (!contours) return false;
    // The glyph turned by the font's escapement, then by the caller's matrix.
    const double radians = font.escapement * M_PI / 180.0, c = std::cos(radians), s = std::sin(radians);
    const double m11 = FromFixed(matrix.eM11), m12 = FromFixed(matrix.eM12), m21 = FromFixed(matrix.eM21),
                 m22 = FromFixed(matrix.eM22);
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    std::vector<NativePoint> points;
    for (const OutlineContour& contour : *contours) {
        points.clear();
        for (const OutlinePoint& p : contour) {
            const double x = p.x * c - p.y * s, y = p.x * s + p.y * c;
            const NativePoint q{m11 * x + m21 * y, m12 * x + m22 * y, p.onCurve};
            points.push_back(q);
            minX = any ? std::min(minX, q.x) : q.x;
            maxX = any ? std::max(maxX, q.x) : q.x;
            minY = any ? std::min(minY, q.y) : q.y;
            maxY = any ? std::max(maxY, q.y) : q.y;
            any = true;
        }
        AppendContour(out.records, points);
    }
    const double advance = CharAdvance(font, ch);
    GLYPHMETRICS& metrics = out.metrics;
    metrics = GLYPHMETRICS{};
    metrics.gmBlackBoxX = any ? static_cast<UINT>(std::ceil(maxX) - std::floor(minX)) : 1;
    metrics.gmBlackBoxY = any ? static_cast<UINT>(std::ceil(maxY) - std::floor(minY)) : 1;
    metrics.gmptGlyphOrigin =
        POINT{any ? static_cast<LONG>(std::floor(minX)) : 0, any ? static_cast<LONG>(std::ceil(maxY)) : 0};
    metrics.gmCellIncX = static_cast<SHORT>(std::lround(advance * c));
    metrics.gmCellIncY = static_cast<SHORT>(std::lround(advance * s));
    return true;
}

}  // namespace

WINBASEAPI DWORD GetGlyphOutlineW(HDC handle, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size,
                                  void* buffer, const MAT2* matrix)
{
    if (!matrix || (format != GGO_NATIVE && format != GGO_METRICS) || (format == GGO_METRICS && !metrics)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return GDI_ERROR;
    }
    GdiGuard guard(GdiLock());
    Dc* dc = FindDc(handle);
    RealizedFont font;
    if (!dc || !RealizeFont(*dc, font)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GDI_ERROR;
    }
    const char16_t ch = static_cast<char16_t>(character);
    // Callers ask for a glyph's size and then for its data, and for the same few glyphs again and
    // again: the answers are kept (under the drawing lock, like everything of the drawing state),
    // and let go when they grow past a bound, as the outlines they are made from.
    constexpr size_t kKeptMax = 1024;
    static auto* kept = new std::map<NativeKey, NativeGlyph>;
    const NativeKey key(font, ch, *matrix);
    auto found = kept->find(key);
    if (found == kept->end()) {
        NativeGlyph made;
        if (!MakeNativeGlyph(font, ch, *matrix, made)) return GDI_ERROR;
        if (kept->size() >= kKeptMax) kept->clear();
        found = kept->emplace(key, std::move(made)).first;
    }
    const NativeGlyph& glyph = found->second;
    if (metrics) *metrics = glyph.metrics;
    if (format == GGO_METRICS) return 0;
    const DWORD needed = static_cast<DWORD>(glyph.records.size());
    if (!buffer || size == 0) return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return GDI_ERROR;
    }
    if (needed) std::memcpy(buffer, glyph.records.data(), needed);  // a glyph without contours has no data
    return needed;
}

WINBASEAPI UINT GetOutlineTextMetricsW(HDC handle, UINT size, OUTLINETEXTMETRICW* metrics)
{
    if (!metrics) return sizeof(OUTLINETEXTMETRICW);
    if (size < sizeof(OUTLINETEXTMETRICW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    GdiGuard guard(GdiLock());
    Dc* dc = FindDc(handle);
    RealizedFont font;
    RECT box{};
    UINT unitsPerEm = 0;
    TEXTMETRICW text{};
    if (!dc || !RealizeFont(*dc, font) || !FaceBox(font, box, unitsPerEm) || !GetTextMetricsW(handle, &text)) return 0;
    *metrics = OUTLINETEXTMETRICW{};
    metrics->otmSize = sizeof(OUTLINETEXTMETRICW);
    metrics->otmTextMetrics = text;
    metrics->otmfsSelection = (font.italic ? 1u : 0u) | (font.weight >= FW_BOLD ? 0x20u : 0u);
    metrics->otmsCharSlopeRise = 1;
    metrics->otmEMSquare = unitsPerEm;
    metrics->otmAscent = font.ascent;
    metrics->otmDescent = -font.descent;
    metrics->otmLineGap = static_cast<UINT>(font.externalLeading);
    metrics->otmrcFontBox = box;
    metrics->otmMacAscent = font.ascent;
    metrics->otmMacDescent = -font.descent;
    metrics->otmsStrikeoutSize = static_cast<UINT>(font.strokeWidth);
    metrics->otmsStrikeoutPosition = font.strikeOutPosition;
    metrics->otmsUnderscoreSize = font.strokeWidth;
    metrics->otmsUnderscorePosition = -font.underlinePosition;
    return sizeof(OUTLINETEXTMETRICW);
}
