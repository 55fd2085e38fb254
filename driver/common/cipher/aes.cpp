// AES as four 256-entry word tables per direction (each entry one S-box output multiplied into a
// MixColumns or InvMixColumns column) and the plain S-boxes for the last round. The tables are
// computed at compile time from the field arithmetic of FIPS 197 section 4 rather than typed in.
#include "aes.h"

#include <array>

#include "secret.h"

namespace {

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1 (FIPS 197, 4.2).
constexpr uint8_t Multiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    // Shift and add: a is doubled for each bit of b and added, by XOR, where the bit is set. When
    // doubling pushes out the top bit, 0x1B reduces the result: Multiply(0x80, 2) gives 0x1B.
    while (b) {
        if (b & 1) product ^= a;
        a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        b >>= 1;
    }
    return product;
}

// Multiplicative inverse as a^254; 0 maps to 0 (FIPS 197, 5.1.1).
constexpr uint8_t Inverse(uint8_t a)
{
    uint8_t result = 1;
    uint8_t power = a;
    // Square and multiply. The bits of 254 select the powers 2, 4, 8 up to 128, whose sum is 254;
    // as a^255 is 1 for every nonzero a, this product is the inverse.
    for (int exponent = 254; exponent; exponent >>= 1) {
        if (exponent & 1) result = Multiply(result, power);
        power = Multiply(power, power);
    }
    return a ? result : 0;
}

// The cast drops the bits shifted past the byte: 0x81 rotated by 1 gives 0x03.
constexpr uint8_t RotateLeft8(uint8_t x, int n) { return static_cast<uint8_t>((x << n) | (x >> (8 - n))); }

// S-box: inverse followed by the affine transformation with the constant 0x63 (FIPS 197, 5.1.1).
constexpr std::array<uint8_t, 256> MakeSbox()
{
    std::array<uint8_t, 256> box{};
    for (int x = 0; x < 256; ++x) {
        uint8_t b = Inverse(static_cast<uint8_t>(x));
        box[x] = b ^ RotateLeft8(b, 1) ^ RotateLeft8(b, 2) ^ RotateLeft8(b, 3) ^ RotateLeft8(b, 4) ^ 0x63;
    }
    return box;
}

constexpr std::array<uint8_t, 256> MakeInverseSbox(const std::array<uint8_t, 256>& box)
{
    std::array<uint8_t, 256> inverse{};
    // The S-box is a permutation, so every slot of the inverse is written exactly once.
    for (int x = 0; x < 256; ++x) inverse[box[x]] = static_cast<uint8_t>(x);
    return inverse;
}

// The first byte becomes the most significant: 1, 2, 3, 4 give 0x01020304. Byte and the block
// functions rely on this order.
constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return static_cast<uint32_t>(b0) << 24 | static_cast<uint32_t>(b1) << 16 | static_cast<uint32_t>(b2) << 8 | b3;
}

// The test for 0 avoids a shift by 32, which is undefined; the table builders do pass 0 for their
// first table.
constexpr uint32_t RotateRight(uint32_t x, int n) { return n ? (x >> n) | (x << (32 - n)) : x; }

using WordTable = std::array<uint32_t, 256>;
using WordTables = std::array<WordTable, 4>;

// Encryption tables: column (2s, s, s, 3s) of MixColumns for S-box output s, rotated by one byte
// per table so that each row position of the state has its own table.
constexpr WordTables MakeEncryptTables(const std::array<uint8_t, 256>& box)
{
    WordTables tables{};
    for (int x = 0; x < 256; ++x) {
        uint8_t s = box[x];
        // For x = 0, s is 0x63 and the column is 0xC66363A5; the second table holds it rotated by
        // one byte, 0xA5C66363.
        uint32_t column = Word(Multiply(s, 2), s, s, Multiply(s, 3));
        for (int t = 0; t < 4; ++t) tables[t][x] = RotateRight(column, 8 * t);
    }
    return tables;
}

// Decryption tables: column (14s, 9s, 13s, 11s) of InvMixColumns for inverse S-box output s.
constexpr WordTables MakeDecryptTables(const std::array<uint8_t, 256>& inverseBox)
{
    WordTables tables{};
    for (int x = 0; x < 256; ++x) {
        uint8_t s = inverseBox[x];
        // For x = 0, s is 0x52 and the column is 0x51F4A750.
        uint32_t column = Word(Multiply(s, 14), Multiply(s, 9), Multiply(s, 13), Multiply(s, 11));
        for (int t = 0; t < 4; ++t) tables[t][x] = RotateRight(column, 8 * t);
    }
    return tables;
}

// Each constant is built from one above it, so the order of these four must stay.
constexpr std::array<uint8_t, 256> kSbox = MakeSbox();
constexpr std::array<uint8_t, 256> kInverseSbox = MakeInverseSbox(kSbox);
constexpr WordTables kEncrypt = MakeEncryptTables(kSbox);
constexpr WordTables kDecrypt = MakeDecryptTables(kInverseSbox);

static_assert(kSbox[0x00] == 0x63 && kSbox[0x53] == 0xED, "S-box values of FIPS 197 figure 7");
static_assert(kInverseSbox[0x63] == 0x00);

// Index 0 is the most significant byte, the reverse of Word.
constexpr uint8_t Byte(uint32_t word, int index) { return static_cast<uint8_t>(word >> (24 - 8 * index)); }

uint32_t SubWord(uint32_t word)
{
    return Word(kSbox[Byte(word, 0)], kSbox[Byte(word, 1)], kSbox[Byte(word, 2)], kSbox[Byte(word, 3)]);
}

// InvMixColumns of one round-key word: the decryption tables hold InvMixColumns after the
// inverse S-box, so the S-box is applied first to cancel it.
uint32_t InverseMixColumn(uint32_t word)
{
    // Looking up kSbox[b] in a decryption table gives the column for b itself, as the two S-boxes
    // cancel. The XOR of the four columns is the mixed word.
    return kDecrypt[0][kSbox[Byte(word, 0)]] ^ kDecrypt[1][kSbox[Byte(word, 1)]] ^ kDecrypt[2][kSbox[Byte(word, 2)]] ^
           kDecrypt[3][kSbox[Byte(word, 3)]];
}

void LoadBlock(uint32_t words[4], const uint8_t bytes[16])
{
    for (int i = 0; i < 4; ++i) words[i] = Word(bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]);
}

void StoreBlock(uint8_t bytes[16], const uint32_t words[4])
{
    // Byte 5, for example, is byte 1 of word 1.
    for (int i = 0; i < 16; ++i) bytes[i] = Byte(words[i / 4], i % 4);
}

}  // namespace

int Auth_AesSetEncryptKey(AesContext* context, const uint8_t* key, int32_t keyBytes)
{
    if (keyBytes != 16 && keyBytes != 24 && keyBytes != 32) return 1;
    const int keyWords = keyBytes / 4;
    // A 16-byte key has 4 words, 10 rounds and 44 expanded words; a 32-byte key has 8 words, 14
    // rounds and 60, which fills roundKeys exactly.
    context->rounds = keyWords + 6;
    const int totalWords = 4 * (context->rounds + 1);
    uint32_t* w = context->roundKeys;
    for (int i = 0; i < keyWords; ++i) w[i] = Word(key[4 * i], key[4 * i + 1], key[4 * i + 2], key[4 * i + 3]);
    uint8_t roundConstant = 0x01;
    for (int i = keyWords; i < totalWords; ++i) {
        uint32_t temp = w[i - 1];
        if (i % keyWords == 0) {
            // Rotating right by 24 is a rotation left by one byte. The round constant enters the
            // top byte only.
            temp = SubWord(RotateRight(temp, 24)) ^ (static_cast<uint32_t>(roundConstant) << 24);
            // Doubling in the field keeps the constant within a byte: after 0x80 come 0x1B and
            // 0x36, both used by a 16-byte key.
            roundConstant = Multiply(roundConstant, 2);
        } else if (keyWords > 6 && i % keyWords == 4) {
            // Only 32-byte keys get this extra substitution, halfway through each group of eight
            // words, such as at word 12.
            temp = SubWord(temp);
        }
        w[i] = w[i - keyWords] ^ temp;
    }
    return 0;
}

// Needs a context from Auth_AesSetEncryptKey and must run once per expansion, since a second call
// would reverse the order again.
void Auth_AesSetDecryptKey(AesContext* context)
{
    uint32_t* w = context->roundKeys;
    // Whole round keys of four words are swapped. With 10 rounds the pairs are 0 and 40 down to 16
    // and 24; the round key at 20 is in the middle and stays.
    for (int low = 0, high = 4 * context->rounds; low < high; low += 4, high -= 4) {
        for (int j = 0; j < 4; ++j) {
            uint32_t swap = w[low + j];
            w[low + j] = w[high + j];
            w[high + j] = swap;
        }
    }
    // The first and last round keys stay unmixed because they are used next to steps that have no
    // InvMixColumns.
    for (int i = 4; i < 4 * context->rounds; ++i) w[i] = InverseMixColumn(w[i]);
}

void Auth_AesEncryptBlock(const AesContext* context, uint32_t block[4])
{
    const uint32_t* key = context->roundKeys;
    uint32_t s[4], t[4];
    for (int i = 0; i < 4; ++i) s[i] = block[i] ^ key[i];
    for (int round = 1; round < context->rounds; ++round) {
        key += 4;
        for (int i = 0; i < 4; ++i) {
            // The column offsets carry out ShiftRows: row r comes from column i + r, so column 3
            // draws on columns 3, 0, 1 and 2. The tables add SubBytes and MixColumns in the same
            // lookup.
            t[i] = kEncrypt[0][Byte(s[i], 0)] ^ kEncrypt[1][Byte(s[(i + 1) % 4], 1)] ^
                   kEncrypt[2][Byte(s[(i + 2) % 4], 2)] ^ kEncrypt[3][Byte(s[(i + 3) % 4], 3)] ^ key[i];
        }
        // Copied only after all four words are done, because each new word reads all four old
        // ones.
        for (int i = 0; i < 4; ++i) s[i] = t[i];
    }
    key += 4;
    for (int i = 0; i < 4; ++i) {
        // The last round has no MixColumns, so it uses the plain S-box in place of the tables.
        block[i] = Word(kSbox[Byte(s[i], 0)], kSbox[Byte(s[(i + 1) % 4], 1)], kSbox[Byte(s[(i + 2) % 4], 2)],
                        kSbox[Byte(s[(i + 3) % 4], 3)]) ^
                   key[i];
    }
    // The working state reveals the plaintext or parts of it derived with the key, so it does not
    // stay on the stack.
    Auth_WipeSecret(s, sizeof s);
    Auth_WipeSecret(t, sizeof t);
}

void Auth_AesDecryptBlock(const AesContext* context, uint32_t block[4])
{
    const uint32_t* key = context->roundKeys;
    uint32_t s[4], t[4];
    for (int i = 0; i < 4; ++i) s[i] = block[i] ^ key[i];
    for (int round = 1; round < context->rounds; ++round) {
        key += 4;
        for (int i = 0; i < 4; ++i) {
            // The same structure as encryption with the rows shifted the other way: column 0 draws
            // on columns 0, 3, 2 and 1. It relies on the round keys prepared by
            // Auth_AesSetDecryptKey.
            t[i] = kDecrypt[0][Byte(s[i], 0)] ^ kDecrypt[1][Byte(s[(i + 3) % 4], 1)] ^
                   kDecrypt[2][Byte(s[(i + 2) % 4], 2)] ^ kDecrypt[3][Byte(s[(i + 1) % 4], 3)] ^ key[i];
        }
        for (int i = 0; i < 4; ++i) s[i] = t[i];
    }
    key += 4;
    for (int i = 0; i < 4; ++i) {
        block[i] = Word(kInverseSbox[Byte(s[i], 0)], kInverseSbox[Byte(s[(i + 3) % 4], 1)],
                        kInverseSbox[Byte(s[(i + 2) % 4], 2)], kInverseSbox[Byte(s[(i + 1) % 4], 3)]) ^
                   key[i];
    }
    Auth_WipeSecret(s, sizeof s);
    Auth_WipeSecret(t, sizeof t);
}

void Auth_AesCbcEncrypt(const AesContext* context, uint8_t* out, const uint8_t* in, uint32_t length, uint8_t iv[16],
                        AesBlockProc blockFunction)
{
    uint8_t chained[16];
    uint32_t words[4];
    // The offset never passes the length, so the subtraction cannot wrap. With 40 bytes, blocks
    // start at 0 and 16, and the remaining 8 end the loop.
    for (uint32_t offset = 0; length - offset >= 16; offset += 16) {
        // The whole input block is taken in before any output is written, which is what lets out
        // equal in.
        for (int i = 0; i < 16; ++i) chained[i] = in[offset + i] ^ iv[i];
        LoadBlock(words, chained);
        blockFunction(context, words);
        StoreBlock(out + offset, words);
        // The caller's iv is advanced, so a message can be processed in several calls if each part
        // but the last is a multiple of 16 bytes.
        for (int i = 0; i < 16; ++i) iv[i] = out[offset + i];
    }
    Auth_WipeSecret(chained, sizeof chained);
    Auth_WipeSecret(words, sizeof words);
}

void Auth_AesCbcDecrypt(const AesContext* context, uint8_t* out, const uint8_t* in, uint32_t length, uint8_t iv[16],
                        AesBlockProc blockFunction)
{
    uint8_t cipher[16];
    uint8_t plain[16];
    uint32_t words[4];
    for (uint32_t offset = 0; length - offset >= 16; offset += 16) {
        // This copy is needed when out equals in: the output overwrites the cipher block, which is
        // still the chaining value for the next one.
        for (int i = 0; i < 16; ++i) cipher[i] = in[offset + i];
        LoadBlock(words, cipher);
        blockFunction(context, words);
        StoreBlock(plain, words);
        for (int i = 0; i < 16; ++i) {
            out[offset + i] = plain[i] ^ iv[i];
            // Stored only after the old iv byte has been used for the plaintext.
            iv[i] = cipher[i];
        }
    }
    Auth_WipeSecret(plain, sizeof plain);
    Auth_WipeSecret(words, sizeof words);
}
