// Tab paper and inter-sheet pages at the page boundaries, by the model's "PPS_TabPaperSetting":
// 1: the tab captions QELMAR_C recorded are printed at the sheet's end and on a sheet after it,
// and a captured inter-sheet page is printed before the next page; 2: the renderer finds the tab
// sheets of the per-page list itself and prints their captions (on the page, or on a sheet of
// their own).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "devmode/user_registry.h"
#include "pclxl/xl_font.h"
#include "pclxl/xl_graphics_state.h"
#include "pclxl/xl_path.h"
#include "pclxl/xl_session.h"
#include "pclxl/xl_stream.h"
#include "job/render_replay.h"
#include "job/render_tab_pages.h"
#include "job/render_tab_caption.h"
#include "model/paper_lookup.h"
#include "oemdev_values.h"
#include "tab_layout.h"

namespace {

constexpr int kCaptureMode = 3;  // tab flag: inter-sheet pages are captured

const InterSheetList* List(const RenderPdev* pdev)
{
    const auto* list = static_cast<const InterSheetList*>(pdev->interSheetList);
    return list != nullptr && list->pages != nullptr && list->pageCount > 0 ? list : nullptr;
}

// The first entry from `from` on for the page with a tab set and that print type (any type when
// negative); -1 when none.
int FindTypedTabEntry(const InterSheetList& list, long page, int from, int printType)
{
    int index = from;
    return Udc_FindTabEntry(&list, page, &index, printType, false) != nullptr ? index : -1;
}

// Page number of the inter-sheet rules: sheets, or sides on a two-sided job, counted from 1.
long SheetPageNumber(const RenderPdev* pdev)
{
    const DWORD sides = pdev->xl.page.nSideCount;
    return static_cast<long>(Is(pdev->currentBlock->oem.nDuplex, PrintType::Duplex) ? sides : sides / 2) + 1;
}

LONG MulDiv254(LONG value, LONG resolution)
{
    return static_cast<LONG>(static_cast<long long>(value) * resolution / 254);
}

// The last tab number drawn of each tab set: set 1 in the low word of the tab index, set 2 in
// its high word.
int LastTab(const RenderPdev* pdev, int set)
{
    return static_cast<int>(set == 1 ? pdev->tabIndex & 0xFFFF : pdev->tabIndex >> 16);
}
void SetLastTab(RenderPdev* pdev, int set, int tab)
{
    const DWORD value = static_cast<DWORD>(tab) & 0xFFFF;
    pdev->tabIndex = set == 1 ? (pdev->tabIndex & 0xFFFF0000u) | value : (pdev->tabIndex & 0xFFFFu) | value << 16;
}

// A relative move of the page origin (device units): each move is followed by the opposite one.
void MoveOrigin(RenderPdev* pdev, LONG dx, LONG dy)
{
    pdev->pageOriginX = pdev->xl.page.ptPageOriginX = Xl_ClampToSInt16(dx);
    pdev->pageOriginY = pdev->xl.page.ptPageOriginY = Xl_ClampToSInt16(dy);
    Xl_WriteSetPageOrigin(pdev->xl);
}

// The tab strip of the sheet in white, from the device point `p0`: on a portrait sheet the strip
// across the tabs' width at the right edge, on a landscape sheet at the bottom (top with the
// landscape rotation of 270 degrees), the length of the paper.
void WhiteOutTabStrip(RenderPdev* pdev, POINT p0, const TabPaper& tab, const TabGeometry& geometry, bool portrait,
                      bool notL270, LONG rx, LONG ry)
{
    XlWriter& xl = pdev->xl;
    const LONG length = pdev->currentBlock->oem.sizPaper.cy;
    const POINT a1 = Udc_TabPosition(tab, geometry, 1, portrait, notL270, false);
    const BYTE white[3] = {255, 255, 255};
    Xl_WriteSetPenSource(xl, nullptr, true);
    Xl_WriteSetBrushSource(xl, white, 0, 0, 0, 0, false);
    XlBox16 strip{};
    if (portrait) {
        strip = {Xl_ClampToSInt16(p0.x + MulDiv254(a1.x - 1, rx)), Xl_ClampToSInt16(p0.y),
                 Xl_ClampToSInt16(p0.x + MulDiv254(a1.x - geometry.width, rx)),
                 Xl_ClampToSInt16(p0.y + MulDiv254(length, ry))};
    } else {
        strip = {Xl_ClampToSInt16(p0.x), Xl_ClampToSInt16(p0.y + MulDiv254(a1.y + (notL270 ? -1 : 1), ry)),
                 Xl_ClampToSInt16(p0.x + MulDiv254(length, rx)),
                 Xl_ClampToSInt16(p0.y + MulDiv254(a1.y + (notL270 ? -geometry.width : geometry.width), ry))};
    }
    Xl_WriteRectangle(xl, &strip);
}

// The caption of tab `number` of `tab`: the tab strip whited out, then the caption's lines in the
// tab as the outlines of the entry's font. The shift S moves the origin past the tab strip and
// the paper's side margins and the step B to the tab; each drawing takes those moves back, so
// that the strip lies where the sheet has it and the caption's own point falls on the tab's
// anchor, as the printer interface draws them. (Taking the tab's height off as well would put
// the strip and every caption one tab height before their tab: a caption on the tab before its
// own, the last tab height of the strip left unwhitened.)
void PrintOneTab(RenderPdev* pdev, const TabPaper& tab, const ISPerPage& entry, int number)
{
    XlWriter& xl = pdev->xl;
    const OEMDEV& oem = pdev->currentBlock->oem;
    TabGeometry geometry;
    if (!Udc_TabGeometry(tab, &geometry)) return;
    const bool portrait = (pdev->orientationLatched != 0 ? pdev->latchedOrientation : oem.nOrientation) != 2;
    const bool notL270 = oem.bRotate270 != 1;
    const LONG rx = portrait ? pdev->resolutionH : pdev->resolutionV;
    const LONG ry = portrait ? pdev->resolutionV : pdev->resolutionH;
    SHORT paperId = oem.nOutPaperSize;
    if (paperId == 356 || paperId == 357) paperId = oem.nPaperSize;
    LONG x0 = geometry.width;
    if (const PaperSizeItem* paper = Mdl_FindPaperSizeItem(Rnd_Model(), paperId))
        x0 += paper->margins[0] + paper->margins[2];
    const POINT shift = portrait ? POINT{x0, 0} : POINT{0, notL270 ? x0 : -x0};

    Xl_WriteOperator(xl, XlOperator::SetPageDefaultCTM);
    Xl_WriteOperator(xl, XlOperator::SetClipToPage);
    Xl_WriteSetColorSpace(xl, IsGrayscale(oem.nColorMode) ? 1 : 2, nullptr, 0);
    Xl_SelectRop(xl, 252);
    MoveOrigin(pdev, MulDiv254(shift.x, rx), MulDiv254(shift.y, ry));
    WhiteOutTabStrip(pdev, POINT{MulDiv254(-shift.x, rx), MulDiv254(-shift.y, ry)}, tab, geometry, portrait, notL270,
                     rx, ry);
    MoveOrigin(pdev, MulDiv254(-shift.x, rx), MulDiv254(-shift.y, ry));

    const int d = std::clamp<int>(number, 1, static_cast<int>(geometry.count));
    const POINT a = Udc_TabPosition(tab, geometry, d, portrait, notL270, entry.nOrient == 1);
    const POINT b =
        portrait ? POINT{0, (d - 1) * geometry.step} : POINT{(notL270 ? geometry.count - d : d - 1) * geometry.step, 0};
    MoveOrigin(pdev, MulDiv254(shift.x + b.x, rx), MulDiv254(shift.y + b.y, ry));
    const BYTE black[3] = {0, 0, 0};
    Xl_WriteSetBrushSource(xl, black, 0, 0, 0, 0, false);
    const POINT at{MulDiv254(a.x - b.x - shift.x, rx), MulDiv254(a.y - b.y - shift.y, ry)};
    Xl_DrawTabCaption(xl, entry, at, portrait, geometry.width, geometry.height, tab.nTextPosition, rx, ry, notL270);
    MoveOrigin(pdev, MulDiv254(-(shift.x + b.x), rx), MulDiv254(-shift.y - b.y, ry));
    Rnd_ResetPageGraphicsState(pdev);
}

}  // namespace

int Xl_FindInterSheetEntry(RenderPdev* pdev, int printType, long page)
{
    const InterSheetList* list = List(pdev);
    if (list == nullptr) return static_cast<int>(page);
    const int index = FindTypedTabEntry(*list, page, 0, printType);
    if (index < 0) return 0;
    pdev->xl.page.fTabTextPage = 1;
    pdev->xl.page.nTabEntry = static_cast<DWORD>(index);
    return index;
}

void Xl_PrintInterSheetTexts(RenderPdev* pdev, bool ownPage, WORD copies, int printType, long page)
{
    const InterSheetList* list = List(pdev);
    if (list == nullptr) return;
    XlWriter& xl = pdev->xl;
    const DWORD sides = xl.page.nSideCount;
    for (int index = FindTypedTabEntry(*list, page, 0, printType); index >= 0;
         index = FindTypedTabEntry(*list, page, index + 1, printType)) {
        const ISPerPage& entry = list->pages[index];
        xl.page.fTabTextPage = 1;
        xl.page.nTabEntry = static_cast<DWORD>(index);
        const int set = entry.fgUseTabPaper == 2 ? 2 : 1;
        const TabPaper& tab = set == 2 ? list->tab2 : list->tab1;
        const LONG tabCount = tab.nNumberOfTab;  // a copy: the list's fields are packed
        const LONG tabs = tabCount > 1 ? tabCount : 1;
        const int number =
            entry.nTabPos > 0 ? static_cast<int>(entry.nTabPos) : static_cast<int>(LastTab(pdev, set) % tabs) + 1;
        if (ownPage) {
            // A sheet of its own: BeginPage finds the tab entry and takes its tab paper.
            xl.page.fTabMode = 1;
            Xl_StartPage(xl);
            Rnd_ResetPageGraphicsState(pdev);
        }
        if (entry.szTabText[0] != 0) PrintOneTab(pdev, tab, entry, number);
        if (ownPage) {
            Xl_WriteEndPage(xl, copies);
            Rnd_ResetPageGraphicsState(pdev);
            xl.page.fTabMode = 0;
        }
        SetLastTab(pdev, set, number);
    }
    xl.page.fTabTextPage = 0;
    xl.page.nSideCount = sides;
}

namespace {

// Takes the parked inter-sheet capture and leaves capture mode; null when none was captured.
SpoolObject* TakeCapture(RenderPdev* pdev)
{
    if (pdev->tabFlags[kCaptureMode] == 0) return nullptr;
    pdev->tabFlags[kCaptureMode] = 0;
    auto* capture = static_cast<SpoolObject*>(pdev->parkedSpool);
    pdev->parkedSpool = nullptr;
    return capture;
}

// The captured bytes of an inter-sheet page, printed on a page of their own (capture mode is
// clear, so the page is drawn directly).
void PrintInterSheetBytes(RenderPdev* pdev, const SpoolSegment& segment)
{
    if (!Rnd_BeginInterSheet(pdev)) return;
    BYTE* buffer = static_cast<BYTE*>(Rnd_AllocZeroed(kReplayBufferSize));
    if (buffer != nullptr) Rnd_CopySegment(pdev, &segment, buffer, kReplayBufferSize, nullptr);
    Rnd_Free(buffer);
    Rnd_EndInterSheet(pdev);
}

// Replay: the recorded inter-sheet pages that come before the page of index `page`, each once
// in the copy being replayed. Capture mode set by later escapes waits while they print.
void ReplayInterSheets(RenderPdev* pdev, LONG page)
{
    const auto* recorded = static_cast<const SpoolSegment*>(pdev->interSheetSegments);
    if (recorded == nullptr) return;
    const DWORD captureMode = pdev->tabFlags[kCaptureMode];
    pdev->tabFlags[kCaptureMode] = 0;
    for (; pdev->interSheetsReplayed < pdev->interSheetSegmentCount; ++pdev->interSheetsReplayed) {
        const SpoolSegment& segment = recorded[pdev->interSheetsReplayed];
        if (segment.kind - 1 > page) break;
        PrintInterSheetBytes(pdev, segment);
    }
    pdev->tabFlags[kCaptureMode] = captureMode;
}

// Replay: the latest tab capture of `recorded` made at one of the recorded pages of index
// [first, end); null when none.
const SpoolSegment* LatestCapture(const void* recorded, LONG count, LONG first, LONG end)
{
    const auto* segments = static_cast<const SpoolSegment*>(recorded);
    for (LONG i = count - 1; segments != nullptr && i >= 0; --i)
        if (segments[i].kind > first && segments[i].kind <= end) return &segments[i];
    return nullptr;
}

// Replay: the tab sheet recorded to follow the page of index `page`, printed after it in every
// copy when the page is marked for it.
void ReplayTabPostSheet(RenderPdev* pdev, LONG page)
{
    const auto* pages = static_cast<const SpoolSegment*>(pdev->pageSegments);
    if (pages == nullptr || page >= pdev->pageSegmentCount || pages[page].settings.tabMark != 0) return;
    if (const SpoolSegment* capture = LatestCapture(pdev->tabPostSegments, pdev->tabPostSegmentCount, page, page + 1))
        Rnd_PrintTabPostSheet(pdev, *capture);
}

// Replay: the caption recorded at one of the pages of index [first, end) that share the sheet
// being ended, written into it in every copy when the sheet's first page is marked for it. The
// mark is the print type of the page's tab entry, and both 1 and 3 record their caption so (0
// marks a tab sheet after the page).
void ReplayTabProc(RenderPdev* pdev, LONG first, LONG end)
{
    const auto* pages = static_cast<const SpoolSegment*>(pdev->pageSegments);
    if (pages == nullptr || first >= pdev->pageSegmentCount) return;
    const BYTE mark = pages[first].settings.tabMark;
    if (mark != 1 && mark != 3) return;
    if (const SpoolSegment* capture = LatestCapture(pdev->tabProcSegments, pdev->tabProcSegmentCount, first, end))
        Rnd_PrintTabProcCapture(pdev, *capture);
}

}  // namespace

void Rnd_FlushInterSheet(RenderPdev* pdev)
{
    SpoolObject* capture = TakeCapture(pdev);
    if (capture == nullptr) return;
    SpoolSegment segment;
    PageSettings settings;
    Rnd_GetPageSettings(pdev, &settings);
    SpoolSeg_Init(&segment, 0, capture, &settings);
    PrintInterSheetBytes(pdev, segment);
    SpoolObj_Destroy(capture);
}

void Rnd_RecordInterSheet(RenderPdev* pdev)
{
    if (!UsesTabPaperSetting(Rnd_Model(), TabPaperSetting::RecordedStreams) || pdev->captureActive != 0) return;
    SpoolObject* capture = TakeCapture(pdev);
    if (capture == nullptr) return;
    // Numbered as the page about to be recorded: a blank page that is dropped passes the capture
    // on to the next recorded page.
    SpoolSegment segment;
    SpoolSeg_Init(&segment, pdev->pageSegmentCount + 1, capture, nullptr);
    auto* recorded = static_cast<SpoolSegment*>(pdev->interSheetSegments);
    auto* job = static_cast<SpoolObject*>(pdev->jobSpool);
    SpoolSegment* grown =
        job != nullptr ? SpoolSeg_Append(recorded, pdev->interSheetSegmentCount, &segment, job) : nullptr;
    if (grown != nullptr) {
        pdev->interSheetSegments = grown;
        ++pdev->interSheetSegmentCount;
    }
    SpoolObj_Destroy(capture);
}

void Rnd_TabStepsBeforeSheet(RenderPdev* pdev, WORD copies, LONG replayedPage)
{
    const LONG setting = Rnd_Model() != nullptr ? Rnd_Model()->PPS_TabPaperSetting : 0;
    if (setting == 1 && replayedPage == kSheetWrittenStraight) Rnd_FlushInterSheet(pdev);
    if (setting == 1 && replayedPage >= 0) ReplayInterSheets(pdev, replayedPage);
    if (setting != 2) return;
    const long page = SheetPageNumber(pdev);
    Xl_PrintInterSheetTexts(pdev, true, copies, 4, page);
    Xl_FindInterSheetEntry(pdev, 1, page);
    Xl_FindInterSheetEntry(pdev, 3, page);
}

void Rnd_TabStepsAfterBeginPage(RenderPdev* pdev)
{
    if (!UsesTabPaperSetting(Rnd_Model(), TabPaperSetting::DriverTabSheets)) return;
    pdev->xl.page.fTabTextPage = 0;
    pdev->tabFlags[0] = 0;
}

void Rnd_TabStepsBeforeEndPage(RenderPdev* pdev, LONG replayedPage, LONG replayedEnd)
{
    const LONG setting = Rnd_Model() != nullptr ? Rnd_Model()->PPS_TabPaperSetting : 0;
    if (setting == 1 && replayedPage == kSheetWrittenStraight) Rnd_EndTabProc(pdev);
    if (setting == 1 && replayedPage >= 0) ReplayTabProc(pdev, replayedPage, replayedEnd);
    if (setting != 2) return;
    const long page = SheetPageNumber(pdev);
    Xl_PrintInterSheetTexts(pdev, false, 0, 1, page);
    Xl_PrintInterSheetTexts(pdev, false, 0, 3, page);
}

void Rnd_TabStepsAfterEndPage(RenderPdev* pdev, WORD copies, LONG replayedPage)
{
    const LONG setting = Rnd_Model() != nullptr ? Rnd_Model()->PPS_TabPaperSetting : 0;
    if (setting == 1 && replayedPage >= 0) ReplayTabPostSheet(pdev, replayedPage);
    if (setting != 2) return;
    // The page just ended: sheets inserted after it.
    Xl_PrintInterSheetTexts(pdev, true, copies, 0, SheetPageNumber(pdev) - 1);
}
