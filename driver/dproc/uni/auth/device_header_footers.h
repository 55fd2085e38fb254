// The device's registered header/footer settings, converted from the device's list for the
// preview and the header/footer presets.
#pragma once

#include "auth/auth_records.h"
#include "model/option_lists.h"
#include "proc/proc_context.h"
#include "win/types.h"

#pragma pack(push, 1)
struct DeviceHeaderFooterSetting {
    BYTE present;
    WCHAR name[32];
    SHORT dateFormat;  // 0-4
    SHORT timeFormat;  // 0-2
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
// 0 or less, and names the presets after the device's entries. Nothing without a fetched list.
void Prn_LoadDeviceHeaderFooters(HWND page, PageContext* context);
// The header/footer presets the Stamp page offers ("HFE_DevSetting01" .. "HFE_DevSetting20", ids
// 1 to 20, ended by a row without a key); the byte behind each row is set while the device names it.
OptionListItemByte* Prn_HeaderFooterPresets();
// Puts the presets back as the description data named them, then gives each preset whose device
// entry is registered ("On") the device's name (47 characters) and its mark. A null list only
// puts the presets back.
void Prn_TakeDevicePresetNames(const DeviceHeaderFooterList* list, OptionListItemByte* presets);
// The conversion itself, for a list at hand; answers whether the device offers presets.
bool Prn_ConvertDeviceHeaderFooters(const DeviceHeaderFooterList* list,
                                    DeviceHeaderFooterSetting table[kMaxDeviceHeaderFooters]);
