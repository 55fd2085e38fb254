// The system random source: filled buffers that differ from draw to draw, and the generator
// choices that are not offered refused.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "win/bcrypt.h"

namespace {

TEST(BCryptGenRandom, DrawsDifferEachTime)
{
    std::set<std::string> seen;
    for (int i = 0; i < 32; ++i) {
        BYTE bytes[16] = {};
        ASSERT_EQ(BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG), STATUS_SUCCESS);
        seen.insert(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    }
    EXPECT_EQ(seen.size(), 32u);
}

TEST(BCryptGenRandom, OnlyTheSystemPreferredGeneratorIsOffered)
{
    BYTE bytes[4] = {};
    int algorithm = 0;
    EXPECT_EQ(BCryptGenRandom(nullptr, bytes, sizeof bytes, 0), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(BCryptGenRandom(&algorithm, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG),
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(BCryptGenRandom(nullptr, nullptr, 4, BCRYPT_USE_SYSTEM_PREFERRED_RNG), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(BCryptGenRandom(nullptr, nullptr, 0, BCRYPT_USE_SYSTEM_PREFERRED_RNG), STATUS_SUCCESS);
}

}  // namespace
