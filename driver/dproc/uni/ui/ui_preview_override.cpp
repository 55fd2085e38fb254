// The preview's store of old setting values, kept in the sheet's work area by byte copies.
#include "ui/ui_preview_override.h"

#include <cstring>

#include "sheet_context.h"
#include "ui/ui_common.h"

namespace sc = sheet_context;

static_assert(sc::kWorkAreaPreviewOverride + sizeof(PreviewOverride) <= sc::kWorkAreaPreviousPaperSize);

BOOL Ui_SetPreviewOverride(const PageContext* context, size_t offset, size_t size)
{
    const OEMDEV* working = Mdl_GetOEMDev(context);
    if (!working || !Mdl_GetPageWorkArea(context) || size == 0 || size > kPreviewOverrideBytes ||
        offset + size > sizeof(OEMDEV))
        return FALSE;
    auto store = Ui_WorkAreaField<PreviewOverride>(context, sc::kWorkAreaPreviewOverride);
    const int count = store.count < 0 || store.count > kPreviewOverrideSlots ? 0 : store.count;
    for (int i = 0; i < count; ++i)
        if (store.slots[i].offset == offset && store.slots[i].size == size) return TRUE;
    if (count == kPreviewOverrideSlots) return FALSE;
    PreviewOverrideSlot& slot = store.slots[count];
    slot.offset = static_cast<WORD>(offset);
    slot.size = static_cast<WORD>(size);
    std::memcpy(slot.bytes, reinterpret_cast<const BYTE*>(working) + offset, size);
    store.count = count + 1;
    Ui_SetWorkAreaField(context, sc::kWorkAreaPreviewOverride, store);
    return TRUE;
}

void Ui_ClearPreviewOverride(const PageContext* context)
{
    Ui_SetWorkAreaField(context, sc::kWorkAreaPreviewOverride, PreviewOverride{});
}

BOOL Ui_HasPreviewOverride(const PageContext* context)
{
    return Ui_WorkAreaField<PreviewOverride>(context, sc::kWorkAreaPreviewOverride).count > 0;
}

void Ui_ApplyPreviewOverride(const PageContext* context, OEMDEV* record)
{
    if (!record) return;
    const auto store = Ui_WorkAreaField<PreviewOverride>(context, sc::kWorkAreaPreviewOverride);
    const int count = store.count < 0 || store.count > kPreviewOverrideSlots ? 0 : store.count;
    for (int i = 0; i < count; ++i) {
        const PreviewOverrideSlot& slot = store.slots[i];
        if (slot.size == 0 || slot.size > kPreviewOverrideBytes || slot.offset + slot.size > sizeof(OEMDEV)) continue;
        std::memcpy(reinterpret_cast<BYTE*>(record) + slot.offset, slot.bytes, slot.size);
    }
}
