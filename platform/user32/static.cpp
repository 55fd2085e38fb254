// Static controls: texts, frames, rectangles, etched lines, icons and pictures, owner-drawn
// statics. With SS_NOTIFY a click is reported to the parent.
#include "user32/controls.h"
#include "user32/win.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

namespace platform::ui {
namespace {

// Draws static controls and answers their messages. On WM_NCCREATE the window procedure hangs a
// StaticState on the window record, and later messages fetch it from there. WM_CREATE can fill its
// image from the template's ordinal, so it depends on WM_NCCREATE having recorded that ordinal
// first; the STM_ messages swap or read the same image. Painting goes through PaintControl, whose
// callback hands the state to Static_Paint, where the type bits of the style choose what is drawn.
constexpr WORD STN_CLICKED = 0;

// `image` is only shown, while `loaded` is owned. Both name the same bitmap once a picture has
// been loaded from the template, and a later STM_SETIMAGE changes `image` alone.
struct StaticState : ControlState {
    HANDLE image = nullptr;    // the icon or bitmap shown (STM_SETIMAGE, STM_SETICON)
    WORD resource = 0;         // the resource ordinal the template named for an icon or picture
    HBITMAP loaded = nullptr;  // the picture the static loaded itself from `resource`; deleted with it
    ~StaticState() override
    {
        if (loaded) DeleteObject(loaded);
    }
};

// The type under SS_TYPEMASK is one value, not a set of flags, so it is switched on;
// SS_CENTERIMAGE, SS_SUNKEN and SS_NOPREFIX are flags outside it and are tested one by one.
void Static_Paint(HWND window, const StaticState& state, HDC dc, RECT r, HBRUSH background)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return;
    const DWORD kind = w->style & SS_TYPEMASK;
    const bool enabled = !(w->style & WS_DISABLED);
    switch (kind) {
    case SS_ETCHEDHORZ: {
        // An etched edge is a dark and a light line of one pixel each, hence the two pixels of
        // height.
        RECT line{r.left, r.top, r.right, r.top + 2};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    case SS_ETCHEDVERT: {
        RECT line{r.left, r.top, r.left + 2, r.bottom};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        return;
    }
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); return;
    case SS_BLACKRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_OWNERDRAW: {
        // Nothing is filled beforehand, so the parent has to paint the whole rectangle. The item
        // lives on this stack frame and must not be kept after the message.
        DRAWITEMSTRUCT item{
            ODT_STATIC, static_cast<UINT>(w->id), 0, ODA_DRAWENTIRE, enabled ? 0u : ODS_DISABLED, window, dc, r, 0};
        SendTo(w->parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&item));
        return;
    }
    case SS_ICON: {
        FillRect(dc, &r, background);
        if (!state.image) return;
        // The icon at its own size, in the middle with SS_CENTERIMAGE.
        ICONINFO info{};
        BITMAP bits{};
        // The system icon size stands when the icon's own bitmaps cannot be read.
        int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
        if (GetIconInfo(static_cast<HICON>(state.image), &info)) {
            if (info.hbmMask && GetObjectW(info.hbmMask, sizeof bits, &bits)) {
                cx = bits.bmWidth;
                // An icon without a colour bitmap stacks two masks in one, so a 32 by 64 mask
                // means a 32 by 32 icon.
                cy = info.hbmColor ? bits.bmHeight : bits.bmHeight / 2;
            }
            // GetIconInfo creates both bitmaps for the caller; left undeleted, they would leak at
            // each paint.
            if (info.hbmMask) DeleteObject(info.hbmMask);
            if (info.hbmColor) DeleteObject(info.hbmColor);
        }
        int x = r.left, y = r.top;
        if (w->style & SS_CENTERIMAGE) {
            // A 32 pixel icon in a client area 100 wide starts at (0 + 100 - 32) / 2 = 34. A
            // larger image gets a negative start and is cut on both sides.
            x = (r.left + r.right - cx) / 2;
            y = (r.top + r.bottom - cy) / 2;
        }
        DrawIconEx(dc, x, y, static_cast<HICON>(state.image), cx, cy, 0, nullptr, DI_NORMAL);
        return;
    }
    case SS_BITMAP: {
        FillRect(dc, &r, background);
        BITMAP bits{};
        if (!state.image || !GetObjectW(state.image, sizeof bits, &bits)) return;
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, state.image);
        int x = r.left, y = r.top;
        if (w->style & SS_CENTERIMAGE) {
            x = (r.left + r.right - bits.bmWidth) / 2;
            y = (r.top + r.bottom - bits.bmHeight) / 2;
        }
        BitBlt(dc, x, y, bits.bmWidth, bits.bmHeight, source, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory DC before that goes, since a bitmap can be selected
        // into only one DC at a time.
        SelectObject(source, old);
        DeleteDC(source);
        return;
    }
    default: {
        FillRect(dc, &r, background);
        // BF_ADJUST shrinks `r` to the inside of the edge, so the text below does not run over it.
        if (w->style & SS_SUNKEN) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        UINT format = DT_WORDBREAK | DT_EXPANDTABS;
        // SS_LEFTNOWORDWRAP assigns the format instead of adding to it, which drops DT_WORDBREAK.
        // Kinds not named here stay left-aligned and wrapped.
        if (kind == SS_CENTER) format |= DT_CENTER;
        else if (kind == SS_RIGHT) format |= DT_RIGHT;
        else if (kind == SS_LEFTNOWORDWRAP) format = DT_SINGLELINE | DT_EXPANDTABS;
        if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
        if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextW(dc, w->text.c_str(), -1, &r, format);
        return;
    }
    }
}

}  // namespace

LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return 0;
    if (message == WM_NCCREATE) {
        auto made = std::make_unique<StaticState>();
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // A template's ordinal arrives as a pointer whose value is the number itself, so it must
        // not be read as a string.
        if (create && create->lpszName && IS_INTRESOURCE(create->lpszName))
            made->resource = static_cast<WORD>(reinterpret_cast<uintptr_t>(create->lpszName));
        w->state = std::move(made);
    }
    // The cast gives null for a missing state as well as for one of another type; both leave the
    // message to the default procedure.
    auto* state = dynamic_cast<StaticState*>(w->state.get());
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case STM_SETICON:
    case STM_SETIMAGE: {
        HANDLE old = state->image;
        // STM_SETICON carries its handle in wParam, STM_SETIMAGE in lParam.
        state->image = reinterpret_cast<HANDLE>(message == STM_SETICON ? static_cast<LPARAM>(wParam) : lParam);
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(state->image);
    case WM_CREATE: {
        // An icon or picture the template names by number comes from the dialog's module.
        const DWORD kind = w->style & SS_TYPEMASK;
        // An image set before WM_CREATE wins over the template's.
        if (state->resource && !state->image && (kind == SS_ICON || kind == SS_BITMAP)) {
            LPCWSTR name = MAKEINTRESOURCEW(state->resource);
            if (kind == SS_ICON) {
                state->image = LoadIconW(w->instance, name);  // shared: it stays with the module
            } else {
                state->loaded = LoadBitmapW(w->instance, name);
                state->image = state->loaded;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControl(window, message, wParam, WM_CTLCOLORSTATIC,
                            [&](HDC dc, const RECT& client, HBRUSH background) {
                                // The state is looked up again when the drawing starts, so nothing
                                // is drawn if it has gone by then.
                                if (auto* live = StateOf<StaticState>(window))
                                    Static_Paint(window, *live, dc, client, background);
                            });
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        if ((w->style & SS_NOTIFY) && IsWindowEnabled(window)) NotifyParent(window, STN_CLICKED);
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui
