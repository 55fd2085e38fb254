// The "Caption Detail" dialog (template 141) of the per-page dialog: how the caption of the current
// entry is printed on its tab (orientation, position across and along the tab, face, style and
// size), with a picture of the entry's tab sheet. It edits the entry in the per-page dialog's
// working copy and puts the caption fields back on Cancel.
#pragma once

#include "devmode/user_registry.h"
#include "model/model_items.h"
#include "proc/proc_context.h"
#include "win/types.h"

namespace caption_dialog {
constexpr int kPreview = 1661;
constexpr int kOrientation = 1664;
constexpr int kPositionV = 1665;
constexpr int kPositionH = 1004;
constexpr int kFace = 1669;
constexpr int kStyle = 1671;
constexpr int kSize = 1672;
constexpr int kSizeUpDown = 1673;
constexpr int kDefault = 1032;
constexpr LONG kSizeMin = 8;
constexpr LONG kSizeMax = 32;
}  // namespace caption_dialog

// The entry the dialog edits: in the current working list, the first entry whose nIndex is the
// per-page dialog's current row; the list's first entry when none is; nullptr for an empty list.
ISPerPage* Dlg_GetCurrentPerPageEntry(const PageContext* context);
// Rebuilds the tab-position list for the tab count of the current entry's tab set: row 0
// "TabContinue", rows 1..n "DATASET" with id i and the text "i/n", then an end row. A combo 1676 of
// `dialog`, where there is one, is filled with it (item data: the row).
void Dlg_BuildTabPositionList(HWND dialog, const PageContext* context);
// The list as last rebuilt (ended by a row with an empty key).
const OptionListItem* Dlg_TabPositionList();
// A tab position beyond the tab count of the entry's tab set becomes 0; the matching row of combo
// 1676 is selected where there is one.
void Dlg_CheckTabPosition(HWND dialog, const PageContext* context);
