// The "Per Page Setting" dialog (template 2297) and the sub-dialogs it opens on its working copies:
// list name (138), punch (139), staple (153), tab paper (140, 209) and caption detail (141).
// Dlg_PerPageSettingProc itself is declared with the other page services.
#pragma once

#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "win/commctrl.h"

namespace perpage_dialog {
constexpr int kPreview = 1235;
constexpr int kListCombo = 1092;
constexpr int kListName = 1095;
constexpr int kListView = 1539;
constexpr int kUp = 1612;
constexpr int kDown = 1105;
constexpr int kAdd = 1102;
constexpr int kDelete = 1098;
constexpr int kAllDelete = 2298;
constexpr int kIndexPaper = 1109;
constexpr int kPunch = 1107;
constexpr int kStaple = 1100;
constexpr int kPageNumber = 1614;
constexpr int kSettingLines = 1609;
constexpr int kValues = 1610;
constexpr int kTabPosition = 1676;
constexpr int kCaption = 1146;
constexpr int kCaptionDetail = 1620;
constexpr int kInsertPage = 2300;
constexpr int kInsertPageUpDown = 2301;
constexpr int kInsertPageRange = 2302;
constexpr int kInsertLabel = 2299;
constexpr int kHintIcon = 1015;
constexpr int kHelp = 9;
}  // namespace perpage_dialog

INT_PTR CALLBACK Dlg_ListNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);       // 138
INT_PTR CALLBACK Dlg_PunchSettingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);   // 139
INT_PTR CALLBACK Dlg_StapleSettingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // 153
INT_PTR CALLBACK Dlg_TabPaperDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);       // 140, 209
INT_PTR CALLBACK Dlg_CaptionDetailDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // 141

// The largest gap between tabs, in mm, for the tab set the tab paper dialog edits: 20 up to nine
// tabs, then one less per tab (from 10 tabs on Letter tab paper, id 1, from 11 on any other).
LONG Dlg_GetMaxTabGap(const PageContext* context);
// The step of an up-down control of the per-page dialogs: its position plus the step, held to its
// range, written into its buddy edit as a signed number. TRUE.
BOOL Dlg_ApplyUpDownDelta(HWND dialog, PageContext* context, const NMUPDOWN* change);
