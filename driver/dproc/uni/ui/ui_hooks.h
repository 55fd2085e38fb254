// What the page framework shares with other parts of the library: the tips the constraint checks
// attach to combo items (their list lives here), the setting kind of the per-page settings
// dialog, the entry-paper tip of the printer properties, the Default Paper Setting procedure and
// the My Tab menu (pages/page_mytab_edit.cpp). Until the owners of the others are built the kind
// is 0, and the tip answers nothing.
#pragma once

#include "oemdev.h"
#include "proc/proc_context.h"
#include "win/user32.h"

struct ComboItemTip;

// The head of the process-wide tip list; the constraint checks rebuild it at every run and free it.
ComboItemTip*& Ui_ComboItemTips();
// The kind of the row selected in list 1609 of the per-page settings dialog.
int& Ui_PerPageSettingKind();
// The tip of the entry paper of item `index` of an entry-paper combo into `out`; 0 without one.
BOOL Ui_EntryPaperTip(HWND dialog, int comboId, int index, WCHAR* out, int capacity);
// The procedure of the Default Paper Setting dialog; null until it is built.
DLGPROC Ui_DefaultPaperDlgProc();
// Shows the My Tab menu for `control` (owned by `owner`) at the screen point packed as in
// WM_CONTEXTMENU (-1: the keyboard, beside the control); 1 when the menu was shown or a command
// ran, 0 when no menu was offered (the caller shows its help menu instead).
int Ui_ShowMyTabMenu(HWND owner, HWND control, LPARAM point = -1);
// Marks the Easy Set selection "Untitled" after a setting changed, and whether the Easy Set shown
// asks for that after a finishing fix too (its first restore flag); nothing and FALSE until the
// Easy Set part is built.
void Es_MarkSettingsUntitled(HWND page, OEMDEV* record);
BOOL Es_ShownSetRestoresFinishing(const PageContext* context);
// Marks the staple and punch choices of the model whose position conflicts with the binding edge
// of the settings (their warning icon shows), and repaints the page. Built with the Finishing page.
void Page_SetFinishPosPictures(HWND page, PageContext* context);
// Clears those marks (at every activation of a page, before the binding is looked at again).
void Page_ClearFinishPosPictures();
