// What every subject of the rendering core shares about a page: the per-page settings snapshot
// that spooled pages carry, and the output path every byte of a job takes (the output buffer, the
// spooler, or the page spool object while spooling is on).
#pragma once

#include "core/render_pdev.h"

// ---- Per-page settings snapshot (516 bytes, little-endian; core/render_page.cpp) ----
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
    BYTE tabMark;  // 255 when taken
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

// ---- Output (core/render_output.cpp) ----
// Collects small writes in the output buffer, sends large ones straight to the spooler. FALSE
// when the spooler has failed for this document (job flag 8).
BOOL Rnd_BufferedWrite(RenderPdev* pdev, const BYTE* bytes, size_t count);
// Sends the waiting bytes; FALSE once a spooler write has failed.
BOOL Rnd_FlushOutputBuffer(RenderPdev* pdev);
// The only output path of the PCL XL writer: the page spool object while spooling is on, else
// the output buffer. Nonzero on success.
int Rnd_WriteOutput(RenderPdev* pdev, const char* bytes, int count);
