// The watermark preview: a small page with the current watermark on it, drawn in points so that a
// watermark of n points covers the same share of the preview as of the paper.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/model_record.h"
#include "proc/proc_state.h"
#include "rotation.h"
#include "ui/ui_common.h"
#include "ui/ui_watermarks.h"
#include "win/gdi32.h"
#include "win/user32.h"
#include "win/user32_paint.h"

namespace {

constexpr double kFrameScale = 0.65;
constexpr LONG kTileSpacing = 20;
constexpr LONG kClipMargin = 10;
constexpr LONG kCirclePenWidth = 10;

struct FindFace {
    const WCHAR* face;
    LOGFONTW font;
    bool found;
};

int CALLBACK MatchFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data)
{
    auto* find = reinterpret_cast<FindFace*>(data);
    if (!font || lstrcmpW(font->lfFaceName, find->face) != 0) return 1;
    find->font = *font;
    find->found = true;
    return 0;
}

void ApplyStyle(LOGFONTW& font, SHORT style)
{
    switch (style) {
    case 1:
        font.lfWeight = FW_NORMAL;
        font.lfItalic = 0;
        break;
    case 2:
        font.lfWeight = FW_NORMAL;
        font.lfItalic = 1;
        break;
    case 3:
        font.lfWeight = FW_BOLD;
        font.lfItalic = 0;
        break;
    case 4:
        font.lfWeight = FW_BOLD;
        font.lfItalic = 1;
        break;
    default: break;
    }
}

// A point (u, v) of a copy turned by the angle whose cosine and sine (x 10,000) are given.
POINT Turn(LONG x, LONG y, LONG u, LONG v, LONG cosine, LONG sine)
{
    return POINT{x + (u * cosine + v * sine) / 10000, y + (v * cosine - u * sine) / 10000};
}

// Draws one copy centred at (x, y).
bool DrawCopy(HDC dc, const WatermarkInfo& mark, LONG x, LONG y, LONG textWidth, LONG textHeight, COLORREF colour)
{
    LONG cosine = 0, sine = 0;
    Wm_AngleCosSin(mark.nAngle, &cosine, &sine);
    const POINT origin = Wm_CopyOrigin(x, y, textWidth, textHeight, mark.nAngle);
    WCHAR text[130] = {};
    std::memcpy(text, mark.szWmkStr, sizeof mark.szWmkStr);
    text[129] = 0;
    if (!ExtTextOutW(dc, origin.x, origin.y, 0, nullptr, text, static_cast<UINT>(lstrlenW(text)), nullptr))
        return false;
    const LONG c = std::max(static_cast<LONG>(kFrameScale * textWidth), static_cast<LONG>(kFrameScale * textHeight));
    const LONG d = static_cast<LONG>(kFrameScale * textHeight);
    if (mark.wFrame == 2) {
        POINT points[361];
        for (int k = 0; k <= 360; ++k) {
            const RotationFactors t = Mdl_RotationFactors(k - 180);
            const LONG u = c * t.cosine / 10000;
            const LONG v = d * t.sine / 10000;
            points[k] = Turn(x, y, u, v, cosine, sine);
        }
        HPEN pen = CreatePen(PS_SOLID, kCirclePenWidth, colour);
        HGDIOBJ old = SelectObject(dc, pen);
        Polyline(dc, points, 361);
        SelectObject(dc, old);
        DeleteObject(pen);
    } else if (mark.wFrame == 3) {
        const LONG corners[5][2] = {{-c, d}, {c, d}, {c, -d}, {-c, -d}, {-c, d}};
        POINT points[5];
        for (int i = 0; i < 5; ++i) points[i] = Turn(x, y, corners[i][0], corners[i][1], cosine, sine);
        HPEN pen = CreatePen(PS_SOLID, static_cast<int>(mark.wSize / 16), colour);
        HGDIOBJ old = SelectObject(dc, pen);
        Polyline(dc, points, 5);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    return true;
}

bool OverlayOn(const OEMDEV* record)
{
    const ModelRecord* model = Ui_Model();
    if (!model || !record) return false;
    switch (model->Overlay_DlgType) {
    case 0:
    case 1: return record->bOverlay != 0;
    case 2: return record->nOverlay_Switch_op == 2 || record->nOverlay_Switch_op == 3;
    default: return false;
    }
}

void DrawCornerMarks(HDC dc, const RECT& r)
{
    HPEN pen = CreatePen(PS_SOLID, 1, 0x808080);
    HGDIOBJ old = SelectObject(dc, pen);
    const struct {
        LONG x, y, dx, dy;
    } corners[] = {{r.left + 5, r.top + 8, 1, 1},
                   {r.right - 5, r.top + 8, -1, 1},
                   {r.left + 5, r.bottom - 8, 1, -1},
                   {r.right - 5, r.bottom - 8, -1, -1}};
    for (const auto& k : corners) {
        MoveToEx(dc, k.x, k.y, nullptr);
        LineTo(dc, k.x + 12 * k.dx, k.y);
        MoveToEx(dc, k.x, k.y, nullptr);
        LineTo(dc, k.x, k.y + 12 * k.dy);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

}  // namespace

void Wm_AngleCosSin(LONG angle, LONG* cosine, LONG* sine)
{
    const RotationFactors t = Mdl_RotationFactors(static_cast<int>(angle));
    if (cosine) *cosine = t.cosine;
    if (sine) *sine = t.sine;
}

void Wm_SetPreviewFromRecord(WatermarkPreview* preview, const WatermarkInfo* record)
{
    if (!preview || !record) return;
    preview->record = *record;
    std::memset(preview->text, 0, sizeof preview->text);
    std::memcpy(preview->text, record->szWmkStr, 63 * sizeof(WCHAR));
    WCHAR face[33] = {};
    std::memcpy(face, record->szFontName, sizeof record->szFontName);
    face[31] = 0;
    std::memset(&preview->font, 0, sizeof preview->font);
    if (HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr)) {
        FindFace find{face, {}, false};
        EnumFontFamiliesW(dc, nullptr, MatchFace, reinterpret_cast<LPARAM>(&find));
        if (find.found) preview->font = find.font;
        else GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof preview->font, &preview->font);
        DeleteDC(dc);
    }
    LOGFONTW& font = preview->font;
    font.lfOutPrecision = 7;  // TrueType only
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    if (lstrcmpW(face, u"Courier") == 0) std::memcpy(font.lfFaceName, u"Courier New", 11 * sizeof(WCHAR));
    else std::memcpy(font.lfFaceName, face, 31 * sizeof(WCHAR));
    ApplyStyle(font, record->nStyle);
    font.lfHeight = record->wSize;
    font.lfWidth = 0;
    font.lfEscapement = record->nAngle * 10;
    preview->colour = record->crColor;
    preview->x = record->ptWmkPos.x;
    preview->y = record->ptWmkPos.y;
    preview->frame = record->wFrame;
}

void Wm_SetPreviewStyle(WatermarkPreview* preview, SHORT style)
{
    if (preview) ApplyStyle(preview->font, style);
}

RECT Wm_FitPreviewPaper(const RECT& client, LONG w, LONG h)
{
    const LONG cw = client.right - client.left;
    const LONG ch = client.bottom - client.top;
    LONG limit = 0, side = 0;
    if (w < h) {
        limit = ch * 8 / 10;
        side = h;
    } else {
        limit = cw * 8 / 10;
        side = w;
    }
    if (side <= 0) return RECT{};
    const float scale = static_cast<float>(limit) / static_cast<float>(side);
    const LONG width = static_cast<LONG>(static_cast<float>(w) * scale);
    const LONG height = static_cast<LONG>(static_cast<float>(h) * scale);
    const LONG left = (cw - width) / 2;
    const LONG top = (ch - height) / 2;
    return RECT{left, top, left + width, top + height};
}

COLORREF Wm_PreviewTextColour(COLORREF colour, BOOL transparent)
{
    LONG r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    if (transparent) {
        r = r / 2 + 125;
        g = g / 2 + 125;
        b = b / 2 + 125;
    }
    const LONG grey = (30 * r + 59 * g + 11 * b) / 100;
    return static_cast<COLORREF>(grey) * 0x010101;
}

POINT Wm_CopyOrigin(LONG x, LONG y, LONG width, LONG height, LONG angle)
{
    LONG cosine = 0, sine = 0;
    Wm_AngleCosSin(angle, &cosine, &sine);
    const LONG halfWidth = width / 2, halfHeight = height / 2;
    return POINT{x + (-halfWidth * cosine - halfHeight * sine) / 10000,
                 y + (-halfHeight * cosine + halfWidth * sine) / 10000};
}

int Wm_TileCentres(const WatermarkInfo& mark, LONG textWidth, LONG textHeight, LONG pageWidth, LONG pageLength,
                   WatermarkTile* out, int capacity)
{
    LONG m = 0, l = 0;
    if (mark.wFrame == 2 || mark.wFrame == 3) {
        m = static_cast<LONG>((textHeight + mark.wSize / 2) * kFrameScale);
        l = static_cast<LONG>((textWidth + mark.wSize / 2) * kFrameScale);
    } else {
        m = textHeight / 2;
        l = textWidth / 2;
    }
    const LONG big = std::max(l, m);
    LONG cosine = 0, sine = 0;
    Wm_AngleCosSin(mark.nAngle, &cosine, &sine);
    const POINT p[4] = {Turn(0, 0, -big, m, cosine, sine), Turn(0, 0, big, m, cosine, sine),
                        Turn(0, 0, big, -m, cosine, sine), Turn(0, 0, -big, -m, cosine, sine)};
    const LONG rowPitch = std::max(std::labs(p[0].y - p[2].y), std::labs(p[1].y - p[3].y)) + kTileSpacing;
    const LONG columnPitch = std::max(std::labs(p[0].x - p[2].x), std::labs(p[1].x - p[3].x)) + kTileSpacing;
    LONG row = (pageLength / 2 + rowPitch - mark.ptWmkPos.y * rowPitch / 100) % rowPitch;
    if (row > 0) row -= rowPitch;
    const LONG phase = (pageWidth / 2 + mark.ptWmkPos.x * columnPitch / 100 + columnPitch) % columnPitch;
    int count = 0;
    for (; row - rowPitch / 2 < pageLength; row += rowPitch) {
        for (LONG column = phase <= 0 ? phase : phase - columnPitch; column - columnPitch / 2 < pageWidth;
             column += columnPitch) {
            if (out && count < capacity) out[count] = WatermarkTile{column, row};
            ++count;
        }
    }
    return count;
}

BOOL Wm_DrawWatermarkOnPage(HDC dc, const WatermarkPreview* preview, const WatermarkInfo& mark, LONG pageWidth,
                            LONG pageLength)
{
    if (!dc || !preview) return FALSE;
    LOGFONTW logical = preview->font;
    logical.lfHeight = -std::labs(logical.lfHeight);
    HFONT font = CreateFontIndirectW(&logical);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE extent{};
    TEXTMETRICW metrics{};
    GetTextExtentPoint32W(dc, preview->text, lstrlenW(preview->text), &extent);
    BOOL ok = GetTextMetricsW(dc, &metrics);
    if (ok) {
        const COLORREF colour = Wm_PreviewTextColour(preview->colour, mark.bBkGrnd);
        SetTextColor(dc, colour);
        SetBkMode(dc, TRANSPARENT);
        const LONG width = extent.cx, height = metrics.tmHeight;
        if (mark.bMultiStamp) {
            const int count = Wm_TileCentres(mark, width, height, pageWidth, pageLength, nullptr, 0);
            std::vector<WatermarkTile> tiles(static_cast<size_t>(std::max(count, 0)));
            Wm_TileCentres(mark, width, height, pageWidth, pageLength, tiles.data(), count);
            for (const WatermarkTile& tile : tiles)
                if (!DrawCopy(dc, mark, tile.x, tile.y, width, height, colour)) break;
        } else {
            const LONG cx = pageWidth / 2, cy = pageLength / 2;
            DrawCopy(dc, mark, cx + cx * mark.ptWmkPos.x / 100, cy - cy * mark.ptWmkPos.y / 100, width, height, colour);
        }
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    return ok;
}

namespace {

// On a display of 256 colours the picture goes up through a palette of its own: the display's
// first 253 system colours, white, the watermark colour and that colour made lighter as
// transparent text is, so that the watermark shows in its own grey rather than the nearest
// system colour. Nothing is copied when the palette cannot be made.
void CopyThroughPalette(HDC target, const RECT& client, const BITMAPINFO& info, const void* bits, COLORREF colour)
{
    constexpr UINT kSystemEntries = 253;
    std::vector<BYTE> memory(offsetof(LOGPALETTE, palPalEntry) + 256 * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(memory.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 256;
    GetSystemPaletteEntries(target, 0, kSystemEntries, logical->palPalEntry);
    const auto entry = [](BYTE red, BYTE green, BYTE blue) { return PALETTEENTRY{red, green, blue, 0}; };
    const auto lighter = [](BYTE c) { return static_cast<BYTE>(c / 2 + 125); };
    const BYTE r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    logical->palPalEntry[253] = entry(255, 255, 255);
    logical->palPalEntry[254] = entry(r, g, b);
    logical->palPalEntry[255] = entry(lighter(r), lighter(g), lighter(b));
    HPALETTE palette = CreatePalette(logical);
    if (!palette) return;
    HPALETTE previous = SelectPalette(target, palette, TRUE);
    RealizePalette(target);
    const int mode = SetStretchBltMode(target, COLORONCOLOR);
    const int width = client.right - client.left, height = client.bottom - client.top;
    StretchDIBits(target, client.left, client.top, width, height, 0, 0, width, height, bits, &info, DIB_RGB_COLORS,
                  SRCCOPY);
    SetStretchBltMode(target, mode);
    if (previous) SelectPalette(target, previous, TRUE);
    DeleteObject(palette);
}

}  // namespace

void Wm_DrawPreview(const DRAWITEMSTRUCT* item, WatermarkPreview* preview, const OEMDEV* record)
{
    if (!item || !preview || !record || !item->hDC) return;
    RECT client{};
    GetClientRect(item->hwndItem, &client);
    const LONG cw = client.right - client.left, ch = client.bottom - client.top;
    if (cw <= 0 || ch <= 0) return;
    HDC memory = CreateCompatibleDC(item->hDC);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = cw;
    info.bmiHeader.biHeight = ch;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(item->hDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!memory || !bitmap) {
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(memory, &client, white);
    Ui_DrawSunkenFrame(memory, &client);

    const int saved = SaveDC(memory);
    SetMapMode(memory, MM_ANISOTROPIC);
    preview->previewRect = Wm_FitPreviewPaper(client, preview->pageWidth, preview->pageLength);
    const RECT& r = preview->previewRect;
    HPEN black = CreatePen(PS_SOLID, 1, 0);
    HGDIOBJ oldPen = SelectObject(memory, black);
    HGDIOBJ oldBrush = SelectObject(memory, white);
    Rectangle(memory, r.left, r.top, r.right, r.bottom);
    SelectObject(memory, oldPen);
    SelectObject(memory, oldBrush);
    DeleteObject(black);
    if (OverlayOn(record)) DrawCornerMarks(memory, r);

    const LONG pw = preview->pageWidthPoints, pl = preview->pageLengthPoints;
    if (pw > 0 && pl > 0 && r.right > r.left && r.bottom > r.top) {
        SetWindowExtEx(memory, pw, pl, nullptr);
        SetViewportExtEx(memory, r.right - r.left, r.bottom - r.top, nullptr);
        SetViewportOrgEx(memory, r.left, r.top, nullptr);
        IntersectClipRect(memory, kClipMargin, kClipMargin, pw - kClipMargin, pl - kClipMargin);
        Wm_DrawWatermarkOnPage(memory, preview, record->WmkInfo, pw, pl);
    }
    RestoreDC(memory, saved);
    if (GetDeviceCaps(item->hDC, BITSPIXEL) == 8) CopyThroughPalette(item->hDC, client, info, bits, preview->colour);
    else BitBlt(item->hDC, client.left, client.top, cw, ch, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
}
