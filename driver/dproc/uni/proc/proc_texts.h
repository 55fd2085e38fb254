// The user-interface texts of QELMAR_U: control-text tables per dialog, the option display
// names, the message tables, the edit ranges and the settings that travel with the texts, all
// filled once from QELMAR_D.XPD at attach; and the exports that apply a table to a dialog or fetch
// one text. Built-in texts stay where the data file has none.
#pragma once

#include <cstddef>
#include <string>

#include "model/model_items.h"
#include "oemdev.h"
#include "proc/proc_option_lists.h"
#include "proc/proc_text_rows.h"
#include "win/kernel32.h"
#include "win/user32.h"
#include "xpd/xpd_file.h"

// ---- Loading at attach (step 8 of the description data) ----
// Puts every table, list and setting of this file back to its built-in content, then fills them
// from the open data file in the fixed load order.
void Ui_LoadTexts(XpdFile* file);
// Lists the load fills whose owners keep them as loaded: the header/footer presets' names as the
// description data gave them (once the texts are loaded), and the copy-protect string list's names
// (every merge of the device's strings starts again from them).
void Prn_KeepHeaderFooterPresets();
void Stamp_KeepLoadedStrings();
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
// Where the text each slot of that table would hold lies in the data (0: none), into the table's
// number of slots of `texts`, which the caller clears: a text is then read alone (Xpd_ReadWString
// with the slot's units).
BOOL Xpd_IndexMessageTable(XpdFile* file, LPCSTR entry, DWORD* texts);

// ---- The tables and lists ----
// The control-text table filled from `entry` (the n-th when an entry fills two); nullptr when the
// library has no such table.
DlgDispStringRow* Ui_DlgTextTable(LPCSTR entry, int n = 0);
// The name a setting has on the sheet: the text of the first row keyed `key` (a feature name such
// as "DoubleSides") of the control-text tables, without its access-key mark, a trailing colon or a
// range format; empty when no row has a text for the key.
std::u16string Ui_SettingLabel(LPCSTR key);
// Puts the common item texts ("Property_0") and then the dialog's own table (when named and
// present; the n-th when an entry fills two) on a page or dialog's controls.
void Ui_ShowDialogTexts(HWND dialog, LPCSTR ownTable, int n = 0);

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

// ---- Exports ----
extern "C" {
DLLEXPORT int ReplaceDlgDispString(HWND dialog, const DlgDispStringRow* table);
DLLEXPORT int ReplaceDlgDispStringCmnItem(HWND dialog, const DlgDispStringRow* table);
DLLEXPORT int SetDispStringSingle(HINSTANCE module, LPCSTR entry, LPCSTR key, LPWSTR out);
}
