// Small operations the pages and dialogs of QELMAR_U share: the help call, showing and enabling
// controls, numbers and page-number samples formatted from data texts, warning boxes with texts of
// the message table, the N-up order kind and the Windows-1252 to UTF-8 conversion.
#pragma once

#include "oemdev.h"
#include "proc_context.h"
#include "proc_texts.h"
#include "win/gdi32.h"
#include "win/user32.h"

// Help from QELMAR__.CHM (NT 6 and later: context commands only) or QELMAR__.HLP beside the library.
BOOL Mdl_ShowHelp(HWND window, UINT command, ULONG_PTR data);

void Mdl_FocusDlgItem(HWND dialog, int id);
void Mdl_ShowDlgItem(HWND dialog, int id, BOOL show);
void Mdl_ShowWindowEnabled(HWND window, BOOL show);
// Enables a window only when it is visible; disabling always disables. Visibility is unchanged.
void Mdl_EnableIfVisible(HWND window, BOOL enable);

// Moves the track bar `trackBarId` to 0 and its label `labelId` (same height and size, not
// repainted) so that the label is centred under the thumb.
void Mdl_AlignSliderZeroLabel(HWND dialog, void* reserved, int trackBarId, int labelId);

// Sets control `id` to `value` formatted with the text of the first table row whose key matches
// `key` over `keyLength` characters ("%d", or "%+d" for a signed value, when that text is empty). The row's text is a
// format of the data: only one number is passed to it.
void Mdl_SetDlgItemNumber(HWND dialog, void* reserved, LPCSTR key, int keyLength, const DlgDispStringRow* table, int value,
                          int id, BOOL noSign);
// An owner-drawn list or combo-box item: the system icon `iconId` (none for 0) in a square of the
// item's height at its top-left corner, and `text` (none for null) transparent in the colour of
// the item's state, 20 pixels in (4 for the edit part of a combo box without an icon). The
// context keeps the text colour; its background mode is restored.
void Mdl_DrawIconTextItem(const DRAWITEMSTRUCT* item, int iconId, LPCWSTR text);
// The same; whether the text was drawn (1 without a text).
BOOL Mdl_DrawIconTextItemEx(const DRAWITEMSTRUCT* item, int iconId, LPCWSTR text);

// A warning box with caption and text from the "MessageStr" table, given as character offsets
// (message number x 290). 1 when both texts are there and the box was shown.
BOOL Mdl_ShowWarningMessage(HWND owner, int captionOffset, int textOffset, void* reserved);

// 0 for 2-up of a portrait document, 1 for 2-up of a landscape one, 2 for 4- to 16-up, -1 otherwise.
int Mdl_GetNupOrderKind(const OEMDEV* record);
// The page-number sample of the record's format into `out` of `capacity` units.
void Mdl_FormatPageNumberText(const OEMDEV* record, WCHAR* out, size_t capacity);
void Mdl_ShowPageNumberText(HWND dialog, const PageContext* context, int id);

// Opens a file or address with the shell's "open" verb; 1 when the shell accepted it.
BOOL Mdl_ShellOpen(HWND owner, LPCWSTR target);
// The telephone country code of the user's locale; 0 when it cannot be read.
int Mdl_GetUserCountryCode();

// 1 when the font selected into `dc` gives the spacing of every character of `text` (outline
// fonts do); 0 at the first character it cannot measure and for a null text.
BOOL Mdl_CanMeasureText(HDC dc, LPCWSTR text, void* reserved1, void* reserved2);

// 1 when the current row of the page's device-option list carries the id of the option
// "DevUserAuthentication" or "DevAccountTrack".
BOOL Mdl_IsAuthOptionSelected(HWND page);

// 1 when the working record uses a per-page list, that list is loaded in the work area and one of
// its pages is a tab paper.
BOOL Mdl_InterSheetListUsesTabPaper(const PageContext* context);

// Windows-1252 bytes to UTF-8, always terminated within `outSize`.
BOOL Mdl_Cp1252ToUtf8(int sourceLength, char* out, int outSize, const char* source);
