// The papers registered on the device under a name (entry papers): the sheet's list of them, its
// cache in the user's registry, the query of the list and of the trays that hold each paper, the
// map of enabled entries in the settings, and the combo boxes that offer them by name.
#pragma once

#include <cstddef>

#include "controls/paper_ids.h"
#include "cst/cst_perpage.h"
#include "oemdev.h"
#include "proc/proc_context.h"
#include "win/advapi32.h"
#include "win/types.h"
#include "win/user32.h"

constexpr LONG kEntryPaperIcon = 32515;

// The entry paper chosen for a paper source (its id, name, media type, weight, colour, punching).
using EntryPaperRef = TrayEntryName;

// The entry-paper and media type combos of the pages and dialogs.
void Prn_FillEntryPaperCombo(HWND dialog, PageContext* context, int comboId);
void Prn_SelectEntryPaperCombo(HWND dialog, int comboId, const EntryPaperRef* reference);
BOOL Prn_GetEntryPaperComboSel(HWND dialog, int comboId, EntryPaperRef* out);
int Prn_ClearEntryPaperRef(EntryPaperRef* reference);
// Asks the device whether it takes each record of the sheet's list in `tray` and sets or clears
// the combo's bit of the record's marks; the per-page value list (1610) sets the marks as a whole.
void Prn_MarkEntryPaperAvailability(HWND page, PageContext* context, int tray, int comboId, BOOL perfectBinding);
void Prn_SelectMediaTypeCombo(HWND page, PageContext* context, int comboId);
BOOL Prn_DrawEntryPaperItem(HWND page, const DRAWITEMSTRUCT* item);
void Prn_EnableMediaTypeControls(HWND page, PageContext* context);

// The bit each entry-paper combo's refusal sets in a record.
LONG Prn_EntryPaperComboBit(int comboId);  // 0 for any other control

#pragma pack(push, 1)
// An entry paper as the device library reports it.
struct DeviceEntryPaperName {
    char number[16];
    WCHAR name[128];
    char mediaType[32];
    char weight[32];
    char colour[32];
    char prePunched[32];
};
// One tray of a tray request: the key goes in, the name of the entry paper it holds comes back.
struct EntryPaperTrayRequest {
    char trayKey[32];
    BYTE reserved1[196];
    WCHAR entryPaperName[128];
    char customPaperName[128];
};
#pragma pack(pop)
static_assert(sizeof(DeviceEntryPaperName) == 400 && sizeof(EntryPaperTrayRequest) == 612 &&
              offsetof(EntryPaperTrayRequest, entryPaperName) == 228);
constexpr int kEntryPaperTrayRequests = 10;

// ---- The sheet's list: a LONG count (0..256) and the 257 records, record 0 the "none" record ----
LONG Prn_EntryPaperCount(const BYTE* list);
EntryPaperRecord* Prn_EntryPaperRecords(BYTE* list);
BYTE* Prn_SheetEntryPapers(const PageContext* context);

// ---- Registry cache ----
BOOL Prn_OpenPrinterUserKey(HANDLE printer, HKEY* out);
BOOL Prn_LoadEntryPaperCache(PageContext* context);
BOOL Prn_SaveEntryPaperCache(PageContext* context);

// ---- The device's list ----
BOOL Prn_QueryEntryPapersQuietly(HWND page, PageContext* context);
BOOL Prn_UpdateEntryPapersFromDevice(HWND page, PageContext* context, const char* address);
BOOL Prn_AcquireEntryPapers(HWND dialog, PageContext* context);
// Records 1..count of `out` (257 zeroed records) from the device's records; `count` is cut to 256.
void Prn_ConvertDeviceEntryPapers(const DeviceEntryPaperName* device, EntryPaperRecord* out, int count);
BOOL Prn_IsEntryPaperListChanged(const EntryPaperRecord* fresh, const EntryPaperRecord* sheet, LONG freshCount,
                                 LONG sheetCount);
BOOL Prn_QueryEntryPaperTrays(HWND page, PageContext* context, const char* address, EntryPaperTrayRequest* requests);
void Prn_AssignEntryPaperTrays(PageContext* context, const EntryPaperTrayRequest* requests);

// ---- Enabled entries (the 32-byte map of the settings) ----
int Prn_IsEntryPaperEnabled(const BYTE* map, LONG id);
int Prn_EnableEntryPapers(BYTE* map, LONG count);
void Prn_ClearDisabledPageEntryPapers(PageContext* context);

// ---- Texts ----
// Number, name, media type, weight, colour and pre-punched names of an entry (48 units each).
void Prn_FormatEntryPaperTexts(const PageContext* context, const EntryPaperRecord* record, WCHAR out[6][48]);
// The tray names of every entry of that name, ", " between them (at most 340 characters).
void Prn_FormatEntryPaperTrays(const PageContext* context, const WCHAR* name, WCHAR out[341]);
BOOL Prn_GetEntryPaperTip(HWND dialog, int comboId, int index, WCHAR* out, int capacity);
BOOL Prn_IsEntryPaperRefValid(const BYTE* workArea, const EntryPaperRef* reference);
// The "none" text of the combos.
void Prn_EntryPaperNoneText(WCHAR out[48]);
