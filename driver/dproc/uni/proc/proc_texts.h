// The user-interface texts of QELMAR_U: control-text tables per dialog, the option display
// names, the message tables, the edit ranges and the settings that travel with the texts, all
// filled once from QELMAR_D.XPD at attach; and the exports that apply a table to a dialog or fetch
// one text. Built-in texts stay where the data file has none.
#pragma once

#include <cstddef>

#include "model/model_items.h"
#include "oemdev.h"
#include "win/kernel32.h"
#include "win/user32.h"
#include "xpd/xpd_file.h"

// One row of a control-text table. Its layout is an interface: QELMAR_D passes tables of its own.
struct DlgDispStringRow {
    LONG ids[15];    // controls that show the text, ended by 0; -1: the text is used elsewhere
    WCHAR text[48];  // at most 47 characters; empty leaves the control's text alone
    char key[32];    // item key of the data-file entry that supplies the text
};
static_assert(offsetof(DlgDispStringRow, text) == 60 && offsetof(DlgDispStringRow, key) == 156);
static_assert(sizeof(DlgDispStringRow) == 188);

constexpr LONG kTextOnlyRow = -1;

// ASCII text into a field of `capacity` bytes, cut to capacity - 1 and terminated.
inline void CopyAscii(char* field, size_t capacity, const char* text)
{
    size_t length = 0;
    while (text && text[length] && length + 1 < capacity) ++length;
    for (size_t i = 0; i < length; ++i) field[i] = text[i];
    if (capacity) field[length] = 0;
}
constexpr int kDisplayTextChars = 48;

// ---- Loading at attach (step 8 of the description data) ----
// Puts every table, list and setting of this file back to its built-in content, then fills them
// from the open data file in the fixed load order.
void Ui_LoadTexts(XpdFile* file);
// The three colour destination lists (models whose colour-setting dialog is of type 3).
void Ui_LoadColorDestinationLists(XpdFile* file);
// Back to the built-in content (attach does it first; detach leaves nothing loaded behind).
void Ui_ResetTexts();

// ---- The loaders, each given the open reader ----
BOOL Xpd_LoadDlgDispStrings(XpdFile* file, LPCSTR entry, DlgDispStringRow* table);
BOOL Xpd_LoadOptionNames(XpdFile* file, LPCSTR entry, void* list);
int Xpd_LoadOrderedOptionNames(XpdFile* file, LPCSTR entry, void* list);
BOOL Xpd_ReadRangeLimits(XpdFile* file, LPCSTR entry, LONG* minimum, LONG* maximum);
BOOL Xpd_LoadMessageTable(XpdFile* file, LPCSTR entry, HGLOBAL table);

// ---- The tables and lists ----
// The control-text table filled from `entry` (the n-th when an entry fills two); nullptr when the
// library has no such table.
DlgDispStringRow* Ui_DlgTextTable(LPCSTR entry, int n = 0);
// Puts the common item texts ("Property_0") and then the dialog's own table (when named and
// present; the n-th when an entry fills two) on a page or dialog's controls.
void Ui_ShowDialogTexts(HWND dialog, LPCSTR ownTable, int n = 0);
// The printer binding-edge lists (four records and the end record each).
OptionListItem* Ui_PrinterBindingEdgeList(bool landscape);
// The N-up page-order list of a page-order kind (Mdl_GetNupOrderKind): 1 top/bottom orders, 2 the
// corner orders, any other kind the left/right orders. Named like the records of "NupStyle".
OptionListItem* Ui_NupOrderList(int kind);
// The full RGB source lists of the text, image and graphics objects (16 records and the end
// record); the short lists are the index's "Text_RGBProf", "Img_RGBProf" and "Graph_RGBProf".
enum class ColorObject { Text, Image, Graphics };
OptionListItem* Ui_FullRgbSourceList(ColorObject object);

// ---- Column titles of list views ----
struct ColumnTitleRow {
    WCHAR title[48];
    char key[32];
};
static_assert(offsetof(ColumnTitleRow, key) == 96 && sizeof(ColumnTitleRow) == 128);
// The per-page list's own column titles, with the column kind of each.
struct PerPageColumnTitle {
    WCHAR title[48];
    char key[32];
    LONG kind;
};
static_assert(offsetof(PerPageColumnTitle, kind) == 128 && sizeof(PerPageColumnTitle) == 132);
// A column of the per-page list that shows values: the id is the column kind, `values` the list
// of the values it shows (nullptr for a column without one).
struct PerPageColumn {
    OptionListItem item;
    void* values;
};
static_assert(offsetof(PerPageColumn, values) == 144 && sizeof(PerPageColumn) == 152);

enum class ColumnTable { TabPaperView, OverlayForms, ProfileKinds, ProfileFiles, MediaList };
// The rows of a column-title table, ended by a row with an empty key.
const ColumnTitleRow* Ui_ColumnTitles(ColumnTable table);
const PerPageColumnTitle* Ui_PerPageColumnTitles();  // 11 rows and the end row
PerPageColumn* Ui_PerPageColumns();                  // 9 rows and the end row

// ---- Range limits ----
// The {minimum, maximum} of a numeric edit field by its range entry; nullptr for other names.
const LONG* Ui_RangeLimits(LPCSTR entry);

// ---- Settings read with the texts ----
struct UiTextSettings {
    WCHAR easySetDefaultName[32];
    WCHAR easySetUntitledName[32];
    WCHAR vendorWord[256];
    char webShopAddress[256];
    BYTE webShopSwitch;
    char downloadManager[256];
    WCHAR pageNumberPreview[48];
    WCHAR noticeLines[3][91];
    WCHAR versionLabel[48];
    WCHAR noOverlayText[48];
    WCHAR noWatermarkText[48];
    WCHAR noPrinterFontText[48];
    WCHAR createFormTitle[48];
    WCHAR importFormTitle[48];
    WCHAR overlayInfoLabels[7][48];
    // Texts of the per-page list and its preview: the start and end rows, the print-type, tab
    // position and page-number labels of the preview, the prefix of the tab count.
    WCHAR perPageStartRow[48];
    WCHAR perPageEndRow[48];
    WCHAR perPagePrintType[48];
    WCHAR perPageTabPosition[48];
    WCHAR perPagePageNumber[48];
    WCHAR tabCountPrefix[48];
};
const UiTextSettings& Ui_TextSettings();

// ---- Watermarks ----
constexpr int kDefaultWatermarkCount = 20;
constexpr int kWatermarkFaceCount = 32;
WatermarkInfo* Ui_DefaultWatermarks();  // 20 records; an empty key marks an unused one
WatermarkInfo& Ui_NewWatermarkTemplate();
const WCHAR (*Ui_WatermarkFaces())[32];  // 32 faces of 32 characters

// ---- Exports ----
extern "C" {
DLLEXPORT int ReplaceDlgDispString(HWND dialog, const DlgDispStringRow* table);
DLLEXPORT int ReplaceDlgDispStringCmnItem(HWND dialog, const DlgDispStringRow* table);
DLLEXPORT int SetDispStringSingle(HINSTANCE module, LPCSTR entry, LPCSTR key, LPWSTR out);
}
