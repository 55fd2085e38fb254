// Property sheets. A page's record is copied when the page is made; its template is read once,
// by the one template reader, when the sheet starts, and its window is made when the page is
// first shown. Leaving a page asks it with PSN_KILLACTIVE (a TRUE answer in DWLP_MSGRESULT keeps
// it); OK asks the current page, then applies every page that has a window (PSN_APPLY, which a
// page refuses with PSNRET_INVALID or PSNRET_INVALID_NOCHANGEPAGE), then closes; Cancel asks
// PSN_QUERYCANCEL and sends PSN_RESET to every page that has a window. The keys are the dialog
// manager's, the page's controls in the tab order between the tabs and the buttons, and Ctrl+Tab
// or Ctrl+Page Down (Ctrl+Shift+Tab, Ctrl+Page Up) turns to the next (previous) page as a click
// on its tab does.
#include "comctl32/propsheet.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "sandbox/sandbox.h"
#include "user32/controls.h"
#include "user32/dialog.h"
#include "win/commctrl.h"
#include "win/kernel32.h"
#include "win/ui_control.h"
#include "win/wstr.h"

struct _PSP {
    PROPSHEETPAGEW page;   // the caller's record, as copied (a shorter version padded with zeros)
    std::u16string title;  // PSP_USETITLE's text, kept beyond the caller's string
    std::u16string templateName;
};

namespace platform::ui {
namespace {

struct PropSheetGlobals {
    std::set<HPROPSHEETPAGE> live;
    SheetRefusal refusal = SheetRefusal::None;
};

PropSheetGlobals& Globals()
{
    static PropSheetGlobals* g = [] {
        auto* made = new PropSheetGlobals;
        OnSandboxReset([made] { made->refusal = SheetRefusal::None; });
        return made;
    }();
    return *g;
}

constexpr int kMargin = 7;

struct SheetPage {
    HPROPSHEETPAGE handle = nullptr;
    DialogTemplateRecord record;  // read once when the sheet starts
    bool readable = false;
    HWND window = nullptr;  // made when first shown
};

struct SheetState : ControlState {
    std::vector<SheetPage> pages;
    int current = -1;
    HWND tab = nullptr;
    RECT pageArea{};  // where pages go, in the sheet's client coordinates
    bool ended = false;
    INT_PTR result = 0;  // 1 once something was applied
    int restart = 0;     // ID_PSREBOOTSYSTEM or ID_PSRESTARTWINDOWS asked by a page
    std::u16string captionFormat;
};

SheetState* Sheet(HWND sheet) { return StateOf<SheetState>(sheet); }

LRESULT NotifyPage(HWND sheet, HWND page, UINT code, LPARAM lParam = 0)
{
    if (!IsWindow(page)) return 0;
    PSHNOTIFY notice{};
    notice.hdr.hwndFrom = sheet;
    notice.hdr.idFrom = 0;
    notice.hdr.code = code;
    notice.lParam = lParam;
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

bool ReadPageTemplate(SheetPage& page)
{
    const PROPSHEETPAGEW& psp = page.handle->page;
    const void* data = nullptr;
    size_t size = 0;
    if (psp.dwFlags & PSP_DLGINDIRECT) {
        data = psp.pResource;
        size = 16u << 20;  // a template in memory carries no size
    } else if (!FindDialogResource(psp.hInstance, psp.pszTemplate, data, size)) {
        return false;
    }
    std::string error;
    if (!ReadDialogTemplate(data, size, page.record, error)) {
        LogWarning("property page template refused: " + error);
        return false;
    }
    // A page is a child of the sheet whatever its template says.
    page.record.style =
        (page.record.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE)) |
        WS_CHILD | DS_CONTROL;
    page.record.x = 0;
    page.record.y = 0;
    return true;
}

bool MakePageWindow(HWND sheet, SheetState& s, int index)
{
    SheetPage& page = s.pages[static_cast<size_t>(index)];
    if (page.window) return true;
    if (!page.readable) return false;
    PROPSHEETPAGEW& psp = page.handle->page;
    if ((psp.dwFlags & PSP_USECALLBACK) && psp.pfnCallback && !psp.pfnCallback(nullptr, PSPCB_CREATE, &psp))
        return false;
    HWND window =
        CreateDialogFromRecord(psp.hInstance, page.record, sheet, psp.pfnDlgProc, reinterpret_cast<LPARAM>(&psp));
    SheetState* live = Sheet(sheet);
    if (!live || !window) return false;
    live->pages[static_cast<size_t>(index)].window = window;
    // Right after the tabs in the z-order: the page's controls come between the tabs and the
    // buttons in the tab order.
    SetWindowPos(window, live->tab, live->pageArea.left, live->pageArea.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

// A shown sheet keeps the focus inside it: a focus left on a page now hidden (or nowhere) goes to
// the shown page's first tab stop, else to the tabs.
void KeepFocusInSheet(HWND sheet)
{
    SheetState* s = Sheet(sheet);
    if (!s || !IsWindowVisible(sheet) || s->current < 0) return;
    const HWND focus = GetFocus();
    if (focus && IsWindowVisible(focus) && IsChild(sheet, focus)) return;
    const HWND page = s->pages[static_cast<size_t>(s->current)].window;
    const HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
    SetDialogFocus(sheet, first ? first : s->tab);
}

// Shows page `index`: made when first needed, told PSN_SETACTIVE, the others hidden.
bool ShowPage(HWND sheet, int index)
{
    SheetState* s = Sheet(sheet);
    if (!s || index < 0 || index >= static_cast<int>(s->pages.size())) return false;
    if (!MakePageWindow(sheet, *s, index)) return false;
    if (!(s = Sheet(sheet))) return false;
    HWND page = s->pages[static_cast<size_t>(index)].window;
    int old = s->current;
    s->current = index;
    SendMessageW(s->tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (old >= 0 && old != index && static_cast<size_t>(old) < s->pages.size())
        ShowWindow(s->pages[static_cast<size_t>(old)].window, SW_HIDE);
    NotifyPage(sheet, page, PSN_SETACTIVE);
    ShowWindow(page, SW_SHOW);
    KeepFocusInSheet(sheet);
    return true;
}

// Asks the current page to let go; false when it refuses.
bool LeaveCurrent(HWND sheet)
{
    SheetState* s = Sheet(sheet);
    if (!s || s->current < 0) return true;
    HWND page = s->pages[static_cast<size_t>(s->current)].window;
    return NotifyPage(sheet, page, PSN_KILLACTIVE) == FALSE;
}

bool ChangePage(HWND sheet, int index)
{
    SheetState* s = Sheet(sheet);
    if (!s || index == s->current) return s != nullptr;
    if (!LeaveCurrent(sheet)) return false;
    return ShowPage(sheet, index);
}

// PSN_APPLY to every page with a window; false when one refuses.
bool ApplyAll(HWND sheet, bool closing)
{
    SheetState* s = Sheet(sheet);
    if (!s) return false;
    for (size_t i = 0; i < s->pages.size(); ++i) {
        HWND page = s->pages[i].window;
        if (!page) continue;
        LRESULT answer = NotifyPage(sheet, page, PSN_APPLY, closing ? TRUE : FALSE);
        if (!(s = Sheet(sheet))) return false;
        if (answer == PSNRET_INVALID) {
            ShowPage(sheet, static_cast<int>(i));
            return false;
        }
        if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
    }
    s->result = 1;
    return true;
}

void PressOk(HWND sheet)
{
    if (!LeaveCurrent(sheet) || !ApplyAll(sheet, true)) return;
    if (SheetState* s = Sheet(sheet)) s->ended = true;
}

void PressCancel(HWND sheet)
{
    SheetState* s = Sheet(sheet);
    if (!s) return;
    if (s->current >= 0 && NotifyPage(sheet, s->pages[static_cast<size_t>(s->current)].window, PSN_QUERYCANCEL)) return;
    for (size_t i = 0; (s = Sheet(sheet)) && i < s->pages.size(); ++i)
        if (s->pages[i].window) NotifyPage(sheet, s->pages[i].window, PSN_RESET);
    if ((s = Sheet(sheet))) s->ended = true;
}

void PressApply(HWND sheet)
{
    if (!LeaveCurrent(sheet)) return;
    if (ApplyAll(sheet, false)) EnableWindow(GetDlgItem(sheet, IDC_PROPSHEET_APPLY), FALSE);
    // The current page is active again after an Apply.
    if (SheetState* s = Sheet(sheet); s && s->current >= 0)
        NotifyPage(sheet, s->pages[static_cast<size_t>(s->current)].window, PSN_SETACTIVE);
}

void PressHelp(HWND sheet)
{
    SheetState* s = Sheet(sheet);
    if (s && s->current >= 0) NotifyPage(sheet, s->pages[static_cast<size_t>(s->current)].window, PSN_HELP);
}

// The turn a key asks of the sheet's pages: Ctrl+Tab and Ctrl+Page Down the next one, with Shift
// or Page Up the previous one; 0 for any other key.
int PageStep(HWND sheet, const MSG& message)
{
    if (message.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 ||
        (message.hwnd != sheet && !IsChild(sheet, message.hwnd)))
        return 0;
    switch (message.wParam) {
    case VK_TAB: return GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
    case VK_NEXT: return 1;
    case VK_PRIOR: return -1;
    default: return 0;
    }
}

// The sheet's own keys turn the pages, round them, before the dialog manager takes the rest.
bool SheetKeys(HWND sheet, MSG* message)
{
    SheetState* s = Sheet(sheet);
    const int step = s && message ? PageStep(sheet, *message) : 0;
    const int count = s ? static_cast<int>(s->pages.size()) : 0;
    if (!step || count == 0) return IsDialogMessageW(sheet, message) != FALSE;
    ChangePage(sheet, (std::max(s->current, 0) + step + count) % count);
    return true;
}

int IndexOfWindow(const SheetState& s, HWND page)
{
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (s.pages[i].window == page) return static_cast<int>(i);
    return -1;
}

int IndexOfHandle(const SheetState& s, HPROPSHEETPAGE handle)
{
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (s.pages[i].handle == handle) return static_cast<int>(i);
    return -1;
}

void AddTab(HWND sheet, SheetState& s, const SheetPage& page, int index)
{
    std::u16string title = page.handle->title;
    if (title.empty()) title = page.record.title;
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    SendMessageW(s.tab, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    (void)sheet;
}

bool AddPage(HWND sheet, HPROPSHEETPAGE handle)
{
    SheetState* s = Sheet(sheet);
    if (!s || !Globals().live.count(handle)) return false;
    SheetPage page;
    page.handle = handle;
    page.readable = ReadPageTemplate(page);
    s->pages.push_back(std::move(page));
    AddTab(sheet, *s, s->pages.back(), static_cast<int>(s->pages.size()) - 1);
    return true;
}

bool RemovePage(HWND sheet, int index)
{
    SheetState* s = Sheet(sheet);
    if (!s || index < 0 || index >= static_cast<int>(s->pages.size())) return false;
    HWND window = s->pages[static_cast<size_t>(index)].window;
    HPROPSHEETPAGE handle = s->pages[static_cast<size_t>(index)].handle;
    s->pages.erase(s->pages.begin() + index);
    SendMessageW(s->tab, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
    bool wasCurrent = s->current == index;
    if (s->current > index) s->current--;
    if (wasCurrent) s->current = -1;
    if (window) DestroyWindow(window);
    DestroyPropertySheetPage(handle);
    if (wasCurrent && (s = Sheet(sheet)) && !s->pages.empty())
        ShowPage(sheet, std::min(index, static_cast<int>(s->pages.size()) - 1));
    return true;
}

INT_PTR CALLBACK SheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam)
{
    SheetState* s = Sheet(sheet);
    if (!s) return FALSE;
    auto answer = [sheet](LONG_PTR value) {
        SetWindowLongPtrW(sheet, DWLP_MSGRESULT, value);
        return TRUE;
    };
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(static_cast<DWORD>(wParam))) {
        case IDOK: PressOk(sheet); return TRUE;
        case IDCANCEL: PressCancel(sheet); return TRUE;
        case IDC_PROPSHEET_APPLY: PressApply(sheet); return TRUE;
        case IDHELP: PressHelp(sheet); return TRUE;
        default: return FALSE;
        }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->hwndFrom != s->tab) return FALSE;
        if (header->code == TCN_SELCHANGING) return answer(LeaveCurrent(sheet) ? FALSE : TRUE);
        if (header->code == TCN_SELCHANGE) {
            ShowPage(sheet, static_cast<int>(SendMessageW(s->tab, TCM_GETCURSEL, 0, 0)));
            return TRUE;
        }
        return FALSE;
    }
    case PSM_SETCURSEL: {
        int index = lParam ? IndexOfHandle(*s, reinterpret_cast<HPROPSHEETPAGE>(lParam)) : static_cast<int>(wParam);
        return answer(ChangePage(sheet, index));
    }
    case PSM_SETCURSELID: {
        // The page made from the template of that resource id (an integer template name).
        int index = -1;
        for (size_t i = 0; i < s->pages.size() && index < 0; ++i) {
            const PROPSHEETPAGEW& page = s->pages[i].handle->page;
            if (!(page.dwFlags & PSP_DLGINDIRECT) && IS_INTRESOURCE(page.pszTemplate) &&
                reinterpret_cast<uintptr_t>(page.pszTemplate) == static_cast<uintptr_t>(lParam))
                index = static_cast<int>(i);
        }
        return answer(index >= 0 && ChangePage(sheet, index));
    }
    case PSM_ADDPAGE: return answer(AddPage(sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam)));
    case PSM_REMOVEPAGE: {
        int index = lParam ? IndexOfHandle(*s, reinterpret_cast<HPROPSHEETPAGE>(lParam)) : static_cast<int>(wParam);
        return answer(RemovePage(sheet, index));
    }
    case PSM_CHANGED: EnableWindow(GetDlgItem(sheet, IDC_PROPSHEET_APPLY), TRUE); return answer(0);
    case PSM_UNCHANGED: EnableWindow(GetDlgItem(sheet, IDC_PROPSHEET_APPLY), FALSE); return answer(0);
    case PSM_APPLY: PressApply(sheet); return answer(TRUE);
    case PSM_PRESSBUTTON:
        switch (static_cast<int>(wParam)) {
        case PSBTN_OK: PressOk(sheet); break;
        case PSBTN_CANCEL: PressCancel(sheet); break;
        case PSBTN_APPLYNOW: PressApply(sheet); break;
        case PSBTN_HELP: PressHelp(sheet); break;
        default: break;
        }
        return answer(0);
    case PSM_GETTABCONTROL: return answer(reinterpret_cast<LONG_PTR>(s->tab));
    case PSM_GETCURRENTPAGEHWND:
        return answer(s->current >= 0 ? reinterpret_cast<LONG_PTR>(s->pages[static_cast<size_t>(s->current)].window)
                                      : 0);
    case PSM_SETTITLEW: {
        std::u16string title = lParam && !IS_INTRESOURCE(reinterpret_cast<LPCWSTR>(lParam))
                                   ? std::u16string(wstr::View(reinterpret_cast<LPCWSTR>(lParam)))
                                   : std::u16string();
        if (wParam & PSH_PROPTITLE) title = u"Properties for " + title;
        SetWindowTextW(sheet, title.c_str());
        return answer(0);
    }
    case PSM_QUERYSIBLINGS:
        for (size_t i = 0; (s = Sheet(sheet)) && i < s->pages.size(); ++i)
            if (HWND page = s->pages[i].window)
                if (LRESULT r = SendMessageW(page, PSM_QUERYSIBLINGS, wParam, lParam)) return answer(r);
        return answer(0);
    case PSM_CANCELTOCLOSE:
        SetDlgItemTextW(sheet, IDCANCEL, u"Close");
        EnableWindow(GetDlgItem(sheet, IDOK), FALSE);
        return answer(0);
    case PSM_REBOOTSYSTEM: s->restart = ID_PSREBOOTSYSTEM; return answer(0);
    case PSM_RESTARTWINDOWS:
        if (s->restart != ID_PSREBOOTSYSTEM) s->restart = ID_PSRESTARTWINDOWS;
        return answer(0);
    case PSM_INDEXTOHWND: {
        auto i = static_cast<size_t>(wParam);
        return answer(i < s->pages.size() ? reinterpret_cast<LONG_PTR>(s->pages[i].window) : 0);
    }
    case PSM_HWNDTOINDEX: return answer(IndexOfWindow(*s, reinterpret_cast<HWND>(wParam)));
    case PSM_INDEXTOPAGE: {
        auto i = static_cast<size_t>(wParam);
        return answer(i < s->pages.size() ? reinterpret_cast<LONG_PTR>(s->pages[i].handle) : 0);
    }
    case PSM_PAGETOINDEX: return answer(IndexOfHandle(*s, reinterpret_cast<HPROPSHEETPAGE>(lParam)));
    case PSM_ISDIALOGMESSAGE: return answer(SheetKeys(sheet, reinterpret_cast<MSG*>(lParam)));
    case PSM_GETRESULT: return answer(s->ended ? s->result : -1);
    case WM_CLOSE: PressCancel(sheet); return TRUE;
    default: return FALSE;
    }
}

HWND MakeButton(HWND sheet, int id, const char16_t* text, int x, int y, DWORD style)
{
    return CreateWindowExW(0, u"Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, 75, 23, sheet,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

}  // namespace

bool SheetRefusalIs(int kind) { return static_cast<int>(Globals().refusal) == kind; }

INT_PTR RunPropertySheet(const SheetSpec& spec)
{
    // The sheet window: a dialog without a template, sized to the largest page.
    HWND sheet = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kDialogClass, spec.caption.c_str(),
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 10, 10, spec.owner, nullptr,
                                 nullptr, nullptr);
    Window* w = PeekWindowRecord(sheet);
    if (!w) return -1;
    w->isDialog = true;
    FontBaseUnits(9, w->baseUnitX, w->baseUnitY);
    auto state = std::make_unique<SheetState>();
    SheetState& s = *state;
    w->state = std::move(state);
    SetWindowLongPtrW(sheet, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&SheetProc));

    LONG pageWidth = 0, pageHeight = 0;
    for (HPROPSHEETPAGE handle : spec.pages) {
        if (!Globals().live.count(handle)) continue;
        SheetPage page;
        page.handle = handle;
        page.readable = ReadPageTemplate(page);
        if (page.readable) {
            int bx, by;
            TemplateBaseUnits(page.record, bx, by);
            pageWidth = std::max<LONG>(pageWidth, page.record.cx * bx / 4);
            pageHeight = std::max<LONG>(pageHeight, page.record.cy * by / 8);
        }
        s.pages.push_back(std::move(page));
    }
    RECT tabRect{kMargin, kMargin, kMargin + pageWidth + 8, kMargin + pageHeight + 28};
    s.tab = CreateWindowExW(0, u"SysTabControl32", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP, tabRect.left,
                            tabRect.top, tabRect.right - tabRect.left, tabRect.bottom - tabRect.top, sheet,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(IDC_PROPSHEET_TAB)), nullptr, nullptr);
    for (size_t i = 0; i < s.pages.size(); ++i) AddTab(sheet, s, s.pages[i], static_cast<int>(i));
    s.pageArea = tabRect;
    SendMessageW(s.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&s.pageArea));
    // Tabs that take more than one row push the pages down: the strip grows by those rows.
    if (const LONG missing = pageHeight - (s.pageArea.bottom - s.pageArea.top); missing > 0) {
        tabRect.bottom += missing;
        s.pageArea.bottom += missing;
        SetWindowPos(s.tab, nullptr, 0, 0, tabRect.right - tabRect.left, tabRect.bottom - tabRect.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    bool help = spec.hasHelp;
    for (const SheetPage& page : s.pages) help = help || (page.handle->page.dwFlags & PSP_HASHELP);
    int y = tabRect.bottom + kMargin;
    int x = tabRect.right;
    std::vector<std::pair<int, const char16_t*>> buttons = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    if (!spec.noApply) buttons.emplace_back(IDC_PROPSHEET_APPLY, u"Apply");
    if (help) buttons.emplace_back(IDHELP, u"Help");
    x -= static_cast<int>(buttons.size()) * 81 - 6;
    // The buttons are a group of their own, which the arrows move along.
    for (const auto& [id, text] : buttons) {
        MakeButton(sheet, id, text, x, y, id == IDOK ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON);
        x += 81;
    }
    EnableWindow(GetDlgItem(sheet, IDC_PROPSHEET_APPLY), FALSE);
    if ((w = PeekWindowRecord(sheet))) {
        LONG width = tabRect.right + kMargin + w->clientInset.left + w->clientInset.right;
        LONG height = y + 23 + kMargin + w->clientInset.top + w->clientInset.bottom;
        SetWindowPos(sheet, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    }

    int start = std::clamp(spec.startPage, 0, std::max(0, static_cast<int>(s.pages.size()) - 1));
    if (s.pages.empty() || !ShowPage(sheet, start)) {
        LogWarning("property sheet: its first page could not be made");
        DestroyWindow(sheet);
        return -1;
    }
    ShowWindow(sheet, SW_SHOW);
    KeepFocusInSheet(sheet);
    if (spec.modeless) return reinterpret_cast<INT_PTR>(sheet);

    bool ownerWasEnabled = spec.owner && IsWindowEnabled(spec.owner);
    if (ownerWasEnabled) EnableWindow(spec.owner, FALSE);
    RunModalLoop(
        sheet,
        [sheet] {
            SheetState* live = Sheet(sheet);
            return !live || live->ended;
        },
        [sheet](MSG& message) {
            return SendMessageW(sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&message)) != 0;
        });
    INT_PTR result = 0;
    std::vector<HPROPSHEETPAGE> handles;
    if (SheetState* live = Sheet(sheet)) {
        if (!live->ended) LogWarning("property sheet left without an answer: cancelled");
        result = live->restart ? live->restart : live->result;
        for (const SheetPage& page : live->pages) handles.push_back(page.handle);
    }
    DestroyWindow(sheet);
    for (HPROPSHEETPAGE handle : handles) DestroyPropertySheetPage(handle);
    if (ownerWasEnabled && IsWindow(spec.owner)) EnableWindow(spec.owner, TRUE);
    return result;
}

}  // namespace platform::ui

using platform::ui::Globals;

WINBASEAPI HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page)
{
    if (!page || (page->dwSize != PROPSHEETPAGEW_V1_SIZE && page->dwSize != PROPSHEETPAGEW_V2_SIZE &&
                  page->dwSize != PROPSHEETPAGEW_V3_SIZE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (Globals().refusal == platform::SheetRefusal::CreatePage) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* made = new _PSP{};
    std::memcpy(&made->page, page, page->dwSize);
    made->page.dwSize = page->dwSize;
    if ((page->dwFlags & PSP_USETITLE) && page->pszTitle && !IS_INTRESOURCE(page->pszTitle)) {
        made->title = wstr::View(page->pszTitle);
        made->page.pszTitle = made->title.c_str();
    }
    if (!(page->dwFlags & PSP_DLGINDIRECT) && page->pszTemplate && !IS_INTRESOURCE(page->pszTemplate)) {
        made->templateName = wstr::View(page->pszTemplate);
        made->page.pszTemplate = made->templateName.c_str();
    }
    Globals().live.insert(made);
    if ((made->page.dwFlags & PSP_USECALLBACK) && made->page.pfnCallback && page->dwSize >= PROPSHEETPAGEW_V2_SIZE)
        made->page.pfnCallback(nullptr, PSPCB_ADDREF, &made->page);
    return made;
}

WINBASEAPI BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page)
{
    if (!Globals().live.erase(page)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if ((page->page.dwFlags & PSP_USECALLBACK) && page->page.pfnCallback)
        page->page.pfnCallback(nullptr, PSPCB_RELEASE, &page->page);
    delete page;
    return TRUE;
}

WINBASEAPI INT_PTR PropertySheetW(const PROPSHEETHEADERW* header)
{
    if (!header || (header->dwSize != sizeof(PROPSHEETHEADERW) && header->dwSize != PROPSHEETHEADERW_V1_SIZE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    platform::ui::SheetSpec spec;
    spec.owner = header->hwndParent;
    spec.caption = header->pszCaption && !IS_INTRESOURCE(header->pszCaption)
                       ? std::u16string(wstr::View(header->pszCaption))
                       : u"";
    if (header->dwFlags & PSH_PROPTITLE) spec.caption = u"Properties for " + spec.caption;
    spec.noApply = (header->dwFlags & PSH_NOAPPLYNOW) != 0;
    spec.hasHelp = (header->dwFlags & PSH_HASHELP) != 0;
    spec.modeless = (header->dwFlags & PSH_MODELESS) != 0;
    spec.startPage = (header->dwFlags & PSH_USEPSTARTPAGE) ? 0 : static_cast<int>(header->nStartPage);
    for (UINT i = 0; i < header->nPages; ++i) {
        HPROPSHEETPAGE page =
            (header->dwFlags & PSH_PROPSHEETPAGE)
                ? CreatePropertySheetPageW(reinterpret_cast<const PROPSHEETPAGEW*>(
                      reinterpret_cast<const BYTE*>(header->ppsp) + static_cast<size_t>(i) * header->ppsp->dwSize))
                : header->phpage[i];
        if (page) spec.pages.push_back(page);
    }
    return platform::ui::RunPropertySheet(spec);
}

namespace platform {

void SetSheetRefusal(SheetRefusal refusal) { ui::Globals().refusal = refusal; }

}  // namespace platform
