// Help, focus and icon items of the dialogs, through the platform's window and drawing calls.
#include "dialog_helpers.h"

#include <string>

#include "printer_facts.h"
#include "sibling.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

BOOL Mdl_ShowHelp(HWND window, UINT command, ULONG_PTR data)
{
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(Drv_ModuleInstance(), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return FALSE;
    std::u16string file(path, length);
    const size_t slash = file.find_last_of(u"\\/");
    file.resize(slash == std::u16string::npos ? 0 : slash + 1);
    const bool html = Mdl_IsNT6OrLater();
    file += html ? u"QELMAR__.CHM" : u"QELMAR__.HLP";
    if (file.size() > MAX_PATH - 1) return FALSE;
    if (!html) return WinHelpW(window, file.c_str(), command, data);
    constexpr UINT kHtmlHelpContext = 15;
    if (command != HELP_CONTEXT && command != kHtmlHelpContext) return FALSE;  // context menus and others: no help
    return HtmlHelpW(window, file.c_str(), kHtmlHelpContext, data) != nullptr;
}

void Mdl_FocusDlgItem(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (control && GetFocus() != control) SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

BOOL Mdl_DrawIconTextItemEx(const DRAWITEMSTRUCT* item, int iconId, LPCWSTR text)
{
    if (!item) return FALSE;
    HDC dc = item->hDC;
    const RECT& box = item->rcItem;
    if (iconId != 0) {
        const int side = box.bottom - box.top;
        if (HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(iconId))))
            DrawIconEx(dc, box.left, box.top, icon, side, side, 0, nullptr, DI_NORMAL);
    }
    if (!text) return TRUE;
    const int colour = (item->itemState & ODS_SELECTED)   ? COLOR_HIGHLIGHTTEXT
                       : (item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                          : COLOR_WINDOWTEXT;
    SetTextColor(dc, GetSysColor(colour));
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const int indent = (iconId == 0 && (item->itemState & ODS_COMBOBOXEDIT)) ? 4 : 20;
    // Within the item: a text too long for it ends in "..." at its right edge (in the edit part
    // of a combo box, before the arrow).
    RECT room{box.left + indent, box.top + 1, box.right, box.bottom};
    const BOOL drawn =
        room.right <= room.left || DrawTextW(dc, text, static_cast<int>(wstr::Length(text)), &room,
                                             DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS) != 0;
    SetBkMode(dc, previousMode);
    return drawn;
}

void Mdl_DrawIconTextItem(const DRAWITEMSTRUCT* item, int iconId, LPCWSTR text)
{
    Mdl_DrawIconTextItemEx(item, iconId, text);
}

void Ui_DrawItemFocus(const DRAWITEMSTRUCT* item)
{
    if (item) DrawFocusRect(item->hDC, &item->rcItem);
}

void Ui_FillItemBackground(const DRAWITEMSTRUCT* item)
{
    if (!item) return;
    const bool greyed = (item->itemState & ODS_DISABLED) && item->CtlType != ODT_LISTBOX;
    const int index = (item->itemState & ODS_SELECTED) ? (greyed ? COLOR_INACTIVECAPTION : COLOR_HIGHLIGHT)
                                                       : (greyed ? COLOR_BTNFACE : COLOR_WINDOW);
    HBRUSH brush = CreateSolidBrush(GetSysColor(index));
    FillRect(item->hDC, &item->rcItem, brush);
    DeleteObject(brush);
}

void Ovl_DrawComboItem(const DRAWITEMSTRUCT* item, const OptionListItem* row, LPCWSTR text)
{
    if (!item) return;
    if (static_cast<int>(item->itemID) == -1) {
        Ui_DrawItemFocus(item);
        return;
    }
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        Ui_FillItemBackground(item);
        if (row) Mdl_DrawIconTextItem(item, row->flagged ? row->icon : 0, text ? text : row->name);
    }
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
}

void Ui_FitDroppedWidth(HWND combo)
{
    if (!combo) return;
    const LONG style = GetWindowLongW(combo, GWL_STYLE);
    const bool ownerDrawn = (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
    if (ownerDrawn && !(style & CBS_HASSTRINGS)) return;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    if (count <= 0) return;
    const int itemHeight = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    const int lead = !ownerDrawn ? 2 : itemHeight >= 28 ? LOWORD(GetDialogBaseUnits()) + 32 : 20;
    HDC dc = GetDC(combo);
    if (!dc) return;
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(combo, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    int widest = 0;
    std::u16string text;
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length <= 0) continue;
        text.assign(static_cast<size_t>(length) + 1, u'\0');
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(wstr::Length(text.c_str())), &size);
        if (size.cx > widest) widest = static_cast<int>(size.cx);
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(combo, dc);
    const int needed = widest + lead + 2 + 2 + GetSystemMetrics(SM_CXVSCROLL);
    if (needed > static_cast<int>(SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0)))
        SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(needed), 0);
}

void Ui_WidenUpdateToFullRows(HWND list)
{
    RECT dirty{}, client{};
    if (!GetUpdateRect(list, &dirty, FALSE)) return;
    GetClientRect(list, &client);
    dirty.left = client.left;
    dirty.right = client.right;
    InvalidateRect(list, &dirty, FALSE);
}

WNDPROC Ui_SubclassWindow(HWND window, WNDPROC procedure)
{
    if (!window || GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(procedure)) return nullptr;
    return reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}
