// The composed cipher forms of the stored passwords: DES-ECB with PKCS#5 padding under a table
// key, and AES-256-CBC under a 20-character key string whose halves give key and vector through
// SHA-256. Pure functions: the key tables are passed in, the data is processed in place.
#pragma once

#include <cstdint>

#include "cipher_keys.h"

// DES-ECB over `length` bytes in place with the table key (keyId, subId). pad 1: PKCS#5 padding
// of 1 to 8 bytes (a whole block of eights when length is a multiple of 8) is appended and
// encrypted, and *outLength is the padded length; pad 0: a trailing partial block stays plain,
// *outLength = length. Returns false, changing nothing, for null pointers, a negative length or
// a padded length above `capacity`.
bool Auth_DesEncryptWithKeyId(const CipherKeyTables& tables, uint8_t* data, int32_t length, int32_t capacity, int pad,
                              int32_t* outLength, int32_t keyId, int32_t subId);
// Decrypts the whole 8-byte blocks of `length` bytes in place. pad 1: when the last byte b is 1
// to 8, the byte b places before the end becomes 0 (the text ends where the padding began; the
// padding bytes are not checked). Returns false, changing nothing, when `length` is below 8.
bool Auth_DesDecryptWithKeyId(const CipherKeyTables& tables, uint8_t* data, int32_t length, int pad, int32_t keyId,
                              int32_t subId);

// AES-256-CBC in place with key SHA-256(keyString[0..9]) and vector SHA-256(keyString[10..19])[0..15].
// noPadding 0: the length is rounded up to p = 16 * (length / 16 + 1), every added byte holding
// p - length - 1; noPadding != 0: p = length (a trailing partial block stays plain).
// *outLength = p. Returns false, changing nothing, for null pointers, a negative length or p
// above `capacity`.
bool Auth_AesCbcEncryptWithKeyString(uint8_t* data, int32_t length, int32_t capacity, uint8_t noPadding,
                                     const char keyString[kAesKeyStringLength], int32_t* outLength);
// Decrypts the whole blocks of `length` bytes in place; with b the last decrypted byte,
// *outLength = length - b - 1 (callers take a result below 1 as failure) and the last
// min(b, length - 1) + 1 bytes are cleared. Returns false, changing nothing, for null pointers
// or a length below 1.
bool Auth_AesCbcDecryptWithKeyString(uint8_t* data, int32_t length, const char keyString[kAesKeyStringLength],
                                     int32_t* outLength);

// The same with the key string chosen by key id: keyId 0 takes `keyString` as it is (tables may
// then be null); any other key id takes the table string (keyId, subId) in the tables' AES order.
// Null data, key string or outLength (or null tables for a key id) does nothing and returns false.
bool Auth_AesEncryptWithKeyId(const CipherKeyTables* tables, uint8_t* data, uint32_t length, uint32_t capacity,
                              uint8_t noPadding, const char keyString[kAesKeyStringLength], int32_t* outLength,
                              int32_t keyId, int32_t subId);
bool Auth_AesDecryptWithKeyId(const CipherKeyTables* tables, uint8_t* data, uint32_t length,
                              const char keyString[kAesKeyStringLength], int32_t* outLength, int32_t keyId,
                              int32_t subId);
