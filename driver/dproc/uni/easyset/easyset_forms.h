// Overlay forms as a settings image carries them: taken from a user's form list, and put back
// into one. Models whose overlay dialog offers soft overlays keep form file paths; the others
// keep forms stored in the device.
#pragma once

#include <vector>

#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "settings_file/settings_image.h"

// The model keeps form file paths (overlay dialog type 1 or 2).
bool Es_IsHostFormModel();
// The image entries of a form list: every file path (at most 519 characters) of the host list, or
// every registered form of the device list with its name (40 bytes), comment (63) and number.
std::vector<SettingsFormEntry> Es_FormEntries(const FormList* host, const DeviceFormList* device);
// Replaces the forms of the list by the entries: files that still pass the header check, device
// forms marked registered with their comment. The number of forms the list holds afterwards.
DWORD Es_RestoreFormList(FormList* host, DeviceFormList* device, const SettingsFormEntry* entries, DWORD count);
