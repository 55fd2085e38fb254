// Tooltips ("tooltips_class32"): tools are windows or rectangles of windows with a text (or a
// text asked for with TTN_GETDISPINFOW). A tool added with TTF_SUBCLASS has its window
// subclassed, so the mouse moving over it shows the tip after the initial delay; the tip hides
// after the pop-up delay, when the mouse leaves the tool (checked on a short timer, as nothing
// tells a window the mouse went) or at a click or key, all on the platform's clock. A tooltip is
// always a topmost popup window, whatever style it was made with. A tracking tool shows where TTM_TRACKPOSITION
// puts it (kept inside the bounds a popup of its window has) while TTM_TRACKACTIVATE holds it on. What is shown is readable: the tip's window text,
// its rectangle and whether it is visible. A tool whose window is destroyed goes with it.
#include <algorithm>

#include "sandbox/sandbox.h"
#include "user32/controls.h"
#include "user32/win.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kLeaveTimer = 3;
constexpr UINT kLeaveCheck = 100;  // milliseconds between two looks at where the mouse is
constexpr LONG kCharWidth = 6;     // the tip's text is measured at the dialog font's average width
constexpr LONG kLineHeight = 14;

struct Tool {
    UINT flags = 0;
    HWND window = nullptr;  // the window the tool belongs to (notifications go there)
    UINT_PTR id = 0;        // with TTF_IDISHWND, the tool's own window
    RECT rect{};            // the tool's area in `window`'s client coordinates (not with TTF_IDISHWND)
    HINSTANCE instance = nullptr;
    std::u16string text;
    bool textCallback = false;  // LPSTR_TEXTCALLBACKW: asked with TTN_GETDISPINFOW
    LPARAM param = 0;
};

struct TooltipState : ControlState {
    std::vector<Tool> tools;
    bool active = true;  // TTM_ACTIVATE
    int maxWidth = -1;   // TTM_SETMAXTIPWIDTH; -1 for none
    int initial = 500;   // TTM_SETDELAYTIME, milliseconds
    int autopop = 5000;
    int reshow = 100;
    int pending = -1;       // the tool the mouse is over, waiting for the initial delay
    int shown = -1;         // the tool whose tip is shown
    bool tracking = false;  // a tracking tool is on
    POINT trackAt{0, 0};
};

// Tooltips alive now, so a window that goes can be taken out of all of them.
std::vector<HWND>& LiveTooltips()
{
    static auto* list = [] {
        auto* made = new std::vector<HWND>;
        OnSandboxReset([made] { made->clear(); });
        return made;
    }();
    return *list;
}

// The tip's font: the one set with WM_SETFONT, else the system's.
HFONT TipFont(HWND tooltip)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(tooltip, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HWND ToolWindow(const Tool& t) { return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.window; }

bool SameTool(const Tool& t, const TTTOOLINFOW& info) { return t.window == info.hwnd && t.id == info.uId; }

int FindTool(const TooltipState& s, const TTTOOLINFOW* info)
{
    if (!info) return -1;
    for (size_t i = 0; i < s.tools.size(); ++i)
        if (SameTool(s.tools[i], *info)) return static_cast<int>(i);
    return -1;
}

std::u16string ToolText(HWND tooltip, const Tool& t)
{
    if (!t.textCallback) return t.text;
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = tooltip;
    info.hdr.idFrom = t.id;
    info.hdr.code = TTN_GETDISPINFOW;
    info.uFlags = t.flags;
    info.lParam = t.param;
    SendTo(t.window, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
    if (info.lpszText && !IS_INTRESOURCE(info.lpszText)) return std::u16string(wstr::View(info.lpszText));
    return std::u16string(wstr::View(info.szText));
}

void Notify(HWND tooltip, const Tool& t, UINT code)
{
    NMHDR header{tooltip, t.id, code};
    SendTo(t.window, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&header));
}

void Hide(HWND tooltip, TooltipState& s)
{
    KillTimer(tooltip, kShowTimer);
    KillTimer(tooltip, kPopTimer);
    KillTimer(tooltip, kLeaveTimer);
    s.pending = -1;
    if (s.shown < 0) return;
    Tool t = s.tools[static_cast<size_t>(s.shown)];
    s.shown = -1;
    ShowWindow(tooltip, SW_HIDE);
    Notify(tooltip, t, TTN_POP);
}

// Where a tip of `size` whose preferred top-left is `at` shows: below the cursor, or above it
// when there is no room below, and moved back inside its bounds (KeepInPopupBounds).
POINT KeepInView(HWND tool, POINT at, SIZE size)
{
    const RECT bounds = PopupBounds(tool, size);
    if (at.y + size.cy > bounds.bottom) {
        POINT cursor{};
        GetCursorPos(&cursor);
        at.y = std::min(cursor.y, bounds.bottom) - size.cy - 2;
    }
    return KeepInPopupBounds(tool, at, size);
}

// The size of a tip showing `text` in the tip's font as it paints, its lines broken at
// `wrapWidth` pixels.
SIZE TipSize(HWND tooltip, const std::u16string& text, LONG wrapWidth)
{
    RECT need{0, 0, wrapWidth, 0};
    if (HDC dc = GetDC(tooltip)) {
        HGDIOBJ old = SelectObject(dc, TipFont(tooltip));
        DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(tooltip, dc);
    } else {
        need.right = static_cast<LONG>(text.size()) * kCharWidth;
        need.bottom = kLineHeight;
    }
    return SIZE{need.right - need.left + 8, need.bottom - need.top + 6};
}

// Gives tool `index`'s tip its text, wrapped to the maximum width and never wider than the window
// it shows over (all a person sees of the screen), and puts it at `at` (screen coordinates) kept
// inside its bounds. False when there is no text to show.
bool PlaceTip(HWND tooltip, TooltipState& s, int index, POINT at)
{
    const Tool t = s.tools[static_cast<size_t>(index)];
    const std::u16string text = ToolText(tooltip, t);
    if (!IsWindow(tooltip) || text.empty()) return false;
    LONG wrap = s.maxWidth > 8 ? s.maxWidth - 8 : 4096;
    RECT window{};
    if (GetWindowRect(GetAncestor(ToolWindow(t), GA_ROOT), &window) && window.right - window.left > 8 + kCharWidth)
        wrap = std::min<LONG>(wrap, window.right - window.left - 8);
    const SIZE size = TipSize(tooltip, text, wrap);
    at = (t.flags & TTF_TRACK) ? KeepInPopupBounds(ToolWindow(t), at, size) : KeepInView(ToolWindow(t), at, size);
    SetWindowTextW(tooltip, text.c_str());
    SetWindowPos(tooltip, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// Shows tool `index` with its text at `at` (PlaceTip).
void Show(HWND tooltip, TooltipState& s, int index, POINT at)
{
    if (!PlaceTip(tooltip, s, index, at)) {
        if (IsWindow(tooltip)) Hide(tooltip, s);
        return;
    }
    s.shown = index;
    Notify(tooltip, s.tools[static_cast<size_t>(index)], TTN_SHOW);
    if (IsWindow(tooltip)) ShowWindow(tooltip, SW_SHOWNA);
}

// Whether the cursor is over the tool: its window, or its rectangle of its window.
bool MouseOverTool(const Tool& t)
{
    POINT at{};
    GetCursorPos(&at);
    HWND window = ToolWindow(t);
    RECT box{};
    if (t.flags & TTF_IDISHWND) {
        if (!GetWindowRect(window, &box)) return false;
    } else {
        box = t.rect;
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        OffsetRect(&box, origin.x, origin.y);
    }
    return InRect(box, at);
}

// The tool under a point of window `window`'s client area, or -1.
int ToolAt(const TooltipState& s, HWND window, POINT at)
{
    for (size_t i = 0; i < s.tools.size(); ++i) {
        const Tool& t = s.tools[i];
        if (t.flags & TTF_TRACK) continue;
        if ((t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) == window
                                     : (t.window == window && InRect(t.rect, at)))
            return static_cast<int>(i);
    }
    return -1;
}

void Relay(HWND tooltip, TooltipState& s, const MSG& m)
{
    if (!s.active || s.tracking) return;
    switch (m.message) {
    case WM_MOUSEMOVE: {
        int tool = ToolAt(s, m.hwnd, POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)});
        if (tool == s.shown && tool >= 0) return;
        if (tool < 0) {
            Hide(tooltip, s);
            return;
        }
        bool wasShown = s.shown >= 0;
        if (wasShown) Hide(tooltip, s);
        s.pending = tool;
        SetTimer(tooltip, kShowTimer, static_cast<UINT>(wasShown ? s.reshow : s.initial), nullptr);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN: Hide(tooltip, s); return;
    default: return;
    }
}

// The subclass a tooltip puts on the window of a TTF_SUBCLASS tool, one entry per tooltip (its
// handle is the entry's id): the mouse and keys of the window reach the tooltip, then go on down
// the window's chain.
LRESULT ToolSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR)
{
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_KEYDOWN) {
        const auto tooltip = reinterpret_cast<HWND>(id);
        if (auto* s = StateOf<TooltipState>(tooltip)) Relay(tooltip, *s, MSG{window, message, wParam, lParam, 0, {}});
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void Subclass(HWND tooltip, HWND window)
{
    if (IsWindow(window)) SetWindowSubclass(window, &ToolSubclassProc, reinterpret_cast<UINT_PTR>(tooltip), 0);
}

// Takes the tooltip's subclass off `window` unless another of its tools still needs it.
void Unsubclass(HWND tooltip, HWND window, const TooltipState& s)
{
    for (const Tool& t : s.tools)
        if ((t.flags & TTF_SUBCLASS) && ToolWindow(t) == window) return;
    if (IsWindow(window)) RemoveWindowSubclass(window, &ToolSubclassProc, reinterpret_cast<UINT_PTR>(tooltip));
}

void RemoveTool(HWND tooltip, TooltipState& s, int index)
{
    if (index == s.shown || index == s.pending) Hide(tooltip, s);
    Tool t = s.tools[static_cast<size_t>(index)];
    s.tools.erase(s.tools.begin() + index);
    if (s.shown > index) s.shown--;
    if (s.pending > index) s.pending--;
    if (t.flags & TTF_SUBCLASS) Unsubclass(tooltip, ToolWindow(t), s);
}

bool CopyToolOut(const Tool& t, TTTOOLINFOW* out)
{
    if (!out || out->cbSize < offsetof(TTTOOLINFOW, lParam)) return false;
    out->uFlags = t.flags;
    out->hwnd = t.window;
    out->uId = t.id;
    out->rect = t.rect;
    out->hinst = t.instance;
    if (out->cbSize >= offsetof(TTTOOLINFOW, lpReserved)) out->lParam = t.param;
    return true;
}

LRESULT Tooltip_AddTool(HWND tooltip, TooltipState& s, const TTTOOLINFOW* info)
{
    if (!info || info->cbSize < offsetof(TTTOOLINFOW, lParam) || FindTool(s, info) >= 0) return FALSE;
    Tool t;
    t.flags = info->uFlags;
    t.window = info->hwnd;
    t.id = info->uId;
    t.rect = info->rect;
    t.instance = info->hinst;
    t.param = info->cbSize >= offsetof(TTTOOLINFOW, lpReserved) ? info->lParam : 0;
    if (info->lpszText == LPSTR_TEXTCALLBACKW) t.textCallback = true;
    else if (info->lpszText && !IS_INTRESOURCE(info->lpszText)) t.text = wstr::View(info->lpszText);
    // A tool of a window that is gone, or going, is refused: nothing would ever remove it.
    Window* owner = PeekWindowRecord(ToolWindow(t));
    if (!owner || owner->destroying) return FALSE;
    s.tools.push_back(t);
    if (t.flags & TTF_SUBCLASS) Subclass(tooltip, ToolWindow(t));
    return TRUE;
}

}  // namespace

bool TooltipShown()
{
    for (HWND tooltip : LiveTooltips())
        if (auto* s = StateOf<TooltipState>(tooltip); s && s->shown >= 0 && IsWindowVisible(tooltip)) return true;
    return false;
}

// A window that goes takes its tools with it, from every tooltip.
void ForgetToolsOf(HWND window)
{
    std::vector<HWND> tooltips = LiveTooltips();
    for (HWND tooltip : tooltips) {
        auto* s = StateOf<TooltipState>(tooltip);
        if (!s) continue;
        for (size_t i = s->tools.size(); i-- > 0;) {
            const Tool& t = s->tools[i];
            if (t.window == window || ToolWindow(t) == window) RemoveTool(tooltip, *s, static_cast<int>(i));
        }
    }
}

namespace {

// The tip: its text on the info colours inside a thin frame.
void Tooltip_Paint(const Window& w, HDC dc, const RECT& client)
{
    SelectObject(dc, TipFont(w.handle));
    FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
    FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    RECT label = client;
    InflateRect(&label, -4, -3);
    DrawTextW(dc, w.text.c_str(), -1, &label,
              DT_WORDBREAK | DT_EXPANDTABS | ((w.style & TTS_NOPREFIX) ? DT_NOPREFIX : 0));
}

// ---- Message handlers ----

LRESULT Tooltip_DelTool(HWND window, TooltipState& s, const TTTOOLINFOW* info)
{
    int index = FindTool(s, info);
    if (index >= 0) RemoveTool(window, s, index);
    return 0;
}

LRESULT Tooltip_GetToolInfo(const TooltipState& s, const TTTOOLINFOW* info, LPARAM lParam)
{
    int index = FindTool(s, info);
    return index >= 0 && CopyToolOut(s.tools[static_cast<size_t>(index)], reinterpret_cast<TTTOOLINFOW*>(lParam));
}

LRESULT Tooltip_GetCurrentTool(const TooltipState& s, LPARAM lParam)
{
    if (s.shown < 0) return FALSE;
    if (lParam) CopyToolOut(s.tools[static_cast<size_t>(s.shown)], reinterpret_cast<TTTOOLINFOW*>(lParam));
    return TRUE;
}

// TTM_SETTOOLINFOW changes a tool's rectangle and text, TTM_NEWTOOLRECTW only its rectangle,
// TTM_UPDATETIPTEXTW only its text (shown at once when the tool's tip is up).
LRESULT Tooltip_ChangeTool(HWND window, TooltipState& s, UINT message, const TTTOOLINFOW* info)
{
    int index = FindTool(s, info);
    if (index < 0) return 0;
    Tool& t = s.tools[static_cast<size_t>(index)];
    if (message != TTM_UPDATETIPTEXTW) t.rect = info->rect;
    if (message != TTM_NEWTOOLRECTW) {
        t.textCallback = info->lpszText == LPSTR_TEXTCALLBACKW;
        t.text = !t.textCallback && info->lpszText && !IS_INTRESOURCE(info->lpszText)
                     ? std::u16string(wstr::View(info->lpszText))
                     : std::u16string();
        // A tip shown gets its new text at once, measured again where it stands.
        RECT box{};
        if (s.shown == index && GetWindowRect(window, &box) &&
            !PlaceTip(window, s, index, (t.flags & TTF_TRACK) ? s.trackAt : POINT{box.left, box.top}))
            Hide(window, s);
    }
    return 0;
}

LRESULT Tooltip_GetText(HWND window, const TooltipState& s, const TTTOOLINFOW* info, WPARAM wParam, LPARAM lParam)
{
    int index = FindTool(s, info);
    auto* out = reinterpret_cast<TTTOOLINFOW*>(lParam);
    if (index < 0 || !out || !out->lpszText) return 0;
    std::u16string text = ToolText(window, s.tools[static_cast<size_t>(index)]);
    size_t room = wParam ? static_cast<size_t>(wParam) : 80;
    return static_cast<LRESULT>(wstr::Copy(out->lpszText, room, text));
}

LRESULT Tooltip_Activate(HWND window, TooltipState& s, WPARAM wParam)
{
    s.active = wParam != 0;
    if (!s.active) Hide(window, s);
    return 0;
}

LRESULT Tooltip_SetMaxWidth(TooltipState& s, LPARAM lParam)
{
    int old = s.maxWidth;
    s.maxWidth = static_cast<int>(lParam);
    return old;
}

// A delay in milliseconds; a negative one puts back the default. TTDT_AUTOMATIC sets all three
// from the initial delay.
LRESULT Tooltip_SetDelayTime(TooltipState& s, WPARAM wParam, LPARAM lParam)
{
    int value = static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))));
    switch (static_cast<int>(wParam)) {
    case TTDT_AUTOMATIC:
        s.initial = value < 0 ? 500 : value;
        s.autopop = value < 0 ? 5000 : value * 10;
        s.reshow = value < 0 ? 100 : value / 5;
        break;
    case TTDT_INITIAL: s.initial = value < 0 ? 500 : value; break;
    case TTDT_AUTOPOP: s.autopop = value < 0 ? 5000 : value; break;
    case TTDT_RESHOW: s.reshow = value < 0 ? 100 : value; break;
    default: break;
    }
    return 0;
}

LRESULT Tooltip_GetDelayTime(const TooltipState& s, WPARAM wParam)
{
    switch (static_cast<int>(wParam)) {
    case TTDT_INITIAL: return s.initial;
    case TTDT_AUTOPOP: return s.autopop;
    case TTDT_RESHOW: return s.reshow;
    default: return -1;
    }
}

LRESULT Tooltip_TrackActivate(HWND window, TooltipState& s, const TTTOOLINFOW* info, WPARAM wParam)
{
    int index = FindTool(s, info);
    if (!wParam) {
        s.tracking = false;
        Hide(window, s);
        return 0;
    }
    if (index < 0) return 0;
    s.tracking = true;
    Show(window, s, index, s.trackAt);
    return 0;
}

LRESULT Tooltip_TrackPosition(HWND window, TooltipState& s, LPARAM lParam)
{
    s.trackAt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT box{};
    if (s.tracking && s.shown >= 0 && GetWindowRect(window, &box)) {
        const POINT at = KeepInPopupBounds(ToolWindow(s.tools[static_cast<size_t>(s.shown)]), s.trackAt,
                                           SIZE{box.right - box.left, box.bottom - box.top});
        SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

// The tool waiting for its tip shows it now, below the cursor.
LRESULT Tooltip_Popup(HWND window, TooltipState& s)
{
    if (s.pending >= 0) {
        POINT at;
        GetCursorPos(&at);
        Show(window, s, s.pending, POINT{at.x, at.y + 20});
    }
    return 0;
}

// The initial delay has passed (the tip shows and its time to pop starts) or the tip's time is up.
LRESULT Tooltip_Timer(HWND window, TooltipState* s, WPARAM wParam)
{
    if (wParam == kShowTimer) {
        KillTimer(window, kShowTimer);
        if (s->pending >= 0) {
            POINT at;
            GetCursorPos(&at);
            int tool = s->pending;
            s->pending = -1;
            Show(window, *s, tool, POINT{at.x, at.y + 20});
            if ((s = StateOf<TooltipState>(window)) && s->shown >= 0) {
                SetTimer(window, kPopTimer, static_cast<UINT>(s->autopop), nullptr);
                SetTimer(window, kLeaveTimer, kLeaveCheck, nullptr);
            }
        }
    } else if (wParam == kPopTimer) {
        Hide(window, *s);
    } else if (wParam == kLeaveTimer) {
        if (!s->tracking && s->shown >= 0 && !MouseOverTool(s->tools[static_cast<size_t>(s->shown)])) Hide(window, *s);
    }
    return 0;
}

LRESULT Tooltip_Destroy(HWND window, TooltipState& s)
{
    Hide(window, s);
    while (!s.tools.empty()) RemoveTool(window, s, static_cast<int>(s.tools.size()) - 1);
    return 0;
}

LRESULT Tooltip_NcDestroy(HWND window)
{
    auto& live = LiveTooltips();
    live.erase(std::remove(live.begin(), live.end(), window), live.end());
    return 0;
}

}  // namespace

LRESULT TooltipWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) {
        w->state = std::make_unique<TooltipState>();
        w->style = (w->style & ~WS_CHILD) | WS_POPUP;
        w->exStyle |= WS_EX_TOPMOST;
        LiveTooltips().push_back(window);
    }
    auto* s = dynamic_cast<TooltipState*>(w->state.get());
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    const auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControl(window, message, wParam, 0, [&](HDC dc, const RECT& client, HBRUSH) {
            if (Window* live = PeekWindowRecord(window)) Tooltip_Paint(*live, dc, client);
        });
    case TTM_ADDTOOLW: return Tooltip_AddTool(window, *s, info);
    case TTM_DELTOOLW: return Tooltip_DelTool(window, *s, info);
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s->tools.size());
    case TTM_GETTOOLINFOW: return Tooltip_GetToolInfo(*s, info, lParam);
    case TTM_ENUMTOOLSW:
        return wParam < s->tools.size() && CopyToolOut(s->tools[wParam], reinterpret_cast<TTTOOLINFOW*>(lParam));
    case TTM_GETCURRENTTOOLW: return Tooltip_GetCurrentTool(*s, lParam);
    case TTM_SETTOOLINFOW:
    case TTM_NEWTOOLRECTW:
    case TTM_UPDATETIPTEXTW: return Tooltip_ChangeTool(window, *s, message, info);
    case TTM_GETTEXTW: return Tooltip_GetText(window, *s, info, wParam, lParam);
    case TTM_ACTIVATE: return Tooltip_Activate(window, *s, wParam);
    case TTM_SETMAXTIPWIDTH: return Tooltip_SetMaxWidth(*s, lParam);
    case TTM_GETMAXTIPWIDTH: return s->maxWidth;
    case TTM_SETDELAYTIME: return Tooltip_SetDelayTime(*s, wParam, lParam);
    case TTM_GETDELAYTIME: return Tooltip_GetDelayTime(*s, wParam);
    case TTM_RELAYEVENT:
        if (lParam) Relay(window, *s, *reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_TRACKACTIVATE: return Tooltip_TrackActivate(window, *s, info, wParam);
    case TTM_TRACKPOSITION: return Tooltip_TrackPosition(window, *s, lParam);
    case TTM_POP: Hide(window, *s); return 0;
    case TTM_POPUP:
    case TTM_UPDATE: return Tooltip_Popup(window, *s);
    case WM_TIMER: return Tooltip_Timer(window, s, wParam);
    case WM_DESTROY: return Tooltip_Destroy(window, *s);
    case WM_NCDESTROY: return Tooltip_NcDestroy(window);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui

bool platform::TooltipShowing() { return platform::ui::TooltipShown(); }
