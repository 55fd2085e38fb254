// Control ids of the Finishing page (template 202), for the page and for the code that names its controls
// (the constraint engine's corrections, warnings and stop texts).
#pragma once

#include "win/types.h"

namespace finishing {

// Controls of template 202 (and of the My Tab template 110).
enum Control : int {
    kPreview = 1235,
    kIconPanel = 1123,
    kStaple = 1026,
    kStapleMode = 1047,
    kStapleIcon = 2197,
    kCenterStaple = 1780,
    kCenterStapleIcon = 2200,
    kPunch = 1029,
    kPunchNum = 1050,
    kPunchIcon = 2198,
    kFold = 1037,
    kFoldMode = 1053,
    kFoldIcon = 2199,
    kCenterErase = 1781,
    kCenterEraseIcon = 2201,
    kTrim = 1044,
    kTrimIcon = 2202,
    kDivide = 1182,
    kDivideLabel = 1021,
    kDivideCount = 1184,
    kDivideSpin = 1185,
    kDivideRange = 1186,
    kDivideIcon = 2203,
    kOutTrayLabel = 1177,
    kOutTray = 1179,
    kOutTrayIcon = 2204,
    kOutputOrderLabel = 1142,
    kOutputOrder = 1144,
    kOutputOrderIcon = 2205,
    kArrangementLabel = 2117,
    kArrangement = 2118,
    kArrangementIcon = 2206,
    kPile = 1183,
    kPileIcon = 2207,
    kTandem = 1055,
    kTandemIcon = 2208,
    kPerfectBinding = 2304,
    kPerfectBindingSetting = 2305,
    kPerfectBindingIcon = 2303,
    kHintIcon = 1015,
    kHintText = 1016,
    kDefaultPaperType = 3150,
    kEntryNameSelect = 3010,
    kDefault = 1032,
};

// The cover combos of the perfect binding dialog.
constexpr int kPerfectBindingCoverMode = 2311, kPerfectBindingCoverTray = 2313;

}  // namespace finishing
