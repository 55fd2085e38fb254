// SHA-256 (FIPS 180-4) for the password cipher's key derivation: streaming and one-shot digests.
// Byte order, padding and constants are those of the standard; nothing here allocates.
#pragma once

#include <cstdint>

struct Sha256Context;
using Sha256TransformProc = void (*)(uint32_t hash[8], const uint32_t* words, int32_t length);

struct Sha256Context {
    uint32_t hash[8];
    uint32_t bitLengthLow;          // message length in bits, low word
    uint32_t bitLengthHigh;         // and high word
    uint32_t block[16];             // buffered bytes packed big-endian into words
    int32_t bufferedBytes;          // 0..63
    Sha256TransformProc transform;  // block function, set by Auth_Sha256Init
};

// Starts a digest: the initial hash values of the standard.
void Auth_Sha256Init(Sha256Context* context);
// Adds `length` bytes; a negative length or null data adds nothing.
void Auth_Sha256Update(Sha256Context* context, const uint8_t* data, int32_t length);
// Pads, writes the 32-byte big-endian digest into `out` and wipes the context.
void Auth_Sha256Final(uint8_t out[32], Sha256Context* context);
// Runs the compression function over `length` words (whole 16-word blocks; a trailing partial
// block is ignored), updating `hash`.
void Auth_Sha256Transform(uint32_t hash[8], const uint32_t* words, int32_t length);

// One-shot digest of `length` bytes into `out`; returns `out`. A null `out` computes nothing and
// returns nullptr: digests here are taken of key material, which is never left in a buffer
// shared by the whole process.
uint8_t* Auth_Sha256(const uint8_t* data, int32_t length, uint8_t out[32]);
