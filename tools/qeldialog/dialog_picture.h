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

}  // namespace qeldialog
