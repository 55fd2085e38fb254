#include "dialog_picture.h"

#include <algorithm>

#include "win/ui_control.h"
#include "win/user32_paint.h"

namespace qeldialog {

std::shared_ptr<platform::gdi::PixelSurface> DrawDialogPicture(HWND dialog)
{
    RECT r{};
    if (!IsWindow(dialog) || !GetWindowRect(dialog, &r)) return nullptr;
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    auto surface = platform::gdi::MakePixelSurface(width, height, GetSysColor(COLOR_3DFACE));
    HDC dc = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, width, height});
    if (!dc) return nullptr;
    SendMessageW(dialog, WM_PRINT, reinterpret_cast<WPARAM>(dc),
                 PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT | PRF_CHILDREN);
    platform::gdi::ReleaseSurfaceDC(dc);
    return surface;
}

std::shared_ptr<platform::gdi::PixelSurface> ShownWindowPicture(HWND window)
{
    RECT r{};
    if (!IsWindow(window) || !GetWindowRect(window, &r)) return nullptr;
    if (!IsWindowVisible(window) || (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) return DrawDialogPicture(window);
    return ShownAreaPicture(window, r);
}

std::shared_ptr<platform::gdi::PixelSurface> ShownAreaPicture(HWND window, const RECT& area)
{
    RECT r{};
    if (!IsWindow(window) || !GetWindowRect(window, &r)) return nullptr;
    HDC own = GetWindowDC(window);
    if (!own) return DrawDialogPicture(window);
    const LONG width = std::max<LONG>(1, area.right - area.left), height = std::max<LONG>(1, area.bottom - area.top);
    auto copy = platform::gdi::MakePixelSurface(width, height, GetSysColor(COLOR_APPWORKSPACE));
    HDC dc = platform::gdi::CreateSurfaceDC(copy, POINT{0, 0}, RECT{0, 0, width, height});
    if (dc) {
        BitBlt(dc, r.left - area.left, r.top - area.top, r.right - r.left, r.bottom - r.top, own, 0, 0, SRCCOPY);
        // Its popups over it where the screen shows them, each from its own pixels.
        for (HWND popup : platform::PopupsOver(window)) {
            RECT box{};
            HDC pixels = GetWindowRect(popup, &box) ? GetWindowDC(popup) : nullptr;
            if (!pixels) continue;
            BitBlt(dc, box.left - area.left, box.top - area.top, box.right - box.left, box.bottom - box.top, pixels, 0,
                   0, SRCCOPY);
            ReleaseDC(popup, pixels);
        }
        platform::gdi::ReleaseSurfaceDC(dc);
    }
    ReleaseDC(window, own);
    return dc ? copy : nullptr;
}

}  // namespace qeldialog
