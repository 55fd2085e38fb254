// Lookups in the key tables: one search rule for both tables, and the fixed orders of the table keys.
#include "cipher_keys.h"

#include "des.h"
#include "secret.h"

namespace {

// Index of the entry chosen by (keyId, subId) among `count` entries followed by the end entry.
template <typename Entry>
size_t FindEntry(const Entry* entries, size_t count, int32_t keyId, int32_t subId)
{
    size_t first = 0;
    while (first < count && entries[first].keyId != keyId) ++first;
    if (first == count || subId == 0) return first;
    for (size_t i = first; i < count && entries[i].keyId == keyId; ++i) {
        if (entries[i].subId == subId) return i;
    }
    return count;
}

}  // namespace

const DesKeyEntry& Auth_FindDesKey(const CipherKeyTables& tables, int32_t keyId, int32_t subId)
{
    return tables.des[FindEntry(tables.des, tables.desCount, keyId, subId)];
}

const char* Auth_FindAesKeyString(const CipherKeyTables& tables, int32_t keyId, int32_t subId)
{
    return tables.aes[FindEntry(tables.aes, tables.aesCount, keyId, subId)].keyString;
}

void Auth_ArrangeAesKeyString(const CipherKeyTables& tables, char out[kAesKeyStringLength],
                              const char in[kAesKeyStringLength])
{
    for (size_t i = 0; i < kAesKeyStringLength; ++i) out[i] = in[tables.aesOrder[i]];
}

void Auth_ArrangeDesKey(const CipherKeyTables& tables, const uint8_t key[8], int32_t groups[16])
{
    uint8_t arranged[8];
    for (int i = 0; i < 8; ++i) arranged[i] = key[tables.desOrder[i]];
    Auth_DesKeyGroups(arranged, groups);
    Auth_WipeSecret(arranged, sizeof arranged);
}
