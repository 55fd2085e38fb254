// The previews' override slots in the sheet's work area: while a page checks a changed value
// against the rules (and a message box may make the preview repaint), it keeps the previous value
// in a slot so that the pictures still show it. Each slot is an 8-bit active flag followed by the
// old value in the field's own width; the paper view applies the active slots to the record it
// draws from for one paint.
#pragma once

#include <cstddef>

#include "oemdev.h"
#include "proc/proc_context.h"

// Where the slots lie in the work area: nine printer-view slots of 5 bytes, then eighteen
// paper-view slots of 9 bytes.
constexpr size_t kWorkAreaPrinterViewOverrides = 160200;
constexpr size_t kWorkAreaPaperViewOverrides = kWorkAreaPrinterViewOverrides + 9 * 5;

// Slots of the paper view, in their order; each holds up to 8 bytes.
enum class PaperViewSlot {
    Orientation, PaperSize, OutPaperSize, Nup, NupCount, Layout, LayoutMode, Duplex, Binding, Staple, StapleMode,
    Punch, PunchNum, InUserPaperMM, InUserPaperIN, OutUserPaperMM, OutUserPaperIN, PageLayout,
    Count
};

// Keeps the working record's current value of the slot's field and marks the slot active (a change
// handler calls it before it reads the new value from its control). Nothing without a work area.
void Ui_HoldPreviewValue(const PageContext* context, PaperViewSlot slot);
// Clears the slot's flag and value (after the check, and the restore when the rules refused).
void Ui_ReleasePreviewValue(const PageContext* context, PaperViewSlot slot);
// Whether the slot holds a value now.
bool Ui_IsPreviewValueHeld(const PageContext* context, PaperViewSlot slot);
// Writes the held value of every active slot into `record` (the record the view draws from for
// one paint); inactive slots leave their fields as they are.
void Ui_ApplyPaperViewOverrides(const PageContext* context, OEMDEV* record);
