// What every property page and dialog of QELMAR_U shares besides the page-context accessors:
// fixed-point numbers of edit fields, paper extents and the fit zoom, the rules that bring
// orientation-dependent settings back in line after a change, the watermark record checks,
// owner-draw painting and the names the pages show. Beneath them, and shared with the constraint
// engine: the per-page work slots, the texts and message boxes of the "MessageStr" table, the
// rights check and the string helpers (proc/).
#pragma once

#include "win/commctrl.h"

#include "dialog_helpers.h"
#include "oemdev.h"
#include "proc/proc_context.h"
#include "proc/proc_messages.h"
#include "proc/proc_perpage_work.h"
#include "proc/proc_rights.h"
#include "proc/proc_strings.h"
#include "win/user32.h"

// ---- Exports ----
extern "C" {
// QELMAR_R, loaded with this library (bitmaps, icons, string tables).
DLLEXPORT HINSTANCE GetImgResInst();
// Clears `count` characters of `buffer` and copies the vendor word, at most count - 1 of them.
DLLEXPORT void GetCompanyName(LPWSTR buffer, int count);
// Length + 1 of the locale's default paper key; the key is copied (cut and terminated) when a
// buffer and a size are given.
DLLEXPORT int Prc_GetDefaultInPaperKey(LPSTR buffer, int size);
}

// ---- Numbers and edit fields ----
LONG Ui_ParseHundredths(LPCWSTR text);
LONG Ui_ParseThousandths(LPCWSTR text);
void Ui_FormatTenths(LONG value, LPWSTR out, int count);
void Ui_FormatHundredths(LONG value, LPWSTR out, int count);
void Ui_FormatThousandths(LONG value, LPWSTR out, int count);
// Characters of the longer of a and b written as decimal numbers (a sign counts).
int Ui_MaxDigits(int a, int b);
int Ui_MaxDigitsLong(DWORD a, DWORD b);
// Cuts `text` before the first character that is not a digit (nor "-" or "." where allowed),
// writes the cut text to the edit and puts the caret at its end. The length of what is kept.
int Ui_FilterNumericText(HWND dialog, int editId, LPCWSTR text, BOOL allowMinus, BOOL allowPoint);

// ---- Paper and zoom (tenths of a millimetre; margins left, top, right, bottom) ----
BOOL Ui_GetPaperExtent(const OEMDEV* record, LONG paperCode, BOOL outputSide, LONG size[2], LONG margins[4]);
// Zoom percent that fits the printable area of the document paper on the output paper, or 100.
LONG Ui_CalcFitZoom(const OEMDEV* record);

// ---- Settings that follow the orientation (1 when the record changed) ----
BOOL Ui_AdjustBinding(OEMDEV* record);
BOOL Ui_AdjustSheetBinding(const PageContext* context);
BOOL Ui_AdjustPageLayout(OEMDEV* record);
BOOL Ui_AdjustStapleMode(const PageContext* context);
BOOL Ui_AdjustPunchNum(OEMDEV* record);
BOOL Ui_AdjustBookletOrder(OEMDEV* record);
BOOL Ui_AdjustLayoutMode(OEMDEV* record);
// The rules above on a record that is not the sheet's own (from an Easy Set or a settings file).
BOOL Ui_AdjustDependentSettings(const PageContext* context, OEMDEV* record);
BOOL Ui_AdjustNupForSpool(const PageContext* context);
BOOL Ui_AdjustDuplexForSpool(const PageContext* context);

// ---- Watermarks ----
struct WatermarkOrderEntry {
    char key[32];
    LONG shared;
    WCHAR name[32];
};
// A face that the display has no TrueType face of becomes "Arial".
void Ui_CheckWatermarkFont(WatermarkInfo* info);
BOOL Ui_WatermarkOrderMatches(const WatermarkOrderEntry* entry, const WatermarkInfo* info);
void Ui_MakeWatermarkOrderEntry(WatermarkOrderEntry* out, const WatermarkInfo* info, LONG shared);

// ---- Owner-draw (item background, focus frame and option combo items: dialog_helpers.h) ----
// Width and height of a bitmap; {0, 0} when the object is not one.
SIZE Ui_GetBitmapSize(HBITMAP bitmap);
// The sunken frame around a preview picture: the shadow colour above and left, the light colour
// below and right.
void Ui_DrawSunkenFrame(HDC dc, const RECT* r);

// ---- Strings, names and the printer ----
// The model's language as an upper-case code ("EN-US"; four hex digits when the table lacks it).
// Static: overwritten by the next call.
LPCWSTR Ui_GetLanguageCode();
// The printer's driver name, empty on failure. Static: overwritten by the next call.
LPCWSTR Ui_GetDriverNameOfPrinter(HANDLE printer);

// The check-mark image list of the settings lists: three 15 x 15 images with masks cut from the
// strips of bitmaps 10034 (pictures) and 10035 (masks) of the image library; image 1 shows a switch
// that is off, image 2 one that is on. Empty when either bitmap is missing.
HIMAGELIST Ui_CreateCheckImageList();

// The text of the My Tab menu item `key` ("MRM_Up", ...; exact letter case) into `out` (290
// characters); FALSE, leaving `out` alone, when the menu has no such item.
constexpr int kMyTabMenuTextChars = 290;
BOOL Ui_GetMyTabMenuText(LPCSTR key, LPWSTR out);
