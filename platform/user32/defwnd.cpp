// The default handling of messages that a window procedure passes on.
#include "user32/win.h"
#include "win/kernel32.h"
#include "win/wstr.h"

using platform::ui::PeekWindowRecord;
using platform::ui::SendTo;
using platform::ui::Window;

WINBASEAPI LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName)) w->text = wstr::View(create->lpszName);
        return TRUE;
    }
    case WM_SETTEXT:
        w->text = lParam ? std::u16string(wstr::View(reinterpret_cast<LPCWSTR>(lParam))) : std::u16string();
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam) return 0;
        return static_cast<LRESULT>(wstr::Copy(reinterpret_cast<LPWSTR>(lParam), wParam, w->text));
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(static_cast<DWORD_PTR>(lParam))) InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_CLOSE: DestroyWindow(window); return 0;
    // The close box: released where it was pressed, it closes the window as the system menu's
    // Close does (a dialog cancels, a sheet presses Cancel).
    case WM_NCLBUTTONUP:
        if (wParam == static_cast<WPARAM>(HTCLOSE) && SendTo(window, WM_NCHITTEST, 0, lParam) == HTCLOSE)
            SendTo(window, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    // Releasing the right button asks for the window's context menu, at the cursor on the screen.
    case WM_RBUTTONUP: {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &at);
        return SendTo(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                      MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
    }
    // Help and context menus of a child travel up to its parent.
    case WM_HELP:
    case WM_CONTEXTMENU:
        if (w->style & WS_CHILD) return SendTo(w->parent, message, message == WM_CONTEXTMENU ? wParam : 0, lParam);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_F1) {
            HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, static_cast<int>(w->id), window, 0, {}};
            GetCursorPos(&help.MousePos);
            return SendTo(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
        }
        return 0;
    default: {
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) return SendTo(window, WM_CLOSE, 0, 0);
        LRESULT result = 0;
        // The hit test, the window's own scroll bars and the wheel (which goes on to the parent
        // of a child that has no bar to scroll).
        if (platform::ui::DefaultScrollMessage(*w, message, wParam, lParam, result)) return result;
        platform::ui::DefaultPaintMessage(*w, message, wParam, lParam, result);
        return result;
    }
    }
}
