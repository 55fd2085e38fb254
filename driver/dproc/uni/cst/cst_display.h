// What the user sees of the constraint engine: the hint area (bulb 1015 and text 1016), the stop
// icons beside restricted controls with their tooltip windows, and tooltips over controls and
// over areas of the settings preview.
#pragma once

#include "cst/cst_control_table.h"
#include "cst/cst_tables.h"
#include "proc/proc_context.h"
#include "win/commctrl.h"
#include "win/user32.h"

constexpr int kHintIconControl = 1015;
constexpr int kHintTextControl = 1016;
constexpr int kHintTextChars = 2048;
constexpr int kPreviewControl = 1123;
constexpr WORD kHintBulbImage = 410, kHintBulbMask = 411;

// The hint area's place as the dialog template puts its two controls, measured once.
struct HintAreaLayout {
    LONG measured;
    RECT icon;
    RECT text;
};
static_assert(sizeof(HintAreaLayout) == 36);

// Fills the hint area of `dialog` for dialog `number` and shows it, or hides it when there is
// nothing to say.
void Cst_DispHint(HWND dialog, PageContext* context, int number, BOOL skipInMyTab);
// Appends the dialog's own hint text for `hintId`; 1 when a text applies.
BOOL Cst_GetPageHintText(HWND dialog, PageContext* context, short hintId, WCHAR* buffer);
void Cst_SetHintText(HWND dialog, int control, const WCHAR* text);
HGLOBAL Cst_FindHintLayout(LONG hintId);  // the first row of the id with a layout
void Cst_MeasureHintArea(HWND dialog, HintAreaLayout* layout);
void Cst_ShowHintArea(HWND dialog, LONG hintId);
void Cst_HideHintArea(HWND dialog, LONG hintId);
BOOL Cst_GetCtrlRectInParent(HWND dialog, int control, RECT* out);
void Cst_ScreenToClientRect(HWND dialog, RECT* rect);
void Cst_DrawHintIcon(const DRAWITEMSTRUCT* item);

// Stop icons.
void Cst_StoreStopIconRect(HWND dialog, StopIconEntry* table);
void Cst_CreateStopIconTooltips(HWND dialog);
HWND Cst_CreateTooltipWindow(HWND owner);
// The tip window kept in `window`'s user data for tips of its own, made (owned by `window`, so it
// goes with it) and kept there when there is none yet; null when none can be made.
HWND Cst_KeptTooltip(HWND window);
// Puts the tips of the tip window kept in `window`'s user data, if any, out of sight.
void Cst_HideKeptTooltip(HWND window);
HWND Cst_RecreateStopIconTooltip(HWND dialog, int controlId);
int Cst_ReqDrawStopInfoIcon(HWND dialog, int controlId, const DRAWITEMSTRUCT* item, StopIconEntry* table);
void Cst_PaintStopIcon(const DRAWITEMSTRUCT* item, const StopIconEntry* entry);
int Cst_IsStopIconHidden(int controlId);
void Cst_ShowInfoIconAt(HWND dialog, int controlId, const DRAWITEMSTRUCT* item, const RECT* rect, BOOL show);
BOOL Cst_GetCtrlClientRect(HWND dialog, int controlId, RECT* out);

// Tooltips.
// Adds `text` as the tool `id` of `owner` over `rect`; a tool of that owner and id already there is
// replaced, so that tips added again at every paint stay one per area.
void Cst_AddTooltipText(HWND owner, HWND tooltip, const WCHAR* text, const RECT* rect, UINT_PTR id = 0);
void Cst_AddCtrlTooltip(HWND control, HWND tooltip, int number);
void Cst_AddPreviewTooltip(HWND page, HWND tooltip, const RECT* area, const int* numbers, int count);
// While `controlId` is greyed, the "ToolChipStr" text `number` shows over its place in `dialog`:
// a greyed control takes no mouse, so the tip belongs to the dialog under it. The tip's window is
// owned by the control (it goes with it) and kept in the control's user data; an enabled control
// shows none. A control without a text, or missing, is left alone.
void Cst_SetGreyedTip(HWND dialog, int controlId, int number, BOOL greyed);

// The exports that the device library's dialogs bind by name.
DLLEXPORT void DispHintControl(HWND dialog, PageContext* context, int number);
DLLEXPORT void StoreStopIconRectExp(HWND dialog);
DLLEXPORT HWND CreateToolWnd(HWND dialog);
DLLEXPORT int ReqDrawStopInfoIconExp(HWND dialog, int controlId, const DRAWITEMSTRUCT* item);

// Locks that the rules put on controls. The locked flag of the first row of `controlId` whose
// dialog list holds `dialogId` (any row of the control for dialog 0); 0 when none matches.
LONG Cst_IsControlLocked(LONG dialogId, LONG controlId, const FeatureControlRow* table);
// Enables the control (when visible) unless a rule locked it; disables it otherwise or when
// `enable` is 0. TRUE when the control was left enabled.
BOOL Cst_EnableUnlessLocked(HWND dialog, LONG dialogId, LONG controlId, const FeatureControlRow* table, BOOL enable);
