// DES-ECB and AES-CBC as the stored password forms use them: key choice, key derivation and
// padding around the block ciphers of des.cpp and aes.cpp. Every key, schedule and vector lives
// on the stack for one call and is wiped before the call returns.
#include "keyed_cipher.h"

#include <algorithm>
#include <limits>

#include "aes.h"
#include "des.h"
#include "secret.h"
#include "sha256.h"

namespace {

constexpr int32_t kDesBlock = 8;
constexpr int32_t kAesBlock = 16;
constexpr int32_t kHalfKeyString = static_cast<int32_t>(kAesKeyStringLength / 2);

// The destructor does the wiping, so a function that holds one of these can return anywhere
// without a cleanup step.
struct AesKeyMaterial {
    AesContext context;
    uint8_t iv[32];  // the whole digest; the first 16 bytes are the vector
    ~AesKeyMaterial() { Auth_WipeSecret(this, sizeof *this); }
};

// Key = SHA-256 of the first ten characters (AES-256, 14 rounds); vector = the first 16 bytes of
// SHA-256 of the last ten.
void DeriveAesKey(const char keyString[kAesKeyStringLength], AesKeyMaterial& material, bool forDecryption)
{
    SecretBuffer<32> key;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(keyString);
    Auth_Sha256(bytes, kHalfKeyString, key.bytes);
    Auth_Sha256(bytes + kHalfKeyString, kHalfKeyString, material.iv);
    // The last argument is the key length in bytes; 32 selects AES-256.
    Auth_AesSetEncryptKey(&material.context, key.bytes, 32);
    // Takes no key, just the context, so the encryption key must have been set in it first.
    if (forDecryption) Auth_AesSetDecryptKey(&material.context);
}

struct DesSchedule {
    DesKeySchedule schedule;
    ~DesSchedule() { Auth_WipeSecret(this, sizeof *this); }
};

// An unknown key id or sub id is no error here: the lookup gives the end entry and its default key
// is used.
void SetDesTableKey(const CipherKeyTables& tables, int32_t keyId, int32_t subId, bool encrypt, DesSchedule& out)
{
    int32_t groups[16];
    Auth_ArrangeDesKey(tables, Auth_FindDesKey(tables, keyId, subId).key, groups);
    Auth_DesSetKey(&out.schedule, groups, encrypt ? 1 : 0);
    // The groups are the complete key in another shape, so they are wiped like the key.
    Auth_WipeSecret(groups, sizeof groups);
}

// The result points either at the caller's `keyString` or into `arranged`, so both must outlive
// its use. `arranged` stays unwritten for key id 0. Null means that tables were needed but absent,
// or that `keyString` itself was null.
const char* ChooseAesKeyString(const CipherKeyTables* tables, const char* keyString, int32_t keyId, int32_t subId,
                               char arranged[kAesKeyStringLength])
{
    if (keyId == 0) return keyString;
    if (!tables) return nullptr;
    Auth_ArrangeAesKeyString(*tables, arranged, Auth_FindAesKeyString(*tables, keyId, subId));
    return arranged;
}

}  // namespace

bool Auth_DesEncryptWithKeyId(const CipherKeyTables& tables, uint8_t* data, int32_t length, int32_t capacity, int pad,
                              int32_t* outLength, int32_t keyId, int32_t subId)
{
    if (!data || !outLength || length < 0) return false;
    // Keeps whole + kDesBlock from overflowing below.
    if (pad && length > std::numeric_limits<int32_t>::max() - kDesBlock) return false;
    const int32_t whole = length - length % kDesBlock;
    // Length 13 gives whole = 8, total = 16 and three added bytes of value 3. Length 16 gives
    // total = 24 and eight bytes of value 8, so padded data always ends in a padding byte.
    const int32_t total = pad ? whole + kDesBlock : length;
    // Stands before the first write to `data`, so a refusal leaves the buffer as it was.
    if (total > capacity) return false;
    if (pad) {
        const uint8_t added = static_cast<uint8_t>(total - length);
        std::fill(data + length, data + total, added);
    }
    DesSchedule key;
    SetDesTableKey(tables, keyId, subId, true, key);
    // Blocks are encrypted independently, without chaining. With pad 0 and length 13 the loop
    // handles bytes 0 to 7 and leaves the last five alone.
    for (int32_t offset = 0; total - offset >= kDesBlock; offset += kDesBlock)
        Auth_DesCryptBlock(&key.schedule, data + offset);
    *outLength = total;
    return true;
}

bool Auth_DesDecryptWithKeyId(const CipherKeyTables& tables, uint8_t* data, int32_t length, int pad, int32_t keyId,
                              int32_t subId)
{
    if (!data || length < kDesBlock) return false;
    DesSchedule key;
    SetDesTableKey(tables, keyId, subId, false, key);
    for (int32_t offset = 0; length - offset >= kDesBlock; offset += kDesBlock)
        Auth_DesCryptBlock(&key.schedule, data + offset);
    if (pad) {
        const uint8_t last = data[length - 1];
        // Length 16 with a last byte of 3 puts the zero at data[13]. No length is reported, so
        // this zero is how the caller finds the end of the text. Other last values leave the data
        // as decrypted.
        if (last >= 1 && last <= kDesBlock) data[length - last] = 0;
    }
    return true;
}

bool Auth_AesCbcEncryptWithKeyString(uint8_t* data, int32_t length, int32_t capacity, uint8_t noPadding,
                                     const char keyString[kAesKeyStringLength], int32_t* outLength)
{
    if (!data || !keyString || !outLength || length < 0) return false;
    // Keeps the rounding up below from overflowing.
    if (!noPadding && length > std::numeric_limits<int32_t>::max() - kAesBlock) return false;
    // Length 20 gives 16 * (1 + 1) = 32, so twelve bytes of value 11 are added; length 16 also
    // gives 32, with sixteen bytes of value 15.
    const int32_t total = noPadding ? length : kAesBlock * (length / kAesBlock + 1);
    if (total > capacity) return false;
    // One less than the number of added bytes: a single added byte is 0, a whole block is fifteens.
    if (!noPadding) std::fill(data + length, data + total, static_cast<uint8_t>(total - length - 1));
    AesKeyMaterial key;
    DeriveAesKey(keyString, key, false);
    // Input and output are the same buffer; the ciphertext replaces the text.
    Auth_AesCbcEncrypt(&key.context, data, data, static_cast<uint32_t>(total), key.iv, Auth_AesEncryptBlock);
    *outLength = total;
    return true;
}

bool Auth_AesCbcDecryptWithKeyString(uint8_t* data, int32_t length, const char keyString[kAesKeyStringLength],
                                     int32_t* outLength)
{
    if (!data || !keyString || !outLength || length < 1) return false;
    AesKeyMaterial key;
    DeriveAesKey(keyString, key, true);
    Auth_AesCbcDecrypt(&key.context, data, data, static_cast<uint32_t>(length), key.iv, Auth_AesDecryptBlock);
    // Undoes the padding rule of the encryption: length 32 with a last byte of 11 gives 32 - 11 -
    // 1 = 20. A wrong key can leave any value from 0 to 255 here, so the result may be negative
    // while the function still returns true.
    const int32_t last = data[length - 1];
    *outLength = length - last - 1;
    // The limit length - 1 keeps the wipe inside the buffer. Last byte 11 of 32 clears bytes 20 to
    // 31; last byte 200 gives an *outLength of -169 and clears all 32.
    const int32_t cleared = std::min(last, length - 1) + 1;
    Auth_WipeSecret(data + length - cleared, static_cast<size_t>(cleared));
    return true;
}

// `keyString` must be non-null even when a key id makes the table string the one used.
bool Auth_AesEncryptWithKeyId(const CipherKeyTables* tables, uint8_t* data, uint32_t length, uint32_t capacity,
                              uint8_t noPadding, const char keyString[kAesKeyStringLength], int32_t* outLength,
                              int32_t keyId, int32_t subId)
{
    if (!data || !keyString || !outLength) return false;
    constexpr uint32_t kLimit = std::numeric_limits<int32_t>::max();
    // A length beyond int32_t is refused, while a larger capacity is just lowered to the limit
    // further down; cast directly it could turn negative and fail the capacity test.
    if (length > kLimit) return false;
    char arranged[kAesKeyStringLength];
    const char* chosen = ChooseAesKeyString(tables, keyString, keyId, subId, arranged);
    bool done = chosen && Auth_AesCbcEncryptWithKeyString(data, static_cast<int32_t>(length),
                                                          static_cast<int32_t>(std::min(capacity, kLimit)), noPadding,
                                                          chosen, outLength);
    // Has to wait until the cipher call is over, since `chosen` may point into this array; that is
    // why the result is kept in `done`.
    Auth_WipeSecret(arranged, sizeof arranged);
    return done;
}

// Needs no capacity, because decryption works in place and never lengthens the data.
bool Auth_AesDecryptWithKeyId(const CipherKeyTables* tables, uint8_t* data, uint32_t length,
                              const char keyString[kAesKeyStringLength], int32_t* outLength, int32_t keyId,
                              int32_t subId)
{
    if (!data || !keyString || !outLength) return false;
    if (length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return false;
    char arranged[kAesKeyStringLength];
    const char* chosen = ChooseAesKeyString(tables, keyString, keyId, subId, arranged);
    // True means that decryption ran, not that the key was right; the caller judges that by
    // *outLength.
    bool done = chosen && Auth_AesCbcDecryptWithKeyString(data, static_cast<int32_t>(length), chosen, outLength);
    Auth_WipeSecret(arranged, sizeof arranged);
    return done;
}
