// The compact source of the built-in option lists, expanded into records on first use.
// Internal to the model library.
#pragma once

#include "model/model_items.h"

enum class RecordKind { Switch, DoubleSides, Item, ItemByte, ItemShort, Column, Profile };

// "key=id;key=id" in list order; "Prefix{01..20}=1" stands for Prefix01 to Prefix20 with ids
// from 1 on, numbered with as many digits as the first number is written with.
struct ListSpec {
    const char* name;
    RecordKind kind;
    const char* values;
    SHORT icon = kOptionIcon;  // the system icon a marked value is drawn with
};

namespace option_list_specs {
// Features with the two records "<feature>OFF" 0 and "<feature>ON" 1.
extern const char* const kOnOffFeatures[];
extern const int kOnOffFeatureCount;
// The other lists of the index, and the features without a built-in list.
extern const ListSpec kIndexLists[];
extern const int kIndexListCount;
extern const char* const kModelTableFeatures[];
extern const int kModelTableFeatureCount;
extern const ListSpec kOutsideLists[];
// Rows the outside lists may take: every list, the names given to a list twice, the end row.
constexpr int kOutsideRowCapacity = 40;
extern const int kOutsideListCount;
}  // namespace option_list_specs
