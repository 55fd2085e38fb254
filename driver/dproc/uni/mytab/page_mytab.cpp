// The My Tab page (template 800), its scrollable panel (802) that holds the copied controls under
// the information panel, and the waiting box (840) shown while the panel is rebuilt after a
// right-click command. The page's left part is that of every document page; its Edit button opens
// the edit dialog, its Default button is the panel's.
#include <algorithm>

#include "cst/cst_display.h"
#include "devmode/user_registry.h"
#include "dialog_helpers.h"
#include "easyset/easyset_selector.h"
#include "mytab/page_mytab.h"
#include "docpages/page_basics.h"
#include "docpages/page_finishing.h"
#include "docpages/page_layout.h"
#include "docpages/page_other.h"
#include "docpages/page_stamp.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "preview/preview.h"
#include "preview/preview_pane.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "ui/ui_tab_tips.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/prsht.h"
#include "win/user32_paint.h"

namespace sc = sheet_context;
using namespace mytab;

namespace {

// Slot numbers handed to Mdl_DeviceSlot. Either slot may come back empty, so both callers test the
// pointer before they call through it.
constexpr int kSlotDrawLogoImage = 10;
constexpr int kSlotDlgProc = 13;
using DeviceDlgProc = LRESULT (*)(int pageKey, HWND, UINT, WPARAM, LPARAM, int* handled);
using DrawLogoImageProc = BOOL (*)(HDC, HWND, RECT*, int);
// The page goes by this key, not by its template number, towards the preview handler, the preview
// drawing and the device library's hook. The panel gives the hook its template number instead.
constexpr int kPreviewKey = 100;
constexpr int kPreview = 1235, kIconPanel = 1123;
// In pixels, like the record's scroll position it is added to.
constexpr int kLineStep = 20;
// Notification code of the made-up activation notices. RefreshPanel dispatches one straight to the
// copied controls, while a rebuild sends one to the panel's window so that PanelNotify handles it
// and sets the enable states too.
constexpr UINT kRefreshNotice = static_cast<UINT>(-200);  // PSN_SETACTIVE

// Help pairs of the page and of the edit dialog.
// clang-format off
const DWORD kHelpIds[] = {
    page_frame::kFrame, kNoHelp, kPreview, kNoHelp, kIconPanel, kNoHelp, kEasySetLabel, 9570, kEasySetCombo, 9570,
    kEasySetSave, 9580, kEasySetEdit, 9590, kTopLine, kNoHelp, kEdit, 201, edit::kCatalogueLabel, 211,
    edit::kCatalogue, 211, edit::kToLeft, 212, edit::kToRight, 213, edit::kLeftLabel, 214, edit::kLeftList, 214,
    edit::kRightLabel, 215, edit::kRightList, 215, edit::kUp, 216, edit::kDown, 217, edit::kAcross, 218,
    edit::kDelete, 219, page_frame::kBottomRule, kNoHelp, kDefault, 9510, kViewButton, 11000, kPrinterInfoButton, 9520,
    0, 0,
};
// clang-format on

// Disabled when the user may not change document settings.
constexpr int kNoRightsList[] = {kPreview,     kIconPanel,   kViewButton, kEasySetLabel, kEasySetCombo,
                                 kEasySetSave, kEasySetEdit, kEdit,       kDefault};

// Null until WM_INITDIALOG has stored the context, since a dialog already gets some messages
// before that one. Handlers that can run so early have to cope with null, as SheetRecord does.
PageContext* ContextOf(HWND window) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(window, DWLP_USER)); }

// The record is looked up in the sheet's work area at each use and not kept across calls:
// DestroyPanel frees it and clears the field, after which this returns null. That is why handlers
// fetch it again after a call that may run panel code.
MyTabRecord* SheetRecord(const PageContext* context)
{
    return context ? Ui_WorkAreaField<MyTabRecord*>(context, sc::kWorkAreaMyTabRecord) : nullptr;
}

// The device library's hook; true when it took the message (its result in `result`).
bool DeviceHook(int dialogId, HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto hook = reinterpret_cast<DeviceDlgProc>(Mdl_DeviceSlot(kSlotDlgProc));
    // Without a device library hook the message counts as not taken and `result` stays as the
    // caller set it.
    if (!hook) return false;
    int handled = 0;
    *result = hook(dialogId, window, message, wParam, lParam, &handled);
    return handled != 0;
}

void ApplyTexts(HWND dialog, const char* table) { Ui_ShowDialogTexts(dialog, table); }

// Walks the id and topic pairs two entries at a time up to the pair whose id is 0. An id paired
// with kNoHelp still counts as found; a null list gives false.
bool HasHelpPair(const DWORD* pairs, int id)
{
    for (const DWORD* pair = pairs; pair && pair[0]; pair += 2)
        if (static_cast<int>(pair[0]) == id) return true;
    return false;
}

// The enable state of every page whose controls My Tab may show, on the panel.
void EnablePages(HWND panel, PageContext* context)
{
    basics::EnableControls(panel, context);
    Page_EnableLayoutControls(panel, context);
    Page_EnableFinishingControls(panel, context);
    Page_EnableWOControls(panel, context);
    Page_EnableOtherControls(panel, context);
}

// ---- Page ----

LRESULT InitPage(HWND page, PageContext* context)
{
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    ApplyTexts(page, "Property_MT1");
    // The low four style bits hold the button type. Set to BS_PUSHBUTTON, the button is drawn
    // through NM_CUSTOMDRAW in PageNotify; left as an owner-drawn one, it would ask through
    // WM_DRAWITEM, which PageDrawItem answers.
    if (Mdl_GetOsVersionClass() > 1)
        if (HWND edit = GetDlgItem(page, kEdit))
            SetWindowLongW(edit, GWL_STYLE, (GetWindowLongW(edit, GWL_STYLE) & ~0xF) | BS_PUSHBUTTON);
    Cst_CreateStopIconTooltips(page);
    // A tooltip window still noted in the work area is destroyed before its handle is overwritten,
    // as nothing could reach it afterwards. IsWindow skips a handle whose window has already gone.
    HWND earlier = Ui_WorkAreaField<HWND>(context, sc::kWorkAreaMyTabTooltip);
    if (earlier && IsWindow(earlier)) DestroyWindow(earlier);
    Ui_SetWorkAreaField(context, sc::kWorkAreaMyTabTooltip, Cst_CreateTooltipWindow(page));
    // Creates the panel. Its WM_INITDIALOG runs inside this call and makes the record, so the
    // record can be read only below this line.
    Ui_MyTabPanelControl(page, context, FALSE, TRUE);
    Page_DisableWithoutRights(page, context, kNoRightsList);
    const MyTabRecord* record = SheetRecord(context);
    // When the page set forbids editing, the button is disabled as well as hidden, because a
    // hidden but enabled button can still be reached by its keyboard mnemonic.
    if (Ui_GetMyTabPageSet(page) && record && record->pageSet && !Ui_MyTabEditingAllowed(*record->pageSet)) {
        Mdl_ShowDlgItem(page, kEdit, FALSE);
        EnableWindow(GetDlgItem(page, kEdit), FALSE);
    }
    // Zero tells the dialog manager not to set the default focus; PageNotify places it when the
    // page becomes active.
    return 0;
}

// Help and apply are settled here and return early. Other notices go on to the panel by a direct
// call of its procedure, with activation first doing the page's own share, and the Edit button's
// custom drawing comes last, if the panel returned 0.
LRESULT PageNotify(HWND page, PageContext* context, WPARAM wParam, LPARAM lParam)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header) return 0;
    MyTabRecord* record = SheetRecord(context);
    if (header->code == PSN_HELP) {
        Mdl_ShowHelp(page, HELP_CONTEXT, kPageHelp);
        return 0;
    }
    if (header->code == PSN_APPLY) {
        Mdl_WriteExcelJobCtrl(Mdl_GetPrinterHandle(context), Ui_WorkAreaField<LONG>(context, sc::kWorkAreaExcelJobCtrl),
                              Mdl_VendorWord());
        HWND panel = record ? record->panel : nullptr;
        HWND check = panel ? GetDlgItem(panel, kDontShow) : nullptr;
        // A missing or disabled check box leaves the stored value as it is; otherwise the value is
        // written as a LONG of 1 for checked and 0 for not.
        if (check && IsWindowEnabled(check)) {
            const LONG state = IsDlgButtonChecked(panel, kDontShow) == BST_CHECKED ? 1 : 0;
            Ui_WriteMyTabValue(context, reinterpret_cast<const BYTE*>(&state), sizeof state, 1);
        }
        return 0;
    }
    if (header->code == PSN_SETACTIVE && record) {
        record->tag = kMyTabTag;
        // A rebuild asked for while another page was showing is carried out now, before focus and
        // enable states are set on the page, and clears the flag when done.
        if (record->flags & kMyTabRebuild) Ui_MyTabPanelControl(page, context, TRUE, FALSE);
        Page_FocusTabControl(page);
        Ui_EnablePrinterInfoButton(page, context);
        Page_DisableWithoutRights(page, context, kNoRightsList);
    }
    // Preset to 0, which lets the property sheet leave the page. A handler reached through the
    // call below can set 1 to keep the page active.
    if (header->code == PSN_KILLACTIVE) SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
    record = SheetRecord(context);
    const LRESULT result =
        record && record->panel ? Prc_DocMyTabChildProc(record->panel, WM_NOTIFY, wParam, lParam) : 0;
    record = SheetRecord(context);
    // The tag is dropped only when the page is really left; with a message result of 1 the page
    // stays active and keeps it.
    if (header->code == PSN_KILLACTIVE && record && GetWindowLongPtrW(page, DWLP_MSGRESULT) != 1) record->tag = 0;
    // The panel returns 0 for custom-draw notices unless the device hook takes them, so the page's
    // own Edit button gets its turn here.
    if (result == 0 && header->code == NM_CUSTOMDRAW && header->idFrom == static_cast<UINT_PTR>(kEdit)) {
        const auto* draw = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
        if (draw->dwDrawStage == CDDS_PREPAINT) {
            Ui_CustomDrawIconButton(draw, 5, kEditCustomDrawIcon);
            // A dialog procedure hands back a notification's result through DWLP_MSGRESULT; the 1
            // returned below only says that the result is set. CDRF_SKIPDEFAULT keeps the button
            // from drawing its own text over ours.
            SetWindowLongPtrW(page, DWLP_MSGRESULT, CDRF_SKIPDEFAULT);
            return 1;
        }
    }
    return result;
}

void VerticalScroll(HWND page, PageContext* context, WPARAM wParam, LPARAM lParam)
{
    HWND bar = GetDlgItem(page, kScrollBar);
    MyTabRecord* record = SheetRecord(context);
    // WM_VSCROLL from another control, or before the record exists, is ignored.
    if (!record || reinterpret_cast<HWND>(lParam) != bar) return;
    LONG position = record->scrollPosition;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: position -= kLineStep; break;
    case SB_LINEDOWN: position += kLineStep; break;
    case SB_PAGEUP: position -= record->scrollStep; break;
    case SB_PAGEDOWN: position += record->scrollStep; break;
    // The message carries the thumb position in its upper 16 bits, read here as a signed number.
    case SB_THUMBTRACK: position = static_cast<SHORT>(HIWORD(wParam)); break;
    case SB_TOP: position = 0; break;
    // This and the steps above may overshoot either end; Ui_ScrollMyTabPanel limits the position
    // to between 0 and the range less one page.
    case SB_BOTTOM: position = record->scrollRange; break;
    default: return;  // the thumb's release position changes nothing: tracking moved the panel already
    }
    Ui_ScrollMyTabPanel(page, bar, record, position);
}

// Whether the screen point lies on `window`.
bool IsOver(HWND window, POINT screen)
{
    RECT box{};
    return window && IsWindowVisible(window) && GetWindowRect(window, &box) && PtInRect(&box, screen);
}

// The wheel reaches the page when no window under the mouse took it. It scrolls the panel by a
// quarter of its delta (30 pixels a notch) while the panel's scroll bar has the focus, or when the
// mouse is over the panel or its scroll bar.
void Wheel(HWND page, PageContext* context, WPARAM wParam, LPARAM lParam)
{
    HWND bar = GetDlgItem(page, kScrollBar);
    MyTabRecord* record = SheetRecord(context);
    if (!bar || !record) return;
    // Screen coordinates are negative on a monitor left of or above the primary one, hence the
    // signed casts.
    const POINT mouse{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    if (GetFocus() != bar && !IsOver(bar, mouse) && !IsOver(record->panel, mouse)) return;
    // The delta is positive when the wheel turns away from the user, so subtracting it moves
    // towards the top: from position 100, one notch of 120 gives 100 - 30 = 70.
    Ui_ScrollMyTabPanel(page, bar, record, record->scrollPosition - static_cast<SHORT>(HIWORD(wParam)) / 4);
}

LRESULT PageCommand(HWND page, PageContext* context, WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (id == kEdit) {
        // The edit dialog is modal. The panel is rebuilt only on IDOK; after any other result it
        // stays as it was.
        if (MyDialogBox(Ui_DialogLibrary(), page, kEditTemplate, Ui_MyTabEditDlgProc,
                        reinterpret_cast<LPARAM>(context)) == IDOK)
            Ui_MyTabPanelControl(page, context, TRUE, FALSE);
        return 1;
    }
    if (id == kDefault) {
        const MyTabRecord* record = SheetRecord(context);
        // Goes to the panel's procedure directly, with the original parameters, so PanelCommand
        // sees the same id and its result becomes the page's.
        return record && record->panel ? Prc_DocMyTabChildProc(record->panel, WM_COMMAND, wParam, lParam) : 0;
    }
    return 0;
}

LRESULT PageDrawItem(HWND page, PageContext* context, const DRAWITEMSTRUCT* item)
{
    if (!item) return 0;
    switch (item->CtlID) {
    case kEdit: Ui_DrawIconButton(page, kEdit, item, kEditIcon); return 1;
    case kIconPanel:
        Ui_DrawSettingIcons(item->hDC, &item->rcItem, page, Ui_WorkAreaField<HWND>(context, sc::kWorkAreaMyTabTooltip));
        return 1;
    case kPreview: Ui_DrawPreview(kPreviewKey, page, item->hDC, &item->rcItem, context, 0); return 1;
    default: return 0;
    }
}

LRESULT PagePaint(HWND page)
{
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint run even when there is no logo to draw: the 1 returned below
    // suppresses default handling, and without them the update area would stay invalid and
    // WM_PAINT would keep coming.
    HDC dc = BeginPaint(page, &paint);
    if (auto draw = reinterpret_cast<DrawLogoImageProc>(Mdl_DeviceSlot(kSlotDrawLogoImage))) {
        RECT client;
        GetClientRect(page, &client);
        draw(dc, page, &client, 1);
    }
    EndPaint(page, &paint);
    return 1;
}

// ---- Panel ----

}  // namespace

// Turns the content height, in dialog units, into the pixel values scrolling works with: the
// visible page, the whole range and the step of a page scroll. Content that fits hides the bar and
// leaves those three values untouched.
void Ui_SetMyTabScrollRange(HWND panel, MyTabRecord* record)
{
    HWND page = GetParent(panel);
    HWND bar = GetDlgItem(page, kScrollBar);
    record->scrollPosition = 0;
    if (record->contentHeight <= kPanelHeight) {
        ShowWindow(bar, SW_HIDE);
        return;
    }
    RECT units{0, 0, 0, kPanelHeight};
    MapDialogRect(panel, &units);
    record->scrollPage = units.bottom;
    // The two extra dialog units leave a small margin below the last control.
    units = RECT{0, 0, 0, record->contentHeight + 2};
    MapDialogRect(panel, &units);
    record->scrollRange = units.bottom;
    const LONG page5 = record->scrollPage - record->scrollPage / 5;
    // A page scroll moves four fifths of the visible height, so a fifth stays in view, but never
    // more than the whole distance there is. With a page of 400 pixels, a range of 900 gives
    // min(500, 320) = 320, and a range of 600 gives min(200, 320) = 200.
    record->scrollStep = std::min(record->scrollRange - record->scrollPage, page5);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = record->scrollRange;
    info.nPage = static_cast<UINT>(record->scrollPage);
    info.nPos = 0;
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    ShowWindow(bar, SW_SHOW);
}

namespace {

// Runs when the panel is created and again at each rebuild, which sends WM_INITDIALOG to the
// living window. On a rebuild the record is still in the work area and is filled afresh; otherwise
// a new one is made, and if that fails the panel stays without copied controls.
void InitPanel(HWND panel, PageContext* context)
{
    SetWindowLongPtrW(panel, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    ApplyTexts(panel, "Property_MT1");
    MyTabRecord* record = SheetRecord(context);
    if (!record) {
        record = Ui_NewMyTabRecord();
        if (!record) return;
        Ui_SetWorkAreaField(context, sc::kWorkAreaMyTabRecord, record);
    }
    // Set before the steps below, which work on the record while the window is still being
    // created; Ui_MyTabPanelControl gets the handle only once all of this is done.
    record->panel = panel;
    Ui_BuildMyTabCatalogue(context, record);
    Ui_LoadMyTabList(context);
    record->tag = kMyTabTag;
    Ui_RebuildMyTabControls(panel, context);
    Ui_DispatchMyTabMessage(panel, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(context), context);
    record = SheetRecord(context);
    if (!record) return;
    // The waiting box exists only during a rebuild started from the right-click menu; otherwise
    // the field is null and no time is spent on progress.
    if (HWND box = Ui_WorkAreaField<HWND>(context, sc::kWorkAreaMyTabWaiting))
        Ui_FillMyTabProgress(box, record->clonedCount);
    Ui_SetMyTabScrollRange(panel, record);
}

// Passes WM_DESTROY on while the panel state still exists, then frees that state and the page set.
// The record itself goes only when the panel goes for good.
void DestroyPanel(HWND panel, PageContext* context)
{
    Ui_DispatchMyTabMessage(panel, WM_DESTROY, 0, 0, context);
    MyTabRecord* record = SheetRecord(context);
    if (record) {
        Ui_FreeMyTabPanelState(record);
        if (record->pageSet) GlobalFree(record->pageSet);
        // Cleared because the record may live on through a rebuild, and a later destroy would
        // otherwise free the same block again.
        record->pageSet = nullptr;
        // The rebuild flag means WM_INITDIALOG follows on the same window and needs this record,
        // along with its flags. Without the flag the record is freed and the work-area field
        // cleared, so that SheetRecord finds null rather than a dead pointer.
        if (!(record->flags & kMyTabRebuild)) {
            Ui_FreeMyTabRecord(record);
            Ui_SetWorkAreaField<MyTabRecord*>(context, sc::kWorkAreaMyTabRecord, nullptr);
        }
    }
    InvalidateRect(panel, nullptr, TRUE);
}

// The information panel's frame: two rounded rectangles, blue and light blue inside it.
void DrawInfoFrame(HDC dc, const MyTabRecord* record)
{
    // An empty or reversed rectangle means there is no frame to draw.
    if (!record || record->infoFrame.right <= record->infoFrame.left ||
        record->infoFrame.bottom <= record->infoFrame.top)
        return;
    RECT frame = record->infoFrame;
    // The frame is kept in unscrolled coordinates. The child windows are moved when the panel
    // scrolls, but the frame is painted, so it is shifted here.
    OffsetRect(&frame, 0, -record->scrollPosition);
    // COLORREF holds blue in its third byte, so both values are blues.
    const COLORREF colours[] = {0x00FF0000, 0x00FF8484};
    for (COLORREF colour : colours) {
        HPEN pen = CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        // The corners rounded over 5 pixels.
        const LONG l = frame.left, t = frame.top, r = frame.right - 1, b = frame.bottom - 1, c = 2;
        // Nine points, the last equal to the first, close the outline. For a frame of 0, 0, 100,
        // 50 it starts at (2, 0), runs to (97, 0) and cuts the corner to (99, 2).
        const POINT outline[] = {{l + c, t}, {r - c, t}, {r, t + c}, {r, b - c}, {r - c, b},
                                 {l + c, b}, {l, b - c}, {l, t + c}, {l + c, t}};
        Polyline(dc, outline, static_cast<int>(std::size(outline)));
        // The pen has to be out of the device context before it is deleted.
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        // Two pixels in on each side, so one pixel stays free between the two lines: the outer at
        // 0 and the inner at 2.
        InflateRect(&frame, -2, -2);
    }
}

void PaintPanel(HWND panel, const MyTabRecord* record)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(panel, &paint);
    DrawInfoFrame(dc, record);
    EndPaint(panel, &paint);
}

// Brings the panel up to date after a command changed a setting. The refreshing flag stands just
// while the made-up activation notice is dispatched, and the record is looked up again before the
// flag is cleared. Enable states come after the dispatch, so that they follow the new values.
void RefreshPanel(HWND panel, PageContext* context)
{
    Ui_RefreshPageOnActivate(panel, context, 0, TRUE, TRUE, 0xFF);
    if (MyTabRecord* record = SheetRecord(context)) record->flags |= kMyTabRefreshing;
    NMHDR notice{nullptr, 0, kRefreshNotice};
    Ui_DispatchMyTabMessage(panel, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice), context);
    if (MyTabRecord* record = SheetRecord(context)) record->flags &= ~kMyTabRefreshing;
    EnablePages(panel, context);
    // The page is invalidated, not just the panel, because the preview and the setting icons lie
    // on the page and show the same settings.
    InvalidateRect(GetParent(panel), nullptr, TRUE);
}

LRESULT PanelCommand(HWND panel, PageContext* context, WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (id == kMoreInfo) {
        Mdl_ShowHelp(panel, HELP_CONTEXT, kPageHelp);
        return 1;
    }
    if (id == kDontShow) {
        // Only marks the page as changed; the box's state is stored at PSN_APPLY in PageNotify.
        Ui_NotifyPageChanged(panel, context);
        return 1;
    }
    if (!Ui_DispatchMyTabMessage(panel, WM_COMMAND, wParam, lParam, context)) return 0;
    Page_SetFinishPosPictures(panel, context);
    const WORD code = HIWORD(wParam);
    // Typing in or leaving an edit control stops short of the refresh. Setting an edit's text
    // raises EN_UPDATE and EN_CHANGE as well, so a refresh that wrote to one would otherwise come
    // back here.
    if (code == EN_KILLFOCUS || code == EN_CHANGE || code == EN_UPDATE) return 1;
    const MyTabRecord* record = SheetRecord(context);
    // Default that changed nothing needs no refresh.
    if (id == kDefault && (!record || record->defaultChanged == 0)) return 1;
    RefreshPanel(panel, context);
    return 1;
}

void PanelContextMenu(HWND panel, PageContext* context, WPARAM wParam, LPARAM lParam)
{
    MyTabRecord* record = SheetRecord(context);
    // Tells the page's WM_CONTEXTMENU handler that this click was dealt with here; it then clears
    // the flag and shows no help of its own.
    if (record) record->flags |= kMyTabRightClickHandled;
    HWND clicked = reinterpret_cast<HWND>(wParam);
    HWND control = clicked;
    // A disabled control gets no mouse input, so a click on it arrives as one on the panel. For
    // that, and for a window without an id, the copied control under the point is searched by its
    // screen rectangle; if none matches, the clicked window itself is used.
    if (clicked == panel || GetDlgCtrlID(clicked) == 0) {
        const POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        for (LONG i = 0; record && record->controls && i < record->clonedCount; ++i) {
            RECT box;
            if (!record->controls[i] || !GetWindowRect(record->controls[i], &box)) continue;
            if (at.x >= box.left && at.x < box.right && at.y >= box.top && at.y < box.bottom) {
                control = record->controls[i];
                break;
            }
        }
    }
    const auto help = [&] {
        const MyTabRecord* now = SheetRecord(context);
        Mdl_ShowHelp(clicked, HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(now ? now->helpPairs : nullptr));
    };
    HWND page = GetParent(panel);
    // When the page set forbids editing, the menu is not offered and the click gives context help
    // instead.
    if (Ui_GetMyTabPageSet(page) && record && record->pageSet && !Ui_MyTabEditingAllowed(*record->pageSet)) {
        help();
        return;
    }
    if (!record || !Ui_ShowMyTabMenu(panel, control, lParam)) {
        help();
        return;
    }
    record = SheetRecord(context);
    // The rebuild flag is how a menu command asks for a new panel; without it the controls stay as
    // they are.
    if (!record || !(record->flags & kMyTabRebuild)) return;
    HWND box = CreateDialogParamW(Ui_DialogLibrary(), MAKEINTRESOURCEW(kWaitingTemplate), panel,
                                  Prc_DocMyTabWaitingProc, reinterpret_cast<LPARAM>(context));
    // Stored before the rebuild so that InitPanel can find the box and run its progress bar, and
    // cleared before the box is destroyed so that no dead handle stays behind. The box's parent,
    // the panel window, survives the rebuild. If the box could not be created, the rebuild goes on
    // without it.
    Ui_SetWorkAreaField(context, sc::kWorkAreaMyTabWaiting, box);
    Ui_MyTabPanelControl(page, context, TRUE, FALSE);
    Ui_SetWorkAreaField<HWND>(context, sc::kWorkAreaMyTabWaiting, nullptr);
    if (box) DestroyWindow(box);
}

LRESULT PanelNotify(HWND panel, PageContext* context, WPARAM wParam, LPARAM lParam)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header) return 0;
    switch (header->code) {
    case UDN_DELTAPOS:
    case PSN_HELP:
    case PSN_KILLACTIVE:
    case PSN_APPLY: return Ui_DispatchMyTabMessage(panel, WM_NOTIFY, wParam, lParam, context);
    case PSN_SETACTIVE: {
        const LRESULT result = Ui_DispatchMyTabMessage(panel, WM_NOTIFY, wParam, lParam, context);
        // After the dispatch, so that the enable states have the last word over what the
        // activation handlers did.
        EnablePages(panel, context);
        return result;
    }
    default: return 0;
    }
}

}  // namespace

// Has three uses: `create` makes the panel and wins over `rebuild`; `rebuild` alone renews the
// controls inside the living window; with both FALSE the panel and its record are destroyed.
// Without a context the page's own is taken.
void Ui_MyTabPanelControl(HWND page, PageContext* context, BOOL rebuild, BOOL create)
{
    if (!context) context = ContextOf(page);
    if (create) {
        HWND panel = CreateDialogParamW(Ui_DialogLibrary(), MAKEINTRESOURCEW(kPanelTemplate), page,
                                        Prc_DocMyTabChildProc, reinterpret_cast<LPARAM>(context));
        if (!panel) return;
        RECT area{};
        if (HWND frame = GetDlgItem(page, kPanelArea)) {
            GetWindowRect(frame, &area);
            // Both corners go from screen to page coordinates, as MoveWindow places a child
            // relative to its parent.
            MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&area), 2);
            MoveWindow(panel, area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
        }
        if (MyTabRecord* record = SheetRecord(context)) record->panel = panel;
        return;
    }
    MyTabRecord* record = SheetRecord(context);
    if (!record || !record->panel) return;
    HWND panel = record->panel;
    if (!rebuild) {
        // The panel goes for good, and the record with it: a rebuild still pending (the menu was
        // used on another page) has no panel left to rebuild.
        record->flags &= ~kMyTabRebuild;
        // DestroyPanel runs inside this call and frees the record, so `record` must not be used
        // after it.
        DestroyWindow(panel);
        return;
    }
    // Must be set before WM_DESTROY is sent: it is what makes DestroyPanel keep the record.
    record->flags |= kMyTabRebuild;
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // Back to the top first. InitPanel sets the position to 0 without moving anything, so a child
    // that outlived the rebuild while scrolled would stay displaced.
    Ui_ScrollMyTabPanel(page, GetDlgItem(page, kScrollBar), record, 0);
    // WM_DESTROY and WM_INITDIALOG are sent as plain messages and the window is not destroyed, so
    // its handle, place and parent stay valid. Both pass through the whole panel procedure, which
    // also frees and rebuilds the paper lists.
    SendMessageW(panel, WM_DESTROY, 0, 0);
    SendMessageW(panel, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(context));
    NMHDR notice{nullptr, 0, kRefreshNotice};
    SendMessageW(panel, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
    SetCursor(previous);
    if (MyTabRecord* now = SheetRecord(context)) now->flags &= ~kMyTabRebuild;
}

void Ui_ScrollMyTabPanel(HWND page, HWND scrollBar, MyTabRecord* record, LONG position)
{
    if (!record || !record->panel) return;
    // Limits the position to the last full page; content shorter than a page gives 0. With a range
    // of 900, a page of 400 and a position of 450, a page down of 320 asks for 770 and gets 500;
    // the delta of -50 moves the children up by 50.
    position = std::max<LONG>(0, std::min(position, record->scrollRange - record->scrollPage));
    const LONG delta = record->scrollPosition - position;
    if (delta == 0) return;
    // Every child of the panel moves by the difference.
    for (HWND child = GetWindow(record->panel, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT box;
        GetWindowRect(child, &box);
        MapWindowPoints(nullptr, record->panel, reinterpret_cast<POINT*>(&box), 2);
        SetWindowPos(child, nullptr, box.left, box.top + delta, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(scrollBar, SB_CTL, &info, TRUE);
    // Stored before the repaint, because DrawInfoFrame shifts the frame by this value.
    // UpdateWindow then paints at once, so the frame keeps up with the children while the thumb is
    // dragged.
    record->scrollPosition = position;
    InvalidateRect(record->panel, nullptr, TRUE);
    UpdateWindow(record->panel);
    (void)page;
}

void Ui_FillMyTabProgress(HWND box, LONG count)
{
    if (!box || count == 0) return;
    HWND bar = GetDlgItem(box, kProgress);
    // From NT 6 on the bar is set to its full position of 100 straight away, and the loop merely
    // keeps the box up for a hundred short sleeps; `count` does not matter here.
    if (Mdl_IsNT6OrLater()) {
        for (int i = 0; i < 100; ++i) {
            SendMessageW(bar, PBM_SETPOS, 100, 0);
            Sleep(1);
        }
        return;
    }
    // One step per copied control on a scale of 1000: 40 controls give steps of 25. More than 1000
    // would give a step of 0 and an endless loop, hence the minimum of 1.
    const LONG step = std::max<LONG>(1, 1000 / count);
    for (LONG position = 0; position < 1000; position += step) {
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        Sleep(1);
    }
}

void Ui_DrawIconButton(HWND dialog, int id, const DRAWITEMSTRUCT* item, int iconId)
{
    // Requests that announce just a change of focus or selection are left alone; drawing happens
    // when the whole button is asked for.
    if (!item || !(item->itemAction & ODA_DRAWENTIRE)) return;
    RECT box = item->rcItem;
    FillRect(item->hDC, &box, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(item->hDC, &box, (item->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    RECT inner{box.left + 3, box.top + 3, box.right - 2, box.bottom - 2};
    if (HICON icon = static_cast<HICON>(
            LoadImageW(Ui_DialogLibrary(), MAKEINTRESOURCEW(iconId), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR))) {
        // The icon is centred vertically: an inner height of 20 puts it (20 - 16) / 2 = 2 pixels
        // down.
        DrawIconEx(item->hDC, inner.left, inner.top + (inner.bottom - inner.top - 16) / 2, icon, 16, 16, 0, nullptr,
                   DI_NORMAL);
        // Loaded without LR_SHARED, so the icon belongs to this call and has to be destroyed.
        DestroyIcon(icon);
    }
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    RECT label{inner.left + 16, inner.top, inner.right, inner.bottom};
    SetBkMode(item->hDC, TRANSPARENT);
    SetTextColor(item->hDC, GetSysColor((item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    DrawTextW(item->hDC, text, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (item->itemState & ODS_FOCUS) {
        RECT focus{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
        DrawFocusRect(item->hDC, &focus);
    }
}

// Draws the icon, the text and the focus rectangle, but no face or edge, unlike Ui_DrawIconButton.
// With `x` at 5 the icon covers 5 to 21 from the left edge, and the text is centred in what
// remains.
int Ui_CustomDrawIconButton(const NMCUSTOMDRAW* draw, int x, int iconId)
{
    if (!draw || !draw->hdc) return 1;
    const RECT box = draw->rc;
    if (HICON icon = static_cast<HICON>(
            LoadImageW(Ui_DialogLibrary(), MAKEINTRESOURCEW(iconId), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR))) {
        DrawIconEx(draw->hdc, box.left + x, box.top + (box.bottom - box.top - 16) / 2, icon, 16, 16, 0, nullptr,
                   DI_NORMAL);
        DestroyIcon(icon);
    }
    WCHAR text[64] = {};
    GetWindowTextW(draw->hdr.hwndFrom, text, 64);
    RECT label{box.left + x + 16, box.top, box.right, box.bottom};
    const int mode = SetBkMode(draw->hdc, TRANSPARENT);
    const COLORREF color =
        SetTextColor(draw->hdc, GetSysColor((draw->uItemState & CDIS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    DrawTextW(draw->hdc, text, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The device context belongs to the control being drawn, so its text colour and background
    // mode are put back.
    SetTextColor(draw->hdc, color);
    SetBkMode(draw->hdc, mode);
    if (draw->uItemState & CDIS_FOCUS) {
        RECT focus{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
        DrawFocusRect(draw->hdc, &focus);
    }
    return 1;
}

// The order matters: the easy-set combo, preview and paper-list handlers see each message before
// the device hook, which may end the handling. The common dialog handling and the page's own cases
// run only if the hook leaves the message.
INT_PTR CALLBACK Prc_DocMyTabProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The first call builds the part of the library's state that attach left out, which the code
    // below relies on; later calls return at once.
    Ui_EnsureAttachComplete();
    if (message == WM_INITDIALOG) {
        // Stored ahead of everything else, so that the handlers called before InitPage can already
        // find the context through the window.
        if (lParam) SetWindowLongPtrW(page, DWLP_USER, lParam);
        Ui_InitSheetTabTips(page);
    }
    Es_EasySetComboProc(page, message, wParam, lParam);
    Ui_PreviewMsgHandler(kPreviewKey, page, message, wParam, lParam);
    if (message == WM_DESTROY) Prn_FreePaperLists(page, lParam);
    else if (message == WM_INITDIALOG)
        Prn_BuildPaperLists(page, wParam, lParam, reinterpret_cast<PageContext*>(lParam));
    LRESULT hooked = 0;
    if (DeviceHook(kPreviewKey, page, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(page, message, wParam, lParam);
    if (message == WM_INITDIALOG) Prn_RunPageInitChecks(page, reinterpret_cast<PageContext*>(lParam));
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(page);
    switch (message) {
    case WM_INITDIALOG: return InitPage(page, context);
    case WM_DESTROY: {
        // Destroys the panel while the page still has its context. Windows would destroy the child
        // only after this message, when the rest of the cleanup is over.
        Ui_MyTabPanelControl(page, context, FALSE, FALSE);
        HWND tooltip = Ui_WorkAreaField<HWND>(context, sc::kWorkAreaMyTabTooltip);
        if (tooltip && IsWindow(tooltip)) DestroyWindow(tooltip);
        Ui_SetWorkAreaField<HWND>(context, sc::kWorkAreaMyTabTooltip, nullptr);
        return 0;
    }
    case WM_PAINT: return PagePaint(page);
    case WM_DRAWITEM: return PageDrawItem(page, context, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_NOTIFY: return PageNotify(page, context, wParam, lParam);
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam); info && HasHelpPair(kHelpIds, info->iCtrlId))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return 0;
    case WM_CONTEXTMENU:
        // A set flag means the panel has already answered this click with its menu or help; it is
        // used up here so that the next click on the page shows help again.
        if (MyTabRecord* record = SheetRecord(context); record && (record->flags & kMyTabRightClickHandled))
            record->flags &= ~kMyTabRightClickHandled;
        else Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return 0;
    case WM_COMMAND: return PageCommand(page, context, wParam, lParam);
    case WM_VSCROLL: VerticalScroll(page, context, wParam, lParam); return 0;
    case WM_MOUSEWHEEL: Wheel(page, context, wParam, lParam); return 0;
    default: return 0;
    }
}

// Called by Windows for the panel and also directly by PageNotify and PageCommand with the page's
// messages, so wParam and lParam may describe a control of the page and not of the panel.
INT_PTR CALLBACK Prc_DocMyTabChildProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    Ui_EnsureAttachComplete();
    // Gets the page as its window, not the panel.
    Es_EasySetComboProc(GetParent(panel), message, wParam, lParam);
    if (message == WM_DESTROY) Prn_FreePaperLists(panel, lParam);
    else if (message == WM_INITDIALOG)
        Prn_BuildPaperLists(panel, wParam, lParam, reinterpret_cast<PageContext*>(lParam));
    LRESULT hooked = 0;
    if (DeviceHook(kPanelTemplate, panel, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(panel, message, wParam, lParam);
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(panel);
    switch (message) {
    case WM_INITDIALOG: InitPanel(panel, context); return 0;
    case WM_DESTROY: DestroyPanel(panel, context); return 0;
    case WM_PAINT: PaintPanel(panel, SheetRecord(context)); return 1;
    // Here wParam is the device context to draw into, so there is no BeginPaint, and the same
    // frame is drawn as for WM_PAINT.
    case WM_PRINTCLIENT: DrawInfoFrame(reinterpret_cast<HDC>(wParam), SheetRecord(context)); return 0;
    case WM_DRAWITEM:
        if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam); item && item->CtlID == kHintIcon)
            Cst_DrawHintIcon(item);
        // The hint icon's request is passed on as well after it has been drawn.
        return Ui_DispatchMyTabMessage(panel, message, wParam, lParam, context);
    case WM_MEASUREITEM: return Ui_DispatchMyTabMessage(panel, message, wParam, lParam, context);
    case WM_NOTIFY: return PanelNotify(panel, context, wParam, lParam);
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            if (const MyTabRecord* record = SheetRecord(context))
                Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP,
                             reinterpret_cast<ULONG_PTR>(record->helpPairs));
        return 0;
    case WM_CONTEXTMENU: PanelContextMenu(panel, context, wParam, lParam); return 1;
    case WM_COMMAND: return PanelCommand(panel, context, wParam, lParam);
    default: return 0;
    }
}

INT_PTR CALLBACK Prc_DocMyTabWaitingProc(HWND box, UINT message, WPARAM, LPARAM lParam)
{
    Ui_EnsureAttachComplete();
    if (message != WM_INITDIALOG) return 0;
    const bool nt6 = Mdl_IsNT6OrLater() != FALSE;
    // The upper limit has to match Ui_FillMyTabProgress, which goes to 100 from NT 6 on and counts
    // towards 1000 before it.
    SendDlgItemMessageW(box, kProgress, PBM_SETRANGE, 0, MAKELPARAM(0, nt6 ? 100 : 1000));
    SendDlgItemMessageW(box, kProgress, PBM_SETSTEP, 10, 0);
    SetWindowLongPtrW(box, DWLP_USER, lParam);
    ApplyTexts(box, "PgBar_MyTab_Waiting");
    return 0;
}
