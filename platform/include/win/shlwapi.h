// The shell's colour conversion between RGB and hue, luminance and saturation, each of the three
// on a scale of 0 to 240.
#pragma once

#include "win/gdi32.h"

// Hue, luminance and saturation of a colour; a grey has saturation 0 and hue 160.
WINBASEAPI void ColorRGBToHLS(COLORREF rgb, WORD* hue, WORD* luminance, WORD* saturation);
// The colour of a hue, luminance and saturation (values above 240 are taken as 240).
WINBASEAPI COLORREF ColorHLSToRGB(WORD hue, WORD luminance, WORD saturation);
