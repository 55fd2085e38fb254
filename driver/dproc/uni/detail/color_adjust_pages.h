// The colour child pages a Color Adjust host (template 146) shows under its tab control: Color
// Matching (147), Color Balance (148), Others (149) and Figure Matching (162). Each is a child
// dialog made with the PageContext as its parameter; the host asks a page to reload its controls
// from the settings with kColorAdjustReload and to check and store them with kColorAdjustStore
// (DWLP_MSGRESULT 1 accepted, 0 refused after a warning). A page edits the active set of the
// adjustment: the all-objects set, or in per-object mode the set of the object chosen.
#pragma once

#include "oemdev.h"
#include "proc/proc_context.h"
#include "win/user32.h"

constexpr UINT kColorAdjustStore = 33770;
constexpr UINT kColorAdjustReload = 33771;

INT_PTR CALLBACK Dlg_ColorMatchingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);   // 147
INT_PTR CALLBACK Dlg_ColorBalancePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);    // 148
INT_PTR CALLBACK Dlg_ColorOthersPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);     // 149
INT_PTR CALLBACK Dlg_FigureMatchingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);  // 162
INT_PTR CALLBACK Dlg_ColorProfilesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);   // 189
// Page 189's part of the host refresh.
void Dlg_RefreshColorProfilesPage(HWND page, PageContext* context, bool tabMode);

// What the host and the pages of one sheet share: the host window, each page's window (in the
// order 147, 189, 148, 149, 162) and the index of the host's current tab. Pages 147, 149 and 162
// enter their own window when made; the host enters its own, page 148's and the tab. The host
// clears the record (Dlg_ForgetColorAdjustHost) when it closes.
struct ColorAdjustHostSlots {
    HWND host = nullptr;
    HWND pages[5] = {};
    LONG currentTab = 0;
};
ColorAdjustHostSlots& Dlg_ColorAdjustHostSlots(const PageContext* context);
void Dlg_ForgetColorAdjustHost(const PageContext* context);

// Brings the host's controls and the shown page in line with the settings: the object list, the
// profile buttons, tabs or the figure page, and the shown page's own controls.
void Dlg_RefreshColorAdjustHost(HWND window, PageContext* context);

// The fields a page edits: null when the settings have no active set (per-object mode with the
// figure object on a model whose adjustment is not of type 2).
struct ColorAdjustSetView {
    ColorMatch* match = nullptr;
    ColorBalance* balance = nullptr;
    ColorOthers* others = nullptr;
};
ColorAdjustSetView Dlg_ActiveColorSet(OEMDEV& settings);
