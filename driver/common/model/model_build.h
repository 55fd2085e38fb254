// The steps of the model build (Xpd_ReadModelRecord) and the small helpers they share. Internal
// to the model library: other code reads the finished record.
#pragma once

#include <string_view>

#include "model/model_record.h"
#include "xpd/xpd_file.h"

// TRUE in QELMAR_U's build of the model, which alone knows the switch value "Enable_JALocale" and
// the binding ids of "BindingEdge_MFP". The answer comes from one of two one-line sources
// (model_ui_build.cpp, model_common_build.cpp), linked by the library's build.
bool Mdl_IsUiBuild();

// Feature switches: the three groups of "FeatureSetting" with their defaults.
void Mdl_ReadFeatureSwitches(XpdFile* file, ModelRecord* model);
// "DevInfo", "PaperSizeFigure", "Country".
void Mdl_ReadDeviceFacts(XpdFile* file, ModelRecord* model);
void Mdl_ReadPaperSizeFigure(XpdFile* file, ModelRecord* model);
void Mdl_ReadCountry(XpdFile* file, ModelRecord* model);
// A range entry's maximum and minimum; FALSE (outputs untouched) when the entry is missing.
BOOL Mdl_ReadRangeEntry(XpdFile* file, LPCSTR name, LONG* maximum, LONG* minimum);

// Option tables (model_tables.cpp, model_trays.cpp, model_papers.cpp).
void Mdl_ReadOptionTables(XpdFile* file, ModelRecord* model);     // the plain tables of step 6
void Mdl_ReadListTables(XpdFile* file, ModelRecord* model);       // step 8
void Mdl_ReadBindingEdgeMfp(XpdFile* file, ModelRecord* model);   // step 10
void Mdl_ReadSelectionTables(XpdFile* file, ModelRecord* model);  // step 12
void Mdl_ReadNmeDensity(XpdFile* file, ModelRecord* model);
void Mdl_ReadMachineInfo(XpdFile* file, ModelRecord* model);
void Mdl_ReadPaperTables(XpdFile* file, ModelRecord* model);  // "PaperSize", "OutPaperSize"
void Mdl_ReadInTray(XpdFile* file, ModelRecord* model);
void Mdl_ReadAllInTray(XpdFile* file);
void Mdl_ReadMediaTypeListTray(XpdFile* file, ModelRecord* model);
void Mdl_ReadPurposeLists(XpdFile* file, ModelRecord* model);
void Mdl_FreeMachineInfo(ModelRecord* model);

// "TYPE%d" with n from 1 to 255 (letter case ignored) gives n; anything else 0.
int Mdl_TypeNumber(const char* value);
// Copies ASCII text into a field of `capacity` bytes, cut to capacity - 1 and terminated.
void Mdl_CopyText(char* field, size_t capacity, std::string_view text);
