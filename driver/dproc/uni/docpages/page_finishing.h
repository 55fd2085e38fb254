// The Finishing page: staple, punch, fold, centre staple and erase, trim, divided output with its
// count, output tray and order, paper arrangement, stacking, tandem and perfect binding, and the
// warning marks of the staple and punch positions that conflict with the binding edge.
// page_finishing.cpp holds the frame (start, activation, leave check, enable state, drawing, the
// position marks), page_finishing_controls.cpp the change handlers, the division count, Default
// and the buttons.
#pragma once

#include "controls/finishing_ids.h"
#include "oemdev.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_context.h"
#include "win/user32.h"

DLLEXPORT INT_PTR CALLBACK Prc_DocFinishingProc_T2(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The enable state of the finishing controls (also run by My Tab on its panel).
void Page_EnableFinishingControls(HWND page, PageContext* context);

namespace finishing {

constexpr LONG kPageKey = 110;

// Templates of the dialogs the page opens.
constexpr int kPerfectBindingDialog = 2309, kEntryNameSelectDialog = 3002;

// Bit of the work area's flags word: the last change of the division count came from its spin.
constexpr LONG kFlagDivideFromSpin = 0x1;

const DocPageDescriptor& Descriptor();

// ---- page_finishing.cpp ----
LRESULT SetActive(HWND page, PageContext* context);
// The allowed division counts ({1, 9999} when the data gives none).
struct DivideRange {
    LONG minimum, maximum;
};
DivideRange DivideLimits();
// The pictures of a fold in the fold list by its id (image and mask of QELMAR_R); an id the
// list does not know draws the plain document.
struct FoldPicture {
    int image, mask;
};
FoldPicture FoldPictureOf(LONG foldId);
// Shows the settings in every control of the page (the arrangement combo only with its switch).
void ShowSettings(HWND page, PageContext* context);
void ShowDivideCount(HWND page, const OEMDEV& settings);
// Reads the selected record's id of a combo into `value`; FALSE (unchanged) without a selection.
BOOL ReadCombo(HWND page, int comboId, LONG& value);
BOOL ReadDivideCount(HWND page, PageContext* context);

// ---- page_finishing_controls.cpp ----
LRESULT Command(HWND page, PageContext* context, DWORD key, LPARAM lParam);
// The text-fit report of the page's texts before help; true when it ran.
bool FitCheck(HWND page, PageContext* context);
LRESULT Notify(HWND page, PageContext* context, const NMHDR* header);

}  // namespace finishing
