// AES against FIPS 197 (appendices A and C) and CBC against NIST SP 800-38A (F.2).
#include <gtest/gtest.h>

#include <string>

#include "aes.h"
#include "openssl_reference.h"

namespace {

using reference::FromHex;
using reference::ToHex;

void ToWords(const Bytes& bytes, uint32_t words[4])
{
    for (int i = 0; i < 4; ++i)
        words[i] = uint32_t{bytes[4 * i]} << 24 | uint32_t{bytes[4 * i + 1]} << 16 | uint32_t{bytes[4 * i + 2]} << 8 |
                   bytes[4 * i + 3];
}

Bytes FromWords(const uint32_t words[4])
{
    Bytes out(16);
    for (int i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(words[i / 4] >> (24 - 8 * (i % 4)));
    return out;
}

struct BlockVector {
    const char* name;
    const char* key;
    const char* cipher;
    int rounds;
};

// FIPS 197 appendix C: plaintext 00112233445566778899aabbccddeeff under key 000102...
TEST(Aes, FipsExampleVectorsEncryptAndDecrypt)
{
    const BlockVector cases[] = {
        {"C.1 AES-128", "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
        {"C.2 AES-192", "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
        {"C.3 AES-256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089", 14},
    };
    const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
    for (const BlockVector& c : cases) {
        Bytes key = FromHex(c.key);
        AesContext context;
        ASSERT_EQ(Auth_AesSetEncryptKey(&context, key.data(), static_cast<int32_t>(key.size())), 0) << c.name;
        EXPECT_EQ(context.rounds, c.rounds) << c.name;
        uint32_t block[4];
        ToWords(plain, block);
        Auth_AesEncryptBlock(&context, block);
        EXPECT_EQ(ToHex(FromWords(block)), c.cipher) << c.name;
        Auth_AesSetDecryptKey(&context);
        Auth_AesDecryptBlock(&context, block);
        EXPECT_EQ(FromWords(block), plain) << c.name;
    }
}

// FIPS 197 appendix A: the last expanded word for the example keys (A.1 and A.3), which covers
// the round constants and the extra SubWord of 256-bit keys.
TEST(Aes, KeyExpansionLastWords)
{
    AesContext context;
    Bytes key128 = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    ASSERT_EQ(Auth_AesSetEncryptKey(&context, key128.data(), 16), 0);
    EXPECT_EQ(context.roundKeys[43], 0xb6630ca6u);
    Bytes key256 = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    ASSERT_EQ(Auth_AesSetEncryptKey(&context, key256.data(), 32), 0);
    EXPECT_EQ(context.roundKeys[8], 0x9ba35411u);
    EXPECT_EQ(context.roundKeys[12], 0xa8b09c1au);
    EXPECT_EQ(context.roundKeys[59], 0x706c631eu);
}

TEST(Aes, KeySizesOtherThan16_24_32AreRefused)
{
    AesContext context{};
    uint8_t key[33] = {};
    for (int32_t size : {0, 15, 20, 31, 33}) EXPECT_EQ(Auth_AesSetEncryptKey(&context, key, size), 1) << size;
}

struct CbcVector {
    const char* name;
    const char* key;
    const char* cipher;
};

// SP 800-38A F.2.1 (CBC-AES128) and F.2.5 (CBC-AES256): four blocks, in place, and the chaining
// value left at the last cipher block.
TEST(AesCbc, Sp800_38aVectorsInPlace)
{
    const CbcVector cases[] = {
        {"F.2.1", "2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fa"
         "c09120eca307586e1a7"},
        {"F.2.5", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be"
         "9fcda6c19078c6a9d1b"},
    };
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1"
                                "191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    for (const CbcVector& c : cases) {
        Bytes key = FromHex(c.key);
        AesContext context;
        ASSERT_EQ(Auth_AesSetEncryptKey(&context, key.data(), static_cast<int32_t>(key.size())), 0);
        Bytes data = plain;
        Bytes chain = iv;
        Auth_AesCbcEncrypt(&context, data.data(), data.data(), 64, chain.data(), Auth_AesEncryptBlock);
        EXPECT_EQ(ToHex(data), c.cipher) << c.name;
        EXPECT_EQ(chain, Bytes(data.end() - 16, data.end())) << c.name;

        Auth_AesSetDecryptKey(&context);
        chain = iv;
        Bytes back(64);
        Auth_AesCbcDecrypt(&context, back.data(), data.data(), 64, chain.data(), Auth_AesDecryptBlock);
        EXPECT_EQ(back, plain) << c.name;
    }
}

TEST(AesCbc, TrailingPartialBlockIsLeftAlone)
{
    Bytes key(32, 0x11);
    AesContext context;
    ASSERT_EQ(Auth_AesSetEncryptKey(&context, key.data(), 32), 0);
    Bytes data(21);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    const Bytes before = data;
    uint8_t iv[16] = {};
    Auth_AesCbcEncrypt(&context, data.data(), data.data(), 21, iv, Auth_AesEncryptBlock);
    EXPECT_NE(Bytes(data.begin(), data.begin() + 16), Bytes(before.begin(), before.begin() + 16));
    EXPECT_EQ(Bytes(data.begin() + 16, data.end()), Bytes(before.begin() + 16, before.end()));
}

}  // namespace
