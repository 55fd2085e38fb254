// What the document pages share: the small steps every page repeats (the command key of its
// switch, whether a control is there or shown, a row of a text table, a field of the settings,
// taking a default), and what they call of other parts of the library that are built with their own
// subjects: the Easy Set group, the sheet's paper lists, the checks a page runs once per sheet, the
// entry-paper controls and the detail dialogs the pages open. Each of the latter is declared here
// once.
#pragma once

#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "auth/auth_options.h"
#include "auth/auth_records.h"
#include "auth/device_header_footers.h"
#include "auth/user_auth_dialog.h"
#include "cst/cst_sheet_queries.h"
#include "form_file_request.h"
#include "model/model_items.h"
#include "model/page_ranges.h"
#include "oemdev.h"
#include "pagekit/setting_field.h"
#include "proc/proc_context.h"
#include "ui/ui_page_slots.h"
#include "papers/entry_papers.h"
#include "papers/paper_lists.h"
#include "win/user32.h"

// ---- What every page repeats ----
// The key of a WM_COMMAND message in a page's command switch: the notification code in the high
// word, the control id in the low word.
constexpr DWORD Page_Key(WORD code, int id) { return static_cast<DWORD>(code) << 16 | static_cast<WORD>(id); }
// Whether the page's window has the control (inside My Tab only the chosen groups are there).
bool Page_Exists(HWND page, int id);
// Whether the control is there and shown: a control the model hides keeps its field and is not
// read back.
bool Page_Shown(HWND page, int id);
// The text of row `key` of the control-text table of data entry `table` (row names compared as the
// description data compares names, without regard to case); null when the table or row is missing.
const WCHAR* Page_RowText(const char* table, const char* key);
// The value of a byte or 16-bit field of the settings, and its store (cut to the field's size).
LONG Page_FieldValue(const OEMDEV& settings, const SettingField& field);
void Page_SetFieldValue(OEMDEV& settings, const SettingField& field, LONG value);
// The change question of a choice that undoes another setting, when the device options ask for
// change messages: the heading (text 0 of the change messages) as the caption, text 1 followed by
// text `secondText` as the question, with Yes and No. True when the question is not asked or the
// answer is Yes.
bool Page_AskChangeQuestion(HWND owner, const PageContext* context, int secondText);
// A setting of Default: the field takes the default value; true when it differed.
template <typename T>
bool Page_TakeDefault(T& field, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (std::memcmp(&field, &value, sizeof field) == 0) return false;
    field = value;
    return true;
}

// Resets combo `comboId` (nothing when the page lacks it) and adds every record of the option list
// `items` in list order: the record's name as the item's text, the record as its data.
void Page_FillCombo(HWND page, int comboId, const void* items);
// Default of one field of the working settings (of the OEMDEV): it takes the default value; true
// when it differed.
bool Page_TakeDefaultField(OEMDEV& settings, const OEMDEV& defaults, const SettingField& field);
// A check box of a page and the 0/1 setting it shows.
struct PageCheckRow {
    int control;
    BYTE OEMDEV::*field;
};
// Default of a page's check box: when the window has it, its setting takes the default value and
// the box shows it. True when the setting changed.
bool Page_DefaultCheck(HWND page, OEMDEV& settings, const OEMDEV& defaults, const PageCheckRow& row);
// The end of a page's Default after a setting changed: the whole page checked, `afterCheck` (the
// marks the check sets anew; may be null), the page's hint shown, the notices sent and My Tab told
// that Default changed a setting.
void Page_AnnounceDefault(HWND page, PageContext* context, LONG pageKey, const std::function<void()>& afterCheck = {});

// ---- Easy Set ----
void Es_EasySetComboProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Marks the Easy Set selection "Untitled" after a setting changed, and whether the Easy Set shown
// asks for that after a finishing fix too (its first restore flag); nothing and FALSE until the
// Easy Set part is built.
void Es_MarkSettingsUntitled(HWND page, OEMDEV* record);
// After Restore Defaults: marked so, then the set the settings equal (if any) is shown.
void Es_ShowSetOfSettings(HWND page, OEMDEV* record);
BOOL Es_ShownSetRestoresFinishing(const PageContext* context);

// ---- Finishing position marks (built with the Finishing page) ----
// Marks the staple and punch choices of the model whose position conflicts with the binding edge
// of the settings (their warning icon shows), and repaints the page.
void Page_SetFinishPosPictures(HWND page, PageContext* context);
// Clears those marks (at every activation of a page, before the binding is looked at again).
void Page_ClearFinishPosPictures();

// ---- Printer properties ----
void Prn_RunPageInitChecks(HWND page, PageContext* context);

// ---- The sheet's paper lists as the pages read them ----
// Entries of the paper list (`output`: of the output-paper list); 0 before the lists are built.
int Page_PaperCount(const PageContext* context, bool output);
// Entry `index`: its option head (id, warning word, icon, name); null outside the list.
const OptionListItem* Page_PaperItem(const PageContext* context, bool output, int index);
// Width and length (0.1 mm) of entry `index`; FALSE outside the list.
BOOL Page_PaperExtent(const PageContext* context, bool output, int index, LONG* width, LONG* length);
// Width and length (0.1 mm) of the user or device custom paper `id` of the sheet's copy of the
// custom papers (the device ones only with `withDevice`); FALSE when it has none of that id.
BOOL Page_CustomPaperExtent(const PageContext* context, LONG id, BOOL withDevice, LONG* width, LONG* length);

// ---- Detail dialogs opened from the pages (parameter: the PageContext) ----
INT_PTR CALLBACK Dlg_UserPaperProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);        // 151
INT_PTR CALLBACK Dlg_UserSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);      // 132
INT_PTR CALLBACK Dlg_OffsetSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);    // 211
INT_PTR CALLBACK Dlg_EntryNameSelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // 3002
INT_PTR CALLBACK Dlg_ColorAdjustProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);      // 197
INT_PTR CALLBACK Dlg_FontSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);      // 121

// ---- Finishing page ----
INT_PTR CALLBACK Dlg_PerfectBindingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // 2309
// ---- Layout page ----
// Detail dialogs opened from the Layout page (parameter: the PageContext).
INT_PTR CALLBACK Dlg_NupStyleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);        // 116
INT_PTR CALLBACK Dlg_BindingMarginProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);   // 117
INT_PTR CALLBACK Dlg_ImageShiftProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);      // 136
INT_PTR CALLBACK Dlg_BookletSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // 134
INT_PTR CALLBACK Dlg_PrintPositionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);   // 163
INT_PTR CALLBACK Dlg_TabImageShiftProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);   // 2322
// Page-range fields and the per-page lists' page texts: model/page_ranges.h.
// ---- Cover Page ----
INT_PTR CALLBACK Dlg_PerPageSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // 2297
// ---- Stamp/Composition page: overlay forms, device lists and the stamp dialogs ----
// An overlay form file's header as the form list keeps it: the ANSI description and the UTF-16
// description of the version-2 block, and the header's 224 bytes (the last 128 zero for version 1).
constexpr int kFormHeaderBlock = 224;
struct OverlayFormHeader {
    char description[65];
    WCHAR descriptionW[65];
    BYTE block[kFormHeaderBlock];
};
struct FormListNode {
    WCHAR path[260];
    OverlayFormHeader header;
    FormListNode* next;
    FormListNode* prev;
};
// The user's registered overlay form files (stored as "Form%d" values from 1, with "FormCount").
struct FormList {
    LONG iniMode;  // stored in an INI file instead of the registry
    WCHAR iniPath[260];
    FormListNode* first;
    FormListNode* last;
    HKEY key;               // the user's key of the printer, open while the list is
    WCHAR iniSection[260];  // in the file: the printer's section
    // Every path registered when the list was read from the registry, usable or not: a path
    // registered later was added by someone else (a form job) and is kept when the list is saved.
    std::vector<std::u16string> registeredAtOpen;
};
// The forms stored in the device.
struct DeviceFormEntry {
    char name[41];
    char comment[65];
    LONG registered;
    LONG formNumber;  // where it is kept: an id of "OvlForm_Location"
    DeviceFormEntry* next;
    DeviceFormEntry* prev;
    LONG onDevice;  // the device reported it
};
struct DeviceFormList {
    DeviceFormEntry* first;
    DeviceFormEntry* last;
    HKEY key;
};
// The device's overlay list as the device request writes it into the sheet's buffer: auth_records.h.

// The file exists and starts with a valid overlay form header (written to `header`).
BOOL Ovl_ReadFormHeader(LPCWSTR path, OverlayFormHeader* header);
// Writes the list's forms back as "Form%d" and "FormCount".
BOOL Ovl_SaveFormList(FormList* list);
// Where the form lists of every printer are kept: the registry (the default, and what an empty
// or null path chooses), or the profile file `path` with one section per printer, named by the
// printer without leading backslashes. Lists opened afterwards, and the form file dialog's
// starting folder, use that store. Whether a file is chosen (its path into `out`).
void Ovl_SetFormListFile(LPCWSTR path);
BOOL Ovl_GetFormListFile(WCHAR out[260]);
// The user's form files of the printer; only files that exist and pass the header check are
// listed. Null when the list or the user's key cannot be had.
FormList* Ovl_OpenFormList(LPCWSTR printerName, LPCWSTR driverName);
BOOL Ovl_CloseFormList(FormList* list);
// Appends a form file that passes the header check; null otherwise.
FormListNode* Ovl_AddFormFile(LPCWSTR path, FormList* list);
BOOL Ovl_RemoveFormNode(FormList* list, FormListNode* node);
// The user's device forms of the printer ("name,comment,location" values).
DeviceFormList* Ovl_OpenDeviceFormList(LPCWSTR printerName, LPCWSTR driverName);
BOOL Ovl_SaveDeviceFormList(DeviceFormList* list);
BOOL Ovl_CloseDeviceFormList(DeviceFormList* list);
// A new entry, not registered and not on the device; null when one with that name (letter case
// ignored) and location exists.
DeviceFormEntry* Ovl_AddDeviceForm(DeviceFormList* list, const char* name, LONG location);
DeviceFormEntry* Ovl_FindDeviceForm(DeviceFormList* list, const char* name, LONG location);
BOOL Ovl_RemoveDeviceForm(DeviceFormList* list, DeviceFormEntry* entry);
// The sheet's form list by the model's overlay kind (the device list for device forms, else the
// host list), opened when the sheet has none; stored and closed by the sheet's pages.
void Ovl_LoadSheetFormList(const PageContext* context);
BOOL Ovl_SaveSheetFormList(const PageContext* context);
void Ovl_FreeSheetFormList(const PageContext* context);
// The folder the form file dialog starts in for the printer and user (the root of the Windows
// drive when none was stored), and storing the one last used.
void Ovl_ReadFormInitialDir(LPCWSTR vendor, LPCWSTR printerName, LPCWSTR driverName, WCHAR out[260]);
void Ovl_WriteFormInitialDir(LPCWSTR vendor, LPCWSTR printerName, LPCWSTR driverName, LPCWSTR folder);
UINT_PTR CALLBACK Ovl_FormFileHookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
// Exported: asks the user for a form file to import or a new one to record into.
DLLEXPORT BOOL GetFormFileName(FormFileRequest* request);
INT_PTR CALLBACK Wm_EditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // 111
// The text-fit check of the watermark edit dialog's controls, when the clip-test mode is on;
// FALSE (nothing checked) when it is off.
BOOL Wm_ClipTestEditDlg(HWND dialog);
INT_PTR CALLBACK Ovl_SettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);       // 119, 195
INT_PTR CALLBACK Ovl_DeviceOverlayDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // 3108
INT_PTR CALLBACK Ovl_ManageFormsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);    // 127, 194
INT_PTR CALLBACK Ovl_DevFileListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);    // 3141
// The user's stored display order of the printer's hundred device overlays; FALSE (order left
// alone) unless it is stored as a whole permutation of 1 to 100.
BOOL Ovl_LoadDevFileOrder(const PageContext* context, int order[100]);
// The overlay number of a device file list row, from the digits of its first column.
int Ovl_RowOverlayNumber(HWND list, int row);
INT_PTR CALLBACK Stamp_HeaderFooterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);    // 143
INT_PTR CALLBACK Stamp_DateTimePageEditProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);   // 191, 2055
INT_PTR CALLBACK Stamp_NumberingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);       // 193
INT_PTR CALLBACK Stamp_CopyProtectEditProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);    // 2124
INT_PTR CALLBACK Stamp_CopyProtectSimpleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // 198
