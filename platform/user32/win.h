// Internal to the window manager: the window record, the handle table, the class table and the
// one dispatch path that every message to a window procedure takes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win/commctrl.h"
#include "win/ui_control.h"
#include "win/user32.h"

namespace platform::gdi {
class Bitmap;
}

namespace platform::ui {

// State a control class keeps for each of its windows; freed with the window.
struct ControlState {
    virtual ~ControlState() = default;
};

struct WindowClass {
    std::u16string name;  // as registered; looked up without regard to case
    HINSTANCE instance = nullptr;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int windowExtra = 0;  // bytes of window data (GetWindowLongPtr with index >= 0)
    HBRUSH background = nullptr;
    bool system = false;  // a class of the platform (button, edit, dialog, common controls)
    ATOM atom = 0;
    int windows = 0;  // live windows of the class
};

// One entry of a window's procedure chain. A procedure set with GWLP_WNDPROC keeps the procedure
// it was told it replaced, so that putting that one back removes this entry wherever it now
// stands. A subclass entry (SetWindowSubclass) has no window procedure of its own: it is found
// by its procedure and id, removed only by RemoveWindowSubclass, and GWLP_WNDPROC does not see it.
// The chain keeps the order in which entries were made, so the serials rise from [0] upwards.
struct ProcedureEntry {
    WNDPROC procedure = nullptr;  // null for a subclass entry
    WNDPROC replaced = nullptr;
    unsigned serial = 0;
    SUBCLASSPROC subclass = nullptr;  // with the id and the value it was put on with
    UINT_PTR subclassId = 0;
    DWORD_PTR subclassData = 0;
};

struct Window {
    HWND handle = nullptr;
    WindowClass* windowClass = nullptr;
    std::vector<ProcedureEntry> procedures;  // [0] the class's; the last is called first
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;       // the parent of a child, the owner of a popup
    std::vector<HWND> children;  // the top of the z-order first, a new child last; the tab order
    HINSTANCE instance = nullptr;
    UINT_PTR id = 0;          // GWLP_ID (a child) or the menu
    LONG_PTR userData = 0;    // GWLP_USERDATA
    std::vector<BYTE> extra;  // the class's window data bytes
    std::u16string text;
    RECT rect{};              // window rectangle in the parent's client coordinates (screen for a top-level window)
    RECT clientInset{};       // widths of the frame on each side, so the client area is `rect` minus these
    HFONT font = nullptr;     // WM_SETFONT as the default handling keeps it
    bool destroying = false;  // WM_DESTROY sent: no new children, timers or posted messages
    bool invalid = false;     // part of it needs painting
    RECT invalidRect{};       // client coordinates
    bool eraseBackground = false;          // the next BeginPaint erases (WM_ERASEBKGND)
    bool frameInvalid = true;              // the next BeginPaint paints the frame first (WM_NCPAINT)
    std::shared_ptr<gdi::Bitmap> surface;  // a top-level window's pixels
    HFONT ownedFont = nullptr;             // a dialog's font made from its template, deleted with it
    std::unique_ptr<ControlState> state;
    // Dialogs only.
    bool isDialog = false;
    bool dialogEnded = false;
    INT_PTR dialogResult = 0;
    int baseUnitX = 0;  // the dialog's font's average character width, pixels
    int baseUnitY = 0;  // and its height
    // The default push button's id (DM_SETDEFID, else the one found when first asked); -1: not asked.
    int defaultId = -1;
    // A top-level window's: the window inside it that had the focus last.
    HWND focusWithin = nullptr;
    // The window's own scroll bars (SetScrollInfo), horizontal then vertical. A bar shows while
    // the window has its style (WS_HSCROLL, WS_VSCROLL); `barsInInset` holds the styles that
    // `clientInset` counts, so that showing or hiding a bar moves the client edge once.
    struct ScrollBar {
        int minimum = 0, maximum = 0, position = 0, trackPosition = 0;
        UINT page = 0;
        UINT disabledArrows = 0;  // ESB_DISABLE_LTUP, ESB_DISABLE_RTDN
    };
    ScrollBar scrollBars[2];
    DWORD barsInInset = 0;
};

// Finds a live window; nullptr and ERROR_INVALID_WINDOW_HANDLE for anything else.
Window* FindWindowRecord(HWND handle);
// Without touching the last error.
Window* PeekWindowRecord(HWND handle);
// Typed control state of a window of a class that made it (nullptr when the window has none or
// another kind).
template <typename State>
State* StateOf(HWND handle)
{
    Window* w = PeekWindowRecord(handle);
    return w ? dynamic_cast<State*>(w->state.get()) : nullptr;
}

// The class table. System classes are registered on first use of the window manager.
WindowClass* FindClass(std::u16string_view name, HINSTANCE instance);
WindowClass* FindClassByAtom(ATOM atom);
// Whether `window` is of the class named `name` (letter case ignored); false for no window.
bool IsWindowOfClass(HWND window, std::u16string_view name);
void RegisterSystemClass(const char16_t* name, WNDPROC procedure, int windowExtra, UINT style = 0);
void EnsureSystemClasses();

// The dispatch path: every message reaches a window procedure through here, so the observer
// (win/ui_control.h) sees it with its delivery and nesting depth.
LRESULT Deliver(Window& window, UINT message, WPARAM wParam, LPARAM lParam, Delivery how);
// Sends to a window whose handle may have gone (a notification to a parent during teardown):
// 0 when it is not a live window.
LRESULT SendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_COMMAND to the parent of a control: (id, code) and the control.
void NotifyParent(HWND control, WORD code);
// WM_NOTIFY to the parent of a control with the header filled in; returns the parent's answer.
LRESULT NotifyParent(HWND control, NMHDR& header);
// The procedure chain of `window` below the entry running for it in the innermost frame: the next
// entry down, or DefWindowProcW when the running entry is the lowest or none runs.
LRESULT CallNextProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The serial of a new chain entry: above every entry made before it.
unsigned NextProcedureSerial();

// The queue and the timers of a destroyed window go with it (the keys posted to it still move
// the key state).
void ForgetWindowMessages(HWND window);
// Posts keyboard input, which the queue gives out after the messages posted to windows: to
// `window`, or (null) to the window the keys go to when the queue gives it out (KeyboardTarget,
// else the active window).
void PostKeyboardMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Whether a posted message waits in the queue (paints and timers are not posted).
bool HasPostedMessages();
void ForgetWindowTimers(HWND window);
void ForgetFocusAndCapture(HWND window);
// While a popup menu runs, the keys go to it (null: to the focus again).
void SetKeyboardTarget(HWND window);
// The keyboard's state follows a key message as the queue gives it out: its key goes down or up
// (a modifier's left key with it).
void NoteKeyMessage(const MSG& message);
// The character a key types with the keys held now: a letter (upper case with Shift, a control
// character with Ctrl), a digit or the sign Shift puts on it, the space, Tab, Enter, Escape and
// Backspace; 0 for any other key.
char16_t TypedCharacter(int virtualKey);
// Gives the focus back to the window inside top-level `root` that had it last, unless the focus is
// already on a visible window inside `root` or that window is gone or hidden.
void RestoreFocusWithin(HWND root);
// The access key a text marks: the character after a '&' ("&&" is a plain '&'); 0 for none.
char16_t MnemonicOf(std::u16string_view text);
// At an idle of a popup's own loop (a popup menu's), the modal script plays as it does at a
// modal dialog's idle: given the top-level window the popup is over and the depth of the modal
// loop around it. False when no script is set or it did not act.
bool PlayModalScriptAtIdle(HWND over);
// Tooltips drop the tools of a window that goes (comctl32).
void ForgetToolsOf(HWND window);

// The area a popup of `size` that belongs to `owner` is kept inside: the owner's top-level
// window where the popup fits in it, since that window is all a person sees of this screen (the
// sheet's picture, its SDL window), else the screen's work area.
RECT PopupBounds(HWND owner, SIZE size);
// `at`, the top-left of a popup of `size` that belongs to `owner`, moved back inside the popup's
// bounds (PopupBounds) where the popup would leave them.
POINT KeepInPopupBounds(HWND owner, POINT at, SIZE size);
// Widths of the frame (border, dialog frame, caption, edges) of a window of these styles.
RECT FrameInsets(DWORD style, DWORD exStyle);
// Sets the client edge again after a window bar was shown or hidden (the frame plus the shown
// bars); with `notify` a changed client size is told by WM_SIZE and the window painted again.
void UpdateNonClient(HWND window, bool notify);

// ---- The window's own scroll bars (scroll.cpp) ----
// Draws the shown bars of `w` into `dc`, whose (0, 0) is the window's top-left.
void PaintWindowScrollBars(const Window& w, HDC dc);
// The default handling of the hit test, a press on a bar, the bars' system commands and the
// wheel; false for any other message.
bool DefaultScrollMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
// A bar being dragged with the mouse held: moves and the release go to it (screen points).
bool ScrollBarTracking();
void ScrollBarTrackMove(POINT screen);
void ScrollBarTrackRelease(POINT screen);

// Client area of a window in its own client coordinates.
RECT ClientRect(const Window& w);
// Top-left of a window's client area in screen coordinates.
POINT ClientOrigin(const Window& w);

// The base units (average character width, height) of a font of `points` size.
void FontBaseUnits(int points, int& x, int& y);
// The base units measured from a font: the average width of the Latin letters and the height
// of a line. False when the font cannot be measured.
bool FontBaseUnits(HFONT font, int& x, int& y);

// ---- Painting (paint.cpp) ----
// The window (visible, with its ancestors) that the queue gives WM_PAINT next: parents before
// their children, windows in creation order. Only `filter` and its descendants when given.
HWND NextWindowToPaint(HWND filter);
// The close box of a window's caption (a captioned window with a system menu), in window
// coordinates (0, 0 at its top-left); empty when it has none.
RECT CaptionCloseBox(const Window& w);
// After a window's procedure had WM_PAINT: what it left invalid counts as painted.
void FinishPaintMessage(HWND window);
// The top-level windows (popups and overlapped windows) in creation order.
std::vector<HWND> TopLevelWindows();
// The default handling of the painting messages (WM_PAINT, WM_NCPAINT, WM_ERASEBKGND,
// WM_PRINT, WM_CTLCOLOR*); false for any other message.
bool DefaultPaintMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
// Paints a control: for WM_PAINT between BeginPaint and EndPaint, for WM_PRINTCLIENT into the
// context given, with the window's font selected, text drawn on a transparent background and
// the colours its parent (a popup's owner) chose through `colorMessage` (a WM_CTLCOLOR* message;
// 0 for none). `draw` gets the context, the client rectangle and the background brush.
LRESULT PaintControl(HWND window, UINT message, WPARAM wParam, UINT colorMessage,
                     const std::function<void(HDC dc, const RECT& client, HBRUSH background)>& draw);

// A resource of a module (a dialog or menu template): its bytes and size, or false with the
// last error set.
bool FindModuleResource(HINSTANCE instance, LPCWSTR name, WORD type, const void*& data, size_t& size);

// Reads a classic menu template of `size` bytes; null (and a logged reason) when it is not the
// classic format or an item runs past its end.
HMENU ReadMenuTemplate(const void* data, size_t size);

// A logged "not implemented" for entries declared before they are built.
void LogNotImplemented(const char* function);
// A logged warning of the window manager (a refused template, a modal loop left unanswered).
void LogWarning(const std::string& text);

inline bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace platform::ui
