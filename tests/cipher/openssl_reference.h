// Independent compositions of the stored password forms with OpenSSL's libcrypto, used only to
// check the driver's own cipher code: the same inputs must give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace reference {

Bytes Sha256(const Bytes& data);
// Single DES in ECB mode over whole blocks (as three-key DES with one key three times).
// `pkcs5` lets OpenSSL append and strip its PKCS#5 padding.
Bytes DesEcb(const uint8_t key[8], const Bytes& data, bool encrypt, bool pkcs5);
// AES-256-CBC over whole blocks, no padding.
Bytes Aes256Cbc(const uint8_t key[32], const uint8_t iv[16], const Bytes& data, bool encrypt);

// The AES stored form: key = SHA-256 of key string bytes 0..9, vector = first 16 bytes of
// SHA-256 of bytes 10..19; the text padded to the next whole block with bytes of value
// (added count - 1).
Bytes StoredAes(const std::string& keyString20, const std::string& text);
// The DES stored form: the text cut or filled with '+' to 64 characters, then DES-ECB with
// OpenSSL's PKCS#5 padding.
Bytes StoredDes(const uint8_t key[8], const std::string& text);

Bytes FromHex(const std::string& hex);
std::string ToHex(const Bytes& bytes);

}  // namespace reference
