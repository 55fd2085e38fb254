// Media lists, default paper and weight units: the lookup of one "PaperSize" item by key (with
// the entry's default item as fallback), the six value columns of the tray media list, and the
// paper-weight units with their display texts and the per-unit names of every paper weight.
#pragma once

#include "model/model_record.h"
#include "win/types.h"
#include "xpd/xpd_file.h"

// ---- Default paper ----
// Finds the "PaperSize" item whose key equals `paperKey` (letter case ignored, at most 127
// characters), or the entry's default item when no key is given or none matches. Fills
// *paperId and the whole 696-byte record `out` when given. 0 when the file has no "PaperSize"
// entry (nothing written), else 1. The model argument is kept for the callers and not used.
int Xpd_ReadPaperSizeItem(XpdFile* file, const ModelRecord* model, LPCSTR paperKey, LONG* paperId,
                          XpdPaperSizeItem* out);

// ---- Media list columns ----
// Six value lists of OptionListItem records, each ending with an empty key; each ends with its
// "unknown" value when the data file has a text for it.
struct MediaListColumns {
    OptionListItem* sizes;
    OptionListItem* orientations;
    OptionListItem* mediaTypes;
    OptionListItem* weights;
    OptionListItem* colors;
    OptionListItem* prePunched;
};
static_assert(sizeof(MediaListColumns) == 48);

// nullptr when the reader or the model is absent or memory runs out (nothing is kept then).
MediaListColumns* Mdl_CreateMediaListColumns(XpdFile* file, const ModelRecord* model);
// Frees the lists that exist and the record; nullptr is ignored.
void Mdl_FreeMediaListColumns(MediaListColumns* columns);
// The display text of the item keyed `key` in `entryName` (chain order, letter case ignored),
// at most 47 characters, into `out` (48 units). FALSE when missing or empty.
BOOL Xpd_ReadUnknownItemText(XpdFile* file, LPCSTR entryName, LPCSTR key, WCHAR* out);

// ---- Weight units ----
// A built-in unit row: unit key, text key, and the display text from the data file.
struct WeightUnitRow {
    char unitKey[32];
    char textKey[32];
    WCHAR text[48];
};
static_assert(sizeof(WeightUnitRow) == 160);

// The eleven rows and the empty end row of this library.
WeightUnitRow* Mdl_WeightUnitTable();
// Clears the display texts.
void Mdl_ResetWeightUnitTexts();
// The unit number (0 to 10) of a weight-unit key, compared exactly; -1 for any other key.
LONG Mdl_WeightUnitNumber(const char* key);
// The key of unit 0 to 10, nullptr for any other number.
const char* Mdl_WeightUnitKey(int unit);

// Fills the rows' texts from "MediaType_WeightUnit" (text keys compared exactly). 1 when the
// entry exists. The entry-name argument is kept for the callers; the entry's name is fixed.
int Xpd_ReadWeightUnitTexts(XpdFile* file, LPCSTR entryName);
// Fills the per-unit names of the weights from "MediaWeight_by_Unit" (slot keys compared
// exactly), then gives every empty slot the weight's general name. 1 when the entry exists.
int Xpd_ReadMediaWeightUnitTexts(XpdFile* file, LPCSTR entryName, MediaWeightItem* weights);

// The name to show for a weight: its name in `unit` (0 to 10) when the model's
// "MediaType_WeightUnit" switch is on, else (and for any other unit) the general name.
const WCHAR* Mdl_GetMediaWeightText(const MediaWeightItem* weight, int unit);
// The text of control 3187 of the weight dialogs: the display text of the unit row whose key is
// the key of the `units` value with id `unit`. nullptr when the model's "MediaType_WeightUnit"
// switch is off, the list is nullptr or nothing matches.
const WCHAR* Mdl_FindWeightUnitText(const OptionListItem* units, int unit);
// Shows that text in control 3187 of `dialog`; leaves the control alone when there is none.
void Mdl_ShowWeightUnitText(HWND dialog, BYTE unit, const void* reserved, const OptionListItem* units);
