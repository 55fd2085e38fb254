// Steps of the load and release of QELMAR_U whose tables belong to the constraint engine, the
// page framework, the settings files and the device access. The entry calls each at its place;
// a step does nothing until the part that owns its table is built into the library.
#pragma once

#include "model/model_record.h"
#include "xpd/xpd_file.h"
#include "xpd/xpd_rules.h"
#include "cst/cst_load.h"
#include "proc/proc_perpage_work.h"

// Constraint engine: the stop-icon tooltips (the rest is in cst_load.h).
void Cst_DestroyStopIconTips();

// Page framework. The pages hand the framework the services it calls back (ui/ui_page_slots.h
// PageHooks) at attach, before any page or activation runs.
void Page_RegisterHooks();
void Ui_LoadEditRules(XpdFile* file, const ModelRecord* model);
void Ui_FreeEditRules();
void Ui_LoadSheetTabTips(XpdFile* file);

// Settings files and device access.
void Es_LoadSprinstErrorTexts(XpdFile* file);
void Es_FreeSprinstErrorTexts();
#include "auth/dvcx_messages.h"  // Dvcx_LoadMessageTable, Dvcx_FreeMessageTable
