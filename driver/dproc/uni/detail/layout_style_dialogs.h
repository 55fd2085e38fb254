// The steps of the N-up style (116) and booklet style (134) dialogs of the Layout page.
#pragma once

#include "oemdev.h"
#include "proc/proc_context.h"
#include "win/user32.h"

// 0 when a poster item of the N-up list carries the constraint mark; else 1.
int Page_NupListHasNoPoster();
// The chosen N-up item into nNup (and the posters per side into byPosterPages); FALSE without a
// selection.
BOOL Dlg_StoreNupChoice(HWND dialog, PageContext* context);
// The chosen opening direction into nBookletOrder; FALSE without a selection.
BOOL Dlg_StoreBookletOrder(HWND dialog, PageContext* context);
void Dlg_FillNupCombo(HWND dialog, PageContext* context);
void Dlg_FillPageOrderCombo(HWND dialog, PageContext* context);
// Page order and border for a real N-up, the paste-margin box for posters and no N-up; refills the
// N-up and page-order combos.
void Dlg_UpdateNupStyleControls(HWND dialog, PageContext* context);
void Dlg_NupChanged(HWND dialog, PageContext* context);
// Stores the choices and ends the dialog; FALSE (focus on the combo without a choice) when it stays.
BOOL Dlg_NupStyleOK(HWND dialog, PageContext* context);
void Dlg_NupStyleDefault(HWND dialog, PageContext* context);
void Dlg_BookletOrderChanged(HWND dialog, PageContext* context);
void Dlg_BookletStyleDefault(HWND dialog, PageContext* context);
// The picture of an item with option id `id` in combo 1025 (N-up), 1405 (page order), 1578 (border
// kind) or 1590 (booklet direction), for the settings `s`; -1 where only the background is drawn.
// `posterPictures`: the model's N-up list holds an enabled poster item.
int Dlg_NupStyleItemPicture(const OEMDEV& s, int comboId, LONG id, bool posterPictures);
BOOL Dlg_DrawNupStyleItem(HWND dialog, PageContext* context, const DRAWITEMSTRUCT* item);
