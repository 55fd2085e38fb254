// Test-side key helpers. The arrangement is written out here again from the key file's
// description, so that a fault in the library's lookup or ordering shows up as a difference.
#include "key_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "key_file.h"

namespace cipher_test {

// Binary mode keeps line endings as they are, so the parser sees the exact bytes of the file. A
// file that cannot be opened throws; it does not come back as empty text.
std::string ReadTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const CipherKeyTables& ShippedTables()
{
    // The lambda runs on the first call only, and later calls return the same tables. If it
    // throws, the static stays uninitialised and the next call tries again, so every test that
    // needs the keys reports the failure.
    static const CipherKeyTables tables = [] {
        CipherKeyTables parsed;
        KeyFileResult result = Auth_ParseCipherKeys(ReadTextFile(QELMAR_KEY_SOURCE), &parsed);
        if (result.status != KeyFileStatus::ok) throw std::runtime_error("shipped key file refused");
        return parsed;
    }();
    return tables;
}

namespace {

// Matches both ids exactly among the counted entries. It has neither the library's rule for sub id
// 0 nor its step to the end entry, so a null result means that the pair is not in the file.
const DesKeyEntry* FindDes(int32_t keyId, int32_t subId)
{
    const CipherKeyTables& t = ShippedTables();
    for (size_t i = 0; i < t.desCount; ++i) {
        if (t.des[i].keyId == keyId && t.des[i].subId == subId) return &t.des[i];
    }
    return nullptr;
}

const AesKeyEntry* FindAes(int32_t keyId, int32_t subId)
{
    const CipherKeyTables& t = ShippedTables();
    for (size_t i = 0; i < t.aesCount; ++i) {
        if (t.aes[i].keyId == keyId && t.aes[i].subId == subId) return &t.aes[i];
    }
    return nullptr;
}

// Output byte i is taken from position desOrder[i] of the key. With the order 7 6 5 4 3 2 1 0, the
// key 0123456789ABCDEF becomes EFCDAB8967452301. `out` must not overlap `key`, since bytes already
// written would be read again.
void ArrangeDes(const uint8_t key[8], uint8_t out[8])
{
    for (int i = 0; i < 8; ++i) out[i] = key[ShippedTables().desOrder[i]];
}

std::string ArrangeAes(const char* key)
{
    std::string out(20, ' ');
    for (int i = 0; i < 20; ++i) out[i] = key[ShippedTables().aesOrder[i]];
    return out;
}

}  // namespace

// A pair that is not in the table throws. Tests must therefore name the real entry, for example
// 2/1, where the library would also accept 2/0.
void ArrangedDesKey(int32_t keyId, int32_t subId, uint8_t out[8])
{
    const DesKeyEntry* entry = FindDes(keyId, subId);
    if (!entry) throw std::invalid_argument("no such DES entry");
    ArrangeDes(entry->key, out);
}

std::string ArrangedAesKeyString(int32_t keyId, int32_t subId)
{
    const AesKeyEntry* entry = FindAes(keyId, subId);
    if (!entry) throw std::invalid_argument("no such AES entry");
    return ArrangeAes(entry->keyString);
}

void ArrangedDefaultDesKey(uint8_t out[8]) { ArrangeDes(ShippedTables().des[ShippedTables().desCount].key, out); }

std::string ArrangedDefaultAesKeyString()
{
    return ArrangeAes(ShippedTables().aes[ShippedTables().aesCount].keyString);
}

std::string FallbackKeyString() { return std::string(ShippedTables().fallbackKey, 20); }

}  // namespace cipher_test
