// The built-in option lists: for every setting chosen from a fixed set of values, the keys that
// name the values in the data and settings files and the ids the settings store, and the feature
// list index that names each feature's list. Display names come from the description data.
#pragma once

#include "model/model_items.h"
#include "win/types.h"

#pragma pack(push, 1)
// The record shapes besides OptionRecordHead (48) and OptionListItem (144). Lists of the odd
// sizes put fields at odd addresses: walk them with the accessors below.
struct DoubleSidesRecord {  // "DoubleSides"
    OptionRecordHead head;
    LONG value;  // the id again
    BYTE one;    // 1
};
static_assert(sizeof(DoubleSidesRecord) == 53);
struct OptionListItemByte {  // "ServerSetting", "HFE_SelectDevSetting"
    OptionListItem item;
    BYTE extra;
};
static_assert(sizeof(OptionListItemByte) == 145);
struct NupListItem {  // "Nup_op" and the copy-protect strings
    OptionListItem item;
    SHORT extra;  // "Nup_op": the common property sheet's string id; strings: 1 device-registered
};
static_assert(sizeof(NupListItem) == 146);
struct ColumnListItem {  // "SelectViewName": the id is the column width
    OptionListItem item;
    WCHAR title[48];
};
static_assert(sizeof(ColumnListItem) == 240);
struct ProfileListItem {  // the colour-adjustment profile lists
    OptionListItem item;
    char textKey[32];  // the same choice in the text, image and graphics lists
    char imageKey[32];
    char graphicsKey[32];
    BYTE downloaded;  // a profile downloaded to the printer (_DL01 to _DL10)
};
static_assert(sizeof(ProfileListItem) == 241);
#pragma pack(pop)

// A row of the feature list index: the feature and its list (first record), or nullptr for the
// features whose values are model tables or device options.
struct FeatureListRow {
    const char* name;
    void* list;
};
constexpr int kFeatureListCount = 220;

// The index: 220 rows and an end row with a nullptr name. Its list pointers may be changed (the
// defaults builder points "FrontCover_op" and "BackCover_op" at their second lists).
FeatureListRow* Mdl_FeatureListIndex();
// Frees every built-in list (each once, also when two rows share it) and empties the index; the
// next use builds them again. For the detach of a library that is unloaded before the process ends.
void Mdl_FreeFeatureLists();
// The list of a feature (first row with that name, letter case ignored); nullptr when the
// feature has no built-in list or is not in the index.
void* Mdl_FindFeatureList(const char* feature);
// The lists outside the index, by the data-file entry that names their values (a name may have
// two lists, and one list two names); ended by a row with a nullptr name.
const FeatureListRow* Mdl_OutsideOptionLists();
// The n-th list named `entry` (0 first); nullptr when there is none.
void* Mdl_FindOutsideList(const char* entry, int n = 0);

// ---- Walking a list of any record size ----
int Mdl_ListRecordSize(const void* list);
// Records before the end record.
int Mdl_ListCount(const void* list);
// Record `index`, nullptr at or past the end record.
void* Mdl_ListRecordAt(void* list, int index);
const char* Mdl_ListRecordKey(const void* record);
LONG Mdl_ListRecordId(const void* record);
// The first record with that id or key (exact key); nullptr when none.
void* Mdl_FindListRecordById(void* list, LONG id);
void* Mdl_FindListRecordByKey(void* list, const char* key);
// Display name of a record of 144 bytes or more: read into `out` (48 units), or replaced.
void Mdl_GetListRecordName(const void* record, WCHAR* out);
void Mdl_SetListRecordName(void* record, const WCHAR* name);
