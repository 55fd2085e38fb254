// The sheet's printer-resident colour profile lists as QELMAR_D's dialogs read them: QELMAR_U keeps
// the three lists (RGB source, simulation, destination) in the sheet's work area, a pointer each
// and then their three counts. Pointers and counts lie unaligned there and are copied out.
#include <cstring>

#include "device_dialogs.h"
#include "device_tables.h"
#include "settings_file/resident_profiles.h"
#include "sheet_context.h"

namespace {

int KindIndex(ResidentKind kind)
{
    switch (kind) {
    case ResidentKind::RgbSource: return 0;
    case ResidentKind::Simulation: return 1;
    case ResidentKind::Destination: return 2;
    }
    return -1;
}

}  // namespace

const ProfileRef* Ddd_SheetResidentProfiles(const PageContext* context, ResidentKind kind, int* count)
{
    if (count) *count = 0;
    const int index = KindIndex(kind);
    if (!context || !context->lParam || index < 0) return nullptr;
    const BYTE* sheet = reinterpret_cast<const BYTE*>(context->lParam);
    if (sheet[sheet_context::kLayoutTag] != 0) return nullptr;
    const BYTE* area = sheet + sheet_context::kPageWorkArea;
    const ProfileRef* list = nullptr;
    DWORD stored = 0;
    std::memcpy(&list, area + sheet_context::kWorkAreaResidentProfiles + static_cast<size_t>(index) * sizeof list,
                sizeof list);
    std::memcpy(&stored,
                area + sheet_context::kWorkAreaResidentProfileCounts + static_cast<size_t>(index) * sizeof stored,
                sizeof stored);
    if (!list) return nullptr;
    if (count) *count = static_cast<int>(stored > kResidentProfileMax ? kResidentProfileMax : stored);
    return list;
}
