// Spooled jobs: pages held as PCL XL bytes in spool objects while the application draws, then
// replayed at job end in their final order and shape (posters, driver booklets with their cover
// sheet, blank pages left out, overlay forms), plus the stored streams the replay defines.
#pragma once

#include "core/render_spool.h"
#include "job/render_job.h"

// ---- Job hooks (render_spool_job.cpp) ----

// Switches spooling on for the layouts that need it and for collated copies, and creates the
// missing spool objects.
void Rnd_DecideSpooling(RenderPdev* pdev);
// The job collates its copies: the application's DEVMODE or the private settings ask for it.
bool Rnd_IsCollated(const RenderPdev* pdev);
// How many times the whole document is sent: the copies of a collated job that is spooled, else 1.
// A collated job whose spool objects could not be made prints each page `nCopies` times instead,
// so that no copy is lost.
WORD Rnd_DocumentRepeats(const RenderPdev* pdev);
// The PageCopies of every sheet: 1 when the document itself is repeated, else `nCopies`. The two
// never multiply each other, and the job header carries no copy count of its own.
WORD Rnd_PageCopies(const RenderPdev* pdev);
// The create-form and print-with-form requests of the current settings.
bool Rnd_HasCreateFormRequest(const RenderPdev* pdev);
bool Rnd_HasPrintWithFormRequest(const RenderPdev* pdev);
// Page start while spooling: the page's settings taken, nothing written.
void Rnd_BeginSpooledPage(RenderPdev* pdev);
// Moves what the page spool object holds into a section (1 job header, 2 trailer). The job
// header section stays in memory (it may carry secrets) and is never written to the temporary
// file; the bytes it leaves in the page spool object are wiped.
void Rnd_CloseSection(RenderPdev* pdev, LONG kind);
void Rnd_EndSpooledPage(RenderPdev* pdev);
void Rnd_AppendPendingToLastPage(RenderPdev* pdev);
// Job end of a spooled job, after the trailer was written: the trailer section, then the form
// capture or the replay, then every spool object released.
void Rnd_FinishSpooledJob(RenderPdev* pdev);
// Releases the spool objects, sections and page segments (their files deleted, secrets wiped).
void Rnd_ReleaseSpoolState(RenderPdev* pdev);
// Hands the spool state of a running job to the PDEV that continues it.
void Rnd_MoveSpoolState(RenderPdev* from, RenderPdev* to);

// ---- Replay (render_replay.cpp, render_replay_booklet.cpp) ----

// The pages of a replay: the body runs from `first` to `end` (exclusive); the pages before and
// after it are the driver's covers, printed on the booklet cover sheet.
struct ReplayRange {
    LONG first;
    LONG end;
    LONG backMode;  // the back-cover mode the cover sheet uses, 0 for none
};
// `count` recorded pages; the front and back cover modes are 0 unless the driver makes covers.
// Covers are cut off the body only for a driver booklet, whose cover sheet prints them; any
// other job prints them as ordinary pages (render_replay_range.cpp).
void Rnd_GetReplayRange(LONG count, bool driverBooklet, LONG frontMode, LONG backMode, ReplayRange* range);

constexpr size_t kReplayBufferSize = 65536;

// Copies a segment to `target`'s end, or without a target into the output buffer.
int Rnd_CopySegment(RenderPdev* pdev, const SpoolSegment* segment, BYTE* buffer, size_t bufferSize,
                    SpoolObject* target);
// Writes the segment as the stored stream `name`; 0 when it could not be read completely.
int Rnd_DefineStoredStream(RenderPdev* pdev, const SpoolSegment* segment, const char* name, BYTE* buffer);
void Rnd_ReplayJob(RenderPdev* pdev);
// Applies a page's settings and recomputes the document geometry.
void Rnd_UsePageSettings(RenderPdev* pdev, const PageSettings* settings);
int Rnd_ReplayPages(RenderPdev* pdev, BYTE* buffer, WORD copies, LONG count, LONG first, LONG end);
int Rnd_ReplayRun(RenderPdev* pdev, BYTE* buffer, WORD copies, LONG first, LONG end);
void Rnd_ExecPosterTile(RenderPdev* pdev, LONG pageIndex, const char* name, LONG tiles, LONG width, LONG height,
                        LONG column, LONG row);
void Rnd_DrawPosterMarginLines(RenderPdev* pdev, LONG x, LONG y, LONG width, LONG height);
void Rnd_ApplyOverlayIfDue(RenderPdev* pdev);
void Rnd_ExecOverlayStream(RenderPdev* pdev);

// Booklets.
bool Rnd_HasDriverFrontCover(const RenderPdev* pdev);
bool Rnd_HasDriverBackCover(const RenderPdev* pdev);
int Rnd_ReplayBooklet(RenderPdev* pdev, BYTE* buffer, WORD copies, LONG count, LONG first, LONG end);
int Rnd_ReplayBookletCovers(RenderPdev* pdev, BYTE* buffer, WORD copies, LONG count, LONG backMode, LONG front,
                            LONG end);
int Rnd_ReplayBookletSheets(RenderPdev* pdev, BYTE* buffer, WORD copies, SpoolSegment* ordered, LONG count, bool flip);

// ---- Overlay form files (render_form.cpp) ----
int Rnd_WriteFormFile(RenderPdev* pdev, const SpoolSegment* pages);
int Rnd_LoadRegisteredForm(RenderPdev* pdev, SpoolObject* obj);
