// The key material of the password cipher as the driver holds it after reading its key file:
// the DES and AES key tables with their end entries, the two byte orders applied to table keys,
// and the fallback AES key string. Lookups only; reading the file is key_file.h.
#pragma once

#include <cstddef>
#include <cstdint>

struct DesKeyEntry {
    int32_t keyId;
    int32_t subId;
    uint8_t key[8];
};
static_assert(sizeof(DesKeyEntry) == 16);

constexpr size_t kAesKeyStringLength = 20;

struct AesKeyEntry {
    int32_t keyId;
    int32_t subId;
    char keyString[kAesKeyStringLength];  // exactly 20 characters, no NUL
};
static_assert(sizeof(AesKeyEntry) == 28);

// Limits of the tables; the shipped key file holds 21 DES and 37 AES entries.
constexpr size_t kMaxDesKeyEntries = 64;
constexpr size_t kMaxAesKeyEntries = 64;
// Key id of the end entry, whose key is the default for an unknown key id or sub id.
constexpr int32_t kEndKeyId = -1;

// The key selection of one printer engine for job strings sent to it: the engine key name the
// description data gives a machine, and the key id and sub id of the key tables it uses.
constexpr size_t kEngineKeyNameChars = 16;
struct EngineKeyEntry {
    char name[kEngineKeyNameChars];  // NUL-terminated
    int32_t keyId;
    int32_t subId;
};
constexpr size_t kMaxEngineKeyEntries = 64;

struct CipherKeyTables {
    // Entries in file order, entries of one key id next to each other, then the end entry at
    // index desCount (respectively aesCount).
    DesKeyEntry des[kMaxDesKeyEntries + 1];
    size_t desCount;
    AesKeyEntry aes[kMaxAesKeyEntries + 1];
    size_t aesCount;
    uint8_t desOrder[8];                    // arranged DES key byte i = table key byte desOrder[i]
    uint8_t aesOrder[kAesKeyStringLength];  // arranged AES key character i = table character aesOrder[i]
    char fallbackKey[kAesKeyStringLength];  // AES key string when no other key string is at hand
    // Engine key selections of the AES and the DES engines, in file order (first match wins).
    EngineKeyEntry engineAes[kMaxEngineKeyEntries];
    size_t engineAesCount;
    EngineKeyEntry engineDes[kMaxEngineKeyEntries];
    size_t engineDesCount;
};

// Table lookup by (key id, sub id): the first entry with the key id; for a sub id other than 0,
// the first entry of that key id's run with the sub id. Anything not found gives the end entry.
const DesKeyEntry& Auth_FindDesKey(const CipherKeyTables& tables, int32_t keyId, int32_t subId);
// The 20 characters of the chosen AES entry (not terminated).
const char* Auth_FindAesKeyString(const CipherKeyTables& tables, int32_t keyId, int32_t subId);

// Places the 20 characters of a table key string in the tables' AES order.
void Auth_ArrangeAesKeyString(const CipherKeyTables& tables, char out[kAesKeyStringLength],
                              const char in[kAesKeyStringLength]);
// Places the 8 bytes of a table DES key in the tables' DES order and splits them into the
// sixteen 4-bit groups of Auth_DesSetKey.
void Auth_ArrangeDesKey(const CipherKeyTables& tables, const uint8_t key[8], int32_t groups[16]);
