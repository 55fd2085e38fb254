// The device-option table of the description data, the built-in default DevOption and the test
// of an installed option value.
#include "model/device_options.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "model/media_lists.h"
#include "model/model_build.h"

DeviceOptionEntry* g_deviceOptionTable = nullptr;

namespace {

// One record filled in parts: Xpd_ReadDeviceOptionTable sets the option count and selections,
// Xpd_ReadDefaultDevOption the trays and switches. A reset clears both parts, so it has to come
// before these reads and not between them.
DevOption g_defaultDevOption;
bool g_defaultDevOptionReady = false;

bool IsValueDropped(const ModelRecord* model, LPCSTR optionKey, LPCSTR valueKey)
{
    // Without a model both settings count as 0, so the middle-server value and every secure-print
    // value are dropped.
    LONG interim = model ? model->InterimAuthenticSetting : 0;
    LONG securePrintMode = model ? model->FixSecurePrint : 0;
    // Middle-server authentication is offered only by models that allow it.
    if (!interim && Xpd_NameEquals(optionKey, "DevUserAuthentication") &&
        Xpd_NameEquals(valueKey, "DevUserAuthentic_InterSV"))
        return true;
    // The secure-print option exists only on models whose mode 2 fixes secure print by it.
    return Xpd_NameEquals(optionKey, "OpFixSecurePrint") && securePrintMode != 2;
}

// The id of the default item of `entryName` (offset 12 of option and tray records); FALSE when
// the entry or its default item is missing.
BOOL ReadDefaultItemId(XpdFile* file, LPCSTR entryName, LONG* id)
{
    XpdEntry entry{};
    XpdOptionItem record{};
    if (!Xpd_OpenEntry(file, entryName, &entry) || !Xpd_ReadOptionItem(file, entry.items.defaultItem, &record))
        return FALSE;
    *id = record.id;
    return TRUE;
}

template <typename Apply>
void ForEachTray(Apply apply)
{
    for (TrayMediaSetting& tray : g_defaultDevOption.TrayMedia) apply(tray);
}

}  // namespace

OptionListItem* Mdl_ReadDeviceOptionValues(XpdFile* file, const ModelRecord* model, LPCSTR optionKey,
                                           DWORD* defaultIndex)
{
    XpdEntry entry{};
    if (!Xpd_OpenEntry(file, optionKey, &entry)) return nullptr;
    // The default is remembered by its key, not its position, because dropped values shift the
    // ones after them. If the second of three values is dropped and the third is the default, its
    // index becomes 1 instead of 2.
    char defaultKey[kOptionKeyChars] = {};
    XpdTextItem defaultItem{};
    if (Xpd_ReadTextItem(file, entry.items.defaultItem, &defaultItem))
        Xpd_ReadString(file, defaultItem.key, defaultKey, sizeof(defaultKey));
    // One record more than the entry has items, for the empty key that ends the list.
    OptionListItem* values = static_cast<OptionListItem*>(std::calloc(entry.items.count + 1u, sizeof(OptionListItem)));
    if (!values) return nullptr;
    LONG kept = 0;
    for (DWORD i = 0; i < entry.items.count; ++i) {
        OptionListItem& value = values[kept];
        // A dropped value leaves its key in this slot, and the next value is read into the same
        // one.
        std::memset(&value, 0, sizeof(value));
        DWORD at = 0;
        XpdTextItem record{};
        if (Xpd_ItemOffset(file, &entry, i, &at)) Xpd_ReadTextItem(file, at, &record);
        value.size = sizeof(OptionListItem);
        Xpd_ReadString(file, record.key, value.key, sizeof(value.key));
        if (IsValueDropped(model, optionKey, value.key)) continue;
        // The id is the position among the kept values, which is the number DevOption's Option
        // slots hold. Counting the dropped ones would make a stored selection point at the wrong
        // value.
        value.id = kept;
        value.icon = kOptionIcon;
        Xpd_ReadWString(file, record.text, value.name, kOptionNameChars);
        // Written only on a match, so the caller sets the starting value; it stays when the
        // default value itself was dropped.
        if (defaultIndex && defaultKey[0] && Xpd_NameEquals(value.key, defaultKey))
            *defaultIndex = static_cast<DWORD>(kept);
        ++kept;
    }
    // When the last value was dropped, its key is still in this slot. Readers stop at the first
    // empty key and would otherwise take it for a value.
    std::memset(&values[kept], 0, sizeof(OptionListItem));
    values[kept].size = sizeof(OptionListItem);
    return values;
}

void Mdl_FreeDeviceOptionTable(DeviceOptionEntry* table)
{
    if (!table) return;
    // Stopping at the first empty key reaches every list, because the builder rejects a table in
    // which an option has no key.
    for (int i = 0; table[i].key[0]; ++i) std::free(table[i].values);
    std::free(table);
}

DeviceOptionEntry* Xpd_ReadDeviceOptionTable(XpdFile* file, ModelRecord* model)
{
    DevOption* defaults = Mdl_DefaultDevOption();
    // Cleared before the entry is opened, so that a failure below leaves an option count of 0 and
    // not the count of an earlier table.
    defaults->OptionCount = 0;
    std::memset(reinterpret_cast<BYTE*>(defaults) + offsetof(DevOption, Option), 0, sizeof(defaults->Option));
    XpdEntry entry{};
    if (!Xpd_OpenEntry(file, "DeviceOption", &entry)) return nullptr;
    DeviceOptionEntry* table =
        static_cast<DeviceOptionEntry*>(std::calloc(entry.items.count + 1u, sizeof(DeviceOptionEntry)));
    if (!table) return nullptr;
    for (DWORD i = 0; i < entry.items.count; ++i) {
        DeviceOptionEntry& option = table[i];
        XpdDeviceOptionItem record{};
        DWORD at = 0;
        if (Xpd_ItemOffset(file, &entry, i, &at)) Xpd_ReadRecord(file, at, &record, sizeof(record));
        option.size = sizeof(DeviceOptionEntry);
        Xpd_ReadString(file, record.key, option.key, sizeof(option.key));
        option.id = static_cast<LONG>(i);
        Xpd_ReadWString(file, record.text, option.name, kOptionNameChars);
        DWORD defaultIndex = 0;
        // Options from index 64 on get their value list but no default index, since DevOption has
        // no slot to keep it in.
        option.values = option.key[0] ? Mdl_ReadDeviceOptionValues(file, model, option.key,
                                                                   i < kDevOptionSlots ? &defaultIndex : nullptr)
                                      : nullptr;
        // Selections stored for earlier options remain in the default record, but OptionCount is
        // set only after the loop and so still reads 0.
        if (!option.values) {
            // An option without a key or value list: nothing of the table is kept.
            for (DWORD built = 0; built < i; ++built) std::free(table[built].values);
            std::free(table);
            return nullptr;
        }
        if (i < kDevOptionSlots) defaults->Option[i] = static_cast<LONG>(defaultIndex);
    }
    table[entry.items.count].size = sizeof(DeviceOptionEntry);
    // With 70 options the table has 70 entries and the count is 64.
    defaults->OptionCount =
        static_cast<LONG>(entry.items.count < kDevOptionSlots ? entry.items.count : kDevOptionSlots);
    return table;
}

DevOption* Mdl_DefaultDevOption()
{
    if (!g_defaultDevOptionReady) Mdl_ResetDefaultDevOption();  // filled on first use, not at load
    return &g_defaultDevOption;
}

void Mdl_ResetDefaultDevOption()
{
    std::memset(&g_defaultDevOption, 0, sizeof(g_defaultDevOption));
    // Works on the record directly: Mdl_DefaultDevOption would call this function again, as the
    // ready flag is set only at the end.
    ForEachTray([](TrayMediaSetting& tray) {
        tray.paperId = 9;  // A4
        tray.paperDirection = 1;
        tray.mediaTypeId = 256;
        tray.weightId = 257;
        tray.colorId = 257;
    });
    g_defaultDevOption.AutoAcquisition = 1;
    g_defaultDevOption.UseServerForm = 1;
    g_defaultDevOptionReady = true;
}

void Xpd_ReadDefaultDevOption(XpdFile* file, LPCSTR localePaperKey)
{
    DevOption* defaults = Mdl_DefaultDevOption();
    LONG paperId = 0;
    XpdPaperSizeItem paper{};
    // The trays keep their paper unless the item was read and has a key.
    if (Xpd_ReadPaperSizeItem(file, g_modelRecord, localePaperKey, &paperId, &paper) && paper.key != 0)
        ForEachTray([&](TrayMediaSetting& tray) { tray.paperId = static_cast<SHORT>(paperId); });
    // A default id of 0 keeps the built-in tray value.
    LONG id = 0;
    if (ReadDefaultItemId(file, "MediaType", &id) && id)
        ForEachTray([&](TrayMediaSetting& tray) { tray.mediaTypeId = static_cast<SHORT>(id); });
    if (ReadDefaultItemId(file, "MediaWeight", &id) && id)
        ForEachTray([&](TrayMediaSetting& tray) { tray.weightId = static_cast<SHORT>(id); });
    if (ReadDefaultItemId(file, "MediaColor", &id) && id)
        ForEachTray([&](TrayMediaSetting& tray) { tray.colorId = static_cast<SHORT>(id); });
    if (ReadDefaultItemId(file, "MediaPrePunched", &id) && id)
        ForEachTray([&](TrayMediaSetting& tray) { tray.prePunchedId = static_cast<BYTE>(id); });
    char unitKey[kOptionKeyChars + 1] = {};
    if (Xpd_GetDefaultItemKey(file, "MediaType_WeightUnitDev", unitKey, sizeof(unitKey))) {
        LONG unit = Mdl_WeightUnitNumber(unitKey);
        // A negative number means the key names no known unit, and the unit in the record stays.
        if (unit >= 0) defaults->WeightUnitDev = static_cast<BYTE>(unit);
    }
    // Unlike the tray ids above, an id of 0 is stored here, because it is a real setting: it turns
    // the built-in AutoAcquisition of 1 off. Only a missing entry or item keeps the old value.
    if (ReadDefaultItemId(file, "AutoAcquisition", &id)) defaults->AutoAcquisition = static_cast<SHORT>(id);
    if (ReadDefaultItemId(file, "EMFSpool", &id)) defaults->EMFSpool = static_cast<SHORT>(id);
    if (ReadDefaultItemId(file, "EncryptionKey", &id)) defaults->EncryptionKey = static_cast<SHORT>(id);
    if (ReadDefaultItemId(file, "ConfirmFaxNumber", &id)) defaults->ConfirmFaxNumber = static_cast<SHORT>(id);
    LONG securePrintMode = g_modelRecord ? g_modelRecord->FixSecurePrint : 0;
    // In mode 2 the installed option decides about secure print, so the switch is cleared. Mode 1
    // takes it from the data, and in any other mode it is left alone.
    if (securePrintMode == 2) defaults->FixSecurePrint = 0;
    else if (securePrintMode == 1 && ReadDefaultItemId(file, "FixSecurePrint", &id))
        defaults->FixSecurePrint = static_cast<SHORT>(id);
    if (ReadDefaultItemId(file, "PopupUserSettingDlg", &id)) defaults->PopupUserSettingDlg = static_cast<SHORT>(id);
}

BOOL Mdl_GetSelectedMachineValue(const ModelRecord* model, const DevOption* devOption, const DeviceOptionEntry* table,
                                 LPCSTR keyPrefix, char out[17])
{
    std::memset(out, 0, 17);
    if (!model || !devOption || !table || !keyPrefix || !model->MachineInfoTable) return FALSE;
    const char* machine = nullptr;
    // First the selected value of OpMachine gives the machine's key, then the model's machine
    // records are searched for it. A selection beyond the end of the value list finds no machine,
    // and the answer is FALSE.
    for (int i = 0; table[i].key[0] && !machine; ++i) {
        if (std::strcmp(table[i].key, "OpMachine") != 0) continue;
        const LONG slot = table[i].id;
        if (slot < 0 || slot >= kDevOptionSlots) continue;
        for (LONG j = 0; table[i].values && table[i].values[j].key[0]; ++j)
            if (j == devOption->Option[slot]) machine = table[i].values[j].key;
    }
    if (!machine) return FALSE;
    const size_t prefixLength = std::strlen(keyPrefix);
    for (LONG i = 0; i < model->MachineInfoCount && model->MachineInfoTable[i].name[0] != '\0'; ++i) {
        const MachineInfoEntry& entry = model->MachineInfoTable[i];
        // Comparing over the shorter length lets a record named AB serve machine ABC as well, and
        // the other way round, so the order of the records matters. The bounded length also allows
        // for a name that fills its field without a terminator.
        const size_t nameLength = std::min(strnlen(entry.name, sizeof entry.name), std::strlen(machine));
        if (strncasecmp(machine, entry.name, nameLength) != 0) continue;
        // A matching record that lacks the fact does not end the search; later records that match
        // are tried too.
        for (LONG v = 0; v < entry.valueCount && entry.values[v].key[0] != '\0'; ++v) {
            const MachineInfoValue& value = entry.values[v];
            if (strnlen(value.key, sizeof value.key) < prefixLength ||
                strncasecmp(value.key, keyPrefix, prefixLength) != 0)
                continue;
            // The 17 bytes of out were zeroed at the start, so a text of 16 characters is still
            // terminated.
            std::memcpy(out, value.value, sizeof value.value);
            return TRUE;
        }
    }
    return FALSE;
}

void Mdl_ApplyMachinePrintableWidth(ModelRecord* model, const DevOption* devOption, const DeviceOptionEntry* table)
{
    char text[17];
    // The text is a decimal number in 0.1 mm, so "2970" sets a width of 297 mm. Without such a
    // fact the width from the description data stays.
    if (Mdl_GetSelectedMachineValue(model, devOption, table, "PrintableWidth", text))
        model->PrintableWidth = std::atol(text);
}

BOOL Mdl_IsDevOptionValue(const DevOption* devOption, const DeviceOptionEntry* table, LPCSTR optionKey, LPCSTR valueKey)
{
    if (!devOption || !table || !optionKey || !valueKey) return FALSE;
    for (int i = 0; table[i].key[0]; ++i) {
        if (std::strcmp(table[i].key, optionKey) != 0) continue;
        LONG index = table[i].id;
        if (index < 0 || index >= kDevOptionSlots) continue;  // no selection slot
        LONG selected = devOption->Option[index];
        // The selection is compared with each index and never used as one, so a stored number that
        // is negative or past the list matches nothing. With the values No and Yes and a selection
        // of 1, only Yes answers TRUE.
        for (LONG j = 0; table[i].values && table[i].values[j].key[0]; ++j)
            if (j == selected && std::strcmp(table[i].values[j].key, valueKey) == 0) return TRUE;
    }
    return FALSE;
}
