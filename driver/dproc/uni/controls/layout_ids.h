// Control ids of the Layout page (template 201), for the page and for the code that names its controls
// (the constraint engine's corrections, warnings and stop texts).
#pragma once

#include "win/types.h"

namespace layout {

// Controls of template 201 (1289 "Rotate 180" is handled where a template has it).
enum Control : int {
    kPreview = 1235,
    kIconPanel = 1123,
    kNup = 1779,
    kNupIcon = 1112,
    kNupList = 1025,
    kNupListIcon = 1125,
    kNupStyle = 1124,
    kCombination = 1296,
    kCombinationIcon = 2210,
    kLayoutMode = 1031,
    kRotate180 = 1289,
    kSaveBlank = 1290,
    kSaveBlankIcon = 2279,
    kChapter = 1294,
    kChapterIcon = 2211,
    kChapterExample = 1035,
    kChapterPages = 1147,
    kPrintPosition = 1204,
    kPrintPositionIcon = 3145,
    kDuplexLabel = 1065,
    kDuplex = 1286,
    kDuplexIcon = 1113,
    kAdhesive = 1230,
    kAdhesiveIcon = 2209,
    kBooklet = 1128,
    kBindingLabel = 1049,
    kBindingEdge = 1046,
    kBindingEdgeIcon = 2223,
    kBindingMargin = 1288,
    kBindingMarginIcon = 2224,
    kMarginSetting = 1052,
    kImageShift = 1291,
    kImageShiftIcon = 2212,
    kShiftSetting = 1212,
    kTabImageShift = 2306,
    kTabShiftSetting = 2307,
    kHintIcon = 1015,
    kHintText = 1016,
    kEntryNameSelect = 3010,
    kDefaultPaperType = 3150,
    kDefault = 1032,
};

}  // namespace layout
