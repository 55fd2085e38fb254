// What the two files of the Cover Page share: the model switches that show its groups, the
// settings fields its controls write, the option combos and the insert page ranges.
#pragma once

#include <cstddef>

#include "oemdev.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_context.h"
#include "win/user32.h"

// A field of the covers' post-inserter record inside the settings.
#define COVER_MFP_FIELD(member)                                                                                        \
    SettingField                                                                                                       \
    {                                                                                                                  \
        false, static_cast<WORD>(offsetof(OEMDEV, CoverMFP) + offsetof(CoverInsertion, member)),                       \
            sizeof(CoverInsertion::member)                                                                             \
    }

namespace cover::parts {

// The model's switches of the page's groups (a model that is not loaded shows none).
struct Switches {
    bool ohp = false, ohpMode = false, perPage = false, inserter = false, insertPages = false, entryPaper = false,
         defaultPaperType = false;
};
Switches ModelSwitches();

// The value of a 1- or 2-byte settings field (a 2-byte one signed), and its writer.

// The items a combo of the page lists (records with the option-item head, table order); null
// when the model has none.
const void* ComboItems(int comboId);
void FillCombo(HWND page, int comboId);
// Selects the item whose id is `value`; none when no item has it. Nothing without the control.
void SelectCombo(HWND page, int comboId, LONG value);

// The insert page numbers a front (or back) post-inserter cover may take.
struct Range {
    LONG minimum, maximum;
};
Range InsertPageRange(bool front);
// The insert page number into its edit and its spin.
void ShowInsertPage(HWND page, int editId, int spinId, LONG number);

// Marks the entry papers of the two cover trays, refills both entry-paper combos and selects
// them from the settings' references.
void RefreshEntryPapers(HWND page, PageContext* context);

LRESULT Command(HWND page, PageContext* context, DWORD key, LPARAM lParam);
// A step of an insert page's spin arrows: the page writes the number into the edit itself.
LRESULT Notify(HWND page, PageContext* context, const NMHDR* header);

}  // namespace cover::parts
