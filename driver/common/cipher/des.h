// DES block cipher (FIPS 46-3): key schedule and one 64-bit block in place. The schedule is the
// caller's, so two callers never share one.
#pragma once

#include <cstdint>

struct DesKeySchedule {
    uint64_t subkeys[16];  // 48-bit round keys K1..K16 (or K16..K1 for decryption), low bits
};

// Sets `schedule` from sixteen 4-bit groups: group 0 is the high half of key byte 0, group 1 its
// low half, and so on (only the low four bits of each group count; parity bits are ignored as
// the standard allows). `encrypt` 1 orders the round keys for encryption, 0 for decryption.
void Auth_DesSetKey(DesKeySchedule* schedule, const int32_t groups[16], int encrypt);

// Encrypts or decrypts one 8-byte block in place, as the schedule was ordered. Bits are numbered
// as in the standard: bit 1 is the most significant bit of byte 0.
void Auth_DesCryptBlock(const DesKeySchedule* schedule, uint8_t block[8]);

// Sixteen 4-bit groups of 8 key bytes in natural order, for Auth_DesSetKey.
void Auth_DesKeyGroups(const uint8_t key[8], int32_t groups[16]);
