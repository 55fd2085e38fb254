// Fonts as objects and text: creating fonts, drawing text at an escapement with its alignment,
// background and lines, measuring it, the metrics of the selected font, and the faces enumerated.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <cstdio>

#include "gdi32/font_faces.h"
#include "gdi32/printer_dc.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/wstr.h"

using namespace platform::gdi;

namespace {

struct Vector {
    double x;
    double y;
};

// Fills the quadrilateral a, a + along, a + along + down, a + down (target pixels) with a colour,
// testing pixel centres.
void FillQuad(Dc& dc, const std::vector<RECT>& clip, Vector a, Vector along, Vector down, uint32_t rgb)
{
    const Vector corners[4] = {a,
                               {a.x + along.x, a.y + along.y},
                               {a.x + along.x + down.x, a.y + along.y + down.y},
                               {a.x + down.x, a.y + down.y}};
    double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const Vector& c : corners) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    const double lengthAlong = along.x * along.x + along.y * along.y;
    const double lengthDown = down.x * down.x + down.y * down.y;
    if (lengthAlong <= 0 || lengthDown <= 0) return;
    for (int y = static_cast<int>(std::floor(top)); y < static_cast<int>(std::ceil(bottom)); ++y)
        for (int x = static_cast<int>(std::floor(left)); x < static_cast<int>(std::ceil(right)); ++x) {
            const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
            const double u = (px * along.x + py * along.y) / lengthAlong;
            const double v = (px * down.x + py * down.y) / lengthDown;
            if (u >= 0 && u < 1 && v >= 0 && v < 1 && Inside(clip, x, y)) dc.surface->Set(x, y, rgb);
        }
}

int TextWidth(const RealizedFont& font, LPCWSTR text, int count, const INT* dx)
{
    int width = 0;
    for (int i = 0; i < count; ++i) width += dx ? dx[i] : CharAdvance(font, text[i]);
    return width;
}

uint32_t Blend(uint32_t over, uint32_t under, int coverage)
{
    if (coverage >= 255) return over;
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = (over >> shift) & 0xFF, b = (under >> shift) & 0xFF;
        result |= static_cast<uint32_t>((a * coverage + b * (255 - coverage) + 127) / 255) << shift;
    }
    return result;
}

// Draws `count` characters with the reference point at device (x, y); the alignment, background
// and colours come from the context. Returns the pen's end (device) for TA_UPDATECP.
Vector DrawText(Dc& dc, const RealizedFont& font, double x, double y, LPCWSTR text, int count, const INT* dx,
                const std::vector<RECT>& clip, bool opaque)
{
    const double radians = font.escapement * M_PI / 180.0;
    const Vector along{std::cos(radians), -std::sin(radians)};
    const Vector down{std::sin(radians), std::cos(radians)};
    const int width = TextWidth(font, text, count, dx);
    const UINT align = dc.state.textAlign;
    double shift = 0;
    if ((align & TA_CENTER) == TA_CENTER) shift = width / 2.0;
    else if (align & TA_RIGHT) shift = width;
    double drop = font.ascent;  // TA_TOP: the reference point is at the cell's top
    if ((align & TA_BASELINE) == TA_BASELINE) drop = 0;
    else if (align & TA_BOTTOM) drop = -font.descent;
    Vector pen{x - along.x * shift + down.x * drop, y - along.y * shift + down.y * drop};
    const Vector start = pen;
    Bitmap& target = *dc.surface;
    const uint32_t colour = RgbOf(dc.state.textColor);
    if (opaque) {
        const Vector top{pen.x - down.x * font.ascent, pen.y - down.y * font.ascent};
        const double height = font.ascent + font.descent;
        FillQuad(dc, clip, top, {along.x * width, along.y * width}, {down.x * height, down.y * height},
                 RgbOf(dc.state.bkColor));
    }
    for (int i = 0; i < count; ++i) {
        const GlyphImage* glyph = RenderGlyph(font, text[i]);
        const int ox = static_cast<int>(std::lround(pen.x)), oy = static_cast<int>(std::lround(pen.y));
        for (int gy = 0; glyph && gy < glyph->height; ++gy)
            for (int gx = 0; gx < glyph->width; ++gx) {
                const int coverage = glyph->coverage[static_cast<size_t>(gy) * glyph->width + gx];
                if (coverage == 0) continue;
                const int px = ox + glyph->left + gx, py = oy - glyph->top + gy;
                if (!Inside(clip, px, py)) continue;
                const bool solid = font.monochrome || target.bitCount < 16;
                if (solid && coverage < 128) continue;
                target.Set(px, py, solid ? colour : Blend(colour, target.Get(px, py), coverage));
            }
        const int advance = dx ? dx[i] : CharAdvance(font, text[i]);
        pen.x += along.x * advance;
        pen.y += along.y * advance;
    }
    auto line = [&](int above) {
        const Vector from{start.x - down.x * above, start.y - down.y * above};
        FillQuad(dc, clip, from, {along.x * width, along.y * width},
                 {down.x * font.strokeWidth, down.y * font.strokeWidth}, colour);
    };
    if (font.underline) line(-font.underlinePosition);
    if (font.strikeOut) line(font.strikeOutPosition);
    // The end point in the reference point's own terms (the same alignment).
    return Vector{pen.x + along.x * (shift - width) - down.x * drop, pen.y + along.y * (shift - width) - down.y * drop};
}

template <typename Result, typename Function>
Result WithFont(HDC handle, Result failed, Function function)
{
    GdiGuard guard(GdiLock());
    Dc* dc = FindDc(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failed;
    }
    RealizedFont font;
    if (!RealizeFont(*dc, font)) return failed;
    return function(*dc, font);
}

std::string LogText(LPCWSTR text, int count)
{
    return wstr::ToUtf8(std::u16string_view(text ? text : u"", text ? static_cast<size_t>(count) : 0));
}

}  // namespace

WINBASEAPI HFONT CreateFontIndirectW(const LOGFONTW* logical)
{
    if (!logical) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Object object;
    object.type = OBJ_FONT;
    Font font{*logical};
    font.logical.lfFaceName[LF_FACESIZE - 1] = 0;
    object.value = font;
    return reinterpret_cast<HFONT>(AddObject(std::move(object)));
}

WINBASEAPI HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                             DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                             DWORD quality, DWORD pitchAndFamily, LPCWSTR face)
{
    LOGFONTW logical{height,
                     width,
                     escapement,
                     orientation,
                     weight,
                     static_cast<BYTE>(italic),
                     static_cast<BYTE>(underline),
                     static_cast<BYTE>(strikeOut),
                     static_cast<BYTE>(charSet),
                     static_cast<BYTE>(outPrecision),
                     static_cast<BYTE>(clipPrecision),
                     static_cast<BYTE>(quality),
                     static_cast<BYTE>(pitchAndFamily),
                     {}};
    wstr::Copy(logical.lfFaceName, LF_FACESIZE, wstr::View(face));
    return CreateFontIndirectW(&logical);
}

WINBASEAPI BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                            const INT* dx)
{
    if (count > 0 && !text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithFont(dc, FALSE, [&](Dc& d, const RealizedFont& font) -> BOOL {
        if (d.kind == DcKind::Printer) {
            POINT at = ToDevice(d.state, x, y);
            if (d.state.textAlign & TA_UPDATECP) at = ToDevice(d.state, d.state.current.x, d.state.current.y);
            std::vector<INT> spacing;
            for (UINT i = 0; dx && i < count; ++i)
                spacing.push_back(static_cast<INT>(std::lround(dx[i] * std::fabs(ScaleX(d.state)))));
            return PrinterTextOut(d, font, at, text, count, dx ? spacing.data() : nullptr);
        }
        if (d.recording) {
            POINT at = ToDevice(d.state, x, y);
            if (d.state.textAlign & TA_UPDATECP) at = ToDevice(d.state, d.state.current.x, d.state.current.y);
            RECT box{};
            if (rect) box = ToDeviceRect(d.state, rect->left, rect->top, rect->right, rect->bottom);
            std::vector<int> spacing;
            for (UINT i = 0; dx && i < count; ++i)
                spacing.push_back(static_cast<int>(std::lround(dx[i] * std::fabs(ScaleX(d.state)))));
            return RecordText(d, at, options, rect ? &box : nullptr,
                              count ? std::u16string(text, count) : std::u16string(), std::move(spacing))
                       ? TRUE
                       : FALSE;
        }
        if (!HasPixels(d)) return FALSE;
        char head[64];
        std::snprintf(head, sizeof head, "ExtTextOutW %d %d 0x%X \"", x, y, options);
        LogCall(d, head + LogText(text, static_cast<int>(count)) + "\"");
        std::vector<RECT> clip = ClipRects(d);
        RECT box{};
        if (rect) {
            box = ToDeviceRect(d.state, rect->left, rect->top, rect->right, rect->bottom);
            box = RECT{box.left + d.origin.x, box.top + d.origin.y, box.right + d.origin.x, box.bottom + d.origin.y};
        }
        if (rect && (options & ETO_OPAQUE)) {
            for (const RECT& c : clip) {
                const RECT r = Intersect(c, box);
                for (int py = r.top; py < r.bottom; ++py)
                    for (int px = r.left; px < r.right; ++px) d.surface->Set(px, py, RgbOf(d.state.bkColor));
            }
        }
        if (rect && (options & ETO_CLIPPED)) {
            std::vector<RECT> cut;
            for (const RECT& c : clip)
                if (RECT r = Intersect(c, box); !IsEmpty(r)) cut.push_back(r);
            clip = std::move(cut);
        }
        POINT at = ToDevice(d.state, x, y);
        if (d.state.textAlign & TA_UPDATECP) at = ToDevice(d.state, d.state.current.x, d.state.current.y);
        // Character spacing is given in logical units.
        std::vector<INT> spacing;
        if (dx) {
            for (UINT i = 0; i < count; ++i)
                spacing.push_back(static_cast<INT>(std::lround(dx[i] * std::fabs(ScaleX(d.state)))));
        }
        const Vector end =
            DrawText(d, font, at.x + d.origin.x, at.y + d.origin.y, text, static_cast<int>(count),
                     dx ? spacing.data() : nullptr, clip, d.state.bkMode == OPAQUE && !(options & ETO_OPAQUE));
        if (d.state.textAlign & TA_UPDATECP) {
            POINT logical{static_cast<LONG>(std::lround(end.x)) - d.origin.x,
                          static_cast<LONG>(std::lround(end.y)) - d.origin.y};
            DPtoLP(dc, &logical, 1);
            d.state.current = logical;
        }
        return TRUE;
    });
}

WINBASEAPI BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

WINBASEAPI BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, INT* fit, INT* dx, SIZE* size)
{
    if (count < 0 || (count > 0 && !text) || !size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithFont(dc, FALSE, [&](Dc& d, const RealizedFont& font) -> BOOL {
        // Device pixels back to logical units.
        const double scale = std::fabs(ScaleX(d.state));
        int width = 0, fitted = 0;
        for (int i = 0; i < count; ++i) {
            width += CharAdvance(font, text[i]);
            const INT logical = static_cast<INT>(std::lround(width / scale));
            if (dx) dx[i] = logical;
            if (maxExtent < 0 || logical <= maxExtent) fitted = i + 1;
        }
        if (fit) *fit = fitted;
        size->cx = static_cast<LONG>(std::lround(width / scale));
        size->cy = static_cast<LONG>(std::lround((font.ascent + font.descent) / std::fabs(ScaleY(d.state))));
        return TRUE;
    });
}

WINBASEAPI BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size)
{
    return GetTextExtentExPointW(dc, text, count, -1, nullptr, nullptr, size);
}

WINBASEAPI BOOL GetTextExtentPointW(HDC dc, LPCWSTR text, int count, SIZE* size)
{
    return GetTextExtentExPointW(dc, text, count, -1, nullptr, nullptr, size);
}

namespace {

void FillMetrics(const RealizedFont& font, TEXTMETRICW& m)
{
    m = TEXTMETRICW{};
    m.tmHeight = font.ascent + font.descent;
    m.tmAscent = font.ascent;
    m.tmDescent = font.descent;
    m.tmInternalLeading = font.internalLeading;
    m.tmExternalLeading = font.externalLeading;
    m.tmAveCharWidth = font.averageWidth;
    m.tmMaxCharWidth = font.maximumWidth;
    m.tmWeight = font.weight;
    m.tmDigitizedAspectX = kScreenDpi;
    m.tmDigitizedAspectY = kScreenDpi;
    m.tmFirstChar = 0x20;
    m.tmLastChar = 0xFFFC;
    m.tmDefaultChar = 0x1F;
    m.tmBreakChar = 0x20;
    m.tmItalic = font.italic ? 0xFF : 0;
    m.tmUnderlined = font.underline ? 0xFF : 0;
    m.tmStruckOut = font.strikeOut ? 0xFF : 0;
    // The pitch bit is set for a variable pitch (its name says the opposite, as on Windows).
    const bool fixed = (font.pitchAndFamily & 0x03) == FIXED_PITCH;
    m.tmPitchAndFamily =
        static_cast<BYTE>((font.pitchAndFamily & 0xF0) | TMPF_TRUETYPE | TMPF_VECTOR | (fixed ? 0 : TMPF_FIXED_PITCH));
    m.tmCharSet = font.charSet;
}

}  // namespace

WINBASEAPI BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics)
{
    if (!metrics) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithFont(dc, FALSE, [&](Dc& d, const RealizedFont& font) -> BOOL {
        FillMetrics(font, *metrics);
        return TRUE;
    });
}

WINBASEAPI int GetTextFaceW(HDC dc, int count, LPWSTR face)
{
    return WithFont(dc, 0, [&](Dc&, const RealizedFont& font) -> int {
        if (!face) return static_cast<int>(font.faceName.size()) + 1;
        if (count <= 0) return 0;
        return static_cast<int>(wstr::Copy(face, static_cast<size_t>(count), font.faceName));
    });
}

WINBASEAPI BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, INT* widths)
{
    if (!widths || last < first || last > 0xFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithFont(dc, FALSE, [&](Dc& d, const RealizedFont& font) -> BOOL {
        for (UINT c = first; c <= last; ++c)
            widths[c - first] =
                static_cast<INT>(std::lround(CharAdvance(font, static_cast<char16_t>(c)) / std::fabs(ScaleX(d.state))));
        return TRUE;
    });
}

WINBASEAPI BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths)
{
    if (!widths || last < first || last > 0xFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithFont(dc, FALSE, [&](Dc& d, const RealizedFont& font) -> BOOL {
        const double scale = std::fabs(ScaleX(d.state));
        for (UINT c = first; c <= last; ++c) {
            GlyphSpacing spacing;
            if (!CharSpacing(font, static_cast<char16_t>(c), spacing)) return FALSE;
            widths[c - first] = ABC{static_cast<int>(std::lround(spacing.before / scale)),
                                    static_cast<UINT>(std::lround(spacing.width / scale)),
                                    static_cast<int>(std::lround(spacing.after / scale))};
        }
        return TRUE;
    });
}

namespace {

// One face as enumeration reports it, with its kind (TRUETYPE_FONTTYPE, DEVICE_FONTTYPE).
struct ReportedFace {
    ENUMLOGFONTEXW logical{};
    NEWTEXTMETRICEXW metrics{};
    DWORD type = TRUETYPE_FONTTYPE;
};

// A face of the platform's font files: its logical font at a default size and its metrics.
ReportedFace TrueTypeFace(const std::u16string& name, BYTE charSet, BYTE pitchAndFamily)
{
    ReportedFace face;
    LOGFONTW& logical = face.logical.elfLogFont;
    logical.lfHeight = 16;
    logical.lfWeight = FW_NORMAL;
    logical.lfCharSet = charSet;
    logical.lfOutPrecision = 3;   // OUT_STROKE_PRECIS
    logical.lfClipPrecision = 2;  // CLIP_STROKE_PRECIS
    logical.lfQuality = 1;        // DRAFT_QUALITY
    logical.lfPitchAndFamily = pitchAndFamily;
    wstr::Copy(logical.lfFaceName, LF_FACESIZE, name);
    wstr::Copy(face.logical.elfFullName, LF_FULLFACESIZE, name);
    wstr::Copy(face.logical.elfStyle, LF_FACESIZE, u"Regular");
    wstr::Copy(face.logical.elfScript, LF_FACESIZE, charSet == SHIFTJIS_CHARSET ? u"Japanese" : u"Western");
    RealizedFont realized;
    if (RealizeLogicalFont(logical, 1.0, realized)) {
        TEXTMETRICW m;
        FillMetrics(realized, m);
        static_assert(sizeof(TEXTMETRICW) <= sizeof(NEWTEXTMETRICW));
        std::memcpy(&face.metrics.ntmTm, &m, sizeof m);
        face.metrics.ntmTm.ntmSizeEM = 2048;
        face.metrics.ntmTm.ntmCellHeight = static_cast<UINT>(m.tmHeight);
        face.metrics.ntmTm.ntmAvgWidth = static_cast<UINT>(m.tmAveCharWidth);
    }
    face.type = TRUETYPE_FONTTYPE;
    return face;
}

// A printer's own font as its driver describes it; the printer draws its characters.
ReportedFace DeviceFace(const IFIMETRICS& ifi)
{
    ReportedFace face;
    const auto* base = reinterpret_cast<const BYTE*>(&ifi);
    const size_t room = (ifi.cjThis - static_cast<ULONG>(ifi.dpwszFamilyName)) / sizeof(char16_t);
    std::u16string name;
    for (size_t i = 0; i < room; ++i) {
        char16_t c;
        std::memcpy(&c, base + ifi.dpwszFamilyName + i * sizeof(char16_t), sizeof c);
        if (c == 0) break;
        name.push_back(c);
    }
    LOGFONTW& logical = face.logical.elfLogFont;
    logical.lfHeight = ifi.fwdWinAscender + ifi.fwdWinDescender;
    logical.lfWidth = ifi.fwdAveCharWidth;
    logical.lfWeight = ifi.usWinWeight;
    logical.lfItalic = (ifi.fsSelection & 0x0001) ? 1 : 0;  // FM_SEL_ITALIC
    logical.lfCharSet = ifi.jWinCharSet;
    logical.lfOutPrecision = 2;   // OUT_STRING_PRECIS
    logical.lfClipPrecision = 1;  // CLIP_CHARACTER_PRECIS
    logical.lfQuality = 1;        // DRAFT_QUALITY
    logical.lfPitchAndFamily = ifi.jWinPitchAndFamily;
    wstr::Copy(logical.lfFaceName, LF_FACESIZE, name);
    wstr::Copy(face.logical.elfFullName, LF_FULLFACESIZE, name);
    wstr::Copy(face.logical.elfStyle, LF_FACESIZE, u"Regular");
    wstr::Copy(face.logical.elfScript, LF_FACESIZE, ifi.jWinCharSet == SHIFTJIS_CHARSET ? u"Japanese" : u"Western");
    NEWTEXTMETRICW& m = face.metrics.ntmTm;
    m.tmAscent = ifi.fwdWinAscender;
    m.tmDescent = ifi.fwdWinDescender;
    m.tmHeight = m.tmAscent + m.tmDescent;
    m.tmAveCharWidth = ifi.fwdAveCharWidth;
    m.tmMaxCharWidth = ifi.fwdMaxCharInc;
    m.tmWeight = ifi.usWinWeight;
    m.tmItalic = logical.lfItalic;
    m.tmCharSet = ifi.jWinCharSet;
    m.tmDigitizedAspectX = m.tmDigitizedAspectY = 300;
    // The pitch bit as TEXTMETRIC has it (set for a variable pitch), and a device font.
    m.tmPitchAndFamily =
        static_cast<BYTE>((ifi.jWinPitchAndFamily & 0xF0) |
                          ((ifi.jWinPitchAndFamily & 0x03) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH) | TMPF_DEVICE);
    m.ntmSizeEM = static_cast<UINT>(std::max<SHORT>(ifi.fwdUnitsPerEm, 1));
    m.ntmCellHeight = static_cast<UINT>(m.tmHeight);
    m.ntmAvgWidth = static_cast<UINT>(m.tmAveCharWidth);
    face.type = DEVICE_FONTTYPE;
    return face;
}

}  // namespace

// The faces a context offers: a printer's own fonts first (DEVICE_FONTTYPE), then the TrueType
// faces of the font files, each Japanese face followed by its vertical-writing form ("@" before
// its name). A face name in the filter picks that face; a character set other than
// DEFAULT_CHARSET picks the faces of that set.
WINBASEAPI int EnumFontFamiliesExW(HDC dc, LOGFONTW* filter, FONTENUMPROCW callback, LPARAM data, DWORD flags)
{
    if (!callback) return 0;
    std::u16string family = filter ? std::u16string(wstr::View(filter->lfFaceName).substr(0, LF_FACESIZE - 1)) : u"";
    const BYTE charSet = filter ? filter->lfCharSet : DEFAULT_CHARSET;
    const auto wanted = [&](std::u16string_view name, BYTE set) {
        return (family.empty() || wstr::EqualI(family, name.substr(0, LF_FACESIZE - 1))) &&
               (charSet == DEFAULT_CHARSET || charSet == set);
    };
    std::vector<ReportedFace> faces;
    {
        GdiGuard guard(GdiLock());
        if (!FindDc(dc)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        if (auto job = PrinterJobOf(dc)) {
            for (ULONG i = 1; i <= job->session.DevInfo().cFonts; ++i)
                if (const IFIMETRICS* ifi = job->session.DeviceFont(i)) faces.push_back(DeviceFace(*ifi));
        }
        // Only the faces the filter picks are measured: measuring opens the face's font file.
        for (const EnumeratedFace& face : EnumeratedFaces()) {
            if (wanted(face.name, face.charSet))
                faces.push_back(TrueTypeFace(face.name, face.charSet, face.pitchAndFamily));
            if (face.charSet == SHIFTJIS_CHARSET && wanted(u"@" + face.name, face.charSet))
                faces.push_back(TrueTypeFace(u"@" + face.name, face.charSet, face.pitchAndFamily));
        }
    }
    (void)flags;
    int result = 1;
    for (ReportedFace& face : faces) {
        if (!wanted(wstr::View(face.logical.elfLogFont.lfFaceName), face.logical.elfLogFont.lfCharSet)) continue;
        // The callback runs without GDI's lock: it may draw or enumerate again.
        result =
            callback(&face.logical.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&face.metrics), face.type, data);
        if (result == 0) break;
    }
    return result;
}

WINBASEAPI int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW callback, LPARAM data)
{
    LOGFONTW filter{};
    filter.lfCharSet = DEFAULT_CHARSET;
    if (family) wstr::Copy(filter.lfFaceName, LF_FACESIZE, wstr::View(family));
    return EnumFontFamiliesExW(dc, &filter, callback, data, 0);
}
