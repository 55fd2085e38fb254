// Menus: made in code or read from a menu template (a module's resource or memory), shown with
// TrackPopupMenu, which the test's menu script answers. Limits of the template reader: at most
// 16 levels of pop-ups, every text ends inside the template.
#include <cstring>
#include <map>
#include <memory>

#include "sandbox/sandbox.h"
#include "user32/win.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

struct MenuItem {
    UINT flags = 0;  // MF_* state and kind
    UINT_PTR id = 0;
    std::u16string text;
    HMENU popup = nullptr;
};

struct Menu {
    std::vector<MenuItem> items;
};

struct MenuTable {
    std::map<uintptr_t, std::unique_ptr<Menu>> menus;
    uintptr_t next = 0x20010;
    MenuScript script;
    std::vector<MenuShowing> shown;
};

MenuTable& Menus()
{
    static MenuTable* table = [] {
        auto* made = new MenuTable;
        OnSandboxReset([made] {
            made->menus.clear();
            made->script = nullptr;
            made->shown.clear();
        });
        return made;
    }();
    return *table;
}

Menu* FindMenu(HMENU handle)
{
    auto& menus = Menus().menus;
    auto it = menus.find(reinterpret_cast<uintptr_t>(handle));
    if (it == menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

HMENU NewMenu()
{
    MenuTable& table = Menus();
    auto handle = table.next;
    table.next += 4;
    table.menus.emplace(handle, std::make_unique<Menu>());
    return reinterpret_cast<HMENU>(handle);
}

MenuItem* FindItem(HMENU menu, UINT item, UINT flags)
{
    Menu* m = FindMenu(menu);
    if (!m) return nullptr;
    if (flags & MF_BYPOSITION) return item < m->items.size() ? &m->items[item] : nullptr;
    for (MenuItem& i : m->items) {
        if (!(i.flags & MF_POPUP) && i.id == item) return &i;
        if (i.flags & MF_POPUP)
            if (MenuItem* inner = FindItem(i.popup, item, flags)) return inner;
    }
    return nullptr;
}

// Reads the items of one level of a classic menu template; false when it runs past `end`.
bool ReadMenuLevel(const BYTE*& at, const BYTE* end, HMENU menu, int depth)
{
    if (depth > 16) return false;
    for (;;) {
        if (end - at < 2) return false;
        WORD flags;
        std::memcpy(&flags, at, 2);
        at += 2;
        MenuItem item;
        item.flags = flags & ~MF_END;
        if (!(flags & MF_POPUP)) {
            if (end - at < 2) return false;
            WORD id;
            std::memcpy(&id, at, 2);
            at += 2;
            item.id = id;
        }
        for (;;) {
            if (end - at < 2) return false;
            WORD unit;
            std::memcpy(&unit, at, 2);
            at += 2;
            if (!unit) break;
            item.text.push_back(static_cast<char16_t>(unit));
        }
        if (item.text.empty() && !(flags & MF_POPUP) && item.id == 0) item.flags |= MF_SEPARATOR;
        if (flags & MF_POPUP) {
            item.popup = NewMenu();
            if (!ReadMenuLevel(at, end, item.popup, depth + 1)) return false;
        }
        FindMenu(menu)->items.push_back(item);
        if (flags & MF_END) return true;
    }
}

void CollectIds(HMENU menu, std::vector<UINT>& ids, int depth)
{
    Menu* m = FindMenu(menu);
    if (!m || depth > 16) return;
    for (const MenuItem& item : m->items) {
        if (item.popup) CollectIds(item.popup, ids, depth + 1);
        else if (!(item.flags & MF_SEPARATOR)) ids.push_back(static_cast<UINT>(item.id));
    }
}

}  // namespace

HMENU ReadMenuTemplate(const void* data, size_t size)
{
    const BYTE* at = static_cast<const BYTE*>(data);
    const BYTE* end = at + size;
    if (!data || size < 4) return nullptr;
    WORD version, offset;
    std::memcpy(&version, at, 2);
    std::memcpy(&offset, at + 2, 2);
    if (version != 0 || static_cast<size_t>(offset) > size - 4) {
        LogWarning("menu template refused: only the classic format is read");
        return nullptr;
    }
    at += 4 + offset;
    HMENU menu = NewMenu();
    if (!ReadMenuLevel(at, end, menu, 0)) {
        LogWarning("menu template refused: an item runs past the end");
        DestroyMenu(menu);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return menu;
}

}  // namespace platform::ui

using platform::ui::FindItem;
using platform::ui::FindMenu;

WINBASEAPI HMENU CreatePopupMenu() { return platform::ui::NewMenu(); }

WINBASEAPI HMENU LoadMenuIndirectW(const void* menuTemplate)
{
    // A template in memory carries no size: read up to a bound no menu comes near.
    return platform::ui::ReadMenuTemplate(menuTemplate, 1u << 20);
}

WINBASEAPI HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name)
{
    const void* data;
    size_t size;
    if (!platform::ui::FindModuleResource(instance, name, 4 /* RT_MENU */, data, size)) return nullptr;
    return platform::ui::ReadMenuTemplate(data, size);
}

WINBASEAPI BOOL DestroyMenu(HMENU menu)
{
    platform::ui::Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    std::vector<HMENU> popups;
    for (auto& item : m->items)
        if (item.popup) popups.push_back(item.popup);
    platform::ui::Menus().menus.erase(reinterpret_cast<uintptr_t>(menu));
    for (HMENU p : popups) DestroyMenu(p);
    return TRUE;
}

WINBASEAPI HMENU GetSubMenu(HMENU menu, int position)
{
    platform::ui::Menu* m = FindMenu(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
    return m->items[static_cast<size_t>(position)].popup;
}

WINBASEAPI int GetMenuItemCount(HMENU menu)
{
    platform::ui::Menu* m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

WINBASEAPI UINT GetMenuItemID(HMENU menu, int position)
{
    platform::ui::Menu* m = FindMenu(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
    const auto& item = m->items[static_cast<size_t>(position)];
    return item.popup ? static_cast<UINT>(-1) : static_cast<UINT>(item.id);
}

WINBASEAPI int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int size, UINT flags)
{
    platform::ui::MenuItem* i = FindItem(menu, item, flags);
    if (!i) return 0;
    if (!text || size <= 0) return static_cast<int>(i->text.size());
    return static_cast<int>(wstr::Copy(text, static_cast<size_t>(size), i->text));
}

WINBASEAPI UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    platform::ui::MenuItem* i = FindItem(menu, item, flags);
    return i ? i->flags : static_cast<UINT>(-1);
}

WINBASEAPI BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text)
{
    platform::ui::Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    platform::ui::MenuItem item;
    item.flags = flags;
    if (flags & MF_POPUP) item.popup = reinterpret_cast<HMENU>(id);
    else item.id = id;
    if (!(flags & MF_SEPARATOR)) item.text = wstr::View(text);
    m->items.push_back(item);
    return TRUE;
}

WINBASEAPI BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    platform::ui::MenuItem* i = FindItem(menu, item, enable & MF_BYPOSITION);
    if (!i) return -1;
    UINT old = i->flags & (MF_GRAYED | MF_DISABLED);
    i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(old);
}

WINBASEAPI DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    platform::ui::MenuItem* i = FindItem(menu, item, check & MF_BYPOSITION);
    if (!i) return static_cast<DWORD>(-1);
    DWORD old = i->flags & MF_CHECKED;
    i->flags = (i->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

WINBASEAPI BOOL DeleteMenu(HMENU menu, UINT item, UINT flags)
{
    platform::ui::Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    for (size_t n = 0; n < m->items.size(); ++n) {
        auto& i = m->items[n];
        if ((flags & MF_BYPOSITION) ? n == item : (!i.popup && i.id == item)) {
            HMENU popup = i.popup;
            m->items.erase(m->items.begin() + static_cast<std::ptrdiff_t>(n));
            if (popup) DestroyMenu(popup);
            return TRUE;
        }
    }
    return FALSE;
}

WINBASEAPI BOOL TrackPopupMenu(HMENU menu, UINT flags, int, int, int, HWND owner, const RECT*)
{
    if (!FindMenu(menu)) return FALSE;
    platform::MenuScript script = platform::ui::Menus().script;
    UINT chosen = script ? script(menu, owner) : 0;
    platform::ui::MenuItem* item = chosen ? FindItem(menu, chosen, MF_BYCOMMAND) : nullptr;
    // A disabled item, or an id the menu does not hold, chooses nothing.
    if (!item || (item->flags & (MF_GRAYED | MF_DISABLED))) chosen = 0;
    platform::MenuShowing showing;
    showing.owner = owner;
    platform::ui::CollectIds(menu, showing.ids, 0);
    showing.chosen = chosen;
    platform::ui::Menus().shown.push_back(showing);
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen && !(flags & TPM_NONOTIFY) && IsWindow(owner))
        SendMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}

namespace platform {

void SetMenuScript(MenuScript script) { ui::Menus().script = std::move(script); }

std::vector<MenuShowing> TakeMenuShowings()
{
    std::vector<MenuShowing> taken;
    taken.swap(ui::Menus().shown);
    return taken;
}

}  // namespace platform
