// What the paper media dialogs share (the per-tray dialogs 130 and 164 and the Default Paper
// dialog's tab pages 3154 and 3155): the four media combos, the tray list 1848 with one row per
// input tray (its item data is the tray id, row k stands for PTInfoEach[k]), the starting row, the
// guard against the list re-reporting a refused row change, "DevStatus Copy" and the list views'
// paint procedure.
#pragma once

#include "model/model_items.h"
#include "oemdev.h"
#include "proc/proc_context.h"
#include "win/commctrl.h"
#include "win/user32.h"

// The trays' media as the printer reports them now, into the sheet's device settings; FALSE, with
// the reason shown as every read of the printer shows it, when the printer cannot be read. The
// printer room, which reads the device, defines it.
BOOL Prn_ReadTrayMedia(HWND dialog, PageContext* context);

namespace paper_media {

constexpr int kTrayList = 1848, kDeviceList = 1844, kDeviceGroup = 1845, kDevStatusCopy = 1899;
constexpr int kTypeLabel = 1005, kTypeCombo = 1003, kWeightLabel = 1084, kWeightCombo = 1086;
constexpr int kColorLabel = 1089, kColorCombo = 1091, kPunchLabel = 1097, kPunchCombo = 1094;
constexpr int kComboItemHeight = 16;

// The four combos from the model's tables (the weights in the document's unit).
void FillCombos(HWND dialog, PageContext* context);
// Shows each label and combo pair whose column the model lets a document set per tray, disabled
// while `locked`; hides the others. Without permission to change document settings the combos
// (and `extraDisabled`, ended by 0) are disabled.
void ShowCombos(HWND dialog, PageContext* context, bool locked, const int* extraDisabled);
// The four combos selected for the tray of the row selected in list 1848, or for the automatic
// tray (the media combo functions of the tray media list).
void SelectTrayCombos(HWND dialog, PageContext* context);
void SelectAutoCombos(HWND dialog, PageContext* context);
// Stores the selected item of `combo` in the entry of the tray of the selected row (a media type
// also as the document's nMediaType).
void StoreTrayCombo(HWND dialog, PageContext* context, int combo);
// Draws an item of one of the media combos (or the weight unit combo): the background, in the
// highlight colour for the chosen item, the icon of a flagged record and the item's text; the
// focus frame where the item has the focus.
void DrawComboItem(const DRAWITEMSTRUCT* item);
// The field of `info` a combo edits, as a LONG, and back.
LONG FieldOf(const PTInfo& info, int combo);
void SetField(PTInfo& info, int combo, LONG value);

// Columns, picture list and rows of list 1848; `unitWeights`: weights in the document's unit (else
// by their general name). The number of rows.
int BuildTrayList(HWND dialog, PageContext* context, bool unitWeights);
// The media cells of row k from PTInfoEach[k]; a value without an item leaves its cell empty.
void RefreshRow(HWND dialog, PageContext* context, int row, bool unitWeights);
// The mouse at `lParam` over list 1848 (one of its WM_MOUSEMOVE): over a tray marked unavailable
// a tip says why, as the tray list of the Basics page says it; elsewhere none shows.
void ShowTrayRowTip(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
// The tray id of a row (-1 for none) and the selected row (-1 for none).
LONG TrayOfRow(HWND dialog, int row);
int SelectedRow(HWND dialog);
// Selects, focuses and shows a row.
void SelectRow(HWND dialog, int row);
// The row the dialog starts on for the paper source: the source's own tray when it may be used,
// else the first usable tray after it in table order (after the automatic tray likewise); -1 when
// none qualifies.
int StartRow(const OEMDEV& s);

// A list may re-report the click a refused row change interrupted, once, before the queue gives
// out the next message: such a report is taken back, unevaluated. A list that never re-reports
// loses nothing: once the queue moves on (kRowGuardSettled, posted to the dialog at the refusal,
// reaches it) the next change is the person's own and is evaluated. A key press ends the watch
// too, and a change made with the Up key is never taken back.
constexpr UINT kRowGuardSettled = WM_APP + 0x1848;
struct RowGuard {
    bool watching = false;  // a refused change's click may still be re-reported
    bool upKey = false;
    void KeyDown(HWND dialog, const NMLVKEYDOWN* key);
    // After a refused row change in `dialog`: watches for its re-report until the queue moves on.
    void Refused(HWND dialog);
    // The dialog's answer to kRowGuardSettled.
    void Settled() { watching = false; }
    // true: this change is to be taken back.
    bool Change();
};

// Reads the media of the trays from the printer and, for every tray row, takes the device's media
// for that tray where the model lets documents set the field and the device knows it (a weight,
// type or colour of -1 and punching 255 are unknown). A printer that does not answer is told, as
// every read of the printer tells it, and the media shown stay as they are: false.
bool DevStatusCopy(HWND dialog, PageContext* context, int rows, bool unitWeights);
// The tray media the sheet acquired at its start, over those of the printer-wide settings.
void CopyAcquiredTrayMedia(PageContext* context);

// Subclasses a list view so that each paint covers whole rows; undone by Unsubclass.
void Subclass(HWND dialog, int id);
void Unsubclass(HWND dialog, int id);

}  // namespace paper_media

LRESULT CALLBACK Dlg_ListViewPaintProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

// The Basics page's media dialogs: "Paper Setting" (130) and "Paper Settings - auto tray" (164).
INT_PTR CALLBACK Dlg_PaperSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Dlg_PaperSettingAutoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The Default Paper dialog (3151) and its tab pages: the media per input tray (3154) and of the
// automatic tray (3155).
INT_PTR CALLBACK Dlg_DefaultPaperDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Dlg_TrayMediaTabProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Dlg_AutoMediaTabProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The rules find a dialog's controls by the id of its window: a dialog made without one takes its
// template number.
inline void Dlg_SetRuleDialogId(HWND dialog, int templateId)
{
    if (GetWindowLongPtrW(dialog, GWLP_ID) == 0) SetWindowLongPtrW(dialog, GWLP_ID, templateId);
}
