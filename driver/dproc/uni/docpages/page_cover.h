// The Cover Page page: front and back covers with their trays and entry papers, transparency
// interleaving, the per-page list the job uses, the post-inserter covers with their insert pages,
// and Default. The page owns the sheet's ten per-page lists: it frees them when it goes.
#pragma once

#include "controls/cover_ids.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_context.h"
#include "win/user32.h"

DLLEXPORT INT_PTR CALLBACK Prc_DocCoverPageProc_T3(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

namespace cover {

constexpr LONG kPageKey = 2288;

// Templates of the dialogs the page opens.
constexpr int kPerPageEditorDialog = 2297, kEntryNameSelectDialog = 3002;

const DocPageDescriptor& Descriptor();
// The work of PSN_SETACTIVE, also run after the entry-paper and default paper type dialogs. 0.
LRESULT SetActive(HWND page, PageContext* context);
// The enable state, after every change and dialog.
void EnableControls(HWND page, PageContext* context);

}  // namespace cover
