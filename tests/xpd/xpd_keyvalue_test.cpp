// Key/value record entries: the last record of a key counts, keys compare without regard to case,
// values are cut within their 256 bytes, and a missing entry or key is no value.
#include <string>

#include "xpd_test_files.h"

namespace {

using xpd_test::XpdTest;

TEST_F(XpdTest, KeyValueLookupTakesTheLastRecordOfTheKey)
{
    const std::string longValue(200, 'V');
    const std::string source = "layout description\nentry \"RegistryKeySetting\" keyvalue { \"vendorname\" = \"FIRST\" "
                               "\"Other\" = \"X\" \"VENDORNAME\" = \"" +
                               longValue + "\" }\n";
    XpdFile* file = Open(CompileToFile("keys.xpd", source));
    XpdKeyValueRecord record{};
    ASSERT_TRUE(Xpd_FindKeyValue(file, "RegistryKeySetting", "VendorName", &record));
    EXPECT_EQ(std::string(record.value), longValue);
    ASSERT_TRUE(Xpd_FindKeyValue(file, "RegistryKeySetting", "other", &record));
    EXPECT_STREQ(record.value, "X");
    EXPECT_FALSE(Xpd_FindKeyValue(file, "RegistryKeySetting", "Missing", &record));
    EXPECT_FALSE(Xpd_FindKeyValue(file, "ConsumSetting", "VendorName", &record));
    Xpd_Close(file);
}

}  // namespace
