// The overlay group of the Stamp/Composition page as the overlay dialogs see it: the model's
// overlay kind, the device overlay rows of the sheet, and the steps of the group that the page
// and its overlay dialogs run (page_stamp_overlay.cpp).
#pragma once

#include "controls/stamp_ids.h"
#include "oemdev.h"
#include "proc/proc_context.h"
#include "win/user32.h"

namespace stamp {

// The overlay kinds of the model ("Overlay_DlgType").
enum class OverlayKind { DeviceForm = 0, HostForm = 1, HostAndDevice = 2 };
OverlayKind ModelOverlayKind();

// One device overlay row of the work area (row n - 1 for overlay n).
constexpr int kDevOverlayRows = 100;
constexpr int kDevOverlayTextChars = 48;
struct DevOverlayRow {
    LONG present;
    WCHAR name[kDevOverlayTextChars];
    WCHAR paper[kDevOverlayTextChars];
    WCHAR orientation[kDevOverlayTextChars];
    WCHAR color[kDevOverlayTextChars];
    WCHAR date[kDevOverlayTextChars];
    WCHAR resolution[kDevOverlayTextChars];
};
// The sheet's rows; null before a Stamp page made them.
DevOverlayRow* DevOverlayRows(const PageContext* context);

// At the page's start: the stored entry of the selected host form is checked (and the form list
// written back); then the overlay controls that the model does not use are hidden.
void CheckSelectedForm(HWND page, PageContext* context);
void HideOverlayControls(HWND page, PageContext* context);
void FillFormList(HWND page, PageContext* context);
void SelectFormList(HWND page, PageContext* context);
BOOL TakeFormSelection(HWND page, PageContext* context);
void FillOverlayModeCombo(HWND page);
void FillOverlayCombos(HWND page);  // 1272 and 1275 where present
void SelectOverlayControls(HWND page, const OEMDEV& settings);
// The device overlay rows: reset to the default names, filled from the fetched list, fetched.
void ResetDevOverlayRows(PageContext* context);
void FillDevOverlayRows(PageContext* context);
BOOL FetchDevOverlayList(HWND page, PageContext* context, int* errorShown);
void ShowDevOverlaySummary(HWND page, PageContext* context);
// The display text of a key of the device overlay dialog's table (empty when none).
void DevOverlayText(const char* key, WCHAR* out);
// TRUE keeps the user on the page: host-form printing chosen without any registered form.
BOOL CheckOverlayOnLeave(HWND page, PageContext* context);
void EnableOverlayControls(HWND page, PageContext* context);
// The overlay fields of Default; true when one changed.
bool DefaultOverlay(HWND page, PageContext* context, const OEMDEV& defaults);
LRESULT OverlayCommand(HWND page, PageContext* context, DWORD key, bool* handled);
// Enabled unless the constraint engine locked the control's row.
BOOL UnlessLocked(int controlId);

}  // namespace stamp
