// SHA-256 against the examples of FIPS 180-2 (appendix B) and against OpenSSL for streaming input.
#include <gtest/gtest.h>

#include <string>

#include "openssl_reference.h"
#include "sha256.h"

namespace {

std::string Digest(const std::string& message)
{
    uint8_t out[32];
    Auth_Sha256(reinterpret_cast<const uint8_t*>(message.data()), static_cast<int32_t>(message.size()), out);
    return reference::ToHex(Bytes(out, out + 32));
}

struct PublishedDigest {
    const char* name;
    std::string message;
    const char* digest;
};

TEST(Sha256, PublishedExamples)
{
    const PublishedDigest cases[] = {
        {"B.1 one block", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"B.2 two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"B.3 a million a", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"empty message", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    };
    for (const PublishedDigest& c : cases) EXPECT_EQ(Digest(c.message), c.digest) << c.name;
}

// Streaming in pieces that straddle the 64-byte block and the 56-byte padding boundary gives the
// one-shot digest, which OpenSSL confirms.
TEST(Sha256, StreamingMatchesReferenceAcrossBlockBoundaries)
{
    for (size_t length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 200u}) {
        Bytes message(length);
        for (size_t i = 0; i < length; ++i) message[i] = static_cast<uint8_t>(i * 7 + 3);
        for (int32_t piece : {1, 3, 64}) {
            Sha256Context context;
            Auth_Sha256Init(&context);
            for (size_t offset = 0; offset < length; offset += static_cast<size_t>(piece)) {
                int32_t size = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(piece), length - offset));
                Auth_Sha256Update(&context, message.data() + offset, size);
            }
            uint8_t out[32];
            Auth_Sha256Final(out, &context);
            EXPECT_EQ(Bytes(out, out + 32), reference::Sha256(message)) << "length " << length << " piece " << piece;
        }
    }
}

// Digests of key material never go to a buffer shared by the process.
TEST(Sha256, NullOutputComputesNothing)
{
    const uint8_t data[3] = {'a', 'b', 'c'};
    EXPECT_EQ(Auth_Sha256(data, 3, nullptr), nullptr);
}

}  // namespace
