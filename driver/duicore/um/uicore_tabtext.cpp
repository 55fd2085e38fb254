// Tab captions drawn by the printer interface: when the model leaves tab paper to the document
// events, the captions of the user's per-page list are drawn with GDI on the job's device context
// at page start and end, while escapes tell the renderer to record them as a stored stream
// ("TABPROC" for pages sharing a sheet, "TABPROCPOST" for sheets inserted after a page) or as a
// page of their own. The renderer's page origin moves carry the drawing onto the tab strip, which
// lies beyond the document page.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/paper_lookup.h"
#include "oemdev_values.h"
#include "tab_layout.h"
#include "uicore.h"
#include "model/truetype_lookup.h"
#include "uicore_print.h"
#include "win/winddiui.h"
#include "win/winspool.h"

namespace {

constexpr int kEscGetSheetOrientation = 0x10004;
constexpr int kEscSetTabMode = 0x20002;
constexpr int kEscSetTabIndex = 0x20004;
constexpr int kEscSetPageOrigin = 0x20009;
constexpr int kEscSetPageValue = 0x2000D;
constexpr int kEscSetTabTextPage = 0x20011;
constexpr int kEscSetTabState2 = 0x20012;
constexpr int kEscSetTabState3 = 0x20013;
constexpr int kEscSetTabProcMode = 0x20014;
constexpr int kEscSetPageDefaultCtm = 0x30002;
constexpr int kEscSetClipToPage = 0x30003;
constexpr int kEscBeginSpoolSection = 0x30004;
constexpr int kEscDefineStream = 0x30005;
constexpr int kEscTabProcPost = 0x30006;
constexpr int kEscBeginTabPage = 0x30012;
constexpr int kEscEndTabPage = 0x30013;

// Job description fields of the renderer's tab work.
constexpr size_t kSpooledPages = 27672;  // LONG
constexpr size_t kTabIndex = 27744;      // DWORD: last tab drawn
constexpr size_t kTabTextPage = 27768;   // DWORD
constexpr size_t kTabPostState = 27776;  // DWORD: "TABPROCPOST" defined
constexpr size_t kRecording = 27624;     // LONG: a stream is being recorded

constexpr int kTypeAfterPage = 0;  // a sheet inserted after the page: "TABPROCPOST"
constexpr int kTypeOwnSheet = 4;   // a tab sheet printed on a page of its own

int Escape(HDC dc, int code, int inSize = 0, const void* in = nullptr, int outSize = 0, void* out = nullptr)
{
    return ExtEscape(dc, code, inSize, static_cast<LPCSTR>(in), outSize, static_cast<LPSTR>(out));
}
bool Send(HDC dc, int code, int inSize = 0, const void* in = nullptr) { return Escape(dc, code, inSize, in) > 0; }
bool SendDword(HDC dc, int code, DWORD value) { return Send(dc, code, sizeof value, &value); }
bool SendName(HDC dc, int code, const char* name)
{
    return Send(dc, code, static_cast<int>(std::char_traits<char>::length(name) + 1), name);
}
// The renderer's page origin moved by (x, y) device units.
bool MoveOrigin(HDC dc, int x, int y)
{
    const SHORT origin[2] = {static_cast<SHORT>(std::clamp(x, -32768, 32767)),
                             static_cast<SHORT>(std::clamp(y, -32768, 32767))};
    return Send(dc, kEscSetPageOrigin, sizeof origin, origin);
}

// Pages laid out on one sheet: 2, 4, 6, 9 or 16 for N-up 1 to 5; posters count as one.
int PagesPerSheet(const OEMDEV& oem)
{
    static constexpr int kPages[] = {1, 2, 4, 6, 9, 16};
    if (!oem.bNup || !IsPagesPerSheetNupValue(oem.nNup)) return 1;
    return kPages[oem.nNup];
}

struct TabJob {
    HDC dc;
    const InterSheetList* list;
    OEMDEV oem;  // the working copy: its orientation is the sheet's
    int event;
    int dx;  // device dots per inch
    int dy;
};

// The sheet's orientation as the renderer answers it: 1 portrait, 2 landscape.
void TakeSheetOrientation(TabJob& job)
{
    BYTE orientation = 0;
    if (Escape(job.dc, kEscGetSheetOrientation, 0, nullptr, sizeof orientation, &orientation) > 0 && orientation != 0)
        job.oem.nOrientation = orientation;
}

int Dots(int value, int resolution) { return Udc_MulDiv(value, resolution, 254); }

// The tab strip of the sheet whited out; coordinates in device units from the viewport origin.
void WhiteOutTab(HDC dc, const TabJob& job, const TabPaper& tab, const TabGeometry& geometry, bool portrait,
                 bool notL270)
{
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    const POINT a = Udc_TabPosition(tab, geometry, 1, portrait, notL270, false);
    if (portrait) Rectangle(dc, Dots(a.x - 1, job.dx), 0, Dots(a.x - geometry.width, job.dx), Dots(tab.cy, job.dy));
    else
        Rectangle(dc, 0, Dots(a.y + (notL270 ? -1 : 1), job.dy), Dots(tab.cy, job.dx),
                  Dots(a.y + (notL270 ? -geometry.width : geometry.width), job.dy));
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

// The caption's lines, split at CR LF.
std::vector<std::u16string> CaptionLines(const ISPerPage& entry)
{
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i < 301 && entry.szTabText[i] != 0; ++i) {
        const char16_t c = entry.szTabText[i];
        if (c == u'\r' && i + 1 < 301 && entry.szTabText[i + 1] == u'\n') {
            lines.emplace_back();
            ++i;
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

// The lines laid out in the tab (logical units of 0.1 mm), from the caption's anchor.
void DrawTabTextLines(HDC dc, const TabGeometry& geometry, const ISPerPage& entry, LONG textPosition, bool portrait,
                      bool notL270)
{
    const bool vertical = entry.nOrient == 1;
    const std::vector<std::u16string> lines = CaptionLines(entry);
    std::vector<SIZE> extents;
    LONG widest = 0, heights = 0;
    for (const std::u16string& line : lines) {
        SIZE size{};
        if (line.empty()) {
            GetTextExtentPoint32W(dc, u" ", 1, &size);
            size.cx = 0;
        } else {
            GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
        }
        extents.push_back(size);
        widest = std::max(widest, size.cx);
        heights += size.cy;
    }
    const TabTextOffsets offsets = Udc_TabTextOffsets(vertical, entry.nPositionH, entry.nPositionV, geometry.width,
                                                      geometry.height, widest, heights, textPosition * 10);
    LONG v = offsets.across;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].empty()) {
            const LONG u = offsets.along + Udc_TabLineOffset(vertical, entry.nPositionV, widest, extents[i].cx);
            const POINT at = Udc_TurnTabPoint(portrait, vertical, notL270, u, v);
            TextOutW(dc, at.x, at.y, lines[i].c_str(), static_cast<int>(lines[i].size()));
        }
        v += extents[i].cy;
    }
}

// The caption of one entry in its face (Mdl_TabCaptionFont, shared with the renderer's captions).
void DrawTabText(HDC dc, const TabGeometry& geometry, const TabPaper& tab, const ISPerPage& entry, bool portrait,
                 bool notL270)
{
    const LOGFONTW font = Mdl_TabCaptionFont(dc, entry, portrait, notL270);
    HFONT handle = CreateFontIndirectW(&font);
    if (!handle) return;
    HGDIOBJ old = SelectObject(dc, handle);
    const UINT align = SetTextAlign(dc, TA_LEFT);
    const int mode = SetBkMode(dc, TRANSPARENT);
    DrawTabTextLines(dc, geometry, entry, tab.nTextPosition, portrait, notL270);
    SetBkMode(dc, mode);
    SetTextAlign(dc, align);
    SelectObject(dc, old);
    DeleteObject(handle);
}

// The entries of page `page` and print type `type` drawn into their recording, starting with
// the entry at `index`.
void DrawPageEntries(TabJob& job, const JobInfo& info, long page, int type, int index, int printType, int perSheet)
{
    HDC dc = job.dc;
    const ISPerPage& first = job.list->pages[index];
    TakeSheetOrientation(job);
    const TabPaper& tab = first.fgUseTabPaper == 2 ? job.list->tab2 : job.list->tab1;
    TabGeometry geometry;
    if (!Udc_TabGeometry(tab, &geometry)) return;
    const bool portrait = job.oem.nOrientation != 2;
    const bool notL270 = job.oem.bRotate270 != 1;
    SHORT paperId = job.oem.nOutPaperSize;
    if (paperId == 356 || paperId == 357) paperId = job.oem.nPaperSize;
    LONG x0 = geometry.width;
    if (const PaperSizeItem* paper = Mdl_FindPaperSizeItem(Udc_Model(), paperId))
        x0 += paper->margins[0] + paper->margins[2];
    const POINT shift = portrait ? POINT{x0, 0} : POINT{0, notL270 ? x0 : -x0};
    const POINT offset = portrait ? POINT{0, geometry.height} : POINT{geometry.height, 0};

    if (type == kTypeAfterPage) {
        if (!SendName(dc, kEscBeginSpoolSection, "TABPROCPOST")) return;
    } else if (type == kTypeOwnSheet) {
        if (!Send(dc, kEscBeginTabPage)) return;
    } else if (perSheet > 1) {
        if (!SendName(dc, kEscBeginSpoolSection, "TABPROC")) return;
    }
    if (!Send(dc, kEscSetPageDefaultCtm) || !Send(dc, kEscSetClipToPage)) return;
    if (!MoveOrigin(dc, Dots(shift.x, job.dx), Dots(shift.y, job.dy))) return;
    SetViewportOrgEx(dc, Dots(-shift.x, job.dx), Dots(-shift.y, job.dy), nullptr);
    WhiteOutTab(dc, job, tab, geometry, portrait, notL270);
    if (!MoveOrigin(dc, Dots(-shift.x, job.dx), Dots(-shift.y, job.dy))) return;
    SetWindowExtEx(dc, 254, 254, nullptr);
    SetViewportExtEx(dc, job.dx, job.dy, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);

    int last = static_cast<int>(info.Read<DWORD>(kTabIndex) & 0x7FFFFFFF);
    for (const ISPerPage* entry = &first; entry != nullptr;
         entry = Udc_FindTabEntry(job.list, page, &(++index), printType, true)) {
        const int number = Udc_NextTabNumber(entry->nTabPos, last, geometry.count);
        const POINT a = Udc_TabPosition(tab, geometry, number, portrait, notL270, entry->nOrient == 1);
        const LONG steps = std::clamp(number, 1, static_cast<int>(geometry.count)) - 1;
        const LONG i = portrait ? steps * geometry.step : 0;
        const LONG j =
            portrait ? 0
                     : (notL270 ? geometry.count - std::clamp(number, 1, static_cast<int>(geometry.count)) : steps) *
                           geometry.step;
        const int moveX = Dots(j + shift.x - offset.x, job.dx), moveY = Dots(i + shift.y - offset.y, job.dy);
        if (!MoveOrigin(dc, moveX, moveY)) return;
        SetViewportOrgEx(dc, Dots(a.x + offset.x - j - shift.x, job.dx), Dots(a.y + offset.y - i - shift.y, job.dy),
                         nullptr);
        DrawTabText(dc, geometry, tab, *entry, portrait, notL270);
        if (!MoveOrigin(dc, -moveX, -moveY)) return;
        last = number;
        if (!SendDword(dc, kEscSetTabIndex, static_cast<DWORD>(number))) return;
    }
    if (type == kTypeAfterPage) {
        SendName(dc, kEscDefineStream, "TABPROCPOST");
        SendDword(dc, kEscSetTabState3, 1);
    } else if (type == kTypeOwnSheet) {
        Send(dc, kEscEndTabPage);
    } else if (perSheet > 1) {
        SendName(dc, kEscDefineStream, "TABPROC");
        SendDword(dc, kEscSetTabState2, 1);
    }
}

}  // namespace

void Udc_PrintTabTexts(HDC dc, const InterSheetList* list, int event, long page, int printType)
{
    const JobInfo info = JobInfo::Fetch(dc);
    if (!info.Valid() || list == nullptr) return;
    TabJob job{dc, list, info.Oem(), event, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)};
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    const bool recording = info.Read<LONG>(kRecording) != 0;
    const int perSheet = PagesPerSheet(job.oem);
    const LONG laidOut = info.Read<WORD>(JobDescription::kSheetPageCount);
    const DWORD started = info.Read<DWORD>(JobDescription::kPagesStarted);
    do {
        if (event == DOCUMENTEVENT_STARTPAGE && !recording && info.Read<DWORD>(kTabTextPage) == 0) {
            int next = 0;
            const ISPerPage* following = Udc_FindTabEntry(list, page + 1, &next, printType, true);
            if (following && following->nPrintType != kTypeAfterPage && following->nPrintType != kTypeOwnSheet)
                SendDword(dc, kEscSetTabTextPage, 1);
        }
        int index = 0;
        const ISPerPage* entry = Udc_FindTabEntry(list, page, &index, printType, true);
        if (!entry) break;
        const int type = entry->nPrintType;
        if (event == DOCUMENTEVENT_ENDPAGE) {
            if (recording) {
                const DWORD spooled = static_cast<DWORD>(info.Read<LONG>(kSpooledPages));
                BYTE value[5];
                std::memcpy(value, &spooled, 4);
                if (type == kTypeAfterPage) value[4] = 0;
                else if (type == kTypeOwnSheet) break;
                else value[4] = static_cast<BYTE>(type);
                if (type == kTypeAfterPage || perSheet > 1) Send(dc, kEscSetPageValue, sizeof value, value);
            }
            if (type != kTypeOwnSheet && (perSheet == 1 || (laidOut - 1) % perSheet <= 0))
                DrawPageEntries(job, info, page, type, index, printType, perSheet);
        } else if (event == DOCUMENTEVENT_STARTPAGE && !recording) {
            if (type == kTypeAfterPage) {
                if (info.Read<DWORD>(kTabPostState) != 0 && (perSheet == 1 || (started > 0 && laidOut % perSheet == 0)))
                    Send(dc, kEscTabProcPost);
            } else if (type == kTypeOwnSheet && (perSheet == 1 || laidOut % perSheet == 0)) {
                if (started == 0) {
                    TakeSheetOrientation(job);
                    SendDword(dc, kEscSetTabProcMode, 1);
                }
                DrawPageEntries(job, info, page, type, index, printType, perSheet);
            }
        }
    } while (false);
    if (saved) RestoreDC(dc, saved);
}

InterSheetList* Udc_LoadJobInterSheetList(HANDLE printer, DWORD jobId, LPCWSTR vendor, LPCWSTR printerName,
                                          LPCWSTR driverName, int listNumber)
{
    std::u16string machine;
    DWORD needed = 0;
    GetJobW(printer, jobId, 1, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (needed && GetJobW(printer, jobId, 1, buffer.data(), needed, &needed)) {
        const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
        if (info->pMachineName) machine = info->pMachineName;
        while (!machine.empty() && machine[0] == u'\\') machine.erase(0, 1);
    }
    const WCHAR* name = printerName;
    while (*name == u'\\') ++name;
    InterSheetList* list = Mdl_LoadInterSheetList(nullptr, machine.empty() ? nullptr : machine.c_str(), vendor, name,
                                                  driverName, listNumber);
    Mdl_DropConflictingPages(list);
    return list;
}

void Udc_TabPaperPageEvent(HANDLE printer, HDC dc, int event)
{
    const LPCWSTR vendor = Udc_VendorWord();
    WCHAR printerName[260];
    const JobInfo info = JobInfo::Fetch(dc);
    if (vendor == nullptr || vendor[0] == 0 || !info.Valid() || !Udc_GetPrinterNameFromHandle(printer, printerName)) {
        SendDword(dc, kEscSetTabMode, 0);
        return;
    }
    const std::u16string driver = Udc_DriverNameOf(printer);
    const OEMDEV& oem = info.Oem();
    InterSheetList* list = nullptr;
    if (SendDword(dc, kEscSetTabMode, 1) && oem.CoverMFP.bUsePerPageSet)
        list = Udc_LoadJobInterSheetList(printer, static_cast<DWORD>(info.Read<LONG>(JobDescription::kDocumentJobId)),
                                         vendor, printerName, driver.c_str(), oem.CoverMFP.nPerPageList);
    if (list && list->pageCount > 0) {
        const LONG sides = info.Read<LONG>(JobDescription::kSideCount);
        const long page = oem.nDuplex == 2 ? sides : sides / 2;
        const long own = page + (event == DOCUMENTEVENT_ENDPAGE ? 1 : 0);
        Udc_PrintTabTexts(dc, list, event, page + 1, 4);
        Udc_PrintTabTexts(dc, list, event, own, 1);
        Udc_PrintTabTexts(dc, list, event, own, 3);
        Udc_PrintTabTexts(dc, list, event, own, 0);
    }
    if (list) Mdl_FreeInterSheetList(list);
    SendDword(dc, kEscSetTabMode, 0);
}
