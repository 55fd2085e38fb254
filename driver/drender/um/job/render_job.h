// The job and page layer of the rendering core and the output path under it: the PCL XL frame of
// a job (stream header, session, data source, pages, trailer) written through the PCL XL writer,
// the per-page settings snapshot, the graphics-state reset at page boundaries, the side counter,
// the carry-over of a running job to a new PDEV, and the output buffer that feeds the spooler.
#pragma once

#include "core/render_page.h"
#include "place/render_geometry.h"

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
enum class JobStateMode {
    Enable = 1,
    Disable = 2,
    EndDocument = 3,
    StartPage = 4,
    EnableSurface = 5,
    DisableSurface = 6
};
// False only at Enable, when the command template file is damaged (the PDEV is then refused).
bool Rnd_ResetJobState(RenderPdev* pdev, JobStateMode mode);

// ---- The writer's connections over one PDEV (render_host.cpp) ----
// Creates the byte sink and host the writer calls back, connects the writer inside the PDEV and
// stores the companion in it. FALSE when memory runs out.
BOOL Rnd_AttachWriter(RenderPdev* pdev);
// Frees the writer's heap copies and the companion.
void Rnd_DetachWriter(RenderPdev* pdev);
