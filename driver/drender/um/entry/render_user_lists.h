// The per-page lists of the user who submitted a job, as the renderer reads them from that user's
// registry hive, and the questions the device description asks of them.
#pragma once

#include "devmode/user_registry.h"
#include "core/render_pdev.h"

// List `listNumber` of the job's user for the printer (leading backslashes of its name ignored),
// found under the path the submitting computer `machineName` used (null: this computer). Entries
// whose media check flag is set are left out, the others kept packed. An empty list when the user
// has none; null only when memory runs out. Freed with Mdl_FreeInterSheetList.
InterSheetList* Xl_ReadInterSheetList(LPCWSTR machineName, LPCWSTR printerName, LPCWSTR driverName, int listNumber);
// 1 when an entry of the list is a tab sheet (fgUseTabPaper) with a caption, else 0; null gives 0.
int Xl_InterSheetListHasText(const InterSheetList* list);
// TRUE when the job uses a per-page list ("CoverMFP.bUsePerPageSet") and the list of the job's
// user, as the job's submitting computer stored it, carries a tab caption.
BOOL Rnd_JobListHasTabText(const RenderPdev* pdev);
