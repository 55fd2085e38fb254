// What the constraint engine asks of the sheet's own lists and windows while it marks and explains
// the stop icons: the entries of the watermark edit dialog's list, the counts of the Easy Set
// list, whether the Stamp/Composition page's form list is empty, where My Tab shows a control and
// the size of an entry of the sheet's paper lists.
// The rooms that own those lists answer these questions; the engine knows them only from here.
#pragma once

#include <string>
#include <vector>

#include "oemdev.h"
#include "proc/proc_context.h"
#include "settings_file/easy_set_store.h"
#include "win/user32.h"

// The entries of the watermark dialog's list in the printer-wide list, and in the user's own.
LONG Wm_CountSharedItems(HWND dialog);
LONG Wm_CountPrivateItems(HWND dialog);
// The watermark of entry `index` of the dialog's list and whether it is printer-wide; null when
// there is no such entry.
const WatermarkInfo* Wm_ListItem(HWND dialog, LONG index, LONG* shared);

// The sheet's Easy Set list, null when there is none.
EasySetList* Es_SheetList(const PageContext* context);
// Counts of the list: shared sets (the Default set included) and private sets.
void Es_CountSets(const EasySetList* list, int* shared, int* privateSets);

// Whether a row of the consumables dialog shows a level or a state the printer reported.
BOOL Prn_ConsumablesShown(HWND dialog);
// The lines of the consumables dialog that say which supplies need replacing, from the levels it
// shows; empty when none does.
std::vector<std::u16string> Prn_ConsumablesReplaceLines(HWND dialog);

namespace stamp {
// Whether the sheet's form list (host or device, by the kind) has no form.
bool FormListEmpty(const PageContext* context);
}  // namespace stamp

// Where My Tab's panel shows its copy of control `id` now (its layout place, less the scroll
// position): TRUE only when `panel` is My Tab's panel, My Tab is active with its controls copied and `id` is
// one of them; `out` is left alone otherwise.
BOOL Ui_MyTabControlPlace(HWND panel, LONG id, RECT* out);

// The width and length (0.1 mm) of `item` when it is an entry of the sheet's paper lists (its size
// field names that record); FALSE, `size` untouched, for any other record.
BOOL Prn_PaperListEntrySize(const BYTE* item, LONG size[2]);
