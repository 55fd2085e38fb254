// The per-page lists as the "Per Page Setting" dialog and its sub-dialogs edit them: the default
// tab geometry and list initialisation, the bounds a loaded list is held to, and the working
// copies (edit and backup copy of all ten lists, the document record, the correction slots and the
// list marks) that the dialog takes at its start and commits or discards at its end. The storage of
// the lists is the user registry's (devmode/user_registry.h).
#pragma once

#include "devmode/user_registry.h"
#include "oemdev.h"
#include "win/types.h"

constexpr int kPerPageMaxTabs = 15;
constexpr int kPerPageEntrySlots = 258;    // per-entry arrays of the dialog: the 256 entries and two spare
constexpr LONG kPerPageOwnSource = 32767;  // paper source: the document's own

// The process-wide default tab geometry: {9, 2100, 2970, 1860, 5, 34, 34, 10, 0} until the load
// adjusts it to the locale's paper.
TabPaper Dlg_DefaultTabPaper();
// Whether a tab set may be numbered and drawn: 1 to 15 tabs.
bool Dlg_TabCountValid(const TabPaper& tab);
// The geometry the dialogs show for a tab set: the set itself, or the default one when its tab
// count lies outside 1 to 15.
TabPaper Dlg_ShownTabPaper(const TabPaper& tab);

// The default entry: copied into every new entry and into the edit buffer when no entry is
// selected. The caption face comes from the description data.
const ISPerPage& Dlg_DefaultPerPageEntry();

// A list without a name takes the display name (16 characters at most) of the list-name row whose
// id is `listNumber` (none: stays empty) and the default geometry for both tab sets; TRUE. A
// named list is left as it is; FALSE.
BOOL Dlg_InitInterSheetList(InterSheetList* list, int listNumber);

// Holds a list that came from outside (registry, settings file, escape) to what the dialogs can
// walk: at most 256 entries (more are dropped), every stored text terminated within its field.
void Dlg_BoundInterSheetList(InterSheetList* list);

// ---- The dialog's working copies ----
// Takes the copies: every sheet list twice (a list the sheet lacks is given to it empty, with its
// default name and tab sets, as a list never stored loads) (entries without an entry paper show the
// "EntryNameNoSet" text `noEntryPaper`), the current list from `document`'s nPerPageList, the two
// per-entry arrays, and copies of `document`, the correction slots and the ten list marks. FALSE
// when a copy of the document record or the slots cannot be had (nothing is kept then); a list
// whose copy fails stays without one, and a failed tab-number array turns tab numbering off.
BOOL Dlg_OpenPerPageCopies(BYTE* workArea, const OEMDEV* document, const WCHAR* noEntryPaper);
// The edit copies hold every entry's row in nIndex; the sheet's current list becomes a copy of its
// edit copy (before a sub-dialog opens).
void Dlg_PublishPerPageCopies(BYTE* workArea);
// OK: every edit copy, with nIndex set to the row, becomes the sheet's list.
void Dlg_CommitPerPageCopies(BYTE* workArea);
// Cancel: the document record, the sheet's lists, the list marks and the correction slots become
// what they were when the copies were taken.
void Dlg_DiscardPerPageCopies(BYTE* workArea, OEMDEV* document);
// Frees every copy; nothing when none were taken.
void Dlg_ClosePerPageCopies();
// The backup copy of list `index` (0 to 9), the tab number and first page arrays of the current
// list (nullptr when the numbering is off); for the dialog's drawing and for tests.
const InterSheetList* Dlg_PerPageBackup(int index);
LONG* Dlg_PerPageTabNumbers();
LONG* Dlg_PerPageFirstPages();
// The sheet's list `index` (0 to 9) in a work area, and its replacement (the old one is freed).
InterSheetList* Dlg_SheetList(BYTE* workArea, int index);
void Dlg_ReplaceSheetList(BYTE* workArea, int index, InterSheetList* list);
