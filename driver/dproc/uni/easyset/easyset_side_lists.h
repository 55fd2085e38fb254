// The lists a document sheet keeps beside its settings and stores with them: the overlay forms,
// the watermark lists, the ten per-page setting lists, the three printer-resident profile lists,
// the authentication values and the middle-server interim answers. They are loaded when a page of
// the sheet starts, each only when the sheet does not hold it yet, stored by the first page that
// applies the sheet and freed with the sheet's first page.
#pragma once

#include "win/types.h"
#include "win/user32.h"

#include "oemdev.h"
#include "proc/proc_context.h"

void Es_LoadSideLists(const PageContext* context);
void Es_SaveSideLists(const PageContext* context);
void Es_FreeSideLists(const PageContext* context);

// The sheet's printer-resident profile lists, in the order the sheet keeps them.
constexpr int kResidentRgbSource = 0;
constexpr int kResidentSimulation = 1;
constexpr int kResidentDestination = 2;
// The sheet's list of `kind` and its count (at most 12); null with a count of 0 when the sheet
// holds none.
const ProfileRef* Es_SheetResidentProfiles(const PageContext* context, int kind, int* count);
