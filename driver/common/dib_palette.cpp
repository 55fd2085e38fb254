/*
 * Copies a bitmap's colour table into a temporary LOGPALETTE and has GDI build the palette from
 * it.
 */
#include "dib_palette.h"

#include <cstdlib>

HPALETTE Mdl_CreateDibPalette(const BITMAPINFO* info)
{
    if (!info) return nullptr;
    const WORD depth = info->bmiHeader.biBitCount;
    DWORD entries = depth == 1 ? 2 : depth == 4 ? 16 : depth == 8 ? 256 : 0;
    // A table declared shorter than the depth allows ends there: what follows is pixel data.
    const DWORD declared = info->bmiHeader.biClrUsed;
    // Zero declares a full table, and a count above the depth's maximum is ignored.
    if (declared != 0 && declared < entries) entries = declared;
    // LOGPALETTE already holds one entry, so 256 colours take 8 + 255 * 4 = 1028 bytes.
    const size_t bytes = sizeof(LOGPALETTE) + (entries > 0 ? entries - 1 : 0) * sizeof(PALETTEENTRY);
    auto* palette = static_cast<LOGPALETTE*>(std::calloc(1, bytes));
    if (!palette) return nullptr;
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(entries);
    for (DWORD i = 0; i < entries; ++i) {
        const RGBQUAD& colour = info->bmiColors[i];
        palette->palPalEntry[i] = PALETTEENTRY{colour.rgbRed, colour.rgbGreen, colour.rgbBlue, 0};
    }
    HPALETTE made = CreatePalette(palette);
    // GDI keeps its own copy of the entries, so the buffer is freed even when creation failed.
    std::free(palette);
    return made;
}
