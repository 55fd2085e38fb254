// Host-side control of the headless user interface, for tests and the print tool: the observer
// of every message a window procedure receives, running the queue to idle, the script that
// answers modal dialogs and message boxes, simulated keys and mouse, and the records of message
// boxes, help and shell calls. Never used by the driver libraries. Everything here returns to its
// default when SetSandboxRoot is called, and the windows left from before are dropped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/user32.h"

namespace platform {

// How a message reached a window procedure.
enum class Delivery {
    Sent,    // SendMessage and the window manager's own messages
    Posted,  // taken from the queue by DispatchMessage (timers too)
};

struct MessageEvent {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    Delivery delivery = Delivery::Sent;
    int depth = 0;  // 0 for a message from outside any window procedure, +1 per nesting
};
// One observer sees every delivery before the procedure runs; an empty function removes it.
using MessageObserver = std::function<void(const MessageEvent&)>;
void SetMessageObserver(MessageObserver observer);

// Dispatches posted messages, WM_PAINT to the visible windows that need painting (parents
// before children) and due timers (WM_TIMER at the platform's clock, see SetFixedClock) until
// none is left; returns how many were dispatched.
int RunUntilIdle();

// Whether anything will look at the windows' pixels: a picture of a window, a person at a
// window. While nothing will (false), windows are not painted: the queue gives out no WM_PAINT
// and UpdateWindow and RedrawWindow paint nothing, while each window keeps what it has to paint;
// everything else (messages, text measured through a window's context) goes on as ever. Wanted
// again, every window is painted whole at the next idle. Default: wanted.
void SetPixelsWanted(bool wanted);
// Runs the queue to idle for a modal loop; at idle the modal script answers (below).

// The script that answers a modal loop whenever it goes idle: called with the innermost modal
// dialog (a dialog box or a property sheet's frame) and the nesting depth (1 for the outermost).
// It acts by sending messages or with the helpers below. When it returns false, or no script is
// set, the dialog is cancelled as with the Escape key (WM_COMMAND IDCANCEL) and a warning naming
// it goes to standard error; a script that keeps acting on a dialog for a thousand rounds is taken
// as having no answer. A dialog box that still does not end is ended as cancelled (IDCANCEL), so
// that no loop waits for ever. Message boxes are not given to the script (see below).
using ModalScript = std::function<bool(HWND dialog, int depth)>;
void SetModalScript(ModalScript script);

// A person at a display answers instead: while a presenter is set, every modal loop (message
// boxes too) calls it with its window at each idle and waits for as long as the person takes; a
// popup menu's loop calls it with the top-level window the menu is over.
using ModalPresenter = std::function<void(HWND window)>;
void SetModalPresenter(ModalPresenter presenter);

// A message box as the driver asked for it.
struct MessageBoxRecord {
    HWND owner = nullptr;
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
    int answer = 0;         // the button that answered it; 0 while it is open
    HWND window = nullptr;  // the box's window while it is open
};
// A message box is a modal window with its caption, icon, text and buttons, placed over its
// owner. Once it is shown it is answered by the oldest queued answer, else by the script, else by
// a person through the presenter, else by its default button. An answer the box has no button for
// is a fault of the script: the default button answers.
using MessageBoxScript = std::function<int(const MessageBoxRecord&)>;
void SetMessageBoxScript(MessageBoxScript script);
// Queues the answer (IDOK, IDCANCEL, IDYES ...) for the next message box shown.
void QueueMessageBoxAnswer(int answer);
// Drops the queued answers that no box took; returns how many there were.
size_t DropMessageBoxAnswers();
// Sees every message box twice: once it is shown and drawn (`window` set, `answer` 0), and once
// it was answered (`answer` set, `window` null).
using MessageBoxObserver = std::function<void(const MessageBoxRecord&)>;
void SetMessageBoxObserver(MessageBoxObserver observer);
// Boxes answered since the last call (oldest first); taking them clears the record.
std::vector<MessageBoxRecord> TakeMessageBoxes();

// Help and shell calls, recorded instead of opening anything.
struct HelpCall {
    enum class Kind { WinHelp, HtmlHelp, ShellExecute };
    Kind kind = Kind::WinHelp;
    HWND window = nullptr;
    std::u16string file;  // help file, or the file ShellExecute opens
    UINT command = 0;     // HELP_* or HH_* command; the show command of ShellExecute
    ULONG_PTR data = 0;
    std::u16string operation;  // ShellExecute's verb
    std::u16string parameters;
};
std::vector<HelpCall> TakeHelpCalls();
// The program ShellExecuteW starts for the verb "open" of an "http://" or "https://" address,
// with the address as its only argument (never through a shell); the call fails (31) when the
// address holds a blank or a character outside printable ASCII, or the program fails. Empty:
// addresses are only recorded. Default, and after a sandbox reset: $WINPLAT_URL_HANDLER.
void SetUrlHandler(std::string program);

// Menus shown with TrackPopupMenu answer with this command id (0: dismissed); each showing is
// recorded with the ids of its items.
using MenuScript = std::function<UINT(HMENU menu, HWND owner)>;
void SetMenuScript(MenuScript script);
struct MenuShowing {
    HWND owner = nullptr;
    std::vector<UINT> ids;  // the command ids of the menu's items, sub-menus included, in order
    UINT chosen = 0;        // 0: dismissed
};
// Menus shown since the last call (oldest first); taking them clears the record.
std::vector<MenuShowing> TakeMenuShowings();

// Simulated input. Keys go through the queue as a person's do: a modal loop hands each key message
// to its dialog's keyboard handling first (IsDialogMessageW: Tab, Enter, Escape, arrows, access
// keys; a property sheet's Ctrl+Tab), and TranslateMessage makes a key's character (WM_CHAR, or
// WM_SYSCHAR with Alt). GetKeyState follows the key messages as the queue gives them out.
// A click gives the window at the point WM_LBUTTONDOWN and WM_LBUTTONUP with the cursor there.
enum KeyModifier : unsigned { kShiftKey = 1, kControlKey = 2, kAltKey = 4 };
// Posts a press and release of `virtualKey` with `modifiers` held: the modifiers go down first
// (Shift and Ctrl as WM_KEYDOWN, Alt as WM_SYSKEYDOWN) and up last; the key goes down and up as
// WM_SYSKEYDOWN and WM_SYSKEYUP while Alt is held (from `modifiers` or SetKeyDown), else as
// WM_KEYDOWN and WM_KEYUP. `window` null: to the window that has the focus when the queue gives
// the messages out (an open popup menu while it runs; the active window when nothing has the
// focus), as a person's keys go.
void PostKeyPress(HWND window, int virtualKey, unsigned modifiers = 0);
// Posts each character of `text` as WM_CHAR, to `window` or (null) to the focus, as above.
void PostText(HWND window, std::u16string_view text);
// PostKeyPress (without modifiers of its own) or PostText for `window`, then the posted messages
// given out as the innermost modal loop running gives them (through its keyboard handling), or
// plainly when no modal loop runs; painting and timers wait for the loop's idle or RunUntilIdle.
void PressKey(HWND window, int virtualKey);
void TypeText(HWND window, std::u16string_view text);
// Sets a key's state at once, outside the queue (a modifier held around PressKey, a key a test
// reads through GetKeyState).
void SetKeyDown(int virtualKey, bool down);
void ClickWindow(HWND window, int clientX, int clientY);
// Two clicks in quick succession: a click, then a press that a window whose class has CS_DBLCLKS
// takes as WM_LBUTTONDBLCLK (others as a second WM_LBUTTONDOWN), and its release.
void DoubleClickWindow(HWND window, int clientX, int clientY);
// The halves of a click and a move between them (client coordinates of `window`). A press outside
// the client area is a press on what the window's hit test names there (WM_NCLBUTTONDOWN): on a
// scroll bar it scrolls or takes the thumb, and the moves and the release then go to the bar.
// `secondOfDouble`: the press is the second of a double-click, as DoubleClickWindow's.
void PressMouse(HWND window, int clientX, int clientY, bool secondOfDouble = false);
void MoveMouse(HWND window, int clientX, int clientY);
void ReleaseMouse(HWND window, int clientX, int clientY);
// A press at `from`, a move to `to` and the release there.
void DragMouse(HWND window, POINT from, POINT to);
// The wheel turned by `notches` (positive away from the person, scrolling up) at the cursor,
// given to `window` (WM_MOUSEWHEEL); with `tilt` the horizontal wheel (positive to the right).
void TurnWheel(HWND window, int notches, bool tilt = false);
// A right click: WM_RBUTTONDOWN and WM_RBUTTONUP with the cursor at the point; the window's
// default handling of the button's release asks for its context menu (WM_CONTEXTMENU).
void RightClickWindow(HWND window, int clientX, int clientY);
// The window a mouse at `point` of `window`'s client area reaches: the deepest visible, enabled
// child under it, the top of each z-order first and a window's own children before itself (a
// group box lets the mouse through to what it frames, a static control without SS_NOTIFY to what
// lies under it but not past the controls inside it, a tab control away from its tabs to the page
// in its body), else `window`; `point` is changed into that window's client coordinates.
HWND WindowUnderMouse(HWND window, POINT& point);

// The wheel turned by `notches` (positive away from the user) with the mouse moved first to a
// point of `window`'s client area: WM_MOUSEWHEEL to the window.
void TurnWheel(HWND window, int clientX, int clientY, int notches);

// Popups: the shown top-level windows that belong to `base` (owned by it, or by a window inside
// it, at any depth), bottom first, topmost ones (tooltips) last: a combo's dropped list, a popup
// menu, a tooltip, a message box. A picture of `base` shows them over it at their screen places.
std::vector<HWND> PopupsOver(HWND base);
// Where a mouse at `point` (screen coordinates) lands over `base` and its popups: the window
// holding the mouse (a dropped list, an open menu), else the deepest enabled control of the
// topmost popup under the point (tooltips let it through), else that of `base`; null when even
// `base` is not under it. `point` becomes the target's client coordinates.
HWND MouseTarget(HWND base, POINT& point);
// The window keys go to: an open popup menu while it runs, else the focus.
HWND KeyboardTarget();

// The popup menu TrackPopupMenu shows now, answered as a person would: `item` names an item of
// the open menus (deepest first) or of their sub-menus, by its text (without the '&' of its
// mnemonic and what follows a tab, letter case ignored) or by its command id in decimal. A
// sub-menu opens, a command is chosen and ends the menu; a grey item does nothing. False when
// no menu is open or no item has that name.
bool ChooseMenuItem(std::u16string_view item);
// Whether a tooltip shows a tip now.
bool TooltipShowing();

}  // namespace platform

namespace platform {

// Makes the property-sheet calls refuse, for tests of how callers take it: CreatePropertySheetPageW
// answers null, the common property-sheet host answers 0 to CPSFUNC_ADD_HPROPSHEETPAGE, or
// CommonPropertySheetUIW fails before calling back. Reset by SetSandboxRoot.
enum class SheetRefusal { None, CreatePage, AddPage, Sheet };
void SetSheetRefusal(SheetRefusal refusal);

}  // namespace platform
