// Clearing a reference to a registered (entry) paper: what the pages' Default buttons and the
// entry-paper dialogs do to a tray's chosen entry paper. The tray it belongs to is kept.
#include <cstring>

#include "papers/entry_papers.h"

int Prn_ClearEntryPaperRef(EntryPaperRef* reference)
{
    if (!reference) return 0;
    const bool held = reference->nEntryNameIndex != 0;
    reference->nEntryNameIndex = 0;
    std::memset(reference->szValueEntryName, 0, sizeof reference->szValueEntryName);
    reference->nValueMediaType = 0;
    reference->nValueMediaWeight = 0;
    reference->nValueMediaColor = 0;
    reference->nValueMediaPunch = 0;
    return held ? 1 : 0;
}
