// Reference compositions over OpenSSL's EVP interface; every call checks OpenSSL's own result.
#include "openssl_reference.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace reference {

namespace {

Bytes RunCipher(const EVP_CIPHER* cipher, const uint8_t* key, const uint8_t* iv, const Bytes& data, bool encrypt,
                bool padding)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (!context) throw std::runtime_error("EVP_CIPHER_CTX_new");
    // EVP_CipherUpdate and EVP_CipherFinal_ex together may write up to one block more than the
    // input when padding is on. 32 extra bytes cover that for both DES and AES, and the buffer is
    // cut to the real size at the end.
    Bytes out(data.size() + 32);
    int written = 0, last = 0;
    // The chain stops at the first step that fails. With padding off, the final step fails if the
    // data is not made of whole blocks, so a wrong length throws and gives no short result.
    bool ok = EVP_CipherInit_ex(context, cipher, nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(context, padding ? 1 : 0) == 1 &&
              EVP_CipherUpdate(context, out.data(), &written, data.data(), static_cast<int>(data.size())) == 1 &&
              EVP_CipherFinal_ex(context, out.data() + written, &last) == 1;
    // Freed before the throw below, so the context is released on both paths.
    EVP_CIPHER_CTX_free(context);
    if (!ok) throw std::runtime_error("OpenSSL cipher failed");
    out.resize(static_cast<size_t>(written + last));
    return out;
}

}  // namespace

Bytes Sha256(const Bytes& data)
{
    Bytes digest(SHA256_DIGEST_LENGTH);
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 || size != 32)
        throw std::runtime_error("EVP_Digest");
    return digest;
}

Bytes DesEcb(const uint8_t key[8], const Bytes& data, bool encrypt, bool pkcs5)
{
    uint8_t tripled[24];
    // Three-key DES encrypts, decrypts and encrypts again. With the same key three times the first
    // two steps cancel out, which leaves one single DES encryption.
    for (int i = 0; i < 24; ++i) tripled[i] = key[i % 8];
    return RunCipher(EVP_des_ede3_ecb(), tripled, nullptr, data, encrypt, pkcs5);
}

Bytes Aes256Cbc(const uint8_t key[32], const uint8_t iv[16], const Bytes& data, bool encrypt)
{
    return RunCipher(EVP_aes_256_cbc(), key, iv, data, encrypt, false);
}

Bytes StoredAes(const std::string& keyString20, const std::string& text)
{
    if (keyString20.size() != 20) throw std::invalid_argument("key string of 20 characters expected");
    Bytes key = Sha256(Bytes(keyString20.begin(), keyString20.begin() + 10));
    Bytes iv = Sha256(Bytes(keyString20.begin() + 10, keyString20.end()));
    Bytes padded(text.begin(), text.end());
    size_t total = 16 * (text.size() / 16 + 1);
    // The value is the added count minus one. 12 characters grow to 16 with four bytes of 3, and
    // 16 grow to 32 with sixteen bytes of 15.
    padded.resize(total, static_cast<uint8_t>(total - text.size() - 1));
    return Aes256Cbc(key.data(), iv.data(), padded, true);
}

Bytes StoredDes(const uint8_t key[8], const std::string& text)
{
    // "abc" becomes "abc" and 61 plus signs. The 64 bytes are whole blocks, so PKCS#5 adds a full
    // block and the result always has 72 bytes.
    std::string filled = text.substr(0, 64);
    filled.resize(64, '+');
    return DesEcb(key, Bytes(filled.begin(), filled.end()), true, true);
}

Bytes FromHex(const std::string& hex)
{
    Bytes out;
    // Each pair of digits gives one byte, and either letter case is accepted. std::stoul throws if
    // a pair does not start with something it can read as a number.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace reference
