// The clock: conversions between FILETIME and SYSTEMTIME (values from Python's datetime), a
// stopped clock and the local offset a test sets, and invalid input.
#include <gtest/gtest.h>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

// Checks time conversions against known values in both directions, then the stopped clock, the
// local offset and the return to real time. Value and FromValue treat a FILETIME as one 64-bit
// count of 100-nanosecond units since 1601, and SameTime compares the calendar fields. A clock or
// offset set by a test stays until it is changed or the sandbox root is set again.
class TimeTest : public testing_support::SandboxTest {};

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
ULONGLONG Value(const FILETIME& time) { return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime; }
FILETIME FromValue(ULONGLONG value) { return {DWORD(value), DWORD(value >> 32)}; }

bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek && a.wDay == b.wDay &&
           a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

TEST_F(TimeTest, ConversionsMatchTheCalendar)
{
    struct Case {
        SYSTEMTIME time;  // with its day of the week (0 = Sunday)
        ULONGLONG value;
    };
    // The rows cover the zero point in 1601 and the century rule: 2000 has a 29 February, while
    // 1900 and 2100 are not leap years.
    const Case cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1900, 2, 3, 28, 0, 0, 0, 0}, 0x14f64cf99d5c000},
        {{2000, 2, 2, 29, 0, 0, 0, 0}, 0x1bf8247ebcc8000},
        {{2100, 3, 1, 1, 0, 0, 0, 0}, 0x22f9fc03dc34000},
        {{2024, 3, 5, 15, 12, 34, 56, 789}, 0x1da76d53018bc50},
    };
    for (const Case& c : cases) {
        FILETIME file;
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &file)) << c.time.wYear;
        EXPECT_EQ(Value(file), c.value) << c.time.wYear;
        SYSTEMTIME back;
        FILETIME source = FromValue(c.value);
        ASSERT_TRUE(FileTimeToSystemTime(&source, &back));
        EXPECT_TRUE(SameTime(back, c.time)) << c.time.wYear;
    }
}

TEST_F(TimeTest, InvalidTimesAreRefused)
{
    // Each entry breaks one limit: a year before 1601, 29 February in a common year, month 13, 31
    // April, hour 24 and millisecond 1000.
    const SYSTEMTIME bad[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0}, {2023, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0},
        {2024, 4, 0, 31, 0, 0, 0, 0},  {2024, 1, 0, 1, 24, 0, 0, 0}, {2024, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME& time : bad) {
        FILETIME file{7, 7};
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&time, &file)) << time.wYear << "-" << time.wMonth << "-" << time.wDay;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The top bit is set, which would be negative as a signed count.
    FILETIME tooLarge = FromValue(0x8000000000000000ull);
    SYSTEMTIME out;
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &out));
    EXPECT_FALSE(platform::SetFixedClock({2023, 2, 0, 29, 0, 0, 0, 0}));
}

TEST_F(TimeTest, FixedClockAndLocalOffset)
{
    const SYSTEMTIME utc{2024, 3, 0, 15, 23, 30, 0, 250};
    ASSERT_TRUE(platform::SetFixedClock(utc, 5000000000ull));
    platform::SetLocalTimeOffset(9 * 60);  // nine hours east, as in Japan

    SYSTEMTIME now;
    GetSystemTime(&now);
    // The clock was set with 0 as the day of the week, and 5, Friday, is worked out from the date.
    EXPECT_TRUE(SameTime(now, {2024, 3, 5, 15, 23, 30, 0, 250}));
    SYSTEMTIME local;
    GetLocalTime(&local);
    // 23:30 plus nine hours is 08:30 on the next day, so the date and the weekday move too.
    EXPECT_TRUE(SameTime(local, {2024, 3, 6, 16, 8, 30, 0, 250}));

    FILETIME file, localFile;
    GetSystemTimeAsFileTime(&file);
    ASSERT_TRUE(FileTimeToLocalFileTime(&file, &localFile));
    EXPECT_EQ(Value(localFile) - Value(file), 9ull * 3600 * 10000000);

    EXPECT_EQ(GetTickCount64(), 5000000000ull);
    // The 32-bit count wraps: 5000000000 - 4294967296 = 705032704.
    EXPECT_EQ(GetTickCount(), static_cast<DWORD>(5000000000ull));

    TIME_ZONE_INFORMATION zone;
    EXPECT_EQ(GetTimeZoneInformation(&zone), TIME_ZONE_ID_UNKNOWN);
    // Bias is what must be added to local time to reach UTC, so an offset to the east is negative:
    // -(9 * 60).
    EXPECT_EQ(zone.Bias, -540);
    EXPECT_EQ(zone.DaylightBias, 0);
}

TEST_F(TimeTest, SettingsReturnToRealTimeWithANewSandbox)
{
    ASSERT_TRUE(platform::SetFixedClock({2001, 1, 0, 1, 0, 0, 0, 0}));
    platform::SetLocalTimeOffset(60);
    platform::SetSandboxRoot(sandbox_);
    SYSTEMTIME now;
    GetSystemTime(&now);
    // A lower bound far above the 2001 set before, so the test does not depend on the day it runs.
    EXPECT_GE(now.wYear, 2024);
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    EXPECT_EQ(zone.Bias, 0);
    ULONGLONG first = GetTickCount64();
    // Equality is allowed, as both reads may fall within one tick.
    EXPECT_GE(GetTickCount64(), first);
}

}  // namespace
