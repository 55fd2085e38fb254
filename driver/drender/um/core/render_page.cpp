// The per-page settings snapshot: the fields of the private settings a spooled page keeps with
// it, taken from the current settings and written back when the page is replayed.
#include <cstring>

#include "core/render_page.h"

// Copies the current private settings field by field into the fixed 516-byte layout, since OEMDEV
// and the snapshot order their fields differently. A setting added here needs its matching line in
// Rnd_ApplyPageSettings, or it is recorded with the page but lost at replay.
void Rnd_GetPageSettings(const RenderPdev* pdev, PageSettings* out)
{
    const OEMDEV& oem = pdev->currentBlock->oem;
    // Clearing first keeps the reserved gaps, such as bytes 17 and 33-41, at zero, because no
    // assignment below touches them.
    std::memset(out, 0, sizeof *out);
    out->nPaperSize = oem.nPaperSize;
    out->sizPaperCx = oem.sizPaper.cx;
    out->sizPaperCy = oem.sizPaper.cy;
    out->nOutPaperSize = oem.nOutPaperSize;
    out->sizOutPaperCx = oem.sizOutPaper.cx;
    out->sizOutPaperCy = oem.sizOutPaper.cy;
    out->nMediaType = oem.nMediaType;
    out->nDefaultSource = oem.nDefaultSource;
    out->nOrientation = oem.nOrientation;
    out->nScale = oem.nScale;
    out->nBinding = oem.nBinding;
    out->bBinding = oem.bBinding;
    out->nBindingUp = oem.nBindingUp;
    out->nBindingDown = oem.nBindingDown;
    out->bNup = oem.bNup;
    out->nNup = oem.nNup;
    out->nDuplex = oem.nDuplex;
    out->bRotate180 = oem.bRotate180;
    out->nPageLayout = oem.nPageLayout;
    out->bPageBorder = oem.bPageBorder;
    out->bImgShift = oem.bImgShift;
    out->bWmk = oem.bWmk;
    out->wWmkListPos = oem.wWmkListPos;
    // The length comes from the snapshot's array, 449 bytes, so WmkInfo must be at least that
    // large.
    std::memcpy(out->wmkInfo, &oem.WmkInfo, sizeof out->wmkInfo);
    // The position in this array is the storage format: Rnd_ApplyPageSettings reads the same six
    // values back by index 0 to 5.
    const BYTE stamps[6] = {oem.bHeadFooter,       oem.bNumbering,      oem.nNumberingType,
                            oem.nNumberingDensity, oem.nNumberingColor, oem.nNumberingMode};
    std::memcpy(out->stampFlags, stamps, sizeof stamps);
    out->nNumberingStartNum = oem.nNumberingStartNum;
    out->bDateStamp = oem.bDateStamp;
    out->nDateStampType = oem.nDateStampType;
    out->nDateStampMode = oem.nDateStampMode;
    out->bPageStamp = oem.bPageStamp;
    out->nPageStampMode = oem.nPageStampMode;
    out->nPageStampStartPage = oem.nPageStampStartPage;
    out->nPageStampStartNum = oem.nPageStampStartNum;
    // This byte and tabMark describe the moment of the snapshot, not a setting, so
    // Rnd_ApplyPageSettings leaves them out.
    out->jobStarted = pdev->jobHeaderWritten;
    out->tabMark = 255;
}

// Changes only the private record passed in. Public DEVMODE fields derived from it are not
// refreshed here; Rnd_UpdateCmnDModeArea does that for a whole block.
void Rnd_ApplyPageSettings(OEMDEV* target, const PageSettings* s)
{
    target->nPaperSize = s->nPaperSize;
    target->sizPaper.cx = s->sizPaperCx;
    target->sizPaper.cy = s->sizPaperCy;
    target->nOutPaperSize = s->nOutPaperSize;
    target->sizOutPaper.cx = s->sizOutPaperCx;
    target->sizOutPaper.cy = s->sizOutPaperCy;
    target->nMediaType = s->nMediaType;
    target->nDefaultSource = s->nDefaultSource;
    target->nOrientation = s->nOrientation;
    target->nScale = s->nScale;
    target->nBinding = s->nBinding;
    target->bBinding = s->bBinding;
    target->nBindingUp = s->nBindingUp;
    target->nBindingDown = s->nBindingDown;
    target->bNup = s->bNup;
    target->nNup = s->nNup;
    target->nDuplex = s->nDuplex;
    target->bRotate180 = s->bRotate180;
    target->nPageLayout = s->nPageLayout;
    target->bPageBorder = s->bPageBorder;
    target->bImgShift = s->bImgShift;
    target->bWmk = s->bWmk;
    target->wWmkListPos = s->wWmkListPos;
    // Sized by the source: the array starts at byte 46, and 46 + 449 = 495 is where stampFlags
    // begins, so a longer copy would run into the stamp values.
    std::memcpy(&target->WmkInfo, s->wmkInfo, sizeof s->wmkInfo);
    // The indices follow the order of the stamps array in Rnd_GetPageSettings; changing one side
    // alone would swap settings without a compile error.
    target->bHeadFooter = s->stampFlags[0];
    target->bNumbering = s->stampFlags[1];
    target->nNumberingType = s->stampFlags[2];
    target->nNumberingDensity = s->stampFlags[3];
    target->nNumberingColor = s->stampFlags[4];
    target->nNumberingMode = s->stampFlags[5];
    target->nNumberingStartNum = s->nNumberingStartNum;
    target->bDateStamp = s->bDateStamp;
    target->nDateStampType = s->nDateStampType;
    target->nDateStampMode = s->nDateStampMode;
    target->bPageStamp = s->bPageStamp;
    target->nPageStampMode = s->nPageStampMode;
    target->nPageStampStartPage = s->nPageStampStartPage;
    target->nPageStampStartNum = s->nPageStampStartNum;
}
