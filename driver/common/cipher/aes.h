// AES block cipher (FIPS 197) with 128-, 192- and 256-bit keys, and CBC over whole blocks
// (NIST SP 800-38A, 6.2). Keys come from the caller; nothing here keeps state between calls.
#pragma once

#include <cstdint>

struct AesContext {
    int32_t rounds;          // 10, 12 or 14
    uint32_t roundKeys[60];  // expanded key words, 4 * (rounds + 1) of them
};

// One block in place: the four words hold the block's 16 bytes big-endian.
using AesBlockProc = void (*)(const AesContext* context, uint32_t block[4]);

// Expands a key of 16, 24 or 32 bytes (FIPS 197, 5.2). Returns 0, or 1 for any other key size
// (the context is then left untouched).
int Auth_AesSetEncryptKey(AesContext* context, const uint8_t* key, int32_t keyBytes);
// Turns an expanded encryption key into the key of the equivalent inverse cipher (FIPS 197,
// 5.3.5): round keys in reverse order, InvMixColumns applied to all but the first and last.
void Auth_AesSetDecryptKey(AesContext* context);

void Auth_AesEncryptBlock(const AesContext* context, uint32_t block[4]);
void Auth_AesDecryptBlock(const AesContext* context, uint32_t block[4]);

// CBC over the whole 16-byte blocks of `length` bytes; a trailing partial block is left as it is.
// `out` may equal `in`. `iv` holds the chaining value on entry and the last cipher block on
// return. `blockFunction` is Auth_AesEncryptBlock or Auth_AesDecryptBlock, with a context
// expanded for that direction.
void Auth_AesCbcEncrypt(const AesContext* context, uint8_t* out, const uint8_t* in, uint32_t length, uint8_t iv[16],
                        AesBlockProc blockFunction);
void Auth_AesCbcDecrypt(const AesContext* context, uint8_t* out, const uint8_t* in, uint32_t length, uint8_t iv[16],
                        AesBlockProc blockFunction);
