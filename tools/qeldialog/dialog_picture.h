// A picture of a dialog made by the window manager: its face, then each visible control drawn by
// its class and state (text, checks, selection, enabled) with the window manager's painting
// primitives, in the dialog's own font. Used by qeldialog and its benchmark.
#pragma once

#include <memory>

#include "gdi32/surface_dc.h"
#include "win/gdi32.h"
#include "win/user32.h"

namespace qeldialog {

// The dialog's client area as pixels; null for a window that is not there. `font` is the
// template's font (null: the dialog font "MS Shell Dlg" at 8 points).
std::shared_ptr<platform::gdi::PixelSurface> DrawDialogPicture(HWND dialog, const LOGFONTW* font);

// The font a template names: its face at its point size on a 96 dpi screen.
LOGFONTW TemplateFont(const char16_t* face, int pointSize, int weight, bool italic, int charSet);

}  // namespace qeldialog
