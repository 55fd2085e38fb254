// Internal to the window manager: the window procedures of the platform's own classes, one file
// each, registered together by EnsureSystemClasses.
#pragma once

#include "win/user32.h"

namespace platform::ui {

LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ScrollBarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The windows of popup menus (menu_track.cpp).
LRESULT MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Common controls.
LRESULT UpDownWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TooltipWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TabWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ProgressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TrackBarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT HeaderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog class's name as templates and CreateWindow name it.
constexpr char16_t kDialogClass[] = u"#32770";

}  // namespace platform::ui

namespace platform::ui {

// The dropped list of a combo box tells its combo that a mouse release ended a choice: `inside`
// when it was over the list (the highlighted item is chosen), else the choice is cancelled.
void Combo_ListReleased(HWND combo, bool inside);
// Where a list box's owner-drawn items are measured and drawn: its own parent, or for the list
// of a combo box the combo's parent with the combo's id.
struct OwnerDrawTarget {
    HWND parent = nullptr;
    HWND control = nullptr;
    UINT id = 0;
    UINT type = 0;  // ODT_LISTBOX or ODT_COMBOBOX
};
OwnerDrawTarget ListBox_OwnerDrawTarget(HWND list);

// The position a WM_VSCROLL or WM_HSCROLL request (SB_* in the low word of `wParam`) asks of a
// list scrolled by its own bar: from `now`, a line is `line` and a page `page`, clamped to
// 0..`last` (or to `now` where the list already stands past `last`). Any other request keeps `now`.
int ScrollRequestPosition(WPARAM wParam, int now, int line, int page, int last);

}  // namespace platform::ui
