// The Stamp/Composition page: the watermark and its list, copy protection, the date/time and
// page-number stamps, the header/footer or the numbering, and the overlay group (host forms, device
// forms, device overlays with their summary). The page switches these on and off and picks a
// watermark, a form and a preset; the details are edited in dialogs of their own.
// page_stamp.cpp holds the frame, the watermark and stamp controls, Default and the enable state;
// page_stamp_overlay.cpp the overlay group.
#pragma once

#include "controls/stamp_ids.h"
#include "overlays/stamp_overlay.h"
#include "cst/cst_sheet_queries.h"
#include "oemdev.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_context.h"
#include "win/user32.h"

DLLEXPORT INT_PTR CALLBACK Prc_DocWOProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The enable state of the Stamp/Composition page, after every change and dialog; also run on the
// My Tab panel.
void Page_EnableWOControls(HWND page, PageContext* context);

namespace stamp {

constexpr LONG kPageKey = 104;

// Templates of the dialogs the page opens.
constexpr int kWatermarkDialog = 111, kHeaderFooterDialog = 143, kNumberingDialog = 193, kDateTimeDialog = 191,
              kDateTimeDialog1 = 2055, kCopyProtectDialog = 2124, kCopyProtectSimpleDialog = 198, kHostFormDialog = 119,
              kDeviceFormDialog = 195, kDeviceOverlayDialog = 3108;

const DocPageDescriptor& Descriptor();
// The text-fit check before help (page_stamp_fit.cpp); true when it ran.
bool FitCheck(HWND page, PageContext* context);

}  // namespace stamp
