// Static controls: texts, frames, rectangles, etched lines, icons and pictures, owner-drawn
// statics. With SS_NOTIFY a click is reported to the parent.
#include "user32/controls.h"
#include "user32/win.h"

namespace platform::ui {
namespace {

constexpr WORD STN_CLICKED = 0;

struct StaticState : ControlState {
    HANDLE image = nullptr;  // the icon or bitmap shown (STM_SETIMAGE, STM_SETICON)
    WORD resource = 0;       // the resource ordinal the template named for an icon or picture
};

}  // namespace

LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) {
        auto made = std::make_unique<StaticState>();
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create && create->lpszName && IS_INTRESOURCE(create->lpszName))
            made->resource = static_cast<WORD>(reinterpret_cast<uintptr_t>(create->lpszName));
        w->state = std::move(made);
    }
    auto* state = dynamic_cast<StaticState*>(w->state.get());
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case STM_SETICON:
    case STM_SETIMAGE: {
        HANDLE old = state->image;
        state->image = reinterpret_cast<HANDLE>(message == STM_SETICON ? static_cast<LPARAM>(wParam) : lParam);
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(state->image);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        if ((w->style & SS_NOTIFY) && IsWindowEnabled(window)) NotifyParent(window, STN_CLICKED);
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui
