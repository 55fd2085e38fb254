// Small operations the pages and dialogs of QELMAR_U share: showing and enabling controls, numbers
// and page-number samples formatted from data texts, warning boxes with texts of the message
// table, the N-up order kind, the Windows-1252 to UTF-8 conversion, strip-picture items, the
// device address and the watermark font tests. The help call, the focus move and the icon items
// are the ones every library with dialogs shares (dialog_helpers.h).
#pragma once

#include "dialog_helpers.h"
#include "oemdev.h"
#include "proc/proc_context.h"
#include "proc/proc_texts.h"
#include "win/gdi32.h"
#include "win/user32.h"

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
void Mdl_SetDlgItemNumber(HWND dialog, void* reserved, LPCSTR key, int keyLength, const DlgDispStringRow* table,
                          int value, int id, BOOL noSign);

// An owner-drawn item with picture `index` of a vertical strip of QELMAR_R (`size` high and
// `width` wide in the strip), stretched to a square of `size` half a dialog base unit in and
// centred vertically, then `text` one base unit and `width` in, centred by the font's height.
// Without a mask the image is drawn with AND, else the mask with AND and the image with XOR.
void Mdl_DrawStripBitmapItem(const DRAWITEMSTRUCT* item, int imageId, int maskId, int index, LPCWSTR text, int size,
                             int width);
// The same with 32 x 32 pictures, drawn only when image and mask exist; then the first picture of
// the overlay pair over it when both of its bitmaps exist (0: none).
void Mdl_DrawStripBitmapOverlayItem(const DRAWITEMSTRUCT* item, int imageId, int maskId, int index, LPCWSTR text,
                                    int overlayImageId, int overlayMaskId);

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

// 1 when the font selected into `dc` gives the spacing of every character of `text` (outline
// fonts do); 0 at the first character it cannot measure and for a null text.
BOOL Mdl_CanMeasureText(HDC dc, LPCWSTR text, void* reserved1, void* reserved2);

// 1 when the current row of the page's device-option list carries the id of the option
// "DevUserAuthentication" or "DevAccountTrack".
BOOL Mdl_IsAuthOptionSelected(HWND page);

// 1 when the working record uses a per-page list, that list is loaded in the work area and one of
// its pages is a tab paper.
BOOL Mdl_InterSheetListUsesTabPaper(const PageContext* context);

// Windows-1252 bytes to UTF-8, cut at a character boundary and terminated within `outSize`. The
// working copies are wiped, so the text may be a password; the caller wipes `out`.
BOOL Mdl_Cp1252ToUtf8(int sourceLength, char* out, int outSize, const char* source);

// ---- The device address of device queries ----
constexpr BYTE kAddressFromPort = 0;  // DevOption address sources
constexpr BYTE kAddressManual = 2;
constexpr int kDeviceAddressBytes = 64;
// By the record's address source: the address of the printer's port (64 cleared bytes when it has
// none), or its manual address in the ANSI code page; any other source leaves `out` as it was.
// At most 63 characters.
void Mdl_GetDeviceAddress(void* reserved, HANDLE printer, const DevOption* devOption, char* out);
// The sheet's device address field of the work area, from its printer and working DevOption.
void Mdl_RefreshDeviceAddress(void* reserved, const PageContext* context);

// ---- The custom paper selected on the user-paper page ----
// The page keeps its current row of list 1547 here (-1: none).
void Ui_SetSelectedUserPaperRow(int row);
// The item data of that row of the dialog's list 1547; 0 without list, selection or row.
LRESULT Mdl_GetSelectedUserPaper(HWND dialog);

// ---- Font tests of the watermark pages ----
// The page and the size of one tile of a repeated watermark, in the same units.
struct WatermarkTiling {
    RECT page;
    SIZE tile;
};
// Whether the selected font measures the watermark text (Mdl_CanMeasureText): once for a single
// watermark, once per tile of the repeated one (1 without a test when the page holds no tile).
BOOL Mdl_TestWatermarkTile(HDC dc, const WatermarkTiling& tiling, LPCWSTR text);
BOOL Mdl_TestWatermarkTiling(HDC dc, const WatermarkTiling& tiling, LPCWSTR text);
