// DES against published vectors: FIPS 81 appendix B (ECB of "Now is the time for all "), the
// worked example of key 133457799BBCDFF1, and known-answer entries of the FIPS 46-3 validation
// tables (NBS SP 500-20): variable plaintext, variable key and the S-box tests.
#include <gtest/gtest.h>

#include "des.h"
#include "openssl_reference.h"

namespace {

using reference::FromHex;
using reference::ToHex;

struct DesVector {
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
};

Bytes Crypt(const Bytes& key, Bytes data, int encrypt)
{
    int32_t groups[16];
    Auth_DesKeyGroups(key.data(), groups);
    DesKeySchedule schedule;
    Auth_DesSetKey(&schedule, groups, encrypt);
    for (size_t offset = 0; offset + 8 <= data.size(); offset += 8) Auth_DesCryptBlock(&schedule, data.data() + offset);
    return data;
}

TEST(Des, PublishedVectorsEncryptAndDecrypt)
{
    const DesVector cases[] = {
        {"FIPS 81 B1 ECB", "0123456789abcdef", "4e6f77206973207468652074696d6520666f7220616c6c20",
         "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53"},
        {"worked example", "133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
        {"variable plaintext, first bit", "0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
        {"variable plaintext, last bit", "0101010101010101", "0000000000000001", "166b40b44aba4bd6"},
        {"variable key, first bit", "8001010101010101", "0000000000000000", "95a8d72813daa94d"},
        {"S-box test 1", "7ca110454a1a6e57", "01a1d6d039776742", "690f5b0d9a26939b"},
        {"S-box test 2", "0131d9619dc1376e", "5cd54ca83def57da", "7a389d10354bd271"},
    };
    for (const DesVector& c : cases) {
        Bytes key = FromHex(c.key);
        Bytes cipher = Crypt(key, FromHex(c.plain), 1);
        EXPECT_EQ(ToHex(cipher), c.cipher) << c.name;
        EXPECT_EQ(ToHex(Crypt(key, cipher, 0)), c.plain) << c.name;
    }
}

// The groups are nibbles of the key bytes in order, high half first.
TEST(Des, KeyGroupsAreNibblesInNaturalOrder)
{
    const uint8_t key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    int32_t groups[16];
    Auth_DesKeyGroups(key, groups);
    const int32_t expected[16] = {1, 3, 3, 4, 5, 7, 7, 9, 9, 11, 11, 12, 13, 15, 15, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(groups[i], expected[i]) << "group " << i;
}

// Random keys and blocks agree with OpenSSL in both directions.
TEST(Des, AgreesWithReferenceOnVariedKeys)
{
    for (int round = 0; round < 32; ++round) {
        Bytes key(8), data(16);
        for (int i = 0; i < 8; ++i) key[i] = static_cast<uint8_t>(round * 37 + i * 91 + 5);
        for (int i = 0; i < 16; ++i) data[i] = static_cast<uint8_t>(round * 13 + i * 29);
        Bytes cipher = Crypt(key, data, 1);
        EXPECT_EQ(cipher, reference::DesEcb(key.data(), data, true, false)) << "round " << round;
        EXPECT_EQ(Crypt(key, cipher, 0), data) << "round " << round;
    }
}

}  // namespace
