// Internal to the window manager: the menu table (menu.cpp) that the popup menu windows
// (menu_track.cpp) show.
#pragma once

#include <string>
#include <vector>

#include "win/ui_control.h"
#include "win/user32.h"

namespace platform::ui {

struct MenuItem {
    UINT flags = 0;  // MF_* state and kind
    UINT_PTR id = 0;
    std::u16string text;    // with '&' before its mnemonic and, after a tab, its shortcut
    HMENU popup = nullptr;  // the sub-menu of an MF_POPUP item
    ULONG_PTR data = 0;     // MIIM_DATA
};

struct Menu {
    std::vector<MenuItem> items;
};

// A live menu, or null with ERROR_INVALID_MENU_HANDLE.
Menu* FindMenu(HMENU handle);
HMENU NewMenu();
// An item by position, or by command id through the sub-menus too.
MenuItem* FindItem(HMENU menu, UINT item, UINT flags);
// The command ids of a menu's items, sub-menus included, in order.
void CollectIds(HMENU menu, std::vector<UINT>& ids, int depth);
// The test's answer to menus (SetMenuScript), and the record of showings.
MenuScript TestMenuScript();
void RecordShowing(const MenuShowing& showing);

// Shows `menu` at (x, y) in screen coordinates as TrackPopupMenu does, runs it until a command
// is chosen (its id) or it is dismissed (0).
UINT TrackMenu(HMENU menu, UINT flags, POINT at, HWND owner);

}  // namespace platform::ui
