// Menus: made in code or read from a menu template (a module's resource or memory), shown with
// TrackPopupMenu, which the test's menu script answers. Limits of the template reader: at most
// 16 levels of pop-ups, every text ends inside the template.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>

#include "sandbox/sandbox.h"
#include "user32/menu.h"
#include "user32/win.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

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

}  // namespace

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

MenuScript TestMenuScript() { return Menus().script; }

namespace {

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

}  // namespace

void CollectIds(HMENU menu, std::vector<UINT>& ids, int depth)
{
    Menu* m = FindMenu(menu);
    if (!m || depth > 16) return;
    for (const MenuItem& item : m->items) {
        if (item.popup) CollectIds(item.popup, ids, depth + 1);
        else if (!(item.flags & MF_SEPARATOR)) ids.push_back(static_cast<UINT>(item.id));
    }
}

void RecordShowing(const MenuShowing& showing) { Menus().shown.push_back(showing); }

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

WINBASEAPI BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*)
{
    if (!FindMenu(menu)) return FALSE;
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    platform::MenuShowing showing;
    showing.owner = owner;
    platform::ui::CollectIds(menu, showing.ids, 0);
    const UINT chosen = platform::ui::TrackMenu(menu, flags, POINT{x, y}, owner);
    showing.chosen = chosen;
    platform::ui::RecordShowing(showing);
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen && !(flags & TPM_NONOTIFY) && IsWindow(owner))
        SendMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}

WINBASEAPI BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// Inserts before `item` (a position, or the item of that command id), or at the end for a
// position past the last. The fields the mask names are taken; a string's text is copied.
WINBASEAPI BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info)
{
    platform::ui::Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    if (!info || info->cbSize < offsetof(MENUITEMINFOW, hbmpItem)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t at = m->items.size();
    if (byPosition) {
        at = std::min<size_t>(item, m->items.size());
    } else {
        at = m->items.size() + 1;
        for (size_t n = 0; n < m->items.size(); ++n)
            if (!m->items[n].popup && m->items[n].id == item) at = n;
        if (at > m->items.size()) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
    }
    platform::ui::MenuItem entry;
    const UINT mask = info->fMask;
    if (mask & (MIIM_FTYPE | MIIM_TYPE)) entry.flags |= info->fType & MFT_SEPARATOR;
    if (mask & MIIM_STATE) entry.flags |= info->fState & (MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT);
    if (mask & MIIM_ID) entry.id = info->wID;
    if ((mask & MIIM_SUBMENU) && info->hSubMenu) {
        entry.popup = info->hSubMenu;
        entry.flags |= MF_POPUP;
    }
    if (mask & MIIM_DATA) entry.data = info->dwItemData;
    const bool text = (mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(info->fType & MFT_SEPARATOR));
    if (text && info->dwTypeData) entry.text = wstr::View(info->dwTypeData);
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), entry);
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
