// Internal to the platform: the clock as FILETIME values (100-ns intervals since 1601 UTC), for
// stamps the platform writes itself (file times, temporary names).
#pragma once

#include "win/types.h"

namespace platform {

// Now, or the fixed time a test set.
ULONGLONG CurrentFileTime();
// A host file stamp (seconds and nanoseconds since 1970) as a FILETIME value; 0 before 1601.
ULONGLONG UnixTimeToFileTime(LONGLONG seconds, long nanoseconds);
// What Sleep does with a fixed clock (the clock moves on, the test's hook runs); false, with
// nothing done, when the clock runs in real time.
bool SleepOnFixedClock(DWORD milliseconds);

}  // namespace platform
