// Tab paper and inter-sheet pages at the page boundaries, by the model's "PPS_TabPaperSetting":
// 1: the tab streams QELMAR_C recorded are run at page end and after the sheet, and a captured
// inter-sheet page is printed before the next page; 2: the renderer finds the tab sheets of the
// per-page list itself and prints their captions (on the page, or on a sheet of their own).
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

// The tab paper's figures come from the application's per-page list. A sheet with a tab strip
// and figures (0.1 mm for the sheet and the strip offset, mm for the spaces and the gap, a tab
// count) that lie within it; any other describes no tab, and the tab arithmetic stays within 64
// bits.
bool TabPaperFitsSheet(const TabPaper& tab)
{
    const long long cx = tab.cx, cy = tab.cy;
    auto within = [](long long value, long long limit) { return value >= 0 && value <= limit; };
    return cx > 0 && cy > 0 && within(tab.ofsHorzTab, cx) && within(tab.nGap * 10LL, cy) &&
           within(tab.nSpaceAbove * 10LL, cy) && within(tab.nSpaceBelow * 10LL, cy) && tab.nNumberOfTab <= cy;
}

// The caption of one tab: the tab strip of the sheet whited out, then the caption's lines in the
// tab as the outlines of the entry's font.
void PrintOneTab(RenderPdev* pdev, const TabPaper& tab, const ISPerPage& entry, int number)
{
    XlWriter& xl = pdev->xl;
    const OEMDEV& oem = pdev->currentBlock->oem;
    if (!TabPaperFitsSheet(tab)) return;
    const LONG tabCount = tab.nNumberOfTab;  // a copy: the list's fields are packed
    if (tabCount < 1) return;                // tab paper without tabs has no place for a caption
    const long long tabs = tabCount;
    const LONG width = tab.cx - tab.ofsHorzTab;  // TW, 0.1 mm
    const long long spaces = ((tabs - 1) * tab.nGap + tab.nSpaceBelow + tab.nSpaceAbove) * 10LL;
    const long long tabHeight = (tab.cy - spaces) / tabs;  // TH
    if (width <= 0 || tabHeight <= 0) return;
    const long long tabTop =
        tab.nSpaceAbove * 10LL + (std::min<long long>(number, tabs) - 1) * (tabHeight + tab.nGap * 10LL);
    if (tabTop < 0 || tabTop + tabHeight > tab.cy) return;  // a tab off the sheet is not drawn
    const LONG height = static_cast<LONG>(tabHeight);
    const LONG top = static_cast<LONG>(tabTop);
    const bool portrait = (pdev->orientationLatched != 0 ? pdev->latchedOrientation : oem.nOrientation) != 2;
    const LONG rx = portrait ? pdev->resolutionH : pdev->resolutionV;
    const LONG ry = portrait ? pdev->resolutionV : pdev->resolutionH;
    // Strip and tab boxes in device units: on a portrait sheet the strip is the right edge from
    // the tab offset on and the tabs stand one under the other; on a landscape sheet the strip is
    // the bottom edge and the tabs run from right to left.
    XlBox16 strip{}, box{};
    if (portrait) {
        strip = {Xl_ClampToSInt16(MulDiv254(tab.ofsHorzTab, rx)), 0, Xl_ClampToSInt16(MulDiv254(tab.cx, rx)),
                 Xl_ClampToSInt16(MulDiv254(tab.cy, ry))};
        box = {strip.left, Xl_ClampToSInt16(MulDiv254(top, ry)), strip.right,
               Xl_ClampToSInt16(MulDiv254(top + height, ry))};
    } else {
        strip = {0, Xl_ClampToSInt16(MulDiv254(tab.ofsHorzTab, ry)), Xl_ClampToSInt16(MulDiv254(tab.cy, rx)),
                 Xl_ClampToSInt16(MulDiv254(tab.cx, ry))};
        box = {Xl_ClampToSInt16(MulDiv254(tab.cy - top - height, rx)), strip.top,
               Xl_ClampToSInt16(MulDiv254(tab.cy - top, rx)), strip.bottom};
    }
    Xl_WriteOperator(xl, XlOperator::PushGS);
    Xl_WriteOperator(xl, XlOperator::SetPageDefaultCTM);
    Xl_WriteOperator(xl, XlOperator::SetClipToPage);
    Xl_WriteSetColorSpace(xl, oem.nColorMode == 1 ? 1 : 2, nullptr, 0);
    Xl_SelectRop(xl, 252);
    const BYTE white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
    Xl_WriteSetPenSource(xl, nullptr, true);
    Xl_WriteSetBrushSource(xl, white, 0, 0, 0, 0, false);
    Xl_WriteRectangle(xl, &strip);

    // The caption in black, its lines laid out from the tab's corner where they start: on a
    // portrait sheet text along the tab reads upwards from the lower left corner, other text
    // downwards from the upper right one; on a landscape sheet from the upper left or lower right.
    Xl_WriteSetBrushSource(xl, black, 0, 0, 0, 0, false);
    const bool along = entry.nOrient == 1;
    const POINT anchor = portrait ? (along ? POINT{box.left, box.bottom} : POINT{box.right, box.top})
                                  : (along ? POINT{box.left, box.top} : POINT{box.right, box.bottom});
    Xl_DrawTabCaption(xl, entry, anchor, portrait, width, height, tab.nTextPosition, rx, ry);
    Xl_WriteOperator(xl, XlOperator::PopGS);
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

void Rnd_TabStepsBeforeEndPage(RenderPdev* pdev, bool tabProcDue)
{
    const LONG setting = Rnd_Model() != nullptr ? Rnd_Model()->PPS_TabPaperSetting : 0;
    if (setting == 1 && tabProcDue) Rnd_EndTabProc(pdev);
    if (setting != 2) return;
    const long page = SheetPageNumber(pdev);
    Xl_PrintInterSheetTexts(pdev, false, 0, 1, page);
    Xl_PrintInterSheetTexts(pdev, false, 0, 3, page);
}

void Rnd_TabStepsAfterEndPage(RenderPdev* pdev, WORD copies, bool tabProcPostDue)
{
    const LONG setting = Rnd_Model() != nullptr ? Rnd_Model()->PPS_TabPaperSetting : 0;
    if (setting == 1 && tabProcPostDue) Rnd_EndTabProcPost(pdev);
    if (setting != 2) return;
    // The page just ended: sheets inserted after it.
    Xl_PrintInterSheetTexts(pdev, true, copies, 0, SheetPageNumber(pdev) - 1);
}
