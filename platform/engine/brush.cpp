// Brush objects: a solid colour, or a pattern the driver realizes on demand. BRUSHOBJ_pvGetRbrush
// calls the DrvRealizeBrush of the driver whose device the target surface is associated with;
// the realization lives with the brush object.
#include <type_traits>

#include "engine/engine_objects.h"
#include "win/kernel32.h"

namespace platform::engine {
namespace {

constexpr ULONG kBrushMagic = 0x48535242;  // "BRSH"
static_assert(std::is_standard_layout_v<Brush>, "the BRUSHOBJ must be the first member of Brush");

std::unique_ptr<Brush> NewBrush()
{
    auto brush = std::make_unique<Brush>();
    brush->magic = kBrushMagic;
    return brush;
}

}  // namespace

std::unique_ptr<Brush> MakeSolidBrush(ULONG deviceColor, Rgb logical)
{
    auto brush = NewBrush();
    brush->bo.iSolidColor = deviceColor;
    brush->logicalColor = logical.red | (ULONG(logical.green) << 8) | (ULONG(logical.blue) << 16);
    return brush;
}

std::unique_ptr<Brush> MakePatternBrush(SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, ULONG hatch)
{
    auto brush = NewBrush();
    brush->bo.iSolidColor = 0xFFFFFFFF;
    brush->target = target;
    brush->pattern = pattern;
    brush->mask = mask;
    brush->xlate = xlate;
    brush->hatch = hatch;
    return brush;
}

Brush* BrushFromObject(BRUSHOBJ* bo)
{
    auto* brush = reinterpret_cast<Brush*>(bo);
    return brush && brush->magic == kBrushMagic ? brush : nullptr;
}

}  // namespace platform::engine

using namespace platform::engine;

PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj)
{
    Brush* brush = BrushFromObject(pbo);
    if (!brush || cj == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A new realization replaces the one before it.
    brush->realization.assign(cj, 0);
    pbo->pvRbrush = brush->realization.data();
    return pbo->pvRbrush;
}

PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo)
{
    Brush* brush = BrushFromObject(pbo);
    if (!brush) return nullptr;
    if (pbo->pvRbrush) return pbo->pvRbrush;
    // A solid brush has nothing to realize: its colour is iSolidColor.
    if (pbo->iSolidColor != 0xFFFFFFFF || !brush->target) return nullptr;
    auto realize = FromPfn<PFN_DrvRealizeBrush>(DeviceFunction(brush->target->hdev, INDEX_DrvRealizeBrush));
    if (!realize) return nullptr;
    if (!realize(pbo, brush->target, brush->pattern, brush->mask, brush->xlate, brush->hatch)) {
        brush->realization.clear();
        pbo->pvRbrush = nullptr;
        return nullptr;
    }
    return pbo->pvRbrush;
}

ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo)
{
    Brush* brush = BrushFromObject(pbo);
    return brush ? brush->logicalColor : 0xFFFFFFFF;
}
