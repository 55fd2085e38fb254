// The old values a page's change handler holds while it tests a new value against the rules, so
// that a repaint of the preview during a rule's message box still shows the previous setting.
// Each slot is an 8-bit active flag followed by the old value in the field's own width; the slots
// live in the sheet's work area and are shared by every page of the sheet.
#pragma once

#include <cstddef>

#include "oemdev.h"
#include "proc/proc_context.h"

// Printer-view slots: nDefaultSource, nOutBin, bCenterStapleFold, CoverMFP.bPIFCover,
// CoverMFP.nPIFCoverTray, CoverMFP.bPIBCover, CoverMFP.nPIBCoverTray, bFolding, nFoldingMode;
// room for 4 bytes each.
constexpr size_t kWorkAreaPrinterViewOverrides = 160200;
constexpr int kPrinterViewSlots = 9;
constexpr size_t kPrinterViewSlotBytes = 1 + 4;
// Paper-view slots, in this order; room for 8 bytes each.
constexpr size_t kWorkAreaPaperViewOverrides = kWorkAreaPrinterViewOverrides + kPrinterViewSlots * kPrinterViewSlotBytes;
constexpr size_t kPaperViewSlotBytes = 1 + 8;
enum PaperViewSlot {
    kSlotOrientation,
    kSlotPaperSize,
    kSlotOutPaperSize,
    kSlotNup,
    kSlotNupValue,
    kSlotLayout,
    kSlotLayoutMode,
    kSlotDuplex,
    kSlotBinding,
    kSlotStaple,
    kSlotStapleMode,
    kSlotPunch,
    kSlotPunchNum,
    kSlotInUserPaperMM,
    kSlotInUserPaperIN,
    kSlotOutUserPaperMM,
    kSlotOutUserPaperIN,
    kSlotPageLayout,
    kPaperViewSlots
};

// Holds `record`'s current value of the slot's field and marks the slot active.
void Ui_HoldPaperViewValue(const PageContext* context, int slot, const OEMDEV* record);
// Clears the slot's flag and value.
void Ui_ReleasePaperViewValue(const PageContext* context, int slot);
// Writes the held value of every active slot into `record` (the paper view's copy for one paint).
void Ui_ApplyPaperViewOverrides(const PageContext* context, OEMDEV* record);
