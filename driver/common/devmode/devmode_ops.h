// The DEVMODE operations of the user-interface library: resetting the document record and the
// printer-wide record, writing the public DEVMODE fields from the private record, folding an
// application's public fields into the private record, and the duplex and binding rules that tie
// the two together. Shared by QELMAR_U (home copy), QELMAR_C and QELMAR_X.
#pragma once

#include "devmode_block.h"
#include "model/model_record.h"
#include "oemdev.h"

constexpr WORD kDriverVersion = 0x0100;

// ---- Locale ----
// Paper ids of the two locale papers in every model's paper table.
constexpr LONG kLetterPaperId = 1;
constexpr LONG kA4PaperId = 9;
// The key of the model's Letter paper (id 1) for the telephone country codes 1 and 2 of the
// user's locale, else of its A4 paper (id 9); "" for a null model or one without that paper.
// The text lives as long as the model's paper table.
LPCSTR Mdl_GetLocaleDefaultPaperKey(const ModelRecord* model);
// TRUE when the user's locale measures in U.S. units.
BOOL Mdl_IsInchLocale();
// The locale rules applied to the built-in default record before each use: the locale paper,
// the user-paper sizes that follow it and the units of the user paper, binding and image shift.
void Mdl_ApplyLocaleDefaultPaper(const ModelRecord* model, const void* reserved);
// The process-wide default paper id the locale rules set last.
SHORT Mdl_DefaultPaperId();

// ---- Monochrome drivers ----
// TRUE when the printer's driver name ends with "Mono" (opened by name when `printer` is null).
BOOL Mdl_IsMonoDriver(HANDLE printer, LPCWSTR printerName);
// All colour choices of the record to black or greyscale.
void Mdl_SetOEMDevMono(OEMDEV* record);

// ---- Reading a DEVMODE an application handed over ----
// How many bytes of `devmode` may be read: dmSize + dmDriverExtra, never more than `available`
// (the buffer the caller really has), 0 when not even dmSize and dmDriverExtra fit or dmSize is
// shorter than the fields up to dmFields.
size_t Dm_ReadableSize(const DEVMODEW* devmode, size_t available);
// Copies the public fields of `devmode` that lie within its own dmSize and `available` into
// `out` (the rest of `out` zero); FALSE when none can be read.
BOOL Dm_CopyPublicPart(const DEVMODEW* devmode, size_t available, DEVMODEW* out);
// The valid OEMDEV inside `devmode` (within dmSize + dmDriverExtra and `available`), copied
// whole into `out`; FALSE when there is none or it fails the record checks.
BOOL Dm_CopyValidOEMDev(const DEVMODEW* devmode, size_t available, OEMDEV* out);

// A whole record kept as printer data ("EasySetFirstOEMDev", "DefaultOEMDEV"): TRUE and `out`
// filled only when the value is exactly one record and passes every record check.
BOOL Dm_ReadValidPrinterRecord(HANDLE printer, LPCWSTR valueName, OEMDEV* out);

// ---- Duplex and binding ----
BOOL Mdl_SetCmnDuplex(DEVMODEW* devmode, const OEMDEV* record);
BOOL Mdl_UpdateCmnDuplex(DEVMODEW* devmode, const OEMDEV* record, BOOL fromDefault, const OEMDEV* defaultRecord);
BOOL Mdl_ApplyCmnDuplex(OEMDEV* record, const DEVMODEW* in);
BOOL Mdl_ApplyCmnDuplexCode(OEMDEV* record, SHORT dmDuplex);
BOOL Mdl_AdjustBindingToOrientation(OEMDEV* record, const DEVMODEW* in);
BOOL Mdl_AdjustBindingToOEMOrientation(OEMDEV* record);
// The record's host application (`szHostApp`, first 15 characters) is "EXCEL.EXE", in any case.
BOOL Dm_IsExcelHostRecord(const OEMDEV* record);
// The duplex rules of a merge: a requested one- or two-sided mode (DM_DUPLEX of `in`) into the
// print type and binding, booklets and perfect binding kept; an Excel job whose printer controls
// its jobs ignores the request and only keeps the binding of a special layout on its edge.
void Dm_MergeDuplex(const DEVMODEW& in, OEMDEV* record, const ModelRecord* model, BOOL excelJob);

// ---- The operations QELMAR_U exports (the Prc_ names forward here) ----
// Resets `record` (when given) from the built-in default, the "Mono" rules and the printer's
// valid "EasySetFirstOEMDev"; with both given the public part is updated. Returns 1.
int Dm_ResetDocDMode(DEVMODEW* devmode, OEMDEV* record, const void* reserved, LPCWSTR printerName);
// Zeroes the 3,832 bytes, writes the halftone information and the default DevOption. Returns 1.
int Dm_ResetDevDMode(DevDMode* devDMode);
void Dm_UpdateCmnDModeArea(DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devDMode, const void* reserved,
                           LPCWSTR printerName);
// The public colour field that goes with the record: DMCOLOR_MONOCHROME when the model prints in
// black only or the record prints grayscale, else DMCOLOR_COLOR, so that an application reading
// the DEVMODE learns how the job prints.
SHORT Dm_PublicColor(const ModelRecord* model, const OEMDEV& record);
// Holds `record` to what the model takes (Mdl_RepairRecord against the default record): a field
// whose value the model does not take gets its default, each repair is told (Mdl_TellRepairs) and
// the checksum and the public part of `devmode` (when given) follow. A record the model takes
// whole is left as it is.
void Dm_NormalizeDMode(DEVMODEW* devmode, OEMDEV* record, const void* reserved, LPCWSTR printerName);
// What the user-interface library adds to a merge: the zoom that fits the document paper on the
// output paper, taken when the zoom is automatic and the paper changed, and the settings that
// follow the orientation and layout (binding, page order, booklet order, layout mode), brought in
// line once the incoming fields are in. A null member is skipped.
struct MergeAdjustments {
    LONG (*fitZoom)(const OEMDEV* record);
    void (*alignDependents)(OEMDEV* record);
};
// Folds the public fields of `in` (read within its own dmSize) into `record`, then updates `dst`.
void Dm_MergeDMode(DEVMODEW* dst, OEMDEV* record, const void* reserved, const DEVMODEW* in, LPCWSTR printerName,
                   const DevOption* devOption, const MergeAdjustments* adjustments = nullptr);

// Opens the printer by name for a call (nullptr for a null or unknown name).
HANDLE Dm_OpenPrinter(LPCWSTR printerName);
