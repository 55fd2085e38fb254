// The rule functions of the device library QELMAR_D that the constraint checks ask, bound by name
// when this library is loaded. A function that is not bound answers as a passed check.
#pragma once

#include "devmode/user_registry.h"
#include "model/device_options.h"
#include "proc/proc_context.h"
#include "win/types.h"

// Nonzero when the device refuses a registered paper of that weight for the tray and setting;
// *message gets the device's message number when it gives a positive one (else it stays 0).
BOOL Cst_DeviceRefusesEntryPaper(LONG weight, LONG tray, LONG settingId, LONG messageKind, LONG* message, BYTE flag,
                                 BYTE weightUnit);
// 1 for the trays whose per-page entries change with the cover tray; 0 unbound.
LONG Cst_DeviceCoverTrayChangesEntries(LONG tray);

// The highest perfect-binding cover tray the installed tray unit allows (0 unknown or unbound).
LONG Cst_DeviceMaxCoverTray(const DeviceOptionEntry* table, const LONG* selections);
// Nonzero when a perfect-binding cover-tray rule applies; the six message outs (each may be
// nullptr) are written only when positive, *ruleCode when given.
BOOL Cst_DeviceCoverTrayRule(const PageContext* context, const InterSheetList* shownList, BYTE coverTray,
                             LONG messageKind, LONG settingId, LONG* messages6, LONG highestTray, LONG* ruleCode);
// Staple and punch: nonzero when possible with the previous paper and output sizes (0 unbound);
// the change-message questions answer 1 when the question must be shown.
LONG Cst_DeviceStapleAvailable(const PageContext* context, LONG settingId, LONG savedPaper, LONG savedOutPaper);
LONG Cst_DevicePunchAvailable(const PageContext* context, LONG position, LONG savedPaper, LONG savedOutPaper,
                              LONG settingId, const DeviceOptionEntry* table);
LONG Cst_DeviceStapleChangeMessage(const PageContext* context, LONG settingId, LONG savedPaper, LONG savedOutPaper);
LONG Cst_DevicePunchChangeMessage(const PageContext* context, LONG settingId, LONG savedPaper, LONG savedOutPaper);
