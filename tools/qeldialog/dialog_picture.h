// A picture of a window made by the window itself: WM_PRINT into a context over pixels of the
// window's size, so that the frame, the dialog's face and every visible control are drawn by
// their own painting code in their own fonts. Used by qeldialog and its benchmark.
#pragma once

#include <memory>

#include "gdi32/surface_dc.h"
#include "win/user32.h"

namespace qeldialog {

// The whole window (frame and caption included) as pixels; null for a window that is not there.
std::shared_ptr<platform::gdi::PixelSurface> DrawDialogPicture(HWND dialog);

// What a shown top-level window shows: a copy of its own pixels as painting left them (a picture
// for the print command's sheets, taken once the queue ran idle), with whatever its procedures
// drew through their own contexts outside WM_PAINT, and its shown popups over it (a dropped
// list, a menu, a tooltip, a message box) at their screen places, cut at its edges. A window that is not shown, or a child, is
// drawn as DrawDialogPicture draws it; null for a window that is not there.
std::shared_ptr<platform::gdi::PixelSurface> ShownWindowPicture(HWND window);

// What the screen shows in `area` (screen coordinates) of a shown top-level window and its shown
// popups, dialogs and message boxes included: each from its own pixels at its screen place, over
// the application workspace's colour where none of them lies. A dialog shown over its owner
// keeps the owner in view around it. Null for a window that is not there.
std::shared_ptr<platform::gdi::PixelSurface> ShownAreaPicture(HWND window, const RECT& area);

}  // namespace qeldialog
