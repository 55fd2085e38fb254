// Record layouts shared with other programs; the compile-time pins sit next to the records, this
// checks the sizes a caller allocates by.
#include <gtest/gtest.h>

#include "win/ddi.h"
#include "win/devmode.h"
#include "win/kernel32.h"

namespace {

TEST(RecordsTest, SizesMatchTheStoredLayouts)
{
    EXPECT_EQ(sizeof(DEVMODEW), 220u);
    EXPECT_EQ(sizeof(DRVFN), 16u);
    EXPECT_EQ(sizeof(DRVENABLEDATA), 16u);
    EXPECT_EQ(sizeof(CRITICAL_SECTION), 40u);
    EXPECT_EQ(sizeof(WCHAR), 2u);
    EXPECT_EQ(sizeof(LONG), 4u);
    EXPECT_EQ(sizeof(DWORD), 4u);
}

}  // namespace
