// Text drawn as filled PCL XL paths from the glyph outlines GDI gives for a font selected into a
// device context (the tab-paper captions the renderer prints itself): each contour a subpath of
// lines and cubic curves (the outline's quadratic B-splines turned into cubics), one PaintPath
// for the text. The brush, colour and clip in force paint the glyphs.
#pragma once

#include "pclxl/xl_writer.h"
#include "win/gdi32.h"

// GGO_NATIVE outline data of `size` bytes written at origin (x, y): a glyph point (gx, gy) lands
// at (x + gx, y + baseline - gy), integer parts of the 16.16 coordinates only. Every contour ends
// with CloseSubPath; PaintPath follows the last. 1, or 0 when memory runs out or the data is
// malformed (a record that runs past its contour; what was written then stays, unpainted).
int Xl_WriteGlyphPath(XlWriter& xl, const BYTE* outline, DWORD size, LONG baseline, LONG x, LONG y);
// One character of the font selected into `dc`: 1 when written or when it has no outline, 0
// when GDI fails or memory runs out.
int Xl_WriteGlyphOutline(XlWriter& xl, HDC dc, WCHAR character, LONG baseline, LONG x, LONG y);
// A text from (startX, startY), its pen moving by each character's A + B + C width (logical units
// of `dc` turned into device units); characters above U+0020 are drawn, each at the pen position
// turned by `angle` degrees about the start. Up to `count` characters or the first NUL. 1, or 0
// for a null text or when GetCharABCWidthsW fails.
int Xl_WriteGlyphOutlineText(XlWriter& xl, HDC dc, const WCHAR* text, int count, LONG baseline, int angle, LONG startX,
                             LONG startY);
// A logical length along x of `dc` in device units: MulDiv(value, viewport extent, window extent).
LONG Xl_LogicalToDevice(HDC dc, LONG value);
// (x, y) turned about (cx, cy) by `angle` degrees counter-clockwise (y grows downward), with the
// cosines and sines of whole degrees times 1,000,000 cut to integers and divided by 100.
void Xl_RotatePoint(LONG cx, LONG cy, int angle, LONG x, LONG y, LONG* outX, LONG* outY);
