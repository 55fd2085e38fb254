// Tab paper and inter-sheet pages at the page boundaries of a job, written straight and in the
// replay, by the model's "PPS_TabPaperSetting" (1: streams recorded by QELMAR_C; 2: the renderer
// prints the tab sheets and their captions from the per-page list itself).
#pragma once

#include "core/render_pdev.h"
#include "core/render_spool.h"

// `Rnd_TabStepsBeforeSheet` of a sheet written straight (not replayed).
constexpr LONG kSheetWrittenStraight = -1;
// Before a sheet opens: switch 1 prints a captured inter-sheet page, written straight the parked
// capture, in the replay those recorded before the pages up to `replayedPage` (index of the
// sheet's first recorded page); switch 2 prints the sheets inserted before this page (print
// type 4) and finds the tab entry of the page itself (print types 1 and 3), so that BeginPage
// takes its tab paper.
void Rnd_TabStepsBeforeSheet(RenderPdev* pdev, WORD copies, LONG replayedPage);
// At the start of a page of a spooled job: switch 1 records a captured inter-sheet page in the
// job's file ahead of the page, so that the replay prints it where a job written straight does,
// and releases the capture so that the next one is accepted.
void Rnd_RecordInterSheet(RenderPdev* pdev);
// After BeginPage (switch 2): the tab-page mark is cleared.
void Rnd_TabStepsAfterBeginPage(RenderPdev* pdev);
// Before EndPage: switch 1 writes the caption QELMAR_C recorded for the sheet ("TABPROC") into it:
// written straight (`replayedPage` kSheetWrittenStraight) the one held when both its marks are
// set; in the replay the one recorded at the pages of index [replayedPage, replayedEnd) that share
// the sheet, when the first is marked for it. Switch 2 prints the captions of the page's own tab
// entries (print types 1 and 3).
void Rnd_TabStepsBeforeEndPage(RenderPdev* pdev, LONG replayedPage, LONG replayedEnd);
// After EndPage: switch 1 prints, in the replay, the tab sheet recorded to follow the page of
// index `replayedPage` when that page is marked for it (kSheetWrittenStraight: none here, as after
// a sheet written straight, whose tab sheet QELMAR_C's escape prints before the next page, or
// after a poster sheet other than the page's last); switch 2 prints the sheets inserted after the
// page (print type 0).
void Rnd_TabStepsAfterEndPage(RenderPdev* pdev, WORD copies, LONG replayedPage);

// A captured inter-sheet page, printed on a page of its own and released.
void Rnd_FlushInterSheet(RenderPdev* pdev);
// The first entry of the page with a tab set and that print type; records it as the tab-text
// entry of the page. 0 when none; the page number itself when there is no list.
int Xl_FindInterSheetEntry(RenderPdev* pdev, int printType, long page);
// Prints the captions of every entry of the page with that print type; with `ownPage` each on a
// sheet of its own (which does not count as a side of the document).
void Xl_PrintInterSheetTexts(RenderPdev* pdev, bool ownPage, WORD copies, int printType, long page);

// Tab paper and inter-sheet pages (render_escape_tab.cpp): the
// captions QELMAR_C records for them, the captured inter-sheet page, and the stored inter-sheet list.
BOOL Rnd_BeginSpoolSection(RenderPdev* pdev);
BOOL Rnd_DefineTabStream(RenderPdev* pdev, const char* name);
// The caption of the sheet written straight, when both its marks are set and its capture held.
void Rnd_EndTabProc(RenderPdev* pdev);
// The captured "TABPROC" drawing written into the sheet being ended, where its stored stream
// would run: the sheet's downloaded fonts are removed first, the drawing brings its own.
void Rnd_PrintTabProcCapture(RenderPdev* pdev, const SpoolSegment& capture);
// The tab sheet after a sheet written straight, when one is marked and its capture held.
void Rnd_EndTabProcPost(RenderPdev* pdev);
// The captured "TABPROCPOST" drawing defined as a stored stream between the pages and run on a
// sheet of its own, which does not count as a side of the document.
void Rnd_PrintTabPostSheet(RenderPdev* pdev, const SpoolSegment& capture);
// Frees the "TABPROC" and "TABPROCPOST" captures held or recorded and not printed.
void Rnd_ReleaseTabCaptures(RenderPdev* pdev);
BOOL Rnd_BeginInterSheet(RenderPdev* pdev);
void Rnd_EndInterSheet(RenderPdev* pdev);
// Frees the inter-sheet list an escape stored; FALSE when there was none.
BOOL Rnd_FreeInterSheetList(RenderPdev* pdev);
