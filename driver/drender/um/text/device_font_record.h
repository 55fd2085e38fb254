// One device font as QELMAR_F describes it (resource type 259, id = font index + 1): the
// renderer's copy of its metrics, adjusted for a device font, its width table, its PCL XL name
// with the style-emulation flags, and its symbol set. Record layout: a 60-byte header (u32
// offsets: IFIMETRICS at byte 8, name block at 12, width table at 20), the IFIMETRICS, the width
// table, the name block {u32, u16 length L, L characters}, then the EXTTEXTMETRIC.
#pragma once

#include "win/winddi.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct DeviceFontRecord {
    std::vector<BYTE> metrics;     // IFIMETRICS with its names, cjThis bytes, adjusted
    std::vector<uint16_t> widths;  // chFirstChar .. chLastChar in metric units; empty: fixed pitch
    char xlName[20] = {};          // the 16-character name, a zero, then name bytes 17 to 19
    uint16_t symbolSet = 0;
    bool boldEmulation = false;    // a bold slot whose name carries the " B" suffix
    bool italicEmulation = false;  // an italic slot whose name carries the "  I" or " BI" suffix
};

// Reads the record of font `index` (0-based); nothing when any block lies outside the record or
// its sizes disagree, so that the font stays unused.
std::optional<DeviceFontRecord> Xl_ReadDeviceFontRecord(std::span<const uint8_t> record, unsigned index);
// PCL symbol set of the device font with resource id `id` (index + 1).
uint16_t Xl_DeviceFontSymbolSet(unsigned id);
