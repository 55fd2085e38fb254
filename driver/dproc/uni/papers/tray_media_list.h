// The tray media list (list view 1844): one row per input tray of the model with the paper the
// device holds there (size or device custom paper, orientation, media type, weight, colour,
// punching), and the media combos of the per-tray paper settings.
#pragma once

#include <string>

#include "controls/paper_ids.h"
#include "model/model_items.h"
#include "proc/proc_context.h"
#include "win/types.h"
#include "win/user32.h"

constexpr int kTrayMediaList = 1844;

// Whether the documents of this model set that media field per tray ("MediaTypeList_..." key).
BOOL Dlg_IsMediaColumnEditable(const char* columnKey);
// Columns and pictures of list 1844.
void Dlg_InitMediaTypeListColumns(HWND dialog);
// Rows of the list from the printer-wide tray media; writes each shown tray's key and id into its
// slot. The number of cells each row draws (4 to 7); 0 without rows.
int Dlg_FillMediaTypeList(HWND dialog, PageContext* context, int listId, int weightUnit);
BOOL Dlg_DrawMediaTypeListItem(HWND dialog, const DRAWITEMSTRUCT* item, int cellCount, int listId);
// A row of the tray list 1848 of the paper setting dialogs.
BOOL Dlg_DrawTrayMediaRow(void* ignored, const DRAWITEMSTRUCT* item);
// Widens what is to be painted of an owner-drawn list view to whole rows, before its WM_PAINT:
// the rows fill the client's width, so a row partly invalid repaints whole.
void Dlg_InvalidateWholeRows(HWND list);
// Widens the columns of the report list `list` to their longest entries: each column keeps the
// width it has as its least; where the columns then pass the list's width, the list scrolls
// sideways. `around[c]` is what a cell of column c draws beside its text (picture, indent,
// margin); `count` the entries of `around`.
void Dlg_WidenColumnsToEntries(HWND list, const int* around, int count);
// The text of cell `cell` of row `row` of the report list `list`, at most `capacity` characters.
std::u16string Dlg_ListCellText(HWND list, int row, int cell, int capacity);

// The head of the option record a combo item carries as its data, read bytewise (the model's
// records may lie at any address); all zero for an item without one.
OptionRecordHead Dlg_ComboItemHead(LRESULT data);
// The option id of a combo's selected item; FALSE without a selection.
BOOL Dlg_GetSelectedComboId(HWND dialog, int combo, LONG* id);

// The media combos 1003, 1086, 1091 and 1094 of the tray whose row is selected in list 1848 (row
// k stands for PTInfoEach[k]; nothing without a selected row), or of the automatic tray. A select
// function selects no item when none has the stored id (the automatic tray's media type and
// colour leave the selection as it was); a store function stores the selected item's id (the
// media type also as the document's nMediaType).
void Dlg_SelectTrayMediaTypeCombo(HWND dialog, PageContext* context);
void Dlg_SelectTrayWeightCombo(HWND dialog, PageContext* context);
void Dlg_SelectTrayColorCombo(HWND dialog, PageContext* context);
void Dlg_SelectTrayPunchCombo(HWND dialog, PageContext* context);
void Dlg_StoreTrayMediaType(HWND dialog, PageContext* context);
void Dlg_StoreTrayWeight(HWND dialog, PageContext* context);
void Dlg_StoreTrayColor(HWND dialog, PageContext* context);
void Dlg_StoreTrayPunch(HWND dialog, PageContext* context);
void Dlg_SelectAutoMediaTypeCombo(HWND dialog, PageContext* context);
void Dlg_SelectAutoWeightCombo(HWND dialog, PageContext* context);
void Dlg_SelectAutoColorCombo(HWND dialog, PageContext* context);
void Dlg_SelectAutoPunchCombo(HWND dialog, PageContext* context);
void Dlg_FillWeightCombo(HWND dialog, PageContext* context);
