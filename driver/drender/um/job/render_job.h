// The job and page layer of the rendering core and the output path under it: the PCL XL frame of
// a job (stream header, session, data source, pages, trailer) written through the PCL XL writer,
// the per-page settings snapshot, the graphics-state reset at page boundaries, the side counter,
// the carry-over of a running job to a new PDEV, and the output buffer that feeds the spooler.
#pragma once

#include "core/render_pdev.h"

// ---- Per-page settings snapshot (516 bytes, little-endian) ----
struct PageSettings {
    SHORT nPaperSize;
    SHORT sizPaperCx;
    SHORT sizPaperCy;
    SHORT nOutPaperSize;
    SHORT sizOutPaperCx;
    SHORT sizOutPaperCy;
    SHORT nMediaType;
    SHORT nDefaultSource;
    BYTE nOrientation;
    BYTE reserved_17;
    SHORT nScale;
    BYTE nBinding;
    BYTE bBinding;
    SHORT nBindingUp;
    SHORT nBindingDown;
    BYTE bNup;
    BYTE nNup;
    BYTE nDuplex;
    BYTE bRotate180;
    BYTE nPageLayout;
    BYTE bPageBorder;
    BYTE bImgShift;
    BYTE reserved_33[9];
    BYTE bWmk;
    BYTE reserved_43;
    SHORT wWmkListPos;
    BYTE wmkInfo[449];
    BYTE stampFlags[6];  // bHeadFooter, bNumbering, nNumberingType, nNumberingDensity, nNumberingColor, nNumberingMode
    BYTE reserved_501;
    SHORT nNumberingStartNum;
    BYTE bDateStamp;
    BYTE nDateStampType;
    BYTE nDateStampMode;
    BYTE bPageStamp;
    BYTE nPageStampMode;
    BYTE reserved_509;
    SHORT nPageStampStartPage;
    SHORT nPageStampStartNum;
    BYTE jobStarted;
    BYTE tabMark;        // 255 when taken
};
PIN_FIELD(PageSettings, nOrientation, 16, 1);
PIN_FIELD(PageSettings, nScale, 18, 2);
PIN_FIELD(PageSettings, bImgShift, 32, 1);
PIN_FIELD(PageSettings, bWmk, 42, 1);
PIN_FIELD(PageSettings, wWmkListPos, 44, 2);
PIN_FIELD(PageSettings, wmkInfo, 46, 449);
PIN_FIELD(PageSettings, stampFlags, 495, 6);
PIN_FIELD(PageSettings, nNumberingStartNum, 502, 2);
PIN_FIELD(PageSettings, bDateStamp, 504, 1);
PIN_FIELD(PageSettings, nPageStampStartPage, 510, 2);
PIN_FIELD(PageSettings, jobStarted, 514, 1);
PIN_FIELD(PageSettings, tabMark, 515, 1);
static_assert(sizeof(PageSettings) == 516);

void Rnd_GetPageSettings(const RenderPdev* pdev, PageSettings* out);
// Writes bytes 0-32 and 42-512 of the snapshot back into `target`; nothing else changes.
void Rnd_ApplyPageSettings(OEMDEV* target, const PageSettings* settings);
// Key and id of the paper a page with `page` settings prints on (Rnd_GetPaperPjlName of the PDEV's
// settings with the page's applied).
int Rnd_GetPagePaperName(const ModelRecord* model, const RenderPdev* pdev, const PageSettings* page, char* key,
                         LONG* paperId);

// ---- Output (render_output.cpp) ----
// Collects small writes in the output buffer, sends large ones straight to the spooler. FALSE
// when the spooler has failed for this document (job flag 8).
BOOL Rnd_BufferedWrite(RenderPdev* pdev, const BYTE* bytes, size_t count);
// Sends the waiting bytes; FALSE once a spooler write has failed.
BOOL Rnd_FlushOutputBuffer(RenderPdev* pdev);
// The only output path of the PCL XL writer: the page spool object while spooling is on, else
// the output buffer. Nonzero on success.
int Rnd_WriteOutput(RenderPdev* pdev, const char* bytes, int count);

// ---- Job and page layer (render_job.cpp) ----
void Rnd_StartJob(RenderPdev* pdev);
void Rnd_BeginPage(RenderPdev* pdev);
void Rnd_EndPage(RenderPdev* pdev);
// Ends the job; returns the OEMDEV orientation it restores.
LONGLONG Rnd_EndJob(RenderPdev* pdev);
void Rnd_ResetPageGraphicsState(RenderPdev* pdev);
void Rnd_AdvanceSideCounter(RenderPdev* pdev);
// 1 when the pages of the two PDEVs need different sheets.
int Rnd_SheetSettingsDiffer(const RenderPdev* a, const RenderPdev* b);
// 1 when the pages of the two PDEVs need another N-up or booklet layout: the N-up value, the page
// order ({0, 2} and {1, 3} alike) or the booklet order ({1, 3} and {2, 4} alike) differs.
int Rnd_LayoutDiffers(const RenderPdev* a, const RenderPdev* b);
// Closes the open sheet: PageCopies and EndPage, the graphics state forgotten, the counters kept.
void Rnd_CloseSheet(RenderPdev* pdev);
void Rnd_CarryJobState(RenderPdev* oldPdev, RenderPdev* newPdev);

// Job-state resets of the PDEV: enable, disable, end of document, start of page, enable and
// disable of the surface.
enum class JobStateMode { Enable = 1, Disable = 2, EndDocument = 3, StartPage = 4, EnableSurface = 5, DisableSurface = 6 };
// False only at Enable, when the command template file is damaged (the PDEV is then refused).
bool Rnd_ResetJobState(RenderPdev* pdev, JobStateMode mode);

// N-up mode of a block: 0 when off or a poster layout (7, 8, 9), else nNup.
BYTE Rnd_GetNupMode(const DModeBlock* block);
bool Rnd_IsDriverBooklet(const RenderPdev* pdev);

// ---- The writer's connections over one PDEV (render_host.cpp) ----
// Creates the byte sink and host the writer calls back, connects the writer inside the PDEV and
// stores the companion in it. FALSE when memory runs out.
BOOL Rnd_AttachWriter(RenderPdev* pdev);
// Frees the writer's heap copies and the companion.
void Rnd_DetachWriter(RenderPdev* pdev);
