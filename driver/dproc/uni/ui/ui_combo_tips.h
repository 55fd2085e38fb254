// One behaviour for the combo boxes of every page and dialog: the extended keyboard interface, the
// selection kept while a list is open and restored when it is cancelled or interrupted, the tip
// beside the highlighted item of a dropped list, and the mouse following the keyboard on old
// systems. Besides, the tooltip that shows the whole text of an item wider than its list, for the
// few combos a page subclasses.
#pragma once

#include "cst/cst_stop_texts.h"
#include "proc/proc_context.h"
#include "win/user32.h"

// ---- The pre-filter every page and dialog procedure calls ----
LRESULT Ui_DlgCommonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void Ui_KeepComboSelection(HWND dialog, WPARAM wParam, LPARAM control);
void Ui_FollowComboSelection(HWND dialog, int id);
void Ui_ComboTipTimerProc(HWND dialog, UINT message, UINT_PTR id, DWORD time);
// The kind of the row selected in list 1609 of the per-page settings dialog.
int& Ui_PerPageSettingKind();
// The tip of the entry paper of item `index` of an entry-paper combo into `out`; 0 without one.
// The printer properties register it; until then the entry-paper combos show no item tip.
using EntryPaperTipHook = BOOL (*)(HWND dialog, int comboId, int index, WCHAR* out, int capacity);
void Ui_SetEntryPaperTipHook(EntryPaperTipHook hook);

// The print sides of the Layout page: key, option value, the code the combo items carry.
struct PrintSideRow {
    const char* key;
    LONG value;
    LONG code;
};
const PrintSideRow* Ui_PrintSideTable();  // ends with a row whose key is empty

// The state of the one list that can be dropped at a time (read by the tests and the entry-paper
// tip).
struct ComboDropState {
    HWND droppedCombo;
    UINT_PTR timer;    // the id of the running tip timer (the combo's id), 0 when none runs
    HWND timerWindow;  // the dialog the tip timer runs on
    HWND itemTip;
    int lastHighlighted;
    WORD openComboId;
    HWND openCombo;  // the combo whose list is open, for its selection to be put back
    int savedSelection;
};
const ComboDropState& Ui_ComboDropState();
void Ui_ResetComboDropState();

// ---- The fit tip of subclassed combos ----
struct ComboSubclassEntry {
    LONG controlId;  // 0 while unfilled; -1 ends the table
    WNDPROC previous;
    HWND combo;  // the window subclassed: a dialog other than its own may end the table
};
BOOL Ui_BeginComboSubclass(const PageContext* context, HWND dialog, int count);
BOOL Ui_SubclassCombo(const PageContext* context, HWND dialog, int controlId);
void Ui_EndComboSubclass(const PageContext* context, HWND dialog);
void Ui_DestroyComboTip(const PageContext* context);
LRESULT CALLBACK Ui_ComboSubclassProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam);
void Ui_ShowComboItemFitTip(HWND combo, HWND list, HWND tip);
BOOL Ui_ComboItemTextFits(HWND combo, HWND list, LPCWSTR text);
