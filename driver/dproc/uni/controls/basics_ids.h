// Control ids of the Basics page (template 200), for the page and for the code that names its controls
// (the constraint engine's corrections, warnings and stop texts), and the flags its dialogs set.
#pragma once

#include "win/types.h"

namespace basics {

// Controls of template 200.
enum Control : int {
    kPreview = 1235,
    kIconPanel = 1123,
    kOrientationGroup = 1063,
    kOrientationPicture = 1211,
    kPortrait = 1020,
    kLandscape = 1023,
    kPaperLabel = 1001,
    kPaperSize = 1000,
    kOutPaperPicture = 1141,
    kOutPaperLabel = 1036,
    kOutPaperSize = 1040,
    kFullBleed = 2500,
    kFullBleedIcon = 2600,
    kZoomGroup = 1178,
    kZoomIcon = 1115,
    kZoomAuto = 1227,
    kZoomManual = 1228,
    kZoom = 1033,
    kZoomSpin = 1206,
    kZoomPercent = 1067,
    kTrayLabel = 1008,
    kTray = 1006,
    kTrayIcon = 1110,
    kEntryPaperLabel = 3102,
    kEntryPaper = 3014,
    kEntryPaperIcon = 3070,
    kMediaLabel = 1005,
    kMedia = 1003,
    kMediaInfoIcon = 1108,
    kOutputMethodLabel = 1136,
    kOutputMethod = 1138,
    kOutputMethodIcon = 1140,
    kUserSetting = 1285,
    kAuthentication = 2170,
    kAuthenticationIcon = 2504,
    kCopiesLabel = 1064,
    kCopies = 1011,
    kCopiesSpin = 1012,
    kCopiesRange = 1126,
    kCopiesIcon = 2260,
    kCollateIcon = 1111,
    kCollatePicture = 1203,
    kCollate = 1014,
    kJobOffsetIcon = 2242,
    kJobOffsetPicture = 1145,
    kJobOffset = 1018,
    kOffsetSetting = 3051,
    kPaperOptionIcon = 1195,
    kPaperOption = 1193,
    kPaperOption2Icon = 1196,
    kPaperOption2 = 1194,
    kPaperSetting = 1287,
    kPaperSettingAuto = 1898,
    kHintIcon = 1015,
    kHintText = 1016,
    kDefaultPaperType = 3150,
    kEntryNameSelect = 3010,
    kDefault = 1032,
};

// Bits of the work area's flags word while a dialog of the page edits a part of the settings.
constexpr LONG kFlagCustomOutputSize = 0x2, kFlagCustomSizeOther = 0x4;
constexpr LONG kFlagUserSettingSecure = 0x8, kFlagUserSettingBox = 0x10;

}  // namespace basics
