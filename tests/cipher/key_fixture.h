// The shipped key tables for cipher tests, and the independent arrangement of table keys that
// the reference compositions use.
#pragma once

#include <string>

#include "cipher_keys.h"

namespace cipher_test {

// The key file source of the repository, parsed once.
const CipherKeyTables& ShippedTables();
std::string ReadTextFile(const std::string& path);

// Table DES key (keyId, subId) with its bytes placed in the tables' order.
void ArrangedDesKey(int32_t keyId, int32_t subId, uint8_t out[8]);
// Table AES key string (keyId, subId) in the tables' order.
std::string ArrangedAesKeyString(int32_t keyId, int32_t subId);
// The end entries' keys, arranged the same way.
void ArrangedDefaultDesKey(uint8_t out[8]);
std::string ArrangedDefaultAesKeyString();
std::string FallbackKeyString();

}  // namespace cipher_test
