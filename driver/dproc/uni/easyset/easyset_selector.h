// The Easy Set group at the top of every document page: label 1131, the set combo 1132 and the
// buttons Save 1133 and Edit 1134. One handler serves the group on every page; the other parts
// of the user interface call Es_MarkSettingsUntitled after they changed a setting.
#pragma once

#include "cst/cst_sheet_queries.h"
#include "oemdev.h"
#include "proc/proc_context.h"
#include "settings_file/easy_set_store.h"
#include "win/user32.h"

constexpr int kEasySetLabel = 1131, kEasySetCombo = 1132, kEasySetSave = 1133, kEasySetEdit = 1134;
constexpr int kEasySetSaveTemplate = 167, kEasySetEditTemplate = 168;
// At most 50 sets in all (the Default set counted) and 20 private sets.
constexpr int kEasySetMaxSets = 50, kEasySetMaxPrivate = 20;

// The page procedures call it first for every message; it never consumes one.
void Es_EasySetComboProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void Es_MarkSettingsUntitled(HWND page, OEMDEV* record);
// After settings were put back to defaults: as Es_MarkSettingsUntitled, then, when the settings
// equal a set's (the factory set's, typically), that set becomes the current one and is shown.
void Es_ShowSetOfSettings(HWND page, OEMDEV* record);
// Whether the set shown restores the paper size (its first restore flag): then the Finishing
// page's own staple and punch fixes also mark the settings untitled.
BOOL Es_ShownSetRestoresFinishing(const PageContext* context);
// Called by the constraint engine after its evaluations; the sheets of this driver have no common
// option items, so it has no effect.
void Es_UpdateCmnOptItems(HWND page, PageContext* context);

void Es_DrawSetItem(const DRAWITEMSTRUCT* item);
void Es_FillSetCombo(HWND page, EasySetList* list);
void Es_SelectCurrentSet(HWND page, const EasySetList* list);
void Es_UpdateSetButtons(HWND page, const PageContext* context, const EasySetList* list);
void Es_SyncSetKind(HWND page, const EasySetList* list, OEMDEV* record);
void Es_OnSaveButton(HWND page, PageContext* context);
void Es_OnEditButton(HWND page, PageContext* context);
void Es_ResetComboTip(EasySetList* list);
// Each tick of a dropped set list: the comment of the highlighted set beside it, or no tip.
void CALLBACK Es_ComboTipTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

// The icon picker (combo 1903): icons 6, 7 and 32 to 43 need stapling, 3 to 5 and 44 to 55
// punching; the index of an icon in the picker (the last item for one not offered, -1 without
// icons).
BOOL Es_IsIconAvailable(int icon);
int Es_IconComboIndex(int icon);
void Es_FillIconCombo(HWND dialog);
void Es_DrawIconComboItem(HWND dialog, const DRAWITEMSTRUCT* item);

// The Save (167) and Edit (168) dialog procedures.
INT_PTR CALLBACK Es_SaveDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Es_EditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
