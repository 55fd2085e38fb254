// The Quality page: smoothing, toner save, draft print, resolution, halftone pattern, image
// compression, line thinning with its strength and object, print-with-black, and the buttons of
// the colour-adjustment and font dialogs. Its leave check reads every control back and never keeps
// the user on the page.
#pragma once

#include "pagekit/page_skeleton.h"
#include "proc/proc_context.h"
#include "win/user32.h"

DLLEXPORT INT_PTR CALLBACK Prc_DocQualityMonoProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

namespace quality {

constexpr LONG kPageKey = 196;

// Controls of template 205.
enum Control : int {
    kPreview = 1236,
    kIconPanel = 1123,
    kSmoothing = 2344,
    kSmoothingIcon = 2343,
    kSmoothingLevel = 2345,
    kTonerSave = 1009,
    kTonerSaveIcon = 1167,
    kDraft = 2350,
    kDraftIcon = 2349,
    kColorAdjustment = 1295,
    kResolutionLabel = 1165,
    kResolution = 1013,
    kResolutionIcon = 1297,
    kPatternLabel = 1304,
    kPattern = 1307,
    kCompressionLabel = 1299,
    kCompression = 1300,
    kCompressionIcon = 2544,
    kThinning = 2352,
    kThinningIcon = 2351,
    kThinningLevel = 2353,
    kThinningAreaLabel = 3193,
    kThinningArea = 3192,
    kPrintBlack = 2355,
    kPrintBlackIcon = 2354,
    kPrintBlackOption = 2356,
    kFontSetting = 1301,
    // The colour template's colour mode, selection and type, colour setting and separation.
    kColorModeGroup = 1292,
    kColor = 1060,
    kMono = 1061,
    kColorSelectionLabel = 1832,
    kColorSelection = 1833,
    kColorTypeLabel = 1834,
    kColorType = 1835,
    kColorSettingGroup = 1019,
    kColorSettingIcon = 1117,
    kColorAuto = 1028,
    kColorManual = 1007,
    kColorManualIcon = 1119,
    kColorSeparation = 1310,
    kColorSeparationIcon = 1168,
    kGlossyMode = 1298,
    kGlossyModeIcon = 2213,
    kPoint4Character = 2256,
    kPoint4CharacterIcon = 2257,
    kBarcode = 2258,
    kBarcodeIcon = 2259,
    // No template of this driver has it; its help pair is kept for templates that do.
    kHelpOnlyControl = 1129,
    kHintIcon = 1015,
    kHintText = 1016,
    kDefaultPaperType = 3150,
    kDefault = 1032,
};

// Templates of the dialogs the page opens.
constexpr int kColorAdjustmentDialog = 197, kFontSettingDialog = 121;

const DocPageDescriptor& Descriptor();
// The enable state, after every change and dialog.
void EnableControls(HWND page, PageContext* context);

}  // namespace quality
