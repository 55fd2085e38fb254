// The job and page layer: the outer PCL XL frame of a job, written through the PCL XL writer.
// A job is started by its first page (stream header, BeginSession, OpenDataSource), every page
// is a BeginPage/EndPage pair with the graphics-state cache forgotten at both ends, and the job
// ends with CloseDataSource and EndSession. The writer keeps the page state (media source and
// type last sent, the side counters); the PDEV publishes it at the offsets QELMAR_C reads.
//
// Jobs whose layout needs their pages in another order or shape are spooled (render_spool_job.cpp)
// and replayed at job end (render_replay.cpp); N-up sheets written straight share one BeginPage
// among their cells (render_place.cpp). The PJL job header goes ahead of the stream header and
// the trailer follows EndSession; both come from the templates of QELMAR_M.XPD (pjl/).
//
// Not built yet: tab paper, downloaded device fonts.
#include <cstddef>
#include <cstring>
#include <strings.h>

#include "place/render_geometry.h"
#include "job/render_tab_pages.h"
#include "job/render_job.h"
#include "job/render_tab_pages.h"
#include "place/render_place.h"
#include "job/render_replay.h"
#include "pjl/pjl.h"
#include "paint/render_text.h"
#include "sibling.h"
#include "win/winspool.h"
#include "xpd.h"

namespace {

constexpr size_t kCustomPaperDataSize = 1976;

// Copies the writer's page state to the PDEV fields the job description carries.
void PublishPageState(RenderPdev* pdev)
{
    const XlPageState& page = pdev->xl.page;
    pdev->lastMediaSource = static_cast<SHORT>(page.wLastInTray);
    pdev->lastMediaType = static_cast<SHORT>(page.wLastMediaType);
    pdev->sheetPrintType = page.bLastDoubleSides;
    pdev->printTypeSent = page.bLastDuplexWritten;
    pdev->lastCopies = page.wLastCopies;
    pdev->sidesTotal = static_cast<LONG>(page.nCopySideCount);
    pdev->sideCounter = static_cast<LONG>(page.nSideCount);
    pdev->pageOriginX = page.ptPageOriginX;
    pdev->pageOriginY = page.ptPageOriginY;
}

// The page end without layout: PageCopies and EndPage, then the cache is forgotten.
void WriteEndPage(RenderPdev* pdev)
{
    Rnd_TabStepsBeforeEndPage(pdev, kSheetWrittenStraight, kSheetWrittenStraight);
    pdev->xl.page.fPageEndsSheet = static_cast<DWORD>(pdev->newSheet);
    pdev->xl.page.wCopiesOverride = pdev->pageCopiesOverride;
    Xl_WriteEndPage(pdev->xl, Rnd_PageCopies(pdev));
    Rnd_ResetPageGraphicsState(pdev);
    pdev->sheetPageOpen = 0;
    pdev->newSheet = 0;
    Rnd_TabStepsAfterEndPage(pdev, Rnd_PageCopies(pdev), kSheetWrittenStraight);
    PublishPageState(pdev);
}

// "FontMemorySize" of the machine selected in the device option "OpMachine".
DWORD SelectedMachineFontMemory(const DModeBlock* block)
{
    char text[17];
    if (!Mdl_GetSelectedMachineValue(Rnd_Model(), &block->devDMode.devOption, g_deviceOptionTable, "FontMemorySize",
                                     text))
        return 0;
    return Xl_DecimalToInt(text);
}

void ReadCustomPaperData(RenderPdev* pdev)
{
    DWORD type = 0, needed = 0;
    WCHAR name[] = u"CustomPaperData";
    BYTE data[kCustomPaperDataSize] = {};
    if (GetPrinterDataW(pdev->printer, name, &type, data, sizeof data, &needed) == ERROR_SUCCESS)
        std::memcpy(pdev->customPaperData, data, sizeof data);
}

// The "BeginPage" templates of QELMAR_M.XPD: the writer chooses media source, size and type from
// them. A template section record has the writer's layout: a name and a line list of key/value
// lines with 512 text bytes.
static_assert(sizeof(CommandTemplate) == sizeof(BeginPageTemplate) &&
              offsetof(CommandTemplate, lines) == offsetof(BeginPageTemplate, items));
static_assert(sizeof(PageTemplateLine) == sizeof(BeginPageTemplateItem) &&
              offsetof(PageTemplateLine, text) == offsetof(BeginPageTemplateItem, value));

LONG CompressionMode(BYTE setting)
{
    switch (setting) {
    case 0: return 0;
    case 2: return 1;
    case 3: return 3;
    case 4: return 2;
    default: return -1;
    }
}

// Page start under an N-up or booklet layout written straight: the first cell of a sheet opens
// the sheet; every page is placed in its cell.
void BeginLayoutPage(RenderPdev* pdev)
{
    OEMDEV* dm = &pdev->currentBlock->oem;
    if (pdev->sheetPageCount % Rnd_GetNupLayout(pdev)->pages == 0) {
        Rnd_TabStepsBeforeSheet(pdev, Rnd_PageCopies(pdev), kSheetWrittenStraight);
        PageSettings settings;
        Rnd_GetPageSettings(pdev, &settings);
        std::memcpy(pdev->pageSettings, &settings, sizeof settings);
        Rnd_BeginLayoutSheet(pdev);
        Rnd_TabStepsAfterBeginPage(pdev);
    }
    Rnd_PlaceNupPage(pdev, dm, pdev->sheetPageCount);
    ++pdev->sheetPageCount;
    std::memset(pdev->pageSettings, 0, sizeof pdev->pageSettings);
}

}  // namespace

void Rnd_ResetPageGraphicsState(RenderPdev* pdev)
{
    Xl_ResetGraphicsState(pdev->xl, Rnd_GetNupMode(pdev->currentBlock) != 0);
}

bool Rnd_ResetJobState(RenderPdev* pdev, JobStateMode mode)
{
    bool ok = true;
    const DModeBlock* block = pdev->currentBlock;
    if (mode == JobStateMode::Enable || mode == JobStateMode::EnableSurface) {
        Rnd_ResetPageGraphicsState(pdev);
        pdev->fontMemorySize = SelectedMachineFontMemory(block);
        pdev->compressionMode = CompressionMode(block->oem.nCompressMode);
        pdev->jpegSampling = 0;
        pdev->jpegRatio = 0;
        if (pdev->compressionMode == 2) {
            const BYTE rate = block->oem.nJpegSamplingRate;
            pdev->jpegSampling = rate == 0 ? 2 : rate == 1 ? 1 : 0;
            pdev->jpegRatio = block->oem.nJpegCompressRatio;
        }
        pdev->formFile = -1;
        pdev->jpegModule = nullptr;
        Rnd_CreateDownloadedFonts(pdev);
    }
    if (mode == JobStateMode::Enable) {
        pdev->pageScale = 1000000;
        pdev->newSheet = 0;
        pdev->tabIndex = 0;
    }
    if (mode == JobStateMode::Enable || mode == JobStateMode::Disable) pdev->outputCancelled = 0;
    if (mode == JobStateMode::Enable) {
        ReadCustomPaperData(pdev);
        ok = Rnd_LoadCommandTemplates(pdev);
        Rnd_ReadColorSettingCommands(pdev);
    }
    if (mode == JobStateMode::Disable) {
        Rnd_FreeCommandTemplates(pdev);
        Rnd_FreeColorSettingCommands(pdev);
        Rnd_ReleaseSpoolState(pdev);   // a job that never reached its end leaves no file behind
        Rnd_FreeInterSheetList(pdev);  // when QELMAR_C did not free it
        Rnd_FreeDownloadedFonts(pdev);
    }
    return ok;
}

void Rnd_StartJob(RenderPdev* pdev)
{
    Rnd_WriteSheetOrientation(pdev);
    Rnd_DecideSpooling(pdev);
    pdev->xl.page.ptPageOriginX = 0;
    pdev->xl.page.ptPageOriginY = 0;
    if (pdev->jobHeaderWritten != 0) return;
    pdev->pageCopiesOverride = 0;
    Rnd_WriteJobHeader(pdev);
    const ModelRecord* model = Rnd_Model();
    Xl_WriteStreamHeader(pdev->xl, model ? model->PdlClass : 2, model ? model->PdlRevision : 1);
    Xl_WriteBeginSession(pdev->xl);
    Xl_WriteOpenDataSource(pdev->xl);
    if (pdev->spoolingOn != 0 && pdev->jobSpool != nullptr) Rnd_CloseSection(pdev, SectionKind::JobHeader);
    pdev->jobHeaderWritten = 1;
    PublishPageState(pdev);
}

void Rnd_BeginPage(RenderPdev* pdev)
{
    pdev->pageContent = 0;
    pdev->drawnOnPage = 0;
    pdev->xl.dwPageContent = 0;
    Rnd_StartPageText(pdev);
    if (pdev->spoolingOn != 0) {
        Rnd_RecordInterSheet(pdev);
        Rnd_BeginSpooledPage(pdev);
    } else if (!Rnd_IsNupOrBooklet(pdev)) {
        Rnd_TabStepsBeforeSheet(pdev, Rnd_PageCopies(pdev), kSheetWrittenStraight);
        Xl_StartPage(pdev->xl);
        Rnd_TabStepsAfterBeginPage(pdev);
        pdev->sheetPageOpen = 1;
        Rnd_SetPageTransform(pdev, pdev->sheetPageCount);
        std::memset(pdev->pageSettings, 0, sizeof pdev->pageSettings);
    } else {
        BeginLayoutPage(pdev);
    }
    // With the cache just reset these send the transfer modes and ROP 204 only.
    Xl_ResetClipToPage(pdev->xl);
    Xl_WriteSetClipMode(pdev->xl, 0);
    Xl_WriteSetFillMode(pdev->xl, 0);
    Xl_SelectRop(pdev->xl, 0xCC);
    PublishPageState(pdev);
}

void Rnd_EndPage(RenderPdev* pdev)
{
    if (pdev->spoolingOn != 0) {
        Rnd_EndSpooledPage(pdev);
    } else if (Rnd_IsNupOrBooklet(pdev)) {
        if (pdev->currentBlock->oem.bNupBorder_ui != 0)
            Rnd_DrawNupBorder(pdev, &pdev->currentBlock->oem, pdev->sheetPageCount);
        if (pdev->sheetPageCount % Rnd_GetNupLayout(pdev)->pages == 0 && pdev->sheetPageOpen != 0) WriteEndPage(pdev);
    } else if (pdev->sheetPageOpen != 0) {
        WriteEndPage(pdev);
    }
    Rnd_ResetPageGraphicsState(pdev);
}

void Rnd_CloseSheet(RenderPdev* pdev) { WriteEndPage(pdev); }

LONGLONG Rnd_EndJob(RenderPdev* pdev)
{
    const bool spooled = pdev->spoolingOn != 0;
    if (spooled) {
        // Bytes after the last page end belong to no page; a page never ended is recorded.
        SpoolObj_Reset(static_cast<SpoolObject*>(pdev->pageSpool), 1);
        if ((pdev->jobFlags & JobFlag::PageOpen) != 0) Rnd_EndSpooledPage(pdev);
    } else if (pdev->sheetPageOpen != 0) {
        // A page or sheet still open (the document ended without its DrvSendPage, or a layout
        // sheet partly filled) is closed first, so that the stream stays well formed.
        WriteEndPage(pdev);
    }
    // The tab sheet QELMAR_C recorded to follow the last sheet.
    if (!spooled && UsesTabPaperSetting(Rnd_Model(), TabPaperSetting::RecordedStreams)) Rnd_EndTabProcPost(pdev);
    // The printer keeps downloaded fonts beyond the job unless they are removed.
    Rnd_RemoveDownloadedFonts(pdev);
    Xl_WriteCloseDataSource(pdev->xl);
    Xl_WriteEndSession(pdev->xl);
    Rnd_WriteJobTrailer(pdev);
    if (spooled) {
        pdev->xl.page.nSideCount = 0;
        pdev->sheetPageOpen = 0;
        pdev->newSheet = 0;
        pdev->sheetPageCount = 0;
        Rnd_FinishSpooledJob(pdev);
    }
    Rnd_ReleaseTabCaptures(pdev);  // a caption nobody printed goes with its job
    pdev->xl.page = {};
    pdev->sheetPageOpen = 0;
    pdev->newSheet = 0;
    pdev->sheetPageCount = 0;
    pdev->orientationLatched = 0;
    PublishPageState(pdev);
    return Rnd_RestoreDocumentOrientation(pdev);
}

void Rnd_AdvanceSideCounter(RenderPdev* pdev)
{
    XlPageState& page = pdev->xl.page;
    const bool odd = (page.nSideCount & 1) != 0;
    DWORD step = 1;
    if (page.bLastDoubleSides == 1) step = odd ? 3 : 2;
    else if (pdev->newSheet != 0) step = odd ? 1 : 2;
    page.nSideCount += step;
    PublishPageState(pdev);
}
