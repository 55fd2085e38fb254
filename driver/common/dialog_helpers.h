// Dialog helpers that the libraries with dialogs share (QELMAR_U and QELMAR_D): the help call,
// moving the focus to a control, and owner-drawn items with a system icon and a text. One source,
// compiled into each library that uses it; the help file is found beside the library's own module.
#pragma once

#include "model/model_items.h"
#include "win/gdi32.h"
#include "win/user32.h"

// Help from QELMAR__.CHM (NT 6 and later: context commands only) or QELMAR__.HLP in the directory
// of the calling library.
BOOL Mdl_ShowHelp(HWND window, UINT command, ULONG_PTR data);
// The help id of a control in a help table that has no topic of its own.
constexpr DWORD kNoHelp = static_cast<DWORD>(-1);
// Moves the focus to control `id` unless it has it.
void Mdl_FocusDlgItem(HWND dialog, int id);
// An owner-drawn list or combo-box item: the system icon `iconId` (none for 0) in a square of the
// item's height at its top-left corner, and `text` (none for null) transparent in the colour of
// the item's state, 20 pixels in (4 for the edit part of a combo box without an icon), ending in
// "..." where the item's right edge cuts it. The context keeps the text colour; its background
// mode is restored.
void Mdl_DrawIconTextItem(const DRAWITEMSTRUCT* item, int iconId, LPCWSTR text);
// The same; whether the text was drawn (1 without a text).
BOOL Mdl_DrawIconTextItemEx(const DRAWITEMSTRUCT* item, int iconId, LPCWSTR text);

// The item background of an owner-drawn list or combo box: the highlight colour when selected
// (inactive-caption when disabled outside a list box), else the window colour (button face when
// disabled outside a list box).
void Ui_FillItemBackground(const DRAWITEMSTRUCT* item);
// The focus frame of an owner-drawn item.
void Ui_DrawItemFocus(const DRAWITEMSTRUCT* item);
// A combo-box item that carries an option row: for a draw or selection action its background,
// the row's icon while the row is flagged and `text` (the row's name when null); the focus frame
// for a focus action or while the item has the focus and its combo the keyboard focus. The empty
// item (-1, the edit part of an empty combo) gets the focus frame only.
void Ovl_DrawComboItem(const DRAWITEMSTRUCT* item, const OptionListItem* row, LPCWSTR text = nullptr);

// Widens the dropped list of `combo` so that the widest of its items' texts shows whole: the
// list's border and scroll bar, what an item draws before its text (the list's inset of 2 pixels,
// or for an owner-drawn item its icon column of 20 pixels, or its picture of 32 pixels and a gap
// of the dialog base unit where the items are 32 pixels high) and a margin of 2 pixels after it.
// A list already that wide, or a combo that does not keep its items' texts, is left as it is.
void Ui_FitDroppedWidth(HWND combo);

// For a list's paint subclass: widens the part of `list` waiting to be painted to the list's full
// width, so that a row is always repainted whole and never shows two states side by side.
void Ui_WidenUpdateToFullRows(HWND list);

// Puts `procedure` on `window` as its window procedure and answers the one it replaced, which the
// subclass hands its messages on to. A window that already runs `procedure` keeps its procedures
// and the answer is null, so that a subclass put on twice never takes itself for the procedure
// it replaced: the caller keeps the one it has.
WNDPROC Ui_SubclassWindow(HWND window, WNDPROC procedure);
