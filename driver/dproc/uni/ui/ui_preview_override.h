// The old values of the settings a page's change handler is checking: while a constraint message
// box is up, a repaint of the preview shows the setting of before the change. The store lives in
// the sheet's work area and is filled only while a handler runs.
#pragma once

#include <cstddef>

#include "oemdev.h"
#include "proc/proc_context.h"

constexpr int kPreviewOverrideSlots = 8;
constexpr int kPreviewOverrideBytes = 16;  // the widest field kept (a pair of 32-bit sizes is 8)

// One kept field of the working record: its place and its bytes before the change.
struct PreviewOverrideSlot {
    WORD offset;  // in OEMDEV
    WORD size;    // 0 marks an unused slot
    BYTE bytes[kPreviewOverrideBytes];
};
struct PreviewOverride {
    LONG count;
    PreviewOverrideSlot slots[kPreviewOverrideSlots];
};
static_assert(sizeof(PreviewOverrideSlot) == 20 && sizeof(PreviewOverride) == 164);

// Keeps the present bytes of the working record's field at `offset` (`size` at most 16 bytes) as
// its old value; a field kept already keeps its first value. FALSE when the store is full, the
// field too wide or the sheet missing.
BOOL Ui_SetPreviewOverride(const PageContext* context, size_t offset, size_t size);
void Ui_ClearPreviewOverride(const PageContext* context);
BOOL Ui_HasPreviewOverride(const PageContext* context);
// Lays the kept old values over `record` (a copy the preview draws from for one paint).
void Ui_ApplyPreviewOverride(const PageContext* context, OEMDEV* record);

#define UI_PREVIEW_OVERRIDE(context, field) \
    Ui_SetPreviewOverride((context), offsetof(OEMDEV, field), sizeof(OEMDEV::field))
