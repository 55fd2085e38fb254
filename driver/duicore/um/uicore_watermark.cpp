// The job's watermark drawn into a page with GDI on the job's device context, at the end of the
// page: its text in the chosen face, turned by its angle, optionally outlined (a bold style whose
// face has no bold of its own), framed by a circle or a rectangle, once or tiled over the page.
// The renderer is told around it that what arrives is watermark drawing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "rotation.h"
#include "model/truetype_lookup.h"
#include "uicore_print.h"
#include "win/gdi32.h"
#include "win/kernel32.h"

namespace {

HFONT MakeFont(const LOGFONTW& base, LONG height, LONG escapement, LONG weight)
{
    LOGFONTW font = base;
    font.lfHeight = height;
    font.lfWidth = 0;
    font.lfEscapement = escapement;
    font.lfOrientation = escapement;
    font.lfWeight = weight;
    return CreateFontIndirectW(&font);
}

// The font box of a font selected for a moment; false without outline metrics.
bool FontBox(HDC dc, HFONT font, RECT& box)
{
    HGDIOBJ old = SelectObject(dc, font);
    OUTLINETEXTMETRICW metrics{};
    const bool got = GetOutlineTextMetricsW(dc, sizeof metrics, &metrics) != 0;
    SelectObject(dc, old);
    if (got) box = metrics.otmrcFontBox;
    return got;
}

struct Stamp {
    const WCHAR* text;
    int length;
    TEXTMETRICW metrics;
    int textWidth;
    bool syntheticBold;
    COLORREF color;
    bool whiteFill;
    int style;
    int angle;
    int frame;
    int penWidth;
};

BOOL DrawRotatedText(HDC dc, const Stamp& s, int x, int y, int cx, int cy)
{
    const POINT at = Udc_RotatePoint(cx, cy, s.angle, x, y);
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (ExtTextOutW(dc, at.x, at.y, 0, nullptr, s.text, static_cast<UINT>(s.length), nullptr)) return TRUE;
        Sleep(50);
    }
    return FALSE;
}

BOOL DrawOutlinedText(HDC dc, const Stamp& s, int x, int y, int cx, int cy)
{
    LOGBRUSH penBrush{BS_SOLID, s.color, 0};
    const DWORD width = static_cast<DWORD>((s.metrics.tmHeight - s.metrics.tmDescent) * 2 / 100);
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_JOIN_MITER, width, &penBrush, 0, nullptr);
    HBRUSH brush = s.whiteFill ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)) : CreateSolidBrush(s.color);
    if (!pen || !brush) {
        if (pen) DeleteObject(pen);
        if (brush && !s.whiteFill) DeleteObject(brush);
        return FALSE;
    }
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    const int oldFill = SetPolyFillMode(dc, WINDING);
    BOOL drawn = BeginPath(dc) && DrawRotatedText(dc, s, x, y, cx, cy) && EndPath(dc);
    if (drawn) drawn = StrokeAndFillPath(dc);
    else AbortPath(dc);
    SetPolyFillMode(dc, oldFill);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    if (!s.whiteFill) DeleteObject(brush);
    return drawn;
}

BOOL DrawFrame(HDC dc, const Stamp& s, int cx, int cy)
{
    const int a = static_cast<int>(0.75 * std::max<LONG>(s.textWidth, s.metrics.tmHeight));
    const int b = static_cast<int>(0.75 * s.metrics.tmHeight);
    std::vector<POINT> points;
    if (s.frame == 2) {
        for (int i = 0; i <= 360; ++i) {
            const RotationFactors t = Mdl_RotationFactors(i);
            points.push_back(Udc_RotatePoint(cx, cy, s.angle,
                                             cx + static_cast<int>(static_cast<long long>(a) * t.cosine / 10000),
                                             cy + static_cast<int>(static_cast<long long>(b) * t.sine / 10000)));
        }
    } else {
        const POINT corners[5] = {{-a, b}, {a, b}, {a, -b}, {-a, -b}, {-a, b}};
        for (const POINT& c : corners) points.push_back(Udc_RotatePoint(cx, cy, s.angle, cx + c.x, cy + c.y));
    }
    HPEN pen = CreatePen(PS_SOLID, s.penWidth, s.color);
    if (!pen) return FALSE;
    HGDIOBJ old = SelectObject(dc, pen);
    const BOOL drawn = Polyline(dc, points.data(), static_cast<int>(points.size()));
    SelectObject(dc, old);
    DeleteObject(pen);
    return drawn;
}

}  // namespace

POINT Udc_RotatePoint(int cx, int cy, int angle, int x, int y) { return Mdl_RotatePoint(cx, cy, angle, x, y); }

BOOL Udc_DrawWatermarkStamp(HDC dc, int cx, int cy, const void* stampRecord)
{
    const Stamp& s = *static_cast<const Stamp*>(stampRecord);
    const int x = cx - s.textWidth / 2;
    const int y = cy + s.metrics.tmHeight / 2 - s.metrics.tmDescent;
    const BOOL drawn = s.syntheticBold && (s.style == 3 || s.style == 4) ? DrawOutlinedText(dc, s, x, y, cx, cy)
                                                                         : DrawRotatedText(dc, s, x, y, cx, cy);
    if (!drawn) return FALSE;
    if (s.frame == 2 || s.frame == 3) return DrawFrame(dc, s, cx, cy);
    return TRUE;
}

WatermarkTiling Udc_WatermarkTiling(int textWidth, int textHeight, int frame, int penWidth, int angle, int resoH,
                                    int resoV)
{
    int w, v;
    if (frame == 2 || frame == 3) {
        w = static_cast<int>((textWidth + penWidth / 2) * 0.75);
        v = static_cast<int>((textHeight + penWidth / 2) * 0.75);
    } else {
        w = textWidth / 2;
        v = textHeight / 2;
    }
    const int m = std::max(w, v);
    const POINT corners[4] = {Udc_RotatePoint(0, 0, angle, -m, v), Udc_RotatePoint(0, 0, angle, m, v),
                              Udc_RotatePoint(0, 0, angle, m, -v), Udc_RotatePoint(0, 0, angle, -m, -v)};
    WatermarkTiling tiling;
    tiling.stepX = std::max(std::abs(corners[0].x - corners[2].x), std::abs(corners[1].x - corners[3].x)) +
                   2 * static_cast<int>(resoH * 0.167 + 0.5);
    tiling.stepY = std::max(std::abs(corners[0].y - corners[2].y), std::abs(corners[1].y - corners[3].y)) +
                   2 * static_cast<int>(resoV * 0.167 + 0.5);
    return tiling;
}

std::vector<POINT> Udc_WatermarkTileCentres(const WatermarkTiling& tiling, int xPercent, int yPercent, int width,
                                            int height)
{
    std::vector<POINT> centres;
    const int N = tiling.stepX, K = tiling.stepY;
    if (N <= 0 || K <= 0) return centres;
    int L = (height / 2 + K - yPercent * K / 100) % K;
    if (L > 0) L -= K;
    const int c = (N + xPercent * N / 100 + width / 2) % N;
    const int start = c <= 0 ? c : c - N;
    for (; L - K / 2 < height; L += K)
        for (int x = start; x - N / 2 < width; x += N) centres.push_back(POINT{x, L});
    return centres;
}

BOOL Udc_DrawWatermark(HDC dc, const OEMDEV* dm, int pageWidth, int pageHeight)
{
    const WatermarkInfo& wmk = dm->WmkInfo;
    const int saved = SaveDC(dc);
    if (!saved) return FALSE;
    SetMapMode(dc, MM_TEXT);
    LOGFONTW face{};
    WCHAR faceName[LF_FACESIZE] = {};
    for (int i = 0; i < LF_FACESIZE - 1 && wmk.szFontName[i]; ++i) faceName[i] = wmk.szFontName[i];
    const bool italic = wmk.nStyle == 2 || wmk.nStyle == 4;
    if (!Mdl_FindTrueTypeFont(dc, nullptr, faceName, italic ? 1 : 0, &face)) {
        RestoreDC(dc, saved);
        return FALSE;
    }
    const LONG height = -Udc_MulDiv(wmk.wSize, dm->nResoV, 72);
    const LONG escapement = wmk.nAngle * 10;
    const bool bold = wmk.nStyle == 3 || wmk.nStyle == 4;
    bool syntheticBold = false;
    HFONT font = nullptr;
    if (bold) {
        HFONT plain = MakeFont(face, height, escapement, face.lfWeight);
        HFONT heavy = MakeFont(face, height, escapement, FW_BOLD);
        RECT plainBox{}, heavyBox{};
        const bool ownBold = plain && heavy && FontBox(dc, plain, plainBox) && FontBox(dc, heavy, heavyBox) &&
                             std::memcmp(&plainBox, &heavyBox, sizeof plainBox) != 0;
        if (plain) DeleteObject(plain);
        if (ownBold) {
            font = heavy;
        } else {
            if (heavy) DeleteObject(heavy);
            font = MakeFont(face, height, escapement, FW_NORMAL);
            syntheticBold = true;
        }
    } else {
        font = MakeFont(face, height, escapement, FW_DONTCARE);
    }
    if (!font) {
        RestoreDC(dc, saved);
        return FALSE;
    }
    HGDIOBJ oldFont = SelectObject(dc, font);
    const COLORREF color = Udc_WatermarkColor(wmk.crColor, dm->nColorMode);
    const COLORREF oldColor = SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, (GetTextAlign(dc) & ~TA_CENTER) | TA_BASELINE);
    Stamp s{};
    WCHAR text[129] = {};
    std::memcpy(text, reinterpret_cast<const BYTE*>(dm) + offsetof(OEMDEV, WmkInfo) + offsetof(WatermarkInfo, szWmkStr),
                sizeof text - 2);
    s.text = text;
    while (s.length < 128 && text[s.length]) ++s.length;
    SIZE extent{};
    BOOL drawn = GetTextMetricsW(dc, &s.metrics) && GetTextExtentPointW(dc, s.text, s.length, &extent);
    s.textWidth = extent.cx;
    s.syntheticBold = syntheticBold;
    s.color = color;
    s.whiteFill = wmk.bBkGrnd != 0;
    s.style = wmk.nStyle;
    s.angle = wmk.nAngle;
    s.frame = wmk.wFrame;
    s.penWidth = static_cast<int>(dm->nResoH * 0.00167 * wmk.wSize + 0.5);
    if (drawn) {
        if (wmk.bMultiStamp) {
            const WatermarkTiling tiling = Udc_WatermarkTiling(s.textWidth, s.metrics.tmHeight, s.frame, s.penWidth,
                                                               s.angle, dm->nResoH, dm->nResoV);
            for (const POINT& centre :
                 Udc_WatermarkTileCentres(tiling, wmk.ptWmkPos.x, wmk.ptWmkPos.y, pageWidth, pageHeight))
                if (!(drawn = Udc_DrawWatermarkStamp(dc, centre.x, centre.y, &s))) break;
        } else {
            const POINT centre = Udc_WatermarkCentre(wmk.ptWmkPos.x, wmk.ptWmkPos.y, pageWidth, pageHeight);
            drawn = Udc_DrawWatermarkStamp(dc, centre.x, centre.y, &s);
        }
    }
    if (drawn) {
        // A blank in the old colour puts the renderer's text state back to the page's own.
        SetTextColor(dc, oldColor);
        TextOutW(dc, 0, 0, u" ", 1);
    }
    SetTextColor(dc, oldColor);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    RestoreDC(dc, saved);
    return drawn;
}

COLORREF Udc_WatermarkColor(COLORREF color, int colorMode)
{
    if (colorMode != 1) return color & 0xFFFFFF;
    const DWORD level = (GetGValue(color) * 59 + GetBValue(color) * 11 + GetRValue(color) * 30) / 100;
    return RGB(static_cast<BYTE>(level), static_cast<BYTE>(level), static_cast<BYTE>(level));
}

POINT Udc_WatermarkCentre(int xPercent, int yPercent, int width, int height)
{
    const int halfW = width / 2, halfH = height / 2;
    return POINT{halfW + xPercent * halfW / 100, halfH - halfH * yPercent / 100};
}
