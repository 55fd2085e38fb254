// The tables the device-dependent dialogs show, built from QELMAR_D.XPD at attach: the value lists
// of the colour settings (with the key-to-id maps that give each listed value its id), the
// control-text tables, the column titles of the tray media list and the entry-paper selection
// value. Each list keeps its built-in content where the data file has no entry for it.
#pragma once

#include "model/model_items.h"
#include "proc/proc_context.h"
#include "proc/proc_text_rows.h"
#include "win/user32.h"
#include "xpd/xpd_file.h"

// A key-to-id map row: the id and its key per object type; a map ends at the row whose id is -1.
struct ColorKeyIdRow {
    LONG id;
    char textKey[32];
    char imageKey[32];
    char graphicsKey[32];
};
static_assert(sizeof(ColorKeyIdRow) == 100);

// The colour lists, by the data-file entry that fills them. For the RGB-source entries `full`
// picks the full list instead of the short one. Null for any other entry. Each list ends with a
// row whose key is empty.
OptionListItem* Ddd_ColorList(const char* entry, bool full = false);
// The number of values a colour list holds at most (not counting its end row); 0 for others.
int Ddd_ColorListCapacity(const char* entry, bool full = false);
// The RGB-source lists for a sheet: the short list for a sheet of this driver's own layout.
OptionListItem* Ddd_GetImageRgbSourceList(const PageContext* context);
OptionListItem* Ddd_GetTextRgbSourceList(const PageContext* context);
OptionListItem* Ddd_GetGraphicsRgbSourceList(const PageContext* context);
// The entry-paper selection list (one value, "EntryNameNoSet").
OptionListItem* Ddd_EntryPaperSelectList();

// The control-text tables: the common items ("Property_0"), the colour dialogs
// ("Dlg_ColorSetting") and the Media Type Setting dialogs ("Dlg_PaperSourceTraySetting").
DlgDispStringRow* Ddd_CommonTextTable();
DlgDispStringRow* Ddd_ColorTextTable();
DlgDispStringRow* Ddd_MediaTypeTextTable();

// The eight column titles of the tray media list, in their fixed order.
struct MediaColumnTitle {
    WCHAR title[48];
    char key[32];
};
constexpr int kMediaColumnCount = 8;
MediaColumnTitle* Ddd_MediaColumnTitles();

// Fills the names of `list` (rows of `rowSize` bytes, ended by an empty key) from the text items
// of `entry`, matching keys without regard to letter case.
void Ddd_LoadEntryPaperSelectTexts(XpdFile* file, const char* entry, OptionListItem* list, int rowSize);
// Puts every list, table and title back to its built-in content.
void Ddd_ResetDialogTables();
// Fills the lists, tables and titles from the open data file (the part of the attach's load that
// needs no model).
void Ddd_FillDialogTables(XpdFile* file);

// ---- The sheet's printer-resident colour profiles ----
enum class ResidentKind { RgbSource, Simulation, Destination };
// The sheet's list of a kind (172-byte records, the layout of ProfileRef) and its count, at
// most 12; null with a count of 0 when the sheet has none.
const ProfileRef* Ddd_SheetResidentProfiles(const PageContext* context, ResidentKind kind, int* count);
// A resident profile's text in a list: its name with its storage kind.
void Dlg_FormatResidentProfileName(const ProfileRef* profile, WCHAR* out, int capacity);
// Stores the choice of combo 1524 into the sheet's private settings: the mode, and the profile
// record (a resident profile whole, or the name of the listed value).
void Ddd_StoreSimulationProfile(HWND dialog);
// Owner-draw of one combo-box value: the row of `list` whose id is the item's data; for the RGB
// sources (data 256 and above), simulation and destination profiles (128 and above) else the
// sheet's resident profile of that index; Ddd_DrawOptionItem draws nothing for an unlisted value.
void Ddd_DrawRgbSourceItem(HWND dialog, DRAWITEMSTRUCT* item, const OptionListItem* list);
void Ddd_DrawOptionItem(HWND dialog, DRAWITEMSTRUCT* item, const OptionListItem* list);
void Ddd_DrawSimulationItem(HWND dialog, DRAWITEMSTRUCT* item, const OptionListItem* list);
void Ddd_DrawDestinationItem(HWND dialog, DRAWITEMSTRUCT* item, const OptionListItem* list);
// Appends the sheet's resident RGB source profiles (item data 256 + index) to an RGB-source
// combo box; nothing for a sheet of this driver's own layout.
void Ddd_AppendSheetRgbProfiles(HWND dialog, int comboId);
