// The columns of the tray lists widened to their longest entries. The lists set their columns'
// least widths themselves (from the titles, or as shares of the list); a column narrower than an
// entry is widened until the entry shows whole, and a list whose columns then pass its width
// scrolls sideways, so that a person can read every entry.
#include <algorithm>
#include <string>

#include "papers/tray_media_list.h"
#include "win/commctrl.h"

namespace {

// The width column `column` needs to show its longest entry: the entry's text and what the cells
// draw around it.
int Needed(HWND list, int column, int rows, int around)
{
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        const std::u16string text = Dlg_ListCellText(list, row, column, 260);
        widest = std::max(widest, static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                                reinterpret_cast<LPARAM>(text.c_str()))));
    }
    return widest > 0 ? widest + around : 0;
}

}  // namespace

void Dlg_WidenColumnsToEntries(HWND list, const int* around, int count)
{
    HWND header = list ? reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)) : nullptr;
    if (!header || !around) return;
    const int columns = std::min(count, static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)));
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int c = 0; c < columns; ++c) {
        const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
        const int needed = Needed(list, c, rows, around[c]);
        if (needed > width) SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), MAKELPARAM(needed, 0));
    }
}
