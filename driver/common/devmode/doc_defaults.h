// The built-in default document settings of this library: one process-wide OEMDEV, compiled in
// (Oem_BuiltInOEMDev) and completed once from the default items of QELMAR_D.XPD when the library
// loads. Every reset of a DEVMODE starts from a whole copy of it.
#pragma once

#include "model/model_record.h"
#include "oemdev.h"
#include "xpd/xpd_file.h"

// The process-wide default record. Before Mdl_BuildDefaultOEMDev it holds the compiled-in values.
OEMDEV& Mdl_DefaultOEMDev();
// Puts the compiled-in record back (library detach and tests).
void Mdl_ResetDefaultOEMDev();

// The initial values of a new page entry of a per-page list (ISPerPage layout, 1,048 bytes).
BYTE* Mdl_DefaultPerPageEntry();

// Completes the default record from the description data: paper (the item of `localePaperKey`,
// else the entry's default), media, trays, finishing, shifts, covers, watermark, numbering,
// colour and profile choices, resolution, binding, the built-in font substitution pairs, the
// media of each tray and the cover print modes; sets the model's DefaultExcelJobCtrl to 0.
// `flag` is 1 in the libraries (font download on, the short RGB source profile lists).
// `fontLibraryOwner` is the module beside which the device-font library QELMAR_F.DLL lies
// (nullptr: keep the built-in substitution pairs). A missing entry leaves its compiled-in value.
// The checksum of the record is stored at the end.
void Mdl_BuildDefaultOEMDev(XpdFile* file, ModelRecord* model, int flag, LPCSTR localePaperKey,
                            HMODULE fontLibraryOwner);

// Fills the nine built-in TrueType-to-device-font pairs (the list is cleared first).
void Mdl_SetBuiltInFontSubstitutes(OEMDEV& record);
// Replaces the substitution list with the "XLFontSubList" pairs whose device font the device-font
// library lists (at most 27). Keeps the record unchanged when the library or its functions are
// missing or its initialisation fails.
void Mdl_LoadXlFontSubstitutes(HMODULE owner, XpdFile* file, OEMDEV& record);
// The media of each tray (PTInfoEach) from the model's tray table, automatic tray skipped.
void Mdl_FillDefaultTrayMedia(const ModelRecord* model, OEMDEV& record);
// Cover print modes (1 blank cover made by the driver, 4 made by the printer) by the model's
// "FCoverPrint" and "BCoverPrint" switches, and the matching cover lists in the feature index.
void Mdl_ApplyCoverPrintMode(const ModelRecord* model, OEMDEV& record);
