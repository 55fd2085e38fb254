#include "preview/preview_overrides.h"

#include <cstring>

#include "sheet_context.h"

namespace {

struct SlotField {
    size_t offset;
    size_t width;
};

constexpr int kPaperViewSlots = static_cast<int>(PaperViewSlot::Count);
constexpr size_t kPaperViewSlotBytes = 1 + 8;
constexpr SlotField kPaperViewFields[kPaperViewSlots] = {
    {offsetof(OEMDEV, nOrientation), sizeof(OEMDEV::nOrientation)},
    {offsetof(OEMDEV, nPaperSize), sizeof(OEMDEV::nPaperSize)},
    {offsetof(OEMDEV, nOutPaperSize), sizeof(OEMDEV::nOutPaperSize)},
    {offsetof(OEMDEV, bNup), sizeof(OEMDEV::bNup)},
    {offsetof(OEMDEV, nNup), sizeof(OEMDEV::nNup)},
    {offsetof(OEMDEV, bLayout), sizeof(OEMDEV::bLayout)},
    {offsetof(OEMDEV, nLayoutMode), sizeof(OEMDEV::nLayoutMode)},
    {offsetof(OEMDEV, nDuplex), sizeof(OEMDEV::nDuplex)},
    {offsetof(OEMDEV, nBinding), sizeof(OEMDEV::nBinding)},
    {offsetof(OEMDEV, bStaple), sizeof(OEMDEV::bStaple)},
    {offsetof(OEMDEV, nStapleMode), sizeof(OEMDEV::nStapleMode)},
    {offsetof(OEMDEV, bPunch), sizeof(OEMDEV::bPunch)},
    {offsetof(OEMDEV, nPunchNum), sizeof(OEMDEV::nPunchNum)},
    {offsetof(OEMDEV, sizInUserDefPaperMM), sizeof(OEMDEV::sizInUserDefPaperMM)},
    {offsetof(OEMDEV, sizInUserDefPaperIN), sizeof(OEMDEV::sizInUserDefPaperIN)},
    {offsetof(OEMDEV, sizOutUserDefPaperMM), sizeof(OEMDEV::sizOutUserDefPaperMM)},
    {offsetof(OEMDEV, sizOutUserDefPaperIN), sizeof(OEMDEV::sizOutUserDefPaperIN)},
    {offsetof(OEMDEV, nPageLayout), sizeof(OEMDEV::nPageLayout)},
};
static_assert(sizeof(OEMDEV::sizInUserDefPaperIN) == 8 && sizeof(OEMDEV::sizInUserDefPaperMM) == 4);
static_assert(kWorkAreaPaperViewOverrides + kPaperViewSlots * kPaperViewSlotBytes <= sheet_context::kPageWorkAreaSize);

BYTE* SlotAt(const PageContext* context, PaperViewSlot which)
{
    const int slot = static_cast<int>(which);
    if (slot < 0 || slot >= kPaperViewSlots) return nullptr;
    BYTE* area = Mdl_GetPageWorkArea(context);
    return area ? area + kWorkAreaPaperViewOverrides + slot * kPaperViewSlotBytes : nullptr;
}

}  // namespace

void Ui_HoldPreviewValue(const PageContext* context, PaperViewSlot slot)
{
    BYTE* at = SlotAt(context, slot);
    const OEMDEV* record = Mdl_GetOEMDev(context);
    if (!at || !record) return;
    const SlotField field = kPaperViewFields[static_cast<int>(slot)];
    std::memset(at, 0, kPaperViewSlotBytes);
    std::memcpy(at + 1, reinterpret_cast<const BYTE*>(record) + field.offset, field.width);
    at[0] = 1;
}

void Ui_ReleasePreviewValue(const PageContext* context, PaperViewSlot slot)
{
    if (BYTE* at = SlotAt(context, slot)) std::memset(at, 0, kPaperViewSlotBytes);
}

bool Ui_IsPreviewValueHeld(const PageContext* context, PaperViewSlot slot)
{
    const BYTE* at = SlotAt(context, slot);
    return at && at[0];
}

void Ui_ApplyPaperViewOverrides(const PageContext* context, OEMDEV* record)
{
    if (!record) return;
    for (int slot = 0; slot < kPaperViewSlots; ++slot) {
        const BYTE* at = SlotAt(context, static_cast<PaperViewSlot>(slot));
        if (!at || !at[0]) continue;
        const SlotField field = kPaperViewFields[slot];
        std::memcpy(reinterpret_cast<BYTE*>(record) + field.offset, at + 1, field.width);
    }
}
