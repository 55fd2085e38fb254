// The preview pane's messages: the view button that switches every page of the sheet between the
// paper (or quality) view and the printer view, the printer view's scroll bars over its 600-pixel
// canvas with one pair of positions for the whole sheet, and the "Printer Info" button.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "auth/device_header_footers.h"
#include "cst/cst_display.h"
#include "dialog_helpers.h"
#include "preview/preview_pane.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"
#include "win/prsht.h"

namespace sc = sheet_context;

namespace {

// Keeps the preview controls of a sheet's pages in step through fields in the shared work area:
// the view in force, the two scroll positions and a table of subclassed controls. WM_INITDIALOG
// subclasses the page's control and records it, and that must come first, because setting the
// scroll bars finds the control through that table. Later scroll messages reach the subclass
// procedure, which stores the new position for the sheet. A click on the view button flips the
// shared view field and updates its own page, while the others catch up when they become active.
struct PreviewControlRow {
    int control;
    std::initializer_list<int> pageKeys;
};
const PreviewControlRow kPreviewControls[] = {
    {1235, {100, 101, 104, 109, 110, 112, 113, 161, 171, 187, 190, 200, 201, 202, 203, 204, 206, 2288}},
    {1104, {102, 107, 156, 157, 207, 208}},
    {1236, {105, 196, 205, 2531}},
};

bool IsQualityPage(int pageKey) { return pageKey == 105 || pageKey == 196 || pageKey == 2531; }

// The entry is copied out byte by byte because the work area is addressed as plain bytes, so the
// table need not be aligned for pointers.
PreviewSubclassEntry EntryAt(const BYTE* area, int index)
{
    PreviewSubclassEntry entry{};
    std::memcpy(&entry, area + sc::kWorkAreaPreviewSubclassTable + index * sizeof entry, sizeof entry);
    return entry;
}

// The entry whose page (or control) is `window`; false when the sheet has none.
bool FindEntry(const BYTE* area, HWND window, bool byControl, PreviewSubclassEntry& found)
{
    if (!area || !window) return false;
    LONG count = 0;
    std::memcpy(&count, area + sc::kWorkAreaPreviewSubclassCount, sizeof count);
    // Capping the count at the table's size keeps the loop inside the 31 entries whatever number
    // is stored; a negative count finds nothing.
    for (int i = 0; i < std::min<LONG>(count, kPreviewSubclassSlots); ++i) {
        const PreviewSubclassEntry entry = EntryAt(area, i);
        if ((byControl ? entry.control : entry.page) == window) {
            found = entry;
            return true;
        }
    }
    return false;
}

void SetBar(HWND control, int bar, int minimum, int maximum, int page, int position)
{
    SCROLLINFO info{sizeof info,
                    SIF_RANGE | SIF_PAGE | SIF_POS,
                    minimum,
                    maximum,
                    static_cast<UINT>(std::max(page, 0)),
                    position,
                    0};
    SetScrollInfo(control, bar, &info, TRUE);
}

// One bar's reaction to a scroll request; the new position is remembered for the whole sheet.
void ScrollBy(HWND control, int bar, WPARAM wParam)
{
    const PageContext* context = Mdl_GetPageContext(GetParent(control));
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(control, bar, &info);
    const int page = static_cast<int>(info.nPage);
    // The furthest position leaves one full page in view: with a range of 0 to 600 and a page of
    // 400 it is 200.
    const int last = info.nMax - page;
    int requested = info.nPos;
    switch (LOWORD(wParam)) {
    // The horizontal codes have the same values as their vertical counterparts (SB_LINELEFT equals
    // SB_LINEUP), so one switch serves both bars.
    case SB_LINELEFT: requested = info.nPos - 10; break;
    case SB_LINERIGHT: requested = info.nPos + 10; break;
    case SB_PAGELEFT: requested = info.nPos - page; break;
    case SB_PAGERIGHT: requested = info.nPos + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: requested = static_cast<short>(HIWORD(wParam)); break;
    case SB_LEFT: requested = info.nMin; break;
    case SB_RIGHT: requested = last; break;
    default: break;
    }
    // With last at 200, a step right from 195 asks for 205 and stops at 200. The minimum is
    // applied last so that it wins when the page is larger than the range and last falls below it.
    const int position = std::max(std::min(requested, last), info.nMin);
    SCROLLINFO set{sizeof set, SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(control, bar, &set, TRUE);
    Ui_SetWorkAreaField<LONG>(context, bar == SB_HORZ ? sc::kWorkAreaPreviewScrollX : sc::kWorkAreaPreviewScrollY,
                              position);
    // Marks the positions as chosen, so Ui_SetPreviewScroll keeps them and does not centre the
    // canvas again.
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaPreviewScrollSet, 1);
    if (position != info.nPos) InvalidateRect(control, nullptr, FALSE);
}

void OpenPrinterInfo(HWND page, const PageContext* context)
{
    char address[kDeviceAddressBytes] = {};
    if (const BYTE* area = Mdl_GetPageWorkArea(context))
        std::memcpy(address, area + sc::kWorkAreaDeviceAddress, sizeof address);
    // The address is a fixed-size copy that may fill its array, so the last byte is forced to zero
    // before it is read as a string.
    address[kDeviceAddressBytes - 1] = 0;
    WCHAR url[kDeviceAddressBytes + 16];
    if (address[0] && Ui_PrinterInfoUrl(address, url, std::size(url))) Mdl_ShellOpen(page, url);
}

}  // namespace

HWND Ui_GetPreviewControl(int pageKey, HWND page)
{
    for (const PreviewControlRow& row : kPreviewControls)
        if (std::find(row.pageKeys.begin(), row.pageKeys.end(), pageKey) != row.pageKeys.end())
            return GetDlgItem(page, row.control);
    return nullptr;
}

void Ui_SubclassPreviewPane(int pageKey, HWND page, const PageContext* context)
{
    BYTE* area = Mdl_GetPageWorkArea(context);
    HWND control = page ? Ui_GetPreviewControl(pageKey, page) : nullptr;
    if (!area || !control) return;
    LONG count = 0;
    std::memcpy(&count, area + sc::kWorkAreaPreviewSubclassCount, sizeof count);
    // A full table is refused before subclassing: a control subclassed without an entry would have
    // no record of its previous procedure, and its messages would end in DefWindowProcW.
    if (count < 0 || count >= kPreviewSubclassSlots) return;
    PreviewSubclassEntry entry{page, control, nullptr};
    entry.previous = Ui_SubclassWindow(control, &Ui_PreviewPaneProc);
    if (!entry.previous) return;  // subclassed already: the earlier entry serves it
    std::memcpy(area + sc::kWorkAreaPreviewSubclassTable + count * sizeof entry, &entry, sizeof entry);
    ++count;
    std::memcpy(area + sc::kWorkAreaPreviewSubclassCount, &count, sizeof count);
}

void Ui_SetPreviewScroll(HWND page, const PageContext* context, int printerView)
{
    PreviewSubclassEntry entry{};
    if (!FindEntry(Mdl_GetPageWorkArea(context), page, false, entry)) return;
    HWND control = entry.control;
    // Only the bars are cleared here; the remembered positions stay in the work area and return
    // with the printer view.
    if (!printerView) {
        SetBar(control, SB_HORZ, 0, 0, 0, 0);
        SetBar(control, SB_VERT, 0, 0, 0, 0);
        EnableWindow(control, FALSE);
        return;
    }
    RECT window{};
    GetWindowRect(control, &window);
    int w = window.right - window.left - 2, h = window.bottom - window.top - 2;
    // A control narrower than the canvas needs a horizontal bar, which takes its height from the
    // drawing area; only if that leaves a negative height is the width of a vertical bar taken off
    // too.
    if (w < kPrinterCanvasWidth) h -= GetSystemMetrics(SM_CYHSCROLL);
    if (h < 0) w -= GetSystemMetrics(SM_CXVSCROLL);
    if (!Ui_WorkAreaField<LONG>(context, sc::kWorkAreaPreviewScrollSet)) {
        // Centred over the canvas the first time the sheet shows the printer view.
        Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaPreviewScrollSet, 1);
        // A usable width of 400 gives (600 - 400) / 2 = 100, the middle of the 0 to 200 that
        // ScrollBy allows; 600 or more gives 0.
        Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaPreviewScrollX, std::max(0, (kPrinterCanvasWidth - w) / 2));
        Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaPreviewScrollY, h < 0 ? -(h / 2) : 0);
    }
    SetBar(control, SB_HORZ, 0, kPrinterCanvasWidth, w, Ui_WorkAreaField<LONG>(context, sc::kWorkAreaPreviewScrollX));
    SetBar(control, SB_VERT, 0, 0, h, Ui_WorkAreaField<LONG>(context, sc::kWorkAreaPreviewScrollY));
    EnableWindow(control, TRUE);
}

void Ui_SetViewButtonText(int pageKey, HWND page, int printerView)
{
    // In the printer view, page 105 gets "ViewQuality" and page 100 "ViewPaper"; in the other
    // views both get "ViewPrinter".
    const char* key = !printerView ? "ViewPrinter" : IsQualityPage(pageKey) ? "ViewQuality" : "ViewPaper";
    const DlgDispStringRow* table = Ui_DlgTextTable("Property_0");
    for (int i = 0; table && table[i].ids[0]; ++i) {
        if (table[i].ids[0] != kViewButton || std::strcmp(table[i].key, key) != 0) continue;
        // An empty text leaves the button's present caption alone.
        if (table[i].text[0]) SetDlgItemTextW(page, kViewButton, table[i].text);
        return;
    }
}

// Finds its own entry by control handle, using the context of the parent page. Scroll messages end
// here; the rest must go on to the recorded previous procedure, or the control would lose its
// normal behaviour.
LRESULT CALLBACK Ui_PreviewPaneProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    PreviewSubclassEntry entry{};
    const PageContext* context = Mdl_GetPageContext(GetParent(window));
    if (!FindEntry(Mdl_GetPageWorkArea(context), window, true, entry) || !entry.previous)
        return DefWindowProcW(window, msg, wParam, lParam);
    if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
        ScrollBy(window, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, wParam);
        return 0;
    }
    return CallWindowProcW(entry.previous, window, msg, wParam, lParam);
}

void Ui_PreviewMsgHandler(int pageKey, HWND page, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        // Here the context arrives in lParam, while the later messages look it up from the page.
        const auto* context = reinterpret_cast<const PageContext*>(lParam);
        Ui_SubclassPreviewPane(pageKey, page, context);
        Ui_SetPreviewScroll(page, context, Ui_WorkAreaField<LONG>(context, sc::kWorkAreaPrinterView));
        // The flag lies in the shared work area, so the address is refreshed for the first page
        // that gets here and not again for each page of the sheet.
        if (Mdl_GetPageWorkArea(context) && !Ui_WorkAreaField<LONG>(context, sc::kWorkAreaDeviceAddressFetched)) {
            Mdl_RefreshDeviceAddress(nullptr, context);
            Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaDeviceAddressFetched, 1);
        }
        // The device's header/footer names stand in the presets before any page shows them.
        if (Ui_Model() && Ui_Model()->HeaderFooterNumberIsHeaderFooter)
            Prn_LoadDeviceHeaderFooters(page, const_cast<PageContext*>(context));
        break;
    }
    case WM_COMMAND: {
        // A button click has notification code 0 (BN_CLICKED); other notifications from controls
        // are ignored.
        if (HIWORD(wParam) != 0) break;
        const PageContext* context = Mdl_GetPageContext(page);
        if (LOWORD(wParam) == kViewButton) {
            const LONG printerView = Ui_WorkAreaField<LONG>(context, sc::kWorkAreaPrinterView) ? 0 : 1;
            Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaPrinterView, printerView);
            Ui_SetPreviewScroll(page, context, printerView);
            Ui_SetViewButtonText(pageKey, page, printerView);
            InvalidateRect(page, nullptr, FALSE);
        } else if (LOWORD(wParam) == kPrinterInfoButton) {
            OpenPrinterInfo(page, context);
        }
        break;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The view may have been switched or scrolled on another page since this one was last
        // shown, so bars and caption are set again from the shared fields.
        if (!header || header->code != PSN_SETACTIVE) break;
        const PageContext* context = Mdl_GetPageContext(page);
        const LONG printerView = Ui_WorkAreaField<LONG>(context, sc::kWorkAreaPrinterView);
        Ui_SetPreviewScroll(page, context, printerView);
        Ui_SetViewButtonText(pageKey, page, printerView);
        break;
    }
    default: break;
    }
}

void Ui_EnablePrinterInfoButton(HWND page, PageContext* context)
{
    HWND button = GetDlgItem(page, kPrinterInfoButton);
    if (!button) return;
    const char first = Ui_WorkAreaField<char>(context, sc::kWorkAreaDeviceAddress);
    // This must precede the tip below, which depends on whether the button ended up enabled.
    Mdl_EnableIfVisible(button, first != 0);
    // Greyed, the button says what it lacks: the printer's network address, and where it is given.
    constexpr int kNoAddressTip = 690;
    // The button's own style bit is read because IsWindowVisible would also be false while a
    // parent is hidden.
    const bool shown = (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE) != 0;  // the page itself may be hidden yet
    Cst_SetGreyedTip(page, kPrinterInfoButton, kNoAddressTip, shown && !IsWindowEnabled(button));
}
