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

// Runs the queue for a modal window until `ended` says so or the window is gone; at idle the
// presenter shows `dialog` to a person, else the modal script answers for it. A script that has no
// answer left (it returns false, or it has acted a thousand rounds on this window) leaves the
// dialog cancelled, as with the Escape key, and a warning naming it. Returns false when the loop
// gave up (no answer).
bool RunModalLoop(HWND dialog, const std::function<bool()>& ended);

// One round of a modal loop: the next queued message goes to the dialog's keyboard handling or to
// its window. False when the queue is empty; a WM_QUIT sets `quit` and is posted again for the
// loop outside.
bool PumpModalMessage(HWND dialog, bool& quit);

// The presenter set (SetModalPresenter), empty when none is.
ModalPresenter CurrentPresenter();

// A window as a warning names it: its caption in quotes, else its id.
std::string WindowName(HWND window);

// Whether EndDialog was called for the dialog, with the result it was given.
bool DialogHasEnded(HWND dialog, INT_PTR& result);

}  // namespace platform::ui
