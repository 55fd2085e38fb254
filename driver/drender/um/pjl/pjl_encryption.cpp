// Encryption of secret job strings (passwords and the like) in the form the printer's engine
// takes: the model chooses the cipher, the machine selected in the device options chooses the
// engine key through the engine key tables of the key file, and a device key stored in the
// printer's device options replaces it for AES.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "key_store.h"
#include "password.h"
#include "pjl.h"
#include "secret.h"

namespace {

PjlEncryptionSetting g_setting{1, 0};

// The key of the value selected for a device option (name compared ignoring case), or null.
const char* SelectedValueKey(const DevOption* devOption, const DeviceOptionEntry* table, const char* optionKey)
{
    if (devOption == nullptr || table == nullptr) return nullptr;
    for (const DeviceOptionEntry* entry = table; entry->key[0] != '\0'; ++entry) {
        if (strcasecmp(entry->key, optionKey) != 0) continue;
        if (entry->id < 0 || entry->id >= kDevOptionSlots || entry->values == nullptr) return nullptr;
        const LONG index = devOption->Option[entry->id];
        for (LONG i = 0; entry->values[i].key[0] != '\0'; ++i)
            if (i == index) return entry->values[i].key;
        return nullptr;
    }
    return nullptr;
}

bool AgreeOverShorter(const char* a, const char* b)
{
    const size_t length = std::min(strlen(a), strlen(b));
    return strncasecmp(a, b, length) == 0;
}

// The engine key name of the machine selected in "OpMachine": its "EncryptionKey" item, else the
// value key itself.
const char* EngineKeyName(const DevOption* devOption, const DeviceOptionEntry* table, char* buffer, size_t size)
{
    const char* machine = SelectedValueKey(devOption, table, "OpMachine");
    if (machine == nullptr) return nullptr;
    const ModelRecord* model = Rnd_Model();
    if (model != nullptr && model->MachineInfoTable != nullptr) {
        for (LONG i = 0; i < model->MachineInfoCount && model->MachineInfoTable[i].name[0] != '\0'; ++i) {
            const MachineInfoEntry& entry = model->MachineInfoTable[i];
            char name[sizeof entry.name + 1] = {};
            std::memcpy(name, entry.name, sizeof entry.name);
            if (!AgreeOverShorter(name, machine)) continue;
            for (LONG v = 0; v < entry.valueCount && entry.values[v].key[0] != '\0'; ++v) {
                if (strncasecmp(entry.values[v].key, "EncryptionKey", 13) != 0) continue;
                std::memset(buffer, 0, size);
                std::memcpy(buffer, entry.values[v].value, std::min(size - 1, sizeof entry.values[v].value));
                return buffer;
            }
        }
    }
    return machine;
}

LONG SelectKey(const EngineKeyEntry* rows, size_t count, const DevOption* devOption, const DeviceOptionEntry* table,
               LONG* keyId, LONG* subId)
{
    *keyId = g_setting.keyId;
    *subId = g_setting.subId;
    char buffer[32];
    const char* name = EngineKeyName(devOption, table, buffer, sizeof buffer);
    if (name != nullptr) {
        for (size_t i = 0; i < count; ++i)
            if (AgreeOverShorter(rows[i].name, name)) {
                *keyId = rows[i].keyId;
                *subId = rows[i].subId;
                break;
            }
    }
    return *subId;
}

}  // namespace

void Rnd_ReadPjlEncryption(XpdFile* file)
{
    XpdPair pairs[64];
    const DWORD count = Rnd_ReadSectionPairs(file, "PJL_Encryption", pairs, 64);
    for (DWORD i = 0; i < count; ++i) {
        if (strcasecmp(pairs[i].key, "EncKeyID") == 0) g_setting.keyId = std::atoi(pairs[i].value);
        else if (strcasecmp(pairs[i].key, "ModelID") == 0) g_setting.subId = std::atoi(pairs[i].value);
    }
}

PjlEncryptionSetting Rnd_PjlEncryption() { return g_setting; }
void Rnd_ResetPjlEncryption() { g_setting = {1, 0}; }

LONG Rnd_GetAesKeySelection(const DevOption* devOption, const DeviceOptionEntry* table, LONG* keyId, LONG* subId)
{
    const CipherKeyTables* tables = Auth_ProcessKeyTables();
    return SelectKey(tables ? tables->engineAes : nullptr, tables ? tables->engineAesCount : 0, devOption, table, keyId,
                     subId);
}

LONG Rnd_GetDesKeySelection(const DevOption* devOption, const DeviceOptionEntry* table, LONG* keyId, LONG* subId)
{
    const CipherKeyTables* tables = Auth_ProcessKeyTables();
    return SelectKey(tables ? tables->engineDes : nullptr, tables ? tables->engineDesCount : 0, devOption, table, keyId,
                     subId);
}

int Rnd_EncryptJobString(HANDLE printer, char /*mode*/, const DevOption* devOption, const DeviceOptionEntry* /*table*/,
                         char* buffer, unsigned size)
{
    if (buffer == nullptr) return 0;
    const ModelRecord* model = Rnd_Model();
    const BYTE cipher = model != nullptr ? model->MachineEncryption : 0;
    // The key selection reads the process-wide device-option table, which is also what callers pass.
    const DeviceOptionEntry* table = g_deviceOptionTable;
    int result = 0;
    if (cipher == 1) {
        LONG keyId = 0, subId = 0;
        Rnd_GetAesKeySelection(devOption, table, &keyId, &subId);
        // A device key shorter than the 20 characters of a key string is taken zero-filled.
        char deviceKey[73] = {};
        char keyString[kAesKeyStringLength] = {};
        bool haveKey = false;
        if (model->EncryptionKey != 0 && devOption != nullptr && devOption->EncryptionKey != 0 &&
            devOption->nDeviceKeyLen > 0) {
            std::memcpy(deviceKey, devOption->abDeviceKey, sizeof deviceKey);
            const uint32_t length =
                Auth_DecryptPassword(printer, deviceKey, static_cast<uint32_t>(devOption->nDeviceKeyLen), 73);
            if (length > 0 && deviceKey[0] != '\0') {
                std::memcpy(keyString, deviceKey,
                            std::min<size_t>(strnlen(deviceKey, sizeof deviceKey), sizeof keyString));
                keyId = 0;
                haveKey = true;
            }
        }
        result = Auth_AesEncryptText(buffer, size, haveKey ? keyString : nullptr, keyId, subId);
        Auth_WipeSecret(deviceKey, sizeof deviceKey);
        Auth_WipeSecret(keyString, sizeof keyString);
    } else if (cipher == 2) {
        LONG keyId = 0, subId = 0;
        Rnd_GetDesKeySelection(devOption, table, &keyId, &subId);
        result = Auth_DesEncryptPaddedWithKeyId(buffer, size, keyId, subId);
    } else {
        result = static_cast<int>(strnlen(buffer, size));
    }
    if (result > 0 && static_cast<unsigned>(result) < size) buffer[result] = '\0';
    return result;
}
