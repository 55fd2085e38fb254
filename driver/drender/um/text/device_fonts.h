// The device-font table of a PDEV: one entry per printer-resident font, built from QELMAR_F's
// metrics and glyph-set resources, and the engine's queries about their glyphs and metrics.
#pragma once

#include "win/winddi.h"

struct DeviceFontEntry {
    IFIMETRICS* metrics;    // private copy, adjusted for a device font; null when missing
    FD_GLYPHSET* glyphSet;  // one LocalAlloc block; null for none
    XFORML transform;       // the font transform of the last query
    WORD widthTableSize;    // bytes
    WORD* widths;           // chFirstChar .. chLastChar in metric units; null for fixed pitch
    char xlName[20];        // 16-character PCL XL name, a zero, then name bytes 17 to 19
    WORD symbolSet;
    BYTE boldEmulation;
    BYTE italicEmulation;
};

constexpr ULONG kDeviceFontResourceType = 259;
constexpr ULONG kDeviceGlyphSetResourceType = 260;

// A zero-filled table of `count` entries, each filled from the module's records (an entry whose
// record is missing or bad stays zero). Its Japanese fonts share one glyph set, and so do its
// Western and symbol fonts. Null without memory.
DeviceFontEntry* Xl_LoadDeviceFonts(HANDLE fontModule, unsigned count);
// 1 when the metrics record of font `index` was found, else 0.
int Xl_LoadDeviceFont(HANDLE fontModule, DeviceFontEntry& entry, unsigned index);
void Xl_FreeDeviceFonts(DeviceFontEntry* table);
// Entries of a table made by Xl_LoadDeviceFonts (0 for none).
unsigned Xl_DeviceFontTableCount(const DeviceFontEntry* table);

// The engine's glyph and metrics queries (QFD_GLYPHANDBITMAP, QFD_MAXEXTENTS) for a device font
// (face 1 to `count`, and within the table); -1 for a font that is not one of the table's, or
// another mode.
LONG Xl_QueryDeviceFontData(DeviceFontEntry* table, unsigned count, LONG resolutionV, FONTOBJ* fo, ULONG mode,
                            HGLYPH glyph, GLYPHDATA* glyphData, PVOID buffer, ULONG size);
// The advance of a device-font glyph in metric units (the width table, else the fixed widths).
LONG Xl_DeviceGlyphAdvance(const DeviceFontEntry& entry, HGLYPH glyph);
