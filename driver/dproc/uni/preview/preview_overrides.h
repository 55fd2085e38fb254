// The previews' override slots in the sheet's work area: while a page checks a changed value
// against the rules (and a message box may make the preview repaint), it keeps the previous value
// in a slot so that the pictures still show it. The printer view reads the first block, the paper
// view the second; each applies the active slots to a copy of the record it draws from.
#pragma once

#include <cstddef>

#include "oemdev.h"
#include "proc/proc_context.h"

// Slots of the printer view, in their order in the work area; each holds up to 4 bytes.
enum class PrinterViewSlot {
    DefaultSource,
    OutBin,
    CenterStapleFold,
    PIFCover,
    PIFCoverTray,
    PIBCover,
    PIBCoverTray,
    Folding,
    FoldingMode,
    Count
};
// Slots of the paper view, in their order; each holds up to 8 bytes.
enum class PaperViewSlot {
    Orientation,
    PaperSize,
    OutPaperSize,
    Nup,
    NupCount,
    Layout,
    LayoutMode,
    Duplex,
    Binding,
    Staple,
    StapleMode,
    Punch,
    PunchNum,
    InUserPaperMM,
    InUserPaperIN,
    OutUserPaperMM,
    OutUserPaperIN,
    PageLayout,
    Count
};

// Keeps the working record's current value of the slot's field and marks the slot active (a change
// handler calls it before it reads the new value from its control). Nothing without a work area.
void Ui_HoldPreviewValue(const PageContext* context, PrinterViewSlot slot);
void Ui_HoldPreviewValue(const PageContext* context, PaperViewSlot slot);
// Clears the slot's flag and value (after the check, and the restore when the rules refused).
void Ui_ReleasePreviewValue(const PageContext* context, PrinterViewSlot slot);
void Ui_ReleasePreviewValue(const PageContext* context, PaperViewSlot slot);
// Whether the slot holds a value now.
bool Ui_IsPreviewValueHeld(const PageContext* context, PrinterViewSlot slot);
bool Ui_IsPreviewValueHeld(const PageContext* context, PaperViewSlot slot);

// Holds the slot of the working record's field at `offset` in OEMDEV, in whichever view has one
// (the input tray, say, only in the printer view); a field no view shows is not held.
void Ui_HoldPreviewField(const PageContext* context, size_t offset);
#define UI_PREVIEW_OVERRIDE(context, field) Ui_HoldPreviewField((context), offsetof(OEMDEV, field))
// Releases every slot of both views (a change handler is done with its check).
void Ui_ReleasePreviewValues(const PageContext* context);

// Writes the held value of every active slot of the block into `record` (a copy of the working
// record the view draws from); inactive slots leave their fields as they are.
void Ui_ApplyPrinterViewOverrides(const PageContext* context, OEMDEV* record);
void Ui_ApplyPaperViewOverrides(const PageContext* context, OEMDEV* record);
