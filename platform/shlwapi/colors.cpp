// Hue, luminance and saturation on the shell's scale: each from 0 to 240, hue in six sextants
// of 40 starting at red (green at 80, blue at 160). Integer arithmetic rounded half up at each
// step, so a colour converted and converted back comes out as it went in for the pure and grey
// colours, and within one step of each channel for the others.
#include <algorithm>

#include "win/shlwapi.h"

namespace {

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
constexpr int kHueOfGrey = kHlsMax * 2 / 3;

// One channel's value along the hue circle between the two magic numbers of a luminance and
// saturation.
int HueToChannel(int low, int high, int hue)
{
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    if (hue < kHlsMax / 6) return low + ((high - low) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2) return high;
    if (hue < kHlsMax * 2 / 3) return low + ((high - low) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return low;
}

}  // namespace

WINBASEAPI void ColorRGBToHLS(COLORREF rgb, WORD* hue, WORD* luminance, WORD* saturation)
{
    const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    const int high = std::max({r, g, b}), low = std::min({r, g, b});
    const int l = ((high + low) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    int h = kHueOfGrey, s = 0;
    if (high != low) {
        const int spread = high - low;
        s = l <= kHlsMax / 2 ? (spread * kHlsMax + (high + low) / 2) / (high + low)
                             : (spread * kHlsMax + (2 * kRgbMax - high - low) / 2) / (2 * kRgbMax - high - low);
        const int rd = ((high - r) * (kHlsMax / 6) + spread / 2) / spread;
        const int gd = ((high - g) * (kHlsMax / 6) + spread / 2) / spread;
        const int bd = ((high - b) * (kHlsMax / 6) + spread / 2) / spread;
        if (r == high) h = bd - gd;
        else if (g == high) h = kHlsMax / 3 + rd - bd;
        else h = kHlsMax * 2 / 3 + gd - rd;
        if (h < 0) h += kHlsMax;
        if (h > kHlsMax) h -= kHlsMax;
    }
    if (hue) *hue = static_cast<WORD>(h);
    if (luminance) *luminance = static_cast<WORD>(l);
    if (saturation) *saturation = static_cast<WORD>(s);
}

WINBASEAPI COLORREF ColorHLSToRGB(WORD hue, WORD luminance, WORD saturation)
{
    const int h = std::min<int>(hue, kHlsMax), l = std::min<int>(luminance, kHlsMax),
              s = std::min<int>(saturation, kHlsMax);
    if (s == 0) {
        const auto grey = static_cast<BYTE>((l * kRgbMax + kHlsMax / 2) / kHlsMax);
        return RGB(grey, grey, grey);
    }
    const int high =
        l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax : l + s - (l * s + kHlsMax / 2) / kHlsMax;
    const int low = 2 * l - high;
    auto channel = [&](int at) {
        return static_cast<BYTE>(
            std::clamp((HueToChannel(low, high, at) * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax));
    };
    return RGB(channel(h + kHlsMax / 3), channel(h), channel(h - kHlsMax / 3));
}
