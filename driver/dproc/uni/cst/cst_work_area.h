// The fields of the sheet's page work area that the constraint engine reads and writes, by their
// byte offset in the work area (laid out with the rest of the work area in sheet_context.h).
#pragma once

#include <cstring>

#include "model/device_options.h"
#include "sheet_context.h"
#include "win/types.h"

namespace cst_work_area {

constexpr size_t kPaperListsBuilt = sheet_context::kWorkAreaPaperListsBuilt;
constexpr size_t kRecheck = sheet_context::kWorkAreaRecheck;
constexpr size_t kFlags = sheet_context::kWorkAreaConstraintFlags;
// LONG: the "Default Paper Setting" dialog is open (set by the dialog's opener)
constexpr size_t kDefaultPaperDialogOpen = sheet_context::kWorkAreaDefaultPaperOpen;
constexpr size_t kFixSettings = sheet_context::kWorkAreaFixSettings;
constexpr LONG kFlagNumberWritten = 0x80;
// SHORT: the user papers of the sheet's "CustomPaperData" copy (its first field), which the
// custom paper dialog edits.
constexpr size_t kCustomPaperCount = sheet_context::kWorkAreaCustomPaperData;
constexpr size_t kDeviceOptionsRead = sheet_context::kWorkAreaDeviceOptionsRead;
constexpr size_t kDevicePaperCounts = sheet_context::kWorkAreaDevicePaperCounts;

inline LONG Read(const BYTE* area, size_t offset)
{
    LONG value;
    std::memcpy(&value, area + offset, sizeof value);
    return value;
}

inline SHORT ReadShort(const BYTE* area, size_t offset)
{
    SHORT value;
    std::memcpy(&value, area + offset, sizeof value);
    return value;
}

inline void Write(BYTE* area, size_t offset, LONG value) { std::memcpy(area + offset, &value, sizeof value); }

inline const FixSettingList* FixSettings(const BYTE* area)
{
    return area ? reinterpret_cast<const FixSettingList*>(area + kFixSettings) : nullptr;
}

}  // namespace cst_work_area
