// Colour translation objects: from the colours of a source (a bitmap's palette) to the device's.
// An indexed source translates through a table; other sources convert through red, green, blue.
#include <algorithm>
#include <type_traits>

#include "engine/engine_objects.h"

namespace platform::engine {
namespace {

constexpr ULONG kXlateMagic = 0x54414C58;  // "XLAT"
static_assert(std::is_standard_layout_v<Xlate>, "the XLATEOBJ must be the first member of Xlate");

bool SameMapping(const PaletteFormat& a, const PaletteFormat& b)
{
    if (a.mode != b.mode) return false;
    if (a.mode == PAL_BITFIELDS)
        return a.redMask == b.redMask && a.greenMask == b.greenMask && a.blueMask == b.blueMask;
    return a.mode != PAL_INDEXED || a.entries == b.entries;
}

// The palette's entries as XLATEOBJ_cGetPalette gives them: the colours of an indexed palette,
// the red, green and blue masks of any other.
std::vector<ULONG> PaletteWords(const PaletteFormat& p)
{
    switch (p.mode) {
    case PAL_INDEXED: return p.entries;
    case PAL_BITFIELDS: return {p.redMask, p.greenMask, p.blueMask};
    case PAL_BGR: return {0x00FF0000, 0x0000FF00, 0x000000FF};
    default: return {0x000000FF, 0x0000FF00, 0x00FF0000};
    }
}

}  // namespace

std::unique_ptr<Xlate> MakeXlate(const PaletteFormat* source, const PaletteFormat& destination)
{
    auto xlate = std::make_unique<Xlate>();
    xlate->magic = kXlateMagic;
    xlate->destination = destination;
    xlate->source = source ? *source : destination;
    XLATEOBJ& xo = xlate->xo;
    xo.iSrcType = static_cast<USHORT>(xlate->source.mode);
    xo.iDstType = static_cast<USHORT>(destination.mode);
    if (!source || SameMapping(*source, destination)) {
        xo.flXlate = XO_TRIVIAL;
    } else if (source->mode == PAL_INDEXED) {
        for (ULONG index = 0; index < source->entries.size(); ++index)
            xlate->table.push_back(PaletteColorFromRgb(destination, PaletteColorToRgb(*source, index)));
        xo.flXlate = XO_TABLE;
        xo.cEntries = static_cast<ULONG>(xlate->table.size());
        xo.pulXlate = xlate->table.data();
    }
    return xlate;
}

Xlate* XlateFromObject(XLATEOBJ* xo)
{
    auto* xlate = reinterpret_cast<Xlate*>(xo);
    return xlate && xlate->magic == kXlateMagic ? xlate : nullptr;
}

}  // namespace platform::engine

using namespace platform::engine;

ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor)
{
    Xlate* xlate = XlateFromObject(pxlo);
    if (!xlate || (pxlo->flXlate & XO_TRIVIAL)) return iColor;
    if (pxlo->flXlate & XO_TABLE) return iColor < xlate->table.size() ? xlate->table[iColor] : 0;
    return PaletteColorFromRgb(xlate->destination, PaletteColorToRgb(xlate->source, iColor));
}

ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal)
{
    Xlate* xlate = XlateFromObject(pxlo);
    if (!xlate || (iPal != XO_SRCPALETTE && iPal != XO_DESTPALETTE)) return 0;
    std::vector<ULONG> words = PaletteWords(iPal == XO_SRCPALETTE ? xlate->source : xlate->destination);
    if (!pPal) return static_cast<ULONG>(words.size());
    ULONG n = std::min<ULONG>(cPal, static_cast<ULONG>(words.size()));
    for (ULONG i = 0; i < n; ++i) pPal[i] = words[i];
    return n;
}
