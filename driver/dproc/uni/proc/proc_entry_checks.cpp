// The duplicate checks of the file-management dialogs, on their list views and name edits.
#include "proc/proc_entry_checks.h"

#include "win/commctrl.h"
#include "win/kernel32.h"
#include "win/user32.h"

namespace {

constexpr int kFileNameColumn = 0;
constexpr int kLocationColumn = 2;
constexpr int kTextChars = 261;  // a path of 260 characters and its terminator

struct EntryLists {
    int nameEdit;
    int registered;  // the driver's list, holding the entry being named
    int available;   // entries that exist but are not registered
};

constexpr EntryLists kProfileLists{1543, 1538, 1533};
constexpr EntryLists kFormLists{1572, 1568, 1563};

void CellText(HWND list, int row, int column, WCHAR (&out)[kTextChars])
{
    out[0] = 0;
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = out;
    item.cchTextMax = kTextChars;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// True when a row of `list` other than `skip` names `file` at `location`.
bool ListHolds(HWND list, int skip, const WCHAR* file, const WCHAR* location)
{
    if (!list) return false;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        if (row == skip) continue;
        WCHAR rowFile[kTextChars], rowLocation[kTextChars];
        CellText(list, row, kFileNameColumn, rowFile);
        CellText(list, row, kLocationColumn, rowLocation);
        if (lstrcmpiW(rowFile, file) == 0 && lstrcmpiW(rowLocation, location) == 0) return true;
    }
    return false;
}

BOOL IsEntryUnique(HWND dialog, const EntryLists& lists)
{
    HWND registered = GetDlgItem(dialog, lists.registered);
    if (!registered) return TRUE;
    const int selected = static_cast<int>(
        SendMessageW(registered, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
    if (selected < 0) return TRUE;
    WCHAR file[kTextChars] = {}, location[kTextChars];
    GetDlgItemTextW(dialog, lists.nameEdit, file, kTextChars);
    CellText(registered, selected, kLocationColumn, location);
    if (ListHolds(registered, selected, file, location)) return FALSE;
    return ListHolds(GetDlgItem(dialog, lists.available), -1, file, location) ? FALSE : TRUE;
}

}  // namespace

BOOL Ui_IsProfileEntryUnique(HWND dialog) { return IsEntryUnique(dialog, kProfileLists); }

BOOL Ui_IsFormEntryUnique(HWND dialog) { return IsEntryUnique(dialog, kFormLists); }
