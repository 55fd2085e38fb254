// Control ids of the Stamp/Composition page (templates 204 and 104), for the page and for the code
// that names its controls (the constraint engine's corrections, warnings and stop texts).
#pragma once

#include "win/types.h"

namespace stamp {

// Controls of templates 204 and 104 (and ids that neither has, served when present).
enum Control : int {
    kPreview = 1235,
    kIconPanel = 1123,
    kWatermarkIcon1 = 2216,
    kWatermarkIcon2 = 2523,
    kWatermarkIcon3 = 2215,
    kWatermark = 1208,
    kWatermarkList = 1280,
    kWatermarkEdit = 1255,
    kWatermarkTransparent = 1056,
    kWatermarkFirstPageOnly = 1054,
    kWatermarkRepeat = 1234,
    kCreateForm = 1276,
    kCreateFormIcon = 2533,
    kOverlay = 1205,
    kOverlayIcon = 1219,
    kFormList = 1326,
    kOverlayInfo = 1279,
    kOverlayPagesLabel = 1271,
    kFormLayeringLabel = 1274,
    kOverlayModeLabel = 3103,
    kOverlayModeIcon = 3105,
    kOverlayMode = 3104,
    kDevOverlaySummary = 3106,
    kDevOverlayInfo = 3107,
    kOverlayPages = 1272,
    kFormLayering = 1275,
    kDownloadManager = 1210,
    kCopyProtect = 1164,
    kCopyProtectIcon = 2191,
    kCopyProtectSetting = 1166,
    kDateTime = 2113,
    kDateTimeIcon = 2192,
    kPageNumber = 2114,
    kPageNumberIcon = 2193,
    kDateTimeSetting = 2115,
    kHeaderFooter = 1202,
    kHeaderFooterIcon = 2194,
    kHeaderFooterPreset = 2116,
    kHeaderFooterSetting = 1162,
    kNumbering = 2338,
    kNumberingIcon = 2340,
    kNumberingSetting = 2339,
    kHintIcon = 1015,
    kHintText = 1016,
    kDefaultPaperType = 3150,
    kDefault = 1032,
};

// Values of nOverlay_Switch_op.
constexpr BYTE kOverlayModeOff = 0, kOverlayModeCreate = 1, kOverlayModeHostPrint = 2, kOverlayModeDevicePrint = 3;

}  // namespace stamp
