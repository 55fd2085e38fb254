// CoCreateGuid: random GUIDs with the version 4 and variant marks, and a refused null pointer.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "win/ole32.h"

namespace {

TEST(CoCreateGuid, RandomVersionFourGuids)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        GUID guid;
        ASSERT_EQ(CoCreateGuid(&guid), S_OK);
        EXPECT_EQ(guid.Data3 >> 12, 4) << "version 4";
        EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80) << "variant bits 10";
        seen.insert(std::string(reinterpret_cast<const char*>(&guid), sizeof guid));
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(CoCreateGuid, NullPointerIsRefused) { EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG); }

}  // namespace
