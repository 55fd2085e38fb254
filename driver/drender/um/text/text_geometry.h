// Geometry of a string in a realized font: the em height in device pixels, the text angle from
// the font transform, and the X and Y spacing of the glyphs.
#pragma once

#include "win/winddi.h"

#include <vector>

struct DeviceFontEntry;

// Height of the em (`emUnits` in the font's metric units) in device pixels.
WORD Xl_GetEmHeight(XFORMOBJ* xo, LONG emUnits);
// Angle of the text baseline in whole degrees (0-359), counter-clockwise on the page.
WORD Xl_GetTextAngle(XFORMOBJ* xo, LONG emUnits);
// The font transform in whole em units (t11 = E x eM11 truncated, and so on) and the text angle
// it gives: the right angles from the terms themselves, the others from Xl_GetTextAngle.
struct TextTransform {
    LONG t11, t12, t21, t22;
    WORD angle;
};
TextTransform Xl_GetTextTransform(XFORMOBJ* xo, LONG emUnits);
// sin and cos x 1000 (truncated) of an angle in whole degrees.
int Xl_Sin1000(unsigned degrees);
int Xl_Cos1000(unsigned degrees);

// Source of a glyph's advance when the string carries no positions of its own.
struct SpacingFont {
    FONTOBJ* fo;
    DeviceFontEntry* deviceFonts;  // the table, when the font is a device font; else null
    unsigned deviceFontCount;
    LONG resolutionV;
};

// X spacing of every glyph, then Y spacing (2n values); empty when memory runs out or the string
// has no glyphs.
std::vector<SHORT> Xl_GetTextSpacing(const SpacingFont& font, STROBJ* so, WORD angle);
// The string's glyph positions (its own array, or enumerated).
std::vector<GLYPHPOS> Xl_StringGlyphs(STROBJ* so);
