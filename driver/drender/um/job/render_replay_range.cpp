// Which recorded pages a replay prints as the body and which as the driver's covers.
#include <algorithm>

#include "job/render_replay.h"

void Rnd_GetReplayRange(LONG count, bool driverBooklet, LONG frontMode, LONG backMode, ReplayRange* range)
{
    LONG first = 0, back = 0;
    if (driverBooklet) {
        // Front cover mode 2 takes the first page, mode 3 the first two.
        if (frontMode == 2) first = std::min<LONG>(count, 1);
        if (frontMode == 3) first = std::min<LONG>(count, 2);
        back = backMode;
        if (back == 3 && count == first + 1) back = 2;  // one page left: it is the back cover
    }
    range->first = first;
    range->backMode = back;
    range->end = back == 2 ? std::max(count - 1, first) : back == 3 ? std::max(count - 2, first) : count;
}
