// Small pure helpers over OEMDEV and the model record that pages, DEVMODE operations, the
// constraint engine and the renderer must agree on: inch conversions, the orientation of the
// printed sheet after booklet, N-up and combination layouts, the binding position automatic
// binding stands for, long-edge binding, the media of a tray, and the spreadsheet host test.
#pragma once

#include "model/model_record.h"
#include "oemdev.h"
#include "win/types.h"

// Binding positions of nBinding that the helpers name.
constexpr BYTE kBindingAuto = 14;
constexpr BYTE kBindingLeft = 15;
constexpr BYTE kBindingRight = 16;
constexpr BYTE kBindingTop = 17;
constexpr SHORT kAutoTrayId = 7;
constexpr SHORT kDefaultSourceTrayId = 0x7FFF;  // stands for the document's nDefaultSource
constexpr BYTE kNoTrayInfo = 10;

// Tenths of a millimetre to hundredths (thousandths) of an inch: (v x 100 + 127) / 254, truncated.
int Mdl_MmToInch100(int tenthsOfMm);
int Mdl_MmToInch1000(int tenthsOfMm);

// Orientation (1 portrait, 2 landscape) of the printed sheet for document orientation `o`.
BYTE Mdl_GetSheetOrientation(const ModelRecord* model, SHORT orientation, const OEMDEV* record);
// 15 (left) or 17 (top): the binding automatic binding stands for on sheet orientation `s`.
BYTE Mdl_GetAutoBindingPosition(const ModelRecord* model, WORD paperId, BYTE sheetOrientation, const OEMDEV* record);
// nBinding with automatic binding resolved.
BYTE Mdl_GetBindingPosition(const ModelRecord* model, SHORT orientation, const OEMDEV* record);
// TRUE when the binding runs along the long edge of the sheet (two-sided printing flips there).
BOOL Mdl_IsLongEdgeBinding(const ModelRecord* model, SHORT orientation, const OEMDEV* record);
// The media type chosen for a tray; 0 when the tray has no entry.
SHORT Mdl_GetTrayMediaType(const void* ignored, SHORT trayId, const OEMDEV* record);
// Index 0 to 9 of the tray's PTInfoEach entry; 10 for the automatic tray and for none.
BYTE Mdl_GetTrayInfoIndex(const void* ignored, SHORT trayId, const OEMDEV* record);
// 1 landscape sheet, 0 portrait sheet, -1 undecided (N-up codes the rule does not cover).
int Mdl_IsSheetLandscape(const OEMDEV* record);
// The telephone country code of the user's default locale (1 United States, 81 Japan, ...); 0
// when it cannot be read.
int Mdl_GetUserCountryCode();

// TRUE when the calling process's executable is EXCEL.EXE (letter case ignored).
BOOL Mdl_IsExcelHost();
// The same test on a path: the file name is "EXCEL" with extension ".EXE", case ignored.
BOOL Mdl_IsExcelFileName(LPCWSTR path);
