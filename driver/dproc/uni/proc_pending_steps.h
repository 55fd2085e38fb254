// Steps of the load and release of QELMAR_U whose tables belong to the constraint engine, the
// page framework, the settings files and the device access. The entry calls each at its place;
// a step does nothing until the part that owns its table is built into the library.
#pragma once

#include "model/model_record.h"
#include "xpd/xpd_file.h"
#include "xpd/xpd_rules.h"

// Constraint engine.
void Cst_ResetCachedRows();
void Cst_SelectBindingEdgeFeature(const ModelRecord* model, const void* record);
void Cst_BuildFeatureControlTable();
void Cst_BindRules(const ConstraintFileHeader* header, const ModelRecord* model);
void Cst_DestroyStopIconTips();
void Cst_FreeRuleBindings();
void Cst_FreeFeatureControlTable();

// Page framework.
void Ui_LoadEditRules(XpdFile* file, const ModelRecord* model);
void Ui_FreeEditRules();
void Ui_LoadSheetTabTips(XpdFile* file);
void Ui_AllocPerPageWork(LONG ruleCount);
void Ui_FreePerPageWork();

// Settings files and device access.
void Es_LoadSprinstErrorTexts(XpdFile* file);
void Es_FreeSprinstErrorTexts();
void Dvcx_LoadMessageTable(XpdFile* file);
void Dvcx_FreeMessageTable();
