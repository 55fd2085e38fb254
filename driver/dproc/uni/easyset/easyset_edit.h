// The Edit Easy Set dialog (168) with its Option dialog (170), the Easy Set files it imports and
// exports through the open and save dialogs (child template 169), and the settings summary of the
// selected set (tab 1915 over list view 1916).
#pragma once

#include "proc/proc_context.h"
#include "proc/proc_texts.h"
#include "settings_file/easy_set_store.h"
#include "win/commdlg.h"
#include "win/user32.h"

constexpr int kEasySetOptionTemplate = 170, kEasySetFileTemplate = 169;

// What dialog 170 works on: the sheet and the eight restore flags of the set being edited.
struct EasySetOptionRequest {
    const PageContext* context;
    BYTE* restoreFlags;
};
INT_PTR CALLBACK Es_OptionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// One file dialog: kind 1 imports, 0 exports. The path, name and comment are the answer.
struct EasySetFileRequest {
    int kind;
    LPCWSTR vendorWord;
    LPCWSTR printerName;
    HWND owner;
    WCHAR path[260];
    WCHAR name[32];
    WCHAR comment[256];
    HANDLE printer;
    HWND editDialog;  // its list of sets is searched for a private set of the same name
};
BOOL Es_RunFileDialog(EasySetFileRequest* request);
UINT_PTR CALLBACK Es_FileDlgHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL Es_IsExistingFile(LPCWSTR path);
BOOL Es_GetSelectedFilePath(HWND hook, const OPENFILENAMEW* ofn, WCHAR path[260]);
// The row of `table` with exactly the key, -1 when none (the walk ends at the first empty key).
int Es_FindTextRow(const DlgDispStringRow* table, const char* key);

// One set of the Edit dialog's list (the item data of list box 1907).
struct EditEasySetItem {
    EasySetRecord* record;
    BOOL wasCurrent;
    SettingsImage* image;  // what the summary shows; null when the body cannot be decoded
    OEMDEV* settings;      // the image's settings
};
// Whether the Edit dialog's list holds a private set named exactly `name`.
BOOL Es_EditDlgHasPrivateSet(HWND editDialog, LPCWSTR name);
INT_PTR CALLBACK Es_EditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- The settings summary ----
constexpr int kSummaryTab = 1915, kSummaryList = 1916;
void Es_LoadSummaryNames();
void Es_FreeSummaryNames();
void Es_GetSummaryName(const char* key, WCHAR out[260]);
void Es_GetTabCaption(const DlgDispStringRow* table, const char* key, WCHAR out[260]);
void Es_InitSummaryTabs(HWND tab);
void Es_InitSummaryList(HWND list);
SettingsImage* Es_ReadSetForSummary(HANDLE printer, const EasySetRecord* record, OEMDEV* copy);
void Es_InsertSummaryRow(int group, HWND list, const char* labelKey, int indent, BOOL hasCheck, BOOL isOn, int row);
void Es_InsertSeparatorRow(HWND list, int row);
void Es_FillSeparatorRows(HWND list);
int Es_CountListColumns(HWND list);
void Es_AutosizeSummaryColumns(HWND list);
void Es_FormatPaperSizeTexts(const PageContext* context, const OEMDEV* record, WCHAR paper[260], WCHAR output[260]);
void Es_ShowBasicGroup(const PageContext* context, HWND list, SettingsImage* image);
void Es_ShowLayoutGroup(const PageContext* context, HWND list, SettingsImage* image);
void Es_ShowFinisherGroup(const PageContext* context, HWND list, SettingsImage* image);
void Es_ShowCoverGroup(const PageContext* context, HWND list, SettingsImage* image);
void Es_ShowWatermarkFormGroup(const PageContext* context, HWND list, SettingsImage* image);
void Es_ShowQualityGroup(const PageContext* context, HWND list, SettingsImage* image);
void Es_ShowOtherGroup(const PageContext* context, HWND list, SettingsImage* image);
// Fills list view 1916 of the Edit dialog with the group of the selected tab for the set.
void Es_EditDlgFillSummary(HWND dialog, const PageContext* context, SettingsImage* image);
