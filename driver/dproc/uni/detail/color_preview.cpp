// The colour-matching sample pictures: a private copy of a QELMAR_R picture passed through a
// lookup table built from contrast and brightness, its colours' saturation changed for chroma, then
// painted transparently through its mask (picture XOR, mask AND, picture XOR). Recomputed at every
// paint; nothing is kept.
#include "detail/color_preview.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dib_palette.h"
#include "ui/ui_common.h"
#include "win/gdi_common.h"
#include "win/kernel32.h"

namespace {

// A packed DIB's layout, checked against its size.
struct DibLayout {
    // Height is kept positive whichever way the rows run; a negative biHeight in the header, which
    // means the top row comes first, loses its sign here.
    int width = 0, height = 0, bits = 0;
    size_t colours = 0;   // entries of the colour table
    size_t tableAt = 0;   // offset of the colour table
    size_t pixelsAt = 0;  // offset of the bits
    size_t stride = 0;    // bytes of a row
};

// Fills `out` only as far as the checks get, so its fields count only when the result is true. The
// other helpers here index the buffer from these offsets without checking again.
bool Layout(const std::vector<BYTE>& dib, DibLayout& out)
{
    if (dib.size() < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    // memcpy above avoids an unaligned read. The bounds of 0x4000 keep the negation of biHeight
    // and the size products below from overflowing.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > dib.size() || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biWidth > 0x4000 || header.biHeight > 0x4000 || header.biHeight < -0x4000)
        return false;
    out.width = header.biWidth;
    out.height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    out.bits = header.biBitCount;
    // A count in the header wins over the depth. Without one, 1, 4 and 8 bits imply a full table
    // and other depths, such as 24, have none.
    if (header.biClrUsed) out.colours = header.biClrUsed;
    else if (out.bits == 1) out.colours = 2;
    else if (out.bits == 4) out.colours = 16;
    else if (out.bits == 8) out.colours = 256;
    if (out.colours > 256) return false;
    out.tableAt = header.biSize;
    out.pixelsAt = out.tableAt + out.colours * sizeof(RGBQUAD);
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32
    // gives 8 words, so 32 bytes.
    out.stride = (static_cast<size_t>(out.width) * static_cast<size_t>(out.bits) + 31) / 32 * 4;
    // The offset is tested first so that the subtraction cannot wrap below zero.
    return out.pixelsAt <= dib.size() && out.stride * static_cast<size_t>(out.height) <= dib.size() - out.pixelsAt;
}

// Turns a slider step into percent, clamped for steps outside -9..+9: 9 gives 100, 5 gives 56 and
// -1 gives -11.
int Scaled(int value) { return std::clamp(Dlg_MulDiv(value, 100, 9), -100, 100); }

BYTE Clamped(int value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

RGBQUAD* Table(std::vector<BYTE>& dib, const DibLayout& layout)
{
    return reinterpret_cast<RGBQUAD*>(dib.data() + layout.tableAt);
}

// The lightness below which half the pixels lie.
int MedianLightness(std::vector<BYTE>& dib, const DibLayout& layout)
{
    // One bin per lightness, the mean of a pixel's largest and smallest channel. An index past the
    // colour table, or a depth other than 8 and 24, counts as black.
    std::array<long long, 256> bins{};
    const RGBQUAD* table = Table(dib, layout);
    for (int y = 0; y < layout.height; ++y) {
        const BYTE* row = dib.data() + layout.pixelsAt + static_cast<size_t>(y) * layout.stride;
        for (int x = 0; x < layout.width; ++x) {
            int lo = 0, hi = 0;
            if (layout.bits == 8) {
                const BYTE index = row[x];
                if (index < layout.colours) {
                    const RGBQUAD& c = table[index];
                    lo = std::min({c.rgbRed, c.rgbGreen, c.rgbBlue});
                    hi = std::max({c.rgbRed, c.rgbGreen, c.rgbBlue});
                }
            } else if (layout.bits == 24) {
                // The blue, green, red order of the bytes does not matter to the minimum and
                // maximum.
                const BYTE* p = row + 3 * x;
                lo = std::min({p[0], p[1], p[2]});
                hi = std::max({p[0], p[1], p[2]});
            }
            ++bins[static_cast<size_t>((lo + hi) / 2)];
        }
    }
    // The running sum has to exceed half, not just reach it: for four pixels of lightness 10, 20,
    // 30 and 40 half is 2, the sums run 1, 2, 3 and the result is 30.
    const long long half = static_cast<long long>(layout.width) * layout.height / 2;
    long long sum = 0;
    for (int i = 0; i <= 253; ++i) {
        sum += bins[static_cast<size_t>(i)];
        if (sum > half) return i;
    }
    return 254;
}

// Maps each channel value to its adjusted one, contrast first and brightness on top. The median
// comes from the DIB, so this must run before the picture's colours are changed.
std::array<BYTE, 256> LookupTable(std::vector<BYTE>& dib, const DibLayout& layout, int contrast, int brightness)
{
    std::array<int, 256> entry{};
    for (int i = 0; i < 256; ++i) entry[static_cast<size_t>(i)] = i;
    if (contrast != 0) {
        const int m = MedianLightness(dib, layout);
        for (int i = 0; i < 256; ++i) {
            int& e = entry[static_cast<size_t>(i)];
            if (contrast > 0) {
                // More contrast stretches lo..hi over 0..255 around the median. With m = 100 and
                // contrast 50, lo is 50 and hi is 255 - 78 = 177, so 50 maps to 0, 177 to 255 and
                // 100 stays 100.
                const int lo = Dlg_MulDiv(m, contrast, 100);
                const int hi = 255 - Dlg_MulDiv(255 - m, contrast, 100);
                // At contrast 100 both ends meet at the median and the division would have a zero
                // denominator; the table becomes a plain threshold there instead.
                e = hi == lo ? (i < lo ? 0 : 255) : Dlg_MulDiv(255, i - lo, hi - lo);
            } else {
                // Less contrast squeezes 0..255 into outLo..outHi: with m = 100 and contrast -50
                // that is 50..177, and at -100 every entry becomes the median.
                const int outLo = Dlg_MulDiv(m, -contrast, 100);
                const int outHi = 255 - Dlg_MulDiv(255 - m, -contrast, 100);
                e = Dlg_MulDiv(outHi - outLo, i, 255) + outLo;
            }
        }
    }
    std::array<BYTE, 256> table{};
    // The inner clamp cuts the contrast result to a byte before brightness is added: an entry of
    // 301 with brightness -56 ends as 199, not 245. Brightness in percent is used directly as a
    // number of levels.
    for (size_t i = 0; i < 256; ++i) table[i] = Clamped(Clamped(entry[i]) + brightness);
    return table;
}

using RgbToHls = void (*)(COLORREF, WORD*, WORD*, WORD*);
using HlsToRgb = COLORREF (*)(WORD, WORD, WORD);

// Changes only the saturation, which the shell's functions count from 0 to 240. For a saturation
// of 120, s = 56 adds 56 percent of the remaining 120 and gives 187, while s = -56 keeps 44
// percent and gives 53.
void SaturateWithShell(RGBQUAD& c, int s, RgbToHls toHls, HlsToRgb toRgb)
{
    WORD h = 0, l = 0, saturation = 0;
    toHls(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue), &h, &l, &saturation);
    int next = s < 0 ? Dlg_MulDiv(saturation, s + 100, 100) : saturation + Dlg_MulDiv(240 - saturation, s, 100);
    next = std::clamp(next, 1, 240);
    const COLORREF rgb = toRgb(h, l, static_cast<WORD>(next));
    c.rgbRed = GetRValue(rgb);
    c.rgbGreen = GetGValue(rgb);
    c.rgbBlue = GetBValue(rgb);
}

// Hue, saturation and value in doubles, the saturation moved by s percent of its way to 255 (or
// to 0), and the colour rebuilt with the same hue and value.
void SaturateOwn(RGBQUAD& c, int s)
{
    const double r = c.rgbRed, g = c.rgbGreen, b = c.rgbBlue;
    const double v = std::max({r, g, b}), m = std::min({r, g, b}), d = v - m;
    double h = 0;
    if (d != 0) {
        // Hue is in degrees, with the sector picked by which channel is largest and which
        // smallest. For red 100, green 200, blue 50 the spread d is 150 and the hue 60 + 60 * 100
        // / 150 = 100.
        if (g == v) h = b == m ? 60 + 60 * (v - r) / d : 120 + 60 * (b - m) / d;
        else if (b == v) h = r == m ? 180 + 60 * (v - g) / d : 240 + 60 * (r - m) / d;
        else h = b == m ? 60 * (g - m) / d : 300 + 60 * (v - b) / d;
    }
    const double sat = v == 0 ? 0 : d / v * 255;
    const double next = s > 0 ? sat + (255 - sat) * s / 100 : sat + sat * s / 100;
    // The new smallest channel follows from value and saturation, and the middle one is
    // interpolated by hue. For 100, 200, 50 and s = -56 saturation falls from 191.25 to 84.15,
    // giving low about 134 and red about 156, with green still 200.
    const double low = v - v * next / 255;
    const double span = v - low;
    double nr, ng, nb;
    if (h < 60) nr = v, ng = low + span * h / 60, nb = low;
    else if (h < 120) nr = v - span * (h - 60) / 60, ng = v, nb = low;
    else if (h < 180) nr = low, ng = v, nb = low + span * (h - 120) / 60;
    else if (h < 240) nr = low, ng = v - span * (h - 180) / 60, nb = v;
    else if (h < 300) nr = low + span * (h - 240) / 60, ng = low, nb = v;
    else nr = v, ng = low, nb = v - span * (h - 300) / 60;
    c.rgbRed = static_cast<BYTE>(nr);
    c.rgbGreen = static_cast<BYTE>(ng);
    c.rgbBlue = static_cast<BYTE>(nb);
}

// Works on the colour table alone, so pixels change through their indexes. Both shell functions
// must be found, otherwise every entry goes through SaturateOwn and the two methods are not mixed
// in one picture.
void Saturate(std::vector<BYTE>& dib, const DibLayout& layout, int s, bool useShell)
{
    RGBQUAD* table = Table(dib, layout);
    HMODULE shell = useShell ? LoadLibraryW(u"shlwapi.dll") : nullptr;
    auto toHls = shell ? reinterpret_cast<RgbToHls>(GetProcAddress(shell, "ColorRGBToHLS")) : nullptr;
    auto toRgb = shell ? reinterpret_cast<HlsToRgb>(GetProcAddress(shell, "ColorHLSToRGB")) : nullptr;
    for (size_t i = 0; i < layout.colours; ++i) {
        if (toHls && toRgb) SaturateWithShell(table[i], s, toHls, toRgb);
        else SaturateOwn(table[i], s);
    }
    // Freed only after the loop, because toHls and toRgb point into the library.
    if (shell) FreeLibrary(shell);
}

// A bitmap resource of QELMAR_R as a packed DIB; empty when missing.
std::vector<BYTE> LoadDib(int id)
{
    HMODULE images = GetImgResInst();
    HRSRC found = images ? FindResourceW(images, MAKEINTRESOURCEW(id), RT_BITMAP) : nullptr;
    const DWORD size = found ? SizeofResource(images, found) : 0;
    const auto* bytes = found ? static_cast<const BYTE*>(LockResource(LoadResource(images, found))) : nullptr;
    if (!bytes || size == 0) return {};
    // Copies the resource so that the caller can change its colours. An RT_BITMAP resource has no
    // file header, so the bytes start at the BITMAPINFOHEADER, as Layout expects.
    return std::vector<BYTE>(bytes, bytes + size);
}

// Paints at natural size with (cx, cy) in the middle; a picture 21 wide starts 10 left of cx. The
// colours come from the table inside `dib`, so an adjusted table takes effect here.
void Paint(HDC dc, const std::vector<BYTE>& dib, const DibLayout& layout, int cx, int cy, DWORD rop)
{
    StretchDIBits(dc, cx - layout.width / 2, cy - layout.height / 2, layout.width, layout.height, 0, 0, layout.width,
                  layout.height, dib.data() + layout.pixelsAt, reinterpret_cast<const BITMAPINFO*>(dib.data()),
                  DIB_RGB_COLORS, rop);
}

}  // namespace

int Dlg_MulDiv(int x, int numerator, int denominator)
{
    if (denominator == 0) return -1;
    // The product is formed in 64 bits and a negative denominator has its sign moved to the
    // product, so half of d can be added before dividing: 5/2 gives 3 and -5/2 gives -3. A
    // quotient outside int is clamped.
    long long product = static_cast<long long>(x) * numerator;
    long long d = denominator;
    if (d < 0) {
        d = -d;
        product = -product;
    }
    const long long quotient = product >= 0 ? (product + d / 2) / d : -((-product + d / 2) / d);
    return static_cast<int>(std::clamp<long long>(quotient, INT32_MIN, INT32_MAX));
}

bool Dlg_AdjustPreviewDib(std::vector<BYTE>& dib, int brightness, int contrast, int chroma, bool useShellColors)
{
    DibLayout layout;
    if (!Layout(dib, layout)) return false;
    const int b = Scaled(brightness), c = Scaled(contrast), s = Scaled(chroma);
    // Built before the loops below rewrite the colours, since the median is measured on the
    // unadjusted picture.
    const std::array<BYTE, 256> lookup = LookupTable(dib, layout, c, b);
    // An 8-bit picture is changed through its table, a 24-bit one pixel by pixel. Other depths
    // stay as they are and still return true.
    if (layout.bits == 8) {
        RGBQUAD* table = Table(dib, layout);
        for (size_t i = 0; i < layout.colours; ++i) {
            table[i].rgbRed = lookup[table[i].rgbRed];
            table[i].rgbGreen = lookup[table[i].rgbGreen];
            table[i].rgbBlue = lookup[table[i].rgbBlue];
        }
    } else if (layout.bits == 24) {
        for (int y = 0; y < layout.height; ++y) {
            BYTE* row = dib.data() + layout.pixelsAt + static_cast<size_t>(y) * layout.stride;
            // Stops at 3 * width, so the padding bytes at the end of a row are left alone.
            for (int x = 0; x < 3 * layout.width; ++x) row[x] = lookup[row[x]];
        }
    }
    // Chroma applies to colours that already have contrast and brightness in them, and only to
    // 8-bit pictures.
    if (s != 0 && layout.bits == 8) Saturate(dib, layout, s, useShellColors);
    return true;
}

void Dlg_DrawColorPreview(HWND, const DRAWITEMSTRUCT* item, int pictureId, int maskId, int brightness, int contrast,
                          int chroma)
{
    if (!item || !item->hDC) return;
    std::vector<BYTE> picture = LoadDib(pictureId);
    std::vector<BYTE> mask = LoadDib(maskId);
    DibLayout pictureLayout, maskLayout;
    // Both bitmaps are checked before the device context is touched, so a failure needs no
    // cleanup.
    if (!Layout(picture, pictureLayout) || !Layout(mask, maskLayout)) return;
    if (!Dlg_AdjustPreviewDib(picture, brightness, contrast, chroma)) return;
    HDC dc = item->hDC;
    const int saved = SaveDC(dc);
    HPALETTE palette = Mdl_CreateDibPalette(reinterpret_cast<const BITMAPINFO*>(picture.data()));
    HPALETTE previous = nullptr;
    if (palette) {
        // The palette is made from the adjusted colours. The previous one is kept because a
        // palette must be selected out before it can be deleted.
        previous = SelectPalette(dc, palette, TRUE);
        RealizePalette(dc);
    }
    SetStretchBltMode(dc, COLORONCOLOR);
    const RECT& r = item->rcItem;
    const int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
    // Where the mask is black the AND clears the pixel and the last XOR leaves the picture; where
    // it is white the two XORs cancel. Background 0xC0 and picture 0x35 give 0xF5, then 0x35 under
    // black or 0xC0 under white. The order matters, and both XORs need the same picture.
    Paint(dc, picture, pictureLayout, cx, cy, SRCINVERT);
    Paint(dc, mask, maskLayout, cx, cy, SRCAND);
    Paint(dc, picture, pictureLayout, cx, cy, SRCINVERT);
    if (palette) {
        SelectPalette(dc, previous, TRUE);
        RealizePalette(dc);
        DeleteObject(palette);
    }
    RestoreDC(dc, saved);
}

void Dlg_DrawPictureAtTop(const DRAWITEMSTRUCT* item, int pictureId)
{
    if (!item || !item->hDC) return;
    const std::vector<BYTE> picture = LoadDib(pictureId);
    DibLayout layout;
    if (!Layout(picture, layout)) return;
    const RECT& r = item->rcItem;
    // A picture wider than the item overhangs equally on both sides: 120 in a width of 100 starts
    // 10 to the left.
    const int x = r.left + (r.right - r.left - layout.width) / 2;
    StretchDIBits(item->hDC, x, r.top, layout.width, layout.height, 0, 0, layout.width, layout.height,
                  picture.data() + layout.pixelsAt, reinterpret_cast<const BITMAPINFO*>(picture.data()), DIB_RGB_COLORS,
                  SRCCOPY);
}
