// The feature control table of the constraint engine: one row per control of the pages and
// dialogs (one per radio button, one per installable device option) joining the feature key the
// rules use to the control that shows it, its stop icon, related controls and option list, and,
// bound at every evaluation, the field that holds the feature's current value. Built once at
// load from the definition list compiled into the library and the model's option tables.
#pragma once

#include <vector>

#include "cst/cst_records.h"
#include "devmode_block.h"
#include "model/device_options.h"
#include "model/model_record.h"
#include "win/types.h"

constexpr int kControlDefCount = 411;

// A record of the compiled-in definition list; the list ends with a record whose feature is empty.
struct FeatureControlDef {
    LONG dialogIds[kControlListLength];  // the first 0 ends the list
    LONG controlId;
    LONG kind;
    char feature[kFeatureChars];
    char item[kFeatureChars];  // option key of a radio button
    LONG stopIconId;
    LONG relatedControls[kControlListLength];
    LONG itemsFromDeviceLib;
};

// Kinds of control.
enum ControlKind : LONG {
    kKindCombo = 1,
    kKindList = 2,
    kKindRadio = 3,
    kKindNumber = 4,
    kKindCheck = 5,
    kKindButton = 6,
    kKindPerPageColumn = 7,
    kKindListView = 8,
};

// The definition list (411 records and the empty end record). The binding-edge record's feature
// follows the settings.
FeatureControlDef* Cst_ControlDefinitions();

// Builds the run-time table: one row per definition (one per device option for "OptionSetting"),
// ended by a row with an empty feature. nullptr without memory. Remembers the rows the other
// steps look up and whether the output papers hold "PaperSizeTwice".
FeatureControlRow* Cst_BuildFeatureControlTable(FeatureControlDef* definitions, const DeviceOptionEntry* options,
                                                const ModelRecord* model);
LONG Cst_StopIconIfSupported(const FeatureControlDef* definition, const ModelRecord* model);

// The table of this library (nullptr when it could not be built) and its release at unload.
FeatureControlRow* Cst_ControlTable();
void Cst_SetControlTable(FeatureControlRow* table);

BOOL Cst_SelectBindingEdgeFeature(const ModelRecord* model, const OEMDEV* record);
BOOL Cst_SetBindingEdgeFeature(const char* name);
// The row of the binding-edge control 1046, -1 when the table has none.
int Cst_BindingEdgeRow();

// The rows of a feature (letter case ignored), in table order.
const std::vector<int>& Cst_RowsOfFeature(const char* feature);

// Index of the first row of that control, -1 when none.
int Cst_FindRowByControl(WORD controlId);
// Index of the first row of that feature (exact, 32 characters), 0xFFFF when none.
int Cst_FindRowByFeature(const WCHAR* feature);

int Cst_RememberedRow(RememberedRow which);
BOOL Cst_OutPaperHasPaperSizeTwice();
// Clears the remembered rows (before the build at load).
void Cst_ResetCachedRows();

// ---- Option records of a row's list ----
int Cst_ItemCount(const void* items);
BYTE* Cst_ItemAt(void* items, int index);  // nullptr at or past the end
// The record after `item` of the list `items` (a walk without counting from the first each time);
// nullptr past the end.
BYTE* Cst_NextItem(void* items, BYTE* item);
const char* Cst_ItemKey(const BYTE* item);
LONG Cst_ItemId(const BYTE* item);
// The option id a combo or list item stands for, from its item data: an option record's id, or
// the id itself where a control keeps plain ids (values below 0x10000, where no record lies).
// False for an item without data (0 or CB_ERR).
bool Cst_ItemDataId(LRESULT data, LONG* id);
// The unavailable mark (1 = not available) is the record's flagged field.
void Cst_SetItemMark(BYTE* item, LONG mark);
LONG Cst_ItemMark(const BYTE* item);

// Feature comparisons of 32-character UTF-16 names.
bool Cst_SameFeature(const WCHAR* a, const WCHAR* b);                 // exact
bool Cst_SameFeatureI(const WCHAR* a, const char* ascii);             // letter case ignored
bool Cst_IsFeature(const FeatureControlRow& row, const char* ascii);  // letter case ignored
