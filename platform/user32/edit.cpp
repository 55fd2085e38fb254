// Edit controls, single- and multi-line: the text lives in the window's text; typing, deleting,
// replacing the selection and the control's own SetWindowText each report EN_UPDATE and then
// EN_CHANGE to the parent. Read-only edits refuse typing; ES_NUMBER edits refuse anything but
// digits; the limit refuses what goes past it with EN_MAXTEXT. The buddy of an up-down control with
// UDS_ARROWKEYS hands its Up and Down keys to that control, which steps. A click on a single-line
// edit puts the caret there, a double-click selects a word, Ctrl+A selects the whole text.
#include <algorithm>
#include <vector>

#include "user32/controls.h"
#include "user32/win.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

struct EditState : ControlState {
    DWORD selStart = 0;  // selection, in UTF-16 units; start may be after end (anchor, caret)
    DWORD selEnd = 0;
    DWORD limit = 0x7FFFFFFE;  // EM_LIMITTEXT; 0 asks for the largest
    bool modified = false;     // EM_GETMODIFY: changed by the user since the last reset
    WCHAR passwordChar = 0;
    int tabStop = 0;       // EM_SETTABSTOPS: the distance of the tab stops in dialog units; 0 the default
    DWORD firstShown = 0;  // a single-line edit scrolled sideways: the first character in view
};

// A single-line edit's text as it is drawn (password characters, tabs turned into blanks up to
// their stops, line breaks into blanks) and where each character starts, in pixels from the start
// of the text; the last entry is where the text ends.
struct LineLayout {
    std::u16string shown;
    std::vector<LONG> starts;  // one more than the text has characters
};

LineLayout LayOutLine(HDC dc, const std::u16string& text, const EditState& state)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const LONG average = std::max<LONG>(1, metrics.tmAveCharWidth);
    // Dialog units across are a quarter of the average character width; by default every eight
    // characters.
    const LONG stop = state.tabStop > 0 ? std::max<LONG>(1, state.tabStop * average / 4) : 8 * average;
    SIZE blank{};
    GetTextExtentPoint32W(dc, u" ", 1, &blank);
    const LONG blankWidth = std::max<LONG>(1, blank.cx);
    LineLayout line;
    line.starts.reserve(text.size() + 1);
    LONG x = 0;
    for (char16_t c : text) {
        line.starts.push_back(x);
        if (state.passwordChar) c = state.passwordChar;
        if (c == u'\t') {
            const LONG next = (x / stop + 1) * stop;
            const LONG blanks = std::max<LONG>(1, (next - x + blankWidth - 1) / blankWidth);
            line.shown.append(static_cast<size_t>(blanks), u' ');
            x += blanks * blankWidth;
            continue;
        }
        if (c == u'\r' || c == u'\n') c = u' ';
        line.shown.push_back(c);
        SIZE size{};
        GetTextExtentPoint32W(dc, &c, 1, &size);
        x += size.cx;
    }
    line.starts.push_back(x);
    return line;
}

// Where a single-line edit's text is drawn: a small margin inside the client area.
RECT TextArea(const RECT& client)
{
    RECT area = client;
    InflateRect(&area, -1, 0);
    return area;
}

// The text with each tab replaced by blanks up to the next stop of `stop` pixels, line by line.
std::u16string ExpandTabStops(HDC dc, const std::u16string& text, int stop)
{
    std::u16string expanded, line;
    SIZE blank{};
    GetTextExtentPoint32W(dc, u" ", 1, &blank);
    const LONG blankWidth = std::max<LONG>(1, blank.cx);
    for (char16_t c : text) {
        if (c == u'\n' || c == u'\r') {
            expanded += line;
            expanded.push_back(c);
            line.clear();
        } else if (c != u'\t') {
            line.push_back(c);
        } else {
            SIZE size{};
            GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
            const LONG next = (size.cx / stop + 1) * stop;
            line.append(static_cast<size_t>(std::max<LONG>(1, (next - size.cx + blankWidth - 1) / blankWidth)), u' ');
        }
    }
    return expanded + line;
}

void Edit_Changed(HWND window)
{
    InvalidateRect(window, nullptr, TRUE);
    NotifyParent(window, EN_UPDATE);
    if (IsWindow(window)) NotifyParent(window, EN_CHANGE);
}

// Whether the two characters before `at` are a carriage return and a line feed.
bool IsLineBreakEnd(const std::u16string& text, size_t at)
{
    return at >= 2 && at <= text.size() && text[at - 2] == u'\r' && text[at - 1] == u'\n';
}

// Replaces the selection with `text` as the user does; false when nothing could go in.
bool Edit_ReplaceSelection(HWND window, EditState& state, std::u16string_view text, bool byUser)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return false;
    size_t length = w->text.size();
    size_t from = std::min<size_t>(std::min(state.selStart, state.selEnd), length);
    size_t to = std::min<size_t>(std::max(state.selStart, state.selEnd), length);
    std::u16string insert(text);
    if (!(w->style & ES_MULTILINE)) insert.erase(std::remove(insert.begin(), insert.end(), u'\r'), insert.end());
    if (!(w->style & ES_MULTILINE)) {
        size_t cut = insert.find(u'\n');
        if (cut != std::u16string::npos) insert.resize(cut);
    }
    size_t room = state.limit > length - (to - from) ? state.limit - (length - (to - from)) : 0;
    bool cut = insert.size() > room;
    if (cut) insert.resize(room);
    if (insert.empty() && from == to) {
        if (cut) NotifyParent(window, EN_MAXTEXT);
        return false;
    }
    w->text.replace(from, to - from, insert);
    state.selStart = state.selEnd = static_cast<DWORD>(from + insert.size());
    if (byUser) state.modified = true;
    Edit_Changed(window);
    if (cut && IsWindow(window)) NotifyParent(window, EN_MAXTEXT);
    return true;
}

void Edit_Char(HWND window, EditState& state, char16_t c)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return;
    // Ctrl+A, whose character is 1, selects the whole text, read-only or not.
    if (c == 1) {
        state.selStart = 0;
        state.selEnd = static_cast<DWORD>(w->text.size());
        InvalidateRect(window, nullptr, FALSE);
        return;
    }
    if (w->style & ES_READONLY) return;
    if (c == VK_BACK) {
        if (state.selStart == state.selEnd) {
            if (state.selStart == 0) return;
            state.selStart = state.selEnd - 1;
            // A line break is one step: its carriage return goes with its line feed.
            if (IsLineBreakEnd(w->text, state.selEnd)) state.selStart = state.selEnd - 2;
        }
        Edit_ReplaceSelection(window, state, u"", true);
        return;
    }
    if (c == VK_RETURN && !(w->style & ES_MULTILINE)) return;
    // Enter breaks the line of a multi-line edit with a carriage return and a line feed, as its
    // text is read back.
    if (c == VK_RETURN) {
        Edit_ReplaceSelection(window, state, u"\r\n", true);
        return;
    }
    if (c < 0x20 && c != VK_RETURN && c != VK_TAB) return;
    if ((w->style & ES_NUMBER) && (c < u'0' || c > u'9')) {
        MessageBeep(0);
        return;
    }
    char16_t one = c == VK_RETURN ? u'\n' : c;
    if (w->style & ES_UPPERCASE) one = (one >= u'a' && one <= u'z') ? static_cast<char16_t>(one - 32) : one;
    if (w->style & ES_LOWERCASE) one = (one >= u'A' && one <= u'Z') ? static_cast<char16_t>(one + 32) : one;
    Edit_ReplaceSelection(window, state, std::u16string_view(&one, 1), true);
}

// The up-down control that the Up and Down keys of a one-line edit step: a sibling with
// UDS_ARROWKEYS whose buddy the edit is; null when there is none.
HWND ArrowKeyUpDown(HWND window, const Window& w)
{
    const Window* parent = PeekWindowRecord(w.parent);
    if (!parent || (w.style & ES_MULTILINE)) return nullptr;
    const std::vector<HWND> siblings = parent->children;
    for (HWND sibling : siblings) {
        const Window* s = PeekWindowRecord(sibling);
        if (s && s->windowClass && s->windowClass->procedure == &UpDownWindowProc && (s->style & UDS_ARROWKEYS) &&
            reinterpret_cast<HWND>(SendMessageW(sibling, UDM_GETBUDDY, 0, 0)) == window)
            return sibling;
    }
    return nullptr;
}

void Edit_KeyDown(HWND window, EditState& state, int key)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return;
    DWORD length = static_cast<DWORD>(w->text.size());
    bool shift = GetKeyState(VK_SHIFT) < 0;
    DWORD caret = state.selEnd;
    switch (key) {
    case VK_LEFT: caret = IsLineBreakEnd(w->text, caret) ? caret - 2 : caret > 0 ? caret - 1 : 0; break;
    case VK_RIGHT: caret = IsLineBreakEnd(w->text, caret + 2) ? caret + 2 : std::min(caret + 1, length); break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = length; break;
    case VK_DELETE:
        if (w->style & ES_READONLY) return;
        if (state.selStart == state.selEnd) {
            if (state.selEnd >= length) return;
            state.selEnd += IsLineBreakEnd(w->text, state.selEnd + 2) ? 2 : 1;
        }
        Edit_ReplaceSelection(window, state, u"", true);
        return;
    default: return;
    }
    state.selEnd = caret;
    if (!shift) state.selStart = caret;
}

// Where a single-line edit's text starts, in the client area: from the first character in view,
// or aligned by the style when the whole text fits.
LONG LineLeft(const Window& w, const EditState& state, const LineLayout& line, const RECT& area)
{
    const size_t length = line.starts.size() - 1;
    const LONG width = line.starts[length], room = area.right - area.left;
    if (width > room) return area.left - line.starts[std::min<size_t>(state.firstShown, length)];
    if (w.style & ES_CENTER) return area.left + (room - width) / 2;
    if (w.style & ES_RIGHT) return area.right - width;
    return area.left;
}

// One line centred in the height, from where LineLeft puts it, with the selection on the
// highlight while the edit has the focus.
void Edit_PaintLine(HWND window, const Window& w, const EditState& state, HDC dc, const RECT& area)
{
    const LineLayout line = LayOutLine(dc, w.text, state);
    const size_t length = line.starts.size() - 1;
    const LONG width = line.starts[length];
    const LONG left = LineLeft(w, state, line, area);
    // Drawn whole from `left`, clipped to the area (and to `within`).
    auto draw = [&](const RECT& within) {
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, within.left, within.top, within.right, within.bottom);
        RECT at{left, area.top, std::max(area.right, left + width), area.bottom};
        DrawTextW(dc, line.shown.c_str(), static_cast<int>(line.shown.size()), &at,
                  DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
        RestoreDC(dc, saved);
    };
    draw(area);
    const size_t from = std::min(state.selStart, state.selEnd), to = std::max(state.selStart, state.selEnd);
    if (GetFocus() != window || to > length) return;
    if (from == to) {
        // The caret: a line one pixel wide, as tall as the font, where the next typed character goes.
        if ((w.style & WS_DISABLED) || area.right <= area.left || area.bottom <= area.top) return;
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        const LONG height = std::min<LONG>(std::max<LONG>(metrics.tmHeight, 1), area.bottom - area.top);
        const LONG x = std::clamp<LONG>(left + line.starts[to], area.left, area.right - 1);
        const LONG top = area.top + (area.bottom - area.top - height) / 2;
        RECT caret{x, top, x + 1, top + height};
        FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
        return;
    }
    RECT mark{std::max(area.left, left + line.starts[from]), area.top, std::min(area.right, left + line.starts[to]),
              area.bottom};
    if (mark.left >= mark.right) return;
    FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    draw(mark);
}

// A single-line edit's text laid out in its font, and where that text starts in the client area.
LineLayout LayOutShownLine(const Window& w, const EditState& state, LONG& left)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc && w.font) SelectObject(dc, w.font);
    LineLayout line = LayOutLine(dc, w.text, state);
    if (dc) DeleteDC(dc);
    left = LineLeft(w, state, line, TextArea(ClientRect(w)));
    return line;
}

// The place between two characters of a single-line edit nearest to `x` (client coordinates):
// before the first character left of the text, after the last one right of it.
DWORD Edit_PlaceAt(const Window& w, const EditState& state, LONG x)
{
    LONG left = 0;
    const LineLayout line = LayOutShownLine(w, state, left);
    const size_t length = line.starts.size() - 1;
    for (size_t i = 0; i < length; ++i)
        if (x - left < (line.starts[i] + line.starts[i + 1]) / 2) return static_cast<DWORD>(i);
    return static_cast<DWORD>(length);
}

// The character of a single-line edit under `x` (client coordinates): the first one left of the
// text, the last one right of it.
size_t Edit_CharacterAt(const Window& w, const EditState& state, LONG x)
{
    LONG left = 0;
    const LineLayout line = LayOutShownLine(w, state, left);
    const size_t length = line.starts.size() - 1;
    size_t at = 0;
    while (at + 1 < length && x - left >= line.starts[at + 1]) ++at;
    return at;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A press of the left button: the focus, and the caret where the person pressed (the selection
// stretched there from where it started with Shift held). A multi-line edit only takes the focus.
LRESULT Edit_ButtonDown(HWND window, EditState& state, LPARAM lParam)
{
    if (!IsWindowEnabled(window)) return 0;
    SetFocus(window);
    Window* w = PeekWindowRecord(window);
    if (!w || (w->style & ES_MULTILINE)) return 0;
    state.selEnd = Edit_PlaceAt(*w, state, static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam))));
    if (GetKeyState(VK_SHIFT) >= 0) state.selStart = state.selEnd;
    InvalidateRect(window, nullptr, FALSE);
    return 0;
}

// A double-click selects the word under the mouse (a run of blanks when it is on blanks); in a
// password field, whose words are not to be told apart, the whole text.
LRESULT Edit_DoubleClick(HWND window, EditState& state, LPARAM lParam)
{
    if (!IsWindowEnabled(window)) return 0;
    SetFocus(window);
    Window* w = PeekWindowRecord(window);
    if (!w || (w->style & ES_MULTILINE)) return 0;
    const std::u16string& text = w->text;
    size_t from = 0, to = text.size();
    if (!state.passwordChar && !text.empty()) {
        const size_t at = Edit_CharacterAt(*w, state, static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam))));
        const bool blank = IsBlank(text[at]);
        from = to = at;
        while (from > 0 && IsBlank(text[from - 1]) == blank) --from;
        while (to < text.size() && IsBlank(text[to]) == blank) ++to;
    }
    state.selStart = static_cast<DWORD>(from);
    state.selEnd = static_cast<DWORD>(to);
    InvalidateRect(window, nullptr, FALSE);
    return 0;
}

// Keeps a single-line edit's caret in view as it types, moves and deletes: the first character
// shown moves as little as brings the caret within the field, and back towards the start while
// the end of the text leaves room; a text that fits shows from its start.
void Edit_ScrollToCaret(HWND window, EditState& state)
{
    Window* w = PeekWindowRecord(window);
    if (!w || (w->style & ES_MULTILINE)) return;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return;
    if (w->font) SelectObject(dc, w->font);
    const LineLayout line = LayOutLine(dc, w->text, state);
    DeleteDC(dc);
    const RECT area = TextArea(ClientRect(*w));
    const LONG room = area.right - area.left;
    const size_t length = line.starts.size() - 1;
    const size_t caret = std::min<size_t>(state.selEnd, length);
    size_t first = std::min<size_t>(state.firstShown, length);
    if (line.starts[length] <= room) {
        first = 0;
    } else {
        if (caret < first) first = caret;
        while (first < caret && line.starts[caret] - line.starts[first] > room) ++first;
        while (first > 0 && line.starts[length] - line.starts[first - 1] <= room) --first;
    }
    if (first == state.firstShown) return;
    state.firstShown = static_cast<DWORD>(first);
    InvalidateRect(window, nullptr, TRUE);
}

// The text (or its password characters) with the selection shown while the edit has the
// focus: one line, or lines broken at words for a multi-line edit.
void Edit_Paint(HWND window, const EditState& state, HDC dc, const RECT& client, HBRUSH background)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return;
    FillRect(dc, &client, background);
    RECT area = TextArea(client);
    if (w->style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    if (!(w->style & ES_MULTILINE)) {
        Edit_PaintLine(window, *w, state, dc, area);
        return;
    }
    std::u16string text = w->text;
    if (state.passwordChar) text.assign(text.size(), state.passwordChar);
    if (state.tabStop > 0) {
        // Dialog units across: a quarter of the font's average character width.
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        text =
            ExpandTabStops(dc, text, std::max<int>(1, state.tabStop * std::max<LONG>(1, metrics.tmAveCharWidth) / 4));
    }
    UINT format = DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK;
    if (w->style & ES_CENTER) format |= DT_CENTER;
    else if (w->style & ES_RIGHT) format |= DT_RIGHT;
    DrawTextW(dc, text.c_str(), -1, &area, format);
}

// ---- Message handlers ----

LRESULT Edit_PaintMessage(HWND window, const Window& w, UINT message, WPARAM wParam)
{
    // A read-only or disabled edit takes the colours of a static.
    const UINT colors = (w.style & (ES_READONLY | WS_DISABLED)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    return PaintControl(window, message, wParam, colors, [&](HDC dc, const RECT& client, HBRUSH background) {
        if (auto* live = StateOf<EditState>(window)) Edit_Paint(window, *live, dc, client, background);
    });
}

// The text a window is made with is cut to the limit.
LRESULT Edit_NcCreate(HWND window, Window& w, const EditState& state, WPARAM wParam, LPARAM lParam)
{
    LRESULT made = DefWindowProcW(window, WM_NCCREATE, wParam, lParam);
    if (w.text.size() > state.limit) w.text.resize(state.limit);
    return made;
}

// The control's own text change: no user modification, but the parent hears of it. The limit
// binds what is typed, not the text set here, which the control takes whole.
LRESULT Edit_SetText(HWND window, Window& w, EditState& state, LPARAM lParam)
{
    w.text = lParam ? std::u16string(wstr::View(reinterpret_cast<LPCWSTR>(lParam))) : std::u16string();
    state.selStart = state.selEnd = 0;
    state.modified = false;
    Edit_Changed(window);
    return TRUE;
}

LRESULT Edit_GetSelection(const EditState& state, WPARAM wParam, LPARAM lParam)
{
    DWORD from = std::min(state.selStart, state.selEnd), to = std::max(state.selStart, state.selEnd);
    if (wParam) *reinterpret_cast<DWORD*>(wParam) = from;
    if (lParam) *reinterpret_cast<DWORD*>(lParam) = to;
    return static_cast<LRESULT>(
        MAKELONG(static_cast<WORD>(std::min<DWORD>(from, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(to, 0xFFFF))));
}

// A negative start removes the selection; a negative end selects to the end.
LRESULT Edit_SetSelection(HWND window, const Window& w, EditState& state, WPARAM wParam, LPARAM lParam)
{
    DWORD length = static_cast<DWORD>(w.text.size());
    auto start = static_cast<LONG>(wParam), end = static_cast<LONG>(lParam);
    if (start < 0) {
        state.selStart = state.selEnd;
        return 0;
    }
    state.selStart = std::min<DWORD>(static_cast<DWORD>(start), length);
    state.selEnd = end < 0 ? length : std::min<DWORD>(static_cast<DWORD>(end), length);
    InvalidateRect(window, nullptr, FALSE);
    return 0;
}

LRESULT Edit_SetReadOnly(HWND window, Window& w, WPARAM wParam)
{
    if (wParam) w.style |= ES_READONLY;
    else w.style &= ~ES_READONLY;
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

// One stop sets their distance; none restores the default. Several stops keep the first.
LRESULT Edit_SetTabStops(HWND window, EditState& state, WPARAM wParam, LPARAM lParam)
{
    const auto* stops = reinterpret_cast<const INT*>(lParam);
    state.tabStop = wParam >= 1 && stops ? std::max(0, stops[0]) : 0;
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

// In a dialog a field keeps its characters and arrows; a multi-line one also keeps Enter when it
// breaks lines with it (ES_WANTRETURN), while Tab and Escape go on to the dialog.
LRESULT Edit_DialogCode(const Window& w, LPARAM lParam)
{
    UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if ((w.style & ES_MULTILINE) && (w.style & ES_WANTRETURN) && key && key->message == WM_KEYDOWN &&
        key->wParam == VK_RETURN)
        code |= DLGC_WANTMESSAGE;
    return code;
}

// Gaining or losing the focus repaints the caret and selection and tells the parent.
LRESULT Edit_Focus(HWND window, WORD code)
{
    InvalidateRect(window, nullptr, FALSE);
    NotifyParent(window, code);
    return 0;
}

// Messages after which the text, the caret, the font or the field's width may differ.
bool MovesTheView(UINT message)
{
    switch (message) {
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_SIZE:
    case EM_SETSEL:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case EM_REPLACESEL:
    case EM_SETPASSWORDCHAR:
    case EM_SETTABSTOPS: return true;
    default: return false;
    }
}

LRESULT Edit_Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace

LRESULT EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = Edit_Dispatch(window, message, wParam, lParam);
    if (MovesTheView(message))
        if (auto* state = StateOf<EditState>(window)) Edit_ScrollToCaret(window, *state);
    return result;
}

namespace {

LRESULT Edit_Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) {
        auto made = std::make_unique<EditState>();
        if (w->style & ES_PASSWORD) made->passwordChar = u'*';
        w->state = std::move(made);
    }
    auto* state = dynamic_cast<EditState*>(w->state.get());
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT: return Edit_PaintMessage(window, *w, message, wParam);
    case WM_NCCREATE: return Edit_NcCreate(window, *w, *state, wParam, lParam);
    case WM_SETTEXT: return Edit_SetText(window, *w, *state, lParam);
    case EM_GETSEL: return Edit_GetSelection(*state, wParam, lParam);
    case EM_SETSEL: return Edit_SetSelection(window, *w, *state, wParam, lParam);
    case EM_REPLACESEL:
        if (lParam) Edit_ReplaceSelection(window, *state, wstr::View(reinterpret_cast<LPCWSTR>(lParam)), wParam != 0);
        return 0;
    case EM_LIMITTEXT: state->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<DWORD>(wParam); return 0;
    case EM_GETLIMITTEXT: return state->limit;
    case EM_GETMODIFY: return state->modified ? TRUE : FALSE;
    case EM_SETMODIFY: state->modified = wParam != 0; return 0;
    case EM_SETREADONLY: return Edit_SetReadOnly(window, *w, wParam);
    case EM_SETPASSWORDCHAR: state->passwordChar = static_cast<WCHAR>(wParam); return 0;
    case EM_GETPASSWORDCHAR: return state->passwordChar;
    case EM_SETTABSTOPS: return Edit_SetTabStops(window, *state, wParam, lParam);
    case WM_CHAR: Edit_Char(window, *state, static_cast<char16_t>(wParam)); return 0;
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN)
            if (HWND upDown = ArrowKeyUpDown(window, *w)) {
                if (IsWindowEnabled(upDown)) SendMessageW(upDown, WM_KEYDOWN, wParam, lParam);
                return 0;
            }
        Edit_KeyDown(window, *state, static_cast<int>(wParam));
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_GETDLGCODE: return Edit_DialogCode(*w, lParam);
    case WM_LBUTTONDOWN: return Edit_ButtonDown(window, *state, lParam);
    case WM_LBUTTONDBLCLK: return Edit_DoubleClick(window, *state, lParam);
    case WM_SETFOCUS: return Edit_Focus(window, EN_SETFOCUS);
    case WM_KILLFOCUS: return Edit_Focus(window, EN_KILLFOCUS);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

}  // namespace platform::ui
