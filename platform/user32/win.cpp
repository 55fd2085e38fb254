// Windows: the handle table, creation and destruction, window data and the subclass chain,
// text, visibility, enabled state and geometry. Handles are never reused, so a handle of a
// destroyed window stays invalid and every call with it fails.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

#include "sandbox/sandbox.h"
#include "user32/controls.h"
#include "user32/win.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

// Keeps the table of live windows and carries out the calls that create, change, query and destroy
// them. The table owns the records; callers hold handles, which PeekWindowRecord turns into
// pointers. Messages go out through Deliver, and a receiver may destroy the window, so a record is
// looked up again after a send before it is used further. Creation registers the record before
// WM_NCCREATE and WM_CREATE; destruction sends WM_DESTROY from the window down, then WM_NCDESTROY
// from the children up, erasing each record after it. A child's rectangle is relative to its
// parent's client area, a top-level window's to the screen, and ClientOrigin bridges the two.
struct WindowTable {
    std::map<uintptr_t, std::unique_ptr<Window>> windows;  // in the order the windows were made
    // The same windows by handle, for the lookups of every message and call (tens of thousands
    // while a sheet opens), which the ordered map serves a tree walk each.
    std::unordered_map<uintptr_t, Window*> byHandle;
    // Starts above 0x10000, the value GetDesktopWindow returns, so no window gets the desktop's
    // handle. A sandbox reset leaves the counter alone, so handles from before it do not come
    // back.
    uintptr_t nextHandle = 0x10010;
    // Shared by the procedure entries of all windows, not counted per window.
    unsigned nextSerial = 1;
};

WindowTable& Windows()
{
    // Made on first use and never deleted, so the pointer held by the reset handler stays good
    // until the process ends.
    static WindowTable* table = [] {
        auto* made = new WindowTable;
        // Windows left by an earlier test are dropped without messages: their procedures may
        // belong to libraries that are gone.
        OnSandboxReset([made] {
            // The lookup map goes first because its plain pointers lead into records that the
            // ordered map owns and frees.
            made->byHandle.clear();
            made->windows.clear();
        });
        return made;
    }();
    return *table;
}

void SendDestroyMessages(HWND handle);

// Moves a child in its parent's order of children, which runs from the top of their z-order to
// the bottom (the tab order, the order the mouse meets them in and the order they paint in): to
// the top (HWND_TOP), the bottom (HWND_BOTTOM) or right after its sibling `after`. False when
// nothing moved, `after` being no sibling.
bool PlaceChild(HWND child, HWND after)
{
    Window* w = PeekWindowRecord(child);
    Window* parent = w && (w->style & WS_CHILD) ? PeekWindowRecord(w->parent) : nullptr;
    if (!parent || child == after) return false;
    auto& list = parent->children;
    // Checked before the list is touched, so a refused call leaves the order as it was.
    if (after != HWND_TOP && after != HWND_BOTTOM && std::find(list.begin(), list.end(), after) == list.end())
        return false;
    // Kept for the comparison at the end: a child put where it already stood counts as not moved,
    // and SetWindowPos then does not repaint for the order.
    const std::vector<HWND> before = list;
    // The child need not be in the list yet. SetParent relies on that: it sets the new parent and
    // lets this method insert the child there.
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
    if (after == HWND_TOP) list.insert(list.begin(), child);
    else if (after == HWND_BOTTOM) list.push_back(child);
    else list.insert(std::find(list.begin(), list.end(), after) + 1, child);
    return list != before;
}

}  // namespace

// Frame widths of a window of these styles, so the client area is what is left inside.
RECT FrameInsets(DWORD style, DWORD exStyle)
{
    int edge = 0;
    // Only the widest frame counts, so the order of these tests matters; the extended edges below
    // are added on top. A captioned window with WS_THICKFRAME and WS_EX_CLIENTEDGE gets 4 + 2 = 6
    // on each side, and 6 + 23 = 29 at the top.
    if (style & WS_THICKFRAME) edge = 4;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) edge = 3;
    else if (style & WS_BORDER) edge = 1;
    if (exStyle & WS_EX_CLIENTEDGE) edge += 2;
    if (exStyle & WS_EX_STATICEDGE) edge += 1;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a plain test
    // would give a merely bordered window a caption.
    int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
    return RECT{edge, edge + caption, edge, edge};
}

// Brings clientInset in line with the scroll bar styles. `barsInInset` remembers which bars are
// already counted, so repeated calls do not add a bar twice. Without `notify` the insets change
// silently, as creation needs before the window has had its WM_CREATE.
void UpdateNonClient(HWND window, bool notify)
{
    Window* w = PeekWindowRecord(window);
    if (!w) return;
    const LONG vertical = GetSystemMetrics(SM_CXVSCROLL), horizontal = GetSystemMetrics(SM_CYHSCROLL);
    const DWORD bars = w->style & (WS_HSCROLL | WS_VSCROLL);
    if (bars == w->barsInInset) return;
    const RECT before = ClientRect(*w);
    // The old bars come off before the new ones go on. Going from a vertical bar to both takes 17
    // off the right and puts it back, and adds 17 at the bottom.
    if (w->barsInInset & WS_VSCROLL) w->clientInset.right -= vertical;
    if (w->barsInInset & WS_HSCROLL) w->clientInset.bottom -= horizontal;
    if (bars & WS_VSCROLL) w->clientInset.right += vertical;
    if (bars & WS_HSCROLL) w->clientInset.bottom += horizontal;
    w->barsInInset = bars;
    w->frameInvalid = true;
    if (!notify) return;
    const RECT after = ClientRect(*w);
    // ClientRect stops at zero, so a window already too small to lose room gets no WM_SIZE.
    if (after.right != before.right || after.bottom != before.bottom)
        Deliver(*w, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(after.right), static_cast<WORD>(after.bottom)),
                Delivery::Sent);
    // The WM_SIZE handler may have destroyed the window.
    if ((w = PeekWindowRecord(window))) {
        w->frameInvalid = true;
        InvalidateRect(window, nullptr, TRUE);
    }
}

// Leaves the last error alone, unlike FindWindowRecord. The pointer is good only while the window
// lives, so it must not be kept across a call that can run a window procedure. A null handle is
// not in the table and gives null.
Window* PeekWindowRecord(HWND handle)
{
    WindowTable& table = Windows();
    auto it = table.byHandle.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.byHandle.end() ? nullptr : it->second;
}

// Handles only grow, so the map's key order is the order of creation. The copy of handles lets
// callers destroy windows while they walk it.
std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> found;
    for (auto& [key, w] : Windows().windows)
        if (!(w->style & WS_CHILD)) found.push_back(w->handle);
    return found;
}

}  // namespace platform::ui

namespace platform {

// Collects the visible top-level windows whose chain of parents and owners leads to `base`, in the
// order they were made but with the topmost ones last. `base` itself is left out.
std::vector<HWND> PopupsOver(HWND base)
{
    std::vector<HWND> found;
    if (!ui::PeekWindowRecord(base)) return found;
    for (HWND top : ui::TopLevelWindows()) {
        if (top == base || !IsWindowVisible(top)) continue;
        // Up the chain of parents and owners, bounded against a loop through bad data.
        ui::Window* w = ui::PeekWindowRecord(ui::PeekWindowRecord(top)->parent);
        for (int depth = 0; w && w->handle != base && depth < 64; ++depth) w = ui::PeekWindowRecord(w->parent);
        if (w) found.push_back(top);
    }
    // The stable form keeps the order of creation within each half: normal 1, topmost 2, normal 3
    // becomes 1, 3, 2.
    std::stable_partition(found.begin(), found.end(),
                          [](HWND h) { return !(ui::PeekWindowRecord(h)->exStyle & WS_EX_TOPMOST); });
    return found;
}

}  // namespace platform

namespace platform::ui {

// The area a popup should stay in: the owner's root window when the popup fits in it both ways,
// otherwise the work area. In a root of 800 by 600, a popup of 300 by 200 gets the root's
// rectangle, while one 900 wide gets the whole work area.
RECT PopupBounds(HWND owner, SIZE size)
{
    RECT bounds{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &bounds, 0);
    RECT root{};
    if (owner && GetWindowRect(GetAncestor(owner, GA_ROOT), &root) && root.right - root.left >= size.cx &&
        root.bottom - root.top >= size.cy)
        return root;
    return bounds;
}

POINT KeepInPopupBounds(HWND owner, POINT at, SIZE size)
{
    const RECT area = PopupBounds(owner, size);
    // std::clamp requires its upper bound not to be below its lower one, which the inner max
    // ensures; a popup wider than the area then sits at its left edge. In an area from 0 to 1920,
    // a popup 300 wide asked for at 1800 moves to 1620.
    at.x = std::clamp<LONG>(at.x, area.left, std::max(area.left, area.right - size.cx));
    at.y = std::clamp<LONG>(at.y, area.top, std::max(area.top, area.bottom - size.cy));
    return at;
}

// For calls that report a bad handle through the last error; internal lookups use
// PeekWindowRecord.
Window* FindWindowRecord(HWND handle)
{
    Window* w = PeekWindowRecord(handle);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// The client area in its own coordinates, so left and top are 0. A 200 by 100 window with insets
// 3, 26, 3, 3 leaves 194 by 71; insets larger than the window leave zero, not a negative size.
RECT ClientRect(const Window& w)
{
    LONG width = std::max<LONG>(0, w.rect.right - w.rect.left - w.clientInset.left - w.clientInset.right);
    LONG height = std::max<LONG>(0, w.rect.bottom - w.rect.top - w.clientInset.top - w.clientInset.bottom);
    return RECT{0, 0, width, height};
}

// The screen position of the client area's corner, found by adding up the parents' origins. The
// climb ends at a window without WS_CHILD: its rectangle is already in screen coordinates, and its
// `parent` is only an owner. With a top-level window at 100, 100 and insets 3 and 26, a frameless
// child at 10, 10 has its origin at 113, 136.
POINT ClientOrigin(const Window& w)
{
    POINT p{w.rect.left + w.clientInset.left, w.rect.top + w.clientInset.top};
    if (w.style & WS_CHILD) {
        if (Window* parent = PeekWindowRecord(w.parent)) {
            POINT origin = ClientOrigin(*parent);
            p.x += origin.x;
            p.y += origin.y;
        }
    }
    return p;
}

void FontBaseUnits(int points, int& x, int& y)
{
    // The height of a sans-serif face at 96 dots per inch with its internal leading, and its
    // average character width; 8 points give the familiar 6 by 13.
    if (points <= 0) points = 8;
    // A point is 1/72 inch. For 8 points this gives 10.67 pixels; times 1.19 that is 12.69,
    // rounded to 13, and the width follows from the rounded height: 13 * 0.46 = 5.98, rounded to
    // 6.
    double pixels = points * 96.0 / 72.0;
    y = static_cast<int>(pixels * 1.19 + 0.5);
    x = static_cast<int>(y * 0.46 + 0.5);
}

void LogNotImplemented(const char* function)
{
    std::fprintf(stderr, "winplat: user interface: %s is not implemented\n", function);
}

void LogWarning(const std::string& text) { std::fprintf(stderr, "winplat: user interface: %s\n", text.c_str()); }

namespace {

// Sends WM_DESTROY to the window and then down its tree. The records stay in the table, so a
// parent's handler can still read its children; FinishDestroy removes them afterwards.
void SendDestroyMessages(HWND handle)
{
    Window* w = PeekWindowRecord(handle);
    if (!w) return;
    Deliver(*w, WM_DESTROY, 0, 0, Delivery::Sent);
    w = PeekWindowRecord(handle);
    if (!w) return;
    // A copy, because handlers may change the parent's list during the walk.
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        Window* c = PeekWindowRecord(child);
        // A child already being destroyed has its own pass under way. Setting the flag before the
        // message makes a DestroyWindow on the child from within its handler return at once
        // instead of starting again.
        if (!c || c->destroying) continue;
        c->destroying = true;
        ForgetFocusAndCapture(child);
        SendDestroyMessages(child);
    }
}

// The second pass, children before their parent, so a window's children are gone when it gets its
// own WM_NCDESTROY. The list is copied because each child takes itself out of it.
void FinishDestroy(HWND handle)
{
    Window* w = PeekWindowRecord(handle);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) FinishDestroy(child);
    w = PeekWindowRecord(handle);
    if (!w) return;
    ForgetWindowTimers(handle);
    ForgetWindowMessages(handle);
    ForgetToolsOf(handle);
    // The record must still be in the table here, since the procedure may use the handle one last
    // time.
    Deliver(*w, WM_NCDESTROY, 0, 0, Delivery::Sent);
    w = PeekWindowRecord(handle);
    if (!w) return;
    // For a popup `parent` is its owner, whose list does not hold it, so the removal finds
    // nothing. A parent that is itself going away is not asked to repaint.
    if (Window* parent = PeekWindowRecord(w->parent)) {
        auto& list = parent->children;
        list.erase(std::remove(list.begin(), list.end(), handle), list.end());
        // What the child covered is the parent's to paint again.
        if ((w->style & WS_CHILD) && !parent->destroying) InvalidateRect(w->parent, &w->rect, TRUE);
    }
    if (w->ownedFont) DeleteObject(w->ownedFont);
    // Balances the count CreateWindowExW raised. It must happen while the record still exists.
    w->windowClass->windows--;
    // The plain pointer is dropped first; the second erase frees the record, and `w` must not be
    // used after it.
    Windows().byHandle.erase(reinterpret_cast<uintptr_t>(handle));
    Windows().windows.erase(reinterpret_cast<uintptr_t>(handle));
}

// The window procedure GWLP_WNDPROC reads: the topmost entry that is not a subclass entry.
WNDPROC TopWindowProcedure(const Window& w)
{
    // Entries without a `procedure` are the subclass entries and are passed over. The decrement
    // inside the test lets the unsigned index stop at 0 without wrapping.
    for (size_t i = w.procedures.size(); i-- > 0;)
        if (w.procedures[i].procedure) return w.procedures[i].procedure;
    return nullptr;
}

}  // namespace

unsigned NextProcedureSerial() { return Windows().nextSerial++; }

// Subclassing: a procedure put back that an entry was told it replaced removes that entry,
// wherever it stands; any other procedure goes on top. Subclass entries (SetWindowSubclass) are
// neither seen nor touched: a window procedure swapped in and out around them leaves them in place.
LONG_PTR SetProcedure(Window& w, WNDPROC procedure)
{
    WNDPROC top = TopWindowProcedure(w);
    // Setting the current procedure again adds no second entry.
    if (procedure == top) return reinterpret_cast<LONG_PTR>(top);
    // Stops at index 1, so the class's own procedure at the bottom cannot be removed. If `first`
    // was set over the class procedure and `second` over `first`, putting the class procedure back
    // removes `first`, returns it, and leaves `second` on top.
    for (size_t i = w.procedures.size(); i-- > 1;) {
        if (w.procedures[i].procedure && w.procedures[i].replaced == procedure) {
            WNDPROC removed = w.procedures[i].procedure;
            w.procedures.erase(w.procedures.begin() + static_cast<std::ptrdiff_t>(i));
            return reinterpret_cast<LONG_PTR>(removed);
        }
    }
    // The entry records what it was told it replaced; that value is what a later call is matched
    // against.
    w.procedures.push_back(ProcedureEntry{procedure, top, NextProcedureSerial()});
    return reinterpret_cast<LONG_PTR>(top);
}

}  // namespace platform::ui

using platform::Delivery;
using platform::ui::Deliver;
using platform::ui::FindWindowRecord;
using platform::ui::PeekWindowRecord;
using platform::ui::Window;

// Builds and registers the record, then lets the window's procedure accept or refuse it through
// two messages. A refusal, or a handler that destroys the window, makes the call return null.
WINBASEAPI HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    using namespace platform::ui;
    WindowClass* windowClass = nullptr;
    // A class can be named by its atom, passed as a small number in place of a pointer, which must
    // not be read as a string.
    if (className && IS_INTRESOURCE(className))
        windowClass = FindClassByAtom(static_cast<ATOM>(reinterpret_cast<uintptr_t>(className)));
    else if (className) windowClass = FindClass(wstr::View(className), instance);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parentWindow = nullptr;
    if (parent) {
        parentWindow = FindWindowRecord(parent);
        // A window being destroyed takes no new children or popups, as its tree is already being
        // taken down.
        if (!parentWindow || parentWindow->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    } else if (style & WS_CHILD) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WindowTable& table = Windows();
    auto made = std::make_unique<Window>();
    Window& w = *made;
    w.handle = reinterpret_cast<HWND>(table.nextHandle);
    table.nextHandle += 4;
    w.windowClass = windowClass;
    // The bottom entry, which replaced nothing; SetProcedure never removes it.
    w.procedures.push_back(ProcedureEntry{windowClass->procedure, nullptr, NextProcedureSerial()});
    w.style = style;
    w.exStyle = exStyle;
    w.parent = parent;
    w.instance = instance;
    // For a child the menu argument carries its control id.
    w.id = reinterpret_cast<UINT_PTR>(menu);
    w.extra.assign(static_cast<size_t>(windowClass->windowExtra), 0);
    // CW_USEDEFAULT in `x` decides for both coordinates, and in `width` for both sizes; the other
    // value is then ignored.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
    w.rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w.clientInset = FrameInsets(style, exStyle);
    // A new window needs painting once it shows.
    w.invalid = true;
    w.invalidRect = platform::ui::ClientRect(w);
    w.eraseBackground = true;
    HWND handle = w.handle;
    // The plain pointer is taken before the move below empties `made`.
    table.byHandle.emplace(reinterpret_cast<uintptr_t>(handle), made.get());
    table.windows.emplace(reinterpret_cast<uintptr_t>(handle), std::move(made));
    windowClass->windows++;
    // A new child joins at the bottom of its siblings' order. A popup is not listed with its
    // owner's children, so DestroyWindow has to search for it.
    if (parentWindow && (style & WS_CHILD)) parentWindow->children.push_back(handle);
    // A window made with a bar's style shows the bar from the start.
    UpdateNonClient(handle, false);
    // The bars may just have narrowed the client area, so the rectangle set above is worked out
    // again.
    if (Window* made = PeekWindowRecord(handle)) made->invalidRect = ClientRect(*made);

    CREATESTRUCTW create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    Window* live = PeekWindowRecord(handle);
    // WM_NCCREATE refuses with 0, unlike WM_CREATE below, which refuses with -1. The error is set
    // after DestroyWindow because handlers run by it could overwrite the value.
    if (!live || !Deliver(*live, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create), Delivery::Sent)) {
        if (PeekWindowRecord(handle)) DestroyWindow(handle);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The class may have taken bar styles away (a combo box passes them to its list).
    UpdateNonClient(handle, false);
    live = PeekWindowRecord(handle);
    if (!live || Deliver(*live, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create), Delivery::Sent) == -1) {
        if (PeekWindowRecord(handle)) DestroyWindow(handle);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The handler may have destroyed the window and still returned success.
    return PeekWindowRecord(handle) ? handle : nullptr;
}

// Takes down owned popups, then the window's tree in two passes. The calls in between can run
// handlers, which is why `destroying` is set before anything else: a nested call for the same
// window returns TRUE and does nothing.
WINBASEAPI BOOL DestroyWindow(HWND window)
{
    Window* w = FindWindowRecord(window);
    if (!w) return FALSE;
    if (w->destroying) return TRUE;
    w->destroying = true;
    // Owned popups go first: those of the window and those of its children (tooltips of a
    // dialog, the dropped list of a combo box in it).
    std::vector<HWND> owners{window};
    // The vector grows while it is walked, collecting the whole tree below the window; an index
    // survives the reallocation that an iterator would not.
    for (size_t i = 0; i < owners.size(); ++i)
        if (Window* o = PeekWindowRecord(owners[i]))
            for (HWND child : o->children) owners.push_back(child);
    std::vector<HWND> owned;
    // Gathered first and destroyed afterwards, because each DestroyWindow erases from the map
    // walked here.
    for (auto& [key, other] : platform::ui::Windows().windows)
        if (!(other->style & WS_CHILD) && std::find(owners.begin(), owners.end(), other->parent) != owners.end())
            owned.push_back(other->handle);
    for (HWND o : owned) DestroyWindow(o);
    w = PeekWindowRecord(window);
    if (!w) return TRUE;
    // Cleared before the messages, so IsWindowVisible already says no for the window and its
    // children in their handlers.
    w->style &= ~WS_VISIBLE;
    platform::ui::ForgetFocusAndCapture(window);
    platform::ui::SendDestroyMessages(window);
    platform::ui::FinishDestroy(window);
    return TRUE;
}

WINBASEAPI BOOL IsWindow(HWND window) { return PeekWindowRecord(window) ? TRUE : FALSE; }

// True at any depth below `parent`. The climb stops at a window without WS_CHILD, so a popup is
// not a child of its owner.
WINBASEAPI BOOL IsChild(HWND parent, HWND window)
{
    Window* w = PeekWindowRecord(window);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return TRUE;
        w = PeekWindowRecord(w->parent);
    }
    return FALSE;
}

WINBASEAPI HWND GetParent(HWND window)
{
    Window* w = FindWindowRecord(window);
    if (!w) return nullptr;
    // A child's parent, or a popup's owner, as the classic call reports them.
    return w->parent;
}

// Returns the old parent or owner. That may be null for a top-level window, so a null result alone
// does not show a failure.
WINBASEAPI HWND SetParent(HWND window, HWND parent)
{
    Window* w = FindWindowRecord(window);
    if (!w) return nullptr;
    Window* next = parent ? FindWindowRecord(parent) : nullptr;
    if (parent && !next) return nullptr;
    // A window cannot become a child of itself or of one of its own children.
    for (Window* up = next; up; up = (up->style & WS_CHILD) ? PeekWindowRecord(up->parent) : nullptr)
        if (up == w) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    const HWND old = w->parent;
    // The window keeps its position relative to the client area it is in, and goes to the top of
    // its new siblings' order (the same parent again puts it on top of its siblings); what it
    // covered in the old parent is that parent's to paint again.
    if (Window* before = PeekWindowRecord(old); before && old != parent) {
        auto& list = before->children;
        list.erase(std::remove(list.begin(), list.end(), window), list.end());
        // Reported before the parent changes, while the rectangle still belongs to the old
        // parent's coordinates.
        if (w->style & WS_CHILD) InvalidateRect(old, &w->rect, TRUE);
    }
    w = PeekWindowRecord(window);
    if (!w) return nullptr;
    w->parent = parent;
    // Adds a child to its new parent's list. A window without WS_CHILD is turned away there and
    // merely gets a new owner.
    platform::ui::PlaceChild(window, HWND_TOP);
    if (w->style & WS_VISIBLE) InvalidateRect(window, nullptr, TRUE);
    return old;
}

// Any flag other than GA_PARENT climbs to the top-level window and stops there, without crossing
// to its owner.
WINBASEAPI HWND GetAncestor(HWND window, UINT flags)
{
    Window* w = FindWindowRecord(window);
    if (!w) return nullptr;
    if (flags == GA_PARENT) return (w->style & WS_CHILD) ? w->parent : GetDesktopWindow();
    while ((w->style & WS_CHILD) && PeekWindowRecord(w->parent)) w = PeekWindowRecord(w->parent);
    return w->handle;
}

// A fixed value with no record behind it, so looking it up in the table finds nothing.
WINBASEAPI HWND GetDesktopWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10000)); }

WINBASEAPI HWND GetWindow(HWND window, UINT relation)
{
    Window* w = FindWindowRecord(window);
    if (!w) return nullptr;
    // The list runs from the top of the z-order down, so the front is the topmost child, and
    // "next" below means further down.
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->parent;
    // Sibling relations are answered for children only; a top-level window gets null.
    Window* parent = (w->style & WS_CHILD) ? PeekWindowRecord(w->parent) : nullptr;
    if (!parent) return nullptr;
    const auto& list = parent->children;
    auto it = std::find(list.begin(), list.end(), window);
    switch (relation) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == list.begin() || it == list.end()) ? nullptr : *(it - 1);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

WINBASEAPI LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    Window* w = FindWindowRecord(window);
    if (!w) return 0;
    if (index >= 0) {
        // The whole value must fit, not just its first byte. With 16 extra bytes and 8-byte
        // values, offset 8 is accepted and 12 refused. The copy by memcpy allows offsets that are
        // not aligned.
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG_PTR value;
        std::memcpy(&value, w->extra.data() + index, sizeof value);
        return value;
    }
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(platform::ui::TopWindowProcedure(*w));
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    // Through LONG the value is sign-extended, so a style with its top bit set, such as WS_POPUP,
    // reads as negative.
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

WINBASEAPI LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    Window* w = FindWindowRecord(window);
    if (!w) return 0;
    LONG_PTR old = 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        // An old value of 0 looks like a failure; the cleared last error lets the caller tell the
        // two apart. The same holds for the negative indexes below.
        SetLastError(0);
        return old;
    }
    SetLastError(0);
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure marks a subclass entry in the chain, so it cannot be stored as a window
        // procedure.
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return platform::ui::SetProcedure(*w, reinterpret_cast<WNDPROC>(value));
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_ID:
        old = static_cast<LONG_PTR>(w->id);
        w->id = static_cast<UINT_PTR>(value);
        return old;
    case GWL_STYLE:
        old = static_cast<LONG>(w->style);
        // Only the bits change here: no message is sent, nothing is repainted and the insets keep
        // their widths.
        w->style = static_cast<DWORD>(value);
        return old;
    case GWL_EXSTYLE:
        old = static_cast<LONG>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    case GWLP_HWNDPARENT:
        old = reinterpret_cast<LONG_PTR>(w->parent);
        // A child keeps its parent, since the change would leave the parents' lists of children
        // out of step; SetParent handles both.
        if (!(w->style & WS_CHILD)) w->parent = reinterpret_cast<HWND>(value);
        return old;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

WINBASEAPI LONG GetWindowLongW(HWND window, int index)
{
    if (index >= 0) {
        Window* w = FindWindowRecord(window);
        if (!w) return 0;
        // Checked against 4 bytes rather than going through the pointer-sized call, so the last 4
        // extra bytes can still be read.
        if (static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG value;
        std::memcpy(&value, w->extra.data() + index, sizeof value);
        return value;
    }
    return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

WINBASEAPI LONG SetWindowLongW(HWND window, int index, LONG value)
{
    if (index >= 0) {
        Window* w = FindWindowRecord(window);
        if (!w) return 0;
        if (static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return old;
    }
    if (index == GWLP_WNDPROC) {  // a procedure does not fit in 32 bits
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

WINBASEAPI int GetWindowTextW(HWND window, LPWSTR text, int size)
{
    // Emptied before the checks, so a failed call leaves a terminated string in a usable buffer.
    if (text && size > 0) text[0] = 0;
    Window* w = FindWindowRecord(window);
    if (!w || !text || size <= 0) return 0;
    // The window answers for its own text, so a procedure that handles WM_GETTEXT decides what is
    // returned.
    return static_cast<int>(
        Deliver(*w, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text), Delivery::Sent));
}

WINBASEAPI int GetWindowTextLengthW(HWND window)
{
    Window* w = FindWindowRecord(window);
    return w ? static_cast<int>(Deliver(*w, WM_GETTEXTLENGTH, 0, 0, Delivery::Sent)) : 0;
}

WINBASEAPI BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    Window* w = FindWindowRecord(window);
    return w ? static_cast<BOOL>(Deliver(*w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), Delivery::Sent)) : FALSE;
}

// Returns whether the window was visible before, not whether the call worked. A command that
// changes nothing sends no message; all commands but SW_HIDE count as showing.
WINBASEAPI BOOL ShowWindow(HWND window, int command)
{
    Window* w = FindWindowRecord(window);
    if (!w) return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    if (show == static_cast<bool>(wasVisible)) return wasVisible;
    // Sent before the style changes, so a handler still sees the old state.
    Deliver(*w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0, Delivery::Sent);
    if (!(w = PeekWindowRecord(window))) return wasVisible;
    if (show) w->style |= WS_VISIBLE;
    else w->style &= ~WS_VISIBLE;
    if (show) {
        w->frameInvalid = true;
        InvalidateRect(window, nullptr, TRUE);
    } else if (w->style & WS_CHILD) {
        // What the child covered is its parent's to paint again.
        RECT covered = w->rect;
        InvalidateRect(w->parent, &covered, TRUE);
    }
    return wasVisible;
}

// The window and all its parents must have WS_VISIBLE; a popup's owner is not asked. The lookup at
// the end turns a bad handle, for which the loop does not run, into FALSE.
WINBASEAPI BOOL IsWindowVisible(HWND window)
{
    for (Window* w = PeekWindowRecord(window); w; w = (w->style & WS_CHILD) ? PeekWindowRecord(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE)) return FALSE;
    return PeekWindowRecord(window) ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call.
WINBASEAPI BOOL EnableWindow(HWND window, BOOL enable)
{
    Window* w = FindWindowRecord(window);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Enabling a window that was not disabled, or disabling one that was, ends here without a
    // message.
    if (static_cast<bool>(enable) == !wasDisabled) return wasDisabled;
    if (enable) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
    // The style is already set, so handlers run by the change of focus see the window as disabled.
    // They may also destroy it, hence the lookup that follows.
    if (!enable && GetFocus() == window) SetFocus(nullptr);
    if ((w = PeekWindowRecord(window))) Deliver(*w, WM_ENABLE, enable ? TRUE : FALSE, 0, Delivery::Sent);
    InvalidateRect(window, nullptr, TRUE);
    return wasDisabled;
}

WINBASEAPI BOOL IsWindowEnabled(HWND window)
{
    Window* w = PeekWindowRecord(window);
    // Looks at the window's own flag only; a disabled parent does not count.
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// ---- Geometry ----

WINBASEAPI BOOL GetWindowRect(HWND window, RECT* rect)
{
    Window* w = FindWindowRecord(window);
    if (!w || !rect) return FALSE;
    *rect = w->rect;
    // A child's rectangle is stored relative to its parent's client area, so the parent's origin
    // is added to reach screen coordinates.
    if (w->style & WS_CHILD) {
        if (Window* parent = PeekWindowRecord(w->parent)) {
            POINT origin = platform::ui::ClientOrigin(*parent);
            rect->left += origin.x;
            rect->right += origin.x;
            rect->top += origin.y;
            rect->bottom += origin.y;
        }
    }
    return TRUE;
}

WINBASEAPI BOOL GetClientRect(HWND window, RECT* rect)
{
    Window* w = FindWindowRecord(window);
    if (!w || !rect) return FALSE;
    *rect = platform::ui::ClientRect(*w);
    return TRUE;
}

WINBASEAPI BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    Window* w = FindWindowRecord(window);
    if (!w) return FALSE;
    // A top-level window put above all others stays there (WS_EX_TOPMOST) until it is put
    // among the others again. A child goes to the top or the bottom of its siblings' order, or
    // right after the sibling named: the order Tab follows and the mouse meets them in.
    // PlaceChild takes HWND_TOPMOST and HWND_NOTOPMOST for no sibling of a child and leaves it.
    bool reordered = false;
    if (!(flags & SWP_NOZORDER) && (w->style & WS_CHILD)) {
        reordered = platform::ui::PlaceChild(window, insertAfter);
    } else if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
        if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    }
    // The new rectangle is built beside the old one, which the comparisons and the repaint below
    // still need.
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        // A move keeps the size: 10 to 110 moved to x = 20 becomes 20 to 120. The size step works
        // from the left and top already moved, so it has to come second.
        r.right = x + (r.right - r.left);
        r.bottom = y + (r.bottom - r.top);
        r.left = x;
        r.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(0, width);
        r.bottom = r.top + std::max(0, height);
    }
    bool moved = r.left != w->rect.left || r.top != w->rect.top;
    bool sized =
        (r.right - r.left) != (w->rect.right - w->rect.left) || (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
    if ((moved || sized || reordered) && (w->style & WS_CHILD) && !(flags & SWP_NOREDRAW)) {
        RECT covered = w->rect;
        // The area being left is marked while the record still holds it; the new rectangle is
        // stored only afterwards.
        InvalidateRect(w->parent, &covered, TRUE);
    }
    // Stored before any message goes out, so handlers read the new geometry.
    w->rect = r;
    if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
    if (!(w = PeekWindowRecord(window))) return TRUE;
    // Sent with an lParam of 0, so a handler has to ask the window for its position and size.
    if (moved || sized) Deliver(*w, WM_WINDOWPOSCHANGED, 0, 0, Delivery::Sent);
    // Each message may destroy the window, so the record is fetched anew for each step. The client
    // size is worked out only now and thus includes what earlier handlers changed.
    if (sized && (w = PeekWindowRecord(window))) {
        RECT client = platform::ui::ClientRect(*w);
        Deliver(*w, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)),
                Delivery::Sent);
    }
    if (moved && (w = PeekWindowRecord(window))) {
        // The corner of the client area, relative to the parent for a child and to the screen
        // otherwise. The casts keep the low 16 bits, so a small negative position survives when
        // read back as signed.
        POINT p{w->rect.left + w->clientInset.left, w->rect.top + w->clientInset.top};
        Deliver(*w, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)), Delivery::Sent);
    }
    if ((moved || sized) && !(flags & SWP_NOREDRAW) && (w = PeekWindowRecord(window))) {
        w->frameInvalid = true;
        InvalidateRect(window, nullptr, TRUE);
    }
    return TRUE;
}

WINBASEAPI BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    // SWP_NOZORDER makes the null second argument, which equals HWND_TOP, have no effect.
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

WINBASEAPI int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    // A null window means the screen, whose origin stays 0, 0. From an origin of 113, 136 to one
    // of 100, 100, points shift by 13 and 36.
    POINT a{0, 0}, b{0, 0};
    if (from) {
        Window* w = FindWindowRecord(from);
        if (!w) return 0;
        a = platform::ui::ClientOrigin(*w);
    }
    if (to) {
        Window* w = FindWindowRecord(to);
        if (!w) return 0;
        b = platform::ui::ClientOrigin(*w);
    }
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift packed into one value. Two windows with the same origin give 0, the same as a bad
    // handle.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

WINBASEAPI BOOL ScreenToClient(HWND window, POINT* point)
{
    if (!point || !PeekWindowRecord(window)) return FALSE;
    MapWindowPoints(nullptr, window, point, 1);
    return TRUE;
}

WINBASEAPI BOOL ClientToScreen(HWND window, POINT* point)
{
    if (!point || !PeekWindowRecord(window)) return FALSE;
    MapWindowPoints(window, nullptr, point, 1);
    return TRUE;
}

// Takes the point in the parent's client coordinates and looks one level deep, unlike
// WindowFromPoint. The first hit is the topmost child; a point over none gives the parent itself,
// and one outside its client area gives null.
WINBASEAPI HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    Window* w = FindWindowRecord(parent);
    if (!w) return nullptr;
    for (HWND child : w->children) {
        Window* c = PeekWindowRecord(child);
        if (c && (c->style & WS_VISIBLE) && platform::ui::InRect(c->rect, point)) return child;
    }
    return platform::ui::InRect(platform::ui::ClientRect(*w), point) ? parent : nullptr;
}

WINBASEAPI HWND WindowFromPoint(POINT point)
{
    // The last-made visible top-level window under the point, then its deepest visible child, the
    // topmost of each window's children under the point.
    HWND found = nullptr;
    // Runs through without stopping, so a later window replaces an earlier match.
    for (auto& [key, w] : platform::ui::Windows().windows)
        if (!(w->style & WS_CHILD) && (w->style & WS_VISIBLE) && platform::ui::InRect(w->rect, point))
            found = w->handle;
    // Each round goes one level deeper and converts the original screen point afresh, because the
    // next children's rectangles are relative to the window just found.
    while (found) {
        Window* w = PeekWindowRecord(found);
        POINT local = point;
        ScreenToClient(found, &local);
        HWND inner = nullptr;
        for (HWND child : w->children) {
            Window* c = PeekWindowRecord(child);
            if (c && (c->style & WS_VISIBLE) && platform::ui::InRect(c->rect, local)) {
                inner = child;  // the top one of the siblings there
                break;
            }
        }
        if (!inner) break;
        found = inner;
    }
    return found;
}

WINBASEAPI BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    Window* w = FindWindowRecord(dialog);
    if (!w || !rect) return FALSE;
    int bx = w->baseUnitX, by = w->baseUnitY;
    // Without units of its own, the window is measured in the system font's.
    if (!w->isDialog || bx == 0) {
        LONG units = GetDialogBaseUnits();
        bx = LOWORD(static_cast<DWORD>(units));
        by = HIWORD(static_cast<DWORD>(units));
    }
    // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the
    // base height. With base units 6 and 13, 50 across becomes 75 pixels and 14 down becomes 22,
    // the fraction being dropped; multiplying first keeps that loss below one pixel.
    rect->left = rect->left * bx / 4;
    rect->right = rect->right * bx / 4;
    rect->top = rect->top * by / 8;
    rect->bottom = rect->bottom * by / 8;
    return TRUE;
}

WINBASEAPI LONG GetDialogBaseUnits()
{
    // The system font's units: 8 by 16 pixels.
    return static_cast<LONG>(MAKELONG(8, 16));
}

// The work area is the whole screen: the sandbox's desktop has no task bar.
WINBASEAPI BOOL SystemParametersInfoW(UINT action, UINT, PVOID value, UINT)
{
    // The one action answered; any other, or a null buffer, fails with ERROR_INVALID_PARAMETER.
    if (action == SPI_GETWORKAREA && value) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        std::memcpy(value, &area, sizeof area);
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// Fixed values, so layouts come out the same on any host. FrameInsets takes the caption height
// from here and UpdateNonClient the bar widths, but FrameInsets has its own numbers for the frame
// edges, which do not follow a change made here. An index not listed gives 0.
WINBASEAPI int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return 1920;
    case SM_CYSCREEN: return 1080;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
    }
}
