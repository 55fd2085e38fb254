// Stored passwords: the encryption setting of the model, and the operations that turn a
// Windows-1252 password or middle-server cache text into its stored form and back, in place in
// the caller's buffer. Every deliverable that stores or reads passwords compiles its own copy,
// with its own setting; all read the same key file, so the forms agree between them.
//
// Stored forms, by mode:
//   plain (0): the text, NUL-terminated when shorter than its field; length = text length.
//   DES (1):   the text cut or padded with '+' to 64 characters, then DES-ECB with PKCS#5
//              padding: always 72 bytes. Needs a field of at least 73 bytes.
//   AES (2):   AES-256-CBC of the text with its padding: length rounded up to the next multiple
//              of 16 (a text of 16 characters takes 32 bytes). The field must hold that length.
// A stored length of 0 means "no password" in every mode.
//
// The buffers are the caller's; after each call the bytes from the result up to the capacity are
// zero, and a call that fails leaves the whole buffer zero, so no clear text stays behind. The
// caller wipes the decrypted text (Auth_WipeSecret) when done with it and never logs it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encryption_setting.h"
#include "win/types.h"

// Password in `text` (NUL-terminated within `capacity`, Windows-1252) -> its stored form, in
// place. Returns the stored length; 0 for a null text, a field too small for the form (DES below
// 73 bytes, AES below the padded length), missing key material, or an empty text in plain mode.
// `printer` serves only to find the printer key string when the setting asks for it.
int32_t Auth_EncryptPassword(HANDLE printer, char* text, uint32_t capacity);
// Stored form of `length` bytes in a field of `capacity` bytes -> the NUL-terminated text, in
// place; returns the text length. A length of 0, a length above the field, a length the mode
// cannot have produced (DES: not a multiple of 8; AES: not a multiple of 16) or an AES padding
// that leaves no text all give 0: no password. DES texts end at their first '+'.
uint32_t Auth_DecryptPassword(HANDLE printer, char* data, uint32_t length, int32_t capacity);

// The same for middle-server cache texts, which use AES in both encrypting modes: DES mode uses
// the table key 1/0, AES mode the key of the passwords.
int32_t Auth_EncryptCacheText(HANDLE printer, char* text, uint32_t capacity);
int32_t Auth_DecryptCacheText(HANDLE printer, char* data, uint32_t length, uint32_t capacity);

// The DES form with the key of the setting. 72, or 0 (buffer wiped) below 73 bytes or without keys.
int32_t Auth_DesEncryptPadded(char* text, uint32_t capacity);
// The DES form with the table key (keyId, subId), for job strings sent to the printer.
int32_t Auth_DesEncryptPaddedWithKeyId(char* text, uint32_t capacity, int32_t keyId, int32_t subId);

// The AES form of a NUL-terminated text (within `capacity`). keyId other than 0: the table key
// string (keyId, subId); keyId 0: the 20 bytes at `keyString`, or the fallback key string of the
// key file when `keyString` is null. Returns the stored length, or 0 with the buffer wiped when
// the padded length exceeds `capacity` or the key is not at hand.
int32_t Auth_AesEncryptText(char* text, uint32_t capacity, const char* keyString, int32_t keyId, int32_t subId);
// Inverse of Auth_AesEncryptText for `length` stored bytes (a multiple of 16, at most
// `capacity`); returns the text length, or 0 with the buffer wiped when the padding leaves no text.
int32_t Auth_AesDecryptText(char* data, uint32_t length, int32_t capacity, const char* keyString, int32_t keyId,
                            int32_t subId);
