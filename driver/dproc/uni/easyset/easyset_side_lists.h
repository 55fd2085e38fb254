// The lists a document sheet keeps beside its settings and stores with them: the overlay forms,
// the watermark lists, the ten per-page setting lists, the three printer-resident profile lists,
// the authentication values and the middle-server interim answers. They are loaded when a page of
// the sheet starts, each only when the sheet does not hold it yet, stored by the first page that
// applies the sheet and freed with the sheet's first page.
#pragma once

#include "win/types.h"
#include "win/user32.h"

#include "proc/proc_context.h"

void Es_LoadSideLists(const PageContext* context);
void Es_SaveSideLists(const PageContext* context);
void Es_FreeSideLists(const PageContext* context);
