// The Basics page: orientation, document and output paper, full bleed, zoom, tray, media type and
// entry paper, output method with its user settings, authentication, copies, collate, offset and
// the first paper option. page_basics.cpp holds the frame (start, activation, leave check, Default,
// enable state, drawing), page_basics_controls.cpp the other controls and page_basics_paper.cpp
// the paper group with the paper geometry.
#pragma once

#include "controls/basics_ids.h"
#include "oemdev.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_context.h"
#include "win/user32.h"

DLLEXPORT INT_PTR CALLBACK Prc_DocPaper1Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

namespace basics {

constexpr LONG kPageKey = 100;

// Templates of the detail dialogs the page opens.
constexpr int kUserPaperDialog = 151, kUserSettingDialog = 132, kOffsetSettingDialog = 211,
              kAuthenticationDialog = 2171, kEntryNameSelectDialog = 3002;

const DocPageDescriptor& Descriptor();

// ---- page_basics.cpp ----
LRESULT SetActive(HWND page, PageContext* context);
void EnableControls(HWND page, PageContext* context);
// Runs the whole activation refresh again (after a detail dialog).
void Refresh(HWND page, PageContext* context);

// ---- page_basics_controls.cpp: the controls outside the paper group ----
void InitRanges(HWND page, PageContext* context);
void FillOutputMethods(HWND page);
void SelectControls(HWND page, PageContext* context);  // orientation, zoom, copies, check boxes, output method
void SelectOrientation(HWND page, const OEMDEV* settings);
void SelectOutputMethod(HWND page, const OEMDEV* settings);
void ShowCopies(HWND page, const OEMDEV* settings);
BOOL ReadOrientation(HWND page, PageContext* context);
BOOL ReadZoomMode(HWND page, PageContext* context);
BOOL ReadZoom(HWND page, PageContext* context);
BOOL ReadCopies(HWND page, PageContext* context);
BOOL ReadCollate(HWND page, PageContext* context);
BOOL ReadOutputMethod(HWND page, PageContext* context);
BOOL ReadPaperOption(HWND page, PageContext* context);
BOOL ReadFullBleed(HWND page, PageContext* context);
BOOL ReadJobOffset(HWND page, PageContext* context);
// The four rules that follow the orientation; each that changed something is announced.
void AdjustAfterOrientation(HWND page, PageContext* context);
// The fit zoom into 1033 when zoom is automatic and it is positive and differs from the edit.
void ShowFitZoom(HWND page, PageContext* context);
LRESULT ControlCommand(HWND page, PageContext* context, DWORD key, LPARAM lParam, bool* handled);

// ---- page_basics_paper.cpp: paper, output paper, tray, media type, entry paper ----
void FillPaperControls(HWND page, PageContext* context, bool withEntryPaper);
void SelectPaperControls(HWND page, PageContext* context, bool withEntryPaper);
BOOL ReadPaperSize(HWND page, PageContext* context);
BOOL ReadOutPaperSize(HWND page, PageContext* context);
BOOL ReadTray(HWND page, PageContext* context);
BOOL ReadMedia(HWND page, PageContext* context);
// The leave check's media: the tray's media set with "MediaTypeDetail", else combo 1003.
BOOL ReadMediaOnLeave(HWND page, PageContext* context);
void StoreTrayMediaType(OEMDEV* settings);
void UpdatePaperGeometry(PageContext* context);
// The user size in inch units fitted into the model's limits (k: 100 or 1000 units per inch).
void FitUserSizeInInches(const SizeI16& millimetres, SizeI32* inches, LONG unitsPerInch, LONG minWidth, LONG maxWidth,
                         LONG minLength, LONG maxLength);
LRESULT PaperCommand(HWND page, PageContext* context, DWORD key, LPARAM lParam, bool* handled);
BOOL DrawPaperItem(HWND page, PageContext* context, const DRAWITEMSTRUCT* item);

}  // namespace basics
