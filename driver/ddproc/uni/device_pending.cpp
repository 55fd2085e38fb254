// What QELMAR_D's dialogs need of the sheet that is not kept yet: the sheet's resident profile
// lists. Until the work area keeps them, every sheet has none.
#include "device_tables.h"

const ProfileRef* Ddd_SheetResidentProfiles(const PageContext*, ResidentKind, int* count)
{
    if (count) *count = 0;
    return nullptr;
}
