// A logical palette made from the colour table of a device-independent bitmap, selected and
// realised before the bitmap is drawn. One source for every library that draws such bitmaps.
#pragma once

#include "win/gdi32.h"

// 2, 16 or 256 entries for a 1-, 4- or 8-bit bitmap (fewer when the header says the table holds
// fewer colours), none for other depths; null when the palette cannot be made. The caller
// deletes it.
HPALETTE Mdl_CreateDibPalette(const BITMAPINFO* info);
