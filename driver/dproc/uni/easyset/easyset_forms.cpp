/*
 * Converts overlay forms between the sheet's lists and the flat entries of a settings image, in
 * both directions. A model has either a list of form files or one of device forms, and callers ask
 * Es_IsHostFormModel which of the two to pass; the host list wins if both are given. Going out,
 * the texts are copied, so the entries do not depend on the list. Coming back, the list is emptied
 * before the entries are added.
 */
#include "easyset/easyset_forms.h"

#include <cstring>

#include "proc/proc_state.h"

bool Es_IsHostFormModel()
{
    const ModelRecord* model = Ui_Model();
    return model && (model->Overlay_DlgType == 1 || model->Overlay_DlgType == 2);
}

std::vector<SettingsFormEntry> Es_FormEntries(const FormList* host, const DeviceFormList* device)
{
    std::vector<SettingsFormEntry> entries;
    if (host) {
        for (const FormListNode* node = host->first; node; node = node->next) {
            SettingsFormEntry entry{};
            size_t length = 0;
            while (length < 259 && node->path[length]) ++length;
            std::memcpy(entry.path, node->path, length * sizeof(WCHAR));
            entries.push_back(entry);
        }
    } else if (device) {
        for (const DeviceFormEntry* form = device->first; form; form = form->next) {
            // Unregistered forms do not enter the image, and as a restore empties the list first,
            // they are gone after it.
            if (!form->registered) continue;
            SettingsFormEntry entry{};
            // The entry is zeroed: the name keeps at most 40 bytes and the comment 63, terminated.
            std::memcpy(entry.device.fileName, form->name, strnlen(form->name, 40));
            std::memcpy(entry.device.formName, form->comment, strnlen(form->comment, 63));
            entry.device.srcType = form->formNumber;
            entries.push_back(entry);
        }
    }
    return entries;
}

DWORD Es_RestoreFormList(FormList* host, DeviceFormList* device, const SettingsFormEntry* entries, DWORD count)
{
    // Without entries the count is 0, but the list is still emptied below.
    if (!entries) count = 0;
    DWORD held = 0;
    if (host) {
        while (host->first) Ovl_RemoveFormNode(host, host->first);
        for (DWORD i = 0; i < count; ++i) {
            // A path read from a file or set may fill its field: it is ended within it.
            WCHAR path[520] = {};
            std::memcpy(path, entries[i].path, 519 * sizeof(WCHAR));
            if (Ovl_AddFormFile(path, host)) ++held;
        }
    } else if (device) {
        while (device->first) Ovl_RemoveDeviceForm(device, device->first);
        for (DWORD i = 0; i < count; ++i) {
            // The 41st byte stays zero and ends a name that fills all 40 bytes of its field.
            char name[41] = {};
            std::memcpy(name, entries[i].device.fileName, 40);
            DeviceFormEntry* form = Ovl_AddDeviceForm(device, name, entries[i].device.srcType);
            // A form that cannot be added is skipped and not counted, so the result may be lower
            // than `count`.
            if (!form) continue;
            std::memcpy(form->comment, entries[i].device.formName, 63);
            form->comment[63] = 0;
            form->registered = 1;
            ++held;
        }
    }
    return held;
}
