// The sample pictures beside the colour-matching sliders: a picture of QELMAR_R adjusted for
// brightness, contrast or chroma and painted through its mask, centred in an owner-drawn button.
#pragma once

#include <vector>

#include "win/gdi32.h"
#include "win/user32.h"

// Draws picture `pictureId` over mask `maskId` (bitmaps of QELMAR_R) centred in the item's
// rectangle, adjusted by brightness, contrast and chroma on the scale -9..+9. Nothing is drawn
// when either bitmap is missing.
void Dlg_DrawColorPreview(HWND page, const DRAWITEMSTRUCT* item, int pictureId, int maskId, int brightness,
                          int contrast, int chroma);

// Bitmap `pictureId` of QELMAR_R at its natural size, centred horizontally at the top of the item's
// rectangle; nothing when it is missing.
void Dlg_DrawPictureAtTop(const DRAWITEMSTRUCT* item, int pictureId);

// The adjustment itself, on a packed DIB (header, colour table, bits) the caller owns: the values
// on the scale -9..+9; the shell's colour functions for the saturation when `useShellColors` and
// they can be found, else the driver's own arithmetic. False when the DIB is not sound.
bool Dlg_AdjustPreviewDib(std::vector<BYTE>& dib, int brightness, int contrast, int chroma, bool useShellColors = true);

// x * numerator / denominator over 64 bits, rounded to the nearest, halves away from zero; -1
// for a zero denominator.
int Dlg_MulDiv(int x, int numerator, int denominator);
