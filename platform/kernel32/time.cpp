// The clock: system and local time, FILETIME <-> SYSTEMTIME, tick counts and the time zone. A
// test may stop the clock at a fixed time and set the local offset, so that stamps repeat.
#include <time.h>

#include <mutex>

#include "kernel32/clock.h"
#include "sandbox/sandbox.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

// FILETIME counts 100-nanosecond intervals since 1601-01-01 UTC.
constexpr ULONGLONG kTicksPerMillisecond = 10'000;
constexpr ULONGLONG kTicksPerSecond = 10'000'000;
constexpr ULONGLONG kTicksPerDay = kTicksPerSecond * 86'400;
constexpr ULONGLONG kSecondsFrom1601To1970 = 11'644'473'600;
// Days from 1601-01-01 to 1970-01-01, the origin of the civil-date arithmetic below.
constexpr LONGLONG kDaysFrom1601To1970 = 134'774;
// SYSTEMTIME ends with the year 30827; FILETIME values from 2^63 on are refused.
constexpr ULONGLONG kLargestFileTime = 0x7FFFFFFFFFFFFFFFull;

struct ClockSettings {
    std::mutex lock;
    bool fixed = false;  // the clock stands at fixedTime / fixedTick
    ULONGLONG fixedTime = 0;
    ULONGLONG fixedTick = 0;
    LONG localOffsetMinutes = 0;  // local time = UTC + this
    platform::SleepHook sleepHook = nullptr;
    void* sleepContext = nullptr;
};

ClockSettings& Settings()
{
    static ClockSettings* settings = [] {
        auto* made = new ClockSettings;
        platform::OnSandboxReset([made] {
            std::lock_guard guard(made->lock);
            made->fixed = false;
            made->localOffsetMinutes = 0;
            made->sleepHook = nullptr;
            made->sleepContext = nullptr;
        });
        return made;
    }();
    return *settings;
}

ULONGLONG ToValue(const FILETIME& time) { return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime; }
FILETIME ToFileTime(ULONGLONG value) { return {DWORD(value & 0xFFFFFFFF), DWORD(value >> 32)}; }

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Howard Hinnant's algorithms).
LONGLONG DaysFromCivil(LONGLONG year, unsigned month, unsigned day)
{
    year -= month <= 2;
    LONGLONG era = (year >= 0 ? year : year - 399) / 400;
    unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<LONGLONG>(dayOfEra) - 719468;
}

void CivilFromDays(LONGLONG days, LONGLONG& year, unsigned& month, unsigned& day)
{
    days += 719468;
    LONGLONG era = (days >= 0 ? days : days - 146096) / 146097;
    unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<LONGLONG>(yearOfEra) + era * 400 + (month <= 2);
}

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(unsigned year, unsigned month)
{
    static constexpr unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

SYSTEMTIME ValueToSystemTime(ULONGLONG value)
{
    LONGLONG days = static_cast<LONGLONG>(value / kTicksPerDay);
    ULONGLONG rest = value % kTicksPerDay;
    LONGLONG year;
    unsigned month, day;
    CivilFromDays(days - kDaysFrom1601To1970, year, month, day);
    SYSTEMTIME time;
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
    time.wHour = static_cast<WORD>(rest / (kTicksPerSecond * 3600));
    time.wMinute = static_cast<WORD>(rest / (kTicksPerSecond * 60) % 60);
    time.wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
    time.wMilliseconds = static_cast<WORD>(rest / kTicksPerMillisecond % 1000);
    return time;
}

bool SystemTimeToValue(const SYSTEMTIME& time, ULONGLONG& value)
{
    if (time.wYear < 1601 || time.wYear > 30827 || time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 ||
        time.wDay > DaysInMonth(time.wYear, time.wMonth) || time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59 ||
        time.wMilliseconds > 999) {
        return false;
    }
    LONGLONG days = DaysFromCivil(time.wYear, time.wMonth, time.wDay) + kDaysFrom1601To1970;
    value = static_cast<ULONGLONG>(days) * kTicksPerDay +
            ((time.wHour * 60ull + time.wMinute) * 60ull + time.wSecond) * kTicksPerSecond +
            time.wMilliseconds * kTicksPerMillisecond;
    return true;
}

ULONGLONG LocalOffsetTicks(LONG minutes)
{
    return static_cast<ULONGLONG>(static_cast<LONGLONG>(minutes) * 60) * kTicksPerSecond;
}

}  // namespace

namespace platform {

ULONGLONG CurrentFileTime()
{
    ClockSettings& s = Settings();
    {
        std::lock_guard guard(s.lock);
        if (s.fixed) return s.fixedTime;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<ULONGLONG>(now.tv_sec) + kSecondsFrom1601To1970) * kTicksPerSecond +
           static_cast<ULONGLONG>(now.tv_nsec) / 100;
}

ULONGLONG UnixTimeToFileTime(LONGLONG seconds, long nanoseconds)
{
    LONGLONG value =
        (seconds + static_cast<LONGLONG>(kSecondsFrom1601To1970)) * static_cast<LONGLONG>(kTicksPerSecond) +
        nanoseconds / 100;
    return value < 0 ? 0 : static_cast<ULONGLONG>(value);
}

bool SetFixedClock(const SYSTEMTIME& utc, ULONGLONG tickCount)
{
    ULONGLONG value;
    if (!SystemTimeToValue(utc, value)) return false;
    ClockSettings& s = Settings();
    std::lock_guard guard(s.lock);
    s.fixed = true;
    s.fixedTime = value;
    s.fixedTick = tickCount;
    return true;
}

void SetRealClock()
{
    ClockSettings& s = Settings();
    std::lock_guard guard(s.lock);
    s.fixed = false;
}

void SetSleepHook(SleepHook hook, void* context)
{
    ClockSettings& s = Settings();
    std::lock_guard guard(s.lock);
    s.sleepHook = hook;
    s.sleepContext = context;
}

bool SleepOnFixedClock(DWORD milliseconds)
{
    ClockSettings& s = Settings();
    SleepHook hook;
    void* context;
    {
        std::lock_guard guard(s.lock);
        if (!s.fixed) return false;
        s.fixedTime += milliseconds * kTicksPerMillisecond;
        s.fixedTick += milliseconds;
        hook = s.sleepHook;
        context = s.sleepContext;
    }
    // Called without the lock: the hook may read the clock.
    if (hook) hook(context, milliseconds);
    return true;
}

void SetLocalTimeOffset(LONG minutes)
{
    ClockSettings& s = Settings();
    std::lock_guard guard(s.lock);
    s.localOffsetMinutes = minutes;
}

}  // namespace platform

void GetSystemTimeAsFileTime(FILETIME* fileTime)
{
    if (fileTime) *fileTime = ToFileTime(platform::CurrentFileTime());
}

void GetSystemTime(SYSTEMTIME* systemTime)
{
    if (systemTime) *systemTime = ValueToSystemTime(platform::CurrentFileTime());
}

void GetLocalTime(SYSTEMTIME* systemTime)
{
    if (!systemTime) return;
    FILETIME utc = ToFileTime(platform::CurrentFileTime()), local;
    FileTimeToLocalFileTime(&utc, &local);
    *systemTime = ValueToSystemTime(ToValue(local));
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime)
{
    if (!fileTime || !systemTime || ToValue(*fileTime) > kLargestFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *systemTime = ValueToSystemTime(ToValue(*fileTime));
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime)
{
    ULONGLONG value;
    if (!systemTime || !fileTime || !SystemTimeToValue(*systemTime, value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *fileTime = ToFileTime(value);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime)
{
    if (!fileTime || !localFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONG minutes;
    {
        ClockSettings& s = Settings();
        std::lock_guard guard(s.lock);
        minutes = s.localOffsetMinutes;
    }
    // Wraps like unsigned arithmetic at the ends of the range, as the stamp it stands for does.
    *localFileTime = ToFileTime(ToValue(*fileTime) + LocalOffsetTicks(minutes));
    return TRUE;
}

ULONGLONG GetTickCount64()
{
    ClockSettings& s = Settings();
    {
        std::lock_guard guard(s.lock);
        if (s.fixed) return s.fixedTick;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<ULONGLONG>(now.tv_sec) * 1000 + static_cast<ULONGLONG>(now.tv_nsec) / 1'000'000;
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION timeZoneInformation)
{
    if (!timeZoneInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    LONG minutes;
    {
        ClockSettings& s = Settings();
        std::lock_guard guard(s.lock);
        minutes = s.localOffsetMinutes;
    }
    // One fixed offset without daylight saving; the bias is UTC minus local time.
    *timeZoneInformation = {};
    timeZoneInformation->Bias = -minutes;
    constexpr char16_t name[] = u"Sandbox Standard Time";
    for (size_t i = 0; i + 1 < std::size(name); ++i) timeZoneInformation->StandardName[i] = name[i];
    return TIME_ZONE_ID_UNKNOWN;
}
