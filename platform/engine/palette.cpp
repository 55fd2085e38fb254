// Palettes: how a device or bitmap colour is made of red, green and blue. EngCreatePalette and
// EngDeletePalette, and the conversions the translation objects and the harness use.
#include <bit>
#include <climits>

#include "engine/engine_objects.h"
#include "win/kernel32.h"

namespace platform::engine {
namespace {

// Scales an 8-bit channel into a bit-field mask, and back.
ULONG ToMask(BYTE value, ULONG mask)
{
    // A zero mask has no set bit, so the shift would be the full 32 bits, which C++ leaves
    // undefined. Such a channel simply adds nothing to the colour.
    if (mask == 0) return 0;
    int shift = std::countr_zero(mask);
    ULONG maximum = mask >> shift;
    // Adding 127 rounds to the nearest step instead of down. With mask 0x7E0 the shift is 5 and
    // the maximum 63, so 128 gives (128 * 63 + 127) / 255 = 32, stored as 0x400.
    return (((static_cast<ULONG>(value) * maximum + 127) / 255) << shift) & mask;
}

BYTE FromMask(ULONG color, ULONG mask)
{
    if (mask == 0) return 0;
    int shift = std::countr_zero(mask);
    ULONG maximum = mask >> shift;
    ULONG value = (color & mask) >> shift;
    // Half the maximum is added to round to nearest, and a full field comes back as exactly 255.
    // The trip through a narrow field loses detail: 128 stored in six bits is 32, which returns as
    // (32 * 255 + 31) / 63 = 130.
    return static_cast<BYTE>((value * 255 + maximum / 2) / maximum);
}

Rgb EntryRgb(ULONG entry) { return {BYTE(entry & 0xFF), BYTE((entry >> 8) & 0xFF), BYTE((entry >> 16) & 0xFF)}; }

}  // namespace

ULONG PaletteColorFromRgb(const PaletteFormat& palette, Rgb c)
{
    switch (palette.mode) {
    case PAL_INDEXED: {
        ULONG best = 0;
        long bestDistance = LONG_MAX;
        for (size_t i = 0; i < palette.entries.size(); ++i) {
            Rgb e = EntryRgb(palette.entries[i]);
            long dr = e.red - c.red, dg = e.green - c.green, db = e.blue - c.blue;
            long distance = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the lowest index when entries are equally near or
            // duplicated. With no entries the loop never runs and index 0 is returned.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<ULONG>(i);
            }
        }
        return best;
    }
    case PAL_BITFIELDS:
        return ToMask(c.red, palette.redMask) | ToMask(c.green, palette.greenMask) | ToMask(c.blue, palette.blueMask);
    case PAL_BGR: return c.blue | (ULONG(c.green) << 8) | (ULONG(c.red) << 16);
    default: return c.red | (ULONG(c.green) << 8) | (ULONG(c.blue) << 16);
    }
}

Rgb PaletteColorToRgb(const PaletteFormat& palette, ULONG color)
{
    switch (palette.mode) {
    // An index past the table gives black rather than a read beyond the entries.
    case PAL_INDEXED: return color < palette.entries.size() ? EntryRgb(palette.entries[color]) : Rgb{0, 0, 0};
    case PAL_BITFIELDS:
        return {FromMask(color, palette.redMask), FromMask(color, palette.greenMask),
                FromMask(color, palette.blueMask)};
    case PAL_BGR: return {BYTE((color >> 16) & 0xFF), BYTE((color >> 8) & 0xFF), BYTE(color & 0xFF)};
    default: return EntryRgb(color);
    }
}

}  // namespace platform::engine

using namespace platform::engine;

HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen, FLONG flBlue)
{
    auto palette = std::make_unique<Palette>();
    palette->mode = iMode;
    switch (iMode) {
    case PAL_INDEXED:
        // An indexed palette needs its colours; 65,536 entries is the most a 16-bit index reaches.
        if (cColors == 0 || cColors > 65536 || !pulColors) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The colours are copied, so the caller's array is not needed after the call.
        palette->entries.assign(pulColors, pulColors + cColors);
        break;
    case PAL_BITFIELDS:
        // All three masks must have bits, because the conversions treat a zero mask as a missing
        // channel.
        if (flRed == 0 || flGreen == 0 || flBlue == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        palette->redMask = flRed;
        palette->greenMask = flGreen;
        palette->blueMask = flBlue;
        break;
    case PAL_RGB:
    case PAL_BGR: break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
    return reinterpret_cast<HPALETTE>(AddObject(std::move(palette)));
}

BOOL EngDeletePalette(HPALETTE hpal)
{
    // The handle must resolve to a palette before anything is removed; either step failing reports
    // an invalid handle.
    if (!FindPalette(hpal) || !RemoveObject(reinterpret_cast<uintptr_t>(hpal))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
