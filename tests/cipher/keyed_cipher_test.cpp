// The composed forms under the shipped key tables, compared with OpenSSL compositions of the same
// inputs: table lookup and key order, DES with PKCS#5 padding, AES key and vector derivation and
// the AES padding rule.
#include <gtest/gtest.h>

#include <string>

#include "key_fixture.h"
#include "keyed_cipher.h"
#include "openssl_reference.h"

namespace {

using cipher_test::ShippedTables;

// Repeats the letters A to Z. The period of 26 is no multiple of 8 or 16, so neighbouring cipher
// blocks hold different text and a swapped or repeated block shows up.
Bytes Pattern(size_t length)
{
    Bytes data(length);
    for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>('A' + i % 26);
    return data;
}

struct LookupCase {
    int32_t keyId, subId;
    int32_t expectKeyId, expectSubId;  // -1: the end entry
};

// First entry of a key id for sub id 0; the matching sub id within the key id's run; the end
// entry for anything else.
TEST(KeyTables, LookupRule)
{
    // Key id 2 has only the sub ids 1 and 2, so 2/0 gives 2/1, the first of its run, while 2/3
    // gives the end entry. The end entry itself has key id -1 and sub id 0, which is why asking
    // for -1/0 gives the same answer as an unknown id.
    const LookupCase des[] = {
        {1, 0, 1, 0},     {2, 0, 2, 1},     {2, 2, 2, 2},  {2, 3, -1, 0}, {5, 3, 5, 3},   {101, 4, 101, 4},
        {103, 0, 103, 1}, {255, 0, 255, 0}, {7, 0, -1, 0}, {0, 0, -1, 0}, {-1, 0, -1, 0},
    };
    for (const LookupCase& c : des) {
        const DesKeyEntry& entry = Auth_FindDesKey(ShippedTables(), c.keyId, c.subId);
        EXPECT_EQ(entry.keyId, c.expectKeyId) << "DES " << c.keyId << "/" << c.subId;
        EXPECT_EQ(entry.subId, c.expectSubId) << "DES " << c.keyId << "/" << c.subId;
    }
    const CipherKeyTables& t = ShippedTables();
    // These compare pointers, not text: the lookup must return the string inside the tables. Key
    // id 36 is at index 35, 255 at index 36, and 37 and 1/5 fall through to the end entry.
    EXPECT_EQ(Auth_FindAesKeyString(t, 36, 0), t.aes[35].keyString);
    EXPECT_EQ(Auth_FindAesKeyString(t, 255, 0), t.aes[36].keyString);
    EXPECT_EQ(Auth_FindAesKeyString(t, 37, 0), t.aes[t.aesCount].keyString);
    EXPECT_EQ(Auth_FindAesKeyString(t, 1, 5), t.aes[t.aesCount].keyString);
}

TEST(DesWithKeyId, SixtyFourBytesBecomeSeventyTwoMatchingReference)
{
    Bytes data = Pattern(64);
    // Eight bytes more than the 72 that will be stored, filled with a marker that would show a
    // write past the stored form.
    data.resize(80, 0xEE);
    int32_t stored = 0;
    // The argument after the capacity switches padding on when it is 1. The AES functions use the
    // opposite sense: 0 pads there and 1 does not.
    ASSERT_TRUE(Auth_DesEncryptWithKeyId(ShippedTables(), data.data(), 64, 80, 1, &stored, 5, 2));
    EXPECT_EQ(stored, 72);
    uint8_t key[8];
    cipher_test::ArrangedDesKey(5, 2, key);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 72), reference::DesEcb(key, Pattern(64), true, true));
    // The whole padding block was eight bytes of 8 before encryption.
    Bytes last = reference::DesEcb(key, Bytes(data.begin() + 64, data.begin() + 72), false, false);
    EXPECT_EQ(last, Bytes(8, 8));
    EXPECT_EQ(data[72], 0xEE) << "bytes past the stored form are untouched";
}

TEST(DesWithKeyId, PaddingLengthsAndDecryption)
{
    uint8_t key[8];
    cipher_test::ArrangedDesKey(101, 3, key);
    // Covers lengths on both sides of two block boundaries. Padding always adds 1 to 8 bytes, so 0
    // and 7 store 8 bytes, 8 stores 16 and 17 stores 24.
    for (int32_t length = 0; length <= 17; ++length) {
        Bytes data = Pattern(static_cast<size_t>(length));
        data.resize(32, 0);
        int32_t stored = 0;
        ASSERT_TRUE(Auth_DesEncryptWithKeyId(ShippedTables(), data.data(), length, 32, 1, &stored, 101, 3));
        EXPECT_EQ(stored, (length / 8 + 1) * 8) << length;
        EXPECT_EQ(Bytes(data.begin(), data.begin() + stored), reference::DesEcb(key, Pattern(length), true, true))
            << length;
        ASSERT_TRUE(Auth_DesDecryptWithKeyId(ShippedTables(), data.data(), stored, 1, 101, 3));
        EXPECT_EQ(Bytes(data.begin(), data.begin() + length), Pattern(length)) << length;
        // After decryption this place would hold a padding value from 1 to 8. The zero is put
        // there by the decrypting function, so the text can be read as a C string.
        EXPECT_EQ(data[length], 0) << "a NUL where the padding began, length " << length;
    }
}

TEST(DesWithKeyId, WithoutPaddingATrailingPartialBlockStaysPlain)
{
    Bytes data = Pattern(13);
    int32_t stored = 0;
    // With padding off, the stored length equals the input length and the capacity may be just as
    // large. Of the 13 bytes, the one whole block is encrypted and the last 5 stay as they were.
    ASSERT_TRUE(Auth_DesEncryptWithKeyId(ShippedTables(), data.data(), 13, 13, 0, &stored, 1, 0));
    EXPECT_EQ(stored, 13);
    const Bytes plain = Pattern(13);
    EXPECT_NE(Bytes(data.begin(), data.begin() + 8), Bytes(plain.begin(), plain.begin() + 8));
    EXPECT_EQ(Bytes(data.begin() + 8, data.end()), Bytes(plain.begin() + 8, plain.end()));
}

TEST(DesWithKeyId, UnknownKeyOrSubIdUsesTheDefaultKey)
{
    uint8_t key[8];
    cipher_test::ArrangedDefaultDesKey(key);
    // An unknown key id, a known key id with an unknown sub id, and key id 0 all lead to the end
    // entry. For DES, key id 0 has no special meaning; in the AES functions it selects the
    // caller's string.
    for (auto [keyId, subId] : {std::pair{9, 0}, std::pair{5, 9}, std::pair{0, 0}}) {
        Bytes data = Pattern(16);
        data.resize(24);
        int32_t stored = 0;
        ASSERT_TRUE(Auth_DesEncryptWithKeyId(ShippedTables(), data.data(), 16, 24, 1, &stored, keyId, subId));
        EXPECT_EQ(Bytes(data.begin(), data.begin() + stored), reference::DesEcb(key, Pattern(16), true, true))
            << keyId << "/" << subId;
    }
}

// Three refusals: 16 bytes with padding need 24 but only 16 are there, a length is negative, and 7
// bytes are no whole block for decryption. Each must be found before anything is written, so both
// the data and the starting value -7 of `stored` survive.
TEST(DesWithKeyId, RefusesWhatDoesNotFit)
{
    Bytes data = Pattern(16);
    const Bytes before = data;
    int32_t stored = -7;
    EXPECT_FALSE(Auth_DesEncryptWithKeyId(ShippedTables(), data.data(), 16, 16, 1, &stored, 1, 0));
    EXPECT_FALSE(Auth_DesEncryptWithKeyId(ShippedTables(), data.data(), -1, 16, 0, &stored, 1, 0));
    EXPECT_FALSE(Auth_DesDecryptWithKeyId(ShippedTables(), data.data(), 7, 1, 1, 0));
    EXPECT_EQ(data, before);
    EXPECT_EQ(stored, -7);
}

// The AES form for lengths around every block boundary, against the OpenSSL composition.
TEST(AesWithKeyString, MatchesReferenceAndRoundTrips)
{
    const std::string keyString = "K3yStr1ngForT3sts0nl";
    for (int32_t length : {0, 1, 15, 16, 17, 31, 32, 63, 64, 79, 399}) {
        Bytes data = Pattern(static_cast<size_t>(length));
        // 416 bytes leave room for the longest case: 399 characters are padded to 400, and one
        // more whole block would still fit.
        data.resize(416, 0);
        int32_t stored = 0;
        ASSERT_TRUE(Auth_AesCbcEncryptWithKeyString(data.data(), length, 416, 0, keyString.data(), &stored));
        EXPECT_EQ(stored, 16 * (length / 16 + 1)) << length;
        Bytes text = Pattern(static_cast<size_t>(length));
        EXPECT_EQ(Bytes(data.begin(), data.begin() + stored),
                  reference::StoredAes(keyString, std::string(text.begin(), text.end())))
            << length;
        int32_t back = 0;
        ASSERT_TRUE(Auth_AesCbcDecryptWithKeyString(data.data(), stored, keyString.data(), &back));
        EXPECT_EQ(back, length);
        EXPECT_EQ(Bytes(data.begin(), data.begin() + length), text) << length;
        // The decrypting function clears the padding as well as reporting the length, so no
        // padding values remain behind the text.
        EXPECT_EQ(Bytes(data.begin() + length, data.begin() + stored), Bytes(static_cast<size_t>(stored - length), 0))
            << "padding cleared, length " << length;
    }
}

// A single added byte is 0; a whole added block is sixteen bytes of 15.
TEST(AesWithKeyString, PaddingBytesHoldOneLessThanTheirCount)
{
    const std::string keyString = "01234567890123456789";
    // The first ten characters are hashed into the AES-256 key and the last ten into the vector.
    // The second digest has 32 bytes too, but CBC reads only the first 16.
    Bytes key = reference::Sha256(Bytes(keyString.begin(), keyString.begin() + 10));
    Bytes iv = reference::Sha256(Bytes(keyString.begin() + 10, keyString.end()));
    for (auto [length, value] : {std::pair{15, 0}, std::pair{16, 15}, std::pair{1, 14}}) {
        Bytes data = Pattern(static_cast<size_t>(length));
        data.resize(32);
        int32_t stored = 0;
        ASSERT_TRUE(Auth_AesCbcEncryptWithKeyString(data.data(), length, 32, 0, keyString.data(), &stored));
        // The reference decrypts without stripping anything, so the padding bytes stay visible and
        // can be compared one by one.
        Bytes plain = reference::Aes256Cbc(key.data(), iv.data(), Bytes(data.begin(), data.begin() + stored), false);
        EXPECT_EQ(Bytes(plain.begin() + length, plain.end()),
                  Bytes(static_cast<size_t>(stored - length), static_cast<uint8_t>(value)))
            << length;
    }
}

TEST(AesWithKeyString, NoPaddingAndCapacity)
{
    const std::string keyString = "abcdefghijABCDEFGHIJ";
    Bytes data = Pattern(32);
    int32_t stored = 0;
    // A padding argument of 1 means no padding here, so 32 bytes of text fill the 32-byte buffer
    // exactly.
    ASSERT_TRUE(Auth_AesCbcEncryptWithKeyString(data.data(), 32, 32, 1, keyString.data(), &stored));
    EXPECT_EQ(stored, 32);
    const Bytes text = Pattern(32);
    Bytes full = reference::StoredAes(keyString, std::string(text.begin(), text.end()));
    // In CBC a block depends only on itself and the blocks before it. The padding block comes
    // last, so leaving it out does not change the first 32 bytes.
    EXPECT_EQ(data, Bytes(full.begin(), full.begin() + 32)) << "the same chain without the padding block";

    Bytes tight = Pattern(32);
    // 32 bytes with padding need 48, so a capacity of 47 is one byte short.
    EXPECT_FALSE(Auth_AesCbcEncryptWithKeyString(tight.data(), 32, 47, 0, keyString.data(), &stored));
    EXPECT_EQ(tight, Pattern(32)) << "refused without touching the data";
}

// A last byte beyond the data gives a length below 1, which the callers take as failure; the
// clearing stays inside the data.
TEST(AesWithKeyString, LastByteBeyondTheDataGivesNonPositiveLength)
{
    const std::string keyString = "abcdefghijABCDEFGHIJ";
    Bytes key = reference::Sha256(Bytes(keyString.begin(), keyString.begin() + 10));
    Bytes iv = reference::Sha256(Bytes(keyString.begin() + 10, keyString.end()));
    Bytes plain(16, 'x');
    // The decrypting function takes the last byte as the added count minus one. With 200 the text
    // length becomes 16 - 200 - 1 = -185, and a clearing loop that started there would run in
    // front of the buffer.
    plain[15] = 200;
    Bytes data = reference::Aes256Cbc(key.data(), iv.data(), plain, true);
    int32_t length = 99;
    // The call still returns true. Only the length tells the caller that the padding made no
    // sense, so callers must check both.
    ASSERT_TRUE(Auth_AesCbcDecryptWithKeyString(data.data(), 16, keyString.data(), &length));
    EXPECT_EQ(length, 16 - 200 - 1);
    EXPECT_EQ(data, Bytes(16, 0));
}

TEST(AesWithKeyId, TableKeysAreArrangedAndUnknownIdsUseTheDefault)
{
    struct Case {
        int32_t keyId, subId;
        std::string keyString;
    } cases[] = {
        {1, 0, cipher_test::ArrangedAesKeyString(1, 0)},
        {17, 0, cipher_test::ArrangedAesKeyString(17, 0)},
        {255, 0, cipher_test::ArrangedAesKeyString(255, 0)},
        {37, 0, cipher_test::ArrangedDefaultAesKeyString()},
        {1, 5, cipher_test::ArrangedDefaultAesKeyString()},
        {0, 0, "99999999998888888888"},  // key id 0: the argument as it is
    };
    // Passed in every case but used only for key id 0, where it is taken in its given order. The
    // other cases would fail if the argument won over the table.
    const char argument[] = "99999999998888888888";
    for (const Case& c : cases) {
        Bytes data = Pattern(20);
        data.resize(32);
        int32_t stored = 0;
        ASSERT_TRUE(
            Auth_AesEncryptWithKeyId(&ShippedTables(), data.data(), 20, 32, 0, argument, &stored, c.keyId, c.subId));
        Bytes text = Pattern(20);
        // The whole 32-byte buffer can be compared because 20 characters are padded to exactly 32.
        EXPECT_EQ(data, reference::StoredAes(c.keyString, std::string(text.begin(), text.end())))
            << c.keyId << "/" << c.subId;
        int32_t back = 0;
        ASSERT_TRUE(Auth_AesDecryptWithKeyId(&ShippedTables(), data.data(), 32, argument, &back, c.keyId, c.subId));
        EXPECT_EQ(back, 20);
    }
}

// Data, key argument, length output and tables are each null once, and the last call has no data
// to decrypt. The key argument must be present even for key id 1, where the tables supply the key.
TEST(AesWithKeyId, NullPointersDoNothing)
{
    Bytes data = Pattern(16);
    data.resize(32);
    const Bytes before = data;
    int32_t stored = 0;
    const char key[] = "abcdefghijABCDEFGHIJ";
    EXPECT_FALSE(Auth_AesEncryptWithKeyId(&ShippedTables(), nullptr, 16, 32, 0, key, &stored, 1, 0));
    EXPECT_FALSE(Auth_AesEncryptWithKeyId(&ShippedTables(), data.data(), 16, 32, 0, nullptr, &stored, 1, 0));
    EXPECT_FALSE(Auth_AesEncryptWithKeyId(&ShippedTables(), data.data(), 16, 32, 0, key, nullptr, 1, 0));
    EXPECT_FALSE(Auth_AesEncryptWithKeyId(nullptr, data.data(), 16, 32, 0, key, &stored, 1, 0));
    EXPECT_FALSE(Auth_AesDecryptWithKeyId(&ShippedTables(), data.data(), 0, key, &stored, 0, 0));
    EXPECT_EQ(data, before);
}

}  // namespace
