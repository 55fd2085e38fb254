// SHA-256 after FIPS 180-4, section 6.2: the message is buffered into 16 big-endian words, each
// full block goes through the compression function, and the final block carries the 0x80 byte,
// zeros and the 64-bit big-endian bit length (section 5.1.1).
#include "sha256.h"

#include "secret.h"

namespace {

// Section 4.2.2: the first 32 bits of the fractional parts of the cube roots of the first 64 primes.
constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Section 5.3.3: the first 32 bits of the fractional parts of the square roots of the first 8 primes.
constexpr uint32_t kInitialHash[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

constexpr uint32_t RotateRight(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void CompressBlock(uint32_t hash[8], const uint32_t block[16])
{
    uint32_t schedule[64];
    for (int t = 0; t < 16; ++t) schedule[t] = block[t];
    for (int t = 16; t < 64; ++t) {
        uint32_t s0 = RotateRight(schedule[t - 15], 7) ^ RotateRight(schedule[t - 15], 18) ^ (schedule[t - 15] >> 3);
        uint32_t s1 = RotateRight(schedule[t - 2], 17) ^ RotateRight(schedule[t - 2], 19) ^ (schedule[t - 2] >> 10);
        schedule[t] = schedule[t - 16] + s0 + schedule[t - 7] + s1;
    }
    uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3];
    uint32_t e = hash[4], f = hash[5], g = hash[6], h = hash[7];
    for (int t = 0; t < 64; ++t) {
        uint32_t sum1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        uint32_t choose = (e & f) ^ (~e & g);
        uint32_t t1 = h + sum1 + choose + kRoundConstants[t] + schedule[t];
        uint32_t sum0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        uint32_t t2 = sum0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
    hash[5] += f;
    hash[6] += g;
    hash[7] += h;
    Auth_WipeSecret(schedule, sizeof schedule);
}

// Puts one byte into the buffer at the next position; runs the block function when it is full.
void AppendByte(Sha256Context* context, uint8_t value)
{
    int32_t position = context->bufferedBytes;
    uint32_t& word = context->block[position / 4];
    int shift = 24 - 8 * (position % 4);
    word = (word & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
    if (++context->bufferedBytes == 64) {
        context->transform(context->hash, context->block, 16);
        context->bufferedBytes = 0;
    }
}

}  // namespace

void Auth_Sha256Transform(uint32_t hash[8], const uint32_t* words, int32_t length)
{
    for (int32_t offset = 0; offset + 16 <= length; offset += 16) CompressBlock(hash, words + offset);
}

void Auth_Sha256Init(Sha256Context* context)
{
    for (int i = 0; i < 8; ++i) context->hash[i] = kInitialHash[i];
    context->bitLengthLow = 0;
    context->bitLengthHigh = 0;
    for (uint32_t& word : context->block) word = 0;
    context->bufferedBytes = 0;
    context->transform = Auth_Sha256Transform;
}

void Auth_Sha256Update(Sha256Context* context, const uint8_t* data, int32_t length)
{
    if (!data || length <= 0) return;
    uint64_t bits = (static_cast<uint64_t>(context->bitLengthHigh) << 32 | context->bitLengthLow) +
                    static_cast<uint64_t>(length) * 8;
    context->bitLengthLow = static_cast<uint32_t>(bits);
    context->bitLengthHigh = static_cast<uint32_t>(bits >> 32);
    for (int32_t i = 0; i < length; ++i) AppendByte(context, data[i]);
}

void Auth_Sha256Final(uint8_t out[32], Sha256Context* context)
{
    uint32_t high = context->bitLengthHigh;
    uint32_t low = context->bitLengthLow;
    AppendByte(context, 0x80);
    while (context->bufferedBytes != 56) AppendByte(context, 0);
    for (int shift = 24; shift >= 0; shift -= 8) AppendByte(context, static_cast<uint8_t>(high >> shift));
    for (int shift = 24; shift >= 0; shift -= 8) AppendByte(context, static_cast<uint8_t>(low >> shift));
    for (int i = 0; i < 8; ++i) {
        out[4 * i] = static_cast<uint8_t>(context->hash[i] >> 24);
        out[4 * i + 1] = static_cast<uint8_t>(context->hash[i] >> 16);
        out[4 * i + 2] = static_cast<uint8_t>(context->hash[i] >> 8);
        out[4 * i + 3] = static_cast<uint8_t>(context->hash[i]);
    }
    Auth_WipeSecret(context, sizeof *context);
}

uint8_t* Auth_Sha256(const uint8_t* data, int32_t length, uint8_t out[32])
{
    if (!out) return nullptr;
    Sha256Context context;
    Auth_Sha256Init(&context);
    Auth_Sha256Update(&context, data, length);
    Auth_Sha256Final(out, &context);
    return out;
}
