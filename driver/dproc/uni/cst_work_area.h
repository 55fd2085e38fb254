// The fields of the sheet's page work area that the constraint engine reads and writes, by their
// byte offset in the work area (the pages set the flags; the engine reads them at each call).
#pragma once

#include <cstring>

#include "model/device_options.h"
#include "sheet_context.h"
#include "win/types.h"

namespace cst_work_area {

constexpr size_t kPaperListsBuilt = 4620;        // LONG: the sheet's paper lists are built
constexpr size_t kRecheck = 4624;                // LONG: the pages ask for a recheck of the per-page lists
constexpr size_t kFlags = 4628;                  // LONG: 0x80 set before the engine writes a number field
// LONG: the "Default Paper Setting" dialog is open (set by the dialog's opener)
constexpr size_t kDefaultPaperDialogOpen = sheet_context::kWorkAreaDefaultPaperOpen;
constexpr size_t kFixSettings = 4648;            // FixSettingList: the administrator-fixed settings
constexpr LONG kFlagNumberWritten = 0x80;

inline LONG Read(const BYTE* area, size_t offset)
{
    LONG value;
    std::memcpy(&value, area + offset, sizeof value);
    return value;
}

inline void Write(BYTE* area, size_t offset, LONG value) { std::memcpy(area + offset, &value, sizeof value); }

inline const FixSettingList* FixSettings(const BYTE* area)
{
    return area ? reinterpret_cast<const FixSettingList*>(area + kFixSettings) : nullptr;
}

}  // namespace cst_work_area
