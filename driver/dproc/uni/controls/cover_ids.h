// Control ids of the Cover Page page (template 203), for the page and for the code that names its controls
// (the constraint engine's corrections, warnings and stop texts).
#pragma once

#include "win/types.h"

namespace cover {

// Controls of template 203.
enum Control : int {
    kPreview = 1235,
    kIconPanel = 1123,
    kFrontCover = 1148,
    kFrontCoverIcon = 1217,
    kFrontMode = 1305,
    kFrontTrayLabel = 1308,
    kFrontTray = 1311,
    kFrontTrayIcon = 1151,
    kFrontEntryLabel = 3101,
    kFrontEntry = 3020,
    kFrontEntryIcon = 3071,
    kBackCover = 1150,
    kBackCoverIcon = 1152,
    kBackMode = 1314,
    kBackTrayLabel = 1315,
    kBackTray = 1316,
    kBackTrayIcon = 1153,
    kBackEntryLabel = 3100,
    kBackEntry = 3023,
    kBackEntryIcon = 3072,
    kPerPageIcon = 2214,
    kPerPage = 1159,
    kPerPageList = 1222,
    kPerPageEdit = 1215,
    kInserterFront = 1216,
    kInserterFrontIcon = 2277,
    kInserterFrontTray = 1325,
    kFrontPageLabel = 2289,
    kFrontPage = 2290,
    kFrontPageSpin = 2291,
    kFrontPageRange = 2292,
    kInserterBack = 1157,
    kInserterBackIcon = 2278,
    kInserterBackTray = 1328,
    kBackPageLabel = 2293,
    kBackPage = 2294,
    kBackPageSpin = 2295,
    kBackPageRange = 2296,
    kOhp = 1214,
    kOhpIcon = 1154,
    kOhpMode = 1320,
    kOhpTrayLabel = 1321,
    kOhpTray = 1322,
    kOhpTrayIcon = 1155,
    kHintIcon = 1015,
    kHintText = 1016,
    kDefaultPaperType = 3150,
    kEntryNameSelect = 3010,
    kDefault = 1032,
};

}  // namespace cover
