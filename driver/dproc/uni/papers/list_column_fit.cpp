// The columns of the tray lists widened towards their longest entries. The lists set their columns'
// least widths themselves (from the titles, or as shares of the list); this only hands out the
// width their columns leave free, so that a list never scrolls sideways.
#include <algorithm>
#include <string>
#include <vector>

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
    RECT client{};
    GetClientRect(list, &client);
    std::vector<int> widths(static_cast<size_t>(std::max(columns, 0))), lacking(widths.size());
    int used = 0, wanted = 0;
    for (int c = 0; c < columns; ++c) {
        widths[c] = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
        lacking[c] = std::max(0, Needed(list, c, rows, around[c]) - widths[c]);
        used += widths[c];
        wanted += lacking[c];
    }
    int room = client.right - client.left - used;
    if (room <= 0 || wanted == 0) return;
    // The columns that lack least are made whole first, so that as many as the room allows show
    // every entry; the first that no longer fits takes what is left.
    std::vector<int> order;
    for (int c = 0; c < columns; ++c)
        if (lacking[c] > 0) order.push_back(c);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lacking[a] < lacking[b]; });
    for (int c : order) {
        const int more = std::min(lacking[c], room);
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), MAKELPARAM(widths[c] + more, 0));
        room -= more;
        if (room == 0) break;
    }
}
