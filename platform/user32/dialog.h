// Internal to the window manager: making a dialog's windows from a template record, and the
// modal loop that dialog boxes and property sheets share.
#pragma once

#include <string>

#include "user32/dialog_template.h"
#include "user32/win.h"

namespace platform::ui {

// Creates the dialog window and its controls from a template that has been read, sends
// WM_INITDIALOG with `param` and shows it when the template says so. `parent` is the owner of a
// popup dialog and the parent of a child one. nullptr (with a logged reason naming the item)
// when a control cannot be made.
HWND CreateDialogFromRecord(HINSTANCE instance, const DialogTemplateRecord& record, HWND parent, DLGPROC procedure,
                            LPARAM param);

// The font a template names (DS_SETFONT): its face at its point size on a 96 dpi screen, its
// weight, italic and character set; null for a template without a font.
HFONT CreateTemplateFont(const DialogTemplateRecord& record);
// The dialog base units of a template: measured from its font, or the system font's units for
// a template without one.
void TemplateBaseUnits(const DialogTemplateRecord& record, int& x, int& y);

// The template `name` of type RT_DIALOG in `instance`'s resources: its bytes and size.
bool FindDialogResource(HINSTANCE instance, LPCWSTR name, const void*& data, size_t& size);

// A modal window's keyboard handling: true when it took the message (IsDialogMessageW, or a
// property sheet's PSM_ISDIALOGMESSAGE).
using ModalKeys = std::function<bool(MSG& message)>;

// Runs the queue for a modal window until `ended` says so or the window is gone; at idle the
// presenter shows `dialog` to a person, else the modal script answers for it. A script that has no
// answer left (it returns false, or it has acted a thousand rounds on this window) leaves the
// dialog cancelled, as with the Escape key, and a warning naming it. Every queued message goes to
// `keys` first (IsDialogMessageW when empty). Returns false when the loop gave up (no answer).
// The window active before gets the focus back where it had it.
bool RunModalLoop(HWND dialog, const std::function<bool()>& ended, ModalKeys keys = {});

// While it lives, `window` counts as running a modal loop that hands messages to `keys` first
// (IsDialogMessageW when empty); RunModalLoop makes one, a loop of its own (a message box's) too.
class ModalFrameScope {
public:
    explicit ModalFrameScope(HWND window, ModalKeys keys = {});
    ~ModalFrameScope();
    ModalFrameScope(const ModalFrameScope&) = delete;
    ModalFrameScope& operator=(const ModalFrameScope&) = delete;
};

// One round of a modal loop: the next queued message goes to the dialog's keyboard handling (its
// frame's, else IsDialogMessageW; none for a null dialog) or to its window. False when the queue
// is empty; a WM_QUIT sets `quit` and is posted again for the loop outside.
bool PumpModalMessage(HWND dialog, bool& quit);

// Gives out the posted messages (those they post in turn too; not paints or timers) as the
// innermost modal loop running would, through its keyboard handling; plainly (TranslateMessage,
// DispatchMessageW) when no modal loop runs.
void RunPostedAsModalLoop();

// What a click on `dialog`'s button `id` sends the dialog: WM_COMMAND with BN_CLICKED and the
// button's handle (null where the dialog has no such button), as Escape and Enter do.
void SendButtonCommand(HWND dialog, int id);

// ---- The dialog keyboard (dialog_keys.cpp) ----
// Moves the focus to a control of `dialog` as the keyboard does: the default push button's look
// follows it (a focused push button looks the default), and a field's text is selected whole.
// Nothing for a null control.
void SetDialogFocus(HWND dialog, HWND control);
// The default handling of WM_NEXTDLGCTL: the next (wParam non-zero: previous) tab stop, or the
// control in wParam when the low word of lParam is non-zero. A radio group's tab stop gives the
// focus to the group's checked button.
void NextDialogControl(HWND dialog, WPARAM wParam, LPARAM lParam);
// Where a dialog's focus starts: its first tab stop that is shown and not greyed (a radio group's
// checked button for the group's tab stop); null when it has none.
HWND FirstDialogFocus(HWND dialog);
// A modal dialog that starts without the focus inside it (its WM_INITDIALOG answered FALSE and
// set none) takes it: at its first tab stop, else the dialog itself, so that the keys reach it.
void TakeDialogFocus(HWND dialog);
// The default handling of DM_GETDEFID and DM_SETDEFID. Until one is set, the default button is
// the push button with BS_DEFPUSHBUTTON among the dialog's children when first asked.
LRESULT DefaultButtonMessage(HWND dialog, UINT message, WPARAM wParam);

// The presenter set (SetModalPresenter), empty when none is.
ModalPresenter CurrentPresenter();

// A window as a warning names it: its caption in quotes, else its id.
std::string WindowName(HWND window);

// Whether EndDialog was called for the dialog, with the result it was given.
bool DialogHasEnded(HWND dialog, INT_PTR& result);

}  // namespace platform::ui
