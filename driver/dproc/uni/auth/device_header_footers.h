// The device's registered header/footer settings, converted from the device's list for the
// preview and the header/footer presets.
#pragma once

#include "auth/auth_records.h"
#include "proc/proc_context.h"
#include "win/types.h"

#pragma pack(push, 1)
struct DeviceHeaderFooterSetting {
    BYTE present;
    WCHAR name[32];
    SHORT dateFormat;   // 0-4
    SHORT timeFormat;   // 0-2
    WCHAR header[128];
    BYTE headerSwitches[4];
    WCHAR footer[128];
    BYTE footerSwitches[4];
};
#pragma pack(pop)

// The process-wide table of the 20 device entries.
DeviceHeaderFooterSetting* Prn_DeviceHeaderFooterSettings();
// Converts a fetched list into the table: entries below min(count, 20), each present only when
// registered ("On"). Sets the work area's flag that the device offers no presets when the count is
// 0 or less. Nothing without a fetched list.
void Prn_LoadDeviceHeaderFooters(HWND page, PageContext* context);
// The conversion itself, for a list at hand; answers whether the device offers presets.
bool Prn_ConvertDeviceHeaderFooters(const DeviceHeaderFooterList* list, DeviceHeaderFooterSetting table[kMaxDeviceHeaderFooters]);
