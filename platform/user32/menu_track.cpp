// Popup menus on the screen: TrackPopupMenu shows a menu as a popup window of the menu class
// ("#32768"), each opened sub-menu as another beside its item, and runs their loop until a
// command is chosen or the menu is dismissed. The first menu window holds the mouse and the keys
// while the loop runs: the item under the mouse is highlighted and a sub-menu opens as the mouse
// reaches it; a release over a command chooses it; a press outside every menu window, or Escape
// on the first menu, dismisses. Up and Down move, Right and Enter open a sub-menu, Left and
// Escape close one, Enter chooses, a mnemonic letter picks its item. Grey items never choose.
// At the loop's idle the test's menu script answers (SetMenuScript), else the presenter shows the
// top-level window the menu is over to a person (SetModalPresenter), else the modal script plays
// as at a dialog's idle, given that window; a script that gives up dismisses the menu, so nothing
// headless waits for ever.
#include <algorithm>

#include "sandbox/sandbox.h"
#include "user32/controls.h"
#include "user32/dialog.h"
#include "user32/menu.h"
#include "user32/win.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

constexpr LONG kItemHeight = 20;
constexpr LONG kSeparatorHeight = 9;
constexpr LONG kFrame = 3;       // the raised edge around the items
constexpr LONG kCheckRoom = 22;  // left of the text: the check mark
constexpr LONG kArrowRoom = 22;  // right of the text: a sub-menu's arrow, or room after a shortcut
constexpr LONG kShortcutGap = 24;

struct Level {
    HMENU menu = nullptr;
    HWND window = nullptr;
    int hot = -1;  // the highlighted item
};

// The menu TrackPopupMenu runs now; one at a time, as on Windows.
struct Tracker {
    std::vector<Level> levels;  // [0] the menu itself, then each open sub-menu
    HWND owner = nullptr;
    UINT flags = 0;
    bool ended = false;
    UINT chosen = 0;
};

Tracker*& Current()
{
    static Tracker** current = [] {
        auto** made = new Tracker*(nullptr);
        OnSandboxReset([made] { *made = nullptr; });
        return made;
    }();
    return *current;
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool IsSeparator(const MenuItem& item) { return (item.flags & MF_SEPARATOR) != 0; }
bool IsGrey(const MenuItem& item) { return (item.flags & (MF_GRAYED | MF_DISABLED)) != 0; }
LONG HeightOf(const MenuItem& item) { return IsSeparator(item) ? kSeparatorHeight : kItemHeight; }

// The text before a tab, and the shortcut after it.
std::u16string_view Label(const MenuItem& item)
{
    std::u16string_view text = item.text;
    return text.substr(0, text.find(u'\t'));
}
std::u16string_view Shortcut(const MenuItem& item)
{
    std::u16string_view text = item.text;
    const size_t tab = text.find(u'\t');
    return tab == std::u16string_view::npos ? std::u16string_view() : text.substr(tab + 1);
}

// The label as a person reads it: without the '&' that marks the mnemonic ("&&" is one '&').
std::u16string Plain(std::u16string_view label)
{
    std::u16string plain;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == u'&' && i + 1 < label.size()) ++i;
        plain.push_back(label[i]);
    }
    return plain;
}

char16_t Mnemonic(const MenuItem& item) { return Upper(MnemonicOf(Label(item))); }

HFONT MenuFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The menu's size: its widest label and shortcut with the rooms beside them, its items' heights,
// inside the frame.
SIZE MenuSize(const Menu& menu)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc ? SelectObject(dc, MenuFont()) : nullptr;
    LONG label = 0, shortcut = 0, height = 0;
    for (const MenuItem& item : menu.items) {
        height += HeightOf(item);
        if (IsSeparator(item) || !dc) continue;
        SIZE size{};
        const std::u16string plain = Plain(Label(item));
        GetTextExtentPoint32W(dc, plain.c_str(), static_cast<int>(plain.size()), &size);
        label = std::max(label, size.cx);
        const std::u16string_view keys = Shortcut(item);
        if (!keys.empty()) {
            GetTextExtentPoint32W(dc, keys.data(), static_cast<int>(keys.size()), &size);
            shortcut = std::max(shortcut, size.cx);
        }
    }
    if (dc) {
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    const LONG width = kCheckRoom + label + (shortcut ? kShortcutGap + shortcut : 0) + kArrowRoom;
    return SIZE{std::max<LONG>(width, 80) + 2 * kFrame, std::max<LONG>(height, kItemHeight) + 2 * kFrame};
}

RECT ItemBox(const Menu& menu, int index, LONG width)
{
    LONG top = kFrame;
    for (int i = 0; i < index; ++i) top += HeightOf(menu.items[static_cast<size_t>(i)]);
    return RECT{kFrame, top, width - kFrame, top + HeightOf(menu.items[static_cast<size_t>(index)])};
}

// The item at a point of a menu window's client area, or -1.
int ItemAtPoint(const Level& level, POINT at)
{
    const Menu* menu = FindMenu(level.menu);
    RECT client{};
    GetClientRect(level.window, &client);
    if (!menu || !InRect(client, at)) return -1;
    for (size_t i = 0; i < menu->items.size(); ++i)
        if (InRect(ItemBox(*menu, static_cast<int>(i), client.right), at)) return static_cast<int>(i);
    return -1;
}

// A place for a menu window of `size` whose preferred top-left is `at`, inside its bounds
// (PopupBounds of `owner`): moved back by its own size (to the other side of `flipX`/`flipY`)
// where it would leave them.
POINT FitOnScreen(HWND owner, POINT at, SIZE size, LONG flipX, LONG flipY)
{
    const RECT area = PopupBounds(owner, size);
    if (at.x + size.cx > area.right) at.x = flipX - size.cx;
    if (at.y + size.cy > area.bottom) at.y = flipY - size.cy;
    return KeepInPopupBounds(owner, at, size);
}

HWND MakeMenuWindow(HMENU menu, POINT at, SIZE size, HWND owner)
{
    HWND window = CreateWindowExW(WS_EX_TOPMOST, u"#32768", nullptr, WS_POPUP, at.x, at.y, size.cx, size.cy, owner,
                                  nullptr, nullptr, nullptr);
    if (!window) return nullptr;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(menu));
    ShowWindow(window, SW_SHOWNA);
    return window;
}

void Redraw(const Level& level) { InvalidateRect(level.window, nullptr, TRUE); }

// Closes the sub-menus from level `from` on.
void CloseFrom(Tracker& t, size_t from)
{
    while (t.levels.size() > std::max<size_t>(from, 1)) {
        HWND window = t.levels.back().window;
        t.levels.pop_back();
        DestroyWindow(window);
    }
}

void SetHot(Tracker& t, size_t level, int item)
{
    if (level >= t.levels.size() || t.levels[level].hot == item) return;
    t.levels[level].hot = item;
    Redraw(t.levels[level]);
}

// Opens the sub-menu of item `item` of level `level` beside it; `first` highlights its first
// item (opened by keys).
void OpenSubmenu(Tracker& t, size_t level, int item, bool first)
{
    const Menu* menu = FindMenu(t.levels[level].menu);
    if (!menu || item < 0 || static_cast<size_t>(item) >= menu->items.size()) return;
    const MenuItem& entry = menu->items[static_cast<size_t>(item)];
    if (!entry.popup || IsGrey(entry)) return;
    if (level + 1 < t.levels.size() && t.levels[level + 1].menu == entry.popup) {
        if (first && t.levels[level + 1].hot < 0) SetHot(t, level + 1, 0);
        return;
    }
    CloseFrom(t, level + 1);
    const Menu* sub = FindMenu(entry.popup);
    if (!sub || sub->items.empty()) return;
    RECT parent{};
    GetWindowRect(t.levels[level].window, &parent);
    const RECT box = ItemBox(*menu, item, parent.right - parent.left);
    const SIZE size = MenuSize(*sub);
    const POINT at = FitOnScreen(t.owner, POINT{parent.right - kFrame, parent.top + box.top - kFrame}, size,
                                 parent.left + kFrame, parent.top + box.bottom + kFrame);
    HWND window = MakeMenuWindow(entry.popup, at, size, t.levels[0].window);
    if (!window) return;
    t.levels.push_back(Level{entry.popup, window, -1});
    if (first) SetHot(t, t.levels.size() - 1, 0);
}

void End(Tracker& t, UINT chosen)
{
    t.ended = true;
    t.chosen = chosen;
}

// The item is taken: a sub-menu opens, a command ends the menu, a grey item or a separator
// does nothing.
void Take(Tracker& t, size_t level, int item, bool byKeys)
{
    const Menu* menu = FindMenu(t.levels[level].menu);
    if (!menu || item < 0 || static_cast<size_t>(item) >= menu->items.size()) return;
    const MenuItem& entry = menu->items[static_cast<size_t>(item)];
    if (IsSeparator(entry) || IsGrey(entry)) return;
    if (entry.popup) OpenSubmenu(t, level, item, byKeys);
    else End(t, static_cast<UINT>(entry.id));
}

// The level whose window is under a point of the screen, or -1.
int LevelAt(const Tracker& t, POINT screen)
{
    for (size_t i = t.levels.size(); i-- > 0;) {
        RECT box{};
        GetWindowRect(t.levels[i].window, &box);
        if (InRect(box, screen)) return static_cast<int>(i);
    }
    return -1;
}

// The open menu and its item under the screen point `screen`: false where the point is over no
// item of an open menu.
bool ItemUnder(Tracker& t, POINT screen, int& level, int& item, const Menu*& menu)
{
    level = LevelAt(t, screen);
    if (level < 0) return false;
    Level& l = t.levels[static_cast<size_t>(level)];
    POINT local = screen;
    ScreenToClient(l.window, &local);
    item = ItemAtPoint(l, local);
    menu = FindMenu(l.menu);
    return item >= 0 && menu;
}

void MouseMoved(Tracker& t, POINT screen)
{
    int level = -1;
    int item = -1;
    const Menu* menu = nullptr;
    if (!ItemUnder(t, screen, level, item, menu) || IsSeparator(menu->items[static_cast<size_t>(item)])) return;
    SetHot(t, static_cast<size_t>(level), item);
    if (menu->items[static_cast<size_t>(item)].popup) OpenSubmenu(t, static_cast<size_t>(level), item, false);
    else CloseFrom(t, static_cast<size_t>(level) + 1);
}

void ButtonDown(Tracker& t, POINT screen)
{
    const int level = LevelAt(t, screen);
    if (level < 0) {
        End(t, 0);
        return;
    }
    MouseMoved(t, screen);
}

void ButtonUp(Tracker& t, POINT screen)
{
    int level = -1;
    int item = -1;
    const Menu* menu = nullptr;
    if (ItemUnder(t, screen, level, item, menu) && !menu->items[static_cast<size_t>(item)].popup)
        Take(t, static_cast<size_t>(level), item, false);
}

// The next item from `from` in `step` direction that is not a separator, wrapping round.
int NextItem(const Menu& menu, int from, int step)
{
    const int count = static_cast<int>(menu.items.size());
    if (count == 0) return -1;
    int at = from < 0 ? (step > 0 ? -1 : count) : from;
    for (int n = 0; n < count; ++n) {
        at = (at + step + count) % count;
        if (!IsSeparator(menu.items[static_cast<size_t>(at)])) return at;
    }
    return -1;
}

void KeyDown(Tracker& t, int key)
{
    const size_t level = t.levels.size() - 1;
    Level& l = t.levels[level];
    const Menu* menu = FindMenu(l.menu);
    if (!menu) return;
    switch (key) {
    case VK_UP:
    case VK_DOWN: SetHot(t, level, NextItem(*menu, l.hot, key == VK_DOWN ? 1 : -1)); break;
    case VK_HOME: SetHot(t, level, NextItem(*menu, -1, 1)); break;
    case VK_END: SetHot(t, level, NextItem(*menu, -1, -1)); break;
    case VK_RIGHT:
        if (l.hot >= 0 && menu->items[static_cast<size_t>(l.hot)].popup) OpenSubmenu(t, level, l.hot, true);
        break;
    case VK_LEFT:
        if (level > 0) CloseFrom(t, level);
        break;
    case VK_ESCAPE:
        if (level > 0) CloseFrom(t, level);
        else End(t, 0);
        break;
    case VK_RETURN:
    case VK_SPACE: Take(t, level, l.hot, true); break;
    default: break;
    }
}

// A letter takes the item of the deepest menu whose mnemonic it is.
void Character(Tracker& t, char16_t c)
{
    const size_t level = t.levels.size() - 1;
    const Menu* menu = FindMenu(t.levels[level].menu);
    if (!menu || c < 0x20) return;
    const char16_t wanted = Upper(c);
    for (size_t i = 0; i < menu->items.size(); ++i) {
        if (Mnemonic(menu->items[i]) != wanted) continue;
        SetHot(t, level, static_cast<int>(i));
        Take(t, level, static_cast<int>(i), true);
        return;
    }
}

// ---- Painting ----

void DrawCheck(HDC dc, const RECT& box, COLORREF color)
{
    HPEN pen = CreatePen(0 /* PS_SOLID */, 2, color);
    HGDIOBJ old = SelectObject(dc, pen);
    const int cx = (box.left + kCheckRoom / 2), cy = (box.top + box.bottom) / 2;
    MoveToEx(dc, cx - 4, cy, nullptr);
    LineTo(dc, cx - 1, cy + 3);
    LineTo(dc, cx + 5, cy - 4);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawSubmenuArrow(HDC dc, const RECT& box, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    HPEN pen = CreatePen(0 /* PS_SOLID */, 1, color);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const int x = box.right - kArrowRoom / 2 - 2, cy = (box.top + box.bottom) / 2;
    const POINT points[3] = {{x, cy - 4}, {x, cy + 4}, {x + 4, cy}};
    Polygon(dc, points, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void PaintMenu(const Menu& menu, int hot, HDC dc, const RECT& client)
{
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    RECT edge = client;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem& item = menu.items[i];
        RECT box = ItemBox(menu, static_cast<int>(i), client.right);
        if (IsSeparator(item)) {
            RECT line{box.left + 1, (box.top + box.bottom) / 2 - 1, box.right - 1, box.bottom};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            continue;
        }
        const bool lit = static_cast<int>(i) == hot;
        if (lit) FillRect(dc, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
        const COLORREF color = IsGrey(item) ? GetSysColor(COLOR_GRAYTEXT)
                               : lit        ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                            : GetSysColor(COLOR_MENUTEXT);
        SetTextColor(dc, color);
        if (item.flags & MF_CHECKED) DrawCheck(dc, box, color);
        RECT text{box.left + kCheckRoom, box.top, box.right - kArrowRoom, box.bottom};
        const std::u16string label(Label(item));
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        const std::u16string keys(Shortcut(item));
        if (!keys.empty())
            DrawTextW(dc, keys.c_str(), static_cast<int>(keys.size()), &text,
                      DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        if (item.popup) DrawSubmenuArrow(dc, box, color);
    }
}

int HotOf(HWND window)
{
    if (Tracker* t = Current())
        for (const Level& l : t->levels)
            if (l.window == window) return l.hot;
    return -1;
}

POINT ScreenPoint(HWND window, LPARAM lParam)
{
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window, &p);
    return p;
}

}  // namespace

LRESULT MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Tracker* t = Current();
    const bool tracking = t && !t->levels.empty() && !t->ended;
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintControl(window, message, wParam, 0, [&](HDC dc, const RECT& client, HBRUSH) {
            const auto menu = reinterpret_cast<HMENU>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (const Menu* m = FindMenu(menu)) PaintMenu(*m, HotOf(window), dc, client);
        });
    case WM_MOUSEMOVE:
        if (tracking) MouseMoved(*t, ScreenPoint(window, lParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (tracking) ButtonDown(*t, ScreenPoint(window, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (tracking) ButtonUp(*t, ScreenPoint(window, lParam));
        return 0;
    case WM_RBUTTONUP:
        if (tracking && (t->flags & TPM_RIGHTBUTTON)) ButtonUp(*t, ScreenPoint(window, lParam));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (tracking) KeyDown(*t, static_cast<int>(wParam));
        return 0;
    case WM_CHAR:
        if (tracking) Character(*t, static_cast<char16_t>(wParam));
        return 0;
    case MN_GETHMENU: return GetWindowLongPtrW(window, GWLP_USERDATA);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

UINT TrackMenu(HMENU handle, UINT flags, POINT at, HWND owner)
{
    const Menu* menu = FindMenu(handle);
    if (!menu || Current()) return 0;  // one menu at a time
    Tracker tracker;
    tracker.owner = owner;
    tracker.flags = flags;
    const SIZE size = MenuSize(*menu);
    POINT place = at;
    if (flags & TPM_RIGHTALIGN) place.x -= size.cx;
    else if (flags & TPM_CENTERALIGN) place.x -= size.cx / 2;
    if (flags & TPM_BOTTOMALIGN) place.y -= size.cy;
    else if (flags & TPM_VCENTERALIGN) place.y -= size.cy / 2;
    place = FitOnScreen(owner, place, size, at.x, at.y);
    HWND first = MakeMenuWindow(handle, place, size, owner);
    if (!first) return 0;
    tracker.levels.push_back(Level{handle, first, -1});
    Current() = &tracker;
    const HWND previousCapture = SetCapture(first);
    SetKeyboardTarget(first);
    const HWND over = GetAncestor(owner, GA_ROOT);
    int quietRounds = 0;
    while (!tracker.ended) {
        if (!IsWindow(first) || !IsWindow(owner)) {
            End(tracker, 0);
            break;
        }
        // The keys go to the menu window (the keyboard target), no dialog's handling between.
        bool quit = false;
        if (PumpModalMessage(nullptr, quit)) {
            if (quit) {
                End(tracker, 0);
                break;
            }
            quietRounds = 0;
            continue;
        }
        // Idle: the test's answer, else a person at a display through the presenter, for as long
        // as they take, else the script at the sheet's idle, as a person would act.
        if (MenuScript script = TestMenuScript()) {
            const UINT answer = script(handle, owner);
            const MenuItem* item = answer ? FindItem(handle, answer, MF_BYCOMMAND) : nullptr;
            End(tracker, item && !IsGrey(*item) ? answer : 0);
            break;
        }
        if (ModalPresenter presenter = CurrentPresenter()) {
            presenter(over);
            continue;
        }
        if (!PlayModalScriptAtIdle(over) || ++quietRounds >= 1000) End(tracker, 0);
    }
    Current() = nullptr;
    CloseFrom(tracker, 1);
    SetKeyboardTarget(nullptr);
    if (GetCapture() == first) ReleaseCapture();
    if (previousCapture && IsWindow(previousCapture) && !GetCapture()) SetCapture(previousCapture);
    DestroyWindow(first);
    return tracker.chosen;
}

}  // namespace platform::ui

WINBASEAPI BOOL GetMenuItemRect(HWND, HMENU menu, UINT item, RECT* rect)
{
    using namespace platform::ui;
    const Tracker* t = Current();
    const Menu* shown = FindMenu(menu);
    if (!t || !rect || !shown || item >= shown->items.size()) return FALSE;
    for (const Level& level : t->levels) {
        RECT window{};
        if (level.menu != menu || !GetWindowRect(level.window, &window)) continue;
        RECT box = ItemBox(*shown, static_cast<int>(item), window.right - window.left);
        OffsetRect(&box, window.left, window.top);
        *rect = box;
        return TRUE;
    }
    return FALSE;
}

namespace platform {

bool ChooseMenuItem(std::u16string_view name)
{
    ui::Tracker* t = ui::Current();
    if (!t || t->levels.empty() || t->ended) return false;
    const std::u16string wanted = ui::Plain(name);
    const auto matches = [&](const ui::MenuItem& item) {
        if (ui::IsSeparator(item)) return false;
        if (!item.popup && !wanted.empty() &&
            std::all_of(wanted.begin(), wanted.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }) &&
            wanted.size() <= 5 && std::stoul(std::string(wanted.begin(), wanted.end())) == item.id)
            return true;
        return wstr::EqualI(ui::Plain(ui::Label(item)), wanted);
    };
    // The open menus from the deepest; then the sub-menus below the deepest, by the path to the
    // item, each opened on the way as a person's mouse would open it.
    for (size_t level = t->levels.size(); level-- > 0;) {
        const ui::Menu* menu = ui::FindMenu(t->levels[level].menu);
        for (size_t i = 0; menu && i < menu->items.size(); ++i) {
            if (!matches(menu->items[i])) continue;
            ui::CloseFrom(*t, level + 1);
            ui::SetHot(*t, level, static_cast<int>(i));
            ui::Take(*t, level, static_cast<int>(i), false);
            return true;
        }
    }
    std::vector<int> path;
    const auto find = [&](auto&& self, HMENU handle, int depth) -> bool {
        const ui::Menu* menu = ui::FindMenu(handle);
        for (size_t i = 0; menu && depth < 16 && i < menu->items.size(); ++i) {
            path.push_back(static_cast<int>(i));
            if (matches(menu->items[i])) return true;
            if (menu->items[i].popup && self(self, menu->items[i].popup, depth + 1)) return true;
            path.pop_back();
        }
        return false;
    };
    if (!find(find, t->levels[0].menu, 0)) return false;
    ui::CloseFrom(*t, 1);
    for (int item : path) {
        const size_t level = t->levels.size() - 1;
        ui::SetHot(*t, level, item);
        ui::Take(*t, level, item, false);
        if (t->ended) break;
    }
    return true;
}

}  // namespace platform
